/*
 * Turns triangles into cell heights by cutting each with lines of constant Y, one cell height
 * apart. RasterizeTriangleFile reads blocks and rotates the corners in place, ScanTriangle looks
 * for two edge crossings on each line, and FillTriangleSpan raises the cells between them. The
 * current row is state held by the raster: ScanTriangle selects it before each fill, since
 * FillTriangleSpan is given no Y.
 */
#include "relief/TriangleRaster.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

#include "core/CheckedFiles.h"
#include "core/QuietFiles.h"
#include "relief/ReliefView.h"
#include "relief/ScanCrossings.h"
#include "toolpath/ToolpathServices.h"

namespace zevo {

namespace {

constexpr uint32_t kTriangleBytes = 3 * sizeof(TVectorRecord);
// Blocks are read straight into an array of records, so three of them must take exactly the file's
// 39 bytes, with no padding.
static_assert(kTriangleBytes == 39);
// The scan line and ten lines moved down by CellSizeY / 20.
constexpr int kScanTries = 11;

// round(v) within [-2^30, 2^30]; a value that is not a number gives -2^30 (left of any raster).
int32_t RoundedColumn(double v) {
    // std::clamp passes NaN through, and casting NaN to an integer is undefined.
    if (std::isnan(v)) return -(1 << 30);
    return static_cast<int32_t>(std::nearbyint(std::clamp(v, -1073741824.0, 1073741824.0)));
}

struct Crossing {
    float X;
    float Z;
};

enum class ScanLine { Unusable, Empty, Span };

// The crossings of the closed outline p[0] p[1] p[2] p[0] with the line at y, at most
// two: unusable when a corner lies on the line or only one edge crosses it.
ScanLine TriangleCrossings(const TVectorRecord* p, float y, Crossing* out) {
    for (int i = 0; i < 3; ++i)
        if (p[i].Y == y) return ScanLine::Unusable;
    int count = 0;
    for (int i = 0; i < 3 && count < 2; ++i) {
        const TVectorRecord& a = p[i];
        const TVectorRecord& b = p[(i + 1) % 3];
        if (b.Y == a.Y) continue;
        const float t = (y - a.Y) / (b.Y - a.Y);
        // The half-open range keeps an edge's end point for the next edge. With corner Ys 0, 10
        // and 4 and y = 5, t is 0.5, 0.83 and -0.25, so the first two edges cross and the result
        // is Span.
        if (t >= 0.0f && t < 1.0f) out[count++] = {a.X + t * (b.X - a.X), a.Z + t * (b.Z - a.Z)};
    }
    return count == 2 ? ScanLine::Span : count == 0 ? ScanLine::Empty : ScanLine::Unusable;
}

void ScanTriangle(TReliefWork& raster, const TVectorRecord* p) {
    const TReliefHeader& h = raster.Header;
    TWorldRect box{};
    const float y0 = p[0].Y, y1 = p[1].Y, y2 = p[2].Y;
    box.Y1 = std::min({y0, y1, y2});
    box.Y2 = std::max({y0, y1, y2});
    float yStart = 0, yEnd = 0;
    GetScanRangeY(yStart, yEnd, h, box);
    const float step = h.CellSizeY / 20.0f;
    // Negated so that NaN is refused too; with a step of zero the loop below would never come down
    // to yEnd.
    if (!(h.CellSizeY > 0.0f)) return;
    for (float y = yStart; y >= yEnd; y -= h.CellSizeY) {
        Crossing c[2];
        ScanLine line = ScanLine::Unusable;
        float probe = y;
        // Empty also ends the tries, so a probe that slips below the triangle leaves this row
        // unfilled. The last probe lies 10 * step, half a cell, below y.
        for (int tries = 0; tries < kScanTries && line == ScanLine::Unusable; ++tries, probe -= step)
            line = TriangleCrossings(p, probe, c);
        if (line != ScanLine::Span) continue;
        SelectScanRowAtY(raster, y);
        // Crossings come in edge order, so they are put in X order here; the callee takes the
        // right end before the left.
        if (c[0].X <= c[1].X)
            FillTriangleSpan(raster, -1, c[1].Z, c[0].Z, c[1].X, c[0].X);
        else
            FillTriangleSpan(raster, -1, c[0].Z, c[1].Z, c[0].X, c[1].X);
    }
}

}  // namespace

// Min and Max are tested independently, so a pair that starts with Min above Max gets both ends
// from its first point. NaN fails both tests and leaves its axis alone.
void WidenExtentsXYZ(TExtentsPair& pair, const TVectorRecord& v) {
    const float x = v.X, y = v.Y, z = v.Z;
    if (x < pair.Min.X) pair.Min.X = x;
    if (y < pair.Min.Y) pair.Min.Y = y;
    if (z < pair.Min.Z) pair.Min.Z = z;
    if (x > pair.Max.X) pair.Max.X = x;
    if (y > pair.Max.Y) pair.Max.Y = y;
    if (z > pair.Max.Z) pair.Max.Z = z;
}

void FillTriangleSpan(TReliefWork& raster, int32_t screenRow, float zRight, float zLeft, float xRight,
                      float xLeft) {
    TReliefHeader& h = raster.Header;
    if (h.Columns <= 0 || !(h.CellSizeX > 0.0f)) return;
    const double fL = (static_cast<double>(xLeft) - h.OriginX) / h.CellSizeX;
    const double fR = (static_cast<double>(xRight) - h.OriginX) / h.CellSizeX;
    // With OriginX 0, CellSizeX 1 and a span from (1.3, 13) to (4.4, 44), g is 1 and m is 4. Cell
    // 1 gets 13, since its centre lies before the span, and cells 2, 3 and 4 get 20, 30 and 40.
    int32_t g = std::max(RoundedColumn(fL), 0);
    if (g >= h.Columns) return;
    int32_t m = std::min(RoundedColumn(fR), h.Columns - 1);
    if (m < 0) return;
    if (g == m) {
        RaiseCellTracked(zLeft, g, h);
        return;
    }
    if (fL > g) {
        RaiseCellTracked(zLeft, g, h);
        if (g >= m) return;
        ++g;
    }
    if (fR < m) {
        RaiseCellTracked(zRight, m, h);
        if (g >= m) return;
        --m;
    }
    if (g > m) return;
    // Heights at the centres of g and m on the line through both ends.
    const double dx = static_cast<double>(xRight) - xLeft;
    auto heightAt = [&](int32_t column) {
        if (dx == 0.0) return static_cast<double>(zLeft);
        const double x = h.OriginX + static_cast<double>(column) * h.CellSizeX;
        return zLeft + (x - xLeft) * (static_cast<double>(zRight) - zLeft) / dx;
    };
    const double zg = heightAt(g), zm = heightAt(m);
    // Trimming the ends may leave a single cell, and m - g would then divide by zero.
    const double slope = m > g ? (zm - zg) / (m - g) : 0.0;
    for (int32_t k = g; k <= m; ++k) RaiseCellTracked(static_cast<float>(zg + slope * (k - g)), k, h);
    if (screenRow >= 0) DrawReliefCellSpanLine(h, g, m, screenRow);
}

void RasterizeTriangleFile(const std::string& triangleFile, TReliefWork& raster, const TVectorRecord& centre,
                           bool showProgress, float angleXY, float angleYZ, float angleXZ) {
    if (raster.RowTable.empty()) return;
    TFileVar f;
    AssignFile(f, triangleFile);
    ResetWithStatus(f, kTriangleBytes, 0);
    if (!f.IsOpen()) return;
    // Read into before use: not zeroed (390 KB, more than a small file's whole work).
    const auto block = std::make_unique_for_overwrite<TVectorRecord[]>(static_cast<size_t>(kTriangleBlock) * 3);
    const int64_t total = FileSizeOf(f);
    if (showProgress) ReliefProgressStart(static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX)));
    int32_t done = 0;
    for (;;) {
        int32_t read = 0;
        BlockReadWithStatus(f, block.get(), kTriangleBlock, read);
        for (int32_t t = 0; t < read; ++t) {
            TVectorRecord* p = &block[static_cast<size_t>(t) * 3];
            for (int i = 0; i < 3; ++i) RotateRecord3Angles(p[i], centre, angleXY, angleYZ, angleXZ);
            if (showProgress) ReliefProgressStep(++done);
            ScanTriangle(raster, p);
        }
        if (read < kTriangleBlock) break;
        if (ReliefEscPressed()) break;
    }
    CloseWithStatus(f);
}

}  // namespace zevo
