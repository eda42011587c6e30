// "上一题", "下一题" and "加赛题": move through the question set in force, never beyond its
// ends, and leave every question shown paused at its full seconds.
#include <cmath>
#include <string>

#include "console.h"
#include "runtime/runtime.h"

namespace console {

void Console::StepQuestion(Step step) {
    const bool previous = step == Step::Previous;
    main_->标签_答案.SetCaption("");

    // Risk questions are called up by their code only.
    if (main_->标签_赛程.Caption() == text::kRiskStage) {
        const std::string guard = previous
            ? "现在正在进行风险题的竞赛，请勿点击【上一题】按钮！"
            : "现在正在进行风险题的竞赛，请勿点击【下一题】按钮！";
        rt::ShowMessage(guard + "\r\n现在点击确认按钮后将返回！请点击【风险题】按钮开始继续操作！",
                        rt::MessageOk, text::kRiskGuardTitle);
        return;
    }

    db::RecordSet& questions = main_->记录集试题;
    if (previous) {
        if (questions.Position() != 0) {
            questions.MovePrevious();
        } else {
            rt::ShowMessage(text::kFirstRecord, rt::MessageError, text::kBoundaryTitle);
            if (!main_) return;  // the window went while the box was open
            main_->记录集试题.MoveFirst();
        }
    } else {
        const double count = questions.RecordCount();
        const double position = questions.Position();
        if (std::fabs(position - (count - 1)) > 1e-7) {
            questions.MoveNext();
        } else {
            rt::ShowMessage(text::kLastRecord, rt::MessageError, text::kBoundaryTitle);
            if (!main_) return;
            main_->记录集试题.MoveLast();
        }
    }

    ShowCurrentQuestion();
    OnPauseButtonClicked();
    if (main_->标签_答题人.Caption() == text::kDrawnAnswerer) OnDrawEmployeeButtonClicked();
}

void Console::OnPreviousQuestionButtonClicked() { StepQuestion(Step::Previous); }

void Console::OnNextQuestionButtonClicked() { StepQuestion(Step::Next); }

// The extra questions in the database's order; the "下一题" steps then move on from the first.
void Console::OnExtraQuestionButtonClicked() {
    main_->记录集试题.OpenWhere("试题", "赛程='加赛题'");
    OnNextQuestionButtonClicked();
}

}  // namespace console
