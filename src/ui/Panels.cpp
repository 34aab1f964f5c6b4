/*
 * Panels are drawn straight onto the window: opening one first saves the screen beneath it, and
 * closing it puts that picture back and frees it. A panel opened with a repaint routine also holds
 * a slot in PanelRepaintTable, through which a window repaint renews the save-unders in the order
 * they were taken and calls the routines. Dragging, dialog captions, buttons and list clicks build
 * on the same panel coordinates and on the global cursor and mouse state. View panels go further
 * and make the inside of a panel stand for the whole screen by swapping the global sizes and view
 * values, so these must be restored in matching pairs.
 */
#include "ui/Panels.h"

#include <algorithm>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/ErrorNumbers.h"
#include "core/MainWindow.h"
#include "core/NamedBitmaps.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "platform/BitmapFiles.h"
#include "platform/ButtonHandBack.h"
#include "ui/BitmapButtons.h"
#include "ui/DialogLayout.h"
#include "ui/PanelFaces.h"
#include "ui/RedrawModes.h"
#include "ui/ViewTransform.h"

namespace zevo {

// A slot is free while its Repaint is null. The panel remembers its index in PanelSlot, with -1
// for none.
TPanelRepaintEntry PanelRepaintTable[kPanelRepaintSlots];
// Created at the first opening and kept after closing, so that the next opening can reuse it.
TPopupPanel* ViewOverlayPanel = nullptr;

// Is 0 while the inside of a panel stands for the screen; RestoreMainScreen puts the saved value
// back.
int16_t HeaderHeight = 0;

namespace {

constexpr uint8_t kArrowShape = 4;
constexpr uint8_t kArrowShapeSaved = 132;

// The corner of a save-under: one pixel up and left of the panel, except at 0.
int16_t SaveCorner(int16_t v) { return v == 0 ? v : static_cast<int16_t>(v - 1); }

// Rounds down to a multiple of step (for pointer positions left of or above 0 too).
int FloorTo(int v, int step) { return (v >= 0 ? v / step : -((-v + step - 1) / step)) * step; }

// PanelSlot is -1 for a panel without a routine, so this test has to come before each use of it as
// a table index.
bool ValidSlot(int slot) { return slot >= 0 && slot < kPanelRepaintSlots; }

// X2 and Y2 may end up equal to the screen size, one past the last pixel. Rows is not adapted, so
// the height of the save-under still follows the caller's value.
void ClampToWindow(TPopupPanel& panel) {
    if (panel.X1 < 0) panel.X1 = 0;
    if (panel.X2 > ScreenWidth) panel.X2 = ScreenWidth;
    if (panel.Y1 < 0) panel.Y1 = 0;
    if (panel.Y2 > ScreenHeight) panel.Y2 = ScreenHeight;
}

// The origin depends on the corner, so it is computed again after clamping and after a drag. A
// panel at (0, 0) gets its text at (8, 38).
void SetTextOrigin(TPopupPanel& panel) {
    panel.TextX = static_cast<int16_t>(panel.X1 + 8);
    panel.TextY = static_cast<int16_t>(panel.Y1 + 38);
}

// The save-under, as far as it lies in the window, is wholly in the update area of the
// repaint (whose right and bottom edges are outside it).
bool SaveUnderInUpdateRect(const TSaveUnder& s) {
    // The part outside the window is cut off and the edges become inclusive, hence the strict
    // comparison on the right and at the bottom. A save-under at X 100 that is 50 wide covers 100
    // to 149 and needs UpdateRect.right to be at least 150.
    const int left = std::max(s.X, 0), top = std::max(s.Y, 0);
    const int right = std::min(s.X + platform::BitmapWidth(s.Bitmap), static_cast<int>(ScreenWidth)) - 1;
    const int bottom = std::min(s.Y + platform::BitmapHeight(s.Bitmap), static_cast<int>(ScreenHeight)) - 1;
    if (right < left || bottom < top) return false;
    return UpdateRect.left <= left && UpdateRect.top <= top && UpdateRect.right > right && UpdateRect.bottom > bottom;
}

// Takes anew, in the order they were taken, the save-unders that a repaint of the whole
// area beneath them made stale: from the `next` one of `taken` (a copy of the list, as the
// repaint routines may close panels) up to and including `last` (nullptr: to the end).
void RetakeSaveUndersUpTo(const std::vector<TSaveUnder>& taken, size_t& next, const platform::Bitmap* last) {
    while (next < taken.size()) {
        // The caller's next moves on even when nothing is taken anew, so successive calls go
        // through the list just once.
        const platform::Bitmap* bitmap = taken[next++].Bitmap;
        const auto& now = SaveUnders();
        // A bitmap no longer in the current list was given up by a repaint routine in the meantime
        // and is passed over.
        const auto s = std::find_if(now.begin(), now.end(), [&](const TSaveUnder& u) { return u.Bitmap == bitmap; });
        if (s != now.end() && SaveUnderInUpdateRect(*s)) RetakeSaveUnder(bitmap);
        if (bitmap == last) return;
    }
}

// A panel opened again before it was closed would lose its save-under: it is freed.
void DropStaleSaveUnder(platform::Bitmap*& bitmap) {
    // Frees the old picture without drawing it.
    if (bitmap) FreeScreenRect(bitmap);
    bitmap = nullptr;
}

// The panel is gone: a press inside it (its OK, a list row, a field) was its own and
// reaches nothing beneath it. The save-under may reach below Y2.
void HandBackPanelPresses(const TPopupPanel& panel) {
    // With Y1 0, Rows 10 and Y2 159 this gives 160, the last line the save-under reaches.
    const int bottom = std::max<int>(panel.Y2, panel.Y1 + 16 * panel.Rows);
    const uint32_t ended = platform::HandBackButtons(panel.X1, panel.Y1, panel.X2 + 1, bottom + 1);
    if (ended == 0) return;
    // The value 128 in MouseKeyFlags is handled as a middle press of its own and cleared as a
    // whole; otherwise just the bits of the ended buttons are removed.
    const bool middle = (ended & platform::MK_MBUTTON) && MouseKeyFlags == 128;
    MouseKeyFlags = middle ? 0 : static_cast<uint8_t>(MouseKeyFlags & ~ended);
    // MouseButtons is cleared only if the button it reports is one that ended, so a press of
    // another button stays visible to the caller.
    if ((MouseButtons == kMouseLeft && (ended & platform::MK_LBUTTON)) ||
        (MouseButtons == kMouseRight && (ended & platform::MK_RBUTTON)) || (MouseButtons == 1 && middle))
        MouseButtons = 0;
}

// The cursor is taken off the screen before the picture changes under it. The null pointer
// afterwards marks the panel as closed, which makes a second ClosePanel do nothing.
void RestoreAndClose(int16_t x1, int16_t y1, platform::Bitmap*& saved) {
    HideSoftwareCursor();
    RestoreUnderPanel(x1, y1, saved);
    saved = nullptr;
}

void DrawPlainButton(TScreenRect& button) {
    DrawBitmapButton("", "", button, kColourFace, kColourBlack, false);
}

// XOR drawing cancels itself: a second call with the same dx and dy removes the outline. Each
// outline must therefore be erased with the offsets it was drawn with, before they change.
void DrawOutlineXor(const TPopupPanel& panel, int dx, int dy) {
    SetDrawMode(platform::R2_XORPEN, 7);
    SetLineStyle(0, 0xFFFF, 1);
    DrawFrameRect(panel.X1 + dx, panel.Y1 + dy, panel.X2 + dx, panel.Y2 + dy);
}

}  // namespace

// ---- Panels ---------------------------------------------------------------------------------

void SaveUnderPanel(int16_t x1, int16_t x2, int16_t y1, int16_t rows, platform::Bitmap*& bitmap) {
    // For y1 64 and 10 rows the saved area runs from 63 to 223, the last line of a panel 160
    // pixels high. The corner passed to NoteSaveUnder must be the one saved here, as the repaint
    // compares it with the update area.
    const int left = SaveCorner(x1), top = SaveCorner(y1);
    SaveScreenRect(left, top, x2, top + 16 * rows, bitmap);
    NoteSaveUnder(bitmap, left, top);
}

// The corner is derived again from x1 and y1, so they must still be the values used for saving.
// Without a bitmap nothing happens.
void RestoreUnderPanel(int16_t x1, int16_t y1, platform::Bitmap*& bitmap) {
    if (!bitmap) return;
    RestoreAndFreeScreenRect(SaveCorner(x1), SaveCorner(y1), bitmap);
}

// The caller sets the rectangle and Rows beforehand. Clamping comes before saving because closing
// computes the restore position from the clamped corner.
void OpenPanel(TPopupPanel& panel) {
    panel.PanelSlot = -1;
    ClampToWindow(panel);
    DropStaleSaveUnder(panel.SavedScreen);
    SaveUnderPanel(panel.X1, panel.X2, panel.Y1, panel.Rows, panel.SavedScreen);
    SetTextOrigin(panel);
}

// Without a routine, or with every slot taken, CalcErrorCode is set but the panel still opens,
// with PanelSlot -1. The table keeps the address of the panel, so the object must stay in place
// until it is closed.
void OpenPanelWithCallback(Handler repaint, TPopupPanel& panel) {
    ClampToWindow(panel);
    panel.PanelSlot = -1;
    if (!repaint) {
        CalcErrorCode = kErrCancelled;
    } else {
        // Takes the first free slot. Slots are used again after closing, so their order need not
        // be the order in which the panels were opened.
        for (int i = 0; i < kPanelRepaintSlots; ++i) {
            if (!PanelRepaintTable[i].Repaint) {
                PanelRepaintTable[i].Repaint = repaint;
                panel.PanelSlot = static_cast<int8_t>(i);
                break;
            }
        }
        if (panel.PanelSlot < 0) CalcErrorCode = kErrCancelled;
    }
    DropStaleSaveUnder(panel.SavedScreen);
    SaveUnderPanel(panel.X1, panel.X2, panel.Y1, panel.Rows, panel.SavedScreen);
    SetTextOrigin(panel);
    // Filled in after clamping, because DispatchPanelRepaints compares the corner in the entry
    // with that of the panel.
    if (ValidSlot(panel.PanelSlot)) {
        TPanelRepaintEntry& entry = PanelRepaintTable[panel.PanelSlot];
        entry.X1 = panel.X1;
        entry.X2 = panel.X2;
        entry.Y1 = panel.Y1;
        entry.Rows = panel.Rows;
        entry.Panel = &panel;
    }
}

// A set SavedScreen means the panel is open; otherwise the call does nothing.
void ClosePanel(TPopupPanel& panel) {
    if (!panel.SavedScreen) return;
    RestoreAndClose(panel.X1, panel.Y1, panel.SavedScreen);
    HandBackPanelPresses(panel);
}

void ClosePanelWithCallback(TPopupPanel& panel) {
    if (!panel.SavedScreen) return;
    RestoreAndClose(panel.X1, panel.Y1, panel.SavedScreen);
    HandBackPanelPresses(panel);
    // Emptying the entry frees the slot and keeps the repaint from calling the routine of a closed
    // panel.
    if (ValidSlot(panel.PanelSlot)) PanelRepaintTable[panel.PanelSlot] = TPanelRepaintEntry{};
    panel.PanelSlot = -1;
}

void DispatchPanelRepaints() { DispatchPanelRepaints(true); }

// With beneathDrawn false the list stays empty: no save-under is taken anew and just the routines
// in the update area run.
void DispatchPanelRepaints(bool beneathDrawn) {
    const std::vector<TSaveUnder> taken = beneathDrawn ? SaveUnders() : std::vector<TSaveUnder>{};
    size_t next = 0;
    for (int slot = 0; slot < kPanelRepaintSlots; ++slot) {
        const TPanelRepaintEntry& entry = PanelRepaintTable[slot];
        // The height comes from Rows at 16 pixels each, like that of the save-under, and not from
        // Y2.
        if (!entry.Repaint || !IsInUpdateRect(entry.X1, entry.Y1, entry.X2, entry.Y1 + 16 * entry.Rows)) continue;
        // The panel's save-under, and those of the panels opened before it, are taken anew
        // before the routine draws it.
        const TPopupPanel* panel = entry.Panel;
        // Checks that the entry still describes this open panel and that its save-under is yet to
        // be handled. If the panel in slot 0 was opened after the one in slot 1, slot 0 renews
        // both, and slot 1 then just calls its routine. Without the search, the call would run on
        // to the end of the list and take panels opened later too early.
        if (panel && panel->PanelSlot == slot && panel->SavedScreen && panel->X1 == entry.X1 && panel->Y1 == entry.Y1 &&
            std::any_of(taken.begin() + static_cast<ptrdiff_t>(next), taken.end(),
                        [&](const TSaveUnder& s) { return s.Bitmap == panel->SavedScreen; }))
            RetakeSaveUndersUpTo(taken, next, panel->SavedScreen);
        entry.Repaint();
    }
    // The panels without a routine opened after the last one drawn: their owners draw them
    // again when they see the repaint, or they stay away until closed.
    RetakeSaveUndersUpTo(taken, next, nullptr);
}

// The inner frame starts 28 pixels down to leave room for the caption bar, or 4 pixels down when
// there is no caption.
void DrawPanelFrame(const TPopupPanel& panel, const std::string& caption, int captionEnd) {
    DrawPanelBox(panel.X1, panel.Y1, panel.X2, panel.Y2, caption, captionEnd);
    DrawFieldFrame(panel.X1 + 4, caption.empty() ? panel.Y1 + 4 : panel.Y1 + 28, panel.X2 - 4, panel.Y2 - 4, 0);
}

void OpenTopPanel(TPopupPanel& panel, int16_t rightX, const std::string& caption) {
    panel.X1 = 0;
    panel.Y1 = 0;
    panel.X2 = rightX;
    panel.Y2 = static_cast<int16_t>(16 * panel.Rows - 1);
    panel.CellAligned = 1;
    OpenPanel(panel);
    DrawPanelFrame(panel, caption);
}

// Like OpenTopPanel it needs Rows set beforehand, but it reaches from MenuPanelLeft to the right
// edge of the screen.
void OpenSidePanel(TPopupPanel& panel, const std::string& caption) {
    panel.X1 = MenuPanelLeft;
    panel.Y1 = static_cast<int16_t>(GraphicArea.Y1 + 16);
    panel.X2 = ScreenWidth;
    panel.Y2 = static_cast<int16_t>(panel.Y1 + 16 * panel.Rows - 1);
    panel.CellAligned = 1;
    OpenPanel(panel);
    DrawPanelFrame(panel, caption);
}

void OpenInfoPanel(TPopupPanel& panel) {
    panel.Rows = 10;
    OpenTopPanel(panel, 416, "");
}

void OpenViewOverlayPanel() {
    HideSoftwareCursor();
    if (!ViewOverlayPanel) ViewOverlayPanel = new TPopupPanel;
    TPopupPanel& panel = *ViewOverlayPanel;
    panel.X1 = 0;
    panel.X2 = GraphicArea.X2;
    panel.Y1 = GraphicArea.Y1;
    panel.Y2 = GraphicArea.Y2;
    const int height = panel.Y2 - panel.Y1;
    // Rounded up so that a partly filled last row is saved too: a height of 100 gives 7 rows, or
    // 112 pixels.
    panel.Rows = static_cast<int16_t>(height > 0 ? (height + 15) / 16 : height / 16);
    OpenPanel(panel);
}

// The object itself is kept; if it is not open, ClosePanel returns at once.
void CloseViewOverlayPanel() {
    if (ViewOverlayPanel) ClosePanel(*ViewOverlayPanel);
}

// Gives up the save-under without putting it back on the screen, unlike CloseViewOverlayPanel.
void FreeViewOverlayPanel() {
    if (!ViewOverlayPanel) return;
    DropStaleSaveUnder(ViewOverlayPanel->SavedScreen);
    delete ViewOverlayPanel;
    ViewOverlayPanel = nullptr;
}

// Moves the panel while the left button is held, showing an XOR outline; on release the
// panel's picture is carried to the new place and the old save-under is put back.
void DragPanel(TPopupPanel& panel) {
    if (MouseButtons != kMouseLeft) return;
    // Only a press in the top strip, from Y1 to Y1 + 22, starts a drag.
    if (CursorX < panel.X1 || CursorX > panel.X2 || CursorY < panel.Y1 || CursorY > panel.Y1 + 22) return;
    HideSoftwareCursor();
    const bool cells = panel.CellAligned != 0;
    // The limits are whole cells, so that a panel pushed against the edge stays on the grid: a
    // width of 1366 gives 1360.
    const int maxX = cells ? (ScreenWidth / 8) * 8 : ScreenWidth;
    const int maxY = cells ? (ScreenHeight / 16) * 16 : ScreenHeight;
    const int bottom = cells ? panel.Y1 + 16 * panel.Rows : panel.Y2;
    auto pointerX = [&] { return cells ? FloorTo(CursorX, 8) : CursorX; };
    auto pointerY = [&] { return cells ? FloorTo(CursorY, 16) : CursorY; };

    // Offsets are measured from this starting point and not added up step by step, so the panel
    // follows the pointer again correctly after it has been held at an edge.
    const int startX = pointerX(), startY = pointerY();
    int lastX = startX, lastY = startY;
    int dx = 0, dy = 0;
    DrawOutlineXor(panel, dx, dy);
    for (;;) {
        RunDialogTrackStep();
        if (MouseButtons != kMouseLeft) break;
        const int px = pointerX(), py = pointerY();
        // Redrawing happens only when the pointer, rounded to the grid if there is one, has
        // changed place.
        if (px == lastX && py == lastY) continue;
        // Erases the outline at its old place, so this has to come before dx and dy change.
        DrawOutlineXor(panel, dx, dy);
        dx = px - startX;
        // Keeps the panel inside the limits: with X1 40 and a pointer movement of -64, dx becomes
        // -40.
        if (panel.X1 + dx < 0)
            dx = -panel.X1;
        else if (panel.X2 + dx > maxX)
            dx = maxX - panel.X2;
        dy = py - startY;
        if (panel.Y1 + dy < 0)
            dy = -panel.Y1;
        else if (bottom + dy > maxY)
            dy = maxY - bottom;
        DrawOutlineXor(panel, dx, dy);
        lastX = px;
        lastY = py;
    }
    // Removes the last outline; the screen must be free of it before the panel's picture is taken
    // below.
    DrawOutlineXor(panel, dx, dy);
    SetCopyMode();
    if (dx == 0 && dy == 0) return;

    platform::Bitmap* picture = nullptr;
    // The order matters: take the panel's picture, uncover the old place with the old corner,
    // move, save what lies beneath the new place, then draw the picture. Saving earlier would put
    // parts of the panel itself into its new save-under when the two places overlap.
    SaveScreenRect(panel.X1, panel.Y1, panel.X2, panel.Y2, picture);
    RestoreUnderPanel(panel.X1, panel.Y1, panel.SavedScreen);
    panel.X1 = static_cast<int16_t>(panel.X1 + dx);
    panel.X2 = static_cast<int16_t>(panel.X2 + dx);
    panel.Y1 = static_cast<int16_t>(panel.Y1 + dy);
    panel.Y2 = static_cast<int16_t>(panel.Y2 + dy);
    SaveUnderPanel(panel.X1, panel.X2, panel.Y1, panel.Rows, panel.SavedScreen);
    // The entry has to move along, or repaints would test the old area and no longer match the
    // panel's corner.
    if (ValidSlot(panel.PanelSlot)) {
        TPanelRepaintEntry& entry = PanelRepaintTable[panel.PanelSlot];
        entry.X1 = panel.X1;
        entry.X2 = panel.X2;
        entry.Y1 = panel.Y1;
    }
    if (picture) RestoreAndFreeScreenRect(panel.X1, panel.Y1, picture);
    SetTextOrigin(panel);
}

// Rounds the centre down to the grid of 8 by 16 pixels: 1366 by 1080 gives (680, 528).
void GetScreenCentre(int16_t& x, int16_t& y) {
    x = static_cast<int16_t>(((ScreenWidth / 2) / 8) * 8);
    y = static_cast<int16_t>(((ScreenHeight / 2) / 16) * 16);
}

void SwitchToArrowCursor() {
    CursorShape = kArrowShape;
    DrawSoftwareCursor(CursorX, CursorY);
}

// Sets both shape variables alike and draws nothing, unlike SwitchToArrowCursor.
void SetArrowCursorShape() {
    CursorShape = kArrowShapeSaved;
    LastCursorShape = kArrowShapeSaved;
}

// ---- Dialog panels and bitmap buttons ----------------------------------------------------------

void MakeBitmapButton(TScreenRect& button, int16_t x, int16_t y, const std::string& bitmap) {
    // A hidden button leaves both its rectangle and the screen untouched. This is why
    // MakeCancelButton and MakeOkButton set Visible first, while DrawFileDialogCaption leaves the
    // choice to its caller.
    if (button.Visible == 0) return;
    button.X1 = x;
    button.Y1 = y;
    button.X2 = static_cast<int16_t>(x + 22);
    button.Y2 = static_cast<int16_t>(y + 22);
    DrawPlainButton(button);
    // The symbol of 16 by 16 pixels sits 3 pixels inside the button and must be drawn after its
    // face.
    DrawBitmapResource(x + 3, y + 3, 16, 16, bitmap, platform::SRCCOPY);
}

void MakeCancelButton(int16_t x, int16_t y, TScreenRect& button) {
    button.Visible = 1;
    MakeBitmapButton(button, x, y, "Abbruch");
}

void MakeOkButton(int16_t x, int16_t y, TScreenRect& button) {
    button.Visible = 1;
    MakeBitmapButton(button, x, y, "OK");
}

// Positions are given in cells: row 2, rightColumn 50 and 10 rows give Y1 32, X2 400 and Y2 191.
// The caption ends at 352, where the OK button begins.
void OpenDialogPanel(TPopupPanel& panel, int16_t row, int16_t rightColumn, int16_t rows, const std::string& caption,
                     TScreenRect& cancel, TScreenRect& ok) {
    panel.Rows = rows;
    panel.X1 = 0;
    panel.Y1 = static_cast<int16_t>(16 * row);
    panel.X2 = static_cast<int16_t>(8 * rightColumn);
    panel.Y2 = static_cast<int16_t>(panel.Y1 + 16 * rows - 1);
    OpenPanel(panel);
    // Everything from here on uses the coordinates of the panel after OpenPanel, which may have
    // clamped them.
    DrawPanelFace(panel.X1, panel.Y1, panel.X2, panel.Y2, caption, 1, panel.X2 - 48);
    MakeCancelButton(static_cast<int16_t>(panel.X2 - 26), static_cast<int16_t>(panel.Y1 + 4), cancel);
    MakeOkButton(static_cast<int16_t>(panel.X2 - 48), static_cast<int16_t>(panel.Y1 + 4), ok);
}

// Draws the same face and buttons as OpenDialogPanel but saves nothing beneath them. Note that ok
// comes before cancel here, the reverse of OpenDialogPanel.
void DrawDialogCaption(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const std::string& caption, TScreenRect& ok,
                       TScreenRect& cancel) {
    DrawPanelFace(x1, y1, x2, y2, caption, 1, x2 - 48);
    MakeCancelButton(static_cast<int16_t>(x2 - 26), static_cast<int16_t>(y1 + 4), cancel);
    MakeOkButton(static_cast<int16_t>(x2 - 48), static_cast<int16_t>(y1 + 4), ok);
}

void DrawDialogFrame(const TPopupPanel& panel, std::string caption, uint8_t framed, TScreenRect& ok,
                     TScreenRect& cancel) {
    ReportDialogCaption(caption, panel.X1, panel.X2 - 60, TDialogFont::Label,
                        TScreenRect{1, panel.X1, panel.Y1, panel.X2, panel.Y2});
    while (caption.size() > 1 && GetLabelTextWidth(caption) > panel.X2 - panel.X1 - 60) caption.pop_back();
    {
        const TOwnLayoutScope whole;  // the caption was told whole above, not as shortened
        DrawPanelFace(panel.X1, panel.Y1, panel.X2, panel.Y2, caption, 3);
    }
    if (framed != 0)
        DrawFieldFrame(panel.X1 + 4, panel.Y1 + 27, panel.X2 - 4, panel.Y2 - 4, 0);
    else
        DrawSunkenEdge(panel.X1 + 4, panel.Y1 + 27, panel.X2 - 4, panel.Y2 - 4);
    MakeCancelButton(static_cast<int16_t>(panel.X2 - 26), static_cast<int16_t>(panel.Y1 + 4), cancel);
    MakeOkButton(static_cast<int16_t>(panel.X2 - 48), static_cast<int16_t>(panel.Y1 + 4), ok);
}

void DrawFileDialogCaption(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const std::string& caption, int style,
                           TScreenRect& help, TScreenRect& open, TScreenRect& saveAs, TScreenRect& ok,
                           TScreenRect& cancel) {
    // The caption ends before the leftmost button shown in the bar.
    const TScreenRect* bar[] = {&cancel, &ok, &saveAs, &open, &help};
    int captionEnd = 0;
    // Goes from right to left, so the last visible button decides. With x2 400 and only cancel and
    // open visible, 374 is replaced by 308. Places are fixed, so a hidden button leaves a gap;
    // with none visible the value stays 0.
    for (int i = 0; i < 5; ++i)
        if (bar[i]->Visible != 0) captionEnd = x2 - 26 - 22 * i;
    DrawPanelFace(x1, y1, x2, y2, caption, style, captionEnd);
    const int16_t y = static_cast<int16_t>(y1 + 4);
    MakeBitmapButton(cancel, static_cast<int16_t>(x2 - 26), y, "Abbruch");
    MakeBitmapButton(ok, static_cast<int16_t>(x2 - 48), y, "OK");
    MakeBitmapButton(saveAs, static_cast<int16_t>(x2 - 70), y, "SpeichUnter");
    MakeBitmapButton(open, static_cast<int16_t>(x2 - 92), y, "OEFFNEN");
    MakeBitmapButton(help, static_cast<int16_t>(x2 - 114), y, "KHilfe");
}

// The edges count as inside here, unlike in StrictlyInside.
bool IsCursorInRect(const TScreenRect& rect) {
    return rect.X1 <= CursorX && CursorX <= rect.X2 && rect.Y1 <= CursorY && CursorY <= rect.Y2;
}

bool IsButtonClicked(const TScreenRect& button) { return MouseButtons == kMouseLeft && IsCursorInRect(button); }

namespace {

bool StrictlyInside(const TScreenRect& r, int x, int y) { return r.X1 < x && x < r.X2 && r.Y1 < y && y < r.Y2; }

// Each line is 16 pixels high: with y1 100, first 5 and the cursor at 140 the result is 5 + 2 = 7.
// A click below the last entry selects the last one. When the cursor is outside, line keeps its
// value.
bool ListLineAt(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t first, int16_t last, int16_t& line) {
    if (!(x1 < CursorX && CursorX < x2 && y1 < CursorY && CursorY < y2)) return false;
    int value = (CursorY - y1) / 16 + first;
    if (value > last) value = last;
    if (value < first) value = first;
    line = static_cast<int16_t>(value);
    return true;
}

}  // namespace

// The buttons are tested before the list, so they win where they overlap it. OK gives 8 and Cancel
// gives 3; without a hit both line and exitCode keep their values, so the caller must set them
// beforehand.
void CheckPanelClick(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t first, int16_t last,
                     const TScreenRect& ok, const TScreenRect& cancel, int16_t& line, uint8_t& exitCode) {
    ReadMouse(CursorX, CursorY);
    if (MouseButtons != kMouseLeft) return;
    if (StrictlyInside(ok, CursorX, CursorY))
        exitCode = 8;
    else if (StrictlyInside(cancel, CursorX, CursorY))
        exitCode = 3;
    else
        ListLineAt(x1, y1, x2, y2, first, last, line);
}

void ClickedListLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t first, int16_t last, int16_t& line) {
    ReadMouse(CursorX, CursorY);
    if (MouseButtons != kMouseLeft) return;
    ListLineAt(x1, y1, x2, y2, first, last, line);
}

// ---- Panel views ------------------------------------------------------------------------------

void SaveViewState(TViewState& state) {
    // The fields here and in RestoreViewState must match one for one. The clip window is not among
    // them, so a caller that changes it has to set it back separately.
    state.ViewScaleX = ViewScaleX;
    state.ViewScaleY = ViewScaleY;
    state.ViewMinX = ViewMinX;
    state.ViewMinY = ViewMinY;
    state.ViewMaxX = ViewMaxX;
    state.ViewMaxY = ViewMaxY;
    state.PenWorldX = PenWorldX;
    state.PenWorldY = PenWorldY;
    state.ScreenWidth = ScreenWidth;
    state.ScreenHeight = ScreenHeight;
    state.HeaderHeight = HeaderHeight;
    state.GraphicArea = GraphicArea;
}

void RestoreViewState(const TViewState& state) {
    ViewScaleX = state.ViewScaleX;
    ViewScaleY = state.ViewScaleY;
    ViewMinX = state.ViewMinX;
    ViewMinY = state.ViewMinY;
    ViewMaxX = state.ViewMaxX;
    ViewMaxY = state.ViewMaxY;
    PenWorldX = state.PenWorldX;
    PenWorldY = state.PenWorldY;
    ScreenWidth = state.ScreenWidth;
    ScreenHeight = state.ScreenHeight;
    HeaderHeight = state.HeaderHeight;
    GraphicArea = state.GraphicArea;
}

namespace {

// Covers just the values UsePanelAsScreen overwrites. The view window and scale stored by
// OpenViewPanel stay untouched for CloseViewPanel.
void SaveMainScreen(TPanelView& view) {
    view.ScreenWidth = ScreenWidth;
    view.HeaderHeight = HeaderHeight;
    view.ScreenHeight = ScreenHeight;
    view.GraphicArea = GraphicArea;
}

void RestoreMainScreen(const TPanelView& view) {
    ScreenWidth = view.ScreenWidth;
    HeaderHeight = view.HeaderHeight;
    ScreenHeight = view.ScreenHeight;
    GraphicArea = view.GraphicArea;
}

// The panel's inside as the screen: HeaderHeight 0, the screen size, GraphicArea from
// (0, 0) (its Visible byte unchanged).
void UsePanelAsScreen(int width, int height) {
    HeaderHeight = 0;
    ScreenWidth = static_cast<int16_t>(width);
    ScreenHeight = static_cast<int16_t>(height);
    GraphicArea.X1 = 0;
    GraphicArea.Y1 = 0;
    GraphicArea.X2 = ScreenWidth;
    GraphicArea.Y2 = ScreenHeight;
}

}  // namespace

// The panel's inside is still the active screen on return; LeavePanelView switches back to the
// main screen, and CloseViewPanel also restores the view values.
void OpenViewPanel(TPanelView& view, int16_t x1, int16_t y1, int16_t x2, int16_t y2, const TWorldRect& worldRect) {
    view.ViewMinX = ViewMinX;
    view.ViewMinY = ViewMinY;
    view.ViewMaxX = ViewMaxX;
    view.ViewMaxY = ViewMaxY;
    view.ViewScaleX = ViewScaleX;
    view.ViewScaleY = ViewScaleY;
    // Must run before UsePanelAsScreen, or the size of the panel would be stored as that of the
    // main screen.
    SaveMainScreen(view);
    view.X1 = x1;
    view.Y1 = y1;
    view.X2 = x2;
    view.Y2 = y2;
    // Always one row more than the whole rows in the difference: 159 gives 10 rows, 160 gives 11.
    view.Rows = static_cast<int16_t>((y2 - y1) / 16 + 1);
    DropStaleSaveUnder(view.SavedScreen);
    SaveUnderPanel(x1, x2, y1, view.Rows, view.SavedScreen);
    DrawPanelBox(x1, y1, x2, y2, "");
    DrawPanelEdge(x1 + 4, y1 + 4, x2 - 4, y2 - 4);
    UsePanelAsScreen(x2 - x1 - 6, y2 - y1 - 6);
    SetClipWindow(x1 + 6, y1 + 6, x2 - 6, y2 - 6);
    SetViewWindow(worldRect);
    FillRectangleRgb(0, 0, x2 - x1 - 12, y2 - y1 - 12, ColourNumberToColorRef(kColourFace));
    view.PanelSlot = -1;
}

// To be called while the main screen is active and paired with LeavePanelView. A second call in
// between would overwrite the saved main screen with the size of the panel.
void EnterPanelView(TPanelView& view, uint8_t clear) {
    SaveMainScreen(view);
    UsePanelAsScreen(view.X2 - view.X1 - 12, view.Y2 - view.Y1 - 12);
    SetClipWindow(view.X1 + 6, view.Y1 + 6, view.X2 - 6, view.Y2 - 6);
    if (clear != 0)
        FillRectangleRgb(0, 0, view.X2 - view.X1 - 12, view.Y2 - view.Y1 - 12, ColourNumberToColorRef(kColourFace));
}

void LeavePanelView(const TPanelView& view) {
    RestoreMainScreen(view);
    // Uses the sizes just restored, so it has to follow RestoreMainScreen.
    SetClipWindow(0, 0, ScreenWidth, ScreenHeight);
}

// The globals are overwritten from view even when there is no save-under, so view must have been
// filled by OpenViewPanel.
void CloseViewPanel(TPanelView& view) {
    ViewMinX = view.ViewMinX;
    ViewMinY = view.ViewMinY;
    ViewMaxX = view.ViewMaxX;
    ViewMaxY = view.ViewMaxY;
    ViewScaleX = view.ViewScaleX;
    ViewScaleY = view.ViewScaleY;
    RestoreMainScreen(view);
    HideSoftwareCursor();
    RestoreUnderPanel(view.X1, view.Y1, view.SavedScreen);
}

// ---- Dialog tracking step -------------------------------------------------------------------

void RunDialogTrackStep() {
    // Remembered before TrackCursor, which may change them, so that a change can be recognised
    // afterwards.
    const int16_t x = CursorX, y = CursorY;
    const uint8_t buttons = MouseButtons;
    TrackCursor();
    const bool nothingNew = LastKeyCode == 255 && CursorX == x && CursorY == y && MouseButtons == buttons &&
                            ViewEvent == 0 && KeyQueueCount == 0;
    // Waiting only when nothing has changed keeps a tracking loop from spinning, yet lets it
    // handle a movement, click, key or view event at once.
    if (nothingNew) WaitForMessage();
}

// Empties the slots without closing their panels, so ClosePanel draws nothing back here.
void ResetPanels() {
    for (TPanelRepaintEntry& entry : PanelRepaintTable) entry = TPanelRepaintEntry{};
    ForgetSaveUnders();
    FreeViewOverlayPanel();
    HeaderHeight = 0;
}

}  // namespace zevo
