#include "drawing/ProjectedView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/Colours.h"
#include "core/Drawing.h"
#include "core/Geometry.h"
#include "core/MainWindow.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "ui/Markers.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

constexpr uint16_t kBoxColour = 11;
constexpr uint16_t kOriginColour = 14;
constexpr float kDegree = std::numbers::pi_v<float> / 180.0f;

TVectorRecord CentreRecord(const TProjectedView& view) { return TVectorRecord{0, view.Centre.X, view.Centre.Y, 0}; }

void Buffer(TProjectedView& view, uint8_t op, float wx, float wy) {
    if (view.Recording == 0) return;
    if (view.BufferCount >= kProjectedBufferRecords) {
        uint16_t done = 0;
        BlockWriteChecked(view.RecordFile, view.Buffer, view.BufferCount, done);
        view.BufferCount = 0;
    }
    view.Buffer[view.BufferCount++] = TVectorRecord{op, wx, wy, 0.0f};
}

void CornerLine(const TProjectedView& view, int a, int b) {
    MoveToWorld(view.BoxCorners[a].X, view.BoxCorners[a].Y);
    LineToWorld(view.BoxCorners[b].X, view.BoxCorners[b].Y);
}

}  // namespace

void ProjectPoint(const TProjectedView& view, float x, float y, float z, float& wx, float& wy) {
    RotatePointAbout(x, y, CentreRecord(view), view.Rotation);
    wx = x;
    wy = y * view.CosTilt - z * view.SinTilt;
}

void BeginProjectedView(const TExtentsPair& bounds, TProjectedView& view, float rotationDeg, float tiltDeg,
                        char lineChar, bool fitView, bool record) {
    view.Recording = record ? 1 : 0;
    if (record) {
        AssignFileChecked(view.RecordFile, WorkFilePath(kScratchFile));
        RewriteFileChecked(view.RecordFile, sizeof(TVectorRecord));
        if (!view.RecordFile.IsOpen()) view.Recording = 0;
    }
    view.BufferCount = 0;
    view.LineColour = 7;
    const bool lightPlate = PlateColour == 257 || PlateColour == 260 || PlateColour == 261;
    view.ColourBelow = lightPlate ? 8 : 7;
    view.ColourAbove = lightPlate ? 7 : 8;
    view.ZLevel = 10000.0f;
    view.LastZ = 0.0f;
    view.LineMode = lineChar == 'J' ? 1 : 0;
    view.Rotation = rotationDeg * kDegree;
    view.Tilt = tiltDeg * kDegree;
    view.CosTilt = std::cos(view.Tilt);
    view.SinTilt = std::sin(view.Tilt);
    view.Centre = TVectorRecord2D{0, (bounds.Min.X + bounds.Max.X) / 2.0f, (bounds.Min.Y + bounds.Max.Y) / 2.0f};
    view.BoxShown = 1;
    const float cx[4] = {bounds.Min.X, bounds.Max.X, bounds.Max.X, bounds.Min.X};
    const float cy[4] = {bounds.Min.Y, bounds.Min.Y, bounds.Max.Y, bounds.Max.Y};
    for (int i = 0; i < 4; ++i) {
        float wx = 0, wy = 0;
        ProjectPoint(view, cx[i], cy[i], bounds.Min.Z, wx, wy);
        view.BoxCorners[2 * i] = TVectorRecord2D{0, wx, wy};
        ProjectPoint(view, cx[i], cy[i], bounds.Max.Z, wx, wy);
        view.BoxCorners[2 * i + 1] = TVectorRecord2D{0, wx, wy};
    }
    if (fitView) {
        float x1 = view.BoxCorners[0].X, x2 = x1, y1 = view.BoxCorners[0].Y, y2 = y1;
        for (const TVectorRecord2D& c : view.BoxCorners) {
            x1 = std::min(x1, c.X);
            x2 = std::max(x2, c.X);
            y1 = std::min(y1, c.Y);
            y2 = std::max(y2, c.Y);
        }
        const float areaW = static_cast<float>(GraphicArea.X2 - GraphicArea.X1);
        const float areaH = static_cast<float>(GraphicArea.Y2 - GraphicArea.Y1);
        const float w = x2 - x1, h = y2 - y1;
        if (areaW > 0 && areaH > 0) {
            const float d = w * areaH / areaW;
            if (d > h) {
                y1 -= (d - h) / 2.0f;
                y2 += (d - h) / 2.0f;
            } else {
                const float grow = (h / areaH * areaW - w) / 2.0f;
                x1 -= grow;
                x2 += grow;
            }
        }
        if (view.Recording == 0) {
            TWorldRect rect{};
            rect.X1 = x1;
            rect.Y1 = y1;
            rect.X2 = x2;
            rect.Y2 = y2;
            SetViewWindow(rect);
        }
    }
    SetDrawMode(platform::R2_COPYPEN, kBoxColour);
    for (int level = 0; level < 2; ++level) {
        for (int i = 0; i < 4; ++i) CornerLine(view, 2 * i + level, 2 * ((i + 1) % 4) + level);
    }
    for (int i = 0; i < 4; ++i) CornerLine(view, 2 * i, 2 * i + 1);
    float ox = 0, oy = 0;
    ProjectPoint(view, 0.0f, 0.0f, 0.0f, ox, oy);
    int16_t sx = 0, sy = 0;
    WorldToScreen(ox, oy, sx, sy);
    DrawCrossFlag(sx, sy, kOriginColour);
    SetCopyMode();
}

void ProjMoveTo(TProjectedView& view, float x, float y, float z) {
    view.LastZ = z;
    float wx = 0, wy = 0;
    ProjectPoint(view, x, y, z, wx, wy);
    MoveToWorld(wx, wy);
    Buffer(view, op::ContourStart, wx, wy);
}

void ProjMoveOrDraw(TProjectedView& view, float x, float y, float z) {
    view.LastZ = z;
    float wx = 0, wy = 0;
    ProjectPoint(view, x, y, z, wx, wy);
    if (view.LineMode != 0) {
        SetDrawMode(platform::R2_COPYPEN, view.LineColour);
        LineToWorld(wx, wy);
        Buffer(view, op::Point, wx, wy);
    } else {
        MoveToWorld(wx, wy);
        Buffer(view, op::ContourStart, wx, wy);
    }
}

void ProjLineTo(TProjectedView& view, float x, float y, float z) {
    const bool above = view.LastZ > view.ZLevel || z > view.ZLevel;
    SetDrawMode(platform::R2_COPYPEN, above ? view.ColourAbove : view.ColourBelow);
    view.LastZ = z;
    float wx = 0, wy = 0;
    ProjectPoint(view, x, y, z, wx, wy);
    LineToWorld(wx, wy);
    Buffer(view, op::Point, wx, wy);
}

void EndProjectedView(TProjectedView& view) {
    if (view.Recording != 0) {
        if (view.BufferCount > 0) {
            uint16_t done = 0;
            BlockWriteChecked(view.RecordFile, view.Buffer, view.BufferCount, done);
            view.BufferCount = 0;
        }
        CloseFileChecked(view.RecordFile);
        view.Recording = 0;
    }
    if (view.BoxShown != 0) {
        SetDrawMode(platform::R2_COPYPEN, kBoxColour);
        CornerLine(view, 6, 0);  // Zmin edges 4-1, 1-2, 2-3
        CornerLine(view, 0, 2);
        CornerLine(view, 2, 4);
        CornerLine(view, 0, 1);  // verticals at corners 1 and 2
        CornerLine(view, 2, 3);
        SetCopyMode();
    }
}

void DrawHeightColouredLine(THeightLineRecord& r) {
    const int top = NumPaletteColours;
    const int e = std::max(0, top - static_cast<int>(std::nearbyint((r.Previous.Z - r.ZMin) * r.ColourScale)));
    const int d = std::max(0, top - static_cast<int>(std::nearbyint((r.Current.Z - r.ZMin) * r.ColourScale)));
    const int n = std::abs(d - e) + 1;
    const int step = d >= e ? 1 : -1;
    const float dx = (r.Current.X - r.Previous.X) / static_cast<float>(n);
    const float dy = (r.Current.Y - r.Previous.Y) / static_cast<float>(n);
    SetCopyMode();
    MoveToWorld(r.Previous.X, r.Previous.Y);
    int colour = e;
    for (int i = 0; i < n; ++i) {
        SetPenColourNumber(static_cast<uint16_t>(colour));
        colour += step;
        r.Previous.X += dx;
        r.Previous.Y += dy;
        LineToWorld(r.Previous.X, r.Previous.Y);
    }
    r.Previous = r.Current;
}

void RotatePoint2Angles(float& x, float& y, float& z, float rotation, float tilt) {
    if (rotation == 0.0f && tilt == 0.0f) return;
    const float c = std::cos(rotation), s = std::sin(rotation);
    const float xr = x * c - y * s;
    const float yr = x * s + y * c;
    const float ct = std::cos(tilt), st = std::sin(tilt);
    x = xr;
    y = yr * ct - z * st;
    z = yr * st + z * ct;
}

void DrawProjectedBox(const TExtentsPair& bounds, float rotation, float tilt) {
    TVectorRecord2D corners[8]{};
    const float xs[2] = {bounds.Min.X, bounds.Max.X}, ys[2] = {bounds.Min.Y, bounds.Max.Y};
    const float zs[2] = {bounds.Min.Z, bounds.Max.Z};
    // Corner order per level: (Xmin, Ymin), (Xmax, Ymin), (Xmax, Ymax), (Xmin, Ymax).
    const int ix[4] = {0, 1, 1, 0}, iy[4] = {0, 0, 1, 1};
    TWorldRect rect{};
    for (int level = 0; level < 2; ++level)
        for (int i = 0; i < 4; ++i) {
            float x = xs[ix[i]], y = ys[iy[i]], z = zs[level];
            RotatePoint2Angles(x, y, z, rotation, tilt);
            corners[level * 4 + i] = TVectorRecord2D{0, x, y};
            if (level == 0 && i == 0) {
                rect.X1 = rect.X2 = x;
                rect.Y1 = rect.Y2 = y;
            }
            rect.X1 = std::min(rect.X1, x);
            rect.X2 = std::max(rect.X2, x);
            rect.Y1 = std::min(rect.Y1, y);
            rect.Y2 = std::max(rect.Y2, y);
        }
    SetViewWindow(rect);
    SetDrawMode(platform::R2_COPYPEN, kBoxColour);
    auto edge = [&](int a, int b) {
        MoveToWorld(corners[a].X, corners[a].Y);
        LineToWorld(corners[b].X, corners[b].Y);
    };
    for (int level = 0; level < 2; ++level)
        for (int i = 0; i < 4; ++i) edge(level * 4 + i, level * 4 + (i + 1) % 4);
    for (int i = 0; i < 4; ++i) edge(i, 4 + i);
    float ox = 0, oy = 0, oz = 0;
    RotatePoint2Angles(ox, oy, oz, rotation, tilt);
    int16_t sx = 0, sy = 0;
    WorldToScreen(ox, oy, sx, sy);
    DrawCrossFlag(sx, sy, kOriginColour);
    SetCopyMode();
}

}  // namespace zevo
