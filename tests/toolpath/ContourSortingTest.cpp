/*
 * Checks the routines that reorder contours, first the searches in memory and then the sorts that
 * rewrite a file in place. The in-memory part turns records into a Table through TableOf and
 * compares travel orders and nesting parents with slow full scans, with hand-worked orders and
 * with Shapely. The file part writes L.TMP, runs a sort, and compares the result by bytes, by
 * contour runs or by points, depending on what that sort may change. Failures are read from the
 * shared CalcErrorCode. The plain scans define the tie rules, so they and the indexed searches
 * must change together.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ContourTable.h"
#include "core/ErrorNumbers.h"
#include "core/MainWindow.h"
#include "core/VectorRecords.h"
#include "platform/Script.h"
#include "support/ContourFiles.h"
#include "support/ExternalTool.h"
#include "support/ShapelyScripts.h"
#include "support/TestSupport.h"
#include "toolpath/ContourSorting.h"
#include "toolpath/StartGrid.h"

namespace zevo {
namespace {

using test::Contour;
using test::ContourRecords;
using test::ReadRecords;
using test::WriteRecords;
using ContourSortingTest = test::ProgramFolderTest;

// Serves as the best key before anything is found, and as a scanline limit that leaves no crossing
// out.
constexpr double kInf = std::numeric_limits<double>::infinity();

// A drawing with its contour entries copied out of the contour table, so it stays usable after
// that table is freed. FirstRecord and LastRecord of an entry are indexes into records, so the two
// vectors belong together and records must not be reordered.
struct Table {
    std::vector<TVectorRecord> records;
    std::vector<TContourEntry> entries;
    TWorldRect bounds;
};

Table TableOf(std::vector<TVectorRecord> records) {
    // The records move into the result before their address is taken; the table is then built over
    // the vector that is returned.
    Table t{std::move(records), {}, {}};
    TVectorArray arr{t.records.data(), static_cast<int32_t>(t.records.size()), static_cast<int32_t>(t.records.size())};
    TContourTable table;
    InitContourTable(table);
    int32_t count = -1;
    BuildContourTable(arr, count, table, 0.0f);
    // count holds the index of the last entry and stays at -1 when there is none, so the loop
    // includes count and is skipped for an empty table.
    for (int32_t i = 0; i <= count; ++i) {
        LoadContourEntry(table, i);
        t.entries.push_back(table.Current);
    }
    t.bounds = table.Bounds;
    FreeContourTable(table);
    return t;
}

// Starts at the lower left corner and leaves the closing side to ContourRecords, so (x, y) is the
// start that the orders see.
Contour Square(double x, double y, double side) { return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}}; }

// An open stroke of two segments starting at (x, y).
std::vector<TVectorRecord> Stroke(float x, float y) {
    return {{op::ContourStart, x, y, 0}, {op::Point, x + 1, y, 0}, {op::Point, x + 1, y + 1, 0}};
}

std::vector<TVectorRecord> Cat(std::vector<std::vector<TVectorRecord>> parts) {
    std::vector<TVectorRecord> r;
    for (const auto& p : parts) r.insert(r.end(), p.begin(), p.end());
    return r;
}

// A tool head as the path files carry it ahead of their first contour.
const std::vector<TVectorRecord> kToolHead = {
    {op::ExtentsMin, 0, 0, 0}, {op::ExtentsMax, 50, 50, 0}, {op::HeaderThird, 3, 1, 0}, {op::PenChange, 0, 0, 2}};

// The raw bytes of the records, for comparisons in which no field may differ. An empty vector may
// have a null data pointer, which memcpy must not be given.
std::vector<uint8_t> Bytes(const std::vector<TVectorRecord>& r) {
    std::vector<uint8_t> b(r.size() * sizeof(TVectorRecord));
    if (!r.empty()) std::memcpy(b.data(), r.data(), b.size());
    return b;
}

// The record runs of the contours of a file (head records as one run), sorted: what a
// reordering must keep.
std::vector<std::vector<uint8_t>> SortedRuns(const std::vector<TVectorRecord>& r) {
    // Run 0 exists from the outset and collects whatever precedes the first contour start; it
    // stays empty in a file without a head.
    std::vector<std::vector<uint8_t>> runs(1);
    for (const TVectorRecord& x : r) {
        // A start opens a new run, and records that follow a contour, such as a pen change, stay
        // in that contour's run.
        if (x.Op == op::ContourStart) runs.emplace_back();
        const auto* p = reinterpret_cast<const uint8_t*>(&x);
        runs.back().insert(runs.back().end(), p, p + sizeof x);
    }
    // The head run is left out of the sorting, so a head that moved behind a contour shows up as a
    // difference.
    std::sort(runs.begin() + 1, runs.end());
    return runs;
}

// The points of a file, sorted: what the nesting sort keeps whatever starts it joins.
std::vector<std::pair<float, float>> SortedPoints(const std::vector<TVectorRecord>& r) {
    // Starts and points count alike here, so a start that was turned into a point by joining
    // compares equal, while a lost, doubled or moved point does not.
    std::vector<std::pair<float, float>> p;
    for (const TVectorRecord& x : r)
        if (x.Op == op::ContourStart || x.Op == op::Point) p.emplace_back(float(x.X), float(x.Y));
    std::sort(p.begin(), p.end());
    return p;
}

// ---- Plain scans, as references for the indexed searches --------------------------------

// Repeated selection over the untaken contours: the smallest key strictly below the best so
// far (which starts at infinity), so equal keys go to the lower number.
template <class Key>
std::vector<int32_t> PlainSelection(size_t n, Key key) {
    // Returns the contours in the order they are picked. One full pass is made for each pick, so
    // the work grows with the square of n.
    std::vector<int32_t> order;
    std::vector<bool> taken(n, false);
    for (;;) {
        int32_t best = -1;
        double bestKey = kInf;
        for (size_t i = 0; i < n; ++i) {
            if (taken[i]) continue;
            const double k = key(static_cast<int32_t>(i));
            // A key that is not a number fails this comparison in every pass, so its contour is
            // never picked and the returned order is shorter than n. Callers can tell an
            // incomplete order by its size.
            if (k < bestKey) {
                best = static_cast<int32_t>(i);
                bestKey = k;
            }
        }
        if (best < 0) return order;
        taken[static_cast<size_t>(best)] = true;
        order.push_back(best);
    }
}

double Dist(double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    return std::sqrt(dx * dx + dy * dy);
}

// Recomputes each travel order by full scans. The distance orders measure from the corner (X1, Y2)
// of the bounds: squares at (4, 8), (0, 10) and (3, 7) of side 1 give the corner (0, 11), with
// distances 5, 1 and 5.
std::vector<int32_t> PlainTravelOrder(const Table& t, TTravelOrder kind) {
    const auto& e = t.entries;
    const TWorldRect& b = t.bounds;
    switch (kind) {
    case TTravelOrder::RisingY:
        return PlainSelection(e.size(), [&](int32_t i) { return double(e[i].StartY); });
    case TTravelOrder::RisingX:
        return PlainSelection(e.size(), [&](int32_t i) { return double(e[i].StartX); });
    case TTravelOrder::CornerDistance:
        return PlainSelection(e.size(), [&](int32_t i) { return Dist(b.X1, b.Y2, e[i].StartX, e[i].StartY); });
    case TTravelOrder::NearestNeighbour: {
        std::vector<int32_t> order;
        std::vector<bool> taken(e.size(), false);
        // The walk begins at the corner and then continues from the end of the contour just taken,
        // so an open contour moves the position from its start to its end while a closed one
        // leaves it at its start.
        float x = b.X1, y = b.Y2;
        for (;;) {
            int32_t best = -1;
            double bestKey = kInf;
            for (size_t i = 0; i < e.size(); ++i) {
                const double k = StartDistance(e[i], x, y);
                if (!taken[i] && k < bestKey) {
                    best = static_cast<int32_t>(i);
                    bestKey = k;
                }
            }
            if (best < 0) return order;
            taken[static_cast<size_t>(best)] = true;
            order.push_back(best);
            x = e[static_cast<size_t>(best)].EndX;
            y = e[static_cast<size_t>(best)].EndY;
        }
    }
    case TTravelOrder::GridSweep: {
        std::vector<int32_t> order;
        std::vector<bool> taken(e.size(), false);
        // A cell is a twentieth of the drawing wide and high but never below 2: a width of 100
        // gives 5, a width of 9 gives 2. The lower bound also keeps the step above zero when all
        // points share one coordinate.
        const double w = std::max(2.0, (double(b.X2) - b.X1) / 20), h = std::max(2.0, (double(b.Y2) - b.Y1) / 20);
        // Rows go from the top down and cells within a row from left to right. A cell is emptied,
        // nearest start to its upper left corner first, before the sweep moves on.
        for (double cy = b.Y2; cy >= b.Y1; cy -= h)
            for (double cx = b.X1; cx <= b.X2; cx += w)
                for (;;) {
                    int32_t best = -1;
                    double bestKey = kInf;
                    for (size_t i = 0; i < e.size(); ++i) {
                        // There is no left or upper limit, so a start counts once the sweep has
                        // reached its column and row. In bounds from 0 to 9 with cells of 2, a
                        // start at (8, 8) is first accepted at cx 6 in the top row, where 6 + 2
                        // reaches 8 and 9 - 2 lies below it.
                        if (taken[i] || !(e[i].StartX <= cx + w && e[i].StartY >= cy - h)) continue;
                        const double k = Dist(cx, cy, e[i].StartX, e[i].StartY);
                        if (k < bestKey) {
                            best = static_cast<int32_t>(i);
                            bestKey = k;
                        }
                    }
                    if (best < 0) break;
                    taken[static_cast<size_t>(best)] = true;
                    order.push_back(best);
                }
        return order;
    }
    }
    return {};
}

// Finds for each contour the contour directly around it, or -1, by testing one point against all
// others. An odd number of crossings to the left of the point means it lies inside, and among the
// enclosing contours the one with the nearest crossing wins.
std::vector<int32_t> PlainParents(const Table& t) {
    const auto& e = t.entries;
    const int32_t n = static_cast<int32_t>(t.records.size());
    std::vector<int32_t> parents(e.size(), -1);
    for (size_t i = 0; i < e.size(); ++i) {
        const double y = e[i].MiddleY;
        // The test point lies 0.0005 left of the contour's leftmost crossing, just outside the
        // contour itself. Without any crossing it is infinite, and then no gap can be below best,
        // so the contour keeps -1.
        const double testX = ScanlineCrossings(t.records.data(), n, e[i], y, kInf).SmallestX - 0.0005;
        double best = kInf;
        for (size_t j = 0; j < e.size(); ++j) {
            if (j == i) continue;
            const TScanlineCrossings s = ScanlineCrossings(t.records.data(), n, e[j], y, testX);
            // For squares of side 30 at 0, 20 at 5 and 10 at 10, the innermost has its test point
            // at x 9.9995. The gap is 4.9995 to the middle square and 9.9995 to the outer one, so
            // the middle square is the parent.
            if (s.CountBelow % 2 == 1 && testX - s.LargestBelow < best) {
                best = testX - s.LargestBelow;
                parents[i] = static_cast<int32_t>(j);
            }
        }
    }
    return parents;
}

// Random drawings: squares, triangles and star-like polygons (some self-intersecting) on a
// coarse lattice, so that starts, keys and heights repeat; offset so that coordinates pass
// 10,000.
std::vector<TVectorRecord> RandomDrawing(uint32_t seed, int count, double offset) {
    // The generator is seeded by the caller, so a failing drawing can be rebuilt from the seed in
    // the message. Adding or reordering draws from it changes the drawings that follow.
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> cell(0, 30), size(1, 12), kind(0, 2), corners(3, 7);
    std::vector<Contour> contours;
    for (int k = 0; k < count; ++k) {
        const double x = offset + cell(rng) * 2.5, y = offset + cell(rng) * 2.5, s = size(rng) * 1.5;
        switch (kind(rng)) {
        case 0:
            contours.push_back(Square(x, y, s));
            break;
        case 1:
            contours.push_back({{x, y}, {x + s, y}, {x + s / 2, y + s}});
            break;
        default: {
            Contour c;
            const int m = corners(rng);
            for (int v = 0; v < m; ++v) {
                // With m 5 the corners come in the order 0, 2, 4, 1, 3, a five-pointed star. An
                // even m closes early and repeats: m 4 runs back and forth between two points, and
                // m 6 goes round a triangle twice.
                const double a = 2 * M_PI * v * 2 / m;  // every second corner: stars cross themselves
                c.push_back({x + s * std::cos(a), y + s * std::sin(a)});
            }
            contours.push_back(c);
        }
        }
    }
    return ContourRecords(contours);
}

// ---- Selections ------------------------------------------------------------------------------

TEST_F(ContourSortingTest, EqualKeysKeepFileOrderInEveryCandidateOrder) {
    struct Case {
        const char* name;
        TTravelOrder kind;
        std::vector<Contour> contours;
        std::vector<int32_t> expected;
    };
    const std::vector<Case> cases = {
        {"rising Y, two starts at y 1", TTravelOrder::RisingY, {Square(3, 1, 1), Square(1, 2, 1), Square(2, 1, 1)}, {0, 2, 1}},
        {"rising X, two starts at x 1", TTravelOrder::RisingX, {Square(1, 5, 1), Square(0, 3, 1), Square(1, 2, 1)}, {1, 0, 2}},
        // (4, 8) and (3, 7) lie 5 from the corner (0, 11).
        {"corner distance, two starts 5 away", TTravelOrder::CornerDistance,
         {Square(4, 8, 1), Square(0, 10, 1), Square(3, 7, 1)}, {1, 0, 2}},
        {"nearest neighbour, same start twice", TTravelOrder::NearestNeighbour,
         {Square(5, 5, 1), Square(0, 0, 1), Square(5, 5, 1)}, {0, 2, 1}},
        {"grid sweep, same start twice", TTravelOrder::GridSweep, {Square(8, 8, 1), Square(0, 0, 1), Square(8, 8, 1)}, {0, 2, 1}},
    };
    // Both searches are held to orders worked out by hand, so the plain scans are themselves
    // checked before the random drawings rely on them. In the nearest neighbour case contour 0 is
    // about 5.1 from the corner (0, 6) and contour 1 is 6 away; contour 2 then follows at distance
    // 0.
    for (const Case& c : cases) {
        const Table t = TableOf(ContourRecords(c.contours));
        EXPECT_EQ(TravelOrder(t.entries, t.bounds, c.kind, {}), c.expected) << c.name;
        EXPECT_EQ(PlainTravelOrder(t, c.kind), c.expected) << c.name;
    }
}

TEST_F(ContourSortingTest, IndexedOrdersEqualPlainScansOnRandomDrawings) {
    struct Case {
        uint32_t seed;
        int count;
        double offset;
        bool frame;  // a frame round the drawing, taller than any band of the index
    };
    for (const Case& c : std::vector<Case>{{1, 60, 0, false}, {2, 300, -40, true}, {3, 400, 12000, false},
                                           {4, 250, 9990, true}}) {
        // The frame runs from offset - 20 to offset + 110 both ways and so surrounds all shapes,
        // which reach from -18 to 93 around the offset at most. It is also the fallback parent of
        // shapes that nothing else encloses.
        const std::vector<TVectorRecord> frame =
            c.frame ? ContourRecords({Square(c.offset - 20, c.offset - 20, 130)}) : std::vector<TVectorRecord>{};
        const Table t = TableOf(Cat({RandomDrawing(c.seed, c.count, c.offset), frame}));
        // The orders are reached by number, so the enumerators of TTravelOrder have to cover 0 to
        // 4; a sixth order would need a higher limit here and a case in PlainTravelOrder.
        for (int k = 0; k < 5; ++k) {
            const auto kind = static_cast<TTravelOrder>(k);
            const std::vector<int32_t> order = TravelOrder(t.entries, t.bounds, kind, {});
            EXPECT_EQ(order, PlainTravelOrder(t, kind)) << "seed " << c.seed << " order " << k;
            // Two orders that both lost a contour could still be equal, so completeness is checked
            // separately.
            EXPECT_EQ(order.size(), t.entries.size()) << "seed " << c.seed << " order " << k;
        }
        EXPECT_EQ(NestingParents(t.records.data(), int32_t(t.records.size()), t.entries, {}), PlainParents(t))
            << "seed " << c.seed;
    }
}

TEST_F(ContourSortingTest, ScanlineThroughAVertexIsRaisedBeforeCounting) {
    // A diamond whose left and right corners lie at y 5: the line at 5 touches both corners
    // and is raised to 5.00002, where it crosses the two upper edges just inside them.
    const Table t = TableOf(ContourRecords({{{0, 5}, {5, 0}, {10, 5}, {5, 10}}}));
    const TScanlineCrossings s = ScanlineCrossings(t.records.data(), int32_t(t.records.size()), t.entries[0], 5.0, 5.0);
    EXPECT_NEAR(s.SmallestX, 0.00002, 1e-9);
    // The other crossing, at about x 9.99998, lies beyond the limit of 5 and is not counted.
    EXPECT_EQ(s.CountBelow, 1);
    EXPECT_NEAR(s.LargestBelow, 0.00002, 1e-9);
    // Outside the height range: no crossing at all.
    const TScanlineCrossings none = ScanlineCrossings(t.records.data(), int32_t(t.records.size()), t.entries[0], 11, kInf);
    EXPECT_EQ(none.SmallestX, kInf);
    EXPECT_EQ(none.CountBelow, 0);
}

// Shapely's view of nesting: the parent of a contour is the smallest contour that contains it.
constexpr const char* kParentScript = R"PY(
from shapely.geometry import Polygon
for path in open(sys.argv[1]).read().split():
    polys = [Polygon(c) for c in contours(path)]
    parents = []
    for i, p in enumerate(polys):
        holders = [(q.area, j) for j, q in enumerate(polys) if j != i and q.contains(p)]
        parents.append(str(min(holders)[1]) if holders else '-1')
    print(' '.join(parents))
)PY";

// Uses an independent geometry library as the judge. In the U drawing, the square in the notch has
// its test point at x 11.9995, with the U crossed at 0 and 10: an even count, so it is outside.
// The square in the arm tests at 1.9995 with one crossing at 0, so the U is its parent.
TEST_F(ContourSortingTest, NestingParentsMatchShapelyContains) {
    const std::vector<std::vector<Contour>> drawings = {
        {Square(0, 0, 30), Square(5, 5, 20), Square(10, 10, 10)},
        {Square(10, 10, 10), Square(0, 0, 30), Square(40, 0, 5), Square(5, 5, 20)},
        // A ring with two islands, one island holding a hole of its own.
        {Square(0, 0, 100), Square(10, 10, 30), Square(60, 10, 30), Square(15, 15, 5), Square(70, 20, 10)},
        // A U whose notch holds a square that the U does not enclose, and one in its arm.
        {{{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}}, Square(12, 15, 5),
         Square(2, 12, 5)},
        // Triangles and a diamond with corners on the middle lines of others.
        {{{0, 0}, {40, 0}, {20, 40}}, {{15, 5}, {25, 5}, {20, 15}}, {{20, 20}, {25, 25}, {20, 30}, {15, 25}}},
    };
    // One manifest line names one drawing, and the script answers with one line in the same order,
    // so the results are matched by position.
    std::string manifest;
    std::vector<std::vector<int32_t>> ours;
    for (size_t d = 0; d < drawings.size(); ++d) {
        const std::string name = Path("nest" + std::to_string(d) + ".TMP");
        test::WriteContours(name, drawings[d]);
        const Table t = TableOf(ReadRecords(name));
        ours.push_back(NestingParents(t.records.data(), int32_t(t.records.size()), t.entries, {}));
        manifest += name + "\n";
    }
    test::WriteFileText(Path("cases.txt"), manifest);
    // The script relies on the reader text put before it, which has to supply contours() and the
    // import of sys.
    test::WriteFileText(Path("check.py"), std::string(test::kPythonContourReader) + kParentScript);
    const test::ToolRun run = test::RunTool({test::SystemPython(), Path("check.py"), Path("cases.txt")});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::vector<std::string> lines;
    size_t from = 0;
    // Splits at line ends and ignores a tail without one; print closes each answer with a line
    // end.
    for (size_t nl; (nl = run.output.find('\n', from)) != std::string::npos; from = nl + 1)
        lines.push_back(run.output.substr(from, nl - from));
    ASSERT_EQ(lines.size(), drawings.size()) << run.output;
    for (size_t d = 0; d < drawings.size(); ++d) {
        std::string mine;
        // Builds the same text as the script, parent numbers with single spaces between: three
        // nested squares, outermost first, read -1 0 1.
        for (const int32_t p : ours[d]) mine += (mine.empty() ? "" : " ") + std::to_string(p);
        EXPECT_EQ(mine, lines[d]) << "drawing " << d;
    }
}

// ---- The file routines ---------------------------------------------------------------------

// The sorts of a file in place that poll Esc.
struct FileSort {
    const char* name;
    // A plain function pointer, so the lambdas in the lists must not capture anything; the file
    // name is all they get.
    void (*run)(const std::string&);
};
// The nesting sort appears twice because its last argument selects the output: 0 writes innermost
// contours first, 1 writes level by level from the outside.
const std::vector<FileSort> kStoppableSorts = {
    {"travel", [](const std::string& f) { SortContoursByTravel(f); }},
    {"inner first", [](const std::string& f) { SortContoursInnerFirst(f, "", 0); }},
    {"levels", [](const std::string& f) { SortContoursInnerFirst(f, "", 1); }},
};

TEST_F(ContourSortingTest, TravelSortShortensTravelAndKeepsHeadAndEveryContour) {
    // Squares along a row, stored in a scrambled order, behind a tool head.
    std::vector<Contour> row;
    // In this order the moves between the squares add up to 30 + 40 + 30 + 10 = 110; from left to
    // right they come to 40, since each closed square ends on its own start.
    for (int k : {3, 0, 4, 1, 2}) row.push_back(Square(k * 10.0, 0, 2));
    const std::vector<TVectorRecord> before = Cat({kToolHead, ContourRecords(row)});
    WriteRecords(Path("L.TMP"), before);
    SortContoursByTravel(Path("L.TMP"));
    EXPECT_EQ(CalcErrorCode, 0);
    const std::vector<TVectorRecord> after = ReadRecords(Path("L.TMP"));
    // Comparing sorted runs allows any order of the contours but no change inside one, and
    // requires the head to be the same and still in front.
    EXPECT_EQ(SortedRuns(after), SortedRuns(before));
    const Table t = TableOf(after);
    std::vector<float> starts;
    for (const TContourEntry& e : t.entries) starts.push_back(e.StartX);
    EXPECT_EQ(starts, (std::vector<float>{0, 10, 20, 30, 40}));
}

// The file is to be replaced only by an order that is strictly shorter. The case with equal travel
// guards this: a comparison that accepted equality would swap the two strokes.
TEST_F(ContourSortingTest, TravelSortLeavesAFileInTheShortestOrderByteIdentical) {
    struct Case {
        const char* name;
        std::vector<TVectorRecord> records;
    };
    std::vector<Contour> row;
    for (int k = 0; k < 6; ++k) row.push_back(Square(k * 10.0, 0, 2));
    // Two strokes whose other order (which every candidate takes) has the same travel, 5:
    // the file's own order stays.
    const std::vector<TVectorRecord> down = {{op::ContourStart, 5, 1, 0}, {op::Point, 5, 0.5f, 0}, {op::Point, 5, 0, 0}};
    const std::vector<TVectorRecord> up = {{op::ContourStart, 0, 0, 0}, {op::Point, 0, 0.5f, 0}, {op::Point, 0, 1, 0}};
    const std::vector<Case> cases = {
        {"row from the left", ContourRecords(row)},
        {"row behind a tool head", Cat({kToolHead, ContourRecords(row)})},
        {"equal travel either way", Cat({down, up})},
    };
    for (const Case& c : cases) {
        WriteRecords(Path("L.TMP"), c.records);
        SortContoursByTravel(Path("L.TMP"));
        EXPECT_EQ(CalcErrorCode, 0) << c.name;
        EXPECT_EQ(test::ReadFileBytes(Path("L.TMP")), Bytes(c.records)) << c.name;
    }
}

TEST_F(ContourSortingTest, TravelSortLeavesFilesItCannotOrderWhole) {
    struct Case {
        const char* name;
        std::vector<TVectorRecord> records;
        int32_t error;
    };
    const std::vector<Case> cases = {
        {"three records", {{op::ContourStart, 0, 0, 0}, {op::Point, 1, 0, 0}, {op::Point, 1, 1, 0}}, 1103},
        // A lone contour start has no entry in the table: no order could carry it.
        {"a lone start", Cat({Stroke(30, 0), {{op::ContourStart, 5, 5, 0}}, Stroke(0, 0)}), 0},
        // A start that is no number never gets a key: no candidate holds every contour.
        {"a start that is no number", Cat({Stroke(30, 0), Stroke(NAN, 0), Stroke(0, 0)}), 0},
    };
    // Error 0 with an unchanged file is the expected outcome where the sort declines to reorder;
    // only the file with too few records is reported. An order that misses a contour must not be
    // written, because that contour would be lost.
    for (const Case& c : cases) {
        WriteRecords(Path("L.TMP"), c.records);
        SortContoursByTravel(Path("L.TMP"));
        EXPECT_EQ(CalcErrorCode, c.error) << c.name;
        EXPECT_EQ(test::ReadFileBytes(Path("L.TMP")), Bytes(c.records)) << c.name;
    }
}

TEST_F(ContourSortingTest, StartsBeyondTenMetresCompete) {
    // Far from the origin every key passes 10,000 mm; the order must still improve.
    std::vector<Contour> row;
    // Stored as 20020, 20000, 20010, which costs moves of 20 + 10; the sorted row costs 10 + 10. A
    // search whose starting best key was a fixed 10,000 would find no contour here.
    for (int k : {2, 0, 1}) row.push_back(Square(20000 + k * 10.0, 15000, 2));
    WriteRecords(Path("L.TMP"), ContourRecords(row));
    SortContoursByTravel(Path("L.TMP"));
    EXPECT_EQ(CalcErrorCode, 0);
    const Table t = TableOf(ReadRecords(Path("L.TMP")));
    ASSERT_EQ(t.entries.size(), 3u);
    EXPECT_EQ(t.entries[0].StartX, 20000);
    EXPECT_EQ(t.entries[2].StartX, 20020);
}

TEST_F(ContourSortingTest, EveryRoutineKeepsALeadingToolHeadFirst) {
    const std::vector<TVectorRecord> contours =
        Cat({ContourRecords({Square(0, 0, 30), Square(50, 0, 5), Square(10, 10, 5)}), Stroke(100, 0)});
    const std::vector<TVectorRecord> before = Cat({kToolHead, contours});
    // A copy of the list, extended by the reversal, which is kept out of kStoppableSorts because
    // that list also drives the Esc test.
    std::vector<FileSort> cases = kStoppableSorts;
    cases.push_back({"reverse", [](const std::string& f) { ReverseContourOrder(f); }});
    for (const FileSort& c : cases) {
        WriteRecords(Path("L.TMP"), before);
        c.run(Path("L.TMP"));
        EXPECT_EQ(CalcErrorCode, 0) << c.name;
        const std::vector<TVectorRecord> after = ReadRecords(Path("L.TMP"));
        ASSERT_GE(after.size(), kToolHead.size()) << c.name;
        EXPECT_EQ(Bytes({after.begin(), after.begin() + kToolHead.size()}), Bytes(kToolHead)) << c.name;
        // Points are compared instead of runs because the level output turns some contour starts
        // into points.
        EXPECT_EQ(SortedPoints(after), SortedPoints(before)) << c.name;
        // Guards the test itself: a sort that did nothing would pass the checks above, so the
        // drawing is chosen to make each routine change the order.
        EXPECT_NE(Bytes(after), Bytes(before)) << c.name << ": the order was to change";
    }
}

// Compares complete files, so the order of contours, the place of the open path and the joining
// moves are all fixed. Mode 0 puts the open path in front and mode 1 puts it at the end.
TEST_F(ContourSortingTest, NestingSortWritesInnerFirstOrLevelByLevel) {
    const Contour outer = Square(0, 0, 30), middle = Square(5, 5, 20), inner = Square(10, 10, 10);
    const std::vector<TVectorRecord> open = Stroke(40, 0);
    // Stored middle, inner, outer, then an open path.
    const std::vector<TVectorRecord> source = Cat({ContourRecords({middle, inner, outer}), open});
    // Level passes join each level's contours with pen-up moves.
    std::vector<TVectorRecord> twoOuter = ContourRecords({outer, Square(40, 10, 5)});
    // A square takes five records, so index 5 is the start of the second square. Within a level
    // that start becomes a point carrying -10000, the pen-up move that keeps the level one path.
    twoOuter[5] = {op::Point, 40, 10, -10000};
    // Lies inside the innermost square and so forms a fourth level of its own.
    const Contour sliver = {{12, 12}, {14, 16}};
    struct Case {
        const char* name;
        uint8_t mode;
        std::vector<Contour> extra;
        std::vector<TVectorRecord> expected;
    };
    const std::vector<Case> cases = {
        {"mode 0: open paths, then innermost first", 0, {}, Cat({open, ContourRecords({inner, middle, outer})})},
        {"mode 1: outermost first, open paths last", 1, {}, Cat({ContourRecords({outer, middle, inner}), open})},
        {"mode 1: a level of two is one path", 1, {Square(40, 10, 5)},
         Cat({twoOuter, ContourRecords({middle, inner}), open})},
        // A level of a single sliver of 3 records (less than 4 records) ends no passes.
        {"mode 1: a level of fewer than 4 records is written", 1, {sliver},
         Cat({ContourRecords({outer, middle, inner, sliver}), open})},
    };
    for (const Case& c : cases) {
        // The extra contours are stored behind the open path, so they also show that closed
        // contours are gathered from both sides of it.
        WriteRecords(Path("L.TMP"), Cat({source, ContourRecords(c.extra)}));
        SortContoursInnerFirst(Path("L.TMP"), "", c.mode);
        EXPECT_EQ(CalcErrorCode, 0) << c.name;
        EXPECT_EQ(test::ReadFileBytes(Path("L.TMP")), Bytes(c.expected)) << c.name;
    }
}

// The outputs of the nesting sort as plain scans over the parents write them: mode 0
// from key -1, each untaken contour whose parent is the key, in table order, followed by
// its own children; mode 1 pass after pass, the untaken contours whose parent is -1.
std::vector<int32_t> PlainDepthFirst(std::vector<int32_t> parents) {
    // With middle, inner and outer stored in this order the parents are {2, 0, -1}: key -1 takes
    // 2, key 2 takes 0, key 0 takes 1. The result 2, 0, 1 read backwards is inner, middle, outer,
    // which is the file order of mode 0.
    std::vector<int32_t> out;
    std::vector<bool> taken(parents.size(), false);
    std::function<void(int32_t)> write = [&](int32_t key) {
        for (size_t i = 0; i < parents.size(); ++i) {
            if (taken[i] || parents[i] != key) continue;
            // Marked before the recursion, so no contour is written twice. Contours whose parents
            // form a loop are never reached from -1 and would be missing, so loops have to be
            // broken beforehand.
            taken[i] = true;
            out.push_back(static_cast<int32_t>(i));
            write(static_cast<int32_t>(i));
        }
    };
    write(-1);
    return out;
}

std::vector<std::vector<int32_t>> PlainLevels(std::vector<int32_t> parents) {
    // For the parents {2, 0, -1} the first level is {2}; its child 0 then becomes a root and forms
    // the second level, and contour 1 the third.
    std::vector<std::vector<int32_t>> levels;
    std::vector<bool> taken(parents.size(), false);
    for (;;) {
        std::vector<int32_t> level;
        for (size_t i = 0; i < parents.size(); ++i)
            if (!taken[i] && parents[i] == -1) {
                taken[i] = true;
                level.push_back(static_cast<int32_t>(i));
            }
        // An empty level ends the passes. Contours caught in a parent loop would never become
        // roots and would be left out.
        if (level.empty()) return levels;
        // The children of the level just taken become roots for the next pass. They are marked -2
        // first and turned into -1 in a second sweep, apart from the contours that were roots
        // already.
        for (int32_t& p : parents)
            if (p >= 0 && taken[static_cast<size_t>(p)] && std::count(level.begin(), level.end(), p)) p = -2;
        for (int32_t& p : parents)
            if (p == -2) p = -1;
        levels.push_back(level);
    }
}

TEST_F(ContourSortingTest, NestingOutputsEqualPlainScansOnRandomDrawings) {
    for (const uint32_t seed : {5u, 6u, 7u}) {
        const std::vector<TVectorRecord> source = RandomDrawing(seed, 150, 0);
        const Table t = TableOf(source);
        std::vector<int32_t> parents = PlainParents(t);
        // Both plain outputs start from -1 and need parents without loops, which overlapping and
        // self-crossing random shapes can produce.
        BreakParentLoops(parents);
        auto contour = [&](int32_t i) {
            const TContourEntry& e = t.entries[static_cast<size_t>(i)];
            // LastRecord belongs to the contour, hence the + 1 for the end iterator.
            return std::vector<TVectorRecord>(source.begin() + e.FirstRecord, source.begin() + e.LastRecord + 1);
        };
        std::vector<TVectorRecord> inner, levels;
        const std::vector<int32_t> order = PlainDepthFirst(parents);
        // Without this check a contour missing from the reference would be expected to be missing
        // from the file as well.
        ASSERT_EQ(order.size(), t.entries.size()) << "seed " << seed;
        // The depth-first order puts a parent before its children; walking it backwards writes the
        // children first.
        for (auto i = order.rbegin(); i != order.rend(); ++i) inner = Cat({inner, contour(*i)});
        for (const auto& level : PlainLevels(parents))
            for (size_t k = 0; k < level.size(); ++k) {
                std::vector<TVectorRecord> c = contour(level[k]);
                // The first contour of a level keeps its start, and each later one is joined to it
                // by a pen-up point at the same position.
                if (k > 0) c[0] = {op::Point, c[0].X, c[0].Y, -10000};
                levels = Cat({levels, c});
            }
        for (const auto& [mode, expected] : {std::pair<uint8_t, std::vector<TVectorRecord>>{0, inner}, {1, levels}}) {
            WriteRecords(Path("L.TMP"), source);
            SortContoursInnerFirst(Path("L.TMP"), "", mode);
            EXPECT_EQ(CalcErrorCode, 0);
            // The mode is converted because a uint8_t would be streamed as a character.
            EXPECT_EQ(test::ReadFileBytes(Path("L.TMP")), Bytes(expected)) << "seed " << seed << " mode " << int(mode);
        }
    }
}

TEST_F(ContourSortingTest, NestingSortKeepsContoursWhoseParentLinksLoop) {
    // Each of the two overlapping outlines holds the test point of the other, and the
    // stars cross themselves.
    const Contour a = {{0, -10}, {10, -10}, {10, 20}, {0, 20}};
    // On the line y 5, contour a tests at x -0.0005 and b crosses at -5 and 20, so b counts as its
    // parent. On the line y 12, b tests at 2.9995 and a crosses at 0 and 10, so a counts as the
    // parent of b.
    const Contour b = {{-5, 4}, {20, 4}, {20, 20}, {3, 20}, {3, 6}, {-5, 6}};
    const Contour star1 = {{30, 0}, {40, 10}, {40, 0}, {30, 10}}, star2 = {{31, 2}, {39, 8}, {39, 2}, {31, 8}};
    const std::vector<TVectorRecord> source = ContourRecords({a, b, star1, star2});
    const Table t = TableOf(source);
    std::vector<int32_t> parents = NestingParents(t.records.data(), int32_t(t.records.size()), t.entries, {});
    // The loop is confirmed first; without it the rest would not exercise the breaking of loops.
    ASSERT_EQ(parents[0], 1);
    ASSERT_EQ(parents[1], 0);
    BreakParentLoops(parents);
    // One link of the loop is cut: a becomes a root and b stays its child, so both can be reached
    // from -1.
    EXPECT_EQ(parents[0], -1);
    EXPECT_EQ(parents[1], 0);
    for (uint8_t mode : {0, 1}) {
        WriteRecords(Path("L.TMP"), source);
        SortContoursInnerFirst(Path("L.TMP"), "", mode);
        EXPECT_EQ(CalcErrorCode, 0) << "mode " << int(mode);
        // Only the points are compared: what matters here is that no contour is dropped, whatever
        // order and joins the mode produces.
        EXPECT_EQ(SortedPoints(ReadRecords(Path("L.TMP"))), SortedPoints(source)) << "mode " << int(mode);
    }
}

TEST_F(ContourSortingTest, ConfirmedEscapeLeavesTheFileAsItWas) {
    const std::vector<TVectorRecord> source =
        Cat({ContourRecords({Square(30, 0, 5), Square(0, 0, 20), Square(5, 5, 5)}), Stroke(50, 0)});
    CreateMainWindow(WS_MAXIMIZE, 1);  // keys reach the queue through the window
    OpenGraphicsContext();
    for (const FileSort& c : kStoppableSorts) {
        WriteRecords(Path("L.TMP"), source);
        // The key and the answer are queued before the sort starts, because the sort polls for Esc
        // and asks for confirmation while it runs. Each pass needs its own pair.
        platform::script::TypeChar(27);      // Esc
        platform::script::PushBoxAnswer(6);  // yes, stop
        c.run(Path("L.TMP"));
        // The confirmed stop is reported as code 1, and the file must hold its old bytes, with no
        // partly written order in it.
        EXPECT_EQ(CalcErrorCode, 1) << c.name;
        EXPECT_EQ(test::ReadFileBytes(Path("L.TMP")), Bytes(source)) << c.name;
    }
}

TEST_F(ContourSortingTest, NestingSortWithoutClosedContoursTellsAndLeavesTheFile) {
    const std::vector<TVectorRecord> source = Cat({Stroke(20, 0), Stroke(0, 0)});
    WriteRecords(Path("L.TMP"), source);
    // The one answer is queued ahead for the message box that the sort opens when the file holds
    // nothing but open strokes.
    platform::script::PushBoxAnswer(1);  // message 62: OK
    SortContoursInnerFirst(Path("L.TMP"), "", 0);
    EXPECT_EQ(CalcErrorCode, 0);
    EXPECT_EQ(test::ReadFileBytes(Path("L.TMP")), Bytes(source));
    // The queue must be empty by now: the throw shows that the answer was used up, so the box did
    // appear.
    EXPECT_THROW(platform::script::PopBoxAnswer("a second box"), platform::script::ScriptExhausted);
}

TEST_F(ContourSortingTest, ReverseWritesContoursBackwardsAndKeepsHead) {
    struct Case {
        const char* name;
        std::vector<TVectorRecord> source, expected;
    };
    const std::vector<TVectorRecord> lone = {{op::ContourStart, 9, 9, 0}};
    const std::vector<Case> cases = {
        {"three contours behind a head", Cat({kToolHead, Stroke(0, 0), Stroke(5, 0), Stroke(9, 0)}),
         Cat({kToolHead, Stroke(9, 0), Stroke(5, 0), Stroke(0, 0)})},
        {"a single contour", Stroke(1, 2), Stroke(1, 2)},
        {"a start followed by a start is replaced", Cat({Stroke(0, 0), lone, Stroke(5, 0)}),
         Cat({Stroke(5, 0), Stroke(0, 0)})},
        {"no contour start", kToolHead, kToolHead},
    };
    for (const Case& c : cases) {
        WriteRecords(Path("L.TMP"), c.source);
        // Cleared so that a code left by an earlier case cannot be taken for the result of this
        // call.
        CalcErrorCode = 0;
        ReverseContourOrder(Path("L.TMP"));
        EXPECT_EQ(CalcErrorCode, 0) << c.name;
        EXPECT_EQ(test::ReadFileBytes(Path("L.TMP")), Bytes(c.expected)) << c.name;
    }
}

TEST_F(ContourSortingTest, ReverseRefusesMoreThan65536Contours) {
    // Tests both sides of the limit: 65536 contours, numbered 0 to 65535, are still reversed, and
    // one more is refused.
    for (const int contours : {65536, 65537}) {
        std::vector<TVectorRecord> source;
        source.reserve(static_cast<size_t>(contours) * 2);
        for (int k = 0; k < contours; ++k) {
            // The start's X carries the contour's number, which a float holds exactly at this
            // size, so the order can be read back from the coordinates.
            source.push_back({op::ContourStart, float(k), 0, 0});
            source.push_back({op::Point, float(k), 1, 0});
        }
        WriteRecords(Path("L.TMP"), source);
        CalcErrorCode = 0;
        ReverseContourOrder(Path("L.TMP"));
        const std::vector<TVectorRecord> after = ReadRecords(Path("L.TMP"));
        if (contours == 65537) {
            EXPECT_EQ(CalcErrorCode, kErrContourTooManyPieces);
            // A refusal must come before anything is written, so the source is expected back
            // unchanged.
            EXPECT_EQ(Bytes(after), Bytes(source));
        } else {
            EXPECT_EQ(CalcErrorCode, 0);
            ASSERT_EQ(after.size(), source.size());
            // After the reversal the last contour, number 65535, leads and number 0 closes the
            // file.
            EXPECT_EQ(float(after.front().X), 65535.0f);
            EXPECT_EQ(float(after.back().X), 0.0f);
        }
    }
}

}  // namespace
}  // namespace zevo
