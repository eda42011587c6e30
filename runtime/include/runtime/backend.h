// The two platform services that differ between systems and between a real session and a test:
// modal boxes and system-wide hot keys. The runtime ships a toolkit backend for the boxes and an
// X11 backend for the keys; tests install the scripted ones from runtime/testing.h.
#pragma once

#include <string_view>

namespace rt {

class DialogBackend {
public:
    virtual ~DialogBackend() = default;
    virtual void ShowMessage(std::string_view text, int style, std::string_view title) = 0;
    virtual bool InputBox(std::string_view prompt, std::string_view title,
                          std::string_view initial, int& value, int mode) = 0;
};

class HotKeyBackend {
public:
    virtual ~HotKeyBackend() = default;
    // Takes the key (a virtual-key code, no modifiers) for the whole desktop; false if refused.
    // A taken key is reported with DeliverHotKeyPress on the user-interface thread.
    virtual bool Grab(int virtualKey) = 0;
};

// nullptr restores the built-in backend. The runtime does not own the object.
void SetDialogBackend(DialogBackend* backend);
void SetHotKeyBackend(HotKeyBackend* backend);

// Called by a hot-key backend for each press of a grabbed key: raises the receiver's Feedback
// event with the key's id.
void DeliverHotKeyPress(int virtualKey);

}  // namespace rt
