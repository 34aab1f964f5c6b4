/*
 * Writes the blocks of a tool change: one switch picks the sequence of the dialect, and the steps
 * of ToolChangeSteps emit it. The order of the steps is the order of the blocks in the NC program,
 * so moving a line here moves a lift, a spindle start or a coolant command on the machine. The
 * basic path is retract, tool call, spindle, approach; the cases differ in what they leave out,
 * merge into one block or put in between. Dialects without a case go to WritePlainToolChange.
 */
#include "nc/GCodeMillToolChange.h"

#include "nc/NcMachineCycles.h"
#include "nc/ToolChangeSteps.h"

namespace zevo {

namespace {

using Sequence = ToolChangeSteps;

// Dialect 112: the spindle is started again with "M23" after it stood.
void WriteSpindleRestartChange(const Sequence& q) {
    TNcGeneratorState& s = q.s;
    q.Retract();
    // WriteToolCall is handed nothing but the state, so the new tool number has to be in it before
    // either branch forms the call.
    s.CurrentToolNumber = s.NextToolNumber;
    // From speed 0 to 12000 the new speed is stored, then M23, the call and the spindle start
    // follow. From 12000 to 0, or from 0 to 0, the other branch runs and ends with the bare S()
    // block.
    if (s.CurrentSpeed == 0.0f && s.NextSpeed != s.CurrentSpeed) {
        s.CurrentSpeed = s.NextSpeed;
        q.Block("M23");
        q.Block(WriteToolCall(s) + q.CC());
        q.SpindleOn();
    } else {
        q.Block(WriteToolCall(s) + q.CC());
        // With both speeds equal, WriteFeedBlock sees no speed change and does not write the speed
        // again at the first cut.
        s.CurrentSpeed = s.NextSpeed;
        if (s.NextSpeed == 0.0f) q.Block(q.S());
        else q.SpindleOn();
    }
    q.Rapid();
    q.CP();
}

}  // namespace

void WriteGCodeMillToolChange(const NcText& position, TNcGeneratorState& state) {
    const Sequence q{position, state};
    switch (state.Dialect) {
    // ---- Retract, call, spindle, approach
    case 37:
        // The spindle stop ahead of the retract is all that sets 37 apart from the dialects it
        // falls through to.
        q.Block("M5");
        [[fallthrough]];
    case 0: case 15: case 94: case 95: case 96:
        q.Retract();
        q.CallWithCode();
        q.SpindleOn();
        q.Rapid();
        q.CP();
        break;
    case 3: case 13: {
        q.Retract();
        // The call gets a statement of its own because C++ leaves the order of the operands of +
        // open: this way TakeAndCall has finished before S() is evaluated. The other cases that
        // join the two in one block do the same.
        NcText tc = q.TakeAndCall();
        q.Block(tc + " " + q.S());
        q.Rapid();
        q.CP();
        break;
    }
    case 46: {
        q.Retract();
        NcText tc = q.TakeAndCall();
        q.Block(tc + " " + q.S() + " M3");
        q.Rapid();
        q.CP();
        break;
    }
    case 8: {
        q.Retract();
        NcText tc = q.TakeAndCall();
        // Same steps as 46, but call and speed are joined without a blank.
        q.Block(tc + q.S() + " M3");
        q.Rapid();
        q.CP();
        break;
    }
    case 10: {
        q.Retract();
        // The flag is used up by the first change that finds it set: that change omits the CC()
        // block, later ones write it. The block stands ahead of the tool call here, not behind it.
        if (state.FirstChangeNoCode) state.FirstChangeNoCode = 0;
        else q.Block(q.CC());
        NcText tc = q.TakeAndCall();
        q.Block(tc + q.S() + " M3");
        q.Rapid();
        q.CP();
        break;
    }
    case 6: {
        q.Retract();
        NcText tc = q.TakeAndCall();
        tc += q.S();
        q.Block(tc + q.CC());
        // M3 rides on the approach block, so there is no separate spindle step and the spindle is
        // switched on together with the move.
        q.Block(NcText("G0") + position + " M3");
        q.CP();
        break;
    }
    case 41: case 110: case 58: case 100: case 107:
        // 107 shares the sequence but writes no retract of its own before the call.
        if (state.Dialect != 107) q.Retract();
        q.CallSpeedCode();
        q.Block(NcText("G0") + position + " M3");
        q.CP();
        if (state.Dialect == 58 || state.Dialect == 100 || state.Dialect == 107) q.Coolant();
        break;
    case 11:
        q.Retract("G0 Y");
        q.CallSpeedCode();
        q.Rapid();
        q.CP();
        break;
    case 28: case 89:
        q.Retract();
        q.CallSpeedCode();
        q.Block(NcText("G0 G90") + q.PY());
        q.CP();
        break;
    case 53: case 97:
        q.Retract();
        q.CallSpeedCode();
        q.RapidXY();
        q.Rapid();
        q.CP();
        break;
    case 60: {
        q.Retract();
        // No call block is written for 60: the tool is taken in the state and the program gets
        // just the speed with CC().
        TakeTool(state);
        NcText speed = q.S();
        q.Block(speed + q.CC());
        q.Block(NcText("G0 G90") + q.PY());
        q.CP();
        q.Coolant();
        break;
    }
    case 1: {
        q.Retract("G00 Z");
        NcText text = q.TakeAndCall();
        text += " G17";
        text += q.S();
        q.Block(text + q.CC());
        q.Block(NcText("G00 G40 G90") + q.PY());
        q.CP();
        q.LF0();
        break;
    }
    case 14:
        q.Retract();
        q.Block(q.TakeAndCall() + " L31");
        q.Block(NcText("M3 ") + q.S());
        q.Rapid();
        q.CP();
        break;
    case 16: case 17:
        q.Retract();
        q.Block(q.TakeAndCall());
        q.Block(q.S());
        q.Rapid();
        q.CP();
        q.Coolant();
        break;
    case 18:
        q.Retract();
        q.Block(q.TakeAndCall());
        q.Block(q.CC());
        q.Block("G43");
        q.Rapid();
        q.SpindleOn();
        q.CP();
        break;
    case 49: case 50:
        q.Retract();
        q.Block(q.TakeAndCall());
        q.Block(q.CC());
        q.SpindleOn();
        if (state.Dialect == 50) q.RapidXY();
        q.Rapid();
        q.CP();
        break;
    case 5:
        // G40 has to go out before the retract moves the tool. Clearing the flag keeps the next
        // change from repeating it unless compensation has been switched on again.
        if (state.CompensationActive) {
            q.Block("G40");
            state.CompensationActive = 0;
        }
        q.Retract();
        q.CallWithCode();
        q.SpindleOn();
        // The dwell sits between spindle start and approach, so the wait is over before the tool
        // moves to the work.
        WriteDwell(state);
        q.Rapid();
        q.CP();
        break;
    case 7:
        q.Retract();
        q.CallWithCode();
        WriteCycleCall(state);
        q.SpindleOn();
        // With the rotary axis active, Y first goes to StartY in a block of its own, ahead of the
        // XY approach.
        if (state.RotaryActive) q.Block(NcText("G0 Y") + FormatNcNumber(state.ParamBlock.StartY, state));
        q.RapidXY();
        q.Rapid();
        q.CP();
        break;
    case 79: {
        q.Retract();
        // G67 P3 and G68 P3 enclose the call block, so the three must stay together in this order.
        q.Block("G67 P3");
        NcText tc = q.TakeAndCall();
        q.Block(tc + " " + q.S());
        q.Block("G68 P3");
        q.Rapid();
        q.CP();
        break;
    }
    case 76:
        q.CoolantOffWhenOn();
        q.Retract();
        q.CallWithCode();
        q.Block(q.S());
        q.Rapid();
        q.CP();
        if (state.ParamBlock.CoolantOn) q.Coolant();
        break;

    // ---- Coolant off before the change, coolant block after it
    case 56: case 57:
        q.Retract();
        if (state.Dialect == 56) q.Block("M9");
        else q.Block(WriteCoolantCode(false, state));
        q.CallWithCode();
        q.SpindleOn();
        q.Rapid();
        q.CP();
        q.Coolant();
        q.LF0();
        break;
    case 86:
        q.Retract();
        q.CoolantOffWhenOn();
        q.CallWithCode();
        q.SpindleOn();
        q.CP();
        q.Coolant();
        q.Rapid();
        q.LF0();
        break;
    case 63:
        q.Retract();
        q.CoolantOffWhenOn();
        q.CallWithCode();
        q.SpindleOn();
        q.RapidXY();
        q.Rapid();
        q.LF0();
        q.CP();
        q.Coolant();
        q.Block("M62");
        break;
    case 64:
        q.Retract();
        q.CoolantOffWhenOn();
        q.Block(q.TakeAndCall() + " D1");
        q.Block("L06");
        q.SpindleOn();
        q.RapidXY();
        q.Rapid();
        q.LF0();
        q.CP();
        q.Coolant();
        break;
    case 67:
        q.Retract();
        q.Block("M5");
        q.CallWithCode();
        q.SpindleOn();
        q.RapidXY();
        q.Rapid();
        q.LF0();
        q.CP();
        q.Coolant();
        break;
    case 65:
        q.Retract();
        q.CoolantOffWhenOn();
        q.CallWithCode();
        q.SpindleOn();
        // 65 moves to X0 Y0 and takes up the tool length offset there, with the tool number as H;
        // the XY position of the work follows after the coolant. 85 reaches that position first
        // and then writes the same G43 block.
        q.Block("G0 X0 Y0");
        q.Block(NcText("G43 Z3 H") + ToolNumberText(state));
        q.CP();
        q.Coolant();
        q.RapidXY();
        q.Rapid();
        q.LF0();
        break;
    case 85:
        q.Retract();
        q.CoolantOffWhenOn();
        q.CallWithCode();
        q.SpindleOn();
        q.RapidXY();
        q.Block(NcText("G43 Z3 H") + ToolNumberText(state));
        q.CP();
        q.Coolant();
        q.Rapid();
        q.LF0();
        break;
    case 88:
        q.Retract();
        q.Block("M9");
        q.CallWithCode();
        q.SpindleOn();
        q.Block("M13");
        if (state.RotaryWordsOn) q.Block("G0 X0 Y0");
        q.RapidXY();
        q.Rapid();
        q.CP();
        q.Coolant();
        q.LF0();
        break;
    case 72:
        // M9 and S0 come before the call; the spindle starts again after the coolant step,
        // directly ahead of the approach.
        q.Block("M9");
        q.Retract("G00 Z");
        q.Block("S0");
        q.Block(q.TakeAndCall());
        q.Block(q.CC());
        q.CP();
        q.Coolant();
        q.SpindleOn();
        q.Rapid("G00");
        break;
    case 111:
        q.CallWithCode();
        q.SpindleOn();
        q.CP();
        q.Coolant();
        q.Rapid();
        q.LF0();
        break;

    // ---- Changes without the approach block
    case 21: case 52:
        q.Retract(state.Dialect == 21 ? "G0 Z" : "G00 Z");
        q.CallWithCode();
        q.CP();
        q.Coolant();
        q.SpindleOn();
        // No approach block has been written, so the sequence ends by marking the position as
        // unknown instead of leaving the handed position to count as reached.
        q.PositionUnknown();
        break;
    case 33: case 34: case 35: case 51:
        if (state.Dialect != 35) q.Retract("G00 Z");
        if (state.Dialect == 51) q.Block("S0");
        q.CallWithCode();
        q.CP();
        q.Coolant();
        q.Block(q.S());
        // 35 does not lift the tool before its change: the move it was handed (the lift
        // of the coming approach) must still be made, or the tool would cross the work at
        // its cutting depth.
        if (state.Dialect == 35) q.Rapid();
        q.PositionUnknown();
        break;
    case 104:
        q.Retract();
        // Like 60, this writes no call block; the speed and M13 share the one block that follows.
        TakeTool(state);
        q.Block(q.S() + " M13");
        q.CP();
        q.PositionUnknown();
        break;

    case 112:
        WriteSpindleRestartChange(q);
        break;
    default:
        WritePlainToolChange(position, state);
        break;
    }
}

}  // namespace zevo
