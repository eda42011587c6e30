// The question on screen, from banks whose 秒数 and other fields come in every form.
#include "console_fixture.h"

namespace console::test {
namespace {

using jet::ColumnType;

// Checks how stored values of different column types become label texts, and how 秒数 also becomes a
// count and a bar length. The parameterised test feeds one 秒数 form at a time; the others change a
// cell, drop columns or write a whole table by hand. Some only load the window, because the first
// question is already filled in behind the welcome page.
struct SecondsCase {
    const char* name;
    ColumnType type;
    jet::Value stored;
    const char* label;  // what 标签_读秒 shows
    int countdown;
    int barMaximum;
};

class SecondsTest : public ConsoleTest, public ::testing::WithParamInterface<SecondsCase> {};

// The three results are separate: the label keeps the text form, the countdown takes the number in
// it, and the bar's maximum is limited further.
TEST_P(SecondsTest, LabelShowsTheTextAndTheCountdownItsNumber) {
    const SecondsCase& c = GetParam();
    WriteBank({QuestionTable({Question{.id = 1, .seconds = c.stored}}, c.type), NameTable(1)});
    Load();
    EXPECT_EQ(ui().标签_读秒.Caption(), c.label);
    EXPECT_EQ(console->CountdownRemaining, c.countdown);
    EXPECT_EQ(ui().进度条.Maximum(), c.barMaximum);
}

// Double shows eight decimals and Single four, but the count drops the fraction, so 12.9 gives 12.
// Full-width digits count as digits, and text without a number gives 0. A negative count is kept
// while the bar's maximum stops at 0. 1e12 is held at 2147483647 for the count and 32767 for the
// bar.
INSTANTIATE_TEST_SUITE_P(
    Forms, SecondsTest,
    ::testing::Values(
        SecondsCase{"Long", ColumnType::Long, std::int64_t{45}, "45", 45, 45},
        SecondsCase{"Double", ColumnType::Double, 30.0, "30.00000000", 30, 30},
        SecondsCase{"Single", ColumnType::Float, 30.0, "30.0000", 30, 30},
        SecondsCase{"FullWidth", ColumnType::Text, std::string("３０"), "３０", 30, 30},
        SecondsCase{"Empty", ColumnType::Text, std::string(""), "", 0, 0},
        SecondsCase{"Null", ColumnType::Text, std::monostate{}, "", 0, 0},
        SecondsCase{"NoNumber", ColumnType::Text, std::string("无"), "无", 0, 0},
        SecondsCase{"Negative", ColumnType::Long, std::int64_t{-5}, "-5", -5, 0},
        SecondsCase{"Fraction", ColumnType::Double, 12.9, "12.90000000", 12, 12},
        SecondsCase{"Huge", ColumnType::Double, 1e12, "1000000000000.00000000", 2147483647,
                    32767}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ConsoleTest, AnswerButtonRevealsTheStoredAnswerAgainAndAgain) {
    WriteBank({Question{.id = 1, .points = "10分", .answer = "灭火器"}});
    Start();
    EXPECT_EQ(ui().标签_答案.Caption(), "10分");
    Click(ui().按钮_答案);
    EXPECT_EQ(ui().标签_答案.Caption(), "灭火器");
    // Blanked by hand so that the second click has to write the answer again; otherwise the old
    // caption would pass the check.
    ui().标签_答案.SetCaption("");
    Click(ui().按钮_答案);
    EXPECT_EQ(ui().标签_答案.Caption(), "灭火器");
    // The countdown and the scores are untouched.
    EXPECT_EQ(ui().时钟_读秒.Interval(), 0);
    EXPECT_EQ(ui().进度条1.BarPosition(), 500);
}

TEST_F(ConsoleTest, NullAnswerRevealsTheEmptyText) {
    jet::Table t = QuestionTable({Question{.id = 1, .points = "5分"}});
    // Column 7 is the answer. Question stores it as a string, which cannot be null, so the cell is
    // replaced after the table is built.
    t.rows[0][7] = std::monostate{};
    WriteBank({t});
    Start();
    EXPECT_EQ(ui().标签_答案.Caption(), "5分");
    Click(ui().按钮_答案);
    EXPECT_EQ(ui().标签_答案.Caption(), "");
}

TEST_F(ConsoleTest, AMissingColumnEmptiesOnlyItsLabel) {
    jet::Table t = QuestionTable({Question{.id = 1, .unit = "车间", .question = "问"}});
    // Drop 题目 (column 5) and 秒数 (column 8).
    t.columns.erase(t.columns.begin() + 8);
    // The higher column went first; erasing 5 before 8 would have moved 秒数 to position 7.
    t.columns.erase(t.columns.begin() + 5);
    // Rows must lose the same cells as the column list, since a value belongs to its column by
    // position.
    for (auto& row : t.rows) {
        row.erase(row.begin() + 8);
        row.erase(row.begin() + 5);
    }
    WriteBank({t});
    Load();
    EXPECT_EQ(ui().标签_题干.Caption(), "");
    EXPECT_EQ(ui().标签_单位.Caption(), "车间");
    EXPECT_EQ(ui().标签_读秒.Caption(), "");
    EXPECT_EQ(console->CountdownRemaining, 0);
}

TEST_F(ConsoleTest, AnEmptyQuestionTableShowsNothing) {
    WriteBank({QuestionTable({}), NameTable(1)});
    Load();
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(ui().标签_题干.Caption(), "");
    EXPECT_EQ(ui().标签_读秒.Caption(), "");
    EXPECT_EQ(ui().标签_答案.Caption(), "");
    // The stored answer is an empty text, not an absent one, so an empty table still counts as
    // having supplied an answer.
    EXPECT_EQ(console->AnswerText, std::optional<std::string>(""));
    EXPECT_EQ(console->CountdownRemaining, 0);
    EXPECT_EQ(console->welcomeWindow()->透明标签1.Caption(), "专场");
}

TEST_F(ConsoleTest, OtherColumnTypesShowTheirTextForms) {
    // 45000.5 is a date counted in days from 1899-12-30, the half being noon. Money is held in
    // ten-thousandths, so 125000 reads 12.5.
    jet::Table t{"试题",
                 {{"ID", ColumnType::Long},
                  {"周次", ColumnType::Byte},
                  {"单位", ColumnType::Bool},
                  {"赛程", ColumnType::DateTime},
                  {"题目", ColumnType::Ole},
                  {"分数", ColumnType::Money}},
                 {{std::int64_t{1}, std::int64_t{200}, true, 45000.5, jet::Bytes{{1, 2, 3}},
                   std::int64_t{125000}}}};
    WriteBank({t});
    Load();
    EXPECT_EQ(ui().标题_周次.Caption(), "200");
    EXPECT_EQ(ui().标签_单位.Caption(), "TRUE");
    EXPECT_EQ(ui().标签_赛程.Caption(), "2023-03-15 12:00:00");
    EXPECT_EQ(ui().标签_题干.Caption(), "[BLOB]");
    EXPECT_EQ(ui().标签_答案.Caption(), "12.5");
}

}  // namespace
}  // namespace console::test
