// Fuzz target for the laser-scan import: the input is a ".DAT" scan file. Besides the
// sanitizers the run checks that the import ends with one of its error codes (0, 1 data
// ending early, 2 file too short, 3 bad header value) and that a complete import wrote
// exactly the rows and columns of its header, every cell within 0 .. MaxRaw.
// Seeds: tests/fixtures/broken/scandat/*.DAT.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ReliefHeader.h"
#include "reliefformats/ScanFiles.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "scanfile");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zevo::fuzz::WriteFuzzFile(Folder, "in.DAT", data, size);
    zevo::fuzz::WriteFuzzFile(Folder, "out.TMR", nullptr, 0);
    zevo::fuzz::StartFuzzInput(3);
    zevo::ImportScanFile(Folder + "in.DAT", Folder + "out.TMR");
    const int32_t code = zevo::CalcErrorCode;
    zevo::CalcErrorCode = 0;
    if (code != 0 && code != zevo::kScanErrorDataShort && code != zevo::kScanErrorFileShort &&
        code != zevo::kScanErrorHeader)
        std::abort();
    if (code != 0) return 0;
    const std::vector<uint8_t> out = zevo::fuzz::ReadFuzzFile(Folder + "out.TMR");
    zevo::TReliefHeader h;
    if (out.size() < sizeof h) std::abort();
    std::memcpy(static_cast<void*>(&h), out.data(), sizeof h);
    if (h.Rows < 1 || h.Columns < 1 || h.Columns > zevo::kScanMaxValuesPerLine) std::abort();
    if (out.size() != sizeof h + size_t{h.Rows} * h.Columns * 2) std::abort();
    for (size_t k = sizeof h; k + 1 < out.size(); k += 2) {
        int16_t cell;
        std::memcpy(&cell, &out[k], 2);
        if (cell < 0 || cell > h.MaxRaw) std::abort();
    }
    return 0;
}
