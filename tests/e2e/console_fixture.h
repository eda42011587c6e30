// The console under test: its program folder in a temporary directory, its own X session, and
// what an operator sees and does, in the places of the window definitions.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "harness.h"
#include "jet_writer.h"

namespace e2e {

// Window titles.
inline const std::string kMainTitle = "公司培训期间知识竞赛";
inline const std::string kWelcomeTitle = "欢迎页";
inline const std::string kDbErrorTitle = "出错啦";
inline const std::string kBoundaryTitle = "出错警告";
inline const std::string kRiskGuardTitle = "风险题提示";
inline const std::string kRiskInputTitle = "请选题";
inline const std::string kBadCodeTitle = "题号输入不正确";
inline const std::string kNotFoundTitle = "找不到试题";

// Control places in client coordinates of their window.
namespace place {
inline constexpr Rect 按钮_开始{832, 696, 72, 24};  // WelcomeWindow
inline constexpr Rect 透明标签1{312, 515, 408, 56};  // WelcomeWindow
inline constexpr Rect 按钮_风险题{888, 521, 105, 32};
inline constexpr Rect 按钮_加赛题{781, 521, 105, 32};
inline constexpr Rect 按钮_上一题{781, 554, 105, 32};
inline constexpr Rect 按钮_抽观众{889, 553, 105, 32};
inline constexpr Rect 按钮_答案{781, 586, 105, 32};
inline constexpr Rect 按钮_停止抽奖{889, 585, 105, 32};
inline constexpr Rect 按钮_下一题{781, 619, 105, 32};
inline constexpr Rect 按钮_继续答题{890, 618, 105, 32};
inline constexpr Rect 按钮_继续读秒{781, 652, 105, 32};
inline constexpr Rect 按钮_暂停{890, 652, 105, 32};
inline constexpr Rect 进度条{84, 472, 912, 48};
inline constexpr Rect 进度条s[5] = {{143, 471, 96, 150}, {270, 471, 96, 150}, {400, 471, 96, 150},
                                    {528, 471, 96, 150}, {654, 471, 96, 150}};
inline constexpr Rect 编辑框_抽观众{9, 131, 998, 339};
inline constexpr Rect 标签_读秒{16, 472, 70, 48};
inline constexpr Rect 标签s[5] = {{143, 619, 96, 32}, {270, 619, 96, 32}, {400, 619, 96, 32},
                                  {528, 619, 96, 32}, {654, 619, 96, 32}};
}  // namespace place

enum class BankKind {
    Demo,      // the demo bank of the build
    Missing,   // 试题/ without st.mdb
    NoFolder,  // no 试题/ at all
    Corrupt,   // 试题/st.mdb that is no Jet file
    Custom,    // written by the Jet writer from a Database
};

// What the countdown area shows, read from a screenshot.
struct BarsLook {
    double countdown = 0;   // share of the countdown bar's inside that looks like a bar
    double scores_min = 0;  // the same for the lower part of each score bar, the lowest of five
    double scores_max = 0;
    bool countdown_shown() const { return countdown > 0.97; }
    bool scores_shown() const { return scores_min > 0.97; }
    bool countdown_hidden() const { return countdown < 0.9; }
    bool scores_hidden() const { return scores_max < 0.9; }
    std::string str() const;
};

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // ---- the program folder
    // folder_ gets the program and the bank; the test then starts it from elsewhere_.
    void LayOut(BankKind kind, const jet::Database* bank = nullptr);
    static std::string BuiltProgram();
    static std::string DemoBank();
    // Starts the program (folder_/contest-console unless told) with cwd elsewhere_.
    void Launch(const std::string& program = {});
    // Waits for the program to end; its exit code, or nullopt if it is still running.
    std::optional<int> WaitExit(Millis timeout = 10s);
    bool ProgramRunning() { return program_.Running(); }

    // ---- windows
    WindowId WaitWelcome();  // ASSERTs inside: call through ASSERT_NO_FATAL_FAILURE
    WindowId WaitMain();
    Rect MainClient();     // root coordinates of MainWindow's client area
    // A control's place in root coordinates; the question text's area.
    Rect OnScreen(const Rect& control);
    Rect QuestionArea() { return OnScreen({117, 140, 853, 256}); }  // 标签_题干
    Rect WelcomeClient();  // root coordinates of WelcomeWindow's client area
    // A click in the middle of a control of MainWindow or WelcomeWindow. Clicks on MainWindow
    // land a little apart from each other, so that two in a row are never a double click.
    void ClickMain(const Rect& control, int button = 1);
    void ClickWelcome(const Rect& control);
    // "开始", then waits until the welcome page has gone and the competition screen is shown.
    void ClickStart();
    // The demo bank, "开始", and the countdown paused on the first question.
    void StartCompetition();
    // The push buttons of a message or input box, right to left, found in its picture.
    std::vector<std::pair<int, int>> BoxButtons(WindowId box);
    // Confirms the box of that title with a click on its rightmost button (for the input box:
    // index 1 is "确认输入(&O)", 0 is "取消(&C)"), and waits until it has gone.
    void ClickBoxButton(const std::string& title, size_t index_from_right = 0);

    // ---- what is seen
    Image Shot(const std::string& step);  // grabs and keeps the screenshot
    // A screenshot once the competition screen has finished repainting (two grabs alike).
    Image Settled();
    // Whether the competition screen comes to look as before (the area a closed box uncovers
    // is repainted a moment later).
    bool SameScreen(const Image& before, Millis timeout = 3s);
    // Areas covered by windows above MainWindow are left out of the looks.
    BarsLook Bars(const Image& image);
    bool WaitBars(bool countdown_shown, Millis timeout = 5s);
    double DrawBoxRed(const Image& image);  // share of red in the draw box's place
    std::vector<Rect> Covering();           // outer rects of viewable windows above MainWindow
    // Share of MainWindow's client area that differs between two screenshots, leaving out the
    // block of buttons, whose faces follow the pointer and the focus.
    double ScreenChanged(const Image& a, const Image& b);

    XSession x_;
    std::string root_, folder_, elsewhere_, home_, runtime_dir_;
    Process program_;
    WindowId main_ = 0, welcome_ = 0;
    int clicks_ = 0;
};

// A bank of n questions in one table 试题 (ID 1..n, stage "第一轮必答", seconds 30) and one
// employee.
jet::Database SmallBank(int questions = 3);

}  // namespace e2e
