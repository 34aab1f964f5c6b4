// Hatching a 1000 x 1000 mm plate holding 2,000 contours (1,600 wavy rings of 60 points, 400
// of them with a star-shaped hole) at 0.1 mm spacing: 10,000 scan lines. The engine writes
// separate lines and linked zig-zag paths; Clipper clips the same scan lines as open paths
// against the same contours (even-odd) in memory.
//
//   bench_HatchBench --benchmark_counters_tabular=true
//
// With ZEVO_HATCH_BENCH_KEEP naming a folder, each engine row's lines are copied there
// (LINES<link>.H2R) after the run, so that two builds' outputs can be compared byte for byte.
#include <benchmark/benchmark.h>
#include <clipper.hpp>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/ErrorNumbers.h"
#include "core/ProgramState.h"
#include "core/RecordFiles.h"
#include "core/VectorRecords.h"
#include "toolpath/HatchEngine.h"
#include "BenchWorkFolder.h"

namespace {

using namespace zevo;

constexpr int kCellsPerRow = 40;  // 1,600 cells of 25 mm
constexpr int kPointsEach = 60;
constexpr double kPlate = 1000;
constexpr double kSpacing = 0.1;
// Used by the engine rows alone; the Clipper row has no such allowance, so its pieces run right up
// to the contours.
constexpr double kEndDistance = 0.05;

// Plate coordinates in millimetres, held as double until WritePlate narrows them to float or the
// Clipper row scales them to integers.
struct P {
    double x, y;
};

// Both peers get their contours from here, and nothing is random, so each call returns the same
// plate.
std::vector<std::vector<P>> Plate() {
    std::vector<std::vector<P>> contours;
    const double cell = kPlate / kCellsPerRow;
    for (int k = 0; k < kCellsPerRow * kCellsPerRow; ++k) {
        const double cx = (k % kCellsPerRow + 0.5) * cell, cy = (k / kCellsPerRow + 0.5) * cell;
        std::vector<P> ring;
        for (int i = 0; i < kPointsEach; ++i) {
            const double a = 2 * M_PI * i / kPointsEach;
            // The radius stays between 8.5 and 11.5 mm, less than half the 25 mm cell, so
            // neighbouring rings never touch. Adding k shifts the wave, so the rings differ from
            // cell to cell.
            const double r = 10 + 1.5 * std::sin(5 * a + k);
            ring.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
        }
        contours.push_back(ring);
        if (k % 4 == 0) {
            std::vector<P> hole;
            for (int i = 0; i < 2 * 8; ++i) {
                // The negative angle runs the star against the direction of its ring. Its radii of
                // 5 and 2.5 mm stay inside the ring's smallest radius of 8.5 mm.
                const double a = -M_PI * i / 8, r = i % 2 ? 2.5 : 5;
                hole.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
            }
            contours.push_back(hole);
        }
    }
    return contours;
}

void WritePlate(const std::string& name, const std::vector<std::vector<P>>& contours) {
    RecordWriter out(sizeof(TVectorRecord2D), 5000);
    out.Create(name);
    for (const auto& c : contours) {
        // The index runs one past the end and wraps to point 0, which closes the contour in the
        // file: a ring of 60 points becomes 61 records, the first a ContourStart.
        for (size_t i = 0; i <= c.size(); ++i) {
            const P& p = c[i % c.size()];
            const TVectorRecord2D r{static_cast<uint8_t>(i == 0 ? op::ContourStart : op::Point), static_cast<float>(p.x),
                                    static_cast<float>(p.y)};
            out.Put(&r);
        }
    }
    out.Close();
}

void HatchWithEngine(benchmark::State& state, uint8_t link) {
    WorkFolderGuard work;
    const auto plate = Plate();
    // Written once before the loop, so making the input is not timed.
    WritePlate(work.folder + "PLATE.H2R", plate);
    int64_t records = 0;
    for (auto _ : state) {
        THatchParams p{};
        p.Spacing = static_cast<float>(kSpacing);
        p.EndDistance = static_cast<float>(kEndDistance);
        p.BoxFromData = 1;
        p.LinkLines = link;
        uint8_t error = 0;
        HatchContourFile(work.folder + "PLATE.H2R", work.folder + "LINES.H2R", -1, p, error);
        if (error != kHatchOk) state.SkipWithError("the hatch failed");
        std::vector<TVectorRecord2D> out;
        // Reading the lines back is part of the timed run, so that the engine, like Clipper, ends
        // with its result in memory.
        ReadWholeFile(work.folder + "LINES.H2R", out);
        records = static_cast<int64_t>(out.size());
    }
    // Copied after the timed loop. Overwriting is needed because copy_file would otherwise throw
    // when an earlier run left a file of that name.
    if (const char* keep = std::getenv("ZEVO_HATCH_BENCH_KEEP"))
        std::filesystem::copy_file(work.folder + "LINES.H2R", std::string(keep) + "/LINES" + std::to_string(link) + ".H2R",
                                   std::filesystem::copy_options::overwrite_existing);
    state.counters["contours"] = static_cast<double>(plate.size());
    state.counters["records"] = static_cast<double>(records);
    state.counters["lines/s"] = benchmark::Counter(kPlate / kSpacing, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_EngineLines(benchmark::State& state) { HatchWithEngine(state, 0); }
void BM_EngineLinked(benchmark::State& state) { HatchWithEngine(state, 1); }

void BM_ClipperOpenPaths(benchmark::State& state) {
    const auto plate = Plate();
    // A millionth of a millimetre per unit. The largest coordinate, 1001 mm, becomes
    // 1,001,000,000, just below the 1,073,741,823 up to which Clipper manages without its slower
    // 128-bit products.
    constexpr double scale = 1e6;
    auto toInt = [](double v) { return static_cast<ClipperLib::cInt>(std::llround(v * scale)); };
    size_t pieces = 0;
    for (auto _ : state) {
        ClipperLib::Paths contours;
        for (const auto& c : plate) {
            ClipperLib::Path path;
            for (const P& q : c) path.push_back({toInt(q.x), toInt(q.y)});
            contours.push_back(std::move(path));
        }
        ClipperLib::Paths lines;
        // Starts at 999.9875 and ends at 0.0875, which gives 10,000 lines. Each reaches 1 mm past
        // the plate on both sides, so its ends lie outside every contour.
        for (double y = kPlate - kSpacing / 8; y > 0; y -= kSpacing)
            lines.push_back({{toInt(-1), toInt(y)}, {toInt(kPlate + 1), toInt(y)}});
        ClipperLib::Clipper clipper;
        clipper.AddPaths(lines, ClipperLib::ptSubject, false);
        clipper.AddPaths(contours, ClipperLib::ptClip, true);
        // Clipper returns clipped open paths only through a PolyTree; Execute with plain Paths
        // throws when the subject is open.
        ClipperLib::PolyTree tree;
        clipper.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
        ClipperLib::Paths open;
        ClipperLib::OpenPathsFromPolyTree(tree, open);
        pieces = open.size();
    }
    state.counters["contours"] = static_cast<double>(plate.size());
    // Each piece counts as two records, its start and its end.
    state.counters["records"] = static_cast<double>(2 * pieces);
    state.counters["lines/s"] = benchmark::Counter(kPlate / kSpacing, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_EngineLines)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EngineLinked)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ClipperOpenPaths)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
