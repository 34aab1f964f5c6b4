// Fuzz target for the drill readers: the input is read as a Gerber drill file and as an
// Excellon file. Besides the sanitizers the run checks that both end (a letter without a
// number never makes a line loop), that the files hold whole records, and that only hits
// (op 11 and op 10) and pen records come out. Seeds: tests/fixtures/broken/drill.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "formats/DrillImport.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;

void CheckRecords(const std::string& path) {
    const std::vector<uint8_t> out = zevo::fuzz::ReadFuzzFile(path);
    if (out.size() % sizeof(zevo::TVectorRecord) != 0) std::abort();
    for (size_t at = 0; at < out.size(); at += sizeof(zevo::TVectorRecord))
        if (out[at] != 10 && out[at] != 11 && out[at] != 128) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "drill");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zevo::fuzz::WriteFuzzFile(Folder, "in.NCD", data, size);
    zevo::fuzz::WriteFuzzFile(Folder, "target.TMP", nullptr, 0);
    zevo::MaxLayer = 3;
    for (int layer = 0; layer <= 3; ++layer)
        zevo::fuzz::WriteFuzzFile(Folder, "Layer" + std::to_string(layer) + ".TMP", nullptr, 0);
    // Each reading ends with one box at most: the refusal of a file that gave nothing, or
    // the question whether to keep the hits of one cut short.
    zevo::fuzz::StartFuzzInput(1);
    zevo::ReadGerberDrill(Folder + "in.NCD");
    zevo::fuzz::StartFuzzInput(1);
    zevo::ReadExcellonDrill(Folder + "in.NCD", Folder + "target.TMP");
    CheckRecords(Folder + "target.TMP");
    for (int layer = 0; layer <= 3; ++layer) CheckRecords(Folder + "Layer" + std::to_string(layer) + ".TMP");
    return 0;
}
