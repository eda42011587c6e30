// Control properties: progress-bar values stored within 0..32767, timer periods, captions,
// contents and visibility.
#include <chrono>
#include <thread>

#include "runtime/controls.h"
#include "window_fixture.h"

namespace rt::test {
namespace {

class PropertyTest : public WindowTest {
protected:
    void SetUp() override {
        WindowDef def = SmallWindow();
        def.controls.push_back(Make("bar", ControlKind::ProgressBar, {10, 10, 100, 20}));
        def.controls.push_back(Make("clock", ControlKind::Timer, {0, 0, 10, 10}));
        def.controls.back().events = {{Event::Tick, [this](const EventArgs&) { ++ticks; }}};
        def.controls.push_back(Make("label", ControlKind::Label, {10, 40, 100, 20}));
        def.controls.push_back(Make("edit", ControlKind::EditBox, {10, 70, 100, 20}));
        def.controls.push_back(Make("button", ControlKind::SuperButton, {10, 100, 100, 30}));
        window = Load(def);
        bar = ProgressBar(window.Find("bar", ControlKind::ProgressBar));
        clock = Timer(window.Find("clock", ControlKind::Timer));
    }

    Window window;
    ProgressBar bar;
    Timer clock;
    int ticks = 0;
};

TEST_F(PropertyTest, BarValuesAreStoredWithin0To32767AndReadBackAsStored) {
    struct Case {
        int written, stored;
    };
    for (const Case c : {Case{-1, 0}, Case{0, 0}, Case{50, 50}, Case{32767, 32767},
                         Case{32768, 32767}, Case{-2147483647 - 1, 0}, Case{2147483647, 32767}}) {
        bar.SetMinimum(c.written);
        bar.SetMaximum(c.written);
        bar.SetBarPosition(c.written);
        EXPECT_EQ(bar.Minimum(), c.stored) << c.written;
        EXPECT_EQ(bar.Maximum(), c.stored) << c.written;
        EXPECT_EQ(bar.BarPosition(), c.stored) << c.written;
    }
    // A position outside the range is kept, not pulled into it; hiding changes nothing.
    bar.SetMinimum(0);
    bar.SetMaximum(30);
    bar.SetBarPosition(50);
    bar.SetVisible(false);
    bar.SetVisible(true);
    EXPECT_EQ(bar.BarPosition(), 50);
    EXPECT_EQ(bar.Maximum(), 30);
}

TEST_F(PropertyTest, TimerIntervalRules) {
    struct Step {
        int written, stored, starts;
    };
    // Negative is 0; the value it has changes nothing; another positive value restarts; 0 stops.
    const Step steps[] = {{-5, 0, 0}, {0, 0, 0},    {1000, 1000, 1}, {1000, 1000, 1},
                          {500, 500, 2}, {-1, 0, 2}, {0, 0, 2},       {500, 500, 3}};
    for (const Step& s : steps) {
        clock.SetInterval(s.written);
        EXPECT_EQ(clock.Interval(), s.stored) << s.written;
        EXPECT_EQ(testing::TimerStarts(clock), s.starts) << s.written;
    }
}

TEST_F(PropertyTest, RewritingThePeriodKeepsThePhaseAndAnotherPeriodRestartsIt) {
    // Writes every 25 ms to a 150 ms timer: kept phase lets it tick; restarts never would. The
    // period is long against the writes so that a loaded machine cannot make a restart tick.
    const auto run = [this](bool alternate) {
        ticks = 0;
        clock.SetInterval(0);
        clock.SetInterval(150);
        for (int i = 0; i < 24; ++i) {
            testing::ProcessEvents(25);
            clock.SetInterval(alternate && i % 2 == 0 ? 151 : 150);
        }
        clock.SetInterval(0);
        return ticks;
    };
    EXPECT_GE(run(false), 2);
    EXPECT_EQ(run(true), 0);
}

TEST_F(PropertyTest, StoppedTimersTickNoMoreAndMissedTicksAreNotStoredUp) {
    clock.SetInterval(10);
    std::this_thread::sleep_for(std::chrono::milliseconds(120));  // a busy handler elsewhere
    testing::ProcessEvents();
    EXPECT_LE(ticks, 1);
    clock.SetInterval(0);
    ticks = 0;
    testing::ProcessEvents(50);
    EXPECT_EQ(ticks, 0);
}

TEST_F(PropertyTest, CaptionsAndContentsAreCopiesAndVisibilityIsKept) {
    Label label(window.Find("label", ControlKind::Label));
    EditBox edit(window.Find("edit", ControlKind::EditBox));
    SuperButton button(window.Find("button", ControlKind::SuperButton));
    {
        std::string text = "得分500分";
        label.SetCaption(text);
        edit.SetContent(text);
        button.SetCaption(text);
        text.assign("changed");
    }
    EXPECT_EQ(label.Caption(), "得分500分");
    EXPECT_EQ(edit.Content(), "得分500分");
    EXPECT_EQ(button.Caption(), "得分500分");
    label.SetVisible(false);
    EXPECT_FALSE(label.Visible());
    label.SetVisible(true);
    EXPECT_TRUE(label.Visible());
}

}  // namespace
}  // namespace rt::test
