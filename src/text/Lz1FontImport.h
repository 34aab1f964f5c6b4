// Engraving fonts from ".LZ1" font archives.
//
// An archive holds an i32 count n of directory entries, then n entries of 20 bytes (u16
// character code at +0, i32 number of the first record counted from 1 at +4, i32 number
// of records at +12), then 13-byte vector records. A character's records are copied with
// the ops 10 and 11 as they are, 14 turned into 18 and 15 into 17 (the spline ops); any
// other op is refused with message 58 and left out. The advance of a character is its
// largest x (splines flattened with 10 steps a span), 0 when negative; the space always
// gets 3 mm. The font is written in the wide glyph forms into the base name + ".HZE" in
// the current folder.
//
// A damaged archive never leads to a read outside the file: a count above 256 (or
// negative) gives an empty directory, a directory longer than the file is cut to the
// entries the file holds whole, and a record range is cut to the records the file holds.
// A missing archive gives a font without glyphs. The first entry of a code wins.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/VectorRecords.h"
#include "text/FontEditorState.h"

namespace zevo {

inline constexpr int32_t kLz1MaxEntries = 256;
inline constexpr int16_t kMsgLz1RefusedRecord = 58;
inline constexpr int16_t kMsgLz1BatchFolder = 413;
// The font import menu's item for the batch.
inline constexpr int16_t kMsgLz1BatchMenuItem = 410;
inline constexpr int16_t kMsgLz1BatchDone = 414;
inline constexpr int16_t kMsgLz1BatchFile = 415;

struct TLz1Entry {
    uint16_t Code = 0;
    int32_t FirstRecord = 0;
    int32_t RecordCount = 0;
};

// The directory of an archive as the file allows it (see above); empty for a missing file.
// recordBase is the byte offset of record number 1.
void ReadLz1Directory(const std::string& archive, std::vector<TLz1Entry>& entries, int64_t& recordBase);
// The largest x of the character's records (see above), at least 0; sets CurveResolution
// to 10 for the measurement and puts it back.
float MeasureLz1GlyphWidth(const std::vector<TVectorRecord>& records);
// Converts the archive the state names; on return the state names the new font (its
// file name without folder) with the loaded flag 1, and the font is current.
void ConvertLz1Font(TFontEditorState& font);
// Font import menu item 7.
void ImportLz1Font();
// Every "*.LZ1" of a chosen folder converted, each result put beside its archive.
void ConvertLz1FontBatch();

}  // namespace zevo
