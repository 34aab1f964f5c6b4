/*
 * Builds dialog faces in layers: a fill or a column-by-column ramp goes down first, then the edge
 * polylines over its border, then any caption bar over the top. The order matters because fills
 * reach the outer pixels that the edges repaint. Lines go through Polyline and ramps through
 * DrawRamp, and both set line style, colour and copy mode themselves, so callers need not prepare
 * the pen. Bars and panels share DrawBar for painting but report their captions separately, since
 * each passes its own enclosing rectangle to the layout seam.
 */
#include "ui/PanelFaces.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "core/Colours.h"
#include "core/ScreenPixels.h"
#include "ui/DialogLayout.h"

namespace zevo {

namespace {

constexpr uint32_t kWhiteValue = platform::MakeColour(255, 255, 255);

struct TPoint {
    int x, y;
};

// A solid polyline of width 1 in copy mode through the points, in the colour value.
void Polyline(uint32_t value, std::initializer_list<TPoint> points) {
    SetLineStyle(0, 0xFFFF, 1);
    SetPenRgb(value);
    SetCopyMode();
    const TPoint* p = points.begin();
    MoveToPoint(p->x, p->y);
    // The first point only positions the pen, so the list must hold at least one point; a single
    // point paints nothing.
    for (++p; p != points.end(); ++p) LineToPoint(p->x, p->y);
}

void PolylineNumber(uint16_t colour, std::initializer_list<TPoint> points) {
    Polyline(ColourNumberToColorRef(colour), points);
}

// A colour component rounded to a whole number, halves to even, kept within 0 ... 255.
int Component(double value) { return std::clamp(static_cast<int>(std::nearbyint(value)), 0, 255); }

uint32_t Rgb(double red, double green, double blue) {
    return platform::MakeColour(static_cast<uint8_t>(Component(red)), static_cast<uint8_t>(Component(green)),
                                static_cast<uint8_t>(Component(blue)));
}

// One vertical line per column from start to end (either way round), y1 to y2 both
// included; colourAt gets t = |x - start| / |end - start| (0 when the ramp has no width).
template <typename ColourAt>
void DrawRamp(int start, int y1, int end, int y2, ColourAt colourAt) {
    SetLineStyle(0, 0xFFFF, 1);
    SetCopyMode();
    const int span = std::abs(end - start);
    for (int x = std::min(start, end); x <= std::max(start, end); ++x) {
        // Distance is measured from start, not from the left: with start 100 and end 50, column 50
        // gets t = 1 and column 100 gets t = 0. This lets callers mirror a ramp by swapping its
        // ends.
        const double t = span == 0 ? 0.0 : static_cast<double>(std::abs(x - start)) / span;
        SetPenRgb(colourAt(t));
        // The platform leaves out a line's end point, so the line runs to y2 + 1 to paint row y2.
        DrawLine(x, y1, x, y2 + 1);
    }
}

int16_t Short(int v) { return static_cast<int16_t>(v); }

// The caption of a bar over x1 ... x2, drawn from x1 + 8, for the dialog's layout: it must end
// by captionEnd, or by the bar's right end (x2 - 4) for 0.
void ReportBarCaption(const std::string& caption, int x1, int x2, int captionEnd, const TScreenRect& panel) {
    ReportDialogCaption(caption, x1 + 8, captionEnd != 0 ? captionEnd : x2 - 4, TDialogFont::SmallBold, panel);
}

// The bar and its caption; false for an unknown kind, which draws nothing.
bool DrawBar(int x1, int y1, int x2, int y2, int kind, const std::string& caption) {
    // Set in each known case; the default returns before it could be read.
    uint16_t captionColour;
    switch (kind) {
        case kCaptionBlueBand:
            DrawShadedBand(x1 + 4, y1 + 4, x2 - 4, y2);
            captionColour = kColourWhite;
            break;
        case kCaptionGrey:
        case kCaptionGreyDim:
            FillRectangleRgb(x1 + 4, y1 + 4, x2 - 4, y2, kGreyFaceColour);
            captionColour = kind == kCaptionGrey ? 1 : 7;
            break;
        case kCaptionRedBand:
            DrawRedBand(x1 + 4, y1 + 4, x2 - 4, y2);
            captionColour = kColourWhite;
            break;
        default: return false;
    }
    SetDrawColour(captionColour);
    // With y1 = 100 and y2 = 125 the integer division gives 112, so the text is placed at y = 110.
    DrawSmallBoldText(x1 + 8, (y1 + y2) / 2 - 2, caption);
    return true;
}

}  // namespace

// ---- Edges ------------------------------------------------------------------------

void DrawSunkenEdge(int x1, int y1, int x2, int y2) {
    // The closed dark outline comes first. The black line then starts inside it and stops short of
    // (x2 - 1, y1 + 1), so the dark right side stays whole. The light line lies outside on row y2
    // and column x2, leaving (x2, y1) as it was.
    Polyline(kDarkEdgeColour, {{x1, y1}, {x2 - 1, y1}, {x2 - 1, y2 - 1}, {x1, y2 - 1}, {x1, y1}});
    PolylineNumber(kColourBlack, {{x1 + 1, y2 - 2}, {x1 + 1, y1 + 1}, {x2 - 1, y1 + 1}});
    Polyline(kLightEdgeColour, {{x1, y2}, {x2, y2}, {x2, y1}});
}

// Row y1 and column x1 are not repainted, apart from the corner (x1, y2), so the face shows as a
// thin rim outside the white line.
void DrawRaisedEdge(int x1, int y1, int x2, int y2) {
    PolylineNumber(kColourBlack, {{x1, y2}, {x2, y2}, {x2, y1}});
    Polyline(kDarkEdgeColour, {{x1 + 1, y2 - 1}, {x2 - 1, y2 - 1}, {x2 - 1, y1 + 1}});
    PolylineNumber(kColourWhite, {{x2 - 2, y1 + 1}, {x1 + 1, y1 + 1}, {x1 + 1, y2 - 2}});
}

// The two lines run side by side one pixel apart without sharing a pixel, so the edge takes up two
// pixels on each side.
void DrawPanelEdge(int x1, int y1, int x2, int y2) {
    Polyline(kDarkEdgeColour, {{x2, y1}, {x1, y1}, {x1, y2 - 1}, {x2 - 1, y2 - 1}, {x2 - 1, y1 + 2}});
    Polyline(kLightEdgeColour, {{x1, y2}, {x2, y2}, {x2, y1 + 1}, {x1 + 1, y1 + 1}, {x1 + 1, y2 - 2}});
}

void DrawInsetBox(int x1, int y1, int x2, int y2) {
    FillRectangleRgb(x1 + 2, y1 + 2, x2 - 2, y2 - 2, kInsetBoxColour);
    PolylineNumber(7, {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}});
    // Its inner lines fall on the border of the yellow fill, so it has to follow the fill.
    DrawSunkenEdge(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
}

// ---- Ramps ----------------------------------------------------------------------------

void DrawShadedBand(int x1, int y1, int x2, int y2) {
    // DrawRamp would accept swapped ends and paint a mirrored band. DrawBar insets both sides by
    // 4, so a bar with x2 - x1 below 8 arrives here reversed and gets no band.
    if (x2 < x1) return;
    DrawRamp(x1, y1, x2, y2, [](double t) {
        // The factor 0.65 stops the band short of white: at t = 1 the colour is (169, 178, 203).
        const double s = 0.65 * t;
        return Rgb(10 + 245 * s, 36 + 219 * s, 106 + 149 * s);
    });
}

void DrawRedBand(int x1, int y1, int x2, int y2) {
    if (x2 < x1) return;
    DrawRamp(x1, y1, x2, y2, [](double t) {
        const double s = 0.65 * t;
        return Rgb(255, 36 + 219 * s, 10 + 245 * s);
    });
}

void DrawColourRamp(int xa, int y1, int xb, int y2) {
    // Halfway, red 157.5 becomes 158 and green 182.5 becomes 182, because halves round to the even
    // neighbour.
    DrawRamp(xa, y1, xb, y2, [](double t) { return Rgb(60 + 195 * t, 110 + 145 * t, 255); });
}

void DrawShadedFace(int xa, int y1, int xb, int y2, float brightness, float fade) {
    const double b = brightness, f = fade;
    // Capping at 255 keeps the remaining distance to white from turning negative. Brightness 1.2
    // gives (84, 156, 255), blue being cut from 306; with fade 0.3 the far end is then (135, 186,
    // 255).
    const double base[3] = {std::min(70 * b, 255.0), std::min(130 * b, 255.0), std::min(255 * b, 255.0)};
    DrawRamp(xa, y1, xb, y2, [&](double t) {
        return Rgb(base[0] + f * t * (255 - base[0]), base[1] + f * t * (255 - base[1]),
                   base[2] + f * t * (255 - base[2]));
    });
}

// ---- Caption bars and faces ----------------------------------------------------------

void DrawCaptionBar(int x1, int y1, int x2, int y2, int kind, const std::string& caption, int captionEnd) {
    // An unknown kind leaves before the report, so the layout seam hears only of captions that
    // were drawn.
    if (!DrawBar(x1, y1, x2, y2, kind, caption)) return;
    ReportBarCaption(caption, x1, x2, captionEnd, TScreenRect{1, Short(x1), Short(y1), Short(x2), Short(y2)});
}

void DrawCaptionBarShaded(int x1, int y1, int x2, int y2, const std::string& caption, int captionEnd) {
    DrawCaptionBar(x1, y1, x2, y2, kCaptionBlueBand, caption, captionEnd);
}

void DrawCaptionBarFlat(int x1, int y1, int x2, int y2, const std::string& caption, int captionEnd) {
    DrawCaptionBar(x1, y1, x2, y2, kCaptionRedBand, caption, captionEnd);
}

void DrawPanelFace(int x1, int y1, int x2, int y2, const std::string& caption, int style, int captionEnd) {
    switch (style) {
        case 0: FillRectangleRgb(x1, y1, x2, y2, kStyle0FaceColour); break;
        case 1: FillRectangleRgb(x1, y1, x2, y2, kGreyFaceColour); break;
        case 2: DrawColourRamp(x1, y1, x2, y2); break;
        // Swapped ends put the blue on the right; styles 8, 10 and 12 mirror their shaded ramps in
        // the same way.
        case 3: DrawColourRamp(x2, y1, x1, y2); break;
        case 4:
        case 5: FillRectangleRgb(x1, y1, x2, y2, kStyle4FaceColour); break;
        case 6: FillRectangleRgb(x1, y1, x2, y2, kWhiteValue); break;
        case 7: DrawShadedFace(x1, y1, x2, y2, 1.0f, 0.85f); break;
        case 8: DrawShadedFace(x2, y1, x1, y2, 1.0f, 0.85f); break;
        case 9: DrawShadedFace(x1, y1, x2, y2, 1.2f, 0.3f); break;
        case 10: DrawShadedFace(x2, y1, x1, y2, 1.2f, 0.3f); break;
        case 11: DrawShadedFace(x1, y1, x2, y2, 0.8f, 0.8f); break;
        case 12: DrawShadedFace(x2, y1, x1, y2, 0.8f, 0.8f); break;
        default: break;
    }
    DrawRaisedEdge(x1, y1, x2, y2);
    // This test also guards the read of caption[0] below.
    if (caption.empty()) return;
    const bool grey = caption[0] == '|';
    const std::string shown = grey ? caption.substr(1) : caption;
    // DrawBar is called directly because DrawCaptionBar would report the bar as the enclosing
    // rectangle, while here it must be the whole panel. Both kinds passed are known, so the result
    // needs no check.
    DrawBar(x1, y1, x2, y1 + 25, grey ? kCaptionGrey : kCaptionBlueBand, shown);
    ReportBarCaption(shown, x1, x2, captionEnd, TScreenRect{1, Short(x1), Short(y1), Short(x2), Short(y2)});
}

void DrawPanelBox(int x1, int y1, int x2, int y2, const std::string& caption, int captionEnd) {
    DrawPanelFace(x1, y1, x2, y2, caption, 1, captionEnd);
}

void DrawPanelBoxShaded(int x1, int y1, int x2, int y2, const std::string& caption, int captionEnd) {
    DrawPanelFace(x1, y1, x2, y2, caption, 2, captionEnd);
}

void DrawGreyBox(int x1, int y1, int x2, int y2) { DrawColouredBox(x1, y1, x2, y2, kGreyFaceColour); }

void DrawColouredBox(int x1, int y1, int x2, int y2, uint32_t value) {
    FillRectangleRgb(x1, y1, x2, y2, value);
    DrawPanelEdge(x1, y1, x2, y2);
}

// ---- Separators and fields -------------------------------------------------------------

void DrawSeparatorLine(int x1, int y, int x2) {
    // Because end points stay unpainted, black covers x1 ... x2 - 1 and white x1 + 1 ... x2.
    PolylineNumber(kColourBlack, {{x1, y}, {x2, y}});
    PolylineNumber(kColourWhite, {{x1 + 1, y + 1}, {x2 + 1, y + 1}});
}

void DrawVerticalSeparator(int x, int y1, int y2) {
    PolylineNumber(kColourBlack, {{x, y1}, {x, y2}});
    PolylineNumber(kColourWhite, {{x - 1, y1 + 1}, {x - 1, y2 + 1}});
}

void DrawFieldFrame(int x1, int y1, int x2, int y2, int border) {
    FillRectangleRgb(x1, y1, x2, y2, kWhiteValue);
    DrawSunkenEdge(x1, y1, x2, y2);
    // The etched edge is two pixels wide, so a border of 1 overlaps the outermost line of the
    // sunken edge; from 2 on they stay apart.
    if (border > 0) DrawPanelEdge(x1 - border, y1 - border, x2 + border, y2 + border);
}

void DrawTextFieldFrame(int column, int row, int length) {
    // Column 10, row 3, length 5 gives (78, 50)-(122, 65), around cells that span x 80 ... 119.
    DrawFieldFrame(8 * column - 2, 16 * row + 2, 8 * (column + length) + 2, 16 * row + 17, 0);
}

}  // namespace zevo
