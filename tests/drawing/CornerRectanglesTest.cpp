/*
 * Checks the outlines of rectangles with worked corners, of ellipses and of rhombi in three ways:
 * against exact points and distances, through the dialogs that make them, and with a Python script
 * that reads the written record files with Shapely. The dialog tests compare a dialog's outline
 * with what the geometry functions give for the same settings. Parameter section 59 is shared
 * state: a confirmed form stores its values there and the next one starts from them, so tests that
 * confirm several forms reset the defaults in between.
 */
#include "drawing/CornerRectangles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "ShapeDialogTesting.h"
#include "core/CodePage.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "drawing/Slots.h"
#include "platform/Script.h"
#include "support/ExternalTool.h"
#include "support/ShapelyScripts.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::Then;
using test::Typed;
using test::UserStage;

// Z is set to zero as well, because several tests compare records byte for byte.
TVectorRecord P(uint8_t op, float x, float y) { return TVectorRecord{op, x, y, 0.0f}; }

// The factory settings of section 59 with a reference, a place and an angle.
TCornerShapeSettings Shape(float width, float height, float corner, uint8_t reference = 5, float x = 0,
                           float y = 0, float angle = 0) {
    return TCornerShapeSettings{width, height, corner, reference, x, y, angle};
}

class CornerRectanglesTest : public test::ShapeDialogTest {
protected:
    // Reads what is stored, not what a dialog returned. The struct is zeroed first so that the
    // byte comparisons in the tests start from known contents.
    static TCornerShapeSettings Section59() {
        TCornerShapeSettings s{};
        ReadParamSection(kCornerShapeSection, &s, sizeof s);
        return s;
    }

    // The dialog of the kind (corner kinds 1..4, then 5 the ellipse and 6 the rhombus) run
    // with the user's stages; the outline it leaves.
    static std::vector<TVectorRecord> RunDialog(int kind, const std::vector<UserStage>& stages) {
        test::QueueStages(stages);
        std::vector<TVectorRecord> records = {P(11, 1, 2)};  // anything from before goes
        if (kind <= 4)
            EditCornerRectangle(static_cast<int16_t>(kind), records);
        else
            EditEllipseOrRhombus(kind == 5 ? kShapeEllipse : kShapeRhombus, records);
        test::FinishStages();
        // A key left over would mean that the dialog closed earlier than the test intended.
        EXPECT_EQ(test::StagesLeft(), 0u);
        return records;
    }
};

// Comes back empty if the corner does not fit the sides, which the refusal test below relies on.
std::vector<TVectorRecord> Rectangle(int16_t kind, const TCornerShapeSettings& s) {
    std::vector<TVectorRecord> records;
    AppendCornerRectangle(records, kind, s);
    return records;
}

// ---- Geometry -------------------------------------------------------------------------------

TEST_F(CornerRectanglesTest, TheReferencePointLiesOnTheBoxOfTheShape) {
    // A box of 40 x 20 whose reference point is (100, 50).
    const struct {
        // Numbered in rows from the top left, with y running upwards: 1 makes (100, 50) the top
        // left corner, so the box starts at (100, 50 - 20) = (100, 30), while 7 makes it the lower
        // left corner itself. 5 is the centre, (100 - 20, 50 - 10) = (80, 40), and 0 is treated
        // like 5.
        uint8_t reference;
        float x0, y0;
    } cases[] = {
        {1, 100, 30}, {2, 80, 30}, {3, 60, 30}, {4, 100, 40}, {5, 80, 40},
        {6, 60, 40},  {7, 100, 50}, {8, 80, 50}, {9, 60, 50}, {0, 80, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int{c.reference});
        float x0 = 0, y0 = 0;
        ShapeBoxCorner(c.reference, 100, 50, 40, 20, x0, y0);
        EXPECT_EQ(x0, c.x0);
        EXPECT_EQ(y0, c.y0);
    }
}

TEST_F(CornerRectanglesTest, ChamferedAndNotchedCornersAreStraightCuts) {
    // The defaults: 50 x 30 with R 5 about the origin, from (-25, -10) clockwise.
    const std::vector<TVectorRecord> chamfered = {
        P(11, -25, -10), P(10, -25, 10), P(10, -20, 15), P(10, 20, 15),  P(10, 25, 10),
        P(10, 25, -10),  P(10, 20, -15), P(10, -20, -15), P(10, -25, -10)};
    // Each corner has the chamfer's two points, 5 along either side, and between them the point
    // where the cuts meet: (-25, 10), (-20, 10), (-20, 15). That makes 4 * 3 points and the
    // closing one.
    const std::vector<TVectorRecord> notched = {
        P(11, -25, -10), P(10, -25, 10), P(10, -20, 10),  P(10, -20, 15), P(10, 20, 15),
        P(10, 20, 10),   P(10, 25, 10),  P(10, 25, -10),  P(10, 20, -10), P(10, 20, -15),
        P(10, -20, -15), P(10, -20, -10), P(10, -25, -10)};
    EXPECT_EQ(test::RecordBytes(Rectangle(kCornerChamfer, Shape(50, 30, 5))), test::RecordBytes(chamfered));
    EXPECT_EQ(test::RecordBytes(Rectangle(kCornerNotch, Shape(50, 30, 5))), test::RecordBytes(notched));
}

TEST_F(CornerRectanglesTest, RoundedCornersAreQuarterCirclesOfTheCornerSize) {
    const TCornerShapeSettings s = Shape(50, 30, 5);
    const double corners[4][2] = {{-25, 15}, {25, 15}, {25, -15}, {-25, -15}};
    // Outward: every point is R from the rectangle that lies R inside the box.
    const std::vector<TVectorRecord> outward = Rectangle(kCornerRoundOutward, s);
    test::ExpectClosedOutline(outward);
    for (const TVectorRecord& r : outward) {
        // The inner rectangle reaches 20 and 10 from the middle, and a distance inside it counts
        // as zero. (25, 0) gives dx = 5 and dy = 0; on an arc both parts count, as from the centre
        // (20, 10).
        const double dx = std::max(std::abs(r.X) - 20.0, 0.0), dy = std::max(std::abs(r.Y) - 10.0, 0.0);
        EXPECT_NEAR(std::hypot(dx, dy), 5, 1e-4) << r.X << " " << r.Y;
    }
    // Inward: every point is on the box's edges or R from a corner, never nearer a corner.
    const std::vector<TVectorRecord> inward = Rectangle(kCornerRoundInward, s);
    test::ExpectClosedOutline(inward);
    // Counts points off the box's edges. The points of a plain chamfer lie on the edges, 5 from a
    // corner, and would pass the checks in the loop, so only this count shows that there are arcs.
    size_t onArcs = 0;
    for (const TVectorRecord& r : inward) {
        double nearest = 1e9;
        for (const auto& c : corners) nearest = std::min(nearest, std::hypot(r.X - c[0], r.Y - c[1]));
        EXPECT_GT(nearest, 5 - 1e-4) << r.X << " " << r.Y;
        const bool onEdge = std::abs(std::abs(r.X) - 25) < 1e-5 || std::abs(std::abs(r.Y) - 15) < 1e-5;
        if (!onEdge) {
            EXPECT_NEAR(nearest, 5, 1e-4) << r.X << " " << r.Y;
            ++onArcs;
        }
    }
    EXPECT_GE(onArcs, 4u) << "each corner bites a quarter circle";
    for (const auto* outline : {&outward, &inward}) {
        // The plus passes a value instead of the field itself, to which the macro would otherwise
        // bind a reference.
        EXPECT_EQ(+(*outline)[0].X, -25.0f);
        EXPECT_EQ(+(*outline)[0].Y, -10.0f);
        const test::TBounds b = test::BoundsOf(*outline);
        EXPECT_NEAR(b.minX, -25, 1e-5);
        EXPECT_NEAR(b.maxX, 25, 1e-5);
        EXPECT_NEAR(b.minY, -15, 1e-5);
        EXPECT_NEAR(b.maxY, 15, 1e-5);
        EXPECT_LT(test::SignedArea(*outline), 0) << "clockwise";
    }
}

TEST_F(CornerRectanglesTest, EllipsesStartAtTheirRightmostPointAndRunCounterClockwise) {
    std::vector<TVectorRecord> records;
    AppendEllipseBySize(records, Shape(50, 30, 5, 1, 10, 20));  // box (10, -10)-(60, 20)
    test::ExpectClosedOutline(records);
    EXPECT_EQ(+records[0].X, 60.0f);
    EXPECT_EQ(+records[0].Y, 5.0f);
    // Dividing by the half axes 25 and 15 about the centre (35, 5) maps the ellipse onto the unit
    // circle; the start (60, 5) gives 25 / 25 = 1.
    for (const TVectorRecord& r : records)
        EXPECT_NEAR(std::hypot((r.X - 35) / 25, (r.Y - 5) / 15), 1, 1e-5) << r.X << " " << r.Y;
    EXPECT_GT(test::SignedArea(records), 0);
}

TEST_F(CornerRectanglesTest, RhombiJoinTheMiddlesOfTheBoxSides) {
    std::vector<TVectorRecord> records;
    AppendRhombus(records, Shape(50, 30, 5, 7, 10, 20));  // box (10, 20)-(60, 50)
    const std::vector<TVectorRecord> expected = {P(11, 10, 35), P(10, 35, 50), P(10, 60, 35), P(10, 35, 20),
                                                 P(10, 10, 35)};
    EXPECT_EQ(test::RecordBytes(records), test::RecordBytes(expected));
}

TEST_F(CornerRectanglesTest, ShapesTurnAboutTheirReferencePoint) {
    // The box (10, 20)-(60, 50) about its lower left corner (10, 20) by 90 degrees and, with
    // reference 8, the middle of the bottom edge at (10, 20).
    const struct {
        const char* name;
        TCornerShapeSettings settings;
        // Positive angles turn counter-clockwise: the far corner (60, 50) lies (50, 30) from the
        // turning point, which becomes (-30, 50), so it lands on (-20, 70). With reference 8 the
        // box reaches 25 to either side of x = 10, from -15 to 35.
        double minX, minY, maxX, maxY;
    } cases[] = {
        {"turned about the lower left corner", Shape(50, 30, 5, 7, 10, 20, 90), -20, 20, 10, 70},
        {"reference 8 at the middle of the bottom edge", Shape(50, 30, 5, 8, 10, 20), -15, 20, 35, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<TVectorRecord>> outlines(3);
        AppendCornerRectangle(outlines[0], kCornerChamfer, c.settings);
        AppendEllipseBySize(outlines[1], c.settings);
        AppendRhombus(outlines[2], c.settings);
        // The ellipse's points need not fall on its vertices: they reach the box within
        // the chord error.
        const double near[3] = {1e-4, 1e-3, 1e-4};
        for (size_t i = 0; i < outlines.size(); ++i) {
            const test::TBounds b = test::BoundsOf(outlines[i]);
            EXPECT_NEAR(b.minX, c.minX, near[i]);
            EXPECT_NEAR(b.minY, c.minY, near[i]);
            EXPECT_NEAR(b.maxX, c.maxX, near[i]);
            EXPECT_NEAR(b.maxY, c.maxY, near[i]);
        }
    }
}

TEST_F(CornerRectanglesTest, ACornerOfHalfTheSideOrMoreIsRefused) {
    const struct {
        const char* name;
        float width, height, corner;
        // Equality already counts as too large: 15 is half of 30 and 25 half of 50. The corners at
        // both ends would then leave nothing of the side between them.
        bool fits;
    } cases[] = {
        {"the defaults", 50, 30, 5, true},
        {"R 15 with height 30", 50, 30, 15, false},
        {"R 25 with width 50", 50, 60, 25, false},
        {"just below half the height", 50, 30, 14.99f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CornerSizeFits(c.width, c.height, c.corner), c.fits);
        for (int16_t kind = kCornerRoundOutward; kind <= kCornerNotch; ++kind)
            EXPECT_EQ(Rectangle(kind, Shape(c.width, c.height, c.corner)).empty(), !c.fits);
    }
}

// ---- The dialogs ---------------------------------------------------------------------------------

UserStage Enter() { return test::EnterKey(); }
UserStage Esc() { return test::EscKey(); }
// Confirms the whole form from the field it is pressed in, so later fields need no Enter.
UserStage F1() { return test::FunctionKey(1); }

TEST_F(CornerRectanglesTest, ConfirmedFormsMakeTheShapeAndKeepTheValues) {
    // Width 40 typed into the first field, the rest confirmed as they are.
    const auto typedWidth = Then(Typed("40"), {F1()});
    const TCornerShapeSettings s = Shape(40, 30, 5);
    std::vector<TVectorRecord> ellipse, rhombus;
    AppendEllipseBySize(ellipse, s);
    AppendRhombus(rhombus, s);
    const struct {
        int kind;
        std::vector<TVectorRecord> expected;
    } cases[] = {
        {1, Rectangle(1, s)}, {2, Rectangle(2, s)}, {3, Rectangle(3, s)},
        {4, Rectangle(4, s)}, {5, ellipse},         {6, rhombus},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // The case before stored its width of 40, and starting from that the form would give the
        // expected shape even if the typing had no effect.
        SetAllParamDefaults();
        EXPECT_EQ(test::RecordBytes(RunDialog(c.kind, typedWidth)), test::RecordBytes(c.expected));
        const TCornerShapeSettings after = Section59();
        EXPECT_EQ(std::memcmp(&after, &s, sizeof s), 0) << "section 59 holds the form's values";
    }
}

TEST_F(CornerRectanglesTest, ACornerTooLargeForTheRectangleIsRefusedAndTheFormComesAgain) {
    // The box opens inside the dialog call, so its answer must be waiting. After the refusal the
    // form starts again at its first field, which is why two Enters come before the 14 once more.
    script::PushBoxAnswer(platform::IDOK);
    // R (third field) 15 against the height 30: refused; then 14 is made.
    const std::vector<TVectorRecord> records =
        RunDialog(1, Then(Then({Enter(), Enter()}, Typed("15")), Then({F1(), Enter(), Enter()}, Then(Typed("14"), {F1()}))));
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    // The message is stored as DOS text while the box shows ANSI, so it is converted before
    // comparing.
    EXPECT_EQ(script::BoxesShown()[0].text, DosTextToAnsi(GetMessageText(2751, -39)));
    EXPECT_EQ(test::RecordBytes(records), test::RecordBytes(Rectangle(1, Shape(50, 30, 14))));
    EXPECT_EQ(+Section59().CornerSize, 14.0f);
}

TEST_F(CornerRectanglesTest, CancelledFormsMakeNothingAndKeepTheSettings) {
    // Read once before the loop, so a change made by any of the six dialogs shows up in the
    // comparisons that follow it.
    const TCornerShapeSettings before = Section59();
    for (int kind = 1; kind <= 6; ++kind) {
        SCOPED_TRACE(kind);
        script::PushBoxAnswer(platform::IDOK);
        // For kind 1 a corner of 20, too large for the height of 30, is confirmed and refused
        // before Esc, so the cancelled form is the repeated one. The other kinds type a new width
        // and cancel at once.
        const std::vector<UserStage> stages =
            kind == 1 ? Then(Then({Enter(), Enter()}, Typed("20")), {F1(), Esc()}) : Then(Typed("7"), {Esc()});
        EXPECT_TRUE(RunDialog(kind, stages).empty());
        const TCornerShapeSettings after = Section59();
        EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    }
}

TEST_F(CornerRectanglesTest, F2InTheXOrYFieldPicksTheReferencePoint) {
    // The rectangle's fields: w, h, R, reference, X, Y, angle; the ellipse's: w, h,
    // reference, X, Y, angle. Four Enters reach the rectangle's X and the ellipse's Y.
    const std::vector<UserStage> toField = {Enter(), Enter(), Enter(), Enter(), test::FunctionKey(2)};
    // One entry sets both coordinates, X first, whichever of the two fields F2 was pressed in.
    const std::vector<UserStage> typedPoint = Then(Typed("12.5 -3"), {Enter()});
    const struct {
        const char* name;
        int kind;
        std::vector<UserStage> stages;
        float x, y;
        // False where Esc follows a completed pick: the point was chosen, yet no outline may
        // remain.
        bool made;
    } cases[] = {
        {"a rectangle's X field, the point typed", 1, Then(Then(toField, typedPoint), {F1()}), 12.5f, -3, true},
        {"an ellipse's Y field", 5, Then(Then(toField, typedPoint), {F1()}), 12.5f, -3, true},
        {"the pick cancelled keeps the place", 1,
         Then(toField, {test::ClickAt(300, 300, script::Button::Right), F1()}), 0, 0, true},
        {"the form cancelled after the pick drops the shape made for it", 1,
         Then(Then(toField, typedPoint), {Esc()}), 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetAllParamDefaults();
        const std::vector<TVectorRecord> records = RunDialog(c.kind, c.stages);
        if (!c.made) {
            EXPECT_TRUE(records.empty());
            continue;
        }
        std::vector<TVectorRecord> expected;
        if (c.kind == 5)
            AppendEllipseBySize(expected, Shape(50, 30, 5, 5, c.x, c.y));
        else
            AppendCornerRectangle(expected, 1, Shape(50, 30, 5, 5, c.x, c.y));
        EXPECT_EQ(test::RecordBytes(records), test::RecordBytes(expected));
        EXPECT_EQ(+Section59().X, c.x);
        EXPECT_EQ(+Section59().Y, c.y);
    }
}

// ---- The outlines read by Shapely --------------------------------------------------------------

constexpr const char* kOutlineCheckScript = R"PY(
import math, sys
from shapely.geometry import LinearRing, Polygon

# Each line of the table: file, exact area, 'cw' or 'ccw' and the length from which an
# edge is a straight side, not a chord of an arc. The area may differ from the exact one
# by what the chords cut off or add: for each chord at most its length times its sagitta
# on the circle through it and a neighbour (the smaller of the two: an arc's end chord
# has a straight side on one side).
def circumradius(a, b, c):
    ab, bc, ca = math.dist(a, b), math.dist(b, c), math.dist(c, a)
    cross = abs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]))
    return math.inf if cross == 0 else ab * bc * ca / (2 * cross)

def chord_error(ring, straight):
    pts = ring[:-1]
    n = len(pts)
    total = 0.0
    for i in range(n):
        a, b = pts[i], pts[(i + 1) % n]
        c = math.dist(a, b)
        if c >= straight:
            continue
        r = min(circumradius(pts[i - 1], a, b), circumradius(a, b, pts[(i + 2) % n]))
        if math.isinf(r):
            continue
        total += c * (r - math.sqrt(max(r * r - c * c / 4, 0.0)))
    return total

faults = []
for line in open(sys.argv[1]):
    name, exact, sense, straight = line.split()
    exact, straight = float(exact), float(straight)
    rings = contours(name)
    if len(rings) != 1:
        faults.append('%s: %d contours' % (name, len(rings)))
        continue
    ring = rings[0]
    poly = Polygon(ring)
    if not poly.is_valid:
        faults.append('%s: not a valid polygon' % name)
    if LinearRing(ring).is_ccw != (sense == 'ccw'):
        faults.append('%s: not %s' % (name, sense))
    tolerance = chord_error(ring, straight) + 1e-4
    if tolerance > exact * 0.005:
        faults.append('%s: chords of %.5f too coarse' % (name, tolerance))
    if abs(poly.area - exact) > tolerance:
        faults.append('%s: area %.5f, exact %.5f, chord error %.5f' % (name, poly.area, exact, tolerance))
print('\n'.join(faults))
sys.exit(1 if faults else 0)
)PY";

TEST_F(CornerRectanglesTest, ShapelyReadsEveryOutlineAsAValidPolygonOfTheExactArea) {
    // Tried on its own first, so that a missing library is not reported as a fault in an outline.
    const test::ToolRun probe = test::RunTool({test::SystemPython(), "-c", "import shapely"});
    ASSERT_EQ(probe.exitCode, 0) << test::SystemPython() << " without shapely: " << probe.output;
    const double pi = std::numbers::pi;
    // Moving and turning leave an area unchanged, so the formulas below need only w, h and r.
    const TCornerShapeSettings s = Shape(50, 30, 5, 3, 7, -4, 33);
    const double w = 50, h = 30, r = 5;
    struct Case {
        std::string name;
        std::vector<TVectorRecord> outline;
        double area;
        const char* sense;
        double straight;  // edges from this length on are straight sides
    };
    std::vector<Case> cases;
    const auto add = [&](const std::string& name, double area, const char* sense, double straight, auto make) {
        Case c{name, {}, area, sense, straight};
        make(c.outline);
        cases.push_back(std::move(c));
    };
    // Between the cap centres lie 50 - 10 = 40, so the area is a 40 by 10 band and two half discs
    // of radius 5. The limit of 39 is just below the sides' length, which keeps them out of the
    // chord error.
    add("StraightSlot.TMP", 40 * 10 + pi * 25, "cw", 39, [](auto& o) { AppendStraightSlot(o, 3, 4, 50, 10, 25); });
    // A circular slot: the band over the centre line's arc between the cap centres, and
    // the two half discs of the caps.
    add("CircularSlot.TMP", (30 * pi / 180 - 2 * std::asin(5.0 / 100)) * 100 * 10 + pi * 25, "cw", 1e9,
        [](auto& o) { AppendCircularSlot(o, 0, 0, 100, 10, 90, 30); });
    // Each cap centre lies asin(3 / 20) inside its end of the 120 degrees, 3 being the cap radius,
    // and the band's area is its centre line times its width. The sides are arcs too, so the limit
    // of 1e9 makes every edge count as a chord.
    add("WideCircularSlot.TMP", (120 * pi / 180 - 2 * std::asin(3.0 / 20)) * 20 * 6 + pi * 9, "cw", 1e9,
        [](auto& o) { AppendCircularSlot(o, 10, -5, 20, 6, -30, 120); });
    // Each corner square of 25 keeps only its quarter disc: 1500 - (4 - pi) * 25 = 1478.54. The
    // shortest straight side is 30 - 2 * 5 = 20, hence 19.
    add("RoundOutward.TMP", w * h - (4 - pi) * r * r, "cw", 19, [&](auto& o) { AppendCornerRectangle(o, 1, s); });
    // Four quarter discs are cut out, together one full circle: 1500 - 78.54 = 1421.46.
    add("RoundInward.TMP", w * h - pi * r * r, "cw", 19, [&](auto& o) { AppendCornerRectangle(o, 2, s); });
    // Four triangles of 12.5 go, leaving 1450. A limit of 0 treats every edge as straight, so only
    // the fixed 1e-4 is allowed.
    add("Chamfered.TMP", w * h - 2 * r * r, "cw", 0, [&](auto& o) { AppendCornerRectangle(o, 3, s); });
    add("Notched.TMP", w * h - 4 * r * r, "cw", 0, [&](auto& o) { AppendCornerRectangle(o, 4, s); });
    add("Ellipse.TMP", pi * w * h / 4, "ccw", 1e9, [&](auto& o) { AppendEllipseBySize(o, s); });
    add("Rhombus.TMP", w * h / 2, "cw", 0, [&](auto& o) { AppendRhombus(o, s); });
    std::ostringstream table;
    // The default six digits would write 1478.5398 as 1478.54, an error above the script's fixed
    // allowance of 1e-4.
    table.precision(10);
    for (const Case& c : cases) {
        test::WriteRecordFile(Path(c.name), c.outline);
        // The script splits a line at blanks into exactly four parts, so the path itself must not
        // contain one.
        table << Path(c.name) << " " << c.area << " " << c.sense << " " << c.straight << "\n";
    }
    test::WriteFileText(Path("outlines.txt"), table.str());
    // The reader goes in front because the script calls contours() without defining it.
    test::WriteFileText(Path("outline_check.py"), std::string(test::kPythonContourReader) + kOutlineCheckScript);
    const test::ToolRun run = test::RunTool({test::SystemPython(), Path("outline_check.py"), Path("outlines.txt")});
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

}  // namespace
}  // namespace zevo
