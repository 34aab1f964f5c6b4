// The HP-GL reader (ReadHpglFile, formats/HpglFile.h).
//
// Stage 1: the file is read in chunks of up to 3000 bytes. Of a full chunk the last 80
//          bytes are not begun, so that no command is cut at a chunk border; they move to
//          the front of the buffer and the next chunk is read behind them.
// Stage 2: the chunk is scanned token by token: separators, coordinate pairs (a point in
//          the pen's state), escape sequences and two-letter commands (the table below).
// Stage 3: every point leaves as a record through the shared record buffer in blocks of
//          5000 to the output channel: the target file, or the layer file of the pen
//          selected last.
//
// The file is scanned twice. The first scan writes and draws nothing: it counts the
// commands read and those that cannot be read (bytes of no command, letters that form no
// mnemonic, malformed numbers, a letter as separator), keeps the first of them and goes on
// past them; a file with more unreadable commands than readable ones is refused there.
// The second scan writes the records and stops at the first malformed number as before.
// Points, arcs, circles and rectangles beyond the import limits (formats/ImportLimits.h),
// and arcs of more than a full turn, are skipped and counted; the next line after a
// skipped one starts a contour of its own.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string_view>

#include "core/CheckedFiles.h"
#include "core/DamagedFiles.h"
#include "core/Colours.h"
#include "core/GeneralSettings.h"
#include "core/MachineSections.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "formats/HpglFile.h"
#include "formats/ImportLimits.h"
#include "ui/ProgressBar.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"
#include "ui/Waits.h"
#include "ui/ZoomCommands.h"

namespace zevo {

namespace {

constexpr int32_t kReadBufferSize = 3000;
// The tail of a full chunk that is kept for the next one.
constexpr int32_t kChunkMargin = 80;
constexpr int kMaxNumberCharacters = 39;
// The longest list of skipped commands.
constexpr size_t kSkippedListLength = 253;
// Arcs of any sweep are cut into at most this many points.
constexpr int64_t kMaxArcPoints = 100000;
constexpr double kPi = std::numbers::pi;

// Status-line and list colours.
constexpr uint16_t kStatusBackground = kColourWhite;
constexpr uint16_t kStatusText = kColourBlack;
constexpr uint16_t kListColourA = 274;
constexpr uint16_t kListColourB = 261;
constexpr int kDrawRasterOp = 13;

bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// A byte that belongs to no command: control characters other than the separators, the
// label end (3) and escape (27), and everything outside ASCII.
bool IsJunk(char c) {
    const auto b = static_cast<uint8_t>(c);
    if (b >= 127) return true;
    return b < 32 && b != '\r' && b != '\n' && b != '\t' && b != 3 && b != 27;
}
// A letter pair the reader knows although its second character is no letter.
bool IsShortMnemonic(std::string_view m) { return m == "A " || m == "D " || m == "U " || m == "N " || m == "Z0"; }
// Characters of the line shown before an unreadable command.
constexpr int kExcerptLead = 10;
// Arcs sweep at most one full turn (and a rounding error).
constexpr double kMaxSweepDegrees = 360.0 + 1e-6;
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool OneOf(std::string_view mnemonic, std::initializer_list<std::string_view> list) {
    return std::find(list.begin(), list.end(), mnemonic) != list.end();
}

// The angle of P about the centre C at radius r, 0 to 2 pi (0 for a radius of 0).
double AngleAbout(double px, double py, double cx, double cy, double r) {
    if (!(r > 0.0)) return 0.0;
    const double f = (px - cx) / r;
    double angle = kPi / 2.0 - std::atan(f / std::sqrt(std::fabs(1.00001 - f * f)));
    if (py < cy) angle = 2.0 * kPi - angle;
    return angle;
}

class HpglReader {
public:
    // A dry reader writes, draws and lists nothing and reads on past malformed numbers.
    HpglReader(float unit, bool dry) : unit_(unit), dry_(dry) {}

    uint8_t channel = 0;
    bool syntaxError = false;
    bool writeFailed = false;  // a short write or a layer file that cannot be opened
    bool firstStops = false;   // the first unreadable command is one that stops the writing scan
    ImportReport report;

    // Reads the whole file through the chunk buffer.
    void ReadAll(TFileVar& file) {
        int32_t rest = 0;
        int32_t progress = 0;
        bool full = false;
        do {
            const int32_t asked = kReadBufferSize - rest;
            int32_t got = 0;
            BlockReadLong(file, buffer_ + rest, asked, got);
            got = std::clamp(got, 0, asked);
            progress += got;
            StepProgressBar(progress);
            full = got == asked;
            lastReadFull_ = full;
            size_ = rest + got;
            // A rest kept from a full chunk is scanned also when nothing follows it.
            if (size_ > 0) {
                pos_ = 0;
                while (!syntaxError && (pos_ < size_ - kChunkMargin || (pos_ < size_ && !full))) {
                    ScanToken();
                    if (dry_) syntaxError = false;
                }
                linesBefore_ += std::count(buffer_, buffer_ + pos_, '\n');
                rest = pos_ < size_ ? size_ - pos_ : 0;
                if (rest > 0) std::memmove(buffer_, buffer_ + pos_, static_cast<size_t>(rest));
            }
        } while (full && !syntaxError);
    }

    // Writes the waiting records; a short write sets the syntax-error flag.
    void FlushWaiting() {
        if (waiting_ == 0) return;
        uint16_t written = 0;
        if (channel != 0) WriteChannel(channel, waiting_, written);
        if (written < waiting_) syntaxError = writeFailed = true;
        waiting_ = 0;
    }

private:
    // ---- Buffer -----------------------------------------------------------------------

    bool At(char c) const { return pos_ < size_ && buffer_[pos_] == c; }
    bool AtNumber() const { return pos_ < size_ && IsNumberChar(buffer_[pos_]); }
    void SkipIf(char c) {
        if (At(c)) ++pos_;
    }
    bool AtEndOfFile() const { return pos_ >= size_ && !lastReadFull_; }

    // Counts the unreadable command that starts at position start, with its line.
    void Unreadable(int32_t start) {
        if (report.Unreadable == 0) {
            const int64_t line = linesBefore_ + std::count(buffer_, buffer_ + start, '\n') + 1;
            // The line from its start, or from a little before the command in a long line.
            const char* from = buffer_ + start;
            for (int i = 0; i < kExcerptLead && from > buffer_ && from[-1] != '\n' && from[-1] != '\r'; ++i) --from;
            const char* to = std::find_if(from, static_cast<const char*>(buffer_ + size_), [](char c) { return c == '\r' || c == '\n'; });
            report.NoteUnreadable(line, std::string_view(from, static_cast<size_t>(to - from)));
        } else {
            ++report.Unreadable;
        }
    }
    // An unreadable command that stops the writing scan.
    void Stop(int32_t start) {
        if (report.Unreadable == 0) firstStops = true;
        Unreadable(start);
        syntaxError = true;
    }
    // The file ended inside a number; a malformed number before that is unreadable.
    void BadNumber(int32_t start) {
        if (AtEndOfFile()) {
            report.EndedEarly = true;
            syntaxError = true;
        } else {
            Stop(start);
        }
    }

    // ---- Tokens -----------------------------------------------------------------------

    void ScanToken() {
        const char c = buffer_[pos_];
        if (c == '\r' || c == '\n' || c == ' ' || c == ';' || c == 3) {
            ++pos_;
        } else if (IsNumberChar(c)) {
            float x = 0, y = 0;
            ReadPair(x, y);
            if (!syntaxError) {
                ++report.Readable;
                WritePoint(penDown_ ? op::Point : op::ContourStart, x, y);
            }
            SkipIf(';');
        } else if (c == 27) {
            ScanEscape();
        } else if (IsLetter(c)) {
            const int32_t start = pos_;
            char mnemonic[2] = {Upper(c), pos_ + 1 < size_ ? Upper(buffer_[pos_ + 1]) : '\0'};
            pos_ = std::min(pos_ + 2, size_);
            const std::string_view m(mnemonic, 2);
            if (IsLetter(mnemonic[1]) || IsShortMnemonic(m)) ++report.Readable;
            else Unreadable(start);
            RunCommand(m);
            SkipIf(';');
            SkipIf('\r');
            SkipIf('\n');
        } else if (IsJunk(c)) {
            // A run of bytes that belong to no command counts once.
            Unreadable(pos_);
            while (pos_ < size_ && IsJunk(buffer_[pos_])) ++pos_;
        } else {
            ++pos_;
        }
    }

    // A number: at most 39 other characters skipped, then at most 39 number characters.
    // 0 and the syntax-error flag for none, a malformed one or one that is not finite.
    double ReadNumber() {
        for (int i = 0; i < kMaxNumberCharacters && pos_ < size_ && !IsNumberChar(buffer_[pos_]); ++i) ++pos_;
        const int32_t first = pos_;
        for (int i = 0; i < kMaxNumberCharacters && AtNumber(); ++i) ++pos_;
        const char* begin = buffer_ + first;
        const char* end = buffer_ + pos_;
        if (begin != end && *begin == '+') ++begin;
        double value = 0;
        const auto [stop, ec] = std::from_chars(begin, end, value, std::chars_format::fixed);
        if (first == pos_ || ec != std::errc() || stop != end || !std::isfinite(value)) {
            BadNumber(first);
            return 0;
        }
        return value;
    }

    // A coordinate or radius: the number times the plotter unit, which must stay finite
    // as a record value.
    float ReadCoordinate() {
        const float value = static_cast<float>(ReadNumber() * unit_);
        if (std::isfinite(value)) return value;
        syntaxError = true;
        return 0;
    }

    void ReadPair(float& x, float& y) {
        x = ReadCoordinate();
        // The separator, whatever it is; a letter there is no separator of HP-GL.
        if (pos_ < size_) {
            if (IsLetter(buffer_[pos_]) && !syntaxError) Unreadable(pos_);
            ++pos_;
        }
        y = ReadCoordinate();
    }

    // Advances to the next letter; running out of the buffer before the end of the file
    // is an error, and so are parameters that the end of the file cuts before their ";".
    void SkipParameters() {
        const int32_t start = pos_;
        while (pos_ < size_ && !IsLetter(buffer_[pos_])) ++pos_;
        if (pos_ >= size_ && lastReadFull_) Stop(start);
        const bool ended = pos_ > start && std::string_view(";\r\n").find(buffer_[pos_ - 1]) != std::string_view::npos;
        if (AtEndOfFile() && pos_ > start && !ended) report.EndedEarly = true;
    }

    void SkipUntil(std::string_view stops) {
        while (pos_ < size_ && stops.find(buffer_[pos_]) == std::string_view::npos) ++pos_;
    }

    void ScanEscape() {
        ++pos_;
        if (pos_ >= size_) return;
        const char c = buffer_[pos_];
        if (c == '%') {
            pos_ = std::min(pos_ + 3, size_);
        } else if (c == 'E') {
            ++pos_;
        } else if (c == '.') {
            ++pos_;
            if (pos_ >= size_) return;
            const char d = buffer_[pos_];
            if (std::string_view("BE()JKLORYZ").find(d) != std::string_view::npos) {
                ++pos_;
            } else if (std::string_view("@HIMN").find(d) != std::string_view::npos) {
                const int32_t start = pos_;
                SkipUntil(":");
                // A sequence without its closing ":" in the data read is unterminated.
                if (pos_ >= size_) {
                    if (AtEndOfFile()) report.EndedEarly = true;
                    else Stop(start);
                    syntaxError = true;
                } else {
                    ++pos_;
                }
            }
        }
    }

    // ---- Commands ---------------------------------------------------------------------

    void RunCommand(std::string_view m) {
        if (OneOf(m, {"PA", "A "})) {
            relative_ = false;
        } else if (m == "PR") {
            relative_ = true;
        } else if (OneOf(m, {"PD", "D "})) {
            penDown_ = true;
        } else if (OneOf(m, {"PU", "U "})) {
            penDown_ = false;
        } else if (OneOf(m, {"AA", "AR"})) {
            ArcByCentre(m == "AR");
        } else if (OneOf(m, {"AT", "RT"})) {
            ArcThroughPoints(m == "RT");
        } else if (m == "CI") {
            Circle();
        } else if (OneOf(m, {"EA", "RA", "ER", "RR"})) {
            Rectangle(m == "ER" || m == "RR");
        } else if (m == "SP") {
            SelectPen();
        } else if (OneOf(m, {"IP", "IR"})) {
            float x = 0, y = 0;
            ReadPair(x, y);
            if (pos_ < size_ && std::string_view("\n\r ;").find(buffer_[pos_]) != std::string_view::npos) ++pos_;
            if (AtNumber()) ReadPair(x, y);
        } else if (OneOf(m, {"IN", "VS"})) {
            SkipParameters();
        } else if (m == "TA") {
            SkipParameters();
            hundredths_ = true;
        } else if (m == "DF") {
        } else if (OneOf(m, {"SM", "FN", "FO"})) {
            if (pos_ < size_) ++pos_;
        } else if (m == "UP") {
            ListSkipped(m);
            SkipUntil(";");
        } else if (OneOf(m, {"EW", "PM", "WG", "AC", "FT", "LA", "LT", "PW", "RF", "WU", "IW", "PG", "RO", "RP",
                             "SC", "AD", "CF", "CP", "DI", "DR", "DT", "DV", "ES", "LO", "SD", "SI", "SL", "SR",
                             "TD", "BP", "CT", "DL", "EC", "MC", "MG", "MT", "PS", "QL", "ST", "CR", "NP", "PC",
                             "SV", "TR", "Z0", "SF"})) {
            SkipParameters();
            ListSkipped(m);
        } else if (OneOf(m, {"PE", "EP", "FP", "UL", "LB", "SA", "SS", "FR", "OH", "OI", "OP", "OS", "FI", "N ",
                             "SB", "DC", "DP", "OD"})) {
            ListSkipped(m);
            // A label's text is no command: it runs to its end mark (3) or the end of its line.
            if (m == "LB") SkipUntil("\x03\r\n");
        } else {
            ListSkipped(m);
            SkipUntil("; \r\n");
        }
    }

    // Steps per radian from the chord value after an arc's geometry; ArcPrecision when
    // there is none or it is not above 0.
    double ReadChord() {
        if (pos_ < size_ && std::string_view(" \n\r,;").find(buffer_[pos_]) != std::string_view::npos) ++pos_;
        if (!AtNumber()) return ArcPrecision;
        const double a = ReadNumber();
        if (!(a > 0.0)) return ArcPrecision;
        const double lo = std::min<double>(ArcStepsPerRadianMin, ArcStepsPerRadianMax);
        const double hi = std::max<double>(ArcStepsPerRadianMin, ArcStepsPerRadianMax);
        return std::nearbyint(std::clamp(52.0 / a, lo, hi));
    }

    void ArcByCentre(bool relativeCentre) {
        float px = 0, py = 0;
        ReadPair(px, py);
        double sweep = ReadNumber();
        const double s = ReadChord();
        if (syntaxError) return;
        const double cx = relativeCentre ? static_cast<double>(L_.X) + px : px;
        const double cy = relativeCentre ? static_cast<double>(L_.Y) + py : py;
        const double r = std::hypot(L_.X - cx, L_.Y - cy);
        const double a0 = AngleAbout(L_.X, L_.Y, cx, cy, r);
        if (hundredths_) sweep /= 100.0;
        if (std::fabs(sweep) > kMaxSweepDegrees) {
            // Turns beyond the first repeat the same circle: the arc is refused whole.
            SkipShape(ImportKind::Arc, cx + r * std::cos(a0 + std::fmod(sweep, 360.0) * kPi / 180.0),
                      cy + r * std::sin(a0 + std::fmod(sweep, 360.0) * kPi / 180.0));
            return;
        }
        WriteArc(ImportKind::Arc, cx, cy, r, a0, sweep * kPi / 180.0, s, false);
    }

    void Circle() {
        const float radius = ReadCoordinate();
        const double s = ReadChord();
        if (syntaxError) return;
        const TVectorRecord centre = L_;
        if (!WriteArc(ImportKind::Circle, centre.X, centre.Y, radius, 0.0, 2.0 * kPi, s, true)) {
            L_ = centre;
            return;
        }
        // The pen is back at the centre: a line that follows starts there, not at the
        // circle's last point.
        L_ = centre;
        newSegment_ = true;
    }

    void ArcThroughPoints(bool relativePoints) {
        float ax = 0, ay = 0, bx = 0, by = 0;
        ReadPair(ax, ay);
        ReadPair(bx, by);
        const double s = ReadChord();
        if (syntaxError) return;
        double p0x = L_.X, p0y = L_.Y;
        const double p1x = relativePoints ? p0x + ax : ax;
        const double p1y = relativePoints ? p0y + ay : ay;
        const double p2x = relativePoints ? p1x + bx : bx;
        const double p2y = relativePoints ? p1y + by : by;
        double d1x = p1x - p0x, d1y = p1y - p0y, d2x = p2x - p0x, d2y = p2y - p0y;
        while (d1y == 0.0 || d2y == 0.0) {
            // A start so far from 0 that the raise does not change it: the points count
            // as lying on one line.
            if (p0y + 0.001 == p0y) return;
            p0y += 0.001;
            d1y = p1y - p0y;
            d2y = p2y - p0y;
        }
        const double s1 = d1x / d1y, s2 = d2x / d2y;
        if (s1 == s2) return;
        const double cx =
            ((p0x + d2x / 2) * s2 + d2y / 2 - d1y / 2 - (p0x + d1x / 2) * s1) / (s2 - s1);
        const double cy = (p0y + d1y / 2) + (p0x + d1x / 2) * s1 - s1 * cx;
        const double r = std::hypot(cx - p0x, cy - p0y);
        if (!std::isfinite(r)) return;
        const double a0 = AngleAbout(p0x, p0y, cx, cy, r);
        const double a2 = AngleAbout(p2x, p2y, cx, cy, r);
        const double turn = (p0y - p1y) * p2x - (p0x - p1x) * p2y + p0x * p1y - p0y * p1x;
        double w = turn > 0 ? a2 - a0 + 2 * kPi : a2 - a0 - 2 * kPi;
        if (w > 2 * kPi) w -= 2 * kPi;
        if (w < -2 * kPi) w += 2 * kPi;
        WriteArc(ImportKind::Arc, L_.X - r * std::cos(a0), L_.Y - r * std::sin(a0), r, a0, w, s, false);
    }

    void Rectangle(bool relativeCorner) {
        float x = 0, y = 0;
        ReadPair(x, y);
        if (syntaxError || !penDown_) return;
        const float cx = relativeCorner ? L_.X + x : x;
        const float cy = relativeCorner ? L_.Y + y : y;
        const TVectorRecord p = L_;
        if (!WithinImportLimit(cx) || !WithinImportLimit(cy) || !WithinImportLimit(p.X) || !WithinImportLimit(p.Y)) {
            SkipShape(ImportKind::Rectangle, p.X, p.Y);
            return;
        }
        Resume();
        StartSegment();
        Emit(TVectorRecord{op::Point, cx, p.Y, 0});
        Emit(TVectorRecord{op::Point, cx, cy, 0});
        Emit(TVectorRecord{op::Point, p.X, cy, 0});
        Emit(TVectorRecord{op::Point, p.X, p.Y, 0});
        L_ = TVectorRecord{op::Point, p.X, p.Y, 0};
    }

    void SelectPen() {
        int64_t p = 0;
        if (AtNumber()) {
            const double v = ReadNumber();
            if (syntaxError) return;
            p = static_cast<int64_t>(std::nearbyint(std::clamp(v, -1.0e15, 1.0e15))) % (int64_t{MaxLayer} + 1);
        }
        if (p <= 0 || p - 1 == selectedLayer_) return;
        selectedLayer_ = static_cast<int>(p - 1);
        if (dry_) return;
        FlushWaiting();
        if (channel != 0) CloseChannel(channel);
        channel = 0;
        const std::string layerFile = LayerFileName(selectedLayer_);
        EnsureFileExists(layerFile);
        OpenChannel(layerFile, 1, channel, 2);
        if (channel == 0) {
            syntaxError = writeFailed = true;
            return;
        }
        SeekChannelEnd(channel);
        SetDrawMode(kDrawRasterOp, GetPenColour(static_cast<int16_t>(selectedLayer_)));
        newSegment_ = true;
    }

    // ---- Records -----------------------------------------------------------------------

    void Emit(const TVectorRecord& r) {
        if (dry_) return;
        if (waiting_ >= kBlockRecords) FlushWaiting();
        RecordBuffer[waiting_++] = r;
        DrawVectorRecord(r);
    }

    // After a layer change the next line first starts a contour at the current point.
    void StartSegment() {
        if (!newSegment_) return;
        newSegment_ = false;
        Emit(TVectorRecord{op::ContourStart, L_.X, L_.Y, 0});
    }

    void WritePoint(uint8_t kind, float x, float y) {
        if (relative_) {
            x += L_.X;
            y += L_.Y;
        }
        if (!WithinImportLimit(x) || !WithinImportLimit(y)) {
            SkipShape(ImportKind::Point, x, y);
            return;
        }
        if (broken_) {
            // The line to this point came from a skipped one: a contour starts here.
            broken_ = false;
            newSegment_ = false;
            kind = op::ContourStart;
        } else if (newSegment_) {
            if (kind == op::Point) Emit(TVectorRecord{op::ContourStart, L_.X, L_.Y, 0});
            newSegment_ = false;
        }
        L_ = TVectorRecord{kind, x, y, 0};
        Emit(L_);
    }

    // A point, arc, circle or rectangle left out: the pen still moves to (x, y), and what
    // is drawn next starts a contour of its own.
    void SkipShape(ImportKind kind, double x, double y) {
        report.Skip(kind);
        L_ = TVectorRecord{op::ContourStart, static_cast<float>(x), static_cast<float>(y), 0};
        broken_ = true;
    }

    // After a skipped shape the next one starts at the pen's position.
    void Resume() {
        if (!broken_) return;
        broken_ = false;
        newSegment_ = true;
    }

    TVectorRecord ArcPoint(uint8_t kind, double cx, double cy, double r, double a) const {
        return TVectorRecord{kind, static_cast<float>(cx + r * std::cos(a)), static_cast<float>(cy + r * std::sin(a)), 0};
    }

    // An arc of sweep w from angle a0 about (cx, cy), with s steps per radian; pen-down
    // points whatever the pen state. L ends at the last point. An arc that reaches beyond
    // the import limits is skipped (false).
    bool WriteArc(ImportKind kind, double cx, double cy, double r, double a0, double w, double s, bool withStart) {
        if (!std::isfinite(w) || !WithinImportLimit(r) || !WithinImportLimit(cx + r) || !WithinImportLimit(cx - r) ||
            !WithinImportLimit(cy + r) || !WithinImportLimit(cy - r)) {
            SkipShape(kind, cx + r * std::cos(a0 + w), cy + r * std::sin(a0 + w));
            return false;
        }
        Resume();
        StartSegment();
        const double n = w * s;
        if (n < 0) s = -s;
        if (withStart) Emit(ArcPoint(op::ContourStart, cx, cy, r, a0));
        if (std::fabs(n) > 2) {
            int64_t count = static_cast<int64_t>(std::nearbyint(std::min(std::fabs(n), 1.0e15))) - 1;
            double step = 1.0 / s;
            if (count > kMaxArcPoints) {
                count = kMaxArcPoints;
                step = w / static_cast<double>(count + 1);
            }
            for (int64_t k = 1; k <= count; ++k) Emit(ArcPoint(op::Point, cx, cy, r, a0 + static_cast<double>(k) * step));
        } else {
            Emit(ArcPoint(op::Point, cx, cy, r, a0 + w / 2));
        }
        L_ = ArcPoint(op::Point, cx, cy, r, a0 + w);
        Emit(L_);
        return true;
    }

    // ---- The list of skipped commands ---------------------------------------------------

    void ListSkipped(std::string_view mnemonic) {
        if (dry_) return;
        if (skipped_.empty()) WriteStatusLine(0, GetMessageText(kMsgHpglSkippedCommands, 39), kStatusBackground, kStatusText);
        if (skipped_.size() < kSkippedListLength) {
            skipped_ += mnemonic;
            skipped_ += ';';
        }
        const int width = std::max(1, (GraphicArea.X2 - GraphicArea.X1) / 8 - 3);
        const std::string shown =
            skipped_.size() > static_cast<size_t>(width) ? skipped_.substr(skipped_.size() - width) : skipped_;
        WriteTextAt(1, 2, shown, kListColourA, kListColourB, false);
    }

    float unit_;
    bool dry_;
    char buffer_[kReadBufferSize] = {};
    int64_t linesBefore_ = 0;  // line ends in the chunks scanned before
    bool broken_ = false;      // the last point or shape was skipped
    int32_t pos_ = 0;
    int32_t size_ = 0;
    bool lastReadFull_ = false;
    uint16_t waiting_ = 0;
    TVectorRecord L_{op::ContourStart, 0, 0, 0};
    bool relative_ = false;
    bool penDown_ = false;
    bool newSegment_ = true;
    int selectedLayer_ = -1;
    bool hundredths_ = false;
    std::string skipped_;
};

// The first scan of the file: what it holds that cannot be read, whether it ends early,
// how much is readable and whether the first unreadable command is one that stops the
// writing scan. False when the file cannot be opened (reported by the checked file
// routines).
bool ScanHpglFile(const std::string& hpglFile, float unit, ImportReport& scan, bool& firstStops) {
    TFileVar file;
    AssignFileChecked(file, hpglFile);
    ResetFileChecked(file, 1, 0);
    if (!file.IsOpen()) return false;
    auto dry = std::make_unique<HpglReader>(unit, true);
    dry->ReadAll(file);
    CloseFileChecked(file);
    scan = dry->report;
    firstStops = dry->firstStops;
    return true;
}

}  // namespace

void ReadHpglFile(const std::string& target, const std::string& hpglFile) {
    const float unit = UsableHpglUnit(ReadOutputSettings().PlotterStep);
    ImportReport scan;
    bool firstStops = false;
    if (FileBytesOnDisk(hpglFile) == 0) {
        RefuseImportFile(hpglFile, kMsgFileIsEmpty);
        CalcErrorCode = 1;
        return;
    }
    if (!ScanHpglFile(hpglFile, unit, scan, firstStops)) return;
    // A file of junk reaches neither the target nor a layer.
    if (scan.MostlyJunk()) {
        ShowImportReport(scan, hpglFile);
        NoteImportRefused(hpglFile);
        CalcErrorCode = 1;
        return;
    }
    const int64_t before = std::max<int64_t>(FileBytesOnDisk(target), 0);
    HideSoftwareCursor();

    RecordBufferHold hold;
    auto reader = std::make_unique<HpglReader>(unit, false);
    EnsureFileExists(target);
    OpenChannel(target, 1, reader->channel, 2);
    if (reader->channel == 0) return;
    SeekChannelEnd(reader->channel);

    TFileVar file;
    AssignFileChecked(file, hpglFile);
    ResetFileChecked(file, 1, 0);
    if (!file.IsOpen()) {
        CloseChannel(reader->channel);
        return;
    }
    StartProgress(FileSizeChecked(file));
    // Until a pen is selected the records are drawn in the current layer's colour.
    SetDrawMode(kDrawRasterOp, CurrentLayerPen());

    reader->ReadAll(file);
    reader->FlushWaiting();
    FlushPolygon();
    // The shapes skipped are those of the writing scan; what cannot be read, of the whole file.
    ImportReport report = reader->report;
    report.Readable = scan.Readable;
    report.Unreadable = scan.Unreadable;
    report.FirstLine = scan.FirstLine;
    report.FirstText = scan.FirstText;
    report.EndedEarly = scan.EndedEarly;
    report.Stopped = reader->syntaxError && !reader->writeFailed && firstStops;
    CloseFileChecked(file);
    if (reader->channel != 0) CloseChannel(reader->channel);
    reader->channel = 0;
    // What was read of a file that stops short is kept only when the user says so (the
    // question gives the account of the report); a file that gave nothing was refused (the
    // report named it, or the import command does).
    const bool taken = FileBytesOnDisk(target) > before;
    bool told = false;
    if (reader->writeFailed) told = ShowFileErrorBox(GetMessageText(kMsgHpglWriteError, -39));
    if (taken && (report.EndedEarly || report.Stopped)) {
        AskKeepImportPartText(hpglFile, report.Text());
        told = true;
    } else {
        told = ShowImportReport(report, hpglFile) || told;
        if (!taken && told) NoteImportRefused(hpglFile);
    }
    WaitMouseButtonsUp();
    ClearKeyQueue();
    UpdateLayerRecordCounts();
    ZoomToExtents("", 2);
    // Last, so that the redraw does not change the reader's answer.
    CalcErrorCode = reader->syntaxError || told ? 1 : 0;
}

}  // namespace zevo
