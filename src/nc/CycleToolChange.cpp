#include "nc/CycleToolChange.h"

#include <string>

#include "core/Messages.h"
#include "nc/NcMachineCycles.h"
#include "nc/ToolChangeSteps.h"

namespace zevo {

namespace {

using Steps = ToolChangeSteps;

// Tool-change choice of dialects 25 and 81 that calls the tool by its name; choice 4 of
// dialect 27 writes the code and the call as blocks of their own.
constexpr uint8_t kCallToolByName = 2;
constexpr uint8_t kCodeApart = 4;
// Dialect 25 calls tools above this number as drill heads from the feed block.
constexpr int32_t kLastSpindleTool = 1000;

NcText NegatedH(const Steps& q) { return NegatedSafeZText(q.s); }

// "N" T " " when the settings number no blocks (dialects 20 and 39), else nothing.
NcText ToolNumberLabel(const Steps& q) {
    if (q.s.ParamBlock.NumberingMode != 0) return "";
    return NcText("N") + q.T() + " ";
}

// head N(StartX) " Y" N(StartY) and the tail. The tool then stands over the start
// position, not where the position words the generator keeps were counted from: X and Y
// of LastPosition become unknown, so the next move writes both and does not plunge over
// the start position when the new contour shares an X or Y with the last one.
void StartPositionBlock(const Steps& q, const char* head, const NcText& tail = "") {
    q.Block(NcText(head) + q.N(q.s.ParamBlock.StartX) + " Y" + q.N(q.s.ParamBlock.StartY) + tail);
    q.PositionUnknown();
}

// ["G0 X0 Y0"] with the rotary words; with remember, X and Y of LastPosition become 0.
void ZeroXYWithRotaryWords(const Steps& q, bool remember) {
    if (!q.s.RotaryWordsOn) return;
    q.Block("G0 X0 Y0");
    if (!remember) return;
    q.s.LastPosition.X = 0.0f;
    q.s.LastPosition.Y = 0.0f;
}

// ---- Reference moves, length offsets and coolant

// 24, 27
void LengthOffsetChange(const Steps& q) {
    TNcGeneratorState& s = q.s;
    q.Block(NcText("G0 Z") + q.H() + " M5");
    q.CoolantOffWhenOn();
    if (s.Dialect == 27 && DialectRecordOf(s).ToolChangeCode == kCodeApart) {
        q.Block(q.CC());
        q.Block(q.TakeAndCall());
    } else {
        NcText head = NcText(s.Dialect == 24 ? "G49" : "") + q.CC() + " ";
        q.Block(head + q.TakeAndCall());
    }
    q.Block(NcText("G43 H") + q.T() + " Z" + q.H());
    q.CP();
    if (s.ParamBlock.CoolantOn) q.Coolant();
    q.SpindleOn();
    q.Block(NcText("G0") + ApproachXYZWords(s));
}

// 42: the H register in two digits below 10.
void ReferencePointChange(const Steps& q) {
    TNcGeneratorState& s = q.s;
    q.Block("G00 G91 G30Z0");
    q.CoolantOffWhenOn("M09");
    q.Block("G30X0Y0");
    q.Block(NcText("G00 Z") + q.H() + " M05");
    q.Block("M01");
    q.CallWithCode();
    q.Block("G90 G54");
    NcText approach = NcText("G00") + ApproachXYZWords(s);
    q.Block(approach + " " + q.S() + " M03");
    NcText t = q.T();
    if (t.size() == 1) t = NcText("0") + t;
    q.Block(NcText("G43 H") + t + " Z" + q.H());
    q.CP();
    if (s.ParamBlock.CoolantOn) q.Coolant();
}

// 61: the tool was preselected by the next-tool word of the change before.
void PreselectedToolChange(const Steps& q) {
    TNcGeneratorState& s = q.s;
    q.Retract();
    q.Block("M9");
    q.Block("G00 G28 G91 Z0");
    TakeTool(s);
    q.Block(q.CC());
    q.Block("G40 G49 G80 G90");
    q.SpindleOn();
    q.CP();
    q.Coolant();
    NcText block = NcText("G00 G58 G43") + q.p + " H" + q.T() + " ";
    block += WriteNextToolWord(s);
    block += " ";
    q.Block(block + WriteCoolantBlock(s));
    q.LF0();
}

// 87: the retract carries the D word of the tool put away.
void DWordChange(const Steps& q) {
    TNcGeneratorState& s = q.s;
    s.CurrentSpeed = s.NextSpeed;
    q.Block(NcText("G00 Z") + q.H() + FormatDWord(s.CurrentToolNumber));
    q.CoolantOffWhenOn();
    s.CurrentToolNumber = s.NextToolNumber;
    q.Block(WriteToolCall(s) + q.CC());
    q.Block(q.S());
    q.CP();
    q.Coolant();
    q.Rapid("G00");
    q.LF0();
}

// ---- Homing, dwell and start-position cycles

// 39, 108, 109: the retract only when the tool is not at the safe height already, and the
// positioning only when there is one.
void StartPositionChange(const Steps& q) {
    TNcGeneratorState& s = q.s;
    if (!q.AtSafeHeight()) q.Retract();
    q.Block("M05");
    if (s.Dialect == 39) {
        q.Block("M09");
        TakeTool(s);
        q.Block(ToolNumberLabel(q) + WriteToolCall(s) + q.CC());
        q.Block("M114");
        q.SpindleOn(" M03");
        WriteDwellFixed(s);
        StartPositionBlock(q, "G0 X", " C0");
    } else {
        q.CoolantOffWhenOn("M09");
        q.CallWithCode();
        if (s.Dialect == 108 && s.HasRotaryRecords) q.Block("G114 K=P781 B0 L2");
        q.SpindleOn();
        StartPositionBlock(q, "G0 X");
    }
    q.Block(NcText("G0 Z") + q.H() + " B0");
    if (!q.p.empty()) q.Rapid();
    q.CP();
    q.Coolant();
    q.LF0();
}

// 20, 55, 59, 66
void HomingChange(const Steps& q) {
    TNcGeneratorState& s = q.s;
    const int d = s.Dialect;
    q.Retract();
    if (d == 59) q.Block("G115");
    if (d != 66) {
        q.Block("M05");
        q.Block("M09");
    }
    if (d == 59) q.Block("M11");
    if (d == 20) {
        TakeTool(s);
        q.Block(ToolNumberLabel(q) + WriteToolCall(s) + q.CC());
    } else {
        q.CallWithCode();
    }
    if (d == 20 || d == 55) q.SpindleOn(" M03");
    else q.Block(NcText("G0") + q.S() + " M3");
    if (d != 55) WriteDwellFixed(s);
    ZeroXYWithRotaryWords(q, d == 59 || d == 66);
    if (d == 20 || d == 59 || (d == 55 && s.ParamBlock.RotaryCentring != 1)) WriteHomeAxes(s);
    q.RapidXY();
    q.Rapid();
    q.CP();
    q.Coolant();
    if (d == 59) q.Block("M10");
    q.LF0();
}

// 91: parks at the end position for the change and comes back over the start position.
void ParkingChange(const Steps& q) {
    TNcGeneratorState& s = q.s;
    q.Retract();
    q.Block(NcText("G0 X") + q.N(s.ParamBlock.EndX) + " Y" + q.N(s.ParamBlock.EndY));
    for (const char* block : {"G115", "M05", "M09", "M11"}) q.Block(block);
    q.CallWithCode();
    for (const char* block : {"G17", "G60 X0", "G40", "G90"}) q.Block(block);
    q.Block(NcText("G0") + q.S() + " M3");
    q.CP();
    q.Coolant();
    WriteDwellFixed(s);
    StartPositionBlock(q, "G0 X");
    q.Block("M10");
    q.Retract();
    ZeroXYWithRotaryWords(q, true);
    WriteHomeAxes(s);
    q.Rapid();
    q.LF0();
}

// 77: the tool is measured by laser (1) or load cell (2) after the call.
void MeasuringChange(const Steps& q) {
    TNcGeneratorState& s = q.s;
    q.CoolantOffWhenOn();
    q.Retract();
    q.CallWithCode();
    const int16_t measuring = s.ParamBlock.ToolMeasuring;
    if (measuring == 1 || measuring == 2) {
        q.Block(measuring == 1 ? "G383" : "G188");
        q.Block("G79");
        switch (s.ParamBlock.ZeroOffsetChoice) {
        case 1: q.Block("G59 P3"); break;
        case 3: q.Block("G54 P1"); break;
        default: q.Block(";G59 P3"); break;
        }
    }
    q.SpindleOn();
    if (s.RotaryActive) q.Block(NcText("G0 Y") + q.N(s.ParamBlock.StartY));
    q.RapidXY();
    q.Rapid();
    q.CP();
}

// 12
void HeightRegisterChange(const Steps& q) {
    TNcGeneratorState& s = q.s;
    if (s.CompensationActive) {
        q.Retract("G0 G40 Z");
        s.CompensationActive = 0;
    } else {
        q.Retract();
    }
    q.CoolantOffWhenOn("M37");
    q.Block("M5 S0");
    q.Block("h0");
    q.Block("G79 Z0");
    q.CallWithCode();
    q.Block(NcText("h") + q.T());
    q.Block(NcText("M3 ") + q.S());
    q.CP();
    q.Coolant();
    q.Rapid();
}

// 19: the tool put away is named before the retract, the new one twice after it.
void ReturnAndCallChange(const Steps& q) {
    TNcGeneratorState& s = q.s;
    q.Block(q.CC() + " " + WriteToolCall(s));
    TakeTool(s);
    q.Retract();
    q.Block(q.CC() + " " + WriteToolCall(s));
    q.Block(NcText("M101 ") + WriteToolCall(s));
    s.CompensationActive = 1;
    q.Block("G56");
    q.Block(q.S());
    q.Rapid();
    q.CP();
}

// 2, 78: the change ends with a feed move at 0.85 m/min.
void FeedApproachChange(const Steps& q) {
    TNcGeneratorState& s = q.s;
    q.Retract();
    q.Block(q.TakeAndCall());
    q.Block(q.S());
    const TVectorRecord& target = s.ApproachTarget;
    if (s.RotaryActive) {
        q.Block(NcText("G0 X") + q.N(target.X) + " Y" + q.N(s.ParamBlock.StartY));
        q.Block(NcText("G0") + FormatXAxisWord(target.X, s) + FormatYAxisWord(target.Y, s));
    } else {
        q.Block(NcText("G0 X") + q.N(target.X) + " Y" + q.N(target.Y));
    }
    s.LastPosition.X = RoundedToDialectResolution(target.X, s);
    s.LastPosition.Y = RoundedToDialectResolution(target.Y, s);
    s.LastFeed = 0.85f;
    q.Block(NcText("G1") + q.p + WriteFeed(s));
    q.CP();
}

// ---- Engraving heads (Z counts upwards: the retract height is written negated)

// 25, 81
void EngravingHeadChange(const Steps& q) {
    TNcGeneratorState& s = q.s;
    if (s.Dialect == 81 && s.CompensationActive) {
        q.Block("G40");
        s.CompensationActive = 0;
    }
    s.CurrentSpeed = s.NextSpeed;
    if (s.Dialect == 25 && s.NextToolNumber > kLastSpindleTool) {
        q.Rapid();
        return;
    }
    s.CurrentToolNumber = s.NextToolNumber;
    q.Block(NcText("G00 Z") + NegatedH(q));
    if (DialectRecordOf(s).ToolChangeCode == kCallToolByName) {
        std::string name = s.ToolName.str();
        TrimTrailingBlanks(name);
        s.ToolName = name;
        // The whole name: the field holds at most 40 characters, all of which the
        // control reads.
        q.Block(NcText("G00 C") + name);
    } else {
        q.Block(WriteToolCall(s));
    }
    q.Block(NcText("G97 ") + q.S());
    q.CP();
    q.Coolant();
    q.Rapid();
}

}  // namespace

bool ChangeEndsOverStartPosition(int dialect) {
    switch (dialect) {
    case 39: case 84: case 91: case 108: case 109:
        return true;
    default:
        return false;
    }
}

void WriteCycleToolChange(const NcText& position, TNcGeneratorState& state) {
    const Steps q{position, state};
    switch (state.Dialect) {
    case 24: case 27:
        LengthOffsetChange(q);
        break;
    case 26:
        q.Block(NcText("G0 Z") + q.H() + " G49 M9");
        q.CallWithCode();
        q.Block(NcText("G43H") + q.T());
        q.SpindleOn();
        q.CP();
        q.Block(NcText("G0") + position + " " + WriteCoolantBlock(state));
        q.LF0();
        break;
    case 42:
        ReferencePointChange(q);
        break;
    case 43:
        q.Retract();
        q.CoolantOffWhenOn();
        q.CallWithCode();
        q.Block(NcText("M3 ") + q.S());
        q.Block(NcText("H") + q.T() + " Z" + q.H());
        q.Block(NcText("E1 G0") + ApproachXYZWords(state));
        q.CP();
        if (state.ParamBlock.CoolantOn) q.Coolant();
        break;
    case 90:
        q.Retract();
        for (const char* block : {"M05", "M09", "G91 G28 Z0.", "G49"}) q.Block(block);
        q.CallWithCode();
        q.SpindleOn(" M03");
        q.Block(NcText("G0 G43 G90 Z") + q.H() + " H" + q.T());
        q.Block(NcText("G0") + q.PY());
        q.CP();
        break;
    case 61:
        PreselectedToolChange(q);
        break;
    case 62:
        q.Block("G0 G53 Z0");
        q.CoolantOffWhenOn();
        q.Block("G0 X0 Y0");
        state.LastPosition.X = 0.0f;
        state.LastPosition.Y = 0.0f;
        q.Block("M5");
        q.Block(q.TakeAndCall());
        q.Block(q.CC());
        q.SpindleOn();
        q.Rapid();
        q.LF0();
        q.CP();
        q.Coolant();
        break;
    case 92:
        q.Retract();
        q.CoolantOffWhenOn("M22");
        q.Block("M05");
        q.Block("G04 Q9");
        q.CallWithCode();
        q.SpindleOn(" M03");
        q.Block("G04 Q8");
        q.Rapid();
        q.CP();
        if (state.ParamBlock.CoolantOn) q.Coolant();
        break;
    case 83:
        q.CoolantOffWhenOn();
        q.Retract();
        q.Block("M20");
        state.CurrentToolNumber = state.NextToolNumber;
        q.Block(WriteToolCall(state));
        q.Block(q.CC());
        q.Block("D1");
        q.Block("M46 M21");
        state.CurrentSpeed = state.NextSpeed;
        q.Block(NcText("M3 ") + q.S());
        q.Rapid();
        q.CP();
        if (state.ParamBlock.CoolantOn) q.Coolant();
        break;
    case 84:
        q.Block("G53 Z100. M5");
        state.CurrentToolNumber = state.NextToolNumber;
        q.Block(WriteToolCall(state) + q.CC());
        state.CurrentSpeed = state.NextSpeed;
        q.SpindleOn();
        StartPositionBlock(q, "G90 G0 X", NcText(" Z") + q.H());
        q.Rapid();
        break;
    case 87:
        DWordChange(q);
        break;
    case 98:
        q.CoolantOffWhenOn();
        q.Retract("G00 Z");
        state.CurrentToolNumber = state.NextToolNumber;
        q.Block(WriteToolCall(state) + q.CC());
        state.CurrentSpeed = state.NextSpeed;
        q.Block(NcText("G00 Z") + q.H() + " " + q.S());
        q.CP();
        q.Coolant();
        q.Rapid("G00");
        q.LF0();
        break;

    case 20: case 55: case 59: case 66:
        HomingChange(q);
        break;
    case 39: case 108: case 109:
        StartPositionChange(q);
        break;
    case 91:
        ParkingChange(q);
        break;
    case 77:
        MeasuringChange(q);
        break;
    case 12:
        HeightRegisterChange(q);
        break;
    case 19:
        ReturnAndCallChange(q);
        break;
    case 4:
        q.Block("R Z10.");
        q.Block("M05");
        q.Block("G49 R");
        q.Block(q.TakeAndCall() + " M06");
        q.Block("G48 R");
        q.Block(NcText("M03") + q.S() + " R" + position);
        q.CP();
        break;
    case 48:
        q.Block("M10 O6.0");
        q.Block("M10 O2.0");
        q.Retract();
        q.Block(NcText("M06 ") + q.TakeAndCall());
        q.Block(NcText("M25 ") + q.S());
        q.Block("M10 O6.1");
        q.Block("M10 O2.1");
        q.Rapid();
        q.CP();
        break;
    case 2: case 78:
        FeedApproachChange(q);
        break;

    case 25: case 81:
        EngravingHeadChange(q);
        break;
    case 45:
        q.Block(NcText("G00 Z") + NegatedH(q));
        q.Block(NcText("G00 ") + q.TakeAndCall());
        q.Block(q.S());
        q.PositionUnknown();
        break;
    case 80:
        q.Block(NcText("G0 Z") + NegatedH(q));
        q.Block("M22");
        q.Block(q.TakeAndCall());
        q.Block("M12");
        q.Rapid();
        q.CP();
        break;
    case 82:
        // Unlike the heads above, 82 writes its depths negated like the mills: the
        // retract goes to +SafeZ, where -SafeZ would plunge the tool into the work.
        q.Retract("G00 Z");
        TakeTool(state);
        q.Block(q.S());
        q.CP();
        q.Coolant();
        q.Rapid();
        break;
    default:
        WritePlainToolChange(position, state);
        break;
    }
}

}  // namespace zevo
