// Relief commands on the working file that run the view or the progress bar: the one-step
// undo of the relief workspace, the new flat relief covering a box, and the fill of the
// rows of a new relief file.
#pragma once

#include <cstdint>

#include "core/ReliefHeader.h"
#include "core/VectorRecords.h"

namespace zevo {

// The question before an undo, and the program version the title line is rebuilt for.
inline constexpr int16_t kMsgUndoReliefQuestion = 38;
inline constexpr float kReliefTitleVersion = 7038.0f;
// The view is redrawn in the relief drawing mode.
inline constexpr uint8_t kReliefRedrawMode = 7;

// The undo command: without data in "RELAR0.BAK" error message 42 and nothing else;
// otherwise question 38, and on yes the backup replaces the working file, the view is
// redrawn in mode 7 and the title line rebuilt. One level only: the backup is gone
// afterwards.
void UndoReliefStep();
// Writes Rows rows of Columns cells, each the raw value, to an open channel of two-byte
// records positioned after the header; the progress bar runs with more than 10,000
// rows. Stops at a short write.
void FillReliefFileRows(const TReliefHeader& header, uint8_t channel, int16_t value);
// Rewrites the working file as a flat relief at height 0 covering the box (minimum and
// maximum corner): square cells that divide the sides into whole numbers of cells, about
// one per pixel of the graphics view times the resolution; Z step by PickZStep of twice
// the height; title "DEFREL". A box without width or depth, or a working file that
// cannot be rewritten (the channel reports), leaves the working file as it was.
void CreateReliefForBox(const TExtentsPair& box, float resolution);

}  // namespace zevo
