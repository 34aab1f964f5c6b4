#include "ui/WideLines.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/Geometry.h"
#include "core/MainWindow.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/ToolRecordDecode.h"
#include "platform/Dc.h"
#include "ui/Panels.h"
#include "ui/Questions.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"

namespace zevo {

TThickLineState ThickLine;
uint16_t ToolPreviewDots = 0;
TestSeam<void(int16_t)> DrawDiscTestSeam{DrawDisc};

namespace {

// The corners of the disc of a radius around the origin (at most 24), and room for the
// points of a segment and its end disc (kept here: a local array would be cleared on
// every call).
struct DiscCorners {
    int radius = 0;
    int count = 0;
    platform::Point corners[24];
    platform::Point shape[5 + 25];
};
DiscCorners LastDisc;

}  // namespace

void ResetWideLines() {
    ThickLine = TThickLineState{};
    ToolPreviewDots = 0;
    LastDisc = DiscCorners{};
}

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int16_t kMostDiscRadius = 1000;
constexpr double kClipMarginPixels = 100.0;
constexpr int kMaxClipSteps = 8;
constexpr int kPollEvery = 128;
constexpr int kDotLength = 2;

// Pen colours (red in the low byte) of cutting widths below one pixel, by tenths of a
// pixel: from white to a strong blue.
constexpr uint32_t kThinWidthColours[10] = {0xFFFFFF, 0xFFE6E6, 0xFFCCCC, 0xFFB3B3, 0xFF9999,
                                            0xFF8080, 0xFF6666, 0xFF4C4C, 0xFF3232, 0xFF1A1A};

int16_t ToInt16(double v) {
    if (!(v >= -32768.0)) return -32768;
    if (v > 32767.0) return 32767;
    return static_cast<int16_t>(v);
}

// std::nearbyint (halves to even) without the library call, but for the sign of a zero
// result, which no caller keeps: below 2^51 adding and taking away 1.5 x 2^52 rounds in
// the current mode; beyond that (and for infinities and NaN) the value is its own.
double RoundHalfEven(double v) { return std::fabs(v) < 0x1p51 ? (v + 0x1.8p52) - 0x1.8p52 : v; }

int16_t RoundToInt16(double v) { return ToInt16(RoundHalfEven(v)); }

int16_t DeviceX(double x) { return RoundToInt16((x - ViewMinX) * static_cast<double>(ViewScaleX)); }
int16_t DeviceY(double y, const TThickLineState& s) {
    return ToInt16(s.AreaHeight - RoundHalfEven((y - ViewMinY) * static_cast<double>(ViewScaleY)));
}

int Outcode(const TThickLineState& s, double x, double y) {
    int c = 0;
    if (x < s.ClipX1)
        c = 1;
    else if (x > s.ClipX2)
        c = 2;
    if (y < s.ClipY1)
        c |= 4;
    else if (y > s.ClipY2)
        c |= 8;
    return c;
}

// The radius at a cut: linear between the radii of the ends, along the coordinate the
// border is crossed in.
int16_t CutRadius(int16_t r0, int16_t r1, double cut, double start, double end) {
    if (end == start) return r0;
    return RoundToInt16(r0 + std::nearbyint((cut - start) * (r1 - r0) / (end - start)));
}

// Clips P1-P2 against the clip window of the state; a moved start gives StartRadius, a
// moved end EndRadius and the target. False when nothing is visible.
bool ClipThick(TThickLineState& s, double& x1, double& y1, double& x2, double& y2) {
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) {
        PenUpPending = 1;
        return false;
    }
    int c1 = Outcode(s, x1, y1);
    int c2 = Outcode(s, x2, y2);
    if (c1 != 0) PenUpPending = 1;
    for (int step = 0; (c1 | c2) != 0; ++step) {
        if ((c1 & c2) != 0 || step == kMaxClipSteps) return false;
        const bool first = c1 != 0;
        const int c = first ? c1 : c2;
        double x = 0, y = 0;
        int16_t r = 0;
        if (c & 3) {
            x = (c & 1) ? s.ClipX1 : s.ClipX2;
            y = y1 + (y2 - y1) * (x - x1) / (x2 - x1);
            r = CutRadius(s.StartRadius, s.EndRadius, x, x1, x2);
        } else {
            y = (c & 4) ? s.ClipY1 : s.ClipY2;
            x = x1 + (x2 - x1) * (y - y1) / (y2 - y1);
            r = CutRadius(s.StartRadius, s.EndRadius, y, y1, y2);
        }
        if (first) {
            x1 = x;
            y1 = y;
            s.StartRadius = r;
            c1 = Outcode(s, x1, y1);
        } else {
            x2 = x;
            y2 = y;
            s.EndRadius = r;
            s.TargetX = static_cast<float>(x);
            s.TargetY = static_cast<float>(y);
            c2 = Outcode(s, x2, y2);
        }
    }
    return true;
}

// The cutting width of the tool at the depth, in pixels (unrounded).
double CutWidthPixels(TToolRecord& tool, float depth) {
    tool.FEt = std::max(depth, 0.0f);
    return static_cast<double>(GetToolCutWidth(tool)) * ViewScaleX;
}

int16_t FixedRadius(const TToolRecord& tool) { return ToInt16(static_cast<double>(tool.FrS) * ViewScaleX); }

// The short dash that stands for a point: from the device point of the target two pixels
// down and to the right.
void DrawToolDot(const TThickLineState& s) {
    const int px = DeviceX(s.TargetX), py = DeviceY(s.TargetY, s);
    DrawLine(px, py, px + kDotLength, py + kDotLength);
    MoveToWorld(s.TargetX, s.TargetY);
}

}  // namespace

void UseGraphicArea(TThickLineState& s) {
    SetClipToGraphicArea();
    s.AreaHeight = static_cast<uint16_t>(std::max(0, GraphicArea.Y2 - GraphicArea.Y1));
}

void SetThickClipWindow(TThickLineState& s) {
    const float margin = ViewScaleX > 0 ? static_cast<float>(kClipMarginPixels / ViewScaleX) : 0.0f;
    s.ClipX1 = ViewMinX - margin;
    s.ClipY1 = ViewMinY - margin;
    s.ClipX2 = ViewMaxX + margin;
    s.ClipY2 = ViewMaxY + margin;
}

// ---- The pen ------------------------------------------------------------------------------------

namespace {

// The closed polygon (at most 25 points) of the disc of the radius around (cx, cy) that
// DrawDisc draws; 0 points below radius 1.
int DiscPolygon(int16_t radius, int cx, int cy, platform::Point* points) {
    if (radius < 1) return 0;
    const int r = std::min(radius, kMostDiscRadius);
    // The corners around the origin, worked out once for the radius drawn last.
    DiscCorners& d = LastDisc;
    if (d.radius != r) {
        const int step = 10 * r < 60 ? (60 / (10 * r)) * 15 : 15;
        d.count = 0;
        for (int a = 0; a < 359; a += step) {
            const double angle = a * kPi / 180.0;
            d.corners[d.count++] = platform::Point{static_cast<int>(std::trunc(std::cos(angle) * r)),
                                                   static_cast<int>(std::trunc(std::sin(angle) * r))};
        }
        d.radius = r;
    }
    for (int i = 0; i < d.count; ++i) points[i] = platform::Point{cx + d.corners[i].x, cy + d.corners[i].y};
    points[d.count] = points[0];
    return d.count + 1;
}

}  // namespace

void DrawDisc(int16_t radius) {
    platform::Point* points = LastDisc.shape;
    const int count = DiscPolygon(radius, ThickLine.CurrentX, ThickLine.CurrentY, points);
    if (count > 0) DrawPolygon(count, points);
}

void ThickSegmentTo(int16_t x, int16_t y) {
    TThickLineState& s = ThickLine;
    const int cx = s.CurrentX, cy = s.CurrentY;
    const int r0 = s.StartRadius, r1 = s.EndRadius;
    const int dx = x - cx, dy = y - cy;
    if ((r0 > 0 || r1 > 0) && (dx != 0 || dy != 0)) {
        // hypot of a zero and a value is the value's magnitude: no library call for the
        // many axis-parallel segments.
        const double length = dx == 0   ? std::fabs(static_cast<double>(dy))
                              : dy == 0 ? std::fabs(static_cast<double>(dx))
                                        : std::hypot(static_cast<double>(dx), static_cast<double>(dy));
        const double ux = dx / length, uy = dy / length;
        const int a0x = -static_cast<int>(std::trunc(r0 * uy)), a0y = static_cast<int>(std::trunc(r0 * ux));
        const int a1x = -static_cast<int>(std::trunc(r1 * uy)), a1y = static_cast<int>(std::trunc(r1 * ux));
        const platform::Point trapezoid[5] = {{cx + a0x, cy + a0y},
                                              {x + a1x, y + a1y},
                                              {x - a1x, y - a1y},
                                              {cx - a0x, cy - a0y},
                                              {cx + a0x, cy + a0y}};
        const int n = std::abs(r0 - r1);
        const bool discsBetween = n > 1 && (std::abs(dx) >= n || std::abs(dy) >= n);
        if (!discsBetween && r1 >= 1 && DrawDiscTestSeam == DrawDisc) {
            // The segment and its end disc in one go.
            platform::Point* shape = LastDisc.shape;
            std::copy(trapezoid, trapezoid + 5, shape);
            const int counts[2] = {5, DiscPolygon(static_cast<int16_t>(r1), x, y, shape + 5)};
            platform::Polygons(DrawDC, shape, counts, 2);
            s.CurrentX = x;
            s.CurrentY = y;
            return;
        }
        DrawPolygon(5, trapezoid);
        if (discsBetween) {
            for (int i = 1; i < n; i += 2) {
                s.CurrentX = ToInt16(cx + std::nearbyint(static_cast<double>(i) * dx / n));
                s.CurrentY = ToInt16(cy + std::nearbyint(static_cast<double>(i) * dy / n));
                DrawDiscTestSeam(static_cast<int16_t>(r0 > r1 ? r0 - i : r0 + i));
            }
        }
    }
    if (r0 == 0 && r1 == 0) {
        if (dx == 0 && dy == 0)
            DrawLine(x - 1, y, x, y);
        else
            DrawLine(cx, cy, x, y);
    }
    s.CurrentX = x;
    s.CurrentY = y;
    DrawDiscTestSeam(static_cast<int16_t>(r1));
}

void ThickLineToWorld(TThickLineState& state) {
    if (&state != &ThickLine) ThickLine = state;
    TThickLineState& s = ThickLine;
    double x1 = PenWorldX, y1 = PenWorldY;
    double x2 = s.TargetX, y2 = s.TargetY;
    PenWorldX = s.TargetX;
    PenWorldY = s.TargetY;
    if (ClipThick(s, x1, y1, x2, y2)) {
        if (PenUpPending != 0) {
            s.CurrentX = DeviceX(x1);
            s.CurrentY = DeviceY(y1, s);
            PenUpPending = 0;
            DrawDiscTestSeam(s.StartRadius);
        }
        ThickSegmentTo(DeviceX(x2), DeviceY(y2, s));
    }
    if (&state != &ThickLine) state = ThickLine;
}

// ---- Files and arrays ---------------------------------------------------------------------------

void DrawVectorFileThick(const std::string& name, uint16_t colour, bool clip, float radius) {
    PumpMessages();
    RecordBufferHold buffer;
    uint8_t channel = 0;
    OpenChannel(name, 1, channel, 0);
    if (channel == 0) return;
    TThickLineState& s = ThickLine;
    if (clip)
        UseGraphicArea(s);
    else
        s.AreaHeight = static_cast<uint16_t>(std::max(0, ScreenHeight - HeaderHeight));
    SetDrawMode(platform::R2_COPYPEN, colour);
    SetLineStyle(0, 0xFFFF, 1);
    SetFillStyle(1, colour);
    MoveToWorld(0, 0);
    s.StartRadius = s.EndRadius = RoundToInt16(static_cast<double>(radius) * ViewScaleX);
    const int16_t width = s.StartRadius;
    SetThickClipWindow(s);
    uint16_t read = 0;
    bool cancelled = false;
    do {
        ReadChannel(channel, kBlockRecords, read);
        for (uint16_t i = 0; i < read; ++i) {
            const TVectorRecord& r = RecordBuffer[i];
            if (r.Op == op::Point || r.Op == op::Point3D) {
                s.TargetX = r.X;
                s.TargetY = r.Y;
                s.StartRadius = s.EndRadius = width;
                ThickLineToWorld(s);
            } else if (r.Op == op::ContourStart) {
                MoveToWorld(r.X, r.Y);
            }
        }
        if (PollRedrawAbort()) cancelled = true;
    } while (read == kBlockRecords && !cancelled);
    CloseChannel(channel);
    if (clip) ResetClipWindow();
}

void DrawVectorArrayWithTool(TVectorArray& array, uint8_t flags, int rop, int16_t colour, TToolRecord tool) {
    if (array.Count <= 1 || !array.Records) return;
    TThickLineState& s = ThickLine;
    int c = colour;
    const bool fixed = (flags & kToolFixedWidth) != 0;
    const bool raise = (flags & kToolFixedWidth) == kToolRaise3DPoints;
    const bool keepTool = (flags & kToolKeepTool) != 0;
    // Drawing colour and brush; the brush routine sets copy mode, so the raster
    // operation follows.
    auto useColour = [rop](int colourNumber) {
        const auto n = static_cast<uint16_t>(std::abs(colourNumber));
        SetFillStyle(1, n);
        SetDrawColour(n);
        SetRasterOp(rop);
    };
    UseGraphicArea(s);
    SetLineStyle(0, 0xFFFF, 1);
    useColour(c);
    MoveToWorld(0, 0);
    auto toolWidth = [&](float depth) {
        return fixed ? FixedRadius(tool) : ToInt16(std::trunc(CutWidthPixels(tool, depth)));
    };
    int16_t w0 = toolWidth(tool.FEt);
    float depthLimit = 0.0f;
    s.StartRadius = 0;
    s.EndRadius = w0;
    SetThickClipWindow(s);

    // The line to the target at depth z with the width the tool cuts there.
    auto depthLine = [&](float z) {
        if (fixed) {
            s.EndRadius = FixedRadius(tool);
            ThickLineToWorld(s);
            return;
        }
        double w = CutWidthPixels(tool, z);
        if ((ToolPreviewDots & 1) != 0 && std::trunc(w) == 0) {
            if (z == 0) w = 0;
            const double k = std::nearbyint(10 * w);
            if (k >= 0 && k <= 9) SetPenRgb(kThinWidthColours[static_cast<int>(k)]);
            s.EndRadius = 0;
            DrawToolDot(s);
            return;
        }
        s.EndRadius = ToInt16(std::trunc(w));
        SetDrawColour(static_cast<uint16_t>(std::abs(c)));
        ThickLineToWorld(s);
    };

    for (int32_t i = 0; i < array.Count; ++i) {
        TVectorRecord& r = array.Records[i];
        if (raise && r.Op == op::Point3D && r.Z >= depthLimit && s.EndRadius > 1) r.Op = op::Point;
        switch (r.Op) {
            case op::Point:
                s.TargetX = r.X;
                s.TargetY = r.Y;
                s.StartRadius = s.EndRadius = w0;
                if ((ToolPreviewDots & 1) != 0)
                    DrawToolDot(s);
                else
                    ThickLineToWorld(s);
                break;
            case op::ContourStart:
                s.EndRadius = 0;
                MoveToWorld(r.X, r.Y);
                break;
            case op::Point3D:
                if (!fixed && (r.Z >= 0 || s.EndRadius > 1)) {
                    s.TargetX = r.X;
                    s.TargetY = r.Y;
                    s.StartRadius = s.EndRadius;
                    depthLine(r.Z);
                } else {
                    MoveToWorld(r.X, r.Y);
                }
                break;
            case op::PenChange:
                if (r.X >= 0 && r.X <= 50 && c > 0) {
                    c = GetPenColour(static_cast<int16_t>(std::nearbyint(r.X)));
                    useColour(c);
                }
                break;
            case op::ToolGeometry:
                if (!keepTool) ApplyToolHeaderRecord(r, tool);
                break;
            case op::ToolBall:
                if (!keepTool) ApplyToolHeaderRecord(r, tool);
                if (c > 0) {
                    c = GetColourRecordColour(r);
                    useColour(c);
                }
                break;
            case op::ToolFeed:
                if (!keepTool) {
                    // Sets feed and clearance as well; of this record the widths use the depth only.
                    ApplyToolHeaderRecord(r, tool);
                    depthLimit = std::max(r.Y - 0.001f, 0.0f);
                    w0 = toolWidth(r.Y);
                }
                break;
            default: break;
        }
        if ((i + 1) % kPollEvery == 0 && PollRedrawAbort()) break;
    }
    ResetClipWindow();
}

void DrawVectorFileFromMemory(const std::string& name, uint8_t flags, int16_t colour, const TToolRecord& tool) {
    TVectorArray array;
    LoadVectorArray(name, array);
    DrawVectorArrayWithTool(array, flags, platform::R2_COPYPEN, colour, tool);
    FreeVectorArray(array);
}

void DefaultPreviewTool(TToolRecord& tool) {
    std::memset(static_cast<void*>(&tool), 0, sizeof tool);
    tool.Off = 0.5f;
    tool.FrS = 0.1f;
    tool.SnR = 2.0f;
}

void DrawVectorFileWithTool(const std::string& name, uint8_t flags, uint16_t colour) {
    if (!FileOrMatchExists(name)) return;
    CalcErrorCode = 0;
    TToolRecord tool;
    if ((flags & kToolOfCurrentLayer) != 0)
        GetToolRecord(tool, CurrentLayer);
    else
        DefaultPreviewTool(tool);
    DrawVectorFileFromMemory(name, flags, static_cast<int16_t>(colour), tool);
}

}  // namespace zevo
