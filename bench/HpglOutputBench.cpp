// The direct HP-GL output (WriteMachineHpgl) of a path file of 1,000,000 records in dialect
// -1 to a file, with the screen trace drawn into an off-screen view of 1600 x 1000 pixels:
// 2,000 contours of 499 lines under the tool headers of two tools. The row reports records
// per second and the allocations made by one whole job; the goal is a job under one
// second.
//
//   bench_HpglOutputBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/MachineSections.h"
#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/VectorRecords.h"
#include "machine/HpglOutput.h"
#include "platform/Dc.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"

#include "AllocationCounter.h"
#include "BenchScreen.h"
#include "BenchWorkFolder.h"

namespace {

using namespace zevo;

constexpr int kRecords = 1000000;
constexpr int kContours = 2000;
constexpr int kDcWidth = 1600, kDcHeight = 1000;

std::vector<TVectorRecord> Path() {
    std::vector<TVectorRecord> r;
    r.reserve(kRecords);
    for (int c = 0; c < kContours; ++c) {
        if (c % (kContours / 4) == 0) {
            r.push_back({op::ToolFeed, 1.5f, 0.3f, 1.0f});
            r.push_back({op::ToolSpeed, 18000.0f, 0.0f, static_cast<float>(1 + c / (kContours / 4) % 2)});
        }
        const float x0 = 20.0f * (c % 50), y0 = 20.0f * (c / 50);
        r.push_back({op::ContourStart, x0, y0, 0.0f});
        for (int i = 1; i < 499 && r.size() < static_cast<size_t>(kRecords); ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / 498.0f;
            r.push_back({op::Point, x0 + 8.0f * (1.0f - std::cos(a)), y0 + 6.0f * std::sin(a), 0.0f});
        }
    }
    while (r.size() < static_cast<size_t>(kRecords)) r.push_back({op::Point, 0.0f, 0.0f, 0.0f});
    r.resize(kRecords);
    return r;
}

struct Setup {
    WorkFolderGuard work;
    OffScreenGuard screen{kDcWidth, kDcHeight};
    const std::string& folder = work.folder;
    std::string pathFile;
    Setup() {
        LoadParamStore();
        TOutputSettings s{};
        ReadParamSection(kOutputSettingsSection, &s, sizeof s);
        s.OutputDestination = 'J';
        WriteParamSection(kOutputSettingsSection, &s, sizeof s);
        const std::vector<TVectorRecord> records = Path();
        pathFile = folder + "PATH.TMP";
        if (std::FILE* f = std::fopen(pathFile.c_str(), "wb")) {
            std::fwrite(records.data(), sizeof(TVectorRecord), records.size(), f);
            std::fclose(f);
        }
        GraphicArea = TScreenRect{1, 120, 60, 1520, 960};
        SetViewWindow(TWorldRect{0, 0.0f, 0.0f, 0, 1000.0f, 800.0f});
    }
};

void HpglOutput(benchmark::State& state) {
    static Setup setup;
    const std::string out = setup.folder + "OUT.PLT";
    long allocations = 0;
    for (auto _ : state) {
        const long before = g_allocations.load();
        WriteMachineHpgl(setup.pathFile, out, -1);
        allocations = g_allocations.load() - before;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRecords);
    state.counters["allocations"] = static_cast<double>(allocations);
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(out));
}
BENCHMARK(HpglOutput)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
