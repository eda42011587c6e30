// "风险题": call up a question by its four-digit code (round, group, two-digit points).
#include <cmath>
#include <string>

#include "console.h"
#include "runtime/runtime.h"
#include "runtime/text.h"

namespace console {
namespace {
constexpr double kTolerance = 1e-7;

double DigitAt(std::string_view code, int position) {
    return rt::ToNumber(position == 1 ? rt::TextLeft(code, 1) : rt::TextMiddle(code, position, 1));
}
}  // namespace

// A minus sign, and a position past the end, read as 0.
bool IsValidRiskCode(std::string_view code) {
    if (DigitAt(code, 1) - 2 > kTolerance) return false;
    if (DigitAt(code, 2) - 5 > kTolerance) return false;
    if (!(DigitAt(code, 3) - 3 > kTolerance)) return true;
    return !(std::fabs(DigitAt(code, 4)) > kTolerance);
}

void Console::OnRiskQuestionButtonClicked() {
    RiskQuestionCode = -1;
    const bool confirmed = rt::InputBox(
        "请您输入轮数+组别+难度系数，软件将读取该题显示！\r\n"
        "例如第一轮第二组选择30分难度系数的试题，请输入1230，然后点击确认按钮！",
        text::kRiskInputTitle, text::kRiskInputInitial, RiskQuestionCode, rt::InputWholeNumber);
    // A cancelled box leaves everything as it was: the question set in force is kept.
    if (!confirmed || !main_) return;

    const std::string code = rt::ToText(RiskQuestionCode);
    if (!IsValidRiskCode(code)) {
        rt::ShowMessage(
            "题号输入不正确！\r\n"
            "例如第一轮第二组选择30分难度系数的试题，请输入1230，然后点击确认按钮！\r\n"
            "请特别注意，输入题号并点击确认后将开始显示题目，请谨慎操作！\r\n"
            "如果软件显示试题题目为空白，则您输入的题号是错误的，请仔细检查后重新输入！",
            rt::MessageOk, text::kInvalidCodeTitle);
        return;
    }

    // Only the stored number reaches the query, never the typed text.
    if (!main_->记录集试题.OpenWhere("试题", "ID=" + code)) {
        rt::ShowMessage("您输入的题号没有找到相应的题目！\r\n请您仔细检查输入要求后，重新输入正确的题号！",
                        rt::MessageOk, text::kNotFoundTitle);
        return;
    }
    ShowCurrentQuestion();
}

}  // namespace console
