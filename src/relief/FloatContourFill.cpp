/*
 * Fills a float raster by running the 16-bit fill on a temporary mask of the same grid and then
 * copying height into the cells the mask marks. Unmarked cells keep their value.
 */
#include "relief/FloatContourFill.h"

#include "core/CheckedFiles.h"
#include "core/QuietFiles.h"
#include "relief/ContourFill.h"
#include "relief/ReliefWork.h"

namespace zevo {

void FillContourInFloatWork(TFloatReliefWork& raster, std::vector<TVectorRecord>& records, int32_t count, bool draw,
                            bool noFrame, float height, const TWorldRect& box) {
    const TReliefHeader& h = raster.Header;
    if (raster.RowTable.empty() || h.Rows <= 0 || h.Columns <= 0) return;
    constexpr int16_t kClear = 0, kSet = 1;
    TReliefWork mask;
    mask.Header = h;
    mask.Cells.assign(static_cast<size_t>(h.Rows) * static_cast<size_t>(h.Columns), kClear);
    mask.RowTable.resize(static_cast<size_t>(h.Rows));
    // The rows point into Cells, so Cells must not be resized after this.
    for (int32_t r = 0; r < h.Rows; ++r)
        mask.RowTable[static_cast<size_t>(r)] = mask.Cells.data() + static_cast<size_t>(r) * h.Columns;
    const int32_t before = CalcErrorCode;
    // Cleared first so that a 1 left from earlier is not taken for Escape; when the fill was not
    // escaped, the earlier code is put back.
    CalcErrorCode = 0;
    int32_t row = 0;
    FillContourInReliefWork(mask, row, records, count, box, kSet, noFrame, draw);
    const bool escaped = CalcErrorCode == 1;
    CalcErrorCode = escaped ? 1 : before;
    if (escaped) ReliefStatus = 1;
    for (int32_t r = 0; r < h.Rows; ++r) {
        const int16_t* m = mask.RowTable[static_cast<size_t>(r)];
        float* cells = raster.RowTable[static_cast<size_t>(r)];
        for (int32_t c = 0; c < h.Columns; ++c)
            if (m[c] == kSet) cells[c] = height;
    }
}

}  // namespace zevo
