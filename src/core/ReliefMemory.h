// A whole relief file of either kind held in memory: loaded, converted between 16-bit and
// float cells, read and changed in millimetres cell by cell or row by row, and saved.
//
// The relief geometry operations, the tool-shape offset, the relief machining and the
// milling simulation work on it. Its kind is its header's HeightKind: 10 holds float
// cells in mm, anything else 16-bit raw cells (height = raw x ZStep + OriginZ). Rows are
// held in the order they were read: file order (row 0 = the top row, at the largest Y)
// unless a flipped loader put the file's first row last, as work rasters have it.
//
// Empty cells: 16-bit kReliefEmptyCell (any raw value below kReliefEmptyLimit counts as
// empty where a test is made); float kFloatReliefEmpty or below (core/ReliefFiles.h).
//
// Quiet routines report through ReliefStatus (core/QuietFiles.h); those on the logging
// file wrappers or on channels report through CalcErrorCode.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ReliefHeader.h"

namespace zevo {

// A 16-bit relief file to load is missing.
inline constexpr int16_t kReliefStatusMissingFile = 1102;

// The smallest height span a relief converted to 16 bits is given (mm); 0.01 at start.
extern float MinReliefSpan;
// MinReliefSpan := 0.01.
void ResetReliefMemory();

struct TMemoryRelief {
    TReliefHeader Header{};
    // The cells of every row in table order: Raw for 16-bit reliefs, Heights for float
    // reliefs; the other stays empty. No rows: both empty (HasRows false).
    std::vector<int16_t> Raw;
    std::vector<float> Heights;

    [[nodiscard]] bool IsFloat() const;
    [[nodiscard]] bool HasRows() const { return !Raw.empty() || !Heights.empty(); }
    [[nodiscard]] int16_t* RawRow(int32_t row) { return Raw.data() + static_cast<size_t>(row) * Header.Columns; }
    [[nodiscard]] const int16_t* RawRow(int32_t row) const {
        return Raw.data() + static_cast<size_t>(row) * Header.Columns;
    }
    [[nodiscard]] float* FloatRow(int32_t row) { return Heights.data() + static_cast<size_t>(row) * Header.Columns; }
    [[nodiscard]] const float* FloatRow(int32_t row) const {
        return Heights.data() + static_cast<size_t>(row) * Header.Columns;
    }
};

// ---- Loading ----------------------------------------------------------------------------------
// Each reads the 128-byte header into the relief and then every row. A file not longer
// than its header is left unread: the relief keeps the header it had and has no rows.
// A file shorter than its header's rows, a header of more than 32,768 columns and a
// relief that does not fit in memory are refused the same way (ReliefStatus 1011, 1 or
// 1080 for the quiet loaders, CalcErrorCode for the logging ones), never read past.

// A 16-bit file through the quiet wrappers; a missing file: ReliefStatus 1102.
void LoadReliefRaw(const std::string& name, TMemoryRelief& relief);
// A float file through the quiet wrappers.
void LoadReliefFloatRows(const std::string& name, TMemoryRelief& relief);
// Either kind, by the file's HeightKind (header read with ReadReliefHeaderQuiet); a
// missing file: ReliefStatus 1102.
void LoadRelief(const std::string& name, TMemoryRelief& relief);
// A 16-bit file through the logging file wrappers, in file order or flipped.
void LoadReliefRows(const std::string& name, TMemoryRelief& relief);
void LoadReliefRowsFlipped(const std::string& name, TMemoryRelief& relief);
// A float file into a 16-bit relief: the span MaxHeight - MinHeight (at least
// MinReliefSpan) maps onto raw -16383 .. 16383 (ZStep = span / 32766, OriginZ = MinHeight
// + 16383 x ZStep, Format 1, HeightKind 1); empty cells become -32767.
void LoadFloatReliefAsRaw(const std::string& name, TMemoryRelief& relief);

// ---- Saving -----------------------------------------------------------------------------------
// The header, then the rows in table order, or from the last row to the first with flip.
// True when every byte was written. The relief goes to a temporary (the name with "~"
// behind it), which replaces the file only when complete: a save that fails, or a kill
// or a full disk during it, leaves the old file as it was. A failed rename: the quiet
// ones ReliefStatus 1006, the channel one CalcErrorCode 1006.

// Puts a complete temporary in place of the relief file so that the name holds the old
// relief or the new one, whole (platform::ReplaceFileDurably). False when the old file
// stays: the temporary is removed and ReliefStatus is 1006.
bool ReplaceReliefFileQuiet(const std::string& temporary, const std::string& name);
// 16-bit records through the quiet wrappers.
bool SaveReliefRaw(const TMemoryRelief& relief, const std::string& name, bool flip);
// Float records through the quiet wrappers.
bool SaveReliefFloat(const TMemoryRelief& relief, const std::string& name, bool flip);
// One of the two by HeightKind.
bool SaveRelief(const TMemoryRelief& relief, const std::string& name, bool flip);
// 16-bit records through a channel (mode 12); nothing is written when no channel is had.
bool SaveReliefRows(const TMemoryRelief& relief, const std::string& name, bool flip);
// A 16-bit relief written as a float file: MinHeight and MaxHeight from the raw range,
// Format and HeightKind 10, each cell in mm, -32767 as -9999.999.
bool SaveRawReliefAsFloat(const TMemoryRelief& relief, const std::string& name, bool flip);

// ---- Heights in mm ----------------------------------------------------------------------------

// Copies a row as heights in mm. 16-bit: exactly -32767 gives -9999.999, any other raw
// value OriginZ + ZStep x raw; MinHeight and MaxHeight are widened to every converted
// height.
void GetReliefRowMm(TMemoryRelief& relief, int32_t row, float* heights);
// Stores a row of heights in mm. 16-bit: -9999.999 or below becomes -32767, any other
// round((h - OriginZ) / ZStep), saturated to -32766 .. 32767 (never wrapped); MinRaw
// and MaxRaw are widened to every stored non-empty value.
void PutReliefRowMm(TMemoryRelief& relief, int32_t row, const float* heights);
float GetReliefMinMm(const TReliefHeader& header);
float GetReliefMaxMm(const TReliefHeader& header);
void SetReliefMinMm(TReliefHeader& header, float height);
void SetReliefMaxMm(TReliefHeader& header, float height);
// One cell in mm; 16-bit without a test for the empty value.
float GetReliefCellMm(const TMemoryRelief& relief, int32_t column, int32_t row);
void SetReliefCellMm(TMemoryRelief& relief, int32_t column, int32_t row, float height);
// ReliefStatus.
int16_t GetReliefStatus();

// ---- Allocation and bulk operations -----------------------------------------------------------

// Rows rows of Columns cells of the relief's kind; false (and ReliefStatus 1080) when the
// memory is not there.
bool AllocReliefRows(TMemoryRelief& relief);
// Every cell := value in the relief's own measure: mm for float cells, round(value) as a
// raw value for 16-bit cells.
void FillReliefRows(TMemoryRelief& relief, float value);
void FreeReliefRows(TMemoryRelief& relief);
// True when the file's header has HeightKind 10.
bool IsFloatReliefFile(const std::string& name);
// Float: MinHeight and MaxHeight of all cells (empty ones included), then ZStep 1, MinRaw 0,
// MaxRaw 1. 16-bit: MinRaw and MaxRaw of all cells, then MinHeight := MinRaw x ZStep and
// MaxHeight := MaxRaw x ZStep (without OriginZ).
void UpdateReliefMinMax(TMemoryRelief& relief);
// Every empty cell := h. 16-bit: raw := round(h / ZStep) without OriginZ; below -32767
// nothing changes, above 32767 it is limited to 32767.
void FillEmptyCells(TMemoryRelief& relief, float height);

}  // namespace zevo
