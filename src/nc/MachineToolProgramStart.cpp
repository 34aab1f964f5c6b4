#include "nc/MachineToolProgramStart.h"

#include <cmath>

#include "nc/NcIncludeFiles.h"
#include "nc/NcMachineCycles.h"
#include "nc/ProgramStartSteps.h"

namespace zevo {

namespace {

// 2, 78: the include head, then down to the clearance at the start feed.
void WriteKoernerStart(const ProgramStartSteps& q) {
    TNcGeneratorState& s = q.s;
    q.B("G90");
    EmitIncludeFile(kIncludeHeadFile, s);
    q.B("G52");
    q.B(q.ToolCall());
    q.B(q.Speed());
    q.StartXY("G0 X");
    s.LastFeed = 0.85f;
    q.SafeHeight();
    q.B(NcText("G1 Z") + q.n(s.FirstToolClearance) + WriteFeed(s));
    s.LastPosition.Z = -s.FirstToolClearance;
}

// 11: the start position in the G18 plane.
void WriteMaho432Start(const ProgramStartSteps& q) {
    TNcGeneratorState& s = q.s;
    q.REob("%PM");
    q.REob("N9001");
    q.B("G90");
    q.B(NcText("G18 ") + q.ToolCall() + q.ChangeCode());
    q.B(NcText("G40 ") + q.Speed() + " M3");
    float x = 0, y = 0;
    ChooseStartXY(s, x, y);
    q.B(NcText("G0 X") + q.n(-x) + " Z" + q.n(y));
}

// 32: the turret lathe, on the cylinder surface (C for Y) or on the face (polar
// interpolation). Both position at StartY (the C angle of StartY on the cylinder), so
// LastPosition Y is StartY: the main loop writes Y on the cylinder as the increment " H"
// from it, and on the face leaves out a Y word equal to it. Only without a start position
// (StartY -9999 or less) does it become 0, in place of the mark of the rotary axis.
void WriteTurretLatheStart(const ProgramStartSteps& q) {
    TNcGeneratorState& s = q.s;
    const TNcParamBlock& p = s.ParamBlock;
    s.LastPosition.Y = p.StartY > -9999.0f ? p.StartY : 0.0f;
    q.Blocks({"G40 G80 G90 G97 G98", "G28 U0 W0", "M201"});
    q.B(q.ToolCall());
    q.B(q.Speed() + " M203");
    if (s.Dialect32Rotary) {
        q.B(NcText("G50 W0. H0. U-") + q.n(std::fabs(p.CylinderDiameter)));
        q.B(NcText("G0 X") + q.SafeZ());
        q.B(NcText("G0 Z") + q.n(p.StartX) + " C" + q.n(-s.RotaryFactor * p.StartY));
    } else {
        q.Blocks({"G50 H0.", "G0 C0.", "G12.1"});
        q.SafeHeight();
        q.AtStartPosition("G0 X");
    }
    q.B("M211");
}

// 77: the tool measuring and the zero offset chosen in the settings.
void WriteToolMeasuring(const ProgramStartSteps& q) {
    const TNcParamBlock& p = q.s.ParamBlock;
    if (p.ToolMeasuring == 1) q.Blocks({"G383", "G79"});
    else if (p.ToolMeasuring == 2) q.Blocks({"G188", "G79"});
    else return;
    switch (p.ZeroOffsetChoice) {
    case 1: q.B("G59 P3"); break;
    case 3: q.B("G54 P1"); break;
    default: q.B(";G59 P3"); break;
    }
}

}  // namespace

void WriteMachineToolProgramStart(TNcGeneratorState& s) {
    switch (s.Dialect) {
    case 2: case 3: case 4: case 6: case 7: case 11: case 12: case 14: case 16: case 23: case 32: case 49: case 52:
    case 53: case 63: case 67: case 77: case 78: case 79: case 87: case 97: case 98:
        TakeFirstTool(s);
        break;
    default:
        return;
    }
    const ProgramStartSteps q{s};
    switch (s.Dialect) {
    case 2: case 78:
        WriteKoernerStart(q);
        break;
    case 3:
        q.REob("%");
        EmitFirstToolCall(" ", "", s);
        EmitStartPosition(true, s);
        s.LastFeed = 0.0f;
        break;
    case 4:
        q.B("G90");
        q.AtStartPosition("R X");
        q.Blocks({"R Z10.", "M05", "G49 R"});
        q.B(q.ToolCall() + " M06");
        q.B("G48 R");
        q.B(NcText("M03") + q.Speed() + " R Z" + q.SafeZ());
        break;
    case 6:
        q.REob("%12345*%");
        q.B(NcText("G64 G17 G90") + q.Speed() + " M3 " + q.ToolCall());
        q.ToolWithChangeCode();
        q.SpindleStart();
        EmitStartPosition(true, s);
        break;
    case 7: case 77:
        q.REob(NcText(";") + q.ProgramName());
        q.B("G90 G17");
        q.ToolWithChangeCode();
        if (s.Dialect == 7) WriteCycleCall(s);
        else WriteToolMeasuring(q);
        q.SpindleStart();
        EmitStartPosition(true, s);
        break;
    case 11:
        WriteMaho432Start(q);
        break;
    case 12:
        q.Blocks({"G0", "(UOT,1,X0,Y0,Z-240)", "G17", "M05 S0", "G79 Z0"});
        q.ToolWithChangeCode();
        q.B(NcText("h") + q.ToolNumber());
        q.B(NcText("M3 ") + q.Speed());
        q.Coolant();
        q.B("G0 G90");
        break;
    case 14:
        q.B(q.ToolCall() + " L31");
        q.B(NcText("M3 ") + q.Speed());
        q.B("M41");
        EmitStartPosition(true, s);
        break;
    case 16:
        q.ToolWithChangeCode();
        q.B(q.Speed());
        EmitStartPosition(true, s);
        q.Coolant();
        break;
    case 23:
        // No tool call and no positioning: the tool is current, the path calls nothing. The
        // tool stands wherever it stood, so the first move writes both X and Y.
        q.Blocks({"G90", "G01 G42"});
        s.LastPosition.X = kNoPosition;
        s.LastPosition.Y = kNoPosition;
        break;
    case 32:
        WriteTurretLatheStart(q);
        break;
    case 49:
        q.Blocks({"G0 G76 Z0 M5 M70", "G22 V1", "G54", "G60 X0 Y0 Z0"});
        q.B(q.ToolCall());
        q.B(q.ChangeCode());
        q.SpindleStart();
        EmitStartPosition(true, s);
        break;
    case 52:
        q.B("O1");
        q.SafeHeight("G00 Z");
        q.StartOrFirstMove("G00 X");
        q.ToolWithChangeCode();
        q.SpindleStart();
        q.Coolant();
        break;
    case 53:
        q.Blocks({"G17", "G51", "G54"});
        q.ToolWithChangeCode();
        q.B(NcText("G40 ") + q.Speed() + " M3");
        q.StartXY("G0 X");
        break;
    case 97:
        q.Blocks({"G17", "G52"});
        q.ToolWithChangeCode();
        q.B(NcText("G40 ") + q.Speed() + " M3");
        EmitStartPositionXY(s);
        break;
    case 63:
        q.B("G55");
        q.B(NcText("G92 X0 Y0 Z") + q.n(s.ZCorrection));
        q.ToolWithChangeCode();
        q.SpindleStart();
        q.B("M62");
        q.StartXY("G0 X");
        break;
    case 67:
        q.Blocks({"G17", "G52"});
        q.ToolWithChangeCode();
        q.SpindleStart();
        q.Coolant();
        q.StartXY("G0 X");
        break;
    case 79:
        // The XY positioning before the tool block and again after it.
        q.StartXY("G0 X");
        EmitFirstToolCall(" G17 ", q.ChangeCode(), s);
        q.B("G68 P3");
        EmitStartPosition(true, s);
        break;
    case 87:
        q.B("G90");
        q.ToolWithChangeCode();
        q.B(q.Speed());
        q.StartXY("G00 X");
        q.Coolant();
        break;
    case 98:
        q.B("G90");
        q.ToolWithChangeCode();
        q.B(NcText("G00 Z") + q.SafeZ() + " " + q.Speed());
        q.StartXY("G00 X");
        q.Coolant();
        break;
    default:
        break;
    }
}

}  // namespace zevo
