// Centre-line tracing of an A4 page scanned at 600 dpi (4960 x 7016 pixels of generated
// text and line art, strokes 4 pixels wide): the tracer with the raster held in memory,
// the same with its blocks swapped through "Scan1.TMP", and libpotrace on the same bitmap
// in the same run, which users compare it with.
//
//   bench_CentreLineBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "core/CheckedFiles.h"
#include "core/ProgramState.h"
#include "core/SystemServices.h"
#include "core/VectorRecords.h"
#include "image/CentreLineTracer.h"
#include "image/ScanRaster.h"
#include "platform/Platform.h"
#include "support/TraceFixtures.h"
#include "BenchWorkFolder.h"
#include "PotraceRow.h"

namespace {

using namespace zevo;

constexpr int kWidth = bench::kA4Width;
constexpr int kHeight = bench::kA4Height;
constexpr int kStroke = 4;

const test::Bitmap& Page() { return bench::A4TestPage(kStroke); }

int32_t SmallMemory() { return 4 * 1024 * 1024; }  // a few blocks of the page

void TracePage(benchmark::State& state, bool swapped) {
    WorkFolderGuard work;
    const std::vector<uint8_t> bytes = test::ScanBytes(Page());
    ScanWidth = kWidth;
    ScanHeight = kHeight;
    ScanDpi = 600;
    ScanLineWidthClass = 2;
    ScanTraceKind = 0;
    TraceFreeMemoryTestSeam = swapped ? SmallMemory : nullptr;
    size_t records = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The run clears the border rows of the file: every pass starts from the page.
        {
            TFileVar f;
            AssignFile(f, WorkFolder + "Scan0.TMP");
            RewriteFile(f, 1);
            uint32_t done = 0;
            BlockWrite(f, bytes.data(), static_cast<uint32_t>(bytes.size()), done);
            CloseFile(f);
        }
        state.ResumeTiming();
        const float p = GetScanPixelSize();
        RunCentreLineTracer(1, 0, false, p, p, p / 2, -p / 2, WorkFolder + "VekAR2.TMP");
        state.PauseTiming();
        if (CalcErrorCode != 0) state.SkipWithError("the trace failed");
        records = test::ReadVectorRecords(work.folder + "VekAR2.TMP").size();
        state.ResumeTiming();
    }
    TraceFreeMemoryTestSeam = nullptr;
    state.counters["records"] = static_cast<double>(records);
    state.counters["pixels/s"] = benchmark::Counter(static_cast<double>(kWidth) * kHeight,
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

void BM_CentreLinesInMemory(benchmark::State& state) { TracePage(state, false); }
void BM_CentreLinesSwapped(benchmark::State& state) { TracePage(state, true); }

// libpotrace with its default settings on the same page (its rows bottom first).
void BM_Potrace(benchmark::State& state) {
    bench::RunPotrace(state, Page());
    state.counters["pixels/s"] = benchmark::Counter(static_cast<double>(kWidth) * kHeight,
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_CentreLinesInMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CentreLinesSwapped)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Potrace)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return zevo::RunBenchmarksOnPlatform(argc, argv); }
