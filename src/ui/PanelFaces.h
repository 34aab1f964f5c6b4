// The look shared by every code-drawn dialog: panel faces (a plain colour or a colour
// ramp), raised and sunken 3D edges, the etched double edge of boxes, caption bars,
// separator lines and white entry fields.
//
// All coordinates are client pixels; a rectangle is x1, y1, x2, y2 with x2 and y2
// included. Lines are polylines drawn point to point with a solid pen of width 1 in
// copy mode, each segment leaving out its end point as the platform draws lines, so
// the last point of a polyline stays unpainted. Colour values have red in the low
// byte; colour numbers are those of core/ScreenPixels.h. The routines keep no state; they
// leave the pen solid and the raster operation on copy.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Dc.h"

namespace zevo {

// ---- Fixed colours ----------------------------------------------------------------

inline constexpr uint32_t kDarkEdgeColour = platform::MakeColour(107, 61, 4);
inline constexpr uint32_t kLightEdgeColour = platform::MakeColour(230, 230, 210);
inline constexpr uint32_t kInsetBoxColour = platform::MakeColour(255, 255, 180);
inline constexpr uint32_t kGreyFaceColour = platform::MakeColour(192, 192, 200);
inline constexpr uint32_t kStyle0FaceColour = platform::MakeColour(210, 210, 255);
inline constexpr uint32_t kStyle4FaceColour = platform::MakeColour(220, 220, 220);

// Caption bar kinds of DrawCaptionBar.
inline constexpr int kCaptionBlueBand = 1;  // blue band, white caption
inline constexpr int kCaptionGrey = 2;      // grey bar, caption in colour 1
inline constexpr int kCaptionRedBand = 3;   // red band, white caption
inline constexpr int kCaptionGreyDim = 4;   // grey bar, caption in colour 7

// ---- Edges ------------------------------------------------------------------------

// The edge of a pressed button or an entry field.
void DrawSunkenEdge(int x1, int y1, int x2, int y2);
// The edge of a raised button or panel.
void DrawRaisedEdge(int x1, int y1, int x2, int y2);
// The double (etched) edge of boxes.
void DrawPanelEdge(int x1, int y1, int x2, int y2);
// A light yellow box with a sunken edge (tool tips, help boxes).
void DrawInsetBox(int x1, int y1, int x2, int y2);

// ---- Ramps: one vertical line per column from y1 to y2, both included ---------------

// Dark blue at x1 towards light blue at x2; nothing when x2 < x1.
void DrawShadedBand(int x1, int y1, int x2, int y2);
// Red towards light at x2; nothing when x2 < x1.
void DrawRedBand(int x1, int y1, int x2, int y2);
// Blue RGB (60, 110, 255) at xa to white at xb (xa may lie right of xb).
void DrawColourRamp(int xa, int y1, int xb, int y2);
// The shaded faces: darkest at xa, fading towards xb by the fade factor.
void DrawShadedFace(int xa, int y1, int xb, int y2, float brightness, float fade);

// ---- Caption bars and faces ----------------------------------------------------------

// The bar over (x1 + 4, y1 + 4)-(x2 - 4, y2) in the kind's fill and the caption in the
// small bold font at (x1 + 8, (y1 + y2) div 2 - 2). An unknown kind draws nothing.
// A drawn caption is told to the dialog-layout seam (ReportDialogCaption) with the room the
// bar gives it: up to captionEnd, the left edge of the first button the caller puts into the
// bar, or with captionEnd 0 up to the bar's right end (x2 - 4).
void DrawCaptionBar(int x1, int y1, int x2, int y2, int kind, const std::string& caption, int captionEnd = 0);
void DrawCaptionBarShaded(int x1, int y1, int x2, int y2, const std::string& caption, int captionEnd = 0);
void DrawCaptionBarFlat(int x1, int y1, int x2, int y2, const std::string& caption, int captionEnd = 0);

// Face of the style (0 pale blue, 1 grey, 2 and 3 blue-white ramps, 4 and 5 light grey,
// 6 white, 7 to 12 shaded ramps, any other value no fill), the raised edge, and for a
// non-empty caption a caption bar from y1 to y1 + 25: the blue band with a white
// caption, or for a caption starting with "|" the grey bar with the rest of the caption.
// The caption is told to the dialog-layout seam on the panel, its room as DrawCaptionBar's.
void DrawPanelFace(int x1, int y1, int x2, int y2, const std::string& caption, int style, int captionEnd = 0);
void DrawPanelBox(int x1, int y1, int x2, int y2, const std::string& caption, int captionEnd = 0);
void DrawPanelBoxShaded(int x1, int y1, int x2, int y2, const std::string& caption, int captionEnd = 0);
void DrawGreyBox(int x1, int y1, int x2, int y2);
// value: a colour value (red in the low byte).
void DrawColouredBox(int x1, int y1, int x2, int y2, uint32_t value);

// ---- Separators and fields -------------------------------------------------------------

// Black from (x1, y) to (x2, y), white one pixel lower and to the right.
void DrawSeparatorLine(int x1, int y, int x2);
// Black from (x, y1) to (x, y2), white one pixel to the left and lower.
void DrawVerticalSeparator(int x, int y1, int y2);
// A white field with a sunken edge; border > 0 adds the etched edge that many pixels
// outside it.
void DrawFieldFrame(int x1, int y1, int x2, int y2, int border);
// The frame round a row of character cells: DrawFieldFrame (8 column - 2, 16 row + 2,
// 8 (column + length) + 2, 16 row + 17, 0).
void DrawTextFieldFrame(int column, int row, int length);

}  // namespace zevo
