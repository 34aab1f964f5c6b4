// Geometric pattern paths appended to an existing vector file: Archimedean spirals and
// helices, radial lines and concentric circles about a centre. The clearing-pattern and
// drilling-pattern commands, the relief pattern tools and the drilling cycles use them.
//
// Coordinates mm, angles radians unless a name says degrees, depths (Z) positive downwards.
// Points are op 10 (2D) or op 12 (3D); op 11 is a move. A point whose op equals the
// previous point's op (or is 10) and which lies at most 0.001 from it in 3D is dropped.
// With a pen of 0 or more every kept point is drawn in the view in the copy mode of that
// pen. Records go through a buffer of 1,000 records; a write that falls short stops the
// pattern (CalcErrorCode 1011), a file that cannot be opened sets 1001.
//
// Result (the stop flag): true when the file could not be opened or a write fell short;
// WriteSpiralPath also answers true when its parameters are refused and nothing was
// written. The other two answer false for refused parameters (nothing to do).
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// A spiral about (cx, cy) from the start radius to the end radius, the angle stepping by
// angleStep from startAngle, the radius by radialPitch and Z by zPitch per turn (both taken
// by size), while Z is not beyond zLimit. Equal radii and a Z pitch make a
// helix. mode: 'E' a full circle at the start when outward and at the end when inward, 'J'
// the opposite, 'K' both, anything else none (full circles below radius 0.1 are left out);
// the end circle lies at the radius and Z of the last spiral point. Refused (true, nothing
// written): equal radii with a Z pitch of 0 or a radius of at most 0.009, |angleStep| at
// most pi / 2000, both pitches at most 0.009.
bool WriteSpiralPath(const std::string& file, char mode, int16_t pen, float cx, float cy, float startRadius,
                     float endRadius, float startAngle, float angleStep, float radialPitch, float zPitch, float startZ,
                     float zLimit);

// round(2 pi R2 / step) lines about (cx, cy) at equal angles from angle 0, alternately from
// R1 (Z z1) to R2 (Z z2) and back, after a move to angle 0 on R1; with lift each line
// starts with a move. Refused (false): R1 = R2 or |step| at most 0.009.
bool WriteRadialLinesPath(const std::string& file, int16_t pen, bool is3D, float cx, float cy, float r1, float r2,
                          float step, float z1, float z2, bool lift);

// Concentric circles from the start to the end radius: n = |end - start| / |radialStep|, the
// count round(n), one more when n is not whole; the first circle at the start radius but at
// least half the step, the others evenly up to the end radius; Z from startZ to endZ. Each
// circle starts at angle 0; an angle step smaller than max(0.025 / radius, 0.005) is
// enlarged to a whole fraction of a turn. startMode: 0 a move to the centre first; 1 with
// entryDepth above 0 a point before the first circle, on its radius line at entryDepth above
// endZ (entryAngle degrees); 2 and 3 a move to the first circle; 3 also starts every circle
// with a move, otherwise circles are joined radially. Refused (false): equal radii or a
// radial step of at most 0.009.
bool WriteConcentricCirclesPath(const std::string& file, int16_t pen, bool is3D, float cx, float cy,
                                float startRadius, float endRadius, float angleStep, float radialStep, float startZ,
                                float endZ, float entryAngle, float entryDepth, uint8_t startMode);

}  // namespace zevo
