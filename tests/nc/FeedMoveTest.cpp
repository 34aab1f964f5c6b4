// Feed moves and feed blocks: the axis words of a cut and what the block carries along
// (speed, feed, coolant) in the forms of the dialects.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <set>
#include <string>

#include "nc/FeedMove.h"
#include "nc/NcPositioning.h"
#include "nc/NcTestSupport.h"

namespace zevo {
namespace {

TVectorRecord At(float x, float y, float z) { return TVectorRecord{op::Point, x, y, z}; }
// The bits of a coordinate (of a packed record: taken by value), so that -0 and 0 differ.
uint32_t Bits(float value) { return std::bit_cast<uint32_t>(value); }

class FeedMoveTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        block_ = test::FactoryNcParamBlock();
        block_.NumberingMode = 0;
        block_.CoolantOn = 1;
    }
    // A state in the middle of a pass: tool 3 at 12000 rpm, feed 1.5 written, no coolant
    // pending, at (0, 0, 2).
    std::unique_ptr<TNcGeneratorState> State(int dialect) {
        auto s = test::MakeNcState(dialect, block_);
        s->CurrentToolNumber = s->NextToolNumber = 3;
        s->CurrentSpeed = s->NextSpeed = 12000.0f;
        s->LastFeed = 1.5f;
        s->CoolantPending = 0;
        s->G27Pending = 0;
        s->LastPosition = At(0, 0, 2);
        return s;
    }
    TNcParamBlock block_{};
};

TEST_F(FeedMoveTest, AMoveWithoutWordsWritesNothingAndKeepsWhatIsPending) {
    auto s = State(0);
    s->NextSpeed = 18000.0f;
    s->CoolantPending = 1;
    WriteFeedMove(At(0, 0, 2), TVectorRecord{}, 0.8f, *s);
    EXPECT_EQ(test::BufferedText(*s), "");
    EXPECT_EQ(s->CurrentSpeed, 12000.0f);
    EXPECT_EQ(s->LastFeed, 1.5f);
    EXPECT_EQ(s->CoolantPending, 1);
    WriteFeedMove(At(5, 0, 2), TVectorRecord{}, 0.8f, *s);
    EXPECT_EQ(test::BufferedText(*s), "G1 X5 S18000 F800 M8\r\n");
}

// The feed moves of a run written by PlainFeedMoves are byte for byte those of
// WriteFeedMove, and leave the same state, in every dialect where it takes them (those
// with a tail, another end of block, a point or ".0" behind whole numbers among them):
// moves to new and to the same places, values that round to zero from below, a depth
// prepared anew, thousands of lines (through the end of the output buffer). A number
// beyond the common notation is refused with nothing changed.
TEST_F(FeedMoveTest, PlainFeedMovesWriteWhatWriteFeedMoveWrites) {
    block_.NumberingMode = 1;
    std::set<int> taken;
    for (int dialect = 0; dialect < kNcDialectCount; ++dialect) {
        SCOPED_TRACE(dialect);
        auto run = State(dialect);
        auto plain = State(dialect);
        run->GatherWrites = plain->GatherWrites = 1;
        std::mt19937 random(static_cast<unsigned>(dialect));
        std::uniform_real_distribution<float> coordinate(-50.0f, 450.0f);
        PlainFeedMoves moves;
        float depth = 2.0f;
        if (!moves.Prepare(*run, 1.5f, depth)) continue;
        taken.insert(dialect);
        float x = 0.0f, y = 0.0f;
        for (int i = 0; i < 600; ++i) {
            if (i == 300) {
                depth = -0.0004f;
                ASSERT_TRUE(moves.Prepare(*run, 1.5f, depth));
            }
            switch (random() % 5) {
            case 0: break;                                       // the same place
            case 1: x = -0.0003f; break;                         // rounds to zero from below
            case 2: y = coordinate(random); break;
            default: x = coordinate(random); y = coordinate(random); break;
            }
            const float rx = moves.Rounded(x), ry = moves.Rounded(y);
            ASSERT_TRUE(moves.Write(rx, ry, *run)) << i;
            WriteFeedMove(At(rx, ry, depth), TVectorRecord{}, 1.5f, *plain);
            ASSERT_EQ(Bits(run->LastPosition.X), Bits(plain->LastPosition.X)) << i;
            ASSERT_EQ(Bits(run->LastPosition.Y), Bits(plain->LastPosition.Y)) << i;
            ASSERT_EQ(Bits(run->LastPosition.Z), Bits(plain->LastPosition.Z)) << i;
            ASSERT_EQ(run->BlockCounter, plain->BlockCounter) << i;
        }
        const auto Written = [](const TNcGeneratorState& s) {
            return std::string(s.GatheredOutput.begin(), s.GatheredOutput.end()) + test::BufferedText(s);
        };
        EXPECT_GT(Written(*run).size(), static_cast<size_t>(kNcOutputBufferSize));
        EXPECT_EQ(Written(*run), Written(*plain));
        EXPECT_EQ(run->BytesWritten, plain->BytesWritten);

        const std::string before = Written(*run);
        const int32_t counter = run->BlockCounter;
        const TVectorRecord last = run->LastPosition;
        EXPECT_FALSE(moves.Write(2e5f, 1.0f, *run));
        EXPECT_EQ(Written(*run), before);
        EXPECT_EQ(run->BlockCounter, counter);
        EXPECT_EQ(Bits(run->LastPosition.X), Bits(last.X));
        EXPECT_EQ(Bits(run->LastPosition.Y), Bits(last.Y));
    }
    // G1 and G01, " *" and ";" ends of block, the tail of the kept words, "." and ".0".
    for (const int dialect : {0, 1, 4, 22, 24, 42, 68}) EXPECT_TRUE(taken.count(dialect)) << dialect;
}

// The blocks of the dialect families for one cut to X 5 with a new speed, a new feed and
// the coolant pending, and for a second cut to X 6 with nothing changed.
TEST_F(FeedMoveTest, BlockFormsOfTheDialects) {
    const struct {
        int dialect;
        const char* blocks;
    } cases[] = {
        {0, "G1 X5 S18000 F800 M8\r\nG1 X6\r\n"},
        {1, "G01 X5 S18000 F800 M13 *\r\nG01 X6 *\r\n"},
        {2, "S18000\r\nM8\r\nG1 X5 F800\r\nG1 X6\r\n"},
        {9, "SPINDLE CW RPM18000 TIME2000\r\nVEL 13333\r\nCOOLANT ON\r\nMOVEABS X5000 Y0 Z-2000\r\n"
            "MOVEABS X6000 Y0 Z-2000\r\n"},
        {12, "N1 G0 M36\r\nN2 G1 X5 Y0 Z-2 S18000 F800\r\nN3 G1 X6 Y0 Z-2\r\n"},
        {20, "P2000=18000 M03\r\nG1 X5 F800 M8\r\nG1 X6\r\n"},
        {21, "G1 X5 S18000 M3 F800\r\nG1 X6\r\n"},
        {22, "L X5 R F800 M13S18000\r\nL X6 R F M\r\n"},
        {25, "G97 S18000\r\nG01 X5. F13\r\nG01 X6.\r\n"},
        {31, "SCI\r\nSEV VV99 18000\r\nSEO 99\r\nWTT 99\r\nSEO 110\r\nWTT 110\r\nTIM 2500\r\nFED 800\r\n"
             "LIN X5.00 Y0.00 Z2.00\r\nLIN X6.00 Y0.00 Z2.00\r\n"},
        {38, "G1 X5.\r\nG1 X6.\r\n"},
        {44, "LIN {X 5 }\r\nLIN {X 6}\r\n"},
        {59, "G0  E18000 M3\r\nG1 X5 F800 M8\r\nG1 X6\r\n"},
        {69, "L X5 F800 M13S18000\r\nL X6\r\n"},
        {68, "S18000\r\nL X5 F800 M8\r\nL X6\r\n"},
        {99, "S18000\r\nL X5 F800 M8\r\nL X6\r\n"},
        {83, "M3 S18000\r\nG1 X5 F800 M8\r\nG1 X6\r\n"},
        {101, "G1 E=P713\r\nG1 F=P711\r\nM14\r\nG1 X5 M70\r\nG1 X6\r\n"},
        {104, "G1 X5. S18000 F800\r\nG1 X6.\r\n"},
        {106, "COOLANT ON\r\nMOVEABS X5000 Y0 Z-2000  SPINDLE CW RPM18000 TIME2000 VEL 13333\r\n"
              "MOVEABS X6000 Y0 Z-2000\r\n"},
    };
    for (const auto& c : cases) {
        auto s = State(c.dialect);
        s->NextSpeed = 18000.0f;
        s->CoolantPending = 1;
        if (c.dialect == 9 || c.dialect == 106) s->CoolantState = 255;
        WriteFeedMove(At(5, 0, 2), TVectorRecord{}, 0.8f, *s);
        WriteFeedMove(At(6, 0, 2), TVectorRecord{}, 0.8f, *s);
        EXPECT_EQ(test::BufferedText(*s), c.blocks) << c.dialect;
        EXPECT_EQ(s->CurrentSpeed, 18000.0f) << c.dialect;
    }
}

TEST_F(FeedMoveTest, Dialect22WithNothingChangedKeepsItsEmptyWords) {
    auto s = State(22);
    WriteFeedMove(At(5, 0, 2), TVectorRecord{}, 1.5f, *s);
    EXPECT_EQ(test::BufferedText(*s), "L X5 R F M\r\n");
}

TEST_F(FeedMoveTest, Dialect12WritesG27OnceAfterEachToolCall) {
    auto s = State(12);
    s->G27Pending = 1;  // the start of the pass
    WriteFeedMove(At(5, 0, 2), TVectorRecord{}, 0.8f, *s);
    WriteFeedMove(At(6, 0, 2), TVectorRecord{}, 1.0f, *s);
    s->G27Pending = 1;  // a tool call
    WriteFeedMove(At(7, 0, 2), TVectorRecord{}, 1.0f, *s);
    WriteFeedMove(At(8, 0, 2), TVectorRecord{}, 1.2f, *s);
    EXPECT_EQ(test::BufferedText(*s),
              "N1 G1 X5 Y0 Z-2 G27 F800\r\nN2 G1 X6 Y0 Z-2 F1000\r\nN3 G1 X7 Y0 Z-2\r\n"
              "N4 G1 X8 Y0 Z-2 G27 F1200\r\n");
}

TEST_F(FeedMoveTest, Dialect12WritesPendingCoolantBeforeItsFeedBlockOnce) {
    auto s = State(12);
    s->CoolantPending = 1;
    WriteFeedMove(At(5, 0, 2), TVectorRecord{}, 0.8f, *s);
    EXPECT_EQ(test::BufferedText(*s), "N1 G0 M36\r\nN2 G1 X5 Y0 Z-2 F800\r\n");
    EXPECT_EQ(s->CoolantPending, 0);
}

TEST_F(FeedMoveTest, CoolantIsKeptPendingOrDroppedAsTheDialectSays) {
    const struct {
        int dialect;
        uint8_t coolantOn;
        uint8_t pendingAfter;
    } cases[] = {{56, 0, 1}, {56, 1, 0}, {24, 0, 1}, {25, 1, 0}, {104, 1, 0}, {21, 1, 1}, {106, 1, 1}, {0, 0, 0}};
    for (const auto& c : cases) {
        block_.CoolantOn = c.coolantOn;
        auto s = State(c.dialect);
        s->CoolantPending = 1;
        WriteFeedMove(At(5, 0, 2), TVectorRecord{}, 1.5f, *s);
        EXPECT_EQ(s->CoolantPending, c.pendingAfter) << c.dialect << " on " << int(c.coolantOn);
    }
}

TEST_F(FeedMoveTest, Dialect25CallsADrillHeadBeforeItsFirstCut) {
    auto s = State(25);
    s->NextToolNumber = 1003;
    WriteFeedMove(At(5, 0, 2), TVectorRecord{}, 1.5f, *s);
    WriteFeedMove(At(6, 0, 2), TVectorRecord{}, 1.5f, *s);
    EXPECT_EQ(test::BufferedText(*s), "M38\r\nG98 P300 D3\r\nG01 X5.\r\nG01 X6.\r\n");
    EXPECT_EQ(s->CurrentToolNumber, 1003);
}

TEST_F(FeedMoveTest, Dialect101WritesM14OnlyAfterAPositioning) {
    auto s = State(101);
    s->M15State = 0;  // after "M15"
    WriteFeedMove(At(5, 0, 2), TVectorRecord{}, 1.5f, *s);
    WriteFeedMove(At(6, 0, 2), TVectorRecord{}, 1.5f, *s);
    EXPECT_EQ(test::BufferedText(*s), "M14\r\nG1 X5\r\nG1 X6\r\n");
}

TEST_F(FeedMoveTest, Dialect32OnTheRotaryAxisWritesTheIncrementsThatAreNotZero) {
    auto s = State(32);
    s->Dialect32Rotary = 1;
    s->RotaryFactor = 2.0f;
    WriteFeedMove(At(5, 0, 2), TVectorRecord{}, 1.5f, *s);
    WriteFeedMove(At(5, 1.25f, 3), TVectorRecord{}, 1.5f, *s);
    WriteFeedMove(At(5.0002f, 1.25f, 3), TVectorRecord{}, 1.5f, *s);
    EXPECT_EQ(test::BufferedText(*s), "G1 W5.\r\nG1 H-2.5 U-1.\r\n");
    EXPECT_EQ(float(s->LastPosition.X), 5.0f);
    EXPECT_EQ(float(s->LastPosition.Y), 1.25f);
    EXPECT_EQ(float(s->LastPosition.Z), 3.0f);
}

TEST_F(FeedMoveTest, RotaryWordsFollowTheAxisWordsOfDialects39And108) {
    for (int dialect : {39, 108}) {
        auto s = State(dialect);
        const TVectorRecord angles{op::RotaryAngles, 0.5f, 0.0f, 0.0f};
        WriteFeedMove(At(5, 0, 2), angles, 1.5f, *s);
        EXPECT_EQ(test::BufferedText(*s), "G1 X5 A28.648\r\n") << dialect;
    }
}

TEST_F(FeedMoveTest, Dialect100KeepsTheLastDepth) {
    auto s = State(100);
    WriteFeedMove(At(5, 7, 9), TVectorRecord{}, 1.5f, *s);
    EXPECT_EQ(test::BufferedText(*s), "G1 X5 Z7\r\n");
    EXPECT_EQ(float(s->LastPosition.Z), 2.0f);
}

}  // namespace
}  // namespace zevo
