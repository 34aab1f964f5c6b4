// The ellipse relief tool (property "ELLIPS", op -989, relief command 1727): an elliptical
// cap or dish at one point of the working relief. Its object is a point object of two
// records (op 11 and op 10 on the centre) that the tool makes itself.
//
// Shape: the ellipsoid of half-axes rX (X), rY (Y) and rY (Z), cut by a horizontal plane
// |h| below its top. With q = (dx rY / rX)^2 + dy^2 for a cell at (X + dx, Y + dy):
//   q >= rY^2          no height;
//   cap  (h < 0)       z = sqrt(rY^2 - q) - (rY - |h|), none when z < 0;
//   dish (h >= 0)      z = rY - sqrt(rY^2 - q), none when z > h;
//   z exactly 0        none (the centre cell of a dish stays empty).
// The footprint's half-axes are a = m rX / rY in X and m in Y, m = sqrt(rY^2 - (rY - |h|)^2).
// The cells take the larger of their value and z plus a base height (the tool passes 0,
// the shape library its own); 16-bit cells through the saturating converter of the
// stamping kernels (PathRawOfHeight), never wrapped.
//
// The dialog edits and shows -h (a positive shown value is a cap). The new ellipse is
// computed before its property is stored; a re-edit stores object and property only.
//
// Errors: Esc during a computation sets CalcErrorCode 1 (on the float relief through
// ReliefStatus) and nothing is merged; the object and the property are still stored.
#pragma once

#include <cstdint>

#include "core/VectorRecords.h"
#include "relief/FloatReliefWork.h"
#include "relief/ReliefWork.h"

namespace zevo {

inline constexpr int16_t kEllipseReliefOp = -989;
inline constexpr int16_t kEllipseReliefCommand = 1727;

// Messages of the dialog.
inline constexpr int16_t kMsgEllipseTitle = 1279;
inline constexpr int16_t kMsgEllipseCentre = 1980;
inline constexpr int16_t kMsgEllipseHeight = 1981;
inline constexpr int16_t kMsgEllipseRadiusX = 1982;
inline constexpr int16_t kMsgEllipseRadiusY = 1983;
inline constexpr int16_t kMsgEllipseTooHigh = 1984;
inline constexpr int16_t kMsgEllipseParameters = 2102;

// The values of a new ellipse.
inline constexpr float kNewEllipseHeight = 0.1f;
inline constexpr float kNewEllipseRadius = 10.0f;

// ---- Geometry and kernels ------------------------------------------------------------------

// The half-axes of the footprint: m in Y and a in X (0 for rY <= 0).
void EllipseFootprint(float h, float rX, float rY, float& m, float& a);
// The height of the shape at the offset (dx, dy) from the centre; false where nothing is
// written.
bool EllipseHeightAt(double dx, double dy, float h, float rX, float rY, float& z);

// The 16-bit kernel into an open work raster: each written cell takes the larger of its
// value and round((z + baseHeight) / ZStep), saturated; draw shows each written cell. |h| is first
// kept below both radii (radius - 0.0002). Progress over the rows; Esc: CalcErrorCode 1.
void ComputeEllipseRelief(uint8_t mode, bool draw, TReliefWork& raster, float x, float y, float h, float rX,
                          float rY, float baseHeight);
// The 16-bit kernel on the raster rows rowLow .. rowHigh only, without drawing, progress
// or Esc: several threads may stamp into disjoint bands of one raster at a time.
void StampEllipseRows(TReliefWork& raster, int32_t rowLow, int32_t rowHigh, float x, float y, float h, float rX,
                      float rY, float baseHeight);
// The same on the float work raster, heights in mm; ReliefStatus 0 at the start, 1 on Esc.
void ComputeEllipseReliefFloat(uint8_t mode, bool draw, TFloatReliefWork& raster, float x, float y, float h,
                               float rX, float rY, float baseHeight);
// Opens the work raster of the relief kind, runs its kernel and merges by the mode (float:
// CalcErrorCode := ReliefStatus afterwards). Nothing for |h| < 0.001 or a radius < 0.001.
void ApplyEllipseRelief(uint8_t mode, bool draw, float x, float y, float h, float rX, float rY);

// ---- The dialog's rules ----------------------------------------------------------------------

// The limits of step panel kind 1 (-h), 2 (rX), 3 (rY) or 4 (rX and rY together).
void EllipseValueLimits(int kind, float h, float rX, float rY, float& minimum, float& maximum);
// A panel value applied: kind 1 h := -value; 2 rX; 3 rY; 4 both radii moved by value - rX.
void ApplyEllipseValue(int kind, float value, float& h, float& rX, float& rY);
// The check on leaving the dialog: |h| not below both radii (less 0.0001) shows message
// 1984 and then either refuses (false: |h| or a radius below 0.001) or brings |h| below
// them (radius - 0.001), keeping its sign. True: store.
bool CheckEllipseValues(float& h, float& rX, float& rY);

// ---- Property and object -----------------------------------------------------------------------

// The ELLIPS line of property n: h, rX, rY, mode (no line: 0, 0, 0 and mode 4).
void ReadEllipseReliefProperty(int32_t n, float& h, float& rX, float& rY, uint8_t& mode);
// Stores the ELLIPS line on the objects of the vector file, with the relief snapshot.
void WriteEllipseReliefProperty(const std::string& fileName, uint8_t mode, float h, float rX, float rY);
// Writes the point object at the centre over the first two records of kActiveObjectsFile:
// op 11 with the Z of the record that stood first (the centre's Z when the file was empty)
// and op 10 with Z 0. Returns that Z: the tag under which the object is stored.
float WriteEllipsePointObject(const TVectorRecord& centre);

// ---- Entries -----------------------------------------------------------------------------------------

// Relief command 1727: the centre in the middle of the plate, the dialog of a new ellipse.
void NewEllipseRelief();
// The re-edit entry of the function list (the object is in kActiveObjectsFile).
void RunEllipseReliefTool();
// The dialog; a new ellipse is computed on accepting; object and property are stored.
void RunEllipseDialog(TVectorRecord centre, uint8_t mode, bool reEdit, float h, float rX, float rY);
// Property n recomputed with its object in kActiveObjectsFile.
void RecomputeEllipseRelief(int32_t n);

// The function-list entries of op -989 and relief command 1727.
void RegisterEllipseReliefHooks();

}  // namespace zevo
