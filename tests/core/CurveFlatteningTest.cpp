/*
 * Checks how a vector file is rewritten so that arcs, ellipses, Bezier curves, splines and smooth
 * curves become runs of straight points. Each test writes a source file, lets FlattenCurvesFile
 * turn it into a target file and compares the records read back. What comes out depends on state
 * carried from record to record: the current point, a start held back until a point needs it, the
 * last ellipse radii and an unfinished spline. The flags choose closed arcs and 3D points, while
 * the globals CurveResolution and MaxLayer set the number of points per curve and the range of
 * layers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/CurveFlattening.h"
#include "core/FilePassHooks.h"
#include "core/GeneralSettings.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::OpsOf;
using test::ReadRecordFile;
using test::WriteRecordFile;

constexpr float kPi = 3.14159265f;
const float kNaN = std::numeric_limits<float>::quiet_NaN();

TVectorRecord R(uint8_t o, float x, float y, float z = 0.0f) { return TVectorRecord{o, x, y, z}; }

std::string Show(const std::vector<TVectorRecord>& records) {
    std::string s;
    for (const TVectorRecord& r : records)
        s += "{" + std::to_string(r.Op) + " " + std::to_string(r.X) + " " + std::to_string(r.Y) + " " +
             std::to_string(r.Z) + "}";
    return s;
}

// Compares bytes, so even a rounding difference in one coordinate counts. Computed curve points
// are therefore checked with a tolerance instead, and this is kept for records that must come
// through exactly.
bool SameRecords(const std::vector<TVectorRecord>& a, const std::vector<TVectorRecord>& b) {
    return test::RecordBytes(a) == test::RecordBytes(b);
}

class CurveFlatteningTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // Layers run from 0 to 31, so pen numbers wrap at 32.
        MaxLayer = 31;
    }
    // The target is written anew on each call, so one test can flatten several inputs in turn.
    std::vector<TVectorRecord> Flatten(const std::vector<TVectorRecord>& input, uint8_t flags = 0) {
        WriteRecordFile(Path("Quelle.TMP"), input);
        FlattenCurvesFile(WorkFolder + "Quelle.TMP", WorkFolder + "Ziel.TMP", 7, flags);
        return ReadRecordFile(Path("Ziel.TMP"));
    }
};

TEST_F(CurveFlatteningTest, AQuarterArcBecomesPointsOfItsCircleEndingOnItsEnd) {
    // The Z of an arc record is its sweep in radians, not a depth. From (10, 0) a radius of 10 and
    // pi / 2 turn about the origin and end at (0, 10).
    const auto out = Flatten({R(op::ContourStart, 10, 0), R(op::Point, 10, 0), R(op::Arc, 10, 0, kPi / 2)});
    ASSERT_GT(out.size(), 4u);
    EXPECT_EQ(+out[0].Op, op::ContourStart);
    for (size_t i = 1; i < out.size(); ++i) {
        EXPECT_EQ(+out[i].Op, op::Point);
        EXPECT_NEAR(std::hypot(out[i].X, out[i].Y), 10.0, 1e-4) << i;
    }
    EXPECT_NEAR(out.back().X, 0.0, 1e-4);
    EXPECT_NEAR(out.back().Y, 10.0, 1e-4);
}

// The ellipse of the drawing commands, a start at angle 0 and the radii with Z -1, is the
// whole ellipse round the centre the radius X to the left; radii with another Z only
// serve the elliptical arcs after them.
TEST_F(CurveFlatteningTest, AnEllipseRecordOfTheDrawingCommandsBecomesItsWholeClosedEllipse) {
    // The start at (30, 20) less the X radius of 10 puts the centre at (20, 20), which the check
    // below uses.
    const auto out = Flatten({R(op::ContourStart, 30, 20), R(op::EllipseRadii, 10, 5, -1.0f)}, kFlattenCloseArcs);
    ASSERT_GT(out.size(), 20u);
    EXPECT_EQ(+out[0].Op, op::ContourStart);
    for (size_t i = 1; i < out.size(); ++i) {
        EXPECT_EQ(+out[i].Op, op::Point);
        const double u = (out[i].X - 20.0) / 10.0, v = (out[i].Y - 20.0) / 5.0;
        EXPECT_NEAR(u * u + v * v, 1.0, 1e-3) << i;
    }
    EXPECT_FLOAT_EQ(float{out.back().X}, 30.0f);
    EXPECT_FLOAT_EQ(float{out.back().Y}, 20.0f);
    // With Z 0 the radii draw nothing, and the start is not written either, because no point
    // follows it.
    EXPECT_TRUE(SameRecords(Flatten({R(op::ContourStart, 30, 20), R(op::EllipseRadii, 10, 5, 0.0f)}),
                            std::vector<TVectorRecord>{}));
}

// Record sequences and what flattening makes of them, exactly.
TEST_F(CurveFlatteningTest, StartsDuplicatesPensAndOtherRecords) {
    // A start is held back until a point follows. It is dropped if it lies on the last written
    // position with Z 0, which joins the two contours into one. In the case with the move, the
    // start at (5, 0) would have been dropped that way, but the move to (9, 9) is written first
    // and changes the position, so the start comes out after it.
    struct Case {
        const char* name;
        // Points are duplicates when they nearly agree in X and Y, as 5 and 5.0005 do, and have
        // the same Z. A pen record in between ends the comparison, so the same point is written
        // once more for the new pen.
        std::vector<TVectorRecord> input, expected;
    };
    // Pen numbers are rounded to the nearest whole number, halves to the even one, and then
    // wrapped at 32: 40 gives 8, 31.5 becomes 32 and then 0, 30.5 becomes 30. Only -1 has a
    // meaning of its own and is kept, also when it comes from -1.2. Other negative numbers give 0,
    // as -1.6 does after rounding to -2, and so do NaN, infinity and numbers far too large.
    const std::vector<Case> cases = {
        {"a contour starting where the last ended at Z 0 continues it",
         {R(11, 0, 0), R(10, 10, 0), R(11, 10, 0), R(10, 20, 0)},
         {R(11, 0, 0), R(10, 10, 0), R(10, 20, 0)}},
        {"a start marked Z -5 is written there all the same",
         {R(11, 0, 0), R(10, 10, 0), R(11, 10, 0, -5), R(10, 20, 0)},
         {R(11, 0, 0), R(10, 10, 0), R(11, 10, 0, -5), R(10, 20, 0)}},
        {"a start elsewhere is written before its first point",
         {R(11, 0, 0), R(10, 10, 0), R(11, 30, 0), R(10, 40, 0)},
         {R(11, 0, 0), R(10, 10, 0), R(11, 30, 0), R(10, 40, 0)}},
        {"three equal points give one; after a pen record it is written again",
         {R(11, 0, 0), R(10, 5, 5), R(10, 5, 5), R(10, 5.0005f, 5), R(128, 3, 0), R(10, 5, 5)},
         {R(11, 0, 0), R(10, 5, 5), R(128, 3, 0), R(10, 5, 5)}},
        {"a point at another Z is no duplicate",
         {R(11, 0, 0), R(10, 5, 5), R(10, 5, 5, -1)},
         {R(11, 0, 0), R(10, 5, 5), R(10, 5, 5, -1)}},
        {"records without a meaning here disappear",
         {R(0, 1, 1), R(2, 1, 1), R(3, 1, 1), R(4, 1, 1), R(8, 1, 1), R(19, 1, 1), R(23, 1, 1), R(24, 1, 1),
          R(129, 1, 1), R(140, 1, 1), R(149, 1, 1), R(158, 1, 1), R(200, 1, 1), R(255, 1, 1)},
         {}},
        {"header and tool records are copied unchanged",
         {R(1, 1, 2, 3), R(5, 4, 5, 6), R(6, 1, 1), R(7, 1, 1), R(9, 1, 1), R(22, 1, 1), R(150, 1, 2, 3),
          R(151, 1, 1), R(152, 1, 1), R(153, 1, 1), R(154, 1, 1), R(155, 1, 1), R(156, 1, 2), R(157, 1, 1)},
         {R(1, 1, 2, 3), R(5, 4, 5, 6), R(6, 1, 1), R(7, 1, 1), R(9, 1, 1), R(22, 1, 1), R(150, 1, 2, 3),
          R(151, 1, 1), R(152, 1, 1), R(153, 1, 1), R(154, 1, 1), R(155, 1, 1), R(156, 1, 2), R(157, 1, 1)}},
        {"an elliptical arc before any radii is dropped",
         {R(11, 0, 0), R(10, 1, 0), R(21, 0, 1)},
         {R(11, 0, 0), R(10, 1, 0)}},
        {"a move is written and the held-back start stays held",
         {R(11, 0, 0), R(10, 5, 0), R(11, 5, 0), R(27, 9, 9), R(10, 9, 9)},
         {R(11, 0, 0), R(10, 5, 0), R(27, 9, 9), R(11, 5, 0), R(10, 9, 9)}},
        {"a 3D point first: no start is invented before it",
         {R(12, 1, 2, -3), R(12, 4, 5, -3)},
         {R(12, 1, 2, -3), R(12, 4, 5, -3)}},
        {"pen records name a layer modulo the layer count; bad ones layer 0",
         {R(128, 40, 0), R(128, -3, 0), R(128, kNaN, 0), R(128, std::numeric_limits<float>::infinity(), 0),
          R(128, 31.5f, 0), R(128, 30.5f, 0), R(128, 1e30f, 0), R(128, -33, 0), R(128, -1.6f, 0)},
         {R(128, 8, 0), R(128, 0, 0), R(128, 0, 0), R(128, 0, 0), R(128, 0, 0), R(128, 30, 0), R(128, 0, 0),
          R(128, 0, 0), R(128, 0, 0)}},
        {"pen -1 clears a pending approach and is kept, between the points it separates",
         {R(11, 0, 0), R(10, 5, 0), R(128, -1, 0), R(10, 5, 0), R(128, -1.2f, 7)},
         {R(11, 0, 0), R(10, 5, 0), R(128, -1, 0), R(10, 5, 0), R(128, -1, 7)}},
    };
    for (const Case& c : cases) {
        const auto out = Flatten(c.input);
        EXPECT_TRUE(SameRecords(out, c.expected)) << c.name << "\n got " << Show(out) << "\n want " << Show(c.expected);
    }
}

TEST_F(CurveFlatteningTest, WithFlagTwoAnArcEndingNearItsStartGetsOnePointExactlyOnIt) {
    // A circle about (0, 0) from (10, 0) that stops 0.001 rad (0.01 mm) short of a full turn.
    const std::vector<TVectorRecord> input = {R(11, 10, 0, 0), R(13, 10, 0, 2 * kPi - 0.001f), R(11, 50, 50)};
    const auto plain = Flatten(input, 0);
    const auto closed = Flatten(input, kFlattenCloseArcs);
    ASSERT_EQ(closed.size(), plain.size() + 1);
    const TVectorRecord last = plain.back();
    EXPECT_NEAR(std::hypot(last.X - 10.0f, last.Y), 0.01, 0.001);
    EXPECT_TRUE(SameRecords({closed.back()}, {R(10, 10, 0, 0)})) << Show({closed.back()});

    // In 3D the closing point is op 12 at the arc's Z.
    const auto closed3D = Flatten({R(11, 10, 0, 0), R(12, 10, 0, -2), R(13, 10, 0, 2 * kPi - 0.001f)},
                                  kFlattenCloseArcs | kFlatten3D);
    EXPECT_TRUE(SameRecords({closed3D.back()}, {R(12, 10, 0, -2)})) << Show({closed3D.back()});

    // An arc ending farther than 0.02 from the start is left open.
    const auto open = Flatten({R(11, 10, 0), R(13, 10, 0, 2 * kPi - 0.01f)}, kFlattenCloseArcs);
    EXPECT_GT(std::hypot(open.back().X - 10.0f, open.back().Y), 0.05);
}

TEST_F(CurveFlatteningTest, ThreeDFlagGivesCurvePointsOpTwelveAndTwoDPointsStay) {
    // The arc begins at a 3D point with Z -1 and is followed by a 2D point, so both kinds stand
    // side by side in the result.
    const auto out = Flatten({R(11, 10, 0), R(12, 10, 0, -1), R(13, 10, 0, kPi), R(10, 0, 0)}, kFlatten3D);
    ASSERT_GT(out.size(), 4u);
    // Skips the start and the 3D point copied from the source, and leaves the final plain point to
    // the check after the loop.
    for (size_t i = 2; i + 1 < out.size(); ++i) {
        EXPECT_EQ(+out[i].Op, op::Point3D) << i;
        EXPECT_EQ(+out[i].Z, -1.0f) << i;
    }
    EXPECT_EQ(+out.back().Op, op::Point);
}

TEST_F(CurveFlatteningTest, BezierCurvesEndOnTheirEndPoint) {
    CurveResolution = 8;
    const auto out = Flatten({R(11, 0, 0), R(10, 0, 0), R(14, 0, 10), R(15, 10, 10), R(16, 10, 0)});
    // The start and the first point, then as many curve points as CurveResolution says. Ops 14 and
    // 15 are control points and leave no record of their own; op 16 is the end point.
    ASSERT_EQ(out.size(), 2u + 8u);
    EXPECT_NEAR(out.back().X, 10.0, 1e-5);
    EXPECT_NEAR(out.back().Y, 0.0, 1e-5);
    // The fourth of the eight curve points. With even steps it lies at the middle of the curve,
    // where Y is 3/8 * 10 + 3/8 * 10 = 7.5.
    EXPECT_GT(+out[5].Y, 5.0f);  // the middle of the curve bulges towards the controls
}

TEST_F(CurveFlatteningTest, ASplinePassesThroughItsPointsAndEndsOnTheLast) {
    CurveResolution = 6;
    // Op 17 opens and closes the spline, op 18 gives the points it passes through. The curve runs
    // from the current point (0, 0) to the last op 18 at (30, 5); the position of the closing op
    // 17, (40, 5), is not reached.
    const auto out = Flatten({R(11, 0, 0), R(10, 0, 0), R(17, -5, 0), R(18, 10, 5), R(18, 20, 0), R(18, 30, 5),
                              R(17, 40, 5), R(10, 50, 5)});
    // Three spans of 6 points each after the start, then the plain point.
    ASSERT_EQ(out.size(), 2u + 18u + 1u) << Show(out);
    // Each span ends on its point. With two records before the curve and six per span, the ends
    // are at 2 + 6 - 1 = 7, then 13 and 19.
    for (const auto& [i, x, y] : {std::tuple{7, 10.0, 5.0}, std::tuple{13, 20.0, 0.0}, std::tuple{19, 30.0, 5.0}}) {
        EXPECT_NEAR(out[i].X, x, 1e-4) << i;
        EXPECT_NEAR(out[i].Y, y, 1e-4) << i;
    }
}

TEST_F(CurveFlatteningTest, DamagedSplinesNeverStopTheRun) {
    CurveResolution = 6;
    struct Case {
        const char* name;
        std::vector<TVectorRecord> input;
        std::vector<TVectorRecord> tail;  // what the output ends with
    };
    // With a single point there is no full span to curve, so closing the spline gives one straight
    // piece to that point. If the closing record is missing as well, the point is lost and the
    // output ends with what came before the spline.
    const std::vector<Case> cases = {
        {"closed without points: nothing drawn", {R(11, 0, 0), R(10, 1, 1), R(17, 2, 2), R(17, 3, 3), R(10, 4, 4)},
         {R(10, 1, 1), R(10, 4, 4)}},
        {"closed after one point: a straight piece to it",
         {R(11, 0, 0), R(10, 1, 1), R(17, 2, 2), R(18, 5, 1), R(17, 3, 3), R(10, 4, 4)},
         {R(10, 1, 1), R(10, 5, 1), R(10, 4, 4)}},
        {"op-18 points outside a spline are dropped", {R(11, 0, 0), R(18, 5, 5), R(18, 6, 6), R(10, 1, 1)},
         {R(11, 0, 0), R(10, 1, 1)}},
        {"a spline never closed writes its spans so far", {R(11, 0, 0), R(10, 1, 1), R(17, 0, 0), R(18, 2, 2)},
         {R(11, 0, 0), R(10, 1, 1)}},
    };
    for (const Case& c : cases) {
        const auto out = Flatten(c.input);
        // This has to come first: with a shorter output, the iterator computed below would lie
        // before begin().
        ASSERT_GE(out.size(), c.tail.size()) << c.name;
        const std::vector<TVectorRecord> tail(out.end() - static_cast<long>(c.tail.size()), out.end());
        EXPECT_TRUE(SameRecords(tail, c.tail)) << c.name << ": " << Show(out);
    }
}

TEST_F(CurveFlatteningTest, SmoothCurvesEndOnTheirEndPoint) {
    CurveResolution = 5;
    // Op 25 records lead the curve on and op 26 ends it, here on (15, 5).
    const auto out = Flatten({R(11, 0, 0), R(10, 0, 0), R(25, 5, 5), R(25, 10, 0), R(26, 15, 5)});
    ASSERT_GT(out.size(), 5u);
    EXPECT_NEAR(out.back().X, 15.0, 1e-4);
    EXPECT_NEAR(out.back().Y, 5.0, 1e-4);
}

TEST_F(CurveFlatteningTest, LongFilesFlowThroughInBlocksAndEscapeKeepsWhatWasWritten) {
    std::vector<TVectorRecord> input;
    // Every hundredth record is a start away from the point before it, and no two neighbours are
    // equal, so flattening has nothing to drop and the output must match the input.
    for (int i = 0; i < 12000; ++i) input.push_back(R(i % 100 == 0 ? 11 : 10, static_cast<float>(i), 0));
    EXPECT_TRUE(SameRecords(Flatten(input), input));

    // Static, so that the lambda can use it without a capture, and set to 0 again in case the test
    // is repeated in the same process.
    static int polls = 0;
    polls = 0;
    // True on the first poll only. A single poll afterwards shows that the run really stopped
    // there and did not go on to the next block.
    PassEscapeHook = [] { return ++polls == 1; };
    const auto cut = Flatten(input);
    PassEscapeHook = nullptr;
    EXPECT_EQ(polls, 1);
    // Escape is polled after a block has been handled, so the first 5000 records are kept in full.
    EXPECT_TRUE(SameRecords(cut, std::vector<TVectorRecord>(input.begin(), input.begin() + 5000)));
}

TEST_F(CurveFlatteningTest, AMissingSourceWritesNothingAndTheSameFileIsRefused) {
    // The source is opened before the target is created, which is why no empty target is left
    // behind.
    script::PushBoxAnswer(platform::IDOK);  // the channel's error box
    FlattenCurvesFile(WorkFolder + "Fehlt.TMP", WorkFolder + "Ziel.TMP", 7, 0);
    EXPECT_FALSE(test::PosixFileExists(Path("Ziel.TMP")));
    EXPECT_EQ(script::BoxesShown().size(), 1u);

    // The arc would turn into points if the run went ahead, so unchanged records prove that it was
    // refused. The two names differ only in case and still count as one file; creating the target
    // would destroy the source.
    const std::vector<TVectorRecord> records = {R(11, 0, 0), R(13, 5, 0, 1)};
    WriteRecordFile(Path("Selbst.TMP"), records);
    FlattenCurvesFile(WorkFolder + "Selbst.TMP", WorkFolder + "selbst.tmp", 7, 0);
    EXPECT_TRUE(SameRecords(ReadRecordFile(Path("Selbst.TMP")), records));
}

TEST_F(CurveFlatteningTest, AShortWriteEndsTheRunWithTheFileError) {
    std::vector<TVectorRecord> input;
    // More than two blocks of 5000, so there is still input left when the first write fails. The
    // empty target shows that no later block was written after the failed one.
    for (int i = 0; i < 12000; ++i) input.push_back(R(10, static_cast<float>(i), 0));
    WriteRecordFile(Path("Quelle.TMP"), input);
    platform::InjectFault(platform::FileOp::Write, 1, 28, "Ziel.TMP");
    FlattenCurvesFile(WorkFolder + "Quelle.TMP", WorkFolder + "Ziel.TMP", 7, 0);
    platform::ClearFaults();
    EXPECT_EQ(CalcErrorCode, kErrBlock);
    EXPECT_TRUE(ReadRecordFile(Path("Ziel.TMP")).empty());
}

}  // namespace
}  // namespace zevo
