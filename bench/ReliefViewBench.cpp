// The relief pictures of a whole visible relief of side x side cells of 0.1 mm in a view
// of 2000 x 2000 pixels: the grey picture of the working file (DrawReliefGrey, goal under
// 100 ms at 2000 x 2000), the light-shaded picture (DrawReliefLightShaded: loading, shading
// and drawing) and the slope picture (DrawReliefSlopeShaded). Counter: cells per second.
//
//   bench_ReliefViewBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <string>

#include "BenchMain.h"
#include "BenchReliefs.h"
#include "BenchScreen.h"
#include "BenchWorkFolder.h"
#include "core/CheckedFiles.h"
#include "core/ParamStore.h"
#include "core/QuietFiles.h"
#include "core/ReliefSections.h"
#include "core/ScreenLayout.h"
#include "relief/ReliefShading.h"
#include "relief/ReliefView.h"
#include "ui/ViewTransform.h"

namespace {

using namespace zevo;

constexpr int kViewPixels = 2000;
constexpr float kCell = 0.1f;

// The working relief in a fresh folder, the view showing all of it across 2000 pixels.
struct ViewSetup {
    WorkFolderGuard folder;
    OffScreenGuard screen{kViewPixels + 2, kViewPixels + 2};
    std::string previousRelief = ReliefFileName;
    TReliefHeader header{};

    explicit ViewSetup(int side) {
        ReliefFileName = WorkFolder + "RELAR0.TMR";
        header = WriteHillRelief(ReliefFileName, side, kCell);
        LoadRampPalette();
        GraphicArea = TScreenRect{1, 0, 0, kViewPixels + 1, kViewPixels + 1};
        const float extent = side * kCell;
        SetViewWindow(TWorldRect{0, -kCell / 2, -kCell / 2, 0, extent - kCell / 2, extent - kCell / 2});
        CalcErrorCode = 0;
    }
    ~ViewSetup() { ReliefFileName = previousRelief; }
    ViewSetup(const ViewSetup&) = delete;
    ViewSetup& operator=(const ViewSetup&) = delete;
};

template <void (*Draw)()>
void BM_Picture(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    ViewSetup setup(side);
    if (setup.header.Rows != side) {
        state.SkipWithError("the relief could not be written");
        return;
    }
    for (auto _ : state) {
        StartWithNoInput();
        Draw();
    }
    if (CalcErrorCode != 0) state.SkipWithError("the picture was cancelled");
    state.counters["cells/s"] =
        benchmark::Counter(static_cast<double>(side) * side * state.iterations(), benchmark::Counter::kIsRate);
}

void LightShaded() { DrawReliefLightShaded(ReliefFileName); }

}  // namespace

BENCHMARK(BM_Picture<DrawReliefGrey>)->Name("Grey")->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Picture<LightShaded>)->Name("LightShaded")->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Picture<DrawReliefSlopeShaded>)->Name("SlopeShaded")->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return zevo::RunBenchmarksOnPlatform(argc, argv, true); }
