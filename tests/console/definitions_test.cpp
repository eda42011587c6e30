// The two window definitions, row by row against the designed layout.
#include <gtest/gtest.h>

#include "console.h"

namespace console::test {
namespace {

using K = rt::ControlKind;

// Compares the console's window definitions with tables written out by hand, without loading a
// window. ExpectRows walks a definition and its table in step, so a control's place in the list
// counts as much as its values. Bindings adds up the handlers as a second check, and a last test
// looks up by name the starting values that the rows leave out. A deliberate layout change has to
// be made in the tables here as well.
struct Row {
    const char* name;
    K kind;
    rt::Rect place;
    bool shown, tabStop;
    std::vector<rt::Event> events;
};

using E = rt::Event;
// Rows stand in the order of the definition's controls, and each place reads left, top, width,
// height. A score bar shares left and width with its label: 进度条1 and 标签_1 both have 143 and 96,
// and the bar ends at 471 + 150 = 621, just below the label's top at 619. The countdown bar spans
// 84 to 996 from top 472, across all five score bars. The design marks them all as shown, so it is
// the running program that must keep them apart.
const Row kMainRows[] = {
    {"按钮_风险题", K::SuperButton, {888, 521, 105, 32}, true, true, {E::Clicked}},
    {"按钮_加赛题", K::SuperButton, {781, 521, 105, 32}, true, true, {E::Clicked}},
    {"标签_1", K::Label, {143, 619, 96, 32}, true, false, {E::LeftButtonDown, E::RightButtonDown}},
    {"标签_2", K::Label, {270, 619, 96, 32}, true, false, {E::LeftButtonDown, E::RightButtonDown}},
    {"编辑框_抽观众", K::EditBox, {9, 131, 998, 339}, false, true, {}},
    {"标签_答案", K::TransLabel, {115, 412, 882, 52}, true, false, {}},
    {"时钟_抽奖", K::Timer, {320, 0, 32, 32}, false, false, {E::Tick}},
    {"记录集观众", K::RecordSet, {280, 0, 26, 26}, false, false, {}},
    {"标签_单位", K::TransLabel, {198, 41, 136, 48}, true, false, {}},
    {"按钮_停止抽奖", K::SuperButton, {889, 585, 105, 32}, true, true, {E::Clicked}},
    {"按钮_继续读秒", K::SuperButton, {781, 652, 105, 32}, true, true, {E::Clicked}},
    {"按钮_继续答题", K::SuperButton, {890, 618, 105, 32}, true, true, {E::Clicked}},
    {"按钮_暂停", K::SuperButton, {890, 652, 105, 32}, true, true, {E::Clicked}},
    {"时钟_读秒", K::Timer, {16, 592, 40, 40}, false, false, {E::Tick}},
    {"按钮_答案", K::SuperButton, {781, 586, 105, 32}, true, true, {E::Clicked}},
    {"记录集试题", K::RecordSet, {240, 0, 26, 26}, false, false, {}},
    {"数据库连接", K::DBConnection, {208, 0, 26, 26}, false, false, {}},
    {"按钮_上一题", K::SuperButton, {781, 554, 105, 32}, true, true, {E::Clicked}},
    {"按钮_下一题", K::SuperButton, {781, 619, 105, 32}, true, true, {E::Clicked}},
    {"标题_周次", K::TransLabel, {364, 8, 75, 84}, true, false, {}},
    {"按钮_抽观众", K::SuperButton, {889, 553, 105, 32}, true, true, {E::Clicked}},
    {"进度条", K::ProgressBar, {84, 472, 912, 48}, true, false, {}},
    {"标签_5", K::Label, {654, 619, 96, 32}, true, false, {E::LeftButtonDown, E::RightButtonDown}},
    {"进度条5", K::ProgressBar, {654, 471, 96, 150}, true, false, {}},
    {"标签_4", K::Label, {528, 619, 96, 32}, true, false, {E::LeftButtonDown, E::RightButtonDown}},
    {"进度条4", K::ProgressBar, {528, 471, 96, 150}, true, false, {}},
    {"标签_3", K::Label, {400, 619, 96, 32}, true, false, {E::LeftButtonDown, E::RightButtonDown}},
    {"进度条3", K::ProgressBar, {400, 471, 96, 150}, true, false, {}},
    {"进度条2", K::ProgressBar, {270, 471, 96, 150}, true, false, {}},
    {"进度条1", K::ProgressBar, {143, 471, 96, 150}, true, false, {}},
    {"标签_读秒", K::Label, {16, 472, 70, 48}, true, false, {E::Feedback}},
    {"标签_答题人", K::TransLabel, {835, 56, 184, 40}, true, false, {}},
    {"标签_赛程", K::TransLabel, {834, 14, 185, 40}, true, false, {}},
    {"标签_题干", K::TransLabel, {117, 140, 853, 256}, true, false, {}},
};

void ExpectRows(const rt::WindowDef& def, const Row* rows, size_t count) {
    // The assertion leaves this helper on a size mismatch, so the loop never indexes past the
    // shorter list. The calling test goes on with its remaining checks.
    ASSERT_EQ(def.controls.size(), count);
    for (size_t i = 0; i < count; ++i) {
        const rt::ControlDef& c = def.controls[i];
        const Row& r = rows[i];
        // Puts the control's name into any failure below, which would otherwise give just the two
        // differing values.
        SCOPED_TRACE(r.name);
        EXPECT_EQ(c.name, r.name);
        EXPECT_EQ(c.kind, r.kind);
        EXPECT_EQ(c.place.left, r.place.left);
        EXPECT_EQ(c.place.top, r.place.top);
        EXPECT_EQ(c.place.width, r.place.width);
        EXPECT_EQ(c.place.height, r.place.height);
        EXPECT_EQ(c.visible, r.shown);
        EXPECT_EQ(c.tabStop, r.tabStop);
        // The events are gathered into a list so that one comparison covers their number, their
        // kind and their order.
        std::vector<rt::Event> events;
        for (const auto& b : c.events) events.push_back(b.event);
        EXPECT_EQ(events, r.events);
    }
}

// Counts a window's own created handler as one, plus one for each event bound on a control.
size_t Bindings(const rt::WindowDef& def) {
    size_t n = def.created ? 1 : 0;
    for (const auto& c : def.controls) n += c.events.size();
    return n;
}

TEST(Definitions, MainWindowMatchesTheLayout) {
    Console console;
    const rt::WindowDef& w = console.mainWindowDefinition();
    EXPECT_EQ(w.title, "公司培训期间知识竞赛");
    EXPECT_EQ(w.borderStyle, rt::BorderStyle::Fixed);
    EXPECT_TRUE(w.minBox);
    EXPECT_FALSE(w.maxBox);
    EXPECT_FALSE(w.alwaysOnTop);
    EXPECT_TRUE(w.escCloses);
    EXPECT_FALSE(w.backPicture.empty());
    ExpectRows(w, kMainRows, std::size(kMainRows));
    // Ten buttons with one event, five score labels with two, two timers and the feedback label
    // make 10 + 10 + 2 + 1 = 23; the window's created handler is the 24th. ExpectRows does not
    // look at that handler, so this sum is what covers it.
    EXPECT_EQ(Bindings(w), 24u);
}

TEST(Definitions, WelcomeWindowMatchesTheLayout) {
    Console console;
    const rt::WindowDef& w = console.welcomeWindowDefinition();
    EXPECT_EQ(w.title, "欢迎页");
    EXPECT_EQ(w.borderStyle, rt::BorderStyle::None);
    EXPECT_TRUE(w.alwaysOnTop);
    EXPECT_TRUE(w.escCloses);
    const Row rows[] = {
        {"透明标签1", K::TransLabel, {312, 515, 408, 56}, true, false, {E::LeftButtonDown}},
        {"按钮_开始", K::Button, {832, 696, 72, 24}, true, true, {E::Clicked}},
    };
    ExpectRows(w, rows, std::size(rows));
    // One event on each of the two controls, plus the created handler.
    EXPECT_EQ(Bindings(w), 3u);
}

TEST(Definitions, DesignValuesTheHandlersRelyOn) {
    Console console;
    const rt::WindowDef& w = console.mainWindowDefinition();
    // Finds a control by name, so these checks do not depend on the list's order. A missing name
    // is recorded as a failure, and the first control is returned because the reference must refer
    // to something; the list must therefore not be empty.
    auto row = [&w](std::string_view name) -> const rt::ControlDef& {
        for (const auto& c : w.controls) {
            if (c.name == name) return c;
        }
        ADD_FAILURE() << name;
        return w.controls.front();
    };
    EXPECT_EQ(row("进度条").maximum, 30);
    // The position lies above the maximum of 30, so the bar is drawn full before the first tick.
    // The countdown tests expect the same 50 at the start of a run.
    EXPECT_EQ(row("进度条").position, 50);
    EXPECT_FALSE(row("进度条").vertical);
    // The score bars begin half full, 500 of 1000, and the captions checked below must name the
    // same score.
    for (const char* bar : {"进度条1", "进度条2", "进度条3", "进度条4", "进度条5"}) {
        EXPECT_TRUE(row(bar).vertical);
        EXPECT_EQ(row(bar).minimum, 0);
        EXPECT_EQ(row(bar).maximum, 1000);
        EXPECT_EQ(row(bar).position, 500);
    }
    for (const char* label : {"标签_1", "标签_2", "标签_3", "标签_4", "标签_5"}) {
        EXPECT_EQ(row(label).caption, "得分500分");
    }
    EXPECT_EQ(row("按钮_答案").caption, "答  案");
    EXPECT_EQ(row("按钮_继续读秒").caption, "继续计时");
    // An interval of 0 means a stopped timer, so neither the countdown nor the draw runs until a
    // handler sets one.
    EXPECT_EQ(row("时钟_读秒").interval, 0);
    EXPECT_EQ(row("时钟_抽奖").interval, 0);
    EXPECT_EQ(row("编辑框_抽观众").caption, "抽取员工");
    EXPECT_EQ(row("标题_周次").font.face, "华文中宋");
    EXPECT_TRUE(row("标题_周次").font.italic);
    EXPECT_TRUE(row("标签_题干").wordWrap);
    EXPECT_FALSE(row("标签_单位").wordWrap);
}

}  // namespace
}  // namespace console::test
