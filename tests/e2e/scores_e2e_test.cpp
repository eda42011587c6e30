// The team scores under real mouse events: what the score bar of team 2 shows after presses of
// each button, a double click, modifier keys, and a press on the bar itself.
#include <cmath>

#include "console_fixture.h"

namespace e2e {
namespace {

class ScoresTest : public ConsoleTest {
protected:
    // The filled height of score bar 2, in pixels from its lower inner edge.
    int Fill2(const Image& img) {
        const Rect m = MainClient();
        const Rect& bar = place::进度条s[1];
        const int x = m.x + bar.x + bar.w / 2, bottom = m.y + bar.y + bar.h - 3;
        const Rgb fill = img.at(x, bottom);
        int h = 0;
        while (h < bar.h - 4 && ColourDistance(img.at(x, bottom - h), fill) <= 8) ++h;
        return h;
    }
    // The height a score of 0..1000 fills: the bar's inside is 146 pixels high.
    static int HeightOf(int score) { return static_cast<int>(std::lround(score * 146 / 1000.0)); }

    bool WaitScore(int score) {
        int h = -1;
        const bool ok = WaitFor([&] { return (h = Fill2(x_.Grab())) == HeightOf(score); }, 5s);
        if (!ok) ADD_FAILURE() << "bar 2 is " << h << " px high, not " << HeightOf(score) << " ("
                               << score << ")";
        return ok;
    }
    std::pair<int, int> Label2() {
        const Rect m = MainClient();
        const Rect& l = place::标签s[1];
        return {m.x + l.x + l.w / 2, m.y + l.y + l.h / 2};
    }
};

TEST_F(ScoresTest, PressesOnTheLabelMoveTheBarByTenPointsEach) {
    LayOut(BankKind::Demo);
    Launch();
    WaitWelcome();
    ClickStart();
    ASSERT_TRUE(WaitBars(false));
    ASSERT_TRUE(WaitScore(500));

    ClickMain(place::标签s[1], 1);
    EXPECT_TRUE(WaitScore(510)) << "a left press adds 10";

    // A double click is one press and one double click: 10 points only.
    const auto [x, y] = Label2();
    ASSERT_TRUE(x_.MoveTo(x, y));
    ASSERT_EQ(x_.Tool({"xdotool", "click", "--repeat", "2", "--delay", "40", "1"}).code, 0);
    EXPECT_TRUE(WaitScore(520)) << "a double click adds 10 only";

    // The middle button does nothing; the right press after it takes 10 away.
    ClickMain(place::标签s[1], 2);
    ClickMain(place::标签s[1], 3);
    EXPECT_TRUE(WaitScore(510));
    ClickMain(place::标签s[1], 3);
    ClickMain(place::标签s[1], 3);
    EXPECT_TRUE(WaitScore(490)) << "right presses take 10 away each";

    // Ctrl and Shift make no difference. (Alt with the left button belongs to the window manager.)
    ASSERT_TRUE(x_.MoveTo(x + 20, y));
    ASSERT_EQ(x_.Tool({"xdotool", "keydown", "ctrl", "click", "1", "keyup", "ctrl"}).code, 0);
    ASSERT_TRUE(x_.MoveTo(x - 20, y));
    ASSERT_EQ(x_.Tool({"xdotool", "keydown", "shift", "click", "1", "keyup", "shift"}).code, 0);
    EXPECT_TRUE(WaitScore(510));

    // A press on the bar itself does nothing; the label press after it counts alone.
    ClickMain(place::进度条s[1], 1);
    ClickMain(place::标签s[1], 1);
    EXPECT_TRUE(WaitScore(520));
    Shot("team2-520");
}

}  // namespace
}  // namespace e2e
