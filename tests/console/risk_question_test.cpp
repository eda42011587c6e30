// "风险题": a question called up by the code typed into the input box.
#include "console_fixture.h"
#include "runtime/runtime.h"

namespace console::test {
namespace {

// Follows a typed risk code from the input box to the question on screen. The text is turned into
// a number, the number is stored and its digits are tested; a valid one narrows the record set to
// the questions with that id. The outcomes are kept apart: an invalid code or a cancel leaves the
// screen alone, a valid code without a question blanks it, and a failed open gives a message of
// its own. The fixture's bank holds ids chosen to reach these cases.
constexpr const char* kInvalidText =
    "题号输入不正确！\r\n"
    "例如第一轮第二组选择30分难度系数的试题，请输入1230，然后点击确认按钮！\r\n"
    "请特别注意，输入题号并点击确认后将开始显示题目，请谨慎操作！\r\n"
    "如果软件显示试题题目为空白，则您输入的题号是错误的，请仔细检查后重新输入！";

// Each question here is in the risk stage with 40 seconds, unlike the ordinary first question with
// its default 30, so a change of question also shows in the countdown.
Question Q(int id, std::string answerer = "一组第一位") {
    return Question{.id = id, .stage = "第四轮风险", .answerer = std::move(answerer),
                    .question = "Q" + std::to_string(id), .seconds = std::int64_t{40}};
}

TEST(RiskCode, DigitTest) {
    struct Case {
        const char* code;
        bool valid;
    };
    // The digits are judged by position, not the value as a whole. Starting from the valid 1230,
    // changing just the first digit to 3 or just the second to 6 makes it invalid, and 1240 passes
    // where 1241 does not. Length is no criterion: 12 and 123456 pass, 7 and 12456 fail.
    const Case cases[] = {
        {"1230", true},  {"2539", true},  {"1240", true},   {"1290", true},  {"2560", true},
        {"1241", false}, {"1299", false}, {"3130", false},  {"9999", false}, {"1630", false},
        {"2641", false}, {"12", true},    {"7", false},     {"123456", true}, {"12456", false},
        {"-5", true},    {"-7", false},   {"-123", true},   {"0", true},     {"-1", true},
    };
    for (const Case& c : cases) EXPECT_EQ(IsValidRiskCode(c.code), c.valid) << c.code;
}

// Starts each test on a bank of eleven questions. The ordinary one has id -1000 so that it sorts
// first and is on screen at the start; being outside the risk stage, it also lets "下一题" move on.
class RiskQuestionTest : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        WriteBank({QuestionTable({Question{.id = -1000, .question = "普通题"}, Q(12), Q(-5), Q(0),
                                  Q(1230), Q(2539), Q(1240), Q(123456), Q(-123), Q(1120),
                                  Q(1120, "抽取员工")}),
                   NameTable(5)});
        Start();
    }
    void Risk(std::optional<std::string> typed) {
        // The reply must be queued before the click, because the box is answered while the click
        // is being handled. An empty optional stands for Cancel.
        dialogs.inputReplies.push_back(std::move(typed));
        Click(ui().按钮_风险题);
    }
    std::string question() { return ui().标签_题干.Caption(); }
};

TEST_F(RiskQuestionTest, TheInputBoxAsksForTheCode) {
    Risk("1230");
    ASSERT_EQ(dialogs.inputs.size(), 1u);
    EXPECT_EQ(dialogs.inputs[0].title, "请选题");
    EXPECT_EQ(dialogs.inputs[0].prompt,
              "请您输入轮数+组别+难度系数，软件将读取该题显示！\r\n"
              "例如第一轮第二组选择30分难度系数的试题，请输入1230，然后点击确认按钮！");
    EXPECT_EQ(dialogs.inputs[0].initial, "请输入试题的四位数字编码");
    EXPECT_EQ(dialogs.inputs[0].mode, rt::InputWholeNumber);
    EXPECT_EQ(question(), "Q1230");
    EXPECT_EQ(ui().记录集试题.RecordCount(), 1);
}

// One entry: the text typed, the number RiskQuestionCode must hold afterwards, and the outcome on
// screen.
struct Typed {
    const char* typed;
    int stored;
    const char* shown;  // "" when the code matches no question; nullptr when it is invalid
};

class TypedCodeTest : public RiskQuestionTest, public ::testing::WithParamInterface<Typed> {};

TEST_P(TypedCodeTest, Outcome) {
    const Typed& t = GetParam();
    Risk(t.typed);
    // Checked for invalid codes as well: the number is stored even when the digit test turns it
    // down.
    EXPECT_EQ(console->RiskQuestionCode, t.stored);
    if (t.shown == nullptr) {
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].title, "题号输入不正确");
        EXPECT_EQ(dialogs.messages[0].text, kInvalidText);
        EXPECT_EQ(dialogs.messages[0].style, rt::MessageOk);
        EXPECT_EQ(question(), "普通题");  // everything as it was
        // Still all eleven records, so an invalid code does not reopen the set.
        EXPECT_EQ(ui().记录集试题.RecordCount(), 11);
    } else {
        EXPECT_TRUE(dialogs.messages.empty());
        EXPECT_EQ(question(), t.shown);
    }
}

// Reading stops at the first character that cannot belong to the number, so "12-3" gives 12, and
// leading zeros vanish, so "0012" does too. An empty text and the untouched prompt both give 0,
// which is valid and finds Q0. 1290 and 2560 pass the digit test but are not in the bank, hence
// the blank result.
INSTANTIATE_TEST_SUITE_P(
    Codes, TypedCodeTest,
    ::testing::Values(Typed{"1230", 1230, "Q1230"}, Typed{"2539", 2539, "Q2539"},
                      Typed{"1240", 1240, "Q1240"}, Typed{"1290", 1290, ""},
                      Typed{"2560", 2560, ""}, Typed{"1241", 1241, nullptr},
                      Typed{"1299", 1299, nullptr}, Typed{"3130", 3130, nullptr},
                      Typed{"9999", 9999, nullptr}, Typed{"1630", 1630, nullptr},
                      Typed{"2641", 2641, nullptr}, Typed{"12", 12, "Q12"},
                      Typed{"7", 7, nullptr}, Typed{"123456", 123456, "Q123456"},
                      Typed{"12456", 12456, nullptr}, Typed{"0012", 12, "Q12"},
                      Typed{"12-3", 12, "Q12"}, Typed{"-5", -5, "Q-5"},
                      Typed{"-7", -7, nullptr}, Typed{"-123", -123, "Q-123"},
                      Typed{"", 0, "Q0"}, Typed{"请输入试题的四位数字编码", 0, "Q0"}));

TEST_F(RiskQuestionTest, ACodeThatMatchesNothingBlanksTheQuestion) {
    Risk("1290");
    EXPECT_EQ(question(), "");
    EXPECT_EQ(ui().标签_答案.Caption(), "");
    EXPECT_EQ(ui().标签_读秒.Caption(), "");
    EXPECT_EQ(console->CountdownRemaining, 0);
    // The answer button must not bring back the answer of the question shown before.
    Click(ui().按钮_答案);
    EXPECT_EQ(ui().标签_答案.Caption(), "");
}

TEST_F(RiskQuestionTest, TwoQuestionsWithTheCodeShowTheFirstAndStartNoDraw) {
    Risk("1120");
    EXPECT_EQ(ui().记录集试题.RecordCount(), 2);
    EXPECT_EQ(ui().标签_答题人.Caption(), "一组第一位");
    // The set holds a second record whose answerer would start the draw. The guard stops the move
    // before it is reached, so the draw box stays hidden.
    Click(ui().按钮_下一题);  // the guard: risk stage
    EXPECT_EQ(dialogs.messages.back().title, "风险题提示");
    EXPECT_FALSE(ui().编辑框_抽观众.Visible());
}

TEST_F(RiskQuestionTest, CancelKeepsEverythingAsItWas) {
    // Moves off the first record, from id -1000 to -123, so that a set reopened by mistake would
    // show as a changed position.
    Click(ui().按钮_下一题);
    hotKeys.Press(rt::VK_Space);
    const std::string before = question();
    Risk(std::nullopt);
    // Cancel is stored as -1. The digit test by itself would accept that number, yet neither a
    // message nor a search may follow.
    EXPECT_EQ(console->RiskQuestionCode, -1);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(question(), before);
    EXPECT_EQ(ui().记录集试题.RecordCount(), 11);
    EXPECT_EQ(ui().时钟_读秒.Interval(), 1000);
    EXPECT_EQ(ui().记录集试题.Position(), 1);  // the full list, at the same question
}

TEST_F(RiskQuestionTest, TheCountdownKeepsItsStateAndTakesTheNewSeconds) {
    hotKeys.Press(rt::VK_Space);
    Tick(ui().时钟_读秒);
    // The count goes from 30 to 29 before the click and to 28 behind the box. The 40 below
    // therefore comes from the new question, and the timer runs on, whereas a move with "下一题"
    // would have paused it.
    dialogs.whileOpen = [this] { Tick(ui().时钟_读秒); };  // it counts on behind the box
    Risk("1230");
    EXPECT_EQ(question(), "Q1230");
    EXPECT_EQ(ui().时钟_读秒.Interval(), 1000);
    EXPECT_TRUE(ui().进度条.Visible());
    EXPECT_EQ(ui().标签_读秒.Caption(), "40");
    Tick(ui().时钟_读秒);
    EXPECT_EQ(ui().标签_读秒.Caption(), "39");
}

// The code is valid, but the set cannot be opened. That is reported as not found, unlike a code
// that opens an empty set, which blanks the question without a message.
TEST_F(ConsoleTest, RiskCodeWithoutAConnectionSaysNotFound) {
    Start();  // no bank: every open fails
    dialogs.messages.clear();
    dialogs.inputReplies.push_back("1230");
    Click(ui().按钮_风险题);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, "找不到试题");
    EXPECT_EQ(dialogs.messages[0].style, rt::MessageOk);
    EXPECT_EQ(dialogs.messages[0].text,
              "您输入的题号没有找到相应的题目！\r\n请您仔细检查输入要求后，重新输入正确的题号！");
}

}  // namespace
}  // namespace console::test
