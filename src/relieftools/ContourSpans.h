// The scan of closed contours row by row that the fill tools share: one scan line per
// raster row from the top of the contours' box down to its bottom (GetScanRangeYRaw), the
// crossings of each line with the contours (retry step cell height / 20), paired from
// the largest X down, and for each pair the columns from the nearest column of its left
// end (at least 0) to that of its right end (at most Columns - 1); a pair wholly outside
// the raster gives no span.
//
// The row of each line is selected in the raster (SelectReliefWorkRow) before its spans;
// with draw every span is drawn in colour 7 on the screen row of its line. Percent
// progress runs over the lines; Esc (confirmed) sets CalcErrorCode 1 and ends the scan.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/ScreenLayout.h"
#include "core/VectorRecords.h"
#include "relief/ReliefWork.h"
#include "relief/ScanCrossings.h"

namespace zevo {

// onSpan(y, firstColumn, lastColumn) for every span; the cells go through the raster's
// current row (ChannelBuffer2) or raster.RowTable[row]. False when Esc ended the scan.
bool ScanContourSpans(TReliefWork& raster, const TVectorRecord* records, int32_t count, const TWorldRect& box,
                      bool draw, const std::function<void(float y, int32_t row, int32_t c0, int32_t c1)>& onSpan);
// The lines of ScanContourSpans: the Y of each and the raster row its spans go to, from
// Top down to Bottom (the range the progress runs over). The list ends early where a step
// of one cell height no longer lowers Y (a box far from the origin for its cells).
struct TScanLine {
    float Y;
    int32_t Row;
};
struct TScanLines {
    float Top = 0, Bottom = 0;
    std::vector<TScanLine> Lines;
};
// False, with no lines, for a raster ScanContourSpans does not scan.
bool ContourScanLines(const TReliefWork& raster, const TWorldRect& box, TScanLines& scan);

// The crossings of FindCrossingsAtYRaw with the records, made plainly or, when indexed,
// through bands of Y: each band lists the Y of the records in it and the segments (an
// op-10 record and the one before it) that reach into it, so that a line looks only at
// its band. Both give the same crossings in the same order. Bands are about `height`
// high, at most maxBands of them; where long segments would fill too many bands the
// crossings are made plainly.
class TCrossingBands {
public:
    TCrossingBands(const TVectorRecord* records, int32_t count);
    TCrossingBands(const TVectorRecord* records, int32_t count, double height, int32_t maxBands);
    void Find(TCrossing* crossings, int16_t& n, double step, double y) const;
    bool Indexed() const { return indexed_; }

private:
    bool Line(TCrossing* crossings, int32_t& n, double at) const;
    int32_t BandOf(double y) const;

    const TVectorRecord* records_;
    int32_t count_;
    bool indexed_ = false;
    double base_ = 0, top_ = 0, height_ = 1;
    int32_t bands_ = 0;
    std::vector<int32_t> pointFirst_;  // per band and one more: where its records' Y start
    std::vector<double> pointY_;
    std::vector<int32_t> segmentFirst_;  // per band and one more: where its segments start
    std::vector<int32_t> segments_;      // the op-10 record of each
};

// The spans of the line at y as (first column, last column), as ScanContourSpans gives
// them; crossings is a buffer of kCrossingCapacity entries. False when the line crosses
// no contour (its row is then not selected by the scan).
bool ContourLineSpans(const TReliefHeader& header, const TCrossingBands& records, float y,
                      std::vector<TCrossing>& crossings, std::vector<std::pair<int32_t, int32_t>>& spans);
// The same lines over a float grid (the float tools' range GetScanRangeY and crossings
// FindCrossingsAtY); the caller selects its own row by the line's Y.
bool ScanContourSpansFloat(const TReliefHeader& header, const TVectorRecord* records, int32_t count,
                           const TWorldRect& box, const std::function<void(float y, int32_t c0, int32_t c1)>& onSpan);
// The 2D box of records (X1 = Y1 = 1e30, X2 = Y2 = -1e30 for none).
TWorldRect RecordsBox(const TVectorRecord* records, size_t count);
// The profile file copied over the profile work file "SPVERL.TMP" (in its record kind).
void CopyProfileToWorkFile(const std::string& profile);
// The nearest column of a world X, unclamped.
int32_t NearestColumn(const TReliefHeader& header, double x);

}  // namespace zevo
