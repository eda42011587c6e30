// The settings both windows share: placed at the top-left corner, 1024 x 730, a taskbar entry,
// closed by Esc, the background picture stretched over the client area.
#pragma once

#include <string_view>

#include "runtime/definition.h"

namespace console {

inline rt::WindowDef ConsoleWindow(const char* name, const char* title,
                                   std::string_view backPicture) {
    rt::WindowDef w;
    w.name = name;
    w.title = title;
    w.place = {0, 0, 1024, 730};
    w.controlBox = true;
    w.minBox = true;
    w.maxBox = false;
    w.movable = true;
    w.dragAnywhere = false;
    w.escCloses = true;
    w.enterMovesFocus = false;
    w.showInTaskbar = true;
    w.backColour = rt::DefaultColour;
    w.backPicture = backPicture;
    w.pictureMode = rt::PictureMode::Stretched;
    w.visibleAtLoad = true;
    return w;
}

}  // namespace console
