/*
 * Builds parallel copies of polylines and removes the parts of a copy that lie too near the lines
 * they came from. An offset feeds the input records one by one through a small state machine that
 * remembers the start, the first distinct point and the last two distinct points, and collects its
 * result in a list of its own. That list becomes the output directly or, when corners were checked
 * and some failed, passes through the segment filter with the input as reference. The file and
 * stepwise variants thin their points in place before each offset; the plain array call does not.
 */
#include "toolpath/PolylineOffset.h"

#include <algorithm>
#include <cmath>

#include "core/Messages.h"
#include "core/ScreenPixels.h"
#include "core/VectorRecords.h"
#include "toolpath/PathFiles.h"
#include "ui/Markers.h"
#include "ui/ProgressBar.h"
#include "ui/VectorDrawing.h"

namespace zevo {

namespace {

constexpr uint16_t kOffsetDrawColour = 12;
constexpr uint16_t kMsgCornersNotFormed = 27;

struct Vec {
    double x = 0, y = 0;
};
Vec At(const TVectorRecord& r) { return {r.X, r.Y}; }
// Exact comparison without a tolerance, Z ignored: a polyline whose last point misses its start by
// 0.001 is offset as an open one.
bool SameXY(const TVectorRecord& a, const TVectorRecord& b) { return a.X == b.X && a.Y == b.Y; }
double Dist(const TVectorRecord& a, const TVectorRecord& b) { return std::hypot(double(b.X) - a.X, double(b.Y) - a.Y); }

// The normal that moves the segment p -> q by h to its left (right for negative h).
Vec NormalOf(Vec p, Vec q, double h) {
    const double dx = q.x - p.x, dy = q.y - p.y;
    const double len = std::hypot(dx, dy);
    // Coincident points have no direction; the zero vector avoids a division by zero.
    if (len == 0) return {0, 0};
    // From (0, 0) to (10, 0) with h = 2 this gives (0, 2), which is left of the direction of
    // travel.
    return {h * -dy / len, h * dx / len};
}

// Stage: the pass over the input records, writing the moved segments and their corners.
class OffsetWriter {
public:
    OffsetWriter(uint8_t flags, double distance) : flags_(flags), h_(distance) {}

    void Run(const TVectorArray& input) {
        // Bounded by Count and Capacity alike, so a count larger than the storage does not read
        // past its end; an array without records counts as empty.
        const int32_t n = input.Records ? std::min(input.Count, input.Capacity) : 0;
        out_.reserve(static_cast<size_t>(n) + 16);
        for (int32_t i = 0; i < n; ++i) Take(input.Records[i]);
        // The last polyline has no following start record to end it, so it is finished here. A
        // lone start (state 1) writes nothing.
        if (state_ == 2) Finish();
    }

    RecordList& Output() { return out_; }
    int32_t BadCorners() const { return bad_; }

private:
    void Take(const TVectorRecord& r) {
        if (r.Op == op::ContourStart || (r.Op == op::Point && state_ == 0)) {
            // Must come before the assignments below, because Finish still needs the old s_ and
            // a_.
            if (state_ == 2) Finish();
            state_ = 1;
            s_ = a_ = r;
            return;
        }
        if (r.Op != op::Point) return;
        if (state_ == 1) {
            if (!SameXY(r, a_)) {
                state_ = 2;
                p1_ = b_ = r;
                const Vec n = NormalOf(At(a_), At(b_), h_);
                // The start written next is provisional: if the polyline proves closed, Finish
                // moves this record onto the closing corner.
                first_ = out_.size();
                Write(op::ContourStart, a_.X + n.x, a_.Y + n.y);
            } else if (flags_ & kOffsetPointSquares) {
                // The distance is half the side: a point at (5, 5) with distance 1 gives the
                // square from (4, 4) to (6, 6), its fifth record repeating the first.
                const double d = h_;
                Write(op::ContourStart, r.X - d, r.Y - d);
                Write(op::Point, r.X + d, r.Y - d);
                Write(op::Point, r.X + d, r.Y + d);
                Write(op::Point, r.X - d, r.Y + d);
                Write(op::Point, r.X - d, r.Y - d);
            }
            return;
        }
        // A repeated point would make a segment of length zero, which has no normal.
        if (SameXY(r, b_)) return;
        Vec corner;
        // A corner that cannot be formed is left out, yet a_ and b_ still advance, so the output
        // runs straight from the corner before it to the next one formed.
        if (Corner(At(a_), At(b_), At(r), corner)) Write(op::Point, corner.x, corner.y);
        a_ = b_;
        b_ = r;
    }

    // The corner at b between a -> b and b -> c; false (counted, marked) when the moved
    // segments do not meet before their ends.
    bool Corner(Vec a, Vec b, Vec c, Vec& corner) {
        const Vec n1 = NormalOf(a, b, h_), n2 = NormalOf(b, c, h_);
        const Vec a1{a.x + n1.x, a.y + n1.y}, b1{b.x + n1.x, b.y + n1.y};
        const Vec b2{b.x + n2.x, b.y + n2.y}, c1{c.x + n2.x, c.y + n2.y};
        // v points backwards, from c1 to b2, so that t below counts from b2 (0) towards c1 (1),
        // while s counts from a1 (0) towards b1 (1).
        const Vec u{b1.x - a1.x, b1.y - a1.y}, v{b2.x - c1.x, b2.y - c1.y};
        const double den = u.y * v.x - u.x * v.y;
        bool valid;
        if (den != 0) {
            const double s = ((b2.y - a1.y) * v.x - (b2.x - a1.x) * v.y) / den;
            const double t = ((b2.x - a1.x) * u.y - (b2.y - a1.y) * u.x) / den;
            corner = {a1.x + s * u.x, a1.y + s * u.y};
            // For a (0, 0), b (10, 0), c (10, 10) and distance 1, s = 0.9 and t = 0.1 give the
            // corner (9, 1). With distance 12, s = -0.2: the intersection lies before a1, the
            // first segment is used up and the corner is refused.
            valid = s > 0 && t <= 1;
        } else {
            // Parallel lines have no single intersection. Where the path goes straight on, b1 and
            // b2 are the same point, so b1 serves as the corner.
            corner = b1;
            valid = !(a1.x == c1.x && a1.y == c1.y);
        }
        if (!valid && (flags_ & kOffsetCheckCorners)) {
            ++bad_;
            if (!(flags_ & kOffsetQuiet)) DrawBoxMarker(2, static_cast<float>(corner.x), static_cast<float>(corner.y));
        }
        return valid;
    }

    void Finish() {
        // Closed: the corner at the start lies between the last segment and the first, hence p1_
        // as the third point. It is written as the end and also copied over the provisional start,
        // so both ends coincide exactly.
        if (SameXY(b_, s_)) {
            Vec corner;
            if (Corner(At(a_), At(b_), At(p1_), corner)) {
                Write(op::Point, corner.x, corner.y);
                out_[first_].X = static_cast<float>(corner.x);
                out_[first_].Y = static_cast<float>(corner.y);
            }
        } else {
            // Open: the end has no neighbour to meet, so it is only moved along the normal of the
            // last segment.
            const Vec n = NormalOf(At(a_), At(b_), h_);
            Write(op::Point, b_.X + n.x, b_.Y + n.y);
        }
        state_ = 0;
    }

    void Write(uint8_t o, double x, double y) {
        const TVectorRecord r = MakeRecord(o, x, y, 0.0);
        out_.push_back(r);
        if (flags_ & kOffsetDraw) {
            SetDrawMode(13, kOffsetDrawColour);
            DrawVectorRecord(r);
        }
    }

    uint8_t flags_;
    double h_;
    // 0: no polyline yet; 1: start read, no distinct point so far; 2: at least one segment, with
    // a_ -> b_ the latest.
    int state_ = 0;
    TVectorRecord s_{}, a_{}, b_{}, p1_{};
    // An index rather than a pointer, since out_ may move its records when it grows.
    size_t first_ = 0;
    int32_t bad_ = 0;
    RecordList out_;
};

// The distance from m to the segment p -> q when its foot falls inside it, else -1.
double FootDistance(Vec m, Vec p, Vec q) {
    const double dx = q.x - p.x, dy = q.y - p.y;
    const double len2 = dx * dx + dy * dy;
    if (len2 == 0) return -1;
    const double t = ((m.x - p.x) * dx + (m.y - p.y) * dy) / len2;
    // A foot outside the segment means that an end point is nearest; TooClose covers that case by
    // testing the points themselves.
    if (t < 0 || t > 1) return -1;
    return std::hypot(m.x - (p.x + t * dx), m.y - (p.y + t * dy));
}

// Reference records and segments kept for the middle-point test.
struct Reference {
    std::vector<Vec> points;
    std::vector<std::pair<Vec, Vec>> segments;

    explicit Reference(const TVectorArray& ref) {
        const int32_t n = ref.Records ? std::min(ref.Count, ref.Capacity) : 0;
        for (int32_t i = 0; i < n; ++i) {
            const TVectorRecord& r = ref.Records[i];
            if (r.Op != op::Point && r.Op != op::Point3D && r.Op != op::ContourStart && r.Op != op::RapidMove)
                continue;
            points.push_back(At(r));
            // Starts and rapid moves add a point but no segment, so the gap between two polylines
            // does not count as a line.
            if (i > 0 && (r.Op == op::Point || r.Op == op::Point3D)) {
                const TVectorRecord& p = ref.Records[i - 1];
                segments.push_back({At(p), At(r)});
            }
        }
    }

    bool TooClose(Vec m, double minimum) const {
        for (const Vec& p : points)
            if (std::hypot(m.x - p.x, m.y - p.y) < minimum) return true;
        for (const auto& [p, q] : segments) {
            const double d = FootDistance(m, p, q);
            if (d >= 0 && d < minimum) return true;
        }
        return false;
    }
};

}  // namespace

void ThinPolylineArray(TVectorArray& array, float minimumDistance) {
    const int32_t n = array.Records ? std::min(array.Count, array.Capacity) : 0;
    // Never runs ahead of i, so compacting in place does not overwrite a record still to be read.
    int32_t kept = 0;
    bool afterStart = false;
    TVectorRecord last{};
    bool haveLast = false;
    for (int32_t i = 0; i < n; ++i) {
        const TVectorRecord r = array.Records[i];
        if (r.Op != op::Point && r.Op != op::ContourStart && r.Op != op::Point3D && r.Op != op::RapidMove) continue;
        haveLast = true;
        last = r;
        // With a minimum of 1, a start at x = 0 and points at 0.5, 0.9, 2 and 2.4 keep 0, 0.5
        // (first after the start) and 2; the step below then puts 2.4 in place of 2, so the array
        // still ends where it did.
        const bool keep = kept == 0 || r.Op == op::ContourStart || afterStart ||
                          Dist(array.Records[kept - 1], r) > minimumDistance;
        afterStart = r.Op == op::ContourStart;
        if (keep) array.Records[kept++] = r;
    }
    if (haveLast && kept > 0) {
        TVectorRecord& k = array.Records[kept - 1];
        if (k.Op != op::ContourStart && last.Op != op::ContourStart &&
            (k.X != last.X || k.Y != last.Y || k.Z != last.Z))
            k = last;
    }
    array.Count = kept;
}

void OffsetPolylineArray(const TVectorArray& input, TVectorArray& output, uint8_t flags, float distance) {
    OffsetWriter writer(flags, distance);
    writer.Run(input);
    const int32_t bad = writer.BadCorners();
    if (bad > 0 && (flags & kOffsetCheckCorners)) {
        if (!(flags & kOffsetQuiet))
            ShowWarning(ReadMessageRaw(kMsgCornersNotFormed) + "\r\n" + std::to_string(bad));
        TVectorArray made;
        AssignVectorArray(made, writer.Output());
        // The limit is slightly below the distance (4.95 for 5), so that correctly moved segments,
        // whose middle lies at the distance itself, are not dropped through rounding.
        FilterFarSegments(made, output, input, std::fabs(distance) / 1.01f);
        FreeVectorArray(made);
        return;
    }
    AssignVectorArray(output, writer.Output());
}

void OffsetPolylinesOneSide(const std::string& sourceFile, const std::string& destinationFile, uint8_t flags,
                            float distance) {
    TVectorArray source, result;
    LoadVectorArray(sourceFile, source);
    ThinPolylineArray(source, 0.001f);
    OffsetPolylineArray(source, result, flags, distance);
    int32_t written = 0;
    SaveVectorArray(destinationFile, result, written);
    if (written < result.Count) ShowWarning(GetMessageText(kMsgWriteError, -39));
    FreeVectorArray(source);
    FreeVectorArray(result);
}

void OffsetPolylinesInSteps(const TVectorArray& input, TVectorArray& output, uint8_t flags, float distance) {
    const float step = distance / 5.0f;
    TVectorArray current;
    AssignVectorArray(current, ToRecordList(input));
    for (int pass = 1; pass <= 5; ++pass) {
        ThinPolylineArray(current, std::fabs(step));
        TVectorArray next;
        // The first four passes run without flags: they draw and report nothing and are not
        // cleaned. The check of the fifth measures against the result of the fourth, so for a
        // distance of 10 it uses 2 / 1.01, not 10 / 1.01.
        OffsetPolylineArray(current, next, pass == 5 ? flags : 0, step);
        FreeVectorArray(current);
        current = next;
    }
    FreeVectorArray(output);
    output = current;
}

void FilterFarSegments(const TVectorArray& source, TVectorArray& destination, const TVectorArray& reference,
                       float minimumDistance) {
    const int32_t n = source.Records ? std::min(source.Count, source.Capacity) : 0;
    // Collected apart and assigned at the end, so destination is not touched while source and
    // reference are being read.
    RecordList out;
    if (n > 0) {
        const Reference ref(reference);
        const double minimum = minimumDistance;
        StartProgress(n);
        TVectorRecord previous = source.Records[0];
        for (int32_t i = 1; i < n; ++i) {
            const TVectorRecord& r = source.Records[i];
            if ((i & 1023) == 0) StepProgressBar(i);
            if (r.Op == op::ContourStart) {
                previous = r;
                continue;
            }
            if (r.Op != op::Point && r.Op != op::Point3D) continue;
            // previous stays where it is, so a run of tiny steps adds up until it is long enough
            // to be tested as one segment.
            if (Dist(previous, r) < 0.0002) continue;
            const Vec m{(double(previous.X) + r.X) / 2, (double(previous.Y) + r.Y) / 2};
            if (!ref.TooClose(m, minimum)) {
                // The start is written only with its first kept segment, so a polyline dropped
                // entirely leaves no lone start. A start A with points B, C, D, where only B-C is
                // too close, becomes start A, B and start C, D.
                if (previous.Op == op::ContourStart) out.push_back(previous);
                out.push_back(r);
                previous = r;
            } else {
                // The polyline restarts behind a dropped segment, so that no line bridges it.
                previous = r;
                previous.Op = op::ContourStart;
            }
        }
        StepProgressBar(n);
    }
    AssignVectorArray(destination, out);
}

void FilterFileByDistance(const std::string& sourceFile, const std::string& destinationFile,
                          const std::string& referenceFile, float minimumDistance) {
    RecordList source, reference;
    LoadRecordList(sourceFile, source);
    LoadRecordList(referenceFile, reference);
    TVectorArray src, ref, dst;
    AssignVectorArray(src, source);
    AssignVectorArray(ref, reference);
    // With an empty reference no segment counts as too close.
    FilterFarSegments(src, dst, ref, minimumDistance);
    if (!WriteRecordList(destinationFile, ToRecordList(dst))) ShowErrorMessage(kMsgWriteError);
    FreeVectorArray(src);
    FreeVectorArray(ref);
    FreeVectorArray(dst);
}

}  // namespace zevo
