// A sign set on the sheet: many signs of one layout (a rows sign or a column set, see
// signs/SignSetLayouts.h) placed over a sheet with work borders and distances between the
// signs. The texts of the signs stand one after another in "HS01.TMP", lines-per-sign
// lines each; placing moves each sign's lines to its cell and adds its border to the
// border layer: a frame, corner marks or corner points per sign, or shared cut lines
// (border kind 4) that run once along every distinct edge of the cells.
//
// A cell is the sign widened by half the distances on every side, so that the cells of
// neighbours share their edges.
//
// Messages: 42 (no layout yet), 3849 (the sign text would pass 4000 lines; what was
// placed stays), 3850 to 3853 (the number of signs was cut to what fits, or no sign fits:
// then the sign text keeps its lines).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/ScreenLayout.h"
#include "core/Hook.h"
#include "core/TextSections.h"
#include "signs/SignSetStore.h"

namespace zevo {

// How many signs fit: columns and rows of the arrangement.
struct TSheetFit {
    int32_t Columns = 0;
    int32_t Rows = 0;
};

// A point of the corner list.
struct TSheetPoint {
    float X = 0, Y = 0;
};

// A cut line from (X1, Y1) to (X2, Y2).
struct TCutLine {
    float X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

inline constexpr int kMaxSheetCorners = 16000;
// The most signs a set has (the number input's limit).
inline constexpr int32_t kMaxSignCount = 4000;

// Columns = Trunc((sheet width - borders left and right + dx) / (dx + sign width)),
// limited to the number of signs (at most kMaxSignCount); rows = the number of signs over the columns, rounded
// up, limited to Trunc((sheet height - borders bottom and top + dy) / (dy + sign
// height)); no rows without a column.
TSheetFit CountSignsOnSheet(const TSignSetParams& p);
// The lower-left corners of the signs in the order of the arrangement (1 serpentine, 2
// rows, 3 columns; another value counts as 1), at most the number of signs.
std::vector<TSheetPoint> SignSetPositions(const TSignSetParams& p);
// The cell of the sign at (x, y): widened by half the distances.
TWorldRect SignCell(const TSignSetParams& p, float x, float y);
// The shared cut lines of the corners: one horizontal line at each distinct corner
// height, from the smallest to the largest x at it, from the top down, then one vertical
// line at each distinct corner x, from the smallest to the largest y, from the right.
std::vector<TCutLine> SharedCutLines(const std::vector<TSheetPoint>& corners);

// The cut lines drawn in copy mode in the colour and, when a file is named, written into
// it anew as a move and a line each.
void WriteSharedCutLines(const std::vector<TSheetPoint>& corners, const std::string& fileName, uint16_t colour);

// Places all signs of the kind (0 rows sign, 1 column set) over the sheet and writes their
// borders; nothing without the kind's table. When no sign fits, the sign text stays as it
// was and the warning of LimitSignCount says so.
void LaySignSetOnSheet(uint16_t kind, const TSignColumnItem* columns, const TSignRowItem* rows,
                       const TSignSetParams& p);
// The sheet as PlateRect and view, filled light green with its frame, and every sign's
// cell, number and border as placing would make them; nothing is written.
void PreviewSignSet(const TSignSetParams& p);
// When fewer signs fit than asked, the number becomes what fits (at least 1) and a
// warning shows the old number, the columns and the rows. True when it warned.
bool LimitSignCount(TSignSetParams& p);
// The store's kind stepped (0, 1) until its table exists.
void SelectSignSetKind();
struct TChoiceMenu;
// The sheet menu and the border kind menu run through these (tests put their own in).
extern TestSeam<void(TChoiceMenu& menu)> RunSignSetSheetMenuTestSeam;
extern TestSeam<void(TChoiceMenu& menu)> RunSignSetBorderMenuTestSeam;

// The sheet menu; 1 when the signs were placed, 0 otherwise.
int RunSignSetSheetPanel();

}  // namespace zevo
