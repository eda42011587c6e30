// The competition screen: its definition, and the typed handles through which the handlers
// reach its controls.
#pragma once

#include "database/database.h"
#include "runtime/controls.h"
#include "runtime/definition.h"
#include "windows/handlers.h"

namespace console {

rt::WindowDef MainWindowDefinition(Handlers& handlers);

// Built once the window's controls exist; every name is checked against the window then.
struct MainWindowUi {
    explicit MainWindowUi(rt::Window window);

    rt::Window window;

    rt::SuperButton 按钮_风险题, 按钮_加赛题, 按钮_停止抽奖, 按钮_继续读秒, 按钮_继续答题,
        按钮_暂停, 按钮_答案, 按钮_上一题, 按钮_下一题, 按钮_抽观众;
    rt::Label 标签_1, 标签_2, 标签_3, 标签_4, 标签_5, 标签_读秒;
    rt::TransLabel 标签_答案, 标签_单位, 标题_周次, 标签_答题人, 标签_赛程, 标签_题干;
    rt::EditBox 编辑框_抽观众;
    rt::Timer 时钟_抽奖, 时钟_读秒;
    rt::ProgressBar 进度条, 进度条1, 进度条2, 进度条3, 进度条4, 进度条5;

    // The database controls live and die with the window.
    db::DBConnection 数据库连接;
    db::RecordSet 记录集试题, 记录集观众;
};

}  // namespace console
