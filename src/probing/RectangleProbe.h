// Relief digitising: the touch probe of a LANG MCG measures a rectangle of a model on a
// regular grid, row by row in serpentine order, and the heights become the relief working
// file titled "RelTast".
//
// All positions are machine positions (no zero point, axis letters or tool length); Z
// grows downwards and heights are depths from the smaller corner Z.
//
// The probe file "VekAR2.TMP" (the commands' scratch file, written fresh by each run) is
// a file of 32-bit floats:
//   records 0..14   the 60 bytes of TProbeSettings as they stand at the end of the run
//                   (CountX, CountY of the run; CornerZLow, CornerZHigh the running
//                   minimum and maximum of the corner values and the heights)
//   from 15         the heights, CountY rows of CountX values in probing order: rows
//                   0, 2, 4 ... in ascending X, rows 1, 3, 5 ... in descending X
//
// The grid: CountX = GridAxisCount(FieldLeft, FieldRight, ProbeStepX), likewise in Y; point
// (i, j) lies at (start X + i step X, start Y + j step Y). The far edges are not probed.
//
// The relief: Columns = CountX, Rows = CountY, cells ProbeStepX x ProbeStepY, origin
// (FieldLeft, FieldBottom, CornerZLow), ZStep = PickZStep(CornerZHigh - CornerZLow), raw =
// (height - CornerZLow) / ZStep rounded. A relief file holds its top row first, so the
// first probed row (the smallest Y) is the file's last row; every row ascends in X.
#pragma once

#include <cstdint>

#include "core/Hook.h"
#include "core/MachineSections.h"
#include "ui/ChoiceMenus.h"

namespace zevo {

struct TVectorRecord;

// The probe file (a bare name in the work folder) and the relief's title.
inline constexpr const char* kProbeFile = "VekAR2.TMP";
inline constexpr const char* kProbeReliefTitle = "RelTast";
inline constexpr int kProbeFileHeadRecords = 15;

// Entries of the digitising menu.
inline constexpr int16_t kProbeMenuData = 1;
inline constexpr int16_t kProbeMenuLowerLeft = 2;
inline constexpr int16_t kProbeMenuUpperRight = 3;
inline constexpr int16_t kProbeMenuStart = 4;

// One axis of the grid: the points, the step between them and the first coordinate.
struct TGridAxis {
    int32_t Count = 0;
    float Step = 0;
    float Start = 0;
};

// c = |b - a| / step; the count is c rounded (halves to even), plus 1 when that is below
// c; the start is the smaller of a and b. A step that is not positive, or a c that is
// not finite or beyond 2^31, gives count 0.
TGridAxis GridAxisCount(float a, float b, float step);

// The field rectangle (normalised) as a world rectangle in colour 12, copy mode.
void DrawProbeField(const TProbeSettings& settings);
// Marker 6 at (x, y) in colour 12 and the measured-point text, " px=" x "  py=" y "  pz="
// height (each width 8, 3 decimals) at text cell (1, 2) in colour 12 on 261.
void ShowMeasuredPoint(float x, float y, float height);

// Probes the grid into the probe file; settings get CountX, CountY and the running
// CornerZLow and CornerZHigh. False, with the probe file untouched, when a count is not
// above 0; false after a stop by Escape or a machine error (the head is then rewritten
// with the values reached, the machine lifted and parked, and the error that stopped the
// run stays in MachineError for the close). True when every point was probed.
bool DigitiseRectangle(const TMachineRecord& machine, TProbeSettings& settings);

// Builds the relief working file from the probe file. The head is checked before use:
// the file must hold the 15 head values and CountX x CountY heights; the counts must be
// whole numbers from 1 (at most 65,534 columns and 65,535 rows), the steps positive and
// every head value finite, CornerZHigh not below CornerZLow (and their span finite). A height that is not a
// number becomes an empty cell; others are held to the header's raw range. The relief goes
// to a temporary that replaces the working file only when every row was written (Escape
// stops the conversion and keeps the old relief). True when the working file was
// replaced.
bool ConvertProbeFileToRelief();

// The menu "Punkte im Rechteck" on an opened LANG MCG; section 16 read before and written
// after. A machine that cannot be opened leaves the error in MachineError for the window.
void RunReliefDigitizingMenu(TMachineRecord& machine);
// Command 3229: RunReliefDigitizingMenu on a copy of section 22 with machine type 2; the
// stored record is not changed.
void RunMcgRectangleProbe();

// Test seams: the run of the menu, and the entry of a corner position.
extern TestSeam<void(TChoiceMenu& menu)> ProbeMenuTestSeam;
extern TestSeam<void(const TMachineRecord& machine, TVectorRecord& point)> ProbePositionTestSeam;

}  // namespace zevo
