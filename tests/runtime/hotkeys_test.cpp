/*
 * Checks that a registered global key arrives at a label as a Feedback event carrying the id which
 * the registration returned. The fixture installs a fake key source, loads a hidden window and
 * registers keys on behalf of one label; a simulated press then goes through the runtime to that
 * label's handler, which appends the id and argument to a vector the test compares. An id of 0
 * stands for a refused registration. The key source is a setting of the runtime and not of the
 * window, so it is installed before anything is registered and reset after the window is gone.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <set>
#include <utility>
#include <vector>

#include "runtime/runtime.h"
#include "runtime/testing.h"

namespace {


using Feedbacks = std::vector<std::pair<int, int>>;  // (id, second argument)

// A window with two labels that take Feedback, registered through the real runtime with the
// fake keys in place of the X server.
class HotKeys : public ::testing::Test {
protected:
    void SetUp() override {
        rt::SetHotKeyBackend(&keys);
        rt::WindowDef def;
        def.name = "HotKeyWindow";
        def.title = "hot keys";
        def.place = {0, 0, 300, 200};
        // Never shown, so the tests also prove that a press needs no visible or focused window to
        // be delivered.
        def.visibleAtLoad = false;
        def.controls.push_back(LabelDef("标签_读秒", &seconds));
        def.controls.push_back(LabelDef("标签_其他", &other));
        window = rt::LoadWindow(def);
        // A fatal failure here leaves SetUp and skips the test body, so Find is not tried on a
        // window that did not load.
        ASSERT_TRUE(window.IsLoaded());
        secondsLabel = rt::Label(window.Find("标签_读秒", rt::ControlKind::Label));
        otherLabel = rt::Label(window.Find("标签_其他", rt::ControlKind::Label));
    }
    void TearDown() override {
        // One test destroys the window itself. Destroying it here, before the members go, matters
        // because its handlers point into the two vectors.
        if (window.IsLoaded()) rt::DestroyUnit(window);
        rt::SetHotKeyBackend(nullptr);
    }

    // The handler keeps the pointer, so the vector must outlive the window.
    static rt::ControlDef LabelDef(const char* name, Feedbacks* into) {
        rt::ControlDef c;
        c.name = name;
        c.kind = rt::ControlKind::Label;
        c.place = {10, 10, 100, 30};
        c.caption = "30";
        c.events.push_back({rt::Event::Feedback, [into](const rt::EventArgs& args) {
                                into->emplace_back(args.id, args.arg);
                            }});
        return c;
    }

    int Register(int virtualKey, int modifiers = 0) {
        return rt::RegisterGlobalHotKey(window, secondsLabel, modifiers, virtualKey);
    }

    rt::testing::FakeHotKeys keys;
    Feedbacks seconds, other;
    rt::Window window;
    rt::Label secondsLabel, otherLabel;
};

TEST_F(HotKeys, IdsAreNonZeroAndUnique) {
    std::set<int> ids;
    // Space and Return are asked for twice: five registrations must give five different ids, while
    // the set of grabbed keys holds only three.
    for (const int key : {rt::VK_Space, rt::VK_Return, rt::VK_Space, int{'A'}, rt::VK_Return}) {
        const int id = Register(key);
        EXPECT_NE(id, 0);
        EXPECT_TRUE(ids.insert(id).second) << "id " << id << " came twice";
    }
    EXPECT_EQ(keys.grabbed, (std::set<int>{rt::VK_Space, rt::VK_Return, 'A'}));
}

TEST_F(HotKeys, EachPressRaisesTheReceiversFeedbackWithItsIdAndZero) {
    const int space = Register(rt::VK_Space);
    const int enter = Register(rt::VK_Return);
    keys.Press(rt::VK_Space);
    keys.Press(rt::VK_Return);
    keys.Press(rt::VK_Space);
    keys.Press('B');  // never registered
    // Hands the press straight to the runtime, past the fake, so the runtime itself has to ignore
    // a key it has no registration for.
    rt::DeliverHotKeyPress('B');
    EXPECT_EQ(seconds, (Feedbacks{{space, 0}, {enter, 0}, {space, 0}}));
    EXPECT_TRUE(other.empty());
}

TEST_F(HotKeys, RefusedKeyGivesZeroAndStaysAnOrdinaryKey) {
    // Must be set before registering. The refusal of one key must not spoil the next registration,
    // which still gets an id.
    keys.refused = {rt::VK_Space};
    EXPECT_EQ(Register(rt::VK_Space), 0);
    const int enter = Register(rt::VK_Return);
    EXPECT_NE(enter, 0);
    keys.Press(rt::VK_Space);
    rt::DeliverHotKeyPress(rt::VK_Space);  // even a stray report of it reaches nobody
    keys.Press(rt::VK_Return);
    EXPECT_EQ(seconds, (Feedbacks{{enter, 0}}));
}

TEST_F(HotKeys, ModifiersGiveZeroWithoutTakingTheKey) {
    for (const int modifiers : {1, 2, 4, 8, -1}) EXPECT_EQ(Register(rt::VK_Space, modifiers), 0);
    // The request is turned down before the key source grabs anything, so the plain key stays free
    // for other uses.
    EXPECT_TRUE(keys.grabbed.empty());
    keys.Press(rt::VK_Space);
    EXPECT_TRUE(seconds.empty());
}

TEST_F(HotKeys, TheLatestNamedReceiverTakesEveryKey) {
    const int space = Register(rt::VK_Space);
    // There is one receiver for all keys, not one per key: naming the other label here also
    // redirects Space, which was registered for the first label. Ids are unaffected, so Space
    // still arrives under its old id.
    const int enter = rt::RegisterGlobalHotKey(window, otherLabel, 0, rt::VK_Return);
    keys.Press(rt::VK_Space);
    keys.Press(rt::VK_Return);
    EXPECT_TRUE(seconds.empty());
    EXPECT_EQ(other, (Feedbacks{{space, 0}, {enter, 0}}));
}

TEST_F(HotKeys, PressesAfterTheReceiverIsGoneDoNothing) {
    Register(rt::VK_Space);
    rt::DestroyUnit(window);
    keys.Press(rt::VK_Space);
    EXPECT_TRUE(seconds.empty());
}

TEST_F(HotKeys, PressesReachTheReceiverWhileAModalBoxWaits) {
    const int space = Register(rt::VK_Space);
    Feedbacks seenWhileOpen;
    QTimer timer;
    timer.setInterval(10);
    // ShowMessage below blocks in a nested event loop, so the press has to come from a timer.
    // Ticks before the box appears do nothing; the first one that finds it presses the key, copies
    // the log and rejects the box, without which the wait would not end.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        keys.Press(rt::VK_Space);
        // Copied while the box is still open, to tell a press delivered at once from one held back
        // until the box closes.
        seenWhileOpen = seconds;
        box->reject();
    });
    timer.start();
    rt::SetDialogBackend(nullptr);
    rt::ShowMessage("while open", rt::MessageOk, "hot keys");
    EXPECT_EQ(seenWhileOpen, (Feedbacks{{space, 0}}));
}

TEST_F(HotKeys, WithoutX11EveryKeyIsRefused) {
    rt::SetHotKeyBackend(nullptr);  // the built-in choice: offscreen has no X server
    // Guards the premise: under a real X server the registrations below could succeed and take
    // keys from the desktop.
    ASSERT_NE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    EXPECT_EQ(Register(rt::VK_Space), 0);
    EXPECT_EQ(Register(rt::VK_Return), 0);
}

}  // namespace
