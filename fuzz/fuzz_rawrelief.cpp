// Fuzz target for the RAW picture reader: the input is a RAW file. Besides the
// sanitizers the run checks a relief file that is empty or holds exactly the rows and
// columns its header names.
// Seeds: tests/fixtures/broken/reliefformats/*.RAW.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/ReliefHeader.h"
#include "reliefformats/ReliefImages.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "rawrelief");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zevo::fuzz::WriteFuzzFile(Folder, "in.RAW", data, size);
    zevo::fuzz::WriteFuzzFile(Folder, "out.HRL", nullptr, 0);
    zevo::fuzz::StartFuzzInput(0);
    zevo::ReadRawAsRelief(Folder + "in.RAW", Folder + "out.HRL", "fuzz", size % 2 == 0);
    const std::vector<uint8_t> out = zevo::fuzz::ReadFuzzFile(Folder + "out.HRL");
    if (out.empty()) return 0;
    if (out.size() < sizeof(zevo::TReliefHeader)) std::abort();
    zevo::TReliefHeader h;
    std::memcpy(static_cast<void*>(&h), out.data(), sizeof h);
    if (out.size() != sizeof h + size_t{h.Rows} * h.Columns * 2) std::abort();
    return 0;
}
