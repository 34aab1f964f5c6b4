#include "drawing/Circles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CurveTesting.h"
#include "ScriptedView.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::Rec;
using test::ScreenXOf;
using test::ScreenYOf;

class CirclesTest : public test::CurveConstructionTest {};

struct RoundCase {
    const char* name;
    uint16_t points, record;   // the two codes of the shape
    const char* first;         // the centre or the first point
    const char* second;        // the radius, the radii or the second point
    float startX, startY;      // the start record, at angle 0
    float cx, cy, rx, ry;      // centre and absolute radii
};

// Each shape starts a closed contour at angle 0: in points all round, ending exactly on
// the start; as a record one op-11 and one op-20 record with the absolute radii.
TEST_F(CirclesTest, CirclesAndEllipsesInBothVariants) {
    const RoundCase cases[] = {
        {"circle by centre", 100, 227, "30 30", "5", 35, 30, 30, 30, 5, 5},
        {"circle by diameter", 101, 228, "0 0", "10 0", 10, 0, 5, 0, 5, 5},
        {"ellipse by centre", 96, 234, "30 30", "-5 2", 25, 30, 30, 30, 5, 2},
        // Corners (0, 0) and (-10, 4): centre (-5, 2), radii -5 and 2, start (-10, 2).
        {"ellipse by corners", 97, 235, "0 0", "-10 4", -10, 2, -5, 2, 5, 2},
    };
    for (const RoundCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetLayer({});
        Type(c.first);
        Type(c.second);
        Run(c.record);
        const std::vector<TVectorRecord> expected = {Rec(op::ContourStart, c.startX, c.startY),
                                                     Rec(op::EllipseRadii, c.rx, c.ry, -1.0f)};
        test::ExpectRecordsFloatEq(Layer(), expected);

        SetLayer({});
        Type(c.first);
        Type(c.second);
        Run(c.points);
        const std::vector<TVectorRecord> layer = Layer();
        ASSERT_GT(layer.size(), 20u);
        EXPECT_EQ(layer[0].Op, op::ContourStart);
        EXPECT_FLOAT_EQ(float{layer[0].X}, c.startX);
        EXPECT_FLOAT_EQ(float{layer[0].Y}, c.startY);
        EXPECT_EQ(float{layer.back().X}, float{layer[0].X});
        EXPECT_EQ(float{layer.back().Y}, float{layer[0].Y});
        for (size_t i = 1; i < layer.size(); ++i) {
            const float u = (layer[i].X - c.cx) / c.rx, v = (layer[i].Y - c.cy) / c.ry;
            EXPECT_NEAR(u * u + v * v, 1.0f, 0.001f) << i;
        }
        EXPECT_EQ(test::CountContourStarts(layer), 1u);
    }
}

// The circle runs counter-clockwise; a negative x radius of an ellipse mirrors it.
TEST_F(CirclesTest, TheDirectionFollowsTheSignOfTheRadius) {
    struct {
        uint16_t code;
        const char* second;
        bool counterClockwise;
    } cases[] = {{96, "5 2", true}, {96, "-5 2", false}, {97, "10 4", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        SetLayer({});
        Type("0 0");
        Type(c.second);
        Run(c.code);
        const std::vector<TVectorRecord> layer = Layer();
        ASSERT_GT(layer.size(), 3u);
        double area = 0.0;
        for (size_t i = 1; i < layer.size(); ++i)
            area += double(layer[i - 1].X) * layer[i].Y - double(layer[i].X) * layer[i - 1].Y;
        EXPECT_EQ(area > 0.0, c.counterClockwise);
    }
}

// A shape without size writes nothing: no contour start without its outline.
TEST_F(CirclesTest, AShapeOfRadiusZeroWritesNothing) {
    const RoundCase cases[] = {
        {"circle radius 0", 100, 227, "30 30", "0", 0, 0, 0, 0, 0, 0},
        {"diameter on one point", 101, 228, "10 10", "10 10", 0, 0, 0, 0, 0, 0},
        {"flat ellipse", 96, 234, "30 30", "5 0", 0, 0, 0, 0, 0, 0},
        {"corners on one line", 97, 235, "0 0", "10 0", 0, 0, 0, 0, 0, 0},
    };
    const std::vector<TVectorRecord> before = {Rec(11, 50, 50), Rec(10, 60, 50)};
    for (const RoundCase& c : cases) {
        for (const uint16_t code : {c.points, c.record}) {
            SCOPED_TRACE(testing::Message() << c.name << " " << code);
            SetLayer(before);
            Type(c.first);
            Type(c.second);
            Run(code);
            EXPECT_EQ(test::RecordBytes(Layer()), test::RecordBytes(before));
        }
    }
}

// As a person clicks, the press and the release of the centre's click reach the program
// at two of its waits: the button is still held when the radius is asked for. The radius
// is the typed one, not the centre taken again by that press (a radius of 0).
TEST_F(CirclesTest, TheCentreClickIsReleasedBeforeTheRadiusIsTaken) {
    const struct {
        const char* name;
        uint16_t code;
        const char* radii;
        float rx, ry;
    } cases[] = {
        {"circle by centre", 227, "5", 5, 5},
        {"ellipse by centre", 234, "5 2", 5, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetLayer({});
        script::SetDeliverOnWait(true);
        test::ScriptClick(30, 30);
        Type(c.radii);
        Run(c.code);
        script::SetDeliverOnWait(false);
        test::ExpectRecordsFloatEq(Layer(),
                                   {Rec(op::ContourStart, 30 + c.rx, 30), Rec(op::EllipseRadii, c.rx, c.ry, -1.0f)});
    }
}

// A right click while the radius follows the cursor writes nothing and leaves no
// preview on the screen.
TEST_F(CirclesTest, ARightClickWritesNothingAndRemovesThePreview) {
    SetLayer({});
    const std::vector<uint32_t> screen = test::GrabGraphicArea();
    Type("30 30");
    for (float x : {36.0f, 40.0f}) script::MoveMouse(ScreenXOf(x), ScreenYOf(30));
    script::Click(script::Button::Right, ScreenXOf(42), ScreenYOf(30));
    Run(100);
    EXPECT_TRUE(Layer().empty());
    // The centre's marker stays; nothing of the circle does.
    const std::vector<uint32_t> after = test::GrabGraphicArea();
    ASSERT_EQ(after.size(), screen.size());
    const int width = GraphicArea.X2 - GraphicArea.X1 + 1;
    size_t changedFarFromCentre = 0;
    for (size_t i = 0; i < after.size(); ++i) {
        const int x = GraphicArea.X1 + static_cast<int>(i) % width, y = GraphicArea.Y1 + static_cast<int>(i) / width;
        const bool nearCentre = std::abs(x - ScreenXOf(30)) <= 6 && std::abs(y - ScreenYOf(30)) <= 6;
        if (!nearCentre && after[i] != screen[i]) ++changedFarFromCentre;
    }
    EXPECT_EQ(changedFarFromCentre, 0u);
}

}  // namespace
}  // namespace zevo
