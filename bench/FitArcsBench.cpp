// Arc fitting of a 200,000-point trace: a wavy line of arcs of changing radius, each
// sampled every 2 degrees, with corners between some of them, in form 1 (centre records);
// reports points per second. The source is written once; each run writes the target anew.
//
//   bench_FitArcsBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "BenchWorkFolder.h"
#include "core/CheckedFiles.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "toolpath/ArcFitting.h"

namespace {

using namespace zevo;

constexpr int kPoints = 200000;

struct TraceSetup {
    WorkFolderGuard work;
    std::string folder = work.folder;

    TraceSetup() {
        SetAllParamDefaults();
        std::vector<TVectorRecord> records;
        records.reserve(kPoints);
        double x = 0, y = 0, heading = 0;
        records.push_back(TVectorRecord{op::ContourStart, 0, 0, 0});
        for (int arc = 0; static_cast<int>(records.size()) < kPoints; ++arc) {
            const double radius = 2.0 + (arc % 7) * 3.5;
            const double turn = (arc % 2 ? -1.0 : 1.0) * std::numbers::pi * (0.3 + 0.1 * (arc % 5));
            const double step = (turn > 0 ? 1.0 : -1.0) * 2.0 * std::numbers::pi / 180.0;
            const int steps = static_cast<int>(std::fabs(turn / step));
            // The centre lies to the left of the heading for a left turn, else to the right.
            const double side = turn > 0 ? 1.0 : -1.0;
            const double cx = x - side * radius * std::sin(heading), cy = y + side * radius * std::cos(heading);
            double a = std::atan2(y - cy, x - cx);
            for (int i = 0; i < steps && static_cast<int>(records.size()) < kPoints; ++i) {
                a += step;
                x = cx + radius * std::cos(a);
                y = cy + radius * std::sin(a);
                records.push_back(TVectorRecord{op::Point, static_cast<float>(x), static_cast<float>(y), 0});
            }
            heading += steps * step;
            if (arc % 11 == 10) heading += std::numbers::pi / 2;  // a corner now and then
        }
        TVectorArray array;
        array.Records = records.data();
        array.Count = static_cast<int32_t>(records.size());
        array.Capacity = array.Count;
        int32_t written = 0;
        SaveVectorArray(folder + "TRACE.TMP", array, written);
    }
};

void BM_FitArcs(benchmark::State& state) {
    static TraceSetup setup;
    size_t records = 0;
    for (auto _ : state) {
        FitArcsToPolylines(setup.folder + "TRACE.TMP", setup.folder + "FITTED.TMP", -1, 10000.0f, 0.01f,
                           static_cast<float>(2 * std::numbers::pi));
        if (CalcErrorCode != 0) state.SkipWithError("the fitting stopped");
        records = std::filesystem::file_size(setup.folder + "FITTED.TMP") / sizeof(TVectorRecord);
    }
    state.counters["points"] = kPoints;
    state.counters["records out"] = static_cast<double>(records);
    state.counters["points/s"] = benchmark::Counter(kPoints, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_FitArcs)->Name("FitArcs")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
