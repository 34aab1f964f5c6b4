// Fuzz target for the PCX decoder of the picture import: the input is a PCX file. Besides
// the sanitizers the run checks that the relief written names only the rows it holds,
// with the header's width, and cells within 0 .. 255.
// Seeds: tests/fixtures/broken/reliefpictures/*.PCX.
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
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "pcxrelief");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zevo::fuzz::WriteFuzzFile(Folder, "in.PCX", data, size);
    zevo::fuzz::StartFuzzInput(3);
    zevo::ImportPcxAsRelief(Folder + "in.PCX", "OUT.TMR");
    const std::vector<uint8_t> out = zevo::fuzz::ReadFuzzFile(Folder + "OUT.TMR");
    if (out.empty()) return 0;
    zevo::TPcxHeader pcx;
    if (size < zevo::kPcxHeaderSize || !zevo::ParsePcxHeader(data, pcx)) std::abort();
    if (out.size() < sizeof(zevo::TReliefHeader)) std::abort();
    zevo::TReliefHeader h;
    std::memcpy(static_cast<void*>(&h), out.data(), sizeof h);
    if (h.Columns != pcx.Width || h.Rows > pcx.Height) std::abort();
    if (out.size() != sizeof h + size_t{h.Rows} * h.Columns * 2) std::abort();
    for (size_t k = sizeof h; k + 1 < out.size(); k += 2) {
        int16_t cell;
        std::memcpy(&cell, &out[k], 2);
        if (cell < 0 || cell > 255 || cell > h.MaxRaw) std::abort();
    }
    return 0;
}
