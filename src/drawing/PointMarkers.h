// Numbered point markers with their Z and the 3D point pick of the relief, pattern and
// projection tools: up to four markers (numbers 0 ... 3), each a cross with a flag, its
// number n + 1 and its Z value, drawn over a saved piece of the screen so that it can be
// erased without a redraw.
//
// Marker table: allocated on first use, freed by FreePointMarkers (shut-down, or a tool that
// leaves). Per entry the saved screen rectangle (X1 or Y1 of -1: nothing saved) and its
// bitmap. A negative marker number uses entry 0. The rectangle at the screen point (sx, sy)
// runs from (sx - 10, sy - 10) to (sx + 40, sy + 10), clipped to GraphicArea.
#pragma once

#include <cstdint>

#include "core/VectorRecords.h"

namespace zevo {

inline constexpr float kUnknownZ = -9999.0f;

struct TPointMarker {
    int16_t X1 = -1, Y1 = -1, X2 = -1, Y2 = -1;
    bool Saved() const { return X1 != -1 && Y1 != -1; }
};

// Frees the table and every saved screen.
void FreePointMarkers();
// The module's start state: no table.
void ResetPointMarkers();
// Saves the screen under marker n at the point (nothing saved when the point lies outside
// the view).
void SavePointMarkerBackground(const TVectorRecord2D& point, int16_t n);
// Puts the saved screen of marker n back and frees it (nothing when none is saved).
void RestorePointMarker(int16_t n);
void RestorePointMarkers012();
// Saves the background, then draws marker n at the point in the colour: with n >= 0 also
// the number n + 1 and the Z with 3 decimals ("?" in colour 14 for z = -9999). A point
// outside the view draws nothing and leaves nothing saved.
void DrawPointMarker(const TVectorRecord2D& point, uint16_t colour, int16_t n, float z);
// The entry of marker n as it stands (an empty entry when the table is not allocated).
TPointMarker PointMarkerEntry(int16_t n);

// The interactive pick of a point for marker n: the marker follows the cursor, typed
// coordinates are taken on the left button, the alternative button opens the snap-point
// menu (snap mode -2 or more). On return point.Op is 10 (taken) or 0 (cancelled: X and Y as
// passed in).
void PickPoint3D(TVectorRecord2D& point, int16_t n, int16_t snapMode, float z);
// PickPoint3D on the first 9 bytes of the record with its Z; X, Y and op 10 are copied back
// only when a point was taken. The status line is restored afterwards.
void PickPointRecord(TVectorRecord& record, int16_t n, int16_t snapMode);

}  // namespace zevo
