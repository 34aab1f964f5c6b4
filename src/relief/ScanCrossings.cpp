/*
 * Maps world coordinates onto the raster's grid and intersects scan lines with contours. Snapping,
 * scan ranges and the columns of a cell window share one clamped rounding, so coordinates outside
 * the raster land on its edge. The crossing finders for both directions run through one template
 * that only swaps the roles of X and Y; it retries a line until its crossings can be paired. The
 * caller then takes crossings from the list by largest coordinate. No state is kept between calls.
 */
#include "relief/ScanCrossings.h"

#include <algorithm>
#include <cmath>

namespace zevo {

namespace {

// round(v) clamped to 0 .. last; a value that is not a number gives 0.
int32_t RoundClamped(double v, int32_t last) {
    // A raster without rows or columns passes -1 here.
    if (last < 0) last = 0;
    // The negated test also catches NaN, which fails every comparison, so the cast below only sees
    // values between 0 and last.
    if (!(v > 0.0)) return 0;
    if (v >= last) return last;
    return static_cast<int32_t>(std::nearbyint(v));
}

void ScanRange(float& yStart, float& yEnd, const TReliefHeader& h, const TWorldRect& box, float margin) {
    // With OriginY 0, CellSizeY 1, margin 0.2 and a box from 2.6 to 7.4, yStart is 7 + 0.2 and
    // yEnd 2.6 - 0.2 = 2.4.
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
        // NaN is replaced first because clamp would pass it on, and converting it to an integer is
        // undefined.
        const double r = std::isnan(v) ? 0.0 : std::nearbyint(std::clamp(v, -1e9, 1e9));
        // r is not limited to the raster beforehand: with 10 rows, r = 10 gives row 0, r = 9 row
        // 1, and r = 0 gives 10, which is limited to 9.
        return static_cast<int32_t>(std::clamp<double>(h.Rows - r, 0, lastRow));
    };
    window.Col0 = column(box.X1);
    window.Col1 = column(box.X2);
    window.Row0 = rowIndex(box.Y2);
    window.Row1 = rowIndex(box.Y1);
}

// ---- Crossings ------------------------------------------------------------------------------

namespace {

// One line: the crossings at `at` along the axis (`across` reads the coordinate that
// is compared with `at`, `along` the one stored). False when the line touches a point,
// gives an odd count or more crossings than the list holds.
template <typename Across, typename Along>
bool CrossingsOnLine(const TVectorRecord* records, int32_t count, TCrossing* crossings, int32_t& n, double at,
                     Across across, Along along) {
    n = 0;
    if (count <= 0) return true;
    // A crossing exactly at a point would fail the strict test of t in both segments that meet
    // there and be lost, so the line is refused instead.
    if (across(records[0]) == at) return false;
    for (int32_t i = 1; i < count; ++i) {
        const TVectorRecord& r = records[i];
        const TVectorRecord& before = records[i - 1];
        // Tested before the op, so the first point of a new run refuses the line too.
        if (across(r) == at) return false;
        if (r.Op != op::Point) continue;
        const double d = across(r) - across(before);
        if (d == 0.0) continue;
        // Ends at 2 and 6 with the line at 3 give t = 0.25; along values 10 and 18 then give the
        // coordinate 12.
        const double t = (at - across(before)) / d;
        if (!(t > 0.0 && t < 1.0)) continue;
        if (n >= kCrossingCapacity) return false;
        crossings[n].Free = 1;
        crossings[n].Coordinate = static_cast<float>(along(before) + (along(r) - along(before)) * t);
        ++n;
    }
    // Crossings are used in pairs, so an odd count cannot be used.
    return n % 2 == 0;
}

template <typename Across, typename Along>
int32_t FindCrossings(const TVectorRecord* records, int32_t count, TCrossing* crossings, double step, double at,
                      Across across, Along along) {
    int32_t n = 0;
    // Eleven lines at most: from 5 with step 0.01 they run 5, 4.99 .. 4.90. The caller is not told
    // which one succeeded.
    for (int tries = 0; tries <= kCrossingRetries; ++tries) {
        if (CrossingsOnLine(records, count, crossings, n, at, across, along)) return n;
        at -= step;
    }
    // The list may still hold entries of the last failed line; only the count says that none are
    // valid.
    return 0;
}

double RecordY(const TVectorRecord& r) { return r.Y; }
double RecordX(const TVectorRecord& r) { return r.X; }

}  // namespace

void FindCrossingsAtY(const TVectorRecord* records, int32_t count, TCrossing* crossings, int32_t& n, double step,
                      double y) {
    n = FindCrossings(records, count, crossings, step, y, RecordY, RecordX);
}

void FindCrossingsAtYRaw(const TVectorRecord* records, int32_t count, TCrossing* crossings, int16_t& n, double step,
                         double y) {
    // The narrowing loses nothing, as the count never exceeds kCrossingCapacity, 5001.
    n = static_cast<int16_t>(FindCrossings(records, count, crossings, step, y, RecordY, RecordX));
}

void FindCrossingsAtXRaw(const TVectorRecord* records, int32_t count, TCrossing* crossings, int16_t& n, double step,
                         double x) {
    n = static_cast<int16_t>(FindCrossings(records, count, crossings, step, x, RecordX, RecordY));
}

void TakeLargestCrossing(const TCrossing* crossings, int32_t n, int32_t& index) {
    // n is no entry's index, so a caller must compare the result with n before using it.
    index = n;
    float best = -10000.0f;
    for (int32_t i = 0; i < n; ++i) {
        const float c = crossings[i].Coordinate;
        // Coordinates 3, 8, 8, all free, give index 2. The same index comes back until the caller
        // clears that entry's Free.
        if (crossings[i].Free != 0 && c >= best) {
            best = c;
            index = i;
        }
    }
}

void TakeLargestCrossingRaw(const TCrossing* crossings, int16_t n, int16_t& index) {
    // A 16-bit variable cannot bind to the int32_t reference, hence the local copy.
    int32_t i = n;
    TakeLargestCrossing(crossings, n, i);
    index = static_cast<int16_t>(i);
}

}  // namespace zevo
