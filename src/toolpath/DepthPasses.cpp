#include "toolpath/DepthPasses.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/CurvePoints.h"
#include "core/Geometry.h"
#include "core/VectorChannels.h"

namespace zevo {

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
constexpr size_t kPassBufferRecords = 1000;
constexpr int kMaxTabs = 4;
constexpr double kTabRayLength = 10000.0;
constexpr size_t kForwardRampPoints = 100000;  // a forward ramp ends after this many points
constexpr double kDepthSlack = 0.0002;          // a remainder below this is not cut
constexpr int kLeadSteps = 6;

TVectorRecord Rec(uint8_t opCode, double x, double y, double z) {
    return TVectorRecord{opCode, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

double Distance2D(const TVectorRecord& a, const TVectorRecord& b) {
    return std::hypot(static_cast<double>(b.X) - a.X, static_cast<double>(b.Y) - a.Y);
}

// ---- Ramps --------------------------------------------------------------------------------

// The ramp of a last pass on a closed contour: backwards from the last point over
// L = 2 x max(length, 0.001), then forwards to the start at the remaining depth.
void BackwardRamp(const TVectorRecord* points, int32_t count, std::vector<TVectorRecord>& ramp, double step,
                  double length, double remainingDepth, double lateral) {
    const double total = std::max(length, 0.001) * 2;
    const bool shift = std::fabs(lateral) > 0.0005;
    struct Taken {
        double x, y, along;
    };
    std::vector<Taken> taken;
    auto take = [&](double x, double y, double along, const TVectorRecord& from, const TVectorRecord& to) {
        if (shift && along > 0) {
            // Sideways from the segment's forward direction; positive to the left.
            const double dx = static_cast<double>(to.X) - from.X, dy = static_cast<double>(to.Y) - from.Y;
            const double len = std::hypot(dx, dy);
            if (len > 0) {
                const double off = lateral * along / total;
                x += -dy / len * off;
                y += dx / len * off;
            }
        }
        taken.push_back({x, y, along});
    };
    const TVectorRecord& last = points[count - 1];
    taken.push_back({static_cast<double>(last.X), static_cast<double>(last.Y), 0.0});
    double along = 0;
    for (int32_t j = count - 2; j >= 0; --j) {
        const TVectorRecord& a = points[j];
        const TVectorRecord& b = points[j + 1];
        const double len = Distance2D(a, b);
        if (along + len >= total) {
            const double f = len > 0 ? (total - along) / len : 0;
            take(b.X + (static_cast<double>(a.X) - b.X) * f, b.Y + (static_cast<double>(a.Y) - b.Y) * f, total, a, b);
            break;
        }
        along += len;
        take(a.X, a.Y, along, a, b);
    }
    ramp.push_back(Rec(op::ContourStart, taken.back().x, taken.back().y, 0.0));
    for (auto it = taken.rbegin(); it != taken.rend(); ++it)
        ramp.push_back(Rec(op::Point3D, it->x, it->y, (total - it->along) / total * step));
    ramp.push_back(Rec(op::Point3D, points[0].X, points[0].Y, remainingDepth));
}

// The ramp of any other pass: forward from the first op-11 record over the length along the
// op-10 records and back to the start, descending to half the step at the far end and to
// the full step at the start. A contour shorter than the ramp gives a ramp that arrives
// short of the full step.
void ForwardRamp(const TVectorRecord* points, int32_t count, std::vector<TVectorRecord>& ramp, double step,
                 double length) {
    int32_t first = 0;
    while (first < count && points[first].Op != op::ContourStart) ++first;
    if (first == count) {
        if (length == 0) ramp.push_back(Rec(op::ContourStart, points[0].X, points[0].Y, 0.0));
        return;
    }
    if (length == 0) {
        ramp.push_back(Rec(op::ContourStart, points[first].X, points[first].Y, 0.0));
        return;
    }
    struct P {
        double x, y;
    };
    std::vector<P> path{{static_cast<double>(points[first].X), static_cast<double>(points[first].Y)}};
    double left = length;
    for (int32_t i = first + 1; i < count && left > 0 && path.size() < kForwardRampPoints; ++i) {
        const TVectorRecord& r = points[i];
        if (r.Op == op::ContourStart) break;
        if (r.Op != op::Point) continue;
        const P& prev = path.back();
        const double len = std::hypot(r.X - prev.x, r.Y - prev.y);
        if (len >= left) {
            const double f = len > 0 ? left / len : 0;
            path.push_back({prev.x + (r.X - prev.x) * f, prev.y + (r.Y - prev.y) * f});
            left = 0;
            break;
        }
        path.push_back({static_cast<double>(r.X), static_cast<double>(r.Y)});
        left -= len;
    }
    const double unused = left;
    double travelled = 0;
    auto z = [&] { return (unused + travelled) / length * step / 2; };
    for (size_t k = 0; k < path.size(); ++k) {
        if (k > 0) travelled += std::hypot(path[k].x - path[k - 1].x, path[k].y - path[k - 1].y);
        ramp.push_back(Rec(k == 0 ? op::ContourStart : op::Point3D, path[k].x, path[k].y, z()));
    }
    for (size_t k = path.size() - 1; k-- > 0;) {
        travelled += std::hypot(path[k].x - path[k + 1].x, path[k].y - path[k + 1].y);
        ramp.push_back(Rec(op::Point3D, path[k].x, path[k].y, z()));
    }
}

// ---- Tabs -----------------------------------------------------------------------------------

struct Tab {
    // The two edge lines (at +width/2 and -width/2 of the ray), each from its start near the
    // centre to its far end.
    TVectorRecord a1, a2, b1, b2;
    double dx, dy;      // the ray's direction
    double halfWidth;
};

// ---- The passes of one call ---------------------------------------------------------------

class PassWriter {
public:
    PassWriter(PathAppender& out, const TDepthPassParams& p) : out_(out), p_(p) {}

    void Run(const TVectorRecord* contour, int32_t contourCount, const TVectorRecord* second, int32_t secondCount);

private:
    void Prepare(const TVectorRecord* contour, int32_t contourCount, const TVectorRecord* second,
                 int32_t secondCount);
    void WriteRampRecords(const std::vector<TVectorRecord>& ramp, double depth);
    void WriteContourAtDepth(const TVectorRecord* records, int32_t count, double depth);
    void WritePassRecord(const TVectorRecord& r);
    void SplitAtTabs(const TVectorRecord& r);
    void ClampToTabs(TVectorRecord point);
    void AppendPassRecord(const TVectorRecord& r, bool fromTabs);
    bool InsideStrip(const Tab& tab, double mx, double my) const;
    void WriteLeadIn(const TVectorRecord* second, int32_t count);
    void WriteLeadOut(const TVectorRecord* second, int32_t count, const TVectorRecord& reference);
    void BuildLeadCurve(const TVectorRecord tail[4], const TVectorRecord& reference, bool left, bool leadIn,
                        std::vector<TVectorRecord>& points) const;

    PathAppender& out_;
    const TDepthPassParams& p_;

    TVectorRecord last_{op::Empty, -10000.0f, 0.0f, 0.0f};
    bool lastFromTabs_ = false;
    bool anyWritten_ = false;
    std::vector<TVectorRecord> ramp_;

    double centreX_ = 0, centreY_ = 0;
    double minDimension_ = 0;
    double leadBase_ = 0;
    Tab tabs_[kMaxTabs]{};
    int tabCount_ = 0;
    float tabTop_ = 0;

    // The current pass: its start depth, step, ramp length, remaining depth, last-pass flag.
    double passDepth_ = 0, step_ = 0, rampLength_ = 0, remaining_ = 0;
    bool lastPass_ = false;
};

void PassWriter::Prepare(const TVectorRecord* contour, int32_t contourCount, const TVectorRecord* second,
                         int32_t secondCount) {
    double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
    for (int32_t i = 0; i < contourCount; ++i) {
        const TVectorRecord& r = contour[i];
        if (r.Op != op::Point && r.Op != op::ContourStart && r.Op != op::Point3D) continue;
        minX = std::min(minX, static_cast<double>(r.X));
        maxX = std::max(maxX, static_cast<double>(r.X));
        minY = std::min(minY, static_cast<double>(r.Y));
        maxY = std::max(maxY, static_cast<double>(r.Y));
    }
    if (minX <= maxX && minY <= maxY) {
        centreX_ = (minX + maxX) / 2;
        centreY_ = (minY + maxY) / 2;
        minDimension_ = std::min(maxX - minX, maxY - minY);
    }
    if (p_.LeadLength > 0)
        leadBase_ = 0.9 * p_.LeadLength;
    else if (secondCount <= 0)
        leadBase_ = minDimension_ / 2;
    else
        leadBase_ = 0.55 * Distance2D(contour[0], second[0]);

    const double baseDepth = secondCount > 0 ? p_.SecondDepth : p_.FinalDepth;
    tabTop_ = static_cast<float>(baseDepth + 1);  // no record reaches it
    tabCount_ = std::clamp(p_.TabCount, 0, kMaxTabs);
    if (tabCount_ >= 1) {
        tabTop_ = static_cast<float>(baseDepth - p_.TabHeight);
        const double half = p_.TabWidth / 2.0;
        for (int k = 0; k < tabCount_; ++k) {
            const double a = (p_.TabAngle + k * 360.0 / tabCount_) * kDegree;
            const double dx = std::cos(a), dy = std::sin(a);
            const double nx = -dy * half, ny = dx * half;
            const double fx = centreX_ + dx * kTabRayLength, fy = centreY_ + dy * kTabRayLength;
            tabs_[k] = Tab{Rec(op::Point3D, centreX_ + nx, centreY_ + ny, 0), Rec(op::Point3D, fx + nx, fy + ny, 0),
                           Rec(op::Point3D, centreX_ - nx, centreY_ - ny, 0), Rec(op::Point3D, fx - nx, fy - ny, 0),
                           dx, dy, std::fabs(half)};
        }
    }
}

void PassWriter::Run(const TVectorRecord* contour, int32_t contourCount, const TVectorRecord* second,
                     int32_t secondCount) {
    if (!contour || contourCount <= 0) return;
    if (!second) secondCount = 0;
    Prepare(contour, contourCount, second, secondCount);

    const double finalDepth = p_.FinalDepth;
    const double tanRamp = std::tan(p_.RampAngle * kDegree);
    float d = p_.StartDepth;
    float s = p_.DepthStep;
    // A step that is no positive number cuts one pass straight to the final depth.
    if (!(s > 0)) s = static_cast<float>(finalDepth - d);
    do {
        if (d + s > finalDepth) s = static_cast<float>(finalDepth - d);
        passDepth_ = d;
        step_ = s;
        rampLength_ = static_cast<float>(tanRamp * s);
        remaining_ = static_cast<float>(finalDepth - d);
        lastPass_ = static_cast<double>(d) + s + kDepthSlack >= finalDepth;
        RampIntoContour(contour, contourCount, ramp_, s, static_cast<float>(rampLength_),
                        static_cast<float>(remaining_), 0, lastPass_);
        WriteRampRecords(ramp_, d);
        WriteContourAtDepth(contour, contourCount, static_cast<double>(d) + s);
        const float next = d + s;
        if (next == d || out_.Failed()) break;  // no progress left, or the file failed
        d = next;
    } while (static_cast<double>(d) + kDepthSlack < finalDepth);

    if (secondCount > 0 && (p_.Mode == 'L' || p_.Mode == 'l')) {
        const bool leads = p_.Mode == 'L' && secondCount >= 2;
        const TVectorRecord reference = contour[0];
        if (leads) WriteLeadIn(second, secondCount);
        WriteContourAtDepth(second, secondCount, p_.SecondDepth);
        if (leads) WriteLeadOut(second, secondCount, reference);
    }
}

// The ramp at the pass that starts at depth: below the top the ramp's first point is
// reached by a move at its relative height (a point at the depth with StayDown) and a
// plunge to the depth; every further record lies at depth + its relative Z.
void PassWriter::WriteRampRecords(const std::vector<TVectorRecord>& ramp, double depth) {
    if (ramp.empty()) return;
    size_t i = 0;
    if (depth > 0) {
        TVectorRecord first = ramp[0];
        if (p_.StayDown != 0) {
            first.Op = op::Point3D;
            first.Z = static_cast<float>(depth);
        }
        WritePassRecord(first);
        TVectorRecord plunge = ramp[0];
        plunge.Op = op::Point3D;
        plunge.Z = static_cast<float>(depth);
        WritePassRecord(plunge);
        i = 1;
    }
    for (; i < ramp.size(); ++i) {
        TVectorRecord r = ramp[i];
        r.Z = static_cast<float>(depth + r.Z);
        WritePassRecord(r);
    }
}

// Every record at the depth as op 12; each further contour of the records is reached by a
// lift to the top and its own ramp.
void PassWriter::WriteContourAtDepth(const TVectorRecord* records, int32_t count, double depth) {
    std::vector<TVectorRecord> later;
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0 && records[i].Op == op::ContourStart) {
            WritePassRecord(Rec(op::ContourStart, records[i].X, records[i].Y, 0.0));
            RampIntoContour(records + i, count - i, later, static_cast<float>(step_),
                            static_cast<float>(rampLength_), static_cast<float>(remaining_), 0, lastPass_);
            WriteRampRecords(later, passDepth_);
        }
        TVectorRecord r = records[i];
        r.Op = op::Point3D;
        r.Z = static_cast<float>(depth);
        WritePassRecord(r);
    }
}

void PassWriter::WritePassRecord(const TVectorRecord& r) {
    if (anyWritten_ && r.X == last_.X && r.Y == last_.Y && r.Z == last_.Z &&
        !(last_.Op == op::ContourStart && r.Op != op::ContourStart))
        return;
    if (anyWritten_ && tabCount_ > 0 && (r.Z > tabTop_ || last_.Z > tabTop_))
        SplitAtTabs(r);
    else
        AppendPassRecord(r, false);
}

void PassWriter::AppendPassRecord(const TVectorRecord& r, bool fromTabs) {
    out_.Put(r);
    last_ = r;
    lastFromTabs_ = fromTabs;
    anyWritten_ = true;
}

// A cut from the last record to r is split where it crosses a tab edge. A move (op 11) is
// not split: the tool leaves the work for it.
void PassWriter::SplitAtTabs(const TVectorRecord& r) {
    if (r.Op == op::ContourStart) {
        ClampToTabs(r);
        return;
    }
    std::vector<TVectorRecord> crossings;
    for (int k = 0; k < tabCount_; ++k) {
        const Tab& t = tabs_[k];
        const TVectorRecord* edges[2][2] = {{&t.a1, &t.a2}, {&t.b1, &t.b2}};
        for (const auto& e : edges) {
            float x = 0, y = 0;
            if (SegmentIntersection(last_.X, last_.Y, r.X, r.Y, e[0]->X, e[0]->Y, e[1]->X, e[1]->Y, x, y))
                crossings.push_back(TVectorRecord{op::Point3D, x, y, r.Z});
        }
    }
    const TVectorRecord from = last_;
    std::vector<bool> used(crossings.size(), false);
    for (size_t n = 0; n < crossings.size(); ++n) {
        double best = 10000;
        size_t pick = crossings.size();
        for (size_t i = 0; i < crossings.size(); ++i) {
            if (used[i]) continue;
            const double d = Distance2D(from, crossings[i]);
            if (d < best) {
                best = d;
                pick = i;
            }
        }
        if (pick == crossings.size()) break;
        used[pick] = true;
        ClampToTabs(crossings[pick]);
    }
    ClampToTabs(r);
}

// A point whose way from the last record runs inside a tab strip is raised to the tab top
// (after a vertical rise of the last record when that lies deeper); a point after a tab
// goes down again vertically from the tab top first. A point is never lowered.
void PassWriter::ClampToTabs(TVectorRecord point) {
    const double mx = (static_cast<double>(last_.X) + point.X) / 2;
    const double my = (static_cast<double>(last_.Y) + point.Y) / 2;
    const float top = tabTop_;
    for (int k = 0; k < tabCount_; ++k) {
        if (!InsideStrip(tabs_[k], mx, my)) continue;
        if (last_.Z > top) {
            TVectorRecord rise = last_;
            rise.Z = top;
            AppendPassRecord(rise, true);
        }
        if (point.Z > top) point.Z = top;
        AppendPassRecord(point, true);
        return;
    }
    if (lastFromTabs_ && last_.Z == top && top < point.Z) {
        TVectorRecord plunge = last_;
        plunge.Z = point.Z;
        AppendPassRecord(plunge, true);
    }
    AppendPassRecord(point, true);
}

// Whether (mx, my) lies inside the tab's strip: ahead of the centre along the ray (less
// than its 10,000 mm) and less than half the width beside it. (A ray test against the
// quadrilateral of the two edge lines loses the small Y differences near the centre against
// the far corners and finds points far outside inside a strip.)
bool PassWriter::InsideStrip(const Tab& tab, double mx, double my) const {
    const double along = (mx - centreX_) * tab.dx + (my - centreY_) * tab.dy;
    const double beside = (mx - centreX_) * -tab.dy + (my - centreY_) * tab.dx;
    return along > 0 && along < kTabRayLength && std::fabs(beside) < tab.halfWidth;
}

// ---- Leads ------------------------------------------------------------------------------------

// Reach e and side offset f from the contour's size; Q at e back along the tail from P3; the
// side point beside Q; a quadratic curve through the middle of Q and P3.
void PassWriter::BuildLeadCurve(const TVectorRecord tail[4], const TVectorRecord& reference, bool left, bool leadIn,
                                std::vector<TVectorRecord>& points) const {
    double e = 2, f = 0.4;
    if (minDimension_ / 3 < 2) {
        e = minDimension_ / 3;
        f = 0.4 * e / 2;
    }
    f = std::min(f, 0.7 * leadBase_);
    float squared = 0;
    bool inside = false;
    SegmentFootDistance(tail[2], tail[3], reference.X, reference.Y, squared, inside);
    if (inside) f = std::min(f, std::sqrt(static_cast<double>(squared)));

    double qx = tail[0].X, qy = tail[0].Y;
    double along = 0;
    for (int i = 3; i > 0; --i) {
        const double len = Distance2D(tail[i - 1], tail[i]);
        if (along + len >= e) {
            const double t = len > 0 ? (e - along) / len : 0;
            qx = tail[i].X + (static_cast<double>(tail[i - 1].X) - tail[i].X) * t;
            qy = tail[i].Y + (static_cast<double>(tail[i - 1].Y) - tail[i].Y) * t;
            break;
        }
        along += len;
    }
    const TVectorRecord& p3 = tail[3];
    const double dx = p3.X - qx, dy = p3.Y - qy, len = std::hypot(dx, dy);
    double sx = qx, sy = qy;
    if (len > 0) {
        const double side = left ? f : -f;
        sx += -dy / len * side;
        sy += dx / len * side;
    }
    const double z = p_.SecondDepth;
    const TVectorRecord sidePoint = Rec(op::Point3D, sx, sy, z);
    const TVectorRecord control = Rec(op::Point3D, (qx + p3.X) / 2, (qy + p3.Y) / 2, z);
    TVectorRecord curve[kLeadSteps];
    int16_t n = 0;
    points.clear();
    if (leadIn) {
        points.push_back(sidePoint);
        QuadraticBezierPoints3D(sidePoint, control, p3, kLeadSteps, curve, n);
    } else {
        QuadraticBezierPoints3D(p3, control, sidePoint, kLeadSteps, curve, n);
    }
    points.insert(points.end(), curve, curve + n);
}

// The tail of the second contour going back from P3: P3 is record 'at', each further point
// one record farther along 'direction'; records beyond the contour repeat its last one.
void TailOf(const TVectorRecord* records, int32_t count, int32_t at, int direction, float z, TVectorRecord tail[4]) {
    for (int i = 0; i < 4; ++i) {
        const int32_t k = std::clamp(at + direction * (3 - i), int32_t{0}, count - 1);
        tail[i] = records[k];
        tail[i].Z = z;
    }
}

void PassWriter::WriteLeadIn(const TVectorRecord* second, int32_t count) {
    TVectorRecord tail[4];
    TailOf(second, count, count - 1, -1, p_.SecondDepth, tail);
    std::vector<TVectorRecord> points;
    BuildLeadCurve(tail, last_, p_.LeadSide != 0, true, points);
    // The curve's end is the contour's first point, which the contour itself writes.
    for (size_t i = 0; i < points.size() && i < kLeadSteps; ++i) WritePassRecord(points[i]);
}

void PassWriter::WriteLeadOut(const TVectorRecord* second, int32_t count, const TVectorRecord& reference) {
    TVectorRecord tail[4];
    TailOf(second, count, 0, 1, p_.SecondDepth, tail);
    std::vector<TVectorRecord> points;
    BuildLeadCurve(tail, reference, p_.LeadSide == 0, false, points);
    for (const TVectorRecord& r : points) WritePassRecord(r);
}

}  // namespace

void RampIntoContour(const TVectorRecord* points, int32_t pointCount, std::vector<TVectorRecord>& ramp, float step,
                     float rampLength, float remainingDepth, float lateral, bool lastPass) {
    ramp.clear();
    if (!points || pointCount <= 0) return;
    if (lastPass && SamePointBox(points[0], points[pointCount - 1]))
        BackwardRamp(points, pointCount, ramp, step, rampLength, remainingDepth, lateral);
    else
        ForwardRamp(points, pointCount, ramp, step, rampLength);
}

void WriteDepthPassArrays(const TVectorRecord* contour, int32_t contourCount, const TVectorRecord* second,
                          int32_t secondCount, PathAppender& out, const TDepthPassParams& params) {
    PassWriter writer(out, params);
    writer.Run(contour, contourCount, second, secondCount);
    out.Flush();
}

void WriteDepthPasses(const std::string& contourFile, const std::string& secondFile, const std::string& destination,
                      const TDepthPassParams& params) {
    TVectorArray contour, second;
    LoadVectorArray(contourFile, contour);
    if (params.Mode == 'A' || params.Mode == 'L' || params.Mode == 'l') LoadVectorArray(secondFile, second);
    PathAppender out(kPassBufferRecords);
    if (contour.Count > 0 && out.Open(destination))
        WriteDepthPassArrays(contour.Records, contour.Count, second.Records, second.Count, out, params);
    out.Close();
    FreeVectorArray(second);
    FreeVectorArray(contour);
}

}  // namespace zevo
