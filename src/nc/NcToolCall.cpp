/*
 * Builds the words that call a tool and returns them as text. WriteToolCall chooses the form from
 * state.Dialect, joining simple words in place and leaving drill heads, the turret and named tools
 * to helpers. Two of these helpers also write to the state they read, so the same tool number can
 * give different text on a second call. Both entry points update the shared state even when the
 * text is empty.
 */
#include "nc/NcToolCall.h"

#include <string>

#include "core/Messages.h"
#include "nc/NcNumberFormat.h"

namespace zevo {

namespace {

// n with a leading zero when it has one digit (5 gives "05").
NcText TwoDigits(int32_t n) {
    NcText text;
    // Only 0 to 9 get the zero; a negative or longer number passes as it is, so 12 gives "12".
    if (n >= 0 && n <= 9) text += '0';
    text += FormatNcInteger(n);
    return text;
}

// Dialect 25: drill heads for tool numbers above 1000.
NcText DrillHeadCall(TNcGeneratorState& state) {
    const int32_t n = state.CurrentToolNumber;
    if (n > 1000) {
        // With the spindle selected (head 0), 1003 gives "M38", CR LF and "G98 P300 D3"; a
        // following 1005 gives only the CR LF and "G98 P300 D5", and 1005 once more gives empty
        // text.
        const int32_t head = n - 1000;
        NcText text = state.CurrentDrillHead == 0 ? "M38" : "";
        if (state.CurrentDrillHead != head) {
            state.CurrentDrillHead = static_cast<int16_t>(head);
            text += "\r\nG98 P300 D";
            text += FormatNcInteger(head);
        }
        return text;
    }
    NcText text;
    // The old head has to be tested before it is cleared, or the M48 line would never come out.
    // Tool 1000 itself still takes this path.
    if (state.CurrentDrillHead != 0) text += "M48\r\n";
    state.CurrentDrillHead = 0;
    return text + "G00 T" + FormatNcInteger(n);
}

// Dialect 32: the turret word. Kinds 0 and 2 (and kind 3, which the turret form never
// sets) take two digits, kind 1 three; the offset part repeats the number when bits 2-3
// ask for it (kind 1 only below 256), else it is zeros.
NcText TurretCall(const TNcGeneratorState& state) {
    const int32_t n = state.CurrentToolNumber;
    const uint8_t options = state.TurretOptions;
    // Options 0x15 show all three fields: bits 0-1 are 1 (three digits), bits 2-3 are not 0 (the
    // offset repeats the tool) and bits 4-5 are 1, so tool 7 gives "T007007.0".
    const bool offsetIsTool = (options & 0x0C) != 0;
    const bool threeDigits = (options & 0x03) == 1;
    NcText text("T");
    if (threeDigits) {
        const NcText number = FormatNcIntegerPadded(n, 3);
        text += number;
        text += offsetIsTool && n < 256 ? number : NcText("000");
    } else {
        const NcText number = FormatNcIntegerPadded(n, 2);
        text += number;
        text += offsetIsTool ? number : NcText("00");
    }
    switch ((options >> 4) & 0x03) {
    case 1: text += ".0"; break;
    case 2: text += ".1"; break;
    default: break;
    }
    return text;
}

// Dialects 36 and 51: the tool by name.
NcText NamedToolCall(TNcGeneratorState& state) {
    std::string name = state.ToolName.str();
    TrimTrailingBlanks(name);
    // The trimmed name is kept in the state but a made-up one is not, so a later call forms it
    // again from the number current then.
    state.ToolName = name;
    if (name.empty()) {
        name = "Werkzeug" + FormatNcInteger(state.CurrentToolNumber).str();
        if (!state.ToolNameWarningShown) {
            state.ToolNameWarningShown = 1;
            ShowWarning(GetMessageText(kMsgToolName, -39) + "= " + name + "\r\n" +
                        GetMessageText(kMsgToolNameMadeUp, -39));
        }
    }
    return NcText("T=\"") + name + "\"";
}

}  // namespace

NcText WriteToolCall(TNcGeneratorState& state) {
    const int32_t n = state.CurrentToolNumber;
    const NcText number = FormatNcInteger(n);
    NcText text;
    switch (state.Dialect) {
    case 2:
    case 78:
        text = state.ParamBlock.DialectRecords[2].ToolChangeCode == 2 ? NcText("T0") : NcText("T") + number;
        break;
    case 6:
        // 999 gives "T999" and 1000 already gives "TT0".
        text = n < 1000 ? NcText("T") + number : NcText("TT") + FormatNcInteger(n - 1000);
        break;
    case 9:
    case 106:
        text = NcText("GETTOOL ") + number;
        break;
    case 12:
        text = NcText("T") + number;
        state.G27Pending = 1;
        break;
    case 18:
        text = NcText("T") + number + " D" + number;
        break;
    case 22: case 54: case 68: case 99: case 105:
        text = NcText("TOOL CALL ") + number + " Z";
        break;
    case 47: case 69: case 70: case 71: case 73: case 93:
        text = NcText("TOOL CALL ") + number + " W";
        break;
    case 25:
        text = DrillHeadCall(state);
        break;
    case 32:
        text = TurretCall(state);
        break;
    case 36:
    case 51:
        text = NamedToolCall(state);
        break;
    case 40:
        text = NcText("TT=") + number;
        break;
    case 42: case 74: case 75: case 87:
        text = NcText("T") + TwoDigits(n);
        break;
    case 60:
        text = NcText("(Werkzeug: T") + number + ")";
        break;
    case 80:
        text = NcText("G0 C") + number;
        break;
    case 81:
        text = NcText("G00 T") + number;
        break;
    case 98:
        text = NcText("G17 T") + number;
        break;
    case 102:
    case 103:
        text = NcText("T") + TwoDigits(n) + TwoDigits(n);
        break;
    // Listed so that they do not fall to the default "T" form; the state changes after the switch
    // still take place.
    case 23: case 29: case 30: case 31: case 35: case 38: case 44: case 82: case 104:
        break;
    default:
        text = NcText("T") + number;
        break;
    }
    state.NumberAfterToolCall = 1;
    state.PathUsed = 0.0;
    return text;
}

NcText WriteNextToolWord(TNcGeneratorState& state) {
    state.NumberAfterToolCall = 1;
    NcText text;
    if (state.Dialect == 61 && state.ToolList) {
        const int next = state.ToolIndex + 1;
        // With five tools, index 3 leads to 4 and index 4 wraps to 0. ToolIndex is only read here,
        // not moved on.
        const int index = next >= 0 && next < state.ToolCount && next < kNcToolListSize ? next : 0;
        text = NcText("T") + FormatNcInteger(static_cast<int16_t>(state.ToolList[index].WSt));
    }
    state.PathUsed = 0.0;
    return text;
}

}  // namespace zevo
