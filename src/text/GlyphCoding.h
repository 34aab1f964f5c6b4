// The byte-coded glyph streams of ".HZE" fonts, and the moves between glyph streams and
// vector files of 13-byte records.
//
// A glyph is a run of commands, each a command byte and its little-endian operands; it
// has no terminator: it ends at the end of its byte range, at a command whose operands do
// not fit in the range, or at the first byte that is no command.
//
//   command               length  operands                     decoded record
//   10 11 14..18 25 26    5       x, y: int16, hundredths      op = command, x/100, y/100
//   128                   5       as above                     op 128 (pen change)
//   8 (arc ccw)           7       radius, start, sweep: uint16 op 13, radius/100,
//                                 (hundredths of a unit and    start and sweep in radians
//                                 of a degree)
//   9 (arc cw)            7       as 8                         as 8 with the sweep negated
//   13                    13      x, y, z: float               op 13 as stored
//   119..127              9       x, y: float, font units      op 26 25 18 17 16 15 14 11 10
// Every decoded z is 0 except the sweep of an arc.
//
// The encoders write only the wide forms (119..127), the full arc record and, in
// ReplaceGlyph, the short pen change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/CheckedFiles.h"
#include "core/VectorRecords.h"

namespace zevo {

// The longest command (the full arc record).
inline constexpr size_t kLongestGlyphCommand = 13;
// Pieces in which glyph bytes are read from and written to files.
inline constexpr size_t kGlyphPieceBytes = 2048;

// Decodes the command at bytes[0] of the available bytes into record and gives its
// length; 0 when the byte is no command or its operands do not fit.
size_t DecodeGlyphCommand(const uint8_t* bytes, size_t available, TVectorRecord& record);
// Encodes one record into out (room for kLongestGlyphCommand bytes) and gives the number
// of bytes; 0 for a record that is dropped (ops without a form; op 128 unless
// withPenChanges).
size_t EncodeGlyphRecord(const TVectorRecord& record, bool withPenChanges, uint8_t* out);

// Walks the glyph of one character of the current font command by command, from
// GlyphBuffer or from the font file (read in pieces; a command that straddles two pieces
// is carried over). Opening fails (and Next gives nothing) when the character has no
// usable glyph, or when the bytes should come from the file and no font is current or the
// file cannot be opened.
class TGlyphReader {
public:
    // fromBuffer: read from GlyphBuffer when it exists, else from the file.
    bool Open(uint16_t c, bool fromBuffer);
    // The next decoded record; false at the end of the glyph.
    bool Next(TVectorRecord& record);

private:
    bool Refill();

    const uint8_t* memory_ = nullptr;
    TFileVar file_;
    uint8_t piece_[kGlyphPieceBytes + kLongestGlyphCommand] = {};
    size_t pos_ = 0;
    size_t end_ = 0;
    int64_t leftInFile_ = 0;  // glyph bytes not yet read from the file
    bool done_ = true;
};

// Decodes character c of the current font (read from the font file) into the target
// vector file, which is always created anew and closed: empty when c < 32, c has no glyph
// or no font is current.
void ExtractGlyph(const std::string& target, uint16_t c);
// Encodes every record of the source vector file and appends the bytes to the open
// target file (record size 1); byteCount grows by the bytes written. Nothing for c < 32.
// Pen changes are dropped unless withPenChanges (then kept as ReplaceGlyph keeps them).
void EncodeGlyphFromFile(const std::string& source, TFileVar& target, uint16_t c, int32_t& byteCount,
                         bool withPenChanges = false);
// Replaces the glyph of c (32..255) in the current font file by the encoded records of the
// source vector file (an empty or missing source deletes the glyph). The new font is
// written to a temporary that replaces the font file only when it is complete; the old
// font is kept as its base name + ".BAK". The new file ends behind the glyph data, so the
// font has no pair table afterwards (the built-in pair values stay in the header). On a
// failure the font file, its backup and the current header stay as they were (the file
// error is reported). Nothing when no font is current or the glyph table of the font is
// damaged around c.
void ReplaceGlyph(const std::string& source, uint16_t c);
// Puts a complete new font file (temporary) in place of font and makes the old font its
// backup (base name + ".BAK"): a copy of the old font is taken first, the new font
// replaces it, then the copy becomes the backup. False, with the font and its backup as
// they were and neither temporary left, when the copy or the replacing failed.
bool ReplaceFontKeepingBackup(const std::string& temporary, const std::string& font);

}  // namespace zevo
