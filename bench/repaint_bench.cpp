// A full repaint of the competition screen at 1024 x 730: the stretched progressive JPEG
// background and every control, with question-like captions. The goal is under 8 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "console.h"
#include "runtime/runtime.h"
#include "runtime/testing.h"

namespace {

// The competition screen as designed, without its handlers, captions filled as on screen.
rt::Window LoadMainWindow(const console::Console& c) {
    rt::WindowDef def = c.mainWindowDefinition();
    def.created = {};
    def.destroyed = {};
    const rt::Window w = rt::LoadWindow(def);
    const auto caption = [&w](const char* name, const char* text) {
        rt::TransLabel(w.Find(name, rt::ControlKind::TransLabel)).SetCaption(text);
    };
    caption("标签_题干",
            "安全生产“三同时”制度是指建设项目的安全设施必须与主体工程同时设计、同时施工、"
            "同时投入生产和使用，请说出该制度的法律依据及违反时的责任。");
    caption("标签_答案", "《安全生产法》第三十一条");
    caption("标签_单位", "安全部");
    caption("标题_周次", "3");
    caption("标签_赛程", "第一轮必答");
    caption("标签_答题人", "一组第一位");
    rt::Label(w.Find("标签_读秒", rt::ControlKind::Label)).SetCaption("30");
    rt::testing::ProcessEvents();
    return w;
}

void BM_FullRepaintOfMainWindow(benchmark::State& state) {
    console::Console c;
    const rt::Window w = LoadMainWindow(c);
    rt::testing::Repaint(w);  // the first paint decodes the picture
    for (auto _ : state) rt::testing::Repaint(w);
    rt::DestroyUnit(w);
    rt::testing::ProcessEvents();
}
BENCHMARK(BM_FullRepaintOfMainWindow)->Unit(benchmark::kMillisecond);

// Load and first paint together: the picture decoded and stretched once, every control made.
void BM_LoadAndFirstPaintOfMainWindow(benchmark::State& state) {
    console::Console c;
    for (auto _ : state) {
        const rt::Window w = LoadMainWindow(c);
        rt::testing::Repaint(w);
        rt::DestroyUnit(w);
        rt::testing::ProcessEvents();
    }
}
BENCHMARK(BM_LoadAndFirstPaintOfMainWindow)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    return rt::RunApplication(argc, argv, [] {
        rt::InitRuntime();
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    });
}
