// The shared body of the fuzz targets for the scan raster's picture loaders: the input is
// the picture file. Besides the sanitizers each run checks a known status and a raster file
// of whole rows: either the one written before (a refused picture leaves it byte-identical)
// or ScanWidth / 8 bytes for each of the ScanHeight rows.
// Files are limited to 1 MB: a header may honestly claim 65528 x 65528 pixels, and a write
// past the limit fails like a full disk (which the loader must survive as well).
#pragma once

#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/SystemServices.h"
#include "image/ScanLoaders.h"

#include "FuzzSupport.h"

namespace zevo::fuzz {

// A raster larger than any seed's (4 MB cost each input claiming a large picture more time
// writing and reading it back than all the rest).
inline constexpr size_t kScanFileLimit = 1 << 20;

// The session's folder, with the file-size limit set.
inline std::string StartScanLoaderSession(int* argc, char*** argv, const char* name) {
    const std::string folder = StartFuzzSession(argc, argv, name);
    const rlimit limit{kScanFileLimit, kScanFileLimit};
    setrlimit(RLIMIT_FSIZE, &limit);
    return folder;
}

// Writes the input as "in.<extension>" and a known raster file, runs load(path, status)
// and aborts on an unknown status or a raster file that is neither the old one nor whole.
template <typename Load>
int RunScanLoaderInput(const std::string& folder, const std::string& extension, const uint8_t* data, size_t size,
                       Load load) {
    static const std::vector<uint8_t> kBefore = {1, 2, 3, 4, 5, 6, 7, 8};
    std::signal(SIGXFSZ, SIG_IGN);  // each time: libFuzzer installs its own handler after the start
    const std::string input = "in." + extension;
    WriteFuzzFile(folder, input, data, size);
    WriteFuzzFile(folder, "Scan0.TMP", kBefore.data(), kBefore.size());
    StartFuzzInput(1);  // Escape is never pressed: no box is asked
    ScanWidth = 64;
    ScanHeight = 1;
    int16_t status = 99;
    load(folder + input, status);
    const std::vector<uint8_t> scan = ReadFuzzFile(folder + "Scan0.TMP");
    if (status != 0 && status != 1 && status != 3 && status != 4 && status != 5 && status != -1 &&
        status != kScanStatusEndsEarly && status != 11 && status != 12 && status != 13)
        std::abort();
    if (ScanWidth % 8 != 0 || ScanHeight < 0) std::abort();
    const bool kept = scan == kBefore && ScanWidth == 64 && ScanHeight == 1;
    const bool whole = scan.size() == static_cast<size_t>(ScanWidth / 8) * static_cast<size_t>(ScanHeight);
    if (!kept && !whole && scan.size() < kScanFileLimit) std::abort();
    if (status == 1 && !kept) std::abort();
    return 0;
}

}  // namespace zevo::fuzz
