// Shading a plate of 1000 x 800 pixels by the depth of the poly-radius kind of the
// projection workspace (goal under 0.2 s):
//   Shade/PolyRadius   ShadePolyRadiusPlate: a concave body along X at Y 50 over the plate
//                      0..100 x 0..100 whose profile of 2000 points waves between the radii
//                      10 and 45
//
//   bench_PolyRadiusShadingBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "BenchMain.h"
#include "BenchScreen.h"
#include "BenchWorkFolder.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "core/ScreenLayout.h"
#include "core/VectorRecords.h"
#include "projection/PolyRadiusProjection.h"
#include "projection/ProjectionPathServices.h"

namespace {

using namespace zevo;

constexpr int kShadeWidth = 1000, kShadeHeight = 800;
constexpr int kProfilePoints = 2000;

TPanelRect ShadedPlate() {
    TPanelRect plate{};
    plate.X1 = 8;
    plate.X2 = static_cast<int16_t>(plate.X1 + kShadeWidth - 1);
    plate.YTop = 16;
    plate.YBottom = static_cast<int16_t>(plate.YTop + kShadeHeight - 1);
    return plate;
}

void BM_ShadePolyRadius(benchmark::State& state) {
    OffScreenGuard screen(1024, 832);
    WorkFolderGuard folder;
    PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 100.0f, 100.0f};
    std::vector<TVectorRecord> profile;
    for (int i = 0; i < kProfilePoints; ++i) {
        const float x = 100.0f * static_cast<float>(i) / (kProfilePoints - 1);
        profile.push_back({i == 0 ? op::ContourStart : op::Point, x, 27.5f + 17.5f * std::sin(x / 7.0f), 0.0f});
    }
    if (!WriteWorkFile(WorkFolder + kProjectionPathFile, profile)) state.SkipWithError("no profile file");
    TProjectionRecord record{};
    record.AxisIsX = 1;
    record.AxisPosition = 50.0f;
    record.PolyRadiusConcave = 1;
    const TPanelRect plate = ShadedPlate();
    for (auto _ : state) ShadePolyRadiusPlate(record, plate);
    state.counters["pixels"] = static_cast<double>(kShadeWidth) * kShadeHeight;
}

// The shading row is named by the kind: "Shade/PolyRadius".
const auto* const kShadePolyRadius = benchmark::RegisterBenchmark("Shade/PolyRadius", BM_ShadePolyRadius)
                                         ->Unit(benchmark::kMillisecond)
                                         ->UseRealTime()
                                         ->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksOnPlatform(argc, argv); }
