#include "nc/PcControlProgramStart.h"

#include <string>

#include "core/Messages.h"
#include "core/ScreenLayout.h"
#include "nc/NcAxisWords.h"
#include "nc/NcBlockOutput.h"
#include "nc/NcCoolant.h"
#include "nc/NcMachineCycles.h"
#include "nc/NcNumberFormat.h"
#include "nc/NcPreamble.h"
#include "nc/NcSpindleFeed.h"
#include "nc/NcToolCall.h"

namespace zevo {

namespace {

// Tool-change choice of dialects 25 and 81 that calls the tool by its name.
constexpr uint8_t kCallToolByName = 2;

// The texts and blocks the sequences are made of, bound to the pass's state.
struct Steps {
    TNcGeneratorState& s;

    void B(const NcText& text) const { EmitNcBlock(text, s); }
    void Blocks(std::initializer_list<const char*> texts) const {
        for (const char* text : texts) B(text);
    }
    // A raw line; the tape-start line ends in the dialect's end of block.
    void R(const char* text) const { AppendToNcBuffer(NcText(text) + "\r\n", s); }
    void TapeStart() const { AppendToNcBuffer(NcText("%12345*%") + GetEndOfBlock(s), s); }
    NcText n(float v) const { return FormatNcNumber(v, s); }
    NcText Tool() const { return WriteToolCall(s); }
    NcText Speed() const { return WriteSpindleSpeed(s); }
    // B {ToolCall} + {ToolChangeCode}.
    void ToolWithChangeCode() const { B(Tool() + FormatToolChangeCode(s)); }
    // B {SpindleSpeed} + word.
    void SpindleStart(const char* word = " M3") const { B(Speed() + word); }
    void Coolant() const { B(WriteCoolantBlock(s)); }
    void SafeHeight() const { B(NcText("G0 Z") + n(s.ParamBlock.SafeZ)); }
    bool HasStartPosition() const { return s.ParamBlock.StartX > -9999.0f && s.ParamBlock.StartY > -9999.0f; }
    // Start XY: prefix x " Y" y at the chosen start position; with yNegated the Y word
    // carries -y (LastPosition keeps y).
    void StartXY(const char* prefix, bool yNegated = false) const {
        float x = 0, y = 0;
        ChooseStartXY(s, x, y);
        B(NcText(prefix) + n(x) + " Y" + n(yNegated ? -y : y));
    }
    // B prefix x " Y" y at (x, y), which becomes LastPosition X, Y rounded to the
    // dialect's resolution.
    void PositionAt(const char* prefix, float x, float y) const {
        B(NcText(prefix) + n(x) + " Y" + n(y));
        s.LastPosition.X = RoundedToDialectResolution(x, s);
        s.LastPosition.Y = RoundedToDialectResolution(y, s);
    }
    void AtStartPosition(const char* prefix) const {
        B(NcText(prefix) + n(s.ParamBlock.StartX) + " Y" + n(s.ParamBlock.StartY));
    }
};

// 5: the blank from the plate rectangle, the dwell, then always the first move.
void WriteKuhlmannStart(const Steps& q) {
    const TExtentsPair& e = q.s.PathExtents;
    q.B(NcText("G98 X") + q.n(PlateRect.X1) + " Y" + q.n(PlateRect.Y1) + " Z" + q.n(e.Min.Z) + " I" +
        q.n(PlateRect.X2) + " J" + q.n(PlateRect.Y2) + " K" + q.n(1.1f * q.s.FirstToolClearance + e.Max.Z));
    q.B("G54");
    q.ToolWithChangeCode();
    q.SpindleStart();
    WriteDwell(q.s);
    q.PositionAt("G0 G40 G90 X", q.s.FirstMove.X, q.s.FirstMove.Y);
}

// 9, 106: the rapid speed in micrometres per second, then the start in three axes. No
// tool: the first tool header of the path calls it.
void WriteIselStart(const Steps& q) {
    TNcGeneratorState& s = q.s;
    q.B(NcText("FASTVEL ") + FormatRoundedInteger(s.ParamBlock.RapidFeed * 1000000.0f / 60.0f));
    if (s.Dialect == 106) WriteCoolantOff(s);
    float x = 0, y = 0;
    ChooseStartXY(s, x, y);
    q.B(NcText("FASTABS X") + q.n(x) + " Y" + q.n(y));
    // Where it went, also over the mark a rotary axis left for the first move.
    if (q.HasStartPosition()) {
        s.LastPosition.X = s.ParamBlock.StartX;
        s.LastPosition.Y = s.ParamBlock.StartY;
    }
    q.B(NcText("FASTABS Z") + q.n(s.ParamBlock.SafeZ));
    s.LastPosition.Z = -s.ParamBlock.SafeZ;
}

// 25, 81: set-up, positioning, then the first tool unless it is a drill head.
void WriteMultiCamStart(const Steps& q) {
    TNcGeneratorState& s = q.s;
    s.NextToolNumber = s.FirstToolNumber;
    s.CurrentSpeed = s.FirstToolSpeed;
    q.Blocks({"G17", "G90", "G75"});
    q.StartXY("G0 X");
    if (s.NextToolNumber > 1000) return;
    s.CurrentToolNumber = s.NextToolNumber;
    if (DialectRecordOf(s).ToolChangeCode == kCallToolByName) {
        std::string name = s.ToolName.str();
        TrimTrailingBlanks(name);
        s.ToolName = name;
        // The whole name: the field holds at most 40 characters, all of which the
        // control reads.
        q.B(NcText("G00 C") + name);
    } else {
        q.B(q.Tool());
    }
    q.B(NcText("G97 ") + q.Speed());
}

// 31: its own commands; the scale of the axes by the answer to the driver's question.
void WriteCobalmStart(const Steps& q) {
    TNcGeneratorState& s = q.s;
    q.Blocks({"!1 SBC 0 0", "$1", "VEL X10000 Y10000 Z2000"});
    q.B(s.CobalmScaleAnswer ? "SCZ XVV30 YVV31 ZVV32" : "SCZ X0.00 Y0.00 ZVV32");
    q.AtStartPosition("MOV X");
    q.B(NcText("MOV Z") + q.n(-s.ParamBlock.SafeZ));
    q.B(q.Speed());
    s.SpindleStateFlag = 0;
}

// 37: the blank from the plate rectangle (corner and size), its depth from the path.
void WriteBesGravStart(const Steps& q) {
    const TExtentsPair& e = q.s.PathExtents;
    q.B(NcText("G98 X") + q.n(PlateRect.X1) + " Y" + q.n(PlateRect.Y1) + " Z" + q.n(e.Min.Z) + " I" +
        q.n(PlateRect.X2 - PlateRect.X1) + " J" + q.n(PlateRect.Y2 - PlateRect.Y1) + " K" + q.n(e.Max.Z - e.Min.Z));
    q.B(NcText("G0 G17 G90 Z") + q.n(q.s.ParamBlock.SafeZ));
    q.ToolWithChangeCode();
    q.SpindleStart();
    EmitStartPositionXY(q.s);
}

// 40: the tool-use condition and the variables of the first tool.
void WriteRoedersStart(const Steps& q) {
    TNcGeneratorState& s = q.s;
    WriteToolUseCondition(s);
    q.ToolWithChangeCode();
    q.SpindleStart();
    s.ToolIndex = 0;
    WriteToolVariables(s);
    q.Blocks({"IF (( $Dia_Diff_d1 != 0 ) or ($rad_Diff_l1 != 0 ))", "  Xcall $laenge", "ENDIF", "SH"});
    q.AtStartPosition("G0 X");
}

// 44: the declarations and the home run of the robot program. No tool.
void WriteKukaStart(const Steps& q) {
    q.Blocks({";--------- Deklarationsteil ---------", "EXT BAS (BAS_COMMAND :IN,REAL :IN )", "DECL AXIS HOME"});
    q.R("");
    q.Blocks({";---------- Initialisierung ---------", "BAS (#INITMOV,0 )", ";Initialisierung von Geschwindigkeiten,",
              ";Beschleunigungen, $BASE, $TOOL, etc.", "HOME={AXIS: A1 0,A2 -90,A3 90,A4 0,A5 0,A6 0}"});
    q.R("");
    q.Blocks({";------------- Hauptteil ------------", "PTP HOME  ; SAK-Fahrt, Homeposition"});
    q.R("");
    const TNcParamBlock& p = q.s.ParamBlock;
    q.B(NcText("PTP {X ") + q.n(p.StartX) + " Y " + q.n(p.StartY) + " Z " + q.n(p.SafeZ) + "}");
}

// 58, 100, 107: tape start, set-up, tool, spindle and coolant.
void WriteWinPcNcHead(const Steps& q) {
    q.TapeStart();
    q.B("G64 G17 G90 ");
    q.ToolWithChangeCode();
    q.SpindleStart();
    q.Coolant();
}

// 76: positioning first, then the tool with its length offset.
void WriteBeamiconStart(const Steps& q) {
    q.R("%");
    q.B("G55");
    q.StartXY("G0 X");
    q.SafeHeight();
    q.ToolWithChangeCode();
    q.Blocks({"G54", "G43"});
    q.B(q.Speed());
    if (q.s.ParamBlock.CoolantOn != 0) q.Coolant();
}

bool InThisFamily(int dialect) {
    switch (dialect) {
    case 5: case 9: case 25: case 31: case 37: case 40: case 41: case 44: case 45: case 46: case 48: case 50:
    case 56: case 58: case 76: case 80: case 81: case 82: case 86: case 94: case 95: case 96: case 100:
    case 106: case 107: case 110: case 111: case 112:
        return true;
    default:
        return false;
    }
}

}  // namespace

void WritePcControlProgramStart(TNcGeneratorState& s) {
    if (!InThisFamily(s.Dialect)) return;
    const Steps q{s};
    switch (s.Dialect) {
    case 9: case 25: case 44: case 81: case 106:
        break;
    default:
        TakeFirstTool(s);
        break;
    }

    switch (s.Dialect) {
    case 5:
        WriteKuhlmannStart(q);
        break;
    case 9: case 106:
        WriteIselStart(q);
        break;
    case 25: case 81:
        WriteMultiCamStart(q);
        break;
    case 31:
        WriteCobalmStart(q);
        break;
    case 37:
        WriteBesGravStart(q);
        break;
    case 40:
        WriteRoedersStart(q);
        break;
    case 41:
        q.TapeStart();
        q.B(NcText("G64 G17 G90 ") + q.Speed() + " M3 " + q.Tool());
        q.ToolWithChangeCode();
        q.SpindleStart();
        EmitStartPosition(true, s);
        break;
    case 44:
        WriteKukaStart(q);
        break;
    case 45:
        q.Blocks({"G17", "G90", "G75"});
        q.B(q.Speed());
        q.B(NcText("G00 ") + q.Tool());
        q.AtStartPosition("G00 X");
        break;
    case 46:
        q.B(q.Tool() + " " + q.Speed() + " M3");
        q.StartXY("G0 G40 G90 X");
        break;
    case 48:
        q.B("G74");
        q.B(NcText("M06 ") + q.Tool());
        q.B(NcText("M25 ") + q.Speed());
        q.Blocks({"M10 O6.1", "M10 O2.1"});
        EmitStartPosition(true, s);
        break;
    case 50:
        q.ToolWithChangeCode();
        q.SpindleStart();
        // At the first move, and only when a start position is set.
        if (q.HasStartPosition()) q.PositionAt("G0 X", s.FirstMove.X, s.FirstMove.Y);
        break;
    case 56:
        q.Blocks({"G17", "G90"});
        q.ToolWithChangeCode();
        q.SpindleStart();
        q.Coolant();
        q.StartXY("G0 X");
        q.SafeHeight();
        break;
    case 58: case 107:
        WriteWinPcNcHead(q);
        q.StartXY("G0 X");
        break;
    case 100:
        // The lathe: without a start position on the axis, at X of the first move.
        WriteWinPcNcHead(q);
        if (q.HasStartPosition()) q.AtStartPosition("G0 X");
        else q.PositionAt("G0 X", s.FirstMove.X, 0.0f);
        break;
    case 76:
        WriteBeamiconStart(q);
        break;
    case 80:
        q.Blocks({"M90", "G75"});
        q.StartXY("G0 X", true);
        q.B(q.Tool());
        q.B("M12");
        q.B(NcText("G0 Z") + q.n(-s.ParamBlock.SafeZ));
        break;
    case 82:
        // No tool call: the control takes the tool by hand.
        q.B("G71 //in mm");
        q.B(q.Speed());
        EmitStartPosition(true, s);
        break;
    case 86: case 111:
        q.Blocks({"G17", "G40 G50 G80 G90 G91.1"});
        q.ToolWithChangeCode();
        q.SpindleStart();
        q.StartXY("G0 X");
        q.Coolant();
        break;
    case 94: case 95: case 96:
        q.B(s.Dialect == 96 ? "G90 G21 G17" : "G90 G17");
        q.ToolWithChangeCode();
        q.SpindleStart(" M03");
        EmitStartPositionXY(s);
        break;
    case 110: case 112:
        q.B("G90 G40 G17");
        q.ToolWithChangeCode();
        // 112 writes a spindle at rest ("S0 M22") without M3.
        q.SpindleStart(s.Dialect == 112 && s.CurrentSpeed == 0.0f ? "" : " M3");
        EmitStartPosition(true, s);
        break;
    default:
        break;
    }
}

}  // namespace zevo
