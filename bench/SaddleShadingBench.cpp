// Shading a plate of 1000 x 800 pixels by the depth of the saddle kind of the projection
// workspace (goal under 0.2 s):
//   Shade/Saddle   ShadeSaddlePlate: a trough along X (radius 60, 20 deep) crossed by a bar
//                  along Y (radius 70, 15 high) over the plate 0..100 x 0..100
//
//   bench_SaddleShadingBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include "BenchMain.h"
#include "BenchScreen.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "core/ScreenLayout.h"
#include "projection/SaddleProjection.h"

namespace {

using namespace zevo;

constexpr int kShadeWidth = 1000, kShadeHeight = 800;

TPanelRect ShadedPlate() {
    TPanelRect plate{};
    plate.X1 = 8;
    plate.X2 = static_cast<int16_t>(plate.X1 + kShadeWidth - 1);
    plate.YTop = 16;
    plate.YBottom = static_cast<int16_t>(plate.YTop + kShadeHeight - 1);
    return plate;
}

void BM_ShadeSaddle(benchmark::State& state) {
    OffScreenGuard screen(1024, 832);
    PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 100.0f, 100.0f};
    TProjectionRecord record{};
    record.SaddlePosition1 = 50.0f;
    record.SaddleRadius1 = 60.0f;
    record.SaddleHeight1 = 20.0f;
    record.SaddlePosition2 = 50.0f;
    record.SaddleRadius2 = 70.0f;
    record.SaddleHeight2 = -15.0f;
    const TPanelRect plate = ShadedPlate();
    for (auto _ : state) ShadeSaddlePlate(record, plate);
    state.counters["pixels"] = static_cast<double>(kShadeWidth) * kShadeHeight;
}

// The shading row is named by the kind: "Shade/Saddle".
const auto* const kShadeSaddle = benchmark::RegisterBenchmark("Shade/Saddle", BM_ShadeSaddle)
                                     ->Unit(benchmark::kMillisecond)
                                     ->UseRealTime()
                                     ->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksOnPlatform(argc, argv); }
