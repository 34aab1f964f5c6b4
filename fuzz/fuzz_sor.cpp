// Fuzz target for the SOR program reader: the input is a program file. Besides the
// sanitizers the run checks what the reader promises: it ends (calls that reach themselves
// and huge repeat counts stop with status 9 or 10), its status is one of 0 ... 11, the
// output holds whole records of the ops 10, 11, 12 and 128 only, and the title keeps to its
// length. Seeds: tests/fixtures/broken/sor.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/VectorRecords.h"
#include "formats/SorProgram.h"
#include "platform/Script.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "sor");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zevo::fuzz::WriteFuzzFile(Folder, "in.sor", data, size);
    zevo::fuzz::StartFuzzInput(0);
    std::string title;
    uint16_t status = 0xEEEE;
    if (!zevo::ReadSorProgram(Folder + "in.sor", Folder + "out.TMP", title, status, 40)) std::abort();
    if (status > zevo::kSorNoSign || title.size() > 40) std::abort();
    const std::vector<uint8_t> out = zevo::fuzz::ReadFuzzFile(Folder + "out.TMP");
    if (out.size() % sizeof(zevo::TVectorRecord) != 0) std::abort();
    for (size_t at = 0; at < out.size(); at += sizeof(zevo::TVectorRecord)) {
        const uint8_t op = out[at];
        if (op != 10 && op != 11 && op != 12 && op != 128) std::abort();
    }
    return 0;
}
