/*
 * Closed contours are cut by horizontal scan lines into spans of columns, and each span is filled
 * either with heights looked up by distance to the contour or with cells copied from a stored
 * relief. One walker finds the spans and calls back twice: first to select the raster row, then
 * once per span to write it, so the callbacks share the row pointer through captured variables.
 * The float builder runs in a fixed order: resample, open raster, fill, close gaps, scale, close
 * raster. Esc leaves the lines already done in the raster and is reported through a global status.
 */
#include "reliefmodel/ContourDistanceRelief.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "core/CheckedFiles.h"
#include "core/Geometry.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefMemory.h"
#include "core/WorkFiles.h"
#include "relief/ActiveObjectsLoading.h"
#include "relief/NewRelief.h"
#include "relief/ReliefWork.h"
#include "relief/ScanCrossings.h"
#include "reliefmodel/ProfileStamping.h"
#include "toolpath/ToolpathServices.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

constexpr float kFloatEmpty = -9999.999f;
// Margin of the band of sampled points around the reach of a scan line, in cell heights.
constexpr float kBandMarginRows = 3.0f;

// Written as a negated comparison so that NaN counts as empty along with everything at or below
// the mark.
bool IsEmpty(float v) { return !(v > kFloatEmpty); }

// Rounds to the nearest column: with OriginX 10 and CellSizeX 0.5, x = 11.3 gives 2.6 and so
// column 3. The clamp keeps the value within int32_t before the cast; the result may still lie
// outside the raster, and the caller has to cut it.
int32_t ColumnOf(const TReliefHeader& h, double x) {
    return static_cast<int32_t>(std::clamp(std::nearbyint((x - h.OriginX) / h.CellSizeX), -1.0e9, 1.0e9));
}

}  // namespace

// The order of calls is a contract: span relies on what lineStart set up for the same y. A line
// may get lineStart and then no span, when its spans all lie beside the raster. On the early
// returns escaped is already false, so an empty job does not look like an abort.
void ScanContourSpans(const TReliefHeader& h, const TVectorRecord* records, int32_t count, const TWorldRect& box,
               bool raw, const std::function<void(double y)>& lineStart,
               const std::function<void(double y, int32_t c1, int32_t c2)>& span, bool& escaped) {
    escaped = false;
    if (h.Rows <= 0 || h.Columns <= 0 || count <= 0 || !(h.CellSizeY > 0) || !(h.CellSizeX > 0)) return;
    float yStart = 0, yEnd = 0;
    if (raw)
        GetScanRangeYRaw(yStart, yEnd, h, box);
    else
        GetScanRangeY(yStart, yEnd, h, box);
    std::vector<TCrossing> crossings(kCrossingCapacity);
    std::vector<float> xs;
    const double nudge = h.CellSizeY / 20.0;
    // Both ends of the range count: from 10 down to 7.9 with cells of 0.5, floor(4.2) + 1 = 5
    // lines run, at 10, 9.5, 9, 8.5 and 8. A reversed range gives zero or fewer lines. Each y is
    // computed from the line number, so rounding errors do not add up.
    const int64_t lines = static_cast<int64_t>(std::floor((yStart - yEnd) / h.CellSizeY)) + 1;
    for (int64_t line = 0; line < lines; ++line) {
        const double y = yStart - static_cast<double>(line) * h.CellSizeY;
        int32_t n = 0;
        FindCrossingsAtY(records, count, crossings.data(), n, nudge, y);
        if (n > 1) {
            lineStart(y);
            // Pairs from the largest X down: sorted once, consecutive entries are the pairs.
            xs.clear();
            for (int32_t i = 0; i < n; ++i) {
                const float x = crossings[static_cast<size_t>(i)].Coordinate;  // a packed field: copied
                // Crossings below -10000 are dropped before pairing, since one stray entry would
                // shift the pairs after it.
                if (x >= -10000.0f) xs.push_back(x);
            }
            std::sort(xs.begin(), xs.end(), std::greater<float>());
            // Sorted values 9, 7, 4, 2 give the spans 7..9 and 2..4. With an odd number the
            // smallest X has no partner and is ignored.
            for (size_t i = 0; i + 1 < xs.size(); i += 2) {
                int32_t c1 = ColumnOf(h, xs[i + 1]);
                int32_t c2 = ColumnOf(h, xs[i]);
                // This test has to come before the clamping: columns -8..-3 would otherwise become
                // 0..-3. After it c1 <= c2 holds and both lie inside the raster, which the row
                // copies depend on.
                if (c2 < 0 || c1 >= h.Columns) continue;
                c1 = std::max(c1, 0);
                c2 = std::min(c2, h.Columns - 1);
                span(y, c1, c2);
            }
        }
        // Polled after the line's spans are written, so an abort never leaves a line half done.
        if (ReliefEscPressed()) {
            escaped = true;
            return;
        }
    }
}

namespace {

// Only the screen row is needed from the conversion; OriginX merely completes the point, and the
// columns are passed on as cells.
void DrawSpan(const TReliefHeader& h, double y, int32_t c1, int32_t c2) {
    int32_t sx = 0, sy = 0;
    WorldToScreenLong(h.OriginX, static_cast<float>(y), sx, sy);
    DrawReliefCellSpan(h, c1, c2, sy);
}

// ---- The distance measures ---------------------------------------------------------------------

// The sampled points of the contours, every CellX.
struct SampledPoints {
    std::vector<TPathPoint> all;
    std::vector<TPathPoint> band;
    // The Y range that band covers. The start values lie far below any contour, so the first scan
    // line builds the band.
    double bandLow = -1.0e30, bandHigh = -1.0e30;
};

// Flattens the chunked list into one vector and frees the chunks before the status is looked at,
// so a failure does not keep them. The result depends on the global ReliefStatus, which therefore
// has to be 0 on entry.
bool SamplePoints(const TVectorRecord* records, int32_t count, float distance, std::vector<TPathPoint>& out) {
    auto list = std::make_unique<TPathPointChunks>();
    SamplePathPoints(records, count, *list, distance, 1.0f);
    out.clear();
    out.reserve(static_cast<size_t>(list->Total));
    for (int32_t i = 0; i < list->Total; ++i) out.push_back(PathPointAt(*list, i));
    FreePathPointChunks(list->ChunkNumber, *list);
    return ReliefStatus == 0;
}

// The weight of a point at squared distance d2 and the root of the smoothed measure.
double SmoothWeight(int weighting, double d2, int& root) {
    switch (weighting) {
        case 1: root = 4; return 1.0 / (d2 * d2 * d2);
        case 2: root = 4; return std::pow(2.0 / d2, 4);
        case 3: root = 2; return 1.0 / d2;
        case 4: root = 8; return 1.0 / (d2 * d2 * d2 * d2);
        case 5: root = 8; return std::pow(2.0 / d2, 4);
        case 6: root = 8; return 1.0 / (d2 * d2 * d2);
        case 7: root = 8; return 1.0 / (d2 * d2);
        case 8: root = 16; return 1.0 / (d2 * d2 * d2 * d2);
        default: root = 4; return 1.0 / (d2 * d2);
    }
}

}  // namespace

// ---- The distance field ---------------------------------------------------------------------------

void ComputeContourDistanceRaster(TFloatReliefWork& raster, const TVectorRecord* records, int32_t count,
                                  const TWorldRect& box, const TProfileTable& table, uint16_t mode, float baseHeight,
                                  bool draw, int32_t step) {
    const TReliefHeader h = raster.Header;
    if (raster.RowTable.empty() || count <= 0) return;
    const int measure = mode & 3;
    // The mask drops the no-scaling bit: modes 50 and 562 both give measure 2 with weighting 3.
    const int weighting = (mode >> 4) & 31;
    const double length = table.Length;
    const double tableStep = table.Step;
    step = std::max(step, 1);

    SampledPoints sampled;
    const bool exactSampled = measure <= 1 && count > kExactSegmentRecords;
    if (exactSampled || measure == kDistanceSmoothed) {
        // Nothing has been written to the raster at this point; the caller sees the reason in
        // ReliefStatus.
        if (!SamplePoints(records, count, h.CellSizeX, sampled.all)) return;
    }

    // Takes the table entry at or below the distance, without interpolation: with a step of 0.1, d
    // = 0.37 reads entry 3. The upper limit on the index catches a quotient that reaches the
    // table's end just short of Length.
    auto heightAt = [&](double d) {
        if (d >= length || !(tableStep > 0)) return static_cast<double>(table.EndHeight) + baseHeight;
        const auto index = std::min<int64_t>(static_cast<int64_t>(d / tableStep), kProfileHeights - 1);
        return static_cast<double>(table.Heights[index]) + baseHeight;
    };

    auto distanceAt = [&](double x, double y) -> double {
        if (measure <= 1 && !exactSampled) {
            // Starting beyond the profile's length means that a cell with nothing nearer gets
            // EndHeight.
            double best = length + 1.0;
            for (int32_t i = 1; i < count; ++i) {
                // A segment runs from record i - 1 to i only if record i is an op::Point; other
                // records do not connect to their predecessor.
                if (records[i].Op != op::Point) continue;
                float d2 = 0;
                bool inside = false;
                SegmentFootDistance(records[i - 1], records[i], static_cast<float>(x), static_cast<float>(y), d2,
                                    inside);
                double d = 0;
                if (inside) {
                    d = std::sqrt(static_cast<double>(d2));
                } else {
                    // With the foot outside the segment only its end point is measured. The start
                    // point is covered as the end of the segment before it, and for a contour's
                    // first segment by the closing one, so the contours have to be closed.
                    const double dx = records[i].X - x, dy = records[i].Y - y;
                    d = std::sqrt(dx * dx + dy * dy);
                }
                best = std::min(best, d);
            }
            return best;
        }
        if (measure <= 1) {
            // Squares are compared and a single root is taken at the end; the starting value is
            // the same limit of length + 1.
            double best2 = (length + 1.0) * (length + 1.0);
            for (const TPathPoint& p : sampled.band) {
                const double dx = p.X - x, dy = p.Y - y;
                best2 = std::min(best2, dx * dx + dy * dy);
            }
            return std::sqrt(best2);
        }
        int root = 4;
        double n = 0, s = 0;
        auto add = [&](double px, double py) {
            const double dx = px - x, dy = py - y;
            const double d2 = dx * dx + dy * dy;
            // A point exactly on the cell centre is left out of both sum and count, as its weight
            // would be a division by zero.
            if (!(d2 > 0)) return;
            s += measure == kDistanceDirectMean ? 1.0 / (d2 * d2) : SmoothWeight(weighting, d2, root);
            n += 1;
        };
        if (measure == kDistanceDirectMean) {
            for (int32_t i = 0; i < count; ++i)
                if (records[i].Op == op::Point) add(records[i].X, records[i].Y);
            root = 4;
        } else {
            for (const TPathPoint& p : sampled.all) add(p.X, p.Y);
        }
        // No usable point: the distance is set past the profile's end, which yields EndHeight.
        if (!(s > 0)) return length + 1.0;
        // A mean in which near points dominate: distances 1 and 2 with weights d^-4 give s =
        // 1.0625 and n = 2, so (2 / 1.0625)^(1/4) = 1.17.
        return std::pow(n / s, 1.0 / root);
    };

    float* row = nullptr;
    double rowY = 0;  // the cell centres of the scan line's row
    auto lineStart = [&](double y) {
        const int32_t k = FloatWorkRowAtY(h, static_cast<float>(y));
        row = raster.RowTable[static_cast<size_t>(k)];
        // Scan lines need not run through cell centres, so distances are measured from the row's
        // own Y and not from y.
        rowY = h.OriginY + static_cast<double>(k) * h.CellSizeY;
        if (exactSampled) {
            const double reach = length + 0.0;
            // The band is rebuilt only when the line's reach leaves it. With a length of 2 and
            // cells of 0.5, the line at 10 collects 6.5..13.5; the lines at 9.5, 9 and 8.5 reuse
            // that and the one at 8 collects anew.
            if (y - reach < sampled.bandLow || y + reach > sampled.bandHigh) {
                sampled.bandLow = y - reach - kBandMarginRows * h.CellSizeY;
                sampled.bandHigh = y + reach + kBandMarginRows * h.CellSizeY;
                sampled.band.clear();
                for (const TPathPoint& p : sampled.all)
                    if (p.Y >= sampled.bandLow && p.Y <= sampled.bandHigh) sampled.band.push_back(p);
            }
        }
    };
    auto span = [&](double y, int32_t c1, int32_t c2) {
        for (int32_t c = c1; c <= c2; ++c) {
            // Multiples of step count from column 0, so the computed columns line up from row to
            // row. With step 4 the span 5..14 computes 5, 6, 8, 12, 13 and 14; the gaps in between
            // are short enough for the later filling with the same step.
            if (step > 1 && c % step != 0 && c > c1 + 1 && c < c2 - 1) continue;
            const double x = h.OriginX + static_cast<double>(c) * h.CellSizeX;
            const auto v = static_cast<float>(heightAt(distanceAt(x, rowY)));
            // Keeping the higher value makes the result independent of the order in which spans
            // reach a cell.
            if (IsEmpty(row[c]) || v > row[c]) row[c] = v;
        }
        if (draw) DrawSpan(h, y, c1, c2);
    };
    bool escaped = false;
    ScanContourSpans(h, records, count, box, false, lineStart, span, escaped);
    if (escaped) ReliefStatus = 1;
}

// The gap is measured between its filled ends: 2, empty, empty, 8 has a distance of 3, so maxGap 3
// fills in 4 and 6 while maxGap 2 leaves it. Empty cells before the first or after the last value
// of a row stay empty.
void FillFloatRowGaps(TFloatReliefWork& raster, int32_t maxGap) {
    const int32_t rows = raster.Header.Rows, cols = raster.Header.Columns;
    if (raster.RowTable.empty()) return;
    for (int32_t r = 0; r < rows; ++r) {
        float* row = raster.RowTable[static_cast<size_t>(r)];
        int32_t last = -1;
        for (int32_t c = 0; c < cols; ++c) {
            if (IsEmpty(row[c])) continue;
            if (last >= 0 && c - last > 1 && c - last <= maxGap) {
                const float a = row[last], b = row[c];
                for (int32_t k = last + 1; k < c; ++k)
                    row[k] = a + (b - a) * static_cast<float>(k - last) / static_cast<float>(c - last);
            }
            last = c;
        }
    }
}

// Same rule as along the rows, with the row table indexed for each cell. Run after the row
// filling, it also uses the cells filled there as ends.
void FillFloatColumnGaps(TFloatReliefWork& raster, int32_t maxGap) {
    const int32_t rows = raster.Header.Rows, cols = raster.Header.Columns;
    if (raster.RowTable.empty()) return;
    for (int32_t c = 0; c < cols; ++c) {
        int32_t last = -1;
        for (int32_t r = 0; r < rows; ++r) {
            const float v = raster.RowTable[static_cast<size_t>(r)][c];
            if (IsEmpty(v)) continue;
            if (last >= 0 && r - last > 1 && r - last <= maxGap) {
                const float a = raster.RowTable[static_cast<size_t>(last)][c];
                for (int32_t k = last + 1; k < r; ++k)
                    raster.RowTable[static_cast<size_t>(k)][c] =
                        a + (v - a) * static_cast<float>(k - last) / static_cast<float>(r - last);
            }
            last = r;
        }
    }
}

void ScaleFloatReliefToMax(TFloatReliefWork& raster, float target) {
    float m = kFloatEmpty;
    for (float v : raster.Cells)
        if (!IsEmpty(v)) m = std::max(m, v);
    // An empty raster or one without a positive height is left alone; the division would fail or
    // turn the signs around. Otherwise a highest cell of 4 and a target of 10 multiply each height
    // by 2.5, so cells at 0 stay at 0.
    if (!(m > 0)) return;
    const float f = target / m;
    for (float& v : raster.Cells)
        if (!IsEmpty(v)) v *= f;
}

void BuildContourDistanceRelief(std::vector<TVectorRecord>& records, int32_t count, const TProfilePoint* points,
                                int32_t pointCount, float lengthFactor, float heightFactor, uint8_t addFrame,
                                TWorldRect box, uint16_t mode, float baseHeight, bool draw, int32_t step,
                                uint8_t mergeMode) {
    // Later steps run only while this is 0, so a status left by an earlier job would suppress
    // them.
    ReliefStatus = 0;
    auto table = std::make_unique<TProfileTable>();
    ResampleProfile(points, pointCount, *table, lengthFactor, heightFactor);
    // Checked before the raster is opened, so this return has nothing to close.
    if (count > 99999) {
        ReliefStatus = kReliefStatusTooManyRecords;
        return;
    }
    count = std::min<int32_t>(count, static_cast<int32_t>(records.size()));
    GetVectorBufferBox(records, count, box);
    // Has to precede the distance field, whose loops over the records accept op::Point only.
    LinesToPoints(records, count);
    TFloatReliefWork raster;
    OpenFloatReliefWork(raster);
    if (raster.RowTable.empty()) return;
    if (addFrame == 1) {
        int32_t newCount = count;
        AppendFrameContour(records, box, raster.Header, newCount, count);
        count = newCount;
    }
    // The data pointer is taken only now because appending the frame may reallocate the vector.
    ComputeContourDistanceRaster(raster, records.data(), count, box, *table, mode, baseHeight, draw, step);
    if (ReliefStatus == 0 && step > 1) {
        FillFloatRowGaps(raster, step);
        FillFloatColumnGaps(raster, step);
    }
    // Scaling follows the gap filling so that interpolated cells are scaled with their neighbours.
    // It is skipped after an abort, where the highest cell may not have been reached yet.
    if (ReliefStatus == 0 && (mode & 3) == kDistanceSmoothed && mode < kDistanceNoScaling)
        ScaleFloatReliefToMax(raster, baseHeight + table->EndHeight);
    // Reached after Esc or failed sampling too, so an opened raster is closed on those paths as
    // well.
    CloseFloatReliefWork(raster, true, mergeMode);
}

// ---- Masked copies ------------------------------------------------------------------------------

void CopyReliefInsideContours(std::vector<TVectorRecord>& records, int32_t count, TFloatReliefWork& raster,
                              bool draw, uint8_t addFrame, TWorldRect box) {
    // Four records are the least for a closed triangle: three corners and the return to the first.
    if (count < 4 || raster.RowTable.empty()) return;
    TFloatRelief relief;
    if (!LoadFloatReliefRows(GetFloatReliefPath(), relief) || relief.RowTable.empty()) return;
    if (addFrame == 1) {
        int32_t newCount = count;
        AppendFrameContour(records, box, raster.Header, newCount, count);
        count = newCount;
    }
    const TReliefHeader h = raster.Header;
    const int32_t sourceRows = relief.Header.Rows;
    // The two reliefs may differ in width; the smaller one limits the copy so that neither row is
    // overrun.
    const int32_t columns = std::min(h.Columns, relief.Header.Columns);
    ReliefProgressStart(h.Rows);
    float* row = nullptr;
    const float* source = nullptr;
    auto lineStart = [&](double y) {
        const int32_t k = FloatWorkRowAtY(h, static_cast<float>(y));
        row = raster.RowTable[static_cast<size_t>(k)];
        // The loaded rows run top first and the raster's bottom first: of 100 source rows, k = 0
        // reads row 99. Reliefs of different height are thus aligned at the bottom, and raster
        // rows above the source repeat its top row.
        source = relief.RowTable[static_cast<size_t>(std::clamp(sourceRows - 1 - k, 0, sourceRows - 1))];
        ReliefProgressStep(h.Rows - k);
    };
    auto span = [&](double y, int32_t c1, int32_t c2) {
        // Overwrites without comparing heights, so an empty source cell also clears the raster's
        // cell.
        for (int32_t c = c1; c <= std::min(c2, columns - 1); ++c) row[c] = source[c];
        if (draw) DrawSpan(h, y, c1, c2);
    };
    bool escaped = false;
    ScanContourSpans(h, records.data(), count, box, false, lineStart, span, escaped);
    if (escaped) ReliefStatus = 1;
}

void CopyRowsInsideContoursRaw(TReliefWork& raster, const std::vector<int16_t>& relief, const TVectorRecord* records,
                               int32_t count, const TWorldRect& box, bool draw) {
    const TReliefHeader h = raster.Header;
    if (raster.RowTable.empty() || h.Columns <= 0) return;
    // The row count follows from the raster's width, so relief must have been stored with the same
    // number of columns. An incomplete last row is not counted.
    const int32_t sourceRows = static_cast<int32_t>(relief.size() / static_cast<size_t>(h.Columns));
    if (sourceRows <= 0) return;
    ReliefProgressStart(h.Rows);
    int16_t* row = nullptr;
    const int16_t* source = nullptr;
    auto lineStart = [&](double y) {
        const int32_t k = GridRowAtY(h, static_cast<float>(y));
        row = raster.RowTable[static_cast<size_t>(k)];
        source = relief.data() +
                 static_cast<size_t>(std::clamp(sourceRows - 1 - k, 0, sourceRows - 1)) * static_cast<size_t>(h.Columns);
        ReliefProgressStep(h.Rows - k);
    };
    auto span = [&](double y, int32_t c1, int32_t c2) {
        // The end is exclusive, hence c2 + 1. The scan's clamping keeps the range within the row.
        std::copy(source + c1, source + c2 + 1, row + c1);
        if (draw) DrawSpan(h, y, c1, c2);
    };
    bool escaped = false;
    ScanContourSpans(h, records, count, box, true, lineStart, span, escaped);
    if (escaped) CalcErrorCode = 1;
}

void CopyReliefInsideContoursRaw(TReliefWork& raster, uint8_t spareByte, bool draw) {
    std::vector<TVectorRecord> records;
    TWorldRect box{};
    int32_t count = 0;
    LoadActiveObjectsBox(records, box, count);
    if (count <= 3 || raster.RowTable.empty()) return;
    TMemoryRelief relief;
    LoadReliefRows(WorkFilePath(kReliefWorkFile), relief);
    // A different width would shift each row against the raster when the cells are split by its
    // column count, so nothing is copied then.
    if (relief.Raw.empty() || relief.Header.Columns != raster.Header.Columns) return;
    if (spareByte == 1) {
        int32_t newCount = count;
        AppendFrameContour(records, box, raster.Header, newCount, count);
        count = newCount;
    }
    // Done after the frame is appended, so its records are converted along with the objects.
    LinesToPoints(records, count);
    CopyRowsInsideContoursRaw(raster, relief.Raw, records.data(), count, box, draw);
}

}  // namespace zevo
