// The tool header of generated paths. Every path written into a layer file or a layer
// work file is one block: twelve header records (extents and record count, layer and
// tool index, tool geometry, pen colour, tool name in two parts, function code, feeds),
// the path records and one closing op-9 record.
//
//  rec op   X                  Y                   Z
//   0   1   min X              min Y               record count of the block (int32)
//   1   5   max X              max Y               min X
//   2   6   1                  0                   0
//   3   7   1                  min Y               tool index (int32)
//   4  150  SnR                FrS                 FWi
//   5  151  FrK                job number + 100/0  pen colour 0x00BBGGRR (uint32)
//   6  152  name characters 1..10 (length byte 11, ten characters, a zero byte)
//   7  153  name characters 11..20
//   8  154  0                  0                   0
//   9  155  function code      0 (1 after passes)  EVZ
//  10  156  VXY                FEt                 Off
//  11  157  Spd                StZ                 WSt
//  12   9   0                  0                   0      (after the path)
//
// The record count counts header, path and end record, so the block after this one
// starts at start + count. While a block is written, record 0 holds count 1 and all
// extents are 0; FinishToolHeader fills them in.
#pragma once

#include <cstdint>
#include <string>

#include "core/ToolRecord.h"
#include "core/VectorRecords.h"
#include "ui/ViewTransform.h"

namespace zevo {

inline constexpr int kToolHeaderRecords = 12;  // the header proper; record 12 ends the path

#pragma pack(push, 1)
struct TToolHeader {
    TVectorRecord Records[13];
};
#pragma pack(pop)
static_assert(sizeof(TToolHeader) == 169);

// Fills all 13 records for the tool (record 0 X, Y 0 and count 1, record 1 zero,
// record 3 Y 0, the end record). The pen colour is PenToRgb of the tool's pen.
void BuildToolHeader(uint16_t toolIndex, const TToolRecord& tool, TToolHeader& header, float functionCode);
// The same layout with the pen colour from ColourNumberToRgb (pen 15 gives 0x800000),
// as the header-only tool files of the relief and projection passes carry it.
void BuildToolHeaderRecords(uint16_t toolIndex, const TToolRecord& tool, TToolHeader& header, float functionCode);

// Writes records 0..11 of a new header at the channel's current record position (the
// caller has positioned it, normally at its end); startPos and startPos2 receive that
// position. A tool index above MaxLayer writes nothing and leaves the out values as
// they are. Disk-channel failures are reported by the checked file operations.
void WriteToolHeader(uint16_t toolIndex, uint8_t channel, const TToolRecord& tool, float functionCode,
                     TToolHeader& header, int32_t& startPos, int32_t& startPos2);
// Completes a block: the extents into records 0, 1 and 3, the count endPos - startPos
// + 1 into record 0; rewrites records 0..3 at startPos and writes the end record at
// endPos (the record after the last path record, normally the file's size).
void FinishToolHeader(uint8_t channel, const TWorldRect& extents, TToolHeader& header, int32_t startPos,
                      int32_t endPos);

// True when the file carries a tool header near its start: among its first 12 records
// (one record later when record 0 has op 132), seven consecutive records starting at
// k = 0..4 with the ops 1, 5, 6, 7, 150, 151, 152. A missing or short file is judged by
// what it holds.
bool HasToolHeader(const std::string& fileName);

// Creates (or empties) the file and writes the first 12 records of a header built by
// BuildToolHeaderRecords with function code 40: a tool file without a path. Failures
// set ReliefStatus (1008 create, 1011 write, 1004 close) and show nothing.
void WriteToolHeaderFile(const TToolRecord& tool, int32_t toolIndex, const std::string& fileName);

}  // namespace zevo
