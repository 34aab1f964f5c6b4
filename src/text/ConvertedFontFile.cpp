/*
 * Builds an engraving font in a temporary file and swaps it for the target at the end. The glyph
 * table is collected in the global CurrentFontHeader, so no other font may become current between
 * Begin and Finish. The calls run in rising code order: PutRecord for the records of a glyph, then
 * EndCode, for empty codes too.
 */
#include "text/ConvertedFontFile.h"

#include <algorithm>
#include <cmath>

#include "core/RecordFiles.h"
#include "text/GlyphCoding.h"
#include "text/HzeFont.h"

namespace zevo {

namespace {
constexpr size_t kFlushAbove = 2040;
}

bool TConvertedFontFile::Begin(const std::string& target) {
    target_ = target;
    temporary_ = SaveTemporaryName(target);
    RemoveStaleSaveTemporary(target);
    NewEmptyFont();
    bytes_.clear();
    dataSize_ = 0;
    lastCode_ = kFirstGlyphCode - 1;
    AssignFileChecked(file_, temporary_);
    RewriteFileChecked(file_, 1);
    ok_ = file_.IsOpen();
    if (ok_) {
        int32_t done = 0;
        BlockWriteLong(file_, &CurrentFontHeader, kHzeHeaderSize, done);
        ok_ = done == kHzeHeaderSize;
    }
    return ok_;
}

void TConvertedFontFile::Flush() {
    if (ok_ && !bytes_.empty()) {
        int32_t done = 0;
        BlockWriteLong(file_, bytes_.data(), static_cast<int32_t>(bytes_.size()), done);
        ok_ = done == static_cast<int32_t>(bytes_.size());
    }
    bytes_.clear();
}

void TConvertedFontFile::PutRecord(const TVectorRecord& record) {
    uint8_t out[kLongestGlyphCommand];
    const size_t n = EncodeGlyphRecord(record, false, out);
    if (n == 0) return;
    bytes_.insert(bytes_.end(), out, out + n);
    // Counts buffered bytes too, so the offsets do not depend on when Flush runs.
    dataSize_ += static_cast<int32_t>(n);
    if (bytes_.size() > kFlushAbove) Flush();
}

// Records where the next glyph starts, not this one, so a skipped code would leave a gap in the
// offsets. A width of 7.256 is held as 726, a NaN as 0.
void TConvertedFontFile::EndCode(uint16_t code, double width) {
    if (code < kFirstGlyphCode || code > kLastGlyphCode) return;
    const double hundredths = std::nearbyint(width * 100.0);
    const double held = std::isnan(hundredths) ? 0.0 : std::clamp(hundredths, 0.0, 65535.0);
    CurrentFontHeader.Glyphs[code - kFirstGlyphCode].Width = static_cast<uint16_t>(held);
    CurrentFontHeader.Glyphs[code + 1 - kFirstGlyphCode].Offset = dataSize_;
    lastCode_ = code;
}

bool TConvertedFontFile::Finish() {
    Flush();
    // Equal offsets leave the codes after the last one without data.
    for (int c = lastCode_ + 1; c <= kGlyphEndMark; ++c) CurrentFontHeader.Glyphs[c - kFirstGlyphCode].Offset = dataSize_;
    if (file_.IsOpen()) {
        if (ok_) {
            SeekFile(file_, 0);
            int32_t done = 0;
            BlockWriteLong(file_, &CurrentFontHeader, kHzeHeaderSize, done);
            ok_ = done == kHzeHeaderSize;
        }
        CloseFileChecked(file_);
    }
    if (!ok_) {
        EraseQuiet(temporary_);
        return false;
    }
    return ReplaceUserFileWith(temporary_, target_);
}

}  // namespace zevo
