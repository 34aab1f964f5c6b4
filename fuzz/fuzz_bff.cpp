// Fuzz target for the .BFF relief import: the input is a .BFF file. Besides the
// sanitizers the run checks that the working relief is either left as it was or holds
// exactly the rows and columns the .BFF header names, within the raw range 0 .. MaxRaw.
// Seeds: tests/fixtures/broken/bff/*.BFF.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/QuietFiles.h"
#include "core/ReliefHeader.h"
#include "reliefformats/BffRelief.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;
const std::vector<uint8_t> kOld = {1, 2, 3};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "bff");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zevo::fuzz::WriteFuzzFile(Folder, "in.BFF", data, size);
    zevo::fuzz::WriteFuzzFile(Folder, zevo::ReliefFileName, kOld.data(), kOld.size());
    zevo::fuzz::StartFuzzInput(3);
    zevo::ImportBffRelief(Folder + "in.BFF", "fuzz");
    const std::vector<uint8_t> out = zevo::fuzz::ReadFuzzFile(Folder + zevo::ReliefFileName);
    if (out == kOld) return 0;
    zevo::TBffHeader bff{};
    if (size < sizeof bff || out.size() < sizeof(zevo::TReliefHeader)) std::abort();
    std::memcpy(&bff, data, sizeof bff);
    zevo::TReliefHeader h;
    std::memcpy(static_cast<void*>(&h), out.data(), sizeof h);
    if (h.Rows != bff.Rows || h.Columns != bff.Columns) std::abort();
    if (out.size() != sizeof h + size_t{h.Rows} * h.Columns * 2) std::abort();
    for (size_t k = sizeof h; k + 1 < out.size(); k += 2) {
        int16_t cell;
        std::memcpy(&cell, &out[k], 2);
        if (cell < 0 || cell > h.MaxRaw) std::abort();
    }
    return 0;
}
