// Tilting the relief working file: the gains of typed rises, the range test made over
// every cell before anything is written, the tilt from two and three picked points, and
// an outside check in which numpy tilts and levels a random relief from file to file.
#include "relief/ReliefTilt.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/WorkFiles.h"
#include "drawing/ScriptedView.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "relief/ReliefLevelling.h"
#include "support/ExternalTool.h"
#include "support/ReliefTestFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

class ReliefTiltTest : public test::ScriptedViewTest {
protected:
    std::string Work() const { return Path("RELAR0.TMR"); }
    std::string Bak() const { return Path("RELAR0.BAK"); }
    void WriteRelief(uint16_t rows, uint16_t columns, const std::vector<int16_t>& cells, float zStep = 0.01f) {
        int16_t lo = 32767, hi = -32768;
        for (int16_t v : cells) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        TReliefHeader h = test::Relief16Header(rows, columns, lo, hi);
        h.ZStep = zStep;
        test::WriteReliefFile(Work(), h, cells);
    }
};

// Typed rises through the dialog: X 0.5 mm over 51 columns at Z step 0.005 is a = 100,
// so column c gains 2c; a Y rise of +1 mm at Z step 0.01 on 3 rows is b = -100: the bottom
// row loses 100 and, after the shift to 0, the top row is the highest.
TEST_F(ReliefTiltTest, TypedRisesTiltByTheirRawSteps) {
    struct Case {
        const char* x;
        const char* y;
        uint16_t columns;
        float zStep;
        std::vector<int16_t> wantTop, wantBottom;  // first, second and last cell of the row
    };
    const Case cases[] = {
        {"0.5", "0", 51, 0.005f, {0, 2, 100}, {0, 2, 100}},
        {"0", "1", 4, 0.01f, {100, 100, 100}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        WriteRelief(3, c.columns, std::vector<int16_t>(3u * c.columns, 0), c.zStep);
        script::TypeText(c.x);
        script::TypeChar('\r');
        script::TypeText(c.y);
        script::PressKey(platform::VK_F1);
        RunReliefTiltCommand(kTiltByRises);
        const std::vector<int16_t> cells = test::ReadReliefCells(Work());
        ASSERT_EQ(cells.size(), 3u * c.columns);
        const size_t last = c.columns - 1u, bottom = 2u * c.columns;
        EXPECT_EQ((std::vector<int16_t>{cells[0], cells[1], cells[last]}), c.wantTop);
        EXPECT_EQ((std::vector<int16_t>{cells[bottom], cells[bottom + 1], cells[bottom + last]}), c.wantBottom);
        const TReliefHeader h = test::ReadHeaderBytes(Work());
        EXPECT_EQ(h.MinRaw, 0);
        EXPECT_EQ(h.MaxRaw, 100);
        // the undo copy holds the relief before the tilt
        EXPECT_EQ(test::ReadReliefCells(Bak()), std::vector<int16_t>(3u * c.columns, 0));
        test::DrainScript();
    }
}

// Tilts that would take a cell out of the 16-bit range or stretch the heights beyond 32767
// steps are refused with message 27 before the backup: the working file stays byte-identical
// and no undo copy is made. Opposite signs are caught at the corner they raise.
TEST_F(ReliefTiltTest, ATiltLeavingTheRangeIsRefusedAndChangesNothing) {
    struct Case {
        const char* what;
        std::vector<int16_t> cells;  // 2 x 3, top row first
        int32_t a, b;
    };
    const Case cases[] = {
        {"past 32767", {0, 0, 32700, 0, 0, 0}, 100, 0},
        {"opposite signs at the top right corner", {0, 0, 32700, 0, 0, 0}, 100, -100},
        {"below -32767", {0, 0, 0, -32700, 0, 0}, 0, -100},
        {"an empty cell under a rising tilt spans too far", {-32767, 10, 10, 10, 10, 10}, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(Bak().c_str());
        WriteRelief(2, 3, c.cells);
        const std::vector<uint8_t> before = test::ReadFileBytes(Work());
        const size_t boxes = script::BoxesShown().size();
        script::PushBoxAnswer(platform::IDOK);
        EXPECT_FALSE(TiltReliefByRises(c.a, c.b));
        EXPECT_EQ(script::BoxesShown().size(), boxes + 1);
        EXPECT_EQ(test::ReadFileBytes(Work()), before);
        EXPECT_FALSE(test::PosixFileExists(Bak()));
    }
    // Within the range, the same corner cell is taken.
    WriteRelief(2, 3, {0, 0, 32500, 0, 0, 0});
    EXPECT_TRUE(TiltReliefByRises(100, -100));
    EXPECT_EQ(test::ReadReliefCells(Work()), (std::vector<int16_t>{100, 150, 32700, 0, 50, 100}));
}

// A relief of one row takes only the rise along X, one of one column only the rise along Y.
TEST_F(ReliefTiltTest, ASingleRowOrColumnTakesOnlyTheOtherRise) {
    WriteRelief(1, 3, {5, 5, 5});
    EXPECT_TRUE(TiltReliefByRises(10, 40));
    EXPECT_EQ(test::ReadReliefCells(Work()), (std::vector<int16_t>{0, 5, 10}));
    WriteRelief(3, 1, {5, 5, 5});
    EXPECT_TRUE(TiltReliefByRises(40, 10));
    EXPECT_EQ(test::ReadReliefCells(Work()), (std::vector<int16_t>{0, 5, 10}));
}

// The plane through three cells: points on h = 100 + 5 column + 3 row give a = -5 Columns
// and b = -3 Rows, which level it; three cells in one column or one row, on one line, or a
// first point picked twice are refused.
TEST_F(ReliefTiltTest, ThreePointsGiveTheTiltOfTheirPlaneOrAreRefused) {
    const TReliefHeader h = test::Relief16Header(20, 30);
    const auto at = [](int32_t c, int32_t r) { return TLevelPoint{c, r, static_cast<int16_t>(100 + 5 * c + 3 * r)}; };
    struct Case {
        const char* what;
        TLevelPoint p[3];
        bool ok;
        int32_t a, b;
    };
    const Case cases[] = {
        {"a plane", {at(2, 3), at(10, 4), at(5, 12)}, true, -150, -60},
        {"another order", {at(5, 12), at(2, 3), at(10, 4)}, true, -150, -60},
        {"one column", {at(4, 1), at(4, 7), at(4, 9)}, false, 0, 0},
        {"one row", {at(1, 6), at(8, 6), at(3, 6)}, false, 0, 0},
        {"one line", {at(0, 0), at(2, 2), at(5, 5)}, false, 0, 0},
        {"the first cell twice", {at(3, 3), at(3, 3), at(8, 9)}, false, 0, 0},
    };
    for (const Case& c : cases) {
        int32_t a = 0, b = 0;
        EXPECT_EQ(TiltFromThreePoints(h, c.p, a, b), c.ok) << c.what;
        if (c.ok) {
            EXPECT_EQ(a, c.a) << c.what;
            EXPECT_EQ(b, c.b) << c.what;
        }
    }
}

// An inclination along its direction: tan(angle) x the relief's extent in raw steps, the Y
// part negated because rows grow toward -Y; two points along Y level by the row rise.
TEST_F(ReliefTiltTest, AnglesAndTwoPointsGiveTheirRises) {
    TReliefHeader h = test::Relief16Header(20, 10);  // 10 x 1 mm wide, 20 mm high, Z step 0.01
    constexpr double kDegree = 3.14159265358979323846 / 180.0;
    struct Case {
        double x, y;  // degrees
        int32_t a, b;
    };
    const Case cases[] = {{45, 0, 1000, 0}, {0, 45, 0, -2000}, {-45, 0, -1000, 0}, {10, -5, 176, 175}};
    for (const Case& c : cases) {
        int32_t a = 0, b = 0;
        TiltFromAngles(h, c.x * kDegree, c.y * kDegree, a, b);
        EXPECT_EQ(a, c.a) << c.x << " " << c.y;
        EXPECT_EQ(b, c.b) << c.x << " " << c.y;
    }
    int32_t a = 7, b = 7;
    // the point on the smaller row (higher up) at raw 30, the other 4 rows lower at raw 10
    TiltFromTwoPoints(h, false, TLevelPoint{3, 9, 10}, TLevelPoint{5, 5, 30}, a, b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 100);  // rounded(20 / 4 x 20)
}

// Three points picked in one column: the command refuses them and changes nothing.
TEST_F(ReliefTiltTest, ThreePointsPickedInOneColumnChangeNothing) {
    std::vector<int16_t> cells(25);
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<int16_t>(i * 7);
    WriteRelief(5, 5, cells);
    const std::vector<uint8_t> before = test::ReadFileBytes(Work());
    for (float y : {0.0f, 2.0f, 4.0f}) {
        test::ScriptMove(1.0f, y);
        test::ScriptClick(1.0f, y);
    }
    RunReliefTiltCommand(kLevelThreePoints);
    EXPECT_EQ(test::ReadFileBytes(Work()), before);
    EXPECT_FALSE(test::PosixFileExists(Bak()));
}

// Two points along X: the point on the larger column is raised by about the difference.
TEST_F(ReliefTiltTest, TwoPickedPointsAlongXEndAtOneHeight) {
    // 5 columns: the left point at column 0 raw 40, the right one at column 4 raw 0
    std::vector<int16_t> cells(15);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c) cells[static_cast<size_t>(r * 5 + c)] = static_cast<int16_t>(40 - 10 * c);
    WriteRelief(3, 5, cells);
    test::ScriptMove(0.0f, 1.0f);
    test::ScriptClick(0.0f, 1.0f);
    test::ScriptMove(4.0f, 1.0f);
    test::ScriptClick(4.0f, 1.0f);
    RunReliefTiltCommand(kLevelAlongX);
    // a = rounded(40 / 4 x 5) = 50: column c gains rounded(12.5 c) (0, 12, 25, 38, 50, halves
    // to even), then the lowest cell is shifted to 0
    EXPECT_EQ(test::ReadReliefCells(Work()),
              (std::vector<int16_t>{0, 2, 5, 8, 10, 0, 2, 5, 8, 10, 0, 2, 5, 8, 10}));
}

// The outside check: numpy tilts a random relief (float32 quotients, halves to even, shift
// to 0) and levels a height range of it, each from the file before, and the working files
// equal its results cell for cell.
TEST_F(ReliefTiltTest, NumpyTiltsAndLevelsARandomReliefTheSameWay) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> height(-2000, 9000);
    const uint16_t rows = 37, columns = 53;
    std::vector<int16_t> cells(static_cast<size_t>(rows) * columns);
    for (int16_t& v : cells) v = static_cast<int16_t>(height(random));
    WriteRelief(rows, columns, cells);
    const int32_t a = 1234, b = -777;
    ASSERT_TRUE(TiltReliefByRises(a, b));
    std::rename(Work().c_str(), Path("tilted.TMR").c_str());
    std::rename(Bak().c_str(), Path("before.TMR").c_str());
    WriteRelief(rows, columns, cells);
    ASSERT_TRUE(LevelReliefRange(1000, 4000, 2500));
    std::rename(Work().c_str(), Path("levelled.TMR").c_str());
    const std::string script =
        "import sys, numpy\n"
        "def read(name):\n"
        "    raw = open(name, 'rb').read()\n"
        "    rows, cols = numpy.frombuffer(raw[2:6], '<u2')\n"
        "    lo, hi = numpy.frombuffer(raw[6:10], '<i2')\n"
        "    return numpy.frombuffer(raw[128:], '<i2').reshape(rows, cols), lo, hi\n"
        "before, lo, hi = read(sys.argv[1])\n"
        "a, b = int(sys.argv[4]), int(sys.argv[5])\n"
        "rows, cols = before.shape\n"
        "qa = numpy.float32(a) / numpy.float32(cols - 1)\n"
        "qb = numpy.float32(b) / numpy.float32(rows - 1)\n"
        "gc = numpy.rint(numpy.arange(cols, dtype=numpy.float64) * numpy.float64(qa)).astype(numpy.int32)\n"
        "gr = numpy.rint(numpy.arange(rows, dtype=numpy.float64) * numpy.float64(qb)).astype(numpy.int32)\n"
        "t = before.astype(numpy.int32) + gc[None, :] + gr[:, None]\n"
        "t -= t.min()\n"
        "tilted, tlo, thi = read(sys.argv[2])\n"
        "assert (tilted == t).all(), numpy.argwhere(tilted != t)[:5]\n"
        "assert (tlo, thi) == (0, t.max()), (tlo, thi)\n"
        "l = numpy.where((before >= 1000) & (before <= 4000), 2500, before)\n"
        "levelled, llo, lhi = read(sys.argv[3])\n"
        "assert (levelled == l).all()\n"
        "assert (llo, lhi) == (min(l.min(), hi), max(l.max(), lo)), (llo, lhi)\n"
        "print('ok')\n";
    const test::ToolRun run = test::RunTool({test::SystemPython(), "-c", script, Path("before.TMR"),
                                             Path("tilted.TMR"), Path("levelled.TMR"), std::to_string(a),
                                             std::to_string(b)});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "ok\n");
}

}  // namespace
}  // namespace zevo
