// The employee draw: every 10 ms another random name from 抽观众, until "停止抽取".
#include <string>

#include "console.h"
#include "runtime/text.h"

namespace console {

void Console::OnDrawEmployeeButtonClicked() {
    MainWindowUi& ui = *main_;
    ui.编辑框_抽观众.SetVisible(true);
    ui.记录集观众.SetConnection(ui.数据库连接);
    // Counted afresh at every start, so rows added meanwhile take part.
    ui.记录集观众.OpenRecordSet("抽观众", db::RecordSet::KindTable);
    DrawCount = ui.记录集观众.RecordCount();
    ui.时钟_抽奖.SetInterval(10);  // a running draw keeps its rhythm
}

void Console::OnDrawTimerTick() {
    MainWindowUi& ui = *main_;
    random.SetRandomSeed();
    const int drawn = random.RandomInt(1, DrawCount);
    // A failed query leaves the set closed, so no name of an earlier tick is left over.
    ui.记录集观众.OpenWhere("抽观众", "ID=" + rt::ToText(drawn));
    std::string name;
    ui.记录集观众.ReadFieldText("姓名", name);
    ui.编辑框_抽观众.SetContent(name);
}

void Console::OnStopDrawButtonClicked() { main_->时钟_抽奖.SetInterval(0); }

void Console::OnContinueAnswerButtonClicked() { main_->编辑框_抽观众.SetVisible(false); }

}  // namespace console
