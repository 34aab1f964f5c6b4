// Cutting reliefs down: the crop of a cell window into a new relief file, and the
// cut-out that keeps only the cells inside the closed contours of the active objects
// and then crops to their box.
//
// Cell window: col0, row0 the first column and row taken (rows from the top row of the
// file), col1, row1 the first ones no longer taken. col1 is limited to Columns - 1 and
// row1 to Rows - 1, so the last column and the last row of a relief never reach a crop.
//
// The crop rebases its heights: OriginZ moves up by the lowest kept height, which
// becomes raw 0; empty cells become the floor (raw -1 with the floor flag, else 0).
// A kept span of more than 32767 raw steps is halved (ZStep doubled) as RebaseReliefRange
// does, never wrapped. With the shift flag the origins move with the window, so the
// cells keep their world place; without it the origins stay those of the source.
//
// ReliefStatus: 0 done; 1 stopped by Escape (cut-out); 2 header unreadable or nothing
// kept (an empty window, or a window whose cells are all empty): nothing is written;
// the quiet file statuses (1001, 1008, 1011, 1102 ...) of the reading and writing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ReliefMemory.h"
#include "core/ScreenLayout.h"
#include "core/VectorRecords.h"

namespace zevo {

inline constexpr int16_t kReliefStatusNothingKept = 2;

// ---- Crop ----------------------------------------------------------------------------------------

// The crop of an in-memory relief of either kind into out; returns the status above.
int16_t CropReliefRaster(const TMemoryRelief& source, int32_t col0, int32_t row0, int32_t col1, int32_t row1,
                         bool floor, bool shift, TMemoryRelief& out);
// File to file, 16-bit and float; the target is written only when the status stays 0.
void CropRaw(const std::string& source, const std::string& target, int32_t col0, int32_t row0, int32_t col1,
             int32_t row1, bool floor, bool shift);
void CropFloat(const std::string& source, const std::string& target, int32_t col0, int32_t row0, int32_t col1,
               int32_t row1, bool floor, bool shift);
// The crop of the current kind (FloatReliefMode); true when ReliefStatus stays 0.
bool CropRelief(const std::string& source, const std::string& target, int32_t col0, int32_t row0, int32_t col1,
                int32_t row1, bool floor, bool shift);

// ---- Cut-out -------------------------------------------------------------------------------------

// Every cell of the relief that lies outside the closed contours of the first count
// records becomes empty (count 3 or less: every cell); the spans kept are drawn on the
// view (colour 7). False when Escape stopped the scan (ReliefStatus 1).
bool KeepCellsUnderObjects(TMemoryRelief& relief, std::vector<TVectorRecord>& records, int32_t count,
                           const TWorldRect& box);
// The cut-out, cropped to the objects' box with the floor flag (empty cells at raw -1).
void CutReliefUnderObjects(const std::string& source, const std::string& target, std::vector<TVectorRecord>& records,
                           int32_t count, const TWorldRect& box, bool shift);
// The float twin, always without shift.
void CutFloatReliefUnderObjects(const std::string& source, const std::string& target,
                                std::vector<TVectorRecord>& records, int32_t count, const TWorldRect& box);
// The cut-out of the working relief. The working file goes to its backup and the cut-out
// is written in its place. Without save the cut-out stays the current relief; with save
// the user may save it (ChooseAndSaveRelief) and the relief from before the command comes
// back. Any failure or Escape puts the backup back as the working relief.
void ExtractReliefUnderObjects(bool save);

}  // namespace zevo
