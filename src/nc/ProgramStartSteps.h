// The elements the program-start sequences of the Heidenhain, Siemens, Eckelmann and other
// machine-tool controllers are made of, bound to the pass's state: blocks, raw lines,
// numbers in the dialect's format and the texts of the machine words. Notation: NcPreamble.h.
#pragma once

#include <initializer_list>

#include "nc/NcAxisWords.h"
#include "nc/NcBlockOutput.h"
#include "nc/NcCoolant.h"
#include "nc/NcGeneratorState.h"
#include "nc/NcNumberFormat.h"
#include "nc/NcPreamble.h"
#include "nc/NcSpindleFeed.h"
#include "nc/NcToolCall.h"

namespace zevo {

struct ProgramStartSteps {
    TNcGeneratorState& s;

    // B: one block through the block output (empty texts write nothing).
    void B(const NcText& text) const { EmitNcBlock(text, s); }
    void Blocks(std::initializer_list<const char*> texts) const {
        for (const char* text : texts) B(text);
    }
    // R: a raw line ended by CR LF; REob: a raw line ended by the dialect's end of block.
    void R(const NcText& text) const { AppendToNcBuffer(text + "\r\n", s); }
    void REob(const NcText& text) const { AppendToNcBuffer(text + GetEndOfBlock(s), s); }

    NcText n(float v) const { return FormatNcNumber(v, s); }
    NcText SafeZ() const { return n(s.ParamBlock.SafeZ); }
    NcText ToolCall() const { return WriteToolCall(s); }
    NcText ChangeCode() const { return FormatToolChangeCode(s); }
    NcText Speed() const { return WriteSpindleSpeed(s); }
    NcText ToolNumber() const { return CurrentToolNumberText(s); }
    NcText ProgramName() const { return NcText(s.ProgramName); }

    // B {ToolCall} + {ToolChangeCode}.
    void ToolWithChangeCode() const { B(ToolCall() + ChangeCode()); }
    // B {SpindleSpeed} + word.
    void SpindleStart(const char* word = " M3") const { B(Speed() + word); }
    void Coolant() const { B(WriteCoolantBlock(s)); }
    // B word + SafeZ.
    void SafeHeight(const char* word = "G0 Z") const { B(NcText(word) + SafeZ()); }

    bool HasStartPosition() const { return s.ParamBlock.StartX > -9999.0f && s.ParamBlock.StartY > -9999.0f; }
    // B prefix + StartX + " Y" + StartY + suffix: the start position as set, whatever it holds.
    void AtStartPosition(const char* prefix, const char* suffix = "") const {
        B(NcText(prefix) + n(s.ParamBlock.StartX) + " Y" + n(s.ParamBlock.StartY) + suffix);
    }
    // Start XY: prefix + x + " Y" + y + suffix at the chosen start position.
    void StartXY(const char* prefix, const char* suffix = "") const {
        float x = 0, y = 0;
        ChooseStartXY(s, x, y);
        B(NcText(prefix) + n(x) + " Y" + n(y) + suffix);
    }
    // B prefix + x + " Y" + y at (x, y), which becomes LastPosition X, Y rounded to the
    // dialect's resolution.
    void PositionAt(const char* prefix, float x, float y) const {
        B(NcText(prefix) + n(x) + " Y" + n(y));
        s.LastPosition.X = RoundedToDialectResolution(x, s);
        s.LastPosition.Y = RoundedToDialectResolution(y, s);
    }
    // The positioning of 51 and 52: the start position with startPrefix when it is set,
    // otherwise the first move with "G0 X", which then becomes LastPosition X, Y.
    void StartOrFirstMove(const char* startPrefix) const {
        if (HasStartPosition()) AtStartPosition(startPrefix);
        else PositionAt("G0 X", s.FirstMove.X, s.FirstMove.Y);
    }
    // The upper Z of a blank form: 1.1 times the first tool's clearance above the path's top.
    float BlankTop() const { return 1.1f * s.FirstToolClearance + s.PathExtents.Max.Z; }
};

}  // namespace zevo
