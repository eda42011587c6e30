// The welcome page shown over the competition screen until the operator starts.
#pragma once

#include "runtime/controls.h"
#include "runtime/definition.h"
#include "windows/handlers.h"

namespace console {

rt::WindowDef WelcomeWindowDefinition(Handlers& handlers);

struct WelcomeWindowUi {
    explicit WelcomeWindowUi(rt::Window window);

    rt::Window window;
    rt::TransLabel 透明标签1;
    rt::Button 按钮_开始;
};

}  // namespace console
