// The path relief kernels on 20,000 path records (100 closed, counter-clockwise rings of
// 200 records, radius 6 mm, on a 10 x 10 grid) with a falling profile of 2 mm, into a
// 16-bit work raster of 2000 x 2000 cells of 0.1 mm: the one-sided sweep of path mode 1
// (band heights from the nearest segment, found through the segment grid) and the
// centred stamping of path mode 0 on the same paths. Opening the raster (every cell
// empty) is left out of the time. Reports records and stamped cells per second.
//
//   bench_PathReliefBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BenchReliefs.h"
#include "BenchWorkFolder.h"
#include "core/CheckedFiles.h"
#include "core/ReliefFiles.h"
#include "core/WorkFiles.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/PathReliefKernel.h"

namespace {

using namespace zevo;

constexpr uint16_t kCells = 2000;

void WriteRelief(const std::string& path) {
    TReliefHeader h{};
    h.Format = kReliefFormat16;
    h.Rows = h.Columns = kCells;
    h.CellSizeX = h.CellSizeY = 0.1f;
    h.ZStep = 0.001f;
    h.MaxRaw = 1000;
    h.MaxHeight = 1.0f;
    WriteZeroRelief(path, h, 2);
}

std::vector<TVectorRecord> Rings() {
    std::vector<TVectorRecord> records;
    for (int gy = 0; gy < 10; ++gy)
        for (int gx = 0; gx < 10; ++gx) {
            const float cx = 10.0f + gx * 20.0f, cy = 10.0f + gy * 20.0f;
            for (int k = 0; k < 200; ++k) {
                const double a = 2 * M_PI * (k % 199) / 199.0;
                const float r = 6.0f + 0.5f * static_cast<float>(std::sin(5 * a));
                records.push_back(TVectorRecord{k == 0 ? op::ContourStart : op::Point,
                                                cx + r * static_cast<float>(std::cos(a)),
                                                cy + r * static_cast<float>(std::sin(a)), 0.0f});
            }
        }
    return records;
}

struct Setup {
    WorkFolderGuard guard;
    std::vector<TVectorRecord> rings = Rings();
    std::unique_ptr<TProfileTable> table = std::make_unique<TProfileTable>();
    Setup() {
        if (chdir(guard.folder.c_str()) != 0) return;
        WriteRelief(guard.folder + kReliefWorkFile);
        const TProfilePoint falling[] = {{op::ContourStart, 0, 1}, {op::Point, 1, 0.8f}, {op::Point, 2, 0}};
        ResampleProfile(falling, 3, *table, 1.0f, 1.0f);
    }
};

void Report(benchmark::State& state, size_t records, int64_t stamped) {
    const double runs = static_cast<double>(state.iterations());
    state.counters["records"] = benchmark::Counter(static_cast<double>(records));
    state.counters["stamped"] = benchmark::Counter(static_cast<double>(stamped));
    state.counters["records/s"] = benchmark::Counter(runs * static_cast<double>(records), benchmark::Counter::kIsRate);
    state.counters["stamped/s"] = benchmark::Counter(runs * static_cast<double>(stamped), benchmark::Counter::kIsRate);
}

int64_t Stamped(const TReliefWork& raster) {
    int64_t n = 0;
    for (int16_t v : raster.Cells) n += v > kReliefEmptyCell;
    return n;
}

// Times one kernel on a fresh copy of the rings and an empty raster per iteration.
template <class Kernel>
void RunOnRings(benchmark::State& state, Kernel&& kernel) {
    Setup s;
    TReliefWork raster;
    int64_t stamped = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<TVectorRecord> records = s.rings;
        int32_t snapshot = 0;
        OpenReliefWork(raster, snapshot);
        state.ResumeTiming();
        kernel(records, *s.table, raster);
        state.PauseTiming();
        stamped = Stamped(raster);
        FreeReliefWork(raster);
        state.ResumeTiming();
    }
    Report(state, s.rings.size(), stamped);
}

void BM_SideSweep(benchmark::State& state) {
    RunOnRings(state, [](std::vector<TVectorRecord>& records, const TProfileTable& table, TReliefWork& raster) {
        SweepSideProfile(records.data(), static_cast<int32_t>(records.size()), false, false, 0.0f, true, table,
                         raster);
    });
}
BENCHMARK(BM_SideSweep)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_CentredStamp(benchmark::State& state) {
    RunOnRings(state, [](std::vector<TVectorRecord>& records, const TProfileTable& table, TReliefWork& raster) {
        StampPathProfileRecords(records.data(), static_cast<int32_t>(records.size()), raster, table, 0.0f, true, 0.0f,
                                false, false, false, false);
    });
}
BENCHMARK(BM_CentredStamp)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
