#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "CurveTesting.h"
#include "ScriptedView.h"
#include "core/ParamStore.h"
#include "core/Colours.h"
#include "core/ScreenPixels.h"
#include "ui/VectorDrawing.h"
#include "drawing/CornerRectangles.h"
#include "drawing/Shapes.h"
#include "platform/Files.h"
#include "platform/Window.h"
#include "support/ExternalTool.h"
#include "support/ShapelyScripts.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;

constexpr double kPi = std::numbers::pi;

TVectorRecord R(uint8_t o, float x, float y, float z = 0.0f) { return TVectorRecord{o, x, y, z}; }

class ShapesTest : public test::CurveConstructionTest {
protected:
    void ClearLayer() { SetLayer({}); }

    // A polygon (109 ... 112) or star (122) about (cx, cy), clicked or typed, with the
    // typed count and radii.
    void DrawTyped(uint16_t code, float cx, float cy, const std::string& count, const std::vector<std::string>& radii,
                   bool typedCentre = false) {
        if (typedCentre) {
            Type(std::to_string(cx) + " " + std::to_string(cy));
        } else {
            test::ScriptClick(cx, cy);
        }
        Type(count);
        for (const std::string& r : radii) Type(r);
        Run(code);
    }
};

// One closed contour on the empty layer: an op-11 record, op-10 records, the last on the
// first, z 0.
void ExpectOneClosedContour(const std::vector<TVectorRecord>& layer, size_t records) {
    ASSERT_EQ(layer.size(), records);
    EXPECT_EQ(layer[0].Op, op::ContourStart);
    for (size_t i = 1; i < layer.size(); ++i) EXPECT_EQ(layer[i].Op, op::Point) << i;
    for (const TVectorRecord& r : layer) EXPECT_EQ(float{r.Z}, 0.0f);
    EXPECT_EQ(float{layer.back().X}, float{layer[0].X});
    EXPECT_EQ(float{layer.back().Y}, float{layer[0].Y});
}

double DistanceFrom(const TVectorRecord& r, double cx, double cy) { return std::hypot(r.X - cx, r.Y - cy); }

TEST(ShapeCornerCount, TheCountIsCheckedBeforeItIsRounded) {
    struct {
        const char* text;
        bool valid;
        int corners;
        float angle;
    } cases[] = {
        {"3.4", true, 3, 0},     {"2.6", false, 0, 0},     {"20.5", false, 0, 0}, {"20.4", false, 0, 0}, {"20", true, 20, 0},
        {"6 30", true, 6, 30},   {"5 -359.9", true, 5, -359.9f}, {"5 360", false, 0, 0},
        {"4 10 20", false, 0, 0}, {"", false, 0, 0},       {"x", false, 0, 0},    {"4,5", true, 4, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int corners = -1;
        float angle = -1;
        EXPECT_EQ(ParseCornerCount(c.text, corners, angle), c.valid);
        if (c.valid) {
            EXPECT_EQ(corners, c.corners);
            EXPECT_FLOAT_EQ(angle, c.angle);
        }
    }
}

// Kinds 1 and 3 put a corner at the start angle, kinds 2 and 4 stand on a horizontal
// lowest side; kinds 3 and 4 take the radius as the inscribed circle's.
TEST_F(ShapesTest, RegularPolygonsOfTheFourKinds) {
    struct {
        uint16_t code;
        const char* count;
        const char* radius;
        size_t corners;
        double cornerRadius;
        bool cornerAtStart;  // else: the lowest side horizontal
        bool typedCentre = false;
    } cases[] = {
        {109, "6", "20", 6, 20, true},
        {110, "6", "20", 6, 20, false},
        {111, "4", "10", 4, 14.142136, true},
        {112, "4", "10", 4, 14.142136, false},
        {112, "5", "10", 5, 10 / std::cos(kPi / 5), false},
        {109, "3.4", "15", 3, 15, true},
        {110, "8", "12", 8, 12, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " n " << c.count);
        ClearLayer();
        DrawTyped(c.code, 50, 150, c.count, {c.radius}, c.typedCentre);
        const std::vector<TVectorRecord> layer = Layer();
        ExpectOneClosedContour(layer, c.corners + 1);
        double lowest = 1e9;
        for (const TVectorRecord& r : layer) {
            EXPECT_NEAR(DistanceFrom(r, 50, 150), c.cornerRadius, 2e-4);
            lowest = std::min(lowest, double{r.Y});
        }
        if (c.cornerAtStart) {
            EXPECT_NEAR(layer[0].X, 50 + c.cornerRadius, 2e-4);
            EXPECT_NEAR(layer[0].Y, 150, 2e-4);
        } else {
            size_t onLowest = 0;
            for (size_t i = 0; i + 1 < layer.size(); ++i) onLowest += std::fabs(layer[i].Y - lowest) < 2e-4;
            EXPECT_EQ(onLowest, 2u) << "two corners on the lowest side";
        }
        EXPECT_EQ(float{Construction.LastPoint.X}, 50.0f) << "the centre becomes the last point";
    }
}

// A count outside 3 ... 20 before rounding keeps the entry field open: 2.6 is refused and
// the 5 typed after it (the field emptied) gives a pentagon.
TEST_F(ShapesTest, ARefusedCountKeepsTheFieldOpen) {
    ClearLayer();
    test::ScriptClick(50, 150);
    Type("2.6");
    script::TypeText("\b\b\b");
    Type("5");
    Type("10");
    Run(109);
    ExpectOneClosedContour(Layer(), 6);
}

// The right button at the last input removes the preview and writes nothing; a line of
// the drawing under the preview stays on the view. Esc in the count field ends the
// command.
TEST_F(ShapesTest, ACancelledShapeWritesNothingAndLeavesTheViewAsItWas) {
    struct {
        const char* name;
        uint16_t code;
        std::function<void()> before;  // the inputs before the moves
    } cases[] = {
        {"polygon", 110, [] { Type("6"); }},
        {"star", 122, [] {
             Type("5");
             test::ScriptClick(60, 150);
         }},
        {"rectangle", 119, [] {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearLayer();
        HideSoftwareCursor();
        SetDrawMode(platform::R2_COPYPEN, kColourBlack);
        MoveToWorld(0, 150);
        LineToWorld(100, 150);
        const std::vector<uint32_t> screen = test::GrabGraphicArea();
        test::ScriptClick(50, 150);
        c.before();
        for (const float x : {70.0f, 75.0f}) test::ScriptMove(x, 160);
        test::ScriptClick(80, 170, Button::Right);
        Run(c.code);
        EXPECT_TRUE(Layer().empty());
        // The centre's marker stays; nothing of the preview does.
        const std::vector<uint32_t> after = test::GrabGraphicArea();
        ASSERT_EQ(after.size(), screen.size());
        const int width = GraphicArea.X2 - GraphicArea.X1 + 1;
        size_t changed = 0;
        for (size_t i = 0; i < after.size(); ++i) {
            const int x = GraphicArea.X1 + static_cast<int>(i) % width;
            const int y = GraphicArea.Y1 + static_cast<int>(i) / width;
            const bool nearCentre = std::abs(x - test::ScreenXOf(50)) <= 6 && std::abs(y - test::ScreenYOf(150)) <= 6;
            if (!nearCentre && after[i] != screen[i]) ++changed;
        }
        EXPECT_EQ(changed, 0u);
    }

    test::ScriptClick(50, 150);
    script::TypeChar(27);
    Run(111);
    EXPECT_TRUE(Layer().empty());
}

// A 5-pointed star writes 11 records, the first and last on the second radius at the
// start angle, the odd ones on the first radius.
TEST_F(ShapesTest, AFivePointedStar) {
    ClearLayer();
    DrawTyped(122, 50, 150, "5 90", {"10", "25"});
    const std::vector<TVectorRecord> layer = Layer();
    ExpectOneClosedContour(layer, 11);
    EXPECT_NEAR(layer[0].X, 50, 2e-4);
    EXPECT_NEAR(layer[0].Y, 175, 2e-4);
    for (size_t k = 0; k < layer.size(); ++k) {
        EXPECT_NEAR(DistanceFrom(layer[k], 50, 150), k % 2 == 0 ? 25 : 10, 2e-4) << k;
        const double angle = std::atan2(layer[k].Y - 150.0, layer[k].X - 50.0);
        const double want = std::remainder(kPi / 2 + k * kPi / 5, 2 * kPi);
        EXPECT_NEAR(std::remainder(angle - want, 2 * kPi), 0, 1e-5) << k;
    }
}

// The four kinds of rectangle with typed values and with a clicked corner, and the record
// variant.
TEST_F(ShapesTest, RectanglesOfTheFourKinds) {
    struct Case {
        const char* name;
        uint16_t code;
        float x, y;           // the first click
        const char* typed;    // the values, or nothing: a click at (cx, cy)
        float cx, cy;
        std::vector<TVectorRecord> want;
    };
    const std::vector<Case> cases = {
        {"118 two corners typed", 118, 10, 10, "60 30", 0, 0,
         {R(11, 10, 10), R(10, 60, 10), R(10, 60, 30), R(10, 10, 30), R(10, 10, 10)}},
        {"119 centre and corner typed", 119, 50, 150, "40 170", 0, 0,
         {R(11, 40, 170), R(10, 60, 170), R(10, 60, 130), R(10, 40, 130), R(10, 40, 170)}},
        {"120 centre and size typed", 120, 50, 150, "40 20", 0, 0,
         {R(11, 30, 140), R(10, 70, 140), R(10, 70, 160), R(10, 30, 160), R(10, 30, 140)}},
        {"121 corner and relative size typed", 121, 10, 10, "30 40", 0, 0,
         {R(11, 10, 10), R(10, 40, 10), R(10, 40, 50), R(10, 10, 50), R(10, 10, 10)}},
        {"120 centre and a clicked corner", 120, 50, 150, nullptr, 30, 170,
         {R(11, 30, 170), R(10, 70, 170), R(10, 70, 130), R(10, 30, 130), R(10, 30, 170)}},
        {"121 corner and a clicked corner", 121, 10, 10, nullptr, 60, 30,
         {R(11, 10, 10), R(10, 60, 10), R(10, 60, 30), R(10, 10, 30), R(10, 10, 10)}},
        {"231 record: centre and a clicked corner", 231, 50, 150, nullptr, 30, 170,
         {R(11, 30, 130, -1), R(24, 40, 40, -1)}},
        {"233 record: corner and relative size", 233, 60, 40, "-20 -30", 0, 0,
         {R(11, 40, 10, -1), R(24, 20, 30, -1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearLayer();
        test::ScriptClick(c.x, c.y);
        if (c.typed != nullptr) {
            Type(c.typed);
        } else {
            test::ScriptMove(c.cx, c.cy);
            test::ScriptClick(c.cx, c.cy);
        }
        Run(c.code);
        test::ExpectRecordsFloatEq(Layer(), c.want);
    }
}

// The shape menu runs the plate outline (item 6) and the rhombus of the size dialog
// (item 11), which is written as the dialog made it.
TEST_F(ShapesTest, TheShapeMenuWritesThePlateOutlineAndTheRhombus) {
    // Item i of the menu with its corner at (100, 100).
    auto chooseItem = [](int item) { script::Click(Button::Left, 112, 100 + 28 + 21 * (item - 1) + 10); };
    ClearLayer();
    CursorX = 100;
    CursorY = 132;
    chooseItem(6);
    Run(132);
    test::ExpectRecordsFloatEq(Layer(), {R(11, 0, 0), R(10, 100, 0), R(10, 100, 353.5f), R(10, 0, 353.5f),
                                         R(10, 0, 0)});

    ClearLayer();
    CursorX = 100;
    CursorY = 132;
    chooseItem(11);
    script::PressKey(platform::VK_F1);
    Run(132);
    TCornerShapeSettings settings{};
    ReadParamSection(kCornerShapeSection, &settings, sizeof settings);
    std::vector<TVectorRecord> rhombus;
    AppendRhombus(rhombus, settings);
    ASSERT_FALSE(rhombus.empty());
    EXPECT_EQ(test::RecordBytes(Layer()), test::RecordBytes(rhombus));
}

// The plate outline of the shape menu goes into the layer through the run that holds it
// open: behind a spiral already in the layer, both whole, and the layer file is never open
// twice at a time.
TEST_F(ShapesTest, ThePlateOutlineOfTheShapeMenuIsWrittenThroughTheRunsOwnFile) {
    std::vector<TVectorRecord> spiral = {R(11, 51, 150)};
    for (int k = 1; k <= 60; ++k) {
        const double a = k * kPi / 12, r = 1 + 0.5 * a;
        spiral.push_back(R(10, static_cast<float>(50 + r * std::cos(a)), static_cast<float>(150 + r * std::sin(a))));
    }
    SetLayer(spiral);
    CursorX = 100;
    CursorY = 132;
    script::Click(Button::Left, 112, 100 + 28 + 21 * 5 + 10);
    platform::RecordFileOps(true);
    Run(132);
    const std::vector<platform::FileOpRecord> ops = platform::RecordedFileOps();
    platform::ClearFaults();
    std::vector<TVectorRecord> want = spiral;
    for (const TVectorRecord& r : {R(11, 0, 0), R(10, 100, 0), R(10, 100, 353.5f), R(10, 0, 353.5f), R(10, 0, 0)})
        want.push_back(r);
    EXPECT_EQ(test::RecordBytes(Layer()), test::RecordBytes(want));
    int open = 0, most = 0;
    for (const platform::FileOpRecord& r : ops) {
        if (!r.path.ends_with("/Layer0.TMP")) continue;
        if (r.op == platform::FileOp::Open || r.op == platform::FileOp::Create) most = std::max(most, ++open);
        if (r.op == platform::FileOp::Close) --open;
    }
    EXPECT_EQ(most, 1) << "one handle on the layer at a time";
    EXPECT_EQ(open, 0);
}

// Every shape closes on its own start: the closing flash (with its beep) comes once, for
// the new contour, on an empty layer and behind an earlier open contour whose start lies
// on the first corner of the new shape.
TEST_F(ShapesTest, EachShapeFlashesOnceWhenItClosesOnItsOwnStart) {
    auto chooseItem = [](int item) { script::Click(Button::Left, 112, 100 + 28 + 21 * (item - 1) + 10); };
    struct Case {
        const char* name;
        uint16_t code;
        std::function<void()> inputs;
    };
    const Case cases[] = {
        {"hexagon", 109, [] {
             test::ScriptClick(50, 150);
             Type("6");
             Type("20");
         }},
        {"star", 122, [] {
             test::ScriptClick(50, 150);
             Type("5");
             Type("10");
             Type("20");
         }},
        {"rectangle", 118, [] {
             test::ScriptClick(70, 150);
             Type("90 170");
         }},
        {"rhombus of the shape menu", 132, [&] {
             CursorX = 100;
             CursorY = 132;
             chooseItem(11);
             script::PressKey(platform::VK_F1);
         }},
    };
    const std::vector<std::vector<TVectorRecord>> layers = {{}, {R(11, 70, 150), R(10, 90, 150), R(10, 90, 170)}};
    for (const Case& c : cases) {
        for (const std::vector<TVectorRecord>& before : layers) {
            SCOPED_TRACE(testing::Message() << c.name << " behind " << before.size() << " records");
            SetLayer(before);
            c.inputs();
            Run(c.code);
            const std::vector<TVectorRecord> layer = Layer();
            ASSERT_GT(layer.size(), before.size() + 2);
            const std::vector<TVectorRecord> kept(layer.begin(), layer.begin() + static_cast<ptrdiff_t>(before.size()));
            EXPECT_EQ(test::RecordBytes(kept), test::RecordBytes(before)) << "the earlier contour stays as it was";
            const TVectorRecord& first = layer[before.size()];
            EXPECT_EQ(first.Op, op::ContourStart);
            EXPECT_EQ(float{layer.back().X}, float{first.X});
            EXPECT_EQ(float{layer.back().Y}, float{first.Y});
            EXPECT_EQ(Beeps(), 1u) << "one flash, when the last corner closes the shape";
            EXPECT_EQ(Construction.ContourStartIndex, static_cast<int32_t>(before.size()));
        }
    }
}

// Shapely reads the outlines of a table of polygons and stars: each a valid polygon,
// counter-clockwise, with the area of the exact shape (polygon: n/2 R^2 sin(2 pi / n),
// star: n R1 R2 sin(pi / n)).
constexpr const char* kAreaScript = R"PY(
from shapely.geometry import LinearRing, Polygon

rings = contours(sys.argv[1])
areas = [float(a) for a in sys.argv[2:]]
faults = []
if len(rings) != len(areas):
    faults.append('%d outlines for %d shapes' % (len(rings), len(areas)))
for i, (ring, want) in enumerate(zip(rings, areas)):
    shape = Polygon(ring)
    if ring[0] != ring[-1]:
        faults.append('shape %d is not closed' % i)
    if not shape.is_valid:
        faults.append('shape %d is no valid polygon' % i)
    if not LinearRing(ring).is_ccw:
        faults.append('shape %d is not counter-clockwise' % i)
    if abs(shape.area - want) > 1e-4 * max(1.0, want):
        faults.append('shape %d has the area %.6f instead of %.6f' % (i, shape.area, want))
print('\n'.join(faults))
sys.exit(1 if faults else 0)
)PY";

TEST_F(ShapesTest, ShapelyFindsValidCounterClockwiseOutlinesOfTheExactArea) {
    const test::ToolRun probe = test::RunTool({test::SystemPython(), "-c", "import shapely"});
    ASSERT_EQ(probe.exitCode, 0) << test::SystemPython() << " without shapely: " << probe.output;
    struct {
        uint16_t code;
        const char* count;
        std::vector<std::string> radii;
        double area;
    } cases[] = {
        {109, "3", {"10"}, 1.5 * 100 * std::sin(2 * kPi / 3)},
        {110, "7 15", {"12"}, 3.5 * 144 * std::sin(2 * kPi / 7)},
        {111, "6", {"10"}, 3 * std::pow(10 / std::cos(kPi / 6), 2) * std::sin(2 * kPi / 6)},
        {112, "20 -45", {"30"}, 10 * std::pow(30 / std::cos(kPi / 20), 2) * std::sin(2 * kPi / 20)},
        {122, "5", {"10", "25"}, 5 * 10 * 25 * std::sin(kPi / 5)},
        {122, "3 30", {"20", "8"}, 3 * 20 * 8 * std::sin(kPi / 3)},
        {122, "12 7.5", {"18", "22"}, 12 * 18 * 22 * std::sin(kPi / 12)},
    };
    ClearLayer();
    std::vector<std::string> argv = {test::SystemPython(), Path("areas.py"), Path("Layer0.TMP")};
    for (const auto& c : cases) {
        DrawTyped(c.code, 50, 150, c.count, c.radii);
        argv.push_back(std::to_string(c.area));
    }
    test::WriteFileText(Path("areas.py"), std::string(test::kPythonContourReader) + kAreaScript);
    const test::ToolRun run = test::RunTool(argv);
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

}  // namespace
}  // namespace zevo
