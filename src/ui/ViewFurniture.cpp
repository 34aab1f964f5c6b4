/*
 * Draws what surrounds and underlies the drawing: rulers, layer boxes, plate, frame file and snap
 * grid. World positions become pixels through the shared view cells (ViewMinX, ViewMinY and the
 * two scales), so these must be set before a call here. Rulers and plate grid take their step from
 * ChooseRulerStep and walk it with ForEachStep, which keeps the dotted lines under the ruler
 * ticks. ClearGraphicArea leads on to rulers and layer column, while DrawPlate and DrawGrid are
 * separate calls. Pen, fill and line style are shared drawing state, so several functions set them
 * back before they return.
 */
#include "core/LayerVisibility.h"
#include "core/WorkFiles.h"
#include "ui/ViewFurniture.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/GeneralSettings.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "ui/Markers.h"
#include "ui/Palettes.h"
#include "ui/VectorDrawing.h"

namespace zevo {

uint32_t ViewBackgroundRgb = 0xFFE1E1;
uint8_t PlateGridVisible = 1;
uint8_t GridVisible = 0;

void ResetViewFurniture() {
    ViewBackgroundRgb = 0xFFE1E1;
    PlateGridVisible = 1;
    GridVisible = 0;
}

namespace {

constexpr uint32_t kRulerRgb = 0xE6C8B4;        // red 180, green 200, blue 230
constexpr uint32_t kLayerColumnRgb = 0xFFDCDC;  // red 220, green 220, blue 255
constexpr uint32_t kLayerBoxEdgeRgb = 0x043D6B;
constexpr int kRulerWidth = 14;
constexpr int kLayerBoxSize = 20;
constexpr int kMaxGridColumns = 900;
// Rows are more than 4 pixels apart; no screen has this many.
constexpr double kMaxGridRows = 20000;
constexpr size_t kRulerLabelLength = 10;
// A ruler or plate grid has a tick every 40 pixels or more; this many steps cover any
// screen, and a loop whose float value has stopped growing (far from the origin at a high
// zoom) ends here too.
constexpr int kMaxRulerSteps = 4000;

// origin + Round(offset), within the 32-bit range (far-off values never reach the screen).
int ScreenValue(int origin, double offset) {
    const double v = static_cast<double>(origin) + std::nearbyint(offset);
    // NaN has to be caught before the clamp, which would let it through to a cast with no defined
    // result. The limit of 2.0e9 also leaves callers room to add label widths without overflowing
    // an int.
    if (std::isnan(v)) return -2000000000;
    return static_cast<int>(std::clamp(v, -2.0e9, 2.0e9));
}

// Works in double so that the difference of two large coordinates is scaled without further float
// rounding. With X1 = 14, ViewMinX = 10 and scale 3, x = 20 gives 14 + 30 = 44.
int ScreenX(float x) {
    return ScreenValue(GraphicArea.X1, (static_cast<double>(x) - ViewMinX) * static_cast<double>(ViewScaleX));
}

// World y grows upwards and screen y downwards, so the offset is subtracted from the lower border
// Y2.
int ScreenY(float y) {
    return ScreenValue(GraphicArea.Y2, -((static_cast<double>(y) - ViewMinY) * static_cast<double>(ViewScaleY)));
}

// Calls visit (v) for v = Trunc (from / step) x step, then v + step ..., while v <= to.
template <typename Visit>
void ForEachStep(float from, float to, float step, Visit visit) {
    // A step of 0, which ChooseRulerStep returns for an unusable scale, visits nothing; the ruler
    // then has no ticks.
    if (!(step > 0.0f) || !std::isfinite(from) || !std::isfinite(to)) return;
    // Truncation goes towards zero: with step 50, from = 130 starts at 100, before the view, and
    // from = -130 starts at -100, inside it. Callers therefore test each position against the
    // border themselves.
    float v = std::trunc(from / step) * step;
    for (int n = 0; n < kMaxRulerSteps && v <= to; ++n) {
        visit(v);
        const float next = v + step;
        if (!(next > v)) break;
        v = next;
    }
}

// The sign is dropped, so -50 is labelled 50. The cut to kRulerLabelLength bounds the width that
// the callers reserve at 8 pixels a character.
std::string RulerLabel(uint16_t decimals, float v) {
    std::string text = FormatRulerNumber(decimals, std::fabs(v));
    if (text.size() > kRulerLabelLength) text.resize(kRulerLabelLength);
    return text;
}


}  // namespace

// ---- Background, rulers and layer column --------------------------------------------------------

void ClearGraphicArea() {
    HideSoftwareCursor();
    FillRectangleRgb(GraphicArea.X1, GraphicArea.Y1, GraphicArea.X2, GraphicArea.Y2, ViewBackgroundRgb);
    SetDrawColour(8);
    DrawLine(GraphicArea.X2, GraphicArea.Y1, GraphicArea.X2, GraphicArea.Y2);
    DrawViewFrames();
}

void DrawViewFrames() {
    // The rulers lie outside GraphicArea, above and to its left; an area starting at the window
    // edge has no room for the left one.
    if (GraphicArea.Visible != 0 && GraphicArea.X1 > 0) {
        DrawTopRuler();
        DrawLeftRuler();
    }
    if (LayerColumnRect.Visible != 0) {
        FillRectangleRgb(LayerColumnRect.X1, LayerColumnRect.Y1, LayerColumnRect.X2, LayerColumnRect.Y2,
                         kLayerColumnRgb);
        DrawLayerColumn();
    }
}

// Finds the factor a that turns w, the length of about 96 pixels, into 1, 2 or 5 times a power of
// ten. At scale 1, w = 96 is reduced to 9.6, then by 5 to 1.92, and 96 / 1.92 = 50. At scale 3, w
// = 32 becomes 3.2, then 1.6, and the step is 20.
void ChooseRulerStep(float& step, uint16_t& decimals, float scale) {
    step = 0.0f;
    decimals = 0;
    float w = 96.0f / scale;  // the millimetres that 96 pixels show
    if (w > 10000.0f) w = 120.0f / scale;
    // Must stand before the loops below: an infinite w would never fall to 1, and a zero or
    // negative one would never reach it. A scale of 0 ends here too, as its quotient is not
    // finite.
    if (!(scale > 0.0f) || !std::isfinite(w) || !(w > 0.0f)) return;
    float a = w;
    if (a > 1.0f) {
        while (a / 10.0f > 1.0f) a /= 10.0f;
        if (a / 5.0f > 1.0f)
            a /= 5.0f;
        else if (a / 2.0f > 1.0f)
            a /= 2.0f;
    } else {
        // For w of 1 or less the factor is built up instead. Scale 200 gives w = 0.48, doubled to
        // 0.96, so the step is 0.5 with 1 decimal. Scale 1000 gives w = 0.096, so a = 0.96, the
        // step is 0.1 and decimals is 2; FormatRulerNumber strips the spare zero.
        decimals = 1;
        while (a * 10.0f < 1.0f) {
            a *= 10.0f;
            ++decimals;
        }
        if (a * 5.0f < 1.0f)
            a *= 5.0f;
        else if (a * 2.0f < 1.0f)
            a *= 2.0f;
    }
    step = w / a;
}

void ChoosePlateGridStep(float& step, float scale) {
    uint16_t decimals = 0;
    ChooseRulerStep(step, decimals, scale);
}

std::string FormatRulerNumber(uint16_t decimals, float value) {
    char buffer[400];
    // to_chars writes no terminating zero, so the text is built from the returned end pointer.
    // With at most 40 decimals the largest float still fits the buffer.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value), std::chars_format::fixed,
                                 std::min<int>(decimals, 40));
    std::string text = r.ec == std::errc() ? std::string(buffer, r.ptr) : std::string("0");
    // Only a text with decimals may lose zeros; otherwise 40 would turn into 4.
    if (decimals > 0) {
        while (text.size() > 1 && text.back() == '0') text.pop_back();
        if (!text.empty() && text.back() == '.') text.pop_back();
    }
    return text;
}

void DrawTopRuler() {
    const int x1 = GraphicArea.X1, y1 = GraphicArea.Y1, x2 = GraphicArea.X2;
    FillRectangleRgb(x1 - kRulerWidth, y1 - kRulerWidth, x2, y1, kRulerRgb);
    SetDrawColour(261);
    DrawLine(x1 - kRulerWidth, y1 - kRulerWidth, x2, y1 - kRulerWidth);
    SetDrawColour(274);
    DrawLine(x1 - kRulerWidth, y1, x2, y1);
    float step = 0.0f;
    uint16_t decimals = 0;
    ChooseRulerStep(step, decimals, ViewScaleX);
    ForEachStep(ViewMinX, ViewMaxX, step, [&](float v) {
        const int sx = ScreenX(v);
        // The first step may lie left of the view and would be drawn over the left ruler.
        if (sx > x1) {
            SetDrawColour(v == 0.0f ? 1 : 274);
            DrawLine(sx, y1, sx, y1 - 8);
            const std::string text = RulerLabel(decimals, v);
            // A label that would run past the right end is left out, though its tick stays. A text
            // of 4 characters needs 36 pixels from the tick.
            if (sx + 8 * static_cast<int>(text.size()) + 4 <= x2) DrawLabelTextSized(sx + 4, y1 - 10, text, 6, 12);
            SetDrawColour(274);
        }
        // Tested apart from the full tick, because the half tick can be visible when its full tick
        // is not: with ViewMinX = 110 and step 50, 100 is hidden but 125 is drawn.
        const float half = v + step / 2.0f;
        if (half <= ViewMaxX) {
            const int hx = ScreenX(half);
            if (hx > x1) DrawLine(hx, y1, hx, y1 - 4);
        }
    });
}

void DrawLeftRuler() {
    const int x1 = GraphicArea.X1, y1 = GraphicArea.Y1, y2 = GraphicArea.Y2;
    // DrawViewFrames draws this strip after the top one, so it covers the shared corner. Starting
    // at y1 - 13 leaves the top ruler's outer line at y1 - 14 intact.
    FillRectangleRgb(x1 - kRulerWidth, y1 - 13, x1, y2, kRulerRgb);
    SetDrawColour(261);
    DrawLine(x1 - kRulerWidth, y1 - 13, x1 - kRulerWidth, y2);
    SetDrawColour(274);
    DrawLine(x1, y1 - 13, x1, y2);
    float step = 0.0f;
    uint16_t decimals = 0;
    ChooseRulerStep(step, decimals, ViewScaleY);
    ForEachStep(ViewMinY, ViewMaxY, step, [&](float v) {
        const int sy = ScreenY(v);
        if (sy < y2) {
            SetDrawColour(v == 0.0f ? 1 : 274);
            DrawLine(x1, sy, x1 - 8, sy);
            const std::string text = RulerLabel(decimals, v);
            // The text stands above its tick, so it needs 8 pixels a character plus 2 below the
            // upper border.
            if (sy - 8 * static_cast<int>(text.size()) - 2 > y1) {
                // Written upwards: the last character lowest.
                int y = sy - 10;
                // For "12.5" the 5 goes to sy - 10, the point to sy - 19, the 2 to sy - 23 and the
                // 1 to sy - 32; the narrow point takes only 4 pixels.
                for (auto c = text.rbegin(); c != text.rend(); ++c) {
                    DrawLabelTextSized(x1 - 10, y, std::string(1, *c), 6, 12);
                    y -= *c == '.' ? 4 : 9;
                }
            }
            SetDrawColour(274);
        }
        const float half = v + step / 2.0f;
        if (half <= ViewMaxY) {
            const int hy = ScreenY(half);
            if (hy < y2) DrawLine(x1, hy, x1 - 4, hy);
        }
    });
}

void DrawLayerColumn() {
    // DrawLayerBox passes the middle of the box as the x of its number and relies on this
    // alignment, which is set back after the loop.
    SetTextAlignment(1, 2);
    int y = LayerColumnRect.Y1;
    // The comparison is strict: from Y1 = 0 with GraphicArea.Y2 = 100, four boxes are drawn, as a
    // fifth would end exactly at 100.
    for (int n = 0; n <= MaxLayer && y + kLayerBoxSize < GraphicArea.Y2; ++n, y += kLayerBoxSize) {
        const int16_t pen = static_cast<int16_t>(n);
        if (LayerShown(n))
            DrawLayerBox(n, y, GetPenColour(pen), GetTextColourForPen(pen));
        else
            DrawLayerBox(n, y, 15, 7);
    }
    SetTextAlignment(0, 2);
}

void DrawLayerBox(int layer, int y, uint16_t fillColour, uint16_t textColour) {
    SetFillStyle(1, fillColour);
    DrawRectangle(0, y, kLayerBoxSize, y + kLayerBoxSize);
    SetDrawColour(15);
    DrawFrameRect(0, y, kLayerBoxSize, y + kLayerBoxSize);
    DrawLayerBoxEdge(y);
    std::string number = std::to_string(layer);
    // Two characters are kept, so a layer number of three digits shows its first two.
    if (number.size() > 2) number.resize(2);
    SetDrawColour(textColour);
    DrawLabelText(kLayerBoxSize / 2, y + 6, number);
}

// The offsets 1 and 19 keep the edge one pixel inside the frame of the 20 pixel box, so it must be
// drawn after the fill.
void DrawLayerBoxEdge(int y) {
    SetPenRgb(kLayerBoxEdgeRgb);
    MoveToPoint(1, y + 19);
    LineToPoint(19, y + 19);
    LineToPoint(19, y + 1);
}

// ---- Snap grid --------------------------------------------------------------------------------

void DrawGrid() {
    const double stepX = GridStepX, stepY = GridStepY;
    // The tests are written as negations so that a NaN step or scale also counts as too fine and
    // switches the grid off.
    if (!(GridStepX > 0.00011f) || !(GridStepY > 0.00011f) || !(GridStepX * ViewScaleX > 4.0f) ||
        !(GridStepY * ViewScaleY > 4.0f)) {
        GridVisible = 0;
        return;
    }
    GridVisible = 1;
    const int x1 = GraphicArea.X1, y1 = GraphicArea.Y1, x2 = GraphicArea.X2, y2 = GraphicArea.Y2;
    // The grid lines are the multiples k x step, so that rounding never accumulates; each
    // step moves more than 4 pixels, so both loops end at the far border.
    int columns[kMaxGridColumns];
    int count = 0;
    // Starts at the multiple nearest to the left edge: with step 5, ViewMinX = 13 starts at 15,
    // and 12 starts at 10, which the px > x1 test drops. The columns are worked out once and
    // reused for each row.
    for (double k = std::nearbyint(ViewMinX / stepX); count < kMaxGridColumns; k += 1.0) {
        const int px = ScreenValue(x1, (k * stepX - ViewMinX) * static_cast<double>(ViewScaleX));
        if (px >= x2) break;
        if (px > x1) columns[count++] = px;
    }
    for (double k = std::nearbyint(ViewMinY / stepY), n = 0; n < kMaxGridRows; k += 1.0, n += 1.0) {
        const int py = ScreenValue(y2, -((k * stepY - ViewMinY) * static_cast<double>(ViewScaleY)));
        // Rows climb the screen as k grows, so the loop ends at the top border, while rows still
        // below the area are passed over.
        if (py <= y1) break;
        if (py > y2) continue;
        for (int i = 0; i < count; ++i) DrawPixelPalette(columns[i], py, 8);
    }
}

// ---- Plate --------------------------------------------------------------------------------------

void DrawPlate(bool fill) {
    // The fill comes first so that the outline and margin lines lie on top of it.
    if (fill) FillPlateRect();
    DrawPlateFrame(fill);
}

void FillPlateRect() {
    int16_t left = 0, top = 0, right = 0, bottom = 0;
    // The upper left corner on the screen belongs to X1 and Y2, since world y points upwards.
    WorldToScreen(PlateRect.X1, PlateRect.Y2, left, top);
    WorldToScreen(PlateRect.X2, PlateRect.Y1, right, bottom);
    const TScreenRect& a = GraphicArea;
    if (a.X2 <= left || a.X1 >= right || a.Y1 >= bottom || a.Y2 <= top) return;
    // A side beyond the area is pulled one pixel inside it, which leaves the area's border line
    // alone: with GraphicArea.X1 = 14 and a plate starting further left, the fill starts at 15.
    // The clipped rectangle then bounds the dotted grid as well.
    if (a.X1 >= left) left = static_cast<int16_t>(a.X1 + 1);
    if (a.Y1 >= top) top = static_cast<int16_t>(a.Y1 + 1);
    if (a.X2 <= right) right = static_cast<int16_t>(a.X2 - 1);
    if (a.Y2 <= bottom) bottom = static_cast<int16_t>(a.Y2 - 1);
    SetFillStyle(1, PlateColour == 257 ? 261 : PlateColour);
    DrawRectangle(left, top, right, bottom);
    DrawPlateGrid(left, top, right, bottom);
}

void DrawPlateGrid(int left, int top, int right, int bottom) {
    if (PlateGridVisible == 0) return;
    SetDrawMode(13, 7);
    SetLineStyle(4, 0x3333, 1);
    float step = 0.0f;
    ChoosePlateGridStep(step, ViewScaleX);
    // Lines right of the view would fall outside the rectangle; the loop stops there.
    const float plateRight = PlateRect.X2, plateTop = PlateRect.Y2;  // copied out of the packed record
    ForEachStep(ViewMinX, std::min(plateRight, ViewMaxX + step), step, [&](float v) {
        const int sx = ScreenX(v);
        if (left < sx && sx < right) DrawLine(sx, top, sx, bottom);
    });
    // The step is chosen anew because the two view scales are separate values.
    ChoosePlateGridStep(step, ViewScaleY);
    ForEachStep(ViewMinY, std::min(plateTop, ViewMaxY + step), step, [&](float v) {
        const int sy = ScreenY(v);
        if (top < sy && sy < bottom) DrawLine(left, sy, right, sy);
    });
    // The line style stays in force for later drawing, so it goes back to solid.
    SetLineStyle(0, 0xFFFF, 1);
}

void ComputePlateMargins(TWorldRect& margins) {
    // Cleared first, so the early return below leaves all margins at 0.
    margins = TWorldRect{};
    const TWorldRect& m = PlateMargins;
    if (m.X1 == 0.0f && m.Y1 == 0.0f && m.X2 == 0.0f && m.Y2 == 0.0f) return;
    const float w = PlateRect.X2 - PlateRect.X1;
    const float h = PlateRect.Y2 - PlateRect.Y1;
    // On a plate 500 mm wide, 10 means 10 percent, or 50 mm, and -10 means 10 mm.
    auto margin = [](float v, float size) { return v > 0.0f ? size * v / 100.0f : -v; };
    float left = margin(m.X1, w), right = margin(m.X2, w);
    float bottom = margin(m.Y1, h), top = margin(m.Y2, h);
    // Both sides shrink by the same factor, which keeps their ratio. On a width of 100, margins of
    // 80 and 40 get the factor 99 / 120 and become 66 and 33, leaving 1 mm.
    if (left + right > w) {
        const float f = (w - 1.0f) / (left + right);
        left *= f;
        right *= f;
    }
    if (bottom + top > h) {
        const float f = (h - 1.0f) / (bottom + top);
        bottom *= f;
        top *= f;
    }
    margins.X1 = left;
    margins.Y1 = bottom;
    margins.X2 = right;
    margins.Y2 = top;
}

void DrawPlateFrame(bool extras) {
    SetDrawMode(13, 4);
    DrawWorldRect(PlateRect);
    if (extras) {
        TWorldRect m;
        ComputePlateMargins(m);
        // The limit is written back to the shared PlateMargins. A value such as 8 thereby switches
        // on all three marks.
        if (PlateMargins.Op1 > 7) PlateMargins.Op1 = 7;
        const uint8_t flags = PlateMargins.Op1;
        const TWorldRect& p = PlateRect;
        if ((flags & kMarginRectangle) != 0) {
            SetLineStyle(4, 0x7070, 1);
            // The margins are distances from the sides, not coordinates, so right and top are
            // subtracted.
            DrawWorldRect(TWorldRect{0, p.X1 + m.X1, p.Y1 + m.Y1, 0, p.X2 - m.X2, p.Y2 - m.Y2});
        }
        if ((flags & kMarginCentreLines) != 0) {
            SetLineStyle(4, 0xF18F, 1);
            const float w = p.X2 - p.X1, h = p.Y2 - p.Y1;
            MoveToWorld(p.X1, p.Y1 + h / 2.0f);
            LineToWorld(p.X2, p.Y1 + h / 2.0f);
            MoveToWorld(p.X1 + w / 2.0f, p.Y1);
            LineToWorld(p.X1 + w / 2.0f, p.Y2);
        }
        SetLineStyle(0, 0xFFFF, 1);
        if ((flags & kMarginOriginMark) != 0) {
            SetDrawMode(13, 14);
            DrawMarker(3, 0.0f, 0.0f);
        }
    }
    if ((DisplayFlags & kDisplayFrameFile) != 0 && (WorkspaceMode == 0 || WorkspaceMode == 3)) DrawFrameFile();
}

void DrawFrameFile() {
    const std::string name = WorkFilePath(kFrameFile);
    TSearchRec rec;
    const bool found = FindFirstEntry(name, platform::kAttrAnyFile, rec) == 0;
    FindCloseEntry(rec);
    // A file that is not there ends the call before the shared polygon cells are touched; the
    // search is closed in either case.
    if (!found) return;

    // The collection of one contour: the view's collection cells point here while a
    // contour is collected (room for as many records as the view's own collection).
    static TVectorRecord collection[kPolygonRoom];
    constexpr int16_t kMaxCollected = 5000;
    FreePolygonBuffer();
    PolygonFilling = 1;
    MoveToWorld(0.0f, 0.0f);

    TFileVar file;
    AssignFileChecked(file, name);
    ResetFileChecked(file, sizeof(TVectorRecord), 0);
    if (!file.IsOpen()) return;
    std::vector<TVectorRecord> block(kBlockRecords);
    uint16_t got = 0;
    do {
        BlockReadChecked(file, block.data(), kBlockRecords, got);
        for (uint16_t i = 0; i < got; ++i) {
            const TVectorRecord& r = block[i];
            switch (r.Op) {
                case op::Point:
                case op::Point3D:
                    LineToWorldMarked(r.X, r.Y);
                    // Points beyond kMaxCollected are still drawn as lines but no longer
                    // collected.
                    if (PolygonBuffer && PolygonCount < kMaxCollected) PolygonBuffer[PolygonCount++] = r;
                    break;
                case op::ContourStart:
                case op::RapidMove:
                    // The start of a contour is also the end of the one before, which must be
                    // flushed before the count returns to 0.
                    FlushPolygon();
                    MoveToWorld(r.X, r.Y);
                    PolygonBuffer = collection;
                    PolygonCount = 0;
                    PolygonBuffer[PolygonCount++] = r;
                    break;
                default: break;
            }
        }
    } while (got == kBlockRecords);
    // A block that was not full ended the loop. For a file of an exact multiple of kBlockRecords
    // the last read brings 0 records, and the inner loop does nothing.
    CloseFileChecked(file);
    // No further start record follows the last contour, so it is flushed here.
    FlushPolygon();
}

}  // namespace zevo
