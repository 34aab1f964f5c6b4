/*
 * Writes the blocks that change the tool within a program, for dialects with sequences of their
 * own. WriteSpecialToolChange picks one of six writers by dialect and gives the remaining dialects
 * to WritePlainToolChange. A writer moves clear where its sequence asks for it, takes and calls
 * the new tool, and then leads back towards the contour. The order matters because taking the tool
 * alters the shared state from which the later words are formed. Some writers also set or discard
 * the last position, which the following moves depend on.
 */
#include "nc/SpecialToolChange.h"

#include <cmath>

#include "core/NumberFormat.h"
#include "nc/NcMachineCycles.h"
#include "nc/ToolChangeSteps.h"

namespace zevo {

namespace {

using Steps = ToolChangeSteps;

// Dialects 9 and 106 take a Z within this distance of the safe height as standing there.
constexpr float kAtSafeHeightIso = 0.01f;

// [TC " " S]
NcText CallAndSpeed(const Steps& q) {
    // The call is formed in a statement of its own, before the speed; as operands of one +
    // expression their order of evaluation would be open.
    NcText text = WriteToolCall(q.s);
    text += " ";
    return text + q.S();
}

// ["TOOL DEF " T " L0 R0"]
void ToolDefinition(const Steps& q) { q.Block(NcText("TOOL DEF ") + q.T() + " L0 R0"); }

// ---- Plain-language controllers

// The first block, which lifts to the safe height; none for 93.
NcText PlainLanguageRetract(const Steps& q) {
    // The default serves 69, 73 and 105, the dialects of this group that have no case here.
    switch (q.s.Dialect) {
    case 22: case 47: case 54: return NcText("L Z") + q.H() + " R FMAX M";
    case 68: case 99: return NcText("L Z") + q.H() + " FMAX";
    case 70: case 71: return NcText("L Z") + q.H() + " F5000 M9";
    case 93: return "";
    default: return NcText("L Z") + q.H() + " F MAX";
    }
}

void WritePlainLanguageChange(const Steps& q) {
    TNcGeneratorState& s = q.s;
    const int d = s.Dialect;
    // Written before TakeTool, while the state still describes the old tool.
    q.Block(PlainLanguageRetract(q));
    TakeTool(s);
    switch (d) {
    case 22: case 47:
        if (d == 47) ToolDefinition(q);
        q.Block(CallAndSpeed(q));
        q.Block(NcText("L R F") + q.CC());
        q.Block(NcText("L") + q.PY() + (d == 22 ? " R FMAX M" : " R FMAX M03"));
        q.CP();
        break;
    case 54:
        q.Block(CallAndSpeed(q));
        q.Block(NcText("L") + q.PY() + " R FMAX M03");
        q.CP();
        break;
    case 68:
        q.Block(CallAndSpeed(q));
        q.Block("M3");
        WriteApproachRapidFmaxBlock(s);
        q.Block(NcText("L") + q.PY() + " FMAX");
        q.CP();
        q.Coolant();
        break;
    case 69: case 105:
        ToolDefinition(q);
        q.Block(CallAndSpeed(q));
        // 105 shares this sequence but leaves this block out.
        if (d == 69) q.Block(NcText("L") + q.CC());
        q.Block(NcText("L") + q.PY() + " F MAX M03");
        q.CP();
        q.Coolant();
        break;
    case 70: case 71:
        ToolDefinition(q);
        // In 70 and 71 this block stands before the tool call, in 69 after it.
        q.Block(NcText("L") + q.CC());
        q.Block(CallAndSpeed(q));
        q.Block(NcText("L") + q.PY() + " F5000 M03");
        q.CP();
        q.Coolant();
        break;
    case 73: {
        q.Block(CallAndSpeed(q));
        const NcText code = q.CC();
        // Without the test an empty code would leave a bare L block in the program.
        if (!code.empty()) q.Block(NcText("L") + code);
        q.Block(NcText("L") + ApproachXYWords(s) + " M13");
        q.Block(NcText("L") + q.PY() + " F MAX M03");
        // M13 starts spindle and coolant together, so the pending mark is cleared and no coolant
        // block is written here.
        s.CoolantPending = 0;
        break;
    }
    case 93:
        ToolDefinition(q);
        q.Block(CallAndSpeed(q));
        q.Block("L M06");
        q.CP();
        q.Coolant();
        // No X or Y has been written since the lift of the old tool, so the stored position must
        // not be relied on to leave words out.
        q.PositionUnknown();
        break;
    case 99:
        q.Block(CallAndSpeed(q));
        q.Block("M3");
        q.Coolant();
        // With the rotary axis on, a move to 0 comes before the approach: RotaryParallelAxis 1
        // writes X0 alone, 2 writes Y0 alone, and other values write both.
        if (s.RotaryActive) {
            switch (s.RotaryParallelAxis) {
            case 1: q.Block("L X0 FMAX"); break;
            case 2: q.Block("L Y0 FMAX"); break;
            default: q.Block("L X0 Y0 FMAX"); break;
            }
        }
        WriteApproachRapidFmaxBlock(s);
        q.Block(NcText("L") + q.p + " FMAX");
        q.CP();
        break;
    default:
        break;
    }
    q.LF0();
}

// ---- Transformation controllers

// 74, 75: the cylinder (TRACYL) or face (TRANSMIT) transformation is switched on again
// for the new tool.
void WriteTransformationChange(const Steps& q) {
    TNcGeneratorState& s = q.s;
    const bool cylinder = s.Dialect == 74;
    // The way out is X on the cylinder, where X is the depth, and Z on the face.
    q.Block(NcText(cylinder ? "G0 X" : "G0 Z") + q.H());
    TakeTool(s);
    // TRAFOOF ends the transformation and the bare TRANS clears the programmed shift. Both must
    // come before the moves to X300 and Z150 below, which would otherwise be taken in the
    // transformed system.
    if (cylinder) {
        for (const char* block : {"DIAMON", "TRANS", "TRAFOOF"}) q.Block(block);
    } else {
        for (const char* block : {"TRAFOOF", "TRANS", "DIAMON"}) q.Block(block);
    }
    // SETMS() without a number gives the master role back to the configured spindle; D0 takes the
    // tool offset out for the retreat.
    for (const char* block : {"SETMS()", "G54", "G0 G95 X300 D0", "G0 Z150 D0"}) q.Block(block);
    q.Block(NcText(cylinder ? "G19 " : "G17 ") + WriteToolCall(s) + " D1 M7");
    q.Block("SPOS[1]=0");
    const float diameter = s.ParamBlock.CylinderDiameter;
    if (cylinder) {
        q.Block(NcText("TRACYL(") + FormatNumber(0, 3, diameter) + ")");
        q.Block("G54");
        // The shift is the radius: a diameter of 80 gives TRACYL its 80 and this block 40.
        q.Block(NcText("TRANS X") + FormatNumber(0, 3, diameter / 2.0f));
        q.Block("DIAMOF");
        q.Block(NcText("G0 G40 G90 G94 Z0 Y0 ") + q.S() + " M2=3");
        // The block above stands at X and Y 0 of the transformation, not where the last
        // contour ended: the next move must write both words.
        q.PositionUnknown();
    } else {
        for (const char* block : {"DIAMOF", "TRANSMIT", "G54"}) q.Block(block);
        q.Block(NcText("G0 G40 G90 G94 Z5 ") + q.S() + " M2=3");
    }
    q.CP();
    q.Coolant();
    q.Rapid();
}

// 102, 103: every change but the first of the pass releases the tool in the spindle.
void WriteDrivenToolChange(const Steps& q) {
    TNcGeneratorState& s = q.s;
    const bool cylinder = s.Dialect == 102;
    const float diameter = s.ParamBlock.CylinderDiameter;
    // The flag is used up here, so one setting spares exactly one change the release blocks.
    if (s.FirstChangeNoRelease) {
        s.FirstChangeNoRelease = 0;
    } else if (cylinder) {
        // The clearance is added to the whole diameter: safe height 5 and diameter 80 give X 85.
        q.Block(NcText("G01 X") + q.N(s.ParamBlock.SafeZ + diameter) + " F12000");
        // G107 C0 switches the cylindrical interpolation off before the tool travels to X250 and
        // Z150; G113 does the same for the polar interpolation in the other branch.
        for (const char* block : {"M61", "M9", "G107 C0", "G01 X250 T00 F12000", "G01 Z150", "M25"}) q.Block(block);
    } else {
        q.Block(NcText("G01 Z") + q.H() + " F12000");
        for (const char* block : {"G113", "M61", "M9", "G01 X250 T00 F12000", "G01 Z150", "M25"}) q.Block(block);
    }
    q.Block(q.TakeAndCall());
    q.Block("G98");
    // The speed text is complete before WriteCoolantBlock runs; inside one + expression C++ would
    // leave that order open.
    NcText speed = q.S() + " M23 ";
    q.Block(speed + WriteCoolantBlock(s));
    q.Block("M60");
    // Switches the interpolation on again after the change. G107 takes the radius, so a diameter
    // of 80 gives C 40.
    if (cylinder) q.Block(NcText("G107 C") + q.N(diameter / 2.0f));
    else q.Block("G112");
    q.Block(NcText("G01") + q.p + " F12000");
}

// ---- Absolute moves of dialects 9 and 106

void WriteAbsoluteMoveChange(const Steps& q) {
    TNcGeneratorState& s = q.s;
    if (s.Dialect == 106) WriteCoolantOff(s);
    // LastPosition.Z counts downwards, so safe height 5 is stored as -5 and the sum is 0 when the
    // tool stands there. A remainder of 0.02 writes the lift, 0.004 does not.
    if (std::fabs(s.LastPosition.Z + s.ParamBlock.SafeZ) > kAtSafeHeightIso) {
        q.Block(NcText("FASTABS Z") + q.H());
        s.LastPosition.Z = -s.ParamBlock.SafeZ;
    }
    q.Block(q.TakeAndCall());
    q.Block(q.S());
    q.Block(NcText("FASTABS") + ApproachXYWords(s));
    // Takes over all three axes at once, although Z is only written by the next block. X and Y
    // come first so that the tool travels at the safe height.
    s.LastPosition = s.ApproachTarget;
    q.Block(NcText("FASTABS Z") + q.N(-s.ApproachTarget.Z));
    if (s.Dialect == 106) WriteCoolantOn(s);
    q.CP();
    q.LF0();
}

// ---- Turret of dialect 32 (with the rotary axis X is the safe axis)

void WriteTurretChange(const Steps& q) {
    TNcGeneratorState& s = q.s;
    const bool rotary = s.Dialect32Rotary != 0;
    q.Retract(rotary ? "G0 X" : "G0 Z");
    TakeTool(s);
    q.Block("M212");
    if (rotary) {
        q.Block("G50 W0. H0. U0.");
        q.Block("G0 C0.");
    } else {
        // Polar interpolation has to be off before the reference runs below; G12.1 switches it on
        // again after the new tool is called.
        q.Block("G13.1");
    }
    q.Block("G28 U0.");
    q.Block("G28 W0.");
    q.Block(CallAndSpeed(q) + " M203");
    if (rotary) {
        // The minus sign is already in the text, so the absolute value keeps a negative diameter
        // from producing two signs: -80 is written with a single minus.
        q.Block(NcText("G50 W0. H0. U-") + q.N(std::fabs(s.ParamBlock.CylinderDiameter)));
        q.Block("G0 C0.");
        q.Retract("G0 X");
    } else {
        q.Retract("G0 Z");
        for (const char* block : {"G50 H0.", "G0 C0.", "G12.1", "M211"}) q.Block(block);
    }
    q.CP();
    // The reference runs have moved the axes away from the end of the last contour, so the stored
    // position no longer holds.
    q.PositionUnknown();
}

// ---- Macro program of dialect 40

void WriteMacroChange(const Steps& q) {
    TNcGeneratorState& s = q.s;
    q.Retract();
    if (s.ParamBlock.CoolantOn) q.Block("M9");
    q.Block("Xcall $kontroll");
    // Has no opening IF in this routine: it closes the condition left open for the previous tool,
    // and WriteToolUseCondition below begins the one for the next.
    q.Block("EndIf");
    // Must come before the condition, the call and the variables, which are all formed from the
    // current tool in the state.
    TakeTool(s);
    WriteToolUseCondition(s);
    q.Block(WriteToolCall(s) + q.CC());
    q.SpindleOn();
    WriteToolVariables(s);
    q.Block("IF (( $Dia_Diff_d1 != 0 ) or ($rad_Diff_l1 != 0 ))");
    q.Block("  Xcall $laenge");
    q.Block("ENDIF");
    q.Block("SH");
    q.RapidXY();
    q.Rapid();
    q.CP();
}

}  // namespace

void WriteSpecialToolChange(const NcText& position, TNcGeneratorState& state) {
    // The steps object is const but refers to the caller's state, so what the writers change there
    // lasts beyond this call.
    const Steps q{position, state};
    switch (state.Dialect) {
    case 22: case 47: case 54: case 68: case 69: case 70: case 71: case 73: case 93: case 99: case 105:
        WritePlainLanguageChange(q);
        break;
    case 74: case 75:
        WriteTransformationChange(q);
        break;
    case 102: case 103:
        WriteDrivenToolChange(q);
        break;
    case 9: case 106:
        WriteAbsoluteMoveChange(q);
        break;
    case 32:
        WriteTurretChange(q);
        break;
    case 40:
        WriteMacroChange(q);
        break;
    default:
        WritePlainToolChange(position, state);
        break;
    }
}

}  // namespace zevo
