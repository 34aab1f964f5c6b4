// The profile-stamping kernel on the strokes of a sign text (70 lines of 64 characters in
// the shipped engraving font, about 50,000 records) with a bead profile of 2 mm radius, into
// a float work raster of 4000 x 4000 cells of 0.1 mm: on the calling thread alone, on 2 and
// 4 threads and on every core (StampThreadCount 1, 2, 4 and 0). Opening the raster (64 MB, every cell
// empty) is left out of the time. Reports records, stamped cells and raster cells per
// second, and the threads used.
//
//   bench_ProfileStampBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "BenchReliefs.h"
#include "BenchWorkFolder.h"
#include "core/ReliefFiles.h"
#include "core/TextSections.h"
#include "core/WorkFiles.h"
#include "reliefmodel/ProfileStamping.h"
#include "support/TextOutlines.h"
#include "platform/SystemInfo.h"

namespace {

using namespace zevo;

constexpr uint16_t kCells = 4000;

void WriteFloatRelief(const std::string& path) {
    TReliefHeader h{};
    h.Format = kReliefFormatFloat;
    h.HeightKind = kHeightKindFloat;
    h.Rows = h.Columns = kCells;
    h.CellSizeX = h.CellSizeY = 0.1f;
    h.ZStep = 1.0f;
    h.MaxHeight = 1.0f;
    WriteZeroRelief(path, h, 4);
}

void BM_ProfileStamp(benchmark::State& state) {
    WorkFolderGuard guard;
    std::error_code ignored;
    if (!std::filesystem::copy_file(ZEVO_SHIPPED_FONT, guard.folder + kDefaultFontFile, ignored)) {
        state.SkipWithError("the shipped font " ZEVO_SHIPPED_FONT " could not be copied");
        return;
    }
    if (chdir(guard.folder.c_str()) != 0) state.SkipWithError("no work folder");
    const std::vector<TVectorRecord> text = test::TextOutlineRecords(guard.folder + "TEXT.TMP");
    WriteFloatRelief(guard.folder + kFloatReliefWorkFile);
    const std::vector<TProfilePoint> bead = {{op::ContourStart, 0, 2}, {op::Point, 1, 1.7f}, {op::Point, 2, 0}};
    StampThreadCount = static_cast<int32_t>(state.range(0));
    auto s = std::make_unique<TStampState>();
    int64_t stamped = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<TVectorRecord> records = text;
        InitStampState(*s);
        OpenFloatReliefWork(s->Raster);
        state.ResumeTiming();
        StampProfileAlongPaths(*s, records.data(), static_cast<int32_t>(records.size()), bead.data(), 3, 1);
        state.PauseTiming();
        stamped = 0;
        for (float v : s->Raster.Cells) stamped += v > kFloatReliefEmpty;
        FreeFloatWork(s->Raster);
        state.ResumeTiming();
    }
    const double runs = static_cast<double>(state.iterations());
    const unsigned cores = platform::UsableCpuCount();
    state.counters["records"] = benchmark::Counter(static_cast<double>(text.size()));
    state.counters["stamped"] = benchmark::Counter(static_cast<double>(stamped));
    state.counters["threads"] = benchmark::Counter(StampThreadCount > 0 ? StampThreadCount : cores);
    state.counters["cores"] = benchmark::Counter(cores);
    state.counters["records/s"] = benchmark::Counter(runs * static_cast<double>(text.size()), benchmark::Counter::kIsRate);
    state.counters["stamped/s"] = benchmark::Counter(runs * static_cast<double>(stamped), benchmark::Counter::kIsRate);
    state.counters["cells/s"] = benchmark::Counter(runs * kCells * kCells, benchmark::Counter::kIsRate);
    StampThreadCount = 0;
}
BENCHMARK(BM_ProfileStamp)->Arg(1)->Arg(2)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
