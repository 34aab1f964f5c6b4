// The tool of a path read back from the tool part of its tool header.
//
// BuildToolHeader (tooltable/ToolHeader.cpp) writes a tool into header records 4 ... 11,
// one op each; ApplyToolHeaderRecord reads them back, one record at a time:
//
//   op   X                  Y                  Z
//   150  SnR                FrS                FWi
//   151  FrK                (job number)       (pen colour 0x00BBGGRR)
//   152  Name characters 1 ... 10: a length byte and ten characters in X, Y and Z
//   153  Name characters 11 ... 20, the same way
//   154  -                  -                  -
//   155  (function code)    (pass mark)        EVZ
//   156  VXY                FEt                Off
//   157  Spd                StZ                WSt (a whole number)
//
// The values in brackets are left to the callers. The function code and the pass mark
// are no fields of the tool (the writer takes them as arguments; the tool table's reader
// keeps them as SourceKind and SourceFlags). The pen colour goes through one of two colour
// maps (PenToRgb, ColourNumberToRgb) and comes back as a colour number of the view's
// palette (GetColourRecordColour in ui/VectorDrawing.h).
//
// The writer pads the name with blanks to 20 characters and cuts it there, so a name read
// back is the tool's name cut or padded to 20 characters.
#pragma once

#include <cstdint>

#include "core/ShortString.h"
#include "core/ToolRecord.h"
#include "core/VectorRecords.h"

namespace zevo {

// Applies one record of ops 150 ... 157 to tool by the table above: 152 replaces the name
// by its part, 153 appends its part (the name cut to 40 characters), 157 takes the tool
// number by ToolNumberOfRecord. Returns true for those eight ops (154, which carries
// nothing, included); any other op changes nothing and gives false.
bool ApplyToolHeaderRecord(const TVectorRecord& record, TToolRecord& tool);

// The name part of an op-152 or op-153 record: the counted string in its twelve value
// bytes, at most its first ten characters (a larger length byte is cut to ten).
ShortString<10> ToolHeaderNamePart(const TVectorRecord& record);

// A tool number of a path record: Z rounded (halves to even) and clamped to 0..65535; a
// value that is not a number gives 0.
uint16_t ToolNumberOfRecord(float z);

}  // namespace zevo
