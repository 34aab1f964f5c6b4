// Tool tilt over the relief: paths laid onto the relief working file with the tool axis
// tilted to the slope of the surface under each point, for five-axis machines. Every
// projected point gets the depth of the relief under it and is preceded by an angle
// record (op 131: X = tilt A about the X axis, Y = tilt B about the Y axis, Z = 0, both
// in radians); the multi-axis output (projection/MultiAxisOutput.h) turns them into axis
// positions. Entries and exits run along the tilted tool axis.
//
// Settings in the projection record (section 5; angles in radians, shown in degrees):
//   WrapAngles[0..3]  upper and lower limit of A, upper and lower limit of B
//   Values2792[0..2]  offset added to A, offset added to B, approach length (mm)
//   Value2806         a point's own depth: 1 along the tool axis, 2 vertical
//   Value2836         dead band of the angles
//   ZLimits[0..1]     X and Y offset of the test path (both 0: no test)
//   ZLimits[2..3]     largest extent (mm) and angle range (degrees) of a small contour
//
// Depths are positive downward, as in the relief projection (projection/ReliefProjection.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Hook.h"
#include "core/ProjectionSections.h"
#include "core/ReliefMemory.h"
#include "core/VectorRecords.h"
#include "ui/ChoiceMenus.h"
#include "ui/ParamForms.h"

namespace zevo {

// Outcome of TiltFileOnRelief.
inline constexpr int16_t kTiltDone = 0;
inline constexpr int16_t kTiltCancelled = 4;
inline constexpr int16_t kTiltAlreadyTilted = 5;

// How the slope samples the relief: bilinear, or each row smoothed along X over five or
// seven cells first.
inline constexpr uint8_t kTiltSampleBilinear = 0;
inline constexpr uint8_t kTiltSampleSmooth5 = 1;
inline constexpr uint8_t kTiltSampleSmooth7 = 2;

// Directions of a point's own depth (Value2806).
inline constexpr int16_t kOwnDepthAlongAxis = 1;
inline constexpr int16_t kOwnDepthVertical = 2;

// The relief in memory with the depth and the two tilt angles at a point.
class TTiltSampler {
public:
    // Loads the relief (16-bit, or float converted to 16-bit); the sample distances are
    // max (step / 2, cell size). False when the relief has no usable rows.
    bool Load(const std::string& name, bool absolute, float stepX, float stepY);
    // Raw height at (x, y) relative to the relief's origin by the sample kind; cells
    // beyond the relief are taken at its edge.
    [[nodiscard]] double RawAt(uint8_t kind, double x, double y) const;
    // Depth and angles at the world point (x, y): false (depth 0, angles untouched) when
    // the point lies outside the relief, in its last column or on its top row. The angles
    // are the plain slope angles; offsets, limits and the dead band are the caller's.
    bool Sample(uint8_t kind, double x, double y, double& depth, double& angleA, double& angleB) const;
    [[nodiscard]] const TReliefHeader& Header() const { return relief_.Header; }

private:
    TMemoryRelief relief_;
    bool absolute_ = false;
    double zOrigin_ = 0.0;
    double dX_ = 0.0, dY_ = 0.0;
};

// The dead band of an angle against the last one: more than band above it the angle is
// reduced by band, more than band below it raised by band, otherwise it keeps the last.
float ApplyTiltDeadBand(float angle, float last, float band);

// The form of the tilt settings (codes 8729 and 8730); false and nothing changed when
// cancelled, otherwise the values are stored in the record and in section 5.
bool EditTiltSettings(TProjectionRecord& record);
// Every form of the tilt and the multi-axis output runs through this seam.
extern TestSeam<void(const std::string& caption, TParamForm& form, int16_t count, const std::string& picture,
                     int16_t width, int16_t height)>
    TiltFormTestSeam;

// Code 8729 after confirmed settings: the sources (mode 'H' the drawing into PLayer 0,
// mode 'W' WLayer n into PLayer n) tilted onto the relief, small contours given one
// tilt, then the test path. No relief or nothing to project: error 42.
void TiltPathsOnRelief(TProjectionRecord& record);

// Appends the tilted projection of source to target. kind: sample kind of the slope;
// depth: Z of op-10 records until an op-156 record sets another; approach: length of the
// entry and exit along the tool axis. status: kTiltDone, kTiltCancelled (Esc) or
// kTiltAlreadyTilted (the source holds angle records: warning 2955/2956); with either of
// the last two the target is emptied. No relief: error 42, status cancelled.
void TiltFileOnRelief(const std::string& source, const std::string& target, const std::string& relief,
                      int16_t& status, uint8_t kind, float depth, float approach, const TProjectionRecord& record);

// Gives each contour of the tilted file whose X and Y extents are within size (mm) and
// whose A and B ranges are within range (degrees) the middle of its ranges as its one
// tilt. Nothing for a file under 79 bytes or when both size and range are below 0.05.
void SmoothTiltOfSmallContours(const std::string& fileName, float size, float rangeDegrees);

// Tilts the two ends of the test offset from the centre of the sources and offers the
// PLayer files rotated by the change of the angles between them. Nothing without a test
// offset.
void RunTiltTestPath(TProjectionRecord& record);
// The choice menu of the distortion: the rotation by angle B (about Y) and A (about X)
// previewed, both angles editable; item 3 rewrites the file rotated. The record's test
// offsets enable the two angle items.
void RunDistortionDialog(const std::string& fileName, float angleB, float angleA, const TProjectionRecord& record);
// Runs the menu of RunDistortionDialog; tests set the choice instead.
extern TestSeam<void(TChoiceMenu& menu)> DistortionMenuTestSeam;
// The value panel of one angle of the distortion (degrees, -90 ... 90), calling onValue with
// every value it reaches; tests set the value instead. Exit code 3: cancelled.
extern TestSeam<void(const std::string& caption, float& degrees, uint8_t& exitCode,
                     const std::function<void(float)>& onValue)>
    DistortionAngleTestSeam;

// The tilted records rotated: every op-10 or op-12 point's (X, Z) by angleB and (Y, Z) by
// angleA about the origin, each angle record's A and B raised by angleA and angleB and
// written with the point after it; contour starts (op 11, op 27) are rebuilt at each
// contour's first point as an angle record of zeros and an op-11 record at Z 0.
std::vector<TVectorRecord> RotateTiltedPaths(const std::vector<TVectorRecord>& records, float angleB, float angleA);

}  // namespace zevo
