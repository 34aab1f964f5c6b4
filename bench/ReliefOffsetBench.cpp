// The tool-shape offset of relief machining: OffsetReliefByTool in the full-footprint mode
// with a ball of 3 mm (FrK = SnR = 3) over a hilly relief, read from a 16-bit file (split
// into passes of smaller balls) and from a float file (the converted path: one pass of
// the whole ball). Arguments: the raster size (1000 at 0.1 mm cells, 4000 at 0.05 mm)
// and the threads (1, or 0 for every core). Wall time, file reading and writing
// included. Beside them the direct cell-by-cell loops the sweeps replace, at 1000.
//
//   bench_ReliefOffsetBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchMain.h"
#include "BenchWorkFolder.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefMemory.h"
#include "core/ReliefWorkFiles.h"
#include "platform/Platform.h"
#include "relief/ToolShapeOffset.h"
#include "support/ToolOffsetLoops.h"
#include "platform/SystemInfo.h"

namespace {

using namespace zevo;

constexpr float kBall = 3.0f;
constexpr float kHeight = 10.0f;

float CellOf(int32_t size) { return size >= 4000 ? 0.05f : 0.1f; }

// Hills of up to kHeight mm.
float HillAt(int32_t r, int32_t c, float cell) {
    const float x = c * cell, y = r * cell;
    return kHeight * 0.5f * (1.0f + std::sin(x * 0.07f) * std::cos(y * 0.05f)) * (0.8f + 0.2f * std::sin(x * y * 0.001f));
}

struct TBenchFiles {
    WorkFolderGuard guard;
    std::string raw, floats;
    int32_t size = 0;
    TReliefHeader rawHeader{};
    TMemoryRelief rawRelief;
};

TBenchFiles& FilesOf(int32_t size) {
    // Kept to the end of the program, whose exit removes the folder of the last size.
    static std::unique_ptr<TBenchFiles> files;
    if (files && files->size == size) return *files;
    files.reset();
    files = std::make_unique<TBenchFiles>();
    files->size = size;
    files->raw = files->guard.folder + "RAW.TMR";
    files->floats = files->guard.folder + "FLT.HRS";
    const float cell = CellOf(size);
    const float zStep = PickZStep(kHeight);
    TMemoryRelief& r = files->rawRelief;
    BuildReliefHeader(r.Header, size, size, 0, static_cast<int16_t>(kHeight / zStep), cell, cell, zStep, 0, 0, 0, "B");
    TMemoryRelief f;
    f.Header = r.Header;
    f.Header.Format = kReliefFormatFloat;
    f.Header.HeightKind = kHeightKindFloat;
    f.Header.MinHeight = 0;
    f.Header.MaxHeight = kHeight;
    r.Raw.resize(static_cast<size_t>(size) * size);
    f.Heights.resize(r.Raw.size());
    for (int32_t i = 0; i < size; ++i)
        for (int32_t j = 0; j < size; ++j) {
            const float h = HillAt(i, j, cell);
            f.Heights[static_cast<size_t>(i) * size + j] = h;
            r.Raw[static_cast<size_t>(i) * size + j] = static_cast<int16_t>(std::lround(h / zStep));
        }
    SaveReliefRaw(r, files->raw, false);
    SaveReliefFloat(f, files->floats, false);
    files->rawHeader = r.Header;
    return *files;
}

void CountCells(benchmark::State& state, int32_t size) {
    state.counters["cells/s"] =
        benchmark::Counter(static_cast<double>(size) * size * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

void Report(benchmark::State& state, int32_t size) {
    CountCells(state, size);
    state.counters["threads"] = static_cast<double>(
        state.range(1) > 0 ? state.range(1) : static_cast<int64_t>(platform::UsableCpuCount()));
}

// One offset of the file per iteration: the 16-bit file, or the float file read as 16 bits.
void OffsetFile(benchmark::State& state, bool floatFile) {
    const int32_t size = static_cast<int32_t>(state.range(0));
    TBenchFiles& files = FilesOf(size);
    ToolOffsetThreads = static_cast<int32_t>(state.range(1));
    const std::string& source = floatFile ? files.floats : files.raw;
    for (auto _ : state) {
        OffsetReliefByTool(source, files.guard.folder + "OUT.TMR", kOffsetFull, 0, 0, kBall, kBall);
        if (TakeReliefOpResult() != 0) state.SkipWithError("offset failed");
    }
    Report(state, size);
}

void BM_Offset16BitFile(benchmark::State& state) { OffsetFile(state, false); }
void BM_OffsetFloatFileConverted(benchmark::State& state) { OffsetFile(state, true); }

// The direct loops on the rasters in memory (no files): the 16-bit path and the converted one.
void BM_DirectLoops(benchmark::State& state) {
    const int32_t size = static_cast<int32_t>(state.range(0));
    const bool converted = state.range(1) != 0;
    TBenchFiles& files = FilesOf(size);
    test::TLoopRaster<int16_t> source, result;
    TReliefHeader h = files.rawHeader;
    if (converted) {
        TMemoryRelief c;
        LoadFloatReliefAsRaw(files.floats, c);
        h = c.Header;
        source.Cells = c.Raw;
    } else {
        source.Cells = files.rawRelief.Raw;
    }
    source.Rows = source.Columns = size;
    for (auto _ : state) test::LoopOffset(h, source, result, kOffsetFull, {0, 0, kBall, kBall}, converted);
    CountCells(state, size);
}

BENCHMARK(BM_Offset16BitFile)
    ->Args({1000, 1})
    ->Args({1000, 0})
    ->Args({4000, 1})
    ->Args({4000, 0})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OffsetFloatFileConverted)
    ->Args({1000, 1})
    ->Args({1000, 0})
    ->Args({4000, 1})
    ->Args({4000, 0})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectLoops)->Args({1000, 0})->Args({1000, 1})->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return zevo::RunBenchmarksOnPlatform(argc, argv); }
