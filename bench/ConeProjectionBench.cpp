// The cone kind of the projection workspace: shading a plate of 1000 x 800 pixels by the
// cone's depth, and the curved projector laying 714 paths of 70 mm across the axis of a
// concave cone (axis along X at Y 50; radius 50 and height 49 at X 0, radius 40 and height
// 39 at X 100: every part lies on the slope, so none is merged) cut at the step 0.05 mm
// into about 1,000,000 projected records:
//   BM_ShadeCone        ShadeConePlate over the plate's screen rectangle (goal under 0.2 s)
//   BM_ConeProjection   ProjectOntoCurvedSurface from the source file into the target file
//                       (reading, cutting, depth, merging, drawing, writing); records per
//                       second
//
//   bench_ConeProjectionBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchMain.h"
#include "BenchScreen.h"
#include "BenchWorkFolder.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "core/ScreenLayout.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "projection/ConeProjection.h"
#include "projection/CurvedProjection.h"

namespace {

using namespace zevo;

constexpr int kPaths = 714;
constexpr float kPathStart = 15.0f;
constexpr float kPathLength = 70.0f;
constexpr float kStep = 0.05f;
constexpr int kShadeWidth = 1000, kShadeHeight = 800;

TProjectionRecord ConeRecord() {
    TProjectionRecord r{};
    r.ConeAxisIsX = 1;
    r.ConePosition = 50.0f;
    r.ConeRadius1 = 50.0f;
    r.ConeHeight1 = 49.0f;
    r.ConeRadius2 = 40.0f;
    r.ConeHeight2 = 39.0f;
    r.StepX = r.StepY = kStep;
    r.SourceMode = 'H';
    return r;
}

void BM_ShadeCone(benchmark::State& state) {
    OffScreenGuard screen(1024, 832);
    PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 100.0f, 100.0f};
    const TProjectionRecord record = ConeRecord();
    TPanelRect plate{};
    plate.X1 = 8;
    plate.X2 = static_cast<int16_t>(plate.X1 + kShadeWidth - 1);
    plate.YTop = 16;
    plate.YBottom = static_cast<int16_t>(plate.YTop + kShadeHeight - 1);
    for (auto _ : state) ShadeConePlate(record, plate);
    state.counters["pixels"] = static_cast<double>(kShadeWidth) * kShadeHeight;
}

void BM_ConeProjection(benchmark::State& state) {
    OffScreenGuard screen(1024, 768);
    static WorkFolderGuard folder;
    PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 100.0f, 100.0f};
    std::vector<TVectorRecord> paths;
    for (int i = 0; i < kPaths; ++i) {
        const float x = 0.14f * static_cast<float>(i);
        paths.push_back({op::ContourStart, x, kPathStart, 0.0f});
        paths.push_back({op::Point3D, x, kPathStart + kPathLength, 0.0f});
    }
    const std::string source = WorkFolder + "CONE.TMP";
    WriteWorkFile(source, paths);
    const int64_t parts = static_cast<int64_t>(kPaths) * CurvedPartCount(kPathLength, kStep);
    TProjectionRecord record = ConeRecord();
    TConeSurface surface;
    const TCurvedKind kind = ConeKind(record, surface);
    kind.SetUp(false);
    const std::string target = WorkFolder + "PLAYER.TMP";
    int64_t written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CreateEmptyFile(target);
        state.ResumeTiming();
        TCurvedRun run;
        ProjectOntoCurvedSurface(source, target, 0.0f, kind, record, run);
        written = GetFileSizeBytes(target) / static_cast<int32_t>(sizeof(TVectorRecord));
        if (CalcErrorCode != 0 || written < parts) state.SkipWithError("the projection was not written");
    }
    state.counters["records"] = static_cast<double>(written);
    state.counters["records/s"] = benchmark::Counter(
        static_cast<double>(written) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The shading row is named by the kind: "Shade/Cone".
const auto* const kShadeCone =
    benchmark::RegisterBenchmark("Shade/Cone", BM_ShadeCone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ConeProjection)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksOnPlatform(argc, argv); }
