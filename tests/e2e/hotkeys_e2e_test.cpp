// Space and Enter as keys of the whole desktop: real key events through XTEST, a real second
// program holding Space, and what the countdown area shows.
#include <cstdio>

#include "console_fixture.h"

namespace e2e {
namespace {

class HotKeyTest : public ConsoleTest {
protected:

    // Running: the bar is shown and the seconds label changes from second to second. (The
    // label lies at the far left, where no box covers it.)
    bool CountdownRuns() {
        if (!WaitBars(true)) return false;
        const Rect m = MainClient();
        const Rect& l = place::标签_读秒;
        const Rect label{m.x + l.x + 2, m.y + l.y + 2, l.w - 6, l.h - 4};
        const Image before = x_.Grab();
        const bool ticks = WaitFor([&] { return x_.Grab().ShareChanged(before, label) > 0.01; },
                                   2500ms, 100ms);
        if (!ticks) ADD_FAILURE() << "the seconds label stands still";
        return ticks;
    }

    Process other_;
};

TEST_F(HotKeyTest, SpaceResumesAndEnterPausesWhileTheConsoleHasTheFocus) {
    ASSERT_NO_FATAL_FAILURE(StartCompetition());
    ASSERT_TRUE(x_.WaitFocus(main_));
    ASSERT_TRUE(x_.Key("space"));
    EXPECT_TRUE(CountdownRuns());
    Shot("running");
    ASSERT_TRUE(x_.Key("Return"));
    EXPECT_TRUE(WaitBars(false));
    Shot("paused");
    ASSERT_TRUE(x_.Key("KP_Enter"));  // the keypad's Enter pauses as well
    EXPECT_TRUE(WaitBars(false));
    ASSERT_TRUE(x_.Key("space"));
    EXPECT_TRUE(WaitBars(true));
    ASSERT_TRUE(x_.Key("KP_Enter"));
    EXPECT_TRUE(WaitBars(false));
}

TEST_F(HotKeyTest, SpaceAndEnterWorkWhileAnotherProgramHasTheFocus) {
    ASSERT_NO_FATAL_FAILURE(StartCompetition());
    ASSERT_TRUE(other_.Start({"xmessage", "-title", "another program", "-geometry", "+1040+780",
                              "elsewhere"},
                             x_.ClientEnvironment(), root_, "", ""));
    const auto other = x_.WaitWindow("another program");
    ASSERT_TRUE(other);
    ASSERT_TRUE(x_.Activate(*other));
    ASSERT_TRUE(x_.WaitFocus(*other));
    ASSERT_TRUE(x_.Key("space"));
    EXPECT_TRUE(CountdownRuns());
    ASSERT_TRUE(x_.Key("Return"));
    EXPECT_TRUE(WaitBars(false));
    EXPECT_EQ(x_.FocusWindow(), other) << "the keys leave the focus where it was";
    Shot("other-focused");
}

TEST_F(HotKeyTest, SpaceAndEnterWorkWhileAMessageBoxIsOpenAndTheBoxStaysOpen) {
    ASSERT_NO_FATAL_FAILURE(StartCompetition());
    ClickMain(place::按钮_上一题);  // on the first question: the first-record message
    const auto box = x_.WaitWindow(kBoundaryTitle);
    ASSERT_TRUE(box) << x_.Describe();
    ASSERT_TRUE(x_.WaitFocus(*box));
    ASSERT_TRUE(x_.Key("space"));
    EXPECT_TRUE(CountdownRuns());
    Shot("running-behind-box");
    ASSERT_TRUE(x_.Key("Return"));
    EXPECT_TRUE(WaitBars(false));
    ASSERT_TRUE(x_.Key("space"));
    EXPECT_TRUE(WaitBars(true));
    EXPECT_TRUE(x_.Find(kBoundaryTitle)) << "Space or Enter closed the box";
    // After OK the first question is shown again, paused.
    ClickBoxButton(kBoundaryTitle);
    EXPECT_TRUE(WaitBars(false));
}

TEST_F(HotKeyTest, EnterPausesWhileTheInputBoxIsOpenAndConfirmsNothing) {
    ASSERT_NO_FATAL_FAILURE(StartCompetition());
    ClickMain(place::按钮_继续读秒);
    EXPECT_TRUE(CountdownRuns());
    ClickMain(place::按钮_风险题);
    const auto box = x_.WaitWindow(kRiskInputTitle);
    ASSERT_TRUE(box) << x_.Describe();
    ASSERT_TRUE(x_.WaitFocus(*box));
    ASSERT_TRUE(x_.Key("Return"));
    EXPECT_TRUE(WaitBars(false));
    ASSERT_TRUE(x_.Key("space"));
    EXPECT_TRUE(CountdownRuns()) << "a countdown runs on behind the input box";
    Shot("running-behind-input-box");
    EXPECT_TRUE(x_.Find(kRiskInputTitle)) << "Enter confirmed the input box";
    ClickBoxButton(kRiskInputTitle, 0);  // 取消(&C)
    EXPECT_TRUE(CountdownRuns()) << "a cancelled input leaves the countdown running";
    EXPECT_FALSE(x_.Find(kNotFoundTitle));
    EXPECT_FALSE(x_.Find(kBadCodeTitle));
}

TEST_F(HotKeyTest, WithSpaceHeldByAnotherProgramOnlyEnterWorks) {
    LayOut(BankKind::Demo);
    ASSERT_TRUE(other_.Start({KEY_HOLDER}, x_.ClientEnvironment(), root_, root_ + "/holder.out",
                             root_ + "/holder.err"));
    ASSERT_TRUE(WaitFor([&] { return ReadFile(root_ + "/holder.out") == "holding\n"; }))
        << ReadFile(root_ + "/holder.err");
    Launch();
    WaitWelcome();
    ClickStart();
    ASSERT_TRUE(WaitBars(false));
    ASSERT_TRUE(x_.WaitFocus(main_));
    ASSERT_TRUE(x_.Key("space"));
    EXPECT_FALSE(WaitFor([&] { return Bars(x_.Grab()).countdown_shown(); }, 1s))
        << "Space started the countdown although another program holds it";
    ClickMain(place::按钮_继续读秒);
    EXPECT_TRUE(CountdownRuns()) << "the button still resumes";
    ASSERT_TRUE(x_.Key("Return"));
    EXPECT_TRUE(WaitBars(false)) << "Enter still pauses";
    EXPECT_TRUE(other_.Running()) << "the other program keeps its key";
    EXPECT_TRUE(ProgramRunning());
}

TEST_F(HotKeyTest, SpaceWhileTheWelcomePageIsUpStartsTheCountdownBehindIt) {
    LayOut(BankKind::Demo);
    Launch();
    const WindowId welcome = WaitWelcome();
    WaitMain();
    ASSERT_TRUE(x_.WaitFocus(main_));
    ASSERT_TRUE(x_.Key("space"));
    // The welcome page still covers everything, the countdown unseen behind it.
    EXPECT_TRUE(x_.StacksAbove(welcome, main_));
    ClickStart();
    EXPECT_TRUE(CountdownRuns()) << "after 开始 the countdown is seen running";
    Shot("running-after-start");
}

TEST_F(HotKeyTest, AShortCountdownRunsOutByItselfAndSpaceRunsItOneTickMore) {
    jet::Database bank = SmallBank(1);
    bank.tables[0].rows[0][8] = std::int64_t{2};  // 秒数: two seconds
    LayOut(BankKind::Custom, &bank);
    Launch();
    WaitWelcome();
    ClickStart();
    ASSERT_TRUE(WaitBars(false));
    ASSERT_TRUE(x_.WaitFocus(main_));
    // Timed from the key press: seeing the bars late only makes the span longer.
    const auto pressed = Clock::now();
    ASSERT_TRUE(x_.Key("space"));
    ASSERT_TRUE(WaitBars(true));
    // Two ticks, a second apart, and the score bars are back.
    ASSERT_TRUE(WaitBars(false, 8s)) << "the countdown did not run out";
    const double after = std::chrono::duration<double>(Clock::now() - pressed).count();
    EXPECT_GT(after, 1.5) << "ran out too early";
    Shot("run-out");
    // From run out, Space shows the bar for one more tick.
    ASSERT_TRUE(x_.Key("space"));
    ASSERT_TRUE(WaitBars(true));
    EXPECT_TRUE(WaitBars(false, 5s));
    EXPECT_TRUE(ProgramRunning());
}

}  // namespace
}  // namespace e2e
