/*
 * Turns 3D points and the box of their bounds into flat world points, draws them in the graphics
 * view and can record or generate vector files. A caller runs BeginProjectedView, then the Proj
 * pen operations, then EndProjectedView; all of them share one TProjectedView, which holds the
 * angles, pens, last height and record buffer. Each pen operation goes through ProjectPoint,
 * draws, and passes the same flat point to Buffer. The box, isometric and helix functions work
 * without that state, but they do change the shared view window or draw mode.
 */
#include "drawing/ProjectedView.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/Colours.h"
#include "core/Geometry.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "ui/Markers.h"
#include "ui/Panels.h"
#include "ui/Questions.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

// Widens the rectangle in y or in x so that it has the aspect of an area of areaW x areaH
// (nothing for an empty area).
void WidenToAspect(float& x1, float& y1, float& x2, float& y2, float areaW, float areaH) {
    // Also keeps the two divisions below from meeting a zero. Example: a 10 x 10 rectangle for a
    // 200 x 100 area has d = 5, so y stays and x grows by 5 on both sides to 20 x 10; a 40 x 10
    // one has d = 20, so y grows by 5 on both sides.
    if (!(areaW > 0 && areaH > 0)) return;
    const float w = x2 - x1, h = y2 - y1;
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

constexpr uint16_t kBoxColour = 11;
constexpr uint16_t kOriginColour = 14;
constexpr float kDegree = std::numbers::pi_v<float> / 180.0f;

TVectorRecord CentreRecord(const TProjectedView& view) { return TVectorRecord{0, view.Centre.X, view.Centre.Y, 0}; }

// Stores one flat record, with z 0, when recording is on. A full buffer is written before the new
// record goes in, so the index stays inside the array. The records left over at the end reach the
// file through EndProjectedView.
void Buffer(TProjectedView& view, uint8_t op, float wx, float wy) {
    if (view.Recording == 0) return;
    if (view.BufferCount >= kProjectedBufferRecords) {
        uint16_t done = 0;
        BlockWriteChecked(view.RecordFile, view.Buffer, view.BufferCount, done);
        view.BufferCount = 0;
    }
    view.Buffer[view.BufferCount++] = TVectorRecord{op, wx, wy, 0.0f};
}

// A line between two of the eight corners of a box.
void CornerLine(const TVectorRecord2D (&corners)[8], int a, int b) {
    MoveToWorld(corners[a].X, corners[a].Y);
    LineToWorld(corners[b].X, corners[b].Y);
}

// The 12 edges of a box whose corners 1 ... 4 are given at Zmin and at Zmax in pairs (as
// BoxCorners): the Zmin rectangle 1-2-3-4-1, the Zmax rectangle, then the four verticals.
void DrawBoxEdges(const TVectorRecord2D (&corners)[8]) {
    // Corner i at a level has index 2 * i + level, and the modulo closes the rectangle: i = 3 at
    // level 1 runs from index 7 back to index 1.
    for (int level = 0; level < 2; ++level)
        for (int i = 0; i < 4; ++i) CornerLine(corners, 2 * i + level, 2 * ((i + 1) % 4) + level);
    for (int i = 0; i < 4; ++i) CornerLine(corners, 2 * i, 2 * i + 1);
}

}  // namespace

// x and y are copies, so they can be turned in place. The view's Centre, Rotation, CosTilt and
// SinTilt must be set before this is called. With tilt 60 degrees, a turned y of 10 and z of 10
// give wy = 5 - 8.66 = -3.66, so a greater z moves the point down the view; with tilt 0, z has no
// effect.
void ProjectPoint(const TProjectedView& view, float x, float y, float z, float& wx, float& wy) {
    RotatePointAbout(x, y, CentreRecord(view), view.Rotation);
    wx = x;
    wy = y * view.CosTilt - z * view.SinTilt;
}

// Must run before the pen operations, since it resets the buffer, pens, heights and angles that
// they read.
void BeginProjectedView(const TExtentsPair& bounds, TProjectedView& view, float rotationDeg, float tiltDeg,
                        char lineChar, bool fitView, bool record) {
    view.Recording = record ? 1 : 0;
    if (record) {
        AssignFileChecked(view.RecordFile, WorkFilePath(kScratchFile));
        RewriteFileChecked(view.RecordFile, sizeof(TVectorRecord));
        // When the work file does not open, the drawing goes on without recording. The fit below
        // tests this flag and not the record argument, so in that case fitView still sets the
        // window.
        if (!view.RecordFile.IsOpen()) view.Recording = 0;
    }
    view.BufferCount = 0;
    view.LineColour = 7;
    const bool lightPlate = PlateColour == 257 || PlateColour == 260 || PlateColour == 261;
    // For the three plate colours tested above, pens 7 and 8 change places, which keeps lines
    // above and below ZLevel apart in both cases.
    view.ColourBelow = lightPlate ? 8 : 7;
    view.ColourAbove = lightPlate ? 7 : 8;
    view.ZLevel = 10000.0f;
    view.LastZ = 0.0f;
    view.LineMode = lineChar == 'J' ? 1 : 0;
    view.Rotation = rotationDeg * kDegree;
    view.Tilt = tiltDeg * kDegree;
    view.CosTilt = std::cos(view.Tilt);
    view.SinTilt = std::sin(view.Tilt);
    // The centre and the angles have to be in place here, because the corner loop below already
    // projects through them.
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
        // Starting from a real corner instead of fixed limits makes the extent right for
        // coordinates of any size.
        float x1 = view.BoxCorners[0].X, x2 = x1, y1 = view.BoxCorners[0].Y, y2 = y1;
        for (const TVectorRecord2D& c : view.BoxCorners) {
            // The unary plus makes a temporary copy, so std::min takes a reference to that copy
            // and not to the record's field.
            x1 = std::min(x1, +c.X);
            x2 = std::max(x2, +c.X);
            y1 = std::min(y1, +c.Y);
            y2 = std::max(y2, +c.Y);
        }
        WidenToAspect(x1, y1, x2, y2, static_cast<float>(GraphicArea.X2 - GraphicArea.X1),
                      static_cast<float>(GraphicArea.Y2 - GraphicArea.Y1));
        if (view.Recording == 0) {
            TWorldRect rect{};
            rect.X1 = x1;
            rect.Y1 = y1;
            rect.X2 = x2;
            rect.Y2 = y2;
            SetViewWindow(rect);
        }
    }
    // Drawn after the window is set, so that the box and the origin mark are placed by the new
    // view.
    SetDrawMode(platform::R2_COPYPEN, kBoxColour);
    DrawBoxEdges(view.BoxCorners);
    float ox = 0, oy = 0;
    ProjectPoint(view, 0.0f, 0.0f, 0.0f, ox, oy);
    int16_t sx = 0, sy = 0;
    WorldToScreen(ox, oy, sx, sy);
    DrawCrossFlag(sx, sy, kOriginColour);
    SetCopyMode();
}

void ProjMoveTo(TProjectedView& view, float x, float y, float z) {
    // Remembered so that the next ProjLineTo knows the height its line starts from.
    view.LastZ = z;
    float wx = 0, wy = 0;
    ProjectPoint(view, x, y, z, wx, wy);
    MoveToWorld(wx, wy);
    Buffer(view, op::ContourStart, wx, wy);
}

// In line mode it selects its own pen and records a line; otherwise it records a move and leaves
// the draw mode alone. Both ways update LastZ, so the colour choice of a following ProjLineTo
// stays right.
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
    // Has to be worked out before LastZ is overwritten, as it needs the heights of both ends. With
    // ZLevel 3, a line from z 5 down to z 0 still counts as above.
    const bool above = view.LastZ > view.ZLevel || z > view.ZLevel;
    SetDrawMode(platform::R2_COPYPEN, above ? view.ColourAbove : view.ColourBelow);
    view.LastZ = z;
    float wx = 0, wy = 0;
    ProjectPoint(view, x, y, z, wx, wy);
    LineToWorld(wx, wy);
    Buffer(view, op::Point, wx, wy);
}

// Call it once after the last pen operation: the partly filled buffer gets into the file here.
// Clearing Recording keeps later pen operations from adding records to the closed file.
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
    // These five edges were already drawn at the start; drawing them again puts them on top of the
    // paths that have crossed them since.
    if (view.BoxShown != 0) {
        SetDrawMode(platform::R2_COPYPEN, kBoxColour);
        CornerLine(view.BoxCorners, 6, 0);  // Zmin edges 4-1, 1-2, 2-3
        CornerLine(view.BoxCorners, 0, 2);
        CornerLine(view.BoxCorners, 2, 4);
        CornerLine(view.BoxCorners, 0, 1);  // verticals at corners 1 and 2
        CornerLine(view.BoxCorners, 2, 3);
        SetCopyMode();
    }
}

// Colour numbers fall as height rises. With 15 palette colours, ZMin -10 and scale 1, a line from
// z -10 to z -7 has e = 15 and d = 12, so it is drawn as four equal pieces in colours 15, 14, 13
// and 12. Heights too great for the palette end at 0; there is no upper clamp, so heights are
// expected to be at or above ZMin.
void DrawHeightColouredLine(THeightLineRecord& r) {
    const int top = NumPaletteColours;
    const int e = std::max(0, top - static_cast<int>(std::nearbyint((r.Previous.Z - r.ZMin) * r.ColourScale)));
    const int d = std::max(0, top - static_cast<int>(std::nearbyint((r.Current.Z - r.ZMin) * r.ColourScale)));
    // At least 1, so a level line is drawn as one piece and the divisions below are defined.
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
    // Takes over the height for the next call and drops the rounding error that the added steps
    // have built up.
    r.Previous = r.Current;
}

// Unlike ProjectPoint, this turns about a record of zeros and not about the middle of the bounds,
// and it passes both angles on unconverted.
void DrawProjectedBox(const TExtentsPair& bounds, float rotation, float tilt) {
    TVectorRecord2D corners[8]{};
    const float xs[2] = {bounds.Min.X, bounds.Max.X}, ys[2] = {bounds.Min.Y, bounds.Max.Y};
    const float zs[2] = {bounds.Min.Z, bounds.Max.Z};
    // Corners (Xmin, Ymin), (Xmax, Ymin), (Xmax, Ymax), (Xmin, Ymax), each at Zmin and Zmax.
    const int ix[4] = {0, 1, 1, 0}, iy[4] = {0, 0, 1, 1};
    TWorldRect rect{};
    for (int i = 0; i < 4; ++i)
        for (int level = 0; level < 2; ++level) {
            // Fresh copies for each corner, because the rotation overwrites its coordinates.
            float x = xs[ix[i]], y = ys[iy[i]], z = zs[level];
            RotatePoint2Angles(x, y, z, TVectorRecord{}, rotation, tilt);
            corners[2 * i + level] = TVectorRecord2D{0, x, y};
            // The first corner replaces the zeros of the rectangle; otherwise the world origin
            // would always be part of the extent.
            if (level == 0 && i == 0) {
                rect.X1 = rect.X2 = x;
                rect.Y1 = rect.Y2 = y;
            }
            rect.X1 = std::min(+rect.X1, x);
            rect.X2 = std::max(+rect.X2, x);
            rect.Y1 = std::min(+rect.Y1, y);
            rect.Y2 = std::max(+rect.Y2, y);
        }
    SetViewWindow(rect);
    SetDrawMode(platform::R2_COPYPEN, kBoxColour);
    DrawBoxEdges(corners);
    float ox = 0, oy = 0, oz = 0;
    RotatePoint2Angles(ox, oy, oz, TVectorRecord{}, rotation, tilt);
    int16_t sx = 0, sy = 0;
    WorldToScreen(ox, oy, sx, sy);
    DrawCrossFlag(sx, sy, kOriginColour);
    SetCopyMode();
}

void DrawVectorFileIsometric(const std::string& name, const TExtentsPair& bounds, bool& escaped) {
    escaped = false;
    constexpr float kTurn = 0.3490659f;
    const float cosT = std::cos(60.0f * kDegree), sinT = std::sin(60.0f * kDegree);
    const TVectorRecord centre{0, (bounds.Min.X + bounds.Max.X) / 2.0f, (bounds.Min.Y + bounds.Max.Y) / 2.0f, 0};
    auto project = [&](float x, float y, float z, float& wx, float& wy) {
        RotatePointAbout(x, y, centre, kTurn);
        wx = x;
        wy = y * cosT - z * sinT;
    };
    const float cx[4] = {bounds.Min.X, bounds.Max.X, bounds.Max.X, bounds.Min.X};
    const float cy[4] = {bounds.Min.Y, bounds.Min.Y, bounds.Max.Y, bounds.Max.Y};
    TVectorRecord2D corners[8]{};
    // The limits start reversed so that the corners replace them, which holds for projected
    // corners between -10000 and 10000.
    float x1 = 10000.0f, y1 = 10000.0f, x2 = -10000.0f, y2 = -10000.0f;
    for (int i = 0; i < 4; ++i)
        for (int level = 0; level < 2; ++level) {
            float wx = 0, wy = 0;
            project(cx[i], cy[i], level == 0 ? bounds.Min.Z : bounds.Max.Z, wx, wy);
            corners[2 * i + level] = TVectorRecord2D{0, wx, wy};
            x1 = std::min(x1, wx);
            x2 = std::max(x2, wx);
            y1 = std::min(y1, wy);
            y2 = std::max(y2, wy);
        }
    WidenToAspect(x1, y1, x2, y2, static_cast<float>(MenuPanelLeft - 1), static_cast<float>(ScreenHeight - HeaderHeight));
    TWorldRect rect{};
    rect.X1 = x1;
    rect.Y1 = y1;
    rect.X2 = x2;
    rect.Y2 = y2;
    SetViewWindow(rect);
    SetDrawMode(platform::R2_COPYPEN, 13);
    DrawBoxEdges(corners);

    SetDrawMode(platform::R2_COPYPEN, GetPenColour(0));
    TFileVar f;
    AssignFile(f, name);
    // FileMode is shared state: it is set to read-only just for this open and restored before the
    // result is looked at. If the open fails, the paths are left out but the axes and labels are
    // still drawn.
    const uint8_t saved = FileMode;
    FileMode = 0;
    ResetFile(f, sizeof(TVectorRecord));
    FileMode = saved;
    if (TakeIOResult() == 0) {
        constexpr uint32_t kBlock = 5000;
        std::vector<TVectorRecord> block(kBlock);
        // A contour start is held back until a point follows, so a start without points draws
        // nothing and the later of two starts in a row counts. The flag lives outside the read
        // loop because a start can be the last record of one block and its point the first of the
        // next.
        bool pending = false;
        float pendingX = 0, pendingY = 0;
        for (;;) {
            uint32_t read = 0;
            BlockRead(f, block.data(), kBlock, read);
            if (TakeIOResult() != 0) break;
            for (uint32_t i = 0; i < read; ++i) {
                const TVectorRecord& r = block[i];
                float wx = 0, wy = 0;
                if (r.Op == op::ContourStart) {
                    project(r.X, r.Y, r.Z, pendingX, pendingY);
                    pending = true;
                } else if (r.Op == op::Point || r.Op == op::Point3D) {
                    project(r.X, r.Y, r.Z, wx, wy);
                    if (pending) {
                        MoveToWorld(pendingX, pendingY);
                        // A first point that projects exactly onto its start makes just the move,
                        // without a line of zero length.
                        if (wx != pendingX || wy != pendingY) LineToWorld(wx, wy);
                        pending = false;
                    } else {
                        LineToWorld(wx, wy);
                    }
                }
            }
            // Esc is looked at once per block, not per record. A short block marks the end of the
            // file, so a file of exactly 5000 records takes a second read, which returns none.
            escaped = EscapePressed();
            if (escaped || read < kBlock) break;
        }
        CloseFile(f);
        TakeIOResult();
    }

    // The three axes meet at b, the corner of the smallest x, y and z. They are drawn again here
    // because the paths may have covered them.
    float ax = 0, ay = 0, bx = 0, by = 0, cxp = 0, cyp = 0, dx = 0, dy = 0;
    project(bounds.Min.X, bounds.Max.Y, bounds.Min.Z, ax, ay);
    project(bounds.Min.X, bounds.Min.Y, bounds.Min.Z, bx, by);
    project(bounds.Max.X, bounds.Min.Y, bounds.Min.Z, cxp, cyp);
    project(bounds.Min.X, bounds.Min.Y, bounds.Max.Z, dx, dy);
    SetDrawMode(platform::R2_COPYPEN, 13);
    MoveToWorld(ax, ay);
    LineToWorld(bx, by);
    LineToWorld(cxp, cyp);
    MoveToWorld(bx, by);
    LineToWorld(dx, dy);
    // Screen y counts downwards from the top, hence the subtraction from ScreenHeight; up lifts
    // the text by that many pixels. With scale 2 and height 600, a point 50 right of and 100 above
    // the view's minimum, with up = 8, puts the text at (101, 392).
    auto label = [&](float wx, float wy, int up, const std::string& text) {
        const int sx = static_cast<int>(std::nearbyint((wx - ViewMinX) * ViewScaleX)) + 1;
        const int sy = ScreenHeight - static_cast<int>(std::nearbyint((wy - ViewMinY) * ViewScaleY)) - up;
        SetDrawMode(platform::R2_COPYPEN, 12);
        DrawDosText(sx, sy, text);
    };
    float lx = 0, ly = 0;
    project(bounds.Max.X, bounds.Max.Y, bounds.Min.Z, lx, ly);
    label(dx, dy, 8, "lu");
    label(lx, ly, 0, "ro");
    float ox = 0, oy = 0;
    project(0.0f, 0.0f, 0.0f, ox, oy);
    const float sx = (ox - ViewMinX) * ViewScaleX, sy = static_cast<float>(ScreenHeight) - (oy - ViewMinY) * ViewScaleY;
    // The limit keeps the rounded values inside int16_t; an origin farther out gets no mark.
    if (std::fabs(sx) <= 32766.0f && std::fabs(sy) <= 32766.0f)
        DrawCrossFlag(static_cast<int16_t>(std::nearbyint(sx)), static_cast<int16_t>(std::nearbyint(sy)), kOriginColour);
    SetCopyMode();
}

bool WriteHelixToFile(const std::string& name, float centreX, float centreY, float radius, float startAngle,
                      float angleStep, float pitch, float depth) {
    constexpr float kPi = std::numbers::pi_v<float>;
    // The lower limits also make z grow with each step, which is what ends the loop below.
    if (radius <= 0.009f || angleStep <= kPi / 2000.0f || pitch <= 0.009f || depth <= 0.009f) return false;
    TFileVar f;
    AssignFile(f, name);
    const uint8_t saved = FileMode;
    FileMode = 2;
    // An existing file must be opened without emptying it, since the helix is added after its
    // records by the seek to the end.
    if (FileOrMatchExists(name))
        ResetFile(f, sizeof(TVectorRecord));
    else
        RewriteFile(f, sizeof(TVectorRecord));
    FileMode = saved;
    bool failed = TakeIOResult() != 0;
    if (!failed) {
        SeekFile(f, FileSizeOf(f));
        failed = TakeIOResult() != 0;
    }
    if (!failed) {
        SetDrawMode(platform::R2_COPYPEN, CurrentLayerPen());
        constexpr size_t kBlock = 5000;
        std::vector<TVectorRecord> points;
        points.reserve(kBlock);
        // A short write counts as a failure too, and setting failed also stops the point loop.
        auto flush = [&] {
            uint32_t done = 0;
            BlockWrite(f, points.data(), static_cast<uint32_t>(points.size()), done);
            if (TakeIOResult() != 0 || done != points.size()) failed = true;
            points.clear();
        };
        float z = 0.0f, angle = startAngle;
        bool first = true;
        // No point lies deeper than depth, and the helix may end short of it. With pitch 1 and a
        // step of a quarter turn, z grows by 0.25, so depth 0.9 gives points at 0, 0.25, 0.5 and
        // 0.75.
        while (z <= depth && !failed) {
            const TVectorRecord p{first ? op::ContourStart : op::Point3D, centreX + radius * std::cos(angle),
                                  centreY + radius * std::sin(angle), z};
            if (first)
                MoveToWorld(p.X, p.Y);
            else
                LineToWorldMarked(p.X, p.Y);
            first = false;
            points.push_back(p);
            if (points.size() == kBlock) flush();
            z += pitch * angleStep / (2.0f * kPi);
            angle -= angleStep;
            // One added turn brings the falling angle back above zero for steps up to a full turn:
            // 0.1 less a step of 0.2 becomes about 6.18.
            if (angle < 0.0f) angle += 2.0f * kPi;
        }
        if (!failed && !points.empty()) flush();
        CloseFile(f);
        // A failed close counts as well, so true is returned only when the open, the writes and
        // the close have all succeeded.
        if (TakeIOResult() != 0) failed = true;
    }
    if (failed) {
        ShowErrorMessage(8);
        return false;
    }
    return true;
}

}  // namespace zevo
