// Fuzz target for the macro file reader of the CAD program: the input is a macro file, appended to an empty target. Besides the sanitizers the run checks
// that the output holds whole records of ops 10 and 11 only.
// Seeds: tests/fixtures/broken/mcr.
#include <cstdint>
#include <string>

#include "formats/GenericCaddMcr.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "mcr");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zevo::fuzz::RunVectorReaderInput(
        Folder, "FUZZ.MCR", data, size, [](const std::string& in, const std::string& out) { zevo::ReadGenericCaddMcr(in, out); },
        [](uint8_t op) { return op == 10 || op == 11; });
    return 0;
}
