// The line-drawing clean-up of a full A4 page scanned at 300 dpi (2480 x 3508 pixels of
// generated text and line art with 240 slanted lines, strokes 4 pixels wide): the staircase outlines of the page
// (about a million points) cleaned file to file at level 1, and libpotrace tracing the same
// bitmap in the same run, which users compare it with.
//
//   bench_LineDrawingCleanupBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "BenchWorkFolder.h"
#include "PotraceRow.h"
#include "core/ProgramState.h"
#include "core/VectorRecords.h"
#include "editing/LineDrawingCleanup.h"
#include "support/StaircaseOutlines.h"
#include "support/TraceFixtures.h"

namespace {

using namespace zevo;

constexpr int kWidth = 2480;
constexpr int kHeight = 3508;
constexpr int kStroke = 4;
constexpr double kStep = 25.4 / 300;

const test::Bitmap& Page() {
    static const test::Bitmap page = [] {
        test::Bitmap b(kWidth, kHeight);
        test::DrawTestText(b, kStroke);
        // Slanted line art over the page: every pixel row adds two stair steps to each side
        // of each line, which brings the outlines to about a million points.
        for (int i = 0; i < 240; ++i) {
            const double x = 10.0 * i;
            test::DrawStroke(b, x, 0, x + 1170, kHeight, kStroke);
        }
        return b;
    }();
    return page;
}

void BM_CleanStaircaseOutlines(benchmark::State& state) {
    WorkFolderGuard work;
    const std::vector<TVectorRecord> stairs = test::StaircaseOutlines(Page(), kStep);
    {
        std::ofstream out(work.folder + "stairs.TMP", std::ios::binary);
        out.write(reinterpret_cast<const char*>(stairs.data()), static_cast<std::streamsize>(stairs.size() * sizeof(TVectorRecord)));
    }
    size_t written = 0;
    for (auto _ : state) {
        if (!TraceLineDrawing(work.folder + "stairs.TMP", work.folder + "clean.TMP", 1, static_cast<float>(kStep), 2))
            state.SkipWithError("the clean-up failed");
        state.PauseTiming();
        written = test::ReadVectorRecords(work.folder + "clean.TMP").size();
        state.ResumeTiming();
    }
    state.counters["points"] = static_cast<double>(stairs.size());
    state.counters["written"] = static_cast<double>(written);
    state.counters["points/s"] =
        benchmark::Counter(static_cast<double>(stairs.size()), benchmark::Counter::kIsIterationInvariantRate);
}

// libpotrace with its default settings on the same page (its rows bottom first).
void BM_Potrace(benchmark::State& state) {
    bench::RunPotrace(state, Page());
}

BENCHMARK(BM_CleanStaircaseOutlines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Potrace)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return zevo::RunBenchmarksOnPlatform(argc, argv); }
