// Rolling drawings onto a 4000 x 4000 relief of hills (cell size 0.1 mm):
//   BM_RollingGridInMemory   the ratio grid of the area kind (1001 x 1001 points over a
//                            drawing of 120 x 120 mm), heights from the relief in memory
//   BM_RollingGridFromDisk   the same grid with every height read from the relief file
//   BM_RollingAlongX         1,000,000 path points rolled with the two arc-length tables of
//                            a direction (records through the writer, no file)
// Report grid points or path points per second.
//
//   bench_ReliefRollingBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "BenchReliefs.h"
#include "BenchWorkFolder.h"
#include "core/ReliefFiles.h"
#include "core/VectorRecords.h"
#include "projection/ReliefRolling.h"

namespace {

using namespace zevo;

constexpr int kSize = 4000;
constexpr float kCell = 0.1f;

const std::string& ReliefFile() {
    static WorkFolderGuard folder;
    static const std::string name = folder.folder + "RELAR0.TMR";
    static const bool written = (WriteHillRelief(name, kSize, kCell), true);
    (void)written;
    return name;
}

void Report(benchmark::State& state, int64_t items, const char* what) {
    state.counters[what] = benchmark::Counter(static_cast<double>(items) * static_cast<double>(state.iterations()),
                                              benchmark::Counter::kIsRate);
}

void Grid(benchmark::State& state, bool inMemory) {
    TRollingHeights heights;
    if (!heights.Open(ReliefFile(), inMemory)) {
        state.SkipWithError("the relief could not be read");
        return;
    }
    TRollingGrid grid;
    for (auto _ : state) {
        BuildRollingGrid(heights, 20.0f, 20.0f, 140.0f, 140.0f, grid, false);
        benchmark::DoNotOptimize(grid.RatioX.data());
    }
    Report(state, static_cast<int64_t>(grid.RatioX.size()), "gridpoints/s");
}

void BM_RollingGridInMemory(benchmark::State& state) { Grid(state, true); }
void BM_RollingGridFromDisk(benchmark::State& state) { Grid(state, false); }

void BM_RollingAlongX(benchmark::State& state) {
    TRollingHeights heights;
    if (!heights.Open(ReliefFile(), true)) {
        state.SkipWithError("the relief could not be read");
        return;
    }
    TExtentsPair box{};
    GetReliefExtents(heights.Header(), box, false);
    TRollingTable forward, backward;
    BuildRollingTable(heights, 200.0f, 200.0f, 0.0f, kCell, box, true, forward, false);
    BuildRollingTable(heights, 200.0f, 200.0f, 180.0f, kCell, box, false, backward, false);
    // 1000 zigzag paths of 1000 points across the axis point, 0.3 mm apart in X.
    std::vector<TVectorRecord> in;
    for (int i = 0; i < 1000; ++i) {
        const float y = 10.0f + 0.38f * static_cast<float>(i);
        in.push_back({op::ContourStart, 50.0f, y, 0.0f});
        for (int k = 0; k < 1000; ++k)
            in.push_back({op::Point, 50.0f + 0.3f * static_cast<float>(k), y + 0.05f * static_cast<float>(k % 2), 0});
    }
    std::vector<TVectorRecord> out;
    out.reserve(in.size());
    for (auto _ : state) {
        out.clear();
        RollRecordsAlongX(in, forward, backward, 200.0f, 1.0f, out);
        benchmark::DoNotOptimize(out.data());
    }
    Report(state, 1000000, "points/s");
}

BENCHMARK(BM_RollingGridInMemory)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RollingGridFromDisk)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RollingAlongX)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksOnPlatform(argc, argv); }
