// Fuzz target for the engraving-font readers: the input is a ".HZE" font file. It is made
// current (LoadFont), every character it holds (and the first it lacks) is decoded into a
// vector file (ExtractGlyph), every character is rendered into one channel (RenderGlyph, the
// record buffer held across them as a text line holds it), and pair spacing is read for a
// few pairs. A glyph the engine calls present must lie within the glyph data it read.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/CheckedFiles.h"
#include "core/GeneralSettings.h"
#include "core/VectorChannels.h"
#include "text/GlyphCoding.h"
#include "text/GlyphRendering.h"
#include "text/HzeFont.h"
#include "text/PairSpacing.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "fonts");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        std::ofstream out(Folder + "FUZZ.HZE", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    zevo::CalcErrorCode = 0;
    zevo::CurveResolution = 8;
    zevo::ReleaseFont();
    zevo::LoadFont("FUZZ.HZE");
    zevo::RecordBufferHold hold;
    uint8_t channel = 0;
    zevo::OpenChannel("REN.TMP", 2, channel, 2);
    bool absentExtracted = false;
    for (uint16_t c = 32; c <= 255; ++c) {
        int32_t start = 0, length = 0;
        const bool present = zevo::GlyphRange(c, start, length);
        if (present && (start < 0 || length <= 0 || static_cast<int64_t>(start) + length > zevo::GlyphDataLength))
            std::abort();
        // A character the font lacks gives an empty file: one of them shows that.
        if (present || !absentExtracted) {
            zevo::ExtractGlyph("OUT.TMP", c);
            absentExtracted = absentExtracted || !present;
        }
        zevo::TGlyphPlacement p{};
        p.Channel = channel;
        p.Code = c;
        p.Scale = 0.5f;
        p.WidthFactor = 1.0f;
        p.Angle = 0.3f;
        p.Centred = 1;
        zevo::RenderGlyph(p);
    }
    if (channel != 0) zevo::CloseChannel(channel);
    for (const char* pair : {"AV", "To", "\x81s", ".A"}) zevo::GetKerning(pair[0] & 0xFF, pair[1] & 0xFF);
    zevo::ReleaseFont();
    return 0;
}
