// Fuzz target for the unpacker of packed reliefs: the input is an ".HRP" file. Besides
// the sanitizers the run checks that the relief file holds whole rows of the header's
// Columns and never more rows than its header names.
// The work drive is taken to have kFreeBytes free: a few bytes of same-row codes may name a
// relief of hundreds of megabytes, which the reader refuses for want of room instead of
// writing it (the reader's own check, with a smaller disk), so that each input stays quick.
// Seeds: tests/fixtures/broken/reliefformats/*.HRP.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/ReliefHeader.h"
#include "core/ReliefWorkFiles.h"
#include "reliefformats/PackedRelief.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;
constexpr int64_t kFreeBytes = int64_t{4} << 20;

int64_t FuzzDiskFree(int16_t) { return kFreeBytes; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "packedrelief");
    zevo::ReliefDiskFreeTestSeam = FuzzDiskFree;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zevo::fuzz::WriteFuzzFile(Folder, "in.HRP", data, size);
    zevo::fuzz::WriteFuzzFile(Folder, "out.HRL", nullptr, 0);
    zevo::fuzz::StartFuzzInput(2);  // the range warning and "Fehler!"
    // Quietly: a relief too large for the disk or the ceiling is refused before it is written.
    const bool taken = zevo::ReadPackedRelief(Folder + "in.HRP", Folder + "out.HRL", false);
    const std::vector<uint8_t> out = zevo::fuzz::ReadFuzzFile(Folder + "out.HRL");
    if (size <= 1 || !taken) {
        if (!out.empty()) std::abort();  // a file of at most 1 byte is not read, a refused one not written
        return 0;
    }
    if (out.size() < sizeof(zevo::TReliefHeader) || out.size() > static_cast<size_t>(kFreeBytes)) std::abort();
    zevo::TReliefHeader h;
    std::memcpy(static_cast<void*>(&h), out.data(), sizeof h);
    const size_t cells = (out.size() - sizeof h) / 2;
    if ((out.size() - sizeof h) % 2 != 0) std::abort();
    if (h.Columns == 0 ? cells != 0 : (cells % h.Columns != 0 || cells / h.Columns > h.Rows)) std::abort();
    return 0;
}
