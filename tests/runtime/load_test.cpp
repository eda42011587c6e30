// Window loading and destruction: Created inside the load call, showing after it, nested loads,
// destruction at once, the message loop and the exit callbacks.
#include <QApplication>
#include <QWidget>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/controls.h"
#include "window_fixture.h"

namespace rt::test {
namespace {

using Log = std::vector<std::string>;

class LoadTest : public WindowTest {};

TEST_F(LoadTest, CreatedRunsInsideTheLoadWithEveryControlAtItsVisibilityAtLoad) {
    WindowDef def = SmallWindow();
    def.controls.push_back(Make("shown", ControlKind::Label, {0, 0, 50, 20}));
    def.controls.push_back(Make("hidden", ControlKind::ProgressBar, {0, 30, 50, 20}));
    def.controls.back().visible = false;
    def.controls.push_back(Make("clock", ControlKind::Timer, {0, 0, 10, 10}));
    def.controls.push_back(Make("connection", ControlKind::DBConnection, {0, 0, 10, 10}));
    bool ran = false;
    def.created = [&](const EventArgs& a) {
        ran = true;
        // The load has not returned yet, so the handle is built from the event's own window
        // argument.
        Window w(a.window);
        EXPECT_TRUE(w.IsLoaded());
        EXPECT_FALSE(w.Visible()) << "the window is shown only after Created";
        EXPECT_TRUE(Label(w.Find("shown", ControlKind::Label)).Visible());
        EXPECT_FALSE(ProgressBar(w.Find("hidden", ControlKind::ProgressBar)).Visible());
        EXPECT_TRUE(Control(w.Find("connection", ControlKind::DBConnection)).Exists());
        EXPECT_EQ(Timer(w.Find("clock", ControlKind::Timer)).Interval(), 0);
    };
    const Window w = Load(def);
    // The checks above sit in a callback and would pass silently if it never ran; this flag rules
    // that out.
    EXPECT_TRUE(ran);
    EXPECT_TRUE(w.IsLoaded());
    EXPECT_TRUE(w.Visible());
    EXPECT_NE(GetWindowHandle(w), nullptr);
}

TEST_F(LoadTest, WindowSettingsBecomeTheToolkitWindowsFlagsTitleAndPlace) {
    struct Case {
        BorderStyle border;
        bool onTop;
        // Every bit in present must be set and every bit in absent clear. Flags in neither set are
        // left unchecked, so a case lists only what its border style and on-top setting decide.
        Qt::WindowFlags present, absent;
    };
    const Case cases[] = {
        {BorderStyle::Fixed, false,
         Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint,
         Qt::WindowMaximizeButtonHint | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint},
        {BorderStyle::None, true, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint,
         Qt::WindowMaximizeButtonHint},
    };
    for (const Case& c : cases) {
        WindowDef def = SmallWindow("公司培训期间知识竞赛", 1024, 730);
        def.borderStyle = c.border;
        def.alwaysOnTop = c.onTop;
        const Window w = Load(def);
        QWidget* widget = nullptr;
        // The runtime's handle is not a widget, so the toolkit window is found by being visible
        // and having this title.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->isVisible() && top->windowTitle() == QString::fromUtf8("公司培训期间知识竞赛")) widget = top;
        }
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->windowFlags() & c.present, c.present);
        EXPECT_EQ(widget->windowFlags() & c.absent, Qt::WindowFlags());
        EXPECT_EQ(widget->windowType(), Qt::Window) << "a taskbar entry of its own";
        EXPECT_EQ(widget->size(), QSize(1024, 730)) << "no frame offscreen";
        EXPECT_EQ(widget->frameGeometry().topLeft(), QPoint(0, 0));
        // The next case uses the same title, so a window left open could be picked by the search
        // in its place.
        DestroyUnit(w);
    }
}

TEST_F(LoadTest, AWindowMarkedVisibleIsShownAfterCreatedWhateverCreatedDid) {
    struct Case {
        bool visibleAtLoad;
        bool hideInCreated;
        bool shown;
    };
    // In the first case Created hides the window, yet it ends up visible because showing comes
    // after the handler. The last case shows that a window not marked visible stays hidden when
    // the load returns.
    for (const Case c : {Case{true, true, true}, Case{true, false, true}, Case{false, false, false}}) {
        WindowDef def = SmallWindow();
        def.visibleAtLoad = c.visibleAtLoad;
        def.created = [&c](const EventArgs& a) {
            if (c.hideInCreated) Window(a.window).SetVisible(false);
        };
        EXPECT_EQ(Load(def).Visible(), c.shown) << c.visibleAtLoad << c.hideInCreated;
    }
}

TEST_F(LoadTest, AWindowLoadedInsideAnothersCreatedIsShownBeforeTheOuterOne) {
    Log log;
    Window outer, inner;
    WindowDef innerDef = SmallWindow("Inner");
    innerDef.created = [&](const EventArgs&) {
        log.push_back("inner created; outer loaded " + std::to_string(outer.IsLoaded()));
    };
    WindowDef outerDef = SmallWindow("Outer");
    outerDef.created = [&](const EventArgs& a) {
        // Stored before the inner load, because the inner window's handler asks this handle
        // whether the outer window is loaded; the outer Load has not returned a handle at that
        // point.
        outer = Window(a.window);
        log.push_back("outer created");
        inner = Load(innerDef);
        log.push_back("inner shown " + std::to_string(inner.Visible()) + ", outer shown " +
                      std::to_string(outer.Visible()));
    };
    const Window w = Load(outerDef);
    EXPECT_EQ(w.id(), outer.id());
    // Traced: the outer handler logs first, then loads the inner window, whose handler finds the
    // outer one already loaded (1). When the inner load returns, the inner window is shown (1)
    // while the outer one still waits for its own handler to finish (0).
    EXPECT_EQ(log, (Log{"outer created", "inner created; outer loaded 1", "inner shown 1, outer shown 0"}));
    EXPECT_TRUE(outer.Visible());
    EXPECT_TRUE(inner.Visible());
    EXPECT_NE(outer.id(), inner.id());
}

TEST_F(LoadTest, DestroyUnitDestroysAtOnceAndLeavesHandlesHarmless) {
    WindowDef def = SmallWindow();
    def.controls.push_back(Make("caption", ControlKind::Label, {0, 0, 50, 20}));
    def.controls.back().caption = "text";
    def.controls.push_back(Make("bar", ControlKind::ProgressBar, {0, 30, 50, 20}));
    def.controls.back().position = 40;
    def.controls.push_back(Make("clock", ControlKind::Timer, {0, 0, 10, 10}));
    def.controls.back().interval = 50;
    int destroyed = 0;
    def.destroyed = [&] { ++destroyed; };
    const Window w = Load(def);
    // The handles are taken while the window lives, and the caption is read once, so that the
    // empty values after destruction are known to be a change.
    const Label label(w.Find("caption", ControlKind::Label));
    const ProgressBar bar(w.Find("bar", ControlKind::ProgressBar));
    const Timer clock(w.Find("clock", ControlKind::Timer));
    ASSERT_EQ(label.Caption(), "text");

    DestroyUnit(w);
    // Checked without running any events in between: the destroyed handler has run by the time
    // DestroyUnit returns.
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(w.IsLoaded());
    EXPECT_FALSE(w.Visible());
    EXPECT_FALSE(label.Exists());
    // Getters on a handle whose control is gone give an empty string or 0, not the "text", 40 and
    // 50 set in the definition.
    EXPECT_EQ(label.Caption(), "");
    EXPECT_EQ(bar.BarPosition(), 0);
    EXPECT_EQ(clock.Interval(), 0);
    // Setters on dead handles must be ignored rather than crash or bring anything back. They are
    // called on temporary copies, which refer to the same destroyed objects.
    Label(label).SetCaption("later");
    ProgressBar(bar).SetBarPosition(3);
    Timer(clock).SetInterval(10);
    Window(w).SetVisible(true);
    EXPECT_FALSE(w.Visible()) << "a window that is not loaded is not shown";
    EXPECT_EQ(GetWindowHandle(w), nullptr);
    DestroyUnit(w);
    EXPECT_EQ(destroyed, 1) << "destroyed once";
    EXPECT_FALSE(testing::Raise(label.ref(), Event::LeftButtonDown));
    // 80 ms is longer than the clock's 50 ms interval, so a timer that had survived the window
    // would fire within this wait.
    testing::ProcessEvents(80);  // the stopped timer ticks no more
}

// A handler that destroys the window it runs in: the toolkit objects must outlive the handler.
TEST_F(LoadTest, HandlersMayDestroyTheirOwnWindow) {
    // Captured by reference and assigned anew by each load below, so the one shared handler
    // destroys whichever window is current.
    Window w;
    WindowDef def = SmallWindow();
    int ran = 0;
    const Handler destroy = [&](const EventArgs&) {
        ++ran;
        DestroyUnit(w);
    };
    def.controls.push_back(Make("button", ControlKind::SuperButton, {0, 0, 80, 30}));
    def.controls.back().events = {{Event::Clicked, destroy}};
    def.controls.push_back(Make("plain", ControlKind::Button, {0, 40, 80, 30}));
    def.controls.back().events = {{Event::Clicked, destroy}};
    def.controls.push_back(Make("label", ControlKind::Label, {0, 80, 80, 30}));
    def.controls.back().events = {{Event::LeftButtonDown, destroy}};
    def.controls.push_back(Make("clock", ControlKind::Timer, {0, 0, 10, 10}));
    def.controls.back().interval = 5;
    def.controls.back().events = {{Event::Tick, destroy}};

    for (const char* name : {"button", "plain", "label"}) {
        w = Load(def);
        // Find needs the kind as well as the name, and the three controls differ in kind.
        const ControlKind kind = std::string(name) == "button"  ? ControlKind::SuperButton
                                 : std::string(name) == "plain" ? ControlKind::Button
                                                                : ControlKind::Label;
        const Control c(w.Find(name, kind));
        ran = 0;
        testing::SendMouse(c, 1, /*doubleClick=*/false);
        EXPECT_EQ(ran, 1) << name;
        EXPECT_FALSE(w.IsLoaded()) << name;
        // Gives work left pending by the destruction a chance to run now that the handler has
        // returned, so a late use of a freed object shows up in this round and not in the next.
        testing::ProcessEvents();
    }
    w = Load(def);
    ran = 0;
    // At an interval of 5 ms there is room for several ticks in 60 ms, so a count of 1 means the
    // timer stopped with its window.
    testing::ProcessEvents(60);
    EXPECT_EQ(ran, 1) << "the tick that destroyed its window was the last";
    EXPECT_FALSE(w.IsLoaded());
}

// A box waits inside a click handler while a tick of the same window destroys it.
TEST_F(LoadTest, AWindowDestroyedWhileAHandlerOfItWaitsInABoxOutlivesTheHandler) {
    testing::ScriptedDialogs dialogs;
    // The runtime keeps using this local object until the backend is reset after the click, so the
    // reset has to come before the test ends.
    SetDialogBackend(&dialogs);
    Window w;
    WindowDef def = SmallWindow();
    def.controls.push_back(Make("button", ControlKind::SuperButton, {0, 0, 80, 30}));
    def.controls.back().events = {{Event::Clicked, [](const EventArgs&) {
                                       ShowMessage("waiting", MessageOk, "box");
                                   }}};
    def.controls.push_back(Make("clock", ControlKind::Timer, {0, 0, 10, 10}));
    // Captures the variable, not its value: the window is assigned only after this definition has
    // been loaded.
    def.controls.back().events = {{Event::Tick, [&w](const EventArgs&) { DestroyUnit(w); }}};
    w = Load(def);
    const Timer clock(w.Find("clock", ControlKind::Timer));
    // Runs while ShowMessage is waiting. The clock was given no interval, so it is started only
    // here; within the 40 ms it ticks and destroys the window, while the click handler is still on
    // the stack below. The message call then returns into that handler.
    dialogs.whileOpen = [&clock] {
        Timer(clock).SetInterval(5);
        testing::ProcessEvents(40);
    };
    testing::SendMouse(Control(w.Find("button", ControlKind::SuperButton)), 1);
    SetDialogBackend(nullptr);
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_FALSE(w.IsLoaded());
    testing::ProcessEvents();
}

TEST_F(LoadTest, TheMessageLoopEndsWhenTheLastWindowIsDestroyed) {
    RunMessageLoop();  // no window: returns at once

    Log log;
    // Builds a window that closes itself from a timer tick after the given time and logs its name
    // when destroyed. The tick handler holds its own copy of the close function, since it runs
    // long after this call has returned.
    const auto closing = [&log](const char* name, int ms, std::function<void()> close) {
        WindowDef def = SmallWindow(name);
        def.controls.push_back(Make("clock", ControlKind::Timer, {0, 0, 10, 10}));
        def.controls.back().interval = ms;
        def.controls.back().events = {{Event::Tick, [close](const EventArgs&) { close(); }}};
        def.destroyed = [&log, name] { log.push_back(name); };
        return def;
    };
    Window byEsc, byClose;
    // The close function refers to the variable, which gets its window only when Load returns; the
    // tick comes later, from the message loop.
    byEsc = Load(closing("Esc", 10, [&] { testing::SendKey(byEsc, testing::Key::Escape); }));
    byClose = Load(closing("Close", 40, [&] { byClose.Close(); }));
    RunMessageLoop();
    // The first window goes after about 10 ms and the second after about 40. Both names are logged
    // only if the loop survives the first closing, and the loop returns only because the second
    // one ends it.
    EXPECT_EQ(log, (Log{"Esc", "Close"}));
}

// The exit callbacks are plain functions without captures, so they report through globals. The
// string records the order, which the counters cannot show.
int firstCalls = 0, secondCalls = 0;
std::string callOrder;
void FirstAtExit() {
    ++firstCalls;
    callOrder += "1";
}
void SecondAtExit() {
    ++secondCalls;
    callOrder += "2";
}

TEST(ExitTest, ExitCallbacksRunOnceEachInTheOrderRegisteredAfterTheEntry) {
    int argc = 1;
    char name[] = "nested";
    char* argv[] = {name, nullptr};
    const int result = RunApplication(argc, argv, [] {
        InitRuntime();
        AddExitCallback(&FirstAtExit);
        AddExitCallback(&SecondAtExit);
        // Registering a callback again neither adds a second run nor moves it to the end: the
        // expected order is "12", not "121" or "21".
        AddExitCallback(&FirstAtExit);
        EXPECT_EQ(firstCalls, 0);
        // The entry's return value must come back from RunApplication unchanged, even though the
        // callbacks run in between.
        return 7;
    });
    EXPECT_EQ(result, 7);
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 1);
    EXPECT_EQ(callOrder, "12");
}

TEST(CheckTest, DefinitionsThatCannotBeLoaded) {
    struct Case {
        const char* what;
        // Damages a fresh definition in one way. The functions rely on the order in which the loop
        // adds the controls: index 0 is the label, index 1 the timer.
        std::function<void(WindowDef&)> spoil;
        bool loads;
    };
    // Names must be unique across kinds, as the duplicate pair is a label and a timer. A negative
    // size is refused for the label but accepted for the timer. Binding an event that the
    // control's kind does not raise is refused as well.
    const Case cases[] = {
        {"as made", [](WindowDef&) {}, true},
        {"zero width", [](WindowDef& w) { w.place.width = 0; }, false},
        {"negative height", [](WindowDef& w) { w.place.height = -5; }, false},
        {"unnamed control", [](WindowDef& w) { w.controls[0].name.clear(); }, false},
        {"two of one name", [](WindowDef& w) { w.controls[1].name = w.controls[0].name; }, false},
        {"negative control size", [](WindowDef& w) { w.controls[0].place.width = -1; }, false},
        {"timer of negative size", [](WindowDef& w) { w.controls[1].place.width = -1; }, true},
        {"tick bound to a label",
         [](WindowDef& w) { w.controls[0].events = {{Event::Tick, [](const EventArgs&) {}}}; },
         false},
        {"click bound to a label",
         [](WindowDef& w) { w.controls[0].events = {{Event::Clicked, [](const EventArgs&) {}}}; },
         false},
    };
    for (const Case& c : cases) {
        WindowDef def = SmallWindow();
        def.controls.push_back(Make("label", ControlKind::Label, {0, 0, 10, 10}));
        def.controls.push_back(Make("timer", ControlKind::Timer, {0, 0, 10, 10}));
        c.spoil(def);
        // An empty result means that nothing is wrong. The check and the actual load are tested
        // side by side so that they cannot drift apart.
        EXPECT_EQ(CheckWindowDefinition(def).empty(), c.loads) << c.what;
        const Window w = LoadWindow(def);
        EXPECT_EQ(w.IsLoaded(), c.loads) << c.what;
        // Also reached with a window that never loaded, for which it must do nothing.
        DestroyUnit(w);
    }
}

TEST(StartWindowDeathTest, AStartWindowThatCannotBeLoadedShowsTheErrorBoxAndExitsWithMinusOne) {
    // In this style the child process starts the test program afresh instead of going on from a
    // fork, which matters once a toolkit may have started threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    WindowDef bad = SmallWindow();
    bad.place.width = 0;
    // The block runs in a child process, of which the parent sees only the exit status and stderr.
    // The status keeps the low eight bits, so -1 arrives as 255. If LoadStartWindow returned, the
    // test would fail.
    EXPECT_EXIT(
        {
            testing::ScriptedDialogs dialogs;
            dialogs.whileOpen = [&dialogs] {
                const testing::MessageCall& m = dialogs.messages.back();
                // Writes the box to stderr, the only output the pattern below is matched against;
                // the brackets and bars are escaped there because it is a regular expression.
                std::fprintf(stderr, "box[%s|%s|%d]\n", m.title.c_str(), m.text.c_str(), m.style);
            };
            SetDialogBackend(&dialogs);
            LoadStartWindow(bad);
        },
        ::testing::ExitedWithCode(255), "box\\[错误\\|载入启动窗口失败\\|16\\]");
}

TEST(FindDeathTest, AWrongNameAbortsTheLoadLoudly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    WindowDef def = SmallWindow("Named");
    def.controls.push_back(Make("标签_读秒", ControlKind::Label, {0, 0, 10, 10}));
    // The name exists but belongs to a Label, so asking for it as a TransLabel counts as not
    // found. The lookup sits in Created, which makes the abort happen inside LoadWindow.
    def.created = [](const EventArgs& a) { Window(a.window).Find("标签_读秒", ControlKind::TransLabel); };
    EXPECT_DEATH(LoadWindow(def), "Named has no TransLabel control named \"标签_读秒\"");
}

}  // namespace
}  // namespace rt::test
