// The real message and input boxes: every way of closing them that a person has besides the
// buttons (Esc, the close box, the mnemonics), and that closing a box closes nothing else.
#include <algorithm>

#include "console_fixture.h"

namespace e2e {
namespace {

enum class Way { Button, Esc, CloseBox };

// The result becomes part of a test's name, where GoogleTest takes only letters, digits and
// underscores.
std::string WayName(Way w) {
    switch (w) {
    case Way::Button: return "Button";
    case Way::Esc: return "Esc";
    default: return "CloseBox";
    }
}

class BoxesTest : public ConsoleTest {
protected:
    // Closes the box in the given way and waits until it is gone. cancel_button counts from the
    // right, 0 being the rightmost, and matters only for Way::Button. The wait for focus comes
    // first because a key goes to the window that has it.
    void Close(const std::string& title, Way way, size_t cancel_button) {
        const auto box = x_.WaitWindow(title);
        ASSERT_TRUE(box) << x_.Describe();
        ASSERT_TRUE(x_.WaitFocus(*box));
        switch (way) {
        // ClickBoxButton waits for the box to go by itself, so the wait below is for the other two
        // ways.
        case Way::Button: ClickBoxButton(title, cancel_button); return;
        case Way::Esc: ASSERT_TRUE(x_.Key("Escape")); break;
        case Way::CloseBox: ASSERT_TRUE(x_.Close(*box)); break;
        }
        // Looks for this very window, not for its title, so another box under the same title
        // doesn't count as the old one still open.
        ASSERT_TRUE(WaitFor([&] {
            const auto all = x_.FindAll(title);
            return std::find(all.begin(), all.end(), *box) == all.end();
        })) << title << " still open";
    }
    // On the first question the question set is the full list exactly when "上一题" gives the
    // first-record message.
    void ExpectFullListAtTheFirstQuestion() {
        ClickMain(place::按钮_上一题);
        EXPECT_TRUE(x_.WaitWindow(kBoundaryTitle)) << "the question set has changed";
        ClickBoxButton(kBoundaryTitle);
    }
};

class CancelTest : public BoxesTest, public ::testing::WithParamInterface<Way> {};

TEST_P(CancelTest, ACancelledRiskInputChangesNothing) {
    // A fatal failure in a helper ends only the helper; this wrapper ends the test as well.
    ASSERT_NO_FATAL_FAILURE(StartCompetition());
    const Image before = Settled();
    ClickMain(place::按钮_风险题);
    ASSERT_TRUE(x_.WaitWindow(kRiskInputTitle));
    // With a number already typed, a cancel wrongly taken for a confirmation would have something
    // to act on and would show an error box or another question.
    ASSERT_TRUE(x_.Type("1230"));
    Close(kRiskInputTitle, GetParam(), 0);
    // On success this waits the full half second, since it shows that neither error box comes up.
    EXPECT_FALSE(WaitFor([&] { return x_.Find(kBadCodeTitle) || x_.Find(kNotFoundTitle); }, 500ms));
    ASSERT_TRUE(x_.Find(kMainTitle)) << "closing the box closed the competition screen";
    EXPECT_TRUE(SameScreen(before)) << "the screen changed";
    // A changed question set can look the same on the screen, so the set is tested by its
    // behaviour too.
    ExpectFullListAtTheFirstQuestion();
    EXPECT_TRUE(ProgramRunning());
}

INSTANTIATE_TEST_SUITE_P(Ways, CancelTest,
                         ::testing::Values(Way::Button, Way::Esc, Way::CloseBox),
                         [](const auto& p) { return WayName(p.param); });

class MessageCloseTest : public BoxesTest, public ::testing::WithParamInterface<Way> {};

TEST_P(MessageCloseTest, ClosingAMessageBoxLeavesTheCompetitionScreen) {
    ASSERT_NO_FATAL_FAILURE(StartCompetition());
    ClickMain(place::按钮_上一题);
    Close(kBoundaryTitle, GetParam(), 0);
    // The handler goes on after the box: the first question again, paused.
    EXPECT_TRUE(WaitBars(false));
    // An exit code of 0 also counts as an exit here, since the test is whether the optional holds
    // a value.
    EXPECT_FALSE(WaitExit(500ms)) << "the program ended";
    EXPECT_TRUE(x_.Find(kMainTitle));
    ExpectFullListAtTheFirstQuestion();
}

// Way::Button isn't listed because ExpectFullListAtTheFirstQuestion already closes this same
// message by its button.
INSTANTIATE_TEST_SUITE_P(Ways, MessageCloseTest, ::testing::Values(Way::Esc, Way::CloseBox),
                         [](const auto& p) { return WayName(p.param); });

TEST_F(BoxesTest, TheInputBoxMnemonicsConfirmAndCancel) {
    ASSERT_NO_FATAL_FAILURE(StartCompetition());
    const Image first = x_.Grab();
    ClickMain(place::按钮_风险题);
    const auto box = x_.WaitWindow(kRiskInputTitle);
    ASSERT_TRUE(box);
    ASSERT_TRUE(x_.WaitFocus(*box));
    ASSERT_TRUE(x_.Type("12"));
    ASSERT_TRUE(x_.Key("alt+o"));  // 确认输入(&O)
    ASSERT_TRUE(x_.WaitGone(kRiskInputTitle));
    ASSERT_TRUE(WaitFor([&] { return x_.Grab().ShareChanged(first, QuestionArea()) > 0.003; }))
        << "question 12 is shown";
    // The picture to compare with is of question 12, not the first, so a cancel that went back to
    // the full list would show as a change.
    const Image q12 = Settled();
    ClickMain(place::按钮_风险题);
    const auto again = x_.WaitWindow(kRiskInputTitle);
    ASSERT_TRUE(again);
    ASSERT_TRUE(x_.WaitFocus(*again));
    ASSERT_TRUE(x_.Key("alt+c"));  // 取消(&C)
    ASSERT_TRUE(x_.WaitGone(kRiskInputTitle));
    EXPECT_TRUE(SameScreen(q12)) << "the screen changed on a cancel";
}

}  // namespace
}  // namespace e2e
