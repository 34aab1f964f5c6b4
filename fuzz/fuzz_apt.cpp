// Fuzz target for the APT reader: the input is an APT program. Besides the sanitizers the
// run checks that the reader ends and that the layer file is either left empty (a program
// without a usable GOTO or FROM is refused with a box) or holds one path: the twelve header
// records, moves and lines, and the end record last. One box answer is scripted: the refusal,
// or the question whether to keep a program cut short.
// Seeds: tests/fixtures/broken/apt.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/VectorRecords.h"
#include "formats/AptImport.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "apt");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zevo::fuzz::WriteFuzzFile(Folder, "in.APT", data, size);
    zevo::fuzz::WriteFuzzFile(Folder, "layer.TMP", nullptr, 0);
    zevo::fuzz::StartFuzzInput(1);
    try {
        zevo::ReadAptProgram(Folder + "in.APT", Folder + "layer.TMP");
    } catch (const zevo::platform::script::ScriptExhausted&) {
        std::abort();  // more than one box
    }
    const std::vector<uint8_t> out = zevo::fuzz::ReadFuzzFile(Folder + "layer.TMP");
    if (out.empty()) return 0;
    constexpr size_t kRecord = sizeof(zevo::TVectorRecord);
    if (out.size() % kRecord != 0 || out.size() < 13 * kRecord) std::abort();
    const size_t count = out.size() / kRecord;
    if (out[0] != 1 || out[11 * kRecord] != 157 || out[(count - 1) * kRecord] != 9) std::abort();
    for (size_t k = 12; k + 1 < count; ++k)
        if (out[k * kRecord] != 11 && out[k * kRecord] != 12) std::abort();
    return 0;
}
