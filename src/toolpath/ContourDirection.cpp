#include "toolpath/ContourDirection.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ErrorNumbers.h"
#include "core/QuietFiles.h"
#include "core/RecordFiles.h"
#include "core/VectorChannels.h"
#include "toolpath/ToolpathServices.h"

namespace zevo {

namespace {

constexpr int32_t kMaxContourRecords = 100000;
constexpr double kLineStep = 0.00002;  // the test line moves up by this off a vertex
constexpr double kCrossingMargin = 0.0005;

bool IsPointOp(uint8_t o) { return o == op::Point || o == op::Point3D; }

// ---- Edges of the whole file, found by their Y range -------------------------------

struct Edge {
    double ax, ay, bx, by;
};

// Edges registered in horizontal bands of equal height, so that a test line only looks
// at the edges of its band. An edge spanning several bands is in each of them; the
// band count is lowered when that would hold more than eight entries per edge.
class EdgeIndex {
public:
    explicit EdgeIndex(std::vector<Edge> edges) : edges_(std::move(edges)) {
        if (edges_.empty()) return;
        minY_ = INFINITY;
        double maxY = -INFINITY;
        for (const Edge& e : edges_) {
            minY_ = std::min({minY_, e.ay, e.by});
            maxY = std::max({maxY, e.ay, e.by});
        }
        const double height = maxY - minY_;
        size_t bands = std::clamp<size_t>(edges_.size(), 1, 1 << 16);
        if (!(height > 0.0) || !std::isfinite(height)) bands = 1;
        for (;;) {
            counting_ = bands;
            band_ = bands > 1 ? height / static_cast<double>(bands) : INFINITY;
            size_t entries = 0;
            for (const Edge& e : edges_) entries += Last(e) - First(e) + 1;
            if (bands == 1 || entries <= 8 * edges_.size()) break;
            bands /= 2;
        }
        bands_ = bands;
        start_.assign(bands_ + 1, 0);
        for (const Edge& e : edges_)
            for (size_t b = First(e); b <= Last(e); ++b) ++start_[b + 1];
        for (size_t b = 0; b < bands_; ++b) start_[b + 1] += start_[b];
        entries_.resize(start_[bands_]);
        std::vector<size_t> fill(start_.begin(), start_.end() - 1);
        for (size_t i = 0; i < edges_.size(); ++i)
            for (size_t b = First(edges_[i]); b <= Last(edges_[i]); ++b) entries_[fill[b]++] = static_cast<uint32_t>(i);
    }

    // Calls f(edge) for the edges of the band of y: among them every edge whose Y range
    // holds y.
    template <class F>
    void ForEachAt(double y, F f) const {
        if (bands_ == 0) return;
        const size_t b = BandOf(y);
        for (size_t k = start_[b]; k < start_[b + 1]; ++k) f(edges_[entries_[k]]);
    }

private:
    // The band of y, clamped to the bands there are (bands_ is 1 while counting).
    size_t BandOf(double y) const {
        const size_t count = bands_ > 0 ? bands_ : counting_;
        if (count <= 1 || !(band_ < INFINITY)) return 0;
        const double rel = (y - minY_) / band_;
        if (!(rel > 0.0)) return 0;
        return std::min(count - 1, static_cast<size_t>(std::min(rel, 1e15)));
    }
    size_t First(const Edge& e) const { return BandOf(std::min(e.ay, e.by)); }
    size_t Last(const Edge& e) const { return BandOf(std::max(e.ay, e.by)); }

    std::vector<Edge> edges_;
    double minY_ = 0.0;
    double band_ = INFINITY;
    size_t bands_ = 0;
    size_t counting_ = 1;
    std::vector<size_t> start_;
    std::vector<uint32_t> entries_;
};

// The X where the edge crosses the horizontal y strictly between its ends; false when
// it does not (horizontal edges never cross).
bool CrossingX(const Edge& e, double y, double& x) {
    if (e.by == e.ay) return false;
    const double t = (y - e.ay) / (e.by - e.ay);
    if (!(t > 0.0 && t < 1.0)) return false;
    x = e.ax + t * (e.bx - e.ax);
    return true;
}

bool TouchesVertex(const Edge& e, double y) { return e.ay == y || e.by == y; }

// ---- Orientation -------------------------------------------------------------------

struct Contour {
    std::vector<TVectorRecord> records;
    double minY = INFINITY, maxY = -INFINITY;
};

// The sense of the contour at the horizontal y: the edge with the leftmost crossing
// runs downward for a counter-clockwise contour. False when no edge crosses. Crossings
// are taken at any X, also beyond 10 m.
bool SenseAt(const Contour& c, double y, bool& counterClockwise, double& leftmost) {
    leftmost = INFINITY;
    bool found = false;
    for (size_t i = 0; i + 1 < c.records.size(); ++i) {
        const Edge e{c.records[i].X, c.records[i].Y, c.records[i + 1].X, c.records[i + 1].Y};
        double x;
        if (CrossingX(e, y, x) && x < leftmost) {
            leftmost = x;
            counterClockwise = e.ay > e.by;
            found = true;
        }
    }
    return found;
}

bool OwnVertexOn(const Contour& c, double y) {
    for (const TVectorRecord& r : c.records)
        if (static_cast<double>(r.Y) == y) return true;
    return false;
}

// Writes the contour turned as its nesting asks.
void OrientOne(const Contour& c, const EdgeIndex& index, bool mark, bool exclude, bool draw, RecordWriter& out) {
    double y = (c.minY + c.maxY) / 2.0;
    for (size_t guard = 0; OwnVertexOn(c, y) && guard <= c.records.size(); ++guard) y += kLineStep;
    bool counterClockwise = true;
    double leftmost = INFINITY;
    bool outer = true;
    if (SenseAt(c, y, counterClockwise, leftmost)) {
        const double limit = exclude ? leftmost - kCrossingMargin : leftmost + kCrossingMargin;
        int64_t count = 0;
        for (int guard = 0; guard < 1000; ++guard) {
            bool onVertex = false;
            count = 0;
            index.ForEachAt(y, [&](const Edge& e) {
                if (TouchesVertex(e, y)) onVertex = true;
                double x;
                if (CrossingX(e, y, x) && x < limit) ++count;
            });
            if (!onVertex) break;
            y += kLineStep;
        }
        outer = exclude ? count % 2 == 0 : count % 2 == 1;
    }
    const bool reverse = outer != counterClockwise;
    const bool nowCounterClockwise = outer;
    const float senseMark = nowCounterClockwise ? kMarkCounterClockwise : kMarkClockwise;

    std::vector<TVectorRecord> written = c.records;
    if (reverse) ReverseContour(written.data(), static_cast<int32_t>(written.size()), -1);
    if (mark) written.front().Z = senseMark;
    out.PutMany(written.data(), written.size());
    if (draw) {
        ReliefSetDrawMode(13, nowCounterClockwise ? 10 : 9);
        for (const TVectorRecord& r : written) {
            if (r.Op == op::ContourStart)
                ReliefMoveTo(r.X, r.Y);
            else
                ReliefLineTo(r.X, r.Y);
        }
    }
}

// The edges of the file: consecutive point records (ops 10, 11, 12), an edge into an
// op-11 record excluded.
std::vector<Edge> FileEdges(const std::vector<TVectorRecord>& records) {
    std::vector<Edge> edges;
    const TVectorRecord* previous = nullptr;
    for (const TVectorRecord& r : records) {
        if (r.Op != op::ContourStart && !IsPointOp(r.Op)) continue;
        if (previous && r.Op != op::ContourStart) edges.push_back({previous->X, previous->Y, r.X, r.Y});
        previous = &r;
    }
    return edges;
}

void DrawRecords(const TVectorRecord* records, int32_t count, int16_t pen) {
    ReliefSetDrawMode(13, static_cast<uint16_t>(pen));
    for (int32_t i = 0; i < count; ++i) {
        if (records[i].Op == op::ContourStart)
            ReliefMoveTo(records[i].X, records[i].Y);
        else
            ReliefLineTo(records[i].X, records[i].Y);
    }
}

}  // namespace

void OrientContoursByNesting(const std::string& source, const std::string& target, uint8_t markStarts,
                             uint8_t showAndDraw, uint8_t excludeOwnCrossing) {
    if (GetFileSizeBytes(source) <= 25) return;
    ReliefStatus = 0;
    std::vector<TVectorRecord> records;
    if (!ReadWholeFile(source, records) || records.size() <= 2) return;
    RecordWriter out(sizeof(TVectorRecord), 5000);
    if (!out.OpenAppend(target)) return;

    const EdgeIndex index(FileEdges(records));
    const bool mark = markStarts != 0, draw = showAndDraw != 0, exclude = excludeOwnCrossing != 0;
    if (draw) ReliefProgressStart(static_cast<int32_t>(std::min<size_t>(records.size(), INT32_MAX)));

    Contour current;
    TVectorRecord pending{};
    bool hasPending = false;
    bool stop = false;
    auto finish = [&]() {
        if (current.records.size() > 3) {
            OrientOne(current, index, mark, exclude, draw, out);
            if (draw && ReliefEscPressed()) {
                ReliefStatus = kErrCancelled;
                stop = true;
            }
        }
        current = Contour();
    };
    auto append = [&](const TVectorRecord& r) {
        current.records.push_back(r);
        current.minY = std::min<double>(current.minY, r.Y);
        current.maxY = std::max<double>(current.maxY, r.Y);
    };
    for (size_t i = 0; i < records.size() && !stop; ++i) {
        const TVectorRecord& r = records[i];
        if (draw && i % 100 == 0) ReliefProgressStep(static_cast<int32_t>(i));
        if (r.Op == op::ContourStart) {
            finish();
            pending = r;
            hasPending = true;
            continue;
        }
        if (!IsPointOp(r.Op)) continue;
        if (current.records.empty()) {
            if (hasPending) {
                append(pending);
                hasPending = false;
            } else {
                // Points before any start record: the first of them starts the contour.
                TVectorRecord start = r;
                start.Op = op::ContourStart;
                append(start);
                continue;
            }
        }
        append(r);
        if (static_cast<int32_t>(current.records.size()) >= kMaxContourRecords) {
            ReliefStatus = kErrTableOverflow;
            break;
        }
    }
    if (!stop) finish();
    out.Close();
}

void ReverseContour(TVectorRecord* records, int32_t count, int16_t pen) {
    if (count <= 0) return;
    const bool hadStart = records[0].Op == op::ContourStart;
    const float startZ = hadStart ? records[0].Z : 0.0f;
    const float lastZ = records[count - 1].Z;
    std::reverse(records, records + count);
    for (int32_t i = 0; i < count; ++i) records[i].Op = op::Point;
    records[0].Op = op::ContourStart;
    records[0].Z = startZ;
    // The former start is a point now: it takes the depth of the former last point, so
    // that a mark or property reference never becomes a depth.
    if (hadStart && count > 1) records[count - 1].Z = lastZ;
    if (pen >= 0) DrawRecords(records, count, pen);
}

void ReverseAllContours(const std::string& fileName, int16_t pen) {
    ReliefStatus = 0;
    std::vector<TVectorRecord> records;
    if (!ReadWholeFile(fileName, records)) return;
    RecordWriter out(sizeof(TVectorRecord), 5000);
    if (!out.Create(fileName)) return;
    std::vector<TVectorRecord> contour;
    int32_t points = 0;
    bool overflow = false;
    auto flush = [&]() {
        if (!contour.empty()) {
            ReverseContour(contour.data(), static_cast<int32_t>(contour.size()), pen);
            out.PutMany(contour.data(), contour.size());
        }
        contour.clear();
        points = 0;
    };
    for (const TVectorRecord& r : records) {
        if (r.Op == op::ContourStart) {
            flush();
            contour.push_back(r);
        } else if (IsPointOp(r.Op)) {
            if (points >= kMaxContourRecords) {
                contour.back() = r;  // a full buffer keeps overwriting its last point
                overflow = true;
            } else {
                contour.push_back(r);
                ++points;
            }
        }
    }
    flush();
    out.Close();
    if (overflow) ReliefStatus = kErrTableOverflow;
}

void ReverseVectorFile(const std::string& fileName) {
    std::vector<TVectorRecord> records;
    if (!ReadWholeFile(fileName, records)) return;
    std::reverse(records.begin(), records.end());
    for (size_t i = 0; i < records.size(); ++i) records[i].Op = i == 0 ? op::ContourStart : op::Point;
    RecordWriter out(sizeof(TVectorRecord), 2000);
    if (!out.Create(fileName)) return;
    out.PutMany(records.data(), records.size());
    out.Close();
}

}  // namespace zevo
