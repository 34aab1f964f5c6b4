// Fuzz target for the TIF loader of the scan raster (checks in ScanLoaderFuzz.h).
// Seeds: tests/fixtures/scan/*.TIF and tests/fixtures/broken/scan/*.TIF.
#include <cstdint>
#include <string>

#include "image/ScanLoaders.h"

#include "ScanLoaderFuzz.h"

namespace {
std::string Folder;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartScanLoaderSession(argc, argv, "scantiff");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return zevo::fuzz::RunScanLoaderInput(Folder, "TIF", data, size, [](const std::string& path, int16_t& status) {
        static_cast<void>(zevo::LoadTiffIntoScan(path, false, status));
    });
}
