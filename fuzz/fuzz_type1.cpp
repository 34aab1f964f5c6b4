// Fuzz target for the Type 1 reader: the metrics (".afm"), the code-page mapping
// ("ZUORD.ASC") and the font (".PFB") as the converter reads them. An input that starts
// with "T1FZ" carries two 16-bit lengths (low byte first) and then the metrics and the
// mapping of those lengths, the rest being the font; any other input is a font alone.
// Besides the sanitizers the run checks that the error is one the reader names and that
// every glyph's outline words lie within what was decoded.
// Seeds: tests/fixtures/broken/type1.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "text/Type1Font.h"

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    zevo::fuzz::StartFuzzSession(argc, argv, "type1");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zevo::fuzz::StartFuzzInput(1);
    zevo::TType1Conversion state;
    size_t at = 0;
    if (size >= 8 && std::memcmp(data, "T1FZ", 4) == 0) {
        const size_t afm = data[4] | data[5] << 8, mapping = data[6] | data[7] << 8;
        at = 8;
        const size_t a = afm < size - at ? afm : size - at;
        state.Afm.assign(data + at, data + at + a);
        at += a;
        const size_t m = mapping < size - at ? mapping : size - at;
        state.Mapping.assign(data + at, data + at + m);
        at += m;
        state.AfmPresent = a > 0;
        state.MappingInUse = m > 0;
        zevo::ReadAfmMetrics(state);
    }
    state.Pfb.assign(data + at, data + size);
    zevo::DecodeType1CharStrings(state);
    switch (state.Error) {
        case zevo::kType1Ok: case zevo::kType1NoMapping: case zevo::kType1NoPfb: case zevo::kType1NoMemory:
        case zevo::kType1NoEexec: case zevo::kType1Damaged: case zevo::kType1NoMetrics: break;
        default: std::abort();
    }
    for (const zevo::TType1GlyphName& e : state.Names) {
        const int64_t position = e.Position, count = e.Count;
        if (count > 0 && (position < 0 || position + count > static_cast<int64_t>(state.Words.size()))) std::abort();
    }
    return 0;
}
