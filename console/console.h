// The competition console: every handler of the two windows and the routines they share.
// One Console object holds the program-wide values, so that each test starts afresh.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/controls.h"
#include "runtime/definition.h"
#include "runtime/random.h"
#include "windows/handlers.h"
#include "windows/main_window.h"
#include "windows/welcome_window.h"

namespace console {

// The texts the console shows in its boxes.
namespace text {
inline constexpr std::string_view kConnectFailed = "数据库链接失败，请检查文件是否存在";
inline constexpr std::string_view kConnectFailedTitle = "出错啦";
inline constexpr std::string_view kFirstRecord = "这是第一条记录，前面没有题目啦！";
inline constexpr std::string_view kLastRecord = "这是最后一题，后面没有题目啦！";
inline constexpr std::string_view kBoundaryTitle = "出错警告";
inline constexpr std::string_view kRiskGuardTitle = "风险题提示";
inline constexpr std::string_view kRiskStage = "第四轮风险";
inline constexpr std::string_view kDrawnAnswerer = "抽取员工";
inline constexpr std::string_view kRiskInputTitle = "请选题";
inline constexpr std::string_view kRiskInputInitial = "请输入试题的四位数字编码";
inline constexpr std::string_view kInvalidCodeTitle = "题号输入不正确";
inline constexpr std::string_view kNotFoundTitle = "找不到试题";
}  // namespace text

// The risk question's digit test on the code's decimal text.
bool IsValidRiskCode(std::string_view codeText);

class Console final : public Handlers {
public:
    Console();
    ~Console() override;
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // The program: start the runtime, load the competition screen, run until no window is left.
    int ProgramEntry();
    static void InitGlobals();
    static void FreeGlobalsAtExit();

    // Program-wide values. AnswerText holds no text until the first question is shown.
    std::optional<std::string> AnswerText;
    int SpaceHotKeyId = 0;
    int EnterHotKeyId = 0;
    int CountdownRemaining = 0;
    int DrawCount = 0;
    int RiskQuestionCode = 0;
    rt::Random random;

    // The loaded windows' typed handles; null while a window is not loaded.
    MainWindowUi* mainWindow() const { return main_.get(); }
    WelcomeWindowUi* welcomeWindow() const { return welcome_.get(); }
    const rt::WindowDef& mainWindowDefinition() const { return mainDef_; }
    const rt::WindowDef& welcomeWindowDefinition() const { return welcomeDef_; }

    void ShowCurrentQuestion();
    void AdjustTeamScore(rt::Label label, rt::ProgressBar bar, double step);

    void AttachMainWindow(rt::Window window) override;
    void DetachMainWindow() override;
    void AttachWelcomeWindow(rt::Window window) override;
    void DetachWelcomeWindow() override;

    void OnMainWindowCreated() override;
    void OnWelcomeWindowCreated() override;
    void OnStartButtonClicked() override;
    void OnWelcomeLabelLeftDown(int x, int y, int keys) override;

    void OnAnswerButtonClicked() override;

    void OnResumeCountdownButtonClicked() override;
    void OnPauseButtonClicked() override;
    void OnCountdownTimerTick() override;
    void OnCountdownLabelFeedback(int id, int arg) override;

    void OnTeam1LabelLeftDown(int x, int y, int keys) override;
    void OnTeam1LabelRightDown(int x, int y, int keys) override;
    void OnTeam2LabelLeftDown(int x, int y, int keys) override;
    void OnTeam2LabelRightDown(int x, int y, int keys) override;
    void OnTeam3LabelLeftDown(int x, int y, int keys) override;
    void OnTeam3LabelRightDown(int x, int y, int keys) override;
    void OnTeam4LabelLeftDown(int x, int y, int keys) override;
    void OnTeam4LabelRightDown(int x, int y, int keys) override;
    void OnTeam5LabelLeftDown(int x, int y, int keys) override;
    void OnTeam5LabelRightDown(int x, int y, int keys) override;

    void OnDrawEmployeeButtonClicked() override;
    void OnStopDrawButtonClicked() override;
    void OnContinueAnswerButtonClicked() override;
    void OnDrawTimerTick() override;

    void OnPreviousQuestionButtonClicked() override;
    void OnNextQuestionButtonClicked() override;
    void OnExtraQuestionButtonClicked() override;
    void OnRiskQuestionButtonClicked() override;

private:
    enum class Step { Previous, Next };
    void StepQuestion(Step step);

    rt::WindowDef mainDef_;
    rt::WindowDef welcomeDef_;
    rt::Window mainWindowHandle_;
    rt::Window welcomeWindowHandle_;
    std::unique_ptr<MainWindowUi> main_;
    std::unique_ptr<WelcomeWindowUi> welcome_;
};

}  // namespace console
