// Outlines of a relief at a level: the one-call slice and trace that layer milling and the
// relief tracing use, the tracing of a slice in three modes with its clean-up, the relief
// outline command (code 1720).
//
// Files: the slice goes to "Scan0.TMP" (emptied after every trace), the tracing passes
// through "VekAR2.TMP" and "VekAR1.TMP", the outline command writes its contours into
// "VekArZw.TMP". The raster origin of a slice is (OriginX - CellSizeX, OriginY -
// 2 x CellSizeY), its pixel the relief's cell.
#pragma once

#include <cstdint>
#include <string>

#include "core/ReliefHeader.h"

namespace zevo {

inline constexpr int16_t kReliefOutlineCommand = 1720;

// Slices the relief at the absolute height z into "Scan0.TMP" (scan settings loaded, line
// width class and trace kind 2) and traces it into the vector file with TraceOutlines; the
// vector file is emptied when the slice fails. "Scan0.TMP" is emptied at the end.
void SliceReliefToContours(const std::string& reliefFile, const std::string& vectorFile, const TReliefHeader& header,
                           float z);

// Traces "Scan0.TMP" into contours in the vector file: mode 0 outlines with rounded corners
// and fitted arcs, mode 1 width outlines with wider rounding and small loops removed, mode
// 2 smoothed outlines; the travel order is optimised in every mode.
void TraceSlicedRelief(const TReliefHeader& header, int32_t mode, const std::string& vectorFile, float originX,
                       float originY);

// The relief outline command: the outline at a picked height, or the outline of steep
// areas through the slope relief.
void RunReliefOutlineMenu();

}  // namespace zevo
