#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CurveTesting.h"
#include "ScriptedView.h"
#include "drawing/Splines.h"
#include "platform/Window.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;

TVectorRecord R(uint8_t o, float x, float y) { return TVectorRecord{o, x, y, 0.0f}; }

struct Pt {
    float x, y;
};

// How a curve's last point is given.
enum class End { Right, Control, Pulled };

class SplinesTest : public test::CurveConstructionTest {
protected:
    void SetUp() override {
        CurveConstructionTest::SetUp();
        CurveResolution = 8;
    }

    std::vector<TVectorRecord> Active() { return test::ReadRecordFile(Path(kActiveObjectsFile)); }

    // Clicks the points (the last one as `end` says) and runs the code.
    void Draw(uint16_t code, const std::vector<Pt>& points, End end) {
        for (size_t i = 0; i < points.size(); ++i) {
            const Pt& p = points[i];
            const bool last = i + 1 == points.size();
            if (last && end == End::Right) {
                test::ScriptClick(p.x, p.y, Button::Right);
            } else if (last && end == End::Control) {
                script::Click(Button::Left, test::ScreenXOf(p.x), test::ScreenYOf(p.y), platform::MK_CONTROL);
            } else {
                test::ScriptClick(p.x, p.y);
            }
        }
        Run(code);
    }
};

// The layer the curves continue: a contour from (20, 20) to (20, 100).
const std::vector<TVectorRecord> kStart = {R(11, 20, 20), R(10, 20, 100)};

// Each span (control point to control point) adds CurveResolution op-10 records, the last
// of them on the span's end point; a curve of one or two new points writes nothing. The
// right button ends the curve and hands it over as the active objects, Control ends it in
// the layer.
TEST_F(SplinesTest, EachSpanAddsCurveResolutionPointsEndingOnItsControlPoint) {
    const std::vector<Pt> all = {{40, 120}, {60, 100}, {80, 130}, {70, 160}, {40, 170}};
    struct {
        const char* name;
        size_t points;
        End end;
        int resolution;
    } cases[] = {
        {"one point", 1, End::Right, 8},     {"two points", 2, End::Control, 8},
        {"three points", 3, End::Control, 8}, {"five points, right button", 5, End::Right, 8},
        {"four points, resolution 3", 4, End::Control, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetLayer(kStart);
        CurveResolution = static_cast<uint8_t>(c.resolution);
        const std::vector<Pt> points(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(c.points));
        Draw(95, points, c.end);
        // The right button hands the whole contour over.
        std::vector<TVectorRecord> contour = c.end == End::Right ? Active() : Layer();
        if (c.end == End::Right) {
            EXPECT_TRUE(Layer().empty());
        }
        ASSERT_GE(contour.size(), 2u);
        EXPECT_EQ(test::RecordBytes({contour[0], contour[1]}), test::RecordBytes(kStart));
        const size_t spans = c.points >= 3 ? c.points : 0;
        ASSERT_EQ(contour.size(), 2 + spans * c.resolution);
        for (size_t k = 0; k < spans; ++k) {
            const TVectorRecord& end = contour[1 + (k + 1) * c.resolution];
            EXPECT_NEAR(end.X, points[k].x, 2e-4) << "span " << k;
            EXPECT_NEAR(end.Y, points[k].y, 2e-4) << "span " << k;
        }
        for (size_t i = 2; i < contour.size(); ++i) {
            EXPECT_EQ(contour[i].Op, op::Point);
            EXPECT_EQ(float{contour[i].Z}, 0.0f);
        }
        CurveResolution = 8;
    }
}

// A left click within 2 pixels (here 1 pixel, 0.5 mm) of the previous point adds nothing.
// With the right button it ends the curve: as the first new point it is the curve's only
// point (nothing written); from the third new point on it is not used, the error sound
// is given and the curve ends with the points it has.
TEST_F(SplinesTest, AClickOnePixelFromTheLastPointIsIgnored) {
    struct {
        const char* name;
        std::vector<Pt> points;
        End end;
        size_t spans;
        size_t beeps;
    } cases[] = {
        {"left, then more points", {{40, 120}, {60, 100}, {60.5f, 100}, {80, 130}, {70, 160}}, End::Control, 4, 0},
        {"right as the first point", {{20.5f, 100}}, End::Right, 0, 0},
        {"right after three points", {{40, 120}, {60, 100}, {80, 130}, {80.5f, 130}}, End::Right, 3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetLayer(kStart);
        Draw(95, c.points, c.end);
        const std::vector<TVectorRecord> contour = c.end == End::Right ? Active() : Layer();
        ASSERT_EQ(contour.size(), 2 + c.spans * 8);
        EXPECT_EQ(Beeps(), c.beeps);
        if (c.spans > 0) {
            const Pt& last = c.end == End::Right ? c.points[c.points.size() - 2] : c.points.back();
            EXPECT_NEAR(contour.back().X, last.x, 2e-4);
            EXPECT_NEAR(contour.back().Y, last.y, 2e-4);
        }
    }
}

// The record variant writes the opening handle a third of the way to Q1, an op-18 record
// at every control point, the end handle just beyond the last point and an op-0 record on
// it. A curve that ends before its first span leaves no handle behind, so that no spline
// stays open in the layer.
TEST_F(SplinesTest, TheRecordVariantWritesHandlesAndControlPoints) {
    const std::vector<Pt> points = {{50, 100}, {80, 130}, {60, 160}, {30, 150}};
    SetLayer(kStart);
    Draw(218, points, End::Control);
    const std::vector<TVectorRecord> layer = Layer();
    ASSERT_EQ(layer.size(), 2u + 1 + 4 + 2);
    const std::vector<uint8_t> ops = {11, 10, 17, 18, 18, 18, 18, 17, 0};
    EXPECT_EQ(test::OpsOf(layer), ops);
    EXPECT_FLOAT_EQ(layer[2].X, 30.0f);
    EXPECT_FLOAT_EQ(layer[2].Y, 100.0f);
    for (size_t k = 0; k < points.size(); ++k) {
        EXPECT_EQ(float{layer[3 + k].X}, points[k].x);
        EXPECT_EQ(float{layer[3 + k].Y}, points[k].y);
    }
    // The end handle lies 1 degree beyond (30, 150) on the circle through the last three
    // points (radius 27.9 mm: 0.487 mm), further along the curve's way (which comes
    // from (60, 160), so it points to smaller x).
    const double d = std::hypot(layer[7].X - 30.0, layer[7].Y - 150.0);
    EXPECT_NEAR(d, 0.487, 0.002);
    EXPECT_LT(layer[7].X, 30.0f);
    EXPECT_EQ(float{layer[8].X}, 30.0f);
    EXPECT_EQ(float{layer[8].Y}, 150.0f);

    for (const size_t n : {1u, 2u}) {
        SCOPED_TRACE(n);
        SetLayer(kStart);
        Draw(218, std::vector<Pt>(points.begin(), points.begin() + n), End::Control);
        EXPECT_EQ(test::RecordBytes(Layer()), test::RecordBytes(kStart));
    }
}

// Points in a line give a straight curve: the directions at its ends continue the line.
TEST_F(SplinesTest, PointsInALineGiveAStraightCurve) {
    struct {
        const char* name;
        std::vector<Pt> points;
    } cases[] = {
        {"along the contour's last segment", {{20, 110}, {20, 120}, {20, 130}, {20, 140}}},
        {"a line in x", {{30, 100}, {40, 100}, {50, 100}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetLayer(kStart);
        Draw(95, c.points, End::Control);
        const std::vector<TVectorRecord> layer = Layer();
        ASSERT_EQ(layer.size(), 2 + c.points.size() * 8);
        const bool vertical = c.points[0].x == c.points[1].x;
        for (size_t i = 2; i < layer.size(); ++i) {
            if (vertical) {
                EXPECT_NEAR(layer[i].X, 20.0f, 1e-4) << i;
            } else {
                EXPECT_NEAR(layer[i].Y, 100.0f, 1e-4) << i;
            }
        }
    }
}

// A last point pulled onto the contour start closes the contour exactly there and the
// contour flashes once.
TEST_F(SplinesTest, ACurvePulledOntoTheContourStartClosesIt) {
    for (const uint16_t code : {95, 218}) {
        SCOPED_TRACE(code);
        SetLayer(kStart);
        Draw(code, {{60, 120}, {80, 70}, {60, 30}, {21.5f, 21}}, End::Pulled);
        const std::vector<TVectorRecord> layer = Layer();
        const TVectorRecord& closing = code == 95 ? layer.back() : layer[layer.size() - 3];
        EXPECT_EQ(float{closing.X}, 20.0f);
        EXPECT_EQ(float{closing.Y}, 20.0f);
        EXPECT_EQ(Beeps(), 1u);
    }
}

}  // namespace
}  // namespace zevo
