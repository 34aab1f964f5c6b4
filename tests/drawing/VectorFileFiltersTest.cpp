// The whole-file filters: corner smoothing, arc chains to circles and arcs to Bezier
// sections, each checked on small files against geometry worked out here.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/VectorRecords.h"
#include "drawing/VectorFileFilters.h"
#include "platform/Files.h"
#include "support/ExternalTool.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

using VectorFileFiltersTest = test::ProgramFolderTest;
using Records = std::vector<TVectorRecord>;
using Ops = std::vector<uint8_t>;

constexpr double kPi = std::numbers::pi;

TVectorRecord R(uint8_t o, float x, float y, float z = 0) { return TVectorRecord{o, x, y, z}; }

struct P3 {
    double x, y, z;
};
// The quadratic Bezier over s, p, e at t.
P3 Quad(P3 s, P3 p, P3 e, double t) {
    const double u = 1 - t;
    return {u * u * s.x + 2 * u * t * p.x + t * t * e.x, u * u * s.y + 2 * u * t * p.y + t * t * e.y,
            u * u * s.z + 2 * u * t * p.z + t * t * e.z};
}

void ExpectPoint(const TVectorRecord& r, P3 p, const std::string& what) {
    EXPECT_NEAR(r.X, p.x, 1e-4) << what;
    EXPECT_NEAR(r.Y, p.y, 1e-4) << what;
    EXPECT_NEAR(r.Z, p.z, 1e-4) << what;
}

// ---- Corner smoothing --------------------------------------------------------------------

Records Smooth(const std::string& folder, const Records& in, int16_t segments, float distance) {
    test::WriteRecordFile(folder + "in.TMP", in);
    SmoothVectorFileCorners(folder + "in.TMP", folder + "out.TMP", segments, distance);
    return test::ReadRecordFile(folder + "out.TMP");
}

TEST_F(VectorFileFiltersTest, AClosedTriangleGetsOnlyTheCornerAtItsSecondLinePointSmoothed) {
    const Records out = Smooth(Folder(), {R(11, 0, 0), R(10, 10, 0), R(10, 10, 10), R(10, 0, 0)}, 0, 1);
    // Both legs at (10, 10) are longer than 2 d: S and E lie d from the corner, n = 4.
    const P3 s{10, 9, 0}, p{10, 10, 0}, e{10 - std::sqrt(0.5), 10 - std::sqrt(0.5), 0};
    ASSERT_EQ(test::OpsOf(out), (Ops{11, 10, 10, 10, 10, 10, 10, 10}));
    ExpectPoint(out[0], {0, 0, 0}, "start");
    ExpectPoint(out[1], {10, 0, 0}, "first line point");
    ExpectPoint(out[2], s, "S");
    for (int i = 1; i <= 4; ++i) ExpectPoint(out[2 + i], Quad(s, p, e, i / 4.0), "sample " + std::to_string(i));
    ExpectPoint(out[7], {0, 0, 0}, "closing point");
}

// Two corners, at (10, 10) and (20, 10), on legs of 10 with d = 1.
const Records kTwoCorners{R(11, 0, 0), R(10, 10, 0), R(10, 10, 10), R(10, 20, 10), R(10, 20, 20)};

TEST_F(VectorFileFiltersTest, TheSegmentCountSetsThePointsOfEveryCorner) {
    struct Case {
        int16_t segments;
        int samples;  // curve points after S per corner
    };
    for (const Case c : {Case{-1, 2}, Case{-7, 2}, Case{0, 4}, Case{1, 4}, Case{2, 2}, Case{3, 3}, Case{8, 8},
                         Case{20, 8}, Case{32767, 8}}) {
        SCOPED_TRACE("segments " + std::to_string(c.segments));
        const Records out = Smooth(Folder(), kTwoCorners, c.segments, 1);
        ASSERT_EQ(out.size(), static_cast<size_t>(2 + 2 * (1 + c.samples) + 1));
        const P3 corners[2][3] = {{{10, 9, 0}, {10, 10, 0}, {11, 10, 0}}, {{19, 10, 0}, {20, 10, 0}, {20, 11, 0}}};
        for (int k = 0; k < 2; ++k) {
            const size_t first = 2 + static_cast<size_t>(k) * (1 + c.samples);
            ExpectPoint(out[first], corners[k][0], "S");
            for (int i = 1; i <= c.samples; ++i)
                ExpectPoint(out[first + i], Quad(corners[k][0], corners[k][1], corners[k][2], double(i) / c.samples),
                            "sample " + std::to_string(i));
        }
        ExpectPoint(out.back(), {20, 20, 0}, "end");
    }
}

TEST_F(VectorFileFiltersTest, ANegativeCountGivesExactlyStartMiddleAndEndPerCorner) {
    const Records out = Smooth(Folder(), kTwoCorners, -1, 1);
    ASSERT_EQ(test::OpsOf(out), (Ops{11, 10, 10, 10, 10, 10, 10, 10, 10}));
    ExpectPoint(out[2], {10, 9, 0}, "S1");
    ExpectPoint(out[3], {10.25, 9.75, 0}, "middle 1");
    ExpectPoint(out[4], {11, 10, 0}, "E1");
    ExpectPoint(out[5], {19, 10, 0}, "S2");
    ExpectPoint(out[6], {19.75, 10.25, 0}, "middle 2");
    ExpectPoint(out[7], {20, 11, 0}, "E2");
}

TEST_F(VectorFileFiltersTest, TwentySegmentsGiveTheSameFileAsEight) {
    Smooth(Folder(), kTwoCorners, 8, 1.5f);
    const std::vector<uint8_t> eight = test::ReadFileBytes(Path("out.TMP"));
    Smooth(Folder(), kTwoCorners, 20, 1.5f);
    EXPECT_EQ(test::ReadFileBytes(Path("out.TMP")), eight);
}

TEST_F(VectorFileFiltersTest, LegsShorterThanTwoDistancesEndAtTheirMiddleAndSetTheCount) {
    // One corner at (10, 10) between legs of lengths a and b; count 0 lets the legs decide.
    struct Case {
        float a, b, d;
        size_t samples;
    };
    for (const Case c : {Case{10, 10, 6, 6},    // both below 2 d: round(10 / 6) = 2 -> 6
                         Case{20, 1, 6, 4},     // 20 >= 2 d: 4; 1 / 6 rounds to 0
                         Case{2, 2, 6, 2},      // both below d / 2: at least 2
                         Case{10, 5, 2, 4},     // 5 >= 2 d: 4
                         Case{3, 3, 2, 6}}) {   // 3 / 2 = 1.5 rounds to even 2 -> 6
        SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b) + " d " + std::to_string(c.d));
        const Records in{R(11, 10, -20), R(10, 10, 10 - c.a), R(10, 10, 10), R(10, 10 + c.b, 10)};
        const Records out = Smooth(Folder(), in, 0, c.d);
        ASSERT_EQ(out.size(), 2 + 1 + c.samples + 1);
        const P3 s = c.a >= 2 * c.d ? P3{10, 10 - c.d, 0} : P3{10, 10 - c.a / 2.0, 0};
        const P3 e = c.b >= 2 * c.d ? P3{10 + c.d, 10, 0} : P3{10 + c.b / 2.0, 10, 0};
        ExpectPoint(out[2], s, "S");
        ExpectPoint(out[out.size() - 2], e, "E");
    }
}

TEST_F(VectorFileFiltersTest, CornersMeetingOnAShortLegShareItsMiddle) {
    // The leg from (10, 10) to (11, 10) is shorter than 2 d: E of the first corner and S of
    // the second are both its middle, written once.
    const Records out =
        Smooth(Folder(), {R(11, 10, -10), R(10, 10, 0), R(10, 10, 10), R(10, 11, 10), R(10, 11, 20)}, -1, 1);
    ASSERT_EQ(test::OpsOf(out), (Ops{11, 10, 10, 10, 10, 10, 10, 10}));
    ExpectPoint(out[4], {10.5, 10, 0}, "shared middle");
    ExpectPoint(out[5], Quad({10.5, 10, 0}, {11, 10, 0}, {11, 11, 0}, 0.5), "second middle");
}

TEST_F(VectorFileFiltersTest, PointsLeaveWithZeroDepthAndThreeDPointsKeepTheirs) {
    // Op 10 takes the level on its way in (the legs are measured with it) but leaves with
    // Z 0; the level record lands ahead of the corner still pending.
    const Records flat =
        Smooth(Folder(), {R(11, 0, 0), R(10, 10, 0), R(156, 0, -3), R(10, 10, 10), R(10, 20, 10)}, -1, 1);
    ASSERT_EQ(test::OpsOf(flat), (Ops{11, 156, 10, 10, 10, 10, 10}));
    for (const TVectorRecord& r : flat)
        if (r.Op == 10) {
            EXPECT_EQ(float(r.Z), 0.0f);
        }
    // Op 12 corners come out as op 12 with the depth of their legs.
    const Records deep =
        Smooth(Folder(), {R(11, 0, 0), R(12, 10, 0, -2), R(12, 10, 10, -2), R(12, 20, 10, -4), R(12, 30, 10, -4)},
               -1, 1);
    ASSERT_EQ(test::OpsOf(deep), (Ops{11, 12, 12, 12, 12, 12, 12, 12, 12}));
    ExpectPoint(deep[2], {10, 9, -2}, "S of a level leg");
    const double f = 1 / std::sqrt(104.0);
    ExpectPoint(deep[4], {10 + 10 * f, 10, -2 - 2 * f}, "E on a sloping leg");
}

TEST_F(VectorFileFiltersTest, AStartOnTheLastPointContinuesTheContourAndOtherRecordsPass) {
    const Records out = Smooth(Folder(),
                               {R(11, 0, 0), R(10, 5, 0), R(128, 2, 0), R(11, 5, 0.0005f), R(10, 5, 5), R(9, 0, 0)},
                               0, 1);
    EXPECT_EQ(test::OpsOf(out), (Ops{11, 10, 128, 10, 9}));
}

TEST_F(VectorFileFiltersTest, AMissingSourceLeavesTheTargetAlone) {
    test::WriteRecordFile(Path("out.TMP"), {R(11, 1, 1)});
    CalcErrorCode = 0;
    SmoothVectorFileCorners(Path("missing.TMP"), Path("out.TMP"), 0, 1);
    EXPECT_NE(CalcErrorCode, 0);
    EXPECT_EQ(test::ReadRecordFile(Path("out.TMP")).size(), 1u);
}

// ---- Arc chains to circles -----------------------------------------------------------------

// A contour of `count` equal arcs of radius r about (cx, cy) from angle a0, each followed
// by its end point.
Records ArcChain(double cx, double cy, double r, double a0, int count, double sweepEach) {
    Records rec{R(11, float(cx + r * std::cos(a0)), float(cy + r * std::sin(a0)))};
    for (int i = 0; i < count; ++i) {
        const double a = a0 + i * sweepEach;
        rec.push_back(R(13, float(r), float(a), float(sweepEach)));
        rec.push_back(R(10, float(cx + r * std::cos(a + sweepEach)), float(cy + r * std::sin(a + sweepEach))));
    }
    return rec;
}

TEST_F(VectorFileFiltersTest, ShortArcChainsThatCloseBecomeOneCounterClockwiseCircle) {
    struct Case {
        const char* name;
        Records chain;
        bool circle;
    };
    Records oppositeSenses = ArcChain(5, 5, 10, 0, 2, kPi);
    oppositeSenses[3] = R(13, 10, float(kPi), float(-kPi));
    Records wrongRadius = ArcChain(5, 5, 10, 0, 2, kPi);
    wrongRadius[3].X = 11;  // its centre moves 1 away from the mean
    Records lineInside = ArcChain(0, 0, 10, 0, 3, 2 * kPi / 3);
    lineInside.insert(lineInside.begin() + 1, R(10, 0, 0));
    const std::vector<Case> cases{
        {"two semicircles", ArcChain(5, 5, 10, 0.5, 2, kPi), true},
        {"two clockwise semicircles", ArcChain(5, 5, 10, 0.5, 2, -kPi), true},
        {"three thirds", ArcChain(-3, 2, 4, 1, 3, 2 * kPi / 3), true},
        {"four quarters", ArcChain(0, 0, 10, 0, 4, kPi / 2), false},
        {"opposite senses", oppositeSenses, false},
        {"one arc off the circle", wrongRadius, false},
        {"open half", ArcChain(0, 0, 10, 0, 2, kPi / 2), false},
        {"a line through the centre", lineInside, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Records in{R(128, 3, 0)};
        in.insert(in.end(), c.chain.begin(), c.chain.end());
        in.push_back(R(11, 50, 50));
        in.push_back(R(10, 60, 50));
        test::WriteRecordFile(Path("arcs.TMP"), in);
        ConvertArcChainsToCircles(Path("arcs.TMP"), 0.01f);
        const Records out = test::ReadRecordFile(Path("arcs.TMP"));
        if (!c.circle) {
            EXPECT_EQ(test::RecordBytes(out), test::RecordBytes(in));
            continue;
        }
        ASSERT_EQ(test::OpsOf(out), (Ops{128, 11, 13, 10, 11, 10}));
        const TVectorRecord& start = c.chain[0];
        EXPECT_EQ(float(out[1].X), float(start.X));
        EXPECT_EQ(float(out[1].Y), float(start.Y));
        EXPECT_NEAR(out[2].X, c.chain[1].X, 1e-5);  // the mean radius
        EXPECT_EQ(float(out[2].Y), float(c.chain[1].Y));  // the first arc's start angle
        EXPECT_EQ(float(out[2].Z), 6.2831855f);
        EXPECT_EQ(float(out[3].X), float(start.X));
        EXPECT_EQ(float(out[3].Y), float(start.Y));
    }
    EXPECT_FALSE(platform::FileExists(Path("arcs.TMP~")));
}

TEST_F(VectorFileFiltersTest, FilesOfThreeRecordsOrFewerAndFailedWritesLeaveTheFileAsItWas) {
    const Records small{R(11, 0, 0), R(13, 1, 0, 6.2831855f), R(10, 0, 0)};
    test::WriteRecordFile(Path("small.TMP"), small);
    ConvertArcChainsToCircles(Path("small.TMP"), 0.01f);
    EXPECT_EQ(test::RecordBytes(test::ReadRecordFile(Path("small.TMP"))), test::RecordBytes(small));

    const Records chain = ArcChain(5, 5, 10, 0, 2, kPi);
    test::WriteRecordFile(Path("arcs.TMP"), chain);
    platform::InjectFault(platform::FileOp::Write, 1, platform::kErrDiskFull, "arcs");
    CalcErrorCode = 0;
    ConvertArcChainsToCircles(Path("arcs.TMP"), 0.01f);
    platform::ClearFaults();
    EXPECT_NE(CalcErrorCode, 0);
    EXPECT_EQ(test::RecordBytes(test::ReadRecordFile(Path("arcs.TMP"))), test::RecordBytes(chain));
    EXPECT_FALSE(platform::FileExists(Path("arcs.TMP~")));
}

// ---- Arcs to Bezier sections ------------------------------------------------------------------

// The cubic Bezier over p0 .. p3 at t.
P3 Cubic(const TVectorRecord& p0, const TVectorRecord& p1, const TVectorRecord& p2, const TVectorRecord& p3,
         double t) {
    const double u = 1 - t;
    auto f = [&](double a, double b, double c, double d) {
        return u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d;
    };
    return {f(p0.X, p1.X, p2.X, p3.X), f(p0.Y, p1.Y, p2.Y, p3.Y), 0};
}

// Every section of out from `first` on lies on the circle (cx, cy, r) within the 7.2e-5 of
// the radius by which a section of 35 degrees strays, and a little for the float records.
void ExpectSectionsOnCircle(const Records& out, size_t first, double cx, double cy, double r) {
    const double tol = 7.5e-5 * r + 1e-5;
    TVectorRecord start = out[first - 1];
    for (size_t i = first; i + 2 < out.size() && out[i].Op == 14; i += 3) {
        for (int k = 0; k <= 20; ++k) {
            const P3 p = Cubic(start, out[i], out[i + 1], out[i + 2], k / 20.0);
            EXPECT_NEAR(std::hypot(p.x - cx, p.y - cy), r, tol) << "section at " << i << " t " << k / 20.0;
        }
        start = out[i + 2];
    }
}

TEST_F(VectorFileFiltersTest, ArcsBecomeBezierSectionsOfAtMostThirtyFiveDegrees) {
    const double r = 10;
    struct Case {
        const char* name;
        double sweep;
        int sections;
    };
    for (const Case c : {Case{"exactly 35 degrees", 0.6108652, 1}, Case{"20 degrees clockwise", -20 * kPi / 180, 1},
                         Case{"90 degrees", kPi / 2, 3}, Case{"a full circle", 2 * kPi, 11},
                         Case{"200 degrees clockwise", -200 * kPi / 180, 6}}) {
        SCOPED_TRACE(c.name);
        const double a = 0.3;
        const TVectorRecord start = R(11, float(r * std::cos(a)), float(r * std::sin(a)));
        const TVectorRecord end = R(10, float(r * std::cos(a + c.sweep)), float(r * std::sin(a + c.sweep)));
        test::WriteRecordFile(Path("a.TMP"), {start, R(13, float(r), float(a), float(c.sweep)), end, R(10, 20, 20)});
        ExpandArcRecords(Path("a.TMP"));
        const Records out = test::ReadRecordFile(Path("a.TMP"));
        ASSERT_EQ(out.size(), 1 + 3 * static_cast<size_t>(c.sections) + 1);
        for (int k = 0; k < c.sections; ++k)
            EXPECT_EQ(test::OpsOf(Records(out.begin() + 1 + 3 * k, out.begin() + 4 + 3 * k)), (Ops{14, 15, 16}));
        // The last section ends exactly on the end point the file gave.
        EXPECT_EQ(float(out[3 * c.sections].X), float(end.X));
        EXPECT_EQ(float(out[3 * c.sections].Y), float(end.Y));
        ExpectSectionsOnCircle(out, 1, 0, 0, r);
        EXPECT_EQ(out.back().Op, 10);
    }
}

TEST_F(VectorFileFiltersTest, ArcsOfATenthOfAMillimetreOrLessBecomeTwoLinePoints) {
    // 0.08 mm of a circle of radius 2 from angle 0: the points at half and all the sweep,
    // the second computed even though the end point follows.
    const float s = 0.04f;
    test::WriteRecordFile(Path("a.TMP"), {R(11, 2, 0), R(13, 2, 0, s), R(10, 2.5f, 0.5f), R(10, 0, 0)});
    ExpandArcRecords(Path("a.TMP"));
    const Records out = test::ReadRecordFile(Path("a.TMP"));
    ASSERT_EQ(test::OpsOf(out), (Ops{11, 10, 10, 10}));
    ExpectPoint(out[1], {2 * std::cos(s / 2.0), 2 * std::sin(s / 2.0), 0}, "half way");
    ExpectPoint(out[2], {2 * std::cos(double(s)), 2 * std::sin(double(s)), 0}, "end on the circle");
}

TEST_F(VectorFileFiltersTest, EmptyRecordsGoAndAnArcWithoutItsEndPointGetsOneComputed) {
    // The arc starts at the last point written (here a Bezier end) and ends where its sweep
    // takes it; the op-0 records vanish.
    test::WriteRecordFile(Path("a.TMP"), {R(11, 0, 5), R(14, 1, 5), R(15, 2, 5), R(16, 5, 0), R(0, 9, 9),
                                          R(13, 5, 0, float(kPi / 2)), R(0, 9, 9), R(10, 7, 7)});
    ExpandArcRecords(Path("a.TMP"));
    const Records out = test::ReadRecordFile(Path("a.TMP"));
    ASSERT_EQ(test::OpsOf(out), (Ops{11, 14, 15, 16, 14, 15, 16, 14, 15, 16, 14, 15, 16, 10}));
    ExpectPoint(out[12], {0, 5, 0}, "computed end");
    ExpectSectionsOnCircle(out, 4, 0, 0, 5);

    CalcErrorCode = 0;
    ExpandArcRecords(Path("missing.TMP"));
    EXPECT_FALSE(platform::FileExists(Path("missing.TMP")));
}

TEST_F(VectorFileFiltersTest, DamagedArcRecordsGiveBoundedOutput) {
    // Values that are no numbers, and a sweep of 1e30 radians, from a damaged file.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    test::WriteRecordFile(Path("a.TMP"), {R(11, 0, 0), R(13, nan, 0, 1), R(10, 1, 1), R(13, 5, 0, nan),
                                          R(13, 1, 0, 1e30f), R(10, 2, 2)});
    ExpandArcRecords(Path("a.TMP"));
    const Records out = test::ReadRecordFile(Path("a.TMP"));
    ASSERT_EQ(out.size(), 1 + 1 + 3 * 65536u);
    EXPECT_EQ(test::OpsOf(Records(out.begin(), out.begin() + 2)), (Ops{11, 10}));
    EXPECT_EQ(float(out.back().X), 2.0f);

    Records chain = ArcChain(0, 0, 10, 0, 2, kPi);
    chain[3].X = nan;
    test::WriteRecordFile(Path("c.TMP"), chain);
    ConvertArcChainsToCircles(Path("c.TMP"), 0.01f);
    EXPECT_EQ(test::RecordBytes(test::ReadRecordFile(Path("c.TMP"))), test::RecordBytes(chain));
}

TEST_F(VectorFileFiltersTest, EzdxfFindsTheBezierSectionsOnTheCircle) {
    const test::ToolRun probe = test::RunTool({test::SystemPython(), "-c", "import ezdxf.math"});
    ASSERT_EQ(probe.exitCode, 0) << test::SystemPython() << " without ezdxf: " << probe.output;
    // Arcs of radius 100 about the origin: every sweep class, both senses.
    Records in;
    for (const double sweep : {0.6108652, -0.3, 0.5, kPi / 2, -kPi, 2 * kPi, 5.0, -12 * kPi / 180}) {
        const double a = 0.7;
        in.push_back(R(11, float(100 * std::cos(a)), float(100 * std::sin(a))));
        in.push_back(R(13, 100, float(a), float(sweep)));
        in.push_back(R(10, float(100 * std::cos(a + sweep)), float(100 * std::sin(a + sweep))));
    }
    test::WriteRecordFile(Path("arcs.TMP"), in);
    ExpandArcRecords(Path("arcs.TMP"));
    // A section through circle points at 1/2.93 and 1.93/2.93 of its sweep strays from the
    // circle by up to 7.2e-5 of the radius at 35 degrees and 7.8e-6 at 20 degrees: ezdxf
    // must find every section of at most 20 degrees within 0.001 mm of the circle and every
    // section within 0.0075 mm.
    const std::string script = Path("check.py");
    std::ofstream(script) << R"(import struct, sys, math
from ezdxf.math import Bezier4P, Vec2
data = open(sys.argv[1], 'rb').read()
recs = [struct.unpack_from('<Bfff', data, i) for i in range(0, len(data) - 12, 13)]
worst, worst_small, sections, last, i = 0.0, 0.0, 0, None, 0
while i < len(recs):
    op, x, y, z = recs[i]
    if op == 14:
        c1, c2, end = recs[i], recs[i + 1], recs[i + 2]
        curve = Bezier4P([Vec2(last), Vec2(c1[1], c1[2]), Vec2(c2[1], c2[2]), Vec2(end[1], end[2])])
        off = max(abs(math.hypot(p.x, p.y) - 100.0) for p in curve.approximate(64))
        sweep = abs(math.degrees(math.atan2(last[0] * end[2] - last[1] * end[1], last[0] * end[1] + last[1] * end[2])))
        worst = max(worst, off)
        if sweep <= 20.0:
            worst_small = max(worst_small, off)
        sections += 1
        last = (end[1], end[2])
        i += 3
        continue
    last = (x, y)
    i += 1
print(sections, worst_small, worst)
sys.exit(0 if sections > 0 and worst_small <= 0.001 and worst <= 0.0075 else 1)
)";
    const test::ToolRun run = test::RunTool({test::SystemPython(), script, Path("arcs.TMP")});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // 1 + 1 + 1 + 3 + 6 + 11 + 9 + 1 sections.
    EXPECT_EQ(run.output.substr(0, run.output.find(' ')), "33") << run.output;
}

}  // namespace
}  // namespace zevo
