#include "toolpath/PathClipping.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/QuietFiles.h"
#include "core/RecordFiles.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "platform/Dc.h"
#include "toolpath/ToolpathServices.h"
#include "ui/ProgressBar.h"
#include "ui/VectorDrawing.h"

namespace zevo {

namespace {

constexpr double kSplitGap = 0.001;
constexpr double kFarLimit = 10000.0;
constexpr double kLevelGap = 0.0001;
constexpr int kMaxLowerings = 10;
constexpr size_t kReadBlock = 5000;
constexpr size_t kWriteBlock = 2000;
constexpr int kCopyMode = platform::R2_COPYPEN;

// The records of a file of the work folder, for the progress bar.
int32_t SourceRecords(const std::string& name) { return GetRecordCount(InWorkFolder(name)); }

// Draws a fragment's records in the colour: a start moves the pen, a line draws to it.
void DrawFragment(const TVectorRecord* r, size_t count, int16_t colour) {
    SetDrawMode(kCopyMode, static_cast<uint16_t>(colour));
    for (size_t i = 0; i < count; ++i) {
        if (r[i].Op == op::ContourStart || i == 0)
            MoveToWorld(r[i].X, r[i].Y);
        else
            LineToWorld(r[i].X, r[i].Y);
    }
}

// The records both filters pass through as they come (ops 5, 6, 7 and 150 ... 157).
bool IsPassedOp(uint8_t o) { return o == 5 || o == 6 || o == 7 || (o >= 150 && o <= 157); }
// The split copies the path headers (op 1 and op 9) too.
bool IsCopiedOp(uint8_t o) { return o == 1 || o == 9 || IsPassedOp(o); }

struct Segment {
    double x1, y1, x2, y2;
};

// The boundary segments, found by bands of Y.
class SegmentIndex {
public:
    SegmentIndex(const TVectorRecord* r, size_t count, bool splitRule) {
        for (size_t i = 1; i < count; ++i) {
            const uint8_t o = r[i].Op;
            if (splitRule ? o == op::ContourStart : (o != op::Point && o != op::Point3D)) continue;
            segments_.push_back({r[i - 1].X, r[i - 1].Y, r[i].X, r[i].Y});
        }
        if (segments_.empty()) return;
        minY_ = maxY_ = segments_[0].y1;
        for (const Segment& s : segments_) {
            minY_ = std::min({minY_, s.y1, s.y2});
            maxY_ = std::max({maxY_, s.y1, s.y2});
        }
        bands_ = std::clamp<size_t>(static_cast<size_t>(std::sqrt(static_cast<double>(segments_.size()))), 1, 4096);
        height_ = (maxY_ - minY_) / static_cast<double>(bands_);
        if (!(height_ > 0.0)) bands_ = 1;
        members_.assign(bands_, {});
        for (size_t k = 0; k < segments_.size(); ++k) {
            const Segment& s = segments_[k];
            const size_t a = Band(std::min(s.y1, s.y2)), b = Band(std::max(s.y1, s.y2));
            for (size_t j = a; j <= b; ++j) members_[j].push_back(static_cast<uint32_t>(k));
        }
        stamp_.assign(segments_.size(), 0);
    }
    // Calls visit for every segment whose band range meets [lo, hi], each once.
    template <class Visit>
    void Near(double lo, double hi, Visit visit) {
        if (segments_.empty() || hi < minY_ || lo > maxY_) return;
        ++round_;
        const size_t a = Band(lo), b = Band(hi);
        for (size_t j = a; j <= b; ++j)
            for (uint32_t k : members_[j]) {
                if (stamp_[k] == round_) continue;
                stamp_[k] = round_;
                visit(segments_[k]);
            }
    }

private:
    size_t Band(double y) const {
        if (bands_ == 1) return 0;
        const double f = std::floor((y - minY_) / height_);
        if (!(f > 0.0)) return 0;
        return std::min(static_cast<size_t>(f), bands_ - 1);
    }
    std::vector<Segment> segments_;
    std::vector<std::vector<uint32_t>> members_;
    std::vector<uint32_t> stamp_;
    uint32_t round_ = 0;
    size_t bands_ = 1;
    double minY_ = 0, maxY_ = 0, height_ = 0;
};

// The crossing parameters of p0-p1 with s, both within 0 ... 1 (ends included); false when
// parallel.
bool Cross(double x0, double y0, double x1, double y1, const Segment& s, double& t) {
    const double dx = x1 - x0, dy = y1 - y0, ex = s.x2 - s.x1, ey = s.y2 - s.y1;
    const double det = dx * ey - dy * ex;
    if (det == 0.0) return false;
    const double fx = s.x1 - x0, fy = s.y1 - y0;
    t = (fx * ey - fy * ex) / det;
    const double u = (fx * dy - fy * dx) / det;
    return t >= 0.0 && t <= 1.0 && u >= 0.0 && u <= 1.0;
}

// The even-odd test of the point against the boundary: a point level with a segment end is
// lowered by 0.0001 and counted again, at most 10 times.
bool InsideByIndex(SegmentIndex& index, const TVectorRecord* boundary, size_t count, double x, double y) {
    for (int lowering = 0; lowering <= kMaxLowerings; ++lowering) {
        bool level = count > 0 && std::fabs(y - boundary[0].Y) < kLevelGap;
        int crossings = 0;
        index.Near(y - kLevelGap, y + kLevelGap, [&](const Segment& s) {
            if (std::fabs(y - s.y2) < kLevelGap) level = true;
            if (level || s.y1 == s.y2) return;
            if ((y < s.y1) == (y < s.y2)) return;
            const double t = (y - s.y1) / (s.y2 - s.y1);
            if (s.x1 + t * (s.x2 - s.x1) < x) ++crossings;
        });
        if (!level || lowering == kMaxLowerings) return (crossings & 1) != 0;
        y -= kLevelGap;
    }
    return false;
}

}  // namespace

bool SplitPathsAtContour(const TVectorRecord* boundary, size_t count, const std::string& source,
                         const std::string& target, bool showProgress) {
    SegmentIndex index(boundary, count, true);
    RecordWriter out(sizeof(TVectorRecord), kWriteBlock);
    if (!out.Create(InWorkFolder(target))) return true;
    RecordReader in(sizeof(TVectorRecord), kReadBlock);
    bool cancelled = false;
    if (in.Open(InWorkFolder(source))) {
        if (showProgress) StartProgress(SourceRecords(source));
        TVectorRecord r{};
        double px = 0, py = 0, pz = 0;
        std::vector<double> ts;
        int32_t n = 0;
        while (in.Next(&r)) {
            ++n;
            if (showProgress) {
                StepProgressBar(n);
                if ((n % 8) == 0 && ReliefEscPressed()) {
                    cancelled = true;
                    break;
                }
            }
            if (r.Op == op::ContourStart) {
                out.Put(&r);
                px = r.X, py = r.Y, pz = r.Z;
                continue;
            }
            if (IsCopiedOp(r.Op)) {
                out.Put(&r);
                continue;
            }
            if (r.Op != op::Point && r.Op != op::Point3D) continue;
            const double x1 = r.X, y1 = r.Y, z1 = r.Z;
            const double length = std::hypot(x1 - px, y1 - py);
            ts.clear();
            index.Near(std::min(py, y1), std::max(py, y1), [&](const Segment& s) {
                double t = 0;
                if (Cross(px, py, x1, y1, s, t)) ts.push_back(t);
            });
            std::sort(ts.begin(), ts.end());
            // Crossings in order of their distance from the line's start; each one farther
            // than 0.001 from the current start cuts the line there.
            double sx = px, sy = py, sz = pz, least = 0.0;
            for (double t : ts) {
                const double cx = px + t * (x1 - px), cy = py + t * (y1 - py);
                const double d = std::hypot(cx - sx, cy - sy);
                if (d <= least || d >= kFarLimit) continue;
                double cz = 0.0;
                if (r.Op == op::Point3D) cz = length > 0.0 ? pz + (z1 - pz) * (t * length) / length : pz;
                if (d > kSplitGap) {
                    const TVectorRecord cut{r.Op, static_cast<float>(cx), static_cast<float>(cy),
                                            static_cast<float>(cz)};
                    out.Put(&cut);
                    sx = cx, sy = cy, sz = cz;
                }
                const TVectorRecord start{op::ContourStart, static_cast<float>(sx), static_cast<float>(sy), 0.0f};
                out.Put(&start);
                if (r.Op == op::Point3D) {
                    const TVectorRecord again{r.Op, static_cast<float>(sx), static_cast<float>(sy),
                                              static_cast<float>(sz)};
                    out.Put(&again);
                }
                least = kSplitGap;
            }
            out.Put(&r);
            px = x1, py = y1, pz = z1;
        }
    }
    out.Close();
    return !cancelled;
}

void AppendPathsInsideContour(const std::string& source, const std::string& target, const TVectorRecord* boundary,
                              size_t count, int16_t insidePen, int16_t outsidePen) {
    SegmentIndex index(boundary, count, false);
    RecordReader in(sizeof(TVectorRecord), kReadBlock);
    if (!in.Open(InWorkFolder(source))) return;
    StartProgress(SourceRecords(source));
    const bool drawing = insidePen >= 0;
    // The kept records are gathered in memory so that an op-1 header can get its count
    // before it is written.
    std::vector<TVectorRecord> kept;
    size_t headerAt = SIZE_MAX;
    // A fragment's records wait here until its first segment of some length decides it;
    // the zero-length record a 3D split repeats at the crossing decides nothing.
    std::vector<TVectorRecord> fragment;
    bool open = false, inside = false, decided = false, shown = false;
    auto decide = [&](double x, double y) {
        inside = InsideByIndex(index, boundary, count, x, y);
        decided = true;
        if (inside) kept.insert(kept.end(), fragment.begin(), fragment.end());
        // The rest of the fragment is drawn on from its last record in the same colour.
        // A dropped fragment is drawn only in a real pen (callers pass -1 for none).
        shown = drawing && (inside || outsidePen >= 0);
        if (shown) DrawFragment(fragment.data(), fragment.size(), inside ? insidePen : outsidePen);
        fragment.clear();
    };
    auto settle = [&]() {
        if (open && !decided && fragment.size() > 1) decide(fragment[0].X, fragment[0].Y);
        fragment.clear();
        open = false;
    };
    TVectorRecord r{};
    int32_t n = 0;
    while (in.Next(&r)) {
        StepProgressBar(++n);
        const uint8_t o = r.Op;
        if (IsPassedOp(o)) {
            kept.push_back(r);
        } else if (o == 1) {
            settle();
            headerAt = kept.size();
            kept.push_back(r);
        } else if (o == op::PathEnd) {
            settle();
            kept.push_back(r);
            if (headerAt != SIZE_MAX) {
                kept[headerAt].Z = IntToFloatBits(static_cast<int32_t>(kept.size() - headerAt));
                headerAt = SIZE_MAX;
            }
        } else if (o == op::ContourStart) {
            settle();
            fragment.push_back(r);
            open = true;
            decided = false;
        } else if (o == op::Point || o == op::Point3D) {
            if (!open) {
                // Points before any start: a fragment of their own.
                open = true;
                decided = false;
            }
            if (decided) {
                if (inside) kept.push_back(r);
                if (shown) LineToWorld(r.X, r.Y);
                continue;
            }
            fragment.push_back(r);
            const TVectorRecord& s0 = fragment[0];
            if (r.X != s0.X || r.Y != s0.Y)
                decide((static_cast<double>(s0.X) + r.X) / 2, (static_cast<double>(s0.Y) + r.Y) / 2);
        }
    }
    settle();
    RecordWriter out(sizeof(TVectorRecord), kWriteBlock);
    if (!out.OpenAppend(InWorkFolder(target))) return;
    if (!kept.empty()) out.PutMany(kept.data(), kept.size());
    out.Close();
}

void FilterPointsByRegion(const TVectorRecord* points, int32_t count, TVectorRecord* out, int32_t regionCount,
                          const TVectorRecord* region, int32_t& kept) {
    kept = 0;
    if (count <= 0 || regionCount <= 0) return;
    SegmentIndex index(region, static_cast<size_t>(regionCount), false);
    for (int32_t i = 0; i < count; ++i)
        if (InsideByIndex(index, region, static_cast<size_t>(regionCount), points[i].X, points[i].Y)) out[kept++] = points[i];
}

}  // namespace zevo
