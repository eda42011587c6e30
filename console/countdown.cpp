// The countdown: resumed by Space and "继续计时", paused by Enter and "暂停计时". Its state is
// nothing but the timer and the bars: running shows the countdown bar, standing still shows
// the five score bars.
#include <limits>

#include "console.h"
#include "runtime/text.h"

namespace console {
namespace {
void ShowScoreBars(MainWindowUi& ui, bool visible) {
    for (rt::ProgressBar* bar : {&ui.进度条1, &ui.进度条2, &ui.进度条3, &ui.进度条4, &ui.进度条5}) {
        bar->SetVisible(visible);
    }
}
}  // namespace

void Console::OnResumeCountdownButtonClicked() {
    MainWindowUi& ui = *main_;
    ui.时钟_读秒.SetInterval(1000);  // a running timer keeps its phase
    ui.进度条.SetVisible(true);
    ShowScoreBars(ui, false);
}

void Console::OnPauseButtonClicked() {
    MainWindowUi& ui = *main_;
    ui.时钟_读秒.SetInterval(0);
    ui.进度条.SetVisible(false);
    ShowScoreBars(ui, true);
    ui.进度条.SetBarPosition(50);
}

void Console::OnCountdownTimerTick() {
    MainWindowUi& ui = *main_;
    // The lowest value stays where it is rather than wrapping round.
    if (CountdownRemaining > std::numeric_limits<int>::min()) --CountdownRemaining;
    ui.进度条.SetBarPosition(CountdownRemaining);
    ui.标签_读秒.SetCaption(rt::ToText(CountdownRemaining));
    if (CountdownRemaining <= 0) {
        ui.时钟_读秒.SetInterval(0);
        ui.进度条.SetVisible(false);
        ShowScoreBars(ui, true);
    } else {
        ShowScoreBars(ui, false);
    }
}

void Console::OnCountdownLabelFeedback(int id, int) {
    if (id == SpaceHotKeyId) OnResumeCountdownButtonClicked();
    if (id == EnterHotKeyId) OnPauseButtonClicked();
}

}  // namespace console
