// Typed handles to windows and controls. A handle is the pair (window id, unit id) and is looked
// up on every use, so a handle whose window has been destroyed is harmless: reads give the
// default value and writes do nothing.
#pragma once

#include <string>
#include <string_view>

#include "runtime/definition.h"

namespace rt {

using WindowId = int;

struct ControlRef {
    WindowId window = 0;
    int unit = 0;  // 1-based index in the window's control table
};

class Window {
public:
    Window() = default;
    explicit Window(WindowId id) : id_(id) {}

    WindowId id() const { return id_; }
    bool IsLoaded() const;
    bool Visible() const;
    // Showing a window that is not loaded does nothing.
    void SetVisible(bool visible);
    // Closes the window as its close box does: destroys it with its controls.
    void Close();
    void* NativeHandle() const;

    // The control of the given name and kind; aborts the load with a clear message when the
    // window has no such control, so a wrong name never fails silently later.
    ControlRef Find(std::string_view name, ControlKind kind) const;

private:
    WindowId id_ = 0;
};

class Control {
public:
    Control() = default;
    explicit Control(ControlRef ref) : ref_(ref) {}

    ControlRef ref() const { return ref_; }
    bool Exists() const;
    bool Visible() const;
    void SetVisible(bool visible);
    void* NativeHandle() const;

protected:
    ControlRef ref_;
};

// Label and transparent label share their operations; a caption is copied in and out.
class Label : public Control {
public:
    using Control::Control;
    std::string Caption() const;
    void SetCaption(std::string_view caption);
};

class TransLabel : public Label {
public:
    using Label::Label;
};

class Button : public Control {
public:
    using Control::Control;
    std::string Caption() const;
    void SetCaption(std::string_view caption);
};

class SuperButton : public Button {
public:
    using Button::Button;
};

class EditBox : public Control {
public:
    using Control::Control;
    std::string Content() const;
    void SetContent(std::string_view content);
};

// Minimum, Maximum and BarPosition are each stored within 0..32767; the bar draws the position
// clamped to Minimum..Maximum and reads back the stored value.
class ProgressBar : public Control {
public:
    using Control::Control;
    int Minimum() const;
    void SetMinimum(int value);
    int Maximum() const;
    void SetMaximum(int value);
    int BarPosition() const;
    void SetBarPosition(int value);
};

// Interval in ms: negative is stored as 0; 0 stops; the value it already has changes nothing
// (a running timer keeps its phase); a different positive value restarts the period.
class Timer : public Control {
public:
    using Control::Control;
    int Interval() const;
    void SetInterval(int ms);
};

}  // namespace rt
