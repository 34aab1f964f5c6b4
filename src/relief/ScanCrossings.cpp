#include "relief/ScanCrossings.h"

#include <algorithm>
#include <cmath>

namespace zevo {

namespace {

// round(v) clamped to 0 .. last; a value that is not a number gives 0.
int32_t RoundClamped(double v, int32_t last) {
    if (last < 0) last = 0;
    if (!(v > 0.0)) return 0;
    if (v >= last) return last;
    return static_cast<int32_t>(std::nearbyint(v));
}

void ScanRange(float& yStart, float& yEnd, const TReliefHeader& h, const TWorldRect& box, float margin) {
    yStart = SnapToRowY(h, box.Y2) + margin;
    yEnd = box.Y1 - margin;
    if (yEnd < h.OriginY - margin)
        yEnd = h.OriginY - margin;
    else if (yEnd > h.OriginY + static_cast<float>(h.Rows) * h.CellSizeY)
        yEnd = yStart;
}

}  // namespace

float SnapToColumnXRaw(const TReliefHeader& h, float x) {
    const int32_t c = RoundClamped((static_cast<double>(x) - h.OriginX) / h.CellSizeX, h.Columns - 1);
    return h.OriginX + static_cast<float>(c) * h.CellSizeX;
}

int32_t GridRowAtY(const TReliefHeader& h, float y) {
    return RoundClamped((static_cast<double>(y) - h.OriginY) / h.CellSizeY, h.Rows - 1);
}

float SnapToRowY(const TReliefHeader& h, float y) {
    return h.OriginY + static_cast<float>(GridRowAtY(h, y)) * h.CellSizeY;
}

float SnapToRowYRaw(const TReliefHeader& h, float y) { return SnapToRowY(h, y); }

void GetScanRangeY(float& yStart, float& yEnd, const TReliefHeader& h, const TWorldRect& box) {
    ScanRange(yStart, yEnd, h, box, 0.2f * h.CellSizeY);
}

void GetScanRangeYRaw(float& yStart, float& yEnd, const TReliefHeader& h, const TWorldRect& box) {
    ScanRange(yStart, yEnd, h, box, 0.1f * h.CellSizeY);
}

void GetBoxCellWindow(const TReliefHeader& h, const TWorldRect& box, TCellWindow& window) {
    window = {};
    if (h.Rows == 0 || h.Columns == 0) return;
    const int32_t lastColumn = h.Columns - 1;
    const int32_t lastRow = h.Rows - 1;
    auto column = [&](float x) { return RoundClamped((static_cast<double>(x) - h.OriginX) / h.CellSizeX, lastColumn); };
    auto rowIndex = [&](float y) {
        const double v = (static_cast<double>(y) - h.OriginY) / h.CellSizeY;
        const double r = std::isnan(v) ? 0.0 : std::nearbyint(std::clamp(v, -1e9, 1e9));
        return static_cast<int32_t>(std::clamp<double>(h.Rows - r, 0, lastRow));
    };
    window.Col0 = column(box.X1);
    window.Col1 = column(box.X2);
    window.Row0 = rowIndex(box.Y2);
    window.Row1 = rowIndex(box.Y1);
}

}  // namespace zevo
