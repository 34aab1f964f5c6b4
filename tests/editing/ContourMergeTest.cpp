// The Boolean merge of two groups of closed contours: the merged outlines of fixed and
// random polygon pairs are compared with Shapely's union, intersection and differences
// (python3-shapely, one run for the whole table), and the command is driven through its
// dialog and picks by a scripted user.
#include "editing/ContourMerge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CodePage.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/Colours.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "drawing/ScriptedView.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/ExternalTool.h"
#include "support/ShapelyScripts.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "ui/ProgressBar.h"
#include "ui/VectorDrawing.h"

namespace zevo {
namespace {

using Records = std::vector<TVectorRecord>;
using platform::script::Button;
using test::ClickAt;
using test::ScreenXOf;
using test::ScreenYOf;

// Both constants are standard Windows message box results, IDOK and IDYES; the tests queue them as
// the scripted answer to a box that opens inside a call.
constexpr int kIdOk = 1;
constexpr int kIdYes = 6;

// Arguments: a manifest, one case a line: group A, group B, result, mode A, mode B.
// The groups are even-odd areas of their contours. With both modes set the result's
// contours must give Shapely's answer within 0.01 % of its area (the area of the
// symmetric difference, and the area itself); the punch (1, 0) must hold A's outline
// inside B, of the same length within 0.01 %. One line per fault, exit status 1.
constexpr const char* kCheckScript = R"PY(
from functools import reduce
from shapely.geometry import Point, Polygon, LineString
from shapely.ops import unary_union

def area(path):
    rings = [Polygon(r).buffer(0) for r in contours(path) if len(r) >= 3]
    return reduce(lambda a, b: a.symmetric_difference(b), rings, Polygon())

faults = 0
for line in open(sys.argv[1]):
    a_path, b_path, r_path, ma, mb = line.split()
    a, b = area(a_path), area(b_path)
    if ma == '1' and mb == '0':
        want = a.boundary.intersection(b).length
        got = sum(LineString(c).length for c in contours(r_path) if len(c) >= 2)
        near_b = b.buffer(1e-3)
        outside = [p for c in contours(r_path) for p in c if not near_b.contains(Point(p))]
        if abs(got - want) > 1e-4 * max(want, 1e-9) or outside:
            print('%s: punch length %.6f, Shapely %.6f, %d points outside B' % (r_path, got, want, len(outside)))
            faults += 1
        continue
    want = {('2', '2'): a.union(b), ('1', '1'): a.intersection(b),
            ('1', '2'): b.difference(a), ('2', '1'): a.difference(b)}[(ma, mb)]
    got = area(r_path)
    off = got.symmetric_difference(want).area
    if abs(got.area - want.area) > 1e-4 * want.area or off > 1e-4 * want.area:
        print('%s (%s, %s): area %.6f, Shapely %.6f, apart %.6f' % (r_path, ma, mb, got.area, want.area, off))
        faults += 1
sys.exit(1 if faults else 0)
)PY";

// A closed contour through the points.
Records Contour(const std::vector<std::pair<double, double>>& points) {
    // The point list must not be empty, because the closing record copies the first one. The first
    // point becomes the contour start, the others plain points, so n corners give n + 1 records: a
    // triangle takes four.
    Records r;
    for (const auto& [x, y] : points)
        r.push_back({r.empty() ? op::ContourStart : op::Point, static_cast<float>(x), static_cast<float>(y), 0.0f});
    r.push_back({op::Point, r[0].X, r[0].Y, 0.0f});
    return r;
}

// A star-shaped polygon about (cx, cy): n corners at random radii between r / 2 and r.
Records RandomPolygon(std::mt19937& random, double cx, double cy, double r, int n) {
    // The jitter is a fraction of one angular step. Staying below 0.5 on either side is what keeps
    // neighbouring corners in order.
    std::uniform_real_distribution<double> radius(r / 2, r), jitter(-0.3, 0.3);
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < n; ++i) {
        // Corner i falls between 0.2 and 0.8 of its own step, so the angles rise strictly and the
        // outline cannot cross itself. With n = 8 a step is 45 degrees: corner 0 lies between 9
        // and 36 degrees, corner 1 between 54 and 81.
        const double angle = 2 * M_PI * (i + 0.5 + jitter(random)) / n;
        const double rr = radius(random);
        points.emplace_back(cx + rr * std::cos(angle), cy + rr * std::sin(angle));
    }
    return Contour(points);
}

// The area enclosed by the closed contours of a result, each taken by size.
double ContourAreas(const Records& records, size_t& openContours) {
    // The variable part gathers twice the signed area of the current contour by the shoelace
    // formula. A 20 by 20 square sums to 800 or -800 depending on its direction, and counts as
    // 400.
    double total = 0, part = 0;
    openContours = 0;
    const TVectorRecord* start = nullptr;
    const TVectorRecord* last = nullptr;
    // Books the contour read so far. At the first contour start there is none yet, so the call
    // does nothing.
    auto finish = [&] {
        if (start == nullptr) return;
        // The end must equal the start exactly, without a tolerance; a contour that merely comes
        // close counts as open.
        if (last->X != start->X || last->Y != start->Y) ++openContours;
        // The absolute value is taken for each contour, so direction does not matter, but a hole
        // would add its area instead of reducing the total. The callers therefore also check that
        // there is just one contour.
        total += std::fabs(part) / 2;
        part = 0;
    };
    for (const TVectorRecord& r : records) {
        if (r.Op == op::ContourStart) {
            finish();
            // Sets both pointers, so the first point after the start forms its edge with the start
            // record.
            start = last = &r;
        } else if ((r.Op == op::Point || r.Op == op::Point3D) && last != nullptr) {
            // The products are formed in double, since float products of large coordinates would
            // lose digits. Points ahead of the first contour start are skipped, and records of
            // other kinds neither end a contour nor move the last point.
            part += static_cast<double>(last->X) * r.Y - static_cast<double>(r.X) * last->Y;
            last = &r;
        }
    }
    // No further start follows the last contour, so it has to be booked here.
    finish();
    return total;
}

class ContourMergeTest : public test::ScriptedViewTest {
protected:
    std::string Work(const char* name) { return WorkFilePath(name); }
    // The pixel a line in the colour leaves, drawn in a corner of the window.
    static uint32_t PixelOf(uint16_t colour) {
        // Drawing a sample and reading it back gives the colour as the screen really stores it, so
        // the tests need no palette arithmetic. The call changes the draw mode and overwrites the
        // pixels around (2, 2), which must not be among those under test.
        SetDrawMode(platform::R2_COPYPEN, colour);
        DrawLine(2, 2, 6, 2);
        return test::ScreenPixel(3, 2);
    }
};

// ---- The merge core ---------------------------------------------------------------------------

TEST_F(ContourMergeTest, TwoOverlappingSquaresGiveTheAreaOfEachMode) {
    // Each square has area 400 and they share the 10 by 10 corner, so the sum is 400 + 400 - 100 =
    // 700 and either difference is 400 - 100 = 300.
    const Records a = test::RectangleContour(0, 0, 20, 20), b = test::RectangleContour(10, 10, 30, 30);
    struct Case {
        const char* what;
        uint8_t modeA, modeB;
        double area;
    };
    // A mode says which part of its own group's outline survives, measured against the other
    // group. B - A thus keeps A's lines inside B, which become the notch, together with B's lines
    // outside A.
    const Case cases[] = {
        {"sum", kMergeOutside, kMergeOutside, 700},
        {"intersection", kMergeInside, kMergeInside, 100},
        {"B - A", kMergeInside, kMergeOutside, 300},
        {"A - B", kMergeOutside, kMergeInside, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both groups are written anew for each case, so no case depends on what the previous
        // merge left in the files.
        test::WriteRecordFile(Path("A.TMP"), a);
        test::WriteRecordFile(Path("B.TMP"), b);
        ASSERT_TRUE(MergeContourGroups(Path("A.TMP"), Path("B.TMP"), Path("R.TMP"), c.modeA, c.modeB, 1));
        const Records result = test::ReadRecordFile(Path("R.TMP"));
        size_t open = 0;
        EXPECT_NEAR(ContourAreas(result, open), c.area, 1e-3);
        EXPECT_EQ(open, 0u);
        // The area alone would not prove a joined outline, since several separate pieces could add
        // up to the same figure.
        EXPECT_EQ(test::CountContourStarts(result), 1u) << "one closed outline";
    }
}

TEST_F(ContourMergeTest, ThePunchKeepsTheLinesOfAInsideBAndDropsB) {
    test::WriteRecordFile(Path("A.TMP"), test::RectangleContour(0, 0, 20, 20));
    test::WriteRecordFile(Path("B.TMP"), test::RectangleContour(10, 10, 30, 30));
    ASSERT_TRUE(MergeContourGroups(Path("A.TMP"), Path("B.TMP"), Path("R.TMP"), kMergeInside, kMergeNothing, 1));
    const Records result = test::ReadRecordFile(Path("R.TMP"));
    ASSERT_FALSE(result.empty());
    double length = 0;
    for (size_t i = 0; i < result.size(); ++i) {
        // The unary plus hands the macro a temporary value instead of a reference to the field
        // inside the record.
        EXPECT_GE(+result[i].X, 10.0f);
        EXPECT_LE(+result[i].X, 20.0f) << "nothing of B's outline";
        EXPECT_GE(+result[i].Y, 10.0f);
        EXPECT_LE(+result[i].Y, 20.0f);
        // Only plain points add length; the jump from the end of one piece to the start of the
        // next is not a line.
        if (i > 0 && result[i].Op == op::Point)
            length += std::hypot(result[i].X - result[i - 1].X, result[i].Y - result[i - 1].Y);
    }
    // The pieces are x = 20 from y = 10 to 20 and y = 20 from x = 10 to 20, 10 each. B's own sides
    // within A would also pass the bounds checked above, but they would raise the length to 40.
    EXPECT_NEAR(length, 20.0, 1e-4) << "the two sides of A inside B, not joined into a contour";
}

TEST_F(ContourMergeTest, TheFiltersDrawKeptAndDroppedFragmentsAndShowTheirProgress) {
    test::WriteRecordFile(Path("A.TMP"), test::RectangleContour(0, 0, 20, 20));
    test::WriteRecordFile(Path("B.TMP"), test::RectangleContour(10, 10, 30, 30));
    // A drawn beforehand in colour 12, so that every colour the filter draws shows.
    SetDrawMode(platform::R2_COPYPEN, 12);
    DrawVectorFile(Path("A.TMP"), platform::R2_COPYPEN, 12, 0);
    ProgressEnabled = 1;
    ASSERT_TRUE(MergeContourGroups(Path("A.TMP"), Path("B.TMP"), Path("R.TMP"), kMergeInside, kMergeNothing, 1));
    // Read after the merge, this compares the total left by the last progress bar with the scratch
    // file that is still in place.
    EXPECT_EQ(ProgressTotal, GetRecordCount(Work(kScratchFile))) << "the inside filter's bar runs over the split file";
    // The point (20, 15) is on A's right side within B's range of 10 to 30; (5, 0) on A's bottom
    // side is clear of B.
    EXPECT_EQ(test::ScreenPixel(ScreenXOf(20), ScreenYOf(15)), PixelOf(CurrentLayerPen())) << "kept: inside B";
    EXPECT_EQ(test::ScreenPixel(ScreenXOf(5), ScreenYOf(0)), PixelOf(PlateColour)) << "dropped: outside B";
    // If the two colours looked the same, the two checks above could not tell a kept fragment from
    // a dropped one.
    EXPECT_NE(PixelOf(CurrentLayerPen()), PixelOf(PlateColour));
}

TEST_F(ContourMergeTest, NoModeLeavesTheResultAlone) {
    test::WriteRecordFile(Path("A.TMP"), test::RectangleContour(0, 0, 20, 20));
    test::WriteRecordFile(Path("B.TMP"), test::RectangleContour(10, 10, 30, 30));
    const Records before = test::RectangleContour(1, 1, 2, 2);
    // The result file is filled beforehand, so that both emptying and rewriting it would show.
    test::WriteRecordFile(Path("R.TMP"), before);
    EXPECT_TRUE(MergeContourGroups(Path("A.TMP"), Path("B.TMP"), Path("R.TMP"), 0, 0, 1));
    EXPECT_EQ(test::RecordBytes(test::ReadRecordFile(Path("R.TMP"))), test::RecordBytes(before));
}

TEST_F(ContourMergeTest, ABoundaryBeyondTheLimitIsRefusedWithAWarningAndTheGroupsStay) {
    // A group B of 1,000,000 records: inside it fits, outside it needs the frame too. Its
    // squares lie away from A, so that the clip that runs stays quick.
    Records big;
    big.reserve(kMaxMergeBoundary);
    // A square takes five records, so 1,000,000 records hold 200,000 squares. They are 0.5 high at
    // a spacing of 1 and never touch. The loop after this one tops the group up to the exact limit
    // should the limit not be a multiple of five.
    for (float y = 1000; big.size() + 5 <= kMaxMergeBoundary; y += 1) {
        const Records square = test::RectangleContour(1000, y, 1000.5f, y + 0.5f);
        big.insert(big.end(), square.begin(), square.end());
    }
    while (big.size() < kMaxMergeBoundary) big.push_back({op::Point, 1000, 1000, 0});
    const Records a = test::RectangleContour(0, 0, 20, 20);
    test::WriteRecordFile(Path("A.TMP"), a);
    test::WriteRecordFile(Path("B.TMP"), big);
    // The list of shown boxes may already have entries, so the test counts from here.
    const size_t boxes = platform::script::BoxesShown().size();
    // The warning opens inside the merge call, so its answer has to be queued beforehand.
    platform::script::PushBoxAnswer(kIdOk);
    EXPECT_FALSE(MergeContourGroups(Path("A.TMP"), Path("B.TMP"), Path("R.TMP"), kMergeOutside, kMergeNothing, 1));
    ASSERT_EQ(platform::script::BoxesShown().size(), boxes + 1);
    // The message text is in the DOS code page while the box shows ANSI, hence the conversion
    // before comparing.
    EXPECT_EQ(platform::script::BoxesShown().back().text, DosTextToAnsi(GetMessageText(1097, -39)));
    EXPECT_TRUE(test::ReadRecordFile(Path("R.TMP")).empty());
    EXPECT_EQ(test::RecordBytes(test::ReadRecordFile(Path("A.TMP"))), test::RecordBytes(a));
    // Runs on the same files without rewriting them, so it also relies on the refused merge having
    // left both groups usable.
    EXPECT_TRUE(MergeContourGroups(Path("A.TMP"), Path("B.TMP"), Path("R.TMP"), kMergeInside, kMergeNothing, 1));
    EXPECT_EQ(platform::script::BoxesShown().size(), boxes + 1) << "inside, the boundary fits";
    EXPECT_TRUE(test::ReadRecordFile(Path("R.TMP")).empty()) << "A lies outside every square of B";
}

TEST_F(ContourMergeTest, FixedAndRandomPairsMatchShapely) {
    // Asked first, so that a missing Shapely stops the test with a clear message before any merge
    // is run.
    const test::ToolRun probe = test::RunTool({test::SystemPython(), "-c", "import shapely"});
    ASSERT_EQ(probe.exitCode, 0) << test::SystemPython() << " has no Shapely (python3-shapely): " << probe.output;
    struct Pair {
        std::string name;
        Records a, b;
    };
    // The fixed pairs cover shapes the random ones do not: bars that cross right through each
    // other, a group with a hole, and a group of two separate parts that B bridges.
    std::vector<Pair> pairs = {
        {"squares", test::RectangleContour(0, 0, 20, 20), test::RectangleContour(10, 10, 30, 30)},
        {"cross", test::RectangleContour(0, 8, 40, 12), test::RectangleContour(18, 0, 22, 30)},
        {"ring", test::Joined({test::RectangleContour(0, 0, 30, 30), test::RectangleContour(10, 10, 20, 20)}),
         test::RectangleContour(15, -5, 40, 25)},
        {"triangle", Contour({{0, 0}, {40, 0}, {20, 30}}), Contour({{5, 20}, {35, 20}, {20, -5}})},
        {"two_islands", test::Joined({test::RectangleContour(0, 0, 10, 10), test::RectangleContour(20, 0, 30, 10)}),
         test::RectangleContour(5, 5, 25, 15)},
    };
    // The fixed seed makes the random pairs repeat from run to run, so a failing case can be run
    // again.
    std::mt19937 random(7150);
    std::uniform_real_distribution<double> place(-8, 8);
    for (int i = 0; i < 12; ++i) {
        // A's corner count climbs from 8 to 41 while B's falls from 20 to 9. B's centre is moved
        // by at most 8 on each axis, about 11.3 in all, which is little enough for the two
        // polygons to overlap every time.
        Pair p{"random" + std::to_string(i), RandomPolygon(random, 0, 0, 20, 8 + i * 3), {}};
        p.b = RandomPolygon(random, place(random), place(random), 18, 20 - i);
        pairs.push_back(std::move(p));
    }
    // The numbers go straight into the manifest, where the script looks up the expected operation
    // by them: 1 keeps the lines inside the other group, 2 those outside, 0 none.
    const uint8_t modes[5][2] = {{2, 2}, {1, 1}, {1, 2}, {2, 1}, {1, 0}};
    std::string manifest;
    int n = 0;
    for (const Pair& p : pairs) {
        const std::string a = Path(p.name + "_A.TMP"), b = Path(p.name + "_B.TMP");
        for (const auto& m : modes) {
            // The running number gives each of the 17 x 5 = 85 results its own file, because the
            // script reads them all only after the last merge.
            const std::string r = Path(p.name + "_R" + std::to_string(n++) + ".TMP");
            // The script reads these same two files at the very end, so the comparison also
            // depends on the pair's last merge leaving them as written.
            test::WriteRecordFile(a, p.a);
            test::WriteRecordFile(b, p.b);
            ASSERT_TRUE(MergeContourGroups(a, b, r, m[0], m[1], 1)) << p.name;
            // The script splits a line at white space and expects exactly five fields, so the
            // paths must not contain blanks.
            manifest += a + " " + b + " " + r + " " + std::to_string(m[0]) + " " + std::to_string(m[1]) + "\n";
        }
    }
    test::WriteFileText(Path("cases.txt"), manifest);
    // The reader has to come first, as the check script uses contours() and sys without defining
    // them itself.
    test::WriteFileText(Path("check.py"), std::string(test::kPythonContourReader) + kCheckScript);
    const test::ToolRun check = test::RunTool({test::SystemPython(), Path("check.py"), Path("cases.txt")});
    EXPECT_EQ(check.exitCode, 0) << check.output;
}

TEST_F(ContourMergeTest, TheSpiralClearingKeepsThePlateOutsideTheContours) {
    PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 40.0f, 40.0f};
    test::WriteRecordFile(Path("S.TMP"), test::RectangleContour(10, 10, 30, 30));
    // Records already in the target show that the clearing path is appended behind them and does
    // not replace them.
    const Records before = test::RectangleContour(100, 100, 101, 101);
    test::WriteRecordFile(Path("T.TMP"), before);
    MergeContourFiles(Path("S.TMP"), Path("T.TMP"), 3, 2.0f);
    const Records target = test::ReadRecordFile(Path("T.TMP"));
    // Besides asking for a real path, this guards the iterator range in the next check, which
    // needs at least as many records as the target had before.
    ASSERT_GT(target.size(), before.size() + 10);
    EXPECT_EQ(test::RecordBytes(Records(target.begin(), target.begin() + before.size())), test::RecordBytes(before));
    double length = 0;
    // Starts one record into the new part, so that no stroke is measured from the old contour to
    // the path.
    for (size_t i = before.size() + 1; i < target.size(); ++i) {
        const TVectorRecord &p = target[i - 1], &q = target[i];
        if (q.Op != op::Point) continue;
        // The midpoint is tested because a stroke may properly end on the contour or the plate
        // edge; only its middle shows on which side it runs.
        const double mx = (p.X + q.X) / 2.0, my = (p.Y + q.Y) / 2.0;
        EXPECT_FALSE(mx > 10.001 && mx < 29.999 && my > 10.001 && my < 29.999) << "inside the contour at " << mx << ", " << my;
        EXPECT_TRUE(mx >= -0.001 && mx <= 40.001 && my >= -0.001 && my <= 40.001) << "off the plate";
        length += std::hypot(q.X - p.X, q.Y - p.Y);
    }
    // The spiral of pitch 2 out to radius 20 covers the ring between the square and the
    // circle of radius 20 about its centre: its area divided by the pitch, roughly.
    const double ring = M_PI * 20 * 20 - 20 * 20;
    // In numbers, the ring is 1256.6 - 400 = 856.6, which gives a length of about 428 with a
    // tolerance of 64 either way.
    EXPECT_NEAR(length, ring / 2.0, 0.15 * ring / 2.0);
}

// ---- The command ------------------------------------------------------------------------------

// The layer holds squares A (0, 0)-(20, 20) and B (10, 10)-(30, 30) and a square apart.
class MergeContoursCommandTest : public ContourMergeTest {
protected:
    // The base class must prepare the view and work files first. The record count is kept apart
    // from the layer file, so it has to be refreshed after the file is written directly.
    void SetUp() override {
        ContourMergeTest::SetUp();
        test::WriteRecordFile(Path("Layer0.TMP"), test::Joined({apart, a, b}));
        UpdateCurrentLayerRecordCount();
    }
    // The place of a dialog tile (0 ... 5, row by row) on the screen.
    static std::pair<int, int> Tile(int i) {
        // Even tiles are in the left column, centred 177 pixels from the right edge of the screen,
        // odd ones 59 pixels from it. The rows are centred at y = 163, 265 and 367, so tile 2 is
        // at (ScreenWidth - 177, 265).
        const int x = i % 2 == 0 ? ScreenWidth - 236 + 16 + 43 : ScreenWidth - 16 - 43;
        const int y = 96 + (i / 2 == 0 ? 32 : i / 2 == 1 ? 134 : 236) + 35;
        return {x, y};
    }
    static test::UserStage ClickTile(int i) { return ClickAt(Tile(i).first, Tile(i).second); }
    static test::UserStage ClickWorld(float x, float y, Button button = Button::Left) {
        return ClickAt(ScreenXOf(x), ScreenYOf(y), button);
    }
    Records Layer() { return test::ReadRecordFile(Path("Layer0.TMP")); }

    const Records apart = test::RectangleContour(60, 60, 70, 70);
    // A has a corner every 5 mm, so that its split polls Escape (every eighth record).
    const Records a = Contour({{0, 0}, {5, 0}, {10, 0}, {15, 0}, {20, 0}, {20, 5}, {20, 10}, {20, 15}, {20, 20},
                               {15, 20}, {10, 20}, {5, 20}, {0, 20}, {0, 15}, {0, 10}, {0, 5}});
    const Records b = test::RectangleContour(10, 10, 30, 30);
};

TEST_F(MergeContoursCommandTest, TheSumOfTwoPickedSquaresGoesIntoTheLayerAsOneOutline) {
    // Tile 2 is the sum. Each group is picked by a left click on its outline, A at (0, 5) and B at
    // (30, 25), and a right click ends the pick. All stages are queued beforehand because the
    // command returns only when it is finished.
    test::QueueStages({ClickTile(2), ClickWorld(0, 5), ClickWorld(90, 200, Button::Right), ClickWorld(30, 25),
                       ClickWorld(90, 200, Button::Right)});
    MergeContours();
    const Records layer = Layer();
    // Without this check a shorter layer would make the iterator ranges below run past its end.
    ASSERT_GE(layer.size(), apart.size());
    // The untouched square keeps its place at the front; the merged outline follows it at the end
    // of the layer.
    EXPECT_EQ(test::RecordBytes(Records(layer.begin(), layer.begin() + apart.size())), test::RecordBytes(apart));
    const Records merged(layer.begin() + apart.size(), layer.end());
    size_t open = 0;
    EXPECT_NEAR(ContourAreas(merged, open), 700.0, 1e-3);
    EXPECT_EQ(test::CountContourStarts(merged), 1u);
    EXPECT_EQ(ActiveBufferInUse, 0);
}

TEST_F(MergeContoursCommandTest, WithoutASecondGroupTheFirstGoesBackUnchanged) {
    // The second right click comes without a pick before it, so the second group stays empty.
    test::QueueStages({ClickTile(3), ClickWorld(0, 5), ClickWorld(90, 200, Button::Right),
                       ClickWorld(90, 200, Button::Right)});
    MergeContours();
    // The records of A are unchanged but their place is not: A was taken out of the layer and is
    // appended again, so it now follows B.
    EXPECT_EQ(test::RecordBytes(Layer()), test::RecordBytes(test::Joined({apart, b, a})));
}

TEST_F(MergeContoursCommandTest, EscapeDuringTheSplitPutsBothGroupsBack) {
    // The right button that ends the second pick is held while Escape is typed, so the key
    // waits for the split.
    const int rx = ScreenXOf(90), ry = ScreenYOf(200);
    test::QueueStages({ClickTile(2), ClickWorld(0, 5), ClickWorld(90, 200, Button::Right), ClickWorld(30, 25),
                       [=] { platform::script::MouseDown(Button::Right, rx, ry); },
                       test::Type(0x1B),
                       [=] { platform::script::MouseUp(Button::Right, rx, ry); }});
    // Yes confirms the cancel question; it is queued now because the question appears while the
    // command runs.
    platform::script::PushBoxAnswer(kIdYes);
    MergeContours();
    ASSERT_FALSE(platform::script::BoxesShown().empty());
    EXPECT_EQ(platform::script::BoxesShown().back().text, DosTextToAnsi(GetMessageText(29, -39)))
        << "the cancel question of the split";
    // The groups return in the order they were picked, A and then B, which here restores the
    // original sequence.
    EXPECT_EQ(test::RecordBytes(Layer()), test::RecordBytes(test::Joined({apart, a, b})));
    EXPECT_EQ(ActiveBufferInUse, 0);
}

TEST_F(MergeContoursCommandTest, ClosingTheDialogLeavesTheLayerAsItWas) {
    const auto close = [] { return std::pair<int, int>{ScreenWidth - 26 + 11, 96 + 4 + 11}; };
    // Both ways out are tried, the close button at the top right and the right mouse button. The
    // layer needs no rewriting between the rounds, as each must leave it unchanged.
    for (const test::UserStage& end : {ClickAt(close().first, close().second), ClickWorld(90, 200, Button::Right)}) {
        test::QueueStages({end});
        MergeContours();
        EXPECT_EQ(test::RecordBytes(Layer()), test::RecordBytes(test::Joined({apart, a, b})));
        // Ends the scripted stages of this round, so that nothing is carried over into the next
        // one.
        test::FinishStages();
    }
}

}  // namespace
}  // namespace zevo
