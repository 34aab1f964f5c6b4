// A quarter turn of the active objects as the rotate menu runs it: the undo snapshot, the
// old picture erased, every record turned in "VekAR1.TMP" and the result drawn, on an
// off-screen main window. The objects are rings of 40 points with an arc and a pen record
// in each, 10,000 or 1,000,000 records in all.
//
//   bench_RotateBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "BenchScreen.h"
#include "core/ActiveObjects.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "editing/MirrorRotateScale.h"
#include "platform/Dc.h"
#include "platform/Script.h"
#include "shell/HookRegistry.h"
#include "shell/ModuleReset.h"
#include "ui/ViewTransform.h"

namespace {

using namespace zevo;

// Rings on a plate of 1000 x 600 mm, each a start, 38 points, an arc with its end record
// and a pen record, exactly count records.
std::vector<TVectorRecord> Rings(size_t count) {
    std::vector<TVectorRecord> r;
    r.reserve(count);
    for (int k = 0; r.size() < count; ++k) {
        const float cx = static_cast<float>(5 + (k * 37) % 990), cy = static_cast<float>(5 + (k * 53) % 590);
        r.push_back({op::ContourStart, cx + 3, cy, 0});
        for (int i = 1; i < 39 && r.size() < count; ++i) {
            const float a = 3.1415927f * static_cast<float>(i) / 38.0f;
            r.push_back({op::Point, cx + 3 * std::cos(a), cy + 3 * std::sin(a), 0});
        }
        if (r.size() < count) r.push_back({op::Arc, 3, 3.1415927f, 3.1415927f});
        if (r.size() < count) r.push_back({op::Empty, cx + 3, cy, 0});
        if (r.size() < count) r.push_back({op::PenChange, static_cast<float>(k % 4), 0, 0});
    }
    return r;
}

void WriteRecords(const std::string& path, const std::vector<TVectorRecord>& records) {
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(records.data(), sizeof(TVectorRecord), records.size(), f);
        std::fclose(f);
    }
}

struct RotateSetup {
    std::string folder;

    RotateSetup() {
        folder = OpenProgramBenchFolder("rotate");
        // The view shows the whole plate in the graphics area of the window.
        GraphicArea = TScreenRect{1, 40, 52, 1023, 767};
        PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 1000.0f, 600.0f};
        SetViewWindow(PlateRect);
    }
};

RotateSetup& Setup() {
    static RotateSetup setup;
    return setup;
}

void BM_QuarterTurnOfActiveObjects(benchmark::State& state) {
    RotateSetup& setup = Setup();
    const auto count = static_cast<size_t>(state.range(0));
    WriteRecords(setup.folder + kActiveObjectsFile, Rings(count));
    ActiveBufferInUse = 1;
    bool counterClockwise = true;
    platform::PixelRect drawn;
    platform::TakeDirtyRect(DrawDC, drawn);
    for (auto _ : state) {
        RotateActiveQuarterTurn(counterClockwise);
        counterClockwise = !counterClockwise;
    }
    // 1 when the turns drew into the view, as they should.
    state.counters["drawn"] = benchmark::Counter(platform::TakeDirtyRect(DrawDC, drawn) ? 1.0 : 0.0);
    ResetUndoStores();
    state.counters["records"] = benchmark::Counter(static_cast<double>(count));
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(count) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_QuarterTurnOfActiveObjects)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace

int main(int argc, char** argv) { return zevo::RunBenchmarksOnPlatform(argc, argv); }
