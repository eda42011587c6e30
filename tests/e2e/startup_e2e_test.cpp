// Start-up, the welcome page, a missing or broken question bank, and shutdown, in the real
// program under its own X server and openbox.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "console_fixture.h"

namespace e2e {
namespace {

constexpr Rect kOuter{0, 0, 1024, 730};

bool Has(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

using StartupTest = ConsoleTest;

TEST_F(StartupTest, NormalStartShowsOnlyTheWelcomePageThenTheCompetitionScreen) {
    LayOut(BankKind::Demo);
    Launch();
    const WindowId welcome = WaitWelcome();
    const WindowId main = WaitMain();

    // Both at their outer rectangle; the welcome page has no frame at all, and lies above.
    EXPECT_EQ(x_.OuterRect(welcome), kOuter) << x_.OuterRect(welcome).str();
    EXPECT_EQ(x_.ClientRect(welcome), kOuter) << x_.ClientRect(welcome).str();
    // The frame's size is known only once the window manager has framed the window.
    EXPECT_TRUE(WaitFor([&] { return x_.OuterRect(main) == kOuter; }, 10s))
        << x_.OuterRect(main).str();
    EXPECT_TRUE(x_.StacksAbove(welcome, main)) << x_.Describe();
    // A fixed frame: the window manager offers neither resizing nor maximising.
    const auto actions = x_.AtomNames(main, "_NET_WM_ALLOWED_ACTIONS");
    EXPECT_FALSE(Has(actions, "_NET_WM_ACTION_RESIZE"));
    EXPECT_FALSE(Has(actions, "_NET_WM_ACTION_MAXIMIZE_HORZ"));
    EXPECT_TRUE(Has(actions, "_NET_WM_ACTION_MINIMIZE"));
    EXPECT_TRUE(Has(actions, "_NET_WM_ACTION_CLOSE"));
    // Both have a taskbar button.
    for (WindowId w : {welcome, main})
        EXPECT_FALSE(Has(x_.AtomNames(w, "_NET_WM_STATE"), "_NET_WM_STATE_SKIP_TASKBAR"));

    // The competition screen has the focus behind the welcome page, and raising it through the
    // window manager still leaves the welcome page in front.
    EXPECT_TRUE(x_.WaitFocus(main)) << "focus not in MainWindow";
    const Image welcome_shot = Shot("1-welcome");
    ASSERT_TRUE(x_.Activate(main));
    EXPECT_TRUE(x_.StacksAbove(welcome, main)) << x_.Describe();
    EXPECT_LT(x_.Grab().ShareChanged(welcome_shot, kOuter), 0.01) << "the welcome page covers all";

    ClickStart();
    EXPECT_EQ(x_.OuterRect(main_), kOuter) << x_.OuterRect(main_).str();
    EXPECT_TRUE(WaitBars(false)) << "countdown bar hidden, score bars shown";
    Settled();
    const Image screen = Shot("2-competition");
    EXPECT_GT(screen.ShareChanged(welcome_shot, kOuter), 0.5);
    EXPECT_LT(DrawBoxRed(screen), 0.002) << "the draw box is hidden";

    // Nothing moves until the operator acts.
    const Rect client = MainClient();
    EXPECT_FALSE(WaitFor([&] { return x_.Grab().ShareChanged(screen, client, 8) > 0; }, 1500ms))
        << "the screen changed by itself";
    EXPECT_TRUE(ProgramRunning());
}

// Each broken bank shows the connection message before any window, and the console carries on.
class NoBankTest : public ConsoleTest, public ::testing::WithParamInterface<BankKind> {};

TEST_P(NoBankTest, TheMessageComesFirstAndOnlyTheMouseClosesIt) {
    LayOut(GetParam());
    Launch();
    const auto box = x_.WaitWindow(kDbErrorTitle);
    ASSERT_TRUE(box) << x_.Describe();
    EXPECT_FALSE(x_.Find(kWelcomeTitle)) << "the message comes before any window";
    EXPECT_FALSE(x_.Find(kMainTitle)) << "the message comes before any window";
    ASSERT_TRUE(x_.WaitFocus(*box)) << "the box has the focus";
    Shot("1-message");

    // Space and Enter are the countdown's keys already: the box stays open.
    ASSERT_TRUE(x_.Key("space"));
    ASSERT_TRUE(x_.Key("Return"));
    EXPECT_FALSE(x_.WaitGone(kDbErrorTitle, 700ms)) << "Space or Enter closed the box";

    ClickBoxButton(kDbErrorTitle);
    WaitWelcome();
    Shot("2-welcome");
    ClickStart();
    EXPECT_TRUE(WaitBars(false));
    Shot("3-competition");
    EXPECT_FALSE(WaitExit(1s)) << "the console keeps running";
    ASSERT_TRUE(x_.Close(main_));
    EXPECT_EQ(WaitExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Banks, NoBankTest,
                         ::testing::Values(BankKind::Missing, BankKind::NoFolder,
                                           BankKind::Corrupt),
                         [](const auto& p) {
                             switch (p.param) {
                             case BankKind::Missing: return "MissingFile";
                             case BankKind::NoFolder: return "MissingFolder";
                             default: return "CorruptFile";
                             }
                         });

TEST_F(StartupTest, EscRightAfterStartClosesTheCompetitionScreenUnseenAndStartEndsTheProgram) {
    LayOut(BankKind::Demo);
    Launch();
    WaitWelcome();
    const WindowId main = WaitMain();
    ASSERT_TRUE(x_.WaitFocus(main));
    ASSERT_TRUE(x_.Key("Escape"));
    ASSERT_TRUE(x_.WaitGone(kMainTitle)) << x_.Describe();
    EXPECT_TRUE(x_.Find(kWelcomeTitle)) << "the welcome page stays";
    Shot("welcome-only");
    EXPECT_FALSE(WaitExit(300ms));
    ClickWelcome(place::按钮_开始);
    EXPECT_EQ(WaitExit(), 0);
    EXPECT_FALSE(x_.Find(kWelcomeTitle));
}

TEST_F(StartupTest, AClickOnTheWelcomePageThenEscClosesItAndShowsTheCompetitionScreen) {
    LayOut(BankKind::Demo);
    Launch();
    const WindowId welcome = WaitWelcome();
    const WindowId main = WaitMain();
    ASSERT_TRUE(x_.WaitFocus(main)) << "start-up has settled";
    // A press on the welcome text does nothing itself, but gives the page the focus. Under
    // load the activation of MainWindow at start-up may still be on its way and take the
    // focus back, so the click is repeated as a person would.
    bool focused = false;
    for (int attempt = 0; attempt < 3 && !focused; ++attempt) {
        ClickWelcome(place::透明标签1);
        focused = WaitFor([&] { return x_.FocusWindow() == welcome; }, 2s);
    }
    ASSERT_TRUE(focused) << "focus on the welcome page";
    EXPECT_TRUE(x_.Find(kWelcomeTitle));
    ASSERT_TRUE(x_.Key("Escape"));
    ASSERT_TRUE(x_.WaitGone(kWelcomeTitle));
    EXPECT_TRUE(x_.Find(kMainTitle));
    EXPECT_TRUE(WaitBars(false));
    Shot("competition");
    EXPECT_FALSE(WaitExit(300ms));
}

// Closing the competition screen after "开始" ends the program with 0 and leaves every file as
// it was: the program folder with the bank, the home folder and the current directory.
class CloseTest : public ConsoleTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CloseTest, EndsWithExitCodeZeroAndWritesNothing) {
    const bool by_close_box = GetParam();
    LayOut(BankKind::Demo);
    const TreeListing folder = ListTree(folder_), home = ListTree(home_),
                      cwd = ListTree(elsewhere_);
    const std::string bank = ReadFile(folder_ + "/试题/st.mdb");
    Launch();
    WaitWelcome();
    ClickStart();
    EXPECT_TRUE(WaitBars(false));
    if (by_close_box) {
        ASSERT_TRUE(x_.Close(main_));
    } else {
        ASSERT_TRUE(x_.WaitFocus(main_));
        ASSERT_TRUE(x_.Key("Escape"));
    }
    EXPECT_EQ(WaitExit(), 0);
    EXPECT_EQ(DiffListings(folder, ListTree(folder_)), "");
    EXPECT_EQ(DiffListings(home, ListTree(home_)), "");
    EXPECT_EQ(DiffListings(cwd, ListTree(elsewhere_)), "");
    EXPECT_TRUE(ReadFile(folder_ + "/试题/st.mdb") == bank) << "the bank changed";
}

INSTANTIATE_TEST_SUITE_P(Ways, CloseTest, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "CloseBox" : "Esc"; });

TEST_F(StartupTest, ALinkToTheProgramFindsTheBankBesideTheRealFile) {
    LayOut(BankKind::Demo);
    // The link's own folder holds a broken bank: taking it would show the connection message.
    const std::string links = root_ + "/links";
    ASSERT_EQ(mkdir(links.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((links + "/试题").c_str(), 0755), 0);
    ASSERT_TRUE(WriteFile(links + "/试题/st.mdb", "not a database"));
    ASSERT_EQ(symlink((folder_ + "/contest-console").c_str(), (links + "/console").c_str()), 0);
    Launch(links + "/console");
    bool saw_message = false;
    EXPECT_TRUE(WaitFor([&] {
        saw_message = saw_message || x_.Find(kDbErrorTitle).has_value();
        return x_.Find(kWelcomeTitle).has_value();
    })) << x_.Describe();
    EXPECT_FALSE(saw_message || x_.Find(kDbErrorTitle)) << "the bank beside the link was taken";
    Shot("welcome");
}

}  // namespace
}  // namespace e2e
