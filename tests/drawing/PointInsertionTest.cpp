#include <gtest/gtest.h>

#include <vector>

#include "ContourEditTesting.h"
#include "core/CheckedFiles.h"
#include "core/MainWindow.h"
#include "drawing/PointInsertion.h"
#include "platform/Script.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;
using test::ClickAt;
using test::Join;
using test::R;

const std::vector<TVectorRecord>& kLine = test::kLineAside;
const std::vector<TVectorRecord> kOpenSquare = {R(11, 10, 10, 3), R(10, 50, 10), R(10, 50, 50), R(10, 10, 50)};
const std::vector<TVectorRecord> kPolyline = {R(11, 10, 10), R(10, 50, 10), R(10, 50, 50)};

// The screen shows 2 pixels per mm; every pick is a scripted click. The edited contour
// always ends up behind the line, and the buffer is empty afterwards.
class PointInsertionTest : public test::ContourEditTest {
protected:
    void ExpectLayerThenContour(const std::vector<TVectorRecord>& contour) {
        test::ExpectRecordsFloatEq(Layer(), Join(kLine, contour));
        ExpectBufferEmpty();
    }
};

TEST_F(PointInsertionTest, CloseContourAddsTheClosingLineOnlyWhenTheEndIsOffTheStart) {
    std::vector<TVectorRecord> nearlyClosed = kOpenSquare;
    nearlyClosed.push_back(R(10, 10.0001f, 10));
    std::vector<TVectorRecord> closed = kOpenSquare;
    closed.push_back(R(10, 10, 10));
    struct {
        const char* name;
        std::vector<TVectorRecord> contour, want;
    } cases[] = {
        // The closing line is a copy of the start with op 10, its Z kept.
        {"open square", kOpenSquare, Join(kOpenSquare, {R(10, 10, 10, 3)})},
        {"end 0.0001 from the start", nearlyClosed, Join(nearlyClosed, {R(10, 10, 10, 3)})},
        {"end on the start", closed, closed},
        {"two records", {R(11, 10, 10), R(10, 50, 50)}, {R(11, 10, 10), R(10, 50, 50)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetLayer(Join(c.contour, kLine));
        ClickAt(50, 49);
        CloseContour();
        ExpectLayerThenContour(c.want);
    }
}

TEST_F(PointInsertionTest, InsertPointPlacesThePointByTheButtonThatEndsTheRubberBand) {
    struct {
        const char* name;
        std::vector<TVectorRecord> contour;
        Button button;
        std::vector<TVectorRecord> want;
        int32_t error;
    } cases[] = {
        // The first pick lies at (30, 11): its foot on the first side is (30, 10).
        {"left: the cursor", kPolyline, Button::Left, {R(11, 10, 10), R(10, 40, 30), R(10, 50, 10), R(10, 50, 50)}, 0},
        {"right: the foot of the first pick", kPolyline, Button::Right,
         {R(11, 10, 10), R(10, 30, 10), R(10, 50, 10), R(10, 50, 50)}, 0},
        {"middle: cancelled", kPolyline, Button::Middle, kPolyline, 1},
        // Between op-12 points at Z -1 and -3 the middle point gets Z -2.
        {"depth points", {R(11, 10, 10), R(12, 10, 10, -1), R(12, 50, 10, -3)}, Button::Right,
         {R(11, 10, 10), R(12, 10, 10, -1), R(12, 30, 10, -2), R(12, 50, 10, -3)}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetLayer(Join(c.contour, kLine));
        ClickAt(30, 11);
        script::MoveMouse(test::ScreenXOf(35), test::ScreenYOf(20));
        ClickAt(40, 30, c.button);
        InsertPoint();
        ExpectLayerThenContour(c.want);
        EXPECT_EQ(CalcErrorCode, c.error);
    }
}

TEST_F(PointInsertionTest, InsertPointTakesATypedPoint) {
    SetLayer(Join(kPolyline, kLine));
    ClickAt(30, 11);
    script::TypeText("22.25 7.5");
    ClickAt(40, 30);
    InsertPoint();
    ExpectLayerThenContour({R(11, 10, 10), R(10, 22.25f, 7.5f), R(10, 50, 10), R(10, 50, 50)});
}

TEST_F(PointInsertionTest, SplitSegmentMakesTwoContoursThatMeetAtTheFoot) {
    struct {
        const char* name;
        float x, y;
        std::vector<TVectorRecord> want;
    } cases[] = {
        {"first side", 30, 11, {R(11, 10, 10), R(10, 30, 10), R(11, 30, 10), R(10, 50, 10), R(10, 50, 50)}},
        {"second side", 49, 20, {R(11, 10, 10), R(10, 50, 10), R(10, 50, 20), R(11, 50, 20), R(10, 50, 50)}},
        // Beyond the end of the nearest segment the foot is off it: nothing changes.
        {"beyond the end", 50, 55, kPolyline},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetLayer(Join(kPolyline, kLine));
        ClickAt(c.x, c.y);
        SplitSegment();
        ExpectLayerThenContour(c.want);
    }
}

// A stair: segment 1 runs along y = 10, segment 4 down x = 40; their lines cross at (40, 10).
const std::vector<TVectorRecord> kStair = {R(11, 10, 10), R(10, 30, 10), R(10, 30, 20), R(10, 40, 20), R(10, 40, 10),
                                           R(10, 60, 10)};

TEST_F(PointInsertionTest, IntersectionCutsTheContourBackToTheCrossing) {
    struct {
        const char* name;
        float x1, y1, x2, y2;
        std::vector<TVectorRecord> want;
    } cases[] = {
        {"first segment before the second: the part between is cut out", 20, 10.5f, 40.5f, 15,
         {R(11, 10, 10), R(10, 40, 10), R(10, 40, 10), R(10, 60, 10)}},
        {"first segment after the second: only the loop remains", 40.5f, 15, 20, 10.5f,
         {R(11, 40, 10), R(10, 30, 10), R(10, 30, 20), R(10, 40, 20), R(10, 40, 10)}},
        {"neighbouring segments: put back", 20, 10.5f, 30.5f, 15, kStair},
        {"parallel segments: put back", 20, 10.5f, 50, 10.5f, kStair},
        {"second pick cancelled: put back", 20, 10.5f, -1, -1, kStair},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetLayer(Join(kStair, kLine));
        ClickAt(c.x1, c.y1);
        if (c.x2 < 0)
            ClickAt(40, 40, Button::Right);
        else
            ClickAt(c.x2, c.y2);
        AddIntersectionPoints();
        ExpectLayerThenContour(c.want);
    }
}

TEST_F(PointInsertionTest, IntersectionWithoutAFirstSegmentPutsTheContourBack) {
    // Points before the first contour start: the nearest segment runs from (0, 0) to the
    // first record, which is no segment of the contour (index 0).
    const std::vector<TVectorRecord> headless = {R(10, 10, 10), R(10, 50, 10)};
    SetLayer(Join(headless, kLine));
    ClickAt(5, 5);
    ClickAt(30, 10);
    AddIntersectionPoints();
    ExpectLayerThenContour(headless);
}

TEST_F(PointInsertionTest, PureSteps) {
    // The interpolated depth weights the ends by their distances to the new point.
    const TVectorRecord a = R(12, 0, 0, -1), b = R(12, 40, 0, -5);
    EXPECT_FLOAT_EQ(InsertedPoint(a, b, 10, 0).Z, -2);
    EXPECT_EQ(InsertedPoint(a, R(10, 40, 0), 10, 0).Op, 10);
    EXPECT_FLOAT_EQ(InsertedPoint(a, R(10, 40, 0, -5), 10, 0).Z, 0);
    // Both ends on one place: their depth, no division by zero.
    EXPECT_FLOAT_EQ(InsertedPoint(R(12, 5, 5, -4), R(12, 5, 5, -4), 5, 5).Z, -4);
}

}  // namespace
}  // namespace zevo
