// Packed reliefs (".HRP"): a 16-bit relief file with its header as tagged values and
// every row run-length and delta coded. Both directions work file to file; the rest of
// the program only ever works on plain relief files.
//
// Stream: header tags (1 Format, 2 HeightKind, 3 Rows, 4 Columns, 5 MinRaw, 6 MaxRaw,
// 7 CellSizeX, 8 CellSizeY, 9 ZStep, 10-12 OriginX/Y/Z, 13 Code, 14 Title), the end byte
// 0x3C, then the rows, top row first: 0x00 a packed row (cell 0, then cell codes), 0x0A a
// raw row, 0x0B the row before again. Cell codes: 0x3F (any byte below 0x40 other than
// the row codes) one absolute cell, 0x40 + n - 1 n signed byte deltas, 0x80 + n - 1 n
// repeats of the running value, 0xC0 and above ignored. All values little-endian.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zevo {

inline constexpr uint8_t kPackedRowCode = 0x00;
inline constexpr uint8_t kRawRowCode = 0x0A;
inline constexpr uint8_t kSameRowCode = 0x0B;
inline constexpr uint8_t kAbsoluteCellCode = 0x3F;
inline constexpr uint8_t kHeaderEndCode = 0x3C;
inline constexpr uint8_t kDeltaRunCode = 0x40;
inline constexpr uint8_t kRepeatRunCode = 0x80;

// Codes one row (not the same-row case): 0x00, cell 0 and the cell codes, or 0x0A and
// the raw cells when the packed form is longer than 2 x columns bytes. Appends to out.
void PackReliefRow(const int16_t* cells, int32_t columns, std::vector<uint8_t>& out);

// Packs the relief file into a packed file, written through the save temporary beside it
// (WriteFileThroughTemporary): a failure leaves an existing packed file as it was. True
// when the packed file was written. A relief file shorter than its header, or cut short
// inside its rows, leaves the packed file unwritten; file failures set CalcErrorCode (1001
// open, 1008 create, 1011 a short read or write, 1006 rename). Escape stops the packing;
// nothing is written then.
bool WritePackedRelief(const std::string& reliefFile, const std::string& packedFile);

// Unpacks a packed file into a relief file, one row in memory at a time. A file of at
// most 1 byte is not read. A packed row cut short by the start of the next one is written
// with its missing cells 0, then the warning "Fehler!" ends the reading; a delta run
// reaching past the row's end (or coming before any row) writes the row as far as it is
// filled and ends the reading with "Fehler!" too. A repeat run is cut at the row's end and
// an absolute value with no cell left is ignored, both without a warning. A stream that
// ends inside a row writes that row zero-filled; with `report` the box "Datei endet vorzeitig,
// Teil gelesen:" names the file and asks whether that relief is taken (no: false). Rows
// beyond the header's Rows are not written. A header whose raw range had to be repaired gets
// the range of the cells. A header naming more cells than a relief may have, or more bytes
// than the disk holds, is refused before the relief file is created (with `report` by the
// box of ReliefSizeAccepted naming the file and the size; quiet for the previews). False
// only when the file was refused for its size or the user declined the part read; a file
// that could not be read or written leaves a relief file that is not whole (CalcErrorCode
// says why), for the caller's test.
bool ReadPackedRelief(const std::string& packedFile, const std::string& reliefFile, bool report = true);

// The decoder on bytes in memory, for the file reader and tests: the relief file bytes
// (header and rows) and whether a damaged row stopped the decoding. The header repair
// (ValidateReliefHeader) runs as in ReadPackedRelief.
struct TUnpackResult {
    std::vector<uint8_t> Relief;
    bool Damaged = false;
    bool Cut = false;  // the stream ended inside a row: its missing cells are 0
};
TUnpackResult UnpackReliefBytes(const uint8_t* data, size_t size);

}  // namespace zevo
