// The removal of overlapping rhinestones: n stones scattered over a square (seed 7) in
// which about one stone in four has a partner closer than the diameter d = 1.5 mm:
//   BM_RemoveOverlappingStones  RemoveOverlappingStones on the stone list (the grid of
//                               cell size d)
//   BM_ScipyCKDTreeQueryPairs   python3-scipy's cKDTree built on the same points and its
//                               query_pairs(d) (timed in the Python process; its start and
//                               the file not)
// Argument: n (10,000 for the quick run, 100,000 for the figures). Reports stones per second.
//
//   bench_RhinestoneOverlapBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "PythonPeer.h"
#include "BenchWorkFolder.h"
#include "image/RhinestoneLayouts.h"
#include "platform/Process.h"

namespace {

using namespace zevo;

constexpr float kDiameter = 1.5f;

WorkFolderGuard& Folder() {
    static WorkFolderGuard folder;
    return folder;
}

TStoneList Stones(int n) {
    std::mt19937 random(7);
    // About 0.2 stones per d^2: a quarter of them meet a partner.
    const float side = std::sqrt(static_cast<float>(n) * kDiameter * kDiameter / 0.2f);
    std::uniform_real_distribution<float> coordinate(0.0f, side);
    TStoneList stones(static_cast<size_t>(n));
    for (TStone& s : stones) s = TStone{coordinate(random), coordinate(random), 1.0f};
    return stones;
}

void Rates(benchmark::State& state, int n) {
    state.counters["stones/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate);
}

void BM_RemoveOverlappingStones(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const TStoneList stones = Stones(n);
    size_t removed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TStoneList work = stones;
        state.ResumeTiming();
        RemoveOverlappingStones(work, kDiameter);
        removed = 0;
        for (const TStone& s : work) removed += s.Size <= 0;
        benchmark::DoNotOptimize(removed);
    }
    if (removed == 0) state.SkipWithError("no stone was removed");
    state.counters["removed"] = static_cast<double>(removed);
    Rates(state, n);
}

void BM_ScipyCKDTreeQueryPairs(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string points = Folder().folder + "stones.f4", timeFile = Folder().folder + "scipy.txt";
    {
        std::vector<float> xy;
        for (const TStone& s : Stones(n)) xy.insert(xy.end(), {s.X, s.Y});
        std::ofstream(points, std::ios::binary)
            .write(reinterpret_cast<const char*>(xy.data()), static_cast<std::streamsize>(xy.size() * 4));
    }
    const std::string script =
        "import sys, time, numpy as np\n"
        "from scipy.spatial import cKDTree\n"
        "p = np.fromfile(sys.argv[1], dtype=np.float32).reshape(-1, 2).astype(np.float64)\n"
        "t = time.perf_counter()\n"
        "pairs = cKDTree(p).query_pairs(float(sys.argv[2]), output_type='ndarray')\n"
        "open(sys.argv[3], 'w').write(repr(time.perf_counter() - t))\n";
    TimePythonPeer(state, script, {points, std::to_string(kDiameter), timeFile}, timeFile,
                   "python3-scipy could not find the pairs");
    Rates(state, n);
}

BENCHMARK(BM_RemoveOverlappingStones)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScipyCKDTreeQueryPairs)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksOnPlatform(argc, argv); }
