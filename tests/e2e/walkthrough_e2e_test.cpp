// An operator's walk through the demo bank: the rounds question by question, the employee draw,
// the guard of the risk round, risk questions called by their code, and the extra questions.
#include "console_fixture.h"

namespace e2e {
namespace {

class WalkThroughTest : public ConsoleTest {
protected:
    Rect DrawArea() {
        const Rect& b = place::编辑框_抽观众;
        return OnScreen({b.x + 4, b.y + 4, b.w - 8, b.h - 8});
    }

    // Waits until the area differs from how it looked in before.
    bool WaitChange(const Image& before, const Rect& area, Millis timeout = 5s) {
        return WaitFor([&] { return x_.Grab().ShareChanged(before, area) > 0.003; }, timeout);
    }
    // Clicks a navigation button and waits for the next question to show.
    void Step(const Rect& button) {
        const Image before = x_.Grab();
        ClickMain(button);
        ASSERT_TRUE(WaitChange(before, QuestionArea())) << "the question did not change";
    }
    // The names in the draw box change while the draw runs.
    bool DrawRuns() {
        if (!WaitFor([&] { return DrawBoxRed(x_.Grab()) > 0.02; })) {
            ADD_FAILURE() << "the draw box is not shown";
            return false;
        }
        for (int change = 0; change < 3; ++change) {
            const Image before = x_.Grab();
            if (!WaitChange(before, DrawArea(), 2s)) {
                ADD_FAILURE() << "the drawn name stands still";
                return false;
            }
        }
        return true;
    }
    // Stopped: the box stays shown with the last name, and nothing changes any more.
    bool DrawStopped() {
        Image last = x_.Grab();
        const bool settled = WaitFor([&] {
            Image now = x_.Grab();
            const bool same = now.ShareChanged(last, DrawArea()) == 0;
            last = std::move(now);
            return same;
        });
        const bool still = settled && !WaitChange(last, DrawArea(), 500ms);
        if (!still) ADD_FAILURE() << "the drawn name keeps changing";
        return still && DrawBoxRed(last) > 0.02;
    }
    // Types a code into the input box of "风险题" and confirms it with the mouse.
    void CallRiskQuestion(const std::string& code) {
        ClickMain(place::按钮_风险题);
        ASSERT_TRUE(x_.WaitWindow(kRiskInputTitle)) << x_.Describe();
        ASSERT_TRUE(x_.Type(code));
        ClickBoxButton(kRiskInputTitle, 1);  // 确认输入(&O)
    }
};

TEST_F(WalkThroughTest, RoundsDrawRiskGuardRiskQuestionsAndExtraQuestions) {
    LayOut(BankKind::Demo);
    Launch();
    WaitWelcome();
    ClickStart();
    ASSERT_TRUE(WaitBars(false));

    // "上一题" on the first question: the first-record message, then the first question again.
    ClickMain(place::按钮_上一题);
    ClickBoxButton(kBoundaryTitle);

    // Rounds one and two, question by question, each shown paused.
    for (int question = 2; question <= 18; ++question)
        ASSERT_NO_FATAL_FAILURE(Step(place::按钮_下一题)) << "to question " << question;
    EXPECT_TRUE(WaitBars(false));
    EXPECT_LT(DrawBoxRed(x_.Grab()), 0.002);

    // Round three is answered by drawn employees: the draw starts by itself.
    ClickMain(place::按钮_下一题);
    EXPECT_TRUE(DrawRuns());
    Shot("1-draw-running");
    ClickMain(place::按钮_停止抽奖);
    EXPECT_TRUE(DrawStopped());
    Shot("2-draw-stopped");
    ClickMain(place::按钮_继续答题);
    EXPECT_TRUE(WaitFor([&] { return DrawBoxRed(x_.Grab()) < 0.002; })) << "draw box hidden";

    // On to the first question of the risk round; every question of round three starts the
    // draw again, and the navigation never stops it.
    for (int question = 20; question <= 26; ++question) ClickMain(place::按钮_下一题);
    EXPECT_TRUE(DrawRuns());
    // The names go on changing behind the input box.
    ClickMain(place::按钮_风险题);
    ASSERT_TRUE(x_.WaitWindow(kRiskInputTitle));
    EXPECT_TRUE(DrawRuns()) << "behind the input box";
    Shot("3-draw-behind-input-box");
    ClickBoxButton(kRiskInputTitle, 0);  // 取消(&C)
    ClickMain(place::按钮_停止抽奖);
    EXPECT_TRUE(DrawStopped());
    ClickMain(place::按钮_继续答题);
    ASSERT_TRUE(WaitFor([&] { return DrawBoxRed(x_.Grab()) < 0.002; }));

    // The risk round: "下一题" and "上一题" refuse to move.
    const Image risk = x_.Grab();
    ClickMain(place::按钮_下一题);
    ASSERT_TRUE(x_.WaitWindow(kRiskGuardTitle)) << "no guard; " << x_.Describe();
    Shot("4-risk-guard");
    ClickBoxButton(kRiskGuardTitle);
    ClickMain(place::按钮_上一题);
    ClickBoxButton(kRiskGuardTitle);
    EXPECT_LT(x_.Grab().ShareChanged(risk, QuestionArea()), 0.003) << "the question stays";

    // A risk question by its code, typed and confirmed with the mouse.
    ClickMain(place::按钮_风险题);
    ASSERT_TRUE(x_.WaitWindow(kRiskInputTitle));
    Shot("5-input-box");
    ASSERT_TRUE(x_.Type("1230"));
    Shot("6-input-box-typed");
    ClickBoxButton(kRiskInputTitle, 1);
    EXPECT_TRUE(WaitChange(risk, QuestionArea())) << "question 1230 is shown";
    Shot("7-risk-question-1230");
    const Image q1230 = Settled();

    // An invalid code: its message, and the question stays.
    ASSERT_NO_FATAL_FAILURE(CallRiskQuestion("3130"));
    ASSERT_TRUE(x_.WaitWindow(kBadCodeTitle)) << x_.Describe();
    Shot("8-invalid-code");
    ClickBoxButton(kBadCodeTitle);
    // Cancelled: everything stays as it was.
    ClickMain(place::按钮_风险题);
    ASSERT_TRUE(x_.WaitWindow(kRiskInputTitle));
    ClickBoxButton(kRiskInputTitle, 0);
    EXPECT_TRUE(SameScreen(q1230)) << "the screen changed on a cancel";

    // The extra questions, from a question outside the risk round: "加赛题" shows the second,
    // "上一题" the first, and once more the first-record message.
    ASSERT_NO_FATAL_FAILURE(CallRiskQuestion("12"));
    EXPECT_TRUE(WaitChange(q1230, QuestionArea())) << "question 12 is shown";
    ASSERT_NO_FATAL_FAILURE(Step(place::按钮_加赛题));
    Shot("9-extra-question");
    ASSERT_NO_FATAL_FAILURE(Step(place::按钮_上一题));
    ClickMain(place::按钮_上一题);
    ClickBoxButton(kBoundaryTitle);
    ASSERT_NO_FATAL_FAILURE(Step(place::按钮_下一题));
    ASSERT_NO_FATAL_FAILURE(Step(place::按钮_下一题));
    ClickMain(place::按钮_下一题);
    ASSERT_TRUE(x_.WaitWindow(kBoundaryTitle)) << "the last-record message";
    Shot("10-last-extra-question");
    ClickBoxButton(kBoundaryTitle);
    EXPECT_TRUE(WaitBars(false));
    EXPECT_TRUE(ProgramRunning());
}

}  // namespace
}  // namespace e2e
