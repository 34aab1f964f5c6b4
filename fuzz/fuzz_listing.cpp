// Fuzz target for the ASCII vector listing reader: the input is a listing, read into a new work file. Besides the sanitizers the run checks
// that the output holds whole records of the ops a listing can give (no op 0 and no op 129:
// "W7" reads as op 156).
// Seeds: tests/fixtures/broken/listing.
#include <cstdint>
#include <string>

#include "formats/AsciiListing.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "listing");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zevo::fuzz::RunVectorReaderInput(
        Folder, "FUZZ.TXT", data, size, [](const std::string& in, const std::string& out) { zevo::ReadAsciiVectors(in, out); },
        [](uint8_t op) { return op == 1 || op == 5 || (op >= 10 && op <= 18) || op == 128 || (op >= 150 && op <= 157); });
    return 0;
}
