// Duplicating and relocating the active objects (kActiveObjectsFile, core/ActiveObjects.h):
// the move/copy menu that hands them to the interactive placement, row and tile arrays,
// the transfer of the active objects into another layer, copying contours out of another
// layer into the current one, and loading a vector file as active objects for placement.
// The polar array is in editing/PolarArray.h.
//
// Arrays append their copies to the current layer file: the source is read again from
// the start of kActiveObjectsFile for every copy, in blocks of 5000 records; only the X and
// Y of records of ops 10, 11 and 12 are offset, every other record is copied unchanged.
// The first copy (offset 0) takes the place of the source objects, so the active-object
// buffer is emptied at the end, also after Esc ended an array early.
//
// Error messages: 27 an array without effect or too large, 59 too little disk space for
// the copies, 8 a short write (the array stops, the active objects stay and the copies
// written so far can be undone).
#pragma once

#include <cstdint>

#include "core/Hook.h"

namespace zevo {

// ---- Test seams ---------------------------------------------------------------------------

// Free bytes of a drive (0 = the work folder's): GetDiskFree; tests fake a full disk.
extern TestSeam<int64_t(int16_t drive)> ArrayDiskFreeTestSeam;
// The placement the move/copy menu and the file placement end in: PlaceActiveObjects
// (editing/ActivePlacement.h).
extern TestSeam<void(uint8_t mode, uint8_t repeat)> PlaceActiveObjectsTestSeam;

// ---- Move and copy -------------------------------------------------------------------------

// Commands 67 (copy 0) and 68 (copy 1): a menu at the pointer toggles between relative and
// absolute typed input (relative at start) and chooses a placement mode: free (1), in X
// only (7) or in Y only (8); the placement (editing/ActivePlacement.h) then runs with that
// mode (plus 16 when absolute) and the copy flag as repeat argument. Cancelling the menu
// does nothing.
void RunMoveCopyMenu(uint8_t copy);

// ---- Arrays -----------------------------------------------------------------------------------

// Command 706: row array, polar array or tile array, chosen from a menu at the pointer.
void RunArrayMenu();

// Modes of MakeRowOrTileArray and AskArrayParameters.
inline constexpr uint8_t kArrayRow = 0;
inline constexpr uint8_t kArrayTiles = 1;

// Commands 57 (row) and 58 (tiles). The steps start at the width and height of the active
// objects' box, the counts at 1; AskArrayParameters asks for them. Nothing happens when
// the form is cancelled or a count is 0; otherwise MakeArrayCopies.
void MakeRowOrTileArray(uint8_t mode);

// The array of the form's values: error 27 unless ArrayParametersValid; error 59 unless
// the free bytes of the work folder's drive exceed 13 bytes for every record of every
// copy. Then an undo snapshot of the current layer and the active objects, the copies
// appended to the current layer (a row: copy i at (i dX, i dY) for i below columns, rows
// being 1; tiles row by row at (c dX, r dY), serpentine: even rows left to right, odd
// rows right to left; Esc after a copy ends early), the collected filled contour drawn
// and the active-object buffer emptied. A layer that cannot be opened leaves everything
// as it was.
void MakeArrayCopies(uint8_t mode, float dx, float dy, int16_t columns, int16_t rows);

// The form of the arrays: in row mode the count (written to columns; rows := 1), dX and
// dY; in tile mode columns, rows, dX and dY. Counts come back rounded to whole numbers.
// exitCode is the form's (3 cancelled).
void AskArrayParameters(uint8_t mode, float& dx, float& dy, uint8_t& exitCode, int16_t& rows, int16_t& columns);

// True when the array has an effect and stays within reach: dX or dY not 0, a count above
// 1, |dX x columns| < 10000 and |dY x rows| < 10000. A row steps by dY with every copy as
// it does by dX, so in row mode dY is measured against the count (columns) as well.
bool ArrayParametersValid(uint8_t mode, float dx, float dy, int16_t columns, int16_t rows);

// The offsets of copy 0 ... columns x rows - 1 in the order they are written, as
// (column, row) pairs.
struct TArrayCell {
    int16_t Column = 0;
    int16_t Row = 0;
};
TArrayCell ArrayCellOf(int32_t copy, int16_t columns);

// One copy of the active objects appended to the layer: the source channel is read from
// its start in blocks of 5000 records, X and Y of ops 10, 11 and 12 offset by (dx, dy),
// each record drawn in the current drawing mode and the block written to the target
// channel. False after a short write (message 8 shown).
bool AppendOffsetCopy(uint8_t source, uint8_t target, float dx, float dy);

// ---- Layers -----------------------------------------------------------------------------------

// Commands 75 (copy 0: move) and 76 (copy 1): the layer panel chooses a layer (cancelled:
// nothing happens); after an undo snapshot of the active objects and all layers the
// active objects are appended to that layer in its pen, with copy also back to the layer
// that was current in its pen; the active-object buffer is emptied, the chosen layer
// recounted and the former layer made current again. An append cut short keeps the
// active objects.
void TransferActiveToLayer(uint8_t copy);

// Command 81: the active objects go back into the current layer; the layer panel chooses
// a source layer, the 3D-point question on it may cancel; the user picks contours of it
// (status prompt 384) until the right button. What was picked goes back into the source
// layer and, after an undo snapshot of the current layer, is appended to the layer that
// was current, drawn in its pen. That layer is current again at the end.
void CopyFromLayer();

// Command 799: the active objects go back into the current layer; a vector file is
// chosen (starting in the folder of section 12, which keeps the chosen file's folder); a
// file of one record or less ends. A ".LG1" file (any case) with tool records asks
// first (No ends). After an undo snapshot of the current layer the active objects become
// the reference record (op 11 at the origin, Z -3) and the file without pen records, and
// the placement runs with mode 17 (free, absolute) and repeat 2.
void PlaceLg1File();

}  // namespace zevo
