/*
 * Cleans a polyline file held in memory, collects the crossings of its segments as cuts, and
 * writes the records out again with a break at each cut. Segments and cuts refer to records by
 * index, so the list must not change between the cleaning and the end of the writing. Each
 * accepted crossing yields two cuts, one per segment; sorted by end record, they are merged with
 * the records in a single forward walk. ReliefStatus is reset at the start and carries any failure
 * to the caller.
 */
#include "toolpath/CrossingSplit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/ErrorNumbers.h"
#include "core/QuietFiles.h"
#include "core/ScreenPixels.h"
#include "platform/Files.h"
#include "toolpath/CrossingGrid.h"
#include "toolpath/PathFiles.h"
#include "ui/Markers.h"
#include "ui/ProgressBar.h"
#include "ui/Questions.h"

namespace zevo {

namespace {

constexpr double kCleanDistance = 0.002;
constexpr double kStartDistance = 0.0002;
constexpr uint16_t kCutMarkerColour = 13;

bool IsPoint(uint8_t o) { return o == op::Point || o == op::Point3D; }

double Dist(double ax, double ay, double bx, double by) { return std::hypot(bx - ax, by - ay); }

// Dist(a, b) < limit, or <= limit with orEqual. The squared distance decides when it lies
// clearly (2 %) off the square of the limit; near the limit, and for distances that are
// not finite, Dist itself does.
bool Within(double ax, double ay, double bx, double by, double limit, bool orEqual) {
    // For a limit of 0.002 the square is 4e-6: below 3.92e-6 the answer is yes, above 4.08e-6 no,
    // and only the narrow band between pays for the exact distance.
    const double dx = bx - ax, dy = by - ay, squared = dx * dx + dy * dy;
    if (squared < 0.98 * limit * limit) return true;
    if (squared > 1.02 * limit * limit) return false;
    const double d = Dist(ax, ay, bx, by);
    return orEqual ? d <= limit : d < limit;
}

// The pieces written through a block of records as they come.
class PieceWriter {
public:
    explicit PieceWriter(const std::string& fileName) {
        // When creation fails, Put still works and Back stays valid, but Flush discards the blocks
        // and Close answers false.
        ok_ = platform::CreateFile(fileName, platform::Access::ReadWrite, file_) == 0;
        block_.reserve(kBlockRecords);
    }
    ~PieceWriter() { Close(); }
    PieceWriter(const PieceWriter&) = delete;
    PieceWriter& operator=(const PieceWriter&) = delete;

    bool Empty() const { return empty_; }
    // The record put last (only when not Empty()).
    const TVectorRecord& Back() const { return last_; }
    void Put(const TVectorRecord& r) {
        // Kept apart from the block, because Flush empties the block and Back must still answer
        // afterwards.
        last_ = r;
        empty_ = false;
        block_.push_back(r);
        if (block_.size() == kBlockRecords) Flush();
    }
    // Writes what is left and closes the file; false when the file could not be created or
    // a write fell short.
    bool Close() {
        Flush();
        if (file_ != platform::kNoHandle) {
            // CloseFile stands first so that the handle is released even after a failed write. A
            // second Close, as from the destructor, finds nothing to do and returns the same
            // answer.
            ok_ = platform::CloseFile(file_) == 0 && ok_;
            file_ = platform::kNoHandle;
        }
        return ok_;
    }

private:
    static constexpr size_t kBlockRecords = 8192;
    void Flush() {
        if (ok_ && !block_.empty()) {
            const size_t bytes = block_.size() * sizeof(TVectorRecord);
            size_t done = 0;
            ok_ = platform::WriteFile(file_, block_.data(), bytes, done) == 0 && done == bytes;
        }
        block_.clear();
    }

    platform::FileHandle file_ = platform::kNoHandle;
    bool ok_ = false, empty_ = true;
    TVectorRecord last_{};
    RecordList block_;
};

// Stage: the records cleaned in place (a record is only ever written at or before its
// own place, and the look ahead reads records not yet written).
void Clean(RecordList& records) {
    size_t kept = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        const TVectorRecord r = records[i];
        if (r.Op == op::ContourStart) {
            // Of a run of starts only the last is kept. The look ahead is sound because kept never
            // exceeds i, so record i + 1 is still the original.
            if (i + 1 < records.size() && records[i + 1].Op == op::ContourStart) continue;
            records[kept++] = r;
        } else if (IsPoint(r.Op)) {
            // Measured from the last kept record, not from the last one read: points 0.0015 apart
            // lose every other one, as the second lies 0.003 away and stays.
            if (kept > 0 && Within(records[kept - 1].X, records[kept - 1].Y, r.X, r.Y, kCleanDistance, false)) continue;
            records[kept++] = r;
        }
    }
    records.resize(kept);
}

struct CutPoint {
    int64_t end;  // the record that ends the cut segment
    double x, y;
};

}  // namespace

void CleanAndSplitAtCrossings(const std::string& sourceFile, const std::string& destinationFile) {
    ReliefStatus = 0;
    RecordList records;
    LoadRecordList(sourceFile, records);
    if (records.size() >= 4) Clean(records);
    std::vector<CutPoint> cuts;
    if (records.size() >= 4) {
        // Stage 1: the segments and their crossings.
        std::vector<TPathSegment> segments;
        segments.reserve(records.size());
        int64_t start = -1;
        for (int64_t i = 0; i < static_cast<int64_t>(records.size()); ++i) {
            if (records[i].Op == op::ContourStart) start = i;
            // A start never ends a segment, so the move between two contours cannot be cut. Points
            // ahead of the first start count record 0 as their start.
            if (i > 0 && IsPoint(records[i].Op)) segments.push_back({static_cast<int32_t>(i - 1), static_cast<int32_t>(i), static_cast<int32_t>(start < 0 ? 0 : start)});
        }
        TCrossingSearch search;
        search.Strict = false;
        bool escaped = false;
        // The assignment notes that Escape ended the search, which tells that case from too many
        // crossings further down.
        search.Stop = [&] { return escaped = EscapePressed(); };
        StartProgress(1);
        search.CellDone = [](int64_t done, int64_t total) {
            // The number of cells is known only once the first one is done, so the bar is started
            // again here with the real total.
            if (done == 1) StartProgress(static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX)));
            StepProgressBar(static_cast<int32_t>(std::min<int64_t>(done, INT32_MAX)));
        };
        int32_t found = 0;
        const bool complete =
            FindSegmentCrossings(records, segments, static_cast<int64_t>(records.size()), search,
                                 [&](const TSegmentCrossing& c) {
                                     const TPathSegment& a = segments[c.I];
                                     const TPathSegment& b = segments[c.J];
                                     const TVectorRecord& sa = records[a.Start];
                                     const TVectorRecord& sb = records[b.Start];
                                     // A closed contour meets itself at its start, and the search
                                     // reports that point; a cut there would only split off an
                                     // empty piece. Returning true passes over it and goes on.
                                     if (Within(sa.X, sa.Y, c.X, c.Y, kStartDistance, true) ||
                                         Within(sb.X, sb.Y, c.X, c.Y, kStartDistance, true))
                                         return true;
                                     // Counts crossings, not cuts, so the list can reach 40,000
                                     // entries before the search is ended.
                                     if (++found > kMaxSplitCrossings) return false;
                                     cuts.push_back({a.B, c.X, c.Y});
                                     cuts.push_back({b.B, c.X, c.Y});
                                     return true;
                                 });
        if (!complete) {
            ReliefStatus = static_cast<int16_t>(escaped ? 1 : kErrTableOverflow);
            // An unfinished search knows only some of the crossings, so its cuts are dropped and
            // the uncut list is written.
            cuts.clear();
        }
    }
    if (cuts.empty()) {
        if (!WriteRecordList(destinationFile, records)) ReliefStatus = static_cast<int16_t>(kErrBlock);
        return;
    }
    // Stage 2: the pieces. The cuts of each segment are taken from its start on.
    std::sort(cuts.begin(), cuts.end(), [](const CutPoint& a, const CutPoint& b) { return a.end < b.end; });
    PieceWriter out(destinationFile);
    std::vector<CutPoint> onSegment;
    size_t next = 0;
    double startX = 0, startY = 0;
    for (int64_t i = 0; i < static_cast<int64_t>(records.size()); ++i) {
        const TVectorRecord& r = records[i];
        if (r.Op == op::ContourStart) {
            out.Put(r);
            startX = r.X;
            startY = r.Y;
            continue;
        }
        // The cuts are sorted by end record and i only rises, so next never has to go back.
        onSegment.clear();
        while (next < cuts.size() && cuts[next].end < i) ++next;
        while (next < cuts.size() && cuts[next].end == i) onSegment.push_back(cuts[next++]);
        if (!onSegment.empty() && i > 0) {
            const TVectorRecord& p = records[i - 1];
            std::stable_sort(onSegment.begin(), onSegment.end(), [&](const CutPoint& a, const CutPoint& b) {
                return Dist(p.X, p.Y, a.x, a.y) < Dist(p.X, p.Y, b.x, b.y);
            });
            for (const CutPoint& c : onSegment) {
                // Several lines through one point give the same cut more than once; after the
                // first, the new piece starts there and the repeats are skipped.
                if (Within(startX, startY, c.x, c.y, kStartDistance, true)) continue;
                out.Put(MakeRecord(op::Point, c.x, c.y, 0.0));
                out.Put(MakeRecord(op::ContourStart, c.x, c.y, 0.0));
                // Read back from the record, so that later distances are taken from the
                // coordinates as stored.
                startX = out.Back().X;
                startY = out.Back().Y;
                SetDrawMode(13, kCutMarkerColour);
                DrawBoxMarker(2, static_cast<float>(c.x), static_cast<float>(c.y));
            }
        }
        // A record that coincides with the last one written, such as a segment end lying on a cut,
        // is left out; the next segment then runs on from the point already there.
        if (!out.Empty() && Within(out.Back().X, out.Back().Y, r.X, r.Y, kStartDistance, true)) continue;
        out.Put(r);
    }
    // Closed here rather than by the destructor, which would lose the result of the last write.
    if (!out.Close()) ReliefStatus = static_cast<int16_t>(kErrBlock);
}

void SplitAtCrossings(const std::string& sourceFile, const std::string& destinationFile, uint8_t& status) {
    CleanAndSplitAtCrossings(sourceFile, destinationFile);
    status = ReliefStatus > 0 ? 3 : 0;
}

}  // namespace zevo
