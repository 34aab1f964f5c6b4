// Fuzz target for the PCX loader of the scan raster: the input is the picture file. Besides
// the sanitizers the run checks a known status and a raster file of whole rows: either the
// one written before (a refused picture leaves it byte-identical) or ScanWidth / 8 bytes for
// each of the ScanHeight rows.
// Seeds: tests/fixtures/scan/*.PCX and tests/fixtures/broken/scan/*.PCX.
// Files are limited to 4 MB: a header may honestly claim 65528 x 65528 pixels, and a write
// past the limit fails like a full disk (which the loader must survive as well).
#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/SystemServices.h"
#include "image/ScanLoaders.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;
const std::vector<uint8_t> kBefore = {1, 2, 3, 4, 5, 6, 7, 8};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "scanpcx");
    const rlimit limit{4 << 20, 4 << 20};
    setrlimit(RLIMIT_FSIZE, &limit);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::signal(SIGXFSZ, SIG_IGN);  // each time: libFuzzer installs its own handler after the start
    zevo::fuzz::WriteFuzzFile(Folder, "in.PCX", data, size);
    zevo::fuzz::WriteFuzzFile(Folder, "Scan0.TMP", kBefore.data(), kBefore.size());
    zevo::fuzz::StartFuzzInput(1);  // Escape is never pressed: no box is asked
    zevo::ScanWidth = 64;
    zevo::ScanHeight = 1;
    int16_t status = 99;
    zevo::LoadPcxIntoScan(Folder + "in.PCX", false, status);
    const std::vector<uint8_t> scan = zevo::fuzz::ReadFuzzFile(Folder + "Scan0.TMP");
    if (status != 0 && status != 1 && status != 3 && status != 4 && status != 5 && status != -1 && status != 11 &&
        status != 12 && status != 13)
        std::abort();
    if (zevo::ScanWidth % 8 != 0 || zevo::ScanHeight < 0) std::abort();
    const bool kept = scan == kBefore && zevo::ScanWidth == 64 && zevo::ScanHeight == 1;
    const bool whole = scan.size() == static_cast<size_t>(zevo::ScanWidth / 8) * static_cast<size_t>(zevo::ScanHeight);
    if (!kept && !whole && scan.size() < (4u << 20)) std::abort();
    if (status == 1 && !kept) std::abort();
    return 0;
}
