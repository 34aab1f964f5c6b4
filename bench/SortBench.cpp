// Sorting the contours of a drawing of letters-like shapes: on a jittered lattice, squares
// of 1.2 mm each holding a square of 0.6 mm (an outline and its hole), stored in a
// scrambled order. The travel sort works out its five candidate orders and writes the
// shortest; the nesting sort finds the parent of every contour (each crossed with the
// contours of its height band only) and writes them inner first.
//
//   bench_SortBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "BenchWorkFolder.h"
#include "core/CheckedFiles.h"
#include "core/VectorRecords.h"
#include "toolpath/ContourSorting.h"

namespace {

using namespace zevo;

// count contours: count / 2 outlines with their holes, in a random order.
std::vector<TVectorRecord> Letters(int count) {
    const int pairs = count / 2;
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(pairs))));
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> jitter(-0.2f, 0.2f);
    std::vector<std::vector<TVectorRecord>> shapes;
    auto square = [](float x, float y, float s) {
        return std::vector<TVectorRecord>{{op::ContourStart, x, y, 0}, {op::Point, x + s, y, 0},
                                          {op::Point, x + s, y + s, 0}, {op::Point, x, y + s, 0},
                                          {op::Point, x, y, 0}};
    };
    for (int k = 0; k < pairs; ++k) {
        const float x = (k % side) * 2.0f + jitter(rng), y = (k / side) * 2.0f + jitter(rng);
        shapes.push_back(square(x, y, 1.2f));
        shapes.push_back(square(x + 0.3f, y + 0.3f, 0.6f));
    }
    std::shuffle(shapes.begin(), shapes.end(), rng);
    std::vector<TVectorRecord> r;
    for (const auto& s : shapes) r.insert(r.end(), s.begin(), s.end());
    return r;
}

void WriteFile(const std::string& path, const std::vector<TVectorRecord>& r) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(r.data()), static_cast<std::streamsize>(r.size() * sizeof r[0]));
}

template <class Sort>
void RunSort(benchmark::State& state, Sort sort) {
    WorkFolderGuard work;
    const int count = static_cast<int>(state.range(0));
    const std::vector<TVectorRecord> source = Letters(count);
    const std::string path = work.folder + "Layer1.TMP";
    for (auto _ : state) {
        state.PauseTiming();
        WriteFile(path, source);
        CalcErrorCode = 0;
        state.ResumeTiming();
        sort(path);
        if (CalcErrorCode != 0) state.SkipWithError("the sort failed");
    }
    state.counters["contours"] = count;
    state.counters["contours/s"] = benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SortContoursByTravel(benchmark::State& state) {
    RunSort(state, [](const std::string& path) { SortContoursByTravel(path); });
}

void BM_SortContoursInnerFirst(benchmark::State& state) {
    RunSort(state, [](const std::string& path) { SortContoursInnerFirst(path, "", 0); });
}

}  // namespace

BENCHMARK(BM_SortContoursByTravel)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SortContoursInnerFirst)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
