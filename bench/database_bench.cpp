// The database work of the draw tick and of start-up, on banks made by our writer, beside the
// same look-up through mdbtools' own SQL library; prints how many times faster ours is.
#include <benchmark/benchmark.h>

#include <mdbsql.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "database/database.h"
#include "jet_writer.h"

namespace {

namespace fs = std::filesystem;

fs::path& Folder() {
    static fs::path folder;
    return folder;
}

std::string NamesBank(int count) { return (Folder() / ("names" + std::to_string(count) + ".mdb")).string(); }
std::string QuestionsBank(int count) {
    return (Folder() / ("questions" + std::to_string(count) + ".mdb")).string();
}

void WriteBanks() {
    using jet::ColumnType;
    Folder() = fs::temp_directory_path() / ("database-bench-" + std::to_string(std::random_device{}()));
    fs::create_directories(Folder());
    for (int count : {100, 10000, 100000}) {
        jet::Table names{"抽观众", {{"ID", ColumnType::Long}, {"姓名", ColumnType::Text}}, {}};
        for (int i = 1; i <= count; ++i) names.rows.push_back({std::int64_t{i}, "员工" + std::to_string(i)});
        std::string error;
        if (!jet::WriteDatabase({{names}, ""}, NamesBank(count), &error)) std::fprintf(stderr, "%s\n", error.c_str());
    }
    for (int count : {1000, 100000}) {
        jet::Table questions{"试题",
                             {{"ID", ColumnType::Long}, {"周次", ColumnType::Text}, {"单位", ColumnType::Text},
                              {"赛程", ColumnType::Text}, {"答题人", ColumnType::Text}, {"题目", ColumnType::Memo},
                              {"分数", ColumnType::Text}, {"答案", ColumnType::Text}, {"秒数", ColumnType::Int}},
                             {}};
        std::mt19937 random(7);
        for (int i = 0; i < count; ++i)
            questions.rows.push_back({std::int64_t{static_cast<std::int64_t>(random() % 1000000)}, std::string("第3周"),
                                      std::string("安全部"), std::string("第一轮必答"), std::string("1号队"),
                                      "在作业现场发现安全隐患时，员工首先应当怎么做？题" + std::to_string(i),
                                      std::string("10分"), std::string("立即报告并设置警示"), std::int64_t{30}});
        std::string error;
        if (!jet::WriteDatabase({{questions}, ""}, QuestionsBank(count), &error))
            std::fprintf(stderr, "%s\n", error.c_str());
    }
    // Files changed within the last two seconds are compared byte for byte at each open;
    // measure the steady state.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
}

// One draw tick: the set opened on one random ID, and its name read.
void BM_DrawTick(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    db::DBConnection connection;
    if (!connection.OpenAccessDatabase(NamesBank(count), "")) {
        state.SkipWithError("bank does not open");
        return;
    }
    db::RecordSet set;
    set.SetConnection(connection);
    set.OpenRecordSet("抽观众", db::RecordSet::KindTable);  // the draw start
    std::mt19937 random(1);
    std::string name;
    for (auto _ : state) {
        const int id = static_cast<int>(random() % static_cast<unsigned>(count)) + 1;
        set.OpenWhere("抽观众", "ID=" + std::to_string(id));
        set.ReadFieldText("姓名", name);
        benchmark::DoNotOptimize(name.data());
    }
    if (name.empty()) state.SkipWithError("no name read");
}

// The same look-up through libmdbsql: "select * from [抽观众] where ID=n", every row fetched
// (its lexer takes a name in other than ASCII letters only in brackets).
void BM_LibmdbsqlLookup(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    MdbSQL* sql = mdb_sql_init();
    std::string path = NamesBank(count);
    if (!mdb_sql_open(sql, path.data())) {
        mdb_sql_exit(sql);
        state.SkipWithError("libmdbsql cannot open the bank");
        return;
    }
    std::mt19937 random(1);
    std::string name;
    for (auto _ : state) {
        const int id = static_cast<int>(random() % static_cast<unsigned>(count)) + 1;
        const std::string query = "select * from [抽观众] where ID=" + std::to_string(id);
        mdb_sql_run_query(sql, query.c_str());
        if (mdb_sql_has_error(sql)) {
            state.SkipWithError(mdb_sql_last_error(sql));
            break;
        }
        while (mdb_sql_fetch_row(sql, sql->cur_table))
            name = static_cast<const char*>(g_ptr_array_index(sql->bound_values, 1));
        mdb_sql_reset(sql);
        benchmark::DoNotOptimize(name.data());
    }
    mdb_sql_exit(sql);
}

// Start-up: connect, and open every question sorted by ID; the table is read from the file.
void BM_StartupOpenSorted(benchmark::State& state) {
    const std::string path = QuestionsBank(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        db::DBConnection connection;
        db::RecordSet set;
        if (!connection.OpenAccessDatabase(path, "") || !set.SetConnection(connection) ||
            !set.OpenSorted("试题", "ID ASC") || !set.MoveFirst()) {
            state.SkipWithError("open failed");
            break;
        }
        benchmark::DoNotOptimize(set.RecordCount());
    }
}

// The same open again on an open connection, the file unchanged.
void BM_ReopenSorted(benchmark::State& state) {
    db::DBConnection connection;
    db::RecordSet set;
    connection.OpenAccessDatabase(QuestionsBank(static_cast<int>(state.range(0))), "");
    set.SetConnection(connection);
    set.OpenSorted("试题", "ID ASC");
    for (auto _ : state) {
        set.OpenSorted("试题", "ID ASC");
        benchmark::DoNotOptimize(set.RecordCount());
    }
}

BENCHMARK(BM_DrawTick)->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)
    ->Repetitions(3)->DisplayAggregatesOnly(true);
BENCHMARK(BM_LibmdbsqlLookup)->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)
    ->Repetitions(3)->DisplayAggregatesOnly(true);
BENCHMARK(BM_StartupOpenSorted)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)
    ->Repetitions(3)->DisplayAggregatesOnly(true);
BENCHMARK(BM_ReopenSorted)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond)
    ->Repetitions(3)->DisplayAggregatesOnly(true);

// Keeps the medians, to print the ratios once everything has run.
class Reporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> medians;  // by benchmark name, in its display unit
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    WriteBanks();
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (int count : {100, 10000, 100000}) {
        const auto ours = reporter.medians.find("BM_DrawTick/" + std::to_string(count));
        const auto theirs = reporter.medians.find("BM_LibmdbsqlLookup/" + std::to_string(count));
        if (ours != reporter.medians.end() && theirs != reporter.medians.end() && ours->second > 0)
            std::printf("draw tick at %d names: %.4f ms median, libmdbsql %.4f ms: %.0fx faster\n", count,
                        ours->second / 1000, theirs->second / 1000, theirs->second / ours->second);
    }
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(Folder(), ignored);
    return 0;
}
