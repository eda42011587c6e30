// Team scores: left presses add 10, right presses take 10 away; the bar holds the score.
#include "console_fixture.h"
#include "runtime/runtime.h"

namespace console::test {
namespace {

// Checks how mouse presses on the five team labels move the score bar paired with each label, and
// what text the label then shows. SetUp starts the console on a bank of one question, which leaves
// the scores at 500. The helpers label and bar take the same team number, so a test presses a
// label, then reads the stored score from the bar and the caption from the label. Expected scores
// move in steps of 10 and stay within 0 to 32767.
class ScoresTest : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        WriteBank({Question{.id = 1}});
        Start();
    }
    rt::Label& label(int team) {
        rt::Label* labels[] = {&ui().标签_1, &ui().标签_2, &ui().标签_3, &ui().标签_4, &ui().标签_5};
        // Teams count from 1, so team 5 is index 4; callers must stay within 1 to 5.
        return *labels[team - 1];
    }
    rt::ProgressBar& bar(int team) {
        rt::ProgressBar* bars[] = {&ui().进度条1, &ui().进度条2, &ui().进度条3, &ui().进度条4,
                                   &ui().进度条5};
        return *bars[team - 1];
    }
};

TEST_F(ScoresTest, APressChangesOnlyItsOwnTeam) {
    Press(label(2), rt::Event::LeftButtonDown);
    EXPECT_EQ(bar(2).BarPosition(), 510);
    EXPECT_EQ(label(2).Caption(), "总分510分");
    // The untouched labels still carry the start caption with 得分; a press rewrites the caption
    // with 总分.
    for (int team : {1, 3, 4, 5}) {
        EXPECT_EQ(bar(team).BarPosition(), 500);
        EXPECT_EQ(label(team).Caption(), "得分500分");
    }
    Press(label(4), rt::Event::RightButtonDown);
    EXPECT_EQ(label(4).Caption(), "总分490分");
}

struct ScoreCase {
    int start;
    rt::Event press;
    // The score expected in the bar after the press, already held within the limits.
    int stored;
    const char* caption;
};

class ScoreEdgeTest : public ScoresTest, public ::testing::WithParamInterface<ScoreCase> {};

TEST_P(ScoreEdgeTest, TheLabelShowsWhatTheBarStored) {
    const ScoreCase& c = GetParam();
    for (int team = 1; team <= 5; ++team) {
        // The score goes into the bar alone, so the caption can only come out right if the press
        // builds it from the bar.
        bar(team).SetBarPosition(c.start);
        // The modifier keys vary by team: team 2 gets Shift, team 4 Shift and Alt, team 5 all
        // three. The result must be the same for each.
        Press(label(team), c.press, rt::KeyCtrl * (team % 2) | rt::KeyShift | rt::KeyAlt * (team / 4));
        EXPECT_EQ(bar(team).BarPosition(), c.stored) << "team " << team;
        EXPECT_EQ(label(team).Caption(), c.caption);
    }
}

// 32760 + 10 would be 32770 and stops at 32767; 5 - 10 stops at 0. 1000 is no limit, since a press
// there gives 1010.
INSTANTIATE_TEST_SUITE_P(
    Edges, ScoreEdgeTest,
    ::testing::Values(ScoreCase{0, rt::Event::RightButtonDown, 0, "总分0分"},
                      ScoreCase{1000, rt::Event::LeftButtonDown, 1010, "总分1010分"},
                      ScoreCase{1010, rt::Event::RightButtonDown, 1000, "总分1000分"},
                      ScoreCase{32760, rt::Event::LeftButtonDown, 32767, "总分32767分"},
                      ScoreCase{32767, rt::Event::RightButtonDown, 32757, "总分32757分"},
                      ScoreCase{5, rt::Event::RightButtonDown, 0, "总分0分"}));

TEST_F(ScoresTest, PressesWhileTheCountdownRunsShowInTheLabelAtOnce) {
    // Space starts the countdown, which hides the score bars; Return pauses it and brings them
    // back with the score kept meanwhile.
    hotKeys.Press(rt::VK_Space);
    Press(label(1), rt::Event::LeftButtonDown);
    EXPECT_FALSE(bar(1).Visible());
    EXPECT_EQ(label(1).Caption(), "总分510分");
    hotKeys.Press(rt::VK_Return);
    EXPECT_TRUE(bar(1).Visible());
    EXPECT_EQ(bar(1).BarPosition(), 510);
}

TEST_F(ScoresTest, RealMouseInputCountsPressesOnly) {
    rt::testing::SendMouse(label(1), 1, /*doubleClick=*/true);
    EXPECT_EQ(bar(1).BarPosition(), 510);  // the second press of a double click counts for nothing
    rt::testing::SendMouse(label(2), 2, /*doubleClick=*/true);
    EXPECT_EQ(bar(2).BarPosition(), 490);
    rt::testing::SendMouse(label(3), 3);  // middle button
    EXPECT_EQ(bar(3).BarPosition(), 500);
    rt::testing::SendMouse(bar(4), 1);  // a press on a bar
    EXPECT_EQ(bar(4).BarPosition(), 500);
    rt::testing::SendMouse(label(5), 1, false, rt::KeyCtrl | rt::KeyShift | rt::KeyAlt);
    EXPECT_EQ(bar(5).BarPosition(), 510);
}

TEST_F(ScoresTest, MovingOnLeavesTheScoresAlone) {
    Press(label(3), rt::Event::LeftButtonDown);
    Click(ui().按钮_下一题);
    Click(ui().按钮_上一题);
    Click(ui().按钮_抽观众);
    EXPECT_EQ(bar(3).BarPosition(), 510);
    EXPECT_EQ(label(3).Caption(), "总分510分");
}

}  // namespace
}  // namespace console::test
