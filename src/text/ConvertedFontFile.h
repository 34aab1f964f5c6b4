// The ".HZE" file a font converter writes: the header of a new empty font, then the glyph
// data of the codes 32 .. 255 in code order, each character's records in the wide forms of
// the glyph stream (text/GlyphCoding.h). The data goes out through a buffer that is written
// whenever it holds more than 2040 bytes; the header is written last, over the place kept
// for it. The font is written to a temporary that replaces the target only when complete,
// so a failed conversion leaves an existing target as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/VectorRecords.h"

namespace zevo {

class TConvertedFontFile {
public:
    // NewEmptyFont, then the temporary of target created and the header's place written.
    // False (CalcErrorCode set) when the temporary cannot be written.
    bool Begin(const std::string& target);
    // The glyph bytes of one record (dropped when it has no wide form).
    void PutRecord(const TVectorRecord& record);
    // Ends the glyph of code (32 .. 255): its advance is round(width x 100) (held to
    // 0 .. 65535) and the entry of the next code receives the data size so far.
    void EndCode(uint16_t code, double width);
    // Every later entry up to 256 receives the data size, the header is written and the
    // temporary replaces the target. False when anything failed (the target unchanged).
    bool Finish();
    int32_t DataSize() const { return dataSize_; }

private:
    void Flush();

    std::string target_, temporary_;
    TFileVar file_;
    std::vector<uint8_t> bytes_;
    int32_t dataSize_ = 0;
    uint16_t lastCode_ = 31;
    bool ok_ = false;
};

}  // namespace zevo
