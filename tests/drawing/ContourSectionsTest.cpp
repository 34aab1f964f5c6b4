/*
 * Replaces the section of a contour between two picked points by a line, a corner, an arc, a curve
 * or nothing, and checks the resulting records; the circle through three points is tested by
 * itself. PickSection queues the two ends and a point on the side to be replaced, and corner, arc
 * and curve take one more click for their shape. ReplaceContourSection consumes the clicks in that
 * order and writes the contour behind the unrelated line, changed or not.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/WorkFiles.h"
#include "ContourEditTesting.h"
#include "drawing/ContourSections.h"
#include "platform/Dc.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"
#include "ui/CursorTracking.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;
using test::ClickAt;
using test::Join;
using test::R;
using test::ScreenXOf;
using test::ScreenYOf;

// NaN cannot be mistaken for a coordinate, as 0 or a negative number could. It is unequal even to
// itself, hence the std::isnan in PickSection.
constexpr float kNoThirdPick = std::numeric_limits<float>::quiet_NaN();

// A closed square 10..50 whose start carries the contour marks 7, and an unrelated line.
const std::vector<TVectorRecord> kSquare = {R(11, 10, 10, 7), R(10, 50, 10), R(10, 50, 50), R(10, 10, 50),
                                            R(10, 10, 10)};
const std::vector<TVectorRecord> kLine = {R(11, 70, 100), R(10, 90, 100)};

class ContourSectionsTest : public test::ContourEditTest {
protected:
    // Records left over in the scratch file or the buffer fail the test, also after a refusal or a
    // cancel.
    void ExpectWorkFilesEmpty() {
        ExpectBufferEmpty();
        EXPECT_TRUE(test::ReadFileBytes(Path(kScratchFile)).empty());
    }
    // The three picks: the two ends and the side.
    void PickSection(float x1, float y1, float x2, float y2, float x3, float y3) {
        ClickAt(x1, y1);
        ClickAt(x2, y2);
        // Two ends on the same point leave no side to choose, so no third click is queued for
        // them.
        if (!std::isnan(x3)) ClickAt(x3, y3);
    }
};

// With the ends 50,10 and 10,50 the inner half runs over 50,50 and the outer one over the start
// 10,10. A third pick at 10,46 is on the side from 10,50 to 10,10 and selects the outer half,
// 50,46 the inner one. When the outer half goes, the start goes with it, and the first end becomes
// the new start but keeps the marks 7.
TEST_F(ContourSectionsTest, StraightLineAndDeletionOfASquareSection) {
    struct {
        const char* name;
        uint8_t kind;
        float x1, y1, x2, y2, x3, y3;
        std::vector<TVectorRecord> want;  // appended after the line
    } cases[] = {
        // Opposite corners, the third pick on the other half: the kept half from the first
        // end, closed by the diagonal.
        {"line over the outer half", kSectionLine, 50, 10, 10, 50, 10, 46,
         {R(11, 50, 10, 7), R(10, 50, 50), R(10, 10, 50), R(10, 50, 10)}},
        {"line over the inner half", kSectionLine, 50, 10, 10, 50, 50, 46,
         {R(11, 10, 10, 7), R(10, 50, 10), R(10, 10, 50), R(10, 10, 10)}},
        // Adjacent corners leave no record between them: nothing changes.
        {"adjacent corners", kSectionLine, 50, 10, 50, 50, 50, 30, kSquare},
        {"the same corner twice", kSectionLine, 50, 10, 50, 10, kNoThirdPick, 0, kSquare},
        // Deleting the inner section: two open contours that meet at the old start.
        {"delete the inner half", kSectionDelete, 50, 10, 10, 50, 50, 46,
         {R(11, 10, 50, 7), R(10, 10, 10), R(11, 10, 10, 7), R(10, 50, 10)}},
        {"delete the outer half", kSectionDelete, 50, 10, 10, 50, 10, 46,
         {R(11, 50, 10, 7), R(10, 50, 50), R(10, 10, 50)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetLayer(Join(kSquare, kLine));
        PickSection(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3);
        ReplaceContourSection(c.kind);
        test::ExpectRecordsFloatEq(Layer(), Join(kLine, c.want));
        ExpectWorkFilesEmpty();
    }
}

// The pick at 50,30 is behind the second end and so selects the part outside both ends. In an open
// contour that part is interrupted between the last point and the start, so the records stay as
// they are.
TEST_F(ContourSectionsTest, OuterSectionOfAnOpenContourIsRefused) {
    const std::vector<TVectorRecord> open = {R(11, 10, 10, 3), R(10, 30, 10), R(10, 30, 30), R(10, 50, 30)};
    SetLayer(Join(open, kLine));
    PickSection(30, 10, 30, 30, 50, 30);
    ReplaceContourSection(kSectionLine);
    test::ExpectRecordsFloatEq(Layer(), Join(kLine, open));
    ExpectWorkFilesEmpty();
}

TEST_F(ContourSectionsTest, CornerReplacesTheSectionOfAnOpenPolyline) {
    const std::vector<TVectorRecord> open = {R(11, 10, 10, 3), R(10, 30, 10), R(10, 40, 20), R(10, 50, 10),
                                             R(10, 70, 10)};
    SetLayer(Join(open, kLine));
    PickSection(30, 10, 50, 10, 40, 20);
    // The fourth click is the corner itself: one record at 40,0 takes the place of 40,20.
    ClickAt(40, 0);
    ReplaceContourSection(kSectionCorner);
    test::ExpectRecordsFloatEq(
        Layer(), Join(kLine, {R(11, 10, 10, 3), R(10, 30, 10), R(10, 40, 0), R(10, 50, 10), R(10, 70, 10)}));
    ExpectWorkFilesEmpty();
}

TEST_F(ContourSectionsTest, CancelledPreviewsLeaveTheScreenAndTheContourAsTheyWere) {
    // The square ends at 50 and the line is at y 100, while this area with its margin of 4 pixels
    // ends at 97, so a difference comes from the preview alone.
    const auto pixels = [] { return test::PixelsAround(60, 60, 95, 95); };
    for (const uint8_t kind : {kSectionCorner, kSectionArc, kSectionCurve}) {
        SCOPED_TRACE(static_cast<int>(kind));
        SetLayer(Join(kSquare, kLine));
        const std::vector<uint32_t> before = pixels();
        PickSection(50, 10, 10, 50, 10, 46);
        script::MoveMouse(ScreenXOf(80), ScreenYOf(80));
        // A second move makes the preview leave its first position, where a remnant would spoil
        // the final comparison.
        script::MoveMouse(ScreenXOf(90), ScreenYOf(70));
        // Queued between the last move and the cancelling click, so it runs while the command
        // still waits. Without it a preview that is never drawn would pass.
        script::Check([&] { EXPECT_NE(pixels(), before) << "the preview is drawn"; });
        ClickAt(90, 70, Button::Right);
        ReplaceContourSection(kind);
        EXPECT_EQ(pixels(), before);
        test::ExpectRecordsFloatEq(Layer(), Join(kLine, kSquare));
        ExpectWorkFilesEmpty();
    }
}

// No circle goes through 30,10, 40,10 and 50,10. The old point 40,30 is dropped all the same, and
// the two ends follow each other directly.
TEST_F(ContourSectionsTest, ArcThroughAPointOnTheChordWritesOnlyTheEnd) {
    const std::vector<TVectorRecord> open = {R(11, 10, 10), R(10, 30, 10), R(10, 40, 30), R(10, 50, 10),
                                             R(10, 70, 10)};
    SetLayer(Join(open, kLine));
    PickSection(30, 10, 50, 10, 40, 30);
    ClickAt(40, 10);
    ReplaceContourSection(kSectionArc);
    test::ExpectRecordsFloatEq(Layer(), Join(kLine, {R(11, 10, 10), R(10, 30, 10), R(10, 50, 10), R(10, 70, 10)}));
}

TEST_F(ContourSectionsTest, ArcThroughAPlacedPointLiesOnItsCircle) {
    const std::vector<TVectorRecord> open = {R(11, 0, 10), R(10, 30, 10), R(10, 40, 5), R(10, 50, 10),
                                             R(10, 70, 10)};
    SetLayer(Join(open, kLine));
    PickSection(30, 10, 50, 10, 40, 5);
    ClickAt(40, 20);  // the half circle round (40, 10) of radius 10, above the chord
    ReplaceContourSection(kSectionArc);
    const auto layer = Layer();
    // The line and the contour's start, two ends and last point make 6 records, and one more than
    // that is demanded, so the loop below cannot run over an empty range.
    ASSERT_GT(layer.size(), kLine.size() + 6);
    const std::vector<TVectorRecord> got(layer.begin() + static_cast<long>(kLine.size()), layer.end());
    EXPECT_FLOAT_EQ(float{got[1].X}, 30);
    EXPECT_FLOAT_EQ(float{got[got.size() - 2].X}, 50);
    // Leaves out the start and A in front and B and the last point behind. The distance of 10
    // alone would also allow the lower half circle; y above 10 and rising x settle the way.
    for (size_t k = 2; k + 2 < got.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(got[k].Op, op::Point);
        EXPECT_NEAR(std::hypot(got[k].X - 40.0f, got[k].Y - 10.0f), 10.0f, 0.01f);
        EXPECT_GT(float{got[k].Y}, 10.0f);
        EXPECT_GT(float{got[k].X}, float{got[k - 1].X});  // from A to B
    }
}

TEST_F(ContourSectionsTest, CurveBetweenTwoDepthPointsRunsItsDepthsWithThePathLength) {
    const std::vector<TVectorRecord> open = {R(11, 10, 10, 2), R(12, 30, 10, -1), R(10, 40, 30), R(12, 50, 10, -3),
                                             R(10, 70, 10)};
    // The factory resolution, and the largest one: every sample is written.
    for (const uint8_t resolution : {uint8_t{10}, uint8_t{255}}) {
        SCOPED_TRACE(static_cast<int>(resolution));
        CurveResolution = resolution;
        SetLayer(Join(open, kLine));
        PickSection(30, 10, 50, 10, 40, 30);
        ClickAt(40, 40);
        ReplaceContourSection(kSectionCurve);
        const auto layer = Layer();
        const std::vector<TVectorRecord> got(layer.begin() + static_cast<long>(kLine.size()), layer.end());
        // With two depth ends the start is followed by a copy as its depth point.
        const size_t head = 3;
        // Three head records, the second end, the last point and one curve point fewer than the
        // resolution: 3 + 2 + 9 = 14 for 10, and 3 + 2 + 254 = 259 for 255. The assertion also
        // guards the indexes used next.
        ASSERT_EQ(got.size(), head + 2 + static_cast<size_t>(std::max<int>(1, CurveResolution)) - 1);
        test::ExpectRecordsFloatEq({got[0], got[1], got[2]}, {R(11, 10, 10, 2), R(12, 10, 10, 2), R(12, 30, 10, -1)});
        test::ExpectRecordsFloatEq({got[got.size() - 2], got.back()}, {R(12, 50, 10, -3), R(10, 70, 10)});
        // The path length from the first end through the curve points to the second end.
        float total = 0;
        std::vector<float> along;
        // Runs up to and including the second end, because the depths can only be checked once
        // total holds the full length.
        for (size_t k = head; k < got.size() - 1; ++k) {
            total += std::hypot(got[k].X - got[k - 1].X, got[k].Y - got[k - 1].Y);
            along.push_back(total);
        }
        for (size_t k = head; k + 2 < got.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(got[k].Op, op::Point3D);
            // The depth goes evenly from -1 to -3 along the path; halfway it is -1 - 2 * 0.5 = -2.
            EXPECT_NEAR(float{got[k].Z}, -1.0f - 2.0f * along[k - head] / total, 1e-4f);
        }
    }
}

// Two records lie on 30,10, so whichever is taken as the end has a neighbour at distance 0. The
// box is answered in advance because it opens while the command runs.
TEST_F(ContourSectionsTest, CurveWithANeighbourOnItsEndIsRefused) {
    const std::vector<TVectorRecord> open = {R(11, 10, 10), R(10, 30, 10), R(10, 30, 10), R(10, 40, 30),
                                             R(10, 50, 10), R(10, 70, 10)};
    SetLayer(Join(open, kLine));
    PickSection(30, 10, 50, 10, 40, 30);
    script::PushBoxAnswer(1);
    ReplaceContourSection(kSectionCurve);
    EXPECT_EQ(script::BoxesShown().size(), 1u);
    test::ExpectRecordsFloatEq(Layer(), Join(kLine, open));
    ExpectWorkFilesEmpty();
}

// Start is the angle from the centre to a, Sweep the signed angle on to b by way of k, positive
// counter-clockwise. In the three-quarter case a is at 0, k at pi and b at 1.5 pi, so the sweep is
// 1.5 pi and not the short way of -0.5 pi. Points on one line give radius 9999.99 and sweep 0.
TEST(CircleThroughPointsTest, CentreRadiusAndSweep) {
    constexpr float pi = std::numbers::pi_v<float>;
    struct {
        const char* name;
        TVectorRecord2D a, k, b;
        float cx, cy, r, start, sweep;
    } cases[] = {
        {"upper half, clockwise", {0, -1, 0}, {0, 0, 1}, {0, 1, 0}, 0, 0, 1, pi, -pi},
        {"lower half, counter-clockwise", {0, -1, 0}, {0, 0, -1}, {0, 1, 0}, 0, 0, 1, pi, pi},
        {"three quarters", {0, 1, 0}, {0, -1, 0}, {0, 0, -1}, 0, 0, 1, 0, 1.5f * pi},
        {"on a line", {0, 0, 0}, {0, 1, 1}, {0, 2, 2}, 0, 0, 9999.99f, 0, 0},
        // A.y equals B.y where 0.001 mm is below the float step.
        {"far from the origin", {0, -1, 40000}, {0, 0, 40001}, {0, 1, 40000}, 0, 40000, 1, pi, -pi},
    };
    // In the last case neighbouring floats near 40000 are about 0.0039 apart, so 0.001 added to y
    // is lost; the result must still be the half circle found near the origin.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TCircleThrough got = CircleThroughPoints(c.a, c.k, c.b);
        EXPECT_NEAR(got.Radius, c.r, 0.01f);
        EXPECT_NEAR(got.CentreX, c.cx, 0.01f);
        EXPECT_NEAR(got.CentreY, c.cy, 0.01f);
        EXPECT_NEAR(got.Start, c.start, 0.01f);
        EXPECT_NEAR(got.Sweep, c.sweep, 0.01f);
    }
}

}  // namespace
}  // namespace zevo
