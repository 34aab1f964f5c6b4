/*
 * Turns a dialect number and the settings block into the working record that a pass reads and
 * writes. SetUpNcGeneratorState stores the dialect and its own copy of the block first, because
 * the steps after it read both. Those steps may alter the copy (cylinder diameter, numbering
 * mode), while the caller's block stays as it was. The order matters once more at the end:
 * ApplyTurretVariant needs the RotaryActive that ApplyRotaryConstants has set.
 */
#include "nc/NcGeneratorState.h"

#include <cmath>
#include <numbers>

namespace zevo {

namespace {

// 180/pi in the 32-bit float the factors are computed in.
constexpr float kDegreesPerRadian = static_cast<float>(180.0 / std::numbers::pi);

// The record is built at the first call and kept for the life of the program, so the returned
// reference stays valid.
const TNcDialectRecord& FallbackDialectRecord() {
    static const TNcDialectRecord record = FactoryDialectRecord(0);
    return record;
}

}  // namespace

// For a dialect in the table the reference points into the state's own copy: it shows later
// changes to that copy and must not outlive the state.
const TNcDialectRecord& DialectRecordOf(const TNcGeneratorState& state, int dialect) {
    if (!IsNcDialect(dialect)) return FallbackDialectRecord();
    return state.ParamBlock.DialectRecords[dialect];
}

const TNcDialectRecord& DialectRecordOf(const TNcGeneratorState& state) {
    return DialectRecordOf(state, state.Dialect);
}

void ApplyRotaryConstants(TNcGeneratorState& state) {
    // The fields of the packed block are read and written by value.
    const float d = state.ParamBlock.CylinderDiameter;
    // A diameter that is not a number counts as none: no factor is made of it.
    if (!(std::fabs(d) > 0.001f)) {
        // This early return also skips the |d| step of dialects 102 and 103, so the copy keeps its
        // tiny or unusable diameter.
        state.RotaryFactor = 1.0f;
        state.RotaryActive = 0;
        state.RotaryWordsOn = 0;
        return;
    }
    // A negative d passes the test above. Where the case keeps d's sign the factor turns negative,
    // which reverses the rotary direction. Example for the default case: d = 100 gives 57.2958 /
    // 100 * 2 = 1.146 degrees per mm, d = -100 gives -1.146.
    switch (state.Dialect) {
    case 9:
    case 106:
        state.RotaryFactor = kDegreesPerRadian / d * 2.0f * state.ParamBlock.RotaryScale;
        state.RotaryActive = 1;
        break;
    case 102:
        // Computed from the signed d before the copy loses its sign: d = -100 gives +1.146 and
        // leaves 100 in the copy.
        state.RotaryFactor = -kDegreesPerRadian / d * 2.0f;
        state.RotaryActive = 0;
        state.ParamBlock.CylinderDiameter = std::fabs(d);
        break;
    case 103:
        state.RotaryFactor = 1.0f;
        state.RotaryActive = 0;
        state.ParamBlock.CylinderDiameter = std::fabs(d);
        break;
    default:
        state.RotaryFactor = kDegreesPerRadian / d * 2.0f;
        state.RotaryActive = 1;
        break;
    }
    // Must stand before the dialect 74 line; the other way round that dialect would lose its
    // rotary words too.
    state.RotaryWordsOn = state.RotaryActive;
    if (state.Dialect == 74) state.RotaryActive = 0;
}

int32_t MaxBlockNumberOf(int dialect) {
    switch (dialect) {
    case 1: return 65535;
    case 9: case 106: return 999999;
    // The largest limit still fits int32_t with room for counting one past it.
    case 30: case 37: case 40: case 83: return 999999999;
    case 67: return 8999;
    case 87: return 9999;
    default: return 99999;
    }
}

void SetMaxBlockNumber(TNcGeneratorState& state) { state.MaxBlockNumber = MaxBlockNumberOf(state.Dialect); }

int32_t FirstBlockNumberOf(int dialect) {
    switch (dialect) {
    case 22: case 47: case 69: case 70: case 71: case 73: case 93: case 105: return 0;
    default: return 1;
    }
}

// Modes other than 0 pass unchanged for dialects 11, 12 and 14.
void ApplyNumberingRules(TNcGeneratorState& state) {
    if (state.Dialect == 44) state.ParamBlock.NumberingMode = 0;
    if ((state.Dialect == 11 || state.Dialect == 12 || state.Dialect == 14) && state.ParamBlock.NumberingMode == 0)
        state.ParamBlock.NumberingMode = 1;
}

void ApplyDialectValues(TNcGeneratorState& state) {
    state.Dialect5ZOffset = state.Dialect == 5 ? state.ParamBlock.Dialect5Value : 0.0f;
    state.CompensationSide = DialectRecordOf(state).RadiusCompensation;
}

void ApplyRotaryLetters(TNcGeneratorState& state) {
    const TNcDialectRecord& record = DialectRecordOf(state);
    state.RotaryLetter = record.AxisLetter;
    state.RotaryParallelAxis = record.AxisParallel;
    // Only B and C take a factor from the record; A is fixed at 1 here.
    state.RotaryFactorA = 1.0f;
    state.RotaryFactorB = record.FactorB;
    state.RotaryFactorC = record.FactorC;
}

void ApplyTurretVariant(TNcGeneratorState& state) {
    state.TurretOptions = static_cast<uint8_t>(state.ParamBlock.TurretOptions & 0xFF);
    state.Dialect32Rotary = state.Dialect == 32 && state.RotaryActive ? 1 : 0;
    // Example: 21 (17 plus 4 for the offset) becomes 37 with Dialect32Rotary, since 5 is kept and
    // 2 goes into bits 4-5; without it 21 stays 21. A value with both bits clear, such as 2, is
    // left alone.
    if ((state.TurretOptions & 0x30) != 0) {
        const uint8_t variant = state.Dialect32Rotary ? 2 : 1;
        state.TurretOptions = static_cast<uint8_t>((state.TurretOptions & 0x0F) | (variant << 4));
    }
}

// Needs state.Dialect, for the first block number. CutDepth, ZOffset and ApproachSafeZ are not
// touched; the main loop sets them at a tool-feed record.
void SetNcStartValues(TNcGeneratorState& state) {
    state.BufferFill = 0;
    state.BytesWritten = 0;
    state.WriteError = 0;
    state.Stopped = 0;
    state.ToolCount = 0;

    state.BlockCounter = FirstBlockNumberOf(state.Dialect);
    state.NumberAfterToolChange = 1;
    state.NumberAfterToolCall = 0;

    state.LastRotaryAngles = TVectorRecord{};
    state.RotaryTarget = TVectorRecord{};
    state.RotaryAtStart = TVectorRecord{};
    state.CentringYOffset = 0.0f;
    state.CAxisWarning = 0;

    // X and Y far outside ordinary coordinates keep the main loop's same-position test from
    // dropping the first move.
    const TVectorRecord none{0, kNoPosition, kNoPosition, 0.0f};
    state.LastPosition = none;
    state.ApproachTarget = none;
    state.FirstMove = none;

    state.CurrentToolNumber = 0;
    state.NextToolNumber = 0;
    // The main loop sets this to -1 and counts up at each tool-speed record, so the first tool
    // gets entry 0.
    state.ToolIndex = 0;
    state.ToolName = "";
    state.CurrentSpeed = 1000.0f;
    state.NextSpeed = 1000.0f;
    state.FeedXY = 1.0f;
    state.PlungeFeed = 1.0f;
    state.LastFeed = 0.0f;
    state.PlungeMove = 0;
    // The same value the main loop uses for a tool without a stated life.
    state.ToolLife = 1e9;
    state.PathUsed = 0.0;
    state.ToolLifeNoteShown = 0;
    state.ZCorrection = 0.0f;

    state.After3DPoints = 0;
    state.CompensationActive = 0;
    state.Dialect12Answer = 0;
    state.Dialect12Compensation = 0;
    state.CobalmScaleAnswer = 0;
    state.HeadDown = 0;
    state.SpindleStateFlag = 0;
    state.M15State = 255;

    state.CoolantState = 255;
    state.CoolantPending = 1;
    state.FirstChangeNoCode = 1;
    state.FirstChangeNoRelease = 1;
    state.G27Pending = 1;
    state.ToolNameWarningShown = 0;
    state.SpindleWarningShown = 0;
    state.UseCounter = 0;
    state.CurrentDrillHead = 0;
}

bool SetUpNcGeneratorState(TNcGeneratorState& state, int dialect, uint8_t unattended,
                           const std::string& pathFileName, const std::string& ncFileName,
                           const std::string& programName, const TNcParamBlock& paramBlock) {
    if (!IsNcDialect(dialect)) return false;
    state.Dialect = static_cast<uint8_t>(dialect);
    state.Unattended = unattended;
    state.PathFileName = CutTo255(pathFileName);
    // Kept apart because PathFileName may later be pointed at a preprocessed file.
    state.InputPathFileName = state.PathFileName;
    state.NcFileName = CutTo255(ncFileName);
    state.ProgramName = CutTo255(programName);
    state.ParamBlock = paramBlock;

    ApplyRotaryConstants(state);
    SetNcStartValues(state);
    ApplyDialectValues(state);
    ApplyNumberingRules(state);
    SetMaxBlockNumber(state);
    ApplyRotaryLetters(state);
    ApplyTurretVariant(state);
    // Valid indices are 0 to kNcToolListSize - 1; a list from an earlier set-up is freed here.
    state.ToolList = std::make_unique<TToolRecord[]>(kNcToolListSize);
    state.ToolCount = 0;
    state.ToolIndex = 0;
    return true;
}

}  // namespace zevo
