/*
 * Gives each test a console of its own, with scripted dialogs, fake hot keys and a temporary run
 * directory. SetUp installs these before it creates the Console, and TearDown removes them in the
 * reverse spirit: windows first, then the console, then the backends. A test normally writes a
 * question bank with WriteBank, then calls Load for the main window or Start to go past the
 * welcome window as well.
 */
#include "console_fixture.h"

#include <unistd.h>

#include "runtime/backend.h"
#include "runtime/runtime.h"

namespace console::test {

// The type of the seconds column is a parameter, so a test can build the same bank with a
// different column type.
jet::Table QuestionTable(const std::vector<Question>& questions, jet::ColumnType secondsType) {
    using jet::ColumnType;
    jet::Table t{"试题",
                 {{"ID", ColumnType::Long},
                  {"周次", ColumnType::Text},
                  {"单位", ColumnType::Text},
                  {"赛程", ColumnType::Text},
                  {"答题人", ColumnType::Text},
                  {"题目", ColumnType::Memo},
                  {"分数", ColumnType::Text},
                  {"答案", ColumnType::Memo},
                  {"秒数", secondsType}},
                 {}};
    for (const Question& q : questions) {
        // Values are matched to columns by position, so this order must follow the column list
        // above. The id is widened to the 64-bit integer used for Long values.
        t.rows.push_back({std::int64_t{q.id}, q.week, q.unit, q.stage, q.answerer, q.question,
                          q.points, q.answer, q.seconds});
    }
    return t;
}

jet::Table NameTable(const std::vector<std::pair<int, std::string>>& names) {
    jet::Table t{"抽观众", {{"ID", jet::ColumnType::Long}, {"姓名", jet::ColumnType::Text}}, {}};
    for (const auto& [id, name] : names) t.rows.push_back({std::int64_t{id}, name});
    return t;
}

// Numbers run from 1 to count, in both the id and the name. A count of 0 gives a table without
// rows.
jet::Table NameTable(int count) {
    std::vector<std::pair<int, std::string>> names;
    for (int i = 1; i <= count; ++i) names.emplace_back(i, "员工" + std::to_string(i));
    return NameTable(names);
}

void ConsoleTest::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Process id, suite and test name keep tests that run at the same time out of each other's
    // folders.
    folder_ = std::filesystem::temp_directory_path() /
              ("console-test-" + std::to_string(getpid()) + "-" + info->test_suite_name() + "-" +
               info->name());
    // Clears what an aborted run with the same name may have left.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    rt::testing::SetRunDirectory(folder_.string());
    rt::SetDialogBackend(&dialogs);
    rt::SetHotKeyBackend(&hotKeys);
    console = std::make_unique<Console>();
}

void ConsoleTest::TearDown() {
    if (console) {
        // The windows go while the console still exists, since destroying them may run handlers.
        // The main window is asked for only after the welcome window is gone.
        if (WelcomeWindowUi* w = console->welcomeWindow()) rt::DestroyUnit(w->window);
        if (MainWindowUi* m = console->mainWindow()) rt::DestroyUnit(m->window);
        console.reset();
    }
    // The backends are members of this fixture, so the runtime must let go of them before the
    // fixture ends.
    rt::SetDialogBackend(nullptr);
    rt::SetHotKeyBackend(nullptr);
    rt::testing::SetRunDirectory(std::nullopt);
    std::filesystem::remove_all(folder_);
}

void ConsoleTest::WriteBank(const std::vector<jet::Table>& tables) {
    std::filesystem::create_directories(folder_ / "试题");
    jet::Database database;
    database.tables = tables;
    std::string error;
    ASSERT_TRUE(jet::WriteDatabase(database, BankPath().string(), &error)) << error;
}

// Adds three generated names, for tests concerned only with the questions.
void ConsoleTest::WriteBank(const std::vector<Question>& questions) {
    WriteBank({QuestionTable(questions), NameTable(3)});
}

void ConsoleTest::Load() {
    rt::LoadStartWindow(console->mainWindowDefinition());
    ASSERT_NE(console->mainWindow(), nullptr);
}

// Checks that the welcome window is open after loading and gone after its start button is clicked.
void ConsoleTest::Start() {
    Load();
    ASSERT_NE(console->welcomeWindow(), nullptr);
    Click(console->welcomeWindow()->按钮_开始);
    ASSERT_EQ(console->welcomeWindow(), nullptr);
}

// Expects the five bars to agree and returns the state of the first. EXPECT is used because ASSERT
// cannot return from a function with a result.
bool ConsoleTest::ScoreBarsShown() {
    MainWindowUi& u = ui();
    const bool first = u.进度条1.Visible();
    for (const rt::ProgressBar* bar : {&u.进度条2, &u.进度条3, &u.进度条4, &u.进度条5}) {
        EXPECT_EQ(bar->Visible(), first) << "the score bars disagree";
    }
    return first;
}

}  // namespace console::test
