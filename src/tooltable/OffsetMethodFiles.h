// Offset-method files (".AKV"): a complete multi-pass set-up in 1,760 bytes.
//
//   offset  size   content
//      0     204   file note (four counted strings of 50 characters, as in tool libraries)
//    204      49   TMultiPassSettings (parameter-store section 17)
//    253     107   parameter-store section 7 (the offset-correction parameters)
//    360    1400   ten TToolRecord: the tool of each row; a row without a tool holds the
//                  default record of colour 12
//
// The file selection starts in the folder of parameter-store section 61 (the tool-library
// folder) and stores the chosen folder back. Files are written to a temporary and renamed.
//
// Reading is defensive: a file too short to hold the settings (below 253 bytes) is refused
// with CalcErrorCode 1011 and changes nothing; the offset-correction parameters are taken
// only when the file holds all 107 bytes of them, and a row's tool record only when the
// file holds it whole and IsToolRecordOutOfRange accepts it; a row naming a tool outside
// -1 ... 199 becomes a row without a tool; angle, width and tip offset that are not numbers
// or lie outside the dialog's limits are brought into them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/MachiningSections.h"
#include "core/ToolRecord.h"

namespace zevo {

#pragma pack(push, 1)
struct TOffsetMethodFile {
    uint8_t Note[204];
    TMultiPassSettings Settings;
    TSpecialCuttingParams Correction;
    TToolRecord Tools[10];
};
#pragma pack(pop)
static_assert(sizeof(TOffsetMethodFile) == 1760);
static_assert(offsetof(TOffsetMethodFile, Settings) == 204);
static_assert(offsetof(TOffsetMethodFile, Correction) == 253);
static_assert(offsetof(TOffsetMethodFile, Tools) == 360);

inline constexpr size_t kOffsetMethodFileBytes = sizeof(TOffsetMethodFile);
// The colour of the default record of a row without a tool.
inline constexpr int16_t kEmptyRowToolColour = 12;

// Asks for a file name (kind 17 ".akv", save mode) and writes the set-up: the note typed in
// the file selection, the settings, section 7 and the tool of each row from tools (the
// working copy of the tool table, 200 records). The drawing's note is as before afterwards.
void SaveOffsetMethodFile(const TMultiPassSettings& settings, const std::vector<TToolRecord>& tools);
// Asks for a file (kind 17, open mode) and reads it: the settings, section 7, and the file's
// record of each row that names a tool over that tool in tools, which then goes to section
// 15. True when a file was read (CalcErrorCode 0).
bool LoadOffsetMethodFile(TMultiPassSettings& settings, std::vector<TToolRecord>& tools);

// The reading of LoadOffsetMethodFile over the file's bytes, without the file selection:
// section 7 is written when the bytes hold it. Gives the number of tools taken into tools,
// or -1 (settings and tools unchanged) when the bytes do not hold the settings.
int ApplyOffsetMethodBytes(const uint8_t* data, size_t size, TMultiPassSettings& settings,
                           std::vector<TToolRecord>& tools);

}  // namespace zevo
