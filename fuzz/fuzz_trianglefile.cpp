// Fuzz target for the triangle-file raster: the input is read as a file of 39-byte
// triangles and rendered into a 24 x 24 work raster, turned by angles from its first bytes.
// Besides the sanitizers the run checks that the reading succeeds, and that the header's
// MaxRaw is at least every cell written.
// Seeds: tests/fixtures/broken/trianglefile.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/QuietFiles.h"
#include "core/VectorRecords.h"
#include "relief/ReliefWork.h"
#include "relief/TriangleRaster.h"

#include "FuzzSupport.h"

namespace {

std::string Folder;
constexpr int32_t kSide = 24;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Folder = zevo::fuzz::StartFuzzSession(argc, argv, "trianglefile");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zevo::fuzz::WriteFuzzFile(Folder, "in.TRI", data, size);
    zevo::fuzz::StartFuzzInput(0);
    zevo::TReliefWork raster;
    raster.Header.Rows = kSide;
    raster.Header.Columns = kSide;
    raster.Header.CellSizeX = raster.Header.CellSizeY = 0.5f;
    raster.Header.ZStep = 0.01f;
    raster.Header.MinRaw = raster.Header.MaxRaw = 0;
    raster.Cells.assign(static_cast<size_t>(kSide) * kSide, -32767);
    for (int32_t r = 0; r < kSide; ++r) raster.RowTable.push_back(raster.Cells.data() + static_cast<size_t>(r) * kSide);
    zevo::SelectWorkRow(raster, 0);
    const float angle = size > 0 ? static_cast<float>(data[0] % 8) * 0.4f : 0.0f;
    const zevo::TVectorRecord centre{0, 6, 6, 0};
    zevo::RasterizeTriangleFile(Folder + "in.TRI", raster, centre, size % 2 == 0, angle, angle / 2, angle / 3);
    if (zevo::ReliefStatus != 0) std::abort();
    for (const int16_t cell : raster.Cells)
        if (cell > raster.Header.MaxRaw) std::abort();
    zevo::FreeReliefWork(raster);
    return 0;
}
