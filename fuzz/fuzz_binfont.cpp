// Fuzz target for the ".BIN" font converter: the input is a ".BIN" font, converted into an
// engraving font (ImportBinFont, both variants). Besides the sanitizers the run checks that
// the written font loads and that every glyph it calls present lies within its glyph data.
// Seeds: tests/fixtures/broken/binfont.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/GeneralSettings.h"
#include "text/BinFontImport.h"
#include "text/HzeFont.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "binfont");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zevo::fuzz::WriteFuzzFile(Folder, "FUZZ.BIN", data, size);
    for (uint8_t variant = 0; variant <= 1; ++variant) {
        zevo::fuzz::StartFuzzInput(0);
        zevo::ArcPrecision = 8;
        zevo::TBinFontImport settings;
        settings.Variant = variant;
        settings.LastCode = variant == 1 ? 63 : 255;
        settings.FileName = "FUZZ.BIN";
        zevo::ImportBinFont(settings);
        for (uint16_t c = 32; c <= 255; ++c) {
            int32_t start = 0, length = 0;
            if (zevo::GlyphRange(c, start, length) &&
                (start < 0 || length <= 0 || static_cast<int64_t>(start) + length > zevo::GlyphDataLength))
                std::abort();
            if (variant == 1 && c > 63 && zevo::HasGlyph(c)) std::abort();
        }
    }
    return 0;
}
