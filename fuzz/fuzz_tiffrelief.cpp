// Fuzz target for the picture readers: the input is a TIFF file, read by the own reader
// and by the converter way (libtiff). Besides the sanitizers the run checks a status of
// 0, -2 or -3 and a relief file that is empty (a refused picture) or holds exactly the
// rows and columns its header names.
// Seeds: tests/fixtures/broken/reliefformats/*.TIF.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/ReliefHeader.h"
#include "reliefformats/ReliefImages.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;

void CheckRelief(const std::vector<uint8_t>& out) {
    if (out.empty()) return;
    if (out.size() < sizeof(zevo::TReliefHeader)) std::abort();
    zevo::TReliefHeader h;
    std::memcpy(static_cast<void*>(&h), out.data(), sizeof h);
    if (out.size() != sizeof h + size_t{h.Rows} * h.Columns * 2) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "tiffrelief");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zevo::fuzz::WriteFuzzFile(Folder, "in.TIF", data, size);
    for (uint8_t method : {1, 2}) {
        zevo::fuzz::WriteFuzzFile(Folder, "out.HRL", nullptr, 0);
        zevo::fuzz::StartFuzzInput(0);
        int16_t status = 1;
        zevo::ConvertImageFile(Folder + "in.TIF", Folder + "out.HRL", method, status);
        if (status != 0 && status != zevo::kImageStatusCompression && status != zevo::kImageStatusColourModel)
            std::abort();
        CheckRelief(zevo::fuzz::ReadFuzzFile(Folder + "out.HRL"));
    }
    return 0;
}
