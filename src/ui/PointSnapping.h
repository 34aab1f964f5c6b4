// Point snapping: a clicked position is pulled onto something that already exists, without
// asking. Two searches start from the same point:
//   - the nearest stored point (ops 10, 11, 12) of one vector file, the snap file, within
//     a square window of half-side SnapRadiusPixels / ViewScaleX mm;
//   - the guide lines of parameter-store section 1 within 10 pixels, the vertical table
//     against x and the horizontal one against y, so that a point near both lands on
//     their crossing.
// The nearer of the two results wins; on equal distances the file point does.
//
// Distances in pixels are turned into millimetres with ViewScaleX at the moment of the
// call, so the reach stays the same on the screen at every zoom. Nearest searches keep
// the first candidate on equal distances (a later one must be strictly nearer).
//
// Op 10 on a result means the point snapped, op 0 that it did not. Where a 13-byte
// record is passed only its op, x and y are read or changed; its z stays.
//
// Settings read (core/GeneralSettings.h): SnapRadiusPixels, SnapMode, GuideLineSnapOn.
// The snap file is read as 13-byte records in blocks of 5000 through a buffer of this
// call; a file that cannot be opened gives no candidates (the checked open has reported
// and logged it).
#pragma once

#include <cstdint>
#include <string>

#include "core/MachiningSections.h"
#include "core/VectorRecords.h"

namespace zevo {

inline constexpr float kGuideLineSnapPixels = 10.0f;

// ---- The searches ------------------------------------------------------------------------

// The nearest record of op 10, 11 or 12 with |dx| <= radius and |dy| <= radius whose
// squared distance is strictly below the best so far (which starts at 2 radius²): the
// point's op, x, y become 10 and the record's x, y. Nothing found: the point is unchanged.
void SnapToNearestFilePoint(const std::string& name, TVectorRecord2D& point, float radius);
void SnapToNearestFilePoint(const std::string& name, TVectorRecord& point, float radius);

// The guide lines of the record within the tolerance (mm): each table is read up to its
// first free slot (-10000 or less); the slot strictly nearest wins, the first on equal
// distances. A vertical winner sets x, a horizontal one y, either sets op 10. bestDx and
// bestDy are the distances found (the tolerance when none).
void SnapToGuideLineTables(const TGuideLines& lines, TVectorRecord2D& point, float& bestDx, float& bestDy,
                           float tolerance);

// ---- The services ------------------------------------------------------------------------

// The full snap: op := 0, then the guide lines and the snap file of the mode (-2 the
// active objects, -1 the current layer, 0 ... 50 that layer) on two copies; the file
// point is kept unless the guide-line result is strictly nearer. Returns the op (10 when
// the point moved onto something, else 0).
uint8_t SnapPoint(TVectorRecord2D& point, int16_t mode);
uint8_t SnapPoint(TVectorRecord& point, int16_t mode);
// point := CursorWorldPos, then SnapPoint with SnapMode.
uint8_t SnapCursorPoint(TVectorRecord2D& point);
// SnapPoint with mode -2 when flags has bit 15 set, else with mode flags.
uint8_t SnapPointWithFlags(TVectorRecord2D& point, uint16_t flags);
// One step of status-line editing, then CursorWorldPos snapped in place with SnapMode.
uint8_t StepAndSnapCursor(std::string& typed);
// The same; while Shift is held the cursor is first put on the horizontal (when it lies
// further off in x than in y) or the vertical through the reference point.
uint8_t StepAndSnapCursorOrtho(const TVectorRecord2D& reference, std::string& typed);
// point := CursorWorldPos snapped to the file points only (the current layer when
// SnapMode is negative, else the layer SnapMode), when SnapRadiusPixels > 0.
void SnapCursorToSnapFile(TVectorRecord2D& point);
// The guide lines of section 1 within 10 pixels, while GuideLineSnapOn is set.
void SnapPointToGuideLines(TVectorRecord2D& point);
void SnapPointToGuideLines(TVectorRecord& point);
// The snap file of the mode within SnapRadiusPixels; nothing when the radius is 0 or the
// mode names no file.
void SnapPointToSnapFile(TVectorRecord2D& point, int16_t mode);
// The file the mode names ("" for none): -2 kActiveObjectsFile, -1 the current layer file,
// 0 ... 50 that layer's file.
std::string SnapFileOfMode(int16_t mode);

// True when section 1 has the guide lines shown and snapping on and a vertical one lies
// strictly within 10 pixels of CursorWorldPos.x or a horizontal one of its y. The main
// input loop asks it to choose between the guide-line commands.
bool IsCursorNearGuideLine();

}  // namespace zevo
