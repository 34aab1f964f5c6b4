#include "drawing/VectorFileFilters.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/CurvePoints.h"
#include "core/Geometry.h"
#include "core/RecordBlockFiles.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "platform/Files.h"

namespace zevo {

namespace {

// Records moved per block by the arc-chain filter, and the room of one run.
constexpr uint16_t kRunRecords = 1000;
// Two points closer than this in X and in Y are one point for the corner smoothing.
constexpr float kSamePointXY = 0.001f;
constexpr float kFullTurn = 6.2831855f;
// Points of one sampled corner: at most kMaxCornerSegments + the start.
constexpr int16_t kCornerSamples = kMaxCornerSegments;
// Bezier sections of one arc at most: a sweep of some six thousand turns. Keeps a damaged
// record from filling the disk.
constexpr double kMaxSections = 65536;

TVectorRecord Rec(uint8_t op, double x, double y, double z) {
    return TVectorRecord{op, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

double Length3D(const TVectorRecord& a, const TVectorRecord& b) {
    const double dx = static_cast<double>(b.X) - a.X, dy = static_cast<double>(b.Y) - a.Y,
                 dz = static_cast<double>(b.Z) - a.Z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double Length2D(double ax, double ay, double bx, double by) { return std::hypot(bx - ax, by - ay); }

// ---- Corner smoothing --------------------------------------------------------------------

// The state of one run of SmoothVectorFileCorners: the last-but-one polyline point A, the
// pending point P (op 0: none), the last point written through WritePoint and the level.
class CornerSmoother {
public:
    CornerSmoother(RecordBlockWriter& out, int16_t segments, float distance)
        : out_(out), segments_(std::min(segments, kMaxCornerSegments)), distance_(distance) {}

    void Take(TVectorRecord r) {
        switch (r.Op) {
            case op::ContourStart:
                FlushPending();
                p_ = r;
                return;
            case op::Point:
                r.Z = level_;
                TakePoint(r);
                return;
            case op::Point3D:
            case op::SplinePoint: TakePoint(r); return;
            case op::ToolFeed:
                // The level applies to the points that follow; a pending corner stays open.
                level_ = r.Y;
                out_.Put(r);
                return;
            default:
                FlushPending();
                out_.Put(r);
                return;
        }
    }
    void Finish() { FlushPending(); }

private:
    void TakePoint(const TVectorRecord& c) {
        if (a_.Op != op::Empty && a_.Op != op::ContourStart && p_.Op != op::Empty)
            SmoothCorner(c);
        else if (p_.Op != op::Empty)
            WritePoint(p_.Op, p_.X, p_.Y, p_.Z);
        a_ = p_;
        p_ = c;
    }

    void FlushPending() {
        if (p_.Op != op::Empty) WritePoint(p_.Op, p_.X, p_.Y, p_.Z);
        a_ = {};
        p_ = {};
    }

    // Drops a point on the last one written; ops 10 and 11 leave with Z 0.
    void WritePoint(uint8_t op, float x, float y, float z) {
        if (hasLast_ && std::fabs(x - last_.X) <= kSamePointXY && std::fabs(y - last_.Y) <= kSamePointXY) return;
        last_ = TVectorRecord{op, x, y, (op == op::Point || op == op::ContourStart) ? 0.0f : z};
        hasLast_ = true;
        out_.Put(last_);
    }

    // The end of a leg of length l from the corner p towards q: the point at the distance
    // before (or after) the corner, or the leg's middle when the leg is shorter than two
    // distances; the sample count the leg asks for goes to m.
    TVectorRecord LegEnd(const TVectorRecord& p, const TVectorRecord& q, int& m) const {
        const double l = Length3D(p, q);
        const double d = distance_;
        if (l >= 2 * d) {
            m = 4;
            // A leg of length 0 with a distance of 0 or less ends on the corner itself.
            const double f = l > 0 ? d / l : 0;
            return Rec(0, p.X + (static_cast<double>(q.X) - p.X) * f, p.Y + (static_cast<double>(q.Y) - p.Y) * f,
                       p.Z + (static_cast<double>(q.Z) - p.Z) * f);
        }
        const double steps = std::nearbyint(l / d);
        m = std::isfinite(steps) ? 3 * static_cast<int>(steps) : 0;  // coordinates that are no numbers
        return Rec(0, (static_cast<double>(p.X) + q.X) / 2, (static_cast<double>(p.Y) + q.Y) / 2,
                   (static_cast<double>(p.Z) + q.Z) / 2);
    }

    // Replaces the corner at P between A and c by the sampled quadratic Bezier S, P, E.
    void SmoothCorner(const TVectorRecord& c) {
        const uint8_t outOp = (a_.Op == op::Point3D || p_.Op == op::Point3D || c.Op == op::Point3D) ? op::Point3D
                                                                                                     : op::Point;
        int m1 = 0, m2 = 0;
        const TVectorRecord s = LegEnd(p_, a_, m1);
        const TVectorRecord e = LegEnd(p_, c, m2);
        int16_t n = 2;  // a negative count: the middle of the curve and its end
        if (segments_ >= 2)
            n = segments_;
        else if (segments_ >= 0)
            n = static_cast<int16_t>(std::max({m1, m2, 2}));
        TVectorRecord samples[kCornerSamples];
        int16_t count = 0;
        QuadraticBezierPoints3D(s, p_, e, n, samples, count);
        WritePoint(outOp, s.X, s.Y, s.Z);
        for (int16_t i = 0; i < count; ++i) WritePoint(outOp, samples[i].X, samples[i].Y, samples[i].Z);
    }

    RecordBlockWriter& out_;
    int16_t segments_;
    float distance_;
    TVectorRecord a_{}, p_{}, last_{};
    bool hasLast_ = false;
    float level_ = 0;
};

// ---- Arc chains -------------------------------------------------------------------------

bool IsPoint(uint8_t o) { return o == op::Point || o == op::ContourStart || o == op::Point3D; }

// The centre of the arc record `arc` that starts at (x, y).
void ArcCentre(const TVectorRecord& arc, double x, double y, double& cx, double& cy) {
    cx = x - static_cast<double>(arc.X) * std::cos(static_cast<double>(arc.Y));
    cy = y - static_cast<double>(arc.X) * std::sin(static_cast<double>(arc.Y));
}

// The full circle that the run closes into: its start point record, radius and start
// angle; false when the run is no such circle.
bool RunIsCircle(const std::vector<TVectorRecord>& run, float tolerance, TVectorRecord& start, float& radius,
                 float& startAngle) {
    if (run.size() < 2 || run.size() > 8) return false;
    if (!SamePoint2D(run.front(), run.back())) return false;
    // First pass: the mean radius and centre of the arcs, all of one sense.
    double sumR = 0, sumX = 0, sumY = 0, curX = 0, curY = 0;
    int arcs = 0;
    bool negative = false;
    for (size_t i = 0; i < run.size(); ++i) {
        const TVectorRecord& r = run[i];
        if (IsPoint(r.Op)) {
            curX = r.X;
            curY = r.Y;
        } else if (r.Op == op::Arc) {
            if (arcs == 0) {
                if (i == 0) return false;  // no point before it to start from
                start = run[i - 1];
                startAngle = r.Y;
                negative = r.Z < 0;
            } else if ((r.Z < 0) != negative) {
                return false;
            }
            double cx = 0, cy = 0;
            ArcCentre(r, curX, curY, cx, cy);
            sumR += r.X;
            sumX += cx;
            sumY += cy;
            ++arcs;
        }
    }
    if (arcs < 2) return false;
    const double meanR = sumR / arcs, mx = sumX / arcs, my = sumY / arcs;
    // Second pass: every point and arc on that circle.
    const TVectorRecord* prev = nullptr;
    for (const TVectorRecord& r : run) {
        if (prev != nullptr && (r.Op == op::Point || r.Op == op::Point3D) && IsPoint(prev->Op)) {
            const double dPrev = Length2D(mx, my, prev->X, prev->Y);
            const double dThis = Length2D(mx, my, r.X, r.Y);
            const double dMid =
                Length2D(mx, my, (static_cast<double>(prev->X) + r.X) / 2, (static_cast<double>(prev->Y) + r.Y) / 2);
            if (!(std::fabs(dThis - dPrev) <= tolerance && std::fabs(dMid - dPrev) <= tolerance)) return false;
        } else if (r.Op == op::Arc) {
            double cx = 0, cy = 0;
            if (prev != nullptr) ArcCentre(r, prev->X, prev->Y, cx, cy);
            // Written as "not within" so that values that are no numbers fail too.
            if (prev == nullptr || !(Length2D(cx, cy, mx, my) <= tolerance && meanR - r.X <= tolerance)) return false;
        }
        prev = &r;
    }
    radius = static_cast<float>(meanR);
    return true;
}

// Writes the run, or its full circle when it is one.
void WriteRun(RecordBlockWriter& out, const std::vector<TVectorRecord>& run, float tolerance) {
    TVectorRecord start{};
    float radius = 0, startAngle = 0;
    if (RunIsCircle(run, tolerance, start, radius, startAngle)) {
        out.Put(TVectorRecord{op::ContourStart, start.X, start.Y, 0});
        out.Put(TVectorRecord{op::Arc, radius, startAngle, kFullTurn});
        out.Put(TVectorRecord{op::Point, start.X, start.Y, 0});
        return;
    }
    for (const TVectorRecord& r : run) out.Put(r);
}

// ---- Arcs to Bezier sections -------------------------------------------------------------

// Writes arcs as Bezier sections; every circle point comes from the arc's start point
// (ArcPointBetweenAngles), so that rounding does not creep along the sections.
class ArcExpander {
public:
    explicit ArcExpander(RecordBlockWriter& out) : out_(out) {}

    void Put(const TVectorRecord& r) {
        out_.Put(r);
        if (r.Op == op::Point || r.Op == op::ContourStart || r.Op == op::Point3D || r.Op == op::BezierEnd) last_ = r;
    }

    // The arc record from the last point written; end is its end point record, or null.
    void PutArc(const TVectorRecord& arc, const TVectorRecord* end) {
        const float r = arc.X, a = arc.Y, s = arc.Z;
        const TVectorRecord start = last_;
        auto circlePoint = [&](double b, float& x, float& y) {
            ArcPointBetweenAngles(x, y, start.X, start.Y, r, a, static_cast<float>(b));
        };
        if (!(std::isfinite(r) && std::isfinite(a) && std::isfinite(s))) {
            if (end != nullptr) Put(*end);
            return;
        }
        const double length = std::fabs(static_cast<double>(r) * s);
        if (length <= kShortArcLength) {
            float x = 0, y = 0;
            circlePoint(a + s / 2.0, x, y);
            Put(TVectorRecord{op::Point, x, y, 0});
            circlePoint(static_cast<double>(a) + s, x, y);
            Put(TVectorRecord{op::Point, x, y, 0});
            return;
        }
        int32_t k = 1;
        if (std::fabs(s) > kMaxBezierSweep)
            k = static_cast<int32_t>(std::min(std::trunc(std::fabs(static_cast<double>(s)) / kMaxBezierSweep) + 1, kMaxSections));
        const double part = static_cast<double>(s) / k;
        float sx = start.X, sy = start.Y;
        for (int32_t i = 0; i < k; ++i) {
            const double ai = a + i * part;
            if (i > 0) circlePoint(ai, sx, sy);
            float ex = 0, ey = 0;
            if (i == k - 1 && end != nullptr) {
                ex = end->X;
                ey = end->Y;
            } else {
                circlePoint(ai + part, ex, ey);
            }
            float q1x = 0, q1y = 0, q2x = 0, q2y = 0;
            circlePoint(ai + part / 2.93, q1x, q1y);
            circlePoint(ai + 1.93 * part / 2.93, q2x, q2y);
            PutSection(sx, sy, q1x, q1y, q2x, q2y, ex, ey);
        }
    }

private:
    // The cubic Bezier from s to e through q1 at t1 = 1 / 2.93 and q2 at t2 = 1.93 / 2.93:
    // B(t) = u^3 S + 3 u^2 t C1 + 3 u t^2 C2 + t^3 E with u = 1 - t, solved for C1 and C2.
    void PutSection(double sx, double sy, double q1x, double q1y, double q2x, double q2y, double ex, double ey) {
        constexpr double t1 = 1 / 2.93, t2 = 1.93 / 2.93;
        constexpr double u1 = 1 - t1, u2 = 1 - t2;
        constexpr double a1 = 3 * u1 * u1 * t1, b1 = 3 * u1 * t1 * t1;
        constexpr double a2 = 3 * u2 * u2 * t2, b2 = 3 * u2 * t2 * t2;
        constexpr double det = a1 * b2 - a2 * b1;
        auto solve = [&](double sv, double q1, double q2, double ev, double& c1, double& c2) {
            const double r1 = q1 - u1 * u1 * u1 * sv - t1 * t1 * t1 * ev;
            const double r2 = q2 - u2 * u2 * u2 * sv - t2 * t2 * t2 * ev;
            c1 = (r1 * b2 - r2 * b1) / det;
            c2 = (a1 * r2 - a2 * r1) / det;
        };
        double c1x = 0, c1y = 0, c2x = 0, c2y = 0;
        solve(sx, q1x, q2x, ex, c1x, c2x);
        solve(sy, q1y, q2y, ey, c1y, c2y);
        Put(Rec(op::Bezier1, c1x, c1y, 0));
        Put(Rec(op::Bezier2, c2x, c2y, 0));
        Put(Rec(op::BezierEnd, ex, ey, 0));
    }

    RecordBlockWriter& out_;
    TVectorRecord last_{};
};

}  // namespace

// ---- Entries -------------------------------------------------------------------------------

void SmoothVectorFileCorners(const std::string& source, const std::string& target, int16_t segments,
                             float distance) {
    RecordBlockReader in(kBlockRecords);
    if (!in.Open(source) || in.Size() < 0) return;
    RecordBlockWriter out(kBlockRecords);
    if (!out.Create(target)) return;
    CornerSmoother smoother(out, segments, distance);
    TVectorRecord r{};
    while (in.Next(r)) smoother.Take(r);
    smoother.Finish();
    in.Close();
    out.Finish(in.Failed());
}

void ConvertArcChainsToCircles(const std::string& fileName, float tolerance) {
    RecordBlockReader in(kRunRecords);
    if (!in.Open(fileName) || in.Size() <= 3) return;
    RecordBlockWriter out(kBlockRecords);
    if (!out.Create(fileName)) return;
    std::vector<TVectorRecord> run;
    run.reserve(kRunRecords);
    TVectorRecord r{};
    while (in.Next(r)) {
        if (r.Op != op::Point && r.Op != op::Point3D && r.Op != op::Arc) {
            WriteRun(out, run, tolerance);
            run.clear();
        } else if (run.size() == kRunRecords) {
            for (const TVectorRecord& k : run) out.Put(k);
            run.clear();
        }
        run.push_back(r);
    }
    WriteRun(out, run, tolerance);
    in.Close();
    out.Finish(in.Failed());
}

void ExpandArcRecords(const std::string& fileName) {
    const std::vector<TVectorRecord> records = LoadVectorRecords(fileName);
    if (records.empty()) return;
    RecordBlockWriter out(kBlockRecords);
    if (!out.Create(fileName)) return;
    ArcExpander expander(out);
    for (size_t i = 0; i < records.size(); ++i) {
        const TVectorRecord& r = records[i];
        if (r.Op == op::Empty) continue;
        if (r.Op != op::Arc) {
            expander.Put(r);
            continue;
        }
        const bool endFollows = i + 1 < records.size() && records[i + 1].Op == op::Point;
        expander.PutArc(r, endFollows ? &records[i + 1] : nullptr);
        if (endFollows) ++i;
    }
    out.Finish(false);
}

}  // namespace zevo
