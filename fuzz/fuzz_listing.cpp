// Fuzz target for the ASCII vector listing reader: the input is a listing, read into a new work file. Besides the sanitizers the run checks
// that the output holds whole records of the ops a listing can give (no op 0 and no op 129:
// "W7" reads as op 156).
// Seeds: tests/fixtures/broken/listing.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "formats/AsciiListing.h"
#include "platform/Script.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "listing");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace script = zevo::platform::script;
    zevo::fuzz::WriteFuzzFile(Folder, "FUZZ.TXT", data, size);
    zevo::CreateEmptyFile(Folder + "OUT.TMP");
    zevo::fuzz::StartFuzzInput(2);
    try {
        zevo::ReadAsciiVectors(Folder + "FUZZ.TXT", Folder + "OUT.TMP");
    } catch (const script::ScriptExhausted&) {
        // The reader shows one box at most; running out would be a finding of its own.
        std::abort();
    }
    const std::vector<uint8_t> out = zevo::fuzz::ReadFuzzFile(Folder + "OUT.TMP");
    if (out.size() % sizeof(zevo::TVectorRecord) != 0) std::abort();
    for (size_t at = 0; at < out.size(); at += sizeof(zevo::TVectorRecord)) {
        const uint8_t op = out[at];
        if (!(op == 1 || op == 5 || (op >= 10 && op <= 18) || op == 128 || (op >= 150 && op <= 157))) std::abort();
    }
    return 0;
}
