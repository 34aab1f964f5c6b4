#include "editing/ContourReversal.h"

#include <cmath>
#include <cstddef>
#include <numbers>
#include <optional>

#include "core/VectorChannels.h"

namespace zevo {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// An op-10 or op-12 record this close to an arc's end is taken for its end record.
constexpr double kEndTolerance = 0.001;

bool IsContourStart(uint8_t o) { return o == op::ContourStart || o == op::ContourStart3D; }

bool IsReferenceRecord(const TVectorRecord& r) { return r.Op == op::ContourStart && r.Z == -3.0f; }

// Records whose direction is not turned here; a contour holding one stays as it is.
bool IsUnturnable(uint8_t o) { return o >= op::SplineEdge && o <= op::SmoothEnd; }

enum class Segment : uint8_t { Line, Arc, Bezier };

// One segment of a contour's path: the places (indexes into the run) of its records, the
// last of them its end point unless the end is implied (an arc without end record).
struct TSegment {
    Segment kind = Segment::Line;
    size_t at[3] = {0, 0, 0};
    uint8_t count = 0;
    bool impliedEnd = false;
    float endX = 0, endY = 0;  // the implied end
};

// The end of an arc that starts at (x, y).
void ArcEnd(const TVectorRecord& arc, double x, double y, double& ex, double& ey) {
    const double r = arc.X, a = arc.Y, s = arc.Z;
    const double cx = x - r * std::cos(a), cy = y - r * std::sin(a);
    ex = cx + r * std::cos(a + s);
    ey = cy + r * std::sin(a + s);
}

// The segments of the contour records[begin, end) after its start; nothing when the
// contour holds a record whose direction cannot be turned.
std::optional<std::vector<TSegment>> ReadSegments(const std::vector<TVectorRecord>& records, size_t begin,
                                                   size_t end) {
    std::vector<TSegment> segments;
    double x = records[begin].X, y = records[begin].Y;  // the current point
    for (size_t i = begin + 1; i < end; ++i) {
        const TVectorRecord& r = records[i];
        if (IsUnturnable(r.Op)) return std::nullopt;
        if (!segments.empty() && segments.back().impliedEnd) {
            // Only records outside the path may follow an arc whose end is implied.
            if (r.Op == op::Point || r.Op == op::Point3D || r.Op == op::RapidMove || r.Op == op::Arc ||
                (r.Op >= op::Bezier1 && r.Op <= op::BezierEnd))
                return std::nullopt;
            continue;
        }
        TSegment s;
        if (r.Op == op::Point || r.Op == op::Point3D || r.Op == op::RapidMove) {
            s.kind = Segment::Line;
            s.at[0] = i;
            s.count = 1;
            x = r.X;
            y = r.Y;
        } else if (r.Op == op::Arc) {
            double ex = 0, ey = 0;
            ArcEnd(r, x, y, ex, ey);
            s.kind = Segment::Arc;
            s.at[0] = i;
            const bool hasEnd = i + 1 < end && (records[i + 1].Op == op::Empty ||
                                                ((records[i + 1].Op == op::Point || records[i + 1].Op == op::Point3D) &&
                                                 std::fabs(records[i + 1].X - ex) <= kEndTolerance &&
                                                 std::fabs(records[i + 1].Y - ey) <= kEndTolerance));
            if (hasEnd) {
                s.at[1] = ++i;
                s.count = 2;
                x = records[i].X;
                y = records[i].Y;
            } else {
                s.count = 1;
                s.impliedEnd = true;
                s.endX = static_cast<float>(ex);
                s.endY = static_cast<float>(ey);
                x = ex;
                y = ey;
            }
        } else if (r.Op == op::Bezier1) {
            if (i + 2 >= end || records[i + 1].Op != op::Bezier2 || records[i + 2].Op != op::BezierEnd)
                return std::nullopt;
            s.kind = Segment::Bezier;
            s.at[0] = i;
            s.at[1] = i + 1;
            s.at[2] = i + 2;
            s.count = 3;
            i += 2;
            x = records[i].X;
            y = records[i].Y;
        } else if (r.Op == op::Bezier2 || r.Op == op::BezierEnd) {
            return std::nullopt;
        } else {
            continue;  // not part of the path: keeps its place
        }
        segments.push_back(s);
    }
    return segments;
}

// Reverses the contour records[begin, end); false when it stays as it is.
bool ReverseContour(std::vector<TVectorRecord>& records, size_t begin, size_t end) {
    const std::optional<std::vector<TSegment>> read = ReadSegments(records, begin, end);
    if (!read) return false;
    const std::vector<TSegment>& segments = *read;
    if (segments.empty()) return true;

    // The points of the chain: point k is where segment k ends (point 0 the start).
    const size_t n = segments.size();
    // The point as a whole record (its fields are packed, so they are read by value).
    auto pointAt = [&](size_t k) -> TVectorRecord {
        if (k == 0) return records[begin];
        const TSegment& s = segments[k - 1];
        if (!s.impliedEnd) return records[s.at[s.count - 1]];
        return TVectorRecord{op::Point, s.endX, s.endY, 0.0f};
    };
    // An implied end lies at the depth of the point before the arc.
    auto pointZ = [&](size_t k) -> float {
        while (k > 0 && segments[k - 1].impliedEnd) --k;
        return pointAt(k).Z;
    };

    std::vector<TVectorRecord> path;
    path.reserve(end - begin);
    const TVectorRecord start = records[begin];
    const TVectorRecord last = pointAt(n);
    path.push_back(TVectorRecord{start.Op, last.X, last.Y, start.Z});
    for (size_t k = n; k >= 1; --k) {
        // Segment k ran from point k - 1 to point k; it now runs back to point k - 1.
        const TSegment& s = segments[k - 1];
        const float z = k - 1 == 0 ? pointZ(n) : pointZ(k - 1);
        const TVectorRecord before = pointAt(k - 1);
        const TVectorRecord target{0, before.X, before.Y, z};
        switch (s.kind) {
            case Segment::Line: {
                TVectorRecord r = target;
                r.Op = records[s.at[0]].Op;
                path.push_back(r);
                break;
            }
            case Segment::Arc: {
                const TVectorRecord arc = records[s.at[0]];
                const double startAngle = std::remainder(static_cast<double>(arc.Y) + arc.Z, kTwoPi);
                path.push_back(TVectorRecord{op::Arc, arc.X, static_cast<float>(startAngle), -arc.Z});
                if (!s.impliedEnd) {
                    TVectorRecord r = target;
                    r.Op = records[s.at[1]].Op;
                    path.push_back(r);
                }
                break;
            }
            case Segment::Bezier: {
                TVectorRecord c1 = records[s.at[1]];
                TVectorRecord c2 = records[s.at[0]];
                c1.Op = op::Bezier1;
                c2.Op = op::Bezier2;
                path.push_back(c1);
                path.push_back(c2);
                TVectorRecord r = target;
                r.Op = op::BezierEnd;
                path.push_back(r);
                break;
            }
        }
    }

    // The path records go back into the places the path held; the others stay.
    size_t next = 0;
    std::vector<bool> onPath(end - begin, false);
    onPath[0] = true;
    for (const TSegment& s : segments)
        for (uint8_t j = 0; j < s.count; ++j) onPath[s.at[j] - begin] = true;
    for (size_t i = begin; i < end; ++i)
        if (onPath[i - begin]) records[i] = path[next++];
    return true;
}

}  // namespace

int32_t ReverseContourRecords(std::vector<TVectorRecord>& records) {
    int32_t kept = 0;
    size_t i = !records.empty() && IsReferenceRecord(records[0]) ? 1 : 0;
    while (i < records.size() && !IsContourStart(records[i].Op)) ++i;
    while (i < records.size()) {
        size_t end = i + 1;
        while (end < records.size() && !IsContourStart(records[end].Op)) ++end;
        if (!ReverseContour(records, i, end)) ++kept;
        i = end;
    }
    return kept;
}

bool ReverseContoursInFile(const std::string& name) {
    const int32_t bytes = GetFileSizeBytes(name);
    if (bytes < static_cast<int32_t>(sizeof(TVectorRecord))) return bytes >= 0;
    std::vector<TVectorRecord> records = LoadVectorRecords(name);
    if (records.empty()) return false;
    ReverseContourRecords(records);
    TVectorArray array{records.data(), static_cast<int32_t>(records.size()), static_cast<int32_t>(records.size())};
    int32_t written = 0;
    SaveVectorArray(name, array, written);
    return written == array.Count;
}

}  // namespace zevo
