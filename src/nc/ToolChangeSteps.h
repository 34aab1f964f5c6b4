// The elements the tool-change sequences are written with, bound to one change: the
// position text handed in and the pass's state. The notation is that of ToolChange.h;
// each member either gives a text or emits its block through EmitNcBlock (a block whose
// text comes out empty is not written).
#pragma once

#include <cmath>

#include "nc/NcAxisWords.h"
#include "nc/NcBlockOutput.h"
#include "nc/NcCoolant.h"
#include "nc/NcNumberFormat.h"
#include "nc/NcSpindleFeed.h"
#include "nc/NcToolCall.h"
#include "nc/ToolChange.h"

namespace zevo {

struct ToolChangeSteps {
    const NcText& p;
    TNcGeneratorState& s;

    void Block(const NcText& text) const { EmitNcBlock(text, s); }
    NcText H() const { return SafeZText(s); }
    NcText N(float value) const { return FormatNcNumber(value, s); }
    // "G0 Z" H (or "G00 Z" H).
    void Retract(const char* word = "G0 Z") const { Block(NcText(word) + H()); }
    // Takes the tool and gives its call.
    NcText TakeAndCall() const {
        TakeTool(s);
        return WriteToolCall(s);
    }
    NcText CC() const { return FormatToolChangeCode(s); }
    NcText S() const { return WriteSpindleSpeed(s); }
    NcText T() const { return ToolNumberText(s); }
    NcText PY() const { return PositionWithStartY(p, s); }
    void Coolant() const { Block(WriteCoolantBlock(s)); }
    void CoolantOffWhenOn(const char* word = "M9") const {
        if (s.ParamBlock.CoolantOn) Block(word);
    }
    void RapidXY() const { WriteApproachRapidBlock(s); }
    void Rapid(const char* word = "G0") const { Block(NcText(word) + p); }
    void CP() const { s.CoolantPending = 1; }
    void LF0() const { s.LastFeed = 0.0f; }
    // |(-SafeZ) - LastPosition Z| <= 0.001.
    bool AtSafeHeight() const { return std::fabs(-s.ParamBlock.SafeZ - s.LastPosition.Z) <= 0.001f; }
    // The position handed in was not written: the next move writes both X and Y.
    void PositionUnknown() const {
        s.LastPosition.X = kNoPosition;
        s.LastPosition.Y = kNoPosition;
    }
    // [TC CC]
    void CallWithCode() const {
        NcText tc = TakeAndCall();
        Block(tc + CC());
    }
    // [TC " " S CC]
    void CallSpeedCode() const {
        NcText text = TakeAndCall();
        text += " ";
        text += S();
        Block(text + CC());
    }
    // [S " M3"]
    void SpindleOn(const char* word = " M3") const { Block(S() + word); }
};

}  // namespace zevo
