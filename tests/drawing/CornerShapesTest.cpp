// Corners in a frame, replacement by a rectangle, circle or ellipse, and drill points: the
// pure computations on small contours, and the commands with scripted clicks.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "StagedContourEditTesting.h"
#include "core/ArcPoints.h"
#include "core/ScreenPixels.h"
#include "drawing/CornerShapes.h"
#include "platform/Script.h"
#include "support/DialogTestScript.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::R;
using Records = std::vector<TVectorRecord>;

// A rectangle 0..40 x 0..20 whose corner (40, 0) is rounded with radius 4 by a quarter arc
// of points.
Records RoundedRectangle(bool startInCorner) {
    // Seven points at steps of 15 degrees about the centre (36, 4): arc[0] is (36, 0), where the
    // edge along y = 0 ends, arc[3] is about (38.83, 1.17), and arc[6] is (40, 4), where the edge
    // along x = 40 begins.
    Records arc;
    for (int k = 0; k <= 6; ++k) {
        const double a = -M_PI / 2 + M_PI / 2 * k / 6;
        arc.push_back(R(10, static_cast<float>(36 + 4 * std::cos(a)), static_cast<float>(4 + 4 * std::sin(a))));
    }
    Records r;
    if (startInCorner) {
        // Starts inside the corner: the arc's middle point is the start.
        r.push_back(R(11, arc[3].X, arc[3].Y, 6));
        // The second half of the arc, arc[4] to arc[6], comes first and arc[0] to arc[3] last, so
        // the contour still closes on its starting point.
        r.insert(r.end(), arc.begin() + 4, arc.end());
        r.push_back(R(10, 40, 20));
        r.push_back(R(10, 0, 20));
        r.push_back(R(10, 0, 0));
        r.insert(r.end(), arc.begin(), arc.begin() + 4);
    } else {
        r.push_back(R(11, 0, 0, 6));
        r.insert(r.end(), arc.begin(), arc.end());
        r.push_back(R(10, 40, 20));
        r.push_back(R(10, 0, 20));
        r.push_back(R(10, 0, 0));
    }
    return r;
}

// Covers x 35 to 41 and y -1 to 5, which holds the whole arc (x 36 to 40, y 0 to 4) and none of
// the other three corners.
const TWorldRect kBox{0, 35, -1, 0, 41, 5};

TEST(FrameCornerTest, ARoundedCornerInTheBoxBecomesSharp) {
    for (bool startInCorner : {false, true}) {
        SCOPED_TRACE(startInCorner ? "the start inside the box" : "an inner corner");
        // A contour ahead of the rectangle makes the search pass over one that does not enter the
        // box, and shifts the rectangle's records by two within the whole list.
        const Records line = {R(11, 100, 100), R(10, 120, 100)};
        Records all = line;
        const Records rect = RoundedRectangle(startInCorner);
        all.insert(all.end(), rect.begin(), rect.end());
        TFrameCorner corner;
        ASSERT_TRUE(FindFrameCorner(all, kBox, corner));
        EXPECT_NEAR(corner.X, 40, 1e-3);
        EXPECT_NEAR(corner.Y, 0, 1e-3);
        // Closed tells that the replaced stretch wraps round the contour's start, so that both the
        // first and the last record have to become the corner.
        EXPECT_EQ(corner.Closed, startInCorner);
        const Records sharp = SharpenedContour(all, corner);
        // Only the rectangle's contour is expected back, without the line before it. The seven arc
        // points shrink to one corner. With the start in the corner, the 6 of the start record is
        // expected on the closing record too.
        const Records want = startInCorner ? Records{R(11, 40, 0, 6), R(10, 40, 20), R(10, 0, 20), R(10, 0, 0),
                                                     R(10, 40, 0, 6)}
                                           : Records{R(11, 0, 0, 6), R(10, 40, 0), R(10, 40, 20), R(10, 0, 20),
                                                     R(10, 0, 0)};
        test::ExpectRecordsNear(sharp, want, 1e-3);
    }
}

TEST(FrameCornerTest, NoCornerWithoutTwoSegmentsMeeting) {
    TFrameCorner corner;
    // A straight line through the box: its segments are parallel.
    EXPECT_FALSE(FindFrameCorner({R(11, 0, 2), R(10, 38, 2), R(10, 50, 2)}, kBox, corner));
    // A contour wholly inside the box.
    EXPECT_FALSE(FindFrameCorner({R(11, 36, 1), R(10, 38, 2)}, kBox, corner));
    // No contour reaches it.
    EXPECT_FALSE(FindFrameCorner({R(11, 0, 10), R(10, 10, 10)}, kBox, corner));
}

TEST(ShapeForBoundsTest, RectangleCircleAndEllipseOfA30By10Rectangle) {
    const Records rect = ShapeForBounds(kReplaceByRectangle, 0, 0, 30, 10, false);
    test::ExpectRecordsFloatEq(rect, {R(11, 0, 0), R(10, 0, 10), R(10, 30, 10), R(10, 30, 0), R(10, 0, 0)});
    // The circle takes the mean of the half sizes, (15 + 5) / 2 = 10, so it reaches from y -5 to
    // 15 and sticks out of the rectangle; the ellipse keeps 15 and 5 and touches all four sides.
    struct {
        uint8_t kind;
        double rx, ry;
    } cases[] = {{kReplaceByCircle, 10, 10}, {kReplaceByEllipse, 15, 5}};
    for (const auto& c : cases) {
        for (bool ccw : {true, false}) {
            SCOPED_TRACE(int(c.kind) * 10 + ccw);
            const Records r = ShapeForBounds(c.kind, 0, 0, 30, 10, ccw);
            // Stops here on a short result, since r[1] and the two end records are read below.
            ASSERT_GT(r.size(), 8u);
            EXPECT_EQ(+r.front().Op, 11);
            EXPECT_NEAR(r.front().X, 15 + c.rx, 1e-4);
            EXPECT_NEAR(r.front().Y, 5, 1e-4);
            EXPECT_NEAR(r.back().X, r.front().X, 1e-3);
            EXPECT_NEAR(r.back().Y, r.front().Y, 1e-3);
            for (const TVectorRecord& p : r) {
                // The left side of the ellipse equation, 1 on the curve: the ellipse's top (15,
                // 10) gives 0 + (5 / 5)^2.
                const double e = std::pow((p.X - 15) / c.rx, 2) + std::pow((p.Y - 5) / c.ry, 2);
                EXPECT_NEAR(e, 1.0, 1e-3);
            }
            EXPECT_EQ(r[1].Y > 5, ccw);  // counter-clockwise goes up first
        }
    }
}

TEST(DrillPointsTest, OnePointAtTheCentreOfEachContour) {
    // The records of op 1 and op 5 belong to no contour; if (99, 99) were counted, the first
    // centre would move away from (5, 2).
    const Records r = {R(1, 0, 0), R(5, 99, 99),  // extents first
                       R(11, 0, 0), R(10, 10, 0), R(10, 10, 4), R(10, 0, 0),
                       R(11, 20, 20), R(12, 30, 30, -1)};
    // Each drill point is a contour of no length, op 11 and then op 10 at the same place.
    test::ExpectRecordsFloatEq(DrillPointsOf(r), {R(11, 5, 2), R(10, 5, 2), R(11, 25, 25), R(10, 25, 25)});
}

class CornerShapesCommandTest : public test::StagedContourEditTest {
protected:
    // Takes world coordinates and turns them into screen ones; the move before the press brings
    // the pointer to the first corner of the window.
    static std::vector<test::UserStage> Drag(float x1, float y1, float x2, float y2) {
        return {test::MoveTo(test::ScreenXOf(x1), test::ScreenYOf(y1)), test::Press(test::ScreenXOf(x1), test::ScreenYOf(y1)),
                test::MoveTo(test::ScreenXOf(x2), test::ScreenYOf(y2)), test::Release(test::ScreenXOf(x2), test::ScreenYOf(y2))};
    }
};

// Sixteen chords in 17 records, the last back at the start. As 16 is a multiple of four, points
// fall at 0, 90, 180 and 270 degrees, so the extents lie evenly about (cx, cy).
Records Circle(float cx, float cy, float r) {
    Records out{R(11, cx + r, cy)};
    for (int k = 1; k <= 16; ++k) {
        const double a = 2 * M_PI * k / 16;
        out.push_back(R(10, static_cast<float>(cx + r * std::cos(a)), static_cast<float>(cy + r * std::sin(a))));
    }
    return out;
}

TEST_F(CornerShapesCommandTest, ThreeCirclesInAWindowGiveThreeDrillPointsAtTheirCentres) {
    const Records line = {R(11, 70, 10), R(10, 90, 10)};
    SetLayer(test::Join(test::Join(test::Join(line, Circle(20, 20, 3)), Circle(40, 20, 4)), Circle(30, 40, 2)));
    // The window from 10 to 50 both ways encloses the three circles, while the line at x 70 to 90
    // stays outside and must come through unchanged, ahead of the new points.
    test::QueueStages(Drag(10, 10, 50, 50));
    EditDrillHole();
    const Records layer = Layer();
    // Two records of the line and two for each of the three circles; the indexing below relies on
    // this size.
    ASSERT_EQ(layer.size(), 8u);
    test::ExpectRecordsFloatEq({layer[0], layer[1]}, line);
    test::ExpectRecordsNear({layer.begin() + 2, layer.end()},
                            {R(11, 20, 20), R(10, 20, 20), R(11, 40, 20), R(10, 40, 20), R(11, 30, 40), R(10, 30, 40)},
                            1e-4);
    ExpectBufferEmpty();
}

TEST_F(CornerShapesCommandTest, APickedRectangleBecomesACircleOfItsMeanHalfSize) {
    // 30 x 10, clockwise: the circle keeps that sense without asking.
    SetLayer({R(11, 10, 10), R(10, 10, 20), R(10, 40, 20), R(10, 40, 10), R(10, 10, 10)});
    // The click lands on the edge from (10, 20) to (40, 20). The rectangle's centre is (25, 15)
    // and its half sizes are 15 and 5, hence the radius 10 and the start at (35, 15).
    test::QueueStages({At(25, 20)});
    ReplaceByShape(kReplaceByCircle);
    const Records layer = Layer();
    ASSERT_GT(layer.size(), 8u);
    EXPECT_NEAR(layer.front().X, 35, 1e-4);
    EXPECT_NEAR(layer.front().Y, 15, 1e-4);
    for (const TVectorRecord& p : layer) EXPECT_NEAR(std::hypot(p.X - 25, p.Y - 15), 10, 1e-3);
    EXPECT_LT(+layer[1].Y, 15);  // clockwise
    ExpectBufferEmpty();
}

TEST_F(CornerShapesCommandTest, TheCornerInTheBoxIsMadeSharpInTheLayer) {
    // The default box is 10 pixels each way: 5 mm about its centre on this screen.
    Records rect = RoundedRectangle(false);
    // Puts the corner at (50, 10) and its arc within x 46 to 50 and y 10 to 14, inside the box of
    // 43 to 53 by 7 to 17 about the click at (48, 12).
    for (TVectorRecord& r : rect) {
        r.X += 10;
        r.Y += 10;
    }
    SetLayer(rect);
    test::QueueStages({At(48, 12)});
    InsertCornerInFrame();
    const Records layer = Layer();
    test::ExpectRecordsNear(layer, {R(11, 10, 10, 6), R(10, 50, 10), R(10, 50, 30), R(10, 10, 30), R(10, 10, 10)},
                            1e-3);
    EXPECT_EQ(+CursorShape, 0);
}

TEST_F(CornerShapesCommandTest, ALoneRecordInTheWindowGoesBackToTheLayer) {
    const Records line = {R(11, 70, 10), R(10, 90, 10)};
    // The plus turns each lambda into a plain function pointer; without it the two would have
    // different types and the list's type could not be deduced.
    for (auto command : {+[] { EditDrillHole(); }, +[] { ReplaceByShape(kReplaceByRectangle); }}) {
        // A single op-11 record has no segment and no size, so both commands must give it back as
        // it was, in its place after the line.
        SetLayer(test::Join(line, {R(11, 30, 30)}));
        test::QueueStages(Drag(20, 20, 40, 40));
        command();
        test::FinishStages();
        test::ExpectRecordsFloatEq(Layer(), test::Join(line, {R(11, 30, 30)}));
        ExpectBufferEmpty();
    }
}

}  // namespace
}  // namespace zevo
