/*
 * Writes the closing blocks of an NC program from one table row per dialect, with the two moves
 * between the table's phases coded as switches. WriteNcProgramEnd looks up the row and alternates
 * its three steps with Retract and Park. Run executes a step: WriteItems splits its text into
 * blocks or raw bytes, and optional rule functions around it handle what depends on the generator
 * state. Both moves work on copies of one target position and mostly go out through Rapid.
 * Everything shares TNcGeneratorState, and several rules clear the flag they have dealt with, so
 * the order of the phases matters.
 */
#include "nc/NcProgramEnd.h"

#include <array>
#include <string_view>

#include "nc/NcAxisWords.h"
#include "nc/NcBlockOutput.h"
#include "nc/NcCoolant.h"
#include "nc/NcIncludeFiles.h"
#include "nc/NcNumberFormat.h"
#include "nc/NcPositioning.h"
#include "nc/NcToolCall.h"
#include "nc/ToolChange.h"

namespace zevo {

namespace {

// ---- The item lists of the table ------------------------------------------------------------
//
// A phase of a dialect is a list of items separated by "|", each one block through
// EmitNcBlock, except:
//   "?" in front   only when CoolantOn is set;
//   "~" in front   raw bytes through AppendToNcBuffer, written exactly as they stand
//                  (control characters and CR LF included);
//   "{P}"          ProgramName;   "{E}" the dialect's end of block;   "{Z}" N(SafeZ).

NcText Expanded(std::string_view item, const TNcGeneratorState& s) {
    // Scans the item once from left to right, testing three characters at each position. A
    // placeholder is replaced and skipped as a whole, so inserted text is not scanned again: a
    // ProgramName containing "{Z}" stays as it is. Any other brace is copied as a plain character,
    // and near the end substr returns a shorter view that cannot match. NcText cuts the result at
    // 255 characters.
    NcText text;
    size_t i = 0;
    while (i < item.size()) {
        if (item.substr(i, 3) == "{P}") {
            text += NcText(s.ProgramName);
            i += 3;
        } else if (item.substr(i, 3) == "{E}") {
            text += GetEndOfBlock(s);
            i += 3;
        } else if (item.substr(i, 3) == "{Z}") {
            // SafeZ goes out with its own sign, as a height; the positions used by Retract and
            // Park hold the same height as the depth -SafeZ.
            text += FormatNcNumber(s.ParamBlock.SafeZ, s);
            i += 3;
        } else {
            text += item[i++];
        }
    }
    return text;
}

// An empty list writes nothing, which is how phases without text stay silent. Since "|" always
// separates, an item cannot contain that character itself. The list is consumed from the front, so
// blocks appear in the order of the table.
void WriteItems(std::string_view items, TNcGeneratorState& s) {
    while (!items.empty()) {
        const size_t bar = items.find('|');
        // Without a further bar, find gives npos and substr returns the whole rest, which is the
        // last item.
        std::string_view item = items.substr(0, bar);
        // The list advances before the item is examined, so the continue below skips a conditional
        // item instead of meeting it again forever.
        items = bar == std::string_view::npos ? std::string_view{} : items.substr(bar + 1);
        // The condition mark is tested before the raw mark and only at the front. "?~" would
        // therefore be a conditional raw item, while "~?{E}" of dialect 6 is unconditional and
        // writes a literal question mark followed by the end of block.
        if (!item.empty() && item.front() == '?') {
            if (!s.ParamBlock.CoolantOn) continue;
            item.remove_prefix(1);
        }
        if (!item.empty() && item.front() == '~') {
            item.remove_prefix(1);
            AppendToNcBuffer(Expanded(item, s), s);
        } else {
            EmitNcBlock(Expanded(item, s), s);
        }
    }
}

using Rule = void (*)(TNcGeneratorState&);

// One phase of one dialect: a rule before the items, the items, a rule after them.
struct TEndStep {
    // The defaults let a row write {} for a phase that does nothing, or name a rule alone. The
    // items pointer must not be null, because WriteItems takes it as a string_view; an empty
    // string stands for no items.
    Rule before = nullptr;
    const char* items = "";
    Rule after = nullptr;
};

// Rules that must precede the texts, such as G40 before M9 in dialect 5, go in front; those that
// must follow, such as the user's block after M30 in dialect 0, go behind. Either may be null.
void Run(const TEndStep& step, TNcGeneratorState& s) {
    if (step.before) step.before(s);
    WriteItems(step.items, s);
    if (step.after) step.after(s);
}

// The retract and the park move: a rapid positioning to P (with the tool that stays).
void Rapid(const TVectorRecord& p, TNcGeneratorState& s, std::string_view suffix = "") {
    // The suffix joins the positioning text before the output call, so codes such as " M27" belong
    // to the same block as the move. WriteNcProgramEnd has to set CurrentToolNumber to
    // NextToolNumber before this is used, so that no tool change is pending.
    WriteToolChange(WritePositioningBlock(p, s) + suffix, s);
}

// ---- Rules of single dialects ----------------------------------------------------------------

// 5, 81: compensation off.
void CompensationOff(TNcGeneratorState& s) {
    if (!s.CompensationActive) return;
    EmitNcBlock("G40", s);
    s.CompensationActive = 0;
}
// 9, 106
void CoolantOffBlock(TNcGeneratorState& s) { WriteCoolantOff(s); }
// 12: up to 2 mm, with compensation off.
void AllenBradleyUp(TNcGeneratorState& s) {
    // Cancelling compensation and lifting share one block here; both branches end at Z2, and the
    // items of the row then continue with G79 Z0.
    if (s.CompensationActive) {
        EmitNcBlock("G0 G40 Z2", s);
        s.CompensationActive = 0;
    } else {
        EmitNcBlock("G0 Z2", s);
    }
}
// 28: the call of tool 0.
void CallToolZero(TNcGeneratorState& s) {
    // The number must be 0 before WriteToolCall builds its text from the state. It remains 0 only
    // for phase 1, since WriteNcProgramEnd replaces it with NextToolNumber before the retract.
    s.CurrentToolNumber = 0;
    EmitNcBlock(WriteToolCall(s) + FormatToolChangeCode(s), s);
}
// 31: the spindle stop after a spindle start.
void CobalmSpindleStop(TNcGeneratorState& s) {
    // Only HCI depends on the flag. The row's "SEO 111" follows even when the spindle was not
    // started.
    if (!s.SpindleStateFlag) return;
    EmitNcBlock("HCI", s);
    s.SpindleStateFlag = 0;
}
// 39: the rotary axes back to 0.
void RotaryAxesHome(TNcGeneratorState& s) { WriteToolChange(" B0 C0", s); }
// 57: the dialect's coolant-off code.
void CoolantOffCode(TNcGeneratorState& s) { EmitNcBlock(WriteCoolantCode(false, s), s); }
// 101
void ExcM15(TNcGeneratorState& s) {
    if (s.M15State != 0) EmitNcBlock("M15", s);
    s.M15State = 0;
}
// 25: the drill head back to the spindle, a lowered head up.
void MultiCamHeads(TNcGeneratorState& s) {
    // Two independent states, each written only when needed: with a drill head selected and the
    // head lowered the output is M48, then M22. The row runs this in phase 3, after the retract
    // has been written.
    if (s.CurrentDrillHead != 0) {
        EmitNcBlock("M48", s);
        s.CurrentDrillHead = 0;
    }
    if (s.HeadDown) {
        EmitNcBlock("M22", s);
        s.HeadDown = 0;
    }
}
// 81: a lowered head up.
void HeadUp(TNcGeneratorState& s) {
    if (!s.HeadDown) return;
    EmitNcBlock("M22", s);
    s.HeadDown = 0;
}
// 112: the spindle that stood is started again.
void SpindleRestart(TNcGeneratorState& s) {
    // WriteSpindleSpeed writes "S0 M22" for this dialect when the speed is 0; M23 is the
    // counterpart and is left out when CurrentSpeed is anything else.
    if (s.CurrentSpeed == 0.0f) EmitNcBlock("M23", s);
}
// 0: the user's end block.
void DinEndBlock(TNcGeneratorState& s) {
    if (!s.ParamBlock.DinEndBlock.empty()) EmitNcBlock(s.ParamBlock.DinEndBlock.str(), s);
}
// 2, 78
void EndIncludeFile(TNcGeneratorState& s) { EmitIncludeFile(kIncludeProgramEndFile, s); }
// 32: the lathe leaves the polar mode unless it turned on the cylinder.
void TurretPolarOff(TNcGeneratorState& s) {
    // Runs before the items of the end code, so G13.1 precedes the G50 and G28 blocks.
    if (!s.Dialect32Rotary) EmitNcBlock("G13.1", s);
}
// 59
void PasoHome(TNcGeneratorState& s) {
    if (s.RotaryWordsOn) EmitNcBlock("G115", s);
}
// 77: M99 (subprogram) or M30 by the NC setting.
void AndronicEnd(TNcGeneratorState& s) { EmitNcBlock(s.ParamBlock.EndCodeChoice == 2 ? "M99" : "M30", s); }
// 105: the rotary axis back to 0 (when it was active on entry to the program end).
void RotaryAxisZero(TNcGeneratorState& s) {
    // Called from WriteNcProgramEnd and not through the table, because it depends on whether
    // RotaryActive was set before the end cleared it, which a rule can no longer see. A
    // RotaryLetter outside 1 to 3 writes nothing.
    switch (s.RotaryLetter) {
    case 1: EmitNcBlock("L A0 F MAX", s); break;
    case 2: EmitNcBlock("L B0 F MAX", s); break;
    case 3: EmitNcBlock("L C0 F MAX", s); break;
    default: break;
    }
}
// 108
void PasoRotaryOff(TNcGeneratorState& s) {
    if (s.HasRotaryRecords) EmitNcBlock("G114", s);
}

// ---- The table: phases 1, 3 and 5 of every dialect --------------------------------------------

struct TEndRow {
    // Only the phases made of fixed texts and small rules are columns. The two moves between them
    // need a target position, so they are the functions Retract and Park.
    TEndStep beforeRetract;
    TEndStep afterRetract;
    TEndStep endCode;
};

// The percent line is a raw item with its own CR LF, so it does not pass through EmitNcBlock as
// M30 does.
constexpr const char* kM30Percent = "M30|~%\r\n";
// The program name is filled in by Expanded when the row is written, so the constant can serve
// several dialects.
constexpr const char* kPlainEnd = "L M30|END PGM {P} MM";

// The dialect number is the index, so the order of the rows is what counts; the numbers in the
// comments are not checked. A row inserted in the middle shifts all later dialects. Too many rows
// fail to compile, but a missing one leaves an empty row at the end, whose dialect would silently
// get no end code.
constexpr std::array<TEndRow, kNcDialectCount> kEndRows = {{
    /*   0 */ {{nullptr, "M9|S0"}, {}, {nullptr, "M30", DinEndBlock}},
    /*   1 */ {{}, {}, {nullptr, "M30|~N9999 %{P} G71{E}"}},
    /*   2 */ {{}, {}, {EndIncludeFile, "M9|M30"}},
    /*   3 */ {{nullptr, "?M9|S0"}, {}, {nullptr, "~#{E}"}},
    /*   4 */ {{nullptr, "?M9"}, {}, {nullptr, "M2"}},
    /*   5 */ {{CompensationOff, "?M9"}, {}, {nullptr, "M30"}},
    /*   6 */ {{nullptr, "?M9"}, {}, {nullptr, "M30|~?{E}|~0000{E}|~{E}"}},
    /*   7 */ {{nullptr, "?M9"}, {nullptr, "M5"}, {nullptr, "M30"}},
    /*   8 */ {{nullptr, "M9|M5"}, {}, {nullptr, "M30"}},
    /*   9 */ {{CoolantOffBlock}, {}, {nullptr, "SPINDLE CW RPM0 TIME2000|PROGEND"}},
    /*  10 */ {{nullptr, "M9|M5"}, {}, {nullptr, "M30"}},
    /*  11 */ {{}, {}, {nullptr, "M30|~\x04"}},
    /*  12 */ {{AllenBradleyUp, "?M37|G79 Z0|G0 M05 S0|h0"}, {}, {nullptr, "G79 Y0|M30"}},
    /*  13 */ {{nullptr, "M9|S0"}, {}, {}},
    /*  14 */ {{nullptr, "M9|S0"}, {}, {nullptr, "M02|~!{E}"}},
    /*  15 */ {{nullptr, "M9|S0"}, {}, {nullptr, "M30"}},
    /*  16 */ {{nullptr, "M5|M9"}, {}, {nullptr, "~%1\r\n"}},
    /*  17 */ {{nullptr, "M9|M5|S0"}, {}, {nullptr, "M30"}},
    /*  18 */ {{nullptr, "M9|M5"}, {}, {nullptr, "G44|M30"}},
    /*  19 */ {{nullptr, "M9|M5"}, {}, {nullptr, "M30"}},
    /*  20 */ {{}, {nullptr, "M05|M09"}, {nullptr, "M101|M30"}},
    /*  21 */ {{}, {}, {}},
    /*  22 */ {{}, {}, {nullptr, "L R F M30|END PGM {P} MM|~\x03\r\n|~\x1a"}},
    /*  23 */ {{}, {}, {nullptr, "M02"}},
    /*  24 */ {{nullptr, "?M9"}, {}, {nullptr, "M30"}},
    /*  25 */ {{}, {MultiCamHeads}, {nullptr, "M02"}},
    /*  26 */ {{}, {}, {nullptr, "G49|M01|M30"}},
    /*  27 */ {{}, {nullptr, "M5"}, {nullptr, "M30"}},
    /*  28 */ {{CallToolZero, "?M9"}, {}, {nullptr, "M30"}},
    /*  29 */ {{}, {}, {nullptr, "M02"}},
    /*  30 */ {{}, {}, {}},
    /*  31 */ {{CobalmSpindleStop, "SEO 111"}, {}, {nullptr, "WTT 111|@"}},
    /*  32 */ {{}, {nullptr, "?M9|M212"}, {TurretPolarOff, "G50 H0.|G28 U0.|G28 W0.|M99"}},
    /*  33 */ {{nullptr, "?M9"}, {}, {nullptr, "M30"}},
    /*  34 */ {{nullptr, "?M9"}, {}, {nullptr, "M11|M30"}},
    /*  35 */ {{}, {}, {}},
    /*  36 */ {{nullptr, "?M9"}, {}, {nullptr, "L_ENDE|M30"}},
    /*  37 */ {{nullptr, "?M9|M5"}, {}, {nullptr, "M30"}},
    /*  38 */ {{}, {}, {nullptr, kM30Percent}},
    /*  39 */ {{nullptr, "?M9", RotaryAxesHome}, {nullptr, "M05|M09"}, {nullptr, "M101|M30"}},
    /*  40 */ {{nullptr, "?M9"}, {}, {nullptr, "Xcall $kontroll|EndIf|M30"}},
    /*  41 */ {{nullptr, "?M9"}, {}, {nullptr, "M30|~?{E}|~0000{E}|~{E}"}},
    /*  42 */ {{nullptr, "G00 G91 G30Z0|?M09"}, {nullptr, "G30X0Y0 M05"}, {nullptr, "M01|M30"}},
    /*  43 */ {{nullptr, "?M9"}, {}, {nullptr, "M98 P98|M2"}},
    /*  44 */ {{}, {}, {nullptr, "~\r\n|PTP HOME|END"}},
    /*  45 */ {{}, {}, {nullptr, "M30|M02"}},
    /*  46 */ {{nullptr, "M5"}, {}, {nullptr, "M30|~%%%%\r\n"}},
    /*  47 */ {{}, {}, {nullptr, "L R F M30|END PGM {P} MM"}},
    /*  48 */ {{nullptr, "M10 O6.0|M10 O2.0"}, {}, {}},
    /*  49 */ {{}, {}, {nullptr, "G0 G76 Z0 M5 M70|G76 Y1100|M30|~\x03\r\r\n|~R\r\n"}},
    /*  50 */ {{}, {}, {}},
    /*  51 */ {{nullptr, "?M9"}, {}, {nullptr, "M30"}},
    /*  52 */ {{nullptr, "?M9"}, {}, {nullptr, "M30|  "}},
    /*  53 */ {{}, {}, {nullptr, "G54|T0 M66|M30|~\x04"}},
    /*  54 */ {{}, {}, {nullptr, "L R F M30 M31|END PGM {P} MM"}},
    /*  55 */ {{}, {}, {nullptr, "M05|M09|M101|M30"}},
    /*  56 */ {{}, {nullptr, "M9"}, {nullptr, "S0 M5|M30"}},
    /*  57 */ {{CoolantOffCode}, {}, {nullptr, "M30"}},
    /*  58 */ {{nullptr, "?M9|M5"}, {}, {nullptr, "M30"}},
    /*  59 */ {{nullptr, "?M9|M5"}, {}, {PasoHome, "M05|M11|G0 Z{Z}|M101|M99|M30"}},
    /*  60 */ {{nullptr, "?M9|M5"}, {}, {nullptr, "M30|%"}},
    /*  61 */ {{nullptr, "?M9|M5"}, {}, {nullptr, "G00 G28 G91 Z0 Y0|M30|%\x14"}},
    /*  62 */ {{nullptr, "?M9|M5"}, {}, {nullptr, "M5|M9|M30"}},
    /*  63 */ {{nullptr, "?M9|M5"}, {}, {nullptr, "M5|M99"}},
    /*  64 */ {{nullptr, "?M9|M5"}, {}, {nullptr, "M17"}},
    /*  65 */ {{nullptr, "?M9"}, {nullptr, "M5"}, {nullptr, "M30"}},
    /*  66 */ {{nullptr, "?M9|M5"}, {}, {nullptr, "M30|M5|M2"}},
    /*  67 */ {{nullptr, "M5"}, {}, {nullptr, "M30"}},
    /*  68 */ {{nullptr, "?M9|M5"}, {}, {nullptr, "TOOL CALL0|CYCL DEF 32.0 TOLERANZ|CYCL DEF 32.1|M30|END PGM 9001 MM"}},
    /*  69 */ {{}, {}, {nullptr, kPlainEnd}},
    /*  70 */ {{}, {}, {nullptr, kPlainEnd}},
    /*  71 */ {{}, {}, {nullptr, kPlainEnd}},
    /*  72 */ {{nullptr, "?M9"}, {}, {nullptr, "M30"}},
    /*  73 */ {{}, {}, {nullptr, kPlainEnd}},
    /*  74 */ {{}, {}, {nullptr, "DIAMON|TRANS|TRAFOOF|SETMS()|G54|G0 G95 X300 D0|G0 Z150 D0|M2=5|M30"}},
    /*  75 */ {{}, {}, {nullptr, "TRAFOOF|TRANS|DIAMON|SETMS()|G54|G0 G95 X300 D0|G0 Z150 D0|M2=5|M30"}},
    /*  76 */ {{nullptr, "G53"}, {nullptr, "?M9|M5"}, {nullptr, "M2|~\r\n"}},
    /*  77 */ {{nullptr, "?M9"}, {nullptr, "M5"}, {AndronicEnd}},
    /*  78 */ {{}, {}, {EndIncludeFile, "M9|M30"}},
    /*  79 */ {{nullptr, "S0|G67 P3"}, {}, {nullptr, "M02|~]\r\n"}},
    /*  80 */ {{nullptr, "M22"}, {}, {nullptr, "M02"}},
    /*  81 */ {{CompensationOff}, {HeadUp}, {nullptr, "M02"}},
    /*  82 */ {{}, {}, {nullptr, "M30"}},
    /*  83 */ {{nullptr, "?M9"}, {nullptr, "M5|Z_HOCH|M12 M47 M20|G90 G40"}, {nullptr, "M30"}},
    /*  84 */ {{}, {}, {nullptr, "M5|M30|~%\r\n"}},
    /*  85 */ {{nullptr, "?M9"}, {nullptr, "M5"}, {nullptr, kM30Percent}},
    /*  86 */ {{nullptr, "?M9"}, {nullptr, "M5"}, {nullptr, "M30"}},
    /*  87 */ {{}, {}, {nullptr, "M30|~?\r\n|~0000\r\n"}},
    /*  88 */ {{nullptr, "M9"}, {nullptr, "M12|M101"}, {nullptr, "M30"}},
    /*  89 */ {{nullptr, "?M9"}, {}, {nullptr, "M99"}},
    /*  90 */ {{nullptr, "?M09"}, {}, {nullptr, "M05|G91 G28 Z0.|G49|M02|~%\r\n"}},
    /*  91 */ {{}, {}, {nullptr, "G115|M05|M09|M11|M101|M99|M30"}},
    /*  92 */ {{nullptr, "?M22"}, {}, {nullptr, "M05|G04 Q9|M9|M60|M30"}},
    /*  93 */ {{}, {}, {nullptr, kPlainEnd}},
    /*  94 */ {{}, {}, {nullptr, kM30Percent}},
    /*  95 */ {{}, {}, {nullptr, kM30Percent}},
    /*  96 */ {{}, {}, {nullptr, "M30|~%1\r\n"}},
    /*  97 */ {{}, {}, {nullptr, "T0 M6|G51|M30|~\x04"}},
    /*  98 */ {{nullptr, "?M9"}, {}, {nullptr, "M30|~?\r\n|~0000\r\n"}},
    /*  99 */ {{nullptr, "?M9"}, {}, {nullptr, "TOOL CALL0|M30|END PGM {P} MM"}},
    /* 100 */ {{nullptr, "?M9|M5"}, {}, {nullptr, "M30"}},
    /* 101 */ {{ExcM15, "?M71|G1 E0|G0 Z0"}, {}, {nullptr, "S2T0|H52|G0 X=P1778 Y-1|G22 L9059|M161|M30"}},
    /* 102 */ {{}, {}, {nullptr, "M61|M9|G107 C0|G01 X250 T00 F12000|G01 Z150|M25|G99|M30|~%\r\n"}},
    /* 103 */ {{}, {}, {nullptr, "G113|M61|M9|G01 X250 T00 F12000|G01 Z150|M25|M30|~%\r\n"}},
    /* 104 */ {{}, {}, {nullptr, "M30"}},
    /* 105 */ {{}, {}, {nullptr, kPlainEnd}},  // after RotaryAxisZero when the axis was active
    /* 106 */ {{CoolantOffBlock}, {}, {nullptr, "SPINDLE CW RPM0 TIME2000|PROGEND"}},
    /* 107 */ {{nullptr, "?M9|M5"}, {}, {nullptr, "M30"}},
    /* 108 */ {{nullptr, "?M9"}, {}, {PasoRotaryOff, "M101|M30"}},
    /* 109 */ {{nullptr, "?M9"}, {}, {nullptr, "M101|M30"}},
    /* 110 */ {{nullptr, "?M9"}, {}, {nullptr, kM30Percent}},
    /* 111 */ {{nullptr, "?M9"}, {nullptr, "M5"}, {nullptr, "M30"}},
    /* 112 */ {{}, {SpindleRestart}, {nullptr, kM30Percent}},
}};

// ---- Phases 2 and 4 ---------------------------------------------------------------------------

void Retract(TVectorRecord p, TNcGeneratorState& s) {
    // The first group writes no move here; dialects 12 and 101, for example, already go to Z0 in
    // their phase 1 items. A dialect not named gets the plain rapid, so a new one needs a case
    // only if it differs.
    switch (s.Dialect) {
    case 12: case 23: case 35: case 40: case 50: case 93: case 101:
        break;
    case 26:
        Rapid(p, s, " M9 ");
        break;
    case 55: case 88:
        // With any other option value neither dialect writes a retract, which Park takes into
        // account for dialect 55.
        if (s.ParamBlock.Dialect55Option == 0) Rapid(p, s);
        break;
    case 62:
        // This block is fixed text and bypasses Rapid, so p is not used.
        EmitNcBlock("G0 G53 Z0", s);
        break;
    case 70: case 71:
        // Coolant goes off in a block of its own before the lift, whereas dialect 73 writes it
        // after the lift.
        EmitNcBlock("L M9", s);
        Rapid(p, s);
        break;
    case 73:
        Rapid(p, s);
        EmitNcBlock("L M09", s);
        break;
    case 74: case 75:
        Rapid(p, s, " M27");
        break;
    case 108:
        // B0 is added to the retract only if the last Y angle is not 0; an axis already at 0 gets
        // no word.
        Rapid(p, s, s.LastRotaryAngles.Y != 0.0f ? " B0" : "");
        break;
    default:
        Rapid(p, s);
        break;
    }
}

void Park(TVectorRecord p, TNcGeneratorState& s) {
    const TNcParamBlock& b = s.ParamBlock;
    // One coordinate of 0 or more is enough. EndX = -1 with EndY = 200 parks at X-1 Y200, 0 and 0
    // park at the origin, and -1 with -1 writes nothing.
    if (!(b.EndX >= 0.0f || b.EndY >= 0.0f)) return;
    p.X = b.EndX;
    p.Y = b.EndY;
    // p.Z still holds -SafeZ from the caller, so only X and Y are replaced. The dialects of the
    // first group ignore the park setting.
    switch (s.Dialect) {
    case 12: case 30: case 35: case 50: case 60: case 61: case 64: case 85: case 89: case 92: case 101: case 102:
    case 103: case 108:
        break;
    case 55: case 62:
        // The retract of these two may not have passed through Rapid: dialect 62 writes a fixed
        // block and 55 can skip it. Setting the stored depth equal to p.Z makes the move look
        // purely horizontal.
        s.LastPosition.Z = -b.SafeZ;  // no Z word
        Rapid(p, s);
        break;
    case 100:
        s.LastPosition.Y = b.EndY;
        // Built by hand, so both axis words are written even if a coordinate has not changed.
        EmitNcBlock(NcText("G0 X") + FormatNcNumber(b.EndX, s) + " Y" + FormatNcNumber(b.EndY, s), s);
        break;
    default:
        Rapid(p, s);
        break;
    }
}

}  // namespace

void WriteNcProgramEnd(TNcGeneratorState& state) {
    // Protects the table index below. For a number that is no dialect the state stays untouched,
    // including RotaryActive and CurrentToolNumber.
    if (!IsNcDialect(state.Dialect)) return;
    const TEndRow& row = kEndRows[state.Dialect];
    // Must be read before the next statement clears the flag; dialect 105 needs the old value
    // after the park move.
    const bool rotaryOnEntry = state.RotaryActive != 0;
    state.RotaryActive = 0;

    Run(row.beforeRetract, state);

    // Has to precede the first Rapid, which goes out through WriteToolChange. It also undoes the
    // tool number 0 left by dialect 28 in phase 1.
    state.CurrentToolNumber = state.NextToolNumber;
    TVectorRecord p = state.LastPosition;
    // Z is a depth, so a height above the work is negative: a SafeZ of 5 gives p.Z = -5. X and Y
    // stay at the last position, which makes the retract vertical.
    p.Z = -state.ParamBlock.SafeZ;
    Retract(p, state);

    Run(row.afterRetract, state);
    Park(p, state);
    // The reset comes after the park move and before the end code, because blocks behind M30 would
    // come too late.
    if (state.Dialect == 105 && rotaryOnEntry) RotaryAxisZero(state);
    Run(row.endCode, state);
}

}  // namespace zevo
