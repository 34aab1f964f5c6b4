/*
 * Generates spirals, radial lines and concentric circles as path records, appends them to a file
 * and draws them when a pen is given. Each pattern function checks its sizes, opens a
 * PatternWriter and feeds it points worked out from angle and radius; the writer filters, draws
 * and buffers them. The loops watch the writer's stop flag, and Close must come last because it
 * writes what is still buffered. A file that cannot be opened or a short write gives true.
 */
#include "toolpath/PatternPaths.h"

#include <cmath>
#include <numbers>

#include "core/ScreenPixels.h"
#include "core/VectorRecords.h"
#include "toolpath/PathAppender.h"
#include "ui/VectorDrawing.h"

namespace zevo {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kDegree = std::numbers::pi / 180.0;
constexpr size_t kPatternBufferRecords = 1000;
constexpr double kSamePoint = 0.001;  // a point this close to the previous one is dropped
// A sum of steps short of a whole turn by less than this part of one step is a whole turn
// (angle steps come as 32-bit floats: 72 steps of 5 degrees fall short by about 2e-7).
constexpr double kTurnSlack = 1e-3;
constexpr int kCopyMode = 13;

// The points of one pattern: dropped when they repeat the previous one, drawn with a pen of
// 0 or more, appended through a buffer. Stopped once a write fell short.
class PatternWriter {
public:
    explicit PatternWriter(int16_t pen) : pen_(pen) {}

    bool Open(const std::string& file) {
        if (!out_.Open(file)) return false;
        if (pen_ >= 0) SetDrawMode(kCopyMode, static_cast<uint16_t>(pen_));
        return true;
    }

    void Point(uint8_t opCode, double x, double y, double z) {
        const TVectorRecord r{opCode, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
        // The distance is measured from the last point that was kept, so tiny steps add up until
        // one passes 0.001. A plain point on top of its contour start is dropped, but a 3D point
        // there is kept because its op differs.
        if (havePrevious_ && (opCode == previous_.Op || opCode == op::Point)) {
            const double dx = static_cast<double>(r.X) - previous_.X, dy = static_cast<double>(r.Y) - previous_.Y;
            const double dz = static_cast<double>(r.Z) - previous_.Z;
            if (std::sqrt(dx * dx + dy * dy + dz * dz) <= kSamePoint) return;
        }
        if (pen_ >= 0) {
            if (opCode == op::ContourStart || !havePrevious_)
                MoveToWorld(r.X, r.Y);
            else
                LineToWorld(r.X, r.Y);
        }
        previous_ = r;
        havePrevious_ = true;
        out_.Put(r);
    }

    // A record written as it is: not compared, not drawn, not the previous point.
    void Straight(const TVectorRecord& r) { out_.Put(r); }

    bool Stopped() const { return out_.Failed(); }

    // Writes the rest; the stop flag.
    bool Close() { return !out_.Close(); }

private:
    int16_t pen_;
    PathAppender out_{kPatternBufferRecords};
    TVectorRecord previous_{};
    bool havePrevious_ = false;
};

double WrapAngle(double a) {
    if (a > kTwoPi) a -= kTwoPi;
    if (a < 0) a += kTwoPi;
    return a;
}

}  // namespace

bool WriteSpiralPath(const std::string& file, char mode, int16_t pen, float cx, float cy, float startRadius,
                     float endRadius, float startAngle, float angleStep, float radialPitch, float zPitch, float startZ,
                     float zLimit) {
    const double radial = std::fabs(radialPitch), pitch = std::fabs(zPitch);
    const double r0 = std::max(0.0f, startRadius), r1 = std::max(0.0f, endRadius);
    const double step = angleStep;
    if (r0 == r1 && (pitch <= 0 || r0 <= 0.009)) return true;
    // The negated test also refuses a step that is not a number. The step is in radians; the limit
    // equals 0.09 degrees.
    if (!(std::fabs(step) > std::numbers::pi / 2000)) return true;
    // The radius or the Z has to advance, or the spiral loop below would never reach its end.
    if (radial <= 0.009 && pitch <= 0.009) return true;
    PatternWriter w(pen);
    if (!w.Open(file)) return true;

    const uint8_t pointOp = pitch > 0 ? op::Point3D : op::Point;
    double angle = startAngle, r = r0, z = startZ;
    auto point = [&](uint8_t opCode, double radius, double height) {
        w.Point(opCode, cx + radius * std::cos(angle), cy + radius * std::sin(angle), height);
    };
    if (startZ != 0)
        point(op::Point3D, r, z);
    else
        point(op::ContourStart, r, 0);

    const bool outward = r1 >= r0;
    // Pitches are per whole turn. A quarter-turn step with a radial pitch of 4 and a Z pitch of 2
    // moves 1 in radius and 0.5 in Z per point.
    const double radialStep = std::fabs(step) * (outward ? radial : -radial) / kTwoPi;
    const double zStep = std::fabs(step) * pitch / kTwoPi;
    // Shares angle with the spiral, which therefore goes on from where the circle ended. A step
    // that does not divide the turn runs past it: 7 degrees gives 52 steps and 364 degrees.
    auto fullCircle = [&](double radius, double height) {
        if (radius < 0.1) return;
        double sum = 0;
        do {
            angle = WrapAngle(angle + step);
            point(pointOp, radius, height);
            sum += std::fabs(step);
        } while (sum < kTwoPi - kTurnSlack * std::fabs(step) && !w.Stopped());
    };
    // 'E' puts the full circle at the smaller radius, 'J' at the larger and 'K' at both, whichever
    // way the spiral runs. Equal radii count as outward.
    const bool startCircle = mode == 'K' || (mode == 'E' && outward) || (mode == 'J' && !outward);
    const bool endCircle = mode == 'K' || (mode == 'E' && !outward) || (mode == 'J' && outward);

    if (startCircle) fullCircle(r, z);
    double lastR = r, lastZ = z;
    r += radialStep;
    while (!w.Stopped() && z <= zLimit && (outward ? r <= r1 : r >= r1)) {
        angle = WrapAngle(angle + step);
        point(pointOp, r, z);
        lastR = r;
        lastZ = z;
        r += radialStep;
        z += zStep;
    }
    // The end circle at the last point: never beyond the end radius or the Z limit.
    if (endCircle && !w.Stopped()) fullCircle(lastR, lastZ);
    return w.Close();
}

bool WriteRadialLinesPath(const std::string& file, int16_t pen, bool is3D, float cx, float cy, float r1, float r2,
                          float step, float z1, float z2, bool lift) {
    const double size = std::fabs(step);
    if (r1 == r2 || size <= 0.009) return false;
    PatternWriter w(pen);
    if (!w.Open(file)) return true;
    // The step is the spacing along the circle of radius r2: r2 50 and step 10 give 31.4, rounded
    // to 31 lines.
    const auto lines = static_cast<int64_t>(std::nearbyint(kTwoPi * r2 / size));
    const uint8_t pointOp = is3D ? op::Point3D : op::Point;
    w.Point(op::ContourStart, cx + r1, cy, 0);
    for (int64_t i = 0; i < lines && !w.Stopped(); ++i) {
        const double a = static_cast<double>(i) * kTwoPi / static_cast<double>(lines);
        const double c = std::cos(a), s = std::sin(a);
        // Neighbouring lines run in opposite directions, so without lift the link to the next line
        // stays at one radius instead of crossing the pattern.
        const bool outward = i % 2 == 0;
        const double fromR = outward ? r1 : r2, toR = outward ? r2 : r1;
        const double fromZ = outward ? z1 : z2, toZ = outward ? z2 : z1;
        w.Point(lift ? op::ContourStart : pointOp, cx + fromR * c, cy + fromR * s, fromZ);
        w.Point(pointOp, cx + toR * c, cy + toR * s, toZ);
    }
    return w.Close();
}

bool WriteConcentricCirclesPath(const std::string& file, int16_t pen, bool is3D, float cx, float cy,
                                float startRadius, float endRadius, float angleStep, float radialStep, float startZ,
                                float endZ, float entryAngle, float entryDepth, uint8_t startMode) {
    double step = std::fabs(radialStep);
    const double r0 = std::max(0.0f, startRadius), r1 = std::max(0.0f, endRadius);
    if (r0 == r1 || step <= 0.009) return false;
    PatternWriter w(pen);
    if (!w.Open(file)) return true;

    const double n = std::fabs(r1 - r0) / step;
    // A fraction adds one circle to the rounded count. Radii 0 to 10 with step 3 give 3.33 and so
    // 4 circles; the first lies at 1.5 and the step becomes 8.5 / 3, which puts the last one at
    // 10.
    int64_t circles = static_cast<int64_t>(std::nearbyint(n)) + (n != std::trunc(n) ? 1 : 0);
    double first = r1, zStep = static_cast<double>(endZ) - startZ;
    if (circles > 1) {
        first = std::max(r0, step / 2);
        step = std::fabs(r1 - first) / static_cast<double>(circles - 1);
        zStep = (static_cast<double>(endZ) - startZ) / static_cast<double>(circles - 1);
        if (r1 < r0) step = -step;
    } else {
        circles = 1;
    }
    const uint8_t pointOp = is3D ? op::Point3D : op::Point;

    switch (startMode) {
        case 0: w.Point(op::ContourStart, cx, cy, 0); break;
        case 1:
            if (entryDepth > 0) {
                // entryAngle is in degrees, unlike angleStep. An angle of 45 and a depth of 4
                // shift the entry 2 towards the centre, and the limit of first keeps it from
                // passing the centre.
                const double a = std::min(first, std::tan(entryAngle * kDegree) * entryDepth / 2);
                w.Straight(TVectorRecord{op::Point3D, static_cast<float>(cx + first - a), cy,
                                         static_cast<float>(static_cast<double>(endZ) - entryDepth)});
            }
            break;
        case 2:
        case 3: w.Point(op::ContourStart, cx + first, cy, 0); break;
        default: break;
    }

    for (int64_t k = 0; k < circles && !w.Stopped(); ++k) {
        const double r = circles == 1 ? first : first + static_cast<double>(k) * step;
        const double z = startZ + static_cast<double>(k) * zStep;
        double da = angleStep;
        const double least = std::max(0.025 / r, 0.005);
        // Steps that are too small, zero or not a number are replaced by an even division of the
        // turn, keeping the direction. At radius 1 the least is 0.025, giving 251 parts; at radius
        // 0 it is infinite and a single full turn remains.
        if (!(std::fabs(da) >= least)) {
            const double parts = std::trunc(kTwoPi / least);
            da = std::copysign(parts >= 1 ? kTwoPi / parts : kTwoPi, da);
        }
        w.Point(startMode == 3 ? op::ContourStart : pointOp, cx + r, cy, z);
        double sum = 0;
        do {
            sum += std::fabs(da);
            const double a = std::copysign(sum, da);
            w.Point(pointOp, cx + r * std::cos(a), cy + r * std::sin(a), z);
        } while (sum < kTwoPi - kTurnSlack * std::fabs(da) && !w.Stopped());
    }
    return w.Close();
}

}  // namespace zevo
