/*
 * Reads a text of keyword lines and appends vector records to a layer file. ReadNillRitzLog feeds
 * lines to LogReader::Header until the closing brace and the following ones to Body, which keeps
 * tool values and turns coordinates into points. Point and Arc pass these to Write, which shifts
 * and scales them and puts a tool header in front when one is due; Put and Flush send them on in
 * blocks. Positions stay in file units up to Write. Finish has to run while the channel is still
 * open, or the last block and the end record are lost.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "core/ArcPoints.h"
#include "core/CheckedFiles.h"
#include "core/DamagedFiles.h"
#include "core/Colours.h"
#include "core/FolderSections.h"
#include "core/Geometry.h"
#include "core/Messages.h"
#include "core/SplinePoints.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "formats/ImportLimits.h"
#include "formats/NillRitzLog.h"
#include "platform/Window.h"
#include "tooltable/ToolHeader.h"
#include "ui/FileDlg.h"
#include "ui/ProgressBar.h"
#include "ui/Questions.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"
#include "ui/Waits.h"
#include "ui/ZoomCommands.h"

namespace zevo {

namespace {

constexpr uint8_t kChannelRead = 1;
constexpr size_t kLineLength = 255;
constexpr float kFunctionCode = 80.0f;
constexpr int kRunLimit = 7;  // a smoothing run holds the start and at most 7 points more
constexpr double kRadians = std::numbers::pi / 180.0;
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr int16_t kMsgUnknownFunction = 5331;  // also the NCI reader's

// ---- Lines: keyword, rest, numbers ------------------------------------------------------

bool IsTokenChar(char c) { return c >= '!' && c <= '}' && c != '='; }
// Exponents are not known: 1e5 is read as the two numbers 1 and 5.
bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }

// A keyword taken from the front of text; text becomes what follows the character that
// ended it.
std::string TakeKeyword(std::string& text) {
    if (text.empty()) return "";
    // The scan stops at the last character, so a line of blanks gives an empty keyword. From
    // "SCALE=1000" the keyword is SCALE and text becomes 1000, without the equals sign.
    size_t i = 0;
    while (i + 1 < text.size() && !IsTokenChar(text[i])) ++i;
    size_t j = i;
    while (j < text.size() && IsTokenChar(text[j])) ++j;
    std::string keyword = text.substr(i, j - i);
    text = j < text.size() ? text.substr(j + 1) : std::string();
    return keyword;
}

// An optional sign, digits with at most one point, at least one digit.
double ParseDecimal(const std::string& run) {
    // The run is checked as a whole because from_chars would stop at the first odd character and
    // accept the part before it: 1-2 and 1.2.3 give 0 here, not 1 and 1.2.
    size_t start = 0;
    if (!run.empty() && (run[0] == '+' || run[0] == '-')) start = 1;
    bool digit = false;
    int points = 0;
    for (size_t i = start; i < run.size(); ++i) {
        if (run[i] == '.')
            ++points;
        else if (run[i] >= '0' && run[i] <= '9')
            digit = true;
        else
            return 0;
    }
    if (!digit || points > 1) return 0;
    const size_t from = run[0] == '+' ? 1 : 0;
    double value = 0;
    const auto result = std::from_chars(run.data() + from, run.data() + run.size(), value);
    // A value beyond the range of the records' floats cannot be a coordinate.
    if (result.ec != std::errc() || !(std::fabs(value) <= std::numeric_limits<float>::max())) return 0;
    return value;
}

// The next number of the rest: characters that cannot be part of a number are skipped,
// the run of number characters is read (0 when it is no decimal number) and the rest
// continues after the character that ended the run.
class LineNumbers {
public:
    explicit LineNumbers(std::string rest) : rest_(std::move(rest)) {}
    double Next() {
        // Missing values count as 0, so "GE 5" goes to (5, 0).
        if (pos_ >= rest_.size()) return 0;
        while (pos_ + 1 < rest_.size() && !IsNumberChar(rest_[pos_])) ++pos_;
        size_t end = pos_;
        while (end < rest_.size() && IsNumberChar(rest_[end])) ++end;
        const double value = ParseDecimal(rest_.substr(pos_, end - pos_));
        pos_ = end + 1;
        return value;
    }
    std::string Keyword() {
        // Works on a copy and leaves pos_ alone: a Next after it starts from the same place.
        std::string text = pos_ < rest_.size() ? rest_.substr(pos_) : std::string();
        return TakeKeyword(text);
    }

private:
    std::string rest_;
    size_t pos_ = 0;
};

// A value below the minimum (or not a number) becomes the minimum, one above the maximum
// the maximum.
float Held(double v, double minimum, double maximum) {
    if (!(v >= minimum)) return static_cast<float>(minimum);
    return static_cast<float>(std::min(v, maximum));
}

// ---- The reader ---------------------------------------------------------------------------

class LogReader {
public:
    explicit LogReader(uint8_t channel) : channel_(channel) {
        InitToolRecord(tool_, CurrentLayerPen());
        tool_.Name = "Nill&Ritz";
    }

    // Returns true at the "}" that ends the header.
    bool Header(std::string line) {
        const std::string keyword = TakeKeyword(line);
        LineNumbers n(line);
        if (keyword == "}") return true;
        if (keyword == "SCALE") {
            const double s = n.Next();
            // A scale of 0 would put every point at infinity: the scale stays as it was.
            if (s != 0) {
                // The sign is carried over so that INFO and SCALE may come in either order: with a
                // mirroring INFO and a scale of 500, sx_ is 2 and sy_ is -2 both ways.
                const bool mirrored = sy_ < 0;
                sx_ = 1000.0 / s;
                sy_ = mirrored ? -sx_ : sx_;
            }
        } else if (keyword == "OFFSET") {
            ox_ = n.Next();
            oy_ = n.Next();
            oz_ = n.Next();
        } else if (keyword == "INFO") {
            if (n.Keyword() == "MGCAD") sy_ = -sy_;
        }
        return false;
    }

    void Body(std::string line) {
        const std::string k = TakeKeyword(line);
        LineNumbers n(line);
        // ENDOBJ writes nothing; the end record of a path goes out with the next tool header or in
        // Finish.
        if (k.empty() || k == "ENDOBJ") return;
        if (k == ">") {
            if (n.Keyword() == "OBJ") n.Next();
        } else if (k == "GE" || k == "GEU" || k == "GEO") {
            // Next moves along the line, so each value is read into its own variable; as call
            // arguments they could be read in either order.
            const double x = n.Next(), y = n.Next();
            Point(k == "GEO" ? op::ContourStart : op::Point, x, y, 0);
        } else if (k == "GR" || k == "GRU" || k == "GRO") {
            // Counted from P_: at (10, 5), "GR 2 -1" goes to (12, 4).
            const double dx = n.Next(), dy = n.Next();
            Point(k == "GRO" ? op::ContourStart : op::Point, P_.X + dx, P_.Y + dy, 0);
        } else if (k == "GW" || k == "GWU" || k == "GWO") {
            const double r = n.Next(), a = n.Next() * kRadians;
            Point(k == "GWO" ? op::ContourStart : op::Point, P_.X + r * std::cos(a), P_.Y + r * std::sin(a), 0);
        } else if (k == "GD" || k == "GDU" || k == "GDO") {
            const double x = n.Next(), y = n.Next(), z = n.Next();
            Point(k == "GDO" ? op::ContourStart : op::Point3D, x, y, z);
        } else if (k == "EB") {
            StartRun(n.Next());
        } else if (k == "KW" || k == "KWP" || k == "KWU") {
            // The line gives the tangent, while Arc takes the angle of the radius, a quarter turn
            // behind it for a counter-clockwise sweep: "KWP 10 90 90" from (10, 0) starts at angle
            // 0 and ends at (0, 10).
            const double r = n.Next(), a = n.Next(), w = n.Next();
            Arc(r, (a - 90) * kRadians, w * kRadians);
        } else if (k == "KWN") {
            // Clockwise, the radius is a quarter turn ahead: tangent 270 gives start 360, and the
            // sweep becomes negative.
            const double r = n.Next(), a = n.Next(), w = n.Next();
            Arc(r, (a + 90) * kRadians, -w * kRadians);
        } else if (k == "KE" || k == "KEP" || k == "KEN") {
            const double cx = n.Next(), cy = n.Next(), ex = n.Next(), ey = n.Next();
            CentreArc(cx, cy, ex, ey, k == "KEN");
        } else if (k == "KV" || k == "KVN" || k == "KVP") {
            // The circle starts at angle 0, so P_ goes to its rightmost point first: radius 5
            // about (10, 20) starts at (15, 20).
            const double r = n.Next(), cx = n.Next(), cy = n.Next();
            P_.X = static_cast<float>(cx + r);
            P_.Y = static_cast<float>(cy);
            Arc(r, 0, kTwoPi);
        } else if (k == "DF") {
            // DF, MP, MV and MVZ do not ask for a tool header themselves; their values go out with
            // the next header that is due.
            tool_.Pen = GetPenColour(static_cast<int16_t>(std::nearbyint(Held(n.Next(), 0, 50))));
        } else if (k == "MAF") {
            tool_.FEt = Held(n.Next(), 0, 1000);
            // Only a mark: the header is built by Write at the next record, so a group of tool
            // lines gives one header with all their values.
            toolPending_ = true;
        } else if (k == "MAS") {
            tool_.Off = Held(n.Next(), 0, 1000);
            toolPending_ = true;
        } else if (k == "MP") {
            tool_.FEt = 0.001f;
        } else if (k == "MV") {
            tool_.VXY = Held(n.Next() * 0.06, 0, 20);
        } else if (k == "MVZ") {
            tool_.EVZ = Held(n.Next() * 0.06, 0, 20);
        } else if (k == "MVS") {
            tool_.Spd = Held(n.Next(), 0, 100000);
            toolPending_ = true;
        } else if (k == "WZ") {
            tool_.WSt = ToolNumber(n.Next());
            toolPending_ = true;
        } else if (k == "WV") {
            tool_.WSt = ToolNumber(n.Next());
            tool_.VXY = Held(n.Next() * 0.06, 0, 20);
            tool_.EVZ = Held(n.Next() * 0.06, 0, 20);
            tool_.Spd = Held(n.Next(), 0, 100000);
            toolPending_ = true;
        } else if (k == "WD") {
            tool_.WSt = ToolNumber(n.Next());
            tool_.FrS = Held(n.Next(), 0, 100);
            // The line gives the full angle and the tool record takes half: 30 becomes 15.
            tool_.FWi = Held(n.Next(), 0, 179) / 2;
            toolPending_ = true;
        } else {
            WriteStatusLine(0, k + " " + line, kColourWhite, kColourBlack);
            WriteStatusLine(1, GetMessageText(kMsgUnknownFunction, -39), kColourWhite, kColourBlack);
            SignalBeep();
            platform::SleepMs(50);
        }
    }

    // The pending end record and the waiting records go out.
    // A run the file ends in keeps its points unsmoothed.
    void Finish() {
        // Entry 0 is the position the run started from, not one of its points, so it is left out.
        // The end record has to follow these points, and the flush comes last.
        for (size_t i = 1; i < run_.size(); ++i) Write(run_[i]);
        run_.clear();
        runLeft_ = -1;
        if (endPending_) Put(end_);
        endPending_ = false;
        Flush();
    }

private:
    static uint16_t ToolNumber(double n) { return static_cast<uint16_t>(std::nearbyint(Held(n, 0, 999))); }

    void Point(uint8_t kind, double x, double y, double z) {
        // P_ moves even while a run is collected, so relative lines inside the run count from the
        // point before them.
        P_ = TVectorRecord{kind, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
        if (runLeft_ < 0) {
            Write(P_);
            return;
        }
        run_.push_back(P_);
        if (--runLeft_ > 0) return;
        TPointStreamState& stream = *stream_;
        stream = TPointStreamState{};
        // The two ends are handed to SmoothPointStream separately. For "EB 3" run_ holds 4 entries
        // and 2 go in here.
        for (size_t i = 1; i + 1 < run_.size(); ++i) AddSplineBufferPoint(stream, run_[i]);
        SmoothPointStream(stream, run_.front(), run_.back());
        const int count = std::min<int>(stream.OutputCount, kPointStreamOutputCapacity);
        for (int i = 0; i < count; ++i) Write(stream.Output[i]);
        // Without curve points (a resolution of 0) the path still reaches the run's end.
        if (count == 0) Write(TVectorRecord{op::Point, run_.back().X, run_.back().Y, run_.back().Z});
        P_ = run_.back();
        run_.clear();
        runLeft_ = -1;
    }

    // "EB n": P and the next n points are smoothed. More than the run holds: the run takes
    // 7 points and the points after them are written as they come.
    void StartRun(double n) {
        // Cut to 7 while still a double, since a huge n would not fit the int. Below 1, as with
        // "EB 0", no run starts.
        const double count = std::min<double>(std::trunc(n), kRunLimit);
        if (!(count >= 1)) return;
        runLeft_ = static_cast<int>(count);
        run_.assign(1, P_);
        if (!stream_) stream_ = std::make_unique<TPointStreamState>();
    }

    void Arc(double r, double start, double sweep) {
        int16_t count = 0;
        ArcToPoints(arcPoints_.data(), count, P_.X, P_.Y, 0, static_cast<float>(r), static_cast<float>(r),
                    static_cast<float>(start), static_cast<float>(sweep));
        for (int16_t i = 0; i < count; ++i) Write(arcPoints_[static_cast<size_t>(i)]);
        if (count > 0) P_ = arcPoints_[static_cast<size_t>(count - 1)];
    }

    void CentreArc(double cx, double cy, double ex, double ey, bool counterClockwise) {
        // The radius comes from the end point; when it is under 0.001 nothing is written and P_
        // stays.
        const double r = std::hypot(ex - cx, ey - cy);
        if (r < 0.001) return;
        float a0 = 0, a1 = 0;
        AngleOnCircle(a0, P_.X, P_.Y, static_cast<float>(cx), static_cast<float>(cy), static_cast<float>(r));
        AngleOnCircle(a1, static_cast<float>(ex), static_cast<float>(ey), static_cast<float>(cx),
                      static_cast<float>(cy), static_cast<float>(r));
        // From 90 to 0 degrees the positive way gives 270, the other way -450 and then -90. Equal
        // angles give a full turn, not an empty arc.
        double w = static_cast<double>(a1) - a0 + (counterClockwise ? kTwoPi : -kTwoPi);
        while (w > kTwoPi) w -= kTwoPi;
        while (w < -kTwoPi) w += kTwoPi;
        Arc(r, a0, w);
    }

    // A record in file units: a tool header first when one is due, then the record in
    // drawing units. A record beyond the import limit is left out.
    void Write(const TVectorRecord& r) {
        // The offset is added before scaling: x 10 with offset 5 and SCALE 500 gives 30. z takes
        // its offset only.
        const double x = (r.X + ox_) * sx_, y = (r.Y + oy_) * sy_, z = static_cast<double>(r.Z) + oz_;
        // This return comes before the header is built, so a record left out leaves the header due
        // for the next one that fits.
        if (!WithinImportLimit(x) || !WithinImportLimit(y) || !WithinImportLimit(z)) return;
        if (toolPending_) {
            if (endPending_) Put(end_);
            TToolHeader header{};
            BuildToolHeader(tool_.WSt, tool_, header, kFunctionCode);
            for (int i = 0; i < kToolHeaderRecords; ++i) Put(header.Records[i]);
            // The record behind the header proper ends the path, so it is held back until the
            // path's points are out.
            end_ = header.Records[kToolHeaderRecords];
            endPending_ = true;
            toolPending_ = false;
        }
        const TVectorRecord out{r.Op, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
        Put(out);
        DrawVectorRecord(out);
    }

    void Put(const TVectorRecord& r) {
        // The copy in Flush relies on waiting_ holding one block at most, which the test below
        // ensures.
        waiting_.push_back(r);
        if (waiting_.size() >= kBlockRecords) Flush();
    }

    void Flush() {
        if (waiting_.empty()) return;
        std::memcpy(static_cast<void*>(RecordBuffer), waiting_.data(), waiting_.size() * sizeof(TVectorRecord));
        uint16_t written = 0;
        WriteChannel(channel_, static_cast<uint16_t>(waiting_.size()), written);
        waiting_.clear();
    }

    uint8_t channel_;
    double sx_ = 1, sy_ = 1, ox_ = 0, oy_ = 0, oz_ = 0;
    TVectorRecord P_{op::Empty, 0, 0, 0};
    TToolRecord tool_{};
    // Starts as true so that the first record gets a header even when the file names no tool.
    bool toolPending_ = true;
    bool endPending_ = false;
    TVectorRecord end_{};
    // Points the run still waits for; -1 means no run.
    int runLeft_ = -1;
    std::vector<TVectorRecord> run_;
    std::unique_ptr<TPointStreamState> stream_;
    std::vector<TVectorRecord> arcPoints_ = std::vector<TVectorRecord>(kArcPointCapacity);
    std::vector<TVectorRecord> waiting_;
};

}  // namespace

bool ReadNillRitzLog(const std::string& logFile, const std::string& target) {
    TFileVar file;
    AssignFileChecked(file, logFile);
    if (!ResetTextChecked(file)) return false;
    StartProgress(static_cast<int32_t>(std::min<int64_t>(FileSizeOf(file), INT32_MAX)));
    // Has to outlive the last Flush, which copies into the shared record buffer.
    RecordBufferHold hold;
    if (!FileExistsPlain(target)) CreateEmptyFile(target);
    uint8_t channel = 0;
    OpenChannel(target, kChannelRead, channel, 2);
    // True although nothing was read: the result speaks for the LOG file only, and the caller sees
    // that the target has not grown.
    if (channel == 0) {
        CloseFile(file);
        return true;
    }
    SeekChannelEnd(channel);
    LogReader reader(channel);
    int64_t done = 0;
    size_t lines = 0;
    auto next = [&](std::string& line) {
        if (TextEof(file)) return false;
        // Escape is looked at every 256 lines. It ends the reading like the end of the file does:
        // what was read so far is kept and finished.
        if (++lines % 256 == 0 && EscapePressed()) return false;
        line = TextReadLine(file, kLineLength);
        done += static_cast<int64_t>(line.size()) + 2;
        UpdateProgress(static_cast<int32_t>(std::min<int64_t>(done, INT32_MAX)));
        return true;
    };
    std::string line;
    bool body = false;
    while (next(line)) {
        if (reader.Header(line)) {
            body = true;
            break;
        }
    }
    if (body)
        while (next(line)) reader.Body(line);
    reader.Finish();
    CloseChannel(channel);
    CloseFile(file);
    return true;
}

void ImportNillRitzLog() {
    const std::string name = SelectFileInStoredFolder(kImportExportFolderSection, ".LOG", 0, 0);
    if (name.empty()) return;
    const std::string target = CurrentLayerFileName();
    // The size before reading is the measure of success: the import counts as having added
    // something only when the file is longer afterwards.
    const int64_t before = std::max<int64_t>(FileBytesOnDisk(target), 0);
    if (!ReadNillRitzLog(name, target)) {
        RefuseImportFile(name, kMsgCannotOpenFile);
        return;
    }
    UpdateLayerRecordCounts();
    ZoomToExtents("", 2);
    const int16_t reason = FileBytesOnDisk(name) == 0 ? kMsgFileIsEmpty
                           : EndsInsideLine(name)     ? kMsgFileEndsEarly
                                                      : 0;
    TellImportEnd(name, FileBytesOnDisk(target) > before, reason);
}

}  // namespace zevo
