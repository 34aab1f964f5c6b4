/*
 * Turns a relief into a shaded picture that is itself stored as a relief, over the working file.
 * RenderReliefView loads the backup copy, projects it if a turn or tilt is asked for, smooths,
 * shades, saves and then zooms. The steps share one raster in memory and report failure through
 * CalcErrorCode, which is tested between them so that a failed step ends the render before the
 * save. RenderReliefViewGrey takes a shorter path that shades the working file in place under a
 * fixed light.
 */
#include "relief/ReliefRender.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefSections.h"
#include "core/ReliefWorkFiles.h"
#include "core/WorkFiles.h"
#include "relief/ReliefFilters.h"
#include "relief/ReliefResample.h"
#include "relief/ReliefShading.h"
#include "relief/ReliefWork.h"
#include "relief/TriangleSpans.h"
#include "ui/Questions.h"
#include "ui/ZoomCommands.h"

namespace zevo {

namespace {

constexpr int32_t kReduceFrom = 1500;
constexpr int32_t kReduceHalfTo = 2100;
constexpr int32_t kReduceThirdTo = 2800;
constexpr int16_t kSmoothFine = kSmoothKind7;
constexpr int16_t kSmoothCoarse = kSmoothKind5;

// The turn and projection of the render.
struct Projector {
    double cx = 0, cy = 0, cosB = 1, sinB = 0, cosA = 1, sinA = 0;
    // Rotates about (cx, cy), counterclockwise for a positive angle with Y pointing up; angles are
    // in radians.
    void Turn(double x, double y, double& xt, double& yt) const {
        const double dx = x - cx, dy = y - cy;
        xt = cx + dx * cosB - dy * sinB;
        yt = cy + dx * sinB + dy * cosB;
    }
    // A parallel projection: with tilt 0 the height drops out of py, and at a quarter turn only
    // the height is left. No depth is returned, so hiding depends on the drawing order.
    void Project(double x, double y, double z, double& px, double& py) const {
        double yt;
        Turn(x, y, px, yt);
        py = yt * cosA + z * sinA;
    }
};

}  // namespace

// Code 2 and unknown codes give the neutral factor 1.
float RenderContrastFactor(int16_t contrast) {
    switch (contrast) {
        case 1: return 0.5f;
        case 3: return 2.0f;
        case 4: return 4.0f;
        default: return 1.0f;
    }
}

// Angles are in degrees, and Z is the distance whatever the angles are. An angleX of 30 at
// distance 10000 gives X = -5000 and Z = 10000; two zero angles put the light straight above.
TVectorRecord LightOfAngles(float angleX, float angleY, float distance) {
    constexpr double kDeg = 3.14159265358979323846 / 180.0;
    TVectorRecord light{};
    light.Op = 12;
    light.X = static_cast<float>(-std::sin(angleX * kDeg) * distance);
    light.Y = static_cast<float>(-std::sin(angleY * kDeg) * distance);
    light.Z = distance;
    return light;
}

void RenderReliefToRaster(TMemoryRelief& raster, int16_t rasterOption, float contrastFactor, float tilt,
                          float rotation) {
    const TReliefHeader in = raster.Header;
    const int32_t rows = in.Rows, columns = in.Columns;
    // The loops below index by the header's counts, so a raster holding fewer cells than these
    // promise is refused.
    if (rows == 0 || columns == 0 || raster.Raw.size() < static_cast<size_t>(rows) * columns) {
        CalcErrorCode = 1;
        return;
    }
    const double cellX = in.CellSizeX, cellY = in.CellSizeY, zStep = in.ZStep;
    Projector p;
    // The middle of the relief's extents, less the origins.
    p.cx = (columns - 1) * cellX / 2.0;
    p.cy = (rows - 1) * cellY / 2.0;
    p.cosB = std::cos(rotation);
    p.sinB = std::sin(rotation);
    p.cosA = std::cos(tilt);
    p.sinA = std::sin(tilt);

    double left = 1e30, right = -1e30, bottom = 1e30, top = -1e30;
    // The three bits of corner choose the low or high end of x, y and z. The projection is linear,
    // so the extremes of the whole box fall on these eight corners. Y runs from cellY for the last
    // row to rows x cellY for row 0, as in the corner function below.
    for (int corner = 0; corner < 8; ++corner) {
        const double x = (corner & 1) ? (columns - 1) * cellX : 0.0;
        const double y = (corner & 2) ? cellY : rows * cellY;
        const double z = ((corner & 4) ? in.MaxRaw : in.MinRaw) * zStep;
        double px, py;
        p.Project(x, y, z, px, py);
        left = std::min(left, px);
        right = std::max(right, px);
        bottom = std::min(bottom, py);
        top = std::max(top, py);
    }
    // With positive cell sizes the margin also keeps w and h above 0 for the divisions that
    // follow.
    left -= 2.0 * cellX;
    right += 2.0 * cellX;
    bottom -= cellY;
    top += cellY;
    const double w = right - left, h = top - bottom;
    const double f = rasterOption;
    // hx and hy are output cells per unit of length, rasterOption of them to each source cell.
    // Small pictures are enlarged: a width of 200 with cells of 1 and option 1 would give 200
    // cells, so hx becomes 2.5 and the picture 501 columns wide.
    double hx = f / cellX, hy = f / cellY;
    if (w * hx < 500.0) hx = 500.0 * f / w;
    if (h * hy < 500.0) hy = 500.0 * f / h;
    // Columns = round(W x HX) + 1 and Rows = round(H x HY) stay within the raster limit.
    if (std::lround(w * hx) + 1 > kProjectedMaxCells) hx = (kProjectedMaxCells - 1) / w;
    if (std::lround(h * hy) > kProjectedMaxCells) hy = kProjectedMaxCells / h;
    const int32_t outColumns = static_cast<int32_t>(std::lround(w * hx)) + 1;
    const int32_t outRows = static_cast<int32_t>(std::lround(h * hy));

    TMemoryRelief out;
    out.Header = in;
    out.Header.Columns = static_cast<uint16_t>(outColumns);
    out.Header.Rows = static_cast<uint16_t>(outRows);
    out.Header.MinRaw = 0;
    out.Header.MaxRaw = kProjectedMaxRaw;
    out.Header.CellSizeX = static_cast<float>(1.0 / hx);
    out.Header.CellSizeY = static_cast<float>(1.0 / hy);
    // The source range is stretched over 0 .. kProjectedMaxRaw, so the step shrinks in proportion
    // and a raw value times ZStep is still the height above the lowest cell, times the contrast
    // factor.
    out.Header.ZStep = static_cast<float>(
        std::fabs((static_cast<double>(in.MaxRaw) - in.MinRaw) * zStep * contrastFactor / kProjectedMaxRaw));
    out.Header.OriginX = out.Header.OriginY = out.Header.OriginZ = 0;
    out.Header.RowTable = 0;
    out.Header.Title = kProjectedReliefTitle;
    // Up to 32768 x 32768 cells: a raster the memory cannot hold ends the render.
    try {
        // Cells that no triangle covers keep 0, the value of the lowest height, and form a flat
        // background.
        out.Raw.assign(static_cast<size_t>(outRows) * outColumns, 0);
    } catch (const std::bad_alloc&) {
        CalcErrorCode = kReliefStatusRowMemory;
        return;
    }

    // The lower limit of 1 avoids a division by zero for a flat relief, whose cells then all get
    // value 0.
    const double valueScale = static_cast<double>(kProjectedMaxRaw) / std::max(1, in.MaxRaw - in.MinRaw);
    // Gives a cell's place in the picture, with row 0 at the top, and its height above MinRaw as
    // the value to paint. The result is false for an empty cell.
    auto corner = [&](int32_t c, int32_t r, TSpanPoint& q) {
        const int16_t raw = raster.RawRow(r)[c];
        double px, py;
        p.Project(c * cellX, (rows - r) * cellY, raw * zStep, px, py);
        q.x = (px - left) * hx;
        q.y = outRows - (py - bottom) * hy;
        q.value = (raw - in.MinRaw) * valueScale;
        return !IsEmptyReliefCell(raw);
    };
    TSpanRules rules;
    rules.spanWiden = 0.45;
    rules.rowCut = 0.0;
    rules.width = outColumns;
    rules.height = outRows;
    // A later write replaces an earlier one without a depth test. Where parts of the surface
    // overlap, the order of the loops decides: source rows from 0 downward, columns from left to
    // right.
    auto put = [&](int32_t x, int32_t y, double value) {
        if (x < 0 || x >= outColumns || y < 0 || y >= outRows) return;
        const double v = std::clamp(std::nearbyint(value), 0.0, static_cast<double>(kProjectedMaxRaw));
        out.Raw[static_cast<size_t>(y) * outColumns + x] = static_cast<int16_t>(v);
    };
    for (int32_t r = 0; r + 1 < rows; ++r) {
        const int16_t* a = raster.RawRow(r);
        const int16_t* b = raster.RawRow(r + 1);
        int32_t c = 0;
        // Neighbouring quads share their edge column. With 5 5 5 7 above 2 2 2 2 the first quad
        // spans columns 0 to 2 and the second 2 to 3.
        while (c + 1 < columns) {
            // A run of cells repeating in both rows is one quad.
            int32_t e = c + 1;
            while (e + 1 < columns && a[e + 1] == a[e] && b[e + 1] == b[e] && a[e] == a[c] && b[e] == b[c]) ++e;
            TSpanPoint q[4];
            // One empty corner drops the whole quad, so no wall is drawn from the surface down to
            // an empty cell and the background shows there.
            const bool full = corner(c, r, q[0]) & corner(e, r, q[1]) & corner(e, r + 1, q[2]) &
                              corner(c, r + 1, q[3]);
            if (full) {
                FillTriangleSpans(q[0], q[1], q[2], rules, put);
                FillTriangleSpans(q[0], q[2], q[3], rules, put);
            }
            c = e;
        }
        // The unfinished picture still replaces the raster below; the error code is what keeps
        // RenderReliefView from saving it.
        if (EscapePressed()) {
            CalcErrorCode = 1;
            break;
        }
    }
    raster = std::move(out);
}

namespace {

// Loads "RELAR0.BAK", reduced by the size class for raster option 1.
void LoadFlatRaster(int16_t rasterOption, TMemoryRelief& raster) {
    const std::string bak = kReliefWorkBackupFile;
    std::string source = bak;
    if (rasterOption == 1) {
        TReliefHeader h;
        ReadReliefHeader(bak, h);
        const int32_t larger = std::max<int32_t>(h.Rows, h.Columns);
        if (larger >= kReduceFrom) {
            // The larger side decides: 2100 is halved to 1050, 2101 falls to a third, about 700,
            // and anything above 2800 to a quarter.
            const float factor = larger <= kReduceHalfTo ? 0.5f : larger <= kReduceThirdTo ? 1.0f / 3.0f : 0.25f;
            // If resampling returns false, source remains the full-size backup.
            if (ResampleReliefFile(bak, kRelief1BackupFile, factor)) source = kRelief1BackupFile;
        }
    }
    LoadReliefRows(source, raster);
}

// Shades a raster held in file order with the light point.
void ShadeRaster(TMemoryRelief& raster, const TVectorRecord& light) {
    const int32_t rows = raster.Header.Rows;
    TReliefWork work;
    work.Header = raster.Header;
    work.RowTable.resize(static_cast<size_t>(rows));
    // The table runs opposite to the file order, entry 0 being the last file row. It points into
    // the raster's own cells, so the raster must not be resized while work is in use.
    for (int32_t i = 0; i < rows; ++i) work.RowTable[static_cast<size_t>(i)] = raster.RawRow(rows - 1 - i);
    TReliefLight l{light.X, light.Y, light.Z};
    // An all-zero light has no direction and selects the default light.
    if (light.X == 0 && light.Y == 0 && light.Z == 0) l = kReliefLight;
    ShadeReliefRows(work, l);  // in place, through the row table into the raster
    // The shading is given a copy of the header, so what it changes there has to be carried back
    // before saving.
    raster.Header = work.Header;
}

}  // namespace

void RenderReliefView(int16_t contrast, int16_t rasterOption, int16_t drawing, int16_t zoomKind,
                      const TVectorRecord& light, float rotation, float tilt) {
    CalcErrorCode = 0;
    // The render reads and writes 16-bit cells; a float working relief is not one.
    if (FloatReliefMode != 0) {
        ShowWarning(GetMessageText(kMsgRenderNotForFloat, -40));
        CalcErrorCode = 1;
        return;
    }
    const float s = RenderContrastFactor(contrast);
    TMemoryRelief raster;
    // rasterOption has two meanings: output cells per source cell when projecting, but in the flat
    // branch only the value 1 counts and allows a reduction. The contrast factor acts in the
    // projecting branch alone.
    if (tilt != 0.0f || rotation != 0.0f) {
        LoadReliefRows(kReliefWorkBackupFile, raster);
        if (CalcErrorCode != 0) return;
        RenderReliefToRaster(raster, rasterOption, s, tilt, rotation);
    } else {
        LoadFlatRaster(rasterOption, raster);
    }
    if (CalcErrorCode != 0) return;
    if (!raster.HasRows()) {
        CalcErrorCode = 1;
        return;
    }
    // Smoothing comes before shading so that it works on heights and not on shaded values. Other
    // drawing codes leave the raster unsmoothed.
    if (drawing == 1) SmoothReliefRaster(raster, kSmoothFine);
    if (drawing == 2) SmoothReliefRaster(raster, kSmoothCoarse);
    if (CalcErrorCode != 0) return;
    ShadeRaster(raster, light);
    if (CalcErrorCode != 0) return;
    SaveReliefRows(raster, ReliefFileName, false);
    FreeReliefRows(raster);
    if (CalcErrorCode != 0) return;
    // A negative zoomKind leaves the view as it is.
    if (zoomKind >= 0) ZoomToExtents(ReliefFileName, static_cast<uint8_t>(zoomKind));
    DeleteFileQuiet(kRelief2File);
    DeleteFileQuiet(kRelief2BackupFile);
}

// Byte 0 of the stored display settings is 1 only while the picture is made. No branch returns
// early, because the old value is put back at the end even after the float warning or a failed
// load.
void RenderReliefViewGrey() {
    TReliefDisplaySettings display{};
    ReadParamSection(kReliefDisplaySection, &display, sizeof display);
    const uint8_t mode = display.Bytes6[0];
    display.Bytes6[0] = 1;
    WriteParamSection(kReliefDisplaySection, &display, sizeof display);
    // The picture of RenderReliefView with raster option 2, no smoothing, no turn and no
    // zoom, made in place: the undo copy "RELAR0.BAK" is the user's, not the preview's.
    CalcErrorCode = 0;
    if (FloatReliefMode != 0) {
        ShowWarning(GetMessageText(kMsgRenderNotForFloat, -40));
        CalcErrorCode = 1;
    } else {
        TMemoryRelief raster;
        LoadReliefRows(ReliefFileName, raster);
        if (CalcErrorCode == 0 && raster.HasRows()) {
            // The light point lies toward smaller X and larger Y, about 55 degrees above the
            // plane.
            ShadeRaster(raster, TVectorRecord{12, -5000.0f, 5000.0f, 9999.0f});
            if (CalcErrorCode == 0) SaveReliefRows(raster, ReliefFileName, false);
        }
        FreeReliefRows(raster);
    }
    // The section is read again so that only byte 0 is put back and any other setting changed
    // meanwhile survives.
    ReadParamSection(kReliefDisplaySection, &display, sizeof display);
    display.Bytes6[0] = mode;
    WriteParamSection(kReliefDisplaySection, &display, sizeof display);
}

}  // namespace zevo
