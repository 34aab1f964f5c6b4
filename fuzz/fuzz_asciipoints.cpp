// Fuzz target for the point-list readers: the input is read as a .DOC and as a .FIA file.
// Besides the sanitizers the run checks that both end (no line makes a scan loop), that the
// layer file holds whole records, and that only contour starts and 3D points come out.
// Seeds: tests/fixtures/broken/asciipoints.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/VectorRecords.h"
#include "formats/AsciiPointImport.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "asciipoints");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zevo::fuzz::WriteFuzzFile(Folder, "in.DOC", data, size);
    zevo::fuzz::WriteFuzzFile(Folder, "in.FIA", data, size);
    zevo::fuzz::WriteFuzzFile(Folder, "layer.TMP", nullptr, 0);
    zevo::fuzz::StartFuzzInput(2);  // message 42 for an empty list
    zevo::ReadAsciiDoc(Folder + "in.DOC", Folder + "layer.TMP", 0.005f);
    zevo::ReadAsciiFia(Folder + "in.FIA", Folder + "layer.TMP", 0.005f);
    const std::vector<uint8_t> out = zevo::fuzz::ReadFuzzFile(Folder + "layer.TMP");
    if (out.size() % sizeof(zevo::TVectorRecord) != 0) std::abort();
    for (size_t at = 0; at < out.size(); at += sizeof(zevo::TVectorRecord))
        if (out[at] != 11 && out[at] != 12) std::abort();
    return 0;
}
