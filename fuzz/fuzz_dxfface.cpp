// Fuzz target for the 3DFACE reader of DXF texts: the input is a DXF file. Besides the
// sanitizers the run checks a face file of whole faces (five 13-byte records: op 11, four
// op 12, the fifth equal to the first in X, Y and Z), finite coordinates, extents that
// hold every corner, and no error number.
// Seeds: tests/fixtures/broken/dxfface and tests/fixtures/dxf.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/VectorRecords.h"
#include "reliefformats/TriangleReaders.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "dxfface");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zevo::fuzz::WriteFuzzFile(Folder, "in.dxf", data, size);
    zevo::fuzz::StartFuzzInput(0);
    zevo::TExtentsPair extents{};
    zevo::ReadDxf3DFaceFile(Folder + "in.dxf", Folder + "faces.TMP", extents);
    if (zevo::CalcErrorCode != 0) std::abort();
    const std::vector<uint8_t> out = zevo::fuzz::ReadFuzzFile(Folder + "faces.TMP");
    if (out.size() % 65 != 0) std::abort();
    for (size_t face = 0; face < out.size(); face += 65) {
        zevo::TVectorRecord r[5];
        std::memcpy(r, out.data() + face, 65);
        for (int i = 0; i < 5; ++i) {
            if (r[i].Op != (i == 0 ? 11 : 12)) std::abort();
            const float x = r[i].X, y = r[i].Y, z = r[i].Z;
            if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) std::abort();
            if (x < extents.Min.X || x > extents.Max.X || y < extents.Min.Y || y > extents.Max.Y ||
                z < extents.Min.Z || z > extents.Max.Z)
                std::abort();
        }
        if (std::memcmp(&r[4].X, &r[0].X, 12) != 0) std::abort();
    }
    return 0;
}
