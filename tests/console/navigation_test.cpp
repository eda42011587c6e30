// "上一题", "下一题" and "加赛题" through the question set in force.
#include "console_fixture.h"
#include "runtime/runtime.h"

namespace console::test {
namespace {

// Walks the question set with the three navigation buttons and checks the question shown, the
// messages raised and the state of the countdown. Each test writes a small bank, starts the
// console and clicks; the scripted dialogs record the message boxes. Question texts carry their
// id, so a caption tells which record is on screen. The cases cover both ends of a set, the stop
// at risk questions, the switch to the extra questions, and sets that are empty or could not be
// opened.
constexpr const char* kFirst = "这是第一条记录，前面没有题目啦！";
constexpr const char* kLast = "这是最后一题，后面没有题目啦！";

// Derives the visible fields from the id, so a label left over from another question shows up at
// once: Q(2) has the text "Q2", the points "2分" and 22 seconds.
Question Q(int id, std::string stage = "第一轮必答", std::string answerer = "一组第一位") {
    return Question{.id = id, .stage = std::move(stage), .answerer = std::move(answerer),
                    .question = "Q" + std::to_string(id), .points = std::to_string(id) + "分",
                    .seconds = std::int64_t{20 + id}};
}

class NavigationTest : public ConsoleTest {
protected:
    std::string question() { return ui().标签_题干.Caption(); }
    void Next() { Click(ui().按钮_下一题); }
    void Previous() { Click(ui().按钮_上一题); }
    void Extra() { Click(ui().按钮_加赛题); }
    std::vector<std::string> Titles() {
        std::vector<std::string> titles;
        for (const auto& m : dialogs.messages) titles.push_back(m.title);
        return titles;
    }
    // The state a move must leave behind: timer stopped, score bars back, and the bar at its
    // starting 50 whatever the count is.
    void ExpectPausedAt(int seconds) {
        EXPECT_EQ(console->CountdownRemaining, seconds);
        EXPECT_EQ(ui().时钟_读秒.Interval(), 0);
        EXPECT_FALSE(ui().进度条.Visible());
        EXPECT_TRUE(ui().进度条1.Visible());
        EXPECT_EQ(ui().进度条.BarPosition(), 50);
    }
};

TEST_F(NavigationTest, StepsThroughTheQuestionsInIdOrderAndStopsAtBothEnds) {
    // Written out of order on purpose: the steps below must follow the ids, not the order of the
    // rows.
    WriteBank({Q(30), Q(10), Q(20)});
    Start();
    EXPECT_EQ(question(), "Q10");

    Previous();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, kFirst);
    EXPECT_EQ(dialogs.messages[0].title, "出错警告");
    EXPECT_EQ(dialogs.messages[0].style, rt::MessageError);
    EXPECT_EQ(question(), "Q10");

    Next();
    EXPECT_EQ(question(), "Q20");
    EXPECT_EQ(ui().标签_答案.Caption(), "20分");
    Next();
    EXPECT_EQ(question(), "Q30");
    EXPECT_EQ(dialogs.messages.size(), 1u);
    Next();
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].text, kLast);
    EXPECT_EQ(question(), "Q30");
    Previous();
    EXPECT_EQ(question(), "Q20");
}

TEST_F(NavigationTest, EveryMoveLeavesTheNewQuestionPausedAtItsFullSeconds) {
    WriteBank({Q(1), Q(2)});
    Start();
    hotKeys.Press(rt::VK_Space);
    Tick(ui().时钟_读秒);
    Next();
    ExpectPausedAt(22);
    EXPECT_EQ(ui().标签_读秒.Caption(), "22");

    // A countdown that runs while the boundary message is open is reset after it.
    hotKeys.Press(rt::VK_Space);
    // Ticks once while the last-record message is open, taking 22 down to 21. Finding 22
    // afterwards shows that the reset comes after the box closes, even though the question did not
    // change.
    dialogs.whileOpen = [this] { Tick(ui().时钟_读秒); };
    Next();
    ExpectPausedAt(22);
}

TEST_F(NavigationTest, TheRiskStageGuardEmptiesOnlyTheAnswerLine) {
    // Two risk questions in a row, so that a move which slipped past the guard in either direction
    // would change the text on screen.
    WriteBank({Q(1), Q(1110, "第四轮风险"), Q(1120, "第四轮风险")});
    Start();
    Next();
    EXPECT_EQ(question(), "Q1110");
    hotKeys.Press(rt::VK_Space);  // a running countdown keeps running through the guard

    Next();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, "风险题提示");
    EXPECT_EQ(dialogs.messages[0].style, rt::MessageOk);
    EXPECT_EQ(dialogs.messages[0].text,
              "现在正在进行风险题的竞赛，请勿点击【下一题】按钮！\r\n"
              "现在点击确认按钮后将返回！请点击【风险题】按钮开始继续操作！");
    Previous();
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].text,
              "现在正在进行风险题的竞赛，请勿点击【上一题】按钮！\r\n"
              "现在点击确认按钮后将返回！请点击【风险题】按钮开始继续操作！");

    EXPECT_EQ(question(), "Q1110");
    // It held "1110分" before. The guard clears this line and leaves the question and the running
    // countdown as they are.
    EXPECT_EQ(ui().标签_答案.Caption(), "");
    EXPECT_EQ(ui().时钟_读秒.Interval(), 1000);
    EXPECT_TRUE(ui().进度条.Visible());
}

TEST_F(NavigationTest, ExactTextsOnlyTriggerTheGuardAndTheDraw) {
    // Q2 differs from the real texts by one trailing blank. Q3 carries both exact texts, yet
    // moving onto it raises no message: the guard looks at the question being left, while the draw
    // looks at the one arrived at.
    WriteBank({Q(1), Q(2, "第四轮风险 ", "抽取员工 "), Q(3, "第四轮风险", "抽取员工"), Q(4)});
    Start();
    Next();  // a trailing blank: no guard, no draw
    EXPECT_EQ(question(), "Q2");
    EXPECT_FALSE(ui().编辑框_抽观众.Visible());
    Next();  // the answerer "抽取员工" starts the draw after the pause
    EXPECT_EQ(question(), "Q3");
    EXPECT_TRUE(ui().编辑框_抽观众.Visible());
    EXPECT_EQ(ui().时钟_抽奖.Interval(), 10);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(NavigationTest, ADrawnAnswererAtTheBoundaryStartsTheDrawToo) {
    WriteBank({Q(1, "第一轮必答", "抽取员工")});
    Start();
    EXPECT_FALSE(ui().编辑框_抽观众.Visible());  // not at start-up
    // There is no earlier question, so the screen stays on Q1, but its answerer is still checked
    // after the message and starts the draw.
    Previous();
    EXPECT_EQ(Titles(), std::vector<std::string>{"出错警告"});
    EXPECT_TRUE(ui().编辑框_抽观众.Visible());
}

// One bank with a given number of extra questions, the message titles one click on "加赛题" must
// raise, and the question text it must leave.
struct ExtraCase {
    int extras;
    std::vector<std::string> messagesOnExtra;
    const char* shown;
};

class ExtraQuestionTest : public NavigationTest, public ::testing::WithParamInterface<ExtraCase> {};

// The click opens the extra set at its first record and then moves one further. With two or three
// extras that ends on Q101, with one the move hits the end, reports it and stays on Q100, and with
// none the screen is blank and no message appears.
TEST_P(ExtraQuestionTest, OpensTheExtraQuestionsThenStepsAsNextDoes) {
    const ExtraCase& c = GetParam();
    std::vector<Question> bank = {Q(1), Q(2)};
    for (int i = 0; i < c.extras; ++i) bank.push_back(Q(100 + i, "加赛题"));
    WriteBank(bank);
    Start();
    Extra();
    EXPECT_EQ(Titles(), c.messagesOnExtra);
    EXPECT_EQ(question(), c.shown);
    // Reads the id back out of the text: "Q101" gives 101, so 121 seconds are expected. A blank
    // screen has no id and must count from 0.
    ExpectPausedAt(c.extras == 0 ? 0 : 20 + std::stoi(std::string(c.shown).substr(1)));
}

INSTANTIATE_TEST_SUITE_P(
    Counts, ExtraQuestionTest,
    ::testing::Values(ExtraCase{0, {}, ""}, ExtraCase{1, {"出错警告"}, "Q100"},
                      ExtraCase{2, {}, "Q101"}, ExtraCase{3, {}, "Q101"}));

TEST_F(NavigationTest, WithTwoExtraQuestionsPreviousReachesTheFirst) {
    WriteBank({Q(1), Q(100, "加赛题"), Q(101, "加赛题")});
    Start();
    Extra();
    EXPECT_EQ(question(), "Q101");
    Next();
    EXPECT_EQ(Titles(), std::vector<std::string>{"出错警告"});
    EXPECT_EQ(question(), "Q101");
    Previous();
    EXPECT_EQ(question(), "Q100");
    Previous();
    EXPECT_EQ(dialogs.messages.back().text, kFirst);
    Extra();  // opens them again at the first and moves on
    EXPECT_EQ(question(), "Q101");
}

TEST_F(NavigationTest, ExtraOnARiskQuestionOpensTheSetButTheGuardKeepsTheScreen) {
    WriteBank({Q(1), Q(1110, "第四轮风险"), Q(9001, "加赛题"), Q(9002, "加赛题")});
    Start();
    Next();
    Extra();
    EXPECT_EQ(Titles(), std::vector<std::string>{"风险题提示"});
    EXPECT_EQ(question(), "Q1110");
    // The record set now holds the two extra questions while the screen still shows Q1110, so the
    // guard goes by the question displayed and not by the set just opened.
    EXPECT_EQ(ui().记录集试题.RecordCount(), 2);
}

TEST_F(NavigationTest, AfterAFailedConnectionNextAndExtraSayLastAndPreviousSaysNothing) {
    Start();  // no bank at all
    // Drops whatever start-up reported about the absent bank, so that the list holds the moves'
    // own messages.
    dialogs.messages.clear();
    Next();
    Extra();
    Next();
    EXPECT_EQ(Titles(), (std::vector<std::string>{"出错警告", "出错警告", "出错警告"}));
    for (const auto& m : dialogs.messages) EXPECT_EQ(m.text, kLast);
    dialogs.messages.clear();
    // The two directions differ when no set is open: forward reports the last record, backward
    // stays silent and still resets the countdown.
    Previous();
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(question(), "");
    EXPECT_EQ(ui().标签_读秒.Caption(), "");
    ExpectPausedAt(0);
}

TEST_F(NavigationTest, AnEmptySetMovesWithoutAMessage) {
    WriteBank({Q(1)});
    Start();
    Extra();  // no extra questions: open and empty
    EXPECT_TRUE(dialogs.messages.empty());
    // An open set without records is silent both ways, unlike a set that failed to open, where
    // "下一题" reports the last record.
    Next();
    Previous();
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(question(), "");
    ExpectPausedAt(0);
}

TEST_F(NavigationTest, ARunningDrawGoesOnThroughMoves) {
    WriteBank({QuestionTable({Q(1), Q(2)}), NameTable(50)});
    Start();
    Click(ui().按钮_抽观众);
    Next();
    // Neither a real move nor one refused at the end may stop the draw's timer or hide its box.
    Next();  // last-record message
    EXPECT_EQ(ui().时钟_抽奖.Interval(), 10);
    EXPECT_TRUE(ui().编辑框_抽观众.Visible());
}

}  // namespace
}  // namespace console::test
