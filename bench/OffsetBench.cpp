// The contour offset on a large drawing: 5,000 contours with 300,000 points in all,
// offset outward with rounded corners by the engine (OffsetContours, then the result
// cut at the radius and chained by OffsetAndConnect) and by Clipper on the same input.
//
//   bench_OffsetBench --benchmark_counters_tabular=true
//
// With ZEVO_OFFSET_BENCH_KEEP naming a folder, the engine's work files and its result
// are copied there after the run, so that two builds' outputs can be compared byte for
// byte (cmp).
#include <benchmark/benchmark.h>
#include <clipper.hpp>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ProgramState.h"
#include "core/RecordFiles.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "toolpath/OffsetEngine.h"
#include "toolpath/OffsetResult.h"
#include "BenchWorkFolder.h"

namespace {

using namespace zevo;

constexpr int kContours = 5000;
constexpr int kPointsEach = 60;  // 300,000 points in all
constexpr double kRadius = 0.5;
constexpr double kRoundAngle = 10.0 * M_PI / 180.0;

struct P {
    double x, y;
};

// Wavy rings (every third one with a star-shaped hole) on a square lattice, each of
// kPointsEach points: convex and concave corners, holes, neighbours close enough that
// their offsets meet.
std::vector<std::vector<P>> Drawing() {
    std::vector<std::vector<P>> contours;
    const int perRow = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(kContours))));
    for (int k = 0; contours.size() < static_cast<size_t>(kContours); ++k) {
        const double cx = (k % perRow) * 11.0, cy = (k / perRow) * 11.0;
        const bool hole = k % 3 == 2;
        std::vector<P> c;
        for (int i = 0; i < kPointsEach; ++i) {
            double a = 2 * M_PI * i / kPointsEach;
            double r = hole ? 2.0 + 0.6 * ((i % 2) ? 1 : 0) : 4.6 + 0.4 * std::sin(5 * a + k);
            if (hole) a = -a;  // holes run clockwise
            c.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
        }
        contours.push_back(c);
    }
    return contours;
}

void WriteDrawing(const std::string& name, const std::vector<std::vector<P>>& contours) {
    RecordWriter out(sizeof(TVectorRecord), 5000);
    out.Create(name);
    for (const auto& c : contours) {
        for (size_t i = 0; i <= c.size(); ++i) {
            const P& p = c[i % c.size()];
            const TVectorRecord r{static_cast<uint8_t>(i == 0 ? op::ContourStart : op::Point), static_cast<float>(p.x),
                                  static_cast<float>(p.y), 0.0f};
            out.Put(&r);
        }
    }
    out.Close();
}

// Copies the work files of the last run into the folder ZEVO_OFFSET_BENCH_KEEP names.
void KeepOutput(const std::string& folder) {
    const char* keep = std::getenv("ZEVO_OFFSET_BENCH_KEEP");
    if (!keep || !*keep) return;
    std::error_code ignored;
    std::filesystem::create_directories(keep, ignored);
    for (const char* name : {kOffsetPreparedFile, kOffsetPointFile, kOffsetIndexFile, kScratchFile, "VekAR8.TMP"})
        std::filesystem::copy_file(folder + name, std::filesystem::path(keep) / name,
                                   std::filesystem::copy_options::overwrite_existing, ignored);
}

void BM_EngineOffset(benchmark::State& state) {
    WorkFolderGuard work;
    const auto drawing = Drawing();
    WriteDrawing(work.folder + "VekAR1.TMP", drawing);
    const float to = OffsetToleranceNoExtents(static_cast<float>(kRadius));
    int32_t records = 0;
    for (auto _ : state) {
        CalcErrorCode = -2;
        OffsetContours(work.folder + "VekAR1.TMP", 1, to, static_cast<float>(kRoundAngle), static_cast<float>(M_PI));
        CalcErrorCode = 0;
        OffsetAndConnect("", work.folder + "VekAR8.TMP", 1, to, static_cast<float>(kRadius), 0, 0x8000);
        if (CalcErrorCode != 0) state.SkipWithError("the offset failed");
        std::vector<TVectorRecord> result;
        ReadWholeFile(work.folder + "VekAR8.TMP", result);
        records = static_cast<int32_t>(result.size());
    }
    KeepOutput(work.folder);
    state.counters["points"] = kContours * kPointsEach;
    state.counters["points/s"] = benchmark::Counter(static_cast<double>(kContours) * kPointsEach, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["result"] = records;
}

void BM_ClipperOffset(benchmark::State& state) {
    const auto drawing = Drawing();
    constexpr double scale = 1e6;
    size_t points = 0;
    for (auto _ : state) {
        ClipperLib::Paths paths;
        for (const auto& c : drawing) {
            ClipperLib::Path p;
            for (const P& q : c) p.push_back({static_cast<ClipperLib::cInt>(std::llround(q.x * scale)),
                                               static_cast<ClipperLib::cInt>(std::llround(q.y * scale))});
            paths.push_back(std::move(p));
        }
        // The same rounding as the engine: arcs of 10-degree steps at the radius.
        ClipperLib::ClipperOffset co(2.0, kRadius * scale * (1 - std::cos(kRoundAngle / 2)));
        co.AddPaths(paths, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
        ClipperLib::Paths solution;
        co.Execute(solution, kRadius * scale);
        points = 0;
        for (const auto& s : solution) points += s.size();
    }
    state.counters["points"] = kContours * kPointsEach;
    state.counters["points/s"] = benchmark::Counter(static_cast<double>(kContours) * kPointsEach, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["result"] = static_cast<double>(points);
}

BENCHMARK(BM_EngineOffset)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ClipperOffset)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
