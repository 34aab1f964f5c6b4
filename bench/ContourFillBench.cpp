// The scan-line contour fill of a work raster (FillContourInReliefWork) with the crossings
// found through its edge table, beside the pass over every record on every scan line
// (FillContourInReliefWorkPerLine), which it replaces. Arguments: the records (closed
// squares of five records each, scattered over the raster) and the scan lines (the rows
// of a raster 1000 columns wide, 1 mm cells). Counter: scan lines per second.
//
//   bench_ContourFillBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "BenchMain.h"
#include "relief/ContourFill.h"
#include "relief/ReliefWork.h"

namespace {

using namespace zevo;

constexpr int32_t kColumns = 1000;

struct TFillInput {
    std::vector<TVectorRecord> records;
    TWorldRect box{};
    TReliefWork raster;
};

TFillInput MakeInput(int32_t records, int32_t rows) {
    TFillInput in;
    std::mt19937 random(99);
    std::uniform_real_distribution<float> x(0.0f, kColumns - 20.0f), y(0.0f, static_cast<float>(rows) - 20.0f);
    std::uniform_real_distribution<float> side(1.0f, 20.0f);
    for (int32_t k = 0; k + 5 <= records; k += 5) {
        const float x0 = x(random), y0 = y(random), s = side(random);
        const TVectorRecord square[5] = {{11, x0, y0, 0}, {10, x0 + s, y0, 0}, {10, x0 + s, y0 + s, 0},
                                         {10, x0, y0 + s, 0}, {10, x0, y0, 0}};
        in.records.insert(in.records.end(), square, square + 5);
    }
    in.box.X1 = 0;
    in.box.Y1 = 0;
    in.box.X2 = static_cast<float>(kColumns);
    in.box.Y2 = static_cast<float>(rows);
    TReliefHeader& h = in.raster.Header;
    h.Rows = static_cast<uint16_t>(rows);
    h.Columns = kColumns;
    h.CellSizeX = h.CellSizeY = 1.0f;
    h.ZStep = 0.01f;
    in.raster.Cells.assign(static_cast<size_t>(rows) * kColumns, -32767);
    for (int32_t r = 0; r < rows; ++r) in.raster.RowTable.push_back(in.raster.Cells.data() + static_cast<size_t>(r) * kColumns);
    return in;
}

template <bool kEdgeTable>
void BM_Fill(benchmark::State& state) {
    const int32_t records = static_cast<int32_t>(state.range(0)), rows = static_cast<int32_t>(state.range(1));
    TFillInput in = MakeInput(records, rows);
    const int32_t count = static_cast<int32_t>(in.records.size());
    for (auto _ : state) {
        int32_t row = 0;
        if (kEdgeTable)
            FillContourInReliefWork(in.raster, row, in.records, count, in.box, 100, true, false);
        else
            FillContourInReliefWorkPerLine(in.raster, row, in.records, count, in.box, 100, true, false);
        benchmark::DoNotOptimize(in.raster.Cells.data());
    }
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(rows) * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}

void BM_FillEdgeTable(benchmark::State& state) { BM_Fill<true>(state); }
void BM_FillPerLinePass(benchmark::State& state) { BM_Fill<false>(state); }

BENCHMARK(BM_FillEdgeTable)->Args({1000, 300})->Args({100000, 3000})->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillPerLinePass)
    ->Args({1000, 300})
    ->Args({100000, 3000})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return zevo::RunBenchmarksOnPlatform(argc, argv); }
