/*
 * Forwards message and input boxes to the installed backend, or to the Qt one while none is
 * installed. The choice is made at each call.
 */
#include "builtin_backends.h"
#include "runtime/runtime.h"

namespace rt {

namespace {
DialogBackend* installedDialogs = nullptr;

DialogBackend& Dialogs() { return installedDialogs ? *installedDialogs : detail::QtDialogs(); }
}  // namespace

// The backend is borrowed and must outlive its use here; null brings the Qt boxes back.
void SetDialogBackend(DialogBackend* backend) { installedDialogs = backend; }

void ShowMessage(std::string_view text, int style, std::string_view title) {
    Dialogs().ShowMessage(text, style, title);
}

bool InputBox(std::string_view prompt, std::string_view title, std::string_view initial,
              int& value, int mode) {
    return Dialogs().InputBox(prompt, title, initial, value, mode);
}

}  // namespace rt
