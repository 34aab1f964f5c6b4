/*
 * Converts between vector files and a macro text format. The export takes blocks of records from
 * the shared RecordBuffer, tracks the current position and pen, and writes to a temporary that
 * takes the target's place once the text is complete. The import pulls lines from a block reader,
 * picks a branch by the first two letters, and passes contour starts and points to a sink that
 * draws and stores them. Circles and arcs become chains of short segments on the way in. Both
 * directions hold the record buffer for their whole run.
 */
#include "formats/GenericCaddMcr.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <optional>

#include "core/CheckedFiles.h"
#include "core/DamagedFiles.h"
#include "core/FolderSections.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/SaveErrors.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "formats/CrLfTextWriter.h"
#include "formats/DrawnImport.h"
#include "formats/ImportLimits.h"
#include "formats/ListingNumbers.h"
#include "formats/SaveTemporary.h"
#include "formats/TextNumbers.h"
#include "ui/FileDlg.h"
#include "ui/ProgressBar.h"
#include "ui/Questions.h"
#include "ui/VectorDrawing.h"
#include "ui/ZoomCommands.h"

namespace zevo {

namespace {

constexpr int32_t kBufferSize = 5000;
constexpr int kDrawRasterOp = 13;
constexpr uint16_t kSegmentColour = 13;
constexpr size_t kMaxLineLength = 255;
constexpr size_t kMaxNumberRun = 39;
constexpr double kTwoPi = 2 * std::numbers::pi;

// The header sets colour 0 and the export's pen variable starts at 0 to match. If one changes the
// other must follow, or the first pen change could be left out.
const char* const kHeader[] = {"UN,M;", "OD,--,RB,--,MO,OR,--,TS,J,L,!;", "YC,  0;", "LC, 15;", "LT,  0;", "LW,  0;"};
const char* const kTrailer[] = {"PU;", "RB,++;", "OD,++;", "OR,--;", "TS,J,L,!;", "UN,M;"};

// The target behind a 5000-byte buffer; a short write marks the export as failed.
using McrWriter = CrLfTextWriter<kBufferSize>;

}  // namespace

// ---- Export ---------------------------------------------------------------------------------

bool WriteGenericCaddMcr(const std::string& source, const std::string& target) {
    RecordBufferHold hold;
    TFileVar file;
    std::string temporary;
    const uint8_t channel = OpenRecordExport(source, target, file, temporary);
    if (channel == 0) return false;
    auto writer = std::make_unique<McrWriter>(file);
    for (const char* line : kHeader) writer->Line(line);
    SetDrawMode(kDrawRasterOp, kSegmentColour);
    StartProgress(GetRecordCount(source));
    // With this start, a point that comes before any contour start is written as a segment from
    // (0, 0).
    float x = 0, y = 0;
    int pen = 0;
    bool cancelled = false;
    int32_t done = 0;
    uint16_t read = 0;
    do {
        ReadChannel(channel, kBlockRecords, read);
        for (uint16_t i = 0; i < read; ++i) {
            const TVectorRecord r = RecordBuffer[i];
            switch (r.Op) {
                case op::Point:
                case op::Point3D:
                    // LI carries both ends, so the start is written again although it was the end
                    // of the segment before: a contour start and four points give eight lines.
                    writer->Line("LI, " + FormatListingNumber(x) + ", " + FormatListingNumber(y) + ";");
                    writer->Line("    " + FormatListingNumber(r.X) + ", " + FormatListingNumber(r.Y) + ";");
                    MoveToWorld(x, y);
                    LineToWorld(r.X, r.Y);
                    x = r.X;
                    y = r.Y;
                    break;
                // Moves the position without output, so a contour start that no point follows
                // leaves no trace in the file.
                case op::ContourStart:
                    x = r.X;
                    y = r.Y;
                    break;
                case op::PenChange: {
                    // The clamp must come before the conversion, since a float outside the range
                    // of int has no defined result. 2.5 gives 2 (halves go to even), 250 gives
                    // 199, -3 gives 0 and NaN gives 0.
                    const float v = std::isfinite(r.X) ? std::nearbyint(r.X) : 0.0f;
                    const int n = static_cast<int>(std::clamp(v, 0.0f, 199.0f));
                    if (n != pen) writer->Line("YC,  " + std::to_string(n) + ";");
                    pen = n;
                    break;
                }
                default: break;
            }
        }
        done += read;
        StepProgressBar(done);
        // A short block is the last one. Escape is asked about only while more may follow; after
        // the final block the export is completed instead.
        if (read == kBlockRecords && EscapePressed()) cancelled = true;
    } while (read == kBlockRecords && !cancelled && !writer->Failed());
    CloseChannel(channel);
    if (!cancelled && !writer->Failed())
        for (const char* line : kTrailer) writer->Line(line);
    // The last lines may still be in the buffer, so a full disk can first show up here. That is
    // why Failed() is asked again after this call.
    writer->Flush();
    CloseFileChecked(file);
    if (cancelled || writer->Failed()) {
        // The user's file stays as it was.
        DeleteFileIfExists(temporary);
        if (writer->Failed()) ShowWriteErrorOf(target);
        return false;
    }
    return ReplaceUserFileWith(temporary, target);
}

void ExportGenericCaddMcr(const std::string& sourceFile) {
    // A source of no records or one ends here, before the dialog opens.
    if (GetRecordCount(sourceFile) < 2) return;
    const std::string target = SelectFileInStoredFolder(kExportFolderSection, ".MCR", 0, 1);
    if (target.empty()) return;
    WriteGenericCaddMcr(sourceFile, target);
}

// ---- Import ---------------------------------------------------------------------------------

namespace {

// The lines of the macro file, read in blocks of 5000 bytes: a line ends at CR or LF (a
// CR or LF right after the end belongs to it) and holds at most 255 characters (the rest
// of a longer one is a line of its own).
class McrLines {
public:
    explicit McrLines(TFileVar& file) : file_(file) {}

    // Collects characters up to a line end; false once the file has nothing more. For "AB", CR,
    // LF, "CD" the first call returns "AB" at the CR, and the second drops the LF and goes on to
    // "CD".
    bool Next(std::string& line) {
        line.clear();
        bool any = false;
        for (;;) {
            if (pos_ == size_ && !Fill()) {
                endsInLine_ = any;
                return any;
            }
            const char c = block_[pos_];
            // The flag outlives both the call and the block, so a CR that ends one block still
            // takes the LF that opens the next. It is spent on one byte, so an empty line in CR LF
            // form is still returned as a line.
            if (skipEnd_) {
                skipEnd_ = false;
                if (c == '\r' || c == '\n') {
                    ++pos_;
                    continue;
                }
            }
            ++pos_;
            if (c == '\r' || c == '\n') {
                skipEnd_ = true;
                return true;
            }
            any = true;
            line += c;
            // skipEnd_ stays false here, so a line end right behind 255 characters comes back as
            // an empty line on the next call.
            if (line.size() == kMaxLineLength) return true;
        }
    }

    int64_t Position() const { return position_; }
    // The file ended inside its last line (no line end after it).
    bool EndsInLine() const { return endsInLine_; }

private:
    // Overwrites the block, so it may run only when pos_ has reached size_. False means no bytes
    // came, which Next takes as the end of the file.
    bool Fill() {
        int32_t got = 0;
        BlockReadLong(file_, block_, kBufferSize, got);
        position_ += got;
        StepProgressBar(static_cast<int32_t>(std::min<int64_t>(position_, INT32_MAX)));
        pos_ = 0;
        size_ = std::max(got, 0);
        return size_ > 0;
    }

    TFileVar& file_;
    char block_[kBufferSize] = {};
    int32_t pos_ = 0;
    int32_t size_ = 0;
    int64_t position_ = 0;
    bool skipEnd_ = false;
    bool endsInLine_ = false;
};

struct McrPoint {
    double x = 0, y = 0;
};

// The records of the import behind the shared record buffer, drawn and written in blocks.
class McrSink : public DrawnRecordSink {
public:
    using DrawnRecordSink::DrawnRecordSink;
    using DrawnRecordSink::Add;

    // Narrows to float at the last moment, so the arc geometry is worked out in double. The
    // using-declaration for Add above is needed by the inner call: this overload would otherwise
    // hide the one that takes a record.
    void Add(uint8_t opCode, double x, double y) {
        Add(TVectorRecord{opCode, static_cast<float>(x), static_cast<float>(y), 0.0f});
    }
};

// The points of an arc after its start: steps of 1 / ArcPrecision radians when the sweep
// holds more than two of them, else one point halfway; then the end point.
void ArcPoints(McrSink& sink, const McrPoint& centre, double radius, double start, double sweep) {
    // A setting of 0 or below counts as 1, which keeps the step from dividing by zero.
    const double precision = std::max<int16_t>(ArcPrecision, 1);
    const double steps = sweep * precision;
    auto point = [&](double a) {
        sink.Add(op::Point, centre.x + radius * std::cos(a), centre.y + radius * std::sin(a));
    };
    // With precision 20 and a sweep of pi / 2 there are 31.4 steps: n is 30, the points lie 0.05
    // apart up to 1.5 radians, and the end point follows at 1.571. Leaving out one step keeps the
    // last gap between half a step and one and a half.
    if (std::fabs(steps) > 2) {
        const double step = (sweep < 0 ? -1.0 : 1.0) / precision;
        const int64_t n = static_cast<int64_t>(std::nearbyint(std::fabs(steps))) - 1;
        for (int64_t i = 1; i <= n; ++i) point(start + static_cast<double>(i) * step);
    } else {
        point(start + sweep / 2);
    }
    // Taken from the sweep itself and not from the steps, so the rounding of n does not move the
    // end.
    point(start + sweep);
}

// The angle of a point on the circle: 0 to 2 pi, counter-clockwise from the positive X axis.
double AngleOnCircle(const McrPoint& p, const McrPoint& centre, double radius) {
    // acos covers the upper half circle; below the centre the angle is mirrored, so (0, -1) about
    // the origin gives 3 pi / 2. The clamp stops a quotient just above 1 from giving NaN. The
    // radius must be above 0, which the caller checks.
    const double a = std::acos(std::clamp((p.x - centre.x) / radius, -1.0, 1.0));
    return p.y < centre.y ? kTwoPi - a : a;
}

bool SamePoint(const McrPoint& a, const std::optional<McrPoint>& b) { return b && a.x == b->x && a.y == b->y; }

}  // namespace

int32_t ReadGenericCaddMcr(const std::string& name, const std::string& targetFile) {
    RecordBufferHold hold;
    TFileVar file;
    const uint8_t channel = OpenDrawnImport(name, targetFile, file);
    if (channel == 0) return 0;
    // The progress bar counts bytes here, matching the position that McrLines reports after each
    // block.
    StartProgress(FileSizeChecked(file));
    SetDrawMode(kDrawRasterOp, CurrentLayerPen());
    auto lines = std::make_unique<McrLines>(file);
    McrSink sink(channel);
    // Empty until a first end point is known, so that a first segment starts a contour.
    std::optional<McrPoint> last;
    std::string line;
    // A point from the line from pos on; false when a value is missing or no number.
    auto readPoint = [&](size_t pos, McrPoint& p) {
        // X and Y share pos, so X has to be read first; the limits are tested once both hold a
        // number.
        return ReadNumberRun(line, pos, p.x, false, kMaxNumberRun) &&
               ReadNumberRun(line, pos, p.y, false, kMaxNumberRun) && WithinImportLimit(p.x) && WithinImportLimit(p.y);
    };
    // A point of a following line.
    auto nextPoint = [&](McrPoint& p) { return lines->Next(line) && readPoint(0, p); };

    const bool empty = FileSizeChecked(file) == 0;
    bool going = true;
    bool stopped = false;
    while (going && lines->Next(line)) {
        stopped = true;  // until the line was read whole
        // substr accepts an empty or one-letter line and returns what there is, which matches no
        // code. A match therefore proves two characters, so reading from position 2 is within the
        // line.
        std::string code = line.substr(0, 2);
        for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        McrPoint p1, p2, p3;
        if (code == "LI") {
            if (!readPoint(2, p1) || !nextPoint(p2)) break;
            // Segments that join exactly become one contour: (0, 0) to (10, 0), then (10, 0) to
            // (10, 5), gives one contour start and two points.
            if (!SamePoint(p1, last)) sink.Add(op::ContourStart, p1.x, p1.y);
            sink.Add(op::Point, p2.x, p2.y);
            last = p2;
        } else if (code == "PO") {
            if (!readPoint(2, p1)) break;
            // A contour start with a point on the same spot stands for a single point; the HP-GL
            // export recognises this pair and gives it a stroke.
            sink.Add(op::ContourStart, p1.x, p1.y);
            sink.Add(op::Point, p1.x, p1.y);
            last = p1;
        } else if (code == "C2") {
            if (!readPoint(2, p1) || !nextPoint(p2)) break;
            // The two points are the ends of a diameter: (0, 0) and (10, 0) give centre (5, 0),
            // radius 5 and a start at (10, 0).
            const McrPoint centre{(p1.x + p2.x) / 2, (p1.y + p2.y) / 2};
            const double radius = std::hypot(p2.x - p1.x, p2.y - p1.y) / 2;
            sink.Add(op::ContourStart, centre.x + radius, centre.y);
            ArcPoints(sink, centre, radius, 0, kTwoPi);
        } else if (code == "A3") {
            if (!readPoint(2, p1) || !nextPoint(p2) || !nextPoint(p3)) break;
            // The bisectors below need P1 off the heights of P2 and P3. A height the step
            // cannot change (a huge value) gives no arc instead of a loop without end.
            for (int tries = 0; tries < 3 && (p2.y == p1.y || p3.y == p1.y); ++tries) p1.y += 0.001;
            if (p2.y == p1.y || p3.y == p1.y) continue;
            const double ax = p2.x - p1.x, ay = p2.y - p1.y, bx = p3.x - p1.x, by = p3.y - p1.y;
            // The sign tells the way round: above 0 the path from P1 over P2 to P3 runs
            // counter-clockwise.
            const double det = ax * by - ay * bx;
            if (det == 0 || !std::isfinite(det)) continue;  // three points on one line
            // The two perpendicular bisectors are ax * X + ay * Y = ka and bx * X + by * Y = kb;
            // the centre solves both. For (0, -5), (5, 0), (0, 5), det is 50, ka and kb are 0, so
            // the centre is (0, 0) and the radius 5.
            const double ka = (ax * (p1.x + p2.x) + ay * (p1.y + p2.y)) / 2;
            const double kb = (bx * (p1.x + p3.x) + by * (p1.y + p3.y)) / 2;
            const McrPoint centre{(ka * by - ay * kb) / det, (ax * kb - ka * bx) / det};
            const double radius = std::hypot(p1.x - centre.x, p1.y - centre.y);
            if (!(radius > 0) || !std::isfinite(radius)) continue;
            const double start = AngleOnCircle(p1, centre, radius);
            const double end = AngleOnCircle(p3, centre, radius);
            // The full turn added gives the sweep the direction of det, and the two lines below
            // bring it back within one turn. In the example above, pi / 2 - 3 pi / 2 + 2 pi gives
            // pi, the right half of the circle.
            double sweep = end - start + (det > 0 ? kTwoPi : -kTwoPi);
            if (sweep > kTwoPi) sweep -= kTwoPi;
            if (sweep < -kTwoPi) sweep += kTwoPi;
            if (!SamePoint(p1, last)) sink.Add(op::ContourStart, p1.x, p1.y);
            ArcPoints(sink, centre, radius, start, sweep);
            // Keeps P3 as read, not the computed end, so a next line that starts with the same
            // numbers still joins.
            last = p3;
        } else if (code == "YC" || code == "LC") {
            size_t pos = 2;
            double value = 0;
            // The value is read just to prove that it is a number. On failure the loop condition
            // ends the import, and the jump past the reset below keeps stopped set.
            going = ReadNumberRun(line, pos, value, false, kMaxNumberRun);
            if (!going) continue;
        }
        // Unknown codes also arrive here, which is how they are passed over without ending the
        // import.
        stopped = false;
    }
    const bool endsInLine = lines->EndsInLine();
    const int32_t count = FinishDrawnImport(sink, channel, file);
    const int16_t reason = empty ? kMsgFileIsEmpty
                           : stopped ? kMsgUnreadableNumber
                           : endsInLine ? kMsgFileEndsEarly
                                        : 0;
    TellImportEnd(name, count > 0, reason);
    return count;
}

void ImportGenericCaddMcr(const std::string& targetFile) {
    const std::string name = SelectFileInStoredFolder(kImportExportFolderSection, ".MCR", 0, 0);
    if (name.empty()) return;
    ReadGenericCaddMcr(name, targetFile);
}

}  // namespace zevo
