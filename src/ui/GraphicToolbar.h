// The graphics toolbar: a row of 25-pixel buttons along the top right of the window
// (layer, help, parameters, background picture, select, pan, show all, redraw, normal
// view, zoom out, zoom in, path width, start points, search, export, print, save, redo,
// undo), laid out in one of three sets chosen by GraphicToolbarMode; the command codes a
// click on them gives; and the view pad, a small panel with a 3 x 3 pan pad and zoom
// buttons.
//
// Slots: slot s spans x from ScreenWidth - 25 s to ScreenWidth - 25 s + 25 and y from 26
// to 51; slot 1 is the rightmost. A hidden button lies in slot 0 (from x = ScreenWidth,
// outside the window) with Visible 0; a collapsed button has X1 = X2 = ScreenWidth. The
// click test looks at the coordinates only, so hidden buttons are out of reach by their
// place. The Visible byte of a toolbar button is the mark of a button shown pressed: a
// layout leaves it 0 everywhere, the command wait and the pressed drawings here set it.
//
//   slot   mode 1                     mode 2                 mode 3
//   1-3    layer button, mark         layer button           layer button
//   4      help "KHilfe1", mark       help, mark             help, mark
//   5      parameters, mark           parameters             parameters, mark
//   6      gap RGB (220, 220, 255)    show all               show all
//   7      background "GrafikHintG"   redraw                 redraw
//   8      select "GRAFIKAUSW"        normal view (2)        normal view (2)
//   9      pan "HANDVERSCH"           zoom out (3)           zoom out (3)
//   10     show all "GRAFIKALLES"     zoom in (4)            zoom in (4)
//   11     redraw "GRAFIKNEU"         -                      search (6)
//   12     normal view (2)            -                      redo "ReDo"
//   13     zoom out (3)               -                      undo "UnDo"
//   14     zoom in (4)
//   16     path width (7)
//   17     start points (5)
//   18     search (6)
//   20     export "EXPORTFR", mark
//   21     print "Printer16"
//   22     save "SPEICHE", mark
//   23     redo "ReDo"
//   24     undo "UnDo"
//
// StatusLineEnd (ui/StatusLine.h) becomes the left edge of slot 10 minus 1 in modes 1 and
// 2 and of slot 13 minus 1 in mode 3: in mode 1 a prompt of a running command covers the
// buttons left of slot 10, and the next layout after the command draws them again. The
// full set ends the strip left of slot 24 and widens it only as far as a text needs
// (WidenStatusLine).
#pragma once

#include <cstdint>

#include "core/Hook.h"
#include "ui/ViewTransform.h"

namespace zevo {

// ---- Module state --------------------------------------------------------------------------

// The button set LayoutGraphicToolbar lays out: 1 the full set of the drawing window, 2 the
// reduced set while a workspace, navigator step or import/export dialog runs, 3 the
// reduced set with search, undo and redo (text and sign editing); 0 lays out nothing.
extern uint8_t GraphicToolbarMode;

// The buttons drawn with their symbols by DrawToolbarButton, by index.
inline constexpr int kToolbarLayerButton = 0;
inline constexpr int kToolbarSpareButton = 1;  // hidden at every layout
inline constexpr int kToolbarNormalViewButton = 2;
inline constexpr int kToolbarZoomOutButton = 3;
inline constexpr int kToolbarZoomInButton = 4;
inline constexpr int kToolbarStartPointsButton = 5;
inline constexpr int kToolbarSearchButton = 6;
inline constexpr int kToolbarPathWidthButton = 7;
extern TScreenRect GraphicToolbarButtons[8];

// The plain buttons, each drawn with its named bitmap.
extern TScreenRect HelpButtonRect;        // "KHilfe1"
extern TScreenRect ParameterButtonRect;   // "Parameter"
extern TScreenRect BackgroundButtonRect;  // "GrafikHintG"
extern TScreenRect SelectButtonRect;      // "GRAFIKAUSW"
extern TScreenRect PanButtonRect;         // "HANDVERSCH"
extern TScreenRect ExtentsButtonRect;     // "GRAFIKALLES"
extern TScreenRect RedrawButtonRect;      // "GRAFIKNEU"
extern TScreenRect ExportButtonRect;      // "EXPORTFR"
extern TScreenRect PrintButtonRect;       // "Printer16"
extern TScreenRect SaveButtonRect;        // "SPEICHE"
extern TScreenRect RedoButtonRect;        // "ReDo"
extern TScreenRect UndoButtonRect;        // "UnDo"

// GraphicToolbarMode 1; every button far outside the window (no click reaches it before
// the first layout), nothing pressed.
void ResetGraphicToolbar();

// ---- Drawing -------------------------------------------------------------------------------------

// The layer button, GraphicToolbarButtons[0]: message 1511 (at most 10 characters, without
// trailing blanks) and the layer number; a shown layer in the colour of its pen with the
// pen's text colour, a hidden one in colour 15 with text colour 7. In toolbar mode 1 it
// carries the second-function mark.
void DrawPenButton(uint8_t layer, bool pressed);
// DrawPenButton; tests watch the layer button through it.
extern TestSeam<void(uint8_t layer, bool pressed)> DrawPenButtonTestSeam;
// Button `index` of GraphicToolbarButtons with its symbol (index 0 the caption
// "Layer: 0"); active: face 260, black text, as pressed says; inactive: face and text 260,
// not pressed. A button narrower than 16 pixels is not drawn.
void DrawToolbarButton(int16_t index, bool active, bool pressed);
// DrawToolbarButton, and the button marked (Visible := 1): the search button of the
// default command is shown this way.
void ShowToolbarButton(int16_t index, bool active, bool pressed);
// The zoom-window button (zoom in, GraphicToolbarButtons[4]) drawn released and its mark
// cleared, as after a layer choice that ended the zoom it was pressed for.
void ResetWindowZoomButton();
// Places and draws the buttons of GraphicToolbarMode and sets StatusLineEnd (see the
// table above); GraphicToolbarButtons[1] is hidden in every mode.
void LayoutGraphicToolbar();
// Gives the status line room for a text that ends at x `right`: in mode 1 the strip is
// carried over whole slots as far as needed, at most to the left edge of slot 10 minus 1
// (where the other sets end it), and the buttons in those slots are hidden (out of the
// click test's reach) until the next layout draws them again. True when StatusLineEnd
// moved; the strip itself is the caller's to draw.
bool WidenStatusLine(int right);
// StatusLineEnd as the last layout set it, also while a text has widened the strip: typed
// input is bounded by this room.
int16_t LaidOutStatusLineEnd();

// ---- Clicks --------------------------------------------------------------------------------------

// The buttons in the order in which a click is tested.
enum class TGraphicButton : uint8_t {
    None,
    Layer,
    NormalView,
    ZoomOut,
    ZoomIn,
    StartPoints,
    Search,
    PathWidth,
    Undo,
    Redo,
    Save,
    Print,
    Export,
    Background,
    Select,
    Pan,
    ShowAll,
    Redraw,
    Help,
    Parameters,
};

// The first button, in the order above, whose rectangle holds (x, y), borders included.
TGraphicButton ToolbarButtonAt(int16_t x, int16_t y);
// The command code of the button, or its second code (the middle button, or Shift with
// the right button):
//
//   layer 7926 / 8916          normal view 1105 / 1115 in WorkspaceMode 1, else 1105
//   zoom out 1106 / 1114       zoom in 1107 / 1114        start points 40 / 40
//   search 41 / 45             path width 1306 / 1094     undo 632 / 632
//   redo 636 / 636             save 3113 / 3114           print 3232 / 3232
//   export 3189 / 3190         background 1113 / 1113     select 1110 / 1110
//   pan 1112 / 1112            show all 1111 / 1111       redraw 1102 / 1102
//   help 0 / 7901              parameters 1092 / 1109
//
// The plain click on help gives 0: it switches the command wait into help mode (the next
// command chosen shows its help instead of running). None gives 0.
uint16_t ToolbarButtonCommand(TGraphicButton button, bool second);
// Draws a plain button (help, parameters, background ... undo) pressed or released, with
// its mark where the layout gives it one, and sets its Visible byte to the pressed state.
void DrawNamedToolbarButton(TGraphicButton button, bool pressed);
// A click at the cursor (CursorX, CursorY) as the last tracking step read it: with the
// left button (MouseButtons 2) the code of the button hit, with the middle one (1) its
// second code. Background picture, select, pan, show all, redraw, help and parameters are
// redrawn pressed. Gives the button hit, None (code 0) for no button or no left or middle
// button.
TGraphicButton TakeToolbarClick(uint16_t& code);

// ---- View pad ------------------------------------------------------------------------------------

// The view pad: a panel "Grafik" from x = ScreenWidth - 149 to ScreenWidth - 4 and y = 80 to
// 404 with the arrow cursor: 0 Abbruch (top right), 1 ... 9 a 3 x 3 pad of 40 x 40 buttons
// (search, up, up right / left, redraw, right / down left, down, down right) from
// x = ScreenWidth - 136, y = 114, and 10 ... 13 buttons 120 x 40 at y = 234, 274, 314, 354:
// "ZOOM +", "ZOOM -", "ALLES", "NORM". Tracks the pointer until the left button is down in
// one of the buttons (the lowest number first, borders included) or the right button is
// down; choice is that button's number, 0 for the right button. The panel is closed and
// the cursor shape put back.
void RunViewPad(int16_t& choice);

}  // namespace zevo
