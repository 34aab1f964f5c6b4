// The straight segment of the offset engine and the geometry it is built from. Shared
// by the engine's preparation (OffsetEngine.cpp) and its tracing (OffsetTrace.cpp).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace zevo {

inline constexpr double kPi = 3.141592653589793;
inline constexpr double kTwoPi = 6.283185307179586;
inline constexpr double kOneDegree = 0.01745329;

// One straight segment: a line of a prepared contour, its offset line, or a control
// vector of the tracing.
struct TOffsetLine {
    uint8_t kind = 0;   // vertex at the start: 0 smooth, trimmed or rounded; 1 concave beyond
                        // the maximum angle; 2 other concave corner of 1 degree or more
    uint8_t axis = 0;   // 0 when |DX| > |DY|, else 1
    int32_t segmentNumber = 0;
    double X = 0, Y = 0;    // start
    double DX = 0, DY = 0;  // end minus start
    float slope = 0;        // DY/DX on axis 0, DX/DY on axis 1
    float angle = 0;        // direction in [0, 2 pi)

    double EndX() const { return X + DX; }
    double EndY() const { return Y + DY; }
};

// The length of a vector (coordinates are far from overflowing, so no scaling).
inline double Length(double x, double y) { return std::sqrt(x * x + y * y); }

// Direction, axis and slope of a line from its DX and DY.
inline void ComputeLineShape(TOffsetLine& line) {
    line.axis = std::fabs(line.DX) > std::fabs(line.DY) ? 0 : 1;
    if (line.axis == 0)
        line.slope = line.DX != 0 ? static_cast<float>(line.DY / line.DX) : 0.0f;
    else
        line.slope = line.DY != 0 ? static_cast<float>(line.DX / line.DY) : 0.0f;
    double a = std::atan2(line.DY, line.DX);
    if (a < 0) a += kTwoPi;
    if (a >= kTwoPi) a -= kTwoPi;
    line.angle = static_cast<float>(a);
}

// The angle between two directions, 0..pi.
inline double AngleBetween(double a, double b) {
    double d = std::fabs(a - b);
    while (d > kTwoPi) d -= kTwoPi;
    return d > kPi ? kTwoPi - d : d;
}

// Intersection of the infinite lines p + t d and q + u e; false when parallel.
inline bool IntersectLines(double px, double py, double dx, double dy, double qx, double qy, double ex, double ey,
                           double& t, double& u) {
    const double den = dx * ey - dy * ex;
    const double scale2 = (dx * dx + dy * dy) * (ex * ex + ey * ey);
    if (!(den * den > 1e-30 * scale2) || scale2 == 0.0) return false;
    const double wx = qx - px, wy = qy - py;
    t = (wx * ey - wy * ex) / den;
    u = (wx * dy - wy * dx) / den;
    return true;
}

// The band a segment sweeps: source start, source end, offset end, offset start.
struct TOffsetBand {
    double x[4], y[4];
};

inline TOffsetBand BandOf(const TOffsetLine& s, const TOffsetLine& o) {
    return TOffsetBand{{s.X, s.EndX(), o.EndX(), o.X}, {s.Y, s.EndY(), o.EndY(), o.Y}};
}

// The bounding box of a band grown by a margin larger than the tracing's range
// tolerance: a control vector lies in both bands (up to that tolerance), so bands whose
// boxes do not meet give none.
inline constexpr double kBandBoxMargin = 0.001;

struct TBandBox {
    double x0, y0, x1, y1;
    bool Meets(const TBandBox& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
};

inline TBandBox BandBoxOf(const TOffsetBand& b) {
    TBandBox r{b.x[0], b.y[0], b.x[0], b.y[0]};
    for (int k = 1; k < 4; ++k) {
        r.x0 = std::min(r.x0, b.x[k]);
        r.y0 = std::min(r.y0, b.y[k]);
        r.x1 = std::max(r.x1, b.x[k]);
        r.y1 = std::max(r.y1, b.y[k]);
    }
    return {r.x0 - kBandBoxMargin, r.y0 - kBandBoxMargin, r.x1 + kBandBoxMargin, r.y1 + kBandBoxMargin};
}

// Everything the tracing of one offset line needs.
struct TraceInput {
    uint8_t side = 0;
    double distance = 0;
    const std::vector<TOffsetLine>* source = nullptr;  // all prepared lines, by segment number
    const std::vector<TOffsetLine>* offset = nullptr;  // their offset lines
    const std::vector<int32_t>* contourOf = nullptr;   // contour of each segment
    const std::vector<int32_t>* firstOf = nullptr;     // first segment of each contour (and the total)
};

// A point of a traced stretch.
struct TracePoint {
    double x, y;
};

// Builds the control list of segment g from its candidates (ascending segment numbers,
// only those whose band box meets g's), traces the valid stretch and returns its points.
// code receives 7, 8, 10 or 13 on a failure (the points are then those found so far),
// else stays as it is.
void TraceOffsetLine(const TraceInput& in, int32_t g, const std::vector<int32_t>& candidates,
                     std::vector<TracePoint>& points, int32_t& code);

}  // namespace zevo
