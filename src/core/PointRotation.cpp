/*
 * Turns points about a centre by chaining plane turns on the offsets from that centre. Each turn
 * works on the coordinates the one before it left, so the order of the planes changes the result.
 */
#include "core/PointRotation.h"

#include <cmath>

namespace zevo {

namespace {

constexpr float kPi = 3.14159265358979f;

}  // namespace

void TurnInPlane(float& a, float& b, float angle) {
    const float r = std::sqrt(a * a + b * b);
    float phi;
    if (a == 0.0f) {
        // Avoids a division by zero; at the origin r is 0, so the angle picked has no effect.
        phi = b > 0.0f ? kPi / 2.0f : -kPi / 2.0f;
    } else {
        phi = std::atan(b / a);
        // atan covers only the half-plane a > 0: (-1, 1) gives -pi/4, and adding pi yields the
        // true direction 3pi/4.
        if (a < 0.0f) phi += kPi;
    }
    a = r * std::cos(phi + angle);
    b = r * std::sin(phi + angle);
}

void RotatePoint3Angles(float& x, float& y, float& z, const TVectorRecord& centre, float angleXY, float angleYZ,
                        float angleXZ) {
    if (angleXY == 0.0f && angleYZ == 0.0f && angleXZ == 0.0f) return;
    float px = x - centre.X, py = y - centre.Y, pz = z - centre.Z;
    // Skipping a zero turn spares the coordinates the rounding of the square root and the
    // trigonometry.
    if (angleXY != 0.0f) TurnInPlane(px, py, angleXY);
    if (angleYZ != 0.0f) TurnInPlane(py, pz, angleYZ);
    if (angleXZ != 0.0f) TurnInPlane(px, pz, angleXZ);
    x = px + centre.X;
    y = py + centre.Y;
    z = pz + centre.Z;
}

void RotatePoint2Angles(float& x, float& y, float& z, const TVectorRecord& centre, float angleXY, float angleYZ) {
    if (angleXY == 0.0f && angleYZ == 0.0f) return;
    float px = x - centre.X, py = y - centre.Y, pz = z - centre.Z;
    TurnInPlane(px, py, angleXY);
    TurnInPlane(py, pz, angleYZ);
    x = px + centre.X;
    y = py + centre.Y;
    z = pz + centre.Z;
}

void RotateRecord3Angles(TVectorRecord& v, const TVectorRecord& centre, float angleXY, float angleYZ, float angleXZ) {
    float x = v.X, y = v.Y, z = v.Z;
    RotatePoint3Angles(x, y, z, centre, angleXY, angleYZ, angleXZ);
    v.X = x;
    v.Y = y;
    v.Z = z;
}

}  // namespace zevo
