/*
 * Runs the offset and hatch wrappers on small contour files in a test program folder and checks
 * the records they leave and the value in CalcErrorCode. The retry tests hang fakes on the test
 * seams, so that failures come on demand; the fakes log their arguments in vectors outside the
 * fixture, which a test must clear before it counts calls. The other tests go through the wrappers
 * with no seam set and read the result files back. CalcErrorCode is shared by the fakes, the
 * wrappers and the tests, so it is set to 0 before a call whose code matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ErrorNumbers.h"
#include "core/MachiningSections.h"
#include "core/QuietFiles.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "support/ContourFiles.h"
#include "support/TestSupport.h"
#include "toolpath/HatchWrappers.h"
#include "toolpath/OffsetWrappers.h"

namespace zevo {
namespace {

using test::ReadRecords;
using test::WriteContours;
using test::WriteRecords;

class OffsetWrappersTest : public test::ProgramFolderTest {
protected:
    // The seams are globals and outlive a test. Without this reset, a later test would still call
    // the fakes instead of the real steps.
    void TearDown() override {
        OffsetAndConnectTestSeam = nullptr;
        OffsetContoursTestSeam = nullptr;
        OffsetContoursWithRetryTestSeam = nullptr;
        test::ProgramFolderTest::TearDown();
    }
};

// ---- Fakes of the engine steps ------------------------------------------------------------

std::vector<float> connectFroms;
float closesFrom = 0;  // the pieces close from this radius on
// Plays the connecting step: it logs the radius it was given and reports success only once that
// radius has reached closesFrom. The result travels through CalcErrorCode alone, so the retry loop
// has nothing else to go by.
void FakeConnect(const std::string&, const std::string&, uint8_t, float, float from, uint8_t, uint16_t) {
    connectFroms.push_back(from);
    CalcErrorCode = from >= closesFrom ? 0 : kErrContourNoPath;
}

std::vector<float> engineAngles, engineDistances;
// Logs the angle in degrees, since the engine is handed radians while the parameters hold degrees.
// It leaves CalcErrorCode alone, so in a test that uses it the failure has to come from another
// fake.
void FakeEngine(const std::string&, uint8_t, float distance, float roundAngle, float) {
    engineAngles.push_back(roundAngle * 180.0f / static_cast<float>(M_PI));
    engineDistances.push_back(distance);
}
// Fails on each call, which drives OffsetContourFile through all its retries.
void NeverCloses(const std::string&, const std::string&, uint8_t, float, float, uint16_t) {
    CalcErrorCode = kErrContourImpossible;
}

// Covers three endings of the retry loop: success after a few steps, giving up after a fixed
// number of tries, and the cap just below the engine distance.
TEST_F(OffsetWrappersTest, TheRadiusGrowsUntilThePiecesClose) {
    connectFroms.clear();
    closesFrom = 1.025f;
    OffsetAndConnectTestSeam = FakeConnect;
    CalcErrorCode = 0;
    OffsetContoursWithRetry("VekAR9", "out.TMP", 1, 1.1f, 1.0f, 0x8000);
    // Tries at 1.0, 1.01 and 1.02 lie below 1.025 and fail, and 1.03 succeeds. The code left by
    // the failed tries must be gone by then.
    EXPECT_EQ(CalcErrorCode, 0);
    ASSERT_EQ(connectFroms.size(), 4u);  // 1.0, 1.01, 1.02, 1.03 (steps of at most 0.01)
    EXPECT_NEAR(connectFroms[3], 1.03f, 1e-5);

    connectFroms.clear();
    // No radius below the engine distance of 1.1 reaches 100, so each try fails. The caller then
    // sees kErrContourImpossible, not the kErrContourNoPath that the fake sets.
    closesFrom = 100;
    OffsetContoursWithRetry("VekAR9", "out.TMP", 1, 1.1f, 1.0f, 0x8000);
    EXPECT_EQ(CalcErrorCode, kErrContourImpossible);
    EXPECT_EQ(connectFroms.size(), 6u);  // the sixth failure gives up

    // Near the engine distance the radius stops at 0.999 x to and only two tries are left.
    connectFroms.clear();
    CalcErrorCode = 0;
    // closesFrom is still 100 here. A full step of 0.01 from 0.995 would give 1.005, beyond the
    // engine distance of 1.0, so the radius is held at 0.999.
    OffsetContoursWithRetry("VekAR9", "out.TMP", 1, 1.0f, 0.995f, 0x8000);
    EXPECT_EQ(CalcErrorCode, kErrContourImpossible);
    ASSERT_EQ(connectFroms.size(), 3u);
    EXPECT_FLOAT_EQ(connectFroms[2], 0.999f);
}

// With both seams set, neither the real engine nor the real connecting runs. What is tested is the
// series of angles and distances that OffsetContourFile tries before it passes the failure on.
TEST_F(OffsetWrappersTest, ContourFileRetriesWithLooserSettings) {
    WriteContours(Path("src.TMP"), {test::Square(0, 0, 10)});
    engineAngles.clear();
    engineDistances.clear();
    OffsetContoursTestSeam = FakeEngine;
    OffsetContoursWithRetryTestSeam = NeverCloses;
    TSpecialCuttingParams p{};
    RoundingAngleDegrees(p) = 90;
    CalcErrorCode = 0;
    OffsetContourFile("src.TMP", "dst.TMP", -1, 2.0f, p);
    EXPECT_EQ(CalcErrorCode, kErrContourImpossible);
    // One engine run for the first try and one for each of two retries. For a radius of 2 the
    // distances are 2.1, 2.31 and 2.002, while the angle falls from 90 to 45 and then 44 degrees.
    ASSERT_EQ(engineAngles.size(), 3u);
    EXPECT_FLOAT_EQ(engineAngles[0], 90);
    EXPECT_FLOAT_EQ(engineAngles[1], 45);
    EXPECT_FLOAT_EQ(engineAngles[2], 44);
    EXPECT_FLOAT_EQ(engineDistances[0], 2.1f);          // OffsetToleranceNoExtents
    EXPECT_FLOAT_EQ(engineDistances[1], 2.1f * 1.1f);   // the first retry widens it
    EXPECT_FLOAT_EQ(engineDistances[2], 1.001f * 2.0f); // the second takes it close to the radius
}

// A start and a single point make one segment, which encloses nothing. The wrapper has to report
// that as missing data.
TEST_F(OffsetWrappersTest, ContourFileOfNothingGivesNoData) {
    WriteRecords(Path("src.TMP"), {{op::ContourStart, 0, 0, 0}, {op::Point, 1, 0, 0}});
    TSpecialCuttingParams p{};
    RoundingAngleDegrees(p) = 20;
    CalcErrorCode = 0;
    OffsetContourFile("src.TMP", "dst.TMP", -1, 1.0f, p);
    EXPECT_EQ(CalcErrorCode, kErrContourNoData);
}

TEST_F(OffsetWrappersTest, TheRectangleBoundaryRunsFromItsLowerLeftCorner) {
    TWorldRect r{};
    r.X1 = 1;
    r.Y1 = 2;
    r.X2 = 11;
    r.Y2 = 7;
    for (const bool keep : {true, false}) {
        // The record at (50, 50) is there beforehand, so the six records expected below are this
        // one plus a start and four points. It shows that the boundary is appended and does not
        // replace the file.
        WriteRecords(Path("dst.TMP"), {{op::ContourStart, 50, 50, 0}});
        AppendBoundaryContour("dst.TMP", "tmp.TMP", "", r, keep, -1);
        const std::vector<TVectorRecord> out = ReadRecords(Path("dst.TMP"));
        ASSERT_EQ(out.size(), 6u);
        EXPECT_EQ(out[1].Op, op::ContourStart);
        EXPECT_EQ(+out[1].X, 1.0f);
        EXPECT_EQ(+out[1].Y, 2.0f);
        EXPECT_EQ(+out[5].X, 1.0f);
        EXPECT_EQ(+out[5].Y, 2.0f);
        test::Contour c;
        // Stops before record 5, which repeats the corner (1, 2), so the area is taken over four
        // distinct corners. A negative area means clockwise.
        for (size_t i = 1; i < 5; ++i) c.push_back({out[i].X, out[i].Y});
        EXPECT_EQ(test::SignedArea(c) < 0, keep) << "clockwise with keep direction";
        EXPECT_EQ(RunsCounterClockwise("dst.TMP"), !keep);
    }
}

TEST_F(OffsetWrappersTest, TurningSenseAtTheLeftmostVertex) {
    struct Case {
        const char* what;
        std::vector<test::Contour> contours;
        bool counterClockwise;
    };
    // The shoelace sum is 105, an area of +52.5, so the expected answer is counter-clockwise. The
    // notch at (0, 5) lies close to the tip at (-3, 5) but must not decide the turn.
    const test::Contour arrow = {{5, 0}, {10, 5}, {0, 5}, {10, 10}, {5, 10}, {-3, 5}};  // leftmost a sharp tip
    const Case cases[] = {
        {"counter-clockwise square", {test::Square(0, 0, 4)}, true},
        {"clockwise square", {test::Square(0, 0, 4, false)}, false},
        {"tip, counter-clockwise", {{{0, 0}, {10, -1}, {10, 1}}}, true},
        {"arrow", {arrow}, test::SignedArea(arrow) > 0},
        {"outer clockwise, inner counter-clockwise", {test::Square(0, 0, 10, false), test::Square(2, 2, 2)}, false},
    };
    for (const Case& c : cases) {
        WriteContours(Path("f.TMP"), c.contours);
        EXPECT_EQ(RunsCounterClockwise("f.TMP"), c.counterClockwise) << c.what;
    }
    // These three points turn clockwise, so true is the fixed answer for a file too short to judge
    // and not a measured one.
    WriteRecords(Path("f.TMP"), {{op::ContourStart, 0, 0, 0}, {op::Point, 0, 1, 0}, {op::Point, 1, 1, 0}});
    EXPECT_TRUE(RunsCounterClockwise("f.TMP"));  // fewer than 4 records
}

TEST_F(OffsetWrappersTest, RingsOfAClearingStopWhenTheyVanish) {
    // A counter-clockwise square offset on the right side grows; the frame, added
    // clockwise, shrinks. The rings end where they meet (100 cleared).
    WriteContours(Path("src.TMP"), {test::Square(0, 0, 10)});
    WriteRecords(Path("dst.TMP"), {});
    TSpecialCuttingParams p{};
    RoundingAngleDegrees(p) = 20;
    TWorldRect frame{};
    frame.X1 = -5;
    frame.Y1 = -5;
    frame.X2 = 15;
    frame.Y2 = 15;
    CalcErrorCode = 0;
    // The gap between square and frame is 5. Two rings from either side leave a strip 1 wide; a
    // third pair would lie 3 from each side and overlap, so four rings remain.
    AppendOffsetRings("src.TMP", "dst.TMP", "", p, 1.05f, 1.0f, 1.0f, kRingsOnRightSide, frame, -1);
    EXPECT_EQ(CalcErrorCode, 0);
    // The parameters began zeroed, so the call itself has written the side into the caller's
    // struct.
    EXPECT_EQ(OffsetSide(p), 1);
    const std::vector<test::Contour> rings = test::ReadContours(Path("dst.TMP"));
    ASSERT_EQ(rings.size(), 4u);  // 1 and 2 from the square, 1 and 2 inside the frame
    for (const test::Contour& ring : rings)
        for (const test::XY& q : ring) {
            // Distance from the square: 0 on an axis where the point lies within its span, so a
            // point inside the square gives 0 and fails the check. For (-2, 5) it is 2.
            const double dx = std::max({0.0, -q.x, q.x - 10}), dy = std::max({0.0, -q.y, q.y - 10});
            EXPECT_GE(std::hypot(dx, dy), 0.99) << q.x << " " << q.y;  // at least a step from the square
            EXPECT_TRUE(q.x >= -4.01 && q.x <= 14.01 && q.y >= -4.01 && q.y <= 14.01) << q.x << " " << q.y;
        }
}

TEST_F(OffsetWrappersTest, HatchingReplacesTheSourceByItsLines) {
    // The lower corner lies beyond the upper one, so this rectangle encloses nothing.
    TWorldRect none{};
    none.X1 = none.Y1 = 1e4f;
    none.X2 = none.Y2 = -1e4f;
    WriteRecords(Path("three.TMP"), {{op::ContourStart, 0, 0, 0}, {op::Point, 1, 0, 0}, {op::Point, 1, 1, 0}});
    const std::vector<uint8_t> before = test::ReadFileBytes(Path("three.TMP"));
    HatchContours("three.TMP", "", 1, 1.0f, 0.0f, none, -1);
    EXPECT_EQ(test::ReadFileBytes(Path("three.TMP")), before);  // too small to hatch

    for (const float angle : {0.0f, 0.5f}) {
        WriteContours(Path("sq.TMP"), {test::Square(0, 0, 10)});
        WriteContours(Path("outline.TMP"), {test::Square(0, 0, 10)});
        CalcErrorCode = 0;
        HatchContours("sq.TMP", "outline.TMP", 1, 1.0f, angle, none, -1);
        ASSERT_EQ(CalcErrorCode, 0);
        const std::vector<TVectorRecord> out = ReadRecords(Path("sq.TMP"));
        ASSERT_FALSE(out.empty());
        // The outline (the square's corner (0, 0)) is added only at an angle.
        bool corner = false;
        for (const TVectorRecord& r : out) corner |= r.X == 0.0f && r.Y == 0.0f;
        EXPECT_EQ(corner, angle != 0.0f) << angle;
        // The work files of the hatching must not remain in the program folder after a successful
        // run.
        EXPECT_FALSE(test::PosixFileExists(Path(kHatchSourceFile)));
        EXPECT_FALSE(test::PosixFileExists(Path(kHatchLinesFile)));
    }

    WriteContours(Path("sq.TMP"), {test::Square(0, 0, 10)});
    WriteRecords(Path("lines.TMP"), {});
    // Unlike HatchContours, this variant writes the lines to a file of their own, so the source
    // must still hold its five records afterwards.
    HatchContoursAlt("sq.TMP", "lines.TMP", "", 1, 1.0f, 0.0f, none, -1);
    EXPECT_EQ(CalcErrorCode, 0);
    const std::vector<TVectorRecord> lines = ReadRecords(Path("lines.TMP"));
    ASSERT_GE(lines.size(), 18u);
    for (size_t i = 0; i + 1 < lines.size(); i += 2) EXPECT_LT(+lines[i].X, +lines[i + 1].X);  // one way
    EXPECT_EQ(ReadRecords(Path("sq.TMP")).size(), 5u);

    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    WriteRecords(Path("ext.TMP"), {{op::ContourStart, -7, -7, 0}, {op::Point, 2, 3, 0}, {op::Point3D, 4, 1, 0}});
    // The four extents come in as 0, yet minX must end as 2. The call therefore starts afresh and
    // does not widen what it is given.
    ASSERT_TRUE(ConvertToH2rWithExtents("ext.TMP", "ext.H2R", minX, minY, maxX, maxY));
    EXPECT_EQ(minX, 2.0f);  // the contour start does not count
    EXPECT_EQ(maxY, 3.0f);
    EXPECT_EQ(test::ReadFileBytes(Path("ext.H2R")).size(), 27u);
}

TEST_F(OffsetWrappersTest, HatchErrorsBecomeCalcErrors) {
    TWorldRect none{};
    WriteContours(Path("sq.TMP"), {test::Square(0, 0, 10)});
    const std::vector<uint8_t> before = test::ReadFileBytes(Path("sq.TMP"));
    CalcErrorCode = 0;
    // The hatch error 25 arrives in CalcErrorCode as 45. The source must stay as it was, since a
    // failed hatch has no lines to replace it with.
    HatchContours("sq.TMP", "", 1, 1.0f, 7.0f, none, -1);  // an angle beyond 2 pi: error 25
    EXPECT_EQ(CalcErrorCode, 45);
    EXPECT_EQ(test::ReadFileBytes(Path("sq.TMP")), before);
}

}  // namespace
}  // namespace zevo
