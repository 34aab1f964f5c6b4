// The row-by-row rewrite of the 16-bit relief working file that the whole-relief
// corrections share (levelling a height range, tilting, staggered rows): the working
// file becomes the undo copy "RELAR0.BAK" (BackupRelief), a new working file is written
// from it one row at a time, and the header is rewritten at the end.
//
// A rewrite that does not finish (Escape, a short read or a short write) puts the
// working file back as a byte copy of "RELAR0.BAK", so no working file is ever left
// whose header names rows it does not hold; the undo copy stays.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ReliefHeader.h"
#include "platform/Files.h"

namespace zevo {

// The message of a relief command started without a working relief.
inline constexpr int16_t kMsgNoReliefFile = 42;

// Cells of the row buffers of the relief corrections.
inline constexpr int32_t kReliefRowCells = 65535;

// Reads a relief file's 128-byte header (repaired by ValidateReliefHeader); false when the
// file cannot be opened or is not longer than its header.
bool ReadReliefFileHeader(const std::string& name, TReliefHeader& header);

class ReliefRowRewrite {
public:
    ReliefRowRewrite() = default;
    ~ReliefRowRewrite();
    ReliefRowRewrite(const ReliefRowRewrite&) = delete;
    ReliefRowRewrite& operator=(const ReliefRowRewrite&) = delete;

    // BackupRelief, then opens "RELAR0.BAK" and reads its header (repaired). False when the
    // backup cannot be opened or its header is short; the working file is then put back.
    bool Begin();
    const TReliefHeader& Source() const { return source_; }
    // Creates the new working file and writes the header; false (and put back) on failure.
    bool Create(const TReliefHeader& header);
    // The next row of the backup (count cells); false on a short read.
    bool ReadRow(int16_t* cells, int32_t count);
    // The next row of the new working file; false on a short write.
    bool WriteRow(const int16_t* cells, int32_t count);
    // Rewrites the header of the new working file and closes both files; false (and put
    // back) when the header cannot be written.
    bool Finish(const TReliefHeader& header);
    // Closes both files and makes the working file a copy of "RELAR0.BAK" again.
    void PutBack();

private:
    void Close();
    platform::FileHandle source_handle_ = platform::kNoHandle;
    platform::FileHandle target_handle_ = platform::kNoHandle;
    TReliefHeader source_{};
    bool begun_ = false;
};

// The working file opened for reading and writing single cells or runs of cells; its
// header read and repaired. No message on a failure.
class ReliefCellFile {
public:
    ReliefCellFile();
    ~ReliefCellFile();
    ReliefCellFile(const ReliefCellFile&) = delete;
    ReliefCellFile& operator=(const ReliefCellFile&) = delete;
    bool Ok() const { return ok_; }
    const TReliefHeader& Header() const { return header_; }
    // count cells of the row (0 the top row) from the column; false for cells outside the
    // relief or a short read or write.
    bool Read(int32_t row, int32_t column, int32_t count, int16_t* cells);
    bool Write(int32_t row, int32_t column, int32_t count, const int16_t* cells);
    int16_t Cell(int32_t row, int32_t column);

private:
    bool Seek(int32_t row, int32_t column, int32_t count);
    platform::FileHandle handle_ = platform::kNoHandle;
    TReliefHeader header_{};
    bool ok_ = false;
};

}  // namespace zevo
