/*
 * Writes the opening blocks of a program for Heidenhain controls, from the blank form through the
 * tool call to the first positioning. A first switch lets only the dialects of this family through
 * and takes the first tool into the state; a second one writes the sequence of the dialect. The
 * blocks are built with ProgramStartSteps, bound to the same state, and the small helpers hold the
 * fragments that several dialects share. The order of blocks within a case is the order in the NC
 * program.
 */
#include "nc/HeidenhainProgramStart.h"

#include "nc/ProgramStartSteps.h"

namespace zevo {

namespace {

// "BLK FORM 0.1 Z X.. Y.. Z.." and "BLK FORM 0.2 X.. Y.. Z.."; glued ("BLK FORM0.1") for 22
// and 54. The bottom and top are given.
void WriteBlankForm(const ProgramStartSteps& q, bool glued, float bottom, float top) {
    // 0.1 carries the lowest corner and, with its Z, the spindle axis; 0.2 carries the highest
    // corner. A path from X0 Y0 to X80 Y50 with bottom -10 and top 2 gives X0 Y0 Z-10 and X80 Y50
    // Z2, apart from number formatting.
    const TExtentsPair& e = q.s.PathExtents;
    const char* lower = glued ? "BLK FORM0.1 Z X" : "BLK FORM 0.1 Z X";
    const char* upper = glued ? "BLK FORM0.2 X" : "BLK FORM 0.2 X";
    q.B(NcText(lower) + q.n(e.Min.X) + " Y" + q.n(e.Min.Y) + " Z" + q.n(bottom));
    q.B(NcText(upper) + q.n(e.Max.X) + " Y" + q.n(e.Max.Y) + " Z" + q.n(top));
}
// The usual blank, from the lowest Z of the path up to BlankTop; only dialect 73 passes heights of
// its own.
void WriteBlankForm(const ProgramStartSteps& q, bool glued = false) {
    WriteBlankForm(q, glued, q.s.PathExtents.Min.Z, q.BlankTop());
}

void BeginProgram(const ProgramStartSteps& q) { q.B(NcText("BEGIN PGM ") + q.ProgramName() + " MM"); }
// Defines the tool with length and radius 0, so the definition itself adds no offset.
void ToolDefinition(const ProgramStartSteps& q) { q.B(NcText("TOOL DEF ") + q.ToolNumber() + " L0 R0"); }
// B {ToolCall} " " {SpindleSpeed}.
void ToolCallWithSpeed(const ProgramStartSteps& q) { q.B(q.ToolCall() + " " + q.Speed()); }

// 99: with the rotary axis and no start position, at 0 on the axis the rotary axis takes.
void WriteDmuPositioning(const ProgramStartSteps& q) {
    TNcGeneratorState& s = q.s;
    if (q.HasStartPosition() || !s.RotaryActive) {
        q.StartXY("L X", " FMAX");
        return;
    }
    // The axis that the rotary axis replaces stays at 0 and the other takes the first move: with a
    // first move of X30 Y40, RotaryParallelAxis 1 gives X0 Y40 and 2 gives X30 Y0. Any other value
    // leaves both at 0.
    float x = 0.0f, y = 0.0f;
    if (s.RotaryParallelAxis == 1) y = s.FirstMove.Y;
    else if (s.RotaryParallelAxis == 2) x = s.FirstMove.X;
    q.B(NcText("L X") + q.n(x) + " Y" + q.n(y) + " FMAX");
    s.LastPosition.X = RoundedToDialectResolution(s.LastPosition.X, s);
    s.LastPosition.Y = RoundedToDialectResolution(s.LastPosition.Y, s);
}

}  // namespace

void WriteHeidenhainProgramStart(TNcGeneratorState& s) {
    // A dialect has to stand in this list and in the switch below: one missing here returns before
    // anything is written.
    switch (s.Dialect) {
    case 1: case 22: case 47: case 54: case 68: case 69: case 70: case 71: case 73: case 93: case 99: case 105:
        TakeFirstTool(s);
        break;
    default:
        return;
    }
    const ProgramStartSteps q{s};
    const TExtentsPair& e = s.PathExtents;
    switch (s.Dialect) {
    case 1:
        // The DIN/ISO form of the same start: G71 selects millimetres, and G30 and G31 give the
        // low and high corner of the blank as BLK FORM 0.1 and 0.2 do.
        q.REob(NcText("%") + q.ProgramName() + " G71");
        q.B(NcText("G30 G17 X") + q.n(e.Min.X) + " Y" + q.n(e.Min.Y) + " Z" + q.n(e.Min.Z));
        q.B(NcText("G31 G90 X") + q.n(e.Max.X) + " Y" + q.n(e.Max.Y) + " Z" + q.n(q.BlankTop()));
        EmitFirstToolCall(" G17 ", q.ChangeCode(), s);
        q.AtStartPosition("G00 G40 G90 X");
        q.SafeHeight("G00 Z");
        break;
    case 22:
        BeginProgram(q);
        WriteBlankForm(q, true);
        ToolCallWithSpeed(q);
        q.B(NcText("L R F") + q.ChangeCode());
        q.AtStartPosition("L X", " R FMAX M");
        q.B(NcText("L Z") + q.SafeZ() + " R FMAX M");
        break;
    case 47:
        BeginProgram(q);
        WriteBlankForm(q);
        ToolDefinition(q);
        ToolCallWithSpeed(q);
        q.B(NcText("L R F") + q.ChangeCode());
        q.AtStartPosition("L X", " R FMAX M");
        q.B(NcText("L Z") + q.SafeZ() + " R FMAX M03");
        break;
    case 54:
        BeginProgram(q);
        WriteBlankForm(q, true);
        ToolCallWithSpeed(q);
        q.StartXY("L X", " R FMAX M");
        q.B(NcText("L Z") + q.SafeZ() + " R FMAX M03");
        break;
    case 68:
        // Cycle 32 sets the contour tolerance, here 0.1 mm, before any movement.
        q.Blocks({"CYCL DEF 32.0 TOLERANZ", "CYCL DEF 32.1 T0.1"});
        ToolCallWithSpeed(q);
        // The spindle starts in a block of its own, which is why the Z block of this dialect
        // carries no M03.
        q.B("M3");
        q.Coolant();
        q.StartXY("L X", " FMAX");
        q.B(NcText("L Z") + q.SafeZ() + " FMAX");
        break;
    case 69:
        WriteBlankForm(q);
        ToolDefinition(q);
        ToolCallWithSpeed(q);
        q.B(NcText("L") + q.ChangeCode());
        q.Coolant();
        q.StartXY("L X", " F MAX");
        q.B(NcText("L Z") + q.SafeZ() + " F MAX M03");
        break;
    case 70: case 71:
        // The two dialects differ only in the blank form. Both write the change code before the
        // tool call, where 22, 47 and 69 write it after.
        if (s.Dialect == 71) WriteBlankForm(q);
        ToolDefinition(q);
        q.B(NcText("L R0") + q.ChangeCode());
        ToolCallWithSpeed(q);
        q.Coolant();
        q.StartXY("L X", " F5000");
        q.B(NcText("L Z") + q.SafeZ() + " F5000 M03");
        break;
    // A path from Z-20 to Z0 gives a blank from Z-25 to Z0.
    case 73: {
        // The blank's bottom 5 mm lower, its top at the path's top.
        WriteBlankForm(q, false, e.Min.Z - 5.0f, e.Max.Z);
        ToolCallWithSpeed(q);
        const NcText code = q.ChangeCode();
        // The test keeps an empty change code from leaving a bare "L" block.
        if (!code.empty()) q.B(NcText("L") + code);
        // Z comes before X and Y here, so the sideways move already runs at SafeZ.
        q.B(NcText("L Z") + q.SafeZ() + " F MAX M03");
        q.StartXY("L X", " F MAX M13");
        s.CoolantPending = 0;
        break;
    }
    case 93:
        // No Z positioning: the first approach of the main loop brings the tool down.
        WriteBlankForm(q);
        ToolDefinition(q);
        ToolCallWithSpeed(q);
        q.B("L M06");
        q.Coolant();
        q.StartXY("L X", " F MAX");
        break;
    case 99:
        WriteBlankForm(q);
        // M126 lets rotary axes take the shorter way: from 350 to 10 degrees they turn 20 degrees
        // forward, not 340 back. It has to come before the first rotary movement.
        q.B("M126");
        ToolCallWithSpeed(q);
        q.B("M3");
        q.Coolant();
        WriteDmuPositioning(q);
        q.B(NcText("L Z") + q.SafeZ() + " FMAX");
        break;
    case 105:
        WriteBlankForm(q);
        ToolCallWithSpeed(q);
        q.Coolant();
        q.B("M126");
        q.StartXY("L X", " F MAX");
        q.B(NcText("L Z") + q.SafeZ() + " F MAX M03");
        // The rotary axis goes to 0 only after the Z block, so it turns with the tool at SafeZ.
        // Letters 1, 2 and 3 stand for A, B and C; another value writes no block.
        if (s.RotaryActive) {
            switch (s.RotaryLetter) {
            case 1: q.B("L A0 F MAX"); break;
            case 2: q.B("L B0 F MAX"); break;
            case 3: q.B("L C0 F MAX"); break;
            default: break;
            }
        }
        break;
    default:
        break;
    }
}

}  // namespace zevo
