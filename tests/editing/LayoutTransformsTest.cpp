// The layout transforms of the whole drawing, driven as a user would on the picking
// screen (2 pixels per mm): typed values in the forms, clicks for picked points, F3 for a
// turn while dragging. Layer files are compared record for record.
#include "editing/LayoutTransforms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/GeneralSettings.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "drawing/ScriptedView.h"
#include "platform/Files.h"
#include "platform/Script.h"
#include "support/ContourFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"
#include "ui/CursorTracking.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;

TVectorRecord R(uint8_t o, float x, float y, float z = 0.0f) { return TVectorRecord{o, x, y, z}; }

// The contour of a file's first contour start as points.
test::Contour FirstContour(const std::vector<TVectorRecord>& records) {
    test::Contour c;
    for (const TVectorRecord& r : records) {
        if (r.Op == op::ContourStart && !c.empty()) break;
        if (r.Op == op::ContourStart || r.Op == op::Point) c.push_back({r.X, r.Y});
    }
    return c;
}

class LayoutTransformsTest : public test::ScriptedViewTest {
protected:
    void SetUp() override {
        ScriptedViewTest::SetUp();
        SnapRadiusPixels = 0;
        LayoutAllLayers = 1;
    }
    std::string LayerPath(int n = 0) const { return Path("Layer" + std::to_string(n) + ".TMP"); }
    void SetLayer(const std::vector<TVectorRecord>& records, int n = 0) {
        test::WriteRecordFile(LayerPath(n), records);
        LayerRecordCount[n] = static_cast<int32_t>(records.size());
    }
    std::vector<TVectorRecord> Layer(int n = 0) const { return test::ReadRecordFile(LayerPath(n)); }
    // A form's fields typed in turn, confirmed with F1.
    static void TypeForm(const std::vector<std::string>& values) {
        for (size_t i = 0; i < values.size(); ++i) {
            script::TypeText(values[i]);
            if (i + 1 < values.size()) script::TypeChar('\r');
        }
        script::PressKey(platform::VK_F1);
    }
};

// A clockwise contour from X 0 to 100 with a corner at X 10.
const std::vector<TVectorRecord> kClockwise = {R(11, 0, 0), R(10, 10, 40), R(10, 100, 40), R(10, 100, 0), R(10, 0, 0)};

// The mirror maps X about the middle of the box or of the limits and every contour keeps
// its turning sense; its start stays a contour start.
TEST_F(LayoutTransformsTest, MirrorInXKeepsTheTurningSense) {
    struct Case {
        const char* what;
        uint8_t flags;
        float x, y;  // where the corner (10, 40) goes
    };
    const Case cases[] = {
        {"about the drawing's box 0 ... 100", kMirrorX | kMirrorReverse, 90, 40},
        {"about the limits -50 ... 50", kMirrorX | kMirrorReverse | kMirrorAboutLimits, -10, 40},
        {"all layers", kMirrorX | kMirrorReverse | kLayoutAll, 90, 40},
        {"in Y about the box 0 ... 40", kMirrorY | kMirrorReverse, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetLayer(kClockwise);
        PlateRect = TWorldRect{0, -50.0f, -50.0f, 0, 50.0f, 50.0f};
        MirrorDrawing(c.flags);
        const std::vector<TVectorRecord> got = Layer();
        ASSERT_EQ(got.size(), kClockwise.size());
        EXPECT_EQ(got[0].Op, op::ContourStart);
        const test::Contour contour = FirstContour(got);
        EXPECT_GT(test::SignedArea(contour) * test::SignedArea(FirstContour(kClockwise)), 0.0);
        bool found = false;
        for (const test::XY& p : contour) found = found || (std::fabs(p.x - c.x) < 1e-4 && std::fabs(p.y - c.y) < 1e-4);
        EXPECT_TRUE(found) << c.x << " " << c.y;
    }
}

// Arcs, circles and rectangles follow the points of a scale by percent; pens and tool
// records stay byte for byte; Z of 3D points is scaled, the pen-up Z of lines is kept.
TEST_F(LayoutTransformsTest, ScaleByPercentScalesArcsAndKeepsPenAndToolRecords) {
    const TVectorRecord pen = R(128, 3, 0, 0);
    const TVectorRecord tool = R(op::ToolGeometry, 3, 7, 9);
    SetLayer({pen, tool, R(11, 10, 0), R(13, 5, 0, 90), R(0, 15, 5), R(11, 20, 20), R(24, 10, 5), R(12, 30, 30, -2),
              R(10, 40, 40, -10000)});
    script::PressKey(platform::VK_F1);  // the tool-record question: go on
    TypeForm({"200"});
    ScaleDrawingPercent();
    const std::vector<TVectorRecord> got = Layer();
    ASSERT_EQ(got.size(), 9u);
    EXPECT_EQ(test::RecordBytes({got[0], got[1]}), test::RecordBytes({pen, tool}));
    EXPECT_FLOAT_EQ(float{got[2].X}, 20);
    EXPECT_EQ(got[3].Op, 13);
    EXPECT_FLOAT_EQ(float{got[3].X}, 10) << "radius";
    EXPECT_FLOAT_EQ(float{got[4].X}, 30) << "arc end";
    EXPECT_FLOAT_EQ(float{got[4].Y}, 10);
    EXPECT_EQ(got[6].Op, 24);
    EXPECT_FLOAT_EQ(float{got[6].X}, 20) << "rectangle width";
    EXPECT_FLOAT_EQ(float{got[6].Y}, 10);
    EXPECT_FLOAT_EQ(float{got[7].Z}, -4) << "3D point";
    EXPECT_FLOAT_EQ(float{got[8].Z}, -10000) << "pen-up move";
}

// The axis factors are clamped to 0.001 ... 1000 and stored in section 6.
TEST_F(LayoutTransformsTest, AxisFactorsAreClampedAndStored) {
    SetLayer({R(11, 10, 10), R(12, 20, 20, -1)});
    TypeForm({"0.0001", "2000", "1"});
    ScaleDrawingXYZ();
    float stored[3] = {};
    ReadParamSection(6, stored, sizeof stored);
    EXPECT_FLOAT_EQ(stored[0], 0.001f);
    EXPECT_FLOAT_EQ(stored[1], 1000.0f);
    EXPECT_FLOAT_EQ(stored[2], 1.0f);
    const std::vector<TVectorRecord> got = Layer();
    EXPECT_FLOAT_EQ(float{got[1].X}, 0.02f);
    EXPECT_FLOAT_EQ(float{got[1].Y}, 20000.0f);
    EXPECT_FLOAT_EQ(float{got[1].Z}, -1.0f);
}

// Size by picked points: width to a typed size scales both axes, a distortion only X,
// about the lower-left corner of the layer's box.
TEST_F(LayoutTransformsTest, SizeToATypedWidthOrDistortion) {
    struct Case {
        const char* what;
        uint8_t kind;
        float x2, y2;  // the far corner after the change
    };
    const Case cases[] = {
        {"width 20 to 40", kSizeWidth, 50, 50},
        {"distort the width", kDistortWidth, 50, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetLayer({R(11, 10, 10), R(10, 30, 10), R(10, 30, 30), R(10, 10, 30), R(10, 10, 10)});
        test::ScriptClick(10, 10);
        test::ScriptClick(30, 10);
        TypeForm({"40"});
        SizeLayout(c.kind);
        const std::vector<TVectorRecord> got = Layer();
        EXPECT_FLOAT_EQ(float{got[0].X}, 10);
        EXPECT_FLOAT_EQ(float{got[0].Y}, 10);
        EXPECT_FLOAT_EQ(float{got[2].X}, c.x2);
        EXPECT_FLOAT_EQ(float{got[2].Y}, c.y2);
        test::DrainScript();
    }
}

// Move kind 2 puts the lower-left corner of the drawing's box on the typed point.
TEST_F(LayoutTransformsTest, MoveToPutsTheCornerOnTheTypedPoint) {
    SetLayer({R(11, 10, 20), R(10, 30, 20), R(10, 30, 40)});
    TypeForm({"0", "0"});
    MoveLayoutXY(kMoveTo);
    const std::vector<TVectorRecord> got = Layer();
    EXPECT_FLOAT_EQ(float{got[0].X}, 0);
    EXPECT_FLOAT_EQ(float{got[0].Y}, 0);
    EXPECT_FLOAT_EQ(float{got[2].X}, 20);
}

// A contour of 12,000 points goes through the spill file and comes back reversed; the
// records around it stay in place and the file keeps its length.
TEST_F(LayoutTransformsTest, ALongContourReversesThroughTheSpillFile) {
    std::vector<TVectorRecord> in = {R(1, 0, 0), R(5, 12000, 1), R(128, 2, 0)};
    in.push_back(R(11, 0, 0, -3));
    for (int i = 1; i < 12000; ++i) in.push_back(R(10, static_cast<float>(i), static_cast<float>(i % 2), 0));
    in.push_back(R(128, 4, 0));
    in.push_back(R(11, 0, 5));
    in.push_back(R(10, 1, 5));
    const std::string name = LayerPath();
    SetLayer(in);
    ASSERT_TRUE(ReverseContoursInPlace(name));
    const std::vector<TVectorRecord> got = Layer();
    ASSERT_EQ(got.size(), in.size());
    EXPECT_EQ(test::RecordBytes({got[0], got[1], got[2]}), test::RecordBytes({in[0], in[1], in[2]}));
    EXPECT_EQ(got[3].Op, op::ContourStart);
    EXPECT_FLOAT_EQ(float{got[3].X}, 11999);
    EXPECT_FLOAT_EQ(float{got[3].Z}, -3) << "the contour mark stays with the start";
    for (int k = 1; k < 12000; ++k) {
        const TVectorRecord& r = got[3 + k];
        ASSERT_EQ(r.Op, op::Point) << k;
        ASSERT_FLOAT_EQ(float{r.X}, static_cast<float>(11999 - k)) << k;
    }
    EXPECT_EQ(test::RecordBytes({got[12003]}), test::RecordBytes({in[12003]})) << "pen between the contours";
    EXPECT_FLOAT_EQ(float{got[12004].X}, 1);
    EXPECT_FLOAT_EQ(float{got[12005].X}, 0);
    EXPECT_FALSE(platform::FileExists(Path(kScratchFile)));
}

// The drag: F3 three times turns the drawing by 90 degrees about the centre of its moved
// box; the left click gives the displacement.
TEST_F(LayoutTransformsTest, PlacingWithThreeTurnsTurnsAQuarterAboutTheMovedCentre) {
    SetLayer({R(11, 10, 10), R(10, 30, 10), R(10, 30, 20)});
    script::MoveMouse(test::ScreenXOf(50), test::ScreenYOf(50));
    CursorWorldPos.X = 50;
    CursorWorldPos.Y = 50;
    for (int i = 0; i < 3; ++i) script::PressKey(platform::VK_F1 + 2);
    test::ScriptClick(60, 50);
    PlaceDrawingInLimits(false);
    const std::vector<TVectorRecord> got = Layer();
    // Moved by (10, 0): box (20, 10)-(40, 20), centre (30, 15); a quarter turn there.
    EXPECT_NEAR(float{got[0].X}, 35, 0.01);
    EXPECT_NEAR(float{got[0].Y}, 5, 0.01);
    EXPECT_NEAR(float{got[1].X}, 35, 0.01);
    EXPECT_NEAR(float{got[1].Y}, 25, 0.01);
}

// The mirror form starts with X and the reference stored in section 0 byte 138; F1 takes
// them, the reference is stored again and the drawing mirrored about the limits.
TEST_F(LayoutTransformsTest, TheMirrorFormTakesTheStoredReference) {
    TGeneralSettings general{};
    ReadParamSection(kGeneralSection, &general, sizeof general);
    general.LayoutMirror = 2;
    WriteParamSection(kGeneralSection, &general, sizeof general);
    SetLayer(kClockwise);
    PlateRect = TWorldRect{0, -50.0f, -50.0f, 0, 50.0f, 50.0f};
    script::PressKey(platform::VK_F1);
    MirrorLayout();
    EXPECT_NEAR(test::SignedArea(FirstContour(Layer())), test::SignedArea(FirstContour(kClockwise)), 1e-3);
    bool found = false;
    for (const test::XY& p : FirstContour(Layer())) found = found || (std::fabs(p.x + 10) < 1e-4 && std::fabs(p.y - 40) < 1e-4);
    EXPECT_TRUE(found);
    ReadParamSection(kGeneralSection, &general, sizeof general);
    EXPECT_EQ(general.LayoutMirror, 2);
}

// The rubber rectangle gives the displacement of the left click, or of two typed values,
// and code 3 for the right button; the screen is as it was afterwards.
TEST_F(LayoutTransformsTest, TheRubberRectangleGivesTheDisplacement) {
    struct Case {
        const char* what;
        std::function<void()> input;
        uint8_t code;
        float dx, dy;
    };
    const Case cases[] = {
        {"click", [] { test::ScriptClick(60, 55); }, kRubberPicked, 10, 5},
        {"typed", [] {
             script::TypeText("70 80");
             test::ScriptClick(60, 55);
         },
         kRubberPicked, 20, 30},
        {"right button", [] { test::ScriptClick(60, 55, Button::Right); }, kRubberCancelled, 10, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CursorWorldPos.X = 50;
        CursorWorldPos.Y = 50;
        const std::vector<uint32_t> before = test::GrabGraphicArea();
        c.input();
        TVectorRecord2D point{};
        uint8_t code = 0;
        PickPointWithRubberLine(TWorldRect{0, 10, 10, 0, 30, 20}, 12, point, code);
        EXPECT_EQ(code, c.code);
        EXPECT_FLOAT_EQ(float{point.X}, c.dx);
        EXPECT_FLOAT_EQ(float{point.Y}, c.dy);
        EXPECT_EQ(test::GrabGraphicArea(), before);
        test::DrainScript();
    }
}

}  // namespace
}  // namespace zevo
