// Turning a whole relief without changing its cell grid: mirrors left-right, top-bottom
// and in height, turns by +90 or -90 degrees, and tilts about its X or Y axis; the pass
// that recomputes the raw range of a 16-bit relief file, the copy with the rows in
// reverse order, and the mirror and rotate menu of the relief workspace (code 1738).
//
// Transform kinds: 1 left-right, 2 top-bottom, 3 in height (h := Min + Max - h),
// 4 in height and left-right; any other kind writes the relief unchanged. 16-bit cells
// are mirrored as raw values (v := MaxRaw + MinRaw - v, or -v when the raw range spans
// more than 32767 steps), so kind 1, 2 or 3 done twice restores every cell; empty cells
// stay empty in every kind and the range recomputations skip them.
//
// Failures: LoadRelief's ReliefStatus (1102 a missing file) for the in-memory paths; the
// streamed transform shows message 8 and sets CalcErrorCode 102 when its header is not
// read whole, its target cannot be created or a write falls short, and RunReliefTransform
// then puts the backup back as the relief.
#pragma once

#include <cstdint>
#include <string>

#include "core/ReliefMemory.h"

namespace zevo {

inline constexpr int16_t kReliefMirrorRotateCommand = 1738;
inline constexpr int32_t kStreamTransformError = 102;
inline constexpr uint16_t kMsgTransformWriteFailed = 8;
// The limit of both tilt angles: 89 degrees.
inline constexpr float kTiltAngleLimit = 1.553343f;

// Menu texts.
inline constexpr int16_t kMsgMirrorRotateTitle = 1007;
inline constexpr int16_t kMsgMirrorColumns = 785;
inline constexpr int16_t kMsgMirrorRows = 786;
inline constexpr int16_t kMsgMirrorHeight = 1210;
inline constexpr int16_t kMsgMirrorHeightColumns = 2454;
inline constexpr int16_t kMsgRotate = 784;
inline constexpr int16_t kMsgMirrorRotateHelp = 1154;

// The height range from the filled cells: 16-bit MinRaw and MaxRaw (MinHeight and
// MaxHeight those times ZStep), float MinHeight and MaxHeight; without a filled cell the
// header stays.
void UpdateFilledReliefRange(TMemoryRelief& relief);

// ---- Mirrors -------------------------------------------------------------------------------------

// The kinds on an in-memory relief of either cell kind; the height range is recomputed
// from the non-empty cells.
void TransformReliefRaster(TMemoryRelief& relief, int kind);
// Load (either kind), transform, save in stored order.
void TransformReliefFile(const std::string& source, const std::string& target, int kind);
// A 16-bit file one row at a time; false (message 8, CalcErrorCode 102) on a failure.
bool TransformReliefStream(const std::string& source, const std::string& target, int kind);
// A relief file transformed in place; the old file becomes its backup ("RELAR0.BAK" for
// the working relief, else the name with ".BAK").
void RunReliefTransform(const std::string& name, int kind);

// ---- Rotation ------------------------------------------------------------------------------------

// +90 degrees (positive: counter-clockwise seen from above) or -90 degrees; rows and
// columns and the cell sizes exchange, the lower-left corner stays.
void RotateReliefRaster(TMemoryRelief& relief, bool positive);
void RotateReliefFile(const std::string& source, const std::string& target, bool positive);
void RotateCurrentRelief(bool positive);

// ---- Tilt ----------------------------------------------------------------------------------------

// Tilts source into target (allocated with the source's grid; filled with the source's
// lowest height when the angle about X is not 0). Angles in radians, limited to
// +-kTiltAngleLimit. With rotate every height h ends at cos(angle) x h, moved sideways by
// sin(angle) x (h - lowest); without it the heights are only moved (a shear).
void TiltReliefRaster(TMemoryRelief& source, TMemoryRelief& target, bool rotate, float angleY, float angleX,
                      bool showProgress);
// The step along the rows (about Y) and the step across the rows (about X).
void TiltReliefRows(TMemoryRelief& source, TMemoryRelief& target, bool rotate, bool showProgress, float angle);
void TiltReliefColumns(TMemoryRelief& source, TMemoryRelief& target, bool rotate, bool showProgress, float angle);

// ---- Range and reversed copy ----------------------------------------------------------------------

// MinRaw and MaxRaw of a 16-bit relief file from its non-empty cells; a file of 128
// records or fewer is left alone.
void UpdateReliefRawRange(const std::string& name);
// A 16-bit relief file with its rows in reverse order, the header unchanged.
void CopyReliefReversed(const std::string& source, const std::string& target);

// The mirror and rotate menu (code 1738).
void RunReliefMirrorRotateMenu();

}  // namespace zevo
