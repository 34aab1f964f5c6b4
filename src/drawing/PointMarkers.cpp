/*
 * Draws numbered markers on the screen and lets one follow the cursor until a point is picked. The
 * shared state is one table, created on first use, whose entries pair a screen rectangle with the
 * bitmap of what was under it. DrawPointMarker saves that piece and paints over it;
 * RestorePointMarker puts it back. A marker has to be restored before it is drawn elsewhere,
 * because saving again drops the old bitmap and the old marker would stay visible. PickPoint3D
 * runs this pair in its wait loop, and PickPointRecord wraps it for a full record.
 */
#include "drawing/PointMarkers.h"

#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "drawing/SnapModeMenu.h"
#include "platform/Dc.h"
#include "ui/CursorTracking.h"
#include "ui/Markers.h"
#include "ui/PointInput.h"
#include "ui/StatusLine.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

constexpr uint16_t kMsgPickPoint = 32;
constexpr uint16_t kFollowColour = 14;
constexpr uint16_t kDoneColour = 12;
constexpr uint16_t kUnknownColour = 14;
constexpr int kMarkers = 4;

struct Entry {
    TPointMarker rect;
    platform::Bitmap* bitmap = nullptr;
};

std::unique_ptr<std::array<Entry, kMarkers>> Table;

std::array<Entry, kMarkers>& TableNow() {
    if (!Table) Table = std::make_unique<std::array<Entry, kMarkers>>();
    return *Table;
}

// Numbers outside 0 to 3 share entry 0, so an unnumbered marker and marker 0 cannot both have
// their background saved.
Entry& EntryOf(int16_t n) { return TableNow()[static_cast<size_t>(n < 0 || n >= kMarkers ? 0 : n)]; }

bool InView(const TVectorRecord2D& p) {
    return p.X >= ViewMinX && p.X <= ViewMaxX && p.Y >= ViewMinY && p.Y <= ViewMaxY;
}

// The screen point of a world point in the view, rounded to the nearest pixel.
void ScreenPoint(const TVectorRecord2D& p, int& sx, int& sy) {
    sx = static_cast<int>(std::nearbyint(GraphicArea.X1 + (p.X - ViewMinX) * ViewScaleX));
    // World Y grows upwards and screen Y downwards, hence the bottom edge minus the offset. With
    // Y2 = 500, ViewMinY = 0 and a scale of 2, world Y 30 lands on 440.
    sy = static_cast<int>(std::nearbyint(GraphicArea.Y2 - (p.Y - ViewMinY) * ViewScaleY));
}

std::string Readout(const TVectorRecord2D& p, float z) {
    return "x=" + FormatNumber(0, 3, p.X) + " y=" + FormatNumber(0, 3, p.Y) + " z=" + FormatNumber(0, 3, z);
}

}  // namespace

void FreePointMarkers() {
    if (!Table) return;
    for (Entry& e : *Table) FreeScreenRect(e.bitmap);
    Table.reset();
}

void ResetPointMarkers() { FreePointMarkers(); }

TPointMarker PointMarkerEntry(int16_t n) {
    if (!Table) return {};
    return EntryOf(n).rect;
}

void SavePointMarkerBackground(const TVectorRecord2D& point, int16_t n) {
    Entry& e = EntryOf(n);
    // The old bitmap is freed without being put back, and the rectangle is cleared at once so that
    // the early returns below leave the entry marked as unsaved.
    FreeScreenRect(e.bitmap);
    e.rect = TPointMarker{};
    if (!InView(point)) return;
    // A cursor left on the screen would become part of the saved piece and reappear on restore.
    HideSoftwareCursor();
    int sx = 0, sy = 0;
    ScreenPoint(point, sx, sy);
    // Near the left edge, with GraphicArea.X1 = 100 and sx = 104, the span 94 to 144 is cut to 100
    // to 144.
    int x1 = sx - 10, y1 = sy - 10, x2 = sx + 40, y2 = sy + 10;
    // Clipped to the view; a corner beyond the far side leaves nothing to save.
    if (x1 < GraphicArea.X1) x1 = GraphicArea.X1;
    if (y1 < GraphicArea.Y1) y1 = GraphicArea.Y1;
    if (x2 > GraphicArea.X2) x2 = GraphicArea.X2;
    if (y2 > GraphicArea.Y2) y2 = GraphicArea.Y2;
    if (x1 > GraphicArea.X2 || y1 > GraphicArea.Y2 || x2 < x1 || y2 < y1) return;
    SaveScreenRect(x1, y1, x2, y2, e.bitmap);
    // The rectangle is stored after the bitmap is known to exist, so that Saved() does not report
    // a piece that could not be saved.
    if (e.bitmap == nullptr) return;
    e.rect = TPointMarker{static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                          static_cast<int16_t>(y2)};
}

void RestorePointMarker(int16_t n) {
    if (!Table) return;
    HideSoftwareCursor();
    Entry& e = EntryOf(n);
    if (e.rect.Saved() && e.bitmap != nullptr) RestoreAndFreeScreenRect(e.rect.X1, e.rect.Y1, e.bitmap);
    FreeScreenRect(e.bitmap);
    e.rect = TPointMarker{};
}

void RestorePointMarkers012() {
    for (int16_t n = 0; n < 3; ++n) RestorePointMarker(n);
}

void DrawPointMarker(const TVectorRecord2D& point, uint16_t colour, int16_t n, float z) {
    // Must come before the first stroke, or the marker itself would be in the saved piece.
    SavePointMarkerBackground(point, n);
    if (!InView(point)) return;
    int sx = 0, sy = 0;
    ScreenPoint(point, sx, sy);
    DrawCrossFlag(static_cast<int16_t>(sx), static_cast<int16_t>(sy), colour);
    if (n >= 0) {
        SetDrawMode(platform::R2_COPYPEN, colour);
        const uint32_t previous = platform::SetTextColor(DrawDC, ColourNumberToColorRef(colour));
        DrawDosText(sx - 11, sy - 10, std::string(1, static_cast<char>('1' + n)));
        if (z > kUnknownZ) {
            DrawDosText(sx + 2, sy - 10, FormatNumber(0, 3, z));
        } else {
            platform::SetTextColor(DrawDC, ColourNumberToColorRef(kUnknownColour));
            DrawDosText(sx + 2, sy - 10, "?");
        }
        // The device context keeps its text colour, so the one found before the labels is put
        // back.
        platform::SetTextColor(DrawDC, previous);
    }
    SetCopyMode();
}

void PickPoint3D(TVectorRecord2D& point, int16_t n, int16_t snapMode, float z) {
    const std::string prompt = GetMessageText(kMsgPickPoint, -39);
    TVectorRecord2D marked = point;
    WaitMouseButtonsUp();
    RestorePointMarker(n);
    DrawPointMarker(marked, kFollowColour, n, z);
    ShowStatusText(prompt);
    ShowStatusHint(Readout(point, z));
    ClearKeyQueue();
    std::string typed;
    do {
        EditStatusLineText(typed);
        // The marker moves while no button is down; a left click without typed numbers then takes
        // the place last drawn.
        if ((CursorWorldPos.X != marked.X || CursorWorldPos.Y != marked.Y) && MouseButtons == 0) {
            RestorePointMarker(n);
            marked = TVectorRecord2D{point.Op, CursorWorldPos.X, CursorWorldPos.Y};
            DrawPointMarker(marked, kFollowColour, n, z);
        }
    } while (MouseButtons == 0);
    SetDrawMode(platform::R2_XORPEN, 13);
    RestorePointMarker(n);
    // The result of the menu is read from the cursor position afterwards. For a snapMode below -2
    // this branch is passed over.
    if (MouseButtons == 1 && snapMode >= -2) {
        TVectorRecord2D reference{0, CursorWorldPos.X, CursorWorldPos.Y};
        std::string text = prompt;
        RunSnapModeMenu(reference, text, snapMode);
        point = TVectorRecord2D{op::Point, CursorWorldPos.X, CursorWorldPos.Y};
        DrawPointMarker(point, kDoneColour, n, z);
    } else if (MouseButtons == kMouseLeft) {
        TypedPoints typedPoints{};
        uint8_t count = 0;
        ParseTypedPoints(typed, typedPoints, 2, count);
        if (count == 2) {
            marked.X = typedPoints[0].X;
            marked.Y = typedPoints[0].Y;
        }
        DrawPointMarker(marked, kDoneColour, n, z);
        point = TVectorRecord2D{op::Point, marked.X, marked.Y};
    } else {
        // Here point is still as passed in, so the marker goes back to its old place before Op
        // reports the cancel.
        DrawPointMarker(point, kDoneColour, n, z);
        point.Op = 0;
    }
    ClearStatusLine();
}

void PickPointRecord(TVectorRecord& record, int16_t n, int16_t snapMode) {
    TVectorRecord2D p{record.Op, record.X, record.Y};
    PickPoint3D(p, n, snapMode, record.Z);
    // PickPoint3D returns op 10 or 0, so the op the record had before cannot be mistaken for a
    // result.
    if (p.Op == op::Point) {
        record.Op = op::Point;
        record.X = p.X;
        record.Y = p.Y;
    }
    RestoreStatusLine();
}

}  // namespace zevo
