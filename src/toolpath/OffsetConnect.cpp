// The connection of offset pieces into closed contours (ConnectOffsetPieces).
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ErrorNumbers.h"
#include "core/RecordFiles.h"
#include "core/VectorRecords.h"
#include "toolpath/OffsetLines.h"
#include "toolpath/OffsetResult.h"

namespace zevo {

namespace {

constexpr size_t kMaxStretches = 65535;
constexpr double kClosed = 0.001;

enum State : uint8_t { kFree = 0, kTrial = 1, kWritten = 255 };

struct Stretch {
    size_t first, last;  // record numbers in the source
    uint8_t state = kFree;
    double sx, sy, ex, ey;
};

// The start points of the stretches in a uniform grid, for the nearest-start search.
// Results are those of a scan over the stretches in table order that keeps the first of
// equally near starts: the smallest distance, then the smallest stretch number.
class StartIndex {
public:
    explicit StartIndex(const std::vector<Stretch>& s) : s_(s) {
        if (s.empty()) return;
        minX_ = minY_ = INFINITY;
        double maxX = -INFINITY, maxY = -INFINITY;
        for (const Stretch& t : s) {
            minX_ = std::min(minX_, t.sx);
            minY_ = std::min(minY_, t.sy);
            maxX = std::max(maxX, t.sx);
            maxY = std::max(maxY, t.sy);
        }
        const int side = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(s.size()))));
        cell_ = std::max({(maxX - minX_) / side, (maxY - minY_) / side, 1e-6});
        cols_ = std::clamp(static_cast<int>((maxX - minX_) / cell_) + 1, 1, 4096);
        rows_ = std::clamp(static_cast<int>((maxY - minY_) / cell_) + 1, 1, 4096);
        cells_.resize(static_cast<size_t>(cols_) * rows_);
        for (size_t i = 0; i < s.size(); ++i) cells_[CellOf(s[i].sx, s[i].sy)].push_back(static_cast<uint32_t>(i));
    }

    void Remove(size_t i) {
        auto& c = cells_[CellOf(s_[i].sx, s_[i].sy)];
        const auto it = std::find(c.begin(), c.end(), static_cast<uint32_t>(i));
        if (it != c.end()) {
            *it = c.back();
            c.pop_back();
        }
    }

    // The nearest free start among stretches above `after` that is nearer than limit
    // (or as near, when it has a smaller number than limitIndex); -1 when none.
    long Nearest(double x, double y, size_t after, double& limit, long limitIndex) const {
        if (cells_.empty()) return -1;
        long best = -1;
        const int cx = Col(x), cy = Row(y);
        for (int r = 0;; ++r) {
            const int x0 = cx - r, x1 = cx + r, y0 = cy - r, y1 = cy + r;
            for (int gy = std::max(y0, 0); gy <= std::min(y1, rows_ - 1); ++gy)
                for (int gx = std::max(x0, 0); gx <= std::min(x1, cols_ - 1); ++gx) {
                    if (gx != x0 && gx != x1 && gy != y0 && gy != y1) continue;  // inner rings done
                    for (uint32_t i : cells_[static_cast<size_t>(gy) * cols_ + gx]) {
                        if (i <= after || s_[i].state != kFree) continue;
                        const double d = Length(s_[i].sx - x, s_[i].sy - y);
                        const long bestIndex = best >= 0 ? best : limitIndex;
                        if (d < limit || (d == limit && static_cast<long>(i) < bestIndex)) {
                            limit = d;
                            best = static_cast<long>(i);
                        }
                    }
                }
            // Every start not yet seen lies at least this far away.
            double reach = INFINITY;
            if (x0 > 0) reach = std::min(reach, x - (minX_ + x0 * cell_));
            if (x1 < cols_ - 1) reach = std::min(reach, minX_ + (x1 + 1) * cell_ - x);
            if (y0 > 0) reach = std::min(reach, y - (minY_ + y0 * cell_));
            if (y1 < rows_ - 1) reach = std::min(reach, minY_ + (y1 + 1) * cell_ - y);
            if (reach == INFINITY || reach > limit) return best;
        }
    }

private:
    int Col(double x) const { return std::clamp(static_cast<int>(std::floor((x - minX_) / cell_)), 0, cols_ - 1); }
    int Row(double y) const { return std::clamp(static_cast<int>(std::floor((y - minY_) / cell_)), 0, rows_ - 1); }
    size_t CellOf(double x, double y) const { return static_cast<size_t>(Row(y)) * cols_ + Col(x); }

    const std::vector<Stretch>& s_;
    double minX_ = 0, minY_ = 0, cell_ = 1;
    int cols_ = 0, rows_ = 0;
    std::vector<std::vector<uint32_t>> cells_;
};

}  // namespace

void ConnectOffsetPieces(const std::string& source, const std::string& target, uint8_t /*flag*/, float tolerance) {
    std::vector<TVectorRecord> rec;
    ReadWholeFile(InWorkFolder(source), rec);
    RecordWriter out(sizeof(TVectorRecord), 5000);
    out.Create(InWorkFolder(target));
    if (rec.size() < 4) {
        CalcErrorCode = kErrContourNoData;
        return;
    }

    // Stretches: an op-11 record to the record before the next; single records dropped.
    std::vector<Stretch> st;
    for (size_t i = 0; i < rec.size();) {
        if (rec[i].Op != op::ContourStart) {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < rec.size() && rec[j].Op != op::ContourStart) ++j;
        if (j - i >= 2) {
            if (st.size() >= kMaxStretches) {
                CalcErrorCode = kErrContourTooManyPieces;
                return;
            }
            st.push_back({i, j - 1, kFree, rec[i].X, rec[i].Y, rec[j - 1].X, rec[j - 1].Y});
        }
        i = j;
    }

    auto put = [&](const TVectorRecord& r) {
        TVectorRecord w = r;
        w.Z = 0.0f;
        out.Put(&w);
    };
    auto writeStretch = [&](const Stretch& s, bool withStart) {
        for (size_t k = withStart ? s.first : s.first + 1; k <= s.last; ++k) put(rec[k]);
    };
    // A further stretch of a chain: its start record repeats the chain's end, except
    // across a gap, where it is kept as a point so that the gap is bridged straight and
    // no corner of the stretch is cut.
    auto appendStretch = [&](const Stretch& before, const Stretch& s) {
        if (!(std::fabs(s.sx - before.ex) <= kClosed && std::fabs(s.sy - before.ey) <= kClosed)) {
            TVectorRecord r = rec[s.first];
            r.Op = op::Point;
            put(r);
        }
        writeStretch(s, false);
    };
    StartIndex index(st);
    auto markWritten = [&](size_t i) {
        st[i].state = kWritten;
        index.Remove(i);
    };
    auto writeChain = [&](const std::vector<size_t>& chain) {
        writeStretch(st[chain.front()], true);
        for (size_t k = 1; k < chain.size(); ++k) appendStretch(st[chain[k - 1]], st[chain[k]]);
        const Stretch& a = st[chain.front()];
        const Stretch& z = st[chain.back()];
        if (Length(z.ex - a.sx, z.ey - a.sy) > 0) put({op::Point, rec[a.first].X, rec[a.first].Y, 0.0f});
        for (size_t i : chain) markWritten(i);
    };

    // Stretches that are closed already.
    for (size_t i = 0; i < st.size(); ++i)
        if (std::fabs(st[i].sx - st[i].ex) <= kClosed && std::fabs(st[i].sy - st[i].ey) <= kClosed) {
            writeStretch(st[i], true);
            markWritten(i);
        }

    // Chains whose gaps all stay below the tolerance; tried first, written only when
    // they close. Then every remaining stretch chained to the nearest start.
    std::vector<size_t> chain;
    for (int pass = 1; pass <= 2; ++pass) {
        for (size_t i = 0; i < st.size(); ++i) {
            if (st[i].state != kFree) continue;
            chain.assign(1, i);
            st[i].state = kTrial;
            bool closed = false;
            for (;;) {
                const Stretch& endStretch = st[chain.back()];
                const double own = Length(endStretch.ex - st[i].sx, endStretch.ey - st[i].sy);
                if (own == 0) {
                    closed = true;
                    break;
                }
                // The chain's own start is the first best; in the first pass nothing at
                // the tolerance or beyond can help.
                double limit = pass == 1 ? std::min<double>(own, tolerance) : own;
                const long next = index.Nearest(endStretch.ex, endStretch.ey, i, limit, -1);
                if (next < 0) {
                    closed = pass == 2 || own < tolerance;
                    break;
                }
                chain.push_back(static_cast<size_t>(next));
                st[static_cast<size_t>(next)].state = kTrial;
            }
            for (size_t k : chain) st[k].state = kFree;
            if (closed) writeChain(chain);
        }
    }

    out.Close();
    bool allWritten = true;
    for (const Stretch& s : st) allWritten = allWritten && s.state == kWritten;
    if (out.Count() < 4)
        CalcErrorCode = kErrContourNoData;
    else if (!allWritten)
        CalcErrorCode = kErrContourNoPath;
}

}  // namespace zevo
