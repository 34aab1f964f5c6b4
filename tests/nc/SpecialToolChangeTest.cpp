// The tool changes of the conversational, transformation, absolute-move, turret and macro
// controllers: the two-tool path of every dialect of the family against its checked-in
// transcript (tests/fixtures/nc/changes), and the rules of single dialects.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "nc/NcPositioning.h"
#include "nc/NcTestSupport.h"
#include "nc/SpecialToolChange.h"
#include "nc/ToolChange.h"
#include "nc/ToolChangeScript.h"

namespace zevo {
namespace {

// Every number here needs its transcript under tests/fixtures/nc/changes, named with the dialect
// padded to three digits: 9 reads dialect-009.txt. It must also map to WriteSpecialToolChange, or
// the test below fails even if the text matches.
constexpr int kSpecialDialects[] = {9, 22, 32, 40, 47, 54, 68, 69, 70, 71, 73, 74, 75, 93, 99, 102, 103, 105, 106};

using SpecialToolChangeTest = test::ToolChangeScriptTest;

TEST_F(SpecialToolChangeTest, TwoToolPathOfEveryDialectAgainstItsTranscript) {
    for (int dialect : kSpecialDialects) {
        EXPECT_EQ(ToolChangeSequenceOf(dialect), &WriteSpecialToolChange) << dialect;
        char name[32];
        std::snprintf(name, sizeof name, "changes/dialect-%03d.txt", dialect);
        test::ExpectMatchesFile(test::Transcript(Run(dialect, test::TwoToolPath())), name);
        // Run moves the state into last_ before it returns, so state_ stays valid here until the
        // next Run replaces it. The path starts with tool 1 in the spindle, so 2 shows that the
        // second tool header led to a completed change.
        EXPECT_EQ(state_->CurrentToolNumber, 2) << dialect;
    }
}

// ---- Single changes: tool 3 at 12000 rpm to tool 4 at 18000 rpm, no block numbers, safe
// height 10, the approach target at (50, 60) and 3 above the work.

class SpecialChangeTest : public test::ProgramFolderTest {
protected:
    // A test that needs other settings edits block_ before it calls State, because State builds
    // the generator state from block_.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        block_ = test::FactoryNcParamBlock();
        block_.NumberingMode = 0;
        block_.SafeZ = 10.0f;
        block_.CoolantOn = 1;
    }
    // The loaded tool 3 and the requested tool 4 differ, so the first WriteToolChange has a change
    // to write. Z counts positive downwards in these records: -3 is 3 above the work, and the last
    // position at -5 lies below the safe height of 10, so a lift is due.
    std::unique_ptr<TNcGeneratorState> State(int dialect) {
        auto s = test::MakeNcState(dialect, block_);
        s->CurrentToolNumber = 3;
        s->CurrentSpeed = 12000.0f;
        Request(*s, 4);
        s->ApproachTarget = TVectorRecord{op::ContourStart, 50, 60, -3};
        s->LastPosition = TVectorRecord{op::Point, 20, 30, -5};
        return s;
    }
    // Only the next tool and speed are set; taking them over as the current ones is left to
    // WriteToolChange. That is why a test can call this again on the same state to ask for a
    // further change.
    static void Request(TNcGeneratorState& s, int32_t tool) {
        s.NextToolNumber = tool;
        s.NextSpeed = 18000.0f;
    }
    TNcParamBlock block_{};
};

// Code 1 puts the block L M6 between the tool call and the XY move, code 3 leaves it out, and the
// other blocks are the same in both cases.
TEST_F(SpecialChangeTest, Dialect73WritesTheCodeBlockOnlyWithACodeAndClearsThePendingCoolant) {
    const struct {
        uint8_t code;
        const char* blocks;
    } cases[] = {
        {1, "L Z10 F MAX\r\nTOOL CALL 4 W S18000\r\nL M6\r\nL X50 Y60 M13\r\nL X1 F MAX M03\r\n"},
        {3, "L Z10 F MAX\r\nTOOL CALL 4 W S18000\r\nL X50 Y60 M13\r\nL X1 F MAX M03\r\n"},
    };
    for (const auto& c : cases) {
        block_.DialectRecords[73].ToolChangeCode = c.code;
        auto s = State(73);
        // Set by hand so that the 0 checked below can only come from the change itself.
        s->CoolantPending = 1;
        WriteToolChange(" X1", *s);
        EXPECT_EQ(test::Visible(test::BufferedText(*s)), test::Visible(c.blocks)) << int(c.code);
        EXPECT_EQ(s->CoolantPending, 0);
    }
}

// Two changes of one pass: only the second releases the tool of the first.
TEST_F(SpecialChangeTest, DrivenToolsAreReleasedFromTheSecondChangeOn) {
    // Dialect 102 writes half of this diameter, 40 / 2, as G107 C20 and ends the mode with G107 C0
    // on release. Dialect 103 switches with G112 and G113, which carry no radius.
    block_.CylinderDiameter = 40.0f;
    const struct {
        int dialect;
        const char* first;
        const char* release;
    } cases[] = {
        {102, "T0404\r\nG98\r\nS18000 M23 M7\r\nM60\r\nG107 C20\r\nG01 X1 F12000\r\n",
         "G01 X50 F12000\r\nM61\r\nM9\r\nG107 C0\r\nG01 X250 T00 F12000\r\nG01 Z150\r\nM25\r\n"},
        {103, "T0404\r\nG98\r\nS18000 M23 M7\r\nM60\r\nG112\r\nG01 X1 F12000\r\n",
         "G01 Z10 F12000\r\nG113\r\nM61\r\nM9\r\nG01 X250 T00 F12000\r\nG01 Z150\r\nM25\r\n"},
    };
    for (const auto& c : cases) {
        auto s = State(c.dialect);
        WriteToolChange(" X1", *s);
        EXPECT_EQ(test::Visible(test::BufferedText(*s)), test::Visible(c.first)) << c.dialect;
        // The first change leaves this flag at 0, and the next change on the same state then opens
        // with the release blocks. Both changes must therefore share one state.
        EXPECT_EQ(s->FirstChangeNoRelease, 0);
        // The buffer keeps growing over both changes, so its fill at this point is the offset at
        // which the text of the second one starts.
        const size_t firstLength = s->BufferFill;
        Request(*s, 5);
        WriteToolChange(" X1", *s);
        const std::string second = test::BufferedText(*s).substr(firstLength);
        // Only the opening of the second change is compared, cut to the length of the expected
        // release. Of what follows, just the call of tool 5, written twice with two digits as
        // T0505, is looked for.
        EXPECT_EQ(test::Visible(second.substr(0, std::string(c.release).size())), test::Visible(c.release))
            << c.dialect;
        EXPECT_NE(second.find("T0505\r\n"), std::string::npos) << second;
        EXPECT_EQ(s->CoolantPending, 0) << c.dialect;
    }
}

// The first lift is left out when the tool stands at the safe height within 0.01.
TEST_F(SpecialChangeTest, AbsoluteMovesLiftOnlyWhenNotAtTheSafeHeight) {
    // Coordinates appear multiplied by 1000, so the safe height 10 becomes Z10000 and the target X
    // 50 becomes X50000. The safe height is -10 in the record: -5 is 5 away and gets the lift,
    // while -10.009 is 0.009 away and gets none.
    const struct {
        int dialect;
        float z;
        const char* blocks;
    } cases[] = {
        {9, -5.0f, "FASTABS Z10000\r\nGETTOOL 4\r\nSPINDLE CW RPM18000 TIME2000\r\nFASTABS X50000 Y60000\r\n"
                   "FASTABS Z3000\r\n"},
        {9, -10.009f, "GETTOOL 4\r\nSPINDLE CW RPM18000 TIME2000\r\nFASTABS X50000 Y60000\r\nFASTABS Z3000\r\n"},
        {106, -10.0f, "COOLANT OFF\r\nGETTOOL 4\r\nSPINDLE CW RPM18000 TIME2000\r\nFASTABS X50000 Y60000\r\n"
                      "FASTABS Z3000\r\nCOOLANT ON\r\n"},
    };
    for (const auto& c : cases) {
        auto s = State(c.dialect);
        s->LastPosition.Z = c.z;
        s->LastFeed = 2.0f;
        // The words passed in do not turn up in the expected blocks: these dialects position from
        // ApproachTarget, and LastPosition ends on that target.
        WriteToolChange(" X1", *s);
        EXPECT_EQ(test::Visible(test::BufferedText(*s)), test::Visible(c.blocks)) << c.dialect << " " << c.z;
        EXPECT_EQ(float(s->LastPosition.X), 50.0f);
        EXPECT_EQ(float(s->LastPosition.Z), -3.0f);
        EXPECT_EQ(s->LastFeed, 0.0f);
        EXPECT_EQ(s->CoolantPending, 1);
    }
}

// TRACYL takes the diameter and TRANS X the radius, so 50 gives X25. Half of 31.125 is 15.5625,
// which comes out with three decimals as 15.562, not 15.563. The line ends on both sides of each
// pattern make the search match a whole block only.
TEST_F(SpecialChangeTest, Dialect74SwitchesTheCylinderOnWithItsDiameter) {
    const struct {
        float diameter;
        const char* tracyl;
        const char* trans;
    } cases[] = {{40.0f, "\r\nTRACYL(40)\r\n", "\r\nTRANS X20\r\n"},
                 {50.0f, "\r\nTRACYL(50)\r\n", "\r\nTRANS X25\r\n"},
                 {31.125f, "\r\nTRACYL(31.125)\r\n", "\r\nTRANS X15.562\r\n"}};
    for (const auto& c : cases) {
        block_.CylinderDiameter = c.diameter;
        auto s = State(74);
        WriteToolChange(" X1", *s);
        const std::string text = test::BufferedText(*s);
        EXPECT_NE(text.find(c.tracyl), std::string::npos) << text;
        EXPECT_NE(text.find(c.trans), std::string::npos) << text;
    }
}

// The parallel axis decides which word the rotary axis A replaces. With 1 the change zeroes X and
// approaches with A50 Y60, with 2 it zeroes Y and approaches with X50 A60, and with 3 it zeroes
// both and keeps X and Y.
TEST_F(SpecialChangeTest, Dialect99ClearsTheRotaryAxisBeforeThePositioning) {
    const struct {
        uint8_t parallel;
        const char* block;
        const char* approach;
    } cases[] = {{1, "L X0 FMAX", "L A50 Y60 FMAX"}, {2, "L Y0 FMAX", "L X50 A60 FMAX"},
                 {3, "L X0 Y0 FMAX", "L X50 Y60 FMAX"}};
    for (const auto& c : cases) {
        auto s = State(99);
        s->RotaryActive = 1;
        s->RotaryParallelAxis = c.parallel;
        WriteToolChange(" X1", *s);
        const std::string text = test::BufferedText(*s);
        const std::string head = "L Z10 FMAX\r\nTOOL CALL 4 Z S18000\r\nM3\r\nM8\r\n";
        // The added 2 is the line end of the zeroing block. This comparison and the next one
        // together cover the whole text, so an extra block anywhere would fail.
        EXPECT_EQ(text.substr(0, head.size() + std::string(c.block).size() + 2), head + c.block + "\r\n") << text;
        const std::string tail = std::string(c.approach) + "\r\nL X1 FMAX\r\n";
        EXPECT_EQ(text.substr(head.size() + std::string(c.block).size() + 2), tail) << text;
    }
}

TEST_F(SpecialChangeTest, Dialect40NumbersItsUseConditionsInTheOrderOfTheChanges) {
    // One state serves all three changes, since the counter that numbers the conditions lives in
    // it. The number follows the change, not the tool: tool 4 gets nutze1.
    auto s = State(40);
    for (int32_t tool : {4, 5, 6}) {
        Request(*s, tool);
        WriteToolChange(" X1", *s);
    }
    const std::string text = test::BufferedText(*s);
    size_t at = 0;
    for (const char* condition : {"if $nutze1==1\r\nTT=4", "if $nutze2==1\r\nTT=5", "if $nutze3==1\r\nTT=6"}) {
        // Each search starts at the previous hit, so the conditions must appear in this order.
        // ASSERT leaves the test on a miss, because npos is no usable start for the next search.
        at = text.find(condition, at);
        ASSERT_NE(at, std::string::npos) << condition << "\n" << text;
    }
    EXPECT_EQ(s->UseCounter, 3);
}

// The changes that do not end over the position, and 74, which ends at X and Y 0 of the
// transformation: the next move writes both words of the new contour.
TEST_F(SpecialChangeTest, ChangesThatDoNotEndOverThePositionForgetTheLastXAndY) {
    const struct {
        int dialect;
        uint8_t rotary;
    } cases[] = {{93, 0}, {32, 0}, {32, 1}, {74, 0}};
    for (const auto& c : cases) {
        auto s = State(c.dialect);
        s->Dialect32Rotary = c.rotary;
        // State put the last position at 20, 30, so kNoPosition in X and Y afterwards must come
        // from these two calls.
        const NcText p = WritePositioningBlock(s->ApproachTarget, *s);
        WriteToolChange(p, *s);
        EXPECT_EQ(float(s->LastPosition.X), kNoPosition) << c.dialect << " " << int(c.rotary);
        EXPECT_EQ(float(s->LastPosition.Y), kNoPosition) << c.dialect << " " << int(c.rotary);
        EXPECT_EQ(s->CurrentToolNumber, 4);
    }
}

// With the rotary axis the safe height is written as an X word and the diameter -30 as U-30.;
// without it the height is a Z word, the diameter does not appear, and G13.1 and G12.1 enclose the
// turret change. Neither form writes the positioning words passed in.
TEST_F(SpecialChangeTest, Dialect32TurretWithAndWithoutTheRotaryAxis) {
    block_.CylinderDiameter = -30.0f;
    const struct {
        uint8_t rotary;
        const char* blocks;
    } cases[] = {
        {0, "G0 Z10.\r\nM212\r\nG13.1\r\nG28 U0.\r\nG28 W0.\r\nT0400.1 S18000 M203\r\nG0 Z10.\r\nG50 H0.\r\nG0 C0.\r\n"
            "G12.1\r\nM211\r\n"},
        {1, "G0 X10.\r\nM212\r\nG50 W0. H0. U0.\r\nG0 C0.\r\nG28 U0.\r\nG28 W0.\r\nT0400.1 S18000 M203\r\n"
            "G50 W0. H0. U-30.\r\nG0 C0.\r\nG0 X10.\r\n"},
    };
    for (const auto& c : cases) {
        auto s = State(32);
        s->Dialect32Rotary = c.rotary;
        s->CoolantPending = 0;
        WriteToolChange(" X1", *s);
        EXPECT_EQ(test::Visible(test::BufferedText(*s)), test::Visible(c.blocks)) << int(c.rotary);
        EXPECT_EQ(s->CoolantPending, 1);
    }
}

}  // namespace
}  // namespace zevo
