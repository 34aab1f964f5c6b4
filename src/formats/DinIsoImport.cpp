/*
 * Reads DIN/ISO programs into vector records and delivers them to a drawing file. ImportDinIsoFile
 * cuts the file into lines and passes them to ReadDinIsoLine, which keeps coordinates, motion,
 * feed and tool in a TDinIsoReader from block to block and turns valid blocks into moves, arcs and
 * tool changes. The records are buffered and written through a channel to a work file, so
 * StartDinIsoReader must come first, then the channel, and FinishDinIsoReader before the channel
 * is closed. The work file is then shifted, cleaned when 2D, and flattened into the target, which
 * stays untouched until that point.
 */
#include "formats/DinIsoImport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/CurveFlattening.h"
#include "core/DamagedFiles.h"
#include "formats/ImportLimits.h"
#include "core/FolderSections.h"
#include "core/GeneralSettings.h"
#include "core/Geometry.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "core/SystemServices.h"
#include "tooltable/ToolHeader.h"
#include "ui/FileDlg.h"
#include "ui/ParamForms.h"
#include "ui/ProgressBar.h"
#include "ui/Questions.h"
#include "ui/StatusLine.h"
#include "ui/ZoomCommands.h"

namespace zevo {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;
constexpr double kInch = 25.4;
// Must stay within 16 bits, since Flush passes the count to WriteChannel as a uint16_t.
constexpr size_t kFlushRecords = 5000;
constexpr size_t kCleanRecords = 1000;
constexpr size_t kToolNameLength = 40;
constexpr float kToolHeaderFunction = 80.0f;
constexpr float kToolHeaderRadius = 3.0f;
constexpr int kPenCycle = 50;
// A tool number beyond this is taken as this (no program has more tools; the header's
// 16-bit tool number must hold it).
constexpr double kMostTool = 9999.0;
// Feeds above this are millimetres per minute, up to it metres per minute.
constexpr double kFeedMetresLimit = 30.0;
// Numbers read are kept within this size, so that every coordinate stays a finite 32-bit
// float and the view's integer conversions do not overflow.
constexpr double kLargestValue = 1e9;
// The progress bar and the Escape poll run at most this often (tick count milliseconds).
constexpr uint32_t kPollMs = 50;
constexpr uint32_t kReadChunk = 1 << 20;

constexpr int16_t kMsgOptionsTitle = 676;
constexpr int16_t kMsgCentreCaption = 674;
constexpr int16_t kMsgDepthCaption = 675;
constexpr int16_t kMsgHeadersCaption = 2034;
constexpr int16_t kMsgMillimetresCaption = 2698;
constexpr int16_t kMsgCentreAuto = 2671;
constexpr int16_t kMsgCentreRelative = 337;
constexpr int16_t kMsgCentreAbsolute = 336;
constexpr int16_t kMsgKWord1 = 2323;
constexpr int16_t kMsgKWord2 = 15;
constexpr int16_t kMsgMixedCentres1 = 2694;
constexpr int16_t kMsgMixedCentres2 = 2695;
constexpr int16_t kMsgMixedCentres3 = 2696;
constexpr int16_t kMsgMixedCentres4 = 2697;
constexpr uint8_t kExitCancelled = 3;
constexpr uint8_t kAllFilesKind = 10;

// The letters whose number is read. Others, such as N and M, are passed over together with their
// digits, so "N10 G1 X5" begins with the G word.
bool IsAddressLetter(char c) {
    switch (c) {
        case 'A': case 'B': case 'C': case 'F': case 'G': case 'I': case 'J': case 'K':
        case 'R': case 'S': case 'T': case 'X': case 'Y': case 'Z': return true;
        default: return false;
    }
}
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNumberChar(char c) { return IsDigit(c) || c == '+' || c == ',' || c == '-' || c == '.'; }

// The number after an address letter at `from`: the first run of digits and "+,-." found
// from there, a comma read as a point. False when the run is no number (empty, two points,
// a sign after the first character, no digit) or does not fit a double.
bool ReadNumber(std::string_view line, size_t from, double& value) {
    // Whatever stands between the letter and the number is skipped, so "X 10" and "X=10" both give
    // 10. The caller's position is not moved; its search for the next letter passes over the
    // digits.
    size_t at = from;
    while (at < line.size() && !IsNumberChar(line[at])) ++at;
    size_t end = at;
    while (end < line.size() && IsNumberChar(line[end])) ++end;
    value = 0;
    if (at == end) return false;
    size_t i = at;
    bool negative = false;
    if (line[i] == '+' || line[i] == '-') negative = line[i++] == '-';
    uint64_t mantissa = 0;
    int digits = 0, decimals = 0;
    bool point = false, any = false;
    for (; i < end; ++i) {
        const char c = line[i];
        if (c == '.' || c == ',') {
            if (point) return false;
            point = true;
            continue;
        }
        if (!IsDigit(c)) return false;
        any = true;
        // Leading zeros do not use up significant digits, but behind the point they still count as
        // decimals: "0.005" gives mantissa 5 with 3 decimals.
        if (digits == 0 && c == '0') {
            if (point) ++decimals;
            continue;
        }
        // 18 digits fit the 64-bit mantissa. Further digits behind the point are dropped without
        // being counted as decimals, so the scale stays right; further digits before it change the
        // magnitude and need the conversion below.
        if (digits < 18) {
            mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
            ++digits;
            if (point) ++decimals;
        } else if (!point) {
            // Beyond 18 significant digits the exact path is left: the text is converted whole.
            std::string text(line.substr(at, end - at));
            std::replace(text.begin(), text.end(), ',', '.');
            // std::from_chars accepts a leading minus but no plus.
            const char* first = text.data() + (text[0] == '+' ? 1 : 0);
            const auto result = std::from_chars(first, text.data() + text.size(), value);
            // std::from_chars leaves the value unchanged when the result is out of range, so the
            // limit is set here with the sign of the text.
            if (result.ec == std::errc::result_out_of_range) value = negative ? -kLargestValue : kLargestValue;
            else if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return false;
            value = std::clamp(value, -kLargestValue, kLargestValue);
            return true;
        }
    }
    // A lone sign or point is no number.
    if (!any) return false;
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    // Digits are gathered as an integer and divided once, so "12.345" is 12345 / 1000 with a
    // single rounding for ordinary lengths. The table ends at 1e22, the last power of ten a double
    // holds exactly.
    double v = static_cast<double>(mantissa);
    if (decimals <= 22) v /= kPowers[decimals];
    else v /= std::pow(10.0, decimals);
    v = std::min(v, kLargestValue);
    value = negative ? -v : v;
    return true;
}

std::string_view WithoutCr(std::string_view text) {
    return !text.empty() && text.back() == '\r' ? text.substr(0, text.size() - 1) : text;
}

// Z is required even for 2D output, where it is not written: no rapid or line leaves WriteBlock
// until X, Y and Z have all been given a value.
bool Known(const TDinIsoReader& r) {
    return r.X != kDinIsoUnknown && r.Y != kDinIsoUnknown && r.Z != kDinIsoUnknown;
}

// Writes the buffer out through the channel; a short write sets the stop state 2.
void Flush(TDinIsoReader& r) {
    // Without a channel the records simply stay in the buffer, which then grows past
    // kFlushRecords.
    if (r.Channel == 0 || r.Buffer.empty()) return;
    const auto count = static_cast<uint16_t>(r.Buffer.size());
    std::memcpy(RecordBuffer, r.Buffer.data(), r.Buffer.size() * sizeof(TVectorRecord));
    uint16_t written = 0;
    WriteChannel(r.Channel, count, written);
    if (written != count) r.Stop = kDinIsoWriteError;
    // Emptied after a short write as well; the stop state is what ends the reading.
    r.Buffer.clear();
}

// The buffer is emptied before a record is added and not after, so with a channel open it holds at
// most kFlushRecords records and the rest waits for FinishDinIsoReader.
void Add(TDinIsoReader& r, uint8_t op, double x, double y, double z) {
    if (r.Channel != 0 && r.Buffer.size() >= kFlushRecords) Flush(r);
    r.Buffer.push_back(TVectorRecord{op, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
}

// A move in the file's units; left out when it repeats the last one.
void WriteMove(TDinIsoReader& r, uint8_t op, double x, double y, double z) {
    // Compared and remembered in the file's units, before scaling, because the arc routines take
    // LastX and LastY as the start point of the next arc. For 3D moves LastZ holds the negated Z.
    if (op == r.LastOp && x == r.LastX && y == r.LastY && z == r.LastZ) return;
    Add(r, op, x * r.Unit, y * r.Unit, z * r.Unit);
    r.LastOp = op;
    r.LastX = x;
    r.LastY = y;
    r.LastZ = z;
}

// The tool number as a whole number of 1 ... kMostTool (0, negative numbers and numbers
// that are not finite give 1), so that no pen index or header field overflows.
int ToolNumber(double t) {
    if (!std::isfinite(t) || t < 1) return 1;
    return static_cast<int>(std::nearbyint(std::min(t, kMostTool)));
}

// Called from the first rapid or line after a T word, not from the word itself, so that F and S
// values standing between the two still reach the tool header.
void WriteToolChange(TDinIsoReader& r) {
    r.ToolChangePending = false;
    const int tool = ToolNumber(r.T);
    if ((r.Options & kDinIso3D) == 0) {
        // At least 1, so the remainder below has a valid divisor. With 8 layers, tool 9 gives pen
        // 1 and tool 8 gives pen 0.
        const int layers = std::max<int>(MaxLayer, 1);
        Add(r, op::PenChange, tool % layers, 0, 0);
        return;
    }
    // The path under the previous tool header must be ended before a new header begins; the first
    // tool has none to end.
    if (r.PathOpen) Add(r, op::PathEnd, 0, 0, 0);
    TToolRecord record{};
    record.Name = r.ToolName;
    record.SnR = kToolHeaderRadius;
    record.VXY = static_cast<float>(r.F);
    record.EVZ = static_cast<float>(r.F);
    record.Spd = static_cast<float>(r.S);
    record.WSt = static_cast<uint16_t>(tool);
    // Pens repeat after 50 tools: tool 1 and tool 51 both take index 0.
    record.Pen = GetPenColour(static_cast<int16_t>((tool - 1) % kPenCycle));
    TToolHeader header{};
    BuildToolHeader(static_cast<uint16_t>(tool), record, header, kToolHeaderFunction);
    for (int i = 0; i < kToolHeaderRecords; ++i) {
        const TVectorRecord& h = header.Records[i];
        if (r.Channel != 0 && r.Buffer.size() >= kFlushRecords) Flush(r);
        r.Buffer.push_back(h);
    }
    r.PathOpen = true;
}

// The angle of (x, y) around (cx, cy) in [0, 2 pi).
double AngleAround(double x, double y, double cx, double cy, double radius) {
    // The end of an arc may lie slightly off the circle through its start, which takes the
    // quotient past 1 or -1, where acos has no result; such values are taken as 0 or pi.
    const double q = (x - cx) / radius;
    double a = q >= 1 ? 0 : q <= -1 ? kPi : std::acos(q);
    // acos covers the upper half, and points below the centre are mirrored: (0, -5) around (0, 0)
    // gives pi/2 first, then 3 pi/2. A point just below the centre line at angle 0 becomes 2 pi
    // here and is brought back to 0 on the next line.
    if (y < cy) a = kTwoPi - a;
    if (a >= kTwoPi) a -= kTwoPi;
    return a;
}

// The arc to X, Y around an absolute centre.
void WriteArcAround(TDinIsoReader& r, double cx, double cy, bool clockwise) {
    // The start point fixes the radius; the end point contributes its angle alone.
    const double radius = std::hypot(r.LastX - cx, r.LastY - cy);
    // Written as a negation so that a radius that is not a number is refused too.
    if (!(radius >= 0.001)) return;
    const double start = AngleAround(r.LastX, r.LastY, cx, cy, radius);
    const double end = AngleAround(r.X, r.Y, cx, cy, radius);
    // Clockwise sweeps are brought into -2 pi up to but not including 0, the others above 0 up to
    // 2 pi, so equal start and end angles give a full circle and not an empty arc. From pi/2 to 0
    // the clockwise value is -5 pi/2, then -pi/2; counter-clockwise it is 3 pi/2 at once.
    double sweep = clockwise ? end - start - kTwoPi : end - start + kTwoPi;
    if (clockwise) {
        while (sweep < -kTwoPi) sweep += kTwoPi;
        while (sweep >= 0) sweep -= kTwoPi;
    } else {
        while (sweep > kTwoPi) sweep -= kTwoPi;
        while (sweep <= 0) sweep += kTwoPi;
    }
    const double x = radius, y = start, z = sweep;
    if (!(op::Arc == r.LastOp && x == r.LastX && y == r.LastY && z == r.LastZ))
        Add(r, op::Arc, radius * r.Unit, start, sweep);
    // An Arc record holds radius, start angle and sweep but no end point. The programmed end is
    // remembered, not one computed from the sweep, so rounding does not build up over a chain of
    // arcs.
    r.LastOp = op::Arc;
    r.LastX = r.X;
    r.LastY = r.Y;
}

// Counts the arc for the automatic centre reading and decides it when undecided.
void CountArc(TDinIsoReader& r) {
    // ga and gb are the distances of start and end from (I, J) read as an absolute centre; m is
    // the radius if (I, J) is an offset from the start. From (10, 0) to (0, 10) with I-10 J0, ga
    // is 20 and gb about 14.1, so it is not absolute, while half the chord, about 7.1, fits m =
    // 10: relative. With I0 J0 both distances are 10 and the centre is absolute.
    const double ga = std::hypot(r.LastX - r.I, r.LastY - r.J);
    const double gb = std::hypot(r.X - r.I, r.Y - r.J);
    const double c = std::hypot(r.X - r.LastX, r.Y - r.LastY) / 2;
    const double m = std::hypot(r.I, r.J);
    const bool absolute = std::fabs(ga - gb) < 0.003 && c <= ga;
    const bool relative = c <= m;
    // The first arc that fits a reading decides for the rest of the file; later arcs are merely
    // counted. An arc that fits both is credited to the reading already chosen, or to absolute
    // while undecided, as that test is the stricter one. The counts feed the warning about mixed
    // centres in ImportDinIsoFile.
    switch (r.CentreDecision) {
        case 0:
            if (absolute) {
                ++r.AbsoluteArcs;
                r.CentreDecision = 2;
            } else if (relative) {
                ++r.RelativeArcs;
                r.CentreDecision = 1;
            }
            break;
        case 1:
            if (relative) ++r.RelativeArcs;
            else if (absolute) ++r.AbsoluteArcs;
            break;
        default:
            if (absolute) ++r.AbsoluteArcs;
            else if (relative) ++r.RelativeArcs;
            break;
    }
}

// The G word at `at` (the letter); returns false when the rest of the line is dropped.
bool ReadGWord(TDinIsoReader& r, std::string_view line, size_t at) {
    // Motion is 0 for none, 1 for rapid, 2 for a line, 3 for a clockwise and 4 for a
    // counter-clockwise arc, and it lasts until another G word changes it. A result of false drops
    // what follows in the line, but the words read before it still form a block.
    const size_t n = line.size();
    const char c1 = at + 1 < n ? line[at + 1] : '\0';
    const char c2 = at + 2 < n ? line[at + 2] : '\0';
    if (at + 1 >= n) {
        r.Motion = 0;
        return false;
    }
    if (c1 == '0') {
        if (at + 2 >= n) {
            r.Motion = 1;
            return false;
        }
        // "G01" gives 2 and "G0X5" gives 1, while "G04" leaves the motion as it was.
        if (c2 >= '0' && c2 <= '3') r.Motion = static_cast<uint8_t>(c2 - '0' + 1);
        else if (!IsDigit(c2)) r.Motion = 1;
        return true;
    }
    if (c1 >= '1' && c1 <= '3') {
        // The second character tells G1 from G17: a digit there means another function, which
        // leaves the motion alone except for G30 and G31, which end it.
        if (at + 2 >= n || (!IsDigit(c2) && !IsNumberChar(c2))) {
            r.Motion = static_cast<uint8_t>(c1 - '1' + 2);
        } else if (c1 == '3' && (c2 == '0' || c2 == '1')) {
            r.Motion = 0;
        }
        return true;
    }
    if (c1 == '9' && c2 == '8') return false;
    return true;
}

// Step g of a line: the move of a valid block.
void WriteBlock(TDinIsoReader& r) {
    // A block without a G word repeats the last motion, and coordinates it does not name keep
    // their earlier values, so "X5" after a G1 block is a line at the old Y and Z.
    const bool depth = (r.Options & kDinIso3D) != 0;
    switch (r.Motion) {
        case 1:
            if (r.ToolChangePending) WriteToolChange(r);
            if (Known(r)) {
                // Z is negated because the records count depth downwards: a cut at Z-2 is stored
                // as 2. MoveWritten is not set for rapids, so a program made of rapids alone
                // counts as having no move.
                if (depth) WriteMove(r, op::RapidMove, r.X, r.Y, -r.Z);
                else WriteMove(r, op::ContourStart, r.X, r.Y, 0);
            }
            break;
        case 2:
            if (!Known(r)) break;
            // Cutting lines count towards the highest Z but rapids do not, since travel above the
            // material is no reason to shift the drawing.
            r.HighestZ = std::max(r.HighestZ, r.Z);
            if (r.ToolChangePending) WriteToolChange(r);
            if (depth) WriteMove(r, op::Point3D, r.X, r.Y, -r.Z);
            else WriteMove(r, op::Point, r.X, r.Y, 0);
            r.MoveWritten = true;
            break;
        case 3:
        case 4:
            if (r.RadiusForm) WriteDinIsoRadiusArc(r, r.Motion == 3);
            else WriteDinIsoArc(r, r.Motion == 3);
            r.MoveWritten = true;
            break;
        default: break;
    }
}

}  // namespace

void StartDinIsoReader(TDinIsoReader& reader, uint8_t options, const std::string& toolName) {
    // Clears the whole reader, the channel included, so the channel must be opened after this
    // call.
    reader = TDinIsoReader{};
    reader.Options = options;
    reader.Unit = (options & kDinIsoInches) != 0 ? kInch : 1.0;
    reader.ToolName = toolName.substr(0, kToolNameLength);
    reader.Buffer.reserve(kFlushRecords);
}

void ReadDinIsoLine(TDinIsoReader& r, std::string_view line) {
    size_t at = 0;
    while (at < line.size() && (static_cast<uint8_t>(line[at]) < 33 || static_cast<uint8_t>(line[at]) > 125)) ++at;
    if (at >= line.size()) return;
    const char first = Upper(line[at]);
    // Lines that begin with anything but a letter, such as "%" or an opening bracket, are ignored
    // whole.
    if (first < 'A' || first > 'Z') return;
    // Becomes true when a word with a number is read. A line holding nothing but a G word
    // therefore changes the motion without writing a move.
    r.BlockValid = false;
    const size_t n = line.size();
    while (at < n) {
        char letter = '\0';
        for (; at < n; ++at) {
            const char c = Upper(line[at]);
            // These characters begin a comment; the rest of the line is skipped, also when more
            // words follow a closing bracket.
            if (c == '(' || c == ';' || c == '[' || c == '{') {
                at = n;
                break;
            }
            if (IsAddressLetter(c)) {
                letter = c;
                break;
            }
        }
        if (letter == '\0') break;
        const size_t wordAt = at;
        ++at;
        if (letter == 'G') {
            if (!ReadGWord(r, line, wordAt)) break;
            continue;
        }
        double value = 0;
        if (!ReadNumber(line, at, value)) {
            // An address letter without a readable number ends the reading of the file, not just
            // this block.
            r.Stop = kDinIsoBadNumber;
            r.BlockValid = false;
            return;
        }
        // A coordinate no machine reaches (a number of 20 digits, a radius of a million
        // metres) is no part of a drawing: the block is left out and counted.
        const bool coordinate = letter == 'X' || letter == 'Y' || letter == 'Z' || letter == 'I' || letter == 'J' ||
                                letter == 'R';
        // Checked after scaling, since the limit applies to the millimetres that will be stored:
        // the same number can pass in a metric file and fail in an inch file.
        if (coordinate && !WithinImportLimit(value * r.Unit)) {
            ++r.AbsurdBlocks;
            r.BlockValid = false;
            return;
        }
        r.BlockValid = true;
        switch (letter) {
            // F1200 is stored as 1.2 and F25 as 25, both in metres per minute.
            case 'F': r.F = value > kFeedMetresLimit ? value / 1000 : value; break;
            case 'I': r.I = value; r.RadiusForm = false; break;
            case 'J': r.J = value; r.RadiusForm = false; break;
            case 'R': r.R = value; r.RadiusForm = true; break;
            case 'S': r.S = value; break;
            case 'T':
                r.T = value == 0 ? 1 : value;
                // The tool change is written with the next rapid or line, see WriteToolChange.
                r.ToolChangePending = true;
                break;
            case 'X': r.X = value; break;
            case 'Y': r.Y = value; break;
            case 'Z': r.Z = value; break;
            case 'K':
                r.BlockValid = false;
                // The question is put once per file; a No ends the reading as cancelled, a Yes
                // goes on and lets later K words pass without asking.
                if (!r.KAsked) {
                    r.KAsked = true;
                    if (!AskYesNoTwoLines(GetMessageText(kMsgKWord1, 39), GetMessageText(kMsgKWord2, 39))) {
                        r.Stop = kDinIsoCancelled;
                        return;
                    }
                }
                break;
            default: break;  // A, B, C
        }
    }
    if (r.BlockValid) WriteBlock(r);
}

// Must run while the channel is still open, because up to kFlushRecords records are waiting in the
// buffer. An open 3D path gets its PathEnd first.
void FinishDinIsoReader(TDinIsoReader& r) {
    if (r.PathOpen && (r.Options & kDinIso3D) != 0) {
        Add(r, op::PathEnd, 0, 0, 0);
        r.PathOpen = false;
    }
    Flush(r);
}

void WriteDinIsoArc(TDinIsoReader& r, bool clockwise) {
    bool relative = false;
    switch (r.Options & kDinIsoCentreMask) {
        case kDinIsoCentreRelative: relative = true; break;
        case kDinIsoCentreAuto:
            // CountArc must run before the decision is read, as this very arc may be the one that
            // settles it. While nothing is settled, the centre is taken as absolute.
            CountArc(r);
            relative = r.CentreDecision == 1;
            break;
        default: break;
    }
    const double cx = relative ? r.LastX + r.I : r.I;
    const double cy = relative ? r.LastY + r.J : r.J;
    WriteArcAround(r, cx, cy, clockwise);
}

void WriteDinIsoRadiusArc(TDinIsoReader& r, bool clockwise) {
    // Two circles of a given radius pass through both points. A negative R asks for the longer of
    // the two arcs, so the sign together with the direction picks the side of the chord on which
    // the centre lies.
    const int kind = clockwise ? (r.R >= 0 ? 2 : 1) : (r.R >= 0 ? 3 : 4);
    const double dx = r.X - r.LastX, dy = r.Y - r.LastY;
    const double chord = std::hypot(dx, dy);
    const double c = chord / 2;
    // A chord without length gives no centre (the normal has no direction).
    if (c > std::fabs(r.R) || !(chord > 0)) return;
    // The distance of the centre from the middle of the chord; the check above keeps the root
    // real. From (0, 0) to (6, 0) with R5, half the chord is 3 and d is 4: counter-clockwise puts
    // the centre at (3, 4), clockwise at (3, -4). R-5 swaps the two.
    double d = std::sqrt(r.R * r.R - c * c);
    if (kind == 2 || kind == 4) d = -d;
    const double mx = (r.X + r.LastX) / 2, my = (r.Y + r.LastY) / 2;
    WriteArcAround(r, mx - d * dy / chord, my + d * dx / chord, clockwise);
}

bool AskDinIsoOptions(uint8_t callFlags, uint8_t& options) {
    if ((callFlags & kDinIsoFixedOptions) != 0) {
        // Callers with this flag get the preset options, without a form and without changing the
        // stored ones.
        options = kDinIsoFixedOptionValue;
        return true;
    }
    TGeneralSettings settings{};
    // The whole section is read and later written back, so that the other settings in it survive.
    ReadParamSection(kGeneralSection, &settings, sizeof settings);
    const uint8_t stored = settings.IsoImportOptions;
    TParamForm form{};
    const std::vector<std::string> items = {PadLeft(GetMessageText(kMsgCentreAuto, -20), 8),
                                            PadLeft(GetMessageText(kMsgCentreRelative, -20), 8),
                                            PadLeft(GetMessageText(kMsgCentreAbsolute, -20), 8)};
    // A stored 0 reads centres as absolute, and shows so.
    const int centre = (stored & kDinIsoCentreMask) == 0 ? kDinIsoCentreAbsolute : stored & kDinIsoCentreMask;
    form[0] = MakeChoiceField(GetMessageText(kMsgCentreCaption, -39), static_cast<float>(centre), items);
    form[1] = MakeYesNoField(GetMessageText(kMsgDepthCaption, -39), (stored & kDinIso3D) != 0, 5);
    form[2] = MakeYesNoField(GetMessageText(kMsgHeadersCaption, -39), (stored & kDinIsoKeepHeaders) != 0, 5);
    // The form asks for millimetres while the option bit means inches, so the answer is inverted
    // both here and when it is read back.
    form[3] = MakeYesNoField(GetMessageText(kMsgMillimetresCaption, -39), (stored & kDinIsoInches) == 0, 5);
    RunParameterFormPlain(GetMessageText(kMsgOptionsTitle, -39), form, 4);
    const bool confirmed = ExitCode(form) != kExitCancelled;
    // Clamped to the three items of the choice, so the centre bits cannot end up as 0.
    uint8_t value = static_cast<uint8_t>(std::clamp<int>(static_cast<int>(std::nearbyint(form[0].Value)), 1, 3));
    if (form[1].Value > 0.5f) value |= kDinIso3D;
    if (form[2].Value > 0.5f) value |= kDinIsoKeepHeaders;
    if (!(form[3].Value > 0.5f)) value |= kDinIsoInches;
    settings.IsoImportOptions = value;
    WriteParamSection(kGeneralSection, &settings, sizeof settings);
    options = value;
    return confirmed;
}

// Rewrites the 2D work file without pen changes, without contour starts that another start follows
// directly, and without a first point that the second one repeats. The old contents are moved to a
// backup name, read from there and written anew under the work name.
void CleanDinIsoPath() {
    const std::string work = WorkFilePath(kDinIsoImportFile);
    const std::string backup = ChangeExtension(work, ".BAK");
    // An old backup is removed first so that its name is free for the rename.
    DeleteFileIfExists(backup);
    RenameFileTo(work, backup);
    const std::vector<TVectorRecord> source = LoadVectorRecords(backup);
    std::vector<TVectorRecord> out;
    out.reserve(kCleanRecords);
    TFileVar f;
    const int32_t errorBefore = CalcErrorCode;
    AssignFileChecked(f, work);
    RewriteFileChecked(f, sizeof(TVectorRecord));
    // The file routines report through the shared CalcErrorCode, so a change against the value
    // noted before shows that the file could not be created.
    bool failed = CalcErrorCode != errorBefore;
    const auto flush = [&] {
        uint32_t done = 0;
        if (!failed) BlockWrite(f, out.data(), static_cast<uint32_t>(out.size()), done);
        // After a failure nothing more is written, but the buffer is still emptied so that the
        // loop can run to its end.
        if (done != out.size()) failed = true;
        out.clear();
    };
    bool started = false;
    const auto write = [&](const TVectorRecord& rec) {
        started = true;
        out.push_back(rec);
        if (out.size() >= kCleanRecords) flush();
    };
    // The held record is a contour start, or the first point after one, whose fate depends on the
    // next record. With nothing held, records pass straight through.
    enum { kNone, kStart, kPoint } held = kNone;
    TVectorRecord h{};
    for (const TVectorRecord& rec : source) {
        if (rec.Op == op::PenChange) continue;
        if (rec.Op == op::ContourStart) {
            if (held == kPoint) write(h);
            h = rec;
            held = kStart;
            continue;
        }
        if (held == kNone) {
            // A path that begins with a move from the start point (0, 0) gets its contour
            // start there: without one it would continue whatever the target ends with.
            if (!started) write(TVectorRecord{op::ContourStart, 0, 0, 0});
            write(rec);
        } else if (held == kStart) {
            write(h);
            if (rec.Op == op::Point) {
                h = rec;
                held = kPoint;
                continue;
            }
            write(rec);
            held = kNone;
        } else {
            // The start (0, 0) followed by the points (5, 5), (5, 5) and (9, 0) is written with
            // (5, 5) once. Just the first two points of a contour are compared; later repeats
            // stay.
            if (!SamePoint2D(h, rec)) write(h);
            write(rec);
            held = kNone;
        }
    }
    if (!out.empty()) flush();
    CloseFile(f);
    // Errors of the close count as well, since data may reach the disk no earlier than that.
    if (TakeIOResult() != 0) failed = true;
    if (failed) ShowErrorMessage(kMsgWriteError);
    DeleteFileIfExists(backup);
}

void ImportDinIsoFile(const std::string& file, const std::string& target, uint8_t flags) {
    uint8_t options = 0;
    if (!AskDinIsoOptions(flags, options)) {
        NoteImportCancelled(file);
        return;
    }
    const std::string work = WorkFilePath(kDinIsoImportFile);
    RecordBufferHold hold;
    TDinIsoReader r;
    const std::string name = GetFileNamePart(file, 'N') + GetFileNamePart(file, 'E');
    // The name goes into the tool headers, where StartDinIsoReader cuts it to 40 characters. This
    // call resets the reader and must stay ahead of OpenChannel.
    StartDinIsoReader(r, options, "DIN/ISO " + name);
    OpenChannel(work, 2, r.Channel, 2);
    if (r.Channel == 0) return;

    TFileVar in;
    AssignFileChecked(in, file);
    ResetFileChecked(in, 1, 0);
    if (CalcErrorCode != 0) {
        CloseChannel(r.Channel);
        return;
    }
    ShowStatusText(GetMessageText(kMsgDinIsoReading, -39));
    const int64_t size = FileSizeOf(in);
    StartProgress(static_cast<int32_t>(std::min<int64_t>(size, INT32_MAX)));

    // Stage 1: the file is read in chunks and cut into lines at LF (a CR before it dropped).
    // A file smaller than a chunk is read in one piece of its own size.
    const uint32_t chunkSize = size >= 0 && size < kReadChunk ? std::max<uint32_t>(static_cast<uint32_t>(size), 1) : kReadChunk;
    std::vector<char> chunk(chunkSize);
    // Holds the beginning of a line that a chunk's end cut in two: "G1 X1" at the end of one chunk
    // and "0 Y5" in the next are joined to "G1 X10 Y5" before the line is read.
    std::string carry;
    int64_t position = 0;
    uint32_t lastPoll = GetTickCountMs();
    bool escaped = false;
    bool firstPoll = true;
    const auto line = [&](std::string_view text) {
        // The 2 stands for CR LF. In a file with bare LF the position runs ahead of the true one,
        // which affects the progress bar and nothing else.
        position += static_cast<int64_t>(text.size()) + 2;
        const uint32_t now = GetTickCountMs();
        // The unsigned difference stays right when the tick count wraps around. The first line
        // polls regardless of time, so short files show progress too.
        if (firstPoll || now - lastPoll >= kPollMs) {
            firstPoll = false;
            lastPoll = now;
            StepProgressBar(static_cast<int32_t>(std::min<int64_t>(position, INT32_MAX)));
            if (EscapePressed()) escaped = true;
        }
        ReadDinIsoLine(r, text);
    };
    while (r.Stop == kDinIsoRunning && !escaped) {
        uint32_t got = 0;
        BlockRead(in, chunk.data(), chunkSize, got);
        if (TakeIOResult() != 0 || got == 0) break;
        size_t start = 0;
        for (size_t i = 0; i < got && r.Stop == kDinIsoRunning && !escaped; ++i) {
            if (chunk[i] != '\n') continue;
            if (carry.empty()) {
                // A line lying whole inside the chunk is passed as a view without copying; the
                // view must not be kept past the call, as the next read overwrites the chunk.
                line(WithoutCr(std::string_view(chunk.data() + start, i - start)));
            } else {
                carry.append(chunk.data() + start, i - start);
                line(WithoutCr(carry));
                carry.clear();
            }
            start = i + 1;
        }
        if (start < got) carry.append(chunk.data() + start, got - start);
    }
    // The last line may lack its LF and is read here. Escape does not set a stop state, so what
    // was read up to then is finished and delivered like a complete program.
    if (r.Stop == kDinIsoRunning && !escaped && !carry.empty()) line(WithoutCr(carry));

    // Stage 2: the outcome of the reading.
    if (r.Stop == kDinIsoBadNumber) ShowFileMessage(kMsgDinIsoBadNumber, file);
    else if (r.Stop == kDinIsoWriteError) ShowErrorMessage(kMsgWriteError);
    else if (r.Stop == kDinIsoRunning) FinishDinIsoReader(r);
    CloseFile(in);
    TakeIOResult();
    CloseChannel(r.Channel);
    r.Channel = 0;
    ClearHeader();
    if (r.AbsoluteArcs > 0 && r.RelativeArcs > 0) {
        const int32_t larger = std::max(r.AbsoluteArcs, r.RelativeArcs);
        const int32_t smaller = std::min(r.AbsoluteArcs, r.RelativeArcs);
        // Warns when the rarer reading makes up more than a thousandth of the commoner one: 5000
        // against 6 warns, 5000 against 4 does not. The product is formed in 64 bits so that large
        // counts cannot overflow.
        if (static_cast<int64_t>(larger) < 1000LL * smaller)
            ShowWarning(GetMessageText(kMsgMixedCentres1, 39) + "\r\n" + GetMessageText(kMsgMixedCentres2, 39) +
                        "\r\n" + GetMessageText(kMsgMixedCentres3, 39) + "\r\n" +
                        GetMessageText(kMsgMixedCentres4, 39));
    }
    // On a cancel, a bad number or a write error the import ends here, before anything has been
    // written to the target.
    if (r.Stop != kDinIsoRunning) return;

    // Stage 3: the result delivered. Coordinates beyond any machine refuse a program that
    // gave nothing else and ask about the rest of one that did.
    if (r.AbsurdBlocks > 0) {
        if (!r.MoveWritten) {
            RefuseImportFile(file, kMsgDinIsoBeyondMachine);
            return;
        }
        if (!AskKeepImportPart(file, kMsgDinIsoBeyondMachine)) return;
    }
    if (!r.MoveWritten) {
        ShowWarning(GetMessageText(kMsgDinIsoNoMove1, 39) + "\r\n" + file + "\r\n" + GetMessageText(kMsgDinIsoNoMove2, 39));
        return;
    }
    // HighestZ is kept in the file's units, so the shift is scaled: a highest cut at 2 inches is
    // passed on as -50.8. This works on the work file and so must come before the flattening.
    if ((flags & kDinIsoNoZShift) == 0 && r.HighestZ > 0.01)
        ConfirmZShift(work, CurrentLayer, static_cast<float>(-r.HighestZ * r.Unit));
    const bool depth = (options & kDinIso3D) != 0;
    if (!depth) CleanDinIsoPath();
    const uint8_t flattenFlags = depth ? kFlatten3D : 0;
    // Noted before anything is delivered, so that the end of the import can tell whether the
    // target grew; a negative size counts as 0.
    const int64_t before = std::max<int64_t>(FileBytesOnDisk(target), 0);
    if ((flags & kDinIsoAppend) != 0) {
        const std::string flat = WorkFilePath(kDinIsoFlatFile);
        FlattenCurvesFile(work, flat, CurrentLayerPen(), flattenFlags);
        // Tool headers are kept when appending if the import was 3D and the option asks for them;
        // otherwise the copy drops them.
        const bool keepAll = (options & kDinIso3D) != 0 && (options & kDinIsoKeepHeaders) != 0;
        CopyVectorFile(flat, target, keepAll ? 0 : kCopyDropHeaders, 0);
    } else {
        // Without the append flag the flattened paths are written to the target directly, with no
        // intermediate file.
        FlattenCurvesFile(work, target, CurrentLayerPen(), flattenFlags);
    }
    UpdateLayerRecordCounts();
    ZoomToExtents("", 2);
    // An appended program that gave nothing is refused with its name; one that ends inside a
    // line is kept only when the user says so.
    if ((flags & kDinIsoAppend) != 0) {
        // A part already kept after the question above is not asked about again.
        const int16_t reason = FileBytesOnDisk(file) == 0                  ? kMsgFileIsEmpty
                               : EndsInsideLine(file) && r.AbsurdBlocks == 0 ? kMsgFileEndsEarly
                                                                             : 0;
        TellImportEnd(file, FileBytesOnDisk(target) > before, reason);
    }
}

// Offers files of any kind, since such programs have no fixed extension, and appends the result to
// the target. An empty name from the file choice ends it without a change.
void RunDinIsoImport(const std::string& target) {
    const std::string file = SelectFileInStoredFolder(kImportExportFolderSection, "", kAllFilesKind, 0);
    if (file.empty()) return;
    ImportDinIsoFile(file, target, kDinIsoAppend);
}

}  // namespace zevo
