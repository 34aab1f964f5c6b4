// Fuzz target for the NCI reader: the input is an NCI file, read in 3D and in 2D mode.
// Besides the sanitizers the run checks that the reader ends, that the output holds whole
// records, and that only moves, lines, tool-header and path-end records come out.
// The reader's status lines go to a stand-in that keeps their texts instead of drawing the
// strip: drawing it lays out the whole toolbar, which took most of each input's time.
// Seeds: tests/fixtures/broken/nci.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/VectorRecords.h"
#include "formats/NciImport.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;

size_t StatusTextBytes = 0;

void KeepStatusLine(int16_t, const std::string& text, uint16_t, uint16_t) { StatusTextBytes += text.size(); }

bool AllowedOp(uint8_t op) {
    return op == 1 || op == 5 || op == 6 || op == 7 || op == 9 || op == 10 || op == 11 || op == 12 || op == 27 ||
           (op >= 150 && op <= 157);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "nci");
    zevo::NciStatusLineTestSeam = KeepStatusLine;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zevo::fuzz::WriteFuzzFile(Folder, "in.NCI", data, size);
    for (uint8_t mode : {zevo::kNciRead3D, zevo::kNciRead2D}) {
        zevo::fuzz::StartFuzzInput(0);
        if (zevo::ReadNciProgram(Folder + "in.NCI", Folder + "out.TMP", mode) == zevo::NciRead::NotOpened) std::abort();
        const std::vector<uint8_t> out = zevo::fuzz::ReadFuzzFile(Folder + "out.TMP");
        if (out.size() % sizeof(zevo::TVectorRecord) != 0) std::abort();
        for (size_t at = 0; at < out.size(); at += sizeof(zevo::TVectorRecord))
            if (!AllowedOp(out[at])) std::abort();
    }
    return 0;
}
