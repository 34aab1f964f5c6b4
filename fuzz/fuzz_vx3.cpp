// Fuzz target for the Baublys program reader: the input is a program file, appended to an empty target. Besides the sanitizers the run checks
// that the output holds whole records of the ops a program gives (10, 11, 12, 128, 150, 156, 157).
// Seeds: tests/fixtures/broken/vx3.
#include <cstdint>
#include <string>

#include "formats/BaublysProgram.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "vx3");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zevo::fuzz::RunVectorReaderInput(
        Folder, "FUZZ.VX3", data, size, [](const std::string& in, const std::string& out) { zevo::ReadBaublysProgram(in, out); },
        [](uint8_t op) { return op == 10 || op == 11 || op == 12 || op == 128 || op == 150 || op == 156 || op == 157; });
    return 0;
}
