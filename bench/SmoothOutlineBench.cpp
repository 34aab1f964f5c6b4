// Smoothed-outline tracing of an A4 page scanned at 600 dpi (4960 x 7016 pixels of
// generated text and line art, strokes 8 pixels wide) with TraceSmoothOutlines' run at the
// settings of the trace command, beside libpotrace on the same bitmap in the same run.
// Goal: at most twice potrace's time.
//
//   bench_SmoothOutlineBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchMain.h"
#include "BenchWorkFolder.h"
#include "PotraceRow.h"
#include "core/CheckedFiles.h"
#include "core/ProgramState.h"
#include "core/SystemServices.h"
#include "core/VectorRecords.h"
#include "image/ScanRaster.h"
#include "image/SmoothOutlineTracer.h"
#include "platform/Platform.h"
#include "support/TraceFixtures.h"

namespace {

using namespace zevo;

constexpr int kWidth = bench::kA4Width;
constexpr int kHeight = bench::kA4Height;
constexpr int kStroke = 8;

const test::Bitmap& Page() { return bench::A4TestPage(kStroke); }

void BM_SmoothOutlines(benchmark::State& state) {
    WorkFolderGuard work;
    const std::vector<uint8_t> bytes = test::ScanBytes(Page());
    ScanWidth = kWidth;
    ScanHeight = kHeight;
    ScanDpi = 600;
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
        // The trace command's settings at level 6: run length 100, factors 0.75 and 0.5.
        TraceSmoothOutlines(1, 0, false, p, p, p / 2, -p / 2, 6, p / 2, 100, 0.75f, 0.5f, 200000,
                            WorkFolder + "VekAR2.TMP");
        state.PauseTiming();
        if (CalcErrorCode != 0) state.SkipWithError("the trace failed");
        records = test::ReadVectorRecords(work.folder + "VekAR2.TMP").size();
        state.ResumeTiming();
    }
    state.counters["records"] = static_cast<double>(records);
    state.counters["pixels/s"] = benchmark::Counter(static_cast<double>(kWidth) * kHeight,
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

// libpotrace with its default settings on the same page (its rows bottom first).
void BM_Potrace(benchmark::State& state) {
    bench::RunPotrace(state, Page());
    state.counters["pixels/s"] = benchmark::Counter(static_cast<double>(kWidth) * kHeight,
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_SmoothOutlines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Potrace)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return zevo::RunBenchmarksOnPlatform(argc, argv); }
