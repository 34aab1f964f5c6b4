// Fuzz target for the conversion of a probe file into the relief working file: the input
// is a probe file ("VekAR2.TMP": 15 float head values, then the heights). Besides the
// sanitizers the run checks that the working file is either the one before, byte for byte,
// or a complete relief titled "RelTast" with exactly the rows and columns of its header and
// every cell empty or within the header's raw range.
// Seeds: tests/fixtures/broken/probe/*.TMP.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefHeader.h"
#include "probing/RectangleProbe.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;
const std::vector<uint8_t> kOldRelief = {'o', 'l', 'd', ' ', 'r', 'e', 'l', 'i', 'e', 'f'};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "probefile");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zevo::fuzz::WriteFuzzFile(Folder, zevo::kProbeFile, data, size);
    zevo::fuzz::WriteFuzzFile(Folder, zevo::ReliefFileName, kOldRelief.data(), kOldRelief.size());
    zevo::fuzz::StartFuzzInput(0);
    const bool converted = zevo::ConvertProbeFileToRelief();
    const std::vector<uint8_t> out = zevo::fuzz::ReadFuzzFile(Folder + zevo::ReliefFileName);
    if (!converted) {
        if (out != kOldRelief) std::abort();
        return 0;
    }
    zevo::TReliefHeader h;
    if (out.size() < sizeof h) std::abort();
    std::memcpy(static_cast<void*>(&h), out.data(), sizeof h);
    const size_t cells = size_t{h.Rows} * h.Columns;
    if (h.Title.str() != zevo::kProbeReliefTitle || out.size() != sizeof h + cells * 2) std::abort();
    if (cells * 4 + 60 > size) std::abort();  // never more cells than the file holds heights
    for (size_t i = 0; i < cells; ++i) {
        int16_t raw;
        std::memcpy(&raw, out.data() + sizeof h + 2 * i, 2);
        if (raw != zevo::kReliefEmptyCell && (raw < 0 || raw > h.MaxRaw)) std::abort();
    }
    return 0;
}
