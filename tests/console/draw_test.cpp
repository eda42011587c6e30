// The employee draw: its four states, the names it shows, and the tables it copes with.
#include <set>

#include "console_fixture.h"
#include "runtime/runtime.h"

namespace console::test {
namespace {

class DrawTest : public ConsoleTest {
protected:
    void StartWithNames(const jet::Table& names) {
        WriteBank({QuestionTable({Question{.id = 1}}), names});
        Start();
    }
    rt::EditBox& box() { return ui().编辑框_抽观众; }
    int interval() { return ui().时钟_抽奖.Interval(); }
    void TickDraw() { Tick(ui().时钟_抽奖); }
    // What the box showed over many ticks.
    std::set<std::string> Shown(int ticks) {
        std::set<std::string> seen;
        for (int i = 0; i < ticks; ++i) {
            TickDraw();
            seen.insert(box().Content());
        }
        return seen;
    }
};

TEST_F(DrawTest, StatesAndTransitions) {
    StartWithNames(NameTable(5));
    // Idle: stop and hide change nothing.
    Click(ui().按钮_停止抽奖);
    Click(ui().按钮_继续答题);
    EXPECT_FALSE(box().Visible());
    EXPECT_EQ(interval(), 0);
    EXPECT_EQ(box().Content(), "抽取员工");

    Click(ui().按钮_抽观众);  // drawing
    EXPECT_TRUE(box().Visible());
    EXPECT_EQ(interval(), 10);
    EXPECT_EQ(console->DrawCount, 5);
    EXPECT_EQ(box().Content(), "抽取员工");  // the first name comes with the first tick
    TickDraw();
    const std::string drawn = box().Content();
    EXPECT_EQ(drawn.rfind("员工", 0), 0u) << drawn;

    Click(ui().按钮_停止抽奖);  // stopped: the name stays
    EXPECT_EQ(interval(), 0);
    EXPECT_TRUE(box().Visible());
    EXPECT_EQ(box().Content(), drawn);
    Click(ui().按钮_停止抽奖);
    EXPECT_EQ(box().Content(), drawn);

    Click(ui().按钮_继续答题);  // idle
    EXPECT_FALSE(box().Visible());

    Click(ui().按钮_抽观众);
    EXPECT_EQ(box().Content(), drawn);  // the last name until the next tick
    Click(ui().按钮_继续答题);  // drawing unseen
    EXPECT_FALSE(box().Visible());
    EXPECT_EQ(interval(), 10);
    EXPECT_EQ(Shown(50).count("抽取员工"), 0u);  // ticks go on into the hidden box
    Click(ui().按钮_停止抽奖);  // idle
    EXPECT_EQ(interval(), 0);
    EXPECT_FALSE(box().Visible());
}

TEST_F(DrawTest, ARestartWhileDrawingKeepsTheRhythmAndCountsAgain) {
    StartWithNames(NameTable(3));
    Click(ui().按钮_抽观众);
    const int starts = rt::testing::TimerStarts(ui().时钟_抽奖);
    WriteBank({QuestionTable({Question{.id = 1}}), NameTable(7)});
    Click(ui().按钮_抽观众);
    EXPECT_EQ(rt::testing::TimerStarts(ui().时钟_抽奖), starts);
    EXPECT_EQ(console->DrawCount, 7);
}

TEST_F(DrawTest, ATableOfOneRowShowsThatNameAtEveryTick) {
    StartWithNames(NameTable({{1, "王小明"}}));
    Click(ui().按钮_抽观众);
    EXPECT_EQ(Shown(20), std::set<std::string>{"王小明"});
}

TEST_F(DrawTest, RowsOutsideOneToNNeverShowAndGapsShowEmpty) {
    StartWithNames(NameTable({{0, "零号"}, {2, "二号"}, {5, "五号"}}));
    Click(ui().按钮_抽观众);
    EXPECT_EQ(console->DrawCount, 3);
    EXPECT_EQ(Shown(300), (std::set<std::string>{"", "二号"}));
}

TEST_F(DrawTest, EmptyOrMissingTablesAndNoBankShowTheEmptyText) {
    struct Case {
        const char* name;
        std::vector<jet::Table> tables;
        bool writeBank;
        int drawCount;
    };
    const Case cases[] = {
        {"empty table", {QuestionTable({Question{.id = 1}}), NameTable(0)}, true, 0},
        {"missing table", {QuestionTable({Question{.id = 1}})}, true, -1},
        {"no bank", {}, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (c.writeBank) WriteBank(c.tables);
        Start();
        Click(ui().按钮_抽观众);
        EXPECT_EQ(console->DrawCount, c.drawCount);
        EXPECT_EQ(Shown(20), std::set<std::string>{""});
    }
}

TEST_F(DrawTest, NamesKeepChangingBehindAMessageBox) {
    StartWithNames(NameTable(1000));
    Click(ui().按钮_抽观众);
    std::set<std::string> behindTheBox;
    dialogs.whileOpen = [&] {
        // Real 10 ms ticks while the box waits; a loaded machine may take a while to give three.
        for (int i = 0; i < 200 && behindTheBox.size() < 3; ++i) {
            rt::testing::ProcessEvents(15);
            behindTheBox.insert(box().Content());
        }
    };
    Click(ui().按钮_上一题);  // the first-record message
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_GE(behindTheBox.size(), 3u);
    EXPECT_EQ(interval(), 10);
    EXPECT_TRUE(box().Visible());
}

}  // namespace
}  // namespace console::test
