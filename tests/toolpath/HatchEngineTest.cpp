// The hatch engine: the lines it writes for small drawings compared record by record, its
// nudged scan lines, linking, its errors (with the destination untouched), failed writes,
// and the hatching of a vector file in place.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/ErrorNumbers.h"
#include "core/QuietFiles.h"
#include "core/VectorRecords.h"
#include "platform/Files.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "toolpath/HatchEngine.h"

namespace zevo {
namespace {

using Records2D = std::vector<TVectorRecord2D>;

struct Pt {
    float x, y;
};

// A closed contour as 2D records: op 11, op 10 at the others, the first point again.
Records2D Contour2D(std::initializer_list<Pt> points) {
    Records2D r;
    for (const Pt& p : points) r.push_back({static_cast<uint8_t>(r.empty() ? op::ContourStart : op::Point), p.x, p.y});
    r.push_back({op::Point, points.begin()->x, points.begin()->y});
    return r;
}

Records2D Square2D(float x, float y, float side) {
    return Contour2D({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}});
}

Records2D Join(std::initializer_list<Records2D> parts) {
    Records2D all;
    for (const Records2D& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

THatchParams Params(float spacing, float endDistance, float angle = 0, uint8_t fromData = 1, uint8_t link = 0,
                    uint8_t oneWay = 0) {
    THatchParams p{};
    p.Spacing = spacing;
    p.EndDistance = endDistance;
    p.Angle = angle;
    p.BoxFromData = fromData;
    p.LinkLines = link;
    p.OneWay = oneWay;
    return p;
}

// The scan lines the engine steps through: the first Spacing/8 below the top of the limit,
// then one Spacing apart; the line that would fall less than half a spacing below the
// bottom becomes one Spacing/8 above it.
std::vector<double> ScanLines(float maxY, float minY, double spacing) {
    std::vector<double> ys;
    double y = static_cast<double>(maxY) - spacing / 8;
    while (y > minY) {
        ys.push_back(y);
        y -= spacing;
        if (y <= minY && minY - y < spacing / 2) y = static_cast<double>(minY) + spacing / 8;
    }
    return ys;
}

struct Line {
    double y, from, to;
};

// Direct-mode records of lines: a move to each line's start and a point at its end.
Records2D Lines(const std::vector<Line>& lines) {
    Records2D r;
    for (const Line& l : lines) {
        r.push_back({op::ContourStart, static_cast<float>(l.from), static_cast<float>(l.y)});
        r.push_back({op::Point, static_cast<float>(l.to), static_cast<float>(l.y)});
    }
    return r;
}

void ExpectRecords(const Records2D& expected, const Records2D& actual, const std::string& what) {
    ASSERT_EQ(expected.size(), actual.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(+expected[i].Op, +actual[i].Op) << what << " record " << i;
        EXPECT_EQ(+expected[i].X, +actual[i].X) << what << " record " << i;
        EXPECT_EQ(+expected[i].Y, +actual[i].Y) << what << " record " << i;
    }
}

class HatchEngineTest : public test::ProgramFolderTest {
protected:
    uint8_t Hatch(const Records2D& source, THatchParams& p, int16_t pen = -1) {
        test::WriteRecord2DFile(Path("SRC.H2R"), source);
        uint8_t error = 99;
        HatchContourFile(Path("SRC.H2R"), Path("DST.H2R"), pen, p, error);
        return error;
    }
    Records2D Result() { return test::ReadRecord2DFile(Path("DST.H2R")); }
};

// ---- Lines record by record --------------------------------------------------------------

struct DirectCase {
    const char* name;
    Records2D source;
    THatchParams params;
    std::function<Records2D()> expected;
};

TEST_F(HatchEngineTest, DirectLinesRecordByRecord) {
    const float lo = -0.01f, hi = 10.01f;
    const std::vector<DirectCase> cases = {
        {"square, alternating", Square2D(0, 0, 10), Params(1, 0.5f),
         [&] {
             std::vector<Line> l;
             bool plus = true;
             for (double y : ScanLines(hi, lo, 1)) {
                 l.push_back(plus ? Line{y, 0.5, 9.5} : Line{y, 9.5, 0.5});
                 plus = !plus;
             }
             return Lines(l);
         }},
        {"square, one way", Square2D(0, 0, 10), Params(1, 0.5f, 0, 1, 0, 1),
         [&] {
             std::vector<Line> l;
             for (double y : ScanLines(hi, lo, 1)) l.push_back({y, 0.5, 9.5});
             return Lines(l);
         }},
        {"square inside a square: the inner one stays free", Join({Square2D(0, 0, 10), Square2D(3, 3, 4)}),
         Params(1, 0.5f, 0, 1, 0, 1),
         [&] {
             std::vector<Line> l;
             for (double y : ScanLines(hi, lo, 1)) {
                 if (y > 3 && y < 7) {
                     l.push_back({y, 0.5, 2.5});
                     l.push_back({y, 7.5, 9.5});
                 } else {
                     l.push_back({y, 0.5, 9.5});
                 }
             }
             return Lines(l);
         }},
        {"runs shorter than twice the end distance give no line", Square2D(0, 0, 10), Params(1, 5.5f),
         [] { return Records2D{}; }},
        {"given limit: from its edges to the end distance before the contour", Square2D(2, 2, 6),
         [] {
             THatchParams p = Params(1, 0.5f, 0, 0, 0, 1);
             p.MinX = 0, p.MaxX = 10, p.MinY = 0, p.MaxY = 10;
             return p;
         }(),
         [] {
             std::vector<Line> l;
             for (double y : ScanLines(10, 0, 1)) {
                 if (y > 2 && y < 8) {
                     l.push_back({y, 0, 1.5});
                     l.push_back({y, 8.5, 10});
                 } else {
                     l.push_back({y, 0, 10});
                 }
             }
             return Lines(l);
         }},
    };
    for (const DirectCase& c : cases) {
        THatchParams p = c.params;
        EXPECT_EQ(Hatch(c.source, p), kHatchOk) << c.name;
        ExpectRecords(c.expected(), Result(), c.name);
    }
}

TEST_F(HatchEngineTest, ReturnsTheLimitItUsed) {
    THatchParams p = Params(1, -2);
    ASSERT_EQ(Hatch(Square2D(0, 0, 10), p), kHatchOk);
    EXPECT_EQ(p.MinX, -0.01f);
    EXPECT_EQ(p.MaxX, 10.01f);
    EXPECT_EQ(p.MaxY, 10.01f);
    EXPECT_EQ(p.MinY, -0.01f);
    EXPECT_EQ(p.EndDistance, 0.0f);
}

// Two runs meeting at one crossing with EndDistance 0: going in +X the line runs through,
// going in -X a move separates the runs.
TEST_F(HatchEngineTest, TouchingRunsWithoutEndDistance) {
    THatchParams p = Params(4, 0);
    ASSERT_EQ(Hatch(Join({Square2D(0, 0, 5), Square2D(5, 0, 5)}), p), kHatchOk);
    const std::vector<double> ys = ScanLines(5.01f, -0.01f, 4);
    ASSERT_EQ(ys.size(), 2u);
    const float y0 = static_cast<float>(ys[0]), y1 = static_cast<float>(ys[1]);
    ExpectRecords({{op::ContourStart, 0, y0}, {op::Point, 5, y0}, {op::Point, 10, y0},
                   {op::ContourStart, 10, y1}, {op::Point, 5, y1}, {op::ContourStart, 5, y1}, {op::Point, 0, y1}},
                  Result(), "touching runs");
}

// A vertex exactly on a scan line nudges it by Spacing/20: down on the band's first line,
// up once a line has succeeded; the lines after it keep the offset.
TEST_F(HatchEngineTest, VertexOnAScanLineIsNudged) {
    struct Case {
        const char* name;
        int line;       // the scan line (0 = first) the vertex lies on
        double offset;  // the offset it and the lines after it get
    };
    const Case cases[] = {{"first line, downwards", 0, -0.05}, {"third line, upwards", 2, 0.05}};
    for (const Case& c : cases) {
        const std::vector<double> plain = ScanLines(10.01f, -0.01f, 1);
        const float vy = static_cast<float>(plain[c.line]);
        ASSERT_EQ(static_cast<double>(vy), plain[c.line]);
        // A notch in the left side whose tip lies on the line.
        THatchParams p = Params(1, 0.5f, 0, 1, 0, 1);
        ASSERT_EQ(Hatch(Contour2D({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {2, vy}}), p), kHatchOk) << c.name;
        const Records2D r = Result();
        ASSERT_GE(r.size(), 2u * (c.line + 2)) << c.name;
        for (int k = 0; k <= c.line + 1; ++k) {
            const double expected = k < c.line ? plain[k] : plain[k] + c.offset;
            EXPECT_EQ(+r[2 * k].Y, static_cast<float>(expected)) << c.name << " line " << k;
        }
    }
}

// ---- Linking ----------------------------------------------------------------------------------

TEST_F(HatchEngineTest, LinkingJoinsTheLinesOfASquareIntoOneZigZag) {
    THatchParams p = Params(1, 0.5f, 0, 1, 1);
    ASSERT_EQ(Hatch(Square2D(0, 0, 10), p), kHatchOk);
    Records2D expected;
    bool plus = true;
    for (double y : ScanLines(10.01f, -0.01f, 1)) {
        const float fy = static_cast<float>(y);
        expected.push_back({op::Point, plus ? 0.5f : 9.5f, fy});
        expected.push_back({op::Point, plus ? 9.5f : 0.5f, fy});
        plus = !plus;
    }
    expected.front().Op = op::ContourStart;
    ExpectRecords(expected, Result(), "zig-zag");
    EXPECT_TRUE(test::PosixFileExists(Path("HELP.TMP")));
}

// True when the segments a-b and c-d cross or touch.
bool SegmentsMeet(const TVectorRecord2D& a, const TVectorRecord2D& b, const TVectorRecord2D& c,
                  const TVectorRecord2D& d) {
    auto side = [](double px, double py, double qx, double qy, double rx, double ry) {
        const double v = (qx - px) * (ry - py) - (qy - py) * (rx - px);
        return v > 1e-9 ? 1 : (v < -1e-9 ? -1 : 0);
    };
    const int s1 = side(a.X, a.Y, b.X, b.Y, c.X, c.Y), s2 = side(a.X, a.Y, b.X, b.Y, d.X, d.Y);
    const int s3 = side(c.X, c.Y, d.X, d.Y, a.X, a.Y), s4 = side(c.X, c.Y, d.X, d.Y, b.X, b.Y);
    return s1 * s2 <= 0 && s3 * s4 <= 0 && !(s1 == 0 && s2 == 0);
}

// A link that would cross the contour is not taken: it goes back along its line to the next
// line's start when that way is free, otherwise the path ends. No step of any path meets
// the contour.
TEST_F(HatchEngineTest, LinksNeverCrossTheContour) {
    struct Case {
        const char* name;
        Records2D contour;
        THatchParams params;
        int paths;                  // paths expected, 0: at least two
        TVectorRecord2D backAlong;  // a point the path goes back to (op 0: none expected)
    };
    const std::vector<double> ys = ScanLines(10.01f, -0.01f, 1);
    const Case cases[] = {
        {"U", Contour2D({{0, 0}, {10, 0}, {10, 10}, {7, 10}, {7, 4}, {3, 4}, {3, 10}, {0, 10}}),
         Params(1, 0.5f, 0, 1, 1), 0, {}},
        {"two pockets and a thin wall", Join({Square2D(0, 0, 4.3f), Square2D(4.5f, 0, 4.3f)}),
         Params(2, 0.1f, 0, 1, 1), 0, {}},
        {"step", Contour2D({{0, 0}, {8, 0}, {8, 5.5f}, {10, 5.5f}, {10, 10}, {0, 10}}), Params(1, 0.5f, 0, 1, 1),
         1, {op::Point, 7.5f, static_cast<float>(ys[4])}},
    };
    for (const Case& c : cases) {
        THatchParams p = c.params;
        ASSERT_EQ(Hatch(c.contour, p), kHatchOk) << c.name;
        const Records2D r = Result();
        ASSERT_FALSE(r.empty()) << c.name;
        int paths = 0;
        bool back = false;
        for (size_t i = 0; i < r.size(); ++i) {
            if (r[i].Op == op::ContourStart) {
                ++paths;
                continue;
            }
            back = back || (r[i].X == c.backAlong.X && r[i].Y == c.backAlong.Y);
            for (size_t e = 1; e < c.contour.size(); ++e)
                EXPECT_FALSE(SegmentsMeet(r[i - 1], r[i], c.contour[e - 1], c.contour[e]))
                    << c.name << ": step to record " << i << " meets contour edge " << e;
        }
        if (c.paths == 0)
            EXPECT_GE(paths, 2) << c.name;
        else
            EXPECT_EQ(paths, c.paths) << c.name;
        if (c.backAlong.Op != 0) {
            EXPECT_TRUE(back) << c.name << ": the path does not go back along its line";
        }
    }
}

// In linking mode a line lands at MinY + 0.01 when the regular next one would fall 0.5 to
// 0.75 Spacing below the bottom; direct mode has no such line.
TEST_F(HatchEngineTest, LinkingAddsALineJustAboveTheBottom) {
    const Records2D box = Square2D(0, 0, 10.465f);
    THatchParams direct = Params(1, 0.5f, 0, 1, 0);
    ASSERT_EQ(Hatch(box, direct), kHatchOk);
    const Records2D d = Result();
    THatchParams linked = Params(1, 0.5f, 0, 1, 1);
    ASSERT_EQ(Hatch(box, linked), kHatchOk);
    const Records2D l = Result();
    EXPECT_EQ(l.size(), d.size() + 2);  // one path: two points per line, one line more
    EXPECT_EQ(+l.back().Y, static_cast<float>(static_cast<double>(-0.01f) + 0.01));
    EXPECT_GT(+d.back().Y, 0.2f);
}

// ---- Rotation ------------------------------------------------------------------------------------

// At an angle the source is turned in place, and with a given limit the limit rectangle is
// added to it, so that the lines also stop EndDistance inside the limit.
TEST_F(HatchEngineTest, AngleRotatesTheSourceAndAddsTheLimit) {
    THatchParams p = Params(1, 0.5f, static_cast<float>(M_PI / 2), 0, 0, 1);
    p.MinX = 0, p.MaxX = 10, p.MinY = 0, p.MaxY = 10;
    const Records2D source = Square2D(4, 4, 2);
    ASSERT_EQ(Hatch(source, p), kHatchOk);
    EXPECT_EQ(p.BoxFromData, 1);
    const Records2D turned = test::ReadRecord2DFile(Path("SRC.H2R"));
    ASSERT_EQ(turned.size(), source.size() + 5);
    EXPECT_NEAR(+turned[0].X, 4, 1e-5);  // (4, 4) turned by -90 degrees
    EXPECT_NEAR(+turned[0].Y, -4, 1e-5);
    // Lines run along Y (the hatch angle), stop 0.5 inside the limit and 0.5 before the square.
    const Records2D r = Result();
    ASSERT_FALSE(r.empty());
    for (size_t i = 0; i + 1 < r.size(); i += 2) {
        EXPECT_NEAR(+r[i].X, +r[i + 1].X, 1e-4);
        for (float y : {static_cast<float>(r[i].Y), static_cast<float>(r[i + 1].Y)}) {
            const bool atLimit = std::fabs(y - 0.5f) < 1e-4 || std::fabs(y - 9.5f) < 1e-4;
            const bool atSquare = std::fabs(y - 3.5f) < 1e-4 || std::fabs(y - 6.5f) < 1e-4;
            EXPECT_TRUE(atLimit || atSquare) << "line end at y " << y;
        }
    }
}

// ---- Errors ----------------------------------------------------------------------------------------

TEST_F(HatchEngineTest, ErrorsFoundBeforeWritingLeaveTheDestinationUntouched) {
    struct Case {
        const char* name;
        Records2D source;
        THatchParams params;
        uint8_t error;
    };
    THatchParams limit = Params(1, 0.5f, 0, 0);
    limit.MinX = 0, limit.MaxX = 10, limit.MinY = 0, limit.MaxY = 10;
    const Case cases[] = {
        {"angle of a full turn", Square2D(0, 0, 10), Params(1, 0.5f, static_cast<float>(2 * M_PI)), kHatchBadAngle},
        {"negative full turn", Square2D(0, 0, 10), Params(1, 0.5f, static_cast<float>(-2 * M_PI)), kHatchBadAngle},
        {"empty source", Records2D{}, Params(1, 0.5f), kHatchEmptySource},
        {"data beyond the given limit", Square2D(1, 1, 9.5f), limit, kHatchOutsideLimit},
        {"data beyond the limit at the left", Square2D(-0.001f, 1, 5), limit, kHatchOutsideLimit},
        {"spacing of 0", Square2D(0, 0, 10), Params(0, 0.5f), kHatchBadData},
        {"spacing not a number", Square2D(0, 0, 10), Params(NAN, 0.5f), kHatchBadData},
    };
    const std::vector<uint8_t> before = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (const Case& c : cases) {
        test::WriteFileBytes(Path("DST.H2R"), before);
        THatchParams p = c.params;
        EXPECT_EQ(Hatch(c.source, p), c.error) << c.name;
        EXPECT_EQ(test::ReadFileBytes(Path("DST.H2R")), before) << c.name;
        EXPECT_EQ(test::ReadRecord2DFile(Path("SRC.H2R")).size(), c.source.size()) << c.name;
    }
}

TEST_F(HatchEngineTest, DataTouchingTheLimitIsAccepted) {
    THatchParams p = Params(1, 0.5f, 0, 0);
    p.MinX = 0, p.MaxX = 10, p.MinY = 0, p.MaxY = 10;
    EXPECT_EQ(Hatch(Square2D(0, 0, 10), p), kHatchOk);
}

// A band that cannot be made small enough: 40,000 records zig-zagging through every band.
TEST_F(HatchEngineTest, BandThatStaysTooFullGivesError23) {
    Records2D zigzag;
    for (int i = 0; i < 40000; ++i)
        zigzag.push_back({static_cast<uint8_t>(i == 0 ? op::ContourStart : op::Point), i * 0.001f, (i % 2) ? 1.0f : 0.0f});
    THatchParams p = Params(0.1f, 0);
    EXPECT_EQ(Hatch(zigzag, p), kHatchBandTooSmall);
}

// More than 45,000 lines in one band: a comb of 301 teeth, 151 scan lines.
TEST_F(HatchEngineTest, TooManyLinesInOneBandGiveError24) {
    Records2D comb{{op::ContourStart, 0, 0}};
    const int teeth = 301;
    for (int t = 0; t < teeth; ++t) {
        comb.push_back({op::Point, 2.0f * t, 151});
        comb.push_back({op::Point, 2.0f * t + 1, 151});
        comb.push_back({op::Point, 2.0f * t + 1, 0.5f});
        comb.push_back({op::Point, 2.0f * t + 2, 0.5f});
    }
    comb.push_back({op::Point, 0, 0});
    THatchParams p = Params(1, 0.1f, 0, 1, 1);
    EXPECT_EQ(Hatch(comb, p), kHatchTooManyLines);
    p = Params(1, 0.1f, 0, 1, 0);  // direct mode has no such limit
    EXPECT_EQ(Hatch(comb, p), kHatchOk);
    EXPECT_GT(Result().size(), 2u * 45000);
}

// A drawing of three bands: a circle of 16,000 points high above a small square, so that
// the middle band crosses no contour and makes no line.
Records2D CircleFarAboveASquare() {
    Records2D r;
    const int n = 16000;
    for (int i = 0; i <= n; ++i) {
        const double a = 2 * M_PI * i / n;
        r.push_back({static_cast<uint8_t>(i == 0 ? op::ContourStart : op::Point), static_cast<float>(5 + 5 * std::cos(a)),
                     static_cast<float>(100 + 5 * std::sin(a))});
    }
    const Records2D square = Square2D(0, 0, 10);
    r.insert(r.end(), square.begin(), square.end());
    return r;
}

// True when some record lies in the circle and some in the square.
bool LinesInBoth(const Records2D& lines) {
    bool circle = false, square = false;
    for (const TVectorRecord2D& r : lines) {
        circle = circle || r.Y > 95;
        square = square || r.Y < 10;
    }
    return circle && square;
}

TEST_F(HatchEngineTest, ABandWithoutLinesIsNoError) {
    for (uint8_t link : {0, 1}) {
        THatchParams p = Params(0.5f, 0.1f, 0, 1, link);
        EXPECT_EQ(Hatch(CircleFarAboveASquare(), p), kHatchOk) << "link " << +link;
        EXPECT_TRUE(LinesInBoth(Result())) << "link " << +link;
    }
}

// The run on records in memory appends the lines the run from file to file writes, and
// turns its source and changes the parameters as that run does.
TEST_F(HatchEngineTest, RecordsInMemoryGiveWhatTheFileRunWrites) {
    THatchParams limit = Params(0.5f, 0.1f, 0, 0, 1);
    limit.MinX = -5, limit.MaxX = 15, limit.MinY = -5, limit.MaxY = 110;
    THatchParams turnedLimit = limit;
    turnedLimit.Angle = 0.3f;
    THatchParams noSpacing = Params(0, 0.1f);
    struct Case {
        const char* name;
        THatchParams params;
    };
    const Case cases[] = {
        {"direct", Params(0.5f, 0.1f)},
        {"one way", Params(0.5f, 0.1f, 0, 1, 0, 1)},
        {"linked", Params(0.5f, 0.1f, 0, 1, 1)},
        {"turned, linked", Params(0.5f, 0.1f, 0.5f, 1, 1)},
        {"turned, direct", Params(0.7f, 0, -1.2f)},
        {"around the contours in a limit", limit},
        {"turned, in a limit", turnedLimit},
        {"vertices on scan lines", Params(1.0f, 0, 0, 1, 1)},
        {"no spacing", noSpacing},
    };
    const Records2D source = CircleFarAboveASquare();
    const TVectorRecord2D before{op::Point, 99, 99};  // the lines are appended after it
    auto bytes = [](const Records2D& r) {
        return std::string(reinterpret_cast<const char*>(r.data()), r.size() * sizeof(TVectorRecord2D));
    };
    for (const Case& c : cases) {
        THatchParams fileParams = c.params, memoryParams = c.params;
        const uint8_t fileError = Hatch(source, fileParams);
        Records2D memorySource = source, lines{before};
        uint8_t memoryError = 99;
        HatchContourRecords(memorySource, lines, -1, memoryParams, memoryError);
        EXPECT_EQ(memoryError, fileError) << c.name;
        EXPECT_EQ(bytes(lines), bytes(Join({{before}, fileError == kHatchOk ? Result() : Records2D{}}))) << c.name;
        EXPECT_EQ(bytes(memorySource), bytes(test::ReadRecord2DFile(Path("SRC.H2R")))) << c.name;
        EXPECT_EQ(std::memcmp(&memoryParams, &fileParams, sizeof(THatchParams)), 0) << c.name;
    }
}

// A write of the destination or of "HELP.TMP" that fails ends the run with an error.
TEST_F(HatchEngineTest, FailedWritesAreReported) {
    struct Case {
        const char* name;
        const char* file;
        uint8_t link;
        platform::FileOp op;
    };
    const Case cases[] = {
        {"destination, direct", "DST.H2R", 0, platform::FileOp::Write},
        {"destination, linked", "DST.H2R", 1, platform::FileOp::Write},
        {"band file", "HELP.TMP", 1, platform::FileOp::Write},
        {"band file not created", "HELP.TMP", 1, platform::FileOp::Create},
        {"destination not created", "DST.H2R", 0, platform::FileOp::Create},
    };
    for (const Case& c : cases) {
        THatchParams p = Params(0.1f, 0.05f, 0, 1, c.link);
        test::WriteRecord2DFile(Path("SRC.H2R"), Square2D(0, 0, 10));
        platform::InjectFault(c.op, 1, platform::kErrDiskFull, c.file);
        uint8_t error = 0;
        HatchContourFile(Path("SRC.H2R"), Path("DST.H2R"), -1, p, error);
        platform::ClearFaults();
        EXPECT_EQ(error, kHatchBadData) << c.name;
    }
}

// ---- Hatching a vector file in place ------------------------------------------------------

TEST_F(HatchEngineTest, HatchVectorFilePutsTheLinesBeforeTheContours) {
    const std::vector<TVectorRecord> square = test::SquareContour(0, 0, 10, 3);
    test::WriteRecordFile(Path("POCKET.TMP"), square);
    ASSERT_EQ(HatchVectorFile(Path("POCKET.TMP"), -1, 1), kHatchOk);
    const std::vector<TVectorRecord> r = test::ReadRecordFile(Path("POCKET.TMP"));
    ASSERT_EQ(r.size(), 22u + square.size());  // one zig-zag of eleven lines, then the square
    EXPECT_EQ(+r[0].Op, op::ContourStart);
    EXPECT_EQ(+r[0].X, 0.5f);  // EndDistance = spacing / 2
    for (size_t i = 0; i < 22; ++i) EXPECT_EQ(+r[i].Z, 0.0f);
    for (size_t i = 0; i < square.size(); ++i) {
        EXPECT_EQ(+r[22 + i].X, +square[i].X);
        EXPECT_EQ(+r[22 + i].Z, 3.0f);
    }
    for (const char* gone : {"VekH2R0.H2R", "VekH2R1.H2R", "VekAR12.TMP"})
        EXPECT_FALSE(test::PosixFileExists(Path(gone))) << gone;
}

TEST_F(HatchEngineTest, HatchVectorFileKeepsTheFileWhenAWriteFails) {
    const std::vector<TVectorRecord> square = test::SquareContour(0, 0, 10);
    test::WriteRecordFile(Path("POCKET.TMP"), square);
    const std::vector<uint8_t> before = test::ReadFileBytes(Path("POCKET.TMP"));
    for (const char* file : {"VekH2R1.H2R", "VekAR12.TMP"}) {
        platform::InjectFault(platform::FileOp::Write, 1, platform::kErrDiskFull, file);
        EXPECT_EQ(HatchVectorFile(Path("POCKET.TMP"), -1, 1), kHatchBadData) << file;
        platform::ClearFaults();
        EXPECT_EQ(test::ReadFileBytes(Path("POCKET.TMP")), before) << file;
    }
    EXPECT_EQ(HatchVectorFile(Path("POCKET.TMP"), -1, 0), kHatchBadData);  // no spacing
    EXPECT_EQ(test::ReadFileBytes(Path("POCKET.TMP")), before);
}

}  // namespace
}  // namespace zevo
