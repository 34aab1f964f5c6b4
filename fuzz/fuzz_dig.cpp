// Fuzz target for the Baublys DIG reader: the input is a DIG point list, appended to an empty target. Besides the sanitizers the run
// checks that the output holds whole records of ops 10 and 11 only.
// Seeds: tests/fixtures/broken/dig.
#include <cstdint>
#include <string>

#include "formats/BaublysProgram.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "dig");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zevo::fuzz::RunVectorReaderInput(
        Folder, "FUZZ.DIG", data, size, [](const std::string& in, const std::string& out) { zevo::ReadBaublysDig(in, out); },
        [](uint8_t op) { return op == 10 || op == 11; });
    return 0;
}
