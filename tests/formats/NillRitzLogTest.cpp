// Nill & Ritz LOG files: the reader's keywords, numbers, scale and mirror, arcs, circles,
// smoothing runs and tool headers; the writer's lines; a written file read back; and the
// damaged files of tests/fixtures/broken/log.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/ParamStore.h"
#include "core/ToolRecord.h"
#include "core/VectorRecords.h"
#include "formats/NillRitzLog.h"
#include "platform/Script.h"
#include "platform/TextsDrawn.h"
#include "support/FixtureTables.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "tooltable/ToolHeader.h"
#include "tooltable/ToolLibrary.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"

namespace zevo {
namespace {

namespace script = platform::script;
using Records = std::vector<TVectorRecord>;
using Lines = std::vector<std::string>;

constexpr double kPi = std::numbers::pi;
// The smallest header the tests need. The reader takes drawing lines only after the closing brace,
// and the factor is 1000 / SCALE, so 1000 leaves coordinates as they are.
const std::string kHeader = "> KOPF\r\n{\r\nSCALE=1000\r\n}\r\n";

// Tells drawing points from the tool header, lift and path end records that the reader also
// writes.
bool IsPoint(const TVectorRecord& r) { return r.Op == op::Point || r.Op == op::ContourStart || r.Op == op::Point3D; }

Records PointsOf(const Records& records) {
    Records points;
    for (const TVectorRecord& r : records)
        if (IsPoint(r)) points.push_back(r);
    return points;
}

// The comparison counts as 0 or 1 in the sum.
int CountOp(const Records& records, uint8_t op) {
    int n = 0;
    for (const TVectorRecord& r : records) n += r.Op == op;
    return n;
}

// Read and Write go through files in the test's own folder, because the LOG functions work on
// record files and not on lists in memory.
class NillRitzLogTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        test::ProgramFolderTest::SetUp();
        // Arcs are split into points according to this global value. Setting it for each test
        // keeps the point counts independent of what ran before.
        CurveResolution = 8;
    }
    // All records the LOG text adds to an empty file.
    Records Read(const std::string& text) {
        test::WriteFileText(Path("in.LOG"), text);
        // The reader appends to the layer. Without emptying it, a second Read in the same test
        // would return the earlier records as well.
        test::WriteRecordFile(Path("layer.TMP"), {});
        EXPECT_TRUE(ReadNillRitzLog(Path("in.LOG"), Path("layer.TMP")));
        return test::ReadRecordFile(Path("layer.TMP"));
    }
    Records ReadBody(const std::string& body) { return PointsOf(Read(kHeader + body)); }

    // Takes the direct way to the writer, without file dialog and without arc fitting; the test of
    // the SIZE line covers that path.
    Lines Write(const Records& records) {
        test::WriteRecordFile(Path("paths.TMP"), records);
        WriteNillRitzLog(Path("paths.TMP"), Path("out.LOG"));
        const std::string text = test::ReadFileText(Path("out.LOG"));
        Lines lines;
        size_t start = 0;
        for (size_t p; (p = text.find("\r\n", start)) != std::string::npos; start = p + 2)
            lines.push_back(text.substr(start, p - start));
        // After the loop start is behind the last CR LF; any text left over means an unfinished
        // line.
        EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
        return lines;
    }
};

// The default tolerance of a thousandth leaves room for float records and for values that went
// through text.
void ExpectAt(const TVectorRecord& r, uint8_t op, double x, double y, double z = 0, double tolerance = 1e-3) {
    EXPECT_EQ(r.Op, op);
    EXPECT_NEAR(r.X, x, tolerance);
    EXPECT_NEAR(r.Y, y, tolerance);
    EXPECT_NEAR(r.Z, z, tolerance);
}

TToolRecord MakeTool(uint16_t number) {
    TToolRecord tool{};
    // Fills the whole record first; the lines below then replace the values the LOG format
    // carries. In the other order they would be overwritten.
    InitToolRecord(tool, 2);
    tool.WSt = number;
    tool.FEt = 0.25f;
    tool.Off = 3;
    tool.FrS = 0.1f;
    // Half the angle: the WD line gives the full one, so 15 is written as 30.
    tool.FWi = 15;
    // The file's speeds are this value times 1000 / 60: 1.2 becomes MV 20, and the 0.6 below
    // becomes MVZ 10.
    tool.VXY = 1.2f;
    tool.EVZ = 0.6f;
    tool.Spd = 24000;
    return tool;
}

Records Header(const TToolRecord& tool) {
    TToolHeader header{};
    BuildToolHeader(tool.WSt, tool, header, 80);
    // Copies the 12 records out, since the header itself ends with this function.
    return Records(header.Records, header.Records + 12);
}

// ---- Reading ------------------------------------------------------------------------------

TEST_F(NillRitzLogTest, OffsetsAreAddedToTheRawCoordinatesBeforeTheScale) {
    // SCALE=500 gives the factor 2, so GEO 0 0 lands at (0 + 1) * 2 = 2. GR moves on from the raw
    // position: (0 + 2 + 1) * 2 = 6, with the offset counted once and not again for each relative
    // move.
    const Records r = PointsOf(Read("> KOPF\r\n{\r\nSCALE=500\r\nOFFSET=1,1,0\r\n}\r\nGEO 0 0\r\nGR 2 0\r\nGD 1 1 4\r\n"));
    ASSERT_EQ(r.size(), 3u);
    ExpectAt(r[0], op::ContourStart, 2, 2);
    ExpectAt(r[1], op::Point, 6, 2);
    // The depth is not scaled.
    ExpectAt(r[2], op::Point3D, 4, 4, 4);
}

TEST_F(NillRitzLogTest, HeaderKeywordsSetScaleAndMirror) {
    struct Case {
        const char* name;
        const char* header;
        double x, y;
    };
    // All cases read the same line GE 3 4. SCALE=2000 halves it to (1.5, 2), and the mirror turns
    // the sign of Y. The two mirror cases differ in the order of the lines, which must not matter.
    // With SCALE=0 there is no usable factor, so it stays at 1.
    const std::vector<Case> cases = {
        {"no scale", "", 3, 4},
        {"scale 2000", "SCALE=2000\r\n", 1.5, 2},
        {"mirror after scale", "SCALE=2000\r\nINFO=MGCAD\r\n", 1.5, -2},
        {"scale keeps an earlier mirror", "INFO MGCAD\r\nSCALE=2000\r\n", 1.5, -2},
        {"another program", "INFO=ZEVO\r\n", 3, 4},
        {"size is read and not used", "SIZE=0\t0\t9\t9\t9\r\n", 3, 4},
        {"a scale of 0 is left out", "SCALE=0\r\n", 3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Records r = PointsOf(Read(std::string("> KOPF\r\n{\r\n") + c.header + "}\r\nGE 3 4\r\n"));
        ASSERT_EQ(r.size(), 1u);
        ExpectAt(r[0], op::Point, c.x, c.y);
    }
}

TEST_F(NillRitzLogTest, NumbersSkipSeparatorsAndABrokenRunCountsAsZero) {
    struct Case {
        const char* line;
        double x, y;
    };
    // Anything that cannot belong to a number separates, letters and commas included. A run of
    // number characters that makes no number, such as "1..2", "1-2" or a lone "-", still takes its
    // place with the value 0, so the next number is not moved forward. A missing number is 0 too:
    // "GE 8" gives (8, 0).
    const std::vector<Case> cases = {
        {"GE\t1.5\t-2", 1.5, -2}, {"GE=+3,4", 3, 4},      {"GE 1..2 7", 0, 7},
        {"GE x5 y6", 5, 6},       {"GE 1-2 9", 0, 9},     {"  GE 8", 8, 0},
        {"GE .5 5.", 0.5, 5},     {"GE - 3", 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const Records r = ReadBody(std::string(c.line) + "\r\n");
        ASSERT_EQ(r.size(), 1u);
        ExpectAt(r[0], op::Point, c.x, c.y);
    }
}

TEST_F(NillRitzLogTest, LinesInPolarForm) {
    // The values are length and angle in degrees from the current point: 2 at 90 degrees leads
    // from (1, 1) to (1, 3), then 1 at 180 degrees to (0, 3). The form with O begins a new contour
    // there.
    const Records r = ReadBody("GEO 1 1\r\nGW 2 90\r\nGWO 1 180\r\n");
    ASSERT_EQ(r.size(), 3u);
    ExpectAt(r[1], op::Point, 1, 3);
    ExpectAt(r[2], op::ContourStart, 0, 3);
}

// Every point of an arc lies on its circle; the sense shows in the side of the chord.
void ExpectArc(const Records& r, double cx, double cy, double radius, double ex, double ey, bool clockwise) {
    ASSERT_GE(r.size(), 3u);
    // Starts at 1 because r[0] is merely the point before the arc; in the full circle case it does
    // not lie on the circle.
    for (size_t i = 1; i < r.size(); ++i) EXPECT_NEAR(std::hypot(r[i].X - cx, r[i].Y - cy), radius, 1e-3) << i;
    ExpectAt(r.back(), op::Point, ex, ey);
    const TVectorRecord& a = r[0];
    const TVectorRecord& b = r[1];
    // Cross product of the first chord and the way to the centre. It is positive with the centre
    // on the left, which means counter-clockwise. From (0, 0) with the centre (0, 5) a first step
    // to the right gives b.X * 5, above zero.
    const double turn = (b.X - a.X) * (cy - a.Y) - (b.Y - a.Y) * (cx - a.X);
    EXPECT_EQ(turn < 0, clockwise) << "the centre lies on the " << (turn < 0 ? "right" : "left");
}

TEST_F(NillRitzLogTest, ArcsTurnInTheSenseOfTheirKeyword) {
    // "KWP" and "KEN" counter-clockwise, "KWN" and "KE"/"KEP" clockwise.
    ExpectArc(ReadBody("GEO 0 0\r\nKWP 5 0 90\r\n"), 0, 5, 5, 5, 5, false);
    // Radius, starting direction and sweep: heading 0 degrees and turning right, the centre lies 5
    // below the start and a quarter turn ends at (5, -5).
    ExpectArc(ReadBody("GEO 0 0\r\nKWN 5 0 90\r\n"), 0, -5, 5, 5, -5, true);
    // Here the centre comes first and then the end point, both absolute. This line and the next
    // use the same numbers and differ only in the sense.
    ExpectArc(ReadBody("GEO 0 0\r\nKEN 0 5 5 5\r\n"), 0, 5, 5, 5, 5, false);
    const Records cw = ReadBody("GEO 0 0\r\nKEP 0 5 5 5\r\n");
    ExpectArc(cw, 0, 5, 5, 5, 5, true);
    // Clockwise from the bottom of the circle to its right side: three quarters.
    bool passedLeft = false;
    // Only the long way round reaches the left side of the circle at (-5, 5); the quarter turn
    // stays at X from 0 to 5.
    for (const TVectorRecord& p : cw) passedLeft = passedLeft || p.X < -4.9f;
    EXPECT_TRUE(passedLeft);
    // KE has to behave as KEP. With the same start, centre and end point, a turn in the other
    // sense would give a different number of points.
    EXPECT_EQ(PointsOf(ReadBody("GEO 0 0\r\nKE 0 5 5 5\r\n")).size(), cw.size());
}

TEST_F(NillRitzLogTest, AnArcEndingOnItsCentreAddsNothingAndACircleClosesOnItself) {
    // End point and centre fall together at (3, 3), so no circle is defined; only the contour
    // start remains.
    EXPECT_EQ(ReadBody("GEO 0 0\r\nKE 3 3 3 3\r\n").size(), 1u);
    // Radius 2 about (10, 10). The GR line behind it shows where the reader stands after the
    // circle: 1 to the right of (12, 10) is (13, 10).
    const Records circle = ReadBody("GEO 0 0\r\nKV 2 10 10\r\nGR 1 0\r\n");
    // At least the contour start, two circle points and the closing line. ExpectArc below leaves
    // the line out, as it does not lie on the circle.
    ASSERT_GE(circle.size(), 4u);
    // The circle starts at (12, 10) without a record of its own and ends there.
    ExpectArc(Records(circle.begin(), circle.end() - 1), 10, 10, 2, 12, 10, false);
    ExpectAt(circle.back(), op::Point, 13, 10);
}

TEST_F(NillRitzLogTest, ASmoothingRunReplacesItsPointsByACurveToTheLastOne) {
    // EB 3 takes up the next three points, so the curve ends at (3, 0) and GE 4 0 is an ordinary
    // line again. Unsmoothed, the body would give exactly five records, hence the check for more
    // than five.
    const Records r = ReadBody("GEO 0 0\r\nEB 3\r\nGE 1 1\r\nGE 2 -1\r\nGE 3 0\r\nGE 4 0\r\n");
    ASSERT_GT(r.size(), 5u);
    ExpectAt(r[r.size() - 2], op::Point, 3, 0);
    ExpectAt(r.back(), op::Point, 4, 0);
    // The curve does not pass through the inner points.
    for (const TVectorRecord& p : r) EXPECT_FALSE(std::fabs(p.X - 1) < 1e-3 && std::fabs(p.Y - 1) < 1e-3);
}

TEST_F(NillRitzLogTest, ARunLongerThanSevenPointsSmoothsSevenAndWritesTheRest) {
    std::string body = "GEO 0 0\r\nEB 40\r\n";
    // A zigzag with Y 1 at odd and 0 at even X, so point 7 is (7, 1) and point 8 is (8, 0). EB
    // announces 40 points but only 10 follow; the end of the file must close the run as well.
    for (int i = 1; i <= 10; ++i) body += "GE " + std::to_string(i) + " " + std::to_string(i % 2) + "\r\n";
    const Records r = ReadBody(body);
    ExpectAt(r.back(), op::Point, 10, 0);
    // Points 8, 9 and 10 come as written, after the curve that ends at point 7.
    ExpectAt(r[r.size() - 4], op::Point, 7, 1);
    ExpectAt(r[r.size() - 3], op::Point, 8, 0);
}

TEST_F(NillRitzLogTest, ToolValuesStartAHeaderOnlyWhenTheyChangeTheTool) {
    // MV 100 alone starts no new header: it waits until WZ 3 changes the tool. So the first tool
    // keeps 50 * 60 / 1000 = 3 and the second gets 6.
    const Records r = Read(kHeader + "WD 5 0.2 30\r\nMAF 0.5\r\nMAS 2\r\nMVS 20000\r\nMV 50\r\nMVZ 10\r\n"
                                     "GEO 0 0\r\nGE 1 0\r\nMV 100\r\nGE 2 0\r\nWZ 3\r\nGE 3 0\r\n");
    ASSERT_EQ(CountOp(r, op::ToolGeometry), 2);
    EXPECT_EQ(CountOp(r, op::PathEnd), 2);
    std::vector<TToolRecord> tools;
    int16_t count = 0;
    // The tools are read back with the program's own function, which also shows that the headers
    // in the layer are well formed for it.
    ReadToolsOfFile(Path("layer.TMP"), tools, count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(tools[0].Name.str().rfind("Nill&Ritz", 0), 0u);
    EXPECT_EQ(tools[0].WSt, 5);
    EXPECT_FLOAT_EQ(tools[0].FrS, 0.2f);
    // The angle 30 of the WD line is halved in the record.
    EXPECT_FLOAT_EQ(tools[0].FWi, 15);
    EXPECT_FLOAT_EQ(tools[0].FEt, 0.5f);
    EXPECT_FLOAT_EQ(tools[0].Off, 2);
    EXPECT_FLOAT_EQ(tools[0].Spd, 20000);
    EXPECT_FLOAT_EQ(tools[0].VXY, 3);
    EXPECT_FLOAT_EQ(tools[0].EVZ, 0.6f);
    EXPECT_EQ(tools[1].WSt, 3);
    EXPECT_FLOAT_EQ(tools[1].VXY, 6);
    // After the point (2, 0) the first header ends and the header of tool 3 begins.
    size_t at = 0;
    while (at < r.size() && !(r[at].Op == op::Point && r[at].X == 2)) ++at;
    // The record behind the point is read next, so both have to exist.
    ASSERT_LT(at + 1, r.size());
    EXPECT_EQ(r[at + 1].Op, op::PathEnd);
    // Counted from the point (2, 0) on: one header follows, that of tool 3. A header begun already
    // at the MV 100 line would lie before this point and leave a different count.
    EXPECT_EQ(CountOp(Records(r.begin() + static_cast<long>(at), r.end()), op::ToolGeometry), 1);
    EXPECT_EQ(r.back().Op, op::PathEnd);
}

TEST_F(NillRitzLogTest, ToolValuesAreHeldToTheirRanges) {
    // Each value breaks its limit: 1500 is held at 999, 200 at 100, and the angle 400 is halved to
    // 200 and then held at 89.5. The speed MV 1000 would be 60 and is held at 20, and "MVS x"
    // holds no number and counts as 0.
    Read(kHeader + "WD 1500 200 400\r\nMAF -3\r\nMAS 5000\r\nMVS x\r\nMV 1000\r\nGE 1 1\r\n");
    std::vector<TToolRecord> tools;
    int16_t count = 0;
    ReadToolsOfFile(Path("layer.TMP"), tools, count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(tools[0].WSt, 999);
    EXPECT_FLOAT_EQ(tools[0].FrS, 100);
    EXPECT_FLOAT_EQ(tools[0].FWi, 89.5f);
    EXPECT_FLOAT_EQ(tools[0].FEt, 0);
    EXPECT_FLOAT_EQ(tools[0].Off, 1000);
    EXPECT_FLOAT_EQ(tools[0].Spd, 0);
    EXPECT_FLOAT_EQ(tools[0].VXY, 20);
}

TEST_F(NillRitzLogTest, UnknownKeywordsAreSkippedAndAFileWithoutHeaderEndAddsNothing) {
    // Neither the numbers behind an unknown keyword nor one without numbers may move the position
    // or add a point.
    const Records r = ReadBody("XYZ 1 2\r\nGEO 1 1\r\nFOO\r\nGE 2 2\r\n");
    EXPECT_EQ(r.size(), 2u);
    // The closing brace is missing, so the whole text counts as header and the GEO and GE lines
    // are not drawn.
    EXPECT_TRUE(Read("> KOPF\r\n{\r\nGEO 1 1\r\nGE 2 2\r\n").empty());
    EXPECT_FALSE(ReadNillRitzLog(Path("missing.LOG"), Path("layer.TMP")));
}

// The status line of an unknown keyword speaks the language of the message file.
TEST_F(NillRitzLogTest, TheUnknownKeywordLineFollowsTheLanguage) {
    test::OpenTestWindow(640, 480);
    StatusLineEnd = 600;  // the strip as the screen layout leaves it
    std::string drawn;
    // The bar after each text keeps separate drawings apart, so that two pieces cannot join up to
    // the text looked for.
    platform::script::SetTextDrawnWatcher([&](int, int, const std::string& text) { drawn += text + "|"; });
    const struct {
        const char* language;
        const char* text;
    } cases[] = {{"EN", "unknown function!"}, {"DE", "unbekannte Funktion!"}};
    for (const auto& c : cases) {
        test::UseMessagesOf(c.language);
        // Emptied after the language change, so that only texts drawn during this reading count.
        drawn.clear();
        ReadBody("FOO 1\r\n");
        EXPECT_NE(drawn.find(c.text), std::string::npos) << c.language << ": " << drawn;
    }
    // The watcher holds a reference to the local string drawn, so it has to go before the test
    // ends.
    platform::script::SetTextDrawnWatcher({});
}

// ---- Writing ------------------------------------------------------------------------------

TEST_F(NillRitzLogTest, TheWriterGivesTheHeaderOneObjectPerPathAndTheToolLines) {
    Records r = Header(MakeTool(4));
    // The point at 10.0004 lies less than a thousandth from the one before and would print the
    // same, so the writer leaves it out.
    for (const TVectorRecord& p : Records{{11, 0, 0, 0}, {10, 10, 0, 0}, {10, 10.0004f, 0, 0}, {9, 0, 0, 0}}) r.push_back(p);
    for (const TVectorRecord& p : Header(MakeTool(6))) r.push_back(p);
    // The first 3D point has the X and Y of the contour start but another depth, so it must be
    // written. The next, 0.0005 further on, is dropped.
    for (const TVectorRecord& p : Records{{11, 1, 2, 0}, {12, 1, 2, 0.5f}, {12, 1.0005f, 2, 0.5f}, {12, 3, 2, 0.5f}, {9, 0, 0, 0}})
        r.push_back(p);
    const Lines lines = Write(r);
    const Lines header = {">\tKOPF", "{", "Copyright Nill & Ritz", "NR-LOGO", "V=3.0", "INFO=ZEVO",
                          "SIZE=0\t0\t10\t2\t10", "SCALE=1000", "OFFSET=0,0,0", "}"};
    ASSERT_GT(lines.size(), header.size());
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + 10), header);
    uint32_t rgb = 0;
    // The colour is kept as integer bits in the Z of this record. bit_cast takes the bits over
    // unchanged, where a conversion would change the number.
    for (const TVectorRecord& h : Header(MakeTool(4)))
        if (h.Op == op::ToolBall) {
            const float z = h.Z;
            rgb = std::bit_cast<uint32_t>(z);
        }
    // Both tools are made alike except for the number, so these lines serve for both objects and
    // only the WD line differs.
    const Lines tool = {"DF\t" + std::to_string(RgbToColourNumber(rgb)), "MVZ\t10", "MV\t20", "MAF\t0.25", "MAS\t3",
                        "MVS\t24000"};
    Lines body(lines.begin() + 10, lines.end());
    Lines expected = {">\tOBJ=0"};
    expected.insert(expected.end(), tool.begin(), tool.end());
    for (const char* l : {"WD\t4\t0.1\t30", "GEO\t0\t0", "GE\t10\t0", "ENDOBJ", ">\tOBJ=1"}) expected.push_back(l);
    expected.insert(expected.end(), tool.begin(), tool.end());
    for (const char* l : {"WD\t6\t0.1\t30", "GEO\t1\t2", "GD\t1\t2\t0.5", "GD\t3\t2\t0.5", "ENDOBJ"}) expected.push_back(l);
    EXPECT_EQ(body, expected);
}

// With the arc tolerance set, the export fits a half circle of points into arcs; the
// SIZE line still gives the bounds of the points (the top of the half circle included),
// not those of the fitted arcs' end points.
TEST_F(NillRitzLogTest, TheSizeLineGivesTheBoundsOfTheDrawingBeforeTheArcFitting) {
    LoadParamStore();
    TGeneralSettings general{};
    // The section is read first and then written back with one value changed, so the other
    // settings stay as they were.
    ReadParamSection(kGeneralSection, &general, sizeof general);
    general.ArcFitTolerance = 0.01f;
    WriteParamSection(kGeneralSection, &general, sizeof general);
    Records half = {{11, 10, 0, 0}};
    // 36 steps of 5 degrees on radius 10, from (10, 0) over the top (0, 10) to (-10, 0).
    for (int k = 1; k <= 36; ++k)
        half.push_back({10, static_cast<float>(10 * std::cos(k * kPi / 36)), static_cast<float>(10 * std::sin(k * kPi / 36)), 0});
    test::WriteRecordFile(Path("paths.TMP"), half);
    script::FileDialogAccept(Path("half.LOG"));
    ExportNillRitzLog(Path("paths.TMP"));
    const std::string text = test::ReadFileText(Path("half.LOG"));
    // Without fitted arcs the SIZE check below would pass for the wrong reason, so the fitting is
    // proved first.
    EXPECT_NE(text.find("\r\nKWP\t"), std::string::npos) << "the points were fitted into arcs:\n" << text;
    // The last value is the width, 10 - (-10) = 20. Bounds taken from the ends of a single arc
    // would give 0 for the upper Y, as both lie on Y 0.
    EXPECT_NE(text.find("\r\nSIZE=-10\t0\t10\t10\t20\r\n"), std::string::npos) << text;
}

TEST_F(NillRitzLogTest, ArcsAreWrittenWithTheTangentDirection) {
    struct Case {
        const char* name;
        double start, sweep;
        std::string line;
    };
    // The record holds the angle from the centre to the start, the file the direction of travel
    // there: 90 degrees more when counter-clockwise, 90 less when clockwise. So -45 gives 45, and
    // 0 clockwise gives -90, written as 270. The sweep is written without sign, as KWP and KWN
    // carry the sense.
    const std::vector<Case> cases = {
        {"ccw from -45", -kPi / 4, kPi / 2, "KWP\t5\t45\t90"},
        {"ccw from 0", 0, kPi / 2, "KWP\t5\t90\t90"},
        {"cw from 0", 0, -kPi / 2, "KWN\t5\t270\t90"},
        {"cw from -90", -kPi / 2, -kPi / 2, "KWN\t5\t180\t90"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float a0 = static_cast<float>(c.start), w = static_cast<float>(c.sweep);
        // The arc starts at (0, 0), not on a circle about the origin, so its end is the difference
        // of two circle points: from 0 through 90 degrees it is (-5, 5).
        const float ex = static_cast<float>(5 * (std::cos(c.start + c.sweep) - std::cos(c.start)));
        const float ey = static_cast<float>(5 * (std::sin(c.start + c.sweep) - std::sin(c.start)));
        // The op 13 record holds radius, start angle and sweep, the angles in radians. The point
        // behind it is the arc's end.
        const Lines lines = Write({{11, 0, 0, 0}, {13, 5, a0, w}, {10, ex, ey, 0}, {10, ex + 1, ey, 0}});
        ASSERT_GE(lines.size(), 14u);
        // Ten header lines, the object line and GEO come first, so the arc is at index 12.
        EXPECT_EQ(lines[12], c.line);
        // The line to the arc's end is dropped, the next one is written.
        EXPECT_EQ(lines[13].rfind("GE\t", 0), 0u);
        // Behind the arc come one GE line and ENDOBJ. A line to the arc's end still written would
        // make it 16.
        EXPECT_EQ(lines.size(), 15u);
    }
}

TEST_F(NillRitzLogTest, AWrittenFileReadsBackToTheSamePointsAndTools) {
    const TToolRecord tool = MakeTool(7);
    Records r = Header(tool);
    const float a0 = static_cast<float>(-kPi / 4), w = static_cast<float>(kPi / 2);
    // The arc starts at (20, 5) with radius 4 and runs from -45 to 45 degrees. Both angles have
    // the same cosine, so it ends straight above at (20, 10.657).
    const float ex = 20 + static_cast<float>(4 * (std::cos(-kPi / 4 + kPi / 2) - std::cos(-kPi / 4)));
    const float ey = 5 + static_cast<float>(4 * (std::sin(-kPi / 4 + kPi / 2) - std::sin(-kPi / 4)));
    for (const TVectorRecord& p : Records{{11, 0, 5, 0}, {10, 20, 5, 0}, {13, 4, a0, w}, {10, 12.5f, 7.25f, 0},
                                          {12, 3, 3, 0.75f}, {9, 0, 0, 0}})
        r.push_back(p);
    test::WriteRecordFile(Path("paths.TMP"), r);
    WriteNillRitzLog(Path("paths.TMP"), Path("round.LOG"));
    test::WriteRecordFile(Path("layer.TMP"), {});
    ASSERT_TRUE(ReadNillRitzLog(Path("round.LOG"), Path("layer.TMP")));
    const Records back = test::ReadRecordFile(Path("layer.TMP"));
    const Records points = PointsOf(back);
    ASSERT_GE(points.size(), 6u);
    ExpectAt(points[0], op::ContourStart, 0, 5);
    ExpectAt(points[1], op::Point, 20, 5);
    // The arc comes back as points on its circle about (20 + 4 cos 135, 5 + 4 sin 135)...
    const double cx = 20 - 4 * std::cos(-kPi / 4), cy = 5 - 4 * std::sin(-kPi / 4);
    // The bound i + 2 leaves out the last two points, the line and the 3D point, and keeps the
    // arc's end in the check.
    for (size_t i = 2; i + 2 < points.size(); ++i) EXPECT_NEAR(std::hypot(points[i].X - cx, points[i].Y - cy), 4, 1e-3);
    // ... ending at its end point, then the line and the 3D point.
    ExpectAt(points[points.size() - 3], op::Point, ex, ey);
    ExpectAt(points[points.size() - 2], op::Point, 12.5, 7.25);
    ExpectAt(points.back(), op::Point3D, 3, 3, 0.75);
    std::vector<TToolRecord> tools;
    int16_t count = 0;
    ReadToolsOfFile(Path("layer.TMP"), tools, count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(tools[0].WSt, tool.WSt);
    // The number must match exactly; the other values went through decimal text and the speeds
    // also through the factor 1000 / 60, so they are compared with a tolerance.
    EXPECT_NEAR(tools[0].FEt, tool.FEt, 1e-3);
    EXPECT_NEAR(tools[0].Off, tool.Off, 1e-3);
    EXPECT_NEAR(tools[0].FrS, tool.FrS, 1e-3);
    EXPECT_NEAR(tools[0].FWi, tool.FWi, 1e-3);
    EXPECT_NEAR(tools[0].VXY, tool.VXY, 1e-3);
    EXPECT_NEAR(tools[0].EVZ, tool.EVZ, 1e-3);
    EXPECT_NEAR(tools[0].Spd, tool.Spd, 1e-3);
}

// The damaged files of tests/fixtures/broken/log: the records each must add.
TEST_F(NillRitzLogTest, DamagedFilesGiveTheirRecords) {
    const std::string table = test::FixturePath("broken/log/expected.txt");
    const int cases = test::ForEachFixtureRow(table, [&](std::istringstream& fields) {
        std::string name;
        int points = 0;
        double lastX = 0, lastY = 0;
        fields >> name >> points >> lastX >> lastY;
        SCOPED_TRACE(name);
        test::WriteRecordFile(Path("layer.TMP"), {});
        // Damage inside a file is no failure to read it: the answer is true, and false is left for
        // a file that cannot be opened.
        EXPECT_TRUE(ReadNillRitzLog(test::FixturePath("broken/log/" + name), Path("layer.TMP")));
        const Records r = PointsOf(test::ReadRecordFile(Path("layer.TMP")));
        // A negative count in the table leaves the number of points open; the row then checks only
        // the last point.
        if (points >= 0) {
            EXPECT_EQ(r.size(), static_cast<size_t>(points));
        }
        // back() needs at least one record; a row that expects no points ends here.
        if (!r.empty()) {
            EXPECT_NEAR(r.back().X, lastX, 1e-3);
            EXPECT_NEAR(r.back().Y, lastY, 1e-3);
        }
    });
    // Guards against a table that was not found or not read, which would otherwise pass without a
    // single check.
    EXPECT_GE(cases, 5);
}

}  // namespace
}  // namespace zevo
