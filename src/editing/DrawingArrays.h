// The whole drawing repeated as a row or as tiles: every layer file of one kind (the
// layer files, the WLayer or the PLayer work files), and optionally the sign text lines
// of "HS01.TMP". The layout functions call it for layers and sign texts, the contour
// clearing workspace for its work layers.
//
// Error messages: 42 nothing to repeat, 59 too little disk space (13 bytes per record of
// every copy, with 400 KB kept free); warning 1920 when the sign text passed 4000 lines
// (it keeps 4000).
#pragma once

#include <cstdint>
#include <vector>

#include "editing/MoveCopyArrays.h"

namespace zevo {

// Bits 0-1 of a drawing-array mode: which layer files are repeated.
inline constexpr uint8_t kArrayLayerFiles = 0;   // "Layer" 0 ... MaxLayer
inline constexpr uint8_t kArrayWLayerFiles = 1;  // "WLayer" 0 ... 15, their tool heads kept once
inline constexpr uint8_t kArrayPLayerFiles = 2;  // "PLayer" 0 ... 15, their tool heads kept once
inline constexpr uint8_t kArrayNoFiles = 3;
// Bit 2: the sign text lines are repeated as well.
inline constexpr uint8_t kArraySignTexts = 4;

// A menu at the pointer: row (MakeDrawingArray(kArrayRow, mode)) or tiles
// (MakeDrawingArray(kArrayTiles, mode)); cancelling does nothing.
void ShowDrawingArrayMenu(uint8_t mode);

// Asks for the counts and steps (AskArrayParameters, starting at the width and height of
// the visible drawing united with the plate) and makes the array; for layer files the
// active objects are put back into the current layer first. Cancelling the form does
// nothing.
void MakeDrawingArray(uint8_t kind, uint8_t mode);

// The array of the given counts and steps (kind kArrayRow or kArrayTiles). The drawing
// itself stands at (0, 0); a row appends copies 1 ... columns - 1 at (i dX, i dY), tiles
// row by row at (c dX, r dY) in a serpentine. Each copy is appended to its layer file
// and drawn in the layer's pen; Esc after a copy stops the array. Then, with
// kArraySignTexts, the sign text lines are written anew at every position including
// (0, 0), each copy carrying the next serial number.
void MakeDrawingArrayCopies(uint8_t kind, uint8_t mode, float dx, float dy, int16_t columns, int16_t rows);

// The cells of an array in the order they are written, as (column, row); the cell (0, 0)
// only with withOrigin.
std::vector<TArrayCell> DrawingArrayCells(uint8_t kind, int16_t columns, int16_t rows, bool withOrigin);

}  // namespace zevo
