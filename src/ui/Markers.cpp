/*
 * Draws small figures at world positions. Symbols and labels go through WorldToScreen first and
 * are then built from fixed pixel offsets, while arrow heads are computed in world units from the
 * view height. The pen position, colour and raster operation are shared drawing state: the helpers
 * draw with whatever is selected, and a routine that selects a colour leaves it selected for its
 * caller. DrawFileDirections combines the pieces, reading a vector file block by block and placing
 * arrows, box markers and contour markers as the records arrive.
 */
#include "ui/Markers.h"

#include <cmath>

#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

void Square(int sx, int sy, int half) { DrawFrameRect(sx - half, sy - half, sx + half, sy + half); }

// A closed or open outline through the points, each point's offset from (sx, sy).
template <int N>
void Outline(int sx, int sy, const int (&offsets)[N][2]) {
    // A line leaves out its end pixel, so a closed figure repeats its first point as the last
    // entry of the table.
    MoveToPoint(sx + offsets[0][0], sy + offsets[0][1]);
    for (int i = 1; i < N; ++i) LineToPoint(sx + offsets[i][0], sy + offsets[i][1]);
}

void SmallCircleWithCross(int sx, int sy) {
    static constexpr int kOctagon[9][2] = {{3, -1}, {1, -3}, {-1, -3}, {-3, -1}, {-3, 1},
                                           {-1, 3}, {1, 3},   {3, 1},   {3, 0}};
    DrawLine(sx - 3, sy, sx + 3, sy);
    Outline(sx, sy, kOctagon);
    DrawLine(sx, sy - 3, sx, sy + 3);
}

void Cross6(int sx, int sy) {
    // The ends at + 4 are not drawn, so both diagonals cover the offsets -3 ... 3 and the X stays
    // centred on (sx, sy).
    DrawLine(sx - 3, sy - 3, sx + 4, sy + 4);
    DrawLine(sx - 3, sy + 3, sx + 4, sy - 4);
}

void FilledSquare(int sx, int sy, int half) {
    for (int y = sy - half; y <= sy + half; ++y) DrawLine(sx - half, y, sx + half, y);
}

// A cross 10 pixels each way with a small flag below its right arm (the plate origin).
void CrossWithFlag(int sx, int sy) {
    DrawLine(sx - 10, sy, sx + 10, sy);
    DrawLine(sx, sy - 10, sx, sy + 10);
    // The flag narrows downwards: row 1 covers sx + 1 ... sx + 5, row 5 only sx + 1, and row 6
    // starts and ends at the same point.
    for (int row = 1; row <= 6; ++row) DrawLine(sx + 1, sy + row, sx + 1 + (6 - row), sy + row);
}

void Triangle(int sx, int sy) {
    static constexpr int kTriangle[4][2] = {{0, -3}, {3, 2}, {-3, 2}, {0, -3}};
    Outline(sx, sy, kTriangle);
}

// Points on the border of the view count as outside, unlike in DrawMarker, whose screen test
// includes the borders.
bool StrictlyInView(float x, float y) { return ViewMinX < x && x < ViewMaxX && ViewMinY < y && y < ViewMaxY; }

// The world points of an arrow head at b pointing along a -> b, 2s long and 2s wide: the
// two ends of its back (tail - n and tail + n). False when a and b are the same point.
bool ArrowHeadCorners(float ax, float ay, float bx, float by, float s, float& x1, float& y1, float& x2, float& y2) {
    const float dx = bx - ax, dy = by - ay;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Guards the divisions below; the four results stay as the caller set them.
    if (length == 0.0f) return false;
    // Example: a (0, 0), b (10, 0) and s 1 give the tail (8, 0) and n (0, -1), so the corners are
    // (8, 1) and (8, -1).
    const float tailX = bx - dx * 2.0f * s / length, tailY = by - dy * 2.0f * s / length;
    const float nx = s * dy / length, ny = s * -dx / length;
    x1 = tailX - nx;
    y1 = tailY - ny;
    x2 = tailX + nx;
    y2 = tailY + ny;
    return true;
}

}  // namespace

void DrawMarker(int16_t kind, float x, float y) {
    int16_t sx = 0, sy = 0;
    WorldToScreen(x, y, sx, sy);
    // Only the centre is tested, so a symbol near the border can reach past it by its own half
    // size.
    if (sx < GraphicArea.X1 || sx > GraphicArea.X2 || sy < GraphicArea.Y1 || sy > GraphicArea.Y2) return;
    switch (kind) {
        case 0: Square(sx, sy, 2); break;
        case 1:
            Square(sx, sy, 2);
            Square(sx, sy, 3);
            break;
        case 2:
            DrawLine(sx - 2, sy, sx + 3, sy);
            DrawLine(sx, sy - 2, sx, sy + 3);
            break;
        case 3: CrossWithFlag(sx, sy); break;
        case 4: Triangle(sx, sy); break;
        case 5: DrawPixelPalette(sx, sy, 9); break;
        case 6: Cross6(sx, sy); break;
        case 7: SmallCircleWithCross(sx, sy); break;
        case 8:
            DrawLine(sx - 3, sy, sx + 4, sy);
            DrawLine(sx, sy - 3, sx, sy + 4);
            Cross6(sx, sy);
            break;
        case 9: FilledSquare(sx, sy, 3); break;
        case 10: {
            static constexpr int kOuter[10][2] = {{5, 0},  {5, -2}, {2, -5}, {-2, -5}, {-5, -2},
                                                  {-5, 2}, {-2, 5}, {2, 5},  {5, 2},   {5, 0}};
            SmallCircleWithCross(sx, sy);
            Outline(sx, sy, kOuter);
            break;
        }
        case 11: DrawPixelPalette(sx, sy, CurrentColour); break;
        case 12: FilledSquare(sx, sy, 4); break;
        case 13: Square(sx, sy, 3); break;
        case 14: Square(sx, sy, 1); break;
        case 15: {
            static constexpr int kHalfWidths[7] = {1, 2, 3, 3, 3, 2, 1};
            for (int i = 0; i < 7; ++i) DrawLine(sx - kHalfWidths[i], sy - 3 + i, sx + kHalfWidths[i], sy - 3 + i);
            break;
        }
        default: break;
    }
}

void DrawRecordPointMarker(const TVectorRecord& record) {
    if (!StrictlyInView(record.X, record.Y)) return;
    int16_t sx = 0, sy = 0;
    WorldToScreen(record.X, record.Y, sx, sy);
    if (record.Op == op::ContourStart || record.Op == op::RapidMove) {
        SetDrawColour(2);
        Square(sx, sy, 3);
    } else {
        SetDrawColour(4);
        Triangle(sx, sy);
    }
}

void DrawBoxMarker(int16_t n, float x, float y) {
    int16_t sx = 0, sy = 0;
    WorldToScreen(x, y, sx, sy);
    Square(sx, sy, n);
    // With n = 0 the inner square would get the half size -1.
    if (n > 0) Square(sx, sy, n - 1);
}

void DrawBoxMarkerAt(const TVectorRecord& record, int16_t n) { DrawBoxMarker(n, record.X, record.Y); }

void DrawBoxMarkerAt(const TVectorRecord2D& record, int16_t n) { DrawBoxMarker(n, record.X, record.Y); }

void DrawCrossFlag(int16_t sx, int16_t sy, uint16_t colour) {
    SetDrawMode(13, colour);
    CrossWithFlag(sx, sy);
}

void DrawArrowHead(const TVectorRecord& from, const TVectorRecord& to) {
    // The head is 2s long, which is 1/90 of the view height.
    const float s = (ViewMaxY - ViewMinY) / 180.0f;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!ArrowHeadCorners(from.X, from.Y, to.X, to.Y, s, x1, y1, x2, y2)) return;
    MoveToWorld(x1, y1);
    LineToWorld(to.X, to.Y);
    LineToWorld(x2, y2);
    // Puts the pen back on the tip, so that a caller drawing a path can go on from there.
    MoveToWorld(to.X, to.Y);
}

void DrawPointLabelAt(const std::string& text, uint16_t colour, int16_t placement, float x, float y) {
    int16_t px = 0, py = 0;
    WorldToScreen(x, y, px, py);
    int sx = px;
    // Together with the + 4 below, the text starts at py + 2 for placement 1 and at py - 10
    // otherwise.
    int sy = py - (placement == 1 ? 2 : 14);
    const TScreenRect& a = GraphicArea;
    if (!(sx < a.X2 && sy < a.Y2)) return;
    const int w = GetLabelTextWidth(text);
    sx = sx + w > a.X2 ? sx - w - 4 : sx + 4;
    // Example: placement 1, py 100 and a bottom edge of 105 give sy 98; 108 is past the edge, so
    // the text moves up to 86.
    sy = sy + 10 > a.Y2 ? sy - 12 : sy + 4;
    if (!(sx + w > a.X1 && sy + 9 > a.Y1)) return;
    SetFillStyle(1, 261);
    DrawRectangle(sx - 1, sy - 1, sx + w, sy + 9);
    SetDrawColour(colour);
    DrawLabelText(sx, sy, text);
}

void DrawPointLabel(const std::string& text, uint16_t colour, float x, float y) {
    DrawPointLabelAt(text, colour, 1, x, y);
}

// Reads the file in blocks through a channel (13-byte records, read only). P is the
// previous point, Q the point of the last arrow; a path end is pending after a point
// until the next contour start (or the end of the file) marks it.
void DrawFileDirections(const std::string& name, bool boxMode) {
    HideSoftwareCursor();
    const float s = (ViewMaxY - ViewMinY) / 160.0f;
    TVectorRecord p{0, 0.0f, 0.0f, 0.0f};
    TVectorRecord q = p;
    bool endPending = false;
    SetDrawMode(13, 13);
    AllocChannelBuffer(1, true);
    uint8_t channel = 0;
    OpenChannel(name, 1, channel, 0);
    // Channel 0 means the file was not opened; the buffer is released here as well as at the
    // normal end.
    if (channel == 0) {
        AllocChannelBuffer(1, false);
        return;
    }
    uint16_t got = 0;
    do {
        ReadChannel(channel, kBlockRecords, got);
        for (uint16_t i = 0; i < got; ++i) {
            const TVectorRecord r = RecordBuffer[i];
            if (r.Op == op::Point || r.Op == op::Point3D) {
                if (StrictlyInView(r.X, r.Y)) {
                    if (boxMode) {
                        DrawBoxMarker(1, r.X, r.Y);
                    } else if (std::hypot(r.X - q.X, r.Y - q.Y) * ViewScaleX > 5.0f) {
                        q = r;
                        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
                        if (ArrowHeadCorners(p.X, p.Y, r.X, r.Y, s, x1, y1, x2, y2)) {
                            MoveToWorld(x1, y1);
                            LineToWorldMarked(r.X, r.Y);
                            LineToWorldMarked(x2, y2);
                        }
                    }
                }
                // Points outside the view also become p, so the first visible arrow still gets its
                // direction from its true predecessor.
                p = r;
                endPending = true;
            } else if (r.Op == op::ContourStart) {
                // Only the next contour start shows that p was the last point of its path.
                if (endPending) {
                    DrawRecordPointMarker(p);
                    endPending = false;
                }
                DrawRecordPointMarker(r);
                p = r;
                // DrawRecordPointMarker may have left colour 2 or 4 selected; the arrows and boxes
                // that follow need 13 again.
                SetDrawColour(13);
            }
        }
    } while (got == kBlockRecords);
    // No contour start follows the last path, so its end is marked here.
    if (endPending) DrawRecordPointMarker(p);
    CloseChannel(channel);
    AllocChannelBuffer(1, false);
}

void FillRectByLines(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    // The int counter can pass y2 = 32767 without overflowing; y2 below y1 draws nothing.
    for (int y = y1; y <= y2; ++y) DrawLine(x1, y, x2 + 1, y);
}

void XorWorldRect(const TWorldRect& rect, uint16_t colour) {
    if (!(rect.X1 >= ViewMinX && rect.Y1 >= ViewMinY && rect.X2 <= ViewMaxX && rect.Y2 <= ViewMaxY)) return;
    HideSoftwareCursor();
    SetDrawMode(7, colour);
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // X1 goes with Y2 because the larger world Y lies higher on the screen; FillRectByLines needs
    // the upper row first.
    WorldToScreen(rect.X1, rect.Y2, x1, y1);
    WorldToScreen(rect.X2, rect.Y1, x2, y2);
    FillRectByLines(x1, y1, x2, y2);
}

}  // namespace zevo
