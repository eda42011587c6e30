// The runtime's program-wide operations: start, window loading, the message loop, message and
// input boxes, system-wide hot keys and the program folder.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "runtime/controls.h"
#include "runtime/definition.h"

namespace rt {

// Runs a whole program: remembers the command line for InitRuntime, calls entry, then the exit
// callbacks (once each, in the order registered), and returns entry's result as the exit code.
int RunApplication(int argc, char** argv, const std::function<int()>& entry);

// Creates the application object (if none exists yet) and makes the program's folder the
// current directory.
void InitRuntime();

// A routine already registered is not added again.
void AddExitCallback(void (*callback)());

// Builds the window hidden, applies each control's visibility at load, raises Created inside the
// call and then, for a window marked visible, shows it as the active window. LoadStartWindow
// reports a window that cannot be loaded in a box titled "错误" naming "载入启动窗口失败" and
// ends the process with exit code -1.
Window LoadStartWindow(const WindowDef& def);
Window LoadWindow(const WindowDef& def);  // an invalid Window() when it cannot be loaded

// Why the definition cannot be loaded (a window without a positive size, a control without a
// name or with the name of another, a negative control size, an event the control's kind never
// raises), or the empty text when it can.
std::string CheckWindowDefinition(const WindowDef& def);

// Destroys the window and its controls before returning.
void DestroyUnit(Window window);

// Dispatches events until no window of the program is loaded; returns at once if none is.
void RunMessageLoop();

// The folder that holds the program file (links resolved), without a trailing separator:
// the program in the root folder gives the empty text.
std::string GetRunDirectory();
// The folder part of a program file's path as GetRunDirectory gives it: trailing separators
// dropped, a file in the root folder gives "".
std::string FolderOfFile(std::string_view path);

void* GetWindowHandle(Window window);
void* GetWindowHandle(Control control);

// Styles: 0 = OK alone, no icon; 16 = OK with the error icon. No owner; modal for the whole
// console; waits inside the caller while timers and hot keys go on. CR LF breaks lines.
constexpr int MessageOk = 0, MessageError = 16;
void ShowMessage(std::string_view text, int style, std::string_view title);

// Modal input box. Mode 2 takes whole numbers: only '-' and digits are accepted from the
// keyboard, pasted text is taken as it is. On confirm the text is read as a whole number into
// value and true is returned; on cancel value is untouched and false is returned.
constexpr int InputWholeNumber = 2;
bool InputBox(std::string_view prompt, std::string_view title, std::string_view initial,
              int& value, int mode);

// Virtual-key codes of the two keys the console registers.
constexpr int VK_Space = 0x20, VK_Return = 0x0D;
// Registers the key system-wide (no modifiers supported beyond 0) for window; each press raises
// receiver's Feedback event with the returned id. Ids are non-zero and unique; 0 = refused.
int RegisterGlobalHotKey(Window window, Label receiver, int modifiers, int virtualKey);

}  // namespace rt

namespace rt {
// The application icon (encoded ICO or PNG), shown by every window that has none of its own.
void SetApplicationIcon(std::string_view encoded);
}  // namespace rt
