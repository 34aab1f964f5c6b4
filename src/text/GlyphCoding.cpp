/*
 * Translates between byte-coded glyphs and files of vector records, and swaps single glyphs inside
 * a font file. One decoder and one encoder handle a command at a time; the reader feeds the
 * decoder from memory or from file pieces, while the encoder fills a piece buffer that is flushed
 * to an open file. Replacing a glyph copies the old data around the newly encoded bytes into a
 * temporary font, corrects the offset table and then exchanges the files. The current font's
 * header and file name are shared state that the reading and replacing steps depend on.
 */
#include "text/GlyphCoding.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "core/CharacterSetFile.h"
#include "core/VectorChannels.h"
#include "core/VectorFileServices.h"
#include "text/HzeFont.h"

namespace zevo {

namespace {

constexpr uint8_t kArcCcw = 8;
constexpr uint8_t kArcCw = 9;
constexpr uint8_t kWideFirst = 119;
constexpr uint8_t kWideLast = 127;
// Lengths include the command byte: 1 + 2 x 2, 1 + 3 x 2, 1 + 2 x 4 and 1 + 3 x 4 bytes.
constexpr size_t kShortLength = 5;
constexpr size_t kShortArcLength = 7;
constexpr size_t kWideLength = 9;
constexpr size_t kFullArcLength = 13;
// Records moved between vector files and glyph streams at a time.
constexpr uint16_t kGlyphRecordBlock = 200;
// The encoder's output piece is written out once it holds more than this.
constexpr size_t kEncodeFlushAt = kGlyphPieceBytes - 14;

// Ops of the wide forms 119 .. 127, in command order.
constexpr uint8_t kWideOps[] = {op::SmoothEnd, op::SmoothControl, op::SplinePoint, op::SplineEdge, op::BezierEnd,
                                op::Bezier2,   op::Bezier1,       op::ContourStart, op::Point};

bool IsShortPoint(uint8_t b) {
    switch (b) {
    case op::Point: case op::ContourStart: case op::Bezier1: case op::Bezier2: case op::BezierEnd:
    case op::SplineEdge: case op::SplinePoint: case op::SmoothControl: case op::SmoothEnd: case op::PenChange:
        return true;
    default:
        return false;
    }
}

// Operands follow a single command byte and so may be unaligned; memcpy reads them without an
// aligned access, in the byte order of the machine.
int16_t I16(const uint8_t* p) {
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
uint16_t U16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
float F32(const uint8_t* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

double DegreesToRadians(double hundredths) { return hundredths / 100.0 * std::numbers::pi / 180.0; }

// Clamping comes before the cast because converting an out-of-range double to an integer is
// undefined: 400.0 gives 40000 and is stored as 32767, that is 327.67. NaN would pass through the
// clamp, so it becomes 0 first.
int16_t HundredthsInt16(float value) {
    const double v = std::nearbyint(static_cast<double>(value) * 100.0);
    if (std::isnan(v)) return 0;
    return static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
}

}  // namespace

size_t DecodeGlyphCommand(const uint8_t* bytes, size_t available, TVectorRecord& record) {
    if (available == 0) return 0;
    const uint8_t b = bytes[0];
    // The record is cleared before the operands are checked, so a command that does not fit still
    // overwrites what the caller had in it.
    record = TVectorRecord{0, 0.0f, 0.0f, 0.0f};
    if (IsShortPoint(b)) {
        if (available < kShortLength) return 0;
        record.Op = b;
        record.X = static_cast<float>(I16(bytes + 1)) / 100.0f;
        record.Y = static_cast<float>(I16(bytes + 3)) / 100.0f;
        return kShortLength;
    }
    if (b == kArcCcw || b == kArcCw) {
        if (available < kShortArcLength) return 0;
        record.Op = op::Arc;
        record.X = static_cast<float>(U16(bytes + 1)) / 100.0f;
        record.Y = static_cast<float>(DegreesToRadians(U16(bytes + 3)));
        const float sweep = static_cast<float>(DegreesToRadians(U16(bytes + 5)));
        // The sweep is stored unsigned and the command byte carries the direction: 9 with a stored
        // sweep of 9000 decodes to minus a quarter turn.
        record.Z = b == kArcCw ? -sweep : sweep;
        return kShortArcLength;
    }
    if (b == op::Arc) {
        if (available < kFullArcLength) return 0;
        record.Op = op::Arc;
        record.X = F32(bytes + 1);
        record.Y = F32(bytes + 5);
        record.Z = F32(bytes + 9);
        return kFullArcLength;
    }
    if (b >= kWideFirst && b <= kWideLast) {
        if (available < kWideLength) return 0;
        // The table index is the distance from 119: command 119 takes the first entry, SmoothEnd,
        // and 127 the ninth, Point. Reordering the table would change the meaning of stored
        // glyphs.
        record.Op = kWideOps[b - kWideFirst];
        record.X = F32(bytes + 1);
        record.Y = F32(bytes + 5);
        return kWideLength;
    }
    return 0;
}

size_t EncodeGlyphRecord(const TVectorRecord& record, bool withPenChanges, uint8_t* out) {
    // Arcs keep their full floats here, so encoding loses no precision; the short arc commands are
    // only decoded.
    if (record.Op == op::Arc) {
        out[0] = op::Arc;
        std::memcpy(out + 1, &record.X, 4);
        std::memcpy(out + 5, &record.Y, 4);
        std::memcpy(out + 9, &record.Z, 4);
        return kFullArcLength;
    }
    if (record.Op == op::PenChange) {
        if (!withPenChanges) return 0;
        out[0] = op::PenChange;
        const int16_t x = HundredthsInt16(record.X), y = HundredthsInt16(record.Y);
        std::memcpy(out + 1, &x, 2);
        std::memcpy(out + 3, &y, 2);
        return kShortLength;
    }
    // The reverse of the decoder's lookup: Point sits at index 8 and is written as 119 + 8 = 127.
    // An op that is not in the table falls through to 0 and adds no bytes.
    for (uint8_t i = 0; i < sizeof kWideOps; ++i) {
        if (kWideOps[i] != record.Op) continue;
        out[0] = static_cast<uint8_t>(kWideFirst + i);
        std::memcpy(out + 1, &record.X, 4);
        std::memcpy(out + 5, &record.Y, 4);
        return kWideLength;
    }
    return 0;
}

// ---- Reading a glyph --------------------------------------------------------------------

bool TGlyphReader::Open(uint16_t c, bool fromBuffer) {
    // The state is reset to finished first, so after an early return Next gives false instead of
    // continuing with an earlier glyph.
    done_ = true;
    memory_ = nullptr;
    pos_ = end_ = 0;
    leftInFile_ = 0;
    int32_t start = 0, length = 0;
    if (!GlyphRange(c, start, length)) return false;
    if (fromBuffer && GlyphBuffer) {
        // GlyphRange keeps the range within the bytes read into the buffer.
        memory_ = GlyphBuffer.get() + start;
        // In memory the whole glyph is available at once; leftInFile_ stays 0, which keeps Next
        // from refilling.
        end_ = static_cast<size_t>(length);
        done_ = false;
        return true;
    }
    if (CurrentFontFile.empty()) return false;
    AssignFileChecked(file_, CurrentFontFile.str());
    ResetFileChecked(file_, 1, 0);
    if (!file_.IsOpen()) return false;
    // Glyph offsets count from the end of the header, so the header size is added to reach the
    // file position.
    SeekFile(file_, kHzeHeaderSize + static_cast<int64_t>(start));
    if (CheckIOResult() != 0) return false;
    leftInFile_ = length;
    done_ = false;
    return Refill();
}

// Moves the unread rest to the front and reads the next piece behind it.
bool TGlyphReader::Refill() {
    if (leftInFile_ <= 0 || !file_.IsOpen()) return end_ > pos_;
    // Next calls this only with fewer than 13 bytes unread, so the rest plus a full piece of 2048
    // fits piece_. With end_ = 2048 and pos_ = 2040, 8 bytes move to the front and the new piece
    // lands at index 8. The two areas may overlap, hence memmove.
    const size_t rest = end_ - pos_;
    std::memmove(piece_, piece_ + pos_, rest);
    pos_ = 0;
    end_ = rest;
    const int32_t want = static_cast<int32_t>(std::min<int64_t>(leftInFile_, kGlyphPieceBytes));
    int32_t got = 0;
    BlockReadLong(file_, piece_ + rest, want, got);
    end_ += static_cast<size_t>(std::max(got, 0));
    leftInFile_ = got == want ? leftInFile_ - got : 0;  // a short read ends the glyph there
    if (leftInFile_ == 0) CloseFileChecked(file_);
    return end_ > pos_;
}

bool TGlyphReader::Next(TVectorRecord& record) {
    if (done_) return false;
    const uint8_t* bytes = memory_ ? memory_ : piece_;
    // Refilling starts as soon as the longest command might not fit, not when the piece is empty.
    // Otherwise a command cut by the piece boundary would decode to 0 and look like the end of the
    // glyph.
    if (!memory_ && end_ - pos_ < kLongestGlyphCommand && leftInFile_ > 0) Refill();
    const size_t used = DecodeGlyphCommand(bytes + pos_, end_ - pos_, record);
    if (used == 0) {
        // A length of 0 ends the glyph for good, whether the bytes ran out or an unknown command
        // was met; the file is closed if part of the glyph was still unread.
        done_ = true;
        if (file_.IsOpen()) CloseFileChecked(file_);
        return false;
    }
    pos_ += used;
    return true;
}

// ---- Extracting ----------------------------------------------------------------------------

void ExtractGlyph(const std::string& target, uint16_t c) {
    TFileVar out;
    AssignFileChecked(out, target);
    // The target is created before the glyph is looked up, so a character without a glyph yields
    // an empty file and not the previous contents.
    RewriteFileChecked(out, sizeof(TVectorRecord));
    if (!out.IsOpen()) return;
    TGlyphReader reader;
    if (c >= kFirstGlyphCode && reader.Open(c, false)) {
        TVectorRecord block[kGlyphRecordBlock];
        uint16_t count = 0, written = 0;
        TVectorRecord record;
        while (reader.Next(record)) {
            block[count++] = record;
            if (count == kGlyphRecordBlock) {
                BlockWriteChecked(out, block, count, written);
                count = 0;
            }
        }
        // Writes the remainder: a glyph of 450 records goes out as two blocks of 200 and this one
        // of 50.
        if (count > 0) BlockWriteChecked(out, block, count, written);
    }
    CloseFileChecked(out);
}

// ---- Encoding ------------------------------------------------------------------------------

namespace {

// Reads the source vector file in blocks and hands every record to f; a missing source
// has no records. False when the source could not be read whole.
template <typename F>
bool ForEachSourceRecord(const std::string& source, F&& f) {
    if (!FileExistsPlain(source)) return true;
    TFileVar in;
    AssignFileChecked(in, source);
    ResetFileChecked(in, sizeof(TVectorRecord), 0);
    if (!in.IsOpen()) return false;
    TVectorRecord block[kGlyphRecordBlock];
    // Reading is judged by whether the error code changes from here on, so an error already
    // pending does not count as a failure of this source.
    const int32_t before = CalcErrorCode;
    for (;;) {
        uint16_t read = 0;
        BlockReadChecked(in, block, kGlyphRecordBlock, read);
        for (uint16_t i = 0; i < read; ++i) f(block[i]);
        // A short block marks the end of the file. A source of exactly 200 records needs a second
        // read, which returns 0.
        if (read < kGlyphRecordBlock) break;
    }
    CloseFileChecked(in);
    return CalcErrorCode == before;
}

// Encodes the source's records into the open target through a piece buffer; bytes gets
// the number written. False when a read or write failed.
bool EncodeSource(const std::string& source, TFileVar& target, bool withPenChanges, int32_t& bytes) {
    uint8_t piece[kGlyphPieceBytes];
    size_t used = 0;
    bool ok = true;
    bytes = 0;
    // A failed write sets ok to false for good, though later records are still encoded. The byte
    // count takes what was really written, not what was asked for.
    auto flush = [&] {
        if (used == 0) return;
        int32_t done = 0;
        BlockWriteLong(target, piece, static_cast<int32_t>(used), done);
        ok = ok && done == static_cast<int32_t>(used);
        bytes += done;
        used = 0;
    };
    const bool read = ForEachSourceRecord(source, [&](const TVectorRecord& r) {
        used += EncodeGlyphRecord(r, withPenChanges, piece + used);
        // Each pass begins with at most 2048 - 14 = 2034 bytes used, so even a 13-byte arc ends at
        // 2047 and stays inside the piece. Raising the threshold or adding a longer command needs
        // this sum checked again.
        if (used > kEncodeFlushAt) flush();
    });
    // The last partial piece must go out before ok is evaluated, since this write can fail as
    // well.
    flush();
    return ok && read;
}

// Copies count bytes from position `from` of the source file to the target's position.
bool CopyFontBytes(TFileVar& source, int64_t from, int64_t count, TFileVar& target) {
    if (count <= 0) return true;
    SeekFile(source, from);
    if (CheckIOResult() != 0) return false;
    uint8_t piece[kGlyphPieceBytes];
    while (count > 0) {
        const int32_t want = static_cast<int32_t>(std::min<int64_t>(count, kGlyphPieceBytes));
        int32_t got = 0, put = 0;
        BlockReadLong(source, piece, want, got);
        // A short read is a failure, because the copied glyph data would no longer match the
        // offsets in the header.
        if (got != want) return false;
        BlockWriteLong(target, piece, got, put);
        if (put != got) return false;
        count -= got;
    }
    return true;
}

}  // namespace

void EncodeGlyphFromFile(const std::string& source, TFileVar& target, uint16_t c, int32_t& byteCount,
                         bool withPenChanges) {
    if (c < kFirstGlyphCode) return;
    int32_t bytes = 0;
    EncodeSource(source, target, withPenChanges, bytes);
    byteCount += bytes;
}

// ---- Replacing -----------------------------------------------------------------------------

bool ReplaceFontKeepingBackup(const std::string& temporary, const std::string& font) {
    // Until the font is replaced a failure leaves the font and its backup as they were.
    const std::string backup = MakeBackupName(font);
    const std::string backupTemporary = SaveTemporaryName(backup);
    // The order matters: if the copy fails, the font is not touched, and the existing backup is
    // still in place because the copy went to a temporary name.
    if (!CopyFileBytesAppend(font, backupTemporary, false) || !ReplaceUserFileWith(temporary, font)) {
        DeleteFileIfExists(backupTemporary);
        DeleteFileIfExists(temporary);
        return false;
    }
    ReplaceFileWith(backupTemporary, backup);
    return true;
}

// Builds the new font from three runs of glyph data: the bytes before c, the encoded source and
// the bytes after c. The header is written twice, because the new offsets are known only once the
// source has been encoded.
void ReplaceGlyph(const std::string& source, uint16_t c) {
    if (CurrentFontFile.empty() || c < kFirstGlyphCode || c > kLastGlyphCode) return;
    const std::string font = CurrentFontFile.str();
    const int32_t dataSize = GlyphDataSize();
    // A glyph ends where the next character's begins, so the offset of c + 1 serves as its end;
    // for the last character that is the end mark's entry.
    const int32_t from = GlyphOffset(c), to = GlyphOffset(static_cast<uint16_t>(c + 1));
    // The glyph data before and after c is copied by its offsets: they must lie in order
    // within the data.
    if (from < 0 || to < from || to > dataSize) return;

    TFileVar old;
    AssignFileChecked(old, font);
    ResetFileChecked(old, 1, 0);
    if (!old.IsOpen()) return;
    if (FileSizeChecked(old) - static_cast<int64_t>(kHzeHeaderSize) < dataSize) {
        CloseFileChecked(old);  // a font file cut short cannot be rewritten whole
        return;
    }

    // Stage 1: the whole new font into a temporary beside it.
    const std::string temporary = SaveTemporaryName(font);
    RemoveStaleSaveTemporary(font);
    TFileVar made;
    AssignFileChecked(made, temporary);
    RewriteFileChecked(made, 1);
    if (!made.IsOpen()) {
        CloseFileChecked(old);
        return;
    }
    // Changes go to a copy, so CurrentFontHeader still describes the old font if a later step
    // fails.
    THzeFontHeader header = CurrentFontHeader;
    int32_t done = 0;
    // This first write reserves the header's space with the old offsets, so the glyph data lands
    // at its proper position behind it.
    BlockWriteLong(made, &header, kHzeHeaderSize, done);
    bool ok = done == kHzeHeaderSize;
    ok = ok && CopyFontBytes(old, kHzeHeaderSize, from, made);
    int32_t n = 0;
    ok = ok && EncodeSource(source, made, true, n);
    ok = ok && CopyFontBytes(old, kHzeHeaderSize + static_cast<int64_t>(to), dataSize - to, made);
    // If c occupied 100 to 145 and the new glyph has 63 bytes, delta is 63 - 45 = 18 and the next
    // offset moves from 145 to 163. With an empty source delta is -45, both offsets are 100 and
    // the glyph is empty. The offset of c itself stays, and the end mark moves with the rest.
    const int32_t delta = n - (to - from);
    for (uint16_t k = static_cast<uint16_t>(c + 1); k <= kGlyphEndMark; ++k)
        header.Glyphs[k - kFirstGlyphCode].Offset += delta;
    if (ok) {
        // Returns to the start to overwrite the provisional header with the corrected offsets.
        SeekFile(made, 0);
        ok = CheckIOResult() == 0;
        done = 0;
        if (ok) BlockWriteLong(made, &header, kHzeHeaderSize, done);
        ok = ok && done == kHzeHeaderSize;
    }
    // Both files are closed before the temporary is deleted or exchanged, as some systems refuse
    // that for open files.
    CloseFileChecked(made);
    CloseFileChecked(old);
    if (!ok) {
        DeleteFileIfExists(temporary);
        return;
    }

    // Stage 2: the new font takes the old one's place; the old one becomes the backup.
    if (!ReplaceFontKeepingBackup(temporary, font)) return;

    // Stage 3: the new font is current; it has no pair table.
    CurrentFontHeader = header;
    // The glyph data is loaded again from the new file, after the header was set, so that data and
    // offsets belong to the same font.
    TFileVar reread;
    AssignFileChecked(reread, font);
    ResetFileChecked(reread, 1, 0);
    if (!reread.IsOpen()) return;
    LoadGlyphData(reread);
    CloseFileChecked(reread);
}

}  // namespace zevo
