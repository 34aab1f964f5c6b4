// Hatching a drawing of 20,000 contours: 10,000 letters on a 100 x 100 grid of 6 mm cells,
// each an outline with an island (an "O" of 24 points around a hole of 12, an "A" of 9
// points around a triangle, a "D" of 16 points around a hole of 10), at 0.2 mm spacing.
// The zoned front end hatches letter by letter; the one-pass run hatches the whole file.
//
//   bench_ZonedHatchBench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/ErrorNumbers.h"
#include "core/ProgramState.h"
#include "core/RecordFiles.h"
#include "core/VectorRecords.h"
#include "toolpath/HatchEngine.h"
#include "toolpath/ZonedHatching.h"
#include "BenchWorkFolder.h"

namespace {

using namespace zevo;

constexpr int kLettersPerRow = 100;
// Letters reach at most 5 mm from their cell's corner, so at least 1 mm stays free between
// neighbours. A smaller cell could make contours of different letters meet.
constexpr double kCell = 6.0;
constexpr double kSpacing = 0.2;

// Coordinates stay in double while the letters are built and are narrowed to float only when
// WriteDrawing makes the records.
struct P {
    double x, y;
};
using Contour = std::vector<P>;

// Point i lies at i/n of a full turn, starting at (cx + rx, cy). With n = 12, i = 3 gives (cx, cy
// + ry) when ccw is true and (cx, cy - ry) when it is false. The start point is not repeated at
// the end.
Contour Ellipse(double cx, double cy, double rx, double ry, int n, bool ccw) {
    Contour c;
    for (int i = 0; i < n; ++i) {
        const double a = (ccw ? 2 : -2) * M_PI * i / n;
        c.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
    return c;
}

// The outline and the island of letter k at (x, y), the cell's lower-left corner.
std::vector<Contour> Letter(int k, double x, double y) {
    // In each case the outline runs counter-clockwise and the island clockwise.
    switch (k % 3) {
        case 0: return {Ellipse(x + 2.5, y + 2.5, 2.0, 2.4, 24, true), Ellipse(x + 2.5, y + 2.5, 1.2, 1.6, 12, false)};
        case 1:
            return {{{x, y}, {x + 1, y}, {x + 1.4, y + 1.2}, {x + 3.6, y + 1.2}, {x + 4, y}, {x + 5, y},
                     {x + 3, y + 5}, {x + 2, y + 5}, {x + 0.2, y + 0.5}},
                    {{x + 1.8, y + 2}, {x + 2.5, y + 3.8}, {x + 3.2, y + 2}}};
        default: {
            Contour outer = {{x, y}, {x + 2.5, y}};
            const Contour arc = Ellipse(x + 2.5, y + 2.5, 2.5, 2.5, 28, true);
            // Of the 28 arc points, index 21 is at 270 degrees, the point (x + 2.5, y) that outer
            // already holds, so the right half starts at 22 and passes through 0 up to index 7 at
            // 90 degrees.
            for (int i = 22; i < 28; ++i) outer.push_back(arc[static_cast<size_t>(i)]);
            for (int i = 0; i <= 7; ++i) outer.push_back(arc[static_cast<size_t>(i)]);
            outer.push_back({x + 2.5, y + 5});
            outer.push_back({x, y + 5});
            return {outer, {{x + 1, y + 1}, {x + 1, y + 4}, {x + 2.4, y + 4}, {x + 3.8, y + 2.5}, {x + 2.4, y + 1}}};
        }
    }
}

// Letters fill the grid row by row: k = 250 falls in column 50 of row 2, at (300, 12), and 250 % 3
// = 1 makes it an "A".
std::vector<Contour> Drawing() {
    std::vector<Contour> contours;
    for (int k = 0; k < kLettersPerRow * kLettersPerRow; ++k)
        for (Contour& c : Letter(k, (k % kLettersPerRow) * kCell, (k / kLettersPerRow) * kCell))
            contours.push_back(std::move(c));
    return contours;
}

void WriteDrawing(const std::string& name, const std::vector<Contour>& contours) {
    RecordWriter out(sizeof(TVectorRecord2D), 5000);
    out.Create(name);
    for (const Contour& c : contours)
        for (size_t i = 0; i <= c.size(); ++i) {
            // The index wraps at i == c.size(), which writes the first point again to close the
            // contour, so a triangle takes four records. An empty contour would make this a
            // division by zero.
            const P& p = c[i % c.size()];
            const TVectorRecord2D r{static_cast<uint8_t>(i == 0 ? op::ContourStart : op::Point),
                                    static_cast<float>(p.x), static_cast<float>(p.y)};
            out.Put(&r);
        }
    out.Close();
}

THatchParams Params() {
    THatchParams p{};
    p.Spacing = static_cast<float>(kSpacing);
    p.EndDistance = static_cast<float>(kSpacing / 2);
    p.BoxFromData = 1;
    return p;
}

void Hatch(benchmark::State& state, bool zoned) {
    WorkFolderGuard work;
    const auto drawing = Drawing();
    int64_t records = 0;
    for (auto _ : state) {
        // The input is rewritten before each pass with the clock stopped. Reading the lines back
        // further down is timed, equally for both variants.
        state.PauseTiming();
        WriteDrawing(work.folder + "LETTERS.H2R", drawing);
        state.ResumeTiming();
        THatchParams p = Params();
        uint8_t error = 0;
        if (zoned)
            HatchContourFileZoned(work.folder + "LETTERS.H2R", work.folder + "LINES.H2R", -1, p, kZonedOutlines, error);
        else
            HatchContourFile(work.folder + "LETTERS.H2R", work.folder + "LINES.H2R", -1, p, error);
        if (error != kHatchOk) state.SkipWithError("the hatch failed");
        std::vector<TVectorRecord2D> out;
        ReadWholeFile(work.folder + "LINES.H2R", out);
        records = static_cast<int64_t>(out.size());
    }
    state.counters["contours"] = static_cast<double>(drawing.size());
    state.counters["records"] = static_cast<double>(records);
    // The library multiplies this by the passes and divides by the time: three passes of 20,000
    // contours in 1.5 s give 40,000 per second.
    state.counters["contours/s"] =
        benchmark::Counter(static_cast<double>(drawing.size()), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Zoned(benchmark::State& state) { Hatch(state, true); }
void BM_OnePass(benchmark::State& state) { Hatch(state, false); }

// Both rows run a fixed three passes, so the library does not pick a different count for each.
BENCHMARK(BM_Zoned)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OnePass)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
