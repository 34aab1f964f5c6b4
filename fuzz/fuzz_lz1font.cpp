// Fuzz target for the ".LZ1" archive converter: the input is an archive, converted into an
// engraving font (ConvertLz1Font). Refused records show one box each, all answered OK.
// Besides the sanitizers the run checks that the written font loads, that every glyph it
// calls present lies within its glyph data, and that the space has the advance 300.
// Seeds: tests/fixtures/broken/lz1font.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/GeneralSettings.h"
#include "text/HzeFont.h"
#include "text/Lz1FontImport.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "lz1font");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zevo::fuzz::WriteFuzzFile(Folder, "FUZZ.LZ1", data, size);
    // At most one refused record per directory entry (256 at the most).
    zevo::fuzz::StartFuzzInput(257);
    zevo::CurveResolution = 6;
    zevo::TFontEditorState font;
    font.FontFile = "FUZZ.LZ1";
    zevo::ConvertLz1Font(font);
    if (font.FontFile != "FUZZ.HZE") std::abort();
    for (uint16_t c = 32; c <= 255; ++c) {
        int32_t start = 0, length = 0;
        if (zevo::GlyphRange(c, start, length) &&
            (start < 0 || length <= 0 || static_cast<int64_t>(start) + length > zevo::GlyphDataLength))
            std::abort();
    }
    if (zevo::CurrentFontHeader.Glyphs[0].Width != 300) std::abort();
    return 0;
}
