// Arc blocks: the direction word, the end words, the centre in the dialect's form, the
// feed, the plain-language centre block, and the arc's length for the tool life.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "nc/ArcBlocks.h"
#include "nc/NcTestSupport.h"

namespace zevo {
namespace {

// Runs WriteArcBlock, ArcLength and ArcMidpoint against a generator state and compares the
// buffered text, arc length, feed and end position with fixed values. The fixture builds a fresh
// parameter block for each test, and State turns it into a generator state whose LastPosition is
// the start of the arc. Tests adjust the block or the state first, then write arcs, because the
// start point and the last feed come from the state and not from the call. Each arc written moves
// LastPosition to its end, so a second call continues from there.
TVectorRecord At(float x, float y, float z = 0.0f) { return TVectorRecord{op::Point, x, y, z}; }
// The third coordinate of a centre record carries the direction, not a height: 0 is clockwise, 1
// is counter-clockwise.
TVectorRecord Centre(float x, float y, bool clockwise) {
    return TVectorRecord{op::CentreArc, x, y, clockwise ? 0.0f : 1.0f};
}

class ArcBlocksTest : public test::ProgramFolderTest {
protected:
    // ArcForm 0 makes dialect 0 write the centre relative to the start point. NumberingMode 0
    // keeps block numbers out of most expected texts, yet dialects 11, 12 and 14 still begin with
    // N1.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        block_ = test::FactoryNcParamBlock();
        block_.NumberingMode = 0;
        block_.ArcForm = 0;
    }
    // At (10, 0) at depth 2 with feed 1.5 written.
    std::unique_ptr<TNcGeneratorState> State(int dialect) {
        // The block is handed over at creation, so a test that needs another ArcForm sets it
        // before calling State.
        auto s = test::MakeNcState(dialect, block_);
        s->LastPosition = At(10, 0, 2);
        s->LastFeed = 1.5f;
        return s;
    }
    TNcParamBlock block_{};
};

// The quarter circle from (10, 0) counter-clockwise around (0, 0) to (0, 10), with a new
// feed of 0.8 m/min.
TEST_F(ArcBlocksTest, QuarterCircleInTheFormOfEachDialect) {
    // The same arc shows the unit and centre rules side by side. A relative centre is 0 - 10 = -10
    // in I, an absolute one is 0. The feed 0.8 m/min becomes F800 in mm/min, F13 in mm/s (800 / 60
    // = 13.3) or VEL 13333 in thousandths of that. Dialect 44 takes a point halfway along the arc
    // instead of a centre, 10 * cos 45° = 7.071, and dialect 74 writes X as Z and Y as negated Y.
    const struct {
        int dialect;
        const char* blocks;
    } cases[] = {
        {0, "G3 X0 Y10 I-10.0000 J0.0000 F800\r\n"},
        {1, "G03 I0 J0 X0 Y10 F800 *\r\n"},
        {2, "G3 X0 Y10 I-10.0000 J0.0000 F800\r\n"},
        {3, "G3 I0.0000 J0.0000 X0 Y10 F0.8\r\n"},
        {9, "VEL 13333\r\nCCWABS I0 J0 X0 Y10000\r\n"},
        {11, "N1 G3 X0 Z10 I0 K0 F800\r\n"},
        {14, "N1 G3 X0 I0 Y10 J0 F800\r\n"},
        {20, "G3 I-10 J0 X0 Y10 F800\r\n"},
        {22, "CC X0 Y0\r\nC X0 Y10 DR+ R F800 M\r\n"},
        {68, "CC X0 Y0\r\nC X0 Y10 DR+ F800\r\n"},
        {24, "G3 X0 Y10 I-10 J0 F800;\r\n"},
        {25, "G03 X0. Y10. I0. J0. F13\r\n"},
        {31, "SCI\r\nFED 800\r\nCIL X0.00 0.00 Y10.00 0.00 Z2.00\r\n"},
        {38, "G3 X0. Y10. I-10. J0.\r\n"},
        {44, "CIRC {X 7.071, Y 7.071},{X 0, Y 10}\r\n"},
        {67, "G3 X0 Y10 I0 J0 F800\r\n"},
        {74, "G3 K=AC(0) J=AC(0) Z0 Y-10 F800\r\n"},
        {75, "G3 I=AC(0) J=AC(0) X0 Y10 F800\r\n"},
        {76, "G3 I-10.0000 J0.0000 X0 Y10 F800\r\n"},
        {87, "G3 I-10000 J+0 X+0 Y+10000 F800\r\n"},
        {101, "M14\r\nG3 I0.0000 J0.0000 X0 Y10 F=P711\r\n"},
        {106, "CCWABS I0 J0 X0 Y10000 VEL 13333\r\n"},
    };
    // The last feed is 1.5, so 0.8 counts as new and must be remembered afterwards. The length is
    // a quarter of 2 * pi * 10, which is 5 * pi or about 15.708.
    for (const auto& c : cases) {
        auto s = State(c.dialect);
        WriteArcBlock(Centre(0, 0, false), At(0, 10), 0.8f, *s);
        EXPECT_EQ(test::BufferedText(*s), c.blocks) << c.dialect;
        EXPECT_EQ(s->LastFeed, 0.8f) << c.dialect;
        EXPECT_NEAR(s->PathUsed, 5.0 * std::numbers::pi, 1e-4) << c.dialect;
        EXPECT_EQ(float(s->LastPosition.X), 0.0f) << c.dialect;
        EXPECT_EQ(float(s->LastPosition.Y), 10.0f) << c.dialect;
    }
}

TEST_F(ArcBlocksTest, Dialect42CounterClockwiseWithTheFeedUnchanged) {
    auto s = State(42);
    // Equal to the feed passed below, so no F word is due.
    s->LastFeed = 0.8f;
    WriteArcBlock(Centre(0, 0, false), At(0, 10), 0.8f, *s);
    EXPECT_EQ(test::BufferedText(*s), "G3 I0 J0 X0.0 Y10.0\r\n");
    EXPECT_NEAR(s->PathUsed, 15.708, 0.0005);
}

// With ArcForm 1 the centre is written as absolute coordinates, I0 J0, where the relative form
// would give I-10. Clockwise from (10, 0) to (0, -10) is again a quarter turn, so the length stays
// 5 * pi.
TEST_F(ArcBlocksTest, AbsoluteCentreWithArcForm1) {
    block_.ArcForm = 1;
    for (int dialect : {0, 41, 58, 107}) {
        auto s = State(dialect);
        s->LastFeed = 0.8f;
        WriteArcBlock(Centre(0, 0, true), At(0, -10), 0.8f, *s);
        EXPECT_EQ(test::BufferedText(*s), "G2 I0.0000 J0.0000 X0 Y-10\r\n") << dialect;
        EXPECT_NEAR(s->PathUsed, 5.0 * std::numbers::pi, 1e-4) << dialect;
    }
}

// Start and end coincide at (10, 0), which must count as a whole turn of 20 * pi and not as a
// sweep of zero. Dialect 0 drops the unchanged end words, while 6, 12 and 22 repeat them. Dialect
// 22 also keeps a bare F when the feed is unchanged.
TEST_F(ArcBlocksTest, AFullCircleCountsItsWholeLengthAndWritesTheEndOnlyWhereAlways) {
    const struct {
        int dialect;
        const char* blocks;
    } cases[] = {
        {0, "G2 I-10.0000 J0.0000\r\n"},
        {6, "G2 I0.0000 J0.0000 X10 Y0\r\n"},
        {12, "N1 G2 I0.0000 J0.0000 X10 Y0\r\n"},
        {22, "CC X0 Y0\r\nC X10 Y0 DR- R F M\r\n"},
    };
    for (const auto& c : cases) {
        for (bool clockwise : {true, false}) {
            auto s = State(c.dialect);
            s->LastFeed = 0.8f;
            WriteArcBlock(Centre(0, 0, clockwise), At(10, 0), 0.8f, *s);
            // The expected texts hold only the clockwise words, so the other direction is checked
            // for length alone.
            if (clockwise) {
                EXPECT_EQ(test::BufferedText(*s), c.blocks) << c.dialect;
            }
            EXPECT_NEAR(s->PathUsed, 20.0 * std::numbers::pi, 1e-4) << c.dialect << clockwise;
        }
    }
}

TEST_F(ArcBlocksTest, ClockwiseSweepsRunTheOtherWayRound) {
    // From (10, 0) clockwise to (0, 10): three quarters of the circle.
    auto s = State(0);
    EXPECT_NEAR(ArcLength(true, Centre(0, 0, true), At(0, 10), *s), 15.0 * std::numbers::pi, 1e-4);
    EXPECT_NEAR(ArcLength(false, Centre(0, 0, false), At(0, 10), *s), 5.0 * std::numbers::pi, 1e-4);
    float x = 0.0f, y = 0.0f;
    // The clockwise sweep of 270° has its middle at 135° past the start, which is the angle -135°
    // and the point (-7.071, -7.071). Taking the short way round would give two positive
    // coordinates.
    ArcMidpoint(true, Centre(0, 0, true), At(0, 10), *s, x, y);
    EXPECT_NEAR(x, -7.0711f, 1e-3f);
    EXPECT_NEAR(y, -7.0711f, 1e-3f);
}

TEST_F(ArcBlocksTest, Dialect80WritesTheCentreInInches) {
    auto s = State(80);
    s->LastFeed = 0.8f;
    // Start and end share Y 12.7, so the block has no Y word. The centre is absolute: 25.4 / 25.4
    // = 1 and 12.7 / 25.4 = 0.5, where a relative J would be 0. The end is 50.8 / 25.4 = 2.
    s->LastPosition = At(0, 12.7f, 2);
    WriteArcBlock(Centre(25.4f, 12.7f, true), At(50.8f, 12.7f), 0.8f, *s);
    EXPECT_EQ(test::BufferedText(*s), "G2 I1.0000 J0.5000 X2\r\n");
}

TEST_F(ArcBlocksTest, EndWordsAreRoundedToTheDialectsStep) {
    // 0.0001 mm for dialect 0: a change of 0.0004 is a change; 0.001 mm for dialect 1.
    for (int dialect : {0, 1}) {
        auto s = State(dialect);
        s->LastPosition = At(10, 0, 2);
        s->LastFeed = 0.8f;
        WriteArcBlock(Centre(0, 0, true), At(10.0004f, 0), 0.8f, *s);
        const std::string text = test::BufferedText(*s);
        // In dialect 1 the end rounds to 10.000, equals the start and loses its X word. The
        // leading space in the search makes it match a separate word.
        EXPECT_EQ(text.find(" X") != std::string::npos, dialect == 0) << text;
    }
}

TEST_F(ArcBlocksTest, Dialect31StartsItsSpindleOnceAndDialect101WritesM14Once) {
    auto s = State(31);
    s->LastFeed = 0.8f;
    WriteArcBlock(Centre(0, 0, false), At(0, 10), 0.8f, *s);
    // This arc starts at (0, 10), where the first one left LastPosition. SCI must not appear
    // again, since the state remembers that it was written.
    WriteArcBlock(Centre(0, 0, false), At(-10, 0), 0.8f, *s);
    EXPECT_EQ(test::BufferedText(*s), "SCI\r\nCIL X0.00 0.00 Y10.00 0.00 Z2.00\r\nCIL X-10.00 0.00 Y0.00 0.00 Z2.00\r\n");

    auto t = State(101);
    // With 0 here the first arc has to write M14, and the second must leave it out.
    t->M15State = 0;
    t->LastFeed = 0.8f;
    WriteArcBlock(Centre(0, 0, false), At(0, 10), 0.8f, *t);
    WriteArcBlock(Centre(0, 0, false), At(-10, 0), 0.8f, *t);
    EXPECT_EQ(test::BufferedText(*t), "M14\r\nG3 I0.0000 J0.0000 X0 Y10\r\nG3 I0.0000 J0.0000 X-10 Y0\r\n");
}

}  // namespace
}  // namespace zevo
