// Fuzz target for the JPEG density scan of the picture import: the input is a JPEG file's
// bytes. Besides the sanitizers the run checks that a density found is positive and that
// the densities stay as they were when none is found.
// Seeds: tests/fixtures/reliefpictures/*.jpg, tests/fixtures/broken/reliefpictures/*.JPG.
#include <cstdint>
#include <cstdlib>

#include "reliefformats/PictureReliefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    double x = -1, y = -1;
    if (zevo::ReadJpegDensity(data, size, x, y)) {
        if (!(x > 0) || !(y > 0) || x > 65535 * 2.54 || y > 65535 * 2.54) std::abort();
    } else if (x != -1 || y != -1) {
        std::abort();
    }
    return 0;
}
