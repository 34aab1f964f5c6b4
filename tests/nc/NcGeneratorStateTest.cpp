/*
 * Checks the state a generator pass starts from, as SetUpNcGeneratorState builds it out of a
 * dialect number and a parameter block. The tests change the fixture's block_, build a state from
 * it, mostly through test::MakeNcState, and compare its fields. Dialect rules act on the state's
 * own ParamBlock copy, so a value there may differ from the one in block_. Changes to block_ last
 * until the end of a test, so the order of states within one test matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "nc/NcGeneratorState.h"
#include "nc/NcTestSupport.h"

namespace zevo {
namespace {

class NcGeneratorStateTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        block_ = test::FactoryNcParamBlock();
    }
    TNcParamBlock block_{};
};

TEST_F(NcGeneratorStateTest, DialectOutsideTheTableIsRefusedBeforeAnythingChanges) {
    // 113 is the first number past the table. 256 would become the valid dialect 0 if it were cut
    // to a byte, so the range has to be checked on the full int.
    for (int dialect : {113, 114, 255, 256, -1}) {
        TNcGeneratorState state;
        // A value set beforehand shows that a refused call leaves the state as it was, instead of
        // resetting it and then failing.
        state.Dialect = 7;
        EXPECT_FALSE(SetUpNcGeneratorState(state, dialect, 0, "P", "N", "X", block_)) << dialect;
        EXPECT_EQ(state.Dialect, 7);
        EXPECT_EQ(state.ToolList, nullptr);
        EXPECT_EQ(state.PathFileName, "");
    }
    TNcGeneratorState state;
    EXPECT_TRUE(SetUpNcGeneratorState(state, 112, 0, "P", "N", "X", block_));
    EXPECT_EQ(state.Dialect, 112);
}

TEST_F(NcGeneratorStateTest, StartValuesOfAPass) {
    // Without a cylinder there is no rotary axis, which is why the rotary factors at the end are
    // expected to be 1.
    block_.CylinderDiameter = 0.0f;
    auto state = test::MakeNcState(0, block_);
    const TNcGeneratorState& s = *state;
    EXPECT_EQ(s.PathFileName, "PATH.TMP");
    EXPECT_EQ(s.InputPathFileName, "PATH.TMP");
    EXPECT_EQ(s.NcFileName, "OUT.NC");
    EXPECT_EQ(s.ProgramName, "OUT");
    // Setting up only takes over the file names; the NC file is not opened yet.
    EXPECT_FALSE(s.NcFile.IsOpen());
    EXPECT_EQ(s.BufferFill, 0);
    EXPECT_EQ(s.WriteError, 0);
    ASSERT_NE(s.ToolList, nullptr);
    EXPECT_EQ(s.ToolCount, 0);
    EXPECT_EQ(s.BlockCounter, 1);
    EXPECT_EQ(s.MaxBlockNumber, 99999);
    EXPECT_EQ(s.NumberAfterToolChange, 1);
    EXPECT_EQ(s.NumberAfterToolCall, 0);
    EXPECT_EQ(s.LastPosition.Op, 0);
    EXPECT_EQ(float(s.LastPosition.X), -9999.999f);
    EXPECT_EQ(float(s.LastPosition.Y), -9999.999f);
    EXPECT_EQ(float(s.LastPosition.Z), 0.0f);
    EXPECT_EQ(float(s.ApproachTarget.X), -9999.999f);
    EXPECT_EQ(float(s.FirstMove.Y), -9999.999f);
    EXPECT_EQ(s.CurrentSpeed, 1000.0f);
    EXPECT_EQ(s.NextSpeed, 1000.0f);
    EXPECT_EQ(s.FeedXY, 1.0f);
    EXPECT_EQ(s.PlungeFeed, 1.0f);
    EXPECT_EQ(s.ToolLife, 1e9);
    // 255 is neither 0 nor 1, so this state and M15State below start out as neither off nor on.
    EXPECT_EQ(s.CoolantState, 255);
    EXPECT_EQ(s.CoolantPending, 1);
    EXPECT_EQ(s.FirstChangeNoCode, 1);
    EXPECT_EQ(s.FirstChangeNoRelease, 1);
    EXPECT_EQ(s.G27Pending, 1);
    EXPECT_EQ(s.M15State, 255);
    EXPECT_EQ(s.RotaryActive, 0);
    EXPECT_EQ(s.RotaryFactor, 1.0f);
    EXPECT_EQ(s.RotaryFactorA, 1.0f);
}

TEST_F(NcGeneratorStateTest, BlockCounterStartAndLimitByDialect) {
    for (int d = 0; d < kNcDialectCount; ++d) {
        auto state = test::MakeNcState(d, block_);
        // These eight dialects count from 0, the others from 1. The loop covers the whole table,
        // so a dialect added with another start or limit needs its entry here.
        const bool plainLanguage = d == 22 || d == 47 || d == 69 || d == 70 || d == 71 || d == 73 || d == 93 || d == 105;
        EXPECT_EQ(state->BlockCounter, plainLanguage ? 0 : 1) << d;
        int32_t limit = 99999;
        if (d == 1) limit = 65535;
        if (d == 9 || d == 106) limit = 999999;
        if (d == 30 || d == 37 || d == 40 || d == 83) limit = 999999999;
        if (d == 67) limit = 8999;
        if (d == 87) limit = 9999;
        EXPECT_EQ(state->MaxBlockNumber, limit) << d;
    }
}

TEST_F(NcGeneratorStateTest, CylinderDiameterOfAThousandthIsNoRotaryAxis) {
    // The limit itself still counts as no cylinder; 0.0011 is just above it and switches the axis
    // on.
    block_.CylinderDiameter = 0.001f;
    auto none = test::MakeNcState(0, block_);
    EXPECT_EQ(none->RotaryActive, 0);
    EXPECT_EQ(none->RotaryWordsOn, 0);
    EXPECT_EQ(none->RotaryFactor, 1.0f);

    block_.CylinderDiameter = 0.0011f;
    auto wrapped = test::MakeNcState(0, block_);
    EXPECT_EQ(wrapped->RotaryActive, 1);
    EXPECT_EQ(wrapped->RotaryWordsOn, 1);
    // Degrees per unit of length on the circumference: 360 / (pi * 0.0011) is about 104,174. The
    // block holds the diameter as a float and the expectation starts from a double, so the
    // comparison allows a few rounding steps.
    EXPECT_FLOAT_EQ(wrapped->RotaryFactor, static_cast<float>(360.0 / (std::numbers::pi * 0.0011)));

    // Comparisons with NaN are false, so a damaged diameter has to end on the side without a
    // rotary axis and must not reach the division.
    block_.CylinderDiameter = std::nanf("");
    auto damaged = test::MakeNcState(0, block_);
    EXPECT_EQ(damaged->RotaryActive, 0);
    EXPECT_EQ(damaged->RotaryFactor, 1.0f);
}

TEST_F(NcGeneratorStateTest, RotaryConstantsOfTheSpecialDialects) {
    const float d = 50.0f;
    // About 2.2918 for a diameter of 50; dialects 9 and 106 double it to about 4.5837 through
    // RotaryScale. The scale stays set for the dialects further down, whose expected factors do
    // not contain it.
    const float factor = static_cast<float>(360.0 / (std::numbers::pi * 50.0));
    block_.CylinderDiameter = d;
    block_.RotaryScale = 2.0f;
    for (int dialect : {9, 106}) {
        auto s = test::MakeNcState(dialect, block_);
        EXPECT_EQ(s->RotaryActive, 1);
        EXPECT_FLOAT_EQ(s->RotaryFactor, 2.0f * factor) << dialect;
    }
    // 102: the amount of the diameter is kept, the factor is negative and nothing is wrapped.
    auto s102 = test::MakeNcState(102, block_);
    EXPECT_EQ(s102->RotaryActive, 0);
    EXPECT_EQ(s102->RotaryWordsOn, 0);
    EXPECT_FLOAT_EQ(s102->RotaryFactor, -factor);
    EXPECT_EQ(float(s102->ParamBlock.CylinderDiameter), d);
    // The factor takes the opposite sign of the diameter: 50 gives about -2.29 and -50 gives about
    // +2.29, while the copy holds 50 both times.
    block_.CylinderDiameter = -d;
    s102 = test::MakeNcState(102, block_);
    EXPECT_FLOAT_EQ(s102->RotaryFactor, factor);
    EXPECT_EQ(float(s102->ParamBlock.CylinderDiameter), d);
    // block_ still holds -50 here: dialect 103 also keeps only the amount, but its factor stays 1.
    auto s103 = test::MakeNcState(103, block_);
    EXPECT_EQ(s103->RotaryActive, 0);
    EXPECT_EQ(s103->RotaryFactor, 1.0f);
    EXPECT_EQ(float(s103->ParamBlock.CylinderDiameter), d);
    // 74: rotary words without wrapping the path.
    block_.CylinderDiameter = d;
    auto s74 = test::MakeNcState(74, block_);
    EXPECT_EQ(s74->RotaryActive, 0);
    EXPECT_EQ(s74->RotaryWordsOn, 1);
    EXPECT_FLOAT_EQ(s74->RotaryFactor, factor);
}

TEST_F(NcGeneratorStateTest, NumberingModeRulesInTheCopy) {
    // Dialect 44 turns numbering off whatever is stored. 11, 12 and 14 replace only a stored 0 by
    // 1 and leave the 2 alone; 13 lies between them and keeps its 0, so the rule is no range.
    const struct {
        int dialect;
        int16_t stored;
        int16_t used;
    } cases[] = {{44, 1, 0}, {44, 4, 0}, {11, 0, 1}, {12, 0, 1}, {14, 0, 1}, {11, 2, 2}, {0, 0, 0}, {13, 0, 0}};
    for (const auto& c : cases) {
        block_.NumberingMode = c.stored;
        auto s = test::MakeNcState(c.dialect, block_);
        EXPECT_EQ(int(s->ParamBlock.NumberingMode), int(c.used)) << c.dialect << " " << c.stored;
    }
}

TEST_F(NcGeneratorStateTest, DialectValuesComeFromThePassDialectsRecord) {
    block_.Dialect5Value = 1.5f;
    // A reference into block_, so the changes reach the state built below. The values differ from
    // one another, so that two swapped fields would be noticed.
    TNcDialectRecord& r = block_.DialectRecords[81];
    r.RadiusCompensation = 3;
    r.AxisLetter = 2;
    r.AxisParallel = 1;
    r.FactorB = -1.0f;
    r.FactorC = 0.5f;
    auto s81 = test::MakeNcState(81, block_);
    // Dialect5Value is 1.5, but only a pass of dialect 5 takes it over; here the offset stays 0.
    EXPECT_EQ(s81->Dialect5ZOffset, 0.0f);
    EXPECT_EQ(s81->CompensationSide, 3);
    EXPECT_EQ(s81->RotaryLetter, 2);
    EXPECT_EQ(s81->RotaryParallelAxis, 1);
    EXPECT_EQ(s81->RotaryFactorA, 1.0f);
    EXPECT_EQ(s81->RotaryFactorB, -1.0f);
    EXPECT_EQ(s81->RotaryFactorC, 0.5f);
    auto s5 = test::MakeNcState(5, block_);
    EXPECT_EQ(s5->Dialect5ZOffset, 1.5f);
    // Record 81 was changed and record 5 was not, so this fails if the record is not picked by the
    // dialect of the pass.
    EXPECT_EQ(s5->CompensationSide, block_.DialectRecords[5].RadiusCompensation);
}

TEST_F(NcGeneratorStateTest, TurretVariantFollowsTheRotaryAxis) {
    block_.TurretOptions = 16 + 4 + 1;  // Integr.6, offset = tool, suffix ".0"
    block_.CylinderDiameter = 0.0f;
    auto plain = test::MakeNcState(32, block_);
    EXPECT_EQ(plain->Dialect32Rotary, 0);
    EXPECT_EQ(plain->TurretOptions, 0x15);
    // With a cylinder the bit 16 gives way to 32 and the other bits stay: 0x15 (16 + 4 + 1)
    // becomes 0x25 (32 + 4 + 1).
    block_.CylinderDiameter = 40.0f;
    auto rotary = test::MakeNcState(32, block_);
    EXPECT_EQ(rotary->Dialect32Rotary, 1);
    EXPECT_EQ(rotary->TurretOptions, 0x25);
    block_.TurretOptions = 2;  // Revolver: no suffix, none added
    rotary = test::MakeNcState(32, block_);
    EXPECT_EQ(rotary->TurretOptions, 2);
    // The low byte is 0x35, that is 32 + 16 + 4 + 1, and the result 0x15 has lost the 32 as well.
    // The diameter is still 40, yet dialect 0 does not set Dialect32Rotary.
    block_.TurretOptions = 0x135;  // only the low byte is used
    auto other = test::MakeNcState(0, block_);
    EXPECT_EQ(other->Dialect32Rotary, 0);
    EXPECT_EQ(other->TurretOptions, 0x15);
}

}  // namespace
}  // namespace zevo
