/*
 * Appends the vector records of one file to another, rounding arcs to hundredths and pulling
 * nearly closed contours shut. Both files are loaded into memory, and the records pass through in
 * order while a running current point supplies the place from which an arc begins. An arc and the
 * point behind it are handled as a pair. The target is written back once, at the end.
 */
#include "text/GlyphArcRounding.h"

#include <cmath>
#include <vector>

#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "text/GlyphCoding.h"

namespace zevo {

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;
constexpr double kEndGap = 0.01;
constexpr double kCloseGap = 0.02;

double RoundTo(double v, double step) { return std::nearbyint(v / step) * step; }

// Closes the contour that starts at index start when its last point lies near the start.
void CloseContour(std::vector<TVectorRecord>& out, size_t start) {
    // A start equal to the size means no contour has begun; a lone first record has nothing to
    // close.
    if (start + 1 >= out.size()) return;
    TVectorRecord& last = out.back();
    if (last.Op != op::Point) return;
    const double dx = last.X - out[start].X, dy = last.Y - out[start].Y;
    if (std::hypot(dx, dy) <= kCloseGap && (dx != 0 || dy != 0)) {
        last.X = out[start].X;
        last.Y = out[start].Y;
    }
}

}  // namespace

void RoundArcsToGlyphPrecision(const std::string& source, const std::string& target) {
    const std::vector<TVectorRecord> in = LoadVectorRecords(source);
    std::vector<TVectorRecord> out = LoadVectorRecords(target);
    // Records already in the target lie before this index, so closing a contour leaves them
    // untouched.
    size_t contour = out.size();
    double px = 0, py = 0;
    for (size_t k = 0; k < in.size(); ++k) {
        TVectorRecord r = in[k];
        if (r.Op == op::ContourStart) {
            CloseContour(out, contour);
            contour = out.size();
        }
        if (r.Op == op::Arc) {
            const double radius = RoundTo(r.X, 0.01);
            // Rounding happens in degrees, then returns to radians: 1 rad is 57.2958 degrees,
            // becomes 57.30, and is stored as about 1.00007 rad.
            const double start = RoundTo(r.Y / kDegree, 0.01) * kDegree;
            const double sweep = RoundTo(r.Z / kDegree, 0.01) * kDegree;
            // The centre follows from the current point: at (10, 0) with radius 5 and start 0 it
            // is (5, 0), and a sweep of 90 degrees ends at (5, 5).
            const double cx = px - radius * std::cos(start), cy = py - radius * std::sin(start);
            const double ex = cx + radius * std::cos(start + sweep), ey = cy + radius * std::sin(start + sweep);
            out.push_back({op::Arc, static_cast<float>(radius), static_cast<float>(start), static_cast<float>(sweep)});
            px = ex;
            py = ey;
            // The end point that follows the arc: a line to it when the rounded arc misses it.
            if (k + 1 < in.size() && in[k + 1].Op == op::Point) {
                const TVectorRecord& end = in[++k];
                if (std::hypot(end.X - ex, end.Y - ey) > kEndGap) out.push_back(end);
                // The true end point becomes current even when no line was written, so the next
                // arc is computed from unrounded coordinates.
                px = end.X;
                py = end.Y;
            }
            continue;
        }
        out.push_back(r);
        if (r.Op == op::Point || r.Op == op::ContourStart || r.Op == 12) {
            px = r.X;
            py = r.Y;
        }
    }
    // No further contour start follows the last contour, so it is closed here.
    CloseContour(out, contour);
    int32_t written = 0;
    TVectorArray array;
    array.Records = out.data();
    array.Count = static_cast<int32_t>(out.size());
    array.Capacity = array.Count;
    SaveVectorArray(target, array, written);
}

}  // namespace zevo
