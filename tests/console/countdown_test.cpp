// The countdown's three states and every way between them.
#include <climits>

#include "console_fixture.h"
#include "runtime/runtime.h"

namespace console::test {
namespace {

// Steers the countdown through hot keys, buttons and raised timer events and checks what the
// operator sees. StartWith writes a bank of one question and starts the console; Space or 按钮_继续读秒
// then runs the clock, and Enter or 按钮_暂停 halts it. TickCountdown stands for one second, so a test
// need not wait for real time. ExpectRunning ties the timer's interval to the bars that must be
// shown with it.
class CountdownTest : public ConsoleTest {
protected:
    void StartWith(int seconds) {
        WriteBank({Question{.id = 1, .seconds = std::int64_t{seconds}}});
        Start();
    }
    // After start-up the countdown bar and the score bars are never shown together.
    void ExpectRunning(bool running) {
        EXPECT_EQ(ui().时钟_读秒.Interval(), running ? 1000 : 0);
        EXPECT_EQ(CountdownBarShown(), running);
        EXPECT_EQ(ScoreBarsShown(), !running);
    }
    void Space() { hotKeys.Press(rt::VK_Space); }
    void Enter() { hotKeys.Press(rt::VK_Return); }
    void TickCountdown() { Tick(ui().时钟_读秒); }
};

TEST_F(CountdownTest, ThirtySecondsRunDownToZeroAndSwapTheBarsBack) {
    StartWith(30);
    ExpectRunning(false);
    Space();
    ExpectRunning(true);
    EXPECT_EQ(ui().进度条.BarPosition(), 50);  // drawn full: 50 lies above 30
    TickCountdown();
    EXPECT_EQ(ui().标签_读秒.Caption(), "29");
    EXPECT_EQ(ui().进度条.BarPosition(), 29);
    EXPECT_EQ(ui().进度条.Maximum(), 30);
    ExpectRunning(true);
    // One tick has been spent, so 29 more bring 30 down to 0. The tick that reaches 0 also stops
    // the timer.
    for (int i = 0; i < 29; ++i) TickCountdown();
    EXPECT_EQ(ui().标签_读秒.Caption(), "0");
    EXPECT_EQ(console->CountdownRemaining, 0);
    ExpectRunning(false);
    EXPECT_EQ(ui().进度条.BarPosition(), 0);
}

TEST_F(CountdownTest, SpaceAfterRunningOutGoesBelowZeroOneTickAtATime) {
    StartWith(1);
    Space();
    TickCountdown();
    ExpectRunning(false);
    // The count is already 0 here. Space still starts the timer, the next tick goes one lower, and
    // a count at or below zero stops it again, so each value needs its own key press.
    for (const char* expected : {"-1", "-2", "-3"}) {
        Space();
        ExpectRunning(true);
        EXPECT_EQ(ui().进度条.BarPosition(), 0);
        TickCountdown();
        EXPECT_EQ(ui().标签_读秒.Caption(), expected);
        ExpectRunning(false);
    }
}

TEST_F(CountdownTest, PauseKeepsTheCountAndResumeGoesOnWithTheBarAtFifty) {
    StartWith(60);
    Click(ui().按钮_继续读秒);
    EXPECT_EQ(ui().进度条.BarPosition(), 50);  // 50 of 60 for the first second
    TickCountdown();
    TickCountdown();
    Enter();
    ExpectRunning(false);
    EXPECT_EQ(ui().标签_读秒.Caption(), "58");
    EXPECT_EQ(ui().进度条.BarPosition(), 50);
    Click(ui().按钮_暂停);  // pausing a paused countdown changes nothing visible
    ExpectRunning(false);
    Space();
    ExpectRunning(true);
    TickCountdown();
    EXPECT_EQ(ui().标签_读秒.Caption(), "57");
}

TEST_F(CountdownTest, ResumeWhileRunningKeepsTheTimersPhase) {
    StartWith(30);
    Space();
    // The number of starts is compared because the interval would read 1000 even after a restart,
    // which would begin the current second anew.
    const int starts = rt::testing::TimerStarts(ui().时钟_读秒);
    Space();
    Click(ui().按钮_继续读秒);
    EXPECT_EQ(rt::testing::TimerStarts(ui().时钟_读秒), starts);
    ExpectRunning(true);
}

TEST_F(CountdownTest, AQuestionWithoutSecondsRunsOutAtTheFirstTick) {
    WriteBank({QuestionTable({Question{.id = 1, .seconds = std::string("无")}}, jet::ColumnType::Text)});
    Start();
    // "无" gives a count of 0, which does not keep the countdown from starting; the first tick
    // takes it to -1 and stops it.
    Space();
    ExpectRunning(true);
    TickCountdown();
    EXPECT_EQ(ui().标签_读秒.Caption(), "-1");
    ExpectRunning(false);
}

TEST_F(CountdownTest, TheLowestCountNeverWrapsRound) {
    StartWith(10);
    // Set directly, since one less than INT_MIN would overflow an int. The tick must leave the
    // value alone and still stop the timer.
    console->CountdownRemaining = INT_MIN;
    Space();
    TickCountdown();
    EXPECT_EQ(console->CountdownRemaining, INT_MIN);
    EXPECT_EQ(ui().标签_读秒.Caption(), "-2147483648");
    ExpectRunning(false);
}

TEST_F(CountdownTest, KeysWorkBehindTheWelcomePage) {
    WriteBank({Question{.id = 1, .seconds = std::int64_t{20}}});
    Load();
    Space();
    TickCountdown();
    // Leaving the welcome page must not reset a countdown started behind it: 20 less one tick
    // stays 19.
    Click(console->welcomeWindow()->按钮_开始);
    ExpectRunning(true);
    EXPECT_EQ(ui().标签_读秒.Caption(), "19");
}

TEST_F(CountdownTest, AnUnknownFeedbackIdDoesNothing) {
    StartWith(30);
    rt::testing::Raise(ui().标签_读秒.ref(), rt::Event::Feedback, {0, 0, 0, 9999, 0, 0});
    ExpectRunning(false);
}

}  // namespace
}  // namespace console::test
