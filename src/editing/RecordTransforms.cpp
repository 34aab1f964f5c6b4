#include "editing/RecordTransforms.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

#include "core/ArcPoints.h"
#include "core/VectorFileServices.h"

namespace zevo {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Relative tolerance under which a map counts as keeping a shape upright or round: far
// below what a float record can tell, far above the rounding of cos and sin at a quarter
// turn.
constexpr double kShapeTolerance = 1e-9;

// The angle in (-pi, pi].
double WrapAngle(double a) {
    a = std::remainder(a, kTwoPi);
    if (a <= -std::numbers::pi) a += kTwoPi;
    return a;
}

// A rectangle after a contour start: width X, height Y.
constexpr uint8_t kRectangleOp = 24;

bool IsStartOp(uint8_t o) { return o == op::ContourStart || o == op::ContourStart3D; }

// How an upright ellipse of radii (rx, ry) comes out of the linear part of the map when
// it stays an upright ellipse: its new radii and the turn or mirror Q that carries each
// angle t of the old ellipse to the angle of the same point on the new one.
struct UprightEllipse {
    double Rx = 0, Ry = 0;
    double Q00 = 1, Q01 = 0, Q10 = 0, Q11 = 1;

    double MapAngle(double t) const {
        const double c = std::cos(t), s = std::sin(t);
        return t + WrapAngle(std::atan2(Q10 * c + Q11 * s, Q00 * c + Q01 * s) - t);
    }
    bool Mirrors() const { return Q00 * Q11 - Q01 * Q10 < 0; }
};

// The columns of the map times the radii must be orthogonal (then the image is an upright
// ellipse) and neither may vanish (a map that flattens the ellipse to a line keeps nothing).
bool KeepsEllipseUpright(const TPlaneMap& m, double rx, double ry, UprightEllipse& e) {
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    if (!(rx > 0) || !(ry > 0)) return false;
    const double p00 = m.A * m.A * rx * rx + m.B * m.B * ry * ry;
    const double p11 = m.C * m.C * rx * rx + m.D * m.D * ry * ry;
    const double p01 = m.A * m.C * rx * rx + m.B * m.D * ry * ry;
    const double size = p00 + p11;
    if (!(size > 0) || !std::isfinite(size)) return false;
    if (std::fabs(p01) > kShapeTolerance * size) return false;
    if (p00 <= kShapeTolerance * size || p11 <= kShapeTolerance * size) return false;
    e.Rx = std::sqrt(p00);
    e.Ry = std::sqrt(p11);
    e.Q00 = m.A * rx / e.Rx;
    e.Q01 = m.B * ry / e.Rx;
    e.Q10 = m.C * rx / e.Ry;
    e.Q11 = m.D * ry / e.Ry;
    return true;
}

// True when the map sends the axes onto the axes (a scale, a mirror in X or Y, a
// quarter turn).
bool IsUprightMap(const TPlaneMap& m) {
    const double size = std::fabs(m.A) + std::fabs(m.B) + std::fabs(m.C) + std::fabs(m.D);
    if (!(size > 0)) return false;
    const double eps = kShapeTolerance * size;
    return (std::fabs(m.B) <= eps && std::fabs(m.C) <= eps) || (std::fabs(m.A) <= eps && std::fabs(m.D) <= eps);
}

// The box of four points.
void BoxOf(const TVectorRecord (&corners)[4], float& x1, float& y1, float& x2, float& y2) {
    x1 = x2 = corners[0].X;
    y1 = y2 = corners[0].Y;
    for (const TVectorRecord& c : corners) {
        const float x = c.X, y = c.Y;
        x1 = std::min(x1, x);
        y1 = std::min(y1, y);
        x2 = std::max(x2, x);
        y2 = std::max(y2, y);
    }
}

TVectorRecord Mapped(const TPlaneMap& m, TVectorRecord r) {
    MapPoint(m, r);
    return r;
}

// One pass over a run of records, writing the mapped run into out.
class RunMapper {
public:
    RunMapper(const TPlaneMap& map, std::vector<TVectorRecord>& out) : map_(map), out_(out) {}

    void Run(const std::vector<TVectorRecord>& in) {
        for (size_t i = 0; i < in.size(); ++i) {
            const TVectorRecord& r = in[i];
            const uint8_t next = i + 1 < in.size() ? in[i + 1].Op : op::Empty;
            const uint8_t before = i > 0 ? in[i - 1].Op : op::Empty;
            switch (r.Op) {
                case op::Empty:
                    out_.push_back(before == op::Arc ? Mapped(map_, r) : r);
                    if (before == op::Arc) point_ = r;
                    break;
                case op::ExtentsMin:
                    if (next == op::ExtentsMax) {
                        ExtentsPair(r, in[i + 1]);
                        ++i;
                    } else {
                        out_.push_back(r);
                    }
                    break;
                case op::Arc: Arc(r); break;
                case op::EllipseRadii:
                    if (next == op::EllipseArc) {
                        EllipseArc(&r, in[i + 1]);
                        ++i;
                    } else if (IsStartOp(before)) {
                        FullEllipse(r);
                    } else {
                        Radii(r);
                    }
                    break;
                case op::EllipseArc: EllipseArc(nullptr, r); break;
                case kRectangleOp:
                    if (IsStartOp(before))
                        Rectangle(r);
                    else
                        out_.push_back(r);
                    break;
                default:
                    if (IsPointRecordOp(r.Op)) {
                        out_.push_back(Mapped(map_, r));
                        point_ = r;
                    } else {
                        out_.push_back(r);
                    }
                    break;
            }
        }
    }

private:
    const TPlaneMap& map_;
    std::vector<TVectorRecord>& out_;
    TVectorRecord point_{};         // the last point of the source run, unmapped
    double radiiX_ = 0, radiiY_ = 0;  // the radii of the last op-20 record, unmapped

    // The points of an arc or ellipse of the source run from the current point, mapped.
    void Flatten(double rx, double ry, double start, double sweep) {
        TVectorRecord points[kArcPointCapacity + 1];
        int16_t count = 0;
        ArcToPoints(points, count, point_.X, point_.Y, point_.Z, static_cast<float>(rx), static_cast<float>(ry),
                    static_cast<float>(start), static_cast<float>(sweep));
        for (int k = 0; k < count; ++k) out_.push_back(Mapped(map_, points[k]));
        if (count > 0) point_ = points[count - 1];
    }

    void Arc(const TVectorRecord& r) {
        const double radius = r.X;
        UprightEllipse e;
        if (KeepsEllipseUpright(map_, radius, radius, e) && std::fabs(e.Rx - e.Ry) <= kShapeTolerance * e.Rx) {
            TVectorRecord a = r;
            a.X = static_cast<float>(radius < 0 ? -e.Rx : e.Rx);
            a.Y = static_cast<float>(e.MapAngle(r.Y));
            if (e.Mirrors()) a.Z = -r.Z;
            out_.push_back(a);
            return;
        }
        Flatten(radius, radius, r.Y, r.Z);
    }

    // The start record the shape hangs on is the last record written.
    void FullEllipse(const TVectorRecord& r) {
        radiiX_ = r.X;
        radiiY_ = r.Y;
        if (!(r.X > 0) || !(r.Y > 0)) {
            out_.push_back(r);  // radii that make no ellipse
            return;
        }
        UprightEllipse e;
        if (KeepsEllipseUpright(map_, r.X, r.Y, e)) {
            // The centre lies the x radius left of the start; the start goes back to the new
            // ellipse's angle 0.
            TVectorRecord centre = point_;
            centre.X = static_cast<float>(static_cast<double>(point_.X) - std::fabs(r.X));
            MapPoint(map_, centre);
            TVectorRecord& start = out_.back();
            start.X = static_cast<float>(static_cast<double>(centre.X) + e.Rx);
            start.Y = centre.Y;
            TVectorRecord radii = r;
            radii.X = static_cast<float>(e.Rx);
            radii.Y = static_cast<float>(e.Ry);
            out_.push_back(radii);
            return;
        }
        // The last point closes the contour exactly on its start.
        const TVectorRecord start = point_;
        const size_t before = out_.size();
        Flatten(r.X, r.Y, 0.0, kTwoPi);
        if (out_.size() > before) out_.back() = Mapped(map_, TVectorRecord{op::Point, start.X, start.Y, start.Z});
        point_ = start;
    }

    void Radii(const TVectorRecord& r) {
        radiiX_ = r.X;
        radiiY_ = r.Y;
        UprightEllipse e;
        TVectorRecord radii = r;
        if (KeepsEllipseUpright(map_, r.X, r.Y, e)) {
            radii.X = static_cast<float>(e.Rx);
            radii.Y = static_cast<float>(e.Ry);
        }
        out_.push_back(radii);
    }

    // An elliptical arc (start angle X, sweep Y) with the radii of the op-20 record before
    // it (given when it stands right before the arc).
    void EllipseArc(const TVectorRecord* radii, const TVectorRecord& r) {
        if (radii != nullptr) {
            radiiX_ = radii->X;
            radiiY_ = radii->Y;
        }
        UprightEllipse e;
        if (KeepsEllipseUpright(map_, radiiX_, radiiY_, e)) {
            if (radii != nullptr) {
                TVectorRecord mapped = *radii;
                mapped.X = static_cast<float>(e.Rx);
                mapped.Y = static_cast<float>(e.Ry);
                out_.push_back(mapped);
            }
            TVectorRecord a = r;
            a.X = static_cast<float>(e.MapAngle(r.X));
            if (e.Mirrors()) a.Y = -r.Y;
            out_.push_back(a);
            return;
        }
        if (radiiX_ > 0 && radiiY_ > 0) {
            Flatten(radiiX_, radiiY_, r.X, r.Y);
            return;
        }
        // Radii that make no ellipse: the records stay as they were.
        if (radii != nullptr) out_.push_back(*radii);
        out_.push_back(r);
    }

    // The rectangle of width X and height Y whose lower-left corner is the start record
    // written last.
    void Rectangle(const TVectorRecord& r) {
        const TVectorRecord s = point_;
        TVectorRecord corners[4] = {{op::Point, s.X + r.X, s.Y, s.Z},
                                    {op::Point, s.X + r.X, s.Y + r.Y, s.Z},
                                    {op::Point, s.X, s.Y + r.Y, s.Z},
                                    {op::Point, s.X, s.Y, s.Z}};
        for (TVectorRecord& c : corners) MapPoint(map_, c);
        if (IsUprightMap(map_)) {
            TVectorRecord& start = out_.back();
            float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            BoxOf(corners, x1, y1, x2, y2);
            start.X = x1;
            start.Y = y1;
            TVectorRecord size = r;
            size.X = x2 - x1;
            size.Y = y2 - y1;
            out_.push_back(size);
            return;
        }
        for (const TVectorRecord& c : corners) out_.push_back(c);
    }

    void ExtentsPair(const TVectorRecord& low, const TVectorRecord& high) {
        TVectorRecord corners[4] = {low, high, {0, low.X, high.Y, 0}, {0, high.X, low.Y, 0}};
        for (TVectorRecord& c : corners) MapPoint(map_, c);
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        BoxOf(corners, x1, y1, x2, y2);
        TVectorRecord a = low, b = high;
        a.X = x1;
        a.Y = y1;
        b.X = x2;
        b.Y = y2;
        out_.push_back(a);
        out_.push_back(b);
    }
};

}  // namespace

TPlaneMap ScaleMapAbout(double cx, double cy, double fx, double fy) {
    return TPlaneMap{fx, 0.0, 0.0, fy, cx - fx * cx, cy - fy * cy};
}

TPlaneMap ShearMap(double refY, double k) { return TPlaneMap{1.0, k, 0.0, 1.0, -k * refY, 0.0}; }

TPlaneMap RotateMapAbout(double cx, double cy, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    return TPlaneMap{c, -s, s, c, cx - (c * cx - s * cy), cy - (s * cx + c * cy)};
}

TPlaneMap MirrorMapAboutLine(double x1, double y1, double x2, double y2) {
    const double dx = x2 - x1, dy = y2 - y1;
    const double length = std::hypot(dx, dy);
    if (!(length > 0)) return TPlaneMap{};
    const double ux = dx / length, uy = dy / length;
    const double a = 2 * ux * ux - 1, b = 2 * ux * uy, d = 2 * uy * uy - 1;
    return TPlaneMap{a, b, b, d, x1 - (a * x1 + b * y1), y1 - (b * x1 + d * y1)};
}

TPlaneMap MoveMap(double dx, double dy) { return TPlaneMap{1.0, 0.0, 0.0, 1.0, dx, dy}; }

void MapPoint(const TPlaneMap& map, float& x, float& y) {
    const double px = x, py = y;
    x = static_cast<float>(map.A * px + map.B * py + map.E);
    y = static_cast<float>(map.C * px + map.D * py + map.F);
}

void MapPoint(const TPlaneMap& map, TVectorRecord& record) {
    float x = record.X, y = record.Y;
    MapPoint(map, x, y);
    record.X = x;
    record.Y = y;
}

void MapPoint(const TPlaneMap& map, TVectorRecord2D& record) {
    float x = record.X, y = record.Y;
    MapPoint(map, x, y);
    record.X = x;
    record.Y = y;
}

bool IsPointRecordOp(uint8_t o) {
    return o == op::Point || o == op::ContourStart || o == op::Point3D || (o >= op::Bezier1 && o <= op::CentreArc) ||
           (o >= op::SmoothControl && o <= op::ContourStart3D);
}

void TransformRecords(std::vector<TVectorRecord>& records, const TPlaneMap& map) {
    std::vector<TVectorRecord> out;
    out.reserve(records.size());
    RunMapper(map, out).Run(records);
    records.swap(out);
}

bool TransformVectorArray(TVectorArray& array, const TPlaneMap& map) {
    if (array.Records == nullptr || array.Count <= 0) return true;
    const int32_t count = std::min(array.Count, array.Capacity);
    std::vector<TVectorRecord> records(array.Records, array.Records + count);
    TransformRecords(records, map);
    const auto size = static_cast<int32_t>(records.size());
    if (size > array.Capacity) {
        auto* grown = new (std::nothrow) TVectorRecord[static_cast<size_t>(size)];
        if (grown == nullptr) return false;
        delete[] array.Records;
        array.Records = grown;
        array.Capacity = size;
    }
    std::copy(records.begin(), records.end(), array.Records);
    array.Count = size;
    return true;
}

bool TransformRecordFile(const std::string& name, const TPlaneMap& map) {
    TVectorArray array{};
    LoadVectorArray(name, array);
    if (array.Records == nullptr && GetRecordCount(name) > 0) return false;
    bool ok = TransformVectorArray(array, map);
    if (ok) {
        int32_t written = 0;
        SaveVectorArray(name, array, written);
        ok = written == array.Count;
    }
    FreeVectorArray(array);
    return ok;
}

}  // namespace zevo
