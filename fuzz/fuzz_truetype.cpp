// Fuzz target for the TrueType reader: the input is a ".TTF" font file. It is parsed, and
// every character of codes 32..255 is converted through its glyph (composite glyphs
// included) and encoded; then the whole file is converted into an engraving font, which
// the font engine must read back within its own data.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "text/HzeFont.h"
#include "text/TrueTypeFont.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "truetype");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zevo::TTtfFont font;
    font.Bytes.assign(data, data + size);
    if (zevo::ReadTrueTypeFont(font)) {
        for (uint16_t c = 32; c <= 255; ++c) {
            zevo::TTtfGlyphState state;
            zevo::ConvertTtfGlyph(font, font.GlyphOfCode[c - 32], 0, 0, true, 1, 0, 0, 1, state);
            if (state.Visits > zevo::kTtfMaxComponentVisits + 1) std::abort();
            std::vector<uint8_t> out;
            zevo::EncodeTtfGlyph(state, out);
            if (out.size() % 5 != 0) std::abort();
        }
    }
    {
        std::ofstream out(Folder + "FUZZ.TTF", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    zevo::CalcErrorCode = 0;
    uint8_t error = 0;
    zevo::ConvertTrueTypeFont("FUZZ.TTF", "FUZZ.HZE", false, error);
    if (error == zevo::kTtfOk) {
        zevo::ReleaseFont();
        zevo::LoadFont("FUZZ.HZE");
        for (uint16_t c = 32; c <= 255; ++c) {
            int32_t start = 0, length = 0;
            if (zevo::GlyphRange(c, start, length) && static_cast<int64_t>(start) + length > zevo::GlyphDataLength)
                std::abort();
        }
        zevo::ReleaseFont();
    }
    return 0;
}
