/*
 * Brings the tool from clearance over a contour start and down to cutting depth, and turns the
 * rotary axis between contours. WriteApproachAtDepth is driven by two flags, ApproachPending and
 * After3DPoints, and clears both, so repeated calls within a contour write nothing. It positions
 * on ApproachTarget, which must be filled beforehand, and reuses its Z as the height from which
 * the plunge starts. Z grows downwards in the state: a clearance of 5 is stored as -5 and a cut 2
 * deep as 2. The compensation flag set during the approach is what later makes WriteRetractBlock
 * cancel it.
 */
#include "nc/ContourApproach.h"

#include "nc/FeedMove.h"
#include "nc/NcAxisWords.h"
#include "nc/NcBlockOutput.h"
#include "nc/NcCoolant.h"
#include "nc/NcNumberFormat.h"
#include "nc/NcPositioning.h"
#include "nc/ToolChange.h"
#include "nc/ToolLife.h"

namespace zevo {

namespace {

NcText Num(float value, const TNcGeneratorState& state) { return FormatNcNumber(value, state); }

// Rapids of the approach go through the tool change routine, so the first one also carries a
// change that is due.
void Rapid(const NcText& text, TNcGeneratorState& state) { WriteToolChange(text, state); }

NcText Pos(TNcGeneratorState& state) { return WritePositioningBlock(state.ApproachTarget, state); }

}  // namespace

void LiftBeforeApproach(TNcGeneratorState& state) {
    const float c = state.ApproachSafeZ;
    // Already at clearance: no block is needed. The stored Z has the opposite sign of the height,
    // so most dialects write c where the state gets -c.
    if (-c != state.LastPosition.Z) {
        switch (state.Dialect) {
        case 11:
            Rapid(NcText(" Y") + Num(c, state), state);
            break;
        case 25: case 81:
            Rapid(NcText(" Z") + Num(-c, state), state);
            // The head is raised after the lift, and just once, as the flag is cleared with it.
            if (state.HeadDown) {
                EmitNcBlock("M22", state);
                state.HeadDown = 0;
            }
            break;
        case 31: case 45: case 80:
            Rapid(NcText(" Z") + Num(-c, state), state);
            break;
        case 32:
            Rapid(NcText(state.Dialect32Rotary ? " X" : " Z") + Num(c, state), state);
            break;
        case 38: case 93:
            // No block, yet the height is recorded below as if lifted, so later depth comparisons
            // work the same way.
            break;
        case 39: case 108: {
            NcText text = NcText(" Z") + Num(c, state);
            text += FormatRotaryWord(state.RotaryAtStart, state);
            Rapid(text, state);
            break;
        }
        case 44:
            Rapid(NcText("Z ") + Num(c, state), state);
            break;
        case 74:
            Rapid(NcText(" X") + Num(c, state), state);
            break;
        case 87:
            Rapid(NcText(" Z") + Num(c, state) + FormatDWord(state.NextToolNumber), state);
            break;
        case 102:
            // X is measured as a diameter plus clearance: a clearance of 5 on a cylinder of 40
            // gives 45.
            Rapid(NcText(" X") + Num(c + state.ParamBlock.CylinderDiameter, state), state);
            break;
        case 107: case 111:
            EmitNcBlock("S0", state);
            break;
        default:
            Rapid(NcText(" Z") + Num(c, state), state);
            break;
        }
        state.LastPosition.Z = -c;
    }
    // Outside the condition on purpose: even without a lift the target needs the clearance height,
    // because the plunge test compares the depth with it.
    state.ApproachTarget.Z = -c;
}

void WriteApproachAtDepth(float depth, TNcGeneratorState& state) {
    if (!state.ApproachPending && !state.After3DPoints) return;

    if (state.ApproachPending) {
        switch (state.Dialect) {
        case 5:
            LiftBeforeApproach(state);
            if (state.CompensationSide == 2 || state.CompensationSide == 3) {
                // The compensation word shares the block with the positioning move, and the flag
                // records that it has to be cancelled later.
                Rapid(NcText(state.CompensationSide == 2 ? " G41" : " G42") + Pos(state), state);
                state.CompensationActive = 1;
            } else {
                Rapid(Pos(state), state);
            }
            break;
        case 12:
            LiftBeforeApproach(state);
            if (state.Dialect12Compensation) {
                Rapid(NcText(" G41") + Pos(state), state);
                state.CompensationActive = 1;
            } else {
                Rapid(Pos(state), state);
            }
            break;
        case 39: case 108: {
            LiftBeforeApproach(state);
            NcText text = Pos(state);
            text += FormatRotaryWord(state.RotaryAtStart, state);
            Rapid(text, state);
            break;
        }
        case 81:
            LiftBeforeApproach(state);
            Rapid(Pos(state), state);
            if (state.CompensationSide == 2 || state.CompensationSide == 3) {
                // Here compensation is a block of its own, written once the tool is over the
                // start.
                EmitNcBlock(state.CompensationSide == 2 ? " G41" : " G42", state);
                state.CompensationActive = 1;
            }
            break;
        case 100: {
            // The lathe's Z word is the path's Y, and feed moves never change the milling Z,
            // so the lift is due whenever the tool stands off the safe distance in that axis,
            // not only before the first pass. The rapid to the pass start then writes its Z
            // too: the tool is at the safe distance, not on the start line.
            const float c = state.ApproachSafeZ;
            // The position is stored rounded, so it is compared rounded; against the raw c the
            // lift could repeat for no reason.
            const float lifted = RoundedToDialectResolution(c, state);
            if (state.LastPosition.Z != -c || state.LastPosition.Y != lifted) {
                Rapid(NcText(" Z") + Num(c, state), state);
                state.LastPosition.Z = -c;
                state.LastPosition.Y = lifted;
            }
            state.ApproachTarget.Z = -c;
            // A copy, because the feed block after the rapid still needs the real Y of the target.
            TVectorRecord onAxis = state.ApproachTarget;
            onAxis.Y = 0.0f;
            Rapid(WritePositioningBlock(onAxis, state), state);
            WriteFeedBlock(Pos(state), state.PlungeFeed, state);
            break;
        }
        case 102:
            if (state.CurrentToolNumber == state.NextToolNumber) {
                LiftBeforeApproach(state);
                Rapid(Pos(state), state);
            } else {
                // With another tool the rapid keeps the present height. The lift that follows then
                // sets the target to clearance, which the plunge below relies on.
                state.ApproachTarget.Z = state.LastPosition.Z;
                Rapid(Pos(state), state);
                LiftBeforeApproach(state);
            }
            break;
        default:
            LiftBeforeApproach(state);
            Rapid(Pos(state), state);
            break;
        }
    } else {
        // After 3D points the tool is already in place, so the plunge starts from where it stands.
        state.ApproachTarget = state.LastPosition;
    }

    // Skipped when the tool is already at the depth or below it; after 3D points the move is
    // written in either case.
    if (depth > state.ApproachTarget.Z || state.After3DPoints) {
        if (state.Dialect == 25 || state.Dialect == 81) {
            // Forgets the last feed, so that a later comparison sees any feed other than 0 as
            // changed.
            state.LastFeed = 0.0f;
            // Dialect 25 keeps the head up for tool numbers above 1000.
            const bool lowers = state.Dialect == 81 || state.NextToolNumber <= 1000;
            if (lowers && !state.HeadDown) {
                EmitNcBlock("M12", state);
                state.HeadDown = 1;
            }
        }
        state.ApproachTarget.Z = depth;
        AddPathLength(state.ApproachTarget, state);
        // With a ZOffset of 0, a depth of 2 is a plunge at the plunge feed, while -1 stays above
        // the offset and uses the XY feed.
        if (depth > state.ZOffset) {
            state.PlungeMove = 1;
            WriteFeedMove(state.ApproachTarget, state.RotaryAtStart, state.PlungeFeed, state);
        } else {
            state.PlungeMove = 0;
            WriteFeedMove(state.ApproachTarget, state.RotaryAtStart, state.FeedXY, state);
        }
        CheckToolLife(state);
    }

    // Both requests are now served; left set, the next cutting move would approach again.
    state.ApproachPending = 0;
    state.After3DPoints = 0;
    state.ApproachDepth = state.ZOffset;
}

void WriteRetractBlock(const TVectorRecord& record, TNcGeneratorState& state) {
    // The range test also guards the table index below: letter 2 reads entry 1, " B", and a letter
    // outside 1 to 3 would read past the table.
    if (!state.RotaryActive && state.RotaryLetter >= 1 && state.RotaryLetter <= 3) {
        static constexpr const char* kLetters[] = {" A", " B", " C"};
        const NcText w = NcText(kLetters[state.RotaryLetter - 1]) + FormatNcNumber(record.X, state);
        const auto block = [&state](const NcText& text) { EmitNcBlock(text, state); };
        switch (state.Dialect) {
        case 1: case 42:
            block(NcText("G00") + w);
            break;
        case 4:
            block(NcText("R") + w);
            break;
        case 5: case 81:
            // Compensation is cancelled in a separate block before the axis turns.
            if (state.CompensationActive) {
                block("G40");
                state.CompensationActive = 0;
            }
            block(NcText("G0") + w);
            break;
        case 9:
            block(NcText("FASTABS") + w);
            break;
        case 12:
            if (state.CoolantPending) block(WriteCoolantBlock(state));
            if (state.CompensationActive) {
                // Unlike dialects 5 and 81, the cancelling word and the rotation share one block.
                block(NcText("G0 G40") + w);
                state.CompensationActive = 0;
            } else {
                block(NcText("G0") + w);
            }
            break;
        case 22: case 47: case 54:
            block(NcText("L") + w + " R FMAX M");
            break;
        case 69: case 93: case 105:
            block(NcText("L") + w + " F MAX");
            break;
        case 70: case 71:
            block(NcText("L") + w + " F5000");
            break;
        case 106:
            WriteCoolantOff(state);
            block(NcText("FASTABS") + w);
            break;
        default:
            block(NcText("G0") + w);
            break;
        }
    }
    // Stands outside the test above, so the centre is taken over even when no rotary word was
    // written.
    if (state.Dialect == 55 && state.ParamBlock.RotaryCentring == 1) state.CentringYOffset = record.Y;
}

}  // namespace zevo
