// The backends the runtime uses when no other is installed. Shared between runtime/src files.
#pragma once

#include "runtime/backend.h"

namespace rt::detail {

// Message and input boxes of the toolkit.
DialogBackend& QtDialogs();

// System-wide keys through the X server, or nullptr when the session has no X11 connection
// (offscreen, Wayland without X).
HotKeyBackend* X11HotKeys();

}  // namespace rt::detail
