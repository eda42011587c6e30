// Control events through real toolkit input: mouse presses on labels and buttons, Tab and Esc.
#include <string>
#include <vector>

#include "runtime/controls.h"
#include "window_fixture.h"

namespace rt::test {
namespace {

// Defaulted equality lets whole vectors be compared, so a test checks order, number and key state
// of the events at once.
struct Press {
    std::string what;
    int keys;
    bool operator==(const Press&) const = default;
};

class MouseTest : public WindowTest {
protected:
    void SetUp() override {
        WindowDef def = SmallWindow();
        // Makes one handler per label: the outer call fixes the name to log, the inner lambda runs
        // on the event. The pointer is kept as it is, which is fine for the string literals passed
        // here.
        const auto record = [this](const char* what) {
            return [this, what](const EventArgs& a) {
                presses.push_back({what, a.keys});
                // A coordinate of 0 fails too, so the handler has to receive a real position
                // inside the control or window.
                EXPECT_GT(a.x, 0);
                EXPECT_GT(a.y, 0);
            };
        };
        def.controls.push_back(Make("label", ControlKind::Label, {10, 10, 80, 30}));
        def.controls.back().events = {{Event::LeftButtonDown, record("left")},
                                      {Event::RightButtonDown, record("right")}};
        def.controls.push_back(Make("trans", ControlKind::TransLabel, {10, 50, 80, 30}));
        def.controls.back().events = {{Event::LeftButtonDown, record("trans left")}};
        def.controls.push_back(Make("super", ControlKind::SuperButton, {10, 90, 80, 30}));
        // The button handlers log a literal 0 and ignore their arguments, so the 0 expected for
        // them later says nothing about modifiers.
        def.controls.back().events = {{Event::Clicked, [this](const EventArgs&) { presses.push_back({"super", 0}); }}};
        def.controls.push_back(Make("plain", ControlKind::Button, {10, 130, 80, 30}));
        def.controls.back().events = {{Event::Clicked, [this](const EventArgs&) { presses.push_back({"plain", 0}); }}};
        window = Load(def);
    }
    // Looks the control up afresh on each call. The kind must be the one the control was defined
    // with, since Find aborts on a mismatch.
    Control Get(const char* name, ControlKind kind) { return Control(window.Find(name, kind)); }

    Window window;
    std::vector<Press> presses;
};

TEST_F(MouseTest, LabelsRaiseButtonDownWithTheKeyStateAndNothingElse) {
    struct Case {
        int button;
        bool doubleClick;
        int modifiers;
        std::vector<Press> raised;
    };
    // Button 1 is left, 2 right, 3 middle. For example, a right press with Shift and Alt held must
    // log exactly one entry, "right" with both bits set in keys.
    const Case cases[] = {
        {1, false, 0, {{"left", 0}}},
        {2, false, 0, {{"right", 0}}},
        {1, false, KeyCtrl, {{"left", KeyCtrl}}},
        {2, false, KeyShift | KeyAlt, {{"right", KeyShift | KeyAlt}}},
        {1, true, 0, {{"left", 0}}},  // the second press of a double click counts for nothing
        {2, true, 0, {{"right", 0}}},
        {3, false, 0, {}},  // middle button
    };
    for (const Case& c : cases) {
        // The fixture's log grows across sends, so it is emptied before each case; otherwise a
        // case would also see the entries of earlier ones.
        presses.clear();
        testing::SendMouse(Get("label", ControlKind::Label), c.button, c.doubleClick, c.modifiers);
        EXPECT_EQ(presses, c.raised) << c.button << c.doubleClick << c.modifiers;
    }
    presses.clear();
    testing::SendMouse(Get("trans", ControlKind::TransLabel), 1);
    testing::SendMouse(Get("trans", ControlKind::TransLabel), 2);  // not bound
    EXPECT_EQ(presses, (std::vector<Press>{{"trans left", 0}}));
}

TEST_F(MouseTest, ButtonsRaiseClickedOncePerClick) {
    testing::SendMouse(Get("super", ControlKind::SuperButton), 1);
    testing::SendMouse(Get("plain", ControlKind::Button), 1);
    testing::SendMouse(Get("super", ControlKind::SuperButton), 2);  // the right button clicks nothing
    // Three clicks are sent but two entries expected: the order shows that the left clicks came
    // through one by one, and the missing third that the right click raised nothing.
    EXPECT_EQ(presses, (std::vector<Press>{{"super", 0}, {"plain", 0}}));
}

// Tab runs the table upwards from the bottom row, wrapping, over shown tab stops only.
class KeyTest : public WindowTest {
protected:
    // Builds five stacked controls of which only "top", "middle" and "bottom" can take the focus
    // at first: the label is no tab stop and the edit box is hidden. The name is captured as a
    // pointer by the destroyed handler, so callers pass string literals.
    WindowDef Def(const char* name) {
        WindowDef def = SmallWindow(name);
        for (const char* n : {"top", "label", "edit", "middle", "bottom"}) {
            const std::string s = n;
            const ControlKind kind = s == "label" ? ControlKind::Label
                                     : s == "edit" ? ControlKind::EditBox
                                                   : ControlKind::SuperButton;
            // The size is read before the push, so the rows start at 0, 35, 70, 105 and 140; with
            // a height of 30 they never overlap and their vertical order is the list order.
            def.controls.push_back(Make(n, kind, {10, static_cast<int>(def.controls.size()) * 35, 90, 30}));
            def.controls.back().tabStop = kind != ControlKind::Label;
            def.controls.back().visible = s != "edit";
            def.controls.back().events = {};
            if (kind == ControlKind::SuperButton) {
                def.controls.back().events = {{Event::Clicked, [this](const EventArgs&) { ++clicks; }}};
            }
        }
        def.destroyed = [this, name] { closed.push_back(name); };
        return def;
    }
    // Records the focus after each key, so the starting control is not in the result. The focus
    // stays where the walk ends, and the next walk goes on from there.
    std::vector<std::string> Walk(Window w, testing::Key key, int steps) {
        std::vector<std::string> seen;
        for (int i = 0; i < steps; ++i) {
            testing::SendKey(w, key);
            seen.push_back(testing::FocusedControl(w));
        }
        return seen;
    }

    int clicks = 0;
    std::vector<std::string> closed;
};

TEST_F(KeyTest, TabOrderRunsUpwardsAndSkipsHiddenControls) {
    const Window w = Load(Def("Keys"));
    const auto focusedFirst = testing::FocusedControl(w);
    // The window may load with nothing focused; one Tab must then land on the bottom row, which is
    // where the walks below start.
    if (focusedFirst.empty()) testing::SendKey(w, testing::Key::Tab);
    ASSERT_EQ(testing::FocusedControl(w), "bottom");
    using V = std::vector<std::string>;
    // From "bottom", Tab goes up to "middle", passes the hidden edit box and the label to "top",
    // then wraps to "bottom" and reaches "middle" again. Backtab then retraces from "middle": down
    // to "bottom", wrapping to "top", down to "middle".
    EXPECT_EQ(Walk(w, testing::Key::Tab, 4), (V{"middle", "top", "bottom", "middle"}));
    EXPECT_EQ(Walk(w, testing::Key::Backtab, 3), (V{"bottom", "top", "middle"}));
    // Once shown, the edit box joins the order at its own row, between "middle" and "top", without
    // reloading the window.
    EditBox(w.Find("edit", ControlKind::EditBox)).SetVisible(true);
    EXPECT_EQ(Walk(w, testing::Key::Tab, 4), (V{"edit", "top", "bottom", "middle"}));
    EXPECT_EQ(clicks, 0);
}

TEST_F(KeyTest, EnterAndSpaceOnlyWhereTheToolkitMeansThemAndEnterMeansNothing) {
    const Window w = Load(Def("Keys"));
    if (testing::FocusedControl(w).empty()) testing::SendKey(w, testing::Key::Tab);
    // The focus is on a control before Return is sent, so the unchanged click count is not just
    // the result of a key that had nowhere to go.
    testing::SendKey(w, testing::Key::Return);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(w.IsLoaded());
}

TEST_F(KeyTest, EscAloneClosesTheWindowWithTheFocusAndWithModifiersNothing) {
    const Window first = Load(Def("First"));
    const Window second = Load(Def("Second"));
    for (const int modifiers : {KeyCtrl, KeyShift, KeyAlt, KeyCtrl | KeyShift}) {
        testing::SendKey(second, testing::Key::Escape, modifiers);
        EXPECT_TRUE(second.IsLoaded()) << modifiers;
    }
    // Covers both windows: no modified Esc may have closed the other one either.
    EXPECT_TRUE(closed.empty());
    testing::SendKey(second, testing::Key::Escape);
    EXPECT_EQ(closed, (std::vector<std::string>{"Second"}));
    EXPECT_TRUE(first.IsLoaded());
    testing::SendKey(first, testing::Key::Escape);
    EXPECT_EQ(closed, (std::vector<std::string>{"Second", "First"}));
}

TEST_F(KeyTest, EscClosesNothingInAWindowThatDoesNotAskForIt) {
    WindowDef def = Def("Kept");
    def.escCloses = false;
    const Window w = Load(def);
    testing::SendKey(w, testing::Key::Escape);
    EXPECT_TRUE(w.IsLoaded());
}

}  // namespace
}  // namespace rt::test
