// A second program that holds a key for the whole desktop: grabs it without modifiers on the
// root window, in every state of Caps Lock and Num Lock, says "holding" once the server has
// confirmed the grabs, and keeps them until it is killed. The key is Space unless a keysym name
// is given ("Return", "KP_Enter", ...). Exit code 1: the server refused a grab.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdio>
#include <set>

namespace {

bool refused = false;

int OnError(Display*, XErrorEvent* error) {
    if (error->error_code == BadAccess) refused = true;
    return 0;
}

unsigned NumLockMask(Display* display) {
    const KeyCode numLock = XKeysymToKeycode(display, XK_Num_Lock);
    XModifierKeymap* map = XGetModifierMapping(display);
    unsigned mask = 0;
    if (map != nullptr && numLock != 0) {
        for (int modifier = 0; modifier < 8; ++modifier) {
            for (int i = 0; i < map->max_keypermod; ++i) {
                if (map->modifiermap[modifier * map->max_keypermod + i] == numLock) {
                    mask = 1u << modifier;
                }
            }
        }
    }
    if (map != nullptr) XFreeModifiermap(map);
    return mask;
}

}  // namespace

int main(int argc, char** argv) {
    const char* name = argc > 1 ? argv[1] : "space";
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "key_holder: cannot open the display\n");
        return 2;
    }
    const KeySym sym = XStringToKeysym(name);
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
    if (code == 0) {
        std::fprintf(stderr, "key_holder: no key for %s\n", name);
        return 2;
    }
    XSetErrorHandler(OnError);
    const unsigned numLock = NumLockMask(display);
    const std::set<unsigned> masks = {0u, static_cast<unsigned>(LockMask), numLock,
                                      numLock | static_cast<unsigned>(LockMask)};
    const Window root = DefaultRootWindow(display);
    for (const unsigned mask : masks) {
        XGrabKey(display, code, mask, root, False, GrabModeAsync, GrabModeAsync);
    }
    XSync(display, False);
    if (refused) {
        std::fprintf(stderr, "key_holder: %s is held by another program\n", name);
        return 1;
    }
    std::printf("holding\n");
    std::fflush(stdout);
    // The presses of the key come here and go nowhere else.
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
    }
}
