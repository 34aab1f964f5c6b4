#include "toolpath/ZonedHatching.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ErrorNumbers.h"
#include "core/QuietFiles.h"
#include "core/RecordFiles.h"
#include "core/VectorRecords.h"
#include "toolpath/ToolpathServices.h"

namespace zevo {

namespace {

constexpr const char* kGroupFile = "VekH2R2.H2R";
constexpr const char* kGroupLinesFile = "VekH2R3.H2R";
constexpr const char* kLargeGroupFile = "VekH2R4.H2R";

constexpr size_t kOutlineBufferRecords = 30000;  // a group of this size or more is copied
constexpr int kZonesAcross = 20;
constexpr float kMinZoneSize = 2.0f;
constexpr double kFarAway = 10000.0;  // a group corner at this distance or more is not taken
constexpr float kNoCornerMin = 10000.0f;
constexpr float kNoCornerMax = -9999.0f;
constexpr float kRayNudge = 0.0002f;

// One contour of the zone table: its first and last record and its corners.
struct ZoneContour {
    int32_t first = 0, last = 0;
    uint8_t used = 0;  // 0 free, 255 taken into a group
    float minX = kNoCornerMin, minY = kNoCornerMin, maxX = kNoCornerMax, maxY = kNoCornerMax;
};

bool IsPointOp(uint8_t o) { return o == op::Point || o == op::Point3D; }

// The zone table of the records, and the overall extents of their points. false when the
// table would hold more than kZonedMaxContours contours.
bool BuildZoneContourTable(const std::vector<TVectorRecord2D>& recs, std::vector<ZoneContour>& table,
                           float& minX, float& minY, float& maxX, float& maxY) {
    table.clear();
    minX = minY = kNoCornerMin;
    maxX = maxY = kNoCornerMax;
    ZoneContour current;
    bool started = false;
    const auto count = static_cast<int32_t>(recs.size());
    for (int32_t i = 0; i < count; ++i) {
        const TVectorRecord2D& r = recs[static_cast<size_t>(i)];
        if (IsPointOp(r.Op)) {
            const float x = r.X, y = r.Y;  // copies: the records are packed
            minX = std::min(minX, x);
            minY = std::min(minY, y);
            maxX = std::max(maxX, x);
            maxY = std::max(maxY, y);
            current.minX = std::min(current.minX, x);
            current.minY = std::min(current.minY, y);
            current.maxX = std::max(current.maxX, x);
            current.maxY = std::max(current.maxY, y);
        } else if (r.Op == op::ContourStart) {
            if (started) {
                current.last = i - 1;
                // A contour of its start record alone gives its slot to the next one.
                if (current.last > current.first) {
                    if (static_cast<int32_t>(table.size()) >= kZonedMaxContours) return false;
                    table.push_back(current);
                }
                current = ZoneContour{};
            }
            current.first = i;
            started = true;
        }
    }
    if (started) {
        current.last = count - 1;
        if (static_cast<int32_t>(table.size()) >= kZonedMaxContours) return false;
        table.push_back(current);
    }
    return true;
}

// The ray test of the first point of a free contour against the chosen contour: crossings
// of the horizontal ray to the left of P, counted strictly inside each segment; P is
// raised by 0.0002 and the walk starts again while a record of the contour has P's Y.
bool IsFirstPointInsideContour(const std::vector<TVectorRecord2D>& recs, const ZoneContour& chosen, float px,
                               float py) {
    const auto first = static_cast<size_t>(chosen.first), last = static_cast<size_t>(chosen.last);
    for (int guard = 0; guard < 1000; ++guard) {
        bool onLevel = false;
        int crossings = 0;
        for (size_t k = first; k <= last; ++k) {
            const TVectorRecord2D& r = recs[k];
            if (r.Y == py) {
                onLevel = true;
                break;
            }
            if (k == first || !IsPointOp(r.Op)) continue;
            const TVectorRecord2D& p = recs[k - 1];
            if (p.Y == r.Y) continue;
            const float t = (py - p.Y) / (r.Y - p.Y);
            if (t > 0.0f && t < 1.0f && p.X + t * (r.X - p.X) < px) ++crossings;
        }
        if (!onLevel) return (crossings & 1) != 0;
        py += kRayNudge;
    }
    return false;
}

// True when the straight link from A to B crosses a segment of the group (records 1 to
// n); the segments from record 1 and to record n are not tested, parallel ones never cross.
bool LinkCrossesGroup(float ax, float ay, float bx, float by, const std::vector<TVectorRecord2D>& group) {
    const size_t n = group.size();
    if (n < 4) return false;
    float px = group[1].X, py = group[1].Y;
    const double dx = static_cast<double>(bx) - ax, dy = static_cast<double>(by) - ay;
    for (size_t k = 2; k + 1 < n; ++k) {
        const TVectorRecord2D& r = group[k];
        if (IsPointOp(r.Op)) {
            const double ex = static_cast<double>(r.X) - px, ey = static_cast<double>(r.Y) - py;
            const double det = dx * ey - dy * ex;
            if (det != 0.0) {
                const double wx = static_cast<double>(px) - ax, wy = static_cast<double>(py) - ay;
                const double s = (wx * ey - wy * ex) / det;  // along the link
                const double t = (wx * dy - wy * dx) / det;  // along the segment
                if (s > 0.0 && s < 1.0 && t > 0.0 && t < 1.0) return true;
            }
            px = r.X;
            py = r.Y;
        } else if (r.Op == op::ContourStart) {
            px = r.X;
            py = r.Y;
        }
    }
    return false;
}

// The run over the zones of one call.
class ZonedRun {
public:
    ZonedRun(const std::vector<TVectorRecord2D>& recs, std::vector<ZoneContour>& table, const std::string& dest,
             int16_t pen, THatchParams& params, uint8_t options, uint8_t& error)
        : recs_(recs), table_(table), dest_(dest), pen_(pen), params_(params), options_(options), error_(error) {}

    void Run(float minX, float minY, float maxX, float maxY) {
        if (!out_.OpenAppend(dest_)) return;
        ReliefProgressStart(static_cast<int32_t>(table_.size()));
        const float width = std::max((maxX - minX) / kZonesAcross, kMinZoneSize);
        const float height = std::max((maxY - minY) / kZonesAcross, kMinZoneSize);
        std::vector<float> lefts, rights, tops, bottoms;
        for (float left = minX; left <= maxX; left += width) {
            lefts.push_back(left);
            rights.push_back(left + width);
        }
        for (float top = maxY; top >= minY; top -= height) {
            tops.push_back(top);
            bottoms.push_back(top - height);
        }
        Bucket(rights, bottoms);
        BuildIslandGrid(minX, minY, maxX, maxY);
        for (size_t row = 0; row < tops.size() && error_ == 0; ++row)
            for (size_t col = 0; col < lefts.size() && error_ == 0; ++col)
                HatchZone(row * lefts.size() + col, lefts[col], tops[row], rights[col], bottoms[row]);
        out_.Close();
    }

private:
    // Each contour goes to the first zone in visiting order whose test admits it: the
    // first row whose bottom its top reaches and the first column whose right edge its
    // left does not pass. Contours no zone admits are left out.
    void Bucket(const std::vector<float>& rights, const std::vector<float>& bottoms) {
        buckets_.assign(rights.size() * bottoms.size(), {});
        for (size_t i = 0; i < table_.size(); ++i) {
            const ZoneContour& c = table_[i];
            const auto row = std::find_if(bottoms.begin(), bottoms.end(), [&](float b) { return c.maxY >= b; });
            const auto col = std::find_if(rights.begin(), rights.end(), [&](float r) { return c.minX <= r; });
            if (row == bottoms.end() || col == rights.end()) continue;
            const size_t zone = static_cast<size_t>(row - bottoms.begin()) * rights.size() +
                                static_cast<size_t>(col - rights.begin());
            buckets_[zone].push_back(static_cast<int32_t>(i));
        }
    }

    // The grid of the contours' lower-left corners for the island search.
    void BuildIslandGrid(float minX, float minY, float maxX, float maxY) {
        const auto side = static_cast<int>(std::clamp(std::sqrt(static_cast<double>(table_.size()) / 4.0), 1.0, 512.0));
        gridSide_ = side;
        gridMinX_ = minX;
        gridMinY_ = minY;
        const double spanX = static_cast<double>(maxX) - minX, spanY = static_cast<double>(maxY) - minY;
        cellW_ = spanX > 0 ? spanX / side : 1.0;
        cellH_ = spanY > 0 ? spanY / side : 1.0;
        grid_.assign(static_cast<size_t>(side) * static_cast<size_t>(side), {});
        for (size_t i = 0; i < table_.size(); ++i)
            grid_[CellOf(table_[i].minX, table_[i].minY)].push_back(static_cast<int32_t>(i));
    }

    int Clamp(double v) const {
        if (!(v >= 0)) return 0;
        return static_cast<int>(std::min(v, static_cast<double>(gridSide_ - 1)));
    }
    size_t CellOf(float x, float y) const {
        return static_cast<size_t>(Clamp((y - gridMinY_) / cellH_)) * static_cast<size_t>(gridSide_) +
               static_cast<size_t>(Clamp((x - gridMinX_) / cellW_));
    }

    // Groups while a free contour of the zone is near enough; a contour the zone admits
    // but cannot take stays a candidate of the later zones that admit it.
    void HatchZone(size_t zone, float left, float top, float right, float bottom) {
        std::vector<int32_t>& bucket = buckets_[zone];
        for (;;) {
            int32_t best = -1;
            double bestDistance = kFarAway;
            auto consider = [&](int32_t i) {
                const ZoneContour& c = table_[static_cast<size_t>(i)];
                if (c.used != 0 || !(c.maxY >= bottom) || !(c.minX <= right)) return;
                const double d = std::hypot(static_cast<double>(c.minX) - left, static_cast<double>(c.maxY) - top);
                if (d < bestDistance || (d == bestDistance && best >= 0 && i < best)) {
                    bestDistance = d;
                    best = i;
                }
            };
            for (int32_t i : bucket) consider(i);
            for (int32_t i : leftovers_) consider(i);
            if (best < 0) break;
            HatchGroup(best);
            if (error_ != 0) return;
        }
        for (int32_t i : bucket)
            if (table_[static_cast<size_t>(i)].used == 0) leftovers_.push_back(i);
        bucket.clear();
        std::erase_if(leftovers_, [&](int32_t i) { return table_[static_cast<size_t>(i)].used != 0; });
    }

    void AddContourToGroup(int32_t i) {
        ZoneContour& c = table_[static_cast<size_t>(i)];
        group_.insert(group_.end(), recs_.begin() + c.first, recs_.begin() + c.last + 1);
        c.used = 255;
        ReliefProgressStep(++taken_);
    }

    // Stage 1: the outer contour and its islands. Stage 2: its lines through the engine,
    // appended to the destination. Stage 3: with kZonedOutlines the group's own records
    // after them.
    void HatchGroup(int32_t outer) {
        group_.clear();
        AddContourToGroup(outer);
        const ZoneContour chosen = table_[static_cast<size_t>(outer)];
        // Islands: free contours whose corners lie within the chosen contour's and whose
        // first point lies inside it, in index order.
        islands_.clear();
        const size_t c0 = CellOf(chosen.minX, chosen.minY), c1 = CellOf(chosen.maxX, chosen.maxY);
        const size_t side = static_cast<size_t>(gridSide_);
        for (size_t gy = c0 / side; gy <= c1 / side; ++gy)
            for (size_t gx = c0 % side; gx <= c1 % side; ++gx)
                for (int32_t i : grid_[gy * side + gx]) {
                    const ZoneContour& c = table_[static_cast<size_t>(i)];
                    if (c.used == 0 && c.minX >= chosen.minX && c.minY >= chosen.minY && c.maxX <= chosen.maxX &&
                        c.maxY <= chosen.maxY)
                        islands_.push_back(i);
                }
        std::sort(islands_.begin(), islands_.end());
        for (int32_t i : islands_) {
            const TVectorRecord2D& p = recs_[static_cast<size_t>(table_[static_cast<size_t>(i)].first)];
            if (IsFirstPointInsideContour(recs_, chosen, p.X, p.Y)) AddContourToGroup(i);
        }

        const bool outlines = (options_ & kZonedOutlines) != 0;
        const bool large = group_.size() >= kOutlineBufferRecords;
        if (outlines) {
            if (large)
                WriteLargeGroup();
            else
                LoadGroupOutline();
        }
        // The engine works on the group in memory (it turns its copy of the records); its
        // lines are those a run from file to file would write.
        engineSource_ = group_;
        lines_.clear();
        HatchContourRecords(engineSource_, lines_, pen_, params_, error_);
        if (error_ == 0) out_.PutMany(lines_.data(), lines_.size());
        if (outlines) {
            if (large)
                out_.PutMany(group_.data(), group_.size());  // the unrotated group, as kept in "VekH2R4.H2R"
            else
                AppendGroupOutline();
        }
    }

    // A group too large for the outline buffer is kept in "VekH2R4.H2R".
    void WriteLargeGroup() {
        RecordWriter file(sizeof(TVectorRecord2D), kOutlineBufferRecords);
        if (file.Create(InWorkFolder(kLargeGroupFile))) {
            file.PutMany(group_.data(), group_.size());
            file.Close();
        }
    }

    // The group's records as the outline buffer holds them; with kZonedTurnLines the lines
    // run along the longer side of the extents of its records after the first.
    void LoadGroupOutline() {
        outline_ = group_;
        if ((options_ & kZonedTurnLines) == 0 || outline_.size() < 2) return;
        float x0 = outline_[1].X, x1 = x0, y0 = outline_[1].Y, y1 = y0;
        for (size_t k = 2; k < outline_.size(); ++k) {
            const float x = outline_[k].X, y = outline_[k].Y;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
        params_.Angle = (y1 - y0) > (x1 - x0) ? static_cast<float>(std::numbers::pi / 2.0) : 0.0f;
    }

    // The outline starts with op 10 (no lift) when the lines are linked and the straight
    // link from the last line point to it crosses nothing of the group.
    void AppendGroupOutline() {
        if (outline_.empty()) return;
        outline_[0].Op = op::ContourStart;
        if (error_ == 0 && params_.LinkLines != 0) {
            const auto last = std::find_if(lines_.rbegin(), lines_.rend(),
                                           [](const TVectorRecord2D& r) { return IsPointOp(r.Op); });
            if (last != lines_.rend() &&
                !LinkCrossesGroup(last->X, last->Y, outline_[0].X, outline_[0].Y, outline_))
                outline_[0].Op = op::Point;
        }
        out_.PutMany(outline_.data(), outline_.size());
    }

    const std::vector<TVectorRecord2D>& recs_;
    std::vector<ZoneContour>& table_;
    const std::string& dest_;
    int16_t pen_;
    THatchParams& params_;
    uint8_t options_;
    uint8_t& error_;

    RecordWriter out_{sizeof(TVectorRecord2D), 5000};  // the destination, open for the run
    std::vector<TVectorRecord2D> group_, outline_, lines_, engineSource_;
    std::vector<std::vector<int32_t>> buckets_;
    std::vector<int32_t> leftovers_;
    std::vector<std::vector<int32_t>> grid_;
    std::vector<int32_t> islands_;
    int gridSide_ = 1;
    float gridMinX_ = 0, gridMinY_ = 0;
    double cellW_ = 1, cellH_ = 1;
    int32_t taken_ = 0;
};

}  // namespace

void HatchContourFileZoned(const std::string& source, const std::string& destination, int16_t pen,
                           THatchParams& params, uint8_t options, uint8_t& error) {
    ReliefStatus = 0;
    error = 0;
    const std::string src = InWorkFolder(source), dest = InWorkFolder(destination);
    std::vector<TVectorRecord2D> recs;
    std::vector<ZoneContour> table;
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    if (!ReadWholeFile(src, recs)) return;
    if (recs.size() < 4)
        ReliefStatus = kErrBlock;
    else if (!BuildZoneContourTable(recs, table, minX, minY, maxX, maxY))
        ReliefStatus = kZonedTooManyContours;
    CreateEmptyFileQuiet(dest);

    if (ReliefStatus == kZonedTooManyContours) {
        // The whole source in one run; the unrotated contours after the lines.
        recs.clear();
        table.clear();
        const bool outlines = (options & kZonedOutlines) != 0;
        if (outlines) CopyFileBytes(src, InWorkFolder(kLargeGroupFile), false);
        HatchContourFile(src, dest, pen, params, error);
        if (outlines) CopyFileBytes(InWorkFolder(kLargeGroupFile), dest, true);
        return;
    }
    if (ReliefStatus != 0) return;

    ZonedRun run(recs, table, dest, pen, params, options, error);
    run.Run(minX, minY, maxX, maxY);
    EraseQuiet(InWorkFolder(kGroupFile));
    EraseQuiet(InWorkFolder(kGroupLinesFile));
}

}  // namespace zevo
