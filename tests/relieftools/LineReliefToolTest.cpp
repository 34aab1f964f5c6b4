#include "relieftools/LineReliefTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "relieftools/ContourSpans.h"
#include "core/RandomGenerator.h"
#include "core/MainWindow.h"
#include "platform/Dc.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/ExternalTool.h"
#include "support/MemoryDrawing.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/ViewScreen.h"
#include "ui/ViewFurniture.h"

namespace zevo {
namespace {

constexpr int16_t kEmpty = -32767;

TReliefWork Raster(uint16_t columns, uint16_t rows, float cell) {
    TReliefWork r;
    r.Header = test::Relief16Header(rows, columns);
    r.Header.CellSizeX = r.Header.CellSizeY = cell;
    r.Cells.assign(size_t{rows} * columns, kEmpty);
    for (uint16_t i = 0; i < rows; ++i) r.RowTable.push_back(r.Cells.data() + size_t{i} * columns);
    return r;
}

std::vector<TVectorRecord> Rectangle(float x1, float y1, float x2, float y2) {
    return {{11, x1, y1, 0}, {10, x2, y1, 0}, {10, x2, y2, 0}, {10, x1, y2, 0}, {10, x1, y1, 0}};
}

TWorldRect BoxOf(const std::vector<TVectorRecord>& r) { return RecordsBox(r.data(), r.size()); }

TRidgeLine Ridge(float x1, float y1, float x2, float y2) {
    return TRidgeLine{TVectorRecord2D{10, x1, y1}, TVectorRecord2D{10, x2, y2}};
}

TReliefWork Compute(std::vector<TVectorRecord> contour, uint16_t columns, uint16_t rows, float cell,
                    const TRidgeLine& line, int16_t type, uint8_t step) {
    TReliefWork r = Raster(columns, rows, cell);
    ComputeLineReliefRaster(r, contour, static_cast<int32_t>(contour.size()), BoxOf(contour), line, 2.0f, type, step,
                            false);
    return r;
}

class LineReliefToolTest : public test::ProgramFolderTest {};

// A run of columns 0..9 with step 3 computes 0, 1, 3, 6, 8, 9 exactly as step 1 does; the
// columns between lie between their computed neighbours (interpolated).
TEST_F(LineReliefToolTest, StepThreeComputesEveryThirdColumnAndTheEndPairsAndInterpolatesTheRest) {
    const auto contour = Rectangle(0, -0.5f, 9, 4.5f);
    const TRidgeLine point = Ridge(2.2f, 2, 2.2f, 2);  // off-centre: the rise is not linear in x
    for (int16_t type : {0, 1, 2}) {
        const TReliefWork full = Compute(contour, 10, 5, 1, point, type, 1);
        const TReliefWork stepped = Compute(contour, 10, 5, 1, point, type, 3);
        const int16_t* f = full.RowTable[2];
        const int16_t* s = stepped.RowTable[2];
        for (int c : {0, 1, 3, 6, 8, 9}) EXPECT_EQ(s[c], f[c]) << "type " << type << " column " << c;
        const int computedBefore[] = {-1, -1, 1, -1, 3, 3, -1, 6};
        const int computedAfter[] = {-1, -1, 3, -1, 6, 6, -1, 8};
        bool anyDiffers = false;
        for (int c : {2, 4, 5, 7}) {
            const int16_t lo = std::min(s[computedBefore[c]], s[computedAfter[c]]);
            const int16_t hi = std::max(s[computedBefore[c]], s[computedAfter[c]]);
            EXPECT_GE(s[c], lo) << "type " << type << " column " << c;
            EXPECT_LE(s[c], hi) << "type " << type << " column " << c;
            anyDiffers |= s[c] != f[c];
        }
        EXPECT_TRUE(anyDiffers) << "type " << type << ": the gaps were computed, not interpolated";
    }
}

// Cells on the contour get height 0 (written, not empty); the ridge gets the full height.
TEST_F(LineReliefToolTest, CellsOnTheContourHoldZeroAndTheRidgeTheFullHeight) {
    const auto contour = Rectangle(0, -0.4f, 9, 4.6f);
    for (int16_t type : {0, 1, 2}) {
        // Row 2 is scanned at y = 2.1 (a tenth of a cell above the row).
        const TReliefWork r = Compute(contour, 10, 5, 1, Ridge(3, 2.1f, 6, 2.1f), type, 1);
        EXPECT_EQ(r.RowTable[2][0], 0) << type;
        EXPECT_EQ(r.RowTable[2][9], 0) << type;
        EXPECT_EQ(r.RowTable[2][4], 200) << type;  // 2 mm in steps of 0.01
    }
}

// The grid's distance equals the pass over every segment, bit for bit, on contours with
// many segments, pen-up gaps and an open run.
TEST_F(LineReliefToolTest, GridDistanceEqualsTheFullScan) {
    SetRandomSeed(7);
    std::vector<TVectorRecord> star;
    for (int i = 0; i <= 600; ++i) {
        const double a = 2 * 3.141592653589793 * (i % 600) / 600, rad = 20 + 6 * std::sin(a * 17);
        star.push_back({static_cast<uint8_t>(i == 0 ? 11 : 10), static_cast<float>(30 + rad * std::cos(a)),
                        static_cast<float>(30 + rad * std::sin(a)), 0});
    }
    std::vector<TVectorRecord> mixed = Rectangle(0, 0, 50, 40);
    for (int i = 0; i < 40; ++i)
        mixed.push_back({static_cast<uint8_t>(i % 7 == 0 ? 11 : 10), static_cast<float>(5 + Random(400) / 10.0),
                         static_cast<float>(5 + Random(300) / 10.0), 0});
    // A start record that is not a number: its segment still measures to its end record.
    const float nan = std::nanf("");
    std::vector<TVectorRecord> broken = Rectangle(0, 0, 30, 20);
    broken.insert(broken.end(), {{11, nan, nan, 0}, {10, 12, 9, 0}, {10, 14, 9.5f, 0}, {10, nan, 3, 0}});
    for (const auto* shape : {&star, &mixed, &broken}) {
        const ContourDistanceField field(shape->data(), static_cast<int32_t>(shape->size()));
        for (int k = 0; k < 4000; ++k) {
            const double x = -10 + Random(8000) / 100.0, y = -10 + Random(7000) / 100.0;
            ASSERT_EQ(field.Distance(x, y), field.DistanceLinear(x, y)) << x << " " << y;
        }
    }
}

// The points of a row measured together (each kernel: the start value, the plain loop,
// AVX2) give the pass over every segment to the bit, on a ring, a thin sliver, many small
// contours, a contour with holes and a square whose centre lines are equidistant from two
// sides; rows in pieces of 1, 5 and 11 points, points beyond the contours' box, blocks finer and coarser
// than the spacing of the points.
TEST_F(LineReliefToolTest, PointsMeasuredTogetherEqualThePassOverEverySegment) {
    constexpr double kPi = 3.141592653589793;
    auto circle = [](std::vector<TVectorRecord>& out, double cx, double cy, double r, int points) {
        for (int i = 0; i <= points; ++i) {
            const double a = 2 * kPi * (i % points) / points;
            out.push_back({static_cast<uint8_t>(i == 0 ? 11 : 10), static_cast<float>(cx + r * std::cos(a)),
                           static_cast<float>(cy + r * std::sin(a)), 0});
        }
    };
    auto append = [](std::vector<TVectorRecord>& out, const std::vector<TVectorRecord>& more) {
        out.insert(out.end(), more.begin(), more.end());
    };
    std::vector<TVectorRecord> ring;
    circle(ring, 20, 20, 18, 400);
    circle(ring, 20, 20, 7, 90);
    const std::vector<TVectorRecord> sliver = {{11, 0, 10, 0}, {10, 40, 10.3f, 0}, {10, 40, 10, 0}, {10, 0, 10, 0}};
    std::vector<TVectorRecord> small;
    SetRandomSeed(5);
    for (int i = 0; i < 60; ++i) {
        const auto x = static_cast<float>(Random(380) / 10.0), y = static_cast<float>(Random(380) / 10.0);
        append(small, i % 2 ? Rectangle(x, y, x + 0.6f, y + 0.4f)
                            : std::vector<TVectorRecord>{{11, x, y, 0}, {10, x + 1, y, 0}, {10, x, y + 1, 0},
                                                         {10, x, y, 0}});
    }
    std::vector<TVectorRecord> holes = Rectangle(0, 0, 40, 30);
    circle(holes, 10, 10, 4, 40);
    circle(holes, 28, 18, 6, 70);
    append(holes, Rectangle(15, 20, 22, 26));
    const std::vector<TVectorRecord> square = Rectangle(0, 0, 10, 10);
    const struct {
        const char* name;
        const std::vector<TVectorRecord>* shape;
        double leaf, step;  // the field's smallest blocks (0: its own choice), the points' spacing
    } cases[] = {{"ring", &ring, 4, 0.5},       {"ring", &ring, 0, 0.37},        {"sliver", &sliver, 2, 0.1},
                 {"sliver", &sliver, 0, 0.45},  {"small", &small, 4, 0.3},       {"small", &small, 1, 0.25},
                 {"holes", &holes, 8, 0.5},     {"holes", &holes, 0, 0.21},      {"square", &square, 4, 0.5},
                 {"square", &square, 1, 0.25},  {"square", &square, 0.5, 1.0}};
    for (int32_t kernel : {0, 1, 2}) {
        ContourDistanceKernel = kernel;
        for (const auto& k : cases) {
            const ContourDistanceField field(k.shape->data(), static_cast<int32_t>(k.shape->size()), k.leaf);
            const TWorldRect box = BoxOf(*k.shape);
            int equal = 0;
            for (double y = box.Y1 - 1.5; y <= box.Y2 + 1.5; y += k.step) {
                for (int n : {1, 5, 11}) {
                    std::vector<double> xs, out(static_cast<size_t>(n) * 8);
                    const double from = box.X1 - 1.5 + (n == 1 ? 0 : n * 0.01);  // 1: on the grid of y
                    for (double x = from; x <= box.X2 + 1.5; x += k.step) xs.push_back(x);
                    // The row in pieces of n points.
                    for (size_t at = 0; at < xs.size(); at += static_cast<size_t>(n)) {
                        const auto m = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(n), xs.size() - at));
                        field.Distances(y, xs.data() + at, m, out.data());
                        for (int32_t j = 0; j < m; ++j) {
                            const double x = xs[at + static_cast<size_t>(j)];
                            ASSERT_EQ(out[static_cast<size_t>(j)], field.DistanceLinear(x, y))
                                << k.name << " kernel " << kernel << " leaf " << k.leaf << " at " << x << " " << y;
                            equal += k.shape == &square && std::fabs(x - 5) == std::fabs(y - 5);
                        }
                    }
                }
            }
            if (k.shape == &square) {
                EXPECT_GT(equal, 20) << "the diagonals were not met";
            }
        }
    }
    ContourDistanceKernel = 0;
}

// The whole relief of random wavy contours (with holes, pen-up gaps, doubled and
// zero-length segments) equals, cell for cell, the scan that measures every cell against
// every segment, for cell sizes finer and coarser than the segments, each rise type and
// the scan on one thread or shared among several.
TEST_F(LineReliefToolTest, ReliefEqualsTheScanOverEverySegment) {
    SetRandomSeed(11);
    auto wavy = [](std::vector<TVectorRecord>& out, double cx, double cy, double radius, int points) {
        const double phase = Random(1000) / 100.0, waves = 2 + Random(9), depth = radius * Random(40) / 100.0;
        for (int i = 0; i <= points; ++i) {
            const double a = 2 * 3.141592653589793 * (i % points) / points;
            const double r = radius + depth * std::sin(a * waves + phase);
            const auto x = static_cast<float>(cx + r * std::cos(a)), y = static_cast<float>(cy + r * std::sin(a));
            out.push_back({static_cast<uint8_t>(i == 0 ? 11 : 10), x, y, 0});
            if (Random(20) == 0) out.push_back({10, x, y, 0});  // a segment of no length
        }
    };
    const struct {
        uint16_t columns, rows;
        float cell;
        int points;
    } cases[] = {{60, 50, 1.0f, 900}, {90, 70, 0.5f, 120}, {40, 40, 1.5f, 2000}, {120, 30, 0.4f, 400}};
    for (const auto& k : cases) {
        const double w = k.columns * k.cell, h = k.rows * k.cell;
        std::vector<TVectorRecord> shape;
        wavy(shape, w / 2, h / 2, std::min(w, h) * 0.42, k.points);
        wavy(shape, w / 2, h / 2, std::min(w, h) * 0.15, k.points / 3);  // a hole
        shape.push_back({11, static_cast<float>(w * 0.1), static_cast<float>(h * 0.1), 0});
        shape.push_back({10, static_cast<float>(w * 0.1), static_cast<float>(h * 0.1), 0});
        shape.push_back(shape[5]);  // a doubled segment
        shape.back().Op = 10;
        const TRidgeLine ridge = Ridge(static_cast<float>(w * 0.2), static_cast<float>(h * 0.5),
                                       static_cast<float>(w * 0.7), static_cast<float>(h * 0.55));
        const auto count = static_cast<int32_t>(shape.size());
        for (int16_t type : {0, 1, 2}) {
            TReliefWork expected = Raster(k.columns, k.rows, k.cell);
            const ContourDistanceField field(shape.data(), count);
            const TReliefHeader& hd = expected.Header;
            ScanContourSpans(expected, shape.data(), count, BoxOf(shape), false,
                             [&](float y, int32_t, int32_t c0, int32_t c1) {
                                 for (int32_t i = c0; i <= c1; ++i) {
                                     const double x = hd.OriginX + static_cast<double>(i) * hd.CellSizeX;
                                     const double d = field.DistanceLinear(x, y);
                                     RaiseCellTo(static_cast<float>(LineReliefShape(d, RidgeDistance(ridge, x, y),
                                                                                    type, 2.0f)),
                                                 i, hd.ZStep);
                                 }
                             });
            for (int32_t threads : {1, 3, 8}) {
                LineReliefThreads = threads;
                const TReliefWork made = Compute(shape, k.columns, k.rows, k.cell, ridge, type, 1);
                int filled = 0;
                for (size_t i = 0; i < made.Cells.size(); ++i) filled += made.Cells[i] != kEmpty;
                EXPECT_GT(filled, 200) << k.cell;
                ASSERT_EQ(made.Cells, expected.Cells)
                    << "cell " << k.cell << " type " << type << " threads " << threads;
            }
        }
    }
}

// With drawing, the spans on the screen are those the one-thread scan draws, whatever the
// threads computing them.
TEST_F(LineReliefToolTest, TheSpansDrawnAreThoseOfTheScan) {
    platform::Dc* dc = test::OpenMemoryDrawing(400, 400, static_cast<uint16_t>(NumPaletteColours + 1));
    ASSERT_NE(dc, nullptr);
    GraphicArea = TScreenRect{1, 0, 0, 399, 399};
    SetViewWindow(TWorldRect{0, 0.0f, 0.0f, 0, 200.0f, 200.0f});
    std::vector<TVectorRecord> contour;
    for (int i = 0; i <= 300; ++i) {
        const double a = 2 * 3.141592653589793 * (i % 300) / 300, rad = 60 + 25 * std::sin(a * 5);
        contour.push_back({static_cast<uint8_t>(i == 0 ? 11 : 10), static_cast<float>(100 + rad * std::cos(a)),
                           static_cast<float>(100 + rad * std::sin(a)), 0});
    }
    constexpr uint32_t kBackground = 0x404040;
    auto screen = [dc] {
        std::vector<uint32_t> pixels;
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 400; ++x) pixels.push_back(platform::GetPixelValue(dc, x, y));
        return pixels;
    };
    platform::ClearDc(dc, kBackground);
    const std::vector<uint32_t> blank = screen();
    TReliefWork scanned = Raster(200, 200, 1);
    ScanContourSpans(scanned, contour.data(), static_cast<int32_t>(contour.size()), BoxOf(contour), true,
                     [](float, int32_t, int32_t, int32_t) {});
    const std::vector<uint32_t> expected = screen();
    EXPECT_NE(expected, blank);
    for (int32_t threads : {1, 4}) {
        platform::ClearDc(dc, kBackground);
        LineReliefThreads = threads;
        TReliefWork r = Raster(200, 200, 1);
        ComputeLineReliefRaster(r, contour, static_cast<int32_t>(contour.size()), BoxOf(contour),
                                Ridge(80, 100, 120, 100), 2.0f, 0, 1, true);
        EXPECT_EQ(screen(), expected) << "threads " << threads;
    }
    test::CloseMemoryDrawing(dc);
}

// A box that gives no scan line (a coordinate that is not a number) leaves the raster empty.
TEST_F(LineReliefToolTest, ABoxWithoutScanLinesLeavesTheRasterEmpty) {
    auto contour = Rectangle(0.3f, 0.3f, 9.3f, 4.3f);
    TWorldRect box = BoxOf(contour);
    box.Y2 = std::nanf("");
    for (int32_t threads : {1, 4}) {
        LineReliefThreads = threads;
        TReliefWork r = Raster(10, 5, 1);
        ComputeLineReliefRaster(r, contour, static_cast<int32_t>(contour.size()), box, Ridge(3, 2, 6, 2), 2.0f, 0, 1,
                                false);
        EXPECT_EQ(r.Cells, std::vector<int16_t>(50, kEmpty)) << threads;
    }
}

// Esc, confirmed, stops the scan with CalcErrorCode 1: on one thread after its first run
// of lines, the rows below it left empty; on several the workers stop too.
TEST_F(LineReliefToolTest, EscapeStopsTheScanOnOneThreadOrSeveral) {
    namespace script = platform::script;
    test::OpenTestWindow(320, 240);  // typed keys reach the key queue through the window
    script::SetDeliverOnWait(false);
    const auto contour = Rectangle(0.3f, 0.3f, 99.3f, 99.3f);
    for (int32_t threads : {1, 4}) {
        CalcErrorCode = 0;
        LineReliefThreads = threads;
        script::TypeChar(27);
        script::PushBoxAnswer(platform::IDYES);
        const TReliefWork r = Compute(contour, 100, 100, 1, Ridge(20, 50, 80, 50), 0, 1);
        EXPECT_EQ(CalcErrorCode, 1) << threads;
        if (threads > 1) continue;
        EXPECT_NE(r.RowTable[95][50], kEmpty);
        int emptyRows = 0;
        for (int row = 0; row < 100; ++row) emptyRows += r.RowTable[static_cast<size_t>(row)][50] == kEmpty;
        EXPECT_GE(emptyRows, 80);
    }
}

// The parabolic rise in a 40 x 30 rectangle against Shapely's distances to the contour and
// to the ridge: within one Z step plus one cell of slope.
TEST_F(LineReliefToolTest, ParabolicRiseAgreesWithShapelyDistances) {
    const auto contour = Rectangle(0.3f, 0.3f, 40.3f, 30.3f);
    const TReliefWork r = Compute(contour, 42, 32, 1, Ridge(10, 15, 30, 12), 1, 1);
    std::ostringstream cells;
    for (int row = 0; row < 32; row += 3)
        for (int c = 0; c < 42; c += 2)
            if (r.RowTable[row][c] != kEmpty) cells << c << ' ' << row << ' ' << r.RowTable[row][c] << '\n';
    test::WriteFileText(Path("cells.txt"), cells.str());
    static const char* kScript = R"PY(
import sys
from shapely.geometry import Polygon, LineString, Point
rect = Polygon([(0.3, 0.3), (40.3, 0.3), (40.3, 30.3), (0.3, 30.3)])
ridge = LineString([(10, 15), (30, 12)])
def h(x, y):
    p = Point(x, y)
    d = rect.exterior.distance(p); f = ridge.distance(p)
    return 0.0 if d + f == 0 else 2.0 * (1 - (f / (f + d)) ** 2)
bad = 0; n = 0
for line in open(sys.argv[1]):
    c, row, raw = map(int, line.split())
    x, y = float(c), float(row)
    slope = max(abs(h(x + 1, y) - h(x, y)), abs(h(x, y + 1) - h(x, y)))
    n += 1
    if abs(raw * 0.01 - h(x, y)) > 0.01 + slope:
        bad += 1; print('cell', c, row, raw * 0.01, h(x, y))
print('checked', n)
sys.exit(1 if bad or n < 100 else 0)
)PY";
    const test::ToolRun run = test::RunTool({test::SystemPython(), "-c", kScript, Path("cells.txt")});
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

// The ridge line input: a left click, the right button (a point) or two typed numbers give
// the second point; the rubber line leaves the view as it was.
TEST_F(LineReliefToolTest, TheSecondRidgePointComesFromAClickTheRightButtonOrTypedNumbers) {
    namespace script = platform::script;
    test::SetUpPickingScreen();
    GridVisible = 0;
    script::SetDeliverOnWait(true);
    const struct {
        const char* name;
        std::function<void()> second;
        float x2, y2;
    } cases[] = {
        {"left click", [] { script::Click(script::Button::Left, test::ScreenXOf(30), test::ScreenYOf(40)); }, 30, 40},
        {"right button", [] { script::Click(script::Button::Right, test::ScreenXOf(30), test::ScreenYOf(40)); }, 10, 20},
        {"typed", [] {
             script::TypeText("12 7");
             script::Click(script::Button::Left, test::ScreenXOf(30), test::ScreenYOf(40));
         }, 12, 7},
    };
    for (const auto& k : cases) {
        script::MoveMouse(test::ScreenXOf(10), test::ScreenYOf(20));
        script::Click(script::Button::Left, test::ScreenXOf(10), test::ScreenYOf(20));
        script::MoveMouse(test::ScreenXOf(25), test::ScreenYOf(35));
        k.second();
        TRidgeLine line;
        PickRidgeLine(line);
        EXPECT_EQ(int{line.P1.Op}, 10) << k.name;
        EXPECT_NEAR(line.P1.X, 10, 0.5f) << k.name;
        EXPECT_NEAR(line.P1.Y, 20, 0.5f) << k.name;
        EXPECT_NEAR(line.P2.X, k.x2, 0.5f) << k.name;
        EXPECT_NEAR(line.P2.Y, k.y2, 0.5f) << k.name;
        while (script::PendingEvents() > 0) {
            WaitForMessage();
            PumpMessages();
        }
    }
}

}  // namespace
}  // namespace zevo
