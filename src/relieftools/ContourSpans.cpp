#include "relieftools/ContourSpans.h"

#include <algorithm>
#include <cmath>

#include "core/CheckedFiles.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/WorkFiles.h"
#include "relief/ContourFill.h"
#include "relief/ScanCrossings.h"
#include "reliefmodel/ReliefToolServices.h"
#include "ui/Questions.h"
#include "ui/ViewTransform.h"

namespace zevo {

int32_t NearestColumn(const TReliefHeader& header, double x) {
    const double c = std::nearbyint((x - header.OriginX) / header.CellSizeX);
    if (!(c > -1e9)) return -1000000000;
    return c > 1e9 ? 1000000000 : static_cast<int32_t>(c);
}

void CopyProfileToWorkFile(const std::string& profile) {
    DeleteFileQuiet(WorkFilePath(kProfileWorkFile));
    CopyVectorFileConverting(profile, WorkFilePath(kProfileWorkFile), true);
}

TWorldRect RecordsBox(const TVectorRecord* records, size_t count) {
    float x1 = 1e30f, y1 = 1e30f, x2 = -1e30f, y2 = -1e30f;
    for (size_t i = 0; i < count; ++i) {
        const float x = records[i].X, y = records[i].Y;  // packed fields: copied
        x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
    }
    return TWorldRect{0, x1, y1, 0, x2, y2};
}

namespace {

template <class Crossings, class Count, class Take>
void PairSpans(Crossings& crossings, Count n, Take take, const TReliefHeader& h,
               const std::function<void(int32_t, int32_t)>& span) {
    for (;;) {
        Count right = n, left = n;
        take(crossings.data(), n, right);
        if (right >= n) return;
        crossings[static_cast<size_t>(right)].Free = 0;
        take(crossings.data(), n, left);
        if (left >= n) return;
        crossings[static_cast<size_t>(left)].Free = 0;
        int32_t c0 = NearestColumn(h, crossings[static_cast<size_t>(left)].Coordinate);
        int32_t c1 = NearestColumn(h, crossings[static_cast<size_t>(right)].Coordinate);
        if (c0 >= h.Columns || c1 < 0) continue;
        if (c0 < 0) c0 = 0;
        if (c1 > h.Columns - 1) c1 = h.Columns - 1;
        if (c0 <= c1) span(c0, c1);
    }
}

}  // namespace

bool ContourScanLines(const TReliefWork& raster, const TWorldRect& box, TScanLines& scan) {
    const TReliefHeader& h = raster.Header;
    scan = TScanLines{};
    if (raster.RowTable.empty() || h.Columns == 0 || !(h.CellSizeY > 0) || !(h.CellSizeX > 0)) return false;
    GetScanRangeYRaw(scan.Top, scan.Bottom, h, box);
    for (float y = scan.Top; y >= scan.Bottom; y -= h.CellSizeY) {
        scan.Lines.push_back(TScanLine{y, ReliefWorkRowAtY(h, y)});
        if (!(y - h.CellSizeY < y)) break;
    }
    return true;
}

bool ContourLineSpans(const TReliefHeader& header, const TVectorRecord* records, int32_t count, float y,
                      std::vector<TCrossing>& crossings, std::vector<std::pair<int32_t, int32_t>>& spans) {
    spans.clear();
    crossings.resize(kCrossingCapacity);
    int16_t n = 0;
    FindCrossingsAtYRaw(records, count, crossings.data(), n, header.CellSizeY / 20.0, y);
    if (n <= 0) return false;
    PairSpans(crossings, n, TakeLargestCrossingRaw, header,
              [&](int32_t c0, int32_t c1) { spans.emplace_back(c0, c1); });
    return true;
}

bool ScanContourSpans(TReliefWork& raster, const TVectorRecord* records, int32_t count, const TWorldRect& box,
                      bool draw, const std::function<void(float y, int32_t row, int32_t c0, int32_t c1)>& onSpan) {
    TScanLines scan;
    if (!ContourScanLines(raster, box, scan)) return true;
    const TReliefHeader& h = raster.Header;
    float start = 0, factor = 0;
    ProgressPercentInit(start, factor, scan.Bottom, scan.Top);
    std::vector<TCrossing> crossings;
    std::vector<std::pair<int32_t, int32_t>> spans;
    for (const TScanLine& line : scan.Lines) {
        if (ContourLineSpans(h, records, count, line.Y, crossings, spans)) {
            int32_t row = 0;
            SelectReliefWorkRow(raster, row, line.Y);
            int32_t sx = 0, sy = 0;
            if (draw) WorldToScreenLong(h.OriginX, line.Y, sx, sy);
            for (const auto& [c0, c1] : spans) {
                onSpan(line.Y, row, c0, c1);
                if (draw) DrawCellSpanRaw(h, c0, c1, sy);
            }
        }
        ProgressPercentStep(scan.Top - (line.Y - scan.Bottom), start, factor);
        if (EscapePressed()) {
            CalcErrorCode = 1;
            return false;
        }
    }
    return true;
}

bool ScanContourSpansFloat(const TReliefHeader& h, const TVectorRecord* records, int32_t count,
                           const TWorldRect& box, const std::function<void(float y, int32_t c0, int32_t c1)>& onSpan) {
    if (h.Columns == 0 || !(h.CellSizeY > 0) || !(h.CellSizeX > 0)) return true;
    float yTop = 0, yBottom = 0;
    GetScanRangeY(yTop, yBottom, h, box);
    float start = 0, factor = 0;
    ReliefPercentInit(start, factor, yBottom, yTop);
    std::vector<TCrossing> crossings(kCrossingCapacity);
    for (float y = yTop; y >= yBottom; y -= h.CellSizeY) {
        int32_t n = 0;
        FindCrossingsAtY(records, count, crossings.data(), n, h.CellSizeY / 20.0, y);
        if (n > 0) PairSpans(crossings, n, TakeLargestCrossing, h, [&](int32_t c0, int32_t c1) { onSpan(y, c0, c1); });
        ReliefPercentStep(yTop - (y - yBottom), start, factor);
        if (EscapePressed()) {
            ReliefStatus = 1;
            return false;
        }
    }
    return true;
}

}  // namespace zevo
