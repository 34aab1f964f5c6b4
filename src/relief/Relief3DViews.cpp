/*
 * Draws the working relief as lines of equal height or as a tilted projection. The drawing
 * routines write palette indices into a TReliefCanvas, which ignores pixels outside its bounds,
 * and ShowCanvas copies the finished canvas to the screen row by row. A projected view first
 * settles a TReliefViewWindow, fitted or spanned by the user, which holds the origin, scale and
 * row range that DrawReliefProjectionInto then uses. The settings loop stores angles in degrees in
 * the projection section and passes radians to the drawing; the view kind is read back from that
 * section, so it must be stored before drawing.
 */
#include "relief/Relief3DViews.h"

#include <algorithm>
#include <cmath>

#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "drawing/View3DDialog.h"
#include "relief/ReliefView.h"
#include "relief/TriangleSpans.h"
#include "ui/Palettes.h"
#include "ui/PointInput.h"
#include "ui/ProgressBar.h"
#include "ui/Questions.h"
#include "ui/ViewFurniture.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;
constexpr int32_t kCanvasBorder = 2;
// Dialog exit code after which the user spans the window of the view.
constexpr uint8_t kView3DExitZoom = 99;

// Turns relief coordinates about a fixed centre and flattens them to view coordinates. The sines
// and cosines are computed once, because Project runs for every cell drawn. Both angles are in
// radians.
struct Projector {
    double cx = 0, cy = 0, cosR = 1, sinR = 0, cosT = 1, sinT = 0;
    Projector(const TReliefHeader& h, float rotation, float tilt) {
        cx = (h.Columns - 1) * static_cast<double>(h.CellSizeX) / 2.0;
        cy = (h.Rows - 1) * static_cast<double>(h.CellSizeY) / 2.0;
        cosR = std::cos(rotation);
        sinR = std::sin(rotation);
        cosT = std::cos(tilt);
        sinT = std::sin(tilt);
    }
    // Takes the cosine and sine as arguments instead of using the stored ones, so that
    // SettleWindow can turn back with the negated angle.
    void Turn(double x, double y, double angleCos, double angleSin, double& xt, double& yt) const {
        const double dx = x - cx, dy = y - cy;
        xt = cx + dx * angleCos - dy * angleSin;
        yt = cy + dx * angleSin + dy * angleCos;
    }
    // Tilt 0 gives the plan view, in which height has no effect; a larger tilt shortens the depth
    // and lets height push the point up. With a tilt of 60 degrees, a turned y of 10 and z of 4
    // give 10 x 0.5 + 4 x 0.866 = 8.46.
    void Project(double x, double y, double z, double& px, double& py) const {
        double yt;
        Turn(x, y, cosR, sinR, px, yt);
        py = yt * cosT + z * sinT;
    }
};

// The canvas of the graphics area.
void MakeViewCanvas(TReliefCanvas& canvas) {
    canvas.Make(std::max(0, GraphicArea.X2 - GraphicArea.X1 - 2 * kCanvasBorder),
                std::max(0, GraphicArea.Y2 - GraphicArea.Y1 - 2 * kCanvasBorder));
}

// Each raster row starts with four bytes, the width with its low byte first and then 1 and 0; a
// width of 800 is stored as 32, 3. The buffer is reused, and only the pixels after these bytes
// change from row to row.
void ShowCanvas(const TReliefCanvas& canvas) {
    std::vector<uint8_t> row(4 + static_cast<size_t>(canvas.Width));
    row[0] = static_cast<uint8_t>(canvas.Width);
    row[1] = static_cast<uint8_t>(canvas.Width >> 8);
    row[2] = 1;
    row[3] = 0;
    for (int32_t y = 0; y < canvas.Height; ++y) {
        std::copy_n(canvas.Pixels.begin() + static_cast<ptrdiff_t>(y) * canvas.Width, canvas.Width, row.begin() + 4);
        DrawRaster8(GraphicArea.X1 + kCanvasBorder, GraphicArea.Y1 + kCanvasBorder + y, row);
    }
}

// The header is checked before the rows are loaded. A relief without height range is refused
// because heights are scaled by that range.
bool LoadWorkingRelief(TMemoryRelief& relief) {
    TReliefHeader h;
    ReadReliefHeader(ReliefFileName, h);
    if (h.Rows == 0 || h.Columns == 0 || h.MinRaw >= h.MaxRaw) return false;
    LoadReliefRows(ReliefFileName, relief);
    return relief.HasRows();
}

}  // namespace

void TReliefCanvas::Make(int32_t width, int32_t height) {
    Width = std::max(0, width);
    Height = std::max(0, height);
    Pixels.assign(static_cast<size_t>(Width) * static_cast<size_t>(Height), kCanvasBackground);
}

// The bounds test must come before the index is formed: a negative x would otherwise land in the
// row above. The drawing routines rely on it for clipping.
void TReliefCanvas::Set(int32_t x, int32_t y, uint8_t colour) {
    if (x < 0 || y < 0 || x >= Width || y >= Height) return;
    Pixels[static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)] = colour;
}

uint8_t TReliefCanvas::At(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= Width || y >= Height) return kCanvasBackground;
    return Pixels[static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)];
}

// The differences are taken in 64 bits so that far-off end points cannot overflow. From (0,0) to
// (4,2) there are 4 steps, and y runs 0, 1, 1, 2, 2 because halves round away from zero.
void TReliefCanvas::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour) {
    const int64_t dx = static_cast<int64_t>(x2) - x1, dy = static_cast<int64_t>(y2) - y1;
    const int64_t steps = std::max(std::llabs(dx), std::llabs(dy));
    // A single point is set directly, since the division by the step count below would be by zero.
    if (steps == 0) {
        Set(x1, y1, colour);
        return;
    }
    // A line far outside the canvas is not stepped through pixel by pixel.
    if ((x1 < 0 && x2 < 0) || (y1 < 0 && y2 < 0) || (x1 >= Width && x2 >= Width) || (y1 >= Height && y2 >= Height))
        return;
    for (int64_t i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(steps);
        Set(static_cast<int32_t>(std::lround(x1 + t * dx)), static_cast<int32_t>(std::lround(y1 + t * dy)), colour);
    }
}

// ---- Lines of equal height -------------------------------------------------------------------

bool MarkReliefIsoLines(const TMemoryRelief& relief, TReliefCanvas& canvas) {
    const TReliefHeader& h = relief.Header;
    const int32_t rows = h.Rows, columns = h.Columns;
    if (rows <= 0 || columns <= 0 || h.MinRaw >= h.MaxRaw || relief.Raw.size() < static_cast<size_t>(rows) * columns)
        return false;
    if (canvas.Width <= 0 || canvas.Height <= 0) return false;
    const double span = static_cast<double>(h.MaxRaw) - h.MinRaw;
    // Pixels per cell, the smaller of the two ratios, so that the whole relief fits without
    // distortion.
    const double z = std::min(static_cast<double>(canvas.Width) / columns, static_cast<double>(canvas.Height) / rows);
    auto n = static_cast<int32_t>(columns * z);
    std::vector<int32_t> column;
    BuildColumnIndexTable(n, columns, column, static_cast<float>(z));
    // The table is indexed by pixel column up to n, so n must not exceed its size.
    n = std::min<int32_t>(n, static_cast<int32_t>(column.size()));
    // Gives each pixel column the height level 0 to kIsoLevels of its cell. For raw heights 0 to
    // 1000, 509 gives 25.45 and level 25, while 510 gives 25.5 and level 26, so a line runs
    // between them.
    auto levels = [&](int32_t r, std::vector<int32_t>& out) {
        out.resize(static_cast<size_t>(n));
        const int16_t* cells = relief.RawRow(r);
        for (int32_t x = 0; x < n; ++x)
            out[static_cast<size_t>(x)] = static_cast<int32_t>(
                std::lround((cells[column[static_cast<size_t>(x)]] - h.MinRaw) * kIsoLevels / span));
    };
    auto markAlong = [&](const std::vector<int32_t>& level, int32_t y) {
        for (int32_t x = 1; x < n; ++x)
            if (level[static_cast<size_t>(x - 1)] != level[static_cast<size_t>(x)]) canvas.Set(x, y, kIsoLineColour);
    };
    std::vector<int32_t> here, below;
    levels(0, here);
    int32_t o = -1;
    // Walks the relief rows while o holds the last screen row marked. When enlarging, one relief
    // row fills several screen rows: at 2.5 pixels per cell row 1 ends at screen row 3 and fills
    // rows 1 to 3. When reducing, several relief rows fall on one screen row, and the later ones
    // only add their marks along the row.
    for (int32_t r = 0; r + 1 < rows; ++r) {
        levels(r + 1, below);
        const auto e = static_cast<int32_t>(std::lround(r * z));
        if (e > o) {
            for (int32_t y = o + 1; y <= e; ++y) markAlong(here, y);
            // A level change towards the next relief row is marked on the last screen row of the
            // current one.
            for (int32_t x = 0; x < n; ++x)
                if (here[static_cast<size_t>(x)] != below[static_cast<size_t>(x)]) canvas.Set(x, e, kIsoLineColour);
            o = e;
        } else {
            markAlong(here, o);
        }
        // Makes the next row the current one without computing its levels twice; after the loop
        // this buffer holds the last relief row.
        here.swap(below);
        // Escape also returns true, and the marks made so far stay in the canvas.
        if (EscapePressed()) return true;
    }
    // The last relief row has no row below it, so it is handled here. A relief of one row skips
    // the loop and is marked on screen row 0.
    markAlong(here, o + 1);
    return true;
}

void DrawReliefIsoLines() {
    TMemoryRelief relief;
    if (!LoadWorkingRelief(relief)) return;
    ClearGraphicArea();
    TReliefCanvas canvas;
    MakeViewCanvas(canvas);
    MarkReliefIsoLines(relief, canvas);
    ShowCanvas(canvas);
}

// ---- Projected views ---------------------------------------------------------------------------

double ReliefViewDensityFactor(float tilt) {
    switch (std::lround(10.0 * std::cos(static_cast<double>(tilt)))) {
        case 2:
        case 3: return 0.7;
        case 4:
        case 5: return 0.8;
        case 6:
        case 7: return 0.9;
        case 8:
        case 9: return 0.95;
        case 10: return 1.0;
        default: return 0.6;
    }
}

TReliefViewWindow FitReliefView(const TReliefHeader& h, const TReliefCanvas& canvas, float rotation, float tilt) {
    const Projector p(h, rotation, tilt);
    double left = 1e30, right = -1e30, bottom = 1e30, top = -1e30;
    // The three bits of the counter choose the low or high end of x, y and z, which covers all
    // eight corners of the box. Extremes over the corners suffice because the projection is
    // linear.
    for (int corner = 0; corner < 8; ++corner) {
        const double x = (corner & 1) ? (h.Columns - 1) * static_cast<double>(h.CellSizeX) : 0.0;
        const double y = (corner & 2) ? h.CellSizeY : h.Rows * static_cast<double>(h.CellSizeY);
        const double z = ((corner & 4) ? h.MaxRaw : h.MinRaw) * static_cast<double>(h.ZStep);
        double px, py;
        p.Project(x, y, z, px, py);
        left = std::min(left, px);
        right = std::max(right, px);
        bottom = std::min(bottom, py);
        top = std::max(top, py);
    }
    // The lower limit keeps a box without extent from causing a division by zero.
    double w = std::max(right - left, 1e-6), ht = std::max(top - bottom, 1e-6);
    const double aspect = canvas.Height > 0 ? static_cast<double>(canvas.Width) / canvas.Height : 1.0;
    // Pads the shorter direction equally on both sides. On an 800 x 400 canvas a 100 x 100 box is
    // widened by 100 to 200, its left edge moves by 50, and the scale becomes 4 pixels per unit in
    // both directions.
    if (w / ht < aspect) {
        const double grow = ht * aspect - w;
        left -= grow / 2;
        w += grow;
    } else {
        const double grow = w / aspect - ht;
        bottom -= grow / 2;
        ht += grow;
    }
    TReliefViewWindow window;
    window.MinX = left;
    window.MinY = bottom;
    window.ScaleX = window.ScaleY = canvas.Width / w;
    // FirstRow is exclusive, so -1 lets drawing begin with row 0.
    window.FirstRow = -1;
    window.LastRow = h.Rows - 1;
    return window;
}

// Works through the rows from the top of the relief downwards, using the scale and row range of
// the window. A relief without usable rows counts as finished and returns true.
bool DrawReliefProjectionInto(const TMemoryRelief& relief, int mode, const TReliefViewWindow& window, float rotation,
                              float tilt, TReliefCanvas& canvas) {
    const TReliefHeader& h = relief.Header;
    const int32_t rows = h.Rows, columns = h.Columns;
    if (rows <= 0 || columns <= 0 || relief.Raw.size() < static_cast<size_t>(rows) * columns) return true;
    const Projector p(h, rotation, tilt);
    std::vector<uint8_t> colours(65536);
    BuildHeightColourTable(h.MaxRaw, h.MinRaw, colours.data());
    // The colour table is indexed by the height above MinRaw. The clamp keeps heights outside the
    // table, such as those from interpolation, on its first or last entry.
    auto colourOf = [&](double raw) {
        const auto i = static_cast<int64_t>(std::lround(raw - h.MinRaw));
        return colours[static_cast<size_t>(std::clamp<int64_t>(i, 0, 65535))];
    };
    // Projects a cell and rounds it to whole pixels. View y grows upwards while canvas row 0 is at
    // the top, hence the subtraction from the height.
    auto screen = [&](int32_t c, int32_t r, double& sx, double& sy) {
        double px, py;
        p.Project(c * static_cast<double>(h.CellSizeX), (rows - r) * static_cast<double>(h.CellSizeY),
                  relief.RawRow(r)[c] * static_cast<double>(h.ZStep), px, py);
        sx = std::nearbyint((px - window.MinX) * window.ScaleX);
        sy = canvas.Height - std::nearbyint((py - window.MinY) * window.ScaleY);
    };
    const double f = ReliefViewDensityFactor(tilt);
    const int32_t first = std::max(0, window.FirstRow + 1), last = std::min(rows - 1, window.LastRow);
    TSpanRules rules;
    rules.width = canvas.Width;
    rules.height = canvas.Height;
    StartProgress(std::max(1, last - first + 1));
    if (mode == 1 || mode == 2) {
        // Row step that keeps neighbouring lines apart on the screen. With f 0.8 and cells 2
        // pixels high it is 6 / (0.8 x 2 x 2) = 1.875, rounded to 2; the lower limit of 1 also
        // protects the remainder below.
        const auto k = std::max<int64_t>(1, std::lround(6.0 / (f * 2.0 * h.CellSizeY * window.ScaleY)));
        for (int32_t r = first; r <= last; ++r) {
            StepProgressBar(r - first + 1);
            // The step counts from row 0 of the relief and not from the first row drawn, so the
            // same rows are chosen in whatever window.
            if (r % k != 0) continue;
            double px = 0, py = 0;
            for (int32_t c = 0; c < columns; ++c) {
                double sx, sy;
                screen(c, r, sx, sy);
                // The first cell of a row has no predecessor, and joining it would draw a line
                // from the canvas corner.
                if (mode == 1 && c > 0)
                    canvas.Line(static_cast<int32_t>(px), static_cast<int32_t>(py), static_cast<int32_t>(sx),
                                static_cast<int32_t>(sy), kProjectionLineColour);
                if (mode == 2)
                    canvas.Set(static_cast<int32_t>(sx), static_cast<int32_t>(sy), colourOf(relief.RawRow(r)[c]));
                px = sx;
                py = sy;
            }
            if (r % 4 == 0 && EscapePressed()) return false;
        }
        return true;
    }
    if (mode == 3) {
        // The grid uses twice the row spacing of the lines: the same 2-pixel cells and f 0.8 give
        // 3.75, rounded to 4. The column step leaves out the tilt factor, because tilting does not
        // shorten x.
        const auto k = static_cast<int32_t>(std::max<int64_t>(1, std::lround(6.0 / (f * h.CellSizeY * window.ScaleY))));
        const auto m = static_cast<int32_t>(std::max<int64_t>(1, std::lround(6.0 / (h.CellSizeX * window.ScaleX))));
        int32_t previous = -1;
        rules.spanWiden = 0.0;
        for (int32_t r = first; r <= last; ++r) {
            StepProgressBar(r - first + 1);
            if (r % k != 0) continue;
            // A strip of the grid needs two chosen rows, so the first one is only remembered.
            if (previous >= 0) {
                std::vector<int32_t> starts;
                for (int32_t c = 0; c + 1 < columns; c += m) starts.push_back(c);
                // Hidden parts disappear because nearer cells are painted over farther ones, so
                // the order matters. Top rows lie at the back and come first; with a positive
                // rotation below half a turn the higher columns lie farther back, so they are
                // drawn first within a strip.
                if (rotation > 0) std::reverse(starts.begin(), starts.end());
                for (int32_t c : starts) {
                    // The last cell may be narrower: 10 columns with a step of 4 start at 0, 4 and
                    // 8, and the last cell spans columns 8 to 9.
                    const int32_t c2 = std::min(columns - 1, c + m);
                    // The corners run around the cell. The two triangles therefore share the
                    // diagonal from 0 to 2, and the outline loop follows the edges without drawing
                    // that diagonal.
                    TSpanPoint q[4];
                    screen(c, previous, q[0].x, q[0].y);
                    screen(c2, previous, q[1].x, q[1].y);
                    screen(c2, r, q[2].x, q[2].y);
                    screen(c, r, q[3].x, q[3].y);
                    auto fill = [&](int32_t x, int32_t y, double) { canvas.Set(x, y, kGridFillColour); };
                    FillTriangleSpans(q[0], q[1], q[2], rules, fill);
                    FillTriangleSpans(q[0], q[2], q[3], rules, fill);
                    // The outline comes after the fill, which would otherwise cover it.
                    for (int i = 0; i < 4; ++i) {
                        const TSpanPoint& a = q[i];
                        const TSpanPoint& b = q[(i + 1) % 4];
                        canvas.Line(static_cast<int32_t>(a.x), static_cast<int32_t>(a.y), static_cast<int32_t>(b.x),
                                    static_cast<int32_t>(b.y), kProjectionLineColour);
                    }
                }
            }
            previous = r;
            if (EscapePressed()) return false;
        }
        return true;
    }
    if (mode == 4) {
        rules.spanWiden = 0.4;
        rules.rowCut = 0.001;
        auto put = [&](int32_t x, int32_t y, double raw) { canvas.Set(x, y, colourOf(raw)); };
        // Each strip joins a row to the one above it, so row 0 cannot start one.
        for (int32_t r = std::max(1, first); r <= last; ++r) {
            StepProgressBar(r - first + 1);
            const int16_t* a = relief.RawRow(r - 1);
            const int16_t* b = relief.RawRow(r);
            int32_t c = 0;
            while (c + 1 < columns) {
                // Joins cells into one quad while both rows keep their heights. If both rows read
                // 5, 5, 5, 7, the first quad spans columns 0 to 2 and the next 2 to 3. The two
                // rows may differ from each other.
                int32_t e = c + 1;
                while (e + 1 < columns && a[e + 1] == a[c] && b[e + 1] == b[c] && a[e] == a[c] && b[e] == b[c]) ++e;
                TSpanPoint q[4];
                screen(c, r - 1, q[0].x, q[0].y);
                screen(e, r - 1, q[1].x, q[1].y);
                screen(e, r, q[2].x, q[2].y);
                screen(c, r, q[3].x, q[3].y);
                // The corners carry raw heights, from which the fill callback receives a height to
                // colour for each pixel.
                q[0].value = a[c];
                q[1].value = a[e];
                q[2].value = b[e];
                q[3].value = b[c];
                FillTriangleSpans(q[0], q[1], q[2], rules, put);
                FillTriangleSpans(q[0], q[2], q[3], rules, put);
                // The next quad starts at the column where this one ended, so no gap opens between
                // them.
                c = e;
            }
            if (EscapePressed()) return false;
        }
    }
    return true;
}

namespace {

// The window of the view: fitted, or spanned by the user; false when cancelled.
bool SettleWindow(const TReliefHeader& h, const TReliefCanvas& canvas, bool fit, float rotation, float tilt,
                  TReliefViewWindow& window) {
    if (fit) {
        window = FitReliefView(h, canvas, rotation, tilt);
        // The fitted rectangle is also set as the view window, so that the screen's world
        // coordinates match the picture, for instance when a rectangle is picked on it later.
        TWorldRect rect;
        rect.X1 = static_cast<float>(window.MinX);
        rect.Y1 = static_cast<float>(window.MinY);
        rect.X2 = static_cast<float>(window.MinX + canvas.Width / window.ScaleX);
        rect.Y2 = static_cast<float>(window.MinY + canvas.Height / window.ScaleY);
        SetViewWindow(rect);
        return true;
    }
    TWorldRect rect;
    bool picked = false;
    PickWorldRectangle(rect, picked);
    // Cancelling leaves the current view window unchanged.
    if (!picked) return false;
    SetViewWindow(rect);
    // Origin and scale are read from the shared view state, so SetViewWindow must have run before.
    window.MinX = ViewMinX;
    window.MinY = ViewMinY;
    window.ScaleX = ViewScaleX;
    window.ScaleY = ViewScaleY;
    // Keeps the divisions below finite when the tilt nears 90 degrees.
    const double cosT = std::max(1e-6, std::cos(static_cast<double>(tilt)));
    // The height range is extended to include zero.
    const double zl = std::min(h.MinRaw * static_cast<double>(h.ZStep), 0.0);
    const double span = std::max(h.MaxRaw * static_cast<double>(h.ZStep), 0.0) - zl;
    // Undoes the tilt to find the ground strip that can appear in the window. High cells are drawn
    // further up, so the lower edge is moved down by the height span: with heights 0 to 10, a tilt
    // of 30 degrees and ViewMinY 20 it is (20 - 5) / 0.866 = 17.3.
    const double yLow = (ViewMinY - zl - span * std::sin(static_cast<double>(tilt))) / cosT;
    const double yHigh = (ViewMaxY - zl) / cosT;
    const Projector p(h, rotation, tilt);
    double least = 1e30, greatest = -1e30;
    // Turns the four corners of that strip back by the rotation. Only y is kept, because the row
    // range depends on nothing else.
    for (int i = 0; i < 4; ++i) {
        double xt, yt;
        p.Turn((i & 1) ? ViewMaxX : ViewMinX, (i & 2) ? yHigh : yLow, std::cos(-rotation), std::sin(-rotation), xt, yt);
        least = std::min(least, yt);
        greatest = std::max(greatest, yt);
    }
    const int32_t rows = h.Rows;
    // Inverts y = (Rows - r) x CellSizeY, so the greatest y gives the smallest row. With 100 rows,
    // a cell of 0.5 and y from 10 to 40, FirstRow is 20 and LastRow 80, and drawing begins at row
    // 21.
    window.FirstRow = std::clamp<int32_t>(rows - static_cast<int32_t>(std::lround(greatest / h.CellSizeY)), 0, rows - 1);
    window.LastRow = std::clamp<int32_t>(rows - static_cast<int32_t>(std::lround(least / h.CellSizeY)), 0, rows - 1);
    return true;
}

// The canvas is made before the window is settled, because fitting needs its proportions. The
// result of the drawing is not examined, so after Escape the part finished so far is shown.
void DrawWorkingReliefView(int mode, bool fit, float rotation, float tilt) {
    TMemoryRelief relief;
    if (!LoadWorkingRelief(relief)) return;
    TReliefCanvas canvas;
    MakeViewCanvas(canvas);
    TReliefViewWindow window;
    if (!SettleWindow(relief.Header, canvas, fit, rotation, tilt, window)) return;
    DrawReliefProjectionInto(relief, mode, window, rotation, tilt, canvas);
    ShowCanvas(canvas);
}

}  // namespace

void DrawReliefProjection(int mode, bool fit, float rotation, float tilt) {
    if (mode < 1 || mode > 3) return;
    DrawWorkingReliefView(mode, fit, rotation, tilt);
}

void DrawReliefColourSurface(bool fit, float rotation, float tilt) { DrawWorkingReliefView(4, fit, rotation, tilt); }

// The stored kinds are numbered differently from the drawing modes: kind 1 is mode 3, kind 2 mode
// 1 and kind 3 mode 2. An unknown kind draws nothing.
void DrawReliefViewKind(bool fit, float rotation, float tilt) {
    TProjectionRecord p{};
    ReadParamSection(kProjectionSection, &p, sizeof p);
    switch (p.ViewKind3D) {
        case 1: DrawReliefProjection(3, fit, rotation, tilt); break;
        case 2: DrawReliefProjection(1, fit, rotation, tilt); break;
        case 3: DrawReliefProjection(2, fit, rotation, tilt); break;
        case 4: DrawReliefColourSurface(fit, rotation, tilt); break;
        default: break;
    }
}

void AdjustReliefViewAngles() {
    TProjectionRecord p{};
    ReadParamSection(kProjectionSection, &p, sizeof p);
    // Stored before the dialog opens; the flag is read back after it and decides below whether a
    // fitted view precedes the zoom.
    p.ViewDrawFirst = 1;
    int16_t kind = p.ViewKind3D;
    WriteParamSection(kProjectionSection, &p, sizeof p);
    WaitMouseButtonsUp();
    bool firstPass = true;
    for (;;) {
        float rotation = p.ViewRotation, tilt = p.ViewTilt;
        uint8_t option = p.ViewMode3D, exitCode = 0;
        Run3DViewDialog(rotation, tilt, kind, option, exitCode);
        if (exitCode != kView3DCancel) {
            // The section is read again after the dialog, so that only the four edited fields are
            // replaced and whatever else was stored meanwhile is kept.
            ReadParamSection(kProjectionSection, &p, sizeof p);
            p.ViewRotation = rotation;
            p.ViewTilt = tilt;
            p.ViewKind3D = kind;
            p.ViewMode3D = option;
            WriteParamSection(kProjectionSection, &p, sizeof p);
            const auto r = static_cast<float>(rotation * kDegree), t = static_cast<float>(tilt * kDegree);
            // For a zoom the whole relief is drawn first, giving the user a picture on which to
            // span the rectangle; the next call then asks for it.
            if (exitCode == kView3DExitZoom && (p.ViewDrawFirst == 1 || firstPass)) DrawReliefViewKind(true, r, t);
            DrawReliefViewKind(exitCode != kView3DExitZoom, r, t);
        }
        firstPass = false;
        // Other exit codes keep the loop running: the view has been redrawn, and the dialog opens
        // again with the values just stored.
        if (exitCode == kView3DOkLarge || exitCode == kView3DOkCompact || exitCode == kView3DExitZoom ||
            exitCode == kView3DCancel)
            break;
    }
}

}  // namespace zevo
