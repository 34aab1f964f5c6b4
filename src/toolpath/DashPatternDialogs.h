// The dash patterns of the line styles: the chooser of the four stored patterns (section
// 18 of the parameter store, TDashPatternSettings in core/ToolRecord.h) with a preview row
// of each, and the editor of one pattern's twelve lengths.
//
// The chooser stands at the top left of the screen, 416 pixels wide and 11 rows high:
//   areas 1 .. 4  the preview rows (8, 40 + 24 (n - 1)) - (408, 56 + 24 (n - 1))
//   area 5        the edit button (8, 136) - (108, 167), caption message 747
//   area 6        OK (158, 136) - (258, 167), caption message 192
//   area 7        cancel (308, 136) - (408, 167), caption "Esc"
// A left click takes the first area that holds the cursor (edges included), the right
// button area 7. Only OK stores section 18 (the chosen number and all four patterns).
#pragma once

#include <array>
#include <cstdint>

#include "core/ScreenLayout.h"
#include "core/ToolRecord.h"

namespace zevo {

inline constexpr int kDashPatterns = 4;
inline constexpr int kDashLengths = 12;
inline constexpr int kChooserAreas = 7;

using TChooserAreas = std::array<TScreenRect, kChooserAreas>;

// The seven areas of the chooser, all visible.
TChooserAreas DashChooserAreas();

// The count becomes the highest i from 12 down to 2 whose length is not 0 (else 1) and
// the period the sum of the absolute lengths 1 .. count; byte 0 and the lengths stay.
void CompleteDashPattern(TDashPattern& pattern);

// The chooser; true on OK with the chosen pattern in `pattern`, false on cancel (nothing
// stored, edits discarded).
bool ChooseDashPattern(TDashPattern& pattern);

// Edits the twelve lengths of the pattern (-999.999 .. 999.999, 3 decimals); OK completes
// and stores them in `pattern` (CompleteDashPattern), Abbruch leaves it as it was.
void EditDashPattern(TDashPattern& pattern);

// One preview row: the area of pattern n (1 .. 4) filled and framed, and eight periods of
// the pattern drawn along its middle, dots as single pixels. A pattern of count 0 shows
// the empty row; one whose period is not above 0 (only dots) one dot at the row's start.
void DrawDashPatternPreview(int n, bool highlighted, const TDashPatternSettings& settings,
                            const TChooserAreas& areas);

}  // namespace zevo
