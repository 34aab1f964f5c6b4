#include "core/ArcPoints.h"

#include <algorithm>
#include <cmath>

#include "core/GeneralSettings.h"

namespace zevo {

uint16_t ArcStepsFixed = 159;

void ResetArcPoints() { ArcStepsFixed = 159; }

namespace {

// Every computation runs in extended precision; the values the routines keep on the way
// (step rate, step count, centre, the running angle) are held in Real: float for the
// single-precision routines, double for ArcToPointsDouble.
using Ext = long double;

// Inner steps ArcToPointsDistinct walks at most. The plain routines stop at the point
// capacity; the distinct one may leave out any number of points, so a tiny arc with an
// absurd sweep would otherwise walk for ever. No real arc comes near this bound.
constexpr Ext kMostDistinctSteps = 1000000;

constexpr Ext kDistinctDistance = 0.001L;
constexpr Ext kDistinctMinSteps = 10;

template <typename Real>
struct ArcJob {
    TVectorRecord* points;
    int32_t count;
    float z;
    Real radiusX, radiusY;
    Real centreX, centreY;
    bool distinct;
    Real lastX, lastY;  // the point written last (ArcToPointsDistinct)

    // Writes the point at the angle unless the array is full; an inner point of the
    // distinct form is also left out when it lies within 0.001 of the last one written.
    void Put(Ext angle, bool inner) {
        if (count >= kArcPointCapacity) return;
        const float x = static_cast<float>(std::cos(angle) * radiusX + centreX);
        const float y = static_cast<float>(std::sin(angle) * radiusY + centreY);
        if (distinct) {
            if (inner && std::hypot(Ext(x) - lastX, Ext(y) - lastY) <= kDistinctDistance) return;
            lastX = x;
            lastY = y;
        }
        TVectorRecord& r = points[count++];
        r.Op = op::Point;
        r.X = x;
        r.Y = y;
        r.Z = z;
    }
};

// The step rate of an arc, in steps per radian; sizeRule tells whether it came from the
// size (step 3 of the rule) rather than from the upper limit.
template <typename Real>
Real StepRate(Real radiusX, Real radiusY, bool& sizeRule) {
    const Ext s = std::fabs(Ext(radiusX)) + std::fabs(Ext(radiusY));
    const Real h = static_cast<Real>(s / 8 * ArcPrecision);
    sizeRule = !(h > ArcStepsPerRadianMax);
    if (!sizeRule) return s > 500 ? static_cast<Real>(ArcStepsFixed) : static_cast<Real>(ArcStepsPerRadianMax);
    return std::max(h, static_cast<Real>(ArcStepsPerRadianMin));
}

template <typename Real>
int32_t GenerateArc(TVectorRecord* points, float startX, float startY, float z, Real radiusX, Real radiusY,
                    Real startAngle, Real sweep, bool distinct) {
    bool sizeRule = false;
    Real rate = StepRate(radiusX, radiusY, sizeRule);
    if (distinct && sizeRule && sweep != 0 && std::fabs(Ext(sweep) * rate) < kDistinctMinSteps)
        rate = static_cast<Real>(std::fabs(kDistinctMinSteps / sweep));

    ArcJob<Real> job{points,
                     0,
                     z,
                     radiusX,
                     radiusY,
                     static_cast<Real>(startX - std::cos(Ext(startAngle)) * radiusX),
                     static_cast<Real>(startY - std::sin(Ext(startAngle)) * radiusY),
                     distinct,
                     startX,
                     startY};

    Real n = static_cast<Real>(Ext(sweep) * rate);
    if (n < 0) {
        rate = -rate;
        n = std::fabs(n);
    }
    if (n > 2) {
        Ext inner = std::nearbyint(Ext(n)) - 1;
        if (distinct) inner = std::min(inner, kMostDistinctSteps);
        const Real step = static_cast<Real>(1 / Ext(rate));
        Real angle = startAngle;
        // Once the array is full every further write is skipped: stop there.
        for (Ext k = 1; k <= inner && job.count < kArcPointCapacity; ++k) {
            angle = static_cast<Real>(Ext(angle) + step);
            job.Put(angle, true);
        }
    } else if (n > 1.5) {
        job.Put(Ext(startAngle) + Ext(sweep) / 2, true);
    }
    job.Put(Ext(startAngle) + Ext(sweep), false);
    return job.count;
}

}  // namespace

void ArcToPoints(TVectorRecord* points, int16_t& count, float startX, float startY, float z, float radiusX,
                 float radiusY, float startAngle, float sweep) {
    count = static_cast<int16_t>(
        GenerateArc<float>(points, startX, startY, z, radiusX, radiusY, startAngle, sweep, false));
}

void ArcToPoints2(TVectorRecord* points, int16_t& count, float startX, float startY, float z, float radiusX,
                  float radiusY, float startAngle, float sweep) {
    ArcToPoints(points, count, startX, startY, z, radiusX, radiusY, startAngle, sweep);
}

void ArcToPointsDouble(TVectorRecord* points, int32_t& count, float startX, float startY, float z, double radiusX,
                       double radiusY, double startAngle, double sweep) {
    count = GenerateArc<double>(points, startX, startY, z, radiusX, radiusY, startAngle, sweep, false);
}

void ArcToPointsDistinct(TVectorRecord* points, int16_t& count, float startX, float startY, float z, float radiusX,
                         float radiusY, float startAngle, float sweep) {
    count = static_cast<int16_t>(
        GenerateArc<float>(points, startX, startY, z, radiusX, radiusY, startAngle, sweep, true));
}

void EllipseToPoints(const TExtentsPair2D& extents, TVectorRecord* points, int16_t& count) {
    constexpr float kFullTurn = 6.2831855f;
    const float minX = extents.Min.X, minY = extents.Min.Y;
    const float maxX = extents.Max.X, maxY = extents.Max.Y;
    const float radiusX = static_cast<float>((Ext(maxX) - minX) / 2);
    const float radiusY = static_cast<float>((Ext(maxY) - minY) / 2);
    const float startY = static_cast<float>((Ext(minY) + maxY) / 2);
    ArcToPoints(points, count, maxX, startY, 0.0f, radiusX, radiusY, 0.0f, kFullTurn);
    // The arc always ends with at least one point; close the contour on its first one.
    points[count] = points[0];
    points[0].Op = op::ContourStart;
    ++count;
}

}  // namespace zevo
