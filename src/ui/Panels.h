// Popup panels: the rectangles the code-drawn dialogs occupy on the main window.
//
// Before a dialog draws, the screen under its panel is copied into an off-screen bitmap
// (the save-under); when the dialog ends the copy is put back, so nothing behind a
// dialog ever has to be redrawn. The module keeps the table of panels whose owners
// redraw them when the window is repainted, drags panels by their caption strip, opens
// the standard panels (top, side, the whole graphics view, the dialog panel with OK and
// Abbruch), makes the small bitmap buttons they carry, tests clicks on panels and
// buttons, and turns a panel into a small graphics view of its own (TPanelView).
//
// Coordinates are client pixels, x to the right and y downwards; text rows are 16
// pixels high and text columns 8 wide. The save-under of a panel covers the columns
// X1 - 1 ... X2 and the 16 x Rows + 1 pixel rows from Y1 - 1, whatever Y2 is; the -1
// is left out for a coordinate that is 0.
//
// The dialog loops of the kit (choice menus, questions, dragging) run the pointer
// tracking one step at a time (RunDialogTrackStep).
#pragma once

#include <cstdint>
#include <string>

#include "core/MainWindow.h"
#include "core/VectorRecords.h"
#include "platform/Dc.h"
#include "ui/CursorTracking.h"
#include "ui/ViewTransform.h"

namespace zevo {

// ---- Records ------------------------------------------------------------------------

// One open dialog's panel, owned by the dialog (usually a local variable). Open while
// SavedScreen is set. Note the order of the edges: X1, X2, Y1, Y2.
struct TPopupPanel {
    int16_t X1 = 0;  // left edge
    int16_t X2 = 0;  // right edge (included)
    int16_t Y1 = 0;  // top edge
    int16_t Y2 = 0;  // bottom edge (included)
    int16_t TextX = 0;  // X1 + 8 whenever the panel is opened or moved
    int16_t TextY = 0;  // Y1 + 38 whenever the panel is opened or moved
    int16_t Rows = 0;   // height of the save-under in 16-pixel rows; set by the caller
    platform::Bitmap* SavedScreen = nullptr;  // the save-under; nullptr while closed
    uint8_t CellAligned = 0;  // 1: dragged in whole cells, its bottom is Y1 + 16 Rows
    int8_t PanelSlot = -1;    // index of its entry in PanelRepaintTable, -1 for none
};

struct TPopupPanel;

// An entry of PanelRepaintTable: the owner's routine that redraws the whole panel from
// the owner's own state (nullptr: a free entry), a copy of the panel's place and the
// panel itself, whose save-under a repaint of the whole area beneath takes anew.
struct TPanelRepaintEntry {
    Handler Repaint = nullptr;
    int16_t X1 = 0, X2 = 0, Y1 = 0;
    int16_t Rows = 0;
    TPopupPanel* Panel = nullptr;
};

// A panel that is at the same time a small graphics view with its own world window,
// with the saved state of the main view.
struct TPanelView {
    int16_t X1 = 0, X2 = 0, Y1 = 0, Y2 = 0;
    platform::Bitmap* SavedScreen = nullptr;
    int8_t PanelSlot = -1;
    int16_t Rows = 0;
    float ViewMinX = 0, ViewMinY = 0, ViewMaxX = 0, ViewMaxY = 0;
    float ViewScaleX = 0, ViewScaleY = 0;
    int16_t HeaderHeight = 0, ScreenWidth = 0, ScreenHeight = 0;
    TScreenRect GraphicArea;
};

// ---- Module state -----------------------------------------------------------------------

inline constexpr int kPanelRepaintSlots = 16;
// Panels redrawn by their owners when the window is repainted; cleared at start.
extern TPanelRepaintEntry PanelRepaintTable[kPanelRepaintSlots];
// The panel that covers the whole graphics view while a layer or selection panel
// temporarily replaces the view; nullptr when none.
extern TPopupPanel* ViewOverlayPanel;


// ---- Panels ---------------------------------------------------------------------------------

// Clamps the rectangle to the window (0 ... ScreenWidth, 0 ... ScreenHeight), takes the
// save-under and sets TextX, TextY; PanelSlot := -1. Draws nothing.
void OpenPanel(TPopupPanel& panel);
// OpenPanel, and registers the routine in the first free entry of PanelRepaintTable.
// CalcErrorCode := 1 (and no entry) for a routine of nullptr or a full table; the panel
// is opened in every case.
void OpenPanelWithCallback(Handler repaint, TPopupPanel& panel);
// Hides the software cursor and puts the save-under back; a closed panel is left alone.
void ClosePanel(TPopupPanel& panel);
// ClosePanel, and frees the repaint entry. A panel already closed keeps its entry.
void ClosePanelWithCallback(TPopupPanel& panel);
// Copies (x1 - 1, y1 - 1)-(x2, y1 - 1 + 16 rows) into a new bitmap (no -1 at 0), noted as
// the save-under of a panel that stands (NoteSaveUnder) until it is freed.
void SaveUnderPanel(int16_t x1, int16_t x2, int16_t y1, int16_t rows, platform::Bitmap*& bitmap);
// Puts the bitmap back at (x1 - 1, y1 - 1) (no -1 at 0) and deletes it.
void RestoreUnderPanel(int16_t x1, int16_t y1, platform::Bitmap*& bitmap);
// Calls, in table order, every registered routine whose panel (X1, Y1)-(X2, Y1 + 16 Rows)
// meets the update area of the repaint. Called by the window repaint, after it drew what
// lies beneath the panels: when it drew the window beneath them anew (beneathDrawn), every
// panel that stands, with a routine or without, whose save-under lies wholly in the update
// area (as far as it lies in the window) takes it anew, in the order the panels were
// opened, and before the routines of the panels opened after it draw them, so that closing
// it after a resize puts back what the window shows now, not what it showed at the old
// size. A repaint that left the graphic area as it was (the panels on it still drawn) keeps
// every save-under.
void DispatchPanelRepaints(bool beneathDrawn);
// The same, with the window drawn anew beneath the panels.
void DispatchPanelRepaints();

// Standard panels, cell-aligned, drawn with DrawPanelFrame. The caller sets Rows.
void OpenTopPanel(TPopupPanel& panel, int16_t rightX, const std::string& caption);
void OpenSidePanel(TPopupPanel& panel, const std::string& caption);
// Ten rows, 416 pixels wide, no caption.
void OpenInfoPanel(TPopupPanel& panel);
// The grey panel box with the caption and a white field 4 pixels inside (below the
// caption bar when there is a caption). captionEnd: the left edge of the first button the
// caller puts into the caption bar, where the caption's room ends (0: none, the room runs to
// the bar's end); the caption is told to the dialog-layout seam with that room.
void DrawPanelFrame(const TPopupPanel& panel, const std::string& caption, int captionEnd = 0);

// The panel over the whole graphics view, in the order open, close, free by one caller.
void OpenViewOverlayPanel();
void CloseViewOverlayPanel();
void FreeViewOverlayPanel();

// Lets the user move an open panel by its caption strip (Y1 ... Y1 + 22) while the left
// button is held; returns at once unless the left button is down in that strip. The
// content moves as a picture: the caller moves the coordinates it keeps itself.
void DragPanel(TPopupPanel& panel);
// The centre of the window rounded down to whole character cells.
void GetScreenCentre(int16_t& x, int16_t& y);
// CursorShape := 4 (the platform arrow) and the cursor drawn at (CursorX, CursorY).
void SwitchToArrowCursor();
// CursorShape and LastCursorShape := 132 (the arrow with bit 128 set).
void SetArrowCursorShape();

// ---- Dialog panels and bitmap buttons ----------------------------------------------------------

// A visible button gets (x, y)-(x + 22, y + 22), a plain face and the 16 x 16 bitmap of
// the name at (x + 3, y + 3); an invisible one is neither drawn nor moved.
void MakeBitmapButton(TScreenRect& button, int16_t x, int16_t y, const std::string& bitmap);
// Make the button visible and draw it with the bitmap "Abbruch", respectively "OK".
void MakeCancelButton(int16_t x, int16_t y, TScreenRect& button);
void MakeOkButton(int16_t x, int16_t y, TScreenRect& button);
// A panel at the left edge from text row `row` to column `rightColumn`, `rows` rows high,
// with the grey face, the caption and Abbruch and OK in the caption bar.
void OpenDialogPanel(TPopupPanel& panel, int16_t row, int16_t rightColumn, int16_t rows, const std::string& caption,
                     TScreenRect& cancel, TScreenRect& ok);
// The grey face with the caption over the rectangle, Abbruch at (x2 - 26, y1 + 4) and OK
// 22 pixels left of it.
void DrawDialogCaption(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const std::string& caption, TScreenRect& ok,
                       TScreenRect& cancel);
// The face of style 3 with the caption shortened to fit, a white field (framed != 0) or a
// sunken edge from (X1 + 4, Y1 + 27) to (X2 - 4, Y2 - 4), and Abbruch and OK.
void DrawDialogFrame(const TPopupPanel& panel, std::string caption, uint8_t framed, TScreenRect& ok,
                     TScreenRect& cancel);
// The face in the style with the caption and, each only when the caller made it visible,
// Abbruch, OK, save-as, open and help along the caption bar from the right.
void DrawFileDialogCaption(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const std::string& caption, int style,
                           TScreenRect& help, TScreenRect& open, TScreenRect& saveAs, TScreenRect& ok,
                           TScreenRect& cancel);

// The cursor position lies in the rectangle, edges included (Visible is not looked at).
bool IsCursorInRect(const TScreenRect& rect);
// The left button is down and the cursor lies in the button, edges included.
bool IsButtonClicked(const TScreenRect& button);
// Reads the mouse into CursorX, CursorY; only while the left button is down: a cursor
// strictly inside OK gives exit code 8, else strictly inside Abbruch 3, else strictly
// inside the list area line := (y - y1) div 16 + first, limited to first ... last.
void CheckPanelClick(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t first, int16_t last,
                     const TScreenRect& ok, const TScreenRect& cancel, int16_t& line, uint8_t& exitCode);
// The list-area part of CheckPanelClick alone.
void ClickedListLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t first, int16_t last, int16_t& line);

// ---- Panel views ------------------------------------------------------------------------------

// The view transform, the world pen, the screen size, HeaderHeight and GraphicArea.
void SaveViewState(TViewState& state);
void RestoreViewState(const TViewState& state);
// Saves the main view into the record, takes the save-under, draws the panel, makes its
// inside the drawing area and fits the world rectangle into it. Then, in this order:
// LeavePanelView, any number of (EnterPanelView, drawing, LeavePanelView), CloseViewPanel.
void OpenViewPanel(TPanelView& view, int16_t x1, int16_t y1, int16_t x2, int16_t y2, const TWorldRect& worldRect);
// Makes the open view panel the drawing area again; clear != 0 fills its inside with 260.
void EnterPanelView(TPanelView& view, uint8_t clear);
// Puts the main window's screen size, HeaderHeight and GraphicArea back and clips to the
// whole window; the transform stays the panel's.
void LeavePanelView(const TPanelView& view);
// Puts the main view back and the screen under the panel.
void CloseViewPanel(TPanelView& view);

// ---- Screen layout -----------------------------------------------------------------------------

// Height of the header strip above the graphics view (status line and toolbar), set by
// the shell's screen layout. Defined here until the screen layout exists.
extern int16_t HeaderHeight;

// ---- Dialog tracking step -------------------------------------------------------------------

// One tracking step of a dialog loop (TrackCursor of ui/CursorTracking.h); when it
// brought nothing new (no key, the pointer where it was, the same buttons, no view
// event), waits for the next message, so that a loop never spins a core.
void RunDialogTrackStep();

void ResetPanels();

}  // namespace zevo
