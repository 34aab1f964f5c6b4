#include "toolpath/CrossingSplit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/ErrorNumbers.h"
#include "core/QuietFiles.h"
#include "core/ScreenPixels.h"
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

// Stage: the cleaned records.
RecordList Clean(const RecordList& in) {
    RecordList out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        const TVectorRecord& r = in[i];
        if (r.Op == op::ContourStart) {
            if (i + 1 < in.size() && in[i + 1].Op == op::ContourStart) continue;
            out.push_back(r);
        } else if (IsPoint(r.Op)) {
            if (!out.empty() && Dist(out.back().X, out.back().Y, r.X, r.Y) < kCleanDistance) continue;
            out.push_back(r);
        }
    }
    return out;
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
    if (records.size() >= 4) records = Clean(records);
    std::vector<CutPoint> cuts;
    if (records.size() >= 4) {
        // Stage 1: the segments and their crossings.
        std::vector<TPathSegment> segments;
        int64_t start = -1;
        for (int64_t i = 0; i < static_cast<int64_t>(records.size()); ++i) {
            if (records[i].Op == op::ContourStart) start = i;
            if (i > 0 && IsPoint(records[i].Op)) segments.push_back({i - 1, i, start < 0 ? 0 : start});
        }
        TCrossingSearch search;
        search.Strict = false;
        bool escaped = false;
        search.Stop = [&] { return escaped = EscapePressed(); };
        StartProgress(1);
        search.CellDone = [](int64_t done, int64_t total) {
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
                                     if (Dist(sa.X, sa.Y, c.X, c.Y) <= kStartDistance ||
                                         Dist(sb.X, sb.Y, c.X, c.Y) <= kStartDistance)
                                         return true;
                                     if (++found > kMaxSplitCrossings) return false;
                                     cuts.push_back({a.B, c.X, c.Y});
                                     cuts.push_back({b.B, c.X, c.Y});
                                     return true;
                                 });
        if (!complete) {
            ReliefStatus = static_cast<int16_t>(escaped ? 1 : kErrTableOverflow);
            cuts.clear();
        }
    }
    if (cuts.empty()) {
        if (!WriteRecordList(destinationFile, records)) ReliefStatus = static_cast<int16_t>(kErrBlock);
        return;
    }
    // Stage 2: the pieces. The cuts of each segment are taken from its start on.
    std::sort(cuts.begin(), cuts.end(), [](const CutPoint& a, const CutPoint& b) { return a.end < b.end; });
    RecordList out;
    out.reserve(records.size() + cuts.size() * 2);
    std::vector<CutPoint> onSegment;
    size_t next = 0;
    double startX = 0, startY = 0;
    for (int64_t i = 0; i < static_cast<int64_t>(records.size()); ++i) {
        const TVectorRecord& r = records[i];
        if (r.Op == op::ContourStart) {
            out.push_back(r);
            startX = r.X;
            startY = r.Y;
            continue;
        }
        onSegment.clear();
        while (next < cuts.size() && cuts[next].end < i) ++next;
        while (next < cuts.size() && cuts[next].end == i) onSegment.push_back(cuts[next++]);
        if (!onSegment.empty() && i > 0) {
            const TVectorRecord& p = records[i - 1];
            std::stable_sort(onSegment.begin(), onSegment.end(), [&](const CutPoint& a, const CutPoint& b) {
                return Dist(p.X, p.Y, a.x, a.y) < Dist(p.X, p.Y, b.x, b.y);
            });
            for (const CutPoint& c : onSegment) {
                if (Dist(startX, startY, c.x, c.y) <= kStartDistance) continue;
                out.push_back(MakeRecord(op::Point, c.x, c.y, 0.0));
                out.push_back(MakeRecord(op::ContourStart, c.x, c.y, 0.0));
                startX = out.back().X;
                startY = out.back().Y;
                SetDrawMode(13, kCutMarkerColour);
                DrawBoxMarker(2, static_cast<float>(c.x), static_cast<float>(c.y));
            }
        }
        if (!out.empty() && Dist(out.back().X, out.back().Y, r.X, r.Y) <= kStartDistance) continue;
        out.push_back(r);
    }
    if (!WriteRecordList(destinationFile, out)) ReliefStatus = static_cast<int16_t>(kErrBlock);
}

void SplitAtCrossings(const std::string& sourceFile, const std::string& destinationFile, uint8_t& status) {
    CleanAndSplitAtCrossings(sourceFile, destinationFile);
    status = ReliefStatus > 0 ? 3 : 0;
}

}  // namespace zevo
