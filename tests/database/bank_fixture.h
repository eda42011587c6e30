// Question banks for the tests, written by our Jet writer into a fresh folder per test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "jet_writer.h"

namespace bank {

using jet::Column;
using jet::ColumnType;
using jet::Table;
using jet::Value;

// Supplies the database tests with ready tables and a folder of their own. Small makers turn
// literals into column values, Questions and Names build tables in memory, and Folder writes them
// as bank files and removes everything after the test. Write goes from tables to a file, while
// Bytes and Put move raw contents, so that a test can damage or replace a bank. The tests rely on
// the exact rows and their order, so a changed row changes expected results elsewhere.
inline Value N() { return std::monostate{}; }
inline Value I(std::int64_t v) { return v; }
inline Value S(const char* v) { return std::string(v); }

// 试题 with IDs out of order, two questions sharing one ID and three extra questions.
inline Table Questions() {
    Table t{"试题",
            {{"ID", ColumnType::Long},
             {"周次", ColumnType::Text},
             {"单位", ColumnType::Text},
             {"赛程", ColumnType::Text},
             {"答题人", ColumnType::Text},
             {"题目", ColumnType::Memo},
             {"分数", ColumnType::Text},
             {"答案", ColumnType::Text},
             {"秒数", ColumnType::Int}},
            {}};
    // Takes the five values that differ between rows; week, unit, points and answer are the same
    // in each. The values must follow the order of the columns above.
    auto row = [&](std::int64_t id, const char* stage, const char* who, const char* question,
                   Value seconds) {
        t.rows.push_back({I(id), S("第3周"), S("安全部"), S(stage), S(who), S(question), S("10分"),
                          S("答案"), seconds});
    };
    row(1230, "第一轮必答", "1号队", "Q1230", I(45));
    row(1110, "第一轮必答", "抽取员工", "Q1110", I(30));
    row(9001, "加赛题", "全体", "E1", I(20));
    // This row and the later 1120 differ in team and question text, which lets a test tell which
    // of them came first.
    row(1120, "第二轮抢答", "2号队", "Q1120a", I(60));
    row(-5, "第二轮抢答", "3号队", "Q-5", I(-5));
    // The one row whose seconds are NULL.
    row(9002, "加赛题", "全体", "E2", N());
    row(1120, "第二轮抢答", "4号队", "Q1120b", I(25));
    row(9003, "加赛题", "全体", "E3", I(20));
    return t;
}

// IDs run from 1 to count and each name ends in its ID, so a test can work out the name: ID 3
// gives 员工3.
inline Table Names(int count, const char* prefix = "员工") {
    Table t{"抽观众", {{"ID", ColumnType::Long}, {"姓名", ColumnType::Text}}, {}};
    for (int i = 1; i <= count; ++i) t.rows.push_back({I(i), std::string(prefix) + std::to_string(i)});
    return t;
}

class Folder : public ::testing::Test {
protected:
    void SetUp() override {
        // Two random numbers in the name keep tests that run at the same time out of each other's
        // folders.
        std::random_device seed;
        dir_ = std::filesystem::temp_directory_path() /
               ("db-test-" + std::to_string(seed()) + "-" + std::to_string(seed()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        // With an error code remove_all reports a failure here instead of throwing out of
        // TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }
    std::string Write(const std::vector<Table>& tables, const std::string& name = "st.mdb",
                      const std::string& password = "") {
        jet::Database database{tables, password};
        std::string error;
        const std::string path = PathOf(name);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this method returns
        // the path. The path comes back even if the write failed.
        EXPECT_TRUE(jet::WriteDatabase(database, path, &error)) << error;
        return path;
    }
    static std::vector<char> Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        // The empty braces are the end iterator. A file that cannot be read gives an empty vector.
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    }
    static void Put(const std::string& path, const std::vector<char>& bytes) {
        // Truncates and refills the existing file in place.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::filesystem::path dir_;
};

}  // namespace bank
