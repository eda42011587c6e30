// Start-up, the welcome page and shutdown.
#include <string>

#include "console.h"
#include "runtime/runtime.h"

namespace console {
namespace {
// The exit callback is a plain routine; it frees the values of the console that is running.
Console* running = nullptr;
}  // namespace

Console::Console()
    : mainDef_(MainWindowDefinition(*this)), welcomeDef_(WelcomeWindowDefinition(*this)) {}

Console::~Console() {
    if (running == this) running = nullptr;
}

int Console::ProgramEntry() {
    running = this;
    rt::InitRuntime();
    InitGlobals();
    rt::AddExitCallback(&Console::FreeGlobalsAtExit);
    rt::LoadStartWindow(mainDef_);
    rt::RunMessageLoop();
    return 0;
}

// Every program-wide value starts as zero or no text, which the members' initialisers give.
void Console::InitGlobals() {}

void Console::FreeGlobalsAtExit() {
    if (running != nullptr) running->AnswerText.reset();
}

void Console::AttachMainWindow(rt::Window window) {
    mainWindowHandle_ = window;
    main_ = std::make_unique<MainWindowUi>(window);
}

// The database controls close with the window: the handles object owns them.
void Console::DetachMainWindow() { main_.reset(); }

void Console::AttachWelcomeWindow(rt::Window window) {
    welcomeWindowHandle_ = window;
    welcome_ = std::make_unique<WelcomeWindowUi>(window);
}

void Console::DetachWelcomeWindow() { welcome_.reset(); }

void Console::OnMainWindowCreated() {
    MainWindowUi& ui = *main_;

    SpaceHotKeyId = rt::RegisterGlobalHotKey(ui.window, ui.标签_读秒, 0, rt::VK_Space);
    EnterHotKeyId = rt::RegisterGlobalHotKey(ui.window, ui.标签_读秒, 0, rt::VK_Return);

    const std::string path = rt::GetRunDirectory() + "/试题/st.mdb";
    if (!ui.数据库连接.OpenAccessDatabase(path, "")) {
        rt::ShowMessage(text::kConnectFailed, rt::MessageError, text::kConnectFailedTitle);
    }

    ui.记录集试题.SetConnection(ui.数据库连接);
    ui.记录集试题.OpenSorted("试题", "ID ASC");
    ui.记录集试题.MoveFirst();
    ShowCurrentQuestion();

    rt::LoadWindow(welcomeDef_);

    // The same writes as the pause routine: start-up ends paused.
    OnPauseButtonClicked();
}

void Console::OnWelcomeWindowCreated() {
    const std::string unit = main_ ? main_->标签_单位.Caption() : std::string();
    welcome_->透明标签1.SetCaption(unit + "专场");
}

void Console::OnStartButtonClicked() {
    // Nothing is shown if the competition screen was closed meanwhile.
    mainWindowHandle_.SetVisible(true);
    rt::DestroyUnit(welcomeWindowHandle_);
}

// A press on the welcome text means nothing.
void Console::OnWelcomeLabelLeftDown(int, int, int) {}

}  // namespace console
