// The relief working file at 4001 x 4001 cells (32 MB per 16-bit copy): writing a new flat
// relief (CreateReliefForBox), one whole-raster pass over its cells (UpdateReliefFileRange),
// and merging a full work raster into it by modes 1 (OR) and 4 (ADD). Reports cells per
// second and the process's peak resident memory (getrusage), which the merge must keep to
// the work raster plus one row buffer.
//
//   bench_ReliefBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "BenchMain.h"
#include "BenchWorkFolder.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenLayout.h"
#include "platform/Platform.h"
#include "relief/ReliefCommands.h"
#include "relief/ReliefWork.h"

namespace {

using namespace zevo;

// A view of 4000 x 4000 pixels over a box of 400 x 400 mm: cells of 0.1 mm, 4001 x 4001.
void NewRelief() {
    GraphicArea.X1 = 0;
    GraphicArea.Y1 = 0;
    GraphicArea.X2 = 4000;
    GraphicArea.Y2 = 4000;
    TExtentsPair box{};
    box.Max.X = 400;
    box.Max.Y = 400;
    box.Max.Z = 20;
    CreateReliefForBox(box, 1.0f);
}

int64_t CellsOfWorkingFile() {
    TReliefHeader h;
    ReadCurrentReliefHeader(h);
    return static_cast<int64_t>(h.Rows) * h.Columns;
}

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The relief files are bare names in the current folder.
struct ReliefFolder {
    WorkFolderGuard guard;
    std::string previous;
    ReliefFolder() {
        char cwd[4096];
        previous = getcwd(cwd, sizeof cwd) ? cwd : "/tmp";
        if (chdir(guard.folder.c_str()) != 0) std::abort();
    }
    ~ReliefFolder() {
        if (chdir(previous.c_str()) != 0) std::abort();
    }
};

void BM_CreateRelief(benchmark::State& state) {
    ReliefFolder folder;
    for (auto _ : state) NewRelief();
    state.counters["cells/s"] = benchmark::Counter(static_cast<double>(CellsOfWorkingFile() * state.iterations()),
                                                   benchmark::Counter::kIsRate);
}

void BM_UpdateRange(benchmark::State& state) {
    ReliefFolder folder;
    NewRelief();
    for (auto _ : state) UpdateReliefFileRange(ReliefFileName);
    state.counters["cells/s"] = benchmark::Counter(static_cast<double>(CellsOfWorkingFile() * state.iterations()),
                                                   benchmark::Counter::kIsRate);
}

// One raster, every cell written; the timing covers the merge alone.
void BM_Merge(benchmark::State& state) {
    ReliefFolder folder;
    NewRelief();
    const uint8_t mode = static_cast<uint8_t>(state.range(0));
    TReliefWork raster;
    int32_t flag = 0;
    OpenReliefWork(raster, flag);
    for (size_t i = 0; i < raster.Cells.size(); ++i) raster.Cells[i] = static_cast<int16_t>(i % 2000);
    for (auto _ : state) MergeReliefWork(raster, mode);
    FreeReliefWork(raster);
    state.counters["cells/s"] = benchmark::Counter(static_cast<double>(CellsOfWorkingFile() * state.iterations()),
                                                   benchmark::Counter::kIsRate);
    state.counters["peak_MB"] = PeakMegabytes();
}

BENCHMARK(BM_CreateRelief)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateRange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Merge)->Arg(kCombineOr)->Arg(kCombineAdd)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return zevo::RunBenchmarksOnPlatform(argc, argv); }
