/*
 * Runs the console program on a display, operates it with clicks and keys, and judges its state
 * from the windows and the pixels on the screen. A test goes through LayOut, Launch, WaitWelcome
 * and ClickStart in that order, which StartCompetition does in one call for the demo bank. The
 * window ids found on the way are kept in welcome_ and main_; control places are relative to a
 * window's client area and become screen positions through them. Screen comparisons and bar checks
 * work on fresh grabs and are repeated until they hold or time runs out.
 */
#include "console_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

namespace e2e {

std::string BarsLook::str() const {
    char buf[128];
    std::snprintf(buf, sizeof buf, "countdown bar %.3f, score bars %.3f..%.3f", countdown,
                  scores_min, scores_max);
    return buf;
}

// Builds a bank whose IDs run from 1 to the given number without gaps, and whose question and
// answer texts contain that number, so each row can be told from the others. The cells of a row
// must follow the order of the columns. With 0 the question table exists but is empty.
jet::Database SmallBank(int questions) {
    jet::Table q{"试题",
                 {{"ID", jet::ColumnType::Long},
                  {"周次", jet::ColumnType::Text},
                  {"单位", jet::ColumnType::Text},
                  {"赛程", jet::ColumnType::Text},
                  {"答题人", jet::ColumnType::Text},
                  {"题目", jet::ColumnType::Memo},
                  {"分数", jet::ColumnType::Text},
                  {"答案", jet::ColumnType::Memo},
                  {"秒数", jet::ColumnType::Long}},
                 {}};
    for (int i = 1; i <= questions; ++i) {
        q.rows.push_back({std::int64_t{i}, std::string("1"), std::string("测试部"),
                          std::string("第一轮必答"), std::string("一组第一位"),
                          "第" + std::to_string(i) + "题的题目", std::string("10分"),
                          "第" + std::to_string(i) + "题的答案", std::int64_t{30}});
    }
    jet::Table names{"抽观众", {{"ID", jet::ColumnType::Long}, {"姓名", jet::ColumnType::Text}},
                     {{std::int64_t{1}, std::string("张三")}}};
    return jet::Database{{q, names}, ""};
}

void ConsoleTest::SetUp() {
    ClearScreenshots();
    std::string error;
    ASSERT_TRUE(x_.Start(&error)) << error;
    root_ = MakeTempDir("e2e-console");
    // Must stop the test here: with an empty root_ the paths built below would lie at the root of
    // the file system, such as /elsewhere.
    ASSERT_FALSE(root_.empty());
    folder_ = root_ + "/程序 目录";  // a blank and Chinese letters in the program's path
    elsewhere_ = root_ + "/elsewhere";
    home_ = root_ + "/home";
    runtime_dir_ = root_ + "/runtime";
    // Mode 0700 because a runtime directory must be open to its owner alone.
    for (const auto& d : {folder_, elsewhere_, home_, runtime_dir_})
        ASSERT_EQ(mkdir(d.c_str(), 0700), 0) << d;
}

// GoogleTest runs this after a failed SetUp or test body too. The screenshot and the diagnosis
// come first, while the program and the display still run; then the program ends before its
// display, and its folders go last.
void ConsoleTest::TearDown() {
    if (HasFailure()) {
        Shot("failure");
        std::printf("---- program stdout:\n%s\n---- program stderr:\n%s\n---- %s\n",
                    ReadFile(root_ + "/stdout").c_str(), ReadFile(root_ + "/stderr").c_str(),
                    x_.Diagnose().c_str());
    }
    program_.Kill();
    x_.Stop();
    RemoveTree(root_);
}

std::string ConsoleTest::BuiltProgram() { return CONSOLE_PROGRAM; }

// The demo bank lies beside the built program: /build/contest-console gives /build/试题/st.mdb. The
// path must contain a slash for the cut to work.
std::string ConsoleTest::DemoBank() {
    const std::string program = BuiltProgram();
    return program.substr(0, program.rfind('/')) + "/试题/st.mdb";
}

// Sets up the program's folder, once per test, since making the bank folder a second time fails.
// NoFolder leaves before that folder is made, while Missing leaves it there empty. The bank
// argument is used only for Custom and must not be null then.
void ConsoleTest::LayOut(BankKind kind, const jet::Database* bank) {
    ASSERT_TRUE(CopyFile(BuiltProgram(), folder_ + "/contest-console", true));
    if (kind == BankKind::NoFolder) return;
    const std::string dir = folder_ + "/试题";
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    const std::string path = dir + "/st.mdb";
    switch (kind) {
    case BankKind::Demo:
        ASSERT_TRUE(CopyFile(DemoBank(), path, false)) << DemoBank();
        break;
    case BankKind::Corrupt: {
        // The size of a small Jet file, but pages of nonsense.
        std::string junk(8192, '\0');
        // A formula instead of random numbers gives the same bytes in every run: 0, then 7919 %
        // 251 = 138, and so on.
        for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>((i * 7919) % 251);
        ASSERT_TRUE(WriteFile(path, "Standard Jet DB?" + junk));
        break;
    }
    case BankKind::Custom: {
        ASSERT_NE(bank, nullptr);
        std::string why;
        ASSERT_TRUE(jet::WriteDatabase(*bank, path, &why)) << why;
        break;
    }
    case BankKind::Missing:
    case BankKind::NoFolder:
        break;
    }
}

// Starts the copy that LayOut made, or another program if a path is given. The two output files
// are the ones TearDown prints after a failure.
void ConsoleTest::Launch(const std::string& program) {
    Environment env = x_.ClientEnvironment();
    env["HOME"] = home_;
    env["XDG_RUNTIME_DIR"] = runtime_dir_;
    env["QT_QPA_PLATFORM"] = "xcb";  // the test script sets offscreen for in-process tests
    for (const char* v : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
        env.erase(v);  // so that anything the program might write would land in HOME
    // libxkbcommon-x11 copies xcb's atom names, which end without a NUL, with strndup and their
    // exact length; strict string checks would take that legal call for an overflow.
    if (auto it = env.find("ASAN_OPTIONS"); it != env.end()) {
        // A reference, so the replacement changes the environment that is handed to the program.
        std::string& o = it->second;
        // 22 is the length of the text looked for. The loop ends because the replacement no longer
        // contains that text.
        for (size_t at; (at = o.find("strict_string_checks=1")) != std::string::npos;)
            o.replace(at, 22, "strict_string_checks=0");
    }
    const std::string path = program.empty() ? folder_ + "/contest-console" : program;
    ASSERT_TRUE(program_.Start({path}, env, elsewhere_, root_ + "/stdout", root_ + "/stderr"))
        << path;
}

std::optional<int> ConsoleTest::WaitExit(Millis timeout) { return program_.Wait(timeout); }

// Throws when the page doesn't come: ASSERT can't be used in a function that returns a value, and
// going on without a window id would make every later click meaningless. The EXPECT before it
// records what was on the screen.
WindowId ConsoleTest::WaitWelcome() {
    const auto w = x_.WaitWindow(kWelcomeTitle);
    EXPECT_TRUE(w) << "no welcome page; " << x_.Describe();
    if (!w) throw std::runtime_error("no welcome page");
    welcome_ = *w;
    return welcome_;
}

// Also stores main_, without which Covering finds nothing; it throws for the same reason as
// WaitWelcome.
WindowId ConsoleTest::WaitMain() {
    const auto w = x_.WaitWindow(kMainTitle);
    EXPECT_TRUE(w) << "no competition screen; " << x_.Describe();
    if (!w) throw std::runtime_error("no competition screen");
    main_ = *w;
    return main_;
}

// The id is kept, but the rectangle is asked for on each call, so a window that has moved is still
// hit.
Rect ConsoleTest::MainClient() {
    if (!main_) WaitMain();
    return x_.ClientRect(main_);
}

Rect ConsoleTest::WelcomeClient() {
    if (!welcome_) WaitWelcome();
    return x_.ClientRect(welcome_);
}

// Clicks at mid-height, at an x that changes from one click to the next in a cycle of five. The
// farthest points lie 8 pixels inside the edges: for a width of 112, the offset 24 gives 24 * 96 /
// 2 / 24 = 48 pixels from the centre and 12 gives 24.
void ConsoleTest::ClickMain(const Rect& c, int button) {
    const Rect m = MainClient();
    constexpr int kOffsets[] = {0, 12, -12, 24, -24};
    const int dx = kOffsets[clicks_++ % 5] * (c.w - 16) / 2 / 24;
    ASSERT_TRUE(x_.Click(m.x + c.x + c.w / 2 + dx, m.y + c.y + c.h / 2, button));
}

void ConsoleTest::ClickWelcome(const Rect& c) {
    const Rect w = WelcomeClient();
    ASSERT_TRUE(x_.Click(w.x + c.x + c.w / 2, w.y + c.y + c.h / 2));
}

void ConsoleTest::ClickStart() {
    ClickWelcome(place::按钮_开始);
    ASSERT_TRUE(x_.WaitGone(kWelcomeTitle)) << x_.Describe();
    // The window is gone, so its id is dropped; WelcomeClient would then wait for a new page
    // instead of using a dead id.
    welcome_ = 0;
    WaitMain();
}

// Returns points to click, in screen coordinates and from right to left, so index 0 is the
// rightmost button. The result is empty when no button is found, for example while the box isn't
// painted yet.
std::vector<std::pair<int, int>> ConsoleTest::BoxButtons(WindowId box) {
    // The buttons sit in the lowest row of the box: scanning up from the bottom, the first row
    // with long runs of pixels unlike the box's face is the buttons' lower edge.
    const Rect c = x_.ClientRect(box);
    const Image img = x_.Grab();
    // The commonest colour in the box is taken as its face, so no theme colour has to be known
    // here.
    const Rgb face = img.MostCommon(c);
    for (int y = c.y + c.h - 2; y > c.y + c.h / 3; --y) {
        std::vector<std::pair<int, int>> runs;  // (start, end) in x
        int start = -1;
        for (int x = c.x + 2; x < c.x + c.w - 2; ++x) {
            const bool ink = ColourDistance(img.at(x, y), face) > 12;
            if (ink && start < 0) start = x;
            // A run ends at the first pixel of the face's colour or at the last column scanned;
            // without the second condition a run that reaches that column would be lost.
            if ((!ink || x == c.x + c.w - 3) && start >= 0) {
                // Thirty pixels leaves out the strokes of letters and other small marks.
                if (x - start >= 30) runs.emplace_back(start, x);
                start = -1;
            }
        }
        if (runs.empty()) continue;
        std::vector<std::pair<int, int>> centres;
        // The row found is the lower edge, so the point is moved 8 pixels up into the button: a
        // run from 400 to 480 at y 300 gives 440, 292.
        for (auto it = runs.rbegin(); it != runs.rend(); ++it)
            centres.emplace_back((it->first + it->second) / 2, y - 8);
        return centres;
    }
    return {};
}

Rect ConsoleTest::OnScreen(const Rect& control) {
    const Rect m = MainClient();
    return {m.x + control.x, m.y + control.y, control.w, control.h};
}

void ConsoleTest::StartCompetition() {
    LayOut(BankKind::Demo);
    Launch();
    WaitWelcome();
    ClickStart();
    // Score bars shown and countdown bar hidden is the state the tests start from.
    ASSERT_TRUE(WaitBars(false)) << "paused after start-up";
}

// Clicks until the box is gone, at most three times, and fails the test if it stays.
// index_from_right is an index into what BoxButtons returns.
void ConsoleTest::ClickBoxButton(const std::string& title, size_t index_from_right) {
    const auto box = x_.WaitWindow(title);
    ASSERT_TRUE(box) << "no box " << title << "; " << x_.Describe();
    const auto closed = [&] {
        const auto all = x_.FindAll(title);
        return std::find(all.begin(), all.end(), *box) == all.end();
    };
    // A box that is still being placed or painted can miss the first click; a click that lands
    // while the box is open reaches nothing else, since the box is modal.
    std::pair<int, int> at;
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::vector<std::pair<int, int>> buttons;
        // Being closed also ends this wait, because the box may go only after the three seconds
        // given to the click before.
        ASSERT_TRUE(WaitFor([&] {
            buttons = BoxButtons(*box);
            return buttons.size() > index_from_right || closed();
        })) << "no button " << index_from_right << " in " << title;
        // Has to come before the indexing: once the box is gone, the list may be shorter than the
        // index.
        if (closed()) return;
        at = buttons[index_from_right];
        ASSERT_TRUE(x_.Click(at.first, at.second));
        if (WaitFor(closed, 3s)) return;
    }
    FAIL() << "box " << title << " still open after clicks at " << at.first << "," << at.second;
}

// Hands back the picture even when it can't be saved; that is recorded as a failure but doesn't
// stop the test.
Image ConsoleTest::Shot(const std::string& step) {
    Image img = x_.Grab();
    const std::string path = ScreenshotPath(step);
    if (!img.SavePng(path)) ADD_FAILURE() << "cannot save " << path;
    return img;
}

// Grabs until two pictures in a row are equal by ScreenChanged, and returns the later one. After
// three seconds it returns the last grab without a failure, so a screen that keeps changing isn't
// reported here.
Image ConsoleTest::Settled() {
    Image last = x_.Grab();
    WaitFor(
        [&] {
            Image now = x_.Grab();
            const bool same = ScreenChanged(now, last) == 0;
            last = std::move(now);
            return same;
        },
        3s, 50ms);
    return last;
}

// One match within the time is enough, so a passing difference, such as a box still going away,
// does no harm.
bool ConsoleTest::SameScreen(const Image& before, Millis timeout) {
    return WaitFor([&] { return ScreenChanged(x_.Grab(), before) == 0; }, timeout, 50ms);
}

// Gives the visible windows stacked above the competition screen, whether or not they overlap it;
// the pixel loops leave out what lies inside them. The result is empty while main_ is unknown or
// not in the stack.
std::vector<Rect> ConsoleTest::Covering() {
    std::vector<Rect> out;
    if (!main_) return out;
    const auto s = x_.Stacking();
    auto it = std::find(s.begin(), s.end(), main_);
    if (it == s.end()) return out;
    for (++it; it != s.end(); ++it)
        if (x_.Viewable(*it)) out.push_back(x_.OuterRect(*it));
    return out;
}

namespace {

// The right and bottom edges are outside: a rectangle at x 10 with width 5 covers 10 to 14.
bool Inside(const std::vector<Rect>& rects, int x, int y) {
    for (const Rect& r : rects)
        if (x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h) return true;
    return false;
}

// A progress bar is flat: its inside holds two colours, trough and fill. Returns the share of
// the visible pixels of r that have one of the two commonest colours, 0 if too little shows.
double FlatShare(const Image& img, const Rect& r, const std::vector<Rect>& covering) {
    std::unordered_map<std::uint32_t, long> count;
    long all = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) {
            // Covered pixels count neither as flat nor towards the total, so a box over part of a
            // bar doesn't lower its share.
            if (Inside(covering, x, y)) continue;
            const Rgb c = img.at(x, y);
            ++count[static_cast<std::uint32_t>(c.r << 16 | c.g << 8 | c.b)];
            ++all;
        }
    if (all < 400) return 0;
    std::vector<long> n;
    for (const auto& [colour, k] : count) n.push_back(k);
    std::sort(n.rbegin(), n.rend());
    // A bar that is quite empty or quite full has only one colour, so a second may be missing.
    // With 1000 visible pixels, 600 and 350 in the two commonest colours give 0.95.
    const long top = n[0] + (n.size() > 1 ? n[1] : 0);
    return static_cast<double>(top) / static_cast<double>(all);
}

}  // namespace

// Measures how flat the places of the countdown bar and of each score bar look; a low share means
// that something other than a bar shows there. Each area is taken 4 pixels inside to keep borders
// out.
BarsLook ConsoleTest::Bars(const Image& img) {
    const Rect m = MainClient();
    const auto covering = Covering();
    BarsLook look;
    const Rect& bar = place::进度条;
    look.countdown = FlatShare(img, {m.x + bar.x + 4, m.y + bar.y + 4, bar.w - 8, bar.h - 8},
                               covering);
    // The extremes start at the wrong ends, so the first bar measured replaces both.
    look.scores_min = 1;
    look.scores_max = 0;
    // The score bars overlap the countdown bar's place, so only the part below it is measured. If
    // the countdown bar ends at y 630 and a score bar at 700, the area runs from 634 to 696.
    for (const Rect& s : place::进度条s) {
        // Below the countdown bar's place and above the score label.
        const Rect lower{m.x + s.x + 4, m.y + place::进度条.y + place::进度条.h + 4, s.w - 8,
                         s.y + s.h - (place::进度条.y + place::进度条.h) - 8};
        const double share = FlatShare(img, lower, covering);
        look.scores_min = std::min(look.scores_min, share);
        look.scores_max = std::max(look.scores_max, share);
    }
    return look;
}

// Waits until one kind of bar is shown and the other hidden; one alone isn't enough, since both
// may be in between during a change. A timeout is recorded as a failure that doesn't end the test,
// and the message gives the last look measured.
bool ConsoleTest::WaitBars(bool countdown_shown, Millis timeout) {
    BarsLook look;
    const bool ok = WaitFor(
        [&] {
            look = Bars(x_.Grab());
            return countdown_shown ? look.countdown_shown() && look.scores_hidden()
                                   : look.countdown_hidden() && look.scores_shown();
        },
        timeout, 50ms);
    if (std::getenv("E2E_VERBOSE")) std::printf("bars: %s\n", look.str().c_str());
    if (!ok)
        ADD_FAILURE() << "wanted the " << (countdown_shown ? "countdown bar" : "score bars")
                      << " shown; " << look.str();
    return ok;
}

// Share of changed pixels in the client area without its lower right corner, from 775, 515 on, so
// changes there go unnoticed. The rest is two rectangles, weighted by area: in a client area of
// 1022 by 709 they have 526330 and 150350 pixels, so a full change of the smaller one alone gives
// about 0.22.
double ConsoleTest::ScreenChanged(const Image& a, const Image& b) {
    const Rect m = MainClient();
    constexpr int kButtonsLeft = 775, kButtonsTop = 515;
    const Rect above{m.x, m.y, m.w, kButtonsTop}, left{m.x, m.y + kButtonsTop, kButtonsLeft,
                                                         m.h - kButtonsTop};
    const double pa = a.ShareChanged(b, above), pl = a.ShareChanged(b, left);
    const double na = static_cast<double>(above.w) * above.h, nl = static_cast<double>(left.w) * left.h;
    return (pa * na + pl * nl) / (na + nl);
}

// Share of clearly red pixels among the visible ones inside the box. It gives 0 when the area is
// wholly covered, so a result of 0 doesn't prove that the box could be seen.
double ConsoleTest::DrawBoxRed(const Image& img) {
    const Rect m = MainClient();
    const auto covering = Covering();
    const Rect& b = place::编辑框_抽观众;
    // The inner part of the box, away from the red badges of the background at its left.
    const Rect r{m.x + b.x + 110, m.y + b.y + 10, b.w - 120, b.h - 20};
    long red = 0, all = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) {
            if (Inside(covering, x, y)) continue;
            ++all;
            const Rgb c = img.at(x, y);
            if (c.r > 200 && c.g < 80 && c.b < 80) ++red;
        }
    return all ? static_cast<double>(red) / static_cast<double>(all) : 0;
}

}  // namespace e2e
