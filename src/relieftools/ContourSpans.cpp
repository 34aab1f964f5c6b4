/*
 * Finds the cells inside closed contours by running horizontal lines over a raster, intersecting
 * each with the contour segments and handing the columns between paired crossings to a callback.
 * ContourScanLines sets up the lines for the 16-bit raster, ContourLineSpans asks a TCrossingBands
 * for the crossings of one line, and PairSpans turns them into column ranges; ScanContourSpans
 * drives these and adds row selection, drawing, progress and Esc. The float scan shares PairSpans
 * but steps its own lines and uses the other crossing finder. A TCrossingBands keeps the caller's
 * record pointer, so the records must outlive it unchanged.
 */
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

// The value is limited to plus or minus 1e9 before the cast, because converting a double outside
// the int32_t range is undefined; the negated test also sends NaN to the low end. With OriginX 10
// and CellSizeX 0.5, x = 11.3 gives 2.6 and so column 3.
int32_t NearestColumn(const TReliefHeader& header, double x) {
    const double c = std::nearbyint((x - header.OriginX) / header.CellSizeX);
    if (!(c > -1e9)) return -1000000000;
    return c > 1e9 ? 1000000000 : static_cast<int32_t>(c);
}

void CopyProfileToWorkFile(const std::string& profile) {
    DeleteFileQuiet(WorkFilePath(kProfileWorkFile));
    CopyVectorFileConverting(profile, WorkFilePath(kProfileWorkFile), true);
}

// A NaN coordinate leaves the box as it was: std::min and std::max get the running value first and
// return it when the comparison fails.
TWorldRect RecordsBox(const TVectorRecord* records, size_t count) {
    float x1 = 1e30f, y1 = 1e30f, x2 = -1e30f, y2 = -1e30f;
    for (size_t i = 0; i < count; ++i) {
        const float x = records[i].X, y = records[i].Y;  // packed fields: copied
        x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
    }
    return TWorldRect{0, x1, y1, 0, x2, y2};
}

namespace {

// Each round takes the two largest free crossings as right and left end, so crossings at X 2, 5, 7
// and 9 give 7 to 9, then 2 to 5. An index still at n after take means that none is left. Count is
// a template type because the two finders count in int16_t and int32_t.
template <class Crossings, class Count, class Take>
void PairSpans(Crossings& crossings, Count n, Take take, const TReliefHeader& h,
               const std::function<void(int32_t, int32_t)>& span) {
    for (;;) {
        Count right = n, left = n;
        take(crossings.data(), n, right);
        if (right >= n) return;
        // Must be cleared before the second take, or the same crossing could come back as the left
        // end.
        crossings[static_cast<size_t>(right)].Free = 0;
        take(crossings.data(), n, left);
        if (left >= n) return;
        crossings[static_cast<size_t>(left)].Free = 0;
        int32_t c0 = NearestColumn(h, crossings[static_cast<size_t>(left)].Coordinate);
        int32_t c1 = NearestColumn(h, crossings[static_cast<size_t>(right)].Coordinate);
        if (c0 >= h.Columns || c1 < 0) continue;
        // With 100 columns, a pair from column -4 to 12 gives the span 0 to 12.
        if (c0 < 0) c0 = 0;
        if (c1 > h.Columns - 1) c1 = h.Columns - 1;
        if (c0 <= c1) span(c0, c1);
    }
}

}  // namespace

bool ContourScanLines(const TReliefWork& raster, const TWorldRect& box, TScanLines& scan) {
    const TReliefHeader& h = raster.Header;
    scan = TScanLines{};
    // The negated comparisons refuse a NaN cell size as well as zero and negative ones.
    if (raster.RowTable.empty() || h.Columns == 0 || !(h.CellSizeY > 0) || !(h.CellSizeX > 0)) return false;
    GetScanRangeYRaw(scan.Top, scan.Bottom, h, box);
    for (float y = scan.Top; y >= scan.Bottom; y -= h.CellSizeY) {
        scan.Lines.push_back(TScanLine{y, ReliefWorkRowAtY(h, y)});
        // Without this test the loop would not end where float is too coarse for the step: near y
        // = 1e9 neighbouring floats are 64 apart, so subtracting 0.1 gives y again.
        if (!(y - h.CellSizeY < y)) break;
    }
    return true;
}

TCrossingBands::TCrossingBands(const TVectorRecord* records, int32_t count) : records_(records), count_(count) {}

// Builds the index in two passes, first counting, then filling. An early return leaves indexed_
// false, and Find then works plainly. For Y from 0 to 10, height 3 and maxBands 100 the bands stay
// 3 high and number floor(3.33) + 1 = 4; Y 7 lies in band 2, Y 10 in band 3.
TCrossingBands::TCrossingBands(const TVectorRecord* records, int32_t count, double height, int32_t maxBands)
    : records_(records), count_(count) {
    double y1 = 1e300, y2 = -1e300;
    for (int32_t i = 0; i < count; ++i) {
        const double y = records[i].Y;
        if (std::isfinite(y)) y1 = std::min(y1, y), y2 = std::max(y2, y);
    }
    if (!(y1 <= y2) || !(height > 0) || maxBands < 1) return;
    base_ = y1;
    top_ = y2;
    height_ = std::max(height, (y2 - y1) / maxBands);
    bands_ = static_cast<int32_t>(std::min<double>(std::floor((y2 - y1) / height_), maxBands)) + 1;
    // Counts first, then the lists; a segment whose ends are not both finite or that is
    // level never crosses a line.
    auto segmentBands = [&](int32_t i, int32_t& b0, int32_t& b1) {
        // The record before is read below, so both passes ask for i > 0 before they call this.
        if (records[i].Op != op::Point) return false;
        const double a = records[i - 1].Y, b = records[i].Y;
        if (!std::isfinite(a) || !std::isfinite(b) || a == b) return false;
        b0 = BandOf(std::min(a, b));
        b1 = BandOf(std::max(a, b));
        return true;
    };
    // Counts are stored one place further on, so that the running sum turns them into start
    // positions: counts 2, 0, 3 are held as 0, 2, 0, 3 and become 0, 2, 2, 5, which gives band 2
    // the entries 2 to 4.
    pointFirst_.assign(static_cast<size_t>(bands_) + 1, 0);
    segmentFirst_.assign(static_cast<size_t>(bands_) + 1, 0);
    int64_t entries = 0;
    for (int32_t i = 0; i < count; ++i) {
        const double y = records[i].Y;
        if (std::isfinite(y)) ++pointFirst_[static_cast<size_t>(BandOf(y)) + 1];
        int32_t b0 = 0, b1 = 0;
        if (i > 0 && segmentBands(i, b0, b1)) {
            // A segment takes one entry in each band it touches; 1000 records and 500 bands allow
            // 16500 entries.
            entries += b1 - b0 + 1;
            if (entries > 16 * static_cast<int64_t>(count) + bands_) return;  // long segments: made plainly
            for (int32_t b = b0; b <= b1; ++b) ++segmentFirst_[static_cast<size_t>(b) + 1];
        }
    }
    for (size_t b = 1; b < pointFirst_.size(); ++b) {
        pointFirst_[b] += pointFirst_[b - 1];
        segmentFirst_[b] += segmentFirst_[b - 1];
    }
    pointY_.resize(static_cast<size_t>(pointFirst_.back()));
    segments_.resize(static_cast<size_t>(segmentFirst_.back()));
    // These copies move on as entries are written, while pointFirst_ and segmentFirst_ must keep
    // the starts for Line. Filling in record order keeps the crossings of a band in record order.
    std::vector<int32_t> pointAt(pointFirst_.begin(), pointFirst_.end() - 1);
    std::vector<int32_t> segmentAt(segmentFirst_.begin(), segmentFirst_.end() - 1);
    for (int32_t i = 0; i < count; ++i) {
        const double y = records[i].Y;
        if (std::isfinite(y)) pointY_[static_cast<size_t>(pointAt[static_cast<size_t>(BandOf(y))]++)] = y;
        int32_t b0 = 0, b1 = 0;
        if (i > 0 && segmentBands(i, b0, b1))
            for (int32_t b = b0; b <= b1; ++b) segments_[static_cast<size_t>(segmentAt[static_cast<size_t>(b)]++)] = i;
    }
    indexed_ = true;
}

// Gives -1 for a Y outside the records' range and for NaN; the min holds a Y at the very top in
// the last band.
int32_t TCrossingBands::BandOf(double y) const {
    if (!(y >= base_ && y <= top_)) return -1;
    return std::min(static_cast<int32_t>(std::floor((y - base_) / height_)), bands_ - 1);
}

// CrossingsOnLine of the plain finder over the line's band: false when the line passes
// through a record's point, gives an odd count or more crossings than the list holds.
bool TCrossingBands::Line(TCrossing* crossings, int32_t& n, double at) const {
    n = 0;
    // A line above or below all records is a success without crossings, so Find does not retry it.
    const int32_t b = count_ > 0 ? BandOf(at) : -1;
    if (b < 0) return true;
    const auto band = static_cast<size_t>(b);
    // A line through a point could meet both segments that share it, or just touch a tip, and
    // upset the pairing.
    for (int32_t k = pointFirst_[band]; k < pointFirst_[band + 1]; ++k)
        if (pointY_[static_cast<size_t>(k)] == at) return false;
    for (int32_t k = segmentFirst_[band]; k < segmentFirst_[band + 1]; ++k) {
        const TVectorRecord& r = records_[segments_[static_cast<size_t>(k)]];
        const TVectorRecord& before = records_[segments_[static_cast<size_t>(k)] - 1];
        const double d = static_cast<double>(r.Y) - static_cast<double>(before.Y);
        const double t = (at - static_cast<double>(before.Y)) / d;
        // The band lists segments that reach into any part of it, so some may miss this very line.
        if (!(t > 0.0 && t < 1.0)) continue;
        if (n >= kCrossingCapacity) return false;
        crossings[n].Free = 1;
        crossings[n].Coordinate = static_cast<float>(
            static_cast<double>(before.X) + (static_cast<double>(r.X) - static_cast<double>(before.X)) * t);
        ++n;
    }
    // An odd count cannot be split into left and right ends, so Find has to try another line.
    return n % 2 == 0;
}

void TCrossingBands::Find(TCrossing* crossings, int16_t& n, double step, double y) const {
    if (!indexed_) {
        FindCrossingsAtYRaw(records_, count_, crossings, n, step, y);
        return;
    }
    int32_t found = 0;
    // The line is lowered by step until Line accepts it, at most kCrossingRetries times; if none
    // is accepted the row gets no crossings. With cell height 1, ContourLineSpans passes step
    // 0.05, so y = 5 is followed by 4.95 and 4.9.
    for (int tries = 0; tries <= kCrossingRetries; ++tries) {
        if (Line(crossings, found, y)) {
            n = static_cast<int16_t>(found);
            return;
        }
        y -= step;
    }
    n = 0;
}

bool ContourLineSpans(const TReliefHeader& header, const TCrossingBands& records, float y,
                      std::vector<TCrossing>& crossings, std::vector<std::pair<int32_t, int32_t>>& spans) {
    spans.clear();
    crossings.resize(kCrossingCapacity);
    int16_t n = 0;
    records.Find(crossings.data(), n, header.CellSizeY / 20.0, y);
    if (n <= 0) return false;
    PairSpans(crossings, n, TakeLargestCrossingRaw, header,
              [&](int32_t c0, int32_t c1) { spans.emplace_back(c0, c1); });
    // True even if spans is empty because the pairs lay beside the raster; the scan then still
    // selects the row.
    return true;
}

bool ScanContourSpans(TReliefWork& raster, const TVectorRecord* records, int32_t count, const TWorldRect& box,
                      bool draw, const std::function<void(float y, int32_t row, int32_t c0, int32_t c1)>& onSpan) {
    TScanLines scan;
    // Having nothing to scan is not an abort, hence true.
    if (!ContourScanLines(raster, box, scan)) return true;
    const TReliefHeader& h = raster.Header;
    float start = 0, factor = 0;
    ProgressPercentInit(start, factor, scan.Bottom, scan.Top);
    const TCrossingBands plain(records, count);
    std::vector<TCrossing> crossings;
    std::vector<std::pair<int32_t, int32_t>> spans;
    for (const TScanLine& line : scan.Lines) {
        if (ContourLineSpans(h, plain, line.Y, crossings, spans)) {
            int32_t row = 0;
            // Comes before the callbacks, since they may write through the current row instead of
            // RowTable.
            SelectReliefWorkRow(raster, row, line.Y);
            int32_t sx = 0, sy = 0;
            if (draw) WorldToScreenLong(h.OriginX, line.Y, sx, sy);
            for (const auto& [c0, c1] : spans) {
                onSpan(line.Y, row, c0, c1);
                if (draw) DrawCellSpanRaw(h, c0, c1, sy);
            }
        }
        ProgressPercentStep(scan.Top - (line.Y - scan.Bottom), start, factor);
        // Tested once a line's spans are done. What was written up to then stays in the raster, so
        // callers must heed the result or CalcErrorCode.
        if (EscapePressed()) {
            CalcErrorCode = 1;
            return false;
        }
    }
    return true;
}

// Differs from the 16-bit scan in that Esc is reported through ReliefStatus and no row is selected
// or drawn. The callback gets the Y of the line itself, even where the crossings were found
// slightly lower.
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
