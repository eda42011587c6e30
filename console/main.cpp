// contest-console: the competition console.
#include "console.h"
#include "resources/pictures.h"
#include "runtime/runtime.h"

// Hands the runtime a callback that sets the icon, then runs the console's program entry.
int main(int argc, char** argv) {
    // Declared out here because the callback holds it by reference.
    console::Console console;
    return rt::RunApplication(argc, argv, [&console] {
        rt::SetApplicationIcon(resources::app_ico);
        return console.ProgramEntry();
    });
}
