// Fuzz target for the .RLF relief import: the input is an .RLF file. Besides the
// sanitizers the run checks that a refused file leaves the working relief untouched and
// that an imported one holds exactly the rows and columns its header names.
// Seeds: tests/fixtures/broken/rlf/*.RLF and tests/fixtures/rlf/WAVE.RLF.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/ReliefHeader.h"
#include "reliefformats/RlfRelief.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;
const std::vector<uint8_t> kOld = {1, 2, 3};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "rlf");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zevo::fuzz::WriteFuzzFile(Folder, "in.RLF", data, size);
    // The session folder is the current folder: the working relief is its "RELAR0.TMR".
    zevo::fuzz::WriteFuzzFile(Folder, "RELAR0.TMR", kOld.data(), kOld.size());
    zevo::fuzz::StartFuzzInput(3);
    zevo::ImportRlfRelief(Folder + "in.RLF");
    const std::vector<uint8_t> out = zevo::fuzz::ReadFuzzFile(Folder + "RELAR0.TMR");
    zevo::TRlfHeader rlf{};
    if (size >= sizeof rlf) std::memcpy(&rlf, data, sizeof rlf);
    const bool usable = size >= sizeof rlf && zevo::RlfHeaderUsable(rlf, static_cast<int64_t>(size));
    if (!usable) {
        if (out != kOld) std::abort();
        return 0;
    }
    if (out.size() < sizeof(zevo::TReliefHeader)) std::abort();
    zevo::TReliefHeader h;
    std::memcpy(static_cast<void*>(&h), out.data(), sizeof h);
    if (h.Rows != rlf.Rows || h.Columns != rlf.Columns) std::abort();
    if (out.size() != sizeof h + size_t{h.Rows} * h.Columns * 2) std::abort();
    return 0;
}
