// Start-up, the welcome page and the way out.
#include "console_fixture.h"
#include "runtime/runtime.h"

namespace console::test {
namespace {

using StartupTest = ConsoleTest;

// Follows the console from start-up through the welcome page to the closing of its windows, with
// and without a usable bank. Each test prepares the bank, the refused keys or the dialog hook
// before Load, because start-up already acts on them. After Load the welcome window and the
// competition window exist side by side, and the tests read the labels, timers and bars behind the
// welcome page. Pressing 开始 closes the welcome window and leaves the other one, if it is still
// there.
TEST_F(StartupTest, NormalStartShowsTheWelcomePageOverTheFirstQuestionPaused) {
    // The question with ID 20 is stored first, yet the one with ID 3 must be shown. Compared as
    // texts, "20" would come before "3", so this also needs numeric order.
    Question later{.id = 20, .unit = "后勤部", .question = "第二题"};
    Question first{.id = 3, .week = "2", .unit = "营销中心", .stage = "第二轮抢答",
                   .answerer = "抽取员工", .question = "第一题", .points = "20分",
                   .answer = "甲", .seconds = std::int64_t{45}};
    WriteBank({QuestionTable({later, first}), NameTable(3)});
    Load();

    ASSERT_NE(console->welcomeWindow(), nullptr);
    EXPECT_EQ(console->welcomeWindow()->透明标签1.Caption(), "营销中心专场");
    EXPECT_TRUE(dialogs.messages.empty());

    MainWindowUi& m = ui();
    EXPECT_EQ(m.标题_周次.Caption(), "2");
    EXPECT_EQ(m.标签_单位.Caption(), "营销中心");
    EXPECT_EQ(m.标签_赛程.Caption(), "第二轮抢答");
    EXPECT_EQ(m.标签_答题人.Caption(), "抽取员工");
    EXPECT_EQ(m.标签_题干.Caption(), "第一题");
    // Before the answer is asked for, its label shows the points; the answer 甲 must not appear
    // yet.
    EXPECT_EQ(m.标签_答案.Caption(), "20分");
    EXPECT_EQ(m.标签_读秒.Caption(), "45");
    // The 45 seconds reach three places: the label, the remaining count and the maximum of the
    // countdown bar.
    EXPECT_EQ(console->CountdownRemaining, 45);
    EXPECT_EQ(m.进度条.Maximum(), 45);

    // Paused: timer stopped, countdown bar hidden at 50, score bars shown.
    EXPECT_EQ(m.时钟_读秒.Interval(), 0);
    EXPECT_FALSE(CountdownBarShown());
    // The position is 50 although the maximum is 45, so it does not follow the question's seconds.
    EXPECT_EQ(m.进度条.BarPosition(), 50);
    EXPECT_TRUE(ScoreBarsShown());
    for (const rt::Label* score : {&m.标签_1, &m.标签_2, &m.标签_3, &m.标签_4, &m.标签_5}) {
        EXPECT_EQ(score->Caption(), "得分500分");
    }
    // An answerer of "抽取员工" starts no draw at start-up.
    EXPECT_FALSE(m.编辑框_抽观众.Visible());
    EXPECT_EQ(m.时钟_抽奖.Interval(), 0);

    // The welcome window is gone after this click, so the lines below ask the console for its
    // windows again.
    Click(console->welcomeWindow()->按钮_开始);
    EXPECT_EQ(console->welcomeWindow(), nullptr);
    ASSERT_NE(console->mainWindow(), nullptr);
    EXPECT_TRUE(ui().window.Visible());
    EXPECT_EQ(ui().标签_题干.Caption(), "第一题");
}

TEST_F(StartupTest, HotKeysAreRegisteredWithDistinctIdsAndARefusedOneIsZero) {
    WriteBank({Question{.id = 1}});
    // Must be set before Load, where the keys are registered; afterwards Space would already have
    // its ID.
    hotKeys.refused = {rt::VK_Space};
    Load();
    EXPECT_EQ(console->SpaceHotKeyId, 0);
    EXPECT_NE(console->EnterHotKeyId, 0);
    // A refused key is no error for the user: no message box appears.
    EXPECT_TRUE(dialogs.messages.empty());

    // The Enter key still pauses; Space does nothing.
    Click(ui().按钮_继续读秒);
    hotKeys.Press(rt::VK_Space);
    // 1000 is the interval of the running countdown, started by the button; 0 below means stopped.
    EXPECT_EQ(ui().时钟_读秒.Interval(), 1000);
    hotKeys.Press(rt::VK_Return);
    EXPECT_EQ(ui().时钟_读秒.Interval(), 0);
}

TEST_F(StartupTest, BothKeysRegisteredGetDifferentNonZeroIds) {
    WriteBank({Question{.id = 1}});
    Load();
    EXPECT_NE(console->SpaceHotKeyId, 0);
    EXPECT_NE(console->EnterHotKeyId, 0);
    EXPECT_NE(console->SpaceHotKeyId, console->EnterHotKeyId);
}

// A missing folder, a missing file, or something that is no question bank.
class NoBankTest : public ConsoleTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(NoBankTest, ReportsTheFailedConnectionAndCarriesOnWithEmptyLabels) {
    // As a std::string the kind is compared by its text and not by pointer. "missing folder"
    // matches neither branch, so nothing is created for it.
    const std::string kind = GetParam();
    if (kind == "missing file") {
        std::filesystem::create_directories(BankPath().parent_path());
    } else if (kind == "corrupt file") {
        std::filesystem::create_directories(BankPath().parent_path());
        std::FILE* f = std::fopen(BankPath().string().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("this is no database at all", f);
        std::fclose(f);
    }
    // Space and Enter while the box is open change nothing in the state start-up ends in.
    dialogs.whileOpen = [this] {
        hotKeys.Press(rt::VK_Space);
        hotKeys.Press(rt::VK_Return);
        hotKeys.Press(rt::VK_Space);
    };
    Load();

    // Fatal on failure, since the next lines index the first message.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "数据库链接失败，请检查文件是否存在");
    EXPECT_EQ(dialogs.messages[0].title, "出错啦");
    EXPECT_EQ(dialogs.messages[0].style, rt::MessageError);

    // With no unit to put in front, only the fixed ending of the welcome text is left.
    EXPECT_EQ(console->welcomeWindow()->透明标签1.Caption(), "专场");
    MainWindowUi& m = ui();
    const rt::Label* questionLabels[] = {&m.标题_周次, &m.标签_单位, &m.标签_赛程, &m.标签_答题人,
                                         &m.标签_题干,   &m.标签_答案, &m.标签_读秒};
    for (const rt::Label* l : questionLabels) {
        EXPECT_EQ(l->Caption(), "");
    }
    // An empty text and not an empty optional: the two compare as different.
    EXPECT_EQ(console->AnswerText, std::optional<std::string>(""));
    EXPECT_EQ(console->CountdownRemaining, 0);
    EXPECT_EQ(m.进度条.Maximum(), 0);
    EXPECT_EQ(m.时钟_读秒.Interval(), 0);
    EXPECT_FALSE(CountdownBarShown());
    EXPECT_TRUE(ScoreBarsShown());

    Click(console->welcomeWindow()->按钮_开始);
    EXPECT_EQ(ui().标签_题干.Caption(), "");
    // Asking for the answer with no question loaded shows the empty AnswerText.
    Click(ui().按钮_答案);
    EXPECT_EQ(ui().标签_答案.Caption(), "");
}

INSTANTIATE_TEST_SUITE_P(Kinds, NoBankTest,
                         ::testing::Values("missing folder", "missing file", "corrupt file"));

TEST_F(StartupTest, ClosingTheCompetitionScreenFirstLeavesTheWelcomePage) {
    WriteBank({Question{.id = 1}});
    Load();
    // The welcome window is still open here, so the console object lives on with one window.
    ui().window.Close();
    EXPECT_EQ(console->mainWindow(), nullptr);
    ASSERT_NE(console->welcomeWindow(), nullptr);
    // "开始" then shows nothing and closes the last window.
    Click(console->welcomeWindow()->按钮_开始);
    EXPECT_EQ(console->welcomeWindow(), nullptr);
    EXPECT_EQ(console->mainWindow(), nullptr);
}

TEST_F(StartupTest, APressOnTheWelcomeTextChangesNothing) {
    WriteBank({Question{.id = 1, .unit = "安全部"}});
    Load();
    Press(console->welcomeWindow()->透明标签1, rt::Event::LeftButtonDown);
    EXPECT_EQ(console->welcomeWindow()->透明标签1.Caption(), "安全部专场");
    EXPECT_NE(console->mainWindow(), nullptr);
}

}  // namespace
}  // namespace console::test
