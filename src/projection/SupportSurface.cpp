/*
 * Holds the support grid, interpolates a smooth surface through its heights and moves the grid to
 * and from files. A file is checked as bytes, then its header and heights are taken into the
 * shared grid. PrepareSupportSurface derives the extremes and spline tangents from them, and
 * SupportSurfaceHeight evaluates one grid cell from those tangents. SupportProjectionHeight limits
 * that value and turns it into a height for the mode N or K. All of this works on three global
 * objects, so the surface must be prepared again after the heights change, and the projection
 * bounds must be set before projection heights are asked for.
 */
#include "projection/SupportSurface.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/RecordFiles.h"
#include "core/ScreenLayout.h"
#include "projection/ProjectionPathServices.h"

namespace zevo {

TSupportGridHeader SupportGridHeader{};
// Heights and the four tangent arrays have one entry per grid value, border ring included, and
// share one index.
TSupportGrid SupportGrid;
// Derived values only: none of this goes into the grid file, PrepareSupportSurface and
// SetSupportProjectionBounds fill it again.
TSupportSurfaceState SupportSurfaceState;

namespace {

constexpr uint16_t kMsgFileDamaged = 28;
constexpr uint16_t kMsgNoGrid = 42;
constexpr uint16_t kMsgGridSize = 264;
constexpr int16_t kMsgHeightsCut = 1166;
constexpr size_t kHeaderBytes = sizeof(TSupportGridHeader);

// The count in the header and the size of the array must agree; a header without its heights, or a
// negative count, is taken as no grid.
bool GridPresent() {
    const size_t n = static_cast<size_t>(std::max<int32_t>(SupportGridHeader.Count, 0));
    return n > 0 && SupportGrid.Heights.size() == n;
}

// The whole cell index of v at the spacing, kept within 0..last (not a number: 0).
int CellOf(float v, float spacing, int last) {
    const double q = static_cast<double>(v) / static_cast<double>(spacing);
    // Written as a negated comparison so that a quotient that is not a number also ends in cell 0.
    if (!(q > 0.0)) return 0;
    // Compared before the cast, because converting a double too large for int is undefined. At 4
    // points and spacing 30, v = 90 gives cell 3, the one between the last support column and the
    // border column.
    if (q >= last) return last;
    return static_cast<int>(q);
}

}  // namespace

void ResetSupportSurface() {
    SupportGrid = TSupportGrid{};
    SupportSurfaceState = TSupportSurfaceState{};
    ResetSupportGridHeader();
}

// ---- Grid and header -------------------------------------------------------------------------

void ResetSupportGridHeader() {
    // Clears the count and the arrays together. Intervals and spacings are left at 0 below, so
    // UpdateSupportGridHeader has to run before the header can describe a surface.
    FreeSupportGrid();
    TSupportGridHeader& h = SupportGridHeader;
    h = TSupportGridHeader{};
    h.PointsX = h.PointsY = kMinSupportPoints;
    h.Columns = h.Rows = kMinSupportPoints + 2;
    h.Symmetry = kSymmetryNone;
    h.HeightMode = kHeightModeN;
    h.Area = PlateRect;
}

// Derives all sizes from the points, the symmetry and the current plate; the heights are not
// touched. With symmetry the typed points cover half the plate and the last one lies on the middle
// line: 5 points give 4 intervals without symmetry and 8 with it, and 4 of 8 intervals reach the
// middle. A single point without symmetry would give 0 intervals and a division by zero.
void UpdateSupportGridHeader(TSupportGridHeader& header) {
    header.Columns = static_cast<int16_t>(header.PointsX + 2);
    header.Rows = static_cast<int16_t>(header.PointsY + 2);
    header.IntervalsX =
        static_cast<int16_t>(header.Symmetry == kSymmetryX ? 2 * header.PointsX - 2 : header.PointsX - 1);
    header.IntervalsY =
        static_cast<int16_t>(header.Symmetry == kSymmetryY ? 2 * header.PointsY - 2 : header.PointsY - 1);
    header.SpacingX = (PlateRect.X2 - PlateRect.X1) / static_cast<float>(header.IntervalsX);
    header.SpacingY = (PlateRect.Y2 - PlateRect.Y1) / static_cast<float>(header.IntervalsY);
    header.Area = PlateRect;
}

// Makes the arrays for the header's Columns and Rows with all values 0. The old heights are gone
// even when the size is refused, and the count is then 0.
bool AllocSupportGrid() {
    FreeSupportGrid();
    // Multiplied in 32 bits, since the limit is tested only afterwards and the product of two
    // 16-bit sizes may not fit 16 bits.
    const int32_t n = static_cast<int32_t>(SupportGridHeader.Columns) * SupportGridHeader.Rows;
    if (SupportGridHeader.Columns <= 0 || SupportGridHeader.Rows <= 0 || n > kMaxSupportGridValues ||
        n < kMinSupportGridValues) {
        ShowErrorMessage(kMsgGridSize);
        return false;
    }
    const auto size = static_cast<size_t>(n);
    SupportGrid.Heights.assign(size, 0.0f);
    SupportGrid.RowTangentX.assign(size, 0.0f);
    SupportGrid.RowTangentH.assign(size, 0.0f);
    SupportGrid.ColumnTangentY.assign(size, 0.0f);
    SupportGrid.ColumnTangentH.assign(size, 0.0f);
    SupportGridHeader.Count = static_cast<int16_t>(n);
    return true;
}

// Keeps the rest of the header, so AllocSupportGrid can still read Columns and Rows after calling
// this.
void FreeSupportGrid() {
    SupportGrid = TSupportGrid{};
    SupportGridHeader.Count = 0;
}

bool SupportGridUsable() { return GridPresent() && SupportGridHeader.Count > 2; }

// ---- The surface -----------------------------------------------------------------------------

void ComputeSupportBorder(const TSupportGridHeader& header, std::vector<float>& heights) {
    const int a = header.PointsX, b = header.PointsY, c = header.Columns, r = header.Rows;
    if (a < 1 || b < 1 || c != a + 2 || r != b + 2 || heights.size() != static_cast<size_t>(c) * static_cast<size_t>(r))
        return;
    auto h = [&](int row, int column) -> float& { return heights[SupportGridIndex(header, column, row)]; };
    for (int i = 1; i <= a; ++i) {
        h(0, i) = 2.0f * h(1, i) - h(std::min(2, r - 1), i);
        h(r - 1, i) = 2.0f * h(r - 2, i) - h(std::max(r - 3, 0), i);
    }
    for (int j = 1; j <= b; ++j) {
        h(j, 0) = 2.0f * h(j, 1) - h(j, std::min(2, c - 1));
        h(j, c - 1) = 2.0f * h(j, c - 2) - h(j, std::max(c - 3, 0));
    }
    // The corners average their two border neighbours, so both edge loops must have run first.
    h(0, 0) = (h(0, 1) + h(1, 0)) / 2.0f;
    h(0, c - 1) = (h(0, c - 2) + h(1, c - 1)) / 2.0f;
    h(r - 1, 0) = (h(r - 1, 1) + h(r - 2, 0)) / 2.0f;
    h(r - 1, c - 1) = (h(r - 1, c - 2) + h(r - 2, c - 1)) / 2.0f;
}

// Solves the tangents of a cubic spline through equally spaced values, with tangent 0 at both
// ends. Spacing and height are solved separately because the curve is parametric. The stride lets
// one routine serve rows and columns. For 4 values at spacing s, q becomes 4 and 3.75, the right
// sides 6s and 4.5s, and both inner spacing parts come out as 1.2s.
void SolveLineTangents(const float* values, size_t stride, int count, float spacing, float* spacingPart,
                       float* heightPart) {
    if (count <= 0) return;
    for (int k = 0; k < count; ++k) spacingPart[k * stride] = heightPart[k * stride] = 0.0f;
    const int m = count - 1;
    // Fewer than three values have no inner point, so the zeros just written are the result.
    if (m < 2) return;
    // Forward elimination of the tridiagonal system (1 4 1), then back substitution; the
    // spacing part has the right side 3 x 2 spacing throughout.
    std::vector<double> q(static_cast<size_t>(m)), rs(static_cast<size_t>(m)), rh(static_cast<size_t>(m));
    const auto p = [&](int k) { return static_cast<double>(values[static_cast<size_t>(k) * stride]); };
    const double spacingRight = 6.0 * static_cast<double>(spacing);
    q[1] = 4.0;
    rs[1] = spacingRight;
    rh[1] = 3.0 * (p(2) - p(0));
    for (int k = 2; k <= m - 1; ++k) {
        rs[static_cast<size_t>(k)] = spacingRight - rs[static_cast<size_t>(k) - 1] / q[static_cast<size_t>(k) - 1];
        rh[static_cast<size_t>(k)] = 3.0 * (p(k + 1) - p(k - 1)) - rh[static_cast<size_t>(k) - 1] / q[static_cast<size_t>(k) - 1];
        q[static_cast<size_t>(k)] = 4.0 - 1.0 / q[static_cast<size_t>(k) - 1];
    }
    double ds = rs[static_cast<size_t>(m) - 1] / q[static_cast<size_t>(m) - 1];
    double dh = rh[static_cast<size_t>(m) - 1] / q[static_cast<size_t>(m) - 1];
    spacingPart[static_cast<size_t>(m - 1) * stride] = static_cast<float>(ds);
    heightPart[static_cast<size_t>(m - 1) * stride] = static_cast<float>(dh);
    for (int k = m - 2; k >= 1; --k) {
        ds = (rs[static_cast<size_t>(k)] - ds) / q[static_cast<size_t>(k)];
        dh = (rh[static_cast<size_t>(k)] - dh) / q[static_cast<size_t>(k)];
        spacingPart[static_cast<size_t>(k) * stride] = static_cast<float>(ds);
        heightPart[static_cast<size_t>(k) * stride] = static_cast<float>(dh);
    }
}

// Border rows are solved too, since the last cell in Y takes its second row curve from one.
void SolveRowTangents(const TSupportGridHeader& header, TSupportGrid& grid) {
    const size_t c = static_cast<size_t>(header.Columns);
    for (int row = 0; row < header.Rows; ++row) {
        const size_t at = static_cast<size_t>(row) * c;
        SolveLineTangents(&grid.Heights[at], 1, header.Columns, header.SpacingX, &grid.RowTangentX[at],
                          &grid.RowTangentH[at]);
    }
}

// Neighbouring values of a column lie one full row apart, hence the stride of Columns.
void SolveColumnTangents(const TSupportGridHeader& header, TSupportGrid& grid) {
    const size_t c = static_cast<size_t>(header.Columns);
    for (int column = 0; column < header.Columns; ++column) {
        const size_t at = static_cast<size_t>(column);
        SolveLineTangents(&grid.Heights[at], c, header.Rows, header.SpacingY, &grid.ColumnTangentY[at],
                          &grid.ColumnTangentH[at]);
    }
}

// Tabulates the four cubic Hermite weights at kHermiteSteps + 1 even parameters. H00 and H01 weigh
// the end points and add up to 1, H10 and H11 weigh the end tangents; at t = 0.5 they are 0.5,
// 0.5, 0.125 and -0.125.
void BuildHermiteBasisTable(THermiteBasisTable& table) {
    float t = 0.0f;
    const float step = 1.0f / static_cast<float>(kHermiteSteps);
    for (int k = 0; k <= kHermiteSteps; ++k) {
        const float t2 = t * t, t3 = t2 * t;
        table.T[static_cast<size_t>(k)] = t;
        table.H00[static_cast<size_t>(k)] = 2.0f * t3 - 3.0f * t2 + 1.0f;
        table.H01[static_cast<size_t>(k)] = -2.0f * t3 + 3.0f * t2;
        table.H10[static_cast<size_t>(k)] = t3 - 2.0f * t2 + t;
        table.H11[static_cast<size_t>(k)] = t3 - t2;
        t += step;
    }
}

// Gives the ordinate O of the curve where its abscissa A equals d. The abscissa is itself a cubic
// in the parameter and need not run evenly, so the parameter is searched: a proportional guess
// picks a sample, the steps below find the two samples around d, and a straight line joins them.
// On each path g ends between 1 and n, which keeps g - 1 inside the table.
float HermiteCurveValueAt(const THermiteBasisTable& table, THermitePair p0, THermitePair p1, THermitePair t0,
                          THermitePair t1, float d) {
    constexpr int n = kHermiteSteps;
    const auto a = [&](int k) {
        const auto i = static_cast<size_t>(k);
        return p0.A * table.H00[i] + p1.A * table.H01[i] + t0.A * table.H10[i] + t1.A * table.H11[i];
    };
    const auto b = [&](int k) {
        const auto i = static_cast<size_t>(k);
        return p0.O * table.H00[i] + p1.O * table.H01[i] + t0.O * table.H10[i] + t1.O * table.H11[i];
    };
    // The nearest sample, kept inside the table (a point beyond the last column asks for
    // samples past it).
    const float estimate = (d - p0.A) * static_cast<float>(n) / (p1.A - p0.A);
    int g = 0;
    if (estimate > 0.0f) g = estimate >= static_cast<float>(n) ? n : static_cast<int>(std::nearbyint(estimate));
    float hi = a(g), lo = 0.0f;
    if (d < hi) {
        // d lies before the start of the curve, so the first two samples are extended backwards.
        if (g == 0) {
            g = 1;
            lo = a(0);
            hi = a(1);
        } else {
            while (g > 1 && !(a(g - 1) < d)) --g;
            hi = a(g);
            lo = a(g - 1);
        }
    } else if (g < n) {
        do {
            ++g;
        } while (!(a(g) > d) && g < n);
        lo = a(g - 1);
        hi = a(g);
    } else {
        // d is at or past the end, so the line through the last two samples is carried on.
        lo = a(g - 1);
    }
    const float span = hi - lo;
    // Samples at one abscissa (a grid of no width) give no slope to follow.
    if (!(span != 0.0f) || !std::isfinite(span)) return b(g - 1);
    return b(g - 1) + (b(g) - b(g - 1)) * (d - lo) / span;
}

// Evaluates one cell in two passes: the row curves below and above the point are read at x, then a
// column curve between those two heights is read at y. PrepareSupportSurface must have filled the
// basis, the tangents and the symmetry centre. Without a grid, or with fewer than 2 points in a
// direction, the height is 0.
float SupportSurfaceHeight(float x, float y) {
    const TSupportGridHeader& h = SupportGridHeader;
    if (!GridPresent() || h.PointsX < 2 || h.PointsY < 2) return 0.0f;
    const TSupportSurfaceState& s = SupportSurfaceState;
    // A point past the middle line takes the height of its mirror point: with the centre at 50, x
    // = 80 is read at 20.
    if (h.Symmetry == kSymmetryX && x > s.SymmetryCentre) x = 2.0f * s.SymmetryCentre - x;
    if (h.Symmetry == kSymmetryY && y > s.SymmetryCentre) y = 2.0f * s.SymmetryCentre - y;
    const float xp = x - h.Area.X1, yp = y - h.Area.Y1;
    const float dx = h.SpacingX, dy = h.SpacingY;
    // Cell c lies between the grid columns c + 1 and c + 2, because column 0 is border. At spacing
    // 10, xp = 25 gives c = 2, x0 = 20, f = 0.5 and columns 3 and 4; rows work alike.
    const int c = CellOf(xp, dx, h.PointsX - 1);
    const int r = CellOf(yp, dy, h.PointsY - 1);
    const auto at = [&](int column, int row) { return SupportGridIndex(h, column, row); };
    const std::vector<float>& H = SupportGrid.Heights;
    const float x0 = static_cast<float>(c) * dx;
    auto rowValue = [&](int row) {
        const size_t i0 = at(c + 1, row), i1 = at(c + 2, row);
        return HermiteCurveValueAt(s.Basis, {x0, H[i0]}, {x0 + dx, H[i1]},
                                   {SupportGrid.RowTangentX[i0], SupportGrid.RowTangentH[i0]},
                                   {SupportGrid.RowTangentX[i1], SupportGrid.RowTangentH[i1]}, xp);
    };
    const float z0 = rowValue(r + 1), z1 = rowValue(r + 2);
    const float f = (xp - x0) / dx;
    // Column tangents exist only at grid points, so between two columns they are blended linearly
    // by f. On a grid column the blend is that column's own tangent, so the cells on both sides
    // agree there.
    auto columnTangent = [&](int row) {
        const size_t i0 = at(c + 1, row), i1 = at(c + 2, row);
        return THermitePair{SupportGrid.ColumnTangentY[i0] * (1.0f - f) + SupportGrid.ColumnTangentY[i1] * f,
                            SupportGrid.ColumnTangentH[i0] * (1.0f - f) + SupportGrid.ColumnTangentH[i1] * f};
    };
    const float y0 = static_cast<float>(r) * dy;
    return HermiteCurveValueAt(s.Basis, {y0, z0}, {y0 + dy, z1}, columnTangent(r + 1), columnTangent(r + 2), yp);
}

// Makes the shared state ready for SupportSurfaceHeight. With compensate the heights themselves
// are changed in place, and they must be read back with ReloadSupportGridWorkFile before the next
// use. Without a grid smallest and range come back as 0.
void PrepareSupportSurface(bool compensate, const TProjectionRecord& record, float& smallest, float& range) {
    TSupportGridHeader& h = SupportGridHeader;
    TSupportSurfaceState& s = SupportSurfaceState;
    s.SymmetryCentre = h.Symmetry == kSymmetryX   ? (h.Area.X1 + h.Area.X2) / 2.0f
                       : h.Symmetry == kSymmetryY ? (h.Area.Y1 + h.Area.Y2) / 2.0f
                                                  : 0.0f;
    BuildHermiteBasisTable(s.Basis);
    s.Smallest = s.Largest = s.Range = 0.0f;
    if (GridPresent()) {
        // Comes before the extremes and the tangents, as both are taken from the heights it
        // changes.
        if (compensate)
            ApplyProfileToHeightGrid(SupportGrid.Heights.data(), h.Columns, h.Rows, record,
                                     h.HeightMode == kHeightModeK, h.SpacingY, h.SpacingX);
        float lo = 10000.0f, hi = -10000.0f;
        // Border points are left out, so extrapolated values do not widen the range: support
        // heights from -2 to 5 give smallest -2 and range 7.
        for (int j = 1; j <= h.PointsY; ++j) {
            for (int i = 1; i <= h.PointsX; ++i) {
                const float v = SupportGrid.Heights[SupportGridIndex(h, i, j)];
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        }
        s.Smallest = lo;
        s.Largest = hi;
        s.Range = hi - lo;
        // Top is part of the header, so a later save writes it to the file as well.
        h.Top = hi;
        SolveRowTangents(h, SupportGrid);
        SolveColumnTangents(h, SupportGrid);
    }
    smallest = s.Smallest;
    range = s.Range;
}

// Widens the plate by half a step on each side: 0 to 100 at step 1 becomes -0.5 to 100.5. Points
// farther out get the height at this limit.
void SetSupportProjectionBounds(float step, float clearance) {
    TWorldRect bounds = PlateRect;
    bounds.X1 -= step / 2.0f;
    bounds.Y1 -= step / 2.0f;
    bounds.X2 += step / 2.0f;
    bounds.Y2 += step / 2.0f;
    SupportSurfaceState.Bounds = bounds;
    SupportSurfaceState.Clearance = clearance;
}

float SupportProjectionHeight(float x, float y) {
    const TSupportSurfaceState& s = SupportSurfaceState;
    // std::clamp requires an upper limit not below the lower one, which the inner std::max
    // ensures.
    x = std::clamp(x, +s.Bounds.X1, std::max(+s.Bounds.X1, +s.Bounds.X2));
    y = std::clamp(y, +s.Bounds.Y1, std::max(+s.Bounds.Y1, +s.Bounds.Y2));
    const float top = SupportGridHeader.Top;
    // The spline can swing above the highest support point, so its height is cut at half the
    // clearance over Top.
    const float h = std::min(SupportSurfaceHeight(x, y), top + s.Clearance / 2.0f);
    // Mode K measures down from the highest support, the other mode up from the lowest. With
    // supports from 2 to 10 and a surface height of 7, K gives 3 and N gives 5.
    return SupportGridHeader.HeightMode == kHeightModeK ? top - h : h - s.Smallest;
}

// ---- Files -------------------------------------------------------------------------------------

bool CheckSupportGridBytes(const std::vector<uint8_t>& bytes, TSupportGridHeader& header) {
    if (bytes.size() < kHeaderBytes) return false;
    TSupportGridHeader h{};
    std::memcpy(&h, bytes.data(), kHeaderBytes);
    const auto inRange = [](int16_t v) { return v >= kMinSupportPoints && v <= kMaxSupportPoints; };
    if (!inRange(h.PointsX) || !inRange(h.PointsY)) return false;
    if (h.Columns != h.PointsX + 2 || h.Rows != h.PointsY + 2) return false;
    const int32_t n = static_cast<int32_t>(h.Columns) * h.Rows;
    if (n > kMaxSupportGridValues) return false;
    // Needs the sizes tested above, as n comes from the file itself.
    if (bytes.size() < kHeaderBytes + 4 * static_cast<size_t>(n)) return false;
    if (h.Symmetry != kSymmetryNone && h.Symmetry != kSymmetryX && h.Symmetry != kSymmetryY) return false;
    if (h.HeightMode != kHeightModeN && h.HeightMode != kHeightModeK) return false;
    if (h.IntervalsX != (h.Symmetry == kSymmetryX ? 2 * h.PointsX - 2 : h.PointsX - 1)) return false;
    if (h.IntervalsY != (h.Symmetry == kSymmetryY ? 2 * h.PointsY - 2 : h.PointsY - 1)) return false;
    const auto positive = [](float v) { return std::isfinite(v) && v > 0.0f; };
    if (!positive(h.SpacingX) || !positive(h.SpacingY)) return false;
    const TWorldRect& a = h.Area;
    if (!std::isfinite(a.X1) || !std::isfinite(a.Y1) || !std::isfinite(a.X2) || !std::isfinite(a.Y2)) return false;
    if (!(a.X1 < a.X2) || !(a.Y1 < a.Y2)) return false;
    // The spacings divide the area into the intervals (as UpdateSupportGridHeader made them).
    const auto divides = [](float spacing, float from, float to, int16_t intervals) {
        const double want = (static_cast<double>(to) - from) / intervals;
        // The tolerance is relative and allows for single-precision rounding: an area 100 wide
        // with 4 intervals wants 25, give or take 0.00025.
        return std::fabs(spacing - want) <= 1e-5 * want;
    };
    if (!divides(h.SpacingX, a.X1, a.X2, h.IntervalsX) || !divides(h.SpacingY, a.Y1, a.Y2, h.IntervalsY)) return false;
    header = h;
    return true;
}

// The image is the raw header followed by the heights row by row, border included. Tangents are
// left out because they are solved again from the heights; without a grid only the header remains.
std::vector<uint8_t> SupportGridFileBytes() {
    const size_t n = GridPresent() ? SupportGrid.Heights.size() : 0;
    std::vector<uint8_t> bytes(kHeaderBytes + 4 * n);
    std::memcpy(bytes.data(), &SupportGridHeader, kHeaderBytes);
    if (n > 0) std::memcpy(bytes.data() + kHeaderBytes, SupportGrid.Heights.data(), 4 * n);
    return bytes;
}

// Expects bytes and header that passed CheckSupportGridBytes together, as the copy does not test
// the length again. On failure the former header and grid are already lost, so a caller that needs
// them keeps copies.
bool TakeSupportGridBytes(const std::vector<uint8_t>& bytes, const TSupportGridHeader& header) {
    SupportGridHeader = header;
    if (!AllocSupportGrid()) return false;
    std::memcpy(SupportGrid.Heights.data(), bytes.data() + kHeaderBytes, 4 * SupportGrid.Heights.size());
    return true;
}

bool ReadSupportGridFile(const std::string& path, std::vector<uint8_t>& bytes) {
    bytes.clear();
    TFileVar f;
    AssignFile(f, path);
    const uint8_t savedMode = FileMode;
    FileMode = 0;
    ResetFile(f, 1);
    // FileMode is global and is put back before the result is looked at, so a failed open does not
    // leave it changed for others.
    FileMode = savedMode;
    if (TakeIOResult() != 0) return false;
    const int64_t size = FileSizeOf(f);
    // Nothing of a file longer than the largest grid is needed.
    const auto wanted = static_cast<uint32_t>(
        std::clamp<int64_t>(size, 0, static_cast<int64_t>(kHeaderBytes) + 4 * int64_t{kMaxSupportGridValues}));
    bytes.resize(wanted);
    uint32_t done = 0;
    if (wanted > 0) BlockRead(f, bytes.data(), wanted, done);
    // Cut to what was really read, so a short read is caught by the length tests of
    // CheckSupportGridBytes.
    bytes.resize(done);
    CloseFile(f);
    return TakeIOResult() == 0;
}

bool WriteSupportGridFile(const std::string& path, bool userFile) {
    return WriteFileThroughTemporary(path, SupportGridFileBytes(), userFile);
}

void SaveSupportGridWorkFile() {
    // Clamping may ask the user and drop the grid; then nothing is written and the work file keeps
    // its former content.
    ClampSupportHeights();
    if (SupportGridHeader.Count != 0 && GridPresent()) WriteSupportGridFile(WorkFilePath(kSupportGridWorkFile), false);
}

bool LoadSupportGridWorkFile() {
    std::vector<uint8_t> bytes;
    // A file that cannot be read or is shorter than a header counts as no grid and leaves the
    // memory as it is, whereas a damaged one frees the grid below.
    if (!ReadSupportGridFile(WorkFilePath(kSupportGridWorkFile), bytes) || bytes.size() < kHeaderBytes) {
        ShowErrorMessage(kMsgNoGrid);
        return false;
    }
    TSupportGridHeader header{};
    if (!CheckSupportGridBytes(bytes, header)) {
        FreeSupportGrid();
        ShowErrorMessage(kMsgFileDamaged);
        return false;
    }
    if (!TakeSupportGridBytes(bytes, header)) return false;
    ClampSupportHeights();
    // Not simply true, since the clamping before it may have dropped the grid on the user's
    // answer.
    return GridPresent();
}

// Undoes the compensation of PrepareSupportSurface by taking the stored heights again. If the file
// cannot be read or fails the check, the present heights stay. After a reload the tangents are 0
// until the surface is prepared again.
void ReloadSupportGridWorkFile() {
    if (!GridPresent()) return;
    std::vector<uint8_t> bytes;
    TSupportGridHeader header{};
    if (ReadSupportGridFile(WorkFilePath(kSupportGridWorkFile), bytes) && CheckSupportGridBytes(bytes, header)) {
        // Copies are needed because TakeSupportGridBytes overwrites the header and frees the
        // arrays before it can fail.
        TSupportGridHeader keep = SupportGridHeader;
        TSupportGrid grid = SupportGrid;
        if (!TakeSupportGridBytes(bytes, header)) {
            SupportGridHeader = keep;
            SupportGrid = std::move(grid);
        }
    }
    ClampSupportHeights();
}

// Brings each height, border included, into the allowed range; one that is not a number becomes 0
// and an infinite one the limit. True means that something was cut, even if the grid was then
// dropped.
bool ClampSupportHeights() {
    if (!GridPresent()) return false;
    bool changed = false;
    for (float& v : SupportGrid.Heights) {
        float w = v;
        if (std::isnan(w))
            w = 0.0f;
        else
            w = std::clamp(w, -kSupportHeightLimit, kSupportHeightLimit);
        // The negated equality also holds when v is not a number, so its replacement by 0 is
        // stored and counted.
        if (!(w == v)) {
            v = w;
            changed = true;
        }
    }
    // Asked once after all cuts: Yes throws the whole grid away, No keeps it with the cut heights.
    if (changed && AskYesNo(GetMessageText(kMsgHeightsCut, -39))) FreeSupportGrid();
    return changed;
}

}  // namespace zevo
