#include <utility>

#include "runtime/testing.h"
#include "runtime/text.h"

namespace rt::testing {

namespace {

// whileOpen stands for the events that reach the program while a box waits. A box opened from
// inside it does not run it again, so a script that opens boxes cannot recurse without end.
int openDepth = 0;

void RunWhileOpen(const std::function<void()>& whileOpen) {
    if (!whileOpen || openDepth > 0) return;
    ++openDepth;
    const std::function<void()> copy = whileOpen;  // the script may replace itself
    copy();
    --openDepth;
}

}  // namespace

void ScriptedDialogs::ShowMessage(std::string_view text, int style, std::string_view title) {
    messages.push_back(MessageCall{std::string(text), style, std::string(title)});
    RunWhileOpen(whileOpen);
}

bool ScriptedDialogs::InputBox(std::string_view prompt, std::string_view title,
                               std::string_view initial, int& value, int mode) {
    inputs.push_back(InputCall{std::string(prompt), std::string(title), std::string(initial), mode});
    RunWhileOpen(whileOpen);
    // The reply is taken when the box closes, as the operator answers last.
    if (inputReplies.empty()) return false;
    const std::optional<std::string> reply = std::move(inputReplies.front());
    inputReplies.pop_front();
    if (!reply) return false;
    value = ParseWholeNumber(*reply);
    return true;
}

bool FakeHotKeys::Grab(int virtualKey) {
    if (refused.count(virtualKey) != 0) return false;
    grabbed.insert(virtualKey);
    return true;
}

void FakeHotKeys::Press(int virtualKey) {
    if (grabbed.count(virtualKey) != 0) DeliverHotKeyPress(virtualKey);
}

}  // namespace rt::testing
