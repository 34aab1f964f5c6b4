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

// The crossings of descending scan lines found through an edge table: the segments
// sorted by their upper end come into an active list as the line reaches them and leave
// it once the line is below them; the Y of every record, sorted, answers whether a line
// touches a point. Each candidate is tested exactly as the per-line pass tests it, so the
// crossings are the same values (in another order, which the pairing by size does not
// see) and the same lines fail.
class EdgeTableCrossings {
public:
    EdgeTableCrossings(const TVectorRecord* records, int32_t count) {
        for (int32_t i = 0; i < count; ++i) pointYs_.push_back(records[i].Y);
        std::sort(pointYs_.begin(), pointYs_.end());
        for (int32_t i = 1; i < count; ++i) {
            const TVectorRecord& r = records[i];
            if (r.Op != op::Point) continue;
            const double y0 = records[i - 1].Y, y1 = r.Y;
            if (y1 - y0 == 0.0) continue;
            edges_.push_back({y0, y1, records[i - 1].X, r.X, std::max(y0, y1), std::min(y0, y1)});
        }
        std::sort(edges_.begin(), edges_.end(), [](const Edge& a, const Edge& b) { return a.top > b.top; });
    }
    // The crossings of the line at y with the retry rule; the lines asked for descend.
    int32_t Find(TCrossing* crossings, double step, double y) {
        for (int tries = 0; tries <= kCrossingRetries; ++tries) {
            int32_t n = 0;
            if (OnLine(crossings, n, y)) return n;
            y -= step;
        }
        return 0;
    }

private:
    struct Edge {
        double y0, y1;  // the ends in record order
        double x0, x1;
        double top, bottom;
    };

    bool OnLine(TCrossing* crossings, int32_t& n, double y) {
        if (std::binary_search(pointYs_.begin(), pointYs_.end(), y)) return false;
        while (next_ < edges_.size() && edges_[next_].top >= y) active_.push_back(next_++);
        size_t kept = 0;
        bool full = false;
        for (const size_t e : active_) {
            const Edge& edge = edges_[e];
            if (edge.bottom > y) continue;  // the line has passed below it for good
            active_[kept++] = e;
            const double t = (y - edge.y0) / (edge.y1 - edge.y0);
            if (!(t > 0.0 && t < 1.0)) continue;
            if (n >= kCrossingCapacity) {
                full = true;
                continue;
            }
            crossings[n].Free = 1;
            crossings[n].Coordinate = static_cast<float>(edge.x0 + (edge.x1 - edge.x0) * t);
            ++n;
        }
        active_.resize(kept);
        return !full && n % 2 == 0;
    }

    std::vector<double> pointYs_;
    std::vector<Edge> edges_;
    std::vector<size_t> active_;
    size_t next_ = 0;
};

// The fill with either way of finding the crossings (see the header).
void Fill(TReliefWork& raster, int32_t& rowIndex, std::vector<TVectorRecord>& records, int32_t count,
          const TWorldRect& box, int16_t height, bool noFrame, bool draw, bool edgeTable) {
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
    EdgeTableCrossings table(records.data(), edgeTable ? fillCount : 0);
    double y = yStart;
    for (;;) {
        int32_t n = 0;
        if (edgeTable)
            n = table.Find(crossings.data(), step, y);
        else
            FindCrossingsAtY(records.data(), fillCount, crossings.data(), n, step, y);
        if (n > 0) {
            SelectReliefWorkRow(raster, rowIndex, static_cast<float>(y));
            int16_t* row = raster.RowTable[static_cast<size_t>(rowIndex)];
            int32_t sx = 0, screenRow = 0;
            WorldToScreenLong(0, static_cast<float>(y), sx, screenRow);
            // Pairs from the right: the largest free crossing and the next largest. Sorted
            // once from the largest down, consecutive entries are exactly these pairs
            // (equal coordinates give equal spans whichever entry is taken first).
            if (edgeTable) {
                // Coordinates below -10000 (and not-a-number ones) are never taken.
                int32_t kept = 0;
                for (int32_t i = 0; i < n; ++i) {
                    const float c = crossings[static_cast<size_t>(i)].Coordinate;
                    if (c >= -10000.0f) crossings[static_cast<size_t>(kept++)] = crossings[static_cast<size_t>(i)];
                }
                n = kept;
                std::sort(crossings.begin(), crossings.begin() + n,
                          [](const TCrossing& a, const TCrossing& b) { return a.Coordinate > b.Coordinate; });
            }
            for (int32_t pair = 0;; pair += 2) {
                double xR = 0, xL = 0;
                if (edgeTable) {
                    if (pair + 1 >= n) break;
                    xR = crossings[static_cast<size_t>(pair)].Coordinate;
                    xL = crossings[static_cast<size_t>(pair) + 1].Coordinate;
                } else {
                    int32_t right = n, left = n;
                    TakeLargestCrossing(crossings.data(), n, right);
                    if (right >= n) break;
                    crossings[static_cast<size_t>(right)].Free = 0;
                    TakeLargestCrossing(crossings.data(), n, left);
                    if (left >= n) break;
                    crossings[static_cast<size_t>(left)].Free = 0;
                    xR = crossings[static_cast<size_t>(right)].Coordinate;
                    xL = crossings[static_cast<size_t>(left)].Coordinate;
                }
                int32_t c1 = RoundColumn(xL, h);
                int32_t c2 = RoundColumn(xR, h);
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
    Fill(raster, rowIndex, records, count, box, height, noFrame, draw, true);
}

void FillContourInReliefWorkPerLine(TReliefWork& raster, int32_t& rowIndex, std::vector<TVectorRecord>& records,
                                    int32_t count, const TWorldRect& box, int16_t height, bool noFrame, bool draw) {
    Fill(raster, rowIndex, records, count, box, height, noFrame, draw, false);
}

}  // namespace zevo
