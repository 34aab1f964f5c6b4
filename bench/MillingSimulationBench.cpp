// The milling simulation's cutting of a path file into a block: N path points (op 10,
// 0.02 mm apart, on lines 0.5 mm apart across a 100 x 100 mm block) with a 3 mm ball at
// 1 mm depth into a raster of 0.05 mm cells (2001 x 2001). Two rows on the same input:
//   MillingSimulation: CutToolpathIntoRelief, each segment swept once by the stamping engine;
//   PerPointStamp: the tool stamped as a disc at every point, one after the other.
// Opening the raster is left out of the time. Reports points per second.
//
//   bench_MillingSimulationBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "BenchReliefs.h"
#include "BenchWorkFolder.h"
#include "core/ProgramState.h"
#include "core/ReliefWorkFiles.h"
#include "image/MillingSimulation.h"
#include "reliefmodel/PathReliefKernel.h"

namespace {

using namespace zevo;

constexpr float kCell = 0.05f;
constexpr uint16_t kCells = 2001;
constexpr float kPointStep = 0.02f;
constexpr float kLineStep = 0.5f;
constexpr float kSide = 100.0f;

TToolRecord Ball() {
    TToolRecord t{};
    t.SnR = 1.5f;
    t.FrK = 1.5f;
    t.FEt = 1.0f;
    t.WSt = 1;
    return t;
}

// n points in a zigzag of lines across the block, each line a contour start and points.
std::vector<TVectorRecord> ZigzagPoints(int64_t n) {
    std::vector<TVectorRecord> r;
    r.reserve(static_cast<size_t>(n + n / 4000 + 8));
    const int perLine = static_cast<int>(kSide / kPointStep);
    int64_t placed = 0;
    for (int line = 0; placed < n; ++line) {
        const float y = 0.25f + kLineStep * static_cast<float>(line % 199);
        const bool back = line % 2 == 1;
        r.push_back({op::ContourStart, back ? kSide : 0.0f, y, 0});
        for (int k = 1; k <= perLine && placed < n; ++k, ++placed) {
            const float x = kPointStep * static_cast<float>(k);
            r.push_back({op::Point, back ? kSide - x : x, y, 0});
        }
    }
    return r;
}

void WriteBlock() {
    TReliefHeader h{};
    h.Rows = h.Columns = kCells;
    h.CellSizeX = h.CellSizeY = kCell;
    h.ZStep = 0.001f;
    h.Title = "DEFREL";
    WriteZeroRelief(GetCurrentReliefName(), h, 2);
}

void Report(benchmark::State& state, int64_t points) {
    state.counters["points"] = benchmark::Counter(static_cast<double>(points));
    state.counters["points/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(points),
                           benchmark::Counter::kIsRate);
}

void MillingSimulation(benchmark::State& state) {
    WorkFolderGuard guard;
    const int64_t n = state.range(0);
    const std::vector<TVectorRecord> path = ZigzagPoints(n);
    if (!WriteWorkFile(WorkFolder + "BENCH.TMP", path)) state.SkipWithError("path file not written");
    WriteBlock();
    for (auto _ : state) {
        state.PauseTiming();
        TReliefWork raster;
        int32_t snapshot = 0;
        OpenReliefWork(raster, snapshot);
        TToolRecord tool = Ball();
        uint8_t cancel = 0;
        state.ResumeTiming();
        CutToolpathIntoRelief(raster, tool, WorkFolder + "BENCH.TMP", cancel, 1, 0.0f, TExtentsPair2D{}, snapshot);
        state.PauseTiming();
        if (cancel != 0) state.SkipWithError("cutting cancelled");
        FreeReliefWork(raster);
        state.ResumeTiming();
    }
    Report(state, n);
}
BENCHMARK(MillingSimulation)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void PerPointStamp(benchmark::State& state) {
    WorkFolderGuard guard;
    const int64_t n = state.range(0);
    std::vector<TVectorRecord> path = ZigzagPoints(n);
    WriteBlock();
    auto table = std::make_unique<TProfileTable>();
    if (!BuildSimulationToolProfile(Ball(), *table)) state.SkipWithError("no profile");
    const float maximum = GetProfileTableMax(*table);
    for (auto _ : state) {
        state.PauseTiming();
        TReliefWork raster;
        int32_t snapshot = 0;
        OpenReliefWork(raster, snapshot);
        state.ResumeTiming();
        for (TVectorRecord p : path) {
            if (p.Op != op::Point) continue;
            p.Z = 1.0f;
            StampPathProfileDisc(p, true, false, false, maximum, 0.0f, *table, raster);
        }
        state.PauseTiming();
        FreeReliefWork(raster);
        state.ResumeTiming();
    }
    Report(state, n);
}
BENCHMARK(PerPointStamp)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksOnPlatform(argc, argv); }
