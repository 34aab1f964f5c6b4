/*
 * Writes the opening blocks of an NC program for ten dialects. The entry function takes the first
 * tool into the state, then a second switch emits that dialect's sequence through
 * ProgramStartSteps, which works on the same generator state. The usual path is rotary parameter,
 * tool call, plane and mode words, spindle, start position, safe height and coolant, with dwell
 * and homing where a dialect has them. The order differs between dialects, so cases that look
 * alike are not interchangeable.
 */
#include "nc/EckelmannProgramStart.h"

#include "nc/NcMachineCycles.h"
#include "nc/ProgramStartSteps.h"

namespace zevo {

namespace {

// The cylinder radius for the control, which then wraps the path itself.
void WriteRotaryParameter(const ProgramStartSteps& q) {
    TNcGeneratorState& s = q.s;
    if (!s.RotaryActive) {
        q.B(":P2011=0");
        return;
    }
    q.B(NcText(":P2011=") + q.n(s.ParamBlock.CylinderDiameter / 2.0f));
    // Cleared once the radius is written (a diameter of 80 gives 40), so later code does not treat
    // the rotary axis as active as well. A second call would therefore write 0 over the radius.
    s.RotaryActive = 0;
}

// 20, 39: without block numbers the tool block carries the tool number as its label.
void ToolBlockWithLabel(const ProgramStartSteps& q) {
    NcText label;
    // With tool 5 and numbering mode 0 the block begins "N5 "; in other modes the label stays
    // empty.
    if (q.s.ParamBlock.NumberingMode == 0) label = NcText("N") + q.ToolNumber() + " ";
    q.B(label + q.ToolCall() + q.ChangeCode());
}

// 108, 109: B0 on the rotary axis only when the path turns it.
void WritePasoAxesStart(const ProgramStartSteps& q) {
    TNcGeneratorState& s = q.s;
    const bool rotary = s.HasRotaryRecords != 0;
    q.B("G150 Y8999 E63 Z1");
    q.ToolWithChangeCode();
    q.Blocks({"G17", "G40"});
    // Rotary records add this block for 108 alone, while the B0 below goes to 109 too.
    if (s.Dialect == 108 && rotary) q.B("G114 K=P781 B0 L2");
    q.SpindleStart(" M03");
    q.B("G60 X0 K1 E6");
    q.AtStartPosition("G0 X");
    q.B(NcText("G0 Z") + q.SafeZ() + (rotary ? " B0" : ""));
    q.Coolant();
}

}  // namespace

void WriteEckelmannProgramStart(TNcGeneratorState& s) {
    switch (s.Dialect) {
    case 20: case 39: case 55: case 59: case 66: case 88: case 91: case 101: case 108: case 109:
        // This list and the switch below must name the same dialects: one missing here gets no
        // output, one missing there has its tool taken but no blocks written.
        TakeFirstTool(s);
        break;
    default:
        return;
    }
    const ProgramStartSteps q{s};
    const TExtentsPair& e = s.PathExtents;
    switch (s.Dialect) {
    case 20: case 39:
        if (s.Dialect == 20) WriteRotaryParameter(q);
        else q.B(":P2011=0");
        ToolBlockWithLabel(q);
        q.Blocks({"G17", "G60 X0", "G40", "G90"});
        q.SpindleStart(" M03");
        WriteDwellFixed(s);
        q.AtStartPosition("G0 X", s.Dialect == 39 ? " C0" : "");
        q.B(NcText("G0 Z") + q.SafeZ() + (s.Dialect == 39 ? " B0" : ""));
        q.Coolant();
        if (s.Dialect == 20) WriteHomeAxes(s);
        else q.B("M114");
        break;
    case 55:
        WriteRotaryParameter(q);
        q.B(NcText("P2091=") + q.n(e.Min.X));
        q.B(NcText("P2092=") + q.n(e.Max.X));
        q.B(NcText("P2093=") + q.n(e.Min.Y));
        q.B(NcText("P2094=") + q.n(e.Max.Y));
        q.B(NcText("P2095=") + q.n(e.Min.Z));
        // The upper Z limit comes from the blank, not from the path's extents like the other five.
        q.B(NcText("P2096=") + q.n(q.BlankTop()));
        q.ToolWithChangeCode();
        q.Blocks({"G17", "G60 X0", "G40", "G90"});
        q.SpindleStart(" M03");
        q.StartXY("G0 X");
        q.SafeHeight();
        q.Coolant();
        if (s.ParamBlock.RotaryCentring != 1) WriteHomeAxes(s);
        break;
    case 59:
        WriteRotaryParameter(q);
        q.ToolWithChangeCode();
        q.Blocks({"G17", "G60 X0", "G40", "G90"});
        q.B(NcText("G0") + q.Speed() + " M3");
        WriteDwellFixed(s);
        q.StartXY("G0 X");
        q.SafeHeight();
        q.Coolant();
        q.B("M10");
        WriteHomeAxes(s);
        break;
    case 66:
        q.Blocks({"G17", "G90"});
        q.ToolWithChangeCode();
        q.SpindleStart();
        WriteDwellFixed(s);
        q.StartXY("G0 X");
        q.SafeHeight();
        q.Coolant();
        break;
    case 88:
        q.Blocks({"G90", "G40", "G17", "G60 X0"});
        q.ToolWithChangeCode();
        q.SpindleStart();
        q.B("M13");
        q.StartXY("G0 X");
        q.SafeHeight();
        q.Coolant();
        break;
    case 91:
        WriteRotaryParameter(q);
        q.ToolWithChangeCode();
        q.Blocks({"G17", "G60 X0", "G40", "G90"});
        q.B(NcText("G0") + q.Speed() + " M3");
        q.Coolant();
        WriteDwellFixed(s);
        q.AtStartPosition("G0 X");
        q.B("M10");
        q.SafeHeight();
        WriteHomeAxes(s);
        break;
    case 101:
        // The moves to Z0 and to X0 Y-1 leave LastPosition as it is.
        q.Blocks({"G17", "G90", "M160", "G0 Z0", "S2T0", "G0 X0 Y-1", "G22 L9055", "S0T0",
                  "(HIER NULLPUNKTE EINGEBEN)"});
        q.StartXY("G0 X");
        // The S and T words are fixed text, so the tool taken above does not appear in them.
        q.Blocks({"G193 X0 Y0 S1", "S1T1", "G1 F=P711 E=P713"});
        q.Coolant();
        if (s.M15State != 0) q.B("M15");
        // Cleared so that a pending M15 is written once.
        s.M15State = 0;
        break;
    case 108: case 109:
        WritePasoAxesStart(q);
        break;
    default:
        break;
    }
}

}  // namespace zevo
