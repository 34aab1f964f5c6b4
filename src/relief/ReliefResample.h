// Changing the number of cells of a relief while keeping its size: the reduction by a
// factor (fewer, larger cells; each new cell the highest of its group of source columns,
// whole source rows skipped), the doubling (twice the rows and columns, the new cells
// interpolated), the doubling followed by the weighted smoothing, and the reduction of
// the number of height steps of a 16-bit relief; with the dialogs of the scaling menu.
//
// Work file of the refinement: "SRELAR1.BAK" (deleted afterwards). The operations on the
// working relief work from its backup ("RELAR0.BAK", or the float relief's ".BAK") and
// put the backup back as the relief when they fail.
//
// ReliefStatus: the quiet file statuses; 1 when Escape stopped the doubling (nothing is
// written); 4 when a doubling would pass 32768 columns or 65535 rows (nothing written).
#pragma once

#include <cstdint>
#include <string>

#include "core/ReliefMemory.h"

namespace zevo {

inline constexpr const char* kRefineWorkFile = "SRELAR1.BAK";
inline constexpr int32_t kMaxDoubledColumns = 32768;

// Messages of the dialogs.
inline constexpr int16_t kMsgReduceCaption = 3940;
inline constexpr int16_t kMsgReducePercentLine = 463;
inline constexpr int16_t kMsgReduceLine2 = 462;
inline constexpr int16_t kMsgReduceLine3 = 461;
inline constexpr int16_t kMsgReduceCellSizeLine = 2146;
inline constexpr int16_t kMsgStepsTitle = 1344;
inline constexpr int16_t kMsgStepsField = 1345;
inline constexpr int16_t kMsgStepsNotForFloat = 5160;

// ---- Reduction ------------------------------------------------------------------------------------

// Reduces an in-memory relief of either kind in place: Rows and Columns times factor
// (rounded, at least 1), cell sizes so that the relief keeps its size. A factor above 1
// counts as 1; a factor not above 0 changes nothing.
void ResampleReliefRaster(TMemoryRelief& raster, float factor);
// A 16-bit file reduced into target; true when written.
bool ResampleReliefFile(const std::string& source, const std::string& target, float factor);
// A relief file of either kind, its height range taken from the filled cells.
bool ResampleFloatReliefFile(const std::string& source, const std::string& target, float factor);
// By FloatReliefMode; the 16-bit result's raw range is recomputed.
void ResampleReliefByKind(const std::string& source, const std::string& target, float factor);
// The working relief reduced (from its backup).
void ResampleCurrentRelief(float factor);

// ---- Doubling -------------------------------------------------------------------------------------

// Twice the rows and columns, half the cell sizes; each cell is preceded by the mean with
// its left neighbour and each row by the mean with the row before (an empty cell makes
// the interpolated neighbour empty). True when written.
bool DoubleReliefResolution(const std::string& source, const std::string& target);
bool DoubleFloatReliefResolution(const std::string& source, const std::string& target);
// The doubling of a file's kind followed by the weighted smoothing of the kind (5 or 7).
void RefineReliefFile(const std::string& source, const std::string& target, int32_t kind);
// A relief file doubled in place; the old file is the relief backup.
void DoubleCurrentResolution(const std::string& name);

// ---- Height steps ---------------------------------------------------------------------------------

// Maps the raw heights of an in-memory 16-bit relief onto n steps (n limited to 1 ..
// span + 1): v := MinRaw + round((v - MinRaw) / span x (n - 1)). Empty cells stay empty,
// a flat relief stays as it is. False when nothing changed.
bool MapReliefSteps(TMemoryRelief& relief, int32_t n);
// The 16-bit working relief mapped onto n steps (via its backup); a float relief is
// refused with a message.
void ReduceReliefSteps(int32_t n);

// ---- Dialogs of the scaling menu ----------------------------------------------------------------

void RunReduceByPercent();
void RunReduceToCellSize();
void RunReliefStepsDialog();

}  // namespace zevo
