// Linking 50,000 small contours (triangles of 1 mm on a jittered 0.8 mm lattice, 224 x 224)
// into one path inside a boundary of a few lines: the nearest unused start is found for
// every contour, through the grid of the linking. Half of the links are short enough to
// be taken, so both branches of the chain run often.
//
//   bench_LinkBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "BenchWorkFolder.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "toolpath/ContourLinking.h"

namespace {

using namespace zevo;

constexpr int kContours = 50000;
constexpr int kSide = 224;  // 224 x 224 lattice points, the first 50,000 used
constexpr float kPitch = 0.8f;

std::vector<TVectorRecord> Contours() {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> jitter(-0.15f, 0.15f);
    std::vector<TVectorRecord> r;
    r.reserve(kContours * 4);
    for (int k = 0; k < kContours; ++k) {
        // Rows run alternately, so that file order is not the nearest order.
        const int row = k / kSide, col = (row % 2) ? kSide - 1 - k % kSide : k % kSide;
        const float x = col * kPitch + jitter(rng), y = row * kPitch + jitter(rng);
        r.push_back({op::ContourStart, x, y, 0});
        r.push_back({op::Point, x + 0.3f, y, 0});
        r.push_back({op::Point, x + 0.15f, y + 0.3f, 0});
        r.push_back({op::Point, x, y, 0});
    }
    return r;
}

void WriteFile(const std::string& path, const std::vector<TVectorRecord>& r) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(r.data()), static_cast<std::streamsize>(r.size() * sizeof r[0]));
}

void BM_LinkContoursInside(benchmark::State& state) {
    static WorkFolderGuard work;
    const std::string& folder = work.folder;
    const std::vector<TVectorRecord> source = Contours();
    std::vector<TVectorRecord> wall = {{op::ContourStart, 40, -1, 0}, {op::Point, 40, 200, 0},
                                       {op::ContourStart, -1, 90, 0}, {op::Point, 200, 90, 0}};
    const TVectorArray boundary{wall.data(), static_cast<int32_t>(wall.size()), static_cast<int32_t>(wall.size())};
    for (auto _ : state) {
        state.PauseTiming();
        WriteFile(folder + "src.TMP", source);
        WriteFile(folder + "dst.TMP", {});
        state.ResumeTiming();
        LinkContoursInside("src.TMP", "dst.TMP", boundary, 1.0f, -1, false, state.range(0) != 0);
        if (ReliefStatus != 0) state.SkipWithError("the linking failed");
    }
    state.counters["contours"] = kContours;
    state.counters["contours/s"] = benchmark::Counter(kContours, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_LinkContoursInside)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
