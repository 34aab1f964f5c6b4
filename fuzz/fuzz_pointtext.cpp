// Fuzz target for the point-text imports: the input is read as a point text by both
// imports (break rules from its first byte), and the vector file the first writes is drawn
// into a small relief. Besides the sanitizers the run checks that the vector file holds
// whole records of ops 11 and 12 only, that a finished import counts every record it wrote,
// and that the relief keeps its size.
// Seeds: tests/fixtures/broken/pointtext.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/VectorRecords.h"
#include "relief/VectorFileRelief.h"
#include "reliefformats/PointTextImport.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;

// Whole records of ops 11 and 12; the count of a finished import equals them.
void CheckVectorFile(const std::string& path, int32_t count) {
    const std::vector<uint8_t> out = zevo::fuzz::ReadFuzzFile(path);
    if (out.size() % sizeof(zevo::TVectorRecord) != 0) std::abort();
    for (size_t at = 0; at < out.size(); at += sizeof(zevo::TVectorRecord))
        if (out[at] != 11 && out[at] != 12) std::abort();
    if (zevo::ReliefStatus == 0 && static_cast<size_t>(count) * sizeof(zevo::TVectorRecord) != out.size())
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "pointtext");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zevo::fuzz::WriteFuzzFile(Folder, "in.TXT", data, size);
    zevo::fuzz::StartFuzzInput(0);
    const int32_t mode = size > 0 ? data[0] % 7 : 0;
    int32_t count = 0, lines = 0;
    zevo::ImportPointTextScaled(Folder + "in.TXT", Folder + "scaled.TMP", mode % 3, lines, count, 0.5f);
    CheckVectorFile(Folder + "scaled.TMP", count);
    zevo::ImportPointTextAxes(Folder + "in.TXT", Folder + "axes.TMP", mode, 1, 1, -1, count);
    CheckVectorFile(Folder + "axes.TMP", count);
    if (zevo::ReliefStatus != 0) return 0;

    // The points drawn into a relief of 8 x 9 cells over their extents.
    const std::vector<uint8_t> bytes = zevo::fuzz::ReadFuzzFile(Folder + "axes.TMP");
    zevo::TExtentsPair extents{};
    zevo::InitBounds3DQuiet(extents);
    for (size_t at = 0; at + sizeof(zevo::TVectorRecord) <= bytes.size(); at += sizeof(zevo::TVectorRecord)) {
        zevo::TVectorRecord v;
        std::memcpy(&v, bytes.data() + at, sizeof v);
        if (v.X < extents.Min.X) extents.Min.X = v.X;
        if (v.Y < extents.Min.Y) extents.Min.Y = v.Y;
        if (v.Z < extents.Min.Z) extents.Min.Z = v.Z;
        if (v.X > extents.Max.X) extents.Max.X = v.X;
        if (v.Y > extents.Max.Y) extents.Max.Y = v.Y;
        if (v.Z > extents.Max.Z) extents.Max.Z = v.Z;
    }
    zevo::TReliefHeader h{};
    zevo::BuildReliefHeader(h, 8, 9, 0, 0, 1.0f, 1.0f, 0.01f, 0, 0, 0, "fuzz");
    std::vector<uint8_t> relief(sizeof h + 8 * 9 * 2, 0);
    std::memcpy(relief.data(), &h, sizeof h);
    zevo::fuzz::WriteFuzzFile(Folder, "R.TMR", relief.data(), relief.size());
    zevo::RasterizeVectorFileToRelief(Folder + "axes.TMP", extents, Folder + "R.TMR", 1 + mode % 2, mode, mode % 4,
                                      -32767.0f, "fuzz");
    if (zevo::fuzz::ReadFuzzFile(Folder + "R.TMR").size() != relief.size()) std::abort();
    return 0;
}
