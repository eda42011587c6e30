// Shared between the runtime's own sources; never included from outside runtime/src.
#pragma once

#include "runtime/controls.h"
#include "runtime/definition.h"

namespace rt::detail {

// Runs the handler bound to the event of the control, on the calling (user-interface) thread.
// False when the control is gone or nothing is bound to that event.
bool RaiseControlEvent(ControlRef control, Event event, const EventArgs& args);

// The name of a control as its definition gives it, or "" when it is gone.
std::string ControlName(ControlRef control);

}  // namespace rt::detail
