// The five team scores: a left press on a team's label adds 10, a right press takes 10 away.
// A score is nothing but the position of its team's bar.
#include <string>

#include "console.h"
#include "runtime/text.h"

namespace console {

void Console::AdjustTeamScore(rt::Label label, rt::ProgressBar bar, double step) {
    bar.SetBarPosition(rt::TruncateToInt(bar.BarPosition() + step));
    // The label shows what the bar stored, after its clamping to 0..32767.
    label.SetCaption("总分" + rt::ToText(bar.BarPosition()) + "分");
}

void Console::OnTeam1LabelLeftDown(int, int, int) { AdjustTeamScore(main_->标签_1, main_->进度条1, 10.0); }
void Console::OnTeam1LabelRightDown(int, int, int) { AdjustTeamScore(main_->标签_1, main_->进度条1, -10.0); }
void Console::OnTeam2LabelLeftDown(int, int, int) { AdjustTeamScore(main_->标签_2, main_->进度条2, 10.0); }
void Console::OnTeam2LabelRightDown(int, int, int) { AdjustTeamScore(main_->标签_2, main_->进度条2, -10.0); }
void Console::OnTeam3LabelLeftDown(int, int, int) { AdjustTeamScore(main_->标签_3, main_->进度条3, 10.0); }
void Console::OnTeam3LabelRightDown(int, int, int) { AdjustTeamScore(main_->标签_3, main_->进度条3, -10.0); }
void Console::OnTeam4LabelLeftDown(int, int, int) { AdjustTeamScore(main_->标签_4, main_->进度条4, 10.0); }
void Console::OnTeam4LabelRightDown(int, int, int) { AdjustTeamScore(main_->标签_4, main_->进度条4, -10.0); }
void Console::OnTeam5LabelLeftDown(int, int, int) { AdjustTeamScore(main_->标签_5, main_->进度条5, 10.0); }
void Console::OnTeam5LabelRightDown(int, int, int) { AdjustTeamScore(main_->标签_5, main_->进度条5, -10.0); }

}  // namespace console
