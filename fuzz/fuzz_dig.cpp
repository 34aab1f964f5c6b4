// Fuzz target for the Baublys DIG reader: the input is a DIG point list, appended to an empty target. Besides the sanitizers the run
// checks that the output holds whole records of ops 10 and 11 only.
// Seeds: tests/fixtures/broken/dig.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "formats/BaublysProgram.h"
#include "platform/Script.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "dig");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace script = zevo::platform::script;
    zevo::fuzz::WriteFuzzFile(Folder, "FUZZ.DIG", data, size);
    zevo::CreateEmptyFile(Folder + "OUT.TMP");
    zevo::fuzz::StartFuzzInput(2);
    try {
        zevo::ReadBaublysDig(Folder + "FUZZ.DIG", Folder + "OUT.TMP");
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
