/*
 * Writes the opening blocks of an NC program for nine dialects. The first switch turns other
 * dialects away and takes the first tool, so that the tool and speed words formed afterwards
 * belong to it. The second switch sends the dialect's sequence through ProgramStartSteps, block by
 * block in call order. Both switches list the same dialects; a new one has to be added to both.
 */
#include "nc/SiemensProgramStart.h"

#include "nc/ProgramStartSteps.h"

namespace zevo {

void WriteSiemensProgramStart(TNcGeneratorState& s) {
    switch (s.Dialect) {
    case 34: case 35: case 36: case 51: case 64: case 72: case 74: case 75: case 83:
        TakeFirstTool(s);
        break;
    default:
        return;
    }
    const ProgramStartSteps q{s};
    const TExtentsPair& e = s.PathExtents;
    const float diameter = s.ParamBlock.CylinderDiameter;
    switch (s.Dialect) {
    case 34:
        // X, Y, Z carry the lower corner and I, J, K the upper one, not a size. With a top of 0
        // and a clearance of 2, K is 2.2.
        q.B(NcText("G98 X") + q.n(e.Min.X) + " Y" + q.n(e.Min.Y) + " Z" + q.n(e.Min.Z) + " I" + q.n(e.Max.X) + " J" +
            q.n(e.Max.Y) + " K" + q.n(q.BlankTop()));
        q.ToolWithChangeCode();
        q.SpindleStart();
        q.SafeHeight("G00 Z");
        q.AtStartPosition("G00 G40 G80 G90 G54 X", " M10");
        break;
    case 35:
        // A subprogram: no positioning; its first move comes from the main loop and writes
        // both X and Y, wherever the tool stood.
        q.ToolWithChangeCode();
        q.B(q.Speed());
        s.LastPosition.X = kNoPosition;
        s.LastPosition.Y = kNoPosition;
        break;
    case 36:
        q.B("L_KOPF");
        q.SafeHeight("G00 Z");
        q.B("G54");
        q.AtStartPosition("G00 G40 G90 X");
        q.ToolWithChangeCode();
        q.SpindleStart();
        break;
    case 51:
        q.SafeHeight("G55 G00 Z");
        q.StartOrFirstMove("G00 X");
        q.ToolWithChangeCode();
        q.SpindleStart();
        break;
    case 64:
        q.B(NcText("TRANS Z") + q.n(s.ZCorrection));
        q.B(q.ToolCall() + " D1");
        q.B("L06");
        q.SpindleStart();
        q.PositionAt("G0 X", s.FirstMove.X, s.FirstMove.Y);
        break;
    case 72:
        q.B(q.ToolCall());
        // A block of its own; when the change code is empty, nothing is written.
        q.B(q.ChangeCode());
        q.SpindleStart();
        q.Blocks({"G54", "TRANS Z1000"});
        q.SafeHeight("G00 Z");
        q.Coolant();
        q.StartXY("G00 G40 G90 X");
        break;
    case 74: {
        q.Blocks({"G0 X300 D0", "G0 Z150 D0"});
        q.B(NcText("G19 ") + q.ToolCall() + " D1 M7");
        // Spindle 1 is turned to 0 degrees before the transformation starts; the tool runs on
        // spindle 2, which M2=3 starts below.
        q.B("SPOS[1]=0");
        // TRACYL takes the full diameter and TRANS X half of it: a diameter of 80 gives 80 here
        // and 40 there.
        q.B(NcText("TRACYL(") + FormatTrimmedNumber(diameter) + ")");
        q.B("G54");
        q.B(NcText("TRANS X") + FormatTrimmedNumber(diameter / 2.0f));
        q.B("DIAMOF");
        q.B(NcText("G0 G40 G90 G94 Z0 Y0 ") + q.Speed() + " M2=3");
        q.Coolant();
        // On the cylinder surface the drawing's X runs along Z and its Y around the axis.
        float x = 0, y = 0;
        ChooseStartXY(s, x, y);
        // A start at X 10, Y 5 is written as Z 10, Y -5.
        q.B(NcText("G0 Z") + q.n(x) + " Y" + q.n(-y));
        break;
    }
    case 75:
        q.Blocks({"G0 X300 D0", "G0 Z150 D0"});
        q.B(NcText("G17 ") + q.ToolCall() + " D1 M7");
        q.Blocks({"SPOS[1]=0", "DIAMOF", "TRANSMIT", "G54"});
        q.B(NcText("G0 G40 G90 G94 Z5 ") + q.Speed() + " M2=3");
        q.Coolant();
        // On the face the drawing's axes keep their names, so the ordinary start positioning
        // serves.
        q.StartXY("G0 X");
        break;
    case 83:
        q.Blocks({"Z_HOCH", "G501", "G90 G40 G17", "HSCCFG(1,0.030,3,0.30)", "FFWON", "SOFT"});
        q.B(q.ToolCall());
        q.B(q.ChangeCode());
        q.Blocks({"D1", "M13 M46 M21"});
        q.B(NcText("M3 ") + q.Speed());
        q.SafeHeight();
        q.StartXY("G0 X");
        q.Coolant();
        break;
    default:
        break;
    }
}

}  // namespace zevo
