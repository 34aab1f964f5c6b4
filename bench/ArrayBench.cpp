// A tile array of 10 x 10 copies of 10,000 active records (2,000 small squares) appended to
// the current layer: the disk-space check, the undo snapshot, the hundred passes over the
// active objects with their drawing in the view, and the end of the array. The layer
// grows by a million records per run. Reports records written per second.
//
//   bench_ArrayBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchMain.h"
#include "BenchScreen.h"
#include "BenchWorkFolder.h"
#include "core/ActiveObjects.h"
#include "core/ScreenLayout.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "editing/MoveCopyArrays.h"
#include "ui/ViewTransform.h"

namespace {

using namespace zevo;

constexpr int kRecords = 10000;
constexpr int16_t kColumns = 10, kRows = 10;

// 2,000 squares of 1 mm in rows of 50, five records each.
std::vector<TVectorRecord> Squares() {
    std::vector<TVectorRecord> r;
    r.reserve(kRecords);
    for (int k = 0; static_cast<int>(r.size()) < kRecords; ++k) {
        const float x = 2.0f * static_cast<float>(k % 50), y = 2.0f * static_cast<float>(k / 50);
        r.push_back({op::ContourStart, x, y, 0});
        r.push_back({op::Point, x + 1, y, 0});
        r.push_back({op::Point, x + 1, y + 1, 0});
        r.push_back({op::Point, x, y + 1, 0});
        r.push_back({op::Point, x, y, 0});
    }
    return r;
}

void BM_TileArray(benchmark::State& state) {
    WorkFolderGuard work;
    OffScreenGuard screen{1024, 768};
    GraphicArea = TScreenRect{1, 0, 0, 1023, 767};
    PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 1200.0f, 900.0f};
    SetViewWindow(PlateRect);
    MaxLayer = 15;
    CurrentLayer = 0;
    const std::vector<TVectorRecord> source = Squares();
    for (auto _ : state) {
        state.PauseTiming();
        WriteWorkFile(WorkFilePath(kActiveObjectsFile), source);
        WriteWorkFile(LayerFileName(0), std::vector<TVectorRecord>{});
        ActiveBufferInUse = 1;
        state.ResumeTiming();
        MakeArrayCopies(kArrayTiles, 100.0f, 80.0f, kColumns, kRows);
        if (ActiveBufferInUse != 0) state.SkipWithError("the array did not run");
    }
    if (GetFileSizeBytes(LayerFileName(0)) != static_cast<int32_t>(sizeof(TVectorRecord)) * kRecords * kColumns * kRows)
        state.SkipWithError("the layer does not hold every copy");
    const double written = double{kRecords} * kColumns * kRows;
    state.counters["records"] = written;
    state.counters["records/s"] = benchmark::Counter(written, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_TileArray)->Name("TileArray10x10")->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) { return zevo::RunBenchmarksOnPlatform(argc, argv, true); }
