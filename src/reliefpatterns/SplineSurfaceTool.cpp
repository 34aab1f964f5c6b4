/*
 * Fills closed contours of the relief with a surface laid through a coarse grid of support points
 * that the user can move and raise. The grid passes between the steps as a work file
 * (kSupportGridFile): set-up writes it, the dialog session edits it in memory and saves it after
 * each change, and the raster computation reads it again. Linear mode interpolates between the
 * support lines directly; spline mode first builds a finer height table and reads it bilinearly. A
 * new application, a re-edit and a recompute share these parts, but the contours must be separate
 * from the grid in the active objects file before the area is filled.
 */
#include "reliefpatterns/SplineSurfaceTool.h"

#include <algorithm>
#include <cmath>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/CurvePoints.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "core/QuietFiles.h"
#include "core/RecordFiles.h"
#include "core/RandomGenerator.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "relief/ActiveObjectsLoading.h"
#include "relief/ContourFill.h"
#include "relief/ReliefCommandEntry.h"
#include "relief/ReliefPicking.h"
#include "relief/ReliefResample.h"
#include "relief/ScanCrossings.h"
#include "reliefmodel/ContourDistanceRelief.h"
#include "reliefmodel/PathReliefKernel.h"
#include "reliefmodel/ProfileChoice.h"
#include "reliefmodel/PropertyObjects.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "reliefmodel/ReliefToolServices.h"
#include "reliefmodel/SurfaceToolProperties.h"
#include "reliefpatterns/CrestCurveSurfaceTool.h"
#include "relieftools/ContourReliefTool.h"
#include "toolpath/ToolpathServices.h"
#include "core/MainWindow.h"
#include "ui/ChoiceMenus.h"
#include "ui/Waits.h"
#include "ui/CursorTracking.h"
#include "ui/Markers.h"
#include "ui/Panels.h"
#include "ui/ParamForms.h"
#include "ui/PointInput.h"
#include "ui/RedrawModes.h"
#include "ui/StepValues.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewRotationPanel.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

constexpr int32_t kSplineSteps = 5;
constexpr int32_t kSplineRoom = 1 + 80 * (kSupportMaxCount + 4);
// The nudge is ten times the tolerance, so one step away from a point that was met is enough to
// leave its tolerance band.
constexpr double kMeetTolerance = 0.00001;
constexpr double kNudge = 0.0001;
constexpr int kNudgeTries = 10;
constexpr uint16_t kGridColour = 13;
constexpr uint8_t kGridFormCancelled = 3;

struct TP3 {
    double X, Y, Z;
};

// Support point i of line j (records: per line an op-11 start and countX points).
const TVectorRecord& SupportPoint(const std::vector<TVectorRecord>& g, int32_t countX, int32_t j, int32_t i) {
    return g[static_cast<size_t>(j) * static_cast<size_t>(countX + 1) + 1 + static_cast<size_t>(i)];
}

// Fewer than three points come back unchanged. Otherwise the buffer gets room for five steps per
// segment plus a reserve, so 4 points give 1 + 3 * 5 + 8 = 24 records, and it is then cut to the
// count the smoothing reports.
std::vector<TVectorRecord> Smooth(const std::vector<TVectorRecord>& pts) {
    std::vector<TVectorRecord> out(static_cast<size_t>(1 + (std::max<size_t>(pts.size(), 1) - 1) * kSplineSteps + 8));
    int32_t count = 0;
    if (pts.size() < 3) return pts;
    SmoothPolyline3D(pts.data(), static_cast<int32_t>(pts.size()), kSplineSteps, out.data(), count);
    out.resize(static_cast<size_t>(std::max(count, 0)));
    return out;
}

// The first crossing of a spline with the horizontal line at y (strictly inside a
// segment); meets := a spline point lies within the tolerance of y before it.
bool SplineCrossing(const std::vector<TVectorRecord>& s, double y, TP3& at, bool& meets) {
    // A false result has two meanings that the caller must tell apart: with meets set, y runs
    // through a spline point and a slightly shifted y can still give a crossing; without it, the
    // spline does not cross this height at all.
    meets = false;
    for (size_t i = 1; i < s.size(); ++i) {
        if (std::fabs(s[i - 1].Y - y) <= kMeetTolerance) {
            meets = true;
            return false;
        }
        const double dy = s[i].Y - s[i - 1].Y;
        // A horizontal segment has no single crossing and would divide by zero.
        if (dy == 0) continue;
        const double t = (y - s[i - 1].Y) / dy;
        if (t > 0 && t < 1) {
            at = TP3{s[i - 1].X + t * (s[i].X - s[i - 1].X), y, s[i - 1].Z + t * (s[i].Z - s[i - 1].Z)};
            return true;
        }
    }
    // The loop tests just the start point of each segment, so the last point of the spline needs
    // its own test.
    if (!s.empty() && std::fabs(s.back().Y - y) <= kMeetTolerance) meets = true;
    return false;
}

// The spline table over the box: nx x ny heights, row r at minY + r dy.
struct TSplineGrid {
    // The members hold 0-based cells for At, while the loops that fill and read the table count
    // rows and columns from 1 and subtract 1 when indexing. Z is stored row by row, Nx values per
    // row.
    int32_t Nx = 0, Ny = 0;
    double MinX = 0, MinY = 0, Dx = 1, Dy = 1;
    std::vector<float> Z;
    float At(int32_t c, int32_t r) const {
        return Z[static_cast<size_t>(r) * static_cast<size_t>(Nx) + static_cast<size_t>(c)];
    }
};

// Works in two passes. First a spline is laid through the points with the same index k on all
// support lines, which gives countX splines running across the lines. Then every table row cuts
// these splines at its y, and the cuts, in the order of k, become the points of a second spline
// that is sampled at the Nx column positions. Both counts must already be clamped, since they set
// the table size and the divisors below.
void BuildSplineGrid(const std::vector<TVectorRecord>& g, int32_t countX, int32_t countY, const TWorldRect& box,
                     TSplineGrid& grid) {
    grid.Nx = (countX - 1) * kSplineSteps;
    grid.Ny = (countY - 1) * kSplineSteps;
    grid.MinX = box.X1, grid.MinY = box.Y1;
    const double maxX = box.X2;
    // Nx samples span Nx - 1 intervals, so the first and last columns lie on the edges of the box.
    // With countX 4 there are 15 columns and 14 intervals.
    grid.Dx = (box.X2 - box.X1) / (grid.Nx - 1);
    grid.Dy = (box.Y2 - box.Y1) / (grid.Ny - 1);
    grid.Z.assign(static_cast<size_t>(grid.Nx) * static_cast<size_t>(grid.Ny), 0.0f);
    std::vector<std::vector<TVectorRecord>> columns(static_cast<size_t>(countX));
    for (int32_t k = 0; k < countX; ++k) {
        std::vector<TVectorRecord> pts;
        for (int32_t j = 0; j < countY; ++j) {
            TVectorRecord r = SupportPoint(g, countX, j, k);
            r.Op = op::Point3D;
            pts.push_back(r);
        }
        columns[static_cast<size_t>(k)] = Smooth(pts);
    }
    const double middleY = (box.Y1 + box.Y2) / 2.0;
    for (int32_t r = 1; r <= grid.Ny; ++r) {
        const double y0 = grid.MinY + (r - 1) * grid.Dy;
        std::vector<TVectorRecord> row;
        for (int32_t k = 0; k < countX; ++k) {
            // The first row starts a nudge above the lower edge and moves further up when it meets
            // a point; the other rows move down. Either way the search stays on the box's side of
            // the edge it could leave. Only the search height shifts: the row points below keep
            // y0.
            double y = r == 1 ? y0 + kNudge : y0;
            TP3 at{0, y0, 0};
            bool found = false;
            for (int tries = 0; tries <= kNudgeTries && !found; ++tries) {
                bool meets = false;
                found = SplineCrossing(columns[static_cast<size_t>(k)], y, at, meets);
                // Ends the search both when a crossing was found and when the spline does not
                // reach this height; another nudge helps only after a spline point was met. For a
                // point at y 10 the second try runs at 9.9999, outside the tolerance.
                if (!meets) break;
                y += r == 1 ? kNudge : -kNudge;
            }
            if (!found) {
                // A spline that does not reach y0 contributes height 0 at the X of its end point
                // on the nearer outer line, so that the row still has a point for each k.
                const int32_t line = y0 < middleY ? 0 : countY - 1;
                at = TP3{SupportPoint(g, countX, line, k).X, y0, 0};
            }
            // If the first cut lies right of the box, a point of height 0 at the left edge closes
            // the gap, and the surface runs down to 0 there.
            if (row.empty() && at.X > grid.MinX)
                row.push_back(TVectorRecord{op::Point3D, static_cast<float>(grid.MinX), static_cast<float>(y0), 0});
            row.push_back(
                TVectorRecord{op::Point3D, static_cast<float>(at.X), static_cast<float>(y0), static_cast<float>(at.Z)});
        }
        // The row must end slightly beyond the right edge so that the sample at maxX falls inside
        // a segment. A gap of more than 0.002 gets an extra point of height 0; a smaller one is
        // closed by shifting the last point, which keeps its height.
        if (row.back().X < maxX - 0.002)
            row.push_back(TVectorRecord{op::Point3D, static_cast<float>(maxX + 0.001), static_cast<float>(y0), 0});
        else if (row.back().X <= maxX)
            row.back().X = static_cast<float>(maxX + 0.001);
        std::vector<TVectorRecord> s = Smooth(row);
        // The smoothed curve may end short of the point it was given, so its last point is moved
        // past the edge again.
        if (s.back().X <= maxX) s.back().X = static_cast<float>(maxX + 0.001);
        for (int32_t c = 1; c <= grid.Nx; ++c) {
            const double x = grid.MinX + (c - 1) * grid.Dx;
            // A column that no segment covers takes the height at the start of the curve.
            float z = s.empty() ? 0.0f : s.front().Z;
            // Both directions of a segment are tested because support points can be dragged past
            // one another, which makes X run backwards along the row. The first segment that
            // contains x decides; where it has no width, the height of its end is used instead of
            // dividing by zero.
            for (size_t i = 1; i < s.size(); ++i)
                if ((s[i - 1].X <= x && x <= s[i].X) || (s[i].X <= x && x <= s[i - 1].X)) {
                    const double w = s[i].X - s[i - 1].X;
                    z = static_cast<float>(w == 0 ? s[i].Z : s[i - 1].Z + (s[i].Z - s[i - 1].Z) * (x - s[i - 1].X) / w);
                    break;
                }
            grid.Z[static_cast<size_t>(r - 1) * static_cast<size_t>(grid.Nx) + static_cast<size_t>(c - 1)] = z;
        }
    }
}

// Bilinear interpolation in the table. The cell index is 1-based and clamped, but the fractions
// are measured from the clamped cell. With MinX 0, Dx 2 and x 5, gx is trunc(2.5) + 1 = 3 and fx
// is 2.5 - 2 = 0.5. A position left of or below the table gives a negative fraction and so
// continues the slope of the first cell.
float GridHeight(const TSplineGrid& g, double x, double y) {
    const int32_t gx = std::clamp(static_cast<int32_t>(std::trunc((x - g.MinX) / g.Dx)) + 1, 1, g.Nx);
    const int32_t gy = std::clamp(static_cast<int32_t>(std::trunc((y - g.MinY) / g.Dy)) + 1, 1, g.Ny);
    const double fx = (x - g.MinX) / g.Dx - (gx - 1), fy = (y - g.MinY) / g.Dy - (gy - 1);
    // On the last column or row the neighbour is the cell itself, so the differences in that
    // direction become 0 and nothing is read past the table.
    const int32_t x2 = std::min(gx + 1, g.Nx), y2 = std::min(gy + 1, g.Ny);
    const double a = g.At(gx - 1, gy - 1), b = g.At(x2 - 1, gy - 1), c = g.At(gx - 1, y2 - 1), d = g.At(x2 - 1, y2 - 1);
    return static_cast<float>(a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy);
}

// Linear: the crossings of the vertical line at x with the support lines below and above
// y; false when one side has none.
bool LinearHeight(const std::vector<TVectorRecord>& g, double x0, double y, double& z) {
    // Shifts x to the left until it is clear of every support point, so that the vertical line
    // passes through the inside of segments and does not hit a corner shared by two of them. The
    // search stops after a fixed number of tries even if a point is still close.
    double x = x0;
    for (int tries = 0; tries <= kNudgeTries; ++tries) {
        bool meets = false;
        for (const TVectorRecord& r : g)
            if (r.Op == op::Point3D && std::fabs(r.X - x) <= kMeetTolerance) meets = true;
        if (!meets) break;
        x -= kNudge;
    }
    bool below = false, above = false;
    double yb = 0, zb = 0, ya = 0, za = 0;
    for (size_t i = 1; i < g.size(); ++i) {
        // A pair that includes a start record joins two support lines or leads into the first
        // point, so it is not a piece of the surface.
        if (g[i].Op != op::Point3D || g[i - 1].Op != op::Point3D) continue;
        const double x1 = g[i - 1].X, x2 = g[i].X;
        // Vertical segments are left out here, which also keeps the division for t below valid.
        if (x1 == x2 || x < std::min(x1, x2) || x > std::max(x1, x2)) continue;
        const double t = (x - x1) / (x2 - x1);
        const double cy = g[i - 1].Y + t * (g[i].Y - g[i - 1].Y), cz = g[i - 1].Z + t * (g[i].Z - g[i - 1].Z);
        // Keeps the nearest crossing on either side. A crossing exactly at y counts as above, so a
        // position on a support line takes that line's height, provided another line lies below
        // it.
        if (cy < y && (!below || cy > yb)) below = true, yb = cy, zb = cz;
        if (cy >= y && (!above || cy < ya)) above = true, ya = cy, za = cz;
    }
    if (!below || !above) return false;
    // Weights the two crossings by distance in Y. With height 1 at y 0 and height 3 at y 4, a
    // position at y 1 gets 1 + 2 * 1 / 4 = 1.5.
    z = ya == yb ? zb : zb + (za - zb) * (y - yb) / (ya - yb);
    return true;
}

}  // namespace

int32_t ClampSupportCount(int32_t count) { return std::clamp(count, kSupportMinCount, kSupportMaxCount); }

// The spacing gives a count by rounding size / spacing, and the entered count is an upper limit to
// it: the smaller one wins and is then clamped. A size of 100 with spacing 10 gives 10, and an
// entered 4 reduces it to 4. A spacing of 0 or less gives the minimum count.
void SupportGridCounts(float width, float height, float spacingX, float enteredX, float spacingY, float enteredY,
                       int32_t& countX, int32_t& countY) {
    auto one = [](float size, float spacing, float entered) {
        int32_t n = spacing > 0 ? static_cast<int32_t>(std::nearbyint(size / spacing)) : kSupportMinCount;
        n = std::max(n, kSupportMinCount);
        return ClampSupportCount(std::min(n, static_cast<int32_t>(std::nearbyint(entered))));
    };
    countX = one(width, spacingX, enteredX);
    countY = one(height, spacingY, enteredY);
}

// The grid overhangs the box by 5 percent on each side, so positions near the edge of the area
// still have support lines around them. A box from 0 to 100 with 4 points gets X values from -5 to
// 105 in steps of 110 / 3. Mode 1 takes the heights from the relief, mode 2 uses random values
// scaled by amplitude, and other modes leave them at 0.
std::vector<TVectorRecord> BuildSupportGrid(const TWorldRect& box, int32_t countX, int32_t countY, int32_t mode,
                                            float amplitude) {
    countX = ClampSupportCount(countX), countY = ClampSupportCount(countY);
    const double w = 1.1 * (box.X2 - box.X1), h = 1.1 * (box.Y2 - box.Y1);
    const double mx = 0.05 * (box.X2 - box.X1), my = 0.05 * (box.Y2 - box.Y1);
    const double stepX = w / (countX - 1), stepY = h / (countY - 1);
    if (mode == 2) Randomize();
    std::vector<TVectorRecord> g;
    for (int32_t j = 0; j < countY; ++j) {
        const auto y = static_cast<float>(box.Y1 - my + j * stepY);
        for (int32_t i = 0; i < countX; ++i) {
            const auto x = static_cast<float>(box.X1 - mx + i * stepX);
            float z = 0;
            if (mode == 1)
                HeightAtPoint(z, x, y);
            else if (mode == 2)
                z = static_cast<float>(Random() * amplitude);
            // The start record repeats the position of the line's first point. MovePoints keeps
            // the two equal when that point is dragged.
            if (i == 0) g.push_back(TVectorRecord{op::ContourStart, x, y, 0});
            g.push_back(TVectorRecord{op::Point3D, x, y, z});
        }
    }
    return g;
}

// Returns false only when the scan was stopped by Esc. An empty raster, an empty area or a grid
// with too few records for its counts also returns true, with nothing written.
bool FillSplineSurfaceRaster(const std::vector<TVectorRecord>& area, const std::vector<TVectorRecord>& grid,
                             int32_t countX, int32_t countY, int32_t interpolation, float base, bool draw,
                             TReliefWork& raster) {
    const TReliefHeader h = raster.Header;
    countX = ClampSupportCount(countX), countY = ClampSupportCount(countY);
    if (raster.RowTable.empty() || area.empty()) return true;
    if (grid.size() < static_cast<size_t>(countY) * static_cast<size_t>(countX + 1)) return true;
    // Starts inverted so that the first area record sets all four limits.
    TWorldRect box{0, 1e30f, 1e30f, 0, -1e30f, -1e30f};
    for (const TVectorRecord& r : area) {
        const float x = r.X, y = r.Y;  // packed fields: copied
        box.X1 = std::min(static_cast<float>(box.X1), x), box.Y1 = std::min(static_cast<float>(box.Y1), y);
        box.X2 = std::max(static_cast<float>(box.X2), x), box.Y2 = std::max(static_cast<float>(box.Y2), y);
    }
    TSplineGrid table;
    // The table is built once for the whole area; linear mode has no preparation and searches the
    // support records anew for every cell.
    if (interpolation != 0) BuildSplineGrid(grid, countX, countY, box, table);
    int16_t* row = nullptr;
    double rowY = 0;
    // The progress bar runs over the scan lines of the area's box.
    int32_t lines = 0;
    // One step per raster line plus one: a box 50 high with cells of 0.5 gives 101.
    ReliefProgressStart(static_cast<int32_t>((box.Y2 - box.Y1) / h.CellSizeY) + 1);
    // Sets the row pointer and row height that the span callback uses, so it has to run before the
    // spans of its line. Heights are taken at rowY, the position of the raster row itself, and not
    // at the y of the scan line.
    auto lineStart = [&](double y) {
        ReliefProgressStep(++lines);
        const int32_t k = GridRowAtY(h, static_cast<float>(y));
        row = raster.RowTable[static_cast<size_t>(k)];
        rowY = h.OriginY + static_cast<double>(k) * h.CellSizeY;
    };
    auto span = [&](double y, int32_t c1, int32_t c2) {
        for (int32_t c = c1; c <= c2; ++c) {
            const double x = h.OriginX + static_cast<double>(c) * h.CellSizeX;
            double z = 0;
            if (interpolation != 0)
                z = GridHeight(table, x, rowY);
            else if (!LinearHeight(grid, x, rowY, z))
                continue;
            int16_t raw = 0;
            // The base height is added before the conversion to raster units, and a cell is
            // written only when the conversion reports success.
            if (PathRawOfHeight(z + base, h.ZStep, raw)) row[c] = raw;
        }
        if (draw) {
            int32_t sx = 0, sy = 0;
            WorldToScreenLong(h.OriginX, static_cast<float>(y), sx, sy);
            DrawCellSpanRaw(h, c1, c2, sy);
        }
    };
    bool escaped = false;
    ScanContourSpans(h, area.data(), static_cast<int32_t>(area.size()), box, true, lineStart, span, escaped);
    return !escaped;
}

// The area comes from the active objects file and the support points from their own file, so the
// grid must not be part of the active objects when this runs. The error code is set before the
// raster is closed, because the closing step comes after the scan and receives the combination
// mode.
void ComputeSplineSurface(int32_t countX, int32_t countY, int32_t interpolation, bool draw, uint8_t mode, float base) {
    TReliefWork raster;
    int32_t snapshotFlag = 0;
    OpenReliefWork(raster, snapshotFlag);
    std::vector<TVectorRecord> area;
    TWorldRect box{};
    int32_t count = 0;
    LoadActiveObjectsBox(area, box, count);
    area.resize(static_cast<size_t>(std::max(count, 0)));
    std::vector<TVectorRecord> grid = ReadVectorRecordFile(WorkFilePath(kSupportGridFile));
    // A 50 by 50 grid, the largest the set-up form accepts, has 50 * 51 = 2550 records and stays
    // below this limit.
    if (grid.size() > 5000) grid.resize(5000);
    CalcErrorCode = 0;
    if (!raster.RowTable.empty() &&
        !FillSplineSurfaceRaster(area, grid, countX, countY, interpolation, base, draw, raster))
        CalcErrorCode = 1;
    CloseReliefWork(raster, snapshotFlag, mode);
}

void WriteBackSupportGrid(const std::string& file) { WriteBackCrestObject(file); }

// ---- The grid set-up ------------------------------------------------------------------------------

void CreateSupportGrid(int32_t& countX, int32_t& countY) {
    TExtentsPair2D pair{};
    GetFileBoundsPair2DBuffered(WorkFilePath(kActiveObjectsFile), true, pair);
    const TWorldRect box{0, pair.Min.X, pair.Min.Y, 0, pair.Max.X, pair.Max.Y};
    const float w = 1.1f * (box.X2 - box.X1), h = 1.1f * (box.Y2 - box.Y1);
    float spacingX = w / 4, spacingY = w / 4, enteredX = 4, enteredY = 4, amplitude = 1;
    int32_t mode = 1;
    TParamForm form{};
    form[0] = MakeParamField(GetMessageText(1022, 29), 'S', 8, spacingX, 0.001f, 1000.0f, 3);
    form[1] = MakeParamField(GetMessageText(1023, 29), 'S', 8, enteredX, 3.0f, 50.0f, 0);
    form[2] = MakeParamField(GetMessageText(1024, 29), 'S', 8, spacingY, 0.001f, 1000.0f, 3);
    form[3] = MakeParamField(GetMessageText(1025, 29), 'S', 8, enteredY, 3.0f, 50.0f, 0);
    // The choice field counts from 1 and the mode from 0, hence the 1 added here and subtracted
    // again when the form is read.
    form[4] = MakeChoiceField(GetMessageText(1026, 29), static_cast<float>(mode + 1),
                              {"   " + GetMessageText(101, 5), "ReliefHG", "  Random"});
    form[5] = MakeParamField(GetMessageText(1016, 16) + " (Random)", 'S', 8, amplitude, 0.001f, 1000.0f, 3);
    RunParameterFormPlain(GetMessageText(262, 39), form, 6);
    if (ExitCode(form) != kGridFormCancelled) {
        spacingX = form[0].Value, enteredX = form[1].Value, spacingY = form[2].Value, enteredY = form[3].Value;
        mode = std::clamp(static_cast<int32_t>(form[4].Value) - 1, 0, 2);
        amplitude = form[5].Value;
    }
    SupportGridCounts(w, h, spacingX, enteredX, spacingY, enteredY, countX, countY);
    TReliefHeader header{};
    bool resampled = false;
    if (mode == 1) ReadCurrentReliefHeader(header);
    if (mode == 1 && header.CellSizeX > 0) {
        // The factor is the larger of spacing times cell size in X and Y, but at least 0.05.
        // Spacings of 2 with cells of 0.1 give 0.2, which is below 1 and leads to resampling
        // before the heights are read.
        const float f = std::max({spacingX * header.CellSizeX, spacingY * header.CellSizeY, 0.05f});
        if (f < 1.0f) {
            ResampleCurrentRelief(f);
            resampled = true;
        }
    }
    const std::vector<TVectorRecord> grid = BuildSupportGrid(box, countX, countY, mode, amplitude);
    SetDrawMode(platform::R2_COPYPEN, kGridColour);
    for (const TVectorRecord& r : grid)
        if (r.Op == op::Point3D) DrawMarker(2, r.X, r.Y);
    WriteVectorRecords(WorkFilePath(kSupportGridFile), grid, false);
    // Must follow BuildSupportGrid, which reads its heights from the resampled relief; the rename
    // then puts the backup file in the relief's place.
    if (resampled) RenameFileTo(WorkFilePath(kReliefWorkBackupFile), ReliefFileName);
}

// ---- The dialog -------------------------------------------------------------------------------------

namespace {

constexpr int16_t kSplineCombineFlags = 7;
constexpr int16_t kValueRow = 6;
constexpr int kCatchPixels = 10;
constexpr float kWheelStep = 0.1f;
constexpr uint8_t kWheelEndKey = 59;

std::string Msg(int16_t n, int length) { return GetMessageText(n, length); }

// State of one run of the dialog. Grid mirrors the support file and must be saved after every
// edit, because the computation and the storing step read the file, not this copy. P holds the
// grid counts in SplineValueA (points per line) and SplineValueB (lines); they must be set before
// the preview is opened. Changed tells a re-edit whether the grid has to be written back.
struct TSplineSession {
    TSplineSurfaceProperty P;
    std::vector<TVectorRecord> Grid;
    bool Changed = false;
    TPopupPanel Preview;

    void LoadGrid() { Grid = ReadVectorRecordFile(WorkFilePath(kSupportGridFile)); }
    void SaveGrid() { WriteVectorRecords(WorkFilePath(kSupportGridFile), Grid, false); }

    // The grid turned about the vertical axis through its centre and tilted, drawn along
    // and across its lines into the panel.
    void DrawPreview() {
        // Without an open panel there is nothing to draw into, so edits can call this at any time.
        if (Preview.SavedScreen == nullptr || Grid.empty()) return;
        TProjectionRecord pr{};
        ReadParamSection(kProjectionSection, &pr, sizeof pr);
        const double rot = pr.ViewRotation * 3.14159265358979 / 180.0, tilt = pr.ViewTilt * 3.14159265358979 / 180.0;
        double cx = 0, cy = 0;
        for (const TVectorRecord& r : Grid) cx += r.X, cy += r.Y;
        cx /= double(Grid.size()), cy /= double(Grid.size());
        std::vector<TP3> p(Grid.size());
        double x1 = 1e30, x2 = -1e30, y1 = 1e30, y2 = -1e30;
        for (size_t i = 0; i < Grid.size(); ++i) {
            const double x = Grid[i].X - cx, y = Grid[i].Y - cy, z = Grid[i].Z;
            const double xr = x * std::cos(rot) - y * std::sin(rot), yr = x * std::sin(rot) + y * std::cos(rot);
            // After the turn about the vertical axis, the tilt mixes the turned Y with the height.
            // At tilt 0 the view is straight from above and heights have no effect.
            p[i] = TP3{xr, yr * std::cos(tilt) - z * std::sin(tilt), 0};
            x1 = std::min(x1, p[i].X), x2 = std::max(x2, p[i].X), y1 = std::min(y1, p[i].Y), y2 = std::max(y2, p[i].Y);
        }
        SetDrawMode(platform::R2_COPYPEN, 0);
        for (int y = Preview.Y1 + 1; y < Preview.Y2; ++y) DrawLine(Preview.X1 + 1, y, Preview.X2 - 1, y);
        // One scale for both directions keeps the proportions, with a margin of 4 pixels on each
        // side. The lower limit of 1e-6 avoids a division by zero when the projected grid has no
        // extent.
        const double scale = std::min((Preview.X2 - Preview.X1 - 8) / std::max(x2 - x1, 1e-6),
                                      (Preview.Y2 - Preview.Y1 - 8) / std::max(y2 - y1, 1e-6));
        auto sx = [&](const TP3& q) { return static_cast<int>(Preview.X1 + 4 + (q.X - x1) * scale); };
        auto sy = [&](const TP3& q) { return static_cast<int>(Preview.Y2 - 4 - (q.Y - y1) * scale); };
        SetDrawMode(platform::R2_COPYPEN, kGridColour);
        const int32_t cX = P.SplineValueA, cY = P.SplineValueB;
        for (size_t i = 1; i < Grid.size(); ++i)
            if (Grid[i].Op == op::Point3D && Grid[i - 1].Op == op::Point3D)
                DrawLine(sx(p[i - 1]), sy(p[i - 1]), sx(p[i]), sy(p[i]));
        // The cross lines rely on the fixed record layout, so they are left out when the grid has
        // fewer records than the counts require. With 4 points per line, record 1 is joined to
        // record 6, the same point on the next line.
        if (Grid.size() >= static_cast<size_t>(cY) * static_cast<size_t>(cX + 1))
            for (int32_t j = 1; j < cY; ++j)
                for (int32_t i = 0; i < cX; ++i) {
                    const size_t a =
                        static_cast<size_t>(j - 1) * static_cast<size_t>(cX + 1) + 1 + static_cast<size_t>(i);
                    const size_t b = a + static_cast<size_t>(cX + 1);
                    DrawLine(sx(p[a]), sy(p[a]), sx(p[b]), sy(p[b]));
                }
    }
    void OpenPreview() {
        Preview.X1 = static_cast<int16_t>(ScreenWidth - 200);
        Preview.X2 = ScreenWidth;
        Preview.Y1 = static_cast<int16_t>(GraphicArea.Y1 + 31);
        Preview.Y2 = static_cast<int16_t>(GraphicArea.Y1 + 190);
        Preview.Rows = 10;
        OpenPanel(Preview);
        DrawPreview();
    }
    void ClosePreview() { ClosePanel(Preview); }

    void DrawMarkers() {
        SetDrawMode(platform::R2_COPYPEN, kGridColour);
        for (const TVectorRecord& r : Grid)
            if (r.Op == op::Point3D) DrawMarker(2, r.X, r.Y);
    }

    // The nearest support point within the catch distance of a point input; -1 when none.
    int64_t PickSupportPoint(int16_t prompt) {
        TVectorRecord2D at{};
        InputPointOrKey(Msg(prompt, -39), at);
        if (at.Op == 0) return -1;
        // Converts the catch distance from pixels to world units, so it covers the same distance
        // on screen at any zoom: at scale 2, 10 pixels are 5 units. The comparison below uses
        // squared distances and needs no root.
        const double reach = std::max(kCatchPixels, 10) / (ViewScaleX > 0 ? ViewScaleX : 1.0f);
        int64_t best = -1;
        double bestD = reach * reach;
        for (size_t i = 0; i < Grid.size(); ++i) {
            if (Grid[i].Op != op::Point3D) continue;
            const double d = (Grid[i].X - at.X) * (Grid[i].X - at.X) + (Grid[i].Y - at.Y) * (Grid[i].Y - at.Y);
            if (d <= bestD) bestD = d, best = static_cast<int64_t>(i);
        }
        return best;
    }

    // Picks a support point, then drags it while the left button is held (an XOR marker
    // follows the cursor); a point given without a held button takes its new place from a
    // second input, typed or clicked.
    void MovePoints() {
        for (;;) {
            const int64_t i = PickSupportPoint(2135);
            if (i < 0) return;
            TVectorRecord& r = Grid[static_cast<size_t>(i)];
            float nx = r.X, ny = r.Y;
            if (MouseButtons == kMouseLeft) {
                const uint16_t xor0 = XorColour;
                XorColour = kColourReliefObjects;
                SetDrawMode(platform::R2_XORPEN, kColourReliefHighlight);
                float mx = CursorWorldPos.X, my = CursorWorldPos.Y;
                // In XOR mode a second drawing at the same position removes the marker. Each move
                // therefore draws at the old place and then at the new one, and the draw after the
                // loop takes the last marker away.
                DrawMarker(2, mx, my);
                while (MouseButtons == kMouseLeft) {
                    TrackCursorWithReadoutOrWait();
                    if (CursorWorldPos.X == mx && CursorWorldPos.Y == my) continue;
                    DrawMarker(2, mx, my);
                    mx = CursorWorldPos.X, my = CursorWorldPos.Y;
                    DrawMarker(2, mx, my);
                }
                DrawMarker(2, mx, my);
                SetDrawMode(platform::R2_COPYPEN, kGridColour);
                XorColour = xor0;
                nx = mx, ny = my;
            } else {
                TVectorRecord2D to{};
                InputPointOrKey(Msg(727, 19), to);
                // Giving no second point leaves the whole move function, not just the current
                // point.
                if (to.Op == 0) return;
                nx = to.X, ny = to.Y;
            }
            // A shift of at most 0.001, such as a plain click without dragging, is not treated as
            // a change and saves nothing.
            if (std::hypot(nx - r.X, ny - r.Y) <= 0.001) continue;
            r.X = nx, r.Y = ny;
            // A support point has at least its line's start record before it, so i - 1 is a valid
            // index. The start follows when the first point of a line moves; otherwise the record
            // before is a neighbour and stays.
            TVectorRecord& before = Grid[static_cast<size_t>(i - 1)];
            if (before.Op == op::ContourStart) before.X = nx, before.Y = ny;
            SaveGrid();
            DrawPreview();
            Changed = true;
        }
    }

    // The Z course of the support line of point i in the panel over the graphics area:
    // a polyline for linear interpolation, the spline through the line's points (5 steps
    // per segment) for spline interpolation, scaled to the panel's height.
    void DrawCourse(const TPopupPanel& panel, size_t i) {
        // Widens the range from point i to both sides until a start record or the end of the grid,
        // which gives exactly the support line that contains the point.
        size_t first = i, last = i;
        while (first > 0 && Grid[first - 1].Op == op::Point3D) --first;
        while (last + 1 < Grid.size() && Grid[last + 1].Op == op::Point3D) ++last;
        std::vector<TVectorRecord> line(Grid.begin() + static_cast<std::ptrdiff_t>(first),
                                        Grid.begin() + static_cast<std::ptrdiff_t>(last + 1));
        if (P.CurveKind != 0) line = Smooth(line);
        SetDrawMode(platform::R2_COPYPEN, 0);
        for (int y = panel.Y1 + 1; y < panel.Y2; ++y) DrawLine(panel.X1 + 1, y, panel.X2 - 1, y);
        if (line.size() < 2) return;
        float x1 = line.front().X, x2 = x1, z1 = line.front().Z, z2 = z1;
        for (const TVectorRecord& r : line) {
            const float x = r.X, z = r.Z;  // packed fields: copied
            x1 = std::min(x1, x), x2 = std::max(x2, x), z1 = std::min(z1, z), z2 = std::max(z2, z);
        }
        const double sx = (panel.X2 - panel.X1 - 8) / std::max(double(x2 - x1), 1e-6);
        // For a line of constant height the limit avoids a division by zero; all height
        // differences are then 0, and the course is drawn along the bottom margin.
        const double sz = (panel.Y2 - panel.Y1 - 8) / std::max(double(z2 - z1), 1e-6);
        auto px = [&](const TVectorRecord& r) { return static_cast<int>(panel.X1 + 4 + (r.X - x1) * sx); };
        auto pz = [&](const TVectorRecord& r) { return static_cast<int>(panel.Y2 - 4 - (r.Z - z1) * sz); };
        SetDrawMode(platform::R2_COPYPEN, kGridColour);
        for (size_t k = 1; k < line.size(); ++k) DrawLine(px(line[k - 1]), pz(line[k - 1]), px(line[k]), pz(line[k]));
    }

    // Wheel steps of 0.1 change the height of point i until a button or the key with code 59
    // ends; the course and the height next to the point follow each step.
    void WheelHeight(size_t i) {
        TPopupPanel course;
        course.X1 = GraphicArea.X1;
        course.X2 = GraphicArea.X2;
        course.Y2 = GraphicArea.Y2;
        course.Y1 = static_cast<int16_t>(GraphicArea.Y2 - 96);
        course.Rows = 6;
        OpenPanel(course);
        DrawCourse(course, i);
        auto showValue = [&] {
            int32_t sx = 0, sy = 0;
            WorldToScreenLong(Grid[i].X, Grid[i].Y, sx, sy);
            DrawTextOpaqueSmall(static_cast<int>(sx) + 12, static_cast<int>(sy) - 8, FormatNumber(8, 3, Grid[i].Z));
        };
        showValue();
        // The click that picked the point must be released first, or the button test in the loop
        // would end the change at once. Wheel turns made before this moment are discarded as well.
        WaitMouseButtonsUp();
        ClearWheelDelta();
        for (;;) {
            PumpMessages();
            // The step is applied to a local copy, and the record is changed only when the wheel
            // has really moved.
            float z = Grid[i].Z;
            if (ApplyWheelStep(z, kWheelStep)) {
                Grid[i].Z = z;
                SaveGrid();
                DrawPreview();
                DrawCourse(course, i);
                showValue();
                Changed = true;
                // Goes straight on to the next wheel step; waiting for a message is left for when
                // no step is pending.
                continue;
            }
            TrackCursor();
            if (MouseButtons != 0 || LastKeyCode == kWheelEndKey) break;
            WaitForMessage();
        }
        // Keeps the ending click from being taken as the next pick in ChangeHeights.
        WaitMouseButtonsUp();
        ClosePanel(course);
    }

    void ChangeHeights(bool wheel) {
        for (;;) {
            const int64_t i = PickSupportPoint(wheel ? 2136 : 2134);
            if (i < 0) return;
            if (wheel) {
                WheelHeight(static_cast<size_t>(i));
                continue;
            }
            TVectorRecord& r = Grid[static_cast<size_t>(i)];
            float z = r.Z;
            uint8_t exitCode = 0;
            int32_t sx = 0, sy = 0;
            WorldToScreenLong(r.X, r.Y, sx, sy);
            InputValueWithSteps(Msg(1016, 16), static_cast<int16_t>(sx / 8 + 2), static_cast<int16_t>(sy / 16), false,
                                z, -9999.0f, 9999.0f, 0.1f, 3, exitCode);
            // Exit code 9 replaces the typed value with a height picked from the relief. Code 3
            // drops the input, and so does a value equal to the present height; in both cases the
            // next point can be picked.
            if (exitCode == 9) PickReliefHeight(false, z);
            if (exitCode == 3 || z == r.Z) continue;
            r.Z = z;
            SaveGrid();
            DrawPreview();
            Changed = true;
        }
    }
};

// The callbacks and the mode pointer refer to s, so the session must outlive the returned steps.
// Assigning a new property to s.P later is fine, as the member keeps its address.
TReliefToolSteps SplineSteps(TSplineSession& s) {
    TReliefToolSteps tool;
    tool.Name = "RunSplineSurfaceTool";
    tool.CombineFlags = kSplineCombineFlags;
    tool.AcceptPicture = "SurfSpline";
    tool.DialogOffsetY = 192;
    tool.Mode = &s.P.CombineMode;
    tool.FillItems = [&s](TChoiceMenu& menu) {
        menu.Title = Msg(1027, 29);
        menu.Items[0] = Msg(1028, 29);
        menu.ItemPictures[0] = "ProjNormZoom";
        menu.Items[1] = s.P.CurveKind == 0 ? "Linear" : "Spline";
        menu.ItemPictures[1] = s.P.CurveKind == 0 ? "RelLLin" : "RelLCUBIC";
        menu.Items[2] = Msg(kMsgLowerLimit, 20) + " " + FormatNumber(0, 3, s.P.LowerLimit);
        menu.ItemPictures[2] = "GrenzeUnten";
        menu.Items[3] = Msg(665, 12);
        menu.ItemPictures[3] = "POSVERSC";
        menu.Items[4] = Msg(2137, 20);
        menu.ItemPictures[4] = "ScrollZ";
        menu.Items[5] = Msg(2138, 20);
        menu.ItemPictures[5] = "ZEIGEPOS3DZ";
    };
    tool.ActOnItem = [&s](int16_t item) {
        // Item numbers count from 1, so case 1 belongs to Items[0] in the menu above.
        switch (item) {
            case 1: {
                TProjectionRecord pr{};
                ReadParamSection(kProjectionSection, &pr, sizeof pr);
                TProjectionRecord copy = pr;
                float a = copy.ViewRotation, b = copy.ViewTilt;
                int16_t style = copy.ViewKind3D;
                uint8_t result = 0, position = copy.ViewMode3D;
                RunViewRotationPanel(a, b, style, result, position);
                // Result 3 leaves the stored view as it was. The preview is drawn again in either
                // case, from the stored section.
                if (result != 3) {
                    copy.ViewRotation = a, copy.ViewTilt = b, copy.ViewKind3D = style, copy.ViewMode3D = position;
                    WriteParamSection(kProjectionSection, &copy, sizeof copy);
                }
                s.DrawPreview();
                break;
            }
            case 2: s.P.CurveKind = s.P.CurveKind == 0 ? 1 : 0; break;
            case 3: EnterToolHeight(Msg(kMsgLowerLimit, 20), s.P.LowerLimit, kValueRow, false); break;
            case 4: s.MovePoints(); break;
            case 5: s.ChangeHeights(true); break;
            case 6: s.ChangeHeights(false); break;
            default: break;
        }
    };
    return tool;
}

// The dialog with the cancel question: No keeps it running.
bool RunSplineDialog(TSplineSession& s, const TReliefToolSteps& tool, bool newApplication) {
    s.OpenPreview();
    bool accepted = false;
    for (;;) {
        accepted = RunReliefToolDialog(tool, newApplication);
        // Acceptance ends the loop without a question. After a refused cancel the markers are
        // drawn again, and the dialog restarts with all edits still in the session.
        if (accepted) break;
        if (AskYesNo(Msg(816, 10) + " " + Msg(29, 39))) break;
        ViewEvent = 0;
        s.DrawMarkers();
    }
    s.ClosePreview();
    return accepted;
}

bool ClosedContoursOnly() {
    int32_t n = 0;
    if (FindObjectProperty(WorkFilePath(kActiveObjectsFile), 0, n) == kObjectsClosed) return true;
    ShowError(GetMessageText(kMsgWrongObjectKinds, 39));
    return false;
}

// Joins the support grid to the contours first and then writes the property over the combined
// objects. Re-edit and recompute take the two apart again with SplitActiveAtLevel before they use
// either.
void StoreSplineProperty(TSplineSession& s) {
    AppendFileToActive(WorkFilePath(kActiveObjectsFile), WorkFilePath(kSupportGridFile));
    WriteToolProperty(WorkFilePath(kActiveObjectsFile), s.P);
}

void EditSplineSurface() { RunSplineSurfaceTool(0); }
void RunSplineSurfaceCommand() { RunSplineSurfaceTool(1); }

}  // namespace

void RunSplineSurfaceTool(uint16_t runFlag) {
    TSplineSession s;
    const TReliefToolSteps tool = SplineSteps(s);
    const std::string active = WorkFilePath(kActiveObjectsFile);
    if ((runFlag & 0xFF) == 0) {
        // The grid has to be split off before the contours are tested, because its open lines
        // would otherwise count among the objects that must be closed.
        SplitActiveAtLevel(active, WorkFilePath(kSupportGridFile));
        s.LoadGrid();
        s.DrawMarkers();
        bool accepted = false;
        if (ClosedContoursOnly()) {
            int32_t n = 0;
            FindObjectProperty(active, 0, n);
            // Objects that already carry a property keep their settings. Others start with the
            // defaults, and their first Z is set to zero as in a new application.
            if (n > 0) {
                ReadToolProperty(n, s.P);
            } else {
                s.P = TSplineSurfaceProperty{};
                ZeroFirstActiveZ();
            }
            // Stored counts index the grid records and set table sizes, so they are brought into
            // range before the preview uses them.
            s.P.SplineValueA = static_cast<int16_t>(ClampSupportCount(s.P.SplineValueA));
            s.P.SplineValueB = static_cast<int16_t>(ClampSupportCount(s.P.SplineValueB));
            accepted = RunSplineDialog(s, tool, false);
            if (accepted) {
                DeleteFileQuiet(WorkFilePath(kReliefRunSnapshotFile));
                StoreSplineProperty(s);
            }
        }
        // After acceptance the grid is part of the active objects and is drawn with them below.
        // After a cancel it is still in its own file and needs its own drawing.
        if (!accepted)
            DrawVectorFile(WorkFilePath(kSupportGridFile), platform::R2_COPYPEN, kColourReliefObjects, 0);
        else if (s.Changed)
            WriteBackSupportGrid(active);
        DrawVectorFile(active, platform::R2_COPYPEN, kColourReliefObjects, 0);
        ClearActiveObjects();
        return;
    }

    if (!CheckReliefPresent()) return;
    PickReliefToolObjects();
    if (GetRecordCountQuiet(active) <= 0) return;
    // The undo copy is taken before CreateSupportGrid, which may resample the relief while it
    // reads heights.
    TakeReliefUndoCopy();
    int32_t countX = 4, countY = 4;
    CreateSupportGrid(countX, countY);
    s.LoadGrid();
    bool accepted = false;
    if (ClosedContoursOnly()) {
        s.P = TSplineSurfaceProperty{};
        s.P.SplineValueA = static_cast<int16_t>(countX);
        s.P.SplineValueB = static_cast<int16_t>(countY);
        ZeroFirstActiveZ();
        accepted = RunSplineDialog(s, tool, true);
        if (accepted) {
            DeleteFileQuiet(WorkFilePath(kReliefRunSnapshotFile));
            // The computation must come before StoreSplineProperty, which adds the grid lines to
            // the active objects; after that they would be loaded as part of the area. An inactive
            // property is stored without computing anything.
            if ((s.P.CombineMode & kCombineInactive) == 0)
                ComputeSplineSurface(countX, countY, s.P.CurveKind, true, s.P.CombineMode, s.P.LowerLimit);
            StoreSplineProperty(s);
            RedrawView("", 7);
        }
    }
    // Accepted objects go to the relief's object file, while rejected ones go to the parking file
    // in the colour for waiting objects, so the picked contours are kept either way.
    CopyVectorFile(active, accepted ? ReliefObjectPath() : WorkFilePath(kParkingFile), kCopyDraw,
                   accepted ? kColourReliefObjects : kColourWaitingObjects);
    WarnReliefRangeLimit();
    ClearActiveObjects();
}

// Tries the cheap way first: if the stored snapshot can be applied again, nothing is computed.
// Otherwise the grid is split off, the surface is computed without drawing, and a new snapshot is
// saved for the next recompute. An inactive property leaves the relief untouched.
void RecomputeSplineSurface(int32_t n) {
    TSplineSurfaceProperty p;
    ReadToolProperty(n, p);
    if (p.CombineMode & kCombineInactive) return;
    if (ReapplyReliefSnapshot(n, p.CombineMode)) return;
    DeleteFileQuiet(WorkFilePath(kReliefRunSnapshotFile));
    SplitActiveAtLevel(WorkFilePath(kActiveObjectsFile), WorkFilePath(kSupportGridFile));
    ComputeSplineSurface(ClampSupportCount(p.SplineValueA), ClampSupportCount(p.SplineValueB), p.CurveKind, false,
                         p.CombineMode, p.LowerLimit);
    SaveReliefSnapshot(n);
}

// Must run before the tool can be reached through the property's op or the command hook. Editing
// enters RunSplineSurfaceTool with flag 0 and the command enters it with 1.
void RegisterSplineSurfaceHooks() {
    RegisterReliefToolEntries(kSplineSurfaceOp, EditSplineSurface, RecomputeSplineSurface);
    RunSplineSurfaceCommandHook = RunSplineSurfaceCommand;
}

}  // namespace zevo
