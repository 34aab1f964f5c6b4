// Fuzz target for the metafile reader: the input is a metafile, appended to an empty target. Besides the sanitizers the run checks
// that the output holds whole records of ops 10 and 11 only.
// Seeds: tests/fixtures/broken/wmf.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "formats/WmfImport.h"
#include "platform/Script.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "wmf");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace script = zevo::platform::script;
    zevo::fuzz::WriteFuzzFile(Folder, "FUZZ.WMF", data, size);
    zevo::CreateEmptyFile(Folder + "OUT.TMP");
    zevo::fuzz::StartFuzzInput(2);
    try {
        zevo::ReadWmfFile(Folder + "FUZZ.WMF", Folder + "OUT.TMP");
    } catch (const script::ScriptExhausted&) {
        // The reader shows one box at most; running out would be a finding of its own.
        std::abort();
    }
    const std::vector<uint8_t> out = zevo::fuzz::ReadFuzzFile(Folder + "OUT.TMP");
    if (out.size() % sizeof(zevo::TVectorRecord) != 0) std::abort();
    for (size_t at = 0; at < out.size(); at += sizeof(zevo::TVectorRecord)) {
        const uint8_t op = out[at];
        if (!(op == 10 || op == 11)) std::abort();
    }
    return 0;
}
