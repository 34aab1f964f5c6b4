// Fuzz target for the PCX loader of the scan raster (checks in ScanLoaderFuzz.h).
// Seeds: tests/fixtures/scan/*.PCX and tests/fixtures/broken/scan/*.PCX.
#include <cstdint>
#include <string>

#include "image/ScanLoaders.h"

#include "ScanLoaderFuzz.h"

namespace {
std::string Folder;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartScanLoaderSession(argc, argv, "scanpcx");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return zevo::fuzz::RunScanLoaderInput(Folder, "PCX", data, size, [](const std::string& path, int16_t& status) {
        static_cast<void>(zevo::LoadPcxIntoScan(path, false, status));
    });
}
