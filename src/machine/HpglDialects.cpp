/*
 * Turns moves, speeds, arcs, tool changes and the start and end of a job into the command text of
 * one of the dialects -1 to 17, chosen by Dialect in the shared HpglRun record. The writers
 * compare what they are given with what that record says was last written, send text through
 * WriteHpglParts and then bring the record up to date, so text and record must change together.
 * Flags carry work from one writer to a later one: a tool change can make the next move write the
 * spindle start, and a speed can make the next move or arc repeat the pen word.
 */
#include "machine/HpglDialects.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <numbers>

#include "core/CheckedFiles.h"
#include "core/Geometry.h"
#include "core/MachineSections.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/VectorChannels.h"
#include "formats/HpglFile.h"
#include "machine/HpglChannel.h"

namespace zevo {

// ---- Number forms --------------------------------------------------------------------------

namespace {

// Limited to 16 bits before the cast, so 40000 is written as 32767 and does not wrap to a negative
// number.
std::string S(float value) {
    const int64_t r = std::clamp<int64_t>(RoundHpglValue(value), INT16_MIN, INT16_MAX);
    return FormatSmallInt(static_cast<int16_t>(r), 0);
}

// The 32-bit form is needed where speeds are scaled up: 100 mm/s times 1000 is 100000, which S
// would cut to 32767.
std::string L(float value) {
    const int64_t r = std::clamp<int64_t>(RoundHpglValue(value), INT32_MIN, INT32_MAX);
    return FormatInteger(static_cast<int32_t>(r), 0);
}

std::string N0(float value) { return FormatNumber(0, 0, value); }
std::string N1(float value) { return FormatNumber(0, 1, value); }
std::string N3(float value) { return FormatNumber(0, 3, value); }

// From m/min to cm/s, held within 0.2 to 5.0: 1.2 m/min is 20 mm/s and gives 2.0, while 6 m/min
// would be 10 and gives 5.0.
float Cmps(float v) { return std::clamp(v / 0.06f / 10.0f, 0.2f, 5.0f); }

THpglRunState& R() { return HpglRun; }
// Coordinates are divided by this step size in mm, so it must not be zero.
float Step() { return R().Settings.PlotterStep; }
// The switches of the settings are characters; a value other than a capital J, a zero byte
// included, counts as off.
bool Yes(uint8_t flag) { return flag == 'J'; }

// A whole number as text on the stack (the moves write one per coordinate).
struct NumText {
    // The longest 64-bit number takes 20 characters with its sign, so to_chars does not run out of
    // room. No terminator is stored, hence Length.
    char Chars[24];
    uint8_t Length = 0;
    // The view points into this object. A temporary made in the argument list of Line or Raw lives
    // until that call has returned, but a view kept longer would dangle.
    operator std::string_view() const { return {Chars, Length}; }  // NOLINT: implicit on purpose
    operator std::string() const { return {Chars, Length}; }       // NOLINT: implicit on purpose
};
NumText Whole64(int64_t value) {
    NumText t;
    t.Length = static_cast<uint8_t>(std::to_chars(t.Chars, t.Chars + sizeof t.Chars, value).ptr - t.Chars);
    return t;
}
NumText Whole(float steps) { return Whole64(RoundHpglValue(steps)); }
std::string_view Sep() { return {reinterpret_cast<const char*>(&R().Settings.CoordinateSeparator), 1}; }

// A coordinate in machine steps.
NumText C(float value) { return Whole(value / Step()); }
// The rounded step count of an increment, as a float to advance the position by.
float Steps(float delta) { return static_cast<float>(RoundHpglValue(delta / Step())); }

void Line(std::initializer_list<std::string_view> parts) { WriteHpglParts(parts, true); }
void Raw(std::initializer_list<std::string_view> parts) { WriteHpglParts(parts, false); }

// The tolerance is one step on each axis, not a distance. Where the caller returns without
// recording the point, small moves add up: with a step of 0.025, points at 0.01 and 0.02 are
// dropped and 0.03 is written.
bool Within2(float x, float y) {
    const THpglMove& m = R().LastMove;
    return std::fabs(x - m.X) <= Step() && std::fabs(y - m.Y) <= Step();
}
bool Within3(float x, float y, float z) { return Within2(x, y) && std::fabs(z - R().LastMove.Z) <= Step(); }
// Exact comparison, unlike Within2: a change far below one step still counts as a move.
bool Same3(float x, float y, float z) {
    const THpglMove& m = R().LastMove;
    return x == m.X && y == m.Y && z == m.Z;
}
// Ops 10 and 12 get the cutting form and op 11 the travel form; op 27 is grouped with 11 in
// dialects 10 and 17 only.
bool IsCut(uint8_t op) { return op == 10 || op == 12; }

void Set3(uint8_t op, float x, float y, float z) { R().LastMove = THpglMove{op, x, y, z}; }
// For lines that carry no height: the Z in the record stays as it was.
void SetXY(uint8_t op, float x, float y) { R().LastMove = THpglMove{op, x, y, R().LastMove.Z}; }


// A lift to the safety height where the last move ended, unless the last op is 0.
void Lift() {
    // Z counts downwards, so a safety height of 0.5 becomes Z -0.5. X and Y are the recorded ones,
    // so only the height is meant to change.
    if (R().LastMove.Op != 0) WriteHpglMove(11, R().LastMove.X, R().LastMove.Y, -R().SafetyHeight);
}

// Spindle change of dialects 8 and 16: limited to 8000..30000 (kept so by the run).
void WriteLimitedSpindle(const std::string& word) {
    THpglRunState& r = R();
    // The comparison is made before limiting. A request for 40000 writes 30000 and stores it in
    // both fields, so further calls stay silent until Spindle is set anew; setting 40000 again
    // writes 30000 again.
    if (r.Spindle == r.LastSpindle) return;
    r.Spindle = std::clamp(r.Spindle, 8000.0f, 30000.0f);
    WriteHpglLine(word + N0(r.Spindle));
    r.LastSpindle = r.Spindle;
}

std::string TrimmedToolName() {
    std::string name = R().ToolName;
    TrimTrailingBlanks(name);
    return name;
}

}  // namespace

// Passes through 64 bits, without the limits that S and L apply.
std::string FormatRoundedInt(float value) { return Whole64(RoundHpglValue(value)); }

std::string FormatTrimmed4(float value) {
    std::string text = FixedPointText(value, 9, 4);
    const size_t point = text.find('.');
    // Zeros are trimmed only behind a point, so those of a whole number such as 100 stay.
    if (point != std::string::npos) {
        while (text.size() > point + 1 && text.back() == '0') text.pop_back();
        // A text 90.0000 has become "90." by now and loses its point as well, while 12.5000 has
        // become 12.5 and keeps it.
        if (text.size() == point + 1) text.pop_back();
    }
    return TrimLeading(text);
}

// From m/min to mm/s: 6 gives 100. The lower limit turns a speed of zero into 1, and the upper
// limit is reached at 60 m/min.
float SpeedMmPerS(float v) { return std::clamp(v / 0.06f, 1.0f, 1000.0f); }

// Rounded before it is limited: 1.2 gives 18.288 and so 18, and 5 gives 76, which is held at 30.
float VisionSpeed(float v) { return std::clamp(static_cast<float>(RoundHpglValue(v * 1.524f * 10.0f)), 1.0f, 30.0f); }

// ---- Moves -----------------------------------------------------------------------------------

namespace {

// Dialect 17: the compressed absolute line of the changed coordinates.
void WriteCompressedMove(uint8_t op, float x, float y, float z) {
    THpglRunState& r = R();
    // Old and new positions are both rounded to whole steps before they are compared. With a step
    // of 0.01, 1.000 and 1.004 are both 100, so nothing has changed.
    const int64_t xi = RoundHpglValue(x / Step()), yi = RoundHpglValue(y / Step()), zi = RoundHpglValue(z / Step());
    const int64_t lx = RoundHpglValue(r.LastMove.X / Step()), ly = RoundHpglValue(r.LastMove.Y / Step());
    const int64_t lz = RoundHpglValue(r.LastMove.Z / Step());
    const bool xc = xi != lx, yc = yi != ly, zc = zi != lz;
    // A pending first move goes on even without a change, because the spindle start hangs on it.
    // An ordinary move dropped here leaves LastMove alone, so movements below one step are not
    // lost.
    if (!xc && !yc && !zc && !r.FirstMovePending) return;
    const std::string_view prefix = IsCut(op) ? "PA" : (op == 11 || op == 27) ? "GA" : "";
    const std::string_view sep = Sep();
    const NumText xt = Whole64(xi), yt = Whole64(yi), zt = Whole64(zi);
    // An unchanged coordinate becomes an empty field, but its separator stays, as the place in the
    // line tells the axis. With a comma, Y alone going to 250 gives "PA,250;" and Z alone going to
    // 40 gives "PA,,40;" in a cut.
    const std::string_view xValue = xc ? std::string_view(xt) : std::string_view();
    if (r.FirstMovePending) {
        // The first move after a tool change goes out in the plane first, with Y even if
        // unchanged, and the spindle value follows, so both are out before the first line with a
        // Z.
        Line({prefix, xValue, sep, yt, ";"});
        Line({"OS2,1;"});
        Line({"RVS", Whole(r.Spindle), ";"});
        r.LastSpindle = r.Spindle;
        r.FirstMovePending = false;
    }
    // The line ends behind the last coordinate that changed. The branch for X alone writes it in
    // full, since it is also reached after a first move in which no coordinate changed.
    if (zc) Line({prefix, xValue, sep, yc ? std::string_view(yt) : std::string_view(), sep, zt, ";"});
    else if (yc) Line({prefix, xValue, sep, yt, ";"});
    else Line({prefix, xt, ";"});
    Set3(op, x, y, z);
}

}  // namespace

// Z is positive downwards on entry; each dialect decides whether to write it negated, as an
// increment or not at all. Several cases record an op for which they wrote no line, so that a
// following move with another op is not taken for a repeat.
void WriteHpglMove(uint8_t op, float x, float y, float z) {
    THpglRunState& r = R();
    const THpglMove last = r.LastMove;
    const bool sameOp = op == last.Op;
    const std::string_view sep = Sep();
    switch (r.Dialect) {
        case -1:
        case 12:
            if (sameOp && Within2(x, y)) return;
            if (IsCut(op)) Line({"PD", C(x), sep, C(y), ";"});
            else if (op == 11) Line({"PU", C(x), sep, C(y), ";"});
            SetXY(op, x, y);
            return;
        case 0: {
            // The position advances by the rounded steps, not to the wanted point, so the rounding
            // error goes into the next increment. With a step of 0.1, points at 0.14, 0.28 and
            // 0.42 give 1, 2 and 1 steps, ending at 0.4; recording the wanted points would give
            // three single steps and end at 0.3.
            const float dx = Steps(x - last.X), dy = Steps(y - last.Y), dz = Steps(z - last.Z);
            Line({"MR", Whole(dx), sep, Whole(dy), sep, Whole(dz), ";"});
            r.LastMove = THpglMove{op, last.X + dx * Step(), last.Y + dy * Step(), last.Z + dz * Step()};
            return;
        }
        case 1:
        case 3:
            if (op == 11) {
                Line({"PU", C(x), sep, C(y), ";"});
                SetXY(op, x, y);
            } else {
                // The height is written upwards: a depth of 2 mm at a step of 0.01 becomes -200.
                Line({"Z", C(x), sep, C(y), sep, C(-z), ";"});
                Set3(op, x, y, z);
            }
            return;
        case 2: {
            const float dx = Steps(x - last.X), dy = Steps(y - last.Y);
            // An increment of zero is still written when the op changes, because that line carries
            // the PD or PU. A dropped increment leaves the position alone, so its remainder counts
            // in the next move.
            if (sameOp && dx == 0 && dy == 0) return;
            std::string_view prefix;
            if (sameOp) prefix = "PR ";
            else if (IsCut(op)) prefix = "PD; PR ";
            else if (op == 11) prefix = "PU; PR ";
            Line({prefix, Whole(dx), sep, Whole(dy), ";"});
            r.LastMove.Op = op;
            r.LastMove.X = last.X + dx * Step();
            r.LastMove.Y = last.Y + dy * Step();
            return;
        }
        case 4: {
            // The limit here is a fixed 0.001 mm, not one step. A repeat returns before
            // RefreshPenMode is cleared, so the pen word waits for the next move that is written.
            if (sameOp && std::fabs(x - last.X) <= 0.001f && std::fabs(y - last.Y) <= 0.001f &&
                std::fabs(z - last.Z) <= 0.001f)
                return;
            std::string_view prefix = "PA";
            // The pen word goes out when the op changes or after WriteHpglSpeed has written a
            // speed; other lines carry the bare PA.
            if (!sameOp || r.RefreshPenMode) {
                if (IsCut(op)) prefix = "PD;PA";
                else if (op == 11) prefix = r.RefreshPenMode ? "PD;PU;PA" : "PU;PA";
                else prefix = "";
                r.RefreshPenMode = false;
            }
            Line({prefix, C(x), sep, C(y), sep, C(z), ";"});
            Set3(op, x, y, z);
            return;
        }
        // This dialect is one stream of comma-ended fields without line ends, hence Raw
        // throughout. Cuts are increments (V), travels are absolute positions (R).
        case 5:
            // The separator of this dialect is always a comma.
            if (IsCut(op)) {
                if (!(sameOp && Within3(x, y, z)))
                    Raw({"V", Whole(Steps(x - last.X)), ",", Whole(Steps(y - last.Y)), ",", Whole(Steps(z - last.Z)),
                         ","});
            } else if (op == 11) {
                if (!(sameOp && Within2(x, y))) {
                    Raw({"W0,"});
                    Raw({"R", C(x), ",", C(y), ","});
                }
            }
            Set3(op, x, y, z);
            return;
        case 6:
            Line({op == 11 ? "MF" : "MW", C(x), sep, C(y), sep, C(z), ";"});
            Set3(op, x, y, z);
            return;
        case 7:
            Line({"ZM", C(x), sep, C(y), sep, C(z), ";"});
            Set3(op, x, y, z);
            return;
        case 8:
            if (op == 11) WriteHpglSpeed(6.0f);
            // While FirstContour is set, the given Z is replaced by the safety height, for cuts
            // too, and the replaced value is the one recorded.
            if (r.FirstContour) z = -r.SafetyHeight;
            Line({"Z ", C(x), sep, C(y), sep, C(-z)});
            Set3(op, x, y, z);
            return;
        case 9: {
            std::string_view prefix = IsCut(op) ? "PD" : op == 11 ? "PU" : "";
            if (op == 11 && r.FirstMovePending) {
                Line({"SF100;"});
                prefix = "PD";
                r.FirstMovePending = false;
                // SF100 was written without WriteHpglSpeed, so the record is set by hand: 6 m/min
                // is the speed that gives 100 mm/s.
                r.LastSpeed = 6.0f;
            }
            if (sameOp && Same3(x, y, z)) return;
            Line({prefix, C(x), sep, C(y), sep, C(z), ";"});
            Set3(op, x, y, z);
            return;
        }
        case 10: {
            // Y is written negated.
            const std::string_view prefix = IsCut(op) ? "PA" : (op == 11 || op == 27) ? "GA" : "";
            if (r.FirstMovePending) {
                // The position goes out first without Z and again with it behind the RVS line, so
                // the height is not touched before the spindle start is written.
                Line({prefix, C(x), sep, C(-y), ";"});
                Line({"RVS", Whole(r.Spindle), ";"});
                r.LastSpindle = r.Spindle;
                Line({prefix, C(x), sep, C(-y), sep, C(z), ";"});
                if (Yes(r.Settings.OutputFlagB)) Line({"OS2,1;"});
                if (Yes(r.Settings.OutputFlagA)) Line({"OS3,1;"});
                r.FirstMovePending = false;
            } else if (!Same3(x, y, z)) {
                Line({prefix, C(x), sep, C(-y), sep, C(z), ";"});
            }
            Set3(op, x, y, z);
            return;
        }
        case 11:
            if (IsCut(op)) {
                Line({last.Op == 11 ? "PD;ZM" : "ZM", C(x), sep, C(y), sep, C(z), ";"});
            } else if (op == 11 && !(sameOp && x == last.X && y == last.Y)) {
                // After a cut the line is written even for the same X and Y, because it has to
                // lift the pen; only a travel that repeats a travel is left out.
                Line({last.Op == 11 ? "PA" : "PU;PA", C(x), sep, C(y), ";"});
            }
            Set3(op, x, y, z);
            return;
        case 13:
            if (sameOp && Within3(x, y, z)) return;
            if (IsCut(op)) {
                Line({"Z ", C(x), sep, C(y), sep, C(-z)});
            } else if (op == 11) {
                // Travel has its own speed. LastSpeed then holds 2.3, so a later request for the
                // cutting speed differs from it and is written again.
                WriteHpglSpeed(2.3f);
                Line({"PU ", C(x), sep, C(y)});
            }
            Set3(op, x, y, z);
            return;
        case 14:
            if (IsCut(op)) {
                if (sameOp && Within3(x, y, z)) return;
                Line({"PZ", C(x), sep, C(y), sep, C(z)});
                Set3(op, x, y, z);
            } else if (op == 11) {
                // Tested before the speed is set, so a dropped travel does not write VS and VZ
                // either.
                if (sameOp && Within2(x, y)) return;
                WriteHpglSpeed(5.0f);
                Line({"PU", C(x), sep, C(y)});
                SetXY(op, x, y);
            }
            return;
        case 15:
            if (!(sameOp && Within2(x, y))) {
                // PD and PU go only into the first line after a change between travel and cut; the
                // lines that follow use PA.
                if (IsCut(op)) Line({last.Op == 11 ? "PD" : "PA", C(x), sep, C(y), ";"});
                else if (op == 11) Line({last.Op == 11 ? "PA" : "PU", C(x), sep, C(y), ";"});
            }
            SetXY(op, x, y);
            return;
        case 16:
            if (r.FirstContour) Line({"!PZ-100,200;"});
            if (sameOp && Within2(x, y)) return;
            if (IsCut(op)) Line({"^PD", C(x), sep, C(y), ";"});
            else if (op == 11) Line({"^PU", C(x), sep, C(y), ";"});
            SetXY(op, x, y);
            return;
        case 17: WriteCompressedMove(op, x, y, z); return;
        default: return;
    }
}

// ---- Speeds ----------------------------------------------------------------------------------

void WriteHpglSpeed(float v) {
    THpglRunState& r = R();
    // A tool change that stores 0 in LastSpeed relies on this test: the next speed goes out even
    // if it equals the one before the change.
    if (v == r.LastSpeed) return;
    // The wanted speed is kept, not the limited one, and it is kept for dialects 0 and 2 as well,
    // which write no speed.
    r.LastSpeed = v;
    const float mmps = SpeedMmPerS(v);
    switch (r.Dialect) {
        case -1: WriteHpglLine("VS" + N0(v) + ";"); return;
        case 1:
        // Scaled directly from m/min, not through mm/s: 2.5 gives 250.
        case 3: WriteHpglLine("VS" + N0(std::clamp(v * 100.0f, 1.0f, 1000.0f)) + ";"); return;
        case 4:
            WriteHpglLine("VS" + N0(mmps) + ";");
            // Makes the next move or arc repeat its pen word.
            r.RefreshPenMode = true;
            return;
        case 5:
            // The same fields as in the start block, with this speed in both speed places, in
            // hundredths of mm/s: 6 m/min gives 10000. Clearance and depth are sent again each
            // time.
            Raw({"P", C(r.Clearance), ",", C(r.Depth), ",", Whole(mmps * 100.0f), ",0,", Whole(mmps * 100.0f), ","});
            return;
        case 6: WriteHpglLine("VW" + N1(Cmps(v)) + ";"); return;
        case 7:
            WriteHpglLine("VS" + N3(mmps) + ";");
            WriteHpglLine("!VZ" + N3(mmps) + ";");
            return;
        case 8:
            WriteHpglLine("V " + S(mmps));
            WriteHpglLine("F " + S(mmps));
            return;
        case 9: WriteHpglLine("SF" + S(mmps) + ";"); return;
        case 10:
        case 17: WriteHpglLine("VS" + L(mmps * 1000.0f) + ";"); return;
        case 11: WriteHpglLine("VS" + N0(mmps)); return;
        case 12: WriteHpglLine("VS" + N0(mmps) + ";"); return;
        case 13: WriteHpglLine("V " + N0(mmps)); return;
        case 14:
            WriteHpglLine("VS" + N0(VisionSpeed(v)));
            WriteHpglLine("VZ" + N0(VisionSpeed(v)));
            return;
        case 15: WriteHpglLine("VS" + N1(Cmps(v)) + ";"); return;
        case 16:
            WriteHpglLine("^VS" + S(mmps));
            WriteHpglLine("!VZ" + S(mmps));
            return;
        default: return;
    }
}

// ---- Arcs and the rotary axis -------------------------------------------------------------------

void WriteHpglArc() {
    THpglRunState& r = R();
    const int d = r.Dialect;
    // ArcMarker holds the centre in X and Y and the sweep in radians in Z. Other dialects write
    // nothing for it, but the marker is cleared below in every case.
    if (d == 4 || d == 9 || d == 14) {
        const std::string prefix = r.RefreshPenMode ? "PD;AA" : "AA";
        r.RefreshPenMode = false;
        // The centre is rounded to whole steps first, and the end point below is worked out from
        // these rounded values, so the record follows the arc that was written.
        const float cx = static_cast<float>(RoundHpglValue(r.ArcMarker.X / Step()));
        const float cy = static_cast<float>(RoundHpglValue(r.ArcMarker.Y / Step()));
        const float sweep = r.ArcMarker.Z;
        // The sweep is written in degrees with up to four decimals: half of pi gives 90.
        Line({prefix, Whole(cx), Sep(), Whole(cy), Sep(), FormatTrimmed4(sweep / (std::numbers::pi_v<float> / 180.0f)),
              ";"});
        // The position goes to the arc's end about the centre as written.
        const float centreX = cx * Step(), centreY = cy * Step();
        const float lx = r.LastMove.X, ly = r.LastMove.Y;
        const float radius = std::hypot(lx - centreX, ly - centreY);
        // A start point lying on the centre has no angle, so the position stays where it was,
        // although the line has gone out.
        if (radius > 0) {
            float start = 0;
            AngleOnCircle(start, lx, ly, centreX, centreY, radius);
            float ex = lx, ey = ly;
            ArcEndPointFrom(ex, ey, lx, ly, radius, start, sweep);
            r.LastMove.X = ex;
            r.LastMove.Y = ey;
        }
        // An arc counts as a cut, so a following cut with op 10 needs no new pen word, while a
        // travel does.
        r.LastMove.Op = 10;
    }
    r.ArcMarker.Op = 0;
}

void WriteHpglRotaryPosition(float value) {
    THpglRunState& r = R();
    // LastRotary starts at -10000, so the first position is written even when it is 0.
    if (r.Dialect != 17 || value == r.LastRotary) return;
    WriteHpglLine("GV,,0;");
    // Written in hundredths: 12.5 gives 1250, in the fourth field of the line.
    WriteHpglLine("GA,,," + FormatRoundedInt(value / 0.01f) + ";");
    r.LastRotary = value;
}

// ---- Start, tool change, end ------------------------------------------------------------------

std::string GetBlankText(int kind) {
    // The section is read anew on each call, not taken from HpglRun. A kind other than 1 or 2
    // gives an empty text.
    auto blank = std::make_unique<THpglOutputSettings>();
    ReadParamSection(kHpglOutputSection, blank.get(), sizeof(THpglOutputSettings));
    if (kind == 1) return "Blank# " + FormatSmallInt(blank->BlankNumber, 0);
    if (kind == 2) return GetFileNamePart(blank->BlankFileName.str(), 'N');
    return "";
}

// Besides writing text, the block sets the record to match it. CurrentTool becomes 1 where tool 1
// counts as loaded, so a change to it is no difference, and -1 where the first tool must count as
// a change; where PU is sent, the last op may be set to 11.
void WriteHpglStartBlock() {
    THpglRunState& r = R();
    const TOutputSettings& s = r.Settings;
    switch (r.Dialect) {
        case -1: WriteHpglLine("IN;PA;"); return;
        case 0: WriteHpglLine(";IN;MC1;"); return;
        case 1:
        case 3: WriteHpglLine("PA;"); return;
        case 2:
            WriteHpglLine("IN;PU;MC1;");
            r.LastMove.Op = 11;
            return;
        case 4: {
            static const char* const kNs[] = {"NS-1;", "NS0;", "NS1;", "NS2;", "NS3;", "NS4;",
                                               "NS5;",  "NS6;", "NS7;", "NS8;", "NS100;"};
            const int16_t choice = s.Dialect4Choice;
            // The choice counts from 1: 1 gives "NS-1;" and 11 gives "NS100;". A value outside 1
            // to 11 leaves the word out.
            const std::string ns = choice >= 1 && choice <= 11 ? kNs[choice - 1] : "";
            // Flag A counts 1 and flag B counts 2, so both together give 3.
            const int b = (Yes(s.OutputFlagA) ? 1 : 0) + (Yes(s.OutputFlagB) ? 2 : 0);
            WriteHpglLine("IN5000;KO2;" + ns + "@E;I3;SM0010;SS" + FormatNibble(static_cast<uint8_t>(b)) + ";");
            return;
        }
        case 5:
            Raw({":P", C(r.Clearance), ",", C(r.Depth), ",", Whole(SpeedMmPerS(r.PlungeFeed) * 100.0f), ",0,",
                 Whole(SpeedMmPerS(r.Feed) * 100.0f), ","});
            r.LastMove.Op = 11;
            return;
        case 6:
            WriteHpglLine("PA;SP1;ZT1;VF16.6;");
            r.CurrentTool = 1;
            return;
        case 7: WriteHpglLine("DF;IN;ZP0;IP;SC;IW;RO;VS;!MC1;"); return;
        case 8:
            WriteHpglLine("!MC 1");
            WriteHpglLine("!RC 20000");
            r.CurrentTool = 1;
            return;
        case 9: WriteHpglLine(";IN;ZZ1;PA;"); return;
        case 10: r.CurrentTool = -1; return;
        case 11:
            for (const char* line : {"IN;", "PU;", "!MC1;", "!PZ0,100;", "!VZ5;"}) WriteHpglLine(line);
            r.LastMove.Op = 11;
            return;
        case 12:
            for (const char* line : {"IN;PA;", "!MC1;", "!DR 0;", "PU 0,0;", "VS0;"}) WriteHpglLine(line);
            return;
        case 13:
            r.CurrentTool = -1;
            WriteHpglLine("^DF");
            return;
        case 14:
            r.CurrentTool = -1;
            for (const char* line : {"IN;", "ZD0;", "PA;"}) WriteHpglLine(line);
            return;
        case 15: {
            WriteHpglLine("DS1;");
            WriteHpglLine("PA;PU;");
            WriteHpglLine(Yes(s.OutputFlagC) ? "PB2,1;" : "PB2,0;");
            WriteHpglLine(Yes(s.OutputFlagA) ? "PB4,1;" : "PB4,0;");
            const int16_t v = s.Dialect15Values[1];
            // Two numbers are packed into one setting as tens and units: 35 gives "AS3,5;".
            WriteHpglLine("AS" + FormatSmallInt(static_cast<int16_t>(v / 10), 0) + "," +
                          FormatSmallInt(static_cast<int16_t>(v % 10), 0) + ";");
            return;
        }
        case 16:
            WriteHpglLine("^IN;+^CS0;^CA0;^IW0,0,61000,40700;^PA;^PU;");
            WriteHpglLine("!RC20000;!MC1;");
            WriteHpglLine("!PZ0,4250;");
            r.CurrentTool = 1;
            return;
        case 17:
            Line({"/", GetBlankText(1), "\\;"});
            Line({"/", GetBlankText(2), "\\;"});
            WriteHpglLine("T10;");
            WriteHpglLine("OS4,1;");
            // No tool is loaded yet, which also keeps the first tool change from writing the stop
            // words for a previous one.
            r.CurrentTool = -1;
            return;
        default: return;
    }
}

void WriteHpglToolComment(const std::string& prefix, const std::string& suffix) {
    // The tool number and data come from ToolRecord, not from the argument of WriteHpglToolChange,
    // so the record must hold the new tool before that call.
    const TToolRecord& t = R().ToolRecord;
    std::string line = prefix + "T" + FormatSmallInt(static_cast<int16_t>(t.WSt), 0) + " FrS=" + N3(t.FrS);
    if (t.FrK > 0) line += " FrK=" + N3(t.FrK);
    line += " FWi=" + N3(t.FWi) + " SnR=" + N3(t.SnR) + " FEt=" + N3(t.FEt) + " VXY=" + L(t.VXY * 1000.0f) +
            " VEZ=" + L(t.EVZ * 1000.0f) + " Spd=" + L(t.Spd) + "  ";
    std::string name = t.Name.str();
    TrimTrailingBlanks(name);
    WriteHpglLine(line + name + suffix + ";");
}

void WriteHpglToolChange(int16_t tool) {
    THpglRunState& r = R();
    const TOutputSettings& s = r.Settings;
    const bool differs = tool != r.CurrentTool;
    const std::string toolText = FormatSmallInt(tool, 0);
    // This first switch ends the call when nothing has changed. Dialect 4 also goes on for a new
    // spindle speed alone; dialects 8, 15 and 16 may have text to write for the same tool, so they
    // decide in their own branches, as do 13 and 14.
    switch (r.Dialect) {
        case 4:
            if (!differs && r.Spindle == r.LastSpindle) return;
            break;
        case 8:
        case 13:
        case 14:
        case 15:
        case 16: break;  // decided below
        default:
            if (!differs) return;
    }
    switch (r.Dialect) {
        case -1:
            r.CurrentTool = tool;
            WriteHpglLine("SP" + toolText + ";");
            return;
        case 1:
            r.CurrentTool = tool;
            WriteHpglMove(11, r.LastMove.X, r.LastMove.Y, 0);
            WriteHpglLine("N;");
            r.PlungePending = true;
            // Forces the next speed out, even if it is the one used before the change.
            r.LastSpeed = 0;
            return;
        case 2:
            r.CurrentTool = tool;
            // The tool number is not written here: SP1 goes out for every tool.
            Line({"PU;SW1;ZS1;", C(r.Depth2D), ";SP1;"});
            r.LastMove.Op = 11;
            return;
        case 3:
            r.CurrentTool = tool;
            // The lift has to go out before the tool word, and it uses the position of the old
            // tool's last move.
            Lift();
            WriteHpglLine("SP" + toolText + ";");
            r.PlungePending = true;
            r.LastSpeed = 0;
            return;
        case 4:
            if (s.Dialect4Choice2 == 1) WriteHpglLine("BT" + toolText + ",1,0;");
            else if (s.Dialect4Choice2 == 2) WriteHpglLine("BT" + toolText + ",5,0;");
            r.CurrentTool = tool;
            Lift();
            Line({"E3;RS", toolText, Sep(), N0(r.Spindle), ";I3;"});
            // The spindle speed went out in the RS line. If it were not recorded, each later call
            // with the same tool would write the whole change again.
            r.LastSpindle = r.Spindle;
            r.PlungePending = true;
            return;
        case 5:
            r.CurrentTool = tool;
            WriteHpglRaw("W0,S0,");
            WriteHpglRaw("D" + r.ToolName + ",");
            WriteHpglRaw("T,");
            WriteHpglRaw("S1,");
            r.PlungePending = true;
            return;
        case 6:
            r.CurrentTool = tool;
            if (Yes(s.Dialect6Switch)) WriteHpglLine("ZT0;NR;ZT1;VF16.6;");
            r.LastSpeed = 0;
            return;
        case 7:
            r.CurrentTool = tool;
            Lift();
            WriteHpglLine("!MC0;SP" + toolText + ";!MC1;");
            r.PlungePending = true;
            return;
        case 8:
        case 16:
            if (differs) {
                const bool d8 = r.Dialect == 8;
                for (const char* line : {"!MC 0", d8 ? "!ZM 0" : "^PU", "!NR", "!MC 1"}) WriteHpglLine(line);
                r.PlungePending = true;
                r.CurrentTool = tool;
            }
            // Also reached when the tool stays the same, so a new spindle speed gets through
            // without the change sequence.
            WriteLimitedSpindle(r.Dialect == 8 ? "!RC " : "!RC");
            return;
        case 9: {
            r.CurrentTool = tool;
            Lift();
            const std::string name = TrimmedToolName();
            r.ToolName = name;
            if (Yes(s.Dialect9Switch)) {
                WriteHpglLine("SP" + toolText + ";");
            } else {
                WriteHpglLine("SP1;");
                // A tool without a name, or with blanks only, is announced as "Tool".
                WriteHpglLine("TCInsert " + (name.empty() ? std::string("Tool") : name) + ";");
            }
            WriteHpglLine("ZO100," + L(r.Spindle) + ";");
            // Makes the next travel write SF100 and go out with PD.
            r.FirstMovePending = true;
            r.PlungePending = true;
            return;
        }
        case 10:
        case 17:
            // The start block left -1 here, so the stop words are skipped for the first tool of
            // the job.
            if (r.CurrentTool > 0) {
                WriteHpglLine("RVS0;");
                if (r.Dialect == 17 || Yes(s.OutputFlagB)) WriteHpglLine("OS2,0;");
                if (r.Dialect == 10) WriteHpglLine("OS3,0;");
            }
            r.CurrentTool = tool;
            WriteHpglLine("T" + toolText + ";");
            // The next move writes the spindle start for the new tool.
            r.FirstMovePending = true;
            r.PlungePending = true;
            WriteHpglToolComment("/", "\\");
            if (r.Dialect == 17) WriteHpglLine("GA0,0;");
            return;
        case 11:
            r.CurrentTool = tool;
            WriteHpglLine("SP" + toolText + ";");
            r.PlungePending = true;
            return;
        case 12:
            r.CurrentTool = tool;
            WriteHpglLine("SP" + toolText + ";");
            WriteHpglLine("VS" + N0(SpeedMmPerS(r.Feed)) + ";" + "!VZ" + N0(SpeedMmPerS(r.PlungeFeed)) + ";" + "!PZ" +
                          FormatTrimmed4(r.Depth * 100.0f) + ";");
            // The VS word above already carried Feed, so a following request for that speed writes
            // nothing. The depth in the same line is in hundredths: 2.5 gives 250.
            r.LastSpeed = r.Feed;
            return;
        case 13:
            if (!differs) return;
            if (r.CurrentTool >= 0) WriteHpglLine("! 0");
            WriteHpglLine("!NR");
            r.CurrentTool = tool;
            WriteHpglLine("! " + toolText);
            r.LastSpeed = r.Feed;
            return;
        case 14:
            if (!differs) return;
            // ToolSeen is false at the first tool of a job, so NR goes out only between tools.
            if (r.ToolSeen) WriteHpglLine("NR;");
            r.ToolSeen = true;
            r.CurrentTool = tool;
            r.LastSpeed = r.Feed;
            return;
        case 15:
            if (differs) {
                if (r.CurrentTool > 0) WriteHpglLine("ZT0;");
                r.CurrentTool = tool;
                WriteHpglLine("SP" + toolText + ";");
                WriteHpglLine("ZT1;");
                r.LastSpeed = 0;
                WriteHpglLine("SD" + FormatSmallInt(s.Dialect15Values[0], 0) + ";");
            }
            // Written for an unchanged tool too, so that a new clearance or depth reaches the
            // machine.
            Line({"ZP", C(r.Clearance), ",", C(r.Depth), ";"});
            return;
        default: return;
    }
}

void WriteHpglParkMove() {
    THpglRunState& r = R();
    // Lifted where the last move ended before going to the park position, so the way there starts
    // from the safety height.
    WriteHpglMove(11, r.LastMove.X, r.LastMove.Y, -r.SafetyHeight);
    WriteHpglMove(11, r.Settings.ParkX, r.Settings.ParkY, -r.SafetyHeight);
}

void WriteHpglEndBlock() {
    THpglRunState& r = R();
    // A job is marked aborted when its destination could not be opened, so no closing text is
    // written for it.
    if (r.Aborted) return;
    const TOutputSettings& s = r.Settings;
    // The first switch brings the head away, the second writes the closing words. Dialects 4 and 8
    // write the park position in the second switch instead.
    switch (r.Dialect) {
        case -1: case 0: case 1: case 2: case 3: case 6: case 7: case 9: case 12: case 13: case 14: case 15: case 16:
            WriteHpglParkMove();
            break;
        case 10:
            WriteHpglMove(11, r.LastMove.X, r.LastMove.Y, -r.SafetyHeight);
            // The spindle stop and T0 stand between the lift and the way to the park position,
            // which is why WriteHpglParkMove is not used here.
            WriteHpglLine("RVS0;");
            if (Yes(s.OutputFlagB)) WriteHpglLine("OS2,0;");
            WriteHpglLine("OS3,0;");
            WriteHpglLine("T0;");
            WriteHpglMove(11, s.ParkX, s.ParkY, -r.SafetyHeight);
            break;
        case 11: WriteHpglLine("!PZ0,1000;"); break;
        case 17:
            for (const char* line : {"GV,,0;", "RVS0;", "OS2,0;", "T0;", "OS4,0;", "T20;"}) WriteHpglLine(line);
            break;
        default: break;
    }
    switch (r.Dialect) {
        case -1: case 9: case 12: WriteHpglLine("SP0;"); return;
        case 0: case 2: WriteHpglLine("MC0"); return;
        case 1: case 3: case 11: WriteHpglLine("SP;"); return;
        case 4: Line({"E3;EJ", C(s.ParkX), Sep(), C(s.ParkY), ";"}); return;
        case 5:
            // The control byte is built apart from the text: joined to it, the escape would also
            // take in the D and 1 that follow as hex digits.
            WriteHpglRaw(std::string(1, '\x03') +
                         "D1,1,0,P300,100,1500,0,800,B0,300,50,1500,0,800,100,O1,F0,0,X0,1,0,0,0,0,0,S10000,10000,"
                         ";;;;;;;;;;;;;");
            return;
        case 6: WriteHpglLine("ZT0;"); return;
        case 7: WriteHpglLine("!MC0;"); return;
        case 8: {
            WriteHpglSpeed(6.0f);
            // Positive, as this dialect writes heights upwards: a safety height of 0.5 at a step
            // of 0.01 gives 50. These lines bypass WriteHpglMove and leave LastMove alone.
            const NumText sh = C(r.SafetyHeight);
            Line({"Z ", C(r.LastMove.X), Sep(), C(r.LastMove.Y), Sep(), sh});
            WriteHpglLine("!MC 0");
            Line({"Z ", C(s.ParkX), Sep(), C(s.ParkY), Sep(), sh});
            WriteHpglLine("!ZM 0");
            WriteHpglLine("!ZM 0");
            return;
        }
        case 13:
            WriteHpglLine("! 0");
            WriteHpglLine("H");
            return;
        case 14: WriteHpglLine("XP;"); return;
        case 15:
            WriteHpglLine("ZT0;");
            // Puts both words back to 0 without asking the flags that may have set them to 1 in
            // the start block.
            WriteHpglLine("PB2,0;PB4,0;");
            WriteHpglLine("SD0;");
            return;
        case 16:
            WriteHpglLine("^PU;!MC0;");
            WriteHpglLine("!PZ0,4250;^PU;");
            return;
        default: return;
    }
}

// ---- Include files -----------------------------------------------------------------------------

bool HandleIncludeMarker(const TVectorRecord& record) {
    // A marker has X 0 and Y 1 (start file) or 2 (end file), after rounding. False means the
    // record is no marker; true means it has been dealt with, even if the file does not exist or
    // cannot be opened.
    if (RoundHpglValue(record.X) != 0) return false;
    const int64_t y = RoundHpglValue(record.Y);
    if (y != 1 && y != 2) return false;
    const std::string name = y == 1 ? kHpglIncludeStart : kHpglIncludeEnd;
    if (!FileOrMatchExists(name)) return true;
    TFileVar f;
    AssignFileChecked(f, name);
    if (!ResetTextChecked(f)) return true;
    // An empty file still gives one empty line, as a line is read before the end is tested.
    do {
        // WriteHpglLine cuts a line after 253 characters to leave room for CR LF.
        WriteHpglLine(TextReadLine(f, 255));
    } while (!TextEof(f));
    CloseFileChecked(f);
    return true;
}

}  // namespace zevo
