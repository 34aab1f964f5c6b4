// Fuzz target for the Baublys program reader: the input is a program file, appended to an empty target. Besides the sanitizers the run checks
// that the output holds whole records of the ops a program gives (10, 11, 12, 128, 150, 156, 157).
// Seeds: tests/fixtures/broken/vx3.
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
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "vx3");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace script = zevo::platform::script;
    zevo::fuzz::WriteFuzzFile(Folder, "FUZZ.VX3", data, size);
    zevo::CreateEmptyFile(Folder + "OUT.TMP");
    zevo::fuzz::StartFuzzInput(2);
    try {
        zevo::ReadBaublysProgram(Folder + "FUZZ.VX3", Folder + "OUT.TMP");
    } catch (const script::ScriptExhausted&) {
        // The reader shows one box at most; running out would be a finding of its own.
        std::abort();
    }
    const std::vector<uint8_t> out = zevo::fuzz::ReadFuzzFile(Folder + "OUT.TMP");
    if (out.size() % sizeof(zevo::TVectorRecord) != 0) std::abort();
    for (size_t at = 0; at < out.size(); at += sizeof(zevo::TVectorRecord)) {
        const uint8_t op = out[at];
        if (!(op == 10 || op == 11 || op == 12 || op == 128 || op == 150 || op == 156 || op == 157)) std::abort();
    }
    return 0;
}
