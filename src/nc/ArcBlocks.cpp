/*
 * Turns an arc marker and its end record into one circular block in the syntax of the current
 * dialect. WriteArcBlock picks the direction word, lets WordsOf append centre and end, and sends
 * the finished text out. The start of the arc is not passed in: it is LastPosition in the shared
 * state, and writing the end words overwrites it. Length, midpoint and relative centre therefore
 * have to be taken from the old position, which is why the start is copied into ArcWords and the
 * path is added up before any word is built.
 */
#include "nc/ArcBlocks.h"

#include <cmath>
#include <numbers>

#include "core/Geometry.h"
#include "nc/NcAxisWords.h"
#include "nc/NcBlockOutput.h"
#include "nc/NcNumberFormat.h"
#include "nc/NcSpindleFeed.h"
#include "nc/ToolLife.h"
#include "ui/Markers.h"
#include "ui/VectorDrawing.h"

namespace zevo {

namespace {

constexpr double kFullTurn = 2.0 * std::numbers::pi;

struct ArcSweep {
    float startAngle = 0.0f;
    double sweep = 0.0;  // counter-clockwise (0, 2 pi], clockwise [-2 pi, 0)
    float radius = 0.0f;
};

// Takes the difference of the two angles and corrects it by one turn when its sign does not fit
// the direction. From angle 0 to pi/2 the sweep is pi/2 counter-clockwise, but pi/2 - 2 pi = -3
// pi/2 clockwise. A difference of exactly 0 is corrected too, so an end on the start means a full
// circle and not an empty arc.
ArcSweep SweepOf(bool clockwise, const TVectorRecord& centre, const TVectorRecord& end,
                 const TNcGeneratorState& state) {
    ArcSweep arc;
    // Measured at the end point; a start at a slightly different distance from the centre does not
    // change it.
    arc.radius = std::hypot(end.X - centre.X, end.Y - centre.Y);
    float endAngle = 0.0f;
    AngleOnCircle(arc.startAngle, state.LastPosition.X, state.LastPosition.Y, centre.X, centre.Y, arc.radius);
    AngleOnCircle(endAngle, end.X, end.Y, centre.X, centre.Y, arc.radius);
    arc.sweep = static_cast<double>(endAngle) - static_cast<double>(arc.startAngle);
    if (clockwise) {
        if (arc.sweep >= 0.0) arc.sweep -= kFullTurn;
    } else {
        if (arc.sweep <= 0.0) arc.sweep += kFullTurn;
    }
    return arc;
}

// The dialects whose arc end words are rounded to 0.001 mm (all others to 0.0001 mm).
bool RoundsArcEndToMicrons(int dialect) {
    switch (dialect) {
    case 1: case 4: case 9: case 14: case 22: case 24: case 38: case 42: case 46: case 47: case 48: case 49:
    case 54: case 67: case 68: case 69: case 70: case 71: case 93: case 99: case 105: case 106:
        return true;
    default:
        return false;
    }
}

// 12.34567 becomes 12.346 in dialect 1 and 12.3457 in dialect 0.
float RoundArcEnd(float v, int dialect) {
    const float k = RoundsArcEndToMicrons(dialect) ? 1000.0f : 10000.0f;
    return std::nearbyint(v * k) / k;
}

// The words of one arc, built against the state.
struct ArcWords {
    // A reference, so the const members below can still change the generator state; XY does so.
    TNcGeneratorState& s;
    // Copies of centre, start and end. The start has to be a copy because XY moves LastPosition
    // while the relative centre may still be needed.
    float cx, cy, sx, sy, ex, ey;

    NcText N(float v) const { return FormatNcNumber(v, s); }
    static NcText F3(float v) { return FormatTrimmedNumber(v); }
    static NcText F4(float v) { return FormatFixedDecimals(v, 4); }
    // The end words, each only when it changed (both always in 6 and 12).
    NcText XY() const {
        const bool both = s.Dialect == 6 || s.Dialect == 12;
        NcText words;
        // Compared after rounding, so a change below the resolution writes no word: from X 10, an
        // end of 10.0002 gives none in dialect 1. The rounded value is stored, which makes the
        // next comparison start from what was written.
        const float x = RoundArcEnd(ex, s.Dialect);
        if (x != s.LastPosition.X || both) {
            s.LastPosition.X = x;
            words += FormatXAxisWord(x, s);
        }
        const float y = RoundArcEnd(ey, s.Dialect);
        if (y != s.LastPosition.Y || both) {
            s.LastPosition.Y = y;
            words += FormatYAxisWord(y, s);
        }
        return words;
    }
    NcText IJ4Absolute() const { return NcText(" I") + F4(cx) + " J" + F4(cy); }
    // Centre minus start: a start at (10,0) and a centre at (10,5) give I 0 and J 5.
    NcText IJ4Relative() const { return NcText(" I") + F4(cx - sx) + " J" + F4(cy - sy); }
    NcText IJ3Absolute() const { return NcText(" I") + F3(cx) + " J" + F3(cy); }
    NcText IJ3Relative() const { return NcText(" I") + F3(cx - sx) + " J" + F3(cy - sy); }
    NcText IJAbsolute() const { return NcText(" I") + N(cx) + " J" + N(cy); }
    NcText IJRelative() const { return NcText(" I") + N(cx - sx) + " J" + N(cy - sy); }
};

const char* DirectionWord(int dialect, bool clockwise) {
    switch (dialect) {
    case 9: case 106: return clockwise ? "CWABS" : "CCWABS";
    case 31: return clockwise ? "CIR" : "CIL";
    // The same word for both directions: the midpoint written by WordsOf tells them apart. The
    // brace opened here is closed there.
    case 44: return "CIRC {";
    case 1: case 25: case 30: case 33: case 45: case 51: case 81: case 103: return clockwise ? "G02" : "G03";
    default: return clockwise ? "G2" : "G3";
    }
}

// The words after the direction word (all dialects but the plain-language ones).
NcText WordsOf(const ArcWords& w, bool clockwise, const TVectorRecord& centre, const TVectorRecord& end) {
    // Many cases join XY and a centre pair in one expression. Their order of evaluation does not
    // matter, because the centre words read the copied start and not LastPosition.
    TNcGeneratorState& s = w.s;
    switch (s.Dialect) {
    case 0: case 41: case 58: case 107:
        if (s.ParamBlock.ArcForm == 1) return w.IJ4Absolute() + w.XY();
        return w.XY() + w.IJ4Relative();
    case 1: case 4: case 9: case 106:
        return w.IJAbsolute() + w.XY();
    case 2: case 18: case 21: case 26: case 48: case 62: case 78:
        return w.XY() + w.IJ4Relative();
    case 3: case 5: case 6: case 7: case 8: case 10: case 12: case 13: case 15: case 16: case 17: case 19:
    case 23: case 40: case 53: case 63: case 77: case 79: case 100: case 102:
        return w.IJ4Absolute() + w.XY();
    case 11:
        return w.XY() + " I" + w.N(-w.cx) + " K" + w.N(w.cy);
    case 14: {
        NcText words;
        // This dialect interleaves end and centre words, so it cannot use XY. Whether an end word
        // is due is decided on the dialect's own resolution, while both centre words are written
        // each time.
        const float x = RoundedToDialectResolution(w.ex, s);
        if (x != s.LastPosition.X) {
            s.LastPosition.X = x;
            words += NcText(" X") + w.N(w.ex);
        }
        words += NcText(" I") + w.N(w.cx);
        const float y = RoundedToDialectResolution(w.ey, s);
        if (y != s.LastPosition.Y) {
            s.LastPosition.Y = y;
            words += FormatYAxisWord(y, s);
        }
        words += NcText(" J") + w.N(w.cy);
        return words;
    }
    case 20: case 39: case 55: case 57: case 59: case 65: case 66: case 82: case 85: case 86: case 88: case 91:
    case 94: case 95: case 96: case 98: case 103: case 108: case 109: case 111:
        return w.IJ3Relative() + w.XY();
    case 25: case 29: case 30: case 33: case 45: case 81: case 92:
        return w.XY() + w.IJAbsolute();
    case 31: {
        // No comparison with the old position here: both end words go out even when unchanged, and
        // the present Z is repeated behind them.
        NcText words = FormatXAxisWord(w.ex, s);
        words += NcText(" ") + w.N(w.cx);
        words += FormatYAxisWord(w.ey, s);
        words += NcText(" ") + w.N(w.cy);
        words += NcText(" Z") + w.N(s.LastPosition.Z);
        s.LastPosition.X = w.ex;
        s.LastPosition.Y = w.ey;
        return words;
    }
    case 42: case 46: case 50: case 97:
        return w.IJ3Absolute() + w.XY();
    case 44: {
        float mx = 0.0f, my = 0.0f;
        // Has to come before LastPosition is set below, since the midpoint is measured from the
        // start still held there.
        ArcMidpoint(clockwise, centre, end, s, mx, my);
        NcText x = FormatXAxisWord(w.ex, s);
        x.EraseFront(1);
        NcText words = NcText("X ") + w.N(mx) + ", Y " + w.N(my) + "},{" + x + "," + FormatYAxisWord(w.ey, s) + "}";
        s.LastPosition.X = w.ex;
        s.LastPosition.Y = w.ey;
        return words;
    }
    case 67:
        return w.XY() + w.IJ3Absolute();
    case 74:
        // The centre X goes out under K, and the centre Y under J with its sign turned.
        return NcText(" K=AC(") + w.N(w.cx) + ")" + " J=AC(" + w.N(-w.cy) + ")" + w.XY();
    case 75:
        return NcText(" I=AC(") + w.N(w.cx) + ")" + " J=AC(" + w.N(w.cy) + ")" + w.XY();
    case 76:
        return w.IJ4Relative() + w.XY();
    case 80:
        // A centre at 50.8 mm is written as 2.0000. The end words are handed on in millimetres.
        return NcText(" I") + w.F4(w.cx / kMillimetresPerInch) + " J" + w.F4(w.cy / kMillimetresPerInch) + w.XY();
    case 87:
        return w.IJRelative() + w.XY();
    case 101:
        // Sent as a block of its own at once, so it stands ahead of the arc, whose text is still
        // being built. The state is kept so that following arcs do not repeat it.
        if (s.M15State != 1) EmitNcBlock("M14", s);
        s.M15State = 1;
        return w.IJ4Absolute() + w.XY();
    default:
        // 24, 27, 28, 32, 34-38, 43, 49, 51, 52, 56, 60, 61, 64, 72, 83, 84, 89, 90, 104,
        // 110, 112 and any dialect not named above.
        return w.XY() + w.IJRelative();
    }
}

}  // namespace

// A quarter turn counter-clockwise on radius 10 gives about 15.7; the same end points clockwise
// give about 47.1. Valid while LastPosition is still the start.
double ArcLength(bool clockwise, const TVectorRecord& centre, const TVectorRecord& end,
                 const TNcGeneratorState& state) {
    const ArcSweep arc = SweepOf(clockwise, centre, end, state);
    return std::fabs(arc.sweep) * static_cast<double>(arc.radius);
}

void ArcMidpoint(bool clockwise, const TVectorRecord& centre, const TVectorRecord& end,
                 const TNcGeneratorState& state, float& x, float& y) {
    const ArcSweep arc = SweepOf(clockwise, centre, end, state);
    // Half of the signed sweep, so the point lies on the side the arc runs through: start 0 and
    // sweep -3 pi/2 give -3 pi/4.
    const auto middle = static_cast<float>(static_cast<double>(arc.startAngle) + arc.sweep / 2.0);
    ArcPointBetweenAngles(x, y, state.LastPosition.X, state.LastPosition.Y, arc.radius, arc.startAngle, middle);
}

void WriteArcBlock(const TVectorRecord& arcMarker, const TVectorRecord& endRecord, float feed,
                   TNcGeneratorState& state) {
    const int dialect = state.Dialect;
    const bool clockwise = arcMarker.Z == 0.0f;
    // Captures the start now, before any step below can move LastPosition.
    const ArcWords w{state, arcMarker.X, arcMarker.Y, state.LastPosition.X, state.LastPosition.Y,
                     endRecord.X, endRecord.Y};

    // Step 1: the direction word; the spindle of dialect 31 starts before its first arc.
    if (dialect == 31 && state.SpindleStateFlag == 0) {
        EmitNcBlock("SCI", state);
        state.SpindleStateFlag = 1;
    }
    // Step 2: the path of the arc counts for the tool's life.
    if (CountsToolLife(state)) state.PathUsed += ArcLength(clockwise, arcMarker, endRecord, state);

    // Step 3: the words.
    NcText text;
    if (IsPlainLanguageDialect(dialect)) {
        const bool withR = dialect == 22 || dialect == 47 || dialect == 54;
        // The centre is a separate block that must precede the end block. Both end coordinates are
        // written in full, without rounding by RoundArcEnd or a test for change.
        EmitNcBlock(NcText("CC X") + w.N(w.cx) + " Y" + w.N(w.cy), state);
        text = NcText("C X") + w.N(w.ex) + " Y" + w.N(w.ey);
        text += clockwise ? " DR-" : " DR+";
        if (withR) text += " R";
        if (feed != state.LastFeed) {
            // WriteFeed receives nothing but the state, so the new feed is stored before the call.
            state.LastFeed = feed;
            text += WriteFeed(state);
            if (withR) text += " M";
        } else if (withR) {
            text += " F M";
        }
        state.LastPosition.X = w.ex;
        state.LastPosition.Y = w.ey;
    } else {
        text = DirectionWord(dialect, clockwise);
        text += WordsOf(w, clockwise, arcMarker, endRecord);
        // Step 4: a changed feed.
        if (feed != state.LastFeed) {
            state.LastFeed = feed;
            // The arc text has not been sent yet, so a separate feed block emitted here takes
            // effect before the arc. Dialect 38 still remembers the feed although it writes none.
            if (dialect == 9 || dialect == 31) EmitNcBlock(WriteFeed(state), state);
            else if (dialect != 38) text += WriteFeed(state);
        }
    }

    // Step 5: the block; step 6: the end marked, the pen moved, the tool's life checked.
    EmitNcBlock(text, state);
    // Marker and pen use the unrounded end, not the rounded one in LastPosition.
    if (!(dialect == 55 && state.ParamBlock.RotaryCentring == 1)) DrawBoxMarker(1, w.ex, w.ey);
    MoveToWorld(w.ex, w.ey);
    // Comes last, when the arc is already out and its length is counted.
    CheckToolLife(state);
}

}  // namespace zevo
