// Fuzz target for the direct 8-bit BMP reader of the picture import: the input is a BMP
// file. Besides the sanitizers the run checks that the relief written names only the rows
// it holds, with the picture's width, and cells within MinRaw .. MaxRaw.
// Seeds: tests/fixtures/broken/reliefpictures/*.BMP, tests/fixtures/reliefpictures/grey-0-255.bmp.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/ReliefHeader.h"
#include "reliefformats/PictureReliefs.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "bmp8relief");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zevo::fuzz::WriteFuzzFile(Folder, "in.BMP", data, size);
    zevo::fuzz::StartFuzzInput(3);
    zevo::ImportBmpAsRelief(Folder + "in.BMP", "OUT.TMR");
    const std::vector<uint8_t> out = zevo::fuzz::ReadFuzzFile(Folder + "OUT.TMR");
    if (out.empty()) return 0;
    if (size < 1078 || out.size() < sizeof(zevo::TReliefHeader)) std::abort();
    int32_t width, height;
    std::memcpy(&width, data + 18, 4);
    std::memcpy(&height, data + 22, 4);
    zevo::TReliefHeader h;
    std::memcpy(static_cast<void*>(&h), out.data(), sizeof h);
    if (height < 1 || h.Columns != width || h.Rows > height) std::abort();
    if (out.size() != sizeof h + size_t{h.Rows} * h.Columns * 2) std::abort();
    for (size_t k = sizeof h; k + 1 < out.size(); k += 2) {
        int16_t cell;
        std::memcpy(&cell, &out[k], 2);
        if (cell < h.MinRaw || cell > h.MaxRaw || cell > 255) std::abort();
    }
    return 0;
}
