// Writes a few small banks, one of every column type among them, as the fuzzer's seeds.
#include <cstdio>
#include <string>

#include "jet_writer.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bank_seeds <folder>\n");
        return 2;
    }
    using jet::ColumnType;
    const std::string folder = argv[1];
    jet::Table questions{"试题",
                         {{"ID", ColumnType::Long}, {"赛程", ColumnType::Text}, {"题目", ColumnType::Memo},
                          {"秒数", ColumnType::Int}},
                         {}};
    // The 12 rows share five IDs: rows 0, 5 and 10 get 1000. Row 3 has a text of 5000 characters,
    // more than a page of 4096 bytes can hold, and row 4 has NULL for its seconds.
    for (int i = 0; i < 12; ++i)
        questions.rows.push_back({std::int64_t{1000 + 10 * (i % 5)}, std::string(i % 3 ? "第一轮必答" : "加赛题"),
                                  std::string(i == 3 ? std::string(5000, 'm') : "题目" + std::to_string(i)),
                                  i == 4 ? jet::Value{} : jet::Value{std::int64_t{30 + i}}});
    jet::Table names{"抽观众", {{"ID", ColumnType::Long}, {"姓名", ColumnType::Text}}, {}};
    for (int i = 1; i <= 20; ++i) names.rows.push_back({std::int64_t{i}, "员工" + std::to_string(i)});
    jet::Table types{"types",
                     {{"b", ColumnType::Bool}, {"y", ColumnType::Byte}, {"i", ColumnType::Int},
                      {"l", ColumnType::Long}, {"m", ColumnType::Money}, {"f", ColumnType::Float},
                      {"d", ColumnType::Double}, {"t", ColumnType::DateTime}, {"s", ColumnType::Text},
                      {"o", ColumnType::Ole}, {"n", ColumnType::Numeric, 18, 4}, {"g", ColumnType::Guid}},
                     {}};
    // One value for each column, in column order. The date is a count of days, where .5 is noon;
    // the Numeric and the Guid are given as texts.
    types.rows.push_back({true, std::int64_t{200}, std::int64_t{-3}, std::int64_t{1}, std::int64_t{125000}, 1.5,
                          12.9, 45000.5, std::string("文本"), jet::Bytes{{1, 2, 3}}, std::string("-12.345"),
                          std::string("{12345678-9ABC-DEF0-1234-56789ABCDEF0}")});
    // A NULL in every column but the first, which holds false.
    types.rows.push_back({false, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}});

    const jet::Database banks[] = {
        {{questions, names}, ""},
        {{names}, ""},
        {{types}, ""},
        {{questions}, ""},
    };
    int n = 0;
    for (const jet::Database& bank : banks) {
        std::string error;
        const std::string path = folder + "/seed" + std::to_string(n++) + ".mdb";
        if (!jet::WriteDatabase(bank, path, &error)) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
    }
    return 0;
}
