// Export in field tiles (command 3197): a drawing larger than the machine's working field is
// cut into tiles of the field size, and each tile is exported by itself, shifted so that its
// lower-left corner lies at the origin.
//
// ExportInFieldTiles puts the active objects back, lets the user pick the output layers
// (section 19), calculates their paths and sign texts into kTileSourceFile, and runs the
// tile panel over an overview of the tiles. After "OK" every tile in output order is
// clipped out of kTileSourceFile into "VekAR1.TMP" (ClipVectorFileToRect, shifted by the
// tile's origin); a tile without line records is skipped without a question, any other one
// is confirmed by the user (a "no" may stop all further tiles) and handed to the quick
// export menu, or with output mode 2 to the hand-over (export code 3113).
//
// Tiling (TExportSettings in section 21: tile width and height, overlaps, start corner):
// the plate rectangle bounds it; the start corner picks the first tile and the directions:
//   1  (X1, Y2 - height)          rightwards, downwards
//   2  (X2 - width, Y2 - height)  leftwards, downwards
//   3  (X1, Y1)                   rightwards, upwards
//   4  (X2 - width, Y1)           leftwards, upwards       (any other value counts as 1)
// A row steps by (width - overlap X) while x + overlap X <= X2 and x + width - overlap X
// >= X1; rows step by (height - overlap Y) under the same test in Y. Tiles are numbered in
// output order, skipped (empty) ones included.
//
// The paths of all tiles wait in kTileSourceFile, a file of their own: "VekAR3.TMP", the
// usual scratch file, is written by the offset engines of the calculation and by the NC
// output of a tile's export, so the later tiles would be cut out of a file that no longer
// holds the drawing. The file is deleted when the command ends.
//
// Section 21 keeps the panel's values also when the panel is cancelled. Values outside the
// panel's limits (a damaged store) are held to them when read: width and height 10 ...
// 9999.999 mm, each overlap 0 ... half the tile, so that every step moves on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Hook.h"
#include "core/ScreenLayout.h"

namespace zevo {

// The calculated paths of all tiles.
inline constexpr const char* kTileSourceFile = "VekARKa.TMP";

struct TTileSettings {
    float Width = 300, Height = 300;
    float OverlapX = 10, OverlapY = 10;
    uint8_t Corner = 1;
};

// One tile: its number in output order (from 1) and its lower-left corner.
struct TTile {
    int32_t Number = 0;
    float X = 0, Y = 0;
};

// The tile values of section 21, held to the panel's limits; and written back.
TTileSettings ReadTileSettings();
void WriteTileSettings(const TTileSettings& settings);
// Width and height to 10 ... 9999.999, the overlaps to 0 ... half the tile.
void LimitTileSettings(TTileSettings& settings);

// Walks the tiles over the plate in output order; visit returns true to stop after that
// tile. Returns the number of tiles visited.
using TTileVisit = bool (*)(const TTile& tile, void* context);
int32_t WalkTiles(const TWorldRect& plate, const TTileSettings& settings, TTileVisit visit, void* context);
// Every tile of the plate in output order.
std::vector<TTile> TilesOfPlate(const TWorldRect& plate, const TTileSettings& settings);

// True when one of the first 5000 records of the file is a line record (op 10 or 12).
bool HasLineRecords(const std::string& fileName);

// Code 3197.
void ExportInFieldTiles();

// The overview: the graphics area cleared, the source file, the plate frame, the overlap
// strips, the tile numbers and the tile frames.
void DrawTileOverview(const TTileSettings& settings);

// The tile panel at the right edge over the overview: plate size, the four start corners,
// "OK" and "Esc", and the four values (width, height, overlap X, overlap Y). True only when
// left with "OK"; the values are written to section 21 in every case.
bool RunTilePanel(TTileSettings& settings);
extern TestSeam<bool(TTileSettings& settings)> RunTilePanelTestSeam;

// Screen places of the panel (client pixels), for the clicks of the tests.
struct TTilePanelLayout {
    TScreenRect Panel;
    TScreenRect Corners[4];
    TScreenRect Ok, Cancel;
    int16_t ValueColumn = 0;  // the value fields' first text column
    int16_t FirstValueRow = 0;  // text row of the width; height, overlap X, overlap Y follow
};
TTilePanelLayout TilePanelLayout();

}  // namespace zevo
