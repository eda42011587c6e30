// The question on screen: six labels, the stored answer and the countdown's seconds.
#include <string>

#include "console.h"
#include "runtime/text.h"

namespace console {

void Console::ShowCurrentQuestion() {
    MainWindowUi& ui = *main_;
    const db::RecordSet& questions = ui.记录集试题;

    // A field that cannot be read (no current record, no such column) gives the empty text.
    std::string field;
    const struct {
        const char* column;
        rt::TransLabel MainWindowUi::*label;
    } shown[] = {
        {"周次", &MainWindowUi::标题_周次},   {"单位", &MainWindowUi::标签_单位},
        {"赛程", &MainWindowUi::标签_赛程},   {"答题人", &MainWindowUi::标签_答题人},
        {"题目", &MainWindowUi::标签_题干},   {"分数", &MainWindowUi::标签_答案},
    };
    for (const auto& s : shown) {
        questions.ReadFieldText(s.column, field);
        (ui.*s.label).SetCaption(field);
    }

    std::string answer;
    questions.ReadFieldText("答案", answer);
    AnswerText = std::move(answer);

    questions.ReadFieldText("秒数", field);
    ui.标签_读秒.SetCaption(field);
    CountdownRemaining = rt::TruncateToInt(rt::ToNumber(field));
    ui.进度条.SetMaximum(CountdownRemaining);
}

void Console::OnAnswerButtonClicked() {
    main_->标签_答案.SetCaption(AnswerText.value_or(std::string()));
}

}  // namespace console
