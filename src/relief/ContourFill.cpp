#include "relief/ContourFill.h"

#include <algorithm>
#include <cmath>

#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/ReliefFiles.h"
#include "core/ScreenPixels.h"
#include "platform/Dc.h"
#include "relief/ScanCrossings.h"
#include "ui/Questions.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

constexpr float kFrameMargin = 0.2f;  // cells above and below the relief's extents
constexpr int kFrameRecords = 5;

// The frame of the relief's extents past count; the box grows to hold it.
void AppendReliefFrame(std::vector<TVectorRecord>& records, int32_t count, const TReliefHeader& h, TWorldRect& box) {
    TExtentsPair e{};
    GetReliefExtents(h, e, false);
    const float x1 = e.Min.X, x2 = e.Max.X;
    const float y1 = e.Min.Y - kFrameMargin * h.CellSizeY, y2 = e.Max.Y + kFrameMargin * h.CellSizeY;
    if (records.size() < static_cast<size_t>(count) + kFrameRecords)
        records.resize(static_cast<size_t>(count) + kFrameRecords);
    const TVectorRecord frame[kFrameRecords] = {{op::ContourStart, x1, y1, 0}, {op::Point, x2, y1, 0},
                                                {op::Point, x2, y2, 0},        {op::Point, x1, y2, 0},
                                                {op::Point, x1, y1, 0}};
    std::copy(frame, frame + kFrameRecords, records.begin() + count);
    const float bx1 = box.X1, by1 = box.Y1, bx2 = box.X2, by2 = box.Y2;  // values, not packed references
    box.X1 = std::min(bx1, x1);
    box.Y1 = std::min(by1, y1);
    box.X2 = std::max(bx2, x2);
    box.Y2 = std::max(by2, y2);
}

int32_t RoundColumn(double x, const TReliefHeader& h) {
    const double c = std::nearbyint((x - h.OriginX) / h.CellSizeX);
    // Far beyond the raster either way; the caller clamps or skips.
    return static_cast<int32_t>(std::clamp(c, -1.0e9, 1.0e9));
}

}  // namespace

void DrawCellSpanRaw(const TReliefHeader& h, int32_t firstColumn, int32_t lastColumn, int32_t screenRow) {
    int32_t x1 = 0, x2 = 0, y = 0;
    WorldToScreenLong(h.OriginX + static_cast<float>(firstColumn) * h.CellSizeX, 0, x1, y);
    WorldToScreenLong(h.OriginX + static_cast<float>(lastColumn) * h.CellSizeX, 0, x2, y);
    SetDrawMode(platform::R2_COPYPEN, kFillSpanColour);
    DrawLine(x1, screenRow, x2, screenRow);
}

void FillContourInReliefWork(TReliefWork& raster, int32_t& rowIndex, std::vector<TVectorRecord>& records,
                             int32_t count, const TWorldRect& box, int16_t height, bool noFrame, bool draw) {
    const TReliefHeader& h = raster.Header;
    if (h.Rows == 0 || h.Columns == 0 || !(h.CellSizeX > 0) || !(h.CellSizeY > 0) || raster.RowTable.empty()) return;
    count = std::clamp<int32_t>(count, 0, static_cast<int32_t>(records.size()));
    const size_t callerSize = records.size();
    TWorldRect fillBox = box;
    int32_t fillCount = count;
    if (!noFrame) {
        AppendReliefFrame(records, count, h, fillBox);
        fillCount = count + kFrameRecords;
    }

    std::vector<TCrossing> crossings(static_cast<size_t>(kCrossingCapacity));
    float yStart = 0, yEnd = 0;
    GetScanRangeYRaw(yStart, yEnd, h, fillBox);
    const double step = h.CellSizeY / 20.0;
    double y = yStart;
    for (;;) {
        int32_t n = 0;
        FindCrossingsAtY(records.data(), fillCount, crossings.data(), n, step, y);
        if (n > 0) {
            SelectReliefWorkRow(raster, rowIndex, static_cast<float>(y));
            int16_t* row = raster.RowTable[static_cast<size_t>(rowIndex)];
            int32_t sx = 0, screenRow = 0;
            WorldToScreenLong(0, static_cast<float>(y), sx, screenRow);
            // Pairs from the right: the largest free crossing and the next largest.
            for (;;) {
                int32_t right = n, left = n;
                TakeLargestCrossing(crossings.data(), n, right);
                if (right >= n) break;
                crossings[static_cast<size_t>(right)].Free = 0;
                TakeLargestCrossing(crossings.data(), n, left);
                if (left >= n) break;
                crossings[static_cast<size_t>(left)].Free = 0;
                int32_t c1 = RoundColumn(crossings[static_cast<size_t>(left)].Coordinate, h);
                int32_t c2 = RoundColumn(crossings[static_cast<size_t>(right)].Coordinate, h);
                if (c1 < 0) c1 = 0;
                if (c1 >= h.Columns) continue;
                if (c2 >= h.Columns) c2 = h.Columns - 1;
                if (c2 < 0) continue;
                for (int32_t c = c1; c <= c2; ++c) row[c] = height;
                if (draw) DrawCellSpanRaw(h, c1, c2, screenRow);
            }
        }
        y -= h.CellSizeY;
        if (EscapePressed()) {
            CalcErrorCode = 1;
            break;
        }
        if (y < yEnd) break;
    }
    records.resize(callerSize);
}

}  // namespace zevo
