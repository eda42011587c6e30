// The real console under its own Xvfb and openbox, against a bare Qt window showing one stretched
// 1000 x 750 picture: time from process start to the first painted frame, processor time while
// idle and while the countdown runs, and the draw's rhythm with 10 000 names.
//
// Each span of measurement lasts 20 s; a run with --benchmark_min_time below 1 (the test script's
// brief run) shortens it to 2 s, as does E2E_BENCH_SECONDS=<seconds>.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#ifdef E2E_BENCH_WIRED
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "harness.h"
#include "jet_writer.h"

namespace {

using namespace e2e;

double g_seconds = 20;
int g_starts = 15;

// Processor time (user and system) the process has used so far, in seconds.
double CpuSeconds(pid_t pid) {
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    // After the command: state is field 3; utime and stime are fields 14 and 15.
    const char* p = stat.c_str() + close + 2;
    long long utime = 0, stime = 0;
    int field = 3;
    while (*p && field < 14) {
        if (*p++ == ' ') ++field;
    }
    if (std::sscanf(p, "%lld %lld", &utime, &stime) != 2) return 0;
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// One program folder with a session to run it in.
class Stage {
public:
    bool Open(const jet::Database* bank, std::string* error) {
        if (!x_.Start(error)) return false;
        root_ = MakeTempDir("e2e-bench");
        const std::string folder = root_ + "/app", home = root_ + "/home", run = root_ + "/run";
        for (const auto& d : {folder, home, run, folder + "/试题"}) mkdir(d.c_str(), 0700);
        program_ = folder + "/contest-console";
        if (!CopyFile(CONSOLE_PROGRAM, program_, true)) return *error = "no program", false;
        const std::string built = CONSOLE_PROGRAM;
        const std::string demo = built.substr(0, built.rfind('/')) + "/试题/st.mdb";
        if (bank ? !jet::WriteDatabase(*bank, folder + "/试题/st.mdb", error)
                 : !CopyFile(demo, folder + "/试题/st.mdb", false))
            return *error = "no bank: " + *error, false;
        env_ = x_.ClientEnvironment();
        env_["HOME"] = home;
        env_["XDG_RUNTIME_DIR"] = run;
        env_["QT_QPA_PLATFORM"] = "xcb";
        return true;
    }
    ~Stage() {
        process_.Kill();
        x_.Stop();
        if (!root_.empty()) RemoveTree(root_);
    }

    bool StartConsole() { return process_.Start({program_}, env_, root_, "", ""); }
    bool StartBare() { return process_.Start({BARE_WINDOW, BARE_PICTURE}, env_, root_, "", ""); }
    void Stop() { process_.Kill(); }

    // Waits until a window of that title is viewable and painted (no longer the server's black).
    bool WaitPainted(const std::string& title, Millis timeout = 20s) {
        return WaitFor(
            [&] {
                const auto w = x_.Find(title);
                if (!w) return false;
                const Rect c = x_.ClientRect(*w);
                return x_.GrabArea(c).ShareNear({0, 0, c.w, c.h}, {0, 0, 0}, 4) < 0.2;
            },
            timeout, 2ms);
    }

    // Through the welcome page to the competition screen; returns MainWindow's client area.
    bool ToCompetition(Rect* client) {
        if (!WaitPainted("欢迎页")) return false;
        const auto main = x_.WaitWindow("公司培训期间知识竞赛");
        if (!main || !x_.WaitFocus(*main)) return false;
        if (!x_.Click(832 + 36, 696 + 12) || !x_.WaitGone("欢迎页")) return false;
        *client = x_.ClientRect(*main);
        return true;
    }

    XSession& x() { return x_; }
    pid_t pid() const { return process_.pid(); }

private:
    XSession x_;
    Process process_;
    std::string root_, program_;
    Environment env_;
};

// Processor share (percent of one core) of the running program over the span.
double CpuShare(pid_t pid) {
    const double before = CpuSeconds(pid);
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(g_seconds));
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    return 100.0 * (CpuSeconds(pid) - before) / wall;
}

void StartToFirstFrame(benchmark::State& state, bool console) {
    Stage stage;
    std::string error;
    if (!stage.Open(nullptr, &error)) return state.SkipWithError(error.c_str());
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (!(console ? stage.StartConsole() : stage.StartBare()))
            return state.SkipWithError("cannot start");
        if (!stage.WaitPainted(console ? "欢迎页" : "bare window"))
            return state.SkipWithError("no frame");
        // The console's competition screen is shown right after the welcome page, behind it.
        if (console && !stage.x().WaitWindow("公司培训期间知识竞赛"))
            return state.SkipWithError("no competition screen");
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        stage.Stop();
    }
}

void IdleCpu(benchmark::State& state, bool console) {
    Stage stage;
    std::string error;
    if (!stage.Open(nullptr, &error)) return state.SkipWithError(error.c_str());
    Rect client;
    if (console ? !stage.StartConsole() || !stage.ToCompetition(&client)
                : !stage.StartBare() || !stage.WaitPainted("bare window"))
        return state.SkipWithError("cannot start");
    for (auto _ : state) {
        state.counters["cpu_percent_of_core"] = CpuShare(stage.pid());
        state.SetIterationTime(g_seconds);
    }
}

void CountdownCpu(benchmark::State& state) {
    Stage stage;
    std::string error;
    Rect client;
    if (!stage.Open(nullptr, &error)) return state.SkipWithError(error.c_str());
    if (!stage.StartConsole() || !stage.ToCompetition(&client))
        return state.SkipWithError("cannot start");
    for (auto _ : state) {
        stage.x().Key("space");  // the first question counts 30 s down: longer than the span
        state.counters["cpu_percent_of_core"] = CpuShare(stage.pid());
        state.SetIterationTime(g_seconds);
        stage.x().Key("Return");
    }
}

jet::Database TenThousandNames() {
    jet::Table q{"试题",
                 {{"ID", jet::ColumnType::Long},
                  {"单位", jet::ColumnType::Text},
                  {"赛程", jet::ColumnType::Text},
                  {"答题人", jet::ColumnType::Text},
                  {"题目", jet::ColumnType::Memo},
                  {"分数", jet::ColumnType::Text},
                  {"秒数", jet::ColumnType::Long}},
                 {{std::int64_t{1}, std::string("测试部"), std::string("第三轮抽答"),
                   std::string("一组第一位"), std::string("题目"), std::string("10分"),
                   std::int64_t{30}}}};
    jet::Table names{"抽观众", {{"ID", jet::ColumnType::Long}, {"姓名", jet::ColumnType::Text}}, {}};
    const char* family = "赵钱孙李周吴郑王冯陈褚卫蒋沈韩杨";
    for (int i = 1; i <= 10000; ++i) {
        // A family name (three bytes of UTF-8) and a number, so that each tick shows anew.
        const int f = i % 16;
        names.rows.push_back(
            {std::int64_t{i}, std::string(family + 3 * f, 3) + std::to_string(i)});
    }
    return jet::Database{{q, names}, ""};
}

void Draw10000(benchmark::State& state) {
    Stage stage;
    std::string error;
    Rect client;
    const jet::Database bank = TenThousandNames();
    if (!stage.Open(&bank, &error)) return state.SkipWithError(error.c_str());
    if (!stage.StartConsole() || !stage.ToCompetition(&client))
        return state.SkipWithError("cannot start");
    // "抽取员工", then a strip across the middle of the draw box is watched for new frames.
    stage.x().Click(client.x + 889 + 52, client.y + 553 + 16);
    const Rect strip{client.x + 20, client.y + 131 + 339 / 2 - 30, 970, 60};
    if (!WaitFor([&] {
            const Image a = stage.x().GrabArea(strip);
            std::this_thread::sleep_for(30ms);
            return stage.x().GrabArea(strip).ShareChanged(a, {0, 0, strip.w, strip.h}) > 0.001;
        }))
        return state.SkipWithError("the draw does not run");
    for (auto _ : state) {
        const double cpu0 = CpuSeconds(stage.pid());
        const auto t0 = Clock::now();
        const auto end =
            t0 + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(g_seconds));
        Image last = stage.x().GrabArea(strip);
        long frames = 0;
        while (Clock::now() < end) {
            Image now = stage.x().GrabArea(strip);
            if (now.pixels != last.pixels) ++frames;
            last = std::move(now);
            std::this_thread::sleep_for(1ms);
        }
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        state.counters["names_per_second"] = static_cast<double>(frames) / wall;
        state.counters["cpu_percent_watched"] = 100.0 * (CpuSeconds(stage.pid()) - cpu0) / wall;
        // Watching the screen this closely costs the X server and so the console's painting;
        // a second span measures the draw left alone.
        state.counters["cpu_percent_of_core"] = CpuShare(stage.pid());
        state.SetIterationTime(wall);
    }
}

void Register() {
    benchmark::RegisterBenchmark("StartToFirstFrame/console", StartToFirstFrame, true)
        ->UseManualTime()->Iterations(g_starts)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("StartToFirstFrame/bare_window", StartToFirstFrame, false)
        ->UseManualTime()->Iterations(g_starts)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("IdleCpu/console", IdleCpu, true)
        ->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("IdleCpu/bare_window", IdleCpu, false)
        ->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("CountdownCpu/console", CountdownCpu)
        ->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("Draw10000/console", Draw10000)
        ->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const char* flag = "--benchmark_min_time=";
        if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0 &&
            std::atof(argv[i] + std::strlen(flag)) < 1) {
            g_seconds = 2;
            g_starts = 1;
        }
    }
    if (const char* s = std::getenv("E2E_BENCH_SECONDS")) g_seconds = std::atof(s);
    Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#else  // built without the end-to-end harness (tests switched off)

int main() {
    std::printf("e2e_console_bench: built without the end-to-end harness; nothing measured\n");
    return 0;
}

#endif
