/*
 * Turns an SOR program into vector records and vector records back into an SOR program. Reading
 * takes two passes: the first stores the lines and notes where each named program begins, the
 * second interprets MAIN and jumps into the stored lines for a CALL. One status is shared by the
 * line cursor and the code that runs it; an error in it stops the run. A move is held back until
 * something follows it, in reading and in flat writing alike. Writing goes through a buffer into a
 * temporary that replaces the target only when the whole program was written.
 */
#include "formats/SorProgram.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/ArcPoints.h"
#include "core/CheckedFiles.h"
#include "core/ErrorNumbers.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/SaveErrors.h"
#include "core/VectorChannels.h"
#include "core/VectorFileServices.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "drawing/VectorFileFilters.h"
#include "formats/SaveTemporary.h"
#include "toolpath/SnapAndConvert.h"
#include "ui/ProgressBar.h"
#include "ui/Questions.h"

namespace zevo {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180.0;
constexpr size_t kLineLength = 59;
constexpr size_t kKeywordLength = 9;
constexpr size_t kNameLength = 8;
constexpr int kProgramTableSize = 1000;
// Escape is polled once per this many executed lines.
constexpr int64_t kPollLines = 256;

// ---- Stage 1: the words and numbers of a line ---------------------------------------------

bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == ','; }
bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// One line being taken apart: the keyword, then numbers and names from a cursor.
struct LineCursor {
    const std::string& line;
    size_t pos = 0;
    bool ended = false;  // a ";" ended the data
    uint16_t& status;

    LineCursor(const std::string& l, uint16_t& s) : line(l), status(s) {}

    void Fail(uint16_t code) {
        if (status == kSorOk) status = code;
    }

    std::string Keyword() {
        std::string word;
        while (pos < line.size() && line[pos] != ' ') {
            if (word.size() < kKeywordLength) {
                char c = line[pos];
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
                word.push_back(c);
            }
            ++pos;
        }
        return word;
    }

    // Skips to the next number, so letters or blanks may stand between values; a ";" on the way
    // ends the data for good. The 0 returned after a failure is only a filler: the command may go
    // on with it, and Execute stops once the line is done.
    double Number() {
        while (!ended && pos < line.size() && !IsNumberChar(line[pos])) {
            if (line[pos] == ';') ended = true;
            ++pos;
        }
        if (ended || pos >= line.size()) {
            Fail(kSorNoNumber);
            return 0.0;
        }
        std::string run;
        while (pos < line.size() && IsNumberChar(line[pos])) run.push_back(line[pos++]);
        const size_t comma = run.find(',');
        // from_chars knows neither a comma nor a leading plus, so "+1,5" is turned into "1.5"
        // first. It must use up the whole run: "1-2" stops after the 1 and is a bad number.
        if (comma != std::string::npos) run[comma] = '.';
        std::string_view digits = run;
        if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
        double value = 0.0;
        const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed);
        if (digits.empty() || r.ec != std::errc() || r.ptr != digits.data() + digits.size()) {
            Fail(kSorBadNumber);
            return 0.0;
        }
        return value;
    }

    std::string Name(size_t keep) {
        if (ended) return {};
        while (pos < line.size() && line[pos] == ' ') ++pos;
        std::string name;
        while (pos < line.size() && IsNameChar(line[pos])) {
            if (name.size() < keep) name.push_back(line[pos]);
            ++pos;
        }
        if (pos < line.size() && line[pos] == ';') ended = true;
        return name;
    }

    // The first character that is not a blank after the cursor; 0 when the line ends.
    char SignChar() {
        // Nothing at all after the last number gives 0, which the "O" command takes as a cut line;
        // blanks alone give a blank, which counts as a sign other than "+".
        if (pos >= line.size()) return 0;
        size_t p = pos;
        while (p < line.size() && line[p] == ' ') ++p;
        return p < line.size() ? line[p] : ' ';
    }
};

// ---- Stage 2: the interpreter ------------------------------------------------------------

struct ProgramEntry {
    std::string name;
    int line = -1;
};

class SorInterpreter {
public:
    uint16_t status = kSorOk;
    std::string title;
    std::vector<TVectorRecord> out;

    SorInterpreter(std::vector<std::string>& lines, std::vector<ProgramEntry>& table) : lines_(lines), table_(table) {}

    void Execute(int entry);

private:
    void RunLine(const std::string& line, bool& ended);
    void MoveTo(double x, double y);
    void DrawTo(double x, double y);
    void Point3D(double x, double y, double z);
    void ToolChange(double n);
    void Write(const TVectorRecord& r);
    void WritePending();
    void Arc(double cx, double cy, double r, double a0, double da);
    void RoundCorner(double nx, double ny);
    void Call(LineCursor& c);
    double AngleOnCircle(double px, double py, double cx, double cy, double r) const;

    std::vector<std::string>& lines_;
    std::vector<ProgramEntry>& table_;
    // p_ is the current position, q_ the one before it, which RoundCorner needs for the direction
    // of the incoming line; move_ is a start not yet written.
    TVectorRecord p_{0, 0, 0, 0}, q_{0, 0, 0, 0}, move_{0, 0, 0, 0};
    bool movePending_ = false;
    int64_t moveSerial_ = 0;  // counts the moves set pending
    // Set by "R" and used up by the next DrawTo; a move, a 3D point or the start of a program
    // clears it. 0 means a sharp corner.
    double radius_ = 0;
    int64_t steps_ = 0;
    std::vector<int> callStack_;
};

void SorInterpreter::Write(const TVectorRecord& r) {
    if (static_cast<int64_t>(out.size()) >= kMaxSorRecords) {
        if (status == kSorOk) status = kSorTooLong;
        return;
    }
    out.push_back(r);
}

// A move that nothing follows is never written: one still pending after the last line is dropped.
void SorInterpreter::WritePending() {
    if (!movePending_) return;
    Write(move_);
    movePending_ = false;
}

void SorInterpreter::MoveTo(double x, double y) {
    const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
    if (movePending_ && move_.X == fx && move_.Y == fy) return;
    // A new move overwrites a pending one: "M 1 1", "M 5 5", "D 9 9" gives one start at 5 5 and a
    // point at 9 9.
    move_ = {op::ContourStart, fx, fy, 0};
    movePending_ = true;
    ++moveSerial_;
    q_ = p_;
    p_ = move_;
    radius_ = 0;
}

void SorInterpreter::DrawTo(double x, double y) {
    // RoundCorner has to run while p_ is still the corner and q_ the point before it. Afterwards
    // p_ is the end of the arc, so the next corner measures only what is left of this line.
    if (radius_ > 0) RoundCorner(x, y);
    WritePending();
    const TVectorRecord r{op::Point, static_cast<float>(x), static_cast<float>(y), 0};
    Write(r);
    q_ = p_;
    p_ = r;
}

void SorInterpreter::Point3D(double x, double y, double z) {
    radius_ = 0;
    WritePending();
    q_ = p_;
    p_ = {op::Point3D, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    Write(p_);
}

void SorInterpreter::ToolChange(double n) {
    WritePending();
    Write({op::PenChange, static_cast<float>(std::nearbyint(n)), 0, 0});
}

void SorInterpreter::Arc(double cx, double cy, double r, double a0, double da) {
    // A sweep of exactly 360 gets a start of its own. After "OK" has moved to the same place,
    // MoveTo sees the equal pending move and does nothing.
    if (std::fabs(da) == 360.0) MoveTo(cx + r * std::cos(a0 * kDeg), cy + r * std::sin(a0 * kDeg));
    double k = r / 8.0 * ArcPrecision;
    k = std::clamp(k, static_cast<double>(ArcStepsPerRadianMin), static_cast<double>(ArcStepsPerRadianMax));
    if (!(k > 0)) k = 1;
    // A sweep beyond any sensible size is cut: the record limit ends such a program anyway.
    const double n = std::clamp(da * kDeg * k, -1e9, 1e9);
    // n is the sweep in steps of 1/k radian. With k = 10 and 90 degrees n is 15.7: 15 points
    // follow at 0.1 radian each, the last at 1.5, and the exact end at 1.571 closes the arc. Two
    // steps or fewer give just a middle point and the end.
    if (std::fabs(n) > 2) {
        const double step = (da < 0 ? -1.0 : 1.0) / k;
        const auto count = static_cast<int64_t>(std::nearbyint(std::fabs(n))) - 1;
        double angle = a0 * kDeg;
        for (int64_t i = 0; i < count && status == kSorOk; ++i) {
            angle += step;
            DrawTo(cx + r * std::cos(angle), cy + r * std::sin(angle));
        }
    } else {
        const double mid = (a0 + da / 2) * kDeg;
        DrawTo(cx + r * std::cos(mid), cy + r * std::sin(mid));
    }
    const double end = (a0 + da) * kDeg;
    DrawTo(cx + r * std::cos(end), cy + r * std::sin(end));
}

double SorInterpreter::AngleOnCircle(double px, double py, double cx, double cy, double r) const {
    // The arc cosine written with atan. The 1.00001 keeps the root above zero at f = 1 or -1: at f
    // = 1 the result is about 0.003 radian instead of a division by zero. fabs keeps the root real
    // for a point slightly outside the circle.
    const double f = (px - cx) / r;
    double angle = kPi / 2 - std::atan(f / std::sqrt(std::fabs(1.00001 - f * f)));
    if (py < cy) angle = 2 * kPi - angle;
    return angle;
}

// The corner at P between Q -> P and P -> N rounded with radius R: the line to P is taken
// back, the line ends at the tangent point, the arc follows. Status 8 when the corner
// cannot be rounded (the line to P then stays taken back).
void SorInterpreter::RoundCorner(double nx, double ny) {
    const double px = p_.X, py = p_.Y, qx = q_.X, qy = q_.Y;
    if (!out.empty() && out.back().Op == op::Point && out.back().X == p_.X && out.back().Y == p_.Y) out.pop_back();
    const double r = radius_;
    radius_ = 0;
    if (!(r < 1e9) || !std::isfinite(nx) || !std::isfinite(ny)) {
        if (status == kSorOk) status = kSorRoundingError;
        return;
    }
    auto fail = [&]() {
        if (status == kSorOk) status = kSorRoundingError;
    };
    auto small = [](double dx, double dy) { return std::fabs(dx) < 0.05 && std::fabs(dy) < 0.05; };
    if (small(px - qx, py - qy) || small(nx - px, ny - py) || small(nx - qx, ny - qy)) return fail();
    // The sign of cross tells the side of the turn, and h turns the line directions into angles
    // seen from the centre of the arc. For Q 0 0, P 10 0, N 10 10 and radius 2, cross is 100,
    // start -90 degrees and end 0, so t is 90.
    const double cross = (px - qx) * (ny - qy) - (py - qy) * (nx - qx);
    const double h = cross > 0 ? kPi / 2 : -kPi / 2;
    const double start = std::atan2(py - qy, px - qx) - h;
    const double end = std::atan2(ny - py, nx - px) - h;
    double t = end - start;
    while (t > kPi) t -= 2 * kPi;
    while (t < -kPi) t += 2 * kPi;
    // Near a half turn the tangent grows without bound, so a line that folds back on itself is
    // refused.
    if (std::fabs(t) > kPi - 0.01) return fail();
    // Distance from the corner to each tangent point. In the same example it is tan 45 times 2 =
    // 2, so the line ends at 8 0 and the arc runs to 10 2; a radius of 11 would need 11 of a line
    // only 10 long and fails.
    const double l = std::fabs(std::tan(t / 2)) * r;
    const double lenQP = std::hypot(px - qx, py - qy), lenPN = std::hypot(nx - px, ny - py);
    if (l > lenQP || l > lenPN) return fail();
    const double tx = px - (px - qx) / lenQP * l, ty = py - (py - qy) / lenQP * l;
    WritePending();
    p_ = {op::Point, static_cast<float>(tx), static_cast<float>(ty), 0};
    Write(p_);
    TVectorRecord points[1001];
    int16_t count = 0;
    ArcToPoints(points, count, static_cast<float>(tx), static_cast<float>(ty), 0, static_cast<float>(r),
                static_cast<float>(r), static_cast<float>(start), static_cast<float>(t));
    for (int16_t i = 0; i < count; ++i) {
        points[i].Op = op::Point;
        Write(points[i]);
        p_ = points[i];
    }
}

void SorInterpreter::Call(LineCursor& c) {
    const auto first = static_cast<int64_t>(out.size());
    // Cut to eight characters as in the pre-pass, so longer names match by their first eight;
    // letter case counts.
    const std::string name = c.Name(kNameLength);
    int entry = -1;
    // Slot 0 is MAIN, so it cannot be called; of two programs with one name the first is taken,
    // and an unknown name makes the line do nothing.
    for (size_t i = 1; i < table_.size(); ++i)
        if (table_[i].name == name) {
            entry = static_cast<int>(i);
            break;
        }
    if (entry < 0) return;
    double s = c.Number(), ds = c.Number(), a = c.Number(), da = c.Number();
    const std::string mirror = c.Name(3);
    const double n = std::nearbyint(c.Number());
    // Parameters may be left out from the right: the missing ones are 0, so "CALL SUB" alone
    // becomes scale 1, scale step 1, angle 0, no mirror and a single run. A malformed number is
    // still an error.
    if (status == kSorNoNumber) status = kSorOk;
    if (status != kSorOk) return;
    if (s < 0.0001 || s > 10000) s = 1;
    if (ds < 0.0001 || ds > 10000) ds = 1;
    const bool mirrorX = mirror.find('X') != std::string::npos;
    const bool mirrorY = mirror.find('Y') != std::string::npos;
    // A subprogram that is running already would call itself without end.
    if (std::find(callStack_.begin(), callStack_.end(), entry) != callStack_.end()) {
        status = kSorRecursiveCall;
        return;
    }
    // Each run is laid at bx by, where the run before it ended; the first starts at the caller's
    // position.
    double bx = p_.X, by = p_.Y;
    int64_t since = first;
    // n is the number of repeats, so n = 2 gives three runs and a negative n none. With ds 0.5
    // their scales are s, s/2 and s/4.
    for (double run = 0; run <= n && status == kSorOk; run += 1) {
        const int64_t movesBefore = moveSerial_;
        callStack_.push_back(entry);
        Execute(entry);
        callStack_.pop_back();
        const double c0 = std::cos(a * kDeg), s0 = std::sin(a * kDeg);
        // Scale, rotate, mirror, shift, in this order. The point 0 1 with s = 2, a = 90, mirror X
        // and base 10 10 becomes 0 2, then -2 0, then 2 0, then 12 10; mirroring before the
        // rotation would give 8 10.
        auto place = [&](TVectorRecord& r) {
            double px = r.X * s, py = r.Y * s;
            const double rx = px * c0 - py * s0;
            py = px * s0 + py * c0;
            px = rx;
            if (mirrorX) px = -px;
            if (mirrorY) py = -py;
            r.X = static_cast<float>(px + bx);
            r.Y = static_cast<float>(py + by);
        };
        for (auto i = static_cast<size_t>(since); i < out.size(); ++i) {
            TVectorRecord& r = out[i];
            // Tool changes are left out because their X holds a tool number. Records of a nested
            // call are in this range too: its own placement was done already, and this one is laid
            // over it.
            if (r.Op == op::Point || r.Op == op::ContourStart || r.Op == op::Point3D) place(r);
        }
        since = static_cast<int64_t>(out.size());
        // A move the subprogram left pending is placed like its written records.
        if (movePending_ && moveSerial_ != movesBefore) place(move_);
        // The last position is placed like the records; it is the base of the next run and in the
        // end the caller's position.
        TVectorRecord end = p_;
        place(end);
        const double ex = end.X, ey = end.Y;
        bx = ex;
        by = ey;
        s *= ds;
        a += da;
    }
    p_.X = static_cast<float>(bx);
    p_.Y = static_cast<float>(by);
}

void SorInterpreter::RunLine(const std::string& line, bool& ended) {
    LineCursor c(line, status);
    const std::string key = c.Keyword();
    if (key == "PR" || key == "RA" || key == "RE") return;
    if (key == "END") {
        ended = true;
        return;
    }
    if (key == "M") {
        // Separate declarators run from left to right; as arguments of one call the order of the
        // Number calls would be open and x and y could change places.
        const double x = c.Number(), y = c.Number();
        MoveTo(x, y);
    } else if (key == "MR") {
        const double dx = c.Number(), dy = c.Number();
        MoveTo(p_.X + dx, p_.Y + dy);
    } else if (key == "D") {
        const double x = c.Number(), y = c.Number();
        DrawTo(x, y);
    } else if (key == "DR") {
        const double dx = c.Number(), dy = c.Number();
        DrawTo(p_.X + dx, p_.Y + dy);
    } else if (key == "D3A") {
        const double x = c.Number(), y = c.Number(), d = c.Number();
        // The depth changes its sign: "D3A 10 20 3" becomes a point with Z -3.
        Point3D(x, y, -d);
    } else if (key == "PIK") {
        const double x = c.Number(), y = c.Number();
        MoveTo(x, y);
        DrawTo(x, y);
    } else if (key == "R") {
        radius_ = c.Number();
    } else if (key == "RQ" || key == "RQA") {
        const double x1 = c.Number(), y1 = c.Number(), v3 = c.Number(), v4 = c.Number();
        const double x2 = key == "RQ" ? x1 + v3 : v3, y2 = key == "RQ" ? y1 + v4 : v4;
        MoveTo(x1, y1);
        DrawTo(x2, y1);
        DrawTo(x2, y2);
        DrawTo(x1, y2);
        DrawTo(x1, y1);
    } else if (key == "OK") {
        const double r = c.Number();
        const double cx = p_.X, cy = p_.Y;
        MoveTo(cx + r, cy);
        Arc(cx, cy, r, 0, 360);
    } else if (key == "OB") {
        const double a0 = c.Number(), da = c.Number(), r = c.Number();
        // The line names no centre: it lies r away from the current position, opposite to a0. From
        // 10 0 with a0 = 0 and r = 10 it is 0 0.
        Arc(p_.X - r * std::cos(a0 * kDeg), p_.Y - r * std::sin(a0 * kDeg), r, a0, da);
    } else if (key == "OBM") {
        const double a0 = c.Number(), da = c.Number(), r = c.Number(), cx = c.Number(), cy = c.Number();
        Arc(cx, cy, r, a0, da);
    } else if (key == "O") {
        const double cx = c.Number(), cy = c.Number(), r = c.Number(), ex = c.Number(), ey = c.Number();
        const char sign = c.SignChar();
        if (sign == 0) {
            if (status == kSorOk) status = kSorNoSign;
            return;
        }
        if (status != kSorOk || r == 0) return;
        const double start = AngleOnCircle(p_.X, p_.Y, cx, cy, r), end = AngleOnCircle(ex, ey, cx, cy, r);
        // Brings the sweep to the asked direction. Start 90, end 0 and "+" gives 270 degrees;
        // start 0, end 90 gives 450, cut to 90. Equal angles give a full turn.
        double sweep = sign == '+' ? end - start + 2 * kPi : end - start - 2 * kPi;
        if (sweep > 2 * kPi) sweep -= 2 * kPi;
        if (sweep < -2 * kPi) sweep += 2 * kPi;
        Arc(cx, cy, r, start / kDeg, sweep / kDeg);
    } else if (key == "OP") {
        double x1 = c.Number(), y1 = c.Number();
        const double x2 = c.Number(), y2 = c.Number(), x3 = c.Number(), y3 = c.Number();
        if (status != kSorOk) return;
        // The test below divides by these differences, so a first point level with another one is
        // shifted by 0.001 until it no longer is. Equal quotients mean three points on one line,
        // and nothing is drawn.
        for (int i = 0; i < 100000 && (y2 - y1 == 0 || y3 - y1 == 0); ++i) y1 += 0.001;
        if (y2 - y1 == 0 || y3 - y1 == 0) return;
        if ((x2 - x1) / (y2 - y1) == (x3 - x1) / (y3 - y1)) return;
        // The centre: the perpendicular bisectors of P1P2 and P1P3.
        const double ax = x2 - x1, ay = y2 - y1, bx = x3 - x1, by = y3 - y1;
        // For P1 0 0, P2 1 1, P3 0 2: d = 4, the centre is 0 1 and r = 1. The positive cross
        // product gives a counterclockwise sweep, from 270 to 90 degrees: 90 - 270 + 360 = 180.
        const double d = 2 * (ax * by - ay * bx);
        if (d == 0) return;
        const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by;
        const double cx = x1 + (by * a2 - ay * b2) / d, cy = y1 + (ax * b2 - bx * a2) / d;
        const double r = std::hypot(x1 - cx, y1 - cy);
        const double start = AngleOnCircle(x1, y1, cx, cy, r), end = AngleOnCircle(x3, y3, cx, cy, r);
        double sweep = end - start + (ax * by - ay * bx > 0 ? 2 * kPi : -2 * kPi);
        if (sweep > 2 * kPi) sweep -= 2 * kPi;
        if (sweep < -2 * kPi) sweep += 2 * kPi;
        if (static_cast<float>(x1) != p_.X || static_cast<float>(y1) != p_.Y) MoveTo(x1, y1);
        Arc(cx, cy, r, start / kDeg, sweep / kDeg);
    } else if (key == "CALL") {
        Call(c);
    } else if (key == "WZ") {
        ToolChange(c.Number());
    } else if (!key.empty() && key[0] != ';') {
        // The first word of a line with no known keyword goes into the title, in capitals and cut
        // to nine characters: "Door plate" adds "DOOR ". Indented lines have an empty keyword and
        // are passed over.
        const std::string word = key + " ";
        if (title.size() < 255) title += word.substr(0, 255 - title.size());
    }
}

void SorInterpreter::Execute(int entry) {
    radius_ = 0;
    q_.Op = 0;
    auto line = static_cast<size_t>(table_[static_cast<size_t>(entry)].line);
    bool ended = false;
    // Starts on the "PR" line, which does nothing, and ends at "END", or at the last line when a
    // program was cut short.
    while (!ended && status == kSorOk && line < lines_.size()) {
        RunLine(lines_[line], ended);
        // steps_ runs on through nested calls, so repeats inside repeats reach the limit too. The
        // allowance grows with the file, so a long program without calls is not stopped by it.
        if (++steps_ > kMaxSorSteps + static_cast<int64_t>(lines_.size()) && status == kSorOk) status = kSorTooLong;
        if (steps_ % kPollLines == 0 && status == kSorOk && EscapePressed()) status = kSorEscape;
        ++line;
    }
}

}  // namespace

std::string SorStatusText(uint16_t status) {
    // The texts of statuses 2 to 11, in order.
    constexpr int16_t kMsgFirstStatus = 5336;
    if (status < kSorNestedProgram || status > kSorNoSign) return {};
    return GetMessageText(static_cast<int16_t>(kMsgFirstStatus + status - kSorNestedProgram), -39);
}

bool ReadSorProgram(const std::string& programFile, const std::string& outputFile, std::string& title,
                    uint16_t& status, int titleLength, bool* endsInProgram) {
    TFileVar in;
    AssignFile(in, programFile);
    ResetText(in);
    // The one case that returns false: status, title and endsInProgram stay untouched, and no
    // output file is written.
    if (TakeIOResult() != 0) {
        ReliefStatus = static_cast<int16_t>(kErrReset);
        return false;
    }
    status = kSorOk;
    // Slot 0 waits for MAIN, wherever it stands in the file; a second MAIN replaces the first, and
    // an empty name there later means that there is none.
    std::vector<ProgramEntry> table(1);
    std::vector<std::string> lines;
    bool open = false;
    // Pre-pass: the lines and the table of programs.
    while (status == kSorOk && !TextEof(in)) {
        std::string line = TextReadLine(in, kLineLength);
        if (TakeIOResult() != 0) break;
        lines.push_back(line);
        LineCursor c(lines.back(), status);
        const std::string key = c.Keyword();
        if (key == "PR") {
            if (open) {
                status = kSorNestedProgram;
            } else {
                open = true;
                if (table.size() >= static_cast<size_t>(kProgramTableSize)) {
                    status = kSorTooManyPrograms;
                } else {
                    const std::string name = c.Name(kNameLength);
                    const int number = static_cast<int>(lines.size()) - 1;
                    if (name == "MAIN") table[0] = {name, number};
                    else table.push_back({name, number});
                }
            }
        } else if (key == "END") {
            open = false;
        }
        if (lines.size() % kPollLines == 0 && status == kSorOk && EscapePressed()) status = kSorEscape;
    }
    CloseFile(in);
    TakeIOResult();
    if (endsInProgram != nullptr) *endsInProgram = open;

    SorInterpreter run(lines, table);
    run.status = status;
    if (run.status == kSorOk) {
        if (table[0].name != "MAIN") run.status = kSorNoMain;
        else run.Execute(0);
    }

    // Written even after an error, with the records up to it; a failed write does not hide the
    // earlier status.
    if (!WriteVectorRecords(outputFile, run.out, false) && run.status == kSorOk) run.status = kSorWriteError;
    status = run.status;
    title = run.title.substr(0, static_cast<size_t>(std::max(titleLength, 0)));
    return true;
}

// ---- Stage 3: the writer ---------------------------------------------------------------------

std::string FormatSorNumber(double value) {
    char buffer[64];
    // Three decimals, then the tail is trimmed: 12.5 goes from 12.500 to 12.5, 10 from 10.000 to
    // 10, and -0.0004 from -0.000 over -0 to 0.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
    std::string s(buffer, r.ptr);
    const size_t point = s.find('.');
    if (point != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}

namespace {

double Round3(double v) { return std::nearbyint(v * 1000.0) / 1000.0; }

class SorWriter {
public:
    bool cancel = false;
    bool writeError = false;

    explicit SorWriter(TFileVar& f) : file_(f) {}
    void Line(const std::string& text) {
        const std::string line = text + "\r\n";
        if (buffer_.size() + line.size() > 5000) Flush();
        buffer_ += line;
    }
    void Flush() {
        if (buffer_.empty()) return;
        int32_t done = 0;
        // After a failure done stays 0, so later buffers are thrown away and the error remains
        // set.
        if (!writeError) BlockWriteLong(file_, buffer_.data(), static_cast<int32_t>(buffer_.size()), done);
        if (done != static_cast<int32_t>(buffer_.size())) {
            writeError = true;
            cancel = true;
        }
        buffer_.clear();
    }

private:
    TFileVar& file_;
    std::string buffer_;
};

}  // namespace

// depthMode asks for depths on entry; on return true means that no new program was put in place.
void WriteKuhlmannSor(const std::string& source, const std::string& target, bool bracket, int16_t depthFactor,
                      bool& depthMode) {
    std::string input = source;
    TGeneralSettings general{};
    ReadParamSection(kGeneralSection, &general, sizeof general);
    if (general.ArcFitTolerance > 0) {
        // The arcs are fitted into a copy; the caller's file stays as it is.
        const std::string fitted = WorkFilePath(kScratchFile);
        if (fitted != source) {
            CreateEmptyFile(fitted);  // a source without records gives no target
            SnapAndConvertVectorFile(source, fitted, 0, 10000, general.ArcFitTolerance, static_cast<float>(2 * kPi));
            if (bracket) ConvertArcChainsToCircles(fitted, general.ArcFitTolerance);
            input = fitted;
        }
    }
    TFileVar file;
    const std::string temporary = CreateSaveTemporary(target, file);
    if (!file.IsOpen()) {
        ShowWriteErrorOf(target);
        depthMode = true;
        return;
    }
    const std::vector<TVectorRecord> records = LoadVectorRecords(input);
    StartProgress(static_cast<int32_t>(std::max<size_t>(records.size(), 1)));
    SorWriter w(file);
    const bool depth = depthMode && depthFactor != 0;
    auto xy = [](double x, double y) { return FormatSorNumber(Round3(x)) + " " + FormatSorNumber(Round3(y)); };
    w.Line("PR MAIN");
    if (bracket) w.Line("RE");
    int tool = 0;
    // True until a contour starts, at the beginning and again after a tool change: there is
    // nothing to lift off from, so no depth 0 line is written.
    bool fresh = true;
    double fet = 0, off = 0;
    TVectorRecord last{op::ContourStart, 0, 0, 0};
    auto d3a = [&](double x, double y, double d) { w.Line("D3A " + xy(x, y) + " " + FormatSorNumber(Round3(d))); };
    auto toolChange = [&](double n) {
        // Tool numbers beyond any table (or not numbers) are taken as the largest or tool 1.
        const double rounded = std::nearbyint(n);
        int t = rounded > 1e6 ? 1000000 : rounded >= 1 ? static_cast<int>(rounded) : 1;
        if (t == tool) return;
        tool = t;
        w.Line("WZ " + std::to_string(t));
    };
    auto far = [&](double x, double y) { return std::hypot(x - last.X, y - last.Y) >= 0.002; };
    auto arc = [&](const TVectorRecord& r) {
        double radius = Round3(r.X);
        if (radius > 9999.999) radius = 9999.999;
        const double a0 = r.Y, da = r.Z;
        std::string start = FormatSorNumber(Round3(a0 / kDeg));
        if (start == "360") start = "0";
        w.Line("OB " + start + " " + FormatSorNumber(Round3(da / kDeg)) + " " + FormatSorNumber(radius));
        // An "OB" line gives no end point, so last is moved by what the written radius yields:
        // radius 10 from 0 to 90 degrees shifts it by -10 10.
        last.X = static_cast<float>(last.X + radius * (std::cos(a0 + da) - std::cos(a0)));
        last.Y = static_cast<float>(last.Y + radius * (std::sin(a0 + da) - std::sin(a0)));
        last.Op = op::Arc;
    };
    bool escaped = false;
    for (size_t i = 0; i < records.size() && !escaped; ++i) {
        TVectorRecord r = records[i];
        if (i % 256 == 255) {
            UpdateProgress(static_cast<int32_t>(i));
            if (EscapePressed()) escaped = w.cancel = true;
        }
        const bool isPoint = r.Op == op::Point || r.Op == op::ContourStart || r.Op == op::Point3D;
        if (isPoint) {
            r.X = static_cast<float>(Round3(r.X));
            r.Y = static_cast<float>(Round3(r.Y));
        }
        if (depth) {
            switch (r.Op) {
                case op::Point:
                    // The first line after a start, or after a 3D point, needs the depth set. With
                    // fet 3, off 0.5 and factor -1 it is -3.5.
                    if (last.Op == op::ContourStart || last.Op == op::Point3D) d3a(last.X, last.Y, (fet + off) * depthFactor);
                    if (far(r.X, r.Y)) w.Line("D " + xy(r.X, r.Y));
                    last = r;
                    break;
                case op::ContourStart:
                    if (!fresh) d3a(last.X, last.Y, 0);
                    fresh = false;
                    w.Line("M " + xy(r.X, r.Y));
                    last = r;
                    break;
                case op::Point3D:
                    if (last.Op == op::ContourStart || last.Z != r.Z) d3a(r.X, r.Y, (r.Z + off) * depthFactor);
                    else if (far(r.X, r.Y)) w.Line("D " + xy(r.X, r.Y));
                    last = r;
                    break;
                case op::Arc:
                    if (last.Op == op::ContourStart) d3a(last.X, last.Y, (fet + off) * depthFactor);
                    if (Round3(r.Z) != 0) arc(r);
                    last.Op = op::Arc;
                    break;
                case op::ToolFeed:
                    fet = r.Y;
                    off = r.Z;
                    break;
                case op::ToolSpeed:
                    if (!fresh) d3a(last.X, last.Y, 0);
                    toolChange(r.Z);
                    fresh = true;
                    break;
                default: break;
            }
        } else {
            switch (r.Op) {
                case op::ContourStart: last = r; break;
                case op::Point:
                case op::Point3D:
                    if (last.Op == op::ContourStart) {
                        if (std::fabs(r.X - last.X) <= 0.001f && std::fabs(r.Y - last.Y) <= 0.001f) {
                            const bool lastRecord = i + 1 == records.size();
                            const uint8_t next = lastRecord ? 0 : records[i + 1].Op;
                            // When more drawing follows, the point adds nothing: last stays a
                            // start and a later record writes the "M".
                            if (lastRecord || (next != op::Point && next != op::Point3D && next != op::Arc)) {
                                w.Line("PIK " + xy(r.X, r.Y));
                                last = r;
                            }
                        } else {
                            w.Line("M " + xy(last.X, last.Y));
                            w.Line("D " + xy(r.X, r.Y));
                            last = r;
                        }
                    } else if (far(r.X, r.Y)) {
                        // last moves only with a written line, so a row of tiny steps adds up
                        // until it reaches 0.002.
                        w.Line("D " + xy(r.X, r.Y));
                        last = r;
                    }
                    break;
                case op::Arc:
                    if (Round3(r.Z) == 0) break;
                    if (last.Op == op::ContourStart) w.Line("M " + xy(last.X, last.Y));
                    arc(r);
                    break;
                case op::PenChange:
                    // Pen 0 becomes tool 1, as tool numbers start at 1 here; factor 0 leaves tool
                    // changes out.
                    if (depthFactor != 0) toolChange(std::nearbyint(r.X) + 1);
                    break;
                default: break;
            }
        }
    }
    const bool cancelledRun = w.cancel;
    if (!cancelledRun) {
        if (depth && !fresh && (last.Op == op::Point || last.Op == op::Point3D)) d3a(last.X, last.Y, 0);
        if (bracket) w.Line("RA");
        w.Line("END");
    }
    w.Flush();
    // A program cut short (a write failed, or the user stopped it) never takes the place of
    // the one there: the temporary goes and the old program stays as it was.
    bool failed = !CheckedOk([&] { CloseFileChecked(file); }) || w.writeError;
    if (failed || cancelledRun)
        platform::DeleteFile(temporary);
    else
        failed = !ReplaceUserFileWith(temporary, target);
    if (failed) ShowWriteErrorOf(target);
    depthMode = cancelledRun || failed;
}

}  // namespace zevo
