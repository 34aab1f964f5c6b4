/*
 * Holds a whole relief in memory, as 16-bit values in Raw or as floats in Heights, and converts
 * between those cells and heights in mm. HeightKind in the header decides through IsFloat which
 * block the row, cell and fill functions use, so header and allocated block must agree. The
 * loaders check the header and the file length before they replace the relief's contents; the
 * quiet ones report through ReliefStatus, the logging ones through CalcErrorCode. The saves write
 * a temporary file and put it in place of the target once the whole write has succeeded.
 */
#include "core/ReliefMemory.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "core/CheckedFiles.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/SystemServices.h"
#include "core/VectorChannels.h"
#include "platform/Files.h"

namespace zevo {

// The least height span LoadFloatReliefAsRaw scales by; it keeps ZStep above 0 for a flat relief,
// where dividing by the step would otherwise fail.
float MinReliefSpan = 0.01f;

void ResetReliefMemory() { MinReliefSpan = 0.01f; }

// Kind 10 alone means float; raw 0, converted 1 and repaired 255 all select Raw. Changing
// HeightKind without allocating again points the accessors at the wrong block.
bool TMemoryRelief::IsFloat() const { return Header.HeightKind == kHeightKindFloat; }

namespace {

// A raw height for a non-empty cell: saturated so that it is never taken for the empty
// mark and never wraps.
int16_t RawOfHeight(double h, const TReliefHeader& header) {
    // Halves round away from zero. With OriginZ 10 and ZStep 0.01, 12.34 mm gives 234. The floor
    // is -32766 because IsEmptyReliefCell starts one below it.
    const double raw = std::round((h - header.OriginZ) / header.ZStep);
    if (!(raw >= -32766.0)) return -32766;  // NaN too
    if (raw > 32767.0) return 32767;
    return static_cast<int16_t>(raw);
}

// Unlike RawOfHeight this covers the full 16-bit range, so it can return the empty mark -32767;
// FillReliefRows can therefore empty a raw relief.
int16_t RawOfNumber(double value) {
    const double raw = std::round(value);
    if (!(raw >= -32768.0)) return -32768;
    if (raw > 32767.0) return 32767;
    return static_cast<int16_t>(raw);
}

int64_t CellCount(const TReliefHeader& header) { return static_cast<int64_t>(header.Rows) * header.Columns; }

// Allocates the cells of the kind; false when the memory is not there.
bool AllocCells(TMemoryRelief& relief, bool asFloat) {
    // Frees both blocks first, so that cells of the other kind do not linger and old and new cells
    // are not in memory together.
    FreeReliefRows(relief);
    const int64_t cells = CellCount(relief.Header);
    if (cells == 0) return true;
    const int64_t bytes = cells * (asFloat ? 4 : 2);
    try {
        if (bytes > GetFreeMemory()) throw std::bad_alloc();
        if (asFloat)
            relief.Heights.assign(static_cast<size_t>(cells), 0.0f);
        else
            relief.Raw.assign(static_cast<size_t>(cells), 0);
    } catch (const std::bad_alloc&) {
        FreeReliefRows(relief);
        return false;
    }
    return true;
}

// The quiet read of a whole file of records of recordSize (2 or 4) with a 128-byte header:
// header and rows, or nothing when the file is too short (threshold in records) or does
// not hold its rows.
enum class CellRead { Raw, Float, FloatAsRaw };

// Up to FreeReliefRows a failure leaves the relief as it was. After that point a failed allocation
// leaves the new header without cells. A file that ends at or before the threshold returns without
// a status set here, so callers should also look at the relief itself.
void LoadQuiet(const std::string& name, TMemoryRelief& relief, uint32_t recordSize, int64_t threshold,
               CellRead kind, bool missingIsStatus) {
    if (missingIsStatus && !FileExistsPlain(name)) {
        ReliefStatus = kReliefStatusMissingFile;
        return;
    }
    TFileVar f;
    AssignFile(f, name);
    ResetWithStatus(f, recordSize, 0);
    if (!f.IsOpen()) return;
    // Drops an I/O result left by an earlier call, so that the test below speaks for FileSizeOf
    // alone.
    TakeIOResult();
    const int64_t records = FileSizeOf(f);
    // The callers pass the header's own length in records, 64 or 32, so a file holding a header
    // and no cells is not loaded.
    if (TakeIOResult() != 0 || records <= threshold) {
        CloseWithStatus(f);
        return;
    }
    TReliefHeader header{};
    int32_t read = 0;
    BlockReadWithStatus(f, &header, kReliefHeaderSize / static_cast<int32_t>(recordSize), read);
    if (read * static_cast<int32_t>(recordSize) != kReliefHeaderSize) {
        CloseWithStatus(f);
        return;
    }
    if (header.Columns > kQuietReliefMaxColumns) {
        ReliefStatus = kReliefStatusUnknownFormat;
        CloseWithStatus(f);
        return;
    }
    const int64_t headerRecords = kReliefHeaderSize / recordSize;
    if (records < headerRecords + CellCount(header)) {
        ReliefStatus = kReliefStatusBlock;
        CloseWithStatus(f);
        return;
    }
    FreeReliefRows(relief);
    relief.Header = header;
    relief.Header.RowTable = 0;
    if (kind == CellRead::FloatAsRaw) {
        TReliefHeader& h = relief.Header;
        // Spreads the header's height range over 32,766 steps centred on raw 0. Heights from 0 to
        // 32.766 give ZStep 0.001 and OriginZ 16.383, so 0 mm becomes -16383 and 32.766 mm becomes
        // 16383.
        float span = h.MaxHeight - h.MinHeight;
        if (!(span >= MinReliefSpan)) span = MinReliefSpan;
        h.ZStep = span / 32766.0f;
        h.OriginZ = h.ZStep * 16383.0f + h.MinHeight;
        // Set before the rows are read, because PutReliefRowMm starts from this range and widens
        // it when a cell lies outside.
        h.MinRaw = -16383;
        h.MaxRaw = 16383;
        h.Format = 1;
        // Any kind other than 10 makes IsFloat false, which sends PutReliefRowMm below into its
        // conversion to raw cells.
        h.HeightKind = 1;
    }
    if (!AllocCells(relief, kind == CellRead::Float)) {
        ReliefStatus = kReliefStatusRowMemory;
        CloseWithStatus(f);
        return;
    }
    const int32_t columns = header.Columns;
    if (kind == CellRead::FloatAsRaw) {
        std::vector<float> buffer(static_cast<size_t>(columns));
        for (int32_t r = 0; r < header.Rows; ++r) {
            BlockReadWithStatus(f, buffer.data(), columns, read);
            PutReliefRowMm(relief, r, buffer.data());
        }
    } else {
        for (int32_t r = 0; r < header.Rows; ++r) {
            void* row = kind == CellRead::Float ? static_cast<void*>(relief.FloatRow(r)) : relief.RawRow(r);
            BlockReadWithStatus(f, row, columns, read);
        }
    }
    CloseWithStatus(f);
}

// The logging read of a 16-bit file, in file order or flipped.
void LoadLogged(const std::string& name, TMemoryRelief& relief, bool flipped) {
    TFileVar f;
    AssignFileChecked(f, name);
    ResetFileChecked(f, 2, 0);
    if (!f.IsOpen()) return;
    const int64_t records = FileSizeChecked(f);
    if (records <= 128) {
        CloseFileChecked(f);
        return;
    }
    TReliefHeader header{};
    int32_t read = 0;
    BlockReadLong(f, &header, kReliefHeaderSize / 2, read);
    if (read != kReliefHeaderSize / 2) {
        CloseFileChecked(f);
        return;
    }
    if (header.Columns > kQuietReliefMaxColumns || records < kReliefHeaderSize / 2 + CellCount(header)) {
        CalcErrorCode = 1;
        CloseFileChecked(f);
        return;
    }
    FreeReliefRows(relief);
    relief.Header = header;
    relief.Header.RowTable = 0;
    if (!AllocCells(relief, false)) {
        CalcErrorCode = 1;
        CloseFileChecked(f);
        return;
    }
    for (int32_t r = 0; r < header.Rows; ++r) {
        // With 100 rows, file row 0 lands in memory row 99. Files begin with the top row, so a
        // flipped relief has the bottom row at index 0.
        const int32_t target = flipped ? header.Rows - 1 - r : r;
        BlockReadLong(f, relief.RawRow(target), header.Columns, read);
    }
    CloseFileChecked(f);
}

// The quiet write of header and rows; the cells of each row come from rowOf. They go to
// a temporary first, which replaces the file only when every byte was written: a failed
// or broken-off save leaves the old relief as it was.
template <typename RowOf>
bool SaveQuiet(const TReliefHeader& header, const std::string& name, uint32_t recordSize, bool flip,
               bool haveRows, RowOf rowOf) {
    const std::string temporary = SaveTemporaryName(name);
    RemoveStaleSaveTemporary(name);
    TFileVar f;
    AssignFile(f, temporary);
    // The status is cleared so that it speaks for this save alone. On success the earlier value is
    // put back at the end; on failure the new code stays.
    const int16_t before = ReliefStatus;
    ReliefStatus = 0;
    RewriteWithStatus(f, recordSize);
    bool ok = ReliefStatus == 0 && f.IsOpen();
    TReliefHeader h = header;
    h.RowTable = 0;
    int32_t written = 0;
    const int32_t headerRecords = kReliefHeaderSize / static_cast<int32_t>(recordSize);
    if (ok) {
        BlockWriteWithStatus(f, &h, headerRecords, written);
        ok = written == headerRecords;
    }
    if (ok && haveRows) {
        for (int32_t i = 0; i < header.Rows && ok; ++i) {
            const int32_t r = flip ? header.Rows - 1 - i : i;
            BlockWriteWithStatus(f, rowOf(r), header.Columns, written);
            // A row without columns counts as written, whatever count the call returned.
            ok = written == header.Columns || header.Columns == 0;
        }
    }
    // Closed before the status is tested, since the close can report a failure too, and before the
    // temporary is renamed.
    CloseWithStatus(f);
    ok = ok && ReliefStatus == 0;
    if (ok)
        ok = ReplaceReliefFileQuiet(temporary, name);
    else
        RemoveStaleSaveTemporary(name);
    if (ReliefStatus == 0) ReliefStatus = before;
    return ok;
}

}  // namespace

// ---- Loading ----------------------------------------------------------------------------------

void LoadReliefRaw(const std::string& name, TMemoryRelief& relief) {
    LoadQuiet(name, relief, 2, 64, CellRead::Raw, true);
}

void LoadReliefFloatRows(const std::string& name, TMemoryRelief& relief) {
    LoadQuiet(name, relief, 4, 32, CellRead::Float, false);
}

void LoadRelief(const std::string& name, TMemoryRelief& relief) {
    // Tested first so that a missing file gets its own status; IsFloatReliefFile would answer
    // false for it and leave the status of a failed open.
    if (!FileExistsPlain(name)) {
        ReliefStatus = kReliefStatusMissingFile;
        return;
    }
    if (IsFloatReliefFile(name))
        LoadReliefFloatRows(name, relief);
    else
        LoadReliefRaw(name, relief);
}

void LoadReliefRows(const std::string& name, TMemoryRelief& relief) { LoadLogged(name, relief, false); }

void LoadReliefRowsFlipped(const std::string& name, TMemoryRelief& relief) { LoadLogged(name, relief, true); }

void LoadFloatReliefAsRaw(const std::string& name, TMemoryRelief& relief) {
    // Cleared here, so that afterwards the status tells of this load alone; the other loaders keep
    // an earlier value.
    ReliefStatus = 0;
    LoadQuiet(name, relief, 4, 32, CellRead::FloatAsRaw, false);
}

// ---- Saving -----------------------------------------------------------------------------------

bool SaveReliefRaw(const TMemoryRelief& relief, const std::string& name, bool flip) {
    return SaveQuiet(relief.Header, name, 2, flip, !relief.Raw.empty(),
                     [&](int32_t r) -> const void* { return relief.RawRow(r); });
}

bool SaveReliefFloat(const TMemoryRelief& relief, const std::string& name, bool flip) {
    return SaveQuiet(relief.Header, name, 4, flip, !relief.Heights.empty(),
                     [&](int32_t r) -> const void* { return relief.FloatRow(r); });
}

bool ReplaceReliefFileQuiet(const std::string& temporary, const std::string& name) {
    if (platform::ReplaceFileDurably(temporary, name) == 0) return true;
    // Only the folder sync after the rename failed: the new relief is in place.
    if (!platform::FileExists(temporary)) return true;
    // The temporary still exists, so the rename did not happen: it is removed and the failure goes
    // into ReliefStatus.
    platform::DeleteFile(temporary);
    ReliefStatus = kReliefStatusRename;
    return false;
}

bool SaveRelief(const TMemoryRelief& relief, const std::string& name, bool flip) {
    return relief.IsFloat() ? SaveReliefFloat(relief, name, flip) : SaveReliefRaw(relief, name, flip);
}

bool SaveReliefRows(const TMemoryRelief& relief, const std::string& name, bool flip) {
    int16_t headerCells[kReliefHeaderSize / 2];
    TReliefHeader h = relief.Header;
    h.RowTable = 0;
    std::memcpy(headerCells, &h, sizeof h);
    ChannelBuffer2Hold hold(headerCells, kReliefHeaderSize / 2);
    const std::string temporary = SaveTemporaryName(name);
    RemoveStaleSaveTemporary(name);
    // A failure of this save, the close included, is told by the error code it leaves.
    const int32_t errorBefore = CalcErrorCode;
    CalcErrorCode = 0;
    uint8_t channel = 0;
    OpenChannel(temporary, 12, channel, 2);
    if (channel == 0) return false;
    uint16_t written = 0;
    WriteChannel(channel, kReliefHeaderSize / 2, written);
    bool ok = written == kReliefHeaderSize / 2;
    const uint16_t columns = relief.Header.Columns;
    // ChannelBuffer2 is a pointer to writable cells while the relief is const, so each row is
    // copied here and the channel writes from the copy.
    std::vector<int16_t> row(columns);
    for (int32_t i = 0; ok && !relief.Raw.empty() && columns > 0 && i < relief.Header.Rows; ++i) {
        const int32_t r = flip ? relief.Header.Rows - 1 - i : i;
        std::memcpy(row.data(), relief.RawRow(r), columns * sizeof(int16_t));
        ChannelBuffer2 = row.data();
        ChannelBuffer2Cells = columns;
        WriteChannel(channel, columns, written);
        ok = written == columns;
    }
    // row is destroyed before hold puts the caller's buffer back, so the global pointer is first
    // moved off it.
    ChannelBuffer2 = headerCells;
    ChannelBuffer2Cells = kReliefHeaderSize / 2;
    CloseChannel(channel);
    ok = ok && CalcErrorCode == 0 && ReplaceUserFileWith(temporary, name);
    if (!ok) RemoveStaleSaveTemporary(name);
    if (CalcErrorCode == 0) CalcErrorCode = errorBefore;
    return ok;
}

bool SaveRawReliefAsFloat(const TMemoryRelief& relief, const std::string& name, bool flip) {
    TReliefHeader h = relief.Header;
    // A float header carries its true range in mm, so the raw limits are converted with OriginZ
    // included, before HeightKind changes. The relief in memory stays raw.
    h.MinHeight = static_cast<float>(h.MinRaw) * h.ZStep + h.OriginZ;
    h.MaxHeight = static_cast<float>(h.MaxRaw) * h.ZStep + h.OriginZ;
    h.Format = kReliefFormatFloat;
    h.HeightKind = kHeightKindFloat;
    // One buffer serves all rows: the lambda refills it at each call, which works because
    // SaveQuiet writes a row before it asks for the next.
    std::vector<float> row(relief.Header.Columns);
    return SaveQuiet(h, name, 4, flip, !relief.Raw.empty(), [&](int32_t r) -> const void* {
        const int16_t* raw = relief.RawRow(r);
        for (size_t c = 0; c < row.size(); ++c)
            row[c] = raw[c] == kReliefEmptyCell
                         ? kFloatReliefEmpty
                         : static_cast<float>(relief.Header.OriginZ + relief.Header.ZStep * raw[c]);
        return row.data();
    });
}

// ---- Heights in mm ----------------------------------------------------------------------------

void GetReliefRowMm(TMemoryRelief& relief, int32_t row, float* heights) {
    // For a raw relief, reading also widens MinHeight and MaxHeight to the heights met, which is
    // why the relief is not const. Empty cells give kFloatReliefEmpty and do not count. The buffer
    // must hold Columns floats.
    const int32_t columns = relief.Header.Columns;
    if (relief.IsFloat()) {
        std::memcpy(heights, relief.FloatRow(row), static_cast<size_t>(columns) * sizeof(float));
        return;
    }
    TReliefHeader& h = relief.Header;
    const float originZ = h.OriginZ, zStep = h.ZStep;
    float low = h.MinHeight, high = h.MaxHeight;
    const int16_t* raw = relief.RawRow(row);
    for (int32_t c = 0; c < columns; ++c) {
        if (raw[c] == kReliefEmptyCell) {
            heights[c] = kFloatReliefEmpty;
            continue;
        }
        const float height = originZ + zStep * raw[c];
        heights[c] = height;
        low = std::min(low, height);
        high = std::max(high, height);
    }
    h.MinHeight = low;
    h.MaxHeight = high;
}

// The counterpart of GetReliefRowMm, exact for floats but rounded to steps for raw cells: with
// OriginZ 0 and ZStep 0.01, 1.234 comes back as 1.23. MinRaw and MaxRaw can grow here but not
// shrink, even when the row replaces the extreme cell; the float branch leaves the range alone.
void PutReliefRowMm(TMemoryRelief& relief, int32_t row, const float* heights) {
    const int32_t columns = relief.Header.Columns;
    if (relief.IsFloat()) {
        std::memcpy(relief.FloatRow(row), heights, static_cast<size_t>(columns) * sizeof(float));
        return;
    }
    TReliefHeader& h = relief.Header;
    int16_t* raw = relief.RawRow(row);
    int16_t low = h.MinRaw, high = h.MaxRaw;
    for (int32_t c = 0; c < columns; ++c) {
        if (heights[c] <= kFloatReliefEmpty) {
            raw[c] = kReliefEmptyCell;
            continue;
        }
        raw[c] = RawOfHeight(heights[c], h);
        low = std::min(low, raw[c]);
        high = std::max(high, raw[c]);
    }
    h.MinRaw = low;
    h.MaxRaw = high;
}

float GetReliefMinMm(const TReliefHeader& header) {
    // Raw reliefs are computed from MinRaw because MinHeight may lack OriginZ, as after
    // UpdateReliefMinMax.
    return header.HeightKind == kHeightKindFloat ? header.MinHeight
                                                 : static_cast<float>(header.MinRaw) * header.ZStep + header.OriginZ;
}

float GetReliefMaxMm(const TReliefHeader& header) {
    return header.HeightKind == kHeightKindFloat ? header.MaxHeight
                                                 : static_cast<float>(header.MaxRaw) * header.ZStep + header.OriginZ;
}

// Changes the header and no cells. A raw limit is rounded to a whole step, so GetReliefMinMm can
// return a slightly different height.
void SetReliefMinMm(TReliefHeader& header, float height) {
    if (header.HeightKind == kHeightKindFloat)
        header.MinHeight = height;
    else
        header.MinRaw = RawOfNumber((height - header.OriginZ) / header.ZStep);
}

void SetReliefMaxMm(TReliefHeader& header, float height) {
    if (header.HeightKind == kHeightKindFloat)
        header.MaxHeight = height;
    else
        header.MaxRaw = RawOfNumber((height - header.OriginZ) / header.ZStep);
}

// The column comes before the row, the reverse of the cell functions in ReliefFiles. An empty raw
// cell is not singled out as in GetReliefRowMm: with ZStep 0.01 and OriginZ 0 it reads as -327.67.
float GetReliefCellMm(const TMemoryRelief& relief, int32_t column, int32_t row) {
    if (relief.IsFloat()) return relief.FloatRow(row)[column];
    return static_cast<float>(relief.RawRow(row)[column]) * relief.Header.ZStep + relief.Header.OriginZ;
}

// The header's range is not updated. RawOfHeight stops at -32766, so a raw cell cannot be made
// empty this way.
void SetReliefCellMm(TMemoryRelief& relief, int32_t column, int32_t row, float height) {
    if (relief.IsFloat())
        relief.FloatRow(row)[column] = height;
    else
        relief.RawRow(row)[column] = RawOfHeight(height, relief.Header);
}

int16_t GetReliefStatus() { return ReliefStatus; }

// ---- Allocation and bulk operations -----------------------------------------------------------

bool AllocReliefRows(TMemoryRelief& relief) {
    // Rows, Columns and HeightKind must be set beforehand, as they decide size and block. The new
    // cells are 0.
    if (AllocCells(relief, relief.IsFloat())) return true;
    ReliefStatus = kReliefStatusRowMemory;
    return false;
}

// For a raw relief the value is a raw number, not mm: 5 stores raw 5, which stands for 5 x ZStep +
// OriginZ.
void FillReliefRows(TMemoryRelief& relief, float value) {
    if (relief.IsFloat())
        std::fill(relief.Heights.begin(), relief.Heights.end(), value);
    else
        std::fill(relief.Raw.begin(), relief.Raw.end(), RawOfNumber(value));
}

// Swapping with empty vectors returns the memory, which clear would not. Rows and Columns stay, so
// code must test the blocks, not the header, for cells.
void FreeReliefRows(TMemoryRelief& relief) {
    std::vector<int16_t>().swap(relief.Raw);
    std::vector<float>().swap(relief.Heights);
    relief.Header.RowTable = 0;
}

bool IsFloatReliefFile(const std::string& name) {
    TReliefHeader header{};
    ReadReliefHeaderQuiet(name, header);
    return header.HeightKind == kHeightKindFloat;
}

void UpdateReliefMinMax(TMemoryRelief& relief) {
    TReliefHeader& h = relief.Header;
    if (relief.IsFloat()) {
        // The start values are reversed so that cells replace them. Without cells the range stays
        // reversed, which SanitizeReliefHeader recognises and repairs.
        float low = 10000.0f, high = -10000.0f;
        for (float v : relief.Heights) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
        h.MinHeight = low;
        h.MaxHeight = high;
        // Float cells need no raw scale; step 1 and raw range 0 to 1 are fixed values that the
        // header repairs accept.
        h.ZStep = 1.0f;
        h.MinRaw = 0;
        h.MaxRaw = 1;
        return;
    }
    int16_t low = 32767, high = -32768;
    for (int16_t v : relief.Raw) {
        low = std::min(low, v);
        high = std::max(high, v);
    }
    h.MinRaw = low;
    h.MaxRaw = high;
    h.MinHeight = static_cast<float>(h.MinRaw) * h.ZStep;
    h.MaxHeight = static_cast<float>(h.MaxRaw) * h.ZStep;
}

void FillEmptyCells(TMemoryRelief& relief, float height) {
    if (relief.IsFloat()) {
        for (float& v : relief.Heights)
            if (v <= kFloatReliefEmpty) v = height;
        return;
    }
    const double raw = std::round(static_cast<double>(height) / relief.Header.ZStep);
    // The negated test also returns for NaN, so such a height leaves the raw cells unchanged; too
    // large a value is cut to 32767 below.
    if (!(raw >= -32767.0)) return;
    const int16_t value = raw > 32767.0 ? int16_t{32767} : static_cast<int16_t>(raw);
    // The limit test takes in -32768 as well as the usual mark -32767. The header's range is left
    // as it was.
    for (int16_t& v : relief.Raw)
        if (v < kReliefEmptyLimit) v = value;
}

}  // namespace zevo
