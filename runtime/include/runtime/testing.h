// In-process test support: scripted boxes and hot keys, raising control events directly, and
// reading back what a window has painted. Used by the tests on the offscreen platform.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "runtime/backend.h"
#include "runtime/controls.h"

namespace rt::testing {

struct MessageCall {
    std::string text;
    int style = 0;
    std::string title;
};

struct InputCall {
    std::string prompt, title, initial;
    int mode = 0;
};

// Records every box and answers from a script. whileOpen runs inside each box before it closes,
// as the events that reach the console while a real box waits (ticks, hot keys).
class ScriptedDialogs : public DialogBackend {
public:
    std::vector<MessageCall> messages;
    std::vector<InputCall> inputs;
    // Each input box takes the next reply: a text is confirmed (read as the real box reads it),
    // nullopt cancels. With no reply left the box is cancelled.
    std::deque<std::optional<std::string>> inputReplies;
    std::function<void()> whileOpen;

    void ShowMessage(std::string_view text, int style, std::string_view title) override;
    bool InputBox(std::string_view prompt, std::string_view title, std::string_view initial,
                  int& value, int mode) override;
};

class FakeHotKeys : public HotKeyBackend {
public:
    std::set<int> refused;  // virtual-key codes that another program holds
    std::set<int> grabbed;
    bool Grab(int virtualKey) override;
    void Press(int virtualKey);  // delivers the press if the key was grabbed
};

// The program folder that GetRunDirectory reports, in place of the test binary's own.
void SetRunDirectory(std::optional<std::string> directory);

// Raises a bound event of a control as the toolkit would (Clicked, LeftButtonDown,
// RightButtonDown, Tick, Feedback). Returns false when nothing is bound or the control is gone.
bool Raise(ControlRef control, Event event, const EventArgs& args = {});

// Runs pending events, for about ms milliseconds of real time when ms > 0.
void ProcessEvents(int ms = 0);

// Key and mouse input through the toolkit, as a person would give it.
enum class Key { Escape, Tab, Backtab, Return, Space };
void SendKey(Window window, Key key, int modifiers = 0);  // KeyCtrl | KeyShift | KeyAlt
void SendMouse(Control control, int button /*1 left, 2 right, 3 middle*/, bool doubleClick = false,
               int modifiers = 0);
// The name of the control that has the keyboard focus in window, or "".
std::string FocusedControl(Window window);

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, row by row
    std::uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
// Paints the window's client area (or a control) as it would be on screen.
Image Grab(Window window);
Image Grab(Control control);
bool SavePng(const Image& image, const std::string& path);

// Whether a timer's next tick is due (it runs) and the runtime's count of native timer starts,
// so a test can tell that writing the same interval kept the phase.
int TimerStarts(Timer timer);

// Paints the whole window at once, as the toolkit does when it is uncovered.
void Repaint(Window window);

}  // namespace rt::testing
