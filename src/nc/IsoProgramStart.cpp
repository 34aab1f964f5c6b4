/*
 * Writes the opening blocks of a program for the ISO G-code dialects: modal settings, tool call,
 * spindle start and first positioning, in the order each control expects. Start wraps the
 * generator state and offers short calls that either return a word as text or write a finished
 * block. A first switch decides whether the first tool is taken before any tool word is formed,
 * and a second writes the sequence. Besides the text, the cases keep LastPosition in step where
 * they write coordinates on their own, because later moves build on it.
 */
#include "nc/IsoProgramStart.h"

#include "nc/NcAxisWords.h"
#include "nc/NcBlockOutput.h"
#include "nc/NcCoolant.h"
#include "nc/NcNumberFormat.h"
#include "nc/NcPreamble.h"
#include "nc/NcSpindleFeed.h"
#include "nc/NcToolCall.h"

namespace zevo {

namespace {

// The elements of the sequences, bound to the pass's state.
struct Start {
    // Held by reference, so the const members can still change the generator state through the
    // routines they call.
    TNcGeneratorState& s;

    // The normal way out for a block; REob and R go past EmitNcBlock and append their line
    // straight to the buffer.
    void B(const NcText& text) const { EmitNcBlock(text, s); }
    // A raw line ending in the dialect's end of block.
    void REob(const char* text) const { AppendToNcBuffer(NcText(text) + GetEndOfBlock(s), s); }
    // Ends in CR LF whatever end of block the dialect has, as needed for the "%" lines of 18 and
    // 38.
    void R(const NcText& text) const { AppendToNcBuffer(text + "\r\n", s); }
    NcText n(float v) const { return FormatNcNumber(v, s); }
    NcText SafeZ() const { return n(s.ParamBlock.SafeZ); }
    // StartX and StartY are the parameters exactly as set, whereas StartXY lets ChooseStartXY
    // decide on the position. The two are not interchangeable in a sequence.
    NcText StartX() const { return n(s.ParamBlock.StartX); }
    NcText StartY() const { return n(s.ParamBlock.StartY); }
    NcText TC() const { return WriteToolCall(s); }
    NcText CC() const { return FormatToolChangeCode(s); }
    NcText SS() const { return WriteSpindleSpeed(s); }
    NcText T() const { return CurrentToolNumberText(s); }
    NcText K() const { return WriteCoolantBlock(s); }
    // B "G0 Z" SafeZ (or "G00 Z").
    void SafeHeight(const char* word = "G0 Z") const { B(NcText(word) + SafeZ()); }
    // [TC CC]
    void CallWithCode() const { B(TC() + CC()); }
    // [SS " M3"]
    void SpindleOn(const char* word = " M3") const { B(SS() + word); }
    // Start XY: prefix x " Y" y suffix at the chosen start position.
    void StartXY(const char* prefix, const NcText& suffix = "") const {
        // ChooseStartXY fills both values. The prefix has to end in the X letter: "G0 X" with 10
        // and 20 becomes "G0 X10 Y20", apart from number formatting, with the suffix in the same
        // block.
        float x = 0, y = 0;
        ChooseStartXY(s, x, y);
        B(NcText(prefix) + n(x) + " Y" + n(y) + suffix);
    }
    void Blocks(std::initializer_list<const char*> texts) const {
        for (const char* text : texts) B(text);
    }
};

// 8, 10: no tool is taken; the start position as set, whatever it holds.
void WriteDigmaStart(const Start& q) {
    q.REob("%1");
    q.B(NcText("G0 G90 X") + q.StartX() + " Y" + q.StartY() + " Z" + q.SafeZ());
    q.SafeHeight();
}

// 42: the H word in at least two digits.
NcText TwoDigitToolNumber(const Start& q) {
    // Tool 5 becomes "05", while 12 stays as it is.
    NcText t = q.T();
    return t.size() == 1 ? NcText("0") + t : t;
}

}  // namespace

void WriteIsoProgramStart(TNcGeneratorState& s) {
    const Start q{s};
    // Three groups: dialects that start without TakeFirstTool, dialects that need it before their
    // first tool word, and all others, which return with nothing written. A new dialect has to be
    // entered here as well as in the switch below.
    switch (s.Dialect) {
    case 8: case 10: case 38: case 102: case 103:
        break;
    case 0: case 13: case 15: case 17: case 18: case 19: case 21: case 24: case 26: case 27: case 28: case 29:
    case 30: case 33: case 42: case 43: case 57: case 60: case 61: case 62: case 65: case 84: case 85: case 89:
    case 90: case 92: case 104:
        TakeFirstTool(s);
        break;
    default:
        return;
    }

    switch (s.Dialect) {
    case 0:
        if (!s.ParamBlock.StartLine.empty()) q.B(NcText(s.ParamBlock.StartLine.str()));
        q.CallWithCode();
        q.SpindleOn();
        EmitStartPosition(true, s);
        break;
    case 8: case 10:
        WriteDigmaStart(q);
        break;
    case 13:
        EmitFirstToolCall(" G17 ", q.CC(), s);
        EmitStartPosition(true, s);
        break;
    case 15: case 17:
        q.B(q.TC());
        q.SpindleOn();
        EmitStartPosition(true, s);
        break;
    case 18:
        q.R(NcText("%") + s.ProgramName + ",MX,");
        q.Blocks({"G90", "G94", "G54", "G17"});
        // Here the start position comes before the tool call, where 0, 13 and 15 position
        // afterwards.
        EmitStartPosition(true, s);
        q.B(q.TC());
        q.B(q.CC());
        // Length compensation is switched on after the change, so that it applies to the new tool.
        q.B("G43");
        q.SpindleOn();
        break;
    case 19:
        q.REob("%1");
        q.B(NcText("G0 G90 X") + q.StartX() + " Y" + q.StartY() + " Z" + q.SafeZ());
        q.B(q.CC() + " " + q.TC());
        q.B(NcText("M100 ") + q.TC());
        q.B(q.SS());
        break;
    case 21:
        q.CallWithCode();
        q.B(NcText("G0 X") + q.StartX() + " Y" + q.StartY());
        q.SafeHeight();
        q.SpindleOn();
        break;
    case 24: case 27:
        // 24 cancels an old length offset with G49, while 27 selects the zero point G54; the rest
        // is the same for both.
        q.B(s.Dialect == 24 ? "G90 G40 G49 G17" : "G90 G54 G40 G17");
        q.B(q.CC() + " " + q.TC());
        // The offset number equals the tool number, so tool 7 gives H7. Z is raised with the
        // offset active before X and Y move.
        q.B(NcText("G0 G43 H") + q.T() + " Z" + q.SafeZ());
        q.B(NcText("G0 X") + q.StartX() + " Y" + q.StartY());
        q.SpindleOn();
        break;
    case 26:
        q.B("G90 G80 G40 G00 G21");
        q.CallWithCode();
        q.B(NcText("G43H") + q.T());
        q.SpindleOn();
        q.StartXY("G0 X");
        q.SafeHeight();
        break;
    case 28: case 89:
        q.B("G17 G40 G80 G90 G94 G98");
        q.CallWithCode();
        EmitStartPositionXY(s);
        q.SpindleOn();
        break;
    case 29:
        // Only a position is written: the first tool is taken into the state, but no call for it
        // appears in the program.
        q.B(NcText("G90 G00 X") + q.StartX() + " Y" + q.StartY());
        break;
    case 30:
        // Always the first move, whatever the start position holds.
        q.B(NcText("G00 X") + q.n(s.FirstMove.X) + " Y" + q.n(s.FirstMove.Y));
        // The rounded values are remembered, because the control knows the position only to the
        // resolution of the written numbers.
        s.LastPosition.X = RoundedToDialectResolution(s.FirstMove.X, s);
        s.LastPosition.Y = RoundedToDialectResolution(s.FirstMove.Y, s);
        q.SafeHeight("G00 Z");
        break;
    case 33: {
        const TExtentsPair& e = s.PathExtents;
        // One block holds the box around the path: X Y Z its low corner, I J K its high one. K
        // lies above the path by 1.1 times the clearance, so a clearance of 10 over a highest Z of
        // 2 gives 13.
        q.B(NcText("G98 X") + q.n(e.Min.X) + " Y" + q.n(e.Min.Y) + " Z" + q.n(e.Min.Z) + " I" + q.n(e.Max.X) + " J" +
            q.n(e.Max.Y) + " K" + q.n(1.1f * s.FirstToolClearance + e.Max.Z));
        q.CallWithCode();
        q.SpindleOn();
        q.SafeHeight("G00 Z");
        q.B(NcText("G00 G40 G90 X") + q.StartX() + " Y" + q.StartY());
        break;
    }
    case 38:
        // Wire cutting: the first tool's number is taken, its speed is not.
        s.CurrentToolNumber = s.FirstToolNumber;
        q.R("%");
        q.B(NcText("G92 X") + q.StartX() + " Y" + q.StartY());
        q.B("(G41 D01 S1)");
        q.B("M22M23");
        break;
    case 42:
        // G30 returns to the second reference point, and Z goes first so that the tool is clear of
        // the work before X and Y travel. G91 with Z0 and X0Y0 makes the return direct, without an
        // intermediate point elsewhere.
        q.Blocks({"G17 G21 G90 G40 G80 G98", "G00 G91 G30Z0", "G30X0Y0", "M01"});
        q.CallWithCode();
        // Needed after the G91 above, which stays in force: without G90 the start position would
        // be read as a distance from where the tool stands.
        q.B("G90 G54");
        q.B(NcText("G00 X") + q.StartX() + " Y" + q.StartY() + " " + q.SS() + " M03");
        q.B(NcText("G43 H") + TwoDigitToolNumber(q) + " Z" + q.SafeZ());
        break;
    case 43:
        q.B("G90 G80 G40 G17");
        q.CallWithCode();
        q.B(NcText("M3 ") + q.SS());
        q.B(NcText("H") + q.T() + " Z" + q.SafeZ());
        q.B(NcText("E1 G0 X") + q.StartX() + " Y" + q.StartY());
        break;
    case 57:
        q.Blocks({"G54", "G17", "G90"});
        q.CallWithCode();
        q.SpindleOn();
        q.B(q.K());
        q.StartXY("G0 X");
        q.SafeHeight();
        break;
    case 60:
        // No positioning: the tool stands wherever it stood, so the first move writes both
        // X and Y.
        q.Blocks({"O0200", "G17 G40 G80 G90 G94 G98"});
        q.SpindleOn();
        s.LastPosition.X = kNoPosition;
        s.LastPosition.Y = kNoPosition;
        break;
    case 61: {
        q.B("G17 G40 G49 G80 G90");
        q.B(q.TC());
        q.B(q.CC());
        q.SpindleOn();
        // The tail is formed before StartXY runs, so the next-tool and coolant words are fetched
        // first. All of it ends up in a single block: position, height, offset number, next tool
        // and coolant.
        const NcText tail = NcText(" Z") + q.SafeZ() + " H" + q.T() + " " + WriteNextToolWord(s) + " " + q.K();
        q.StartXY("G0 G58 G43 X", tail);
        break;
    }
    case 62:
        // G53 Z0 moves in machine coordinates, so Z is lifted independently of the zero point
        // before X and Y go to 0.
        q.Blocks({"G90", "G94", "G17", "G0 G53 Z0", "G0 X0 Y0"});
        // The X0 Y0 above is fixed text that leaves the state untouched, so the position has to be
        // recorded by hand.
        s.LastPosition.X = 0.0f;
        s.LastPosition.Y = 0.0f;
        q.B("M5");
        q.B(q.TC());
        q.B(q.CC());
        q.SpindleOn();
        break;
    case 65:
        q.Blocks({"G54", "G17", "G90", "G61.1"});
        q.CallWithCode();
        q.SpindleOn();
        q.B("G0 X0 Y0");  // LastPosition stays: the start position is written next
        // The length offset is switched on at Z3 over the zero point, so the moves to the start
        // position and to SafeZ that follow already run with it.
        q.B(NcText("G43 Z3 H") + q.T());
        q.B(q.K());
        q.StartXY("G0 X");
        q.SafeHeight();
        break;
    case 84:
        // Z100 is a machine coordinate and does not depend on the work zero; M5 stops the spindle
        // before the tool call.
        q.Blocks({"G15 H01", "G53 Z100. M5"});
        q.CallWithCode();
        q.B(NcText("G90 G0 X") + q.StartX() + " Y" + q.StartY() + " Z" + q.SafeZ());
        q.SpindleOn();
        break;
    case 85:
        q.Blocks({"G54", "G17", "G90"});
        q.CallWithCode();
        q.SpindleOn();
        q.StartXY("G0 X");
        // Unlike 65, the offset is taken over the start position, and no SafeZ block follows: the
        // sequence leaves Z at 3.
        q.B(NcText("G43 Z3 H") + q.T());
        q.B(q.K());
        break;
    case 90:
        q.Blocks({"G90 G0 G17 G40", "G49"});
        q.CallWithCode();
        q.SpindleOn(" M03");
        q.StartXY("G0 X");
        // G49 at the top cancelled the old offset; this block brings in that of the new tool, with
        // H equal to its number, together with the move to SafeZ.
        q.B(NcText("G0 G43 Z") + q.SafeZ() + " H" + q.T());
        q.B(q.K());
        break;
    case 92:
        q.B("G17");
        q.CallWithCode();
        q.SpindleOn(" M03");
        q.Blocks({"M8", "G04 Q8"});
        q.StartXY("G0 X");
        // M8 is written in any case, while K, which also acts on the coolant state, is called only
        // with CoolantOn set.
        if (s.ParamBlock.CoolantOn != 0) q.B(q.K());
        break;
    case 102: case 103:
        // No tool: the first tool change of the main loop calls it.
        q.Blocks({"G98", "G01 E550 F12000", "G54", "G18", "G01 X250 T00", "Z150"});
        break;
    case 104:
        // Z is raised first, then X and Y move, and M13 starts spindle and coolant together. No
        // tool call is written, although the tool is taken for its speed.
        q.SafeHeight();
        EmitStartPositionXY(s);
        q.SpindleOn(" M13");
        break;
    default:
        break;
    }
}

}  // namespace zevo
