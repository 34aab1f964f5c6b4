// Fuzz target for the STL reader: the input is an ASCII or binary STL file. Besides the
// sanitizers the run checks a vector file of whole triangles (three 13-byte op-12
// records each), a ReliefStatus of 0, and a title of at most the length asked for.
// Seeds: tests/fixtures/broken/reliefformats/*.STL.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/QuietFiles.h"
#include "reliefformats/StlFiles.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "stl");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zevo::fuzz::WriteFuzzFile(Folder, "in.STL", data, size);
    zevo::fuzz::StartFuzzInput(0);
    zevo::TExtentsPair extents;
    std::string title;
    zevo::ReadStlFile(Folder + "in.STL", Folder + "out.VEK", extents, title, 60);
    if (zevo::ReliefStatus != 0 || title.size() > 60) std::abort();
    const std::vector<uint8_t> out = zevo::fuzz::ReadFuzzFile(Folder + "out.VEK");
    if (out.size() % 39 != 0) std::abort();
    for (size_t at = 0; at < out.size(); at += 13)
        if (out[at] != 12) std::abort();
    return 0;
}
