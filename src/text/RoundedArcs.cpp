/*
 * Copies a vector file record by record to the end of another, replacing arcs by their rounded
 * form. The loop keeps one record of look-ahead, holds an arc until the following record supplies
 * its end point, and passes its output through AppendBuffer. Since a rounded arc ends slightly
 * elsewhere than the fitted one, its end is computed again from the rounded values and compared
 * with both the stored point and the contour's start.
 */
#include "text/RoundedArcs.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Geometry.h"
#include "core/RecordBlockFiles.h"

namespace zevo {

namespace {

constexpr uint16_t kSourceBlock = 5000;
constexpr uint16_t kTargetBlock = 1000;
// An arc's end and the point after it closer than this are one point.
constexpr double kSamePoint = 0.01;
// A contour ending closer than this to its start is closed with a line.
constexpr double kClosingGap = 0.02;

double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }
double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }
// The 0.001 keeps a value just under a hundredth from losing a whole step: 44.9999 becomes
// trunc(4500.09) / 100 = 45. With -45 the result would be -44.99, which is why RoundedArc cuts the
// sweep's magnitude and then puts the sign back.
double CutHundredths(double degrees) { return std::trunc((degrees + 0.001) * 100.0) / 100.0; }

// Appends records to the end of a file through a block buffer.
class AppendBuffer {
public:
    explicit AppendBuffer(const std::string& target) : buffer_(kTargetBlock) {
        const bool exists = FileExistsPlain(target);
        AssignFileChecked(file_, target);
        if (exists) {
            ResetFileChecked(file_, sizeof(TVectorRecord), 2);
            if (file_.IsOpen()) SeekFile(file_, FileSizeOf(file_));
        } else {
            RewriteFileChecked(file_, sizeof(TVectorRecord));
        }
    }
    // Writes the last, partly filled block; this has to come before the close.
    ~AppendBuffer() {
        Flush();
        if (file_.IsOpen()) CloseFileChecked(file_);
    }
    AppendBuffer(const AppendBuffer&) = delete;
    AppendBuffer& operator=(const AppendBuffer&) = delete;

    bool IsOpen() const { return file_.IsOpen(); }
    void Put(const TVectorRecord& r) {
        // Needs an open file: only then does Flush set used_ back to 0 and keep this index below
        // 1000.
        buffer_[used_++] = r;
        if (used_ == kTargetBlock) Flush();
    }

private:
    void Flush() {
        if (used_ == 0 || !file_.IsOpen()) return;
        uint16_t written = 0;
        BlockWriteChecked(file_, buffer_.data(), used_, written);
        used_ = 0;
    }

    TFileVar file_;
    std::vector<TVectorRecord> buffer_;
    uint16_t used_ = 0;
};

}  // namespace

TVectorRecord RoundedArc(const TVectorRecord& arc) {
    const double radius = std::nearbyint(static_cast<double>(arc.X) * 100.0) / 100.0;
    const double start = CutHundredths(Degrees(arc.Y));
    const double sweep = Degrees(arc.Z);
    const double cut = std::copysign(CutHundredths(std::fabs(sweep)), sweep);
    return TVectorRecord{arc.Op, static_cast<float>(radius), static_cast<float>(Radians(start)),
                         static_cast<float>(Radians(cut))};
}

void AppendRoundedArcs(const std::string& source, const std::string& target) {
    RecordBlockReader reader(kSourceBlock);
    if (!reader.Open(source)) return;
    AppendBuffer out(target);
    if (!out.IsOpen()) return;

    TVectorRecord record{}, next{}, before{}, held{};
    bool haveNext = reader.Next(next);
    bool holding = false, haveStart = false;
    float startX = 0, startY = 0;
    while (haveNext) {
        const TVectorRecord previous = record;
        record = next;
        haveNext = reader.Next(next);
        if (record.Op == 13) {
            // The arc starts at the record before it; it waits for its end point.
            holding = true;
            held = record;
            before = previous;
            continue;
        }
        if (record.Op == 10 && holding) {
            holding = false;
            const TVectorRecord arc = RoundedArc(held);
            out.Put(arc);
            // The end comes from the rounded arc, so the distance test measures what the rounding
            // moved; a point that lies farther off is written and becomes the contour's present
            // end.
            float endX = 0, endY = 0;
            ArcEndPointFrom(endX, endY, before.X, before.Y, arc.X, arc.Y, arc.Z);
            if (std::hypot(static_cast<double>(record.X) - endX, static_cast<double>(record.Y) - endY) > kSamePoint) {
                out.Put(record);
                endX = record.X;
                endY = record.Y;
            }
            const bool contourEnds = !haveNext || next.Op == 11;
            // A gap of 0.015 gets a closing line, a gap of exactly 0 needs none, and one of 0.03
            // stays open.
            const double gap = std::hypot(static_cast<double>(endX) - startX, static_cast<double>(endY) - startY);
            if (haveStart && contourEnds && gap < kClosingGap && gap > 0)
                out.Put(TVectorRecord{10, startX, startY, record.Z});
            continue;
        }
        holding = false;  // an arc without its end point is not written
        if (record.Op == 11) {
            haveStart = true;
            startX = record.X;
            startY = record.Y;
        }
        out.Put(record);
    }
}

}  // namespace zevo
