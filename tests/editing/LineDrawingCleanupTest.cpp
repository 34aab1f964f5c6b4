// The clean-up of staircase outlines: corners kept sharp, stair steps gone, contours that
// cannot be cleaned copied through, collapsed contours dropped, arithmetic failures
// reported; command 642 with its form, the stored resolution halved by the extra passes,
// and the source kept whole when the work stops.
#include "editing/LineDrawingCleanup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/MachiningSections.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "drawing/ScriptedView.h"
#include "platform/Files.h"
#include "platform/Script.h"
#include "support/StaircaseOutlines.h"
#include "support/DrawingTestSupport.h"
#include "support/TestSupport.h"
#include "support/TraceFixtures.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;
using Records = std::vector<TVectorRecord>;

// Grid step in mm of a 300 dpi raster, about 0.0847; it scales the outlines and is handed to the
// clean-up as its step, so both sides must use the same value.
constexpr float kH300 = 25.4f / 300.0f;

TVectorRecord R(uint8_t o, float x, float y, float z = 0) { return TVectorRecord{o, x, y, z}; }

// Ink where the pixel centre lies inside the triangle (pixel units, y downwards).
test::Bitmap Triangle(int size, double ax, double ay, double bx, double by, double cx, double cy) {
    // The width is rounded up to a multiple of eight: 136 stays 136, 60 becomes 64. The loops
    // below still run to size, so the added columns get no ink.
    test::Bitmap b((size + 7) / 8 * 8, size);  // rows of whole bytes
    auto side = [](double x1, double y1, double x2, double y2, double px, double py) {
        return (x2 - x1) * (py - y1) - (y2 - y1) * (px - x1);
    };
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c) {
            const double px = c + 0.5, py = r + 0.5;
            const double s1 = side(ax, ay, bx, by, px, py), s2 = side(bx, by, cx, cy, px, py),
                         s3 = side(cx, cy, ax, ay, px, py);
            // Inside means that the three signs agree. Accepting both signs lets callers give the
            // corners in either turning sense, and a pixel whose centre lies exactly on an edge is
            // inked.
            if ((s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0)) b.Set(c, r);
        }
    return b;
}

// The turn (degrees) of the written polyline at point i of a closed contour of n points
// (the last repeating the first).
double TurnAt(const Records& c, size_t i) {
    // Leaves out the repeated last point, so that the neighbours of point 0 are the last distinct
    // point and point 1. The contour needs at least two records; with one, n would be 0 and the
    // remainders below would divide by zero.
    const size_t n = c.size() - 1;
    const TVectorRecord& p = c[i % n];
    const TVectorRecord& a = c[(i + n - 1) % n];
    const TVectorRecord& b = c[(i + 1) % n];
    const double a1 = std::atan2(p.Y - a.Y, p.X - a.X), a2 = std::atan2(b.Y - p.Y, b.X - p.X);
    double d = std::fabs(a2 - a1) * 180 / std::numbers::pi;
    // Directions of 170 and -170 degrees differ by 340, which is really a turn of 20; folding
    // keeps the result within 0 ... 180.
    if (d > 180) d = 360 - d;
    return d;
}

// Splits a record list at its contour starts. Records before the first start are left out, while a
// record of another op after a start stays in that contour.
std::vector<Records> Contours(const Records& records) {
    std::vector<Records> out;
    for (const TVectorRecord& r : records) {
        if (r.Op == op::ContourStart) out.emplace_back();
        if (!out.empty()) out.back().push_back(r);
    }
    return out;
}

class LineDrawingCleanupTest : public test::ScriptedViewTest {
protected:
    // Writes the records to in.TMP, cleans them into out.TMP and returns what was written, also
    // when the clean-up reports failure. A caller that expects a failure passes complete;
    // otherwise the result is dropped.
    Records Trace(const Records& in, uint8_t level, float h, int32_t minPoints = 2, bool* complete = nullptr) {
        test::WriteRecordFile(Path("in.TMP"), in);
        const bool ok = TraceLineDrawing(Path("in.TMP"), Path("out.TMP"), level, h, minPoints);
        if (complete) *complete = ok;
        return test::ReadRecordFile(Path("out.TMP"));
    }
};

TEST_F(LineDrawingCleanupTest, AStaircaseTriangleKeepsThreeSharpCornersAndLosesItsSteps) {
    // A right triangle of about 9 mm at 300 dpi: two edges along the grid, one at 45 degrees.
    const test::Bitmap picture = Triangle(136, 10, 125, 120, 125, 10, 15);
    const Records stairs = test::StaircaseOutlines(picture, kH300);
    for (const uint8_t level : {uint8_t{1}, uint8_t{2}, uint8_t{3}}) {
        SCOPED_TRACE("level " + std::to_string(level));
        const Records out = Trace(stairs, level, kH300);
        const std::vector<Records> contours = Contours(out);
        ASSERT_EQ(contours.size(), 1u);
        const Records& c = contours[0];
        ASSERT_GT(c.size(), 4u);
        EXPECT_NEAR(c.front().X, c.back().X, 1e-4);
        EXPECT_NEAR(c.front().Y, c.back().Y, 1e-4);
        // The corners: in mm, y upwards.
        const double corners[3][2] = {{10 * kH300, (136 - 125) * kH300},
                                      {120 * kH300, (136 - 125) * kH300},
                                      {10 * kH300, (136 - 15) * kH300}};
        // A stair step turns by 90 degrees and the ideal corners by 90, 135 and 135, so a limit of
        // 40 counts a surviving step as well as a kept corner. The loop stops before the last
        // record, which repeats the first and would be counted twice.
        int sharp = 0;
        for (size_t i = 0; i + 1 < c.size(); ++i)
            if (TurnAt(c, i) > 40) ++sharp;
        EXPECT_EQ(sharp, 3) << "sharp turns besides the corners remain";
        for (const auto& v : corners) {
            // Finds the written point closest to the ideal corner. The turn is then measured at
            // that very point, so a corner spread over several gentle bends fails even when a
            // point lies near it.
            size_t best = 0;
            double bestDistance = 1e9;
            for (size_t i = 0; i + 1 < c.size(); ++i) {
                const double d = std::hypot(c[i].X - v[0], c[i].Y - v[1]);
                if (d < bestDistance) {
                    bestDistance = d;
                    best = i;
                }
            }
            // The raster itself ends up to a few pixels short of the 45-degree tip.
            EXPECT_LT(bestDistance, 5 * kH300) << "corner (" << v[0] << ", " << v[1] << ")";
            EXPECT_GT(TurnAt(c, best), 40) << "corner (" << v[0] << ", " << v[1] << ") rounded";
        }
    }
}

// The small square's diagonal is about 0.85 h, well inside the reach of 3 h, while the sides of
// the other square are 5 mm, about 59 h.
TEST_F(LineDrawingCleanupTest, AClosedContourWithinTheReachOfOneOfItsPointsIsNotWritten) {
    const float h = kH300, s = 0.6f * h;
    // Level 1 reaches 3 h: the small square collapses, the large one is written.
    const Records in{R(11, 0, 0),  R(10, s, 0),   R(10, s, s),     R(10, 0, s),     R(10, 0, 0),
                     R(11, 5, 5),  R(10, 10, 5),  R(10, 10, 10),   R(10, 5, 10),    R(10, 5, 5)};
    const std::vector<Records> contours = Contours(Trace(in, 1, h));
    ASSERT_EQ(contours.size(), 1u);
    EXPECT_NEAR(contours[0][0].X, 5, 1e-4);
}

// The staircase triangle is cleaned once alone and then behind each bad contour. Byte equality of
// the tail with the lone result shows that a copied contour leaves no state behind that changes
// the next one.
TEST_F(LineDrawingCleanupTest, ContoursThatCannotBeCleanedAreCopiedAndTheOnesAfterThemCleaned) {
    const test::Bitmap picture = Triangle(60, 5, 55, 55, 55, 30, 5);
    const Records stairs = test::StaircaseOutlines(picture, kH300, 20, 0);
    struct Case {
        const char* name;
        Records bad;
    };
    Records tooLong{R(11, 0, 0)};
    // Together with the start this gives kMaxTracePoints + 6 points, past the store's limit. Y
    // alternates between 0.001 and 0, so the points do not lie on one straight line.
    for (int i = 1; i <= kMaxTracePoints + 5; ++i) tooLong.push_back(R(10, 0.001f * i, (i % 2) * 0.001f));
    const std::vector<Case> cases{
        {"a 3D point", {R(11, 0, 0), R(10, 1, 0), R(12, 1, 1, -2), R(10, 0, 1), R(10, 0, 0)}},
        {"lines without a start", {R(10, 1, 0), R(10, 1, 1), R(10, 0, 1)}},
        {"more points than the store holds", tooLong},
    };
    const Records cleaned = Trace(stairs, 1, kH300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Records in = c.bad;
        in.insert(in.end(), stairs.begin(), stairs.end());
        const Records out = Trace(in, 1, kH300);
        ASSERT_GE(out.size(), c.bad.size());
        const Records head(out.begin(), out.begin() + static_cast<ptrdiff_t>(c.bad.size()));
        EXPECT_EQ(test::RecordBytes(head), test::RecordBytes(c.bad)) << "not copied unchanged";
        const Records tail(out.begin() + static_cast<ptrdiff_t>(c.bad.size()), out.end());
        EXPECT_EQ(test::RecordBytes(tail), test::RecordBytes(cleaned)) << "the contour after it not cleaned";
    }
}

TEST_F(LineDrawingCleanupTest, ContoursBelowTheMinimumAndOtherRecordsAreDropped) {
    const Records in{R(1, 0, 0), R(5, 9, 9), R(11, 3, 3), R(128, 2, 0), R(11, 0, 0), R(10, 4, 0), R(10, 4, 4),
                     R(10, 0, 0)};
    const Records out = Trace(in, 2, kH300);
    ASSERT_EQ(Contours(out).size(), 1u);
    for (const TVectorRecord& r : out) {
        EXPECT_TRUE(r.Op == op::ContourStart || r.Op == op::Point) << int{r.Op};
        const float z = r.Z;
        EXPECT_EQ(z, 0.0f);
    }
}

// From -big to big is twice the largest float, so the width of this contour cannot be held in a
// float. Good contours stand before and after it: a count of one shows that the first was already
// written and that the work ended before the last.
TEST_F(LineDrawingCleanupTest, AnOverflowStopsTheWorkWithMessage58AndKeepsTheContoursBefore) {
    const float big = std::numeric_limits<float>::max();
    const Records good{R(11, 0, 0), R(10, 4, 0), R(10, 4, 4), R(10, 0, 0)};
    Records in = good;
    in.insert(in.end(), {R(11, -big, 0), R(10, big, 0), R(10, big, 1), R(10, -big, 0)});
    in.insert(in.end(), good.begin(), good.end());
    bool complete = true;
    script::PushBoxAnswer(test::kIdOk);
    const Records out = Trace(in, 1, kH300, 2, &complete);
    EXPECT_FALSE(complete);
    EXPECT_EQ(Contours(out).size(), 1u);
    ASSERT_FALSE(script::BoxesShown().empty());
    EXPECT_EQ(script::BoxesShown().back().text, GetMessageText(kMsgArithmeticOverflow, -39));
}

// ---- Command 642 ------------------------------------------------------------------------------

class SmoothLineDrawingTest : public LineDrawingCleanupTest {
protected:
    void SetResolution(float dpi, uint8_t level, char extra) {
        TTravelCopySettings s{};
        ReadParamSection(23, &s, sizeof s);
        s.Value0 = dpi;
        s.Byte25 = level;
        s.Flag27 = static_cast<uint8_t>(extra);
        WriteParamSection(23, &s, sizeof s);
    }
    float StoredResolution() {
        TTravelCopySettings s{};
        ReadParamSection(23, &s, sizeof s);
        return s.Value0;
    }
    // Answers the form: the resolution typed, the level typed, the extra passes.
    static void AnswerForm(const std::string& dpi, const std::string& level, char extra) {
        // Fields are answered in the form's order, each closed with Enter. The keys are queued and
        // consumed when SmoothLineDrawing runs, so this must be called first.
        script::TypeText(dpi);
        script::TypeChar('\r');
        script::TypeText(level);
        script::TypeChar('\r');
        script::TypeChar(static_cast<uint8_t>(extra));
        script::TypeChar('\r');
    }
};

// With the extra passes answered 'j', 400 is stored as 200, while 150, below the limit, is stored
// as typed.
TEST_F(SmoothLineDrawingTest, TheExtraPassesHalveAStoredResolutionAbove199) {
    const test::Bitmap picture = Triangle(60, 5, 55, 55, 55, 30, 5);
    struct Case {
        const char* typed;
        float stored;
    } cases[] = {{"400", 200}, {"150", 150}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        test::WriteRecordFile(Path("Layer0.TMP"), test::StaircaseOutlines(picture, 25.4 / std::atof(c.typed), 10, 10));
        AnswerForm(c.typed, "1", 'j');
        SmoothLineDrawing();
        EXPECT_EQ(StoredResolution(), c.stored);
        EXPECT_EQ(CalcErrorCode, 0);
        EXPECT_GT(GetRecordCount(LayerFileName(0)), 3);
    }
}

TEST_F(SmoothLineDrawingTest, TheLayerIsReplacedByItsCleanedOutlineAtEveryLevel) {
    const test::Bitmap picture = Triangle(100, 5, 95, 95, 95, 40, 8);
    const Records stairs = test::StaircaseOutlines(picture, kH300, 10, 10);
    for (const char* level : {"0", "1", "2", "3"}) {
        SCOPED_TRACE(level);
        // Written again for each level, because the previous run replaced the file with its
        // result, which would otherwise be cleaned a second time.
        test::WriteRecordFile(Path("Layer0.TMP"), stairs);
        AnswerForm("300", level, 'n');
        SmoothLineDrawing();
        const Records out = test::ReadRecordFile(Path("Layer0.TMP"));
        const std::vector<Records> contours = Contours(out);
        ASSERT_EQ(contours.size(), 1u);
        // Every point of the result lies near the outline's box.
        for (const TVectorRecord& r : out) {
            // The ink lies between X 5 and 95 pixels and the outline is shifted by 10 mm, so 3 and
            // 97 leave two pixels of play on each side.
            EXPECT_GT(+r.X, 10 + 3 * kH300);
            EXPECT_LT(+r.X, 10 + 97 * kH300);
        }
        // Up to level 2 no stair step is left: only the triangle's corners (turns of 112 to 126 degrees)
        // turn by more than 70 degrees at one point; levels 0 and 1 round them by half a step.
        int sharp = 0;
        for (size_t i = 0; i + 1 < contours[0].size(); ++i)
            if (TurnAt(contours[0], i) > 70) ++sharp;
        // Level 3 keeps corners with legs of one step, so steps of two pixels stay.
        if (level[0] != '3') {
            // An upper bound and not an equality, since rounding can spread a corner's turn over
            // several points that each stay below 70 degrees.
            EXPECT_LE(sharp, 3);
        }
    }
}

// Both ways of stopping run on the same damaged layer: first Esc in the form, then a completed
// form whose contour overflows a float. Comparing bytes also catches a layer rewritten with nearly
// equal values.
TEST_F(SmoothLineDrawingTest, CancellingTheFormOrAnArithmeticFailureLeavesTheLayerAsItWas) {
    const float big = std::numeric_limits<float>::max();
    const Records damaged{R(11, -big, 0), R(10, big, 0), R(10, big, 1), R(10, -big, 0)};
    test::WriteRecordFile(Path("Layer0.TMP"), damaged);
    const std::vector<uint8_t> before = test::RecordBytes(damaged);

    script::TypeChar(27);
    SmoothLineDrawing();
    EXPECT_EQ(test::RecordBytes(test::ReadRecordFile(Path("Layer0.TMP"))), before);

    AnswerForm("300", "2", 'n');
    script::PushBoxAnswer(test::kIdOk);
    SmoothLineDrawing();
    EXPECT_EQ(test::RecordBytes(test::ReadRecordFile(Path("Layer0.TMP"))), before);
}

}  // namespace
}  // namespace zevo
