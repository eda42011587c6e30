// A console started on a bank of the test's own, with scripted boxes and hot keys.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console.h"
#include "jet_writer.h"
#include "runtime/testing.h"

namespace console::test {

// One row of 试题; 秒数 goes into a Long column unless the bank says otherwise.
struct Question {
    int id = 0;
    std::string week = "1", unit = "安全部", stage = "第一轮必答", answerer = "一组第一位";
    std::string question = "题目", points = "10分", answer = "答案";
    jet::Value seconds = std::int64_t{30};
};

jet::Table QuestionTable(const std::vector<Question>& questions,
                         jet::ColumnType secondsType = jet::ColumnType::Long);
jet::Table NameTable(const std::vector<std::pair<int, std::string>>& names);
// Names 1..n as "员工<n>".
jet::Table NameTable(int count);

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the bank as 试题/st.mdb in the program folder.
    void WriteBank(const std::vector<jet::Table>& tables);
    void WriteBank(const std::vector<Question>& questions);
    std::filesystem::path BankPath() const { return folder_ / "试题" / "st.mdb"; }

    // Loads the competition screen as the program does (the welcome page with it); Start()
    // also clicks "开始".
    void Load();
    void Start();

    MainWindowUi& ui() { return *console->mainWindow(); }
    // Raises a control event as the toolkit would.
    void Click(const rt::Control& control) { rt::testing::Raise(control.ref(), rt::Event::Clicked); }
    void Tick(const rt::Timer& timer) { rt::testing::Raise(timer.ref(), rt::Event::Tick); }
    void Press(const rt::Control& control, rt::Event event, int keyState = 0) {
        rt::testing::Raise(control.ref(), event, {5, 5, keyState, 0, 0, 0});
    }

    // The countdown's visible state, as the operator sees it.
    bool CountdownBarShown() { return ui().进度条.Visible(); }
    bool ScoreBarsShown();  // all five; fails the test if they disagree

    rt::testing::ScriptedDialogs dialogs;
    rt::testing::FakeHotKeys hotKeys;
    std::unique_ptr<Console> console;

private:
    std::filesystem::path folder_;
};

}  // namespace console::test
