/*
 * Turns the stored spindle speed and feed into the words each dialect expects. WriteSpindleSpeed
 * first clamps the speed in the shared generator state and then formats it, while WriteFeed only
 * reads the state and converts the feed from m/min. Both return text for the caller to place in a
 * block, with any leading blank included, and an empty text when there is nothing to write.
 * Dialect 37 can name variables instead of numbers, using the tool's position counted from 1.
 */
#include "nc/NcSpindleFeed.h"

#include <cmath>

#include "core/Messages.h"
#include "nc/NcNumberFormat.h"

namespace zevo {

namespace {

// Whether the dialect's variables of tool feeds and speeds are on (dialect 37's switch).
bool UsesVariables(const TNcGeneratorState& state) { return DialectRecordOf(state).UseVariables == 1; }

// The 1-based number of the current tool among the tool headers.
NcText ToolOrdinal(const TNcGeneratorState& state) { return FormatNcInteger(state.ToolIndex + 1); }

}  // namespace

NcText WriteSpindleSpeed(TNcGeneratorState& state) {
    const int dialect = state.Dialect;
    if (state.CurrentSpeed > kMaxSpindleSpeed) state.CurrentSpeed = kMaxSpindleSpeed;
    // Tested before the dialect limits, so a stopped spindle is not raised to dialect 48's minimum
    // of 4800.
    if (state.CurrentSpeed == 0.0f) return dialect == 112 ? "S0 M22" : "";

    switch (dialect) {
    case 4:
        if (state.CurrentSpeed > 54000.0f) state.CurrentSpeed = 54000.0f;
        break;
    case 5:
        if (state.CurrentSpeed > 127.0f) {
            state.CurrentSpeed = 127.0f;
            // NextSpeed is lowered too, so the two stored speeds agree after the clamp.
            state.NextSpeed = 127.0f;
            if (!state.SpindleWarningShown) {
                // The flag is set along with the first warning; later clamps in the same pass are
                // silent.
                state.SpindleWarningShown = 1;
                ShowWarning(GetMessageText(kMsgSpindleLimit, -39) + "\r\n" + GetMessageText(kMsgSpindleLimitSet, -39));
            }
        }
        break;
    case 48:
        // A speed of 3000 becomes 4800 and 75000 becomes 60000, in the state as well as in the
        // text.
        if (state.CurrentSpeed < 4800.0f) state.CurrentSpeed = 4800.0f;
        if (state.CurrentSpeed > 60000.0f) state.CurrentSpeed = 60000.0f;
        break;
    default:
        break;
    }

    // Only the text is rounded; CurrentSpeed keeps its fraction. In the default rounding mode
    // halves go to the even number: 1000.5 gives 1000, 1001.5 gives 1002.
    const float rounded = std::nearbyint(state.CurrentSpeed);
    const NcText n = FormatRoundedInteger(rounded);
    const NcText nc = FormatNcNumber(rounded, state);
    switch (dialect) {
    case 4: return NcText(" S") + n;
    case 5: case 6: case 8: case 10: case 19: return NcText(" S") + nc;
    case 9: case 106: return NcText(" SPINDLE CW RPM") + n + " TIME2000";
    case 20: case 39: case 55: case 88: return NcText(" P2000=") + nc;
    case 25: case 26: case 27: case 28: case 32: case 33: case 34: case 36: case 40: case 41: case 42: case 43:
    case 45: case 46: case 49: case 50: case 51: case 52: case 60: case 61: case 72: case 80: case 81: case 84:
    case 89: case 90: case 104: case 110: case 112:
        return NcText("S") + n;
    case 31:
        return NcText("SEV VV99 ") + n + "\r\nSEO 99\r\nWTT 99\r\nSEO 110\r\nWTT 110\r\nTIM 2500";
    case 37:
        // ToolIndex counts from 0, so the first tool gives S[SpdDrehz__1], matching the
        // declarations the preamble writes.
        if (UsesVariables(state)) return NcText("S[SpdDrehz__") + ToolOrdinal(state) + "]";
        return NcText("S") + n;
    case 48: return NcText("U") + nc;
    case 59: case 66: case 91: case 108: case 109: return NcText(" E") + nc;
    case 74: case 75: return NcText("S2=") + n;
    case 76: return NcText("M3 S") + nc;
    case 87: case 98: return NcText("S+") + n;
    case 101: return " E=P713";
    case 107: case 111: return "S0";
    case 23: case 29: case 30: case 35: case 38: case 44: return "";
    default: return NcText("S") + nc;
    }
}

NcText WriteFeed(const TNcGeneratorState& state) {
    const float feed = state.LastFeed;
    // Written as a negation so that a NaN also yields no word.
    if (!(feed > 0.01f)) return "";
    switch (state.Dialect) {
    case 3: case 56:
        return NcText(" F") + FormatNcNumber(feed, state);
    case 4: case 26: case 27: case 28: case 30: case 32: case 33: case 34: case 36: case 49: case 50: case 51:
    case 52: case 60: case 61: case 72: case 87: case 89: case 98: case 104:
        return NcText(" F") + FormatRoundedInteger(feed * 1000.0f);
    case 9: case 106:
        // Micrometres per second: 1.2 m/min becomes 20000.
        return NcText(" VEL ") + FormatRoundedInteger(feed * 1000000.0f / 60.0f);
    case 13:
        return NcText(" F") + FormatNcNumber(feed / 0.06f, state);
    case 25: case 41: case 58: case 81: case 100: case 107:
        // Dividing m/min by 0.06 gives mm/s, so 1.2 becomes 20; dialect 48 below writes tenths of
        // that unit, 200.
        return NcText(" F") + FormatRoundedInteger(feed / 0.06f);
    case 31:
        return NcText(" FED ") + FormatRoundedInteger(feed * 1000.0f);
    case 37:
        // PlungeMove selects the variable: 0 takes the XY feed, any other value the Z feed of the
        // same tool.
        if (UsesVariables(state))
            return NcText(state.PlungeMove == 0 ? " F[VorschubXY" : " F[VorschubZ_") + ToolOrdinal(state) + "]";
        return NcText(" F") + FormatRoundedInteger(feed * 1000.0f);
    case 48:
        return NcText(" F") + FormatRoundedInteger(feed / 0.06f * 10.0f);
    case 101:
        return " F=P711";
    case 29: case 35: case 38: case 44:
        return "";
    default:
        // Millimetres per minute like the integer group above, but in the dialect's own number
        // format.
        return NcText(" F") + FormatNcNumber(feed * 1000.0f, state);
    }
}

}  // namespace zevo
