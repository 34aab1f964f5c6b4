// Fuzz target for the BMP loader of the scan raster (checks in ScanLoaderFuzz.h).
// Seeds: tests/fixtures/scan/*.BMP and tests/fixtures/broken/scan/*.BMP.
#include <cstdint>
#include <string>

#include "image/ScanLoaders.h"

#include "ScanLoaderFuzz.h"

namespace {
std::string Folder;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartScanLoaderSession(argc, argv, "scanbmp");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return zevo::fuzz::RunScanLoaderInput(Folder, "BMP", data, size, [](const std::string& path, int16_t& status) {
        static_cast<void>(zevo::LoadBmpIntoScan(path, false, status));
    });
}
