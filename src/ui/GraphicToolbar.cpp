/*
 * Lays out, draws and hit-tests a strip of buttons along the right part of the window, and runs a
 * pop-up pad of view choices. The button rectangles are the shared state: LayoutGraphicToolbar
 * sets them for the current mode, the drawing routines draw into them, and ToolbarButtonAt
 * searches them for a click. TakeToolbarClick turns the button found into a command code and shows
 * some buttons pressed. The layout also fixes where the status line ends, and WidenStatusLine may
 * later push that end to the right by hiding buttons. A layout must therefore run before clicks
 * can hit anything, and again to bring hidden buttons back.
 */
#include "ui/GraphicToolbar.h"

#include <string>

#include "core/Colours.h"
#include "core/Geometry.h"
#include "core/LayerVisibility.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "ui/BitmapButtons.h"
#include "ui/PanelFaces.h"
#include "ui/Panels.h"
#include "ui/StatusLine.h"
#include "ui/ViewFurniture.h"

namespace zevo {

TestSeam<void(uint8_t, bool)> DrawPenButtonTestSeam{DrawPenButton};

// 1 is the full set, 2 the shortest, and 3 is the set of 2 with search, redo and undo added.
// LayoutGraphicToolbar places nothing for other values.
uint8_t GraphicToolbarMode = 1;
TScreenRect GraphicToolbarButtons[8];
TScreenRect HelpButtonRect;
TScreenRect ParameterButtonRect;
TScreenRect BackgroundButtonRect;
TScreenRect SelectButtonRect;
TScreenRect PanButtonRect;
TScreenRect ExtentsButtonRect;
TScreenRect RedrawButtonRect;
TScreenRect ExportButtonRect;
TScreenRect PrintButtonRect;
TScreenRect SaveButtonRect;
TScreenRect RedoButtonRect;
TScreenRect UndoButtonRect;

namespace {

// The strip is divided into slots counted from the right edge of the window, slot 1 being the last
// one inside it.
constexpr int kSlotWidth = 25;
constexpr int16_t kToolbarTop = 26;
constexpr int16_t kToolbarBottom = 51;
// A position far left of and above the window. WidenStatusLine recognises it by the negative X1
// and leaves such buttons alone.
constexpr int16_t kOutOfReach = -32000;
constexpr uint32_t kGapColour = platform::MakeColour(220, 220, 255);
constexpr int16_t kLayerCaptionMessage = 1511;
// The view pad's caption and the caption of its whole-drawing button.
constexpr int16_t kMsgViewPadCaption = 5502;
constexpr int16_t kMsgViewPadAll = 5503;
constexpr uint16_t kHiddenLayerFace = 15;
constexpr uint16_t kHiddenLayerText = 7;

// The symbols of the indexed buttons (1 ... 7; index 0 is the layer caption).
constexpr char kIndexedSymbols[8] = {0, 14, 13, 12, 11, 10, 7, 15};

// The plain buttons: rectangle, bitmap, and when the layout gives them the mark.
enum class TMarkModes : uint8_t { None, All, FullAndText };
// Ties a button to its global rectangle, so layout, drawing and hit test all work on the same one
// through the pointer.
struct TPlainButton {
    TGraphicButton button;
    TScreenRect* rect;
    const char* bitmap;
    TMarkModes mark;
};
constexpr int kPlainButtons = 12;
const TPlainButton kPlain[kPlainButtons] = {
    {TGraphicButton::Help, &HelpButtonRect, "KHilfe1", TMarkModes::All},
    {TGraphicButton::Parameters, &ParameterButtonRect, "Parameter", TMarkModes::FullAndText},
    {TGraphicButton::Background, &BackgroundButtonRect, "GrafikHintG", TMarkModes::None},
    {TGraphicButton::Select, &SelectButtonRect, "GRAFIKAUSW", TMarkModes::None},
    {TGraphicButton::Pan, &PanButtonRect, "HANDVERSCH", TMarkModes::None},
    {TGraphicButton::ShowAll, &ExtentsButtonRect, "GRAFIKALLES", TMarkModes::None},
    {TGraphicButton::Redraw, &RedrawButtonRect, "GRAFIKNEU", TMarkModes::None},
    {TGraphicButton::Export, &ExportButtonRect, "EXPORTFR", TMarkModes::All},
    {TGraphicButton::Print, &PrintButtonRect, "Printer16", TMarkModes::None},
    {TGraphicButton::Save, &SaveButtonRect, "SPEICHE", TMarkModes::All},
    {TGraphicButton::Redo, &RedoButtonRect, "ReDo", TMarkModes::None},
    {TGraphicButton::Undo, &UndoButtonRect, "UnDo", TMarkModes::None},
};

// Returns nullptr for None and for the buttons kept in GraphicToolbarButtons, which callers use to
// tell the two groups apart.
const TPlainButton* PlainButton(TGraphicButton button) {
    for (const TPlainButton& plain : kPlain)
        if (plain.button == button) return &plain;
    return nullptr;
}

bool LayoutMarks(const TPlainButton& plain) {
    switch (plain.mark) {
        case TMarkModes::All: return true;
        case TMarkModes::FullAndText: return GraphicToolbarMode == 1 || GraphicToolbarMode == 3;
        case TMarkModes::None: break;
    }
    return false;
}

// ---- Slots -------------------------------------------------------------------------------------

int16_t SlotLeft(int slot) { return static_cast<int16_t>(ScreenWidth - kSlotWidth * slot); }

// Neighbours share an edge: with ScreenWidth 1024, slot 5 covers 899 to 924 and slot 4 covers 924
// to 949. Visible starts at 0, which means not pressed here.
TScreenRect SlotRect(int slot) {
    return TScreenRect{0, SlotLeft(slot), kToolbarTop, static_cast<int16_t>(SlotLeft(slot) + kSlotWidth),
                       kToolbarBottom};
}

// Slot 0 begins at ScreenWidth, so the button lies just outside the window but keeps its full
// width.
void Hide(TScreenRect& rect) { rect = SlotRect(0); }

// Like Hide it puts the button at the right edge, but with no width, so that DrawToolbarButton
// also refuses to draw it.
void Collapse(TScreenRect& rect) { rect = TScreenRect{0, ScreenWidth, kToolbarTop, ScreenWidth, kToolbarBottom}; }

void DrawPlain(const TPlainButton& plain, bool pressed, bool mark) {
    DrawBitmapButton(" ", plain.bitmap, *plain.rect, kColourFace, kColourFace, pressed);
    if (mark) DrawMarkF2(plain.rect->X1);
}

// The button must have an entry in kPlain, since the result of the lookup is used directly. The
// rectangle is set first because DrawPlain reads it.
void PlacePlain(TGraphicButton button, int slot) {
    const TPlainButton* plain = PlainButton(button);
    *plain->rect = SlotRect(slot);
    DrawPlain(*plain, false, LayoutMarks(*plain));
}

void HidePlain(TGraphicButton button) { Hide(*PlainButton(button)->rect); }

// The rectangle must be stored before the call, as DrawToolbarButton skips buttons that are too
// narrow.
void PlaceIndexed(int index, int slot) {
    GraphicToolbarButtons[index] = SlotRect(slot);
    DrawToolbarButton(static_cast<int16_t>(index), true, false);
}

void PlaceLayerButton() {
    GraphicToolbarButtons[kToolbarLayerButton] =
        TScreenRect{0, SlotLeft(3), kToolbarTop, ScreenWidth, kToolbarBottom};
    DrawPenButton(CurrentLayer, false);
}

// The rectangle of a button in click order; nullptr for None.
TScreenRect* RectOf(TGraphicButton button) {
    switch (button) {
        case TGraphicButton::Layer: return &GraphicToolbarButtons[kToolbarLayerButton];
        case TGraphicButton::NormalView: return &GraphicToolbarButtons[kToolbarNormalViewButton];
        case TGraphicButton::ZoomOut: return &GraphicToolbarButtons[kToolbarZoomOutButton];
        case TGraphicButton::ZoomIn: return &GraphicToolbarButtons[kToolbarZoomInButton];
        case TGraphicButton::StartPoints: return &GraphicToolbarButtons[kToolbarStartPointsButton];
        case TGraphicButton::Search: return &GraphicToolbarButtons[kToolbarSearchButton];
        case TGraphicButton::PathWidth: return &GraphicToolbarButtons[kToolbarPathWidthButton];
        case TGraphicButton::None: return nullptr;
        default: break;
    }
    const TPlainButton* plain = PlainButton(button);
    return plain ? plain->rect : nullptr;
}

// Both edges are included, so a point on a shared edge lies in two buttons and the order of the
// search decides.
bool Holds(const TScreenRect& rect, int16_t x, int16_t y) {
    return rect.X1 <= x && x <= rect.X2 && rect.Y1 <= y && y <= rect.Y2;
}

// ---- View pad ------------------------------------------------------------------------------------

constexpr int kPadButtons = 14;
constexpr char kPadSymbols[9] = {16, 8, 9, 4, 14, 6, 1, 2, 3};
struct TZoomButton {
    int16_t message;      // message number of the caption; 0: the caption below
    const char* caption;
    const char* bitmap;
};
constexpr TZoomButton kPadZoomButtons[4] = {{0, "ZOOM +", "GRAFIKZOOMP"},
                                            {0, "ZOOM -", "GRAFIKZOOMM"},
                                            {kMsgViewPadAll, "", "GRAFIKAlles"},
                                            {0, "NORM", "GRAFIKNorm"}};

// The index of a rectangle is the choice that RunViewPad returns: 0 cancels, 1 to 9 are the grid
// row by row, 10 to 13 the wide buttons below it.
void DrawViewPad(const TPopupPanel& panel, TScreenRect (&buttons)[kPadButtons]) {
    DrawPanelBox(panel.X1, panel.Y1, panel.X2, panel.Y2, GetMessageText(kMsgViewPadCaption, -39), panel.X2 - 26);
    MakeCancelButton(static_cast<int16_t>(panel.X2 - 26), static_cast<int16_t>(panel.Y1 + 4), buttons[0]);
    const int left = ScreenWidth - 136;
    for (int i = 0; i < 9; ++i) {
        // For i = 5 the button stands at left + 80, 154. The heights are window coordinates that
        // match the panel's fixed Y1 of 80, so moving the panel means changing them too.
        const int x = left + 40 * (i % 3), y = 114 + 40 * (i / 3);
        buttons[i + 1] = TScreenRect{1, static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x + 40),
                                     static_cast<int16_t>(y + 40)};
        DrawBitmapButton(std::string(1, kPadSymbols[i]), "", buttons[i + 1], kColourFace, kColourBlack, false);
    }
    for (int i = 0; i < 4; ++i) {
        // The wide buttons continue where the grid ends at 234 and reach down to 394, 10 pixels
        // above the panel's lower edge.
        const int y = 234 + 40 * i;
        buttons[i + 10] = TScreenRect{1, static_cast<int16_t>(left), static_cast<int16_t>(y),
                                      static_cast<int16_t>(left + 120), static_cast<int16_t>(y + 40)};
        const TZoomButton& zoom = kPadZoomButtons[i];
        DrawBitmapButton(zoom.message != 0 ? GetMessageText(zoom.message, -39) : zoom.caption, zoom.bitmap,
                         buttons[i + 10], kColourFace, kColourBlack, false);
    }
}

}  // namespace

void ResetGraphicToolbar() {
    GraphicToolbarMode = 1;
    // Until the next layout no click inside the window can hit a button, and DrawToolbarButton
    // draws nothing because the width is 0.
    const TScreenRect away{0, kOutOfReach, kOutOfReach, kOutOfReach, kOutOfReach};
    for (TScreenRect& rect : GraphicToolbarButtons) rect = away;
    for (const TPlainButton& plain : kPlain) *plain.rect = away;
}

// ---- Drawing -------------------------------------------------------------------------------------

void DrawPenButton(uint8_t layer, bool pressed) {
    const std::string caption = GetMessageText(kLayerCaptionMessage, -10) + std::to_string(layer).substr(0, 3);
    const bool shown = LayerShown(layer);
    // A hidden layer gets fixed colours in place of those of its pen, so the button also tells
    // whether the layer is shown.
    const uint16_t face = shown ? GetPenColour(layer) : kHiddenLayerFace;
    const uint16_t text = shown ? GetTextColourForPen(layer) : kHiddenLayerText;
    TScreenRect& button = GraphicToolbarButtons[kToolbarLayerButton];
    DrawBitmapButton(caption, "", button, face, text, pressed);
    if (GraphicToolbarMode == 1) DrawMarkF2(button.X1);
}

void DrawToolbarButton(int16_t index, bool active, bool pressed) {
    // The upper bound also keeps the index inside kIndexedSymbols and GraphicToolbarButtons, which
    // have eight entries each.
    if (index < 0 || index > kToolbarPathWidthButton) return;
    TScreenRect& button = GraphicToolbarButtons[index];
    // Stops buttons that the layout collapsed, or that were never laid out, from being painted at
    // the window's edge.
    if (button.X2 - button.X1 < 16) return;
    // The layer button gets a fixed caption here; DrawPenButton is the routine that shows the
    // current layer's number and colours.
    const std::string caption = index == kToolbarLayerButton ? "Layer: 0" : std::string(1, kIndexedSymbols[index]);
    // An inactive button is drawn with its symbol in the face colour, which leaves a blank face;
    // pressed is ignored then.
    if (active)
        DrawBitmapButton(caption, "", button, kColourFace, kColourBlack, pressed);
    else
        DrawBitmapButton(caption, "", button, kColourFace, kColourFace, false);
}

void ShowToolbarButton(int16_t index, bool active, bool pressed) {
    if (index < 0 || index > kToolbarPathWidthButton) return;
    DrawToolbarButton(index, active, pressed);
    // Visible becomes 1 even if the button was too narrow to be drawn.
    GraphicToolbarButtons[index].Visible = 1;
}

void ResetWindowZoomButton() {
    // Bit 1 of MenuBarFlags (value 2) decides whether the button shows its symbol or stays blank.
    DrawToolbarButton(kToolbarZoomInButton, (MenuBarFlags & 2) != 0, false);
    GraphicToolbarButtons[kToolbarZoomInButton].Visible = 0;
}

namespace {

// The strip's end before WidenStatusLine carried it over, and where it carried it to
// (-1: not widened since the last layout).
int16_t EndBeforeWidening = -1;
int16_t WidenedEnd = -1;

}  // namespace

// The widened end counts only while StatusLineEnd still equals it; if the end has been set to
// something else since, that value is returned as it is.
int16_t LaidOutStatusLineEnd() { return StatusLineEnd == WidenedEnd ? EndBeforeWidening : StatusLineEnd; }

void LayoutGraphicToolbar() {
    // Forgets an earlier widening, since the layout sets the end anew. This happens even for a
    // mode that places nothing.
    WidenedEnd = -1;
    Hide(GraphicToolbarButtons[kToolbarSpareButton]);
    const uint8_t mode = GraphicToolbarMode;
    // For an unknown mode the other rectangles and StatusLineEnd keep their last values.
    if (mode < 1 || mode > 3) return;

    PlaceLayerButton();
    PlacePlain(TGraphicButton::Help, 4);
    PlacePlain(TGraphicButton::Parameters, 5);
    if (mode == 1) {
        // Slot 6 holds no button in this set, so its old picture is painted over. The fill stops
        // one pixel short of slot 5.
        FillRectangleRgb(SlotLeft(6), kToolbarTop, SlotLeft(6) + kSlotWidth - 1, kToolbarBottom - 1, kGapColour);
        PlacePlain(TGraphicButton::Background, 7);
        PlacePlain(TGraphicButton::Select, 8);
        PlacePlain(TGraphicButton::Pan, 9);
        PlacePlain(TGraphicButton::ShowAll, 10);
        PlacePlain(TGraphicButton::Redraw, 11);
        PlaceIndexed(kToolbarNormalViewButton, 12);
        PlaceIndexed(kToolbarZoomOutButton, 13);
        PlaceIndexed(kToolbarZoomInButton, 14);
        PlaceIndexed(kToolbarPathWidthButton, 16);
        PlaceIndexed(kToolbarStartPointsButton, 17);
        PlaceIndexed(kToolbarSearchButton, 18);
        PlacePlain(TGraphicButton::Export, 20);
        PlacePlain(TGraphicButton::Print, 21);
        PlacePlain(TGraphicButton::Save, 22);
        PlacePlain(TGraphicButton::Redo, 23);
        PlacePlain(TGraphicButton::Undo, 24);
        // The strip ends left of the last button; ending it left of slot 10 would lay it
        // over the fourteen buttons of slots 11 to 24.
        StatusLineEnd = static_cast<int16_t>(SlotLeft(24) - 1);
        return;
    }

    // The shorter sets leave the slots up to 24 of the full set: their old pictures go, or
    // the view buttons would show twice after a switch from the full set.
    const int lastSlot = mode == 2 ? 10 : 13;
    // With ScreenWidth 1024, mode 2 clears 424 to 773 and mode 3 clears 424 to 698, right up to
    // the leftmost button of the set.
    FillRectangleRgb(SlotLeft(24), kToolbarTop, SlotLeft(lastSlot) - 1, kToolbarBottom - 1, kGapColour);
    PlacePlain(TGraphicButton::ShowAll, 6);
    PlacePlain(TGraphicButton::Redraw, 7);
    PlaceIndexed(kToolbarNormalViewButton, 8);
    PlaceIndexed(kToolbarZoomOutButton, 9);
    PlaceIndexed(kToolbarZoomInButton, 10);
    // These two are collapsed and not just hidden, so that a later ShowToolbarButton for them
    // paints nothing.
    Collapse(GraphicToolbarButtons[kToolbarStartPointsButton]);
    Collapse(GraphicToolbarButtons[kToolbarPathWidthButton]);
    for (TGraphicButton hidden : {TGraphicButton::Background, TGraphicButton::Select, TGraphicButton::Pan,
                                  TGraphicButton::Export, TGraphicButton::Print, TGraphicButton::Save})
        HidePlain(hidden);
    if (mode == 2) {
        Collapse(GraphicToolbarButtons[kToolbarSearchButton]);
        HidePlain(TGraphicButton::Redo);
        HidePlain(TGraphicButton::Undo);
        // The status line ends one pixel left of the set's last slot, here slot 10; mode 3 does
        // the same with slot 13.
        StatusLineEnd = static_cast<int16_t>(SlotLeft(10) - 1);
        return;
    }
    PlaceIndexed(kToolbarSearchButton, 11);
    PlacePlain(TGraphicButton::Redo, 12);
    PlacePlain(TGraphicButton::Undo, 13);
    StatusLineEnd = static_cast<int16_t>(SlotLeft(13) - 1);
}

bool WidenStatusLine(int right) {
    // Only the full set gives up buttons, and only for text that reaches past the present end.
    if (GraphicToolbarMode != 1 || right <= StatusLineEnd) return false;
    // The rightmost slot whose left edge lies beyond the text, not right of slot 10.
    int slot = (ScreenWidth - right - 1) / kSlotWidth;
    // With ScreenWidth 1024 and right 500 the division gives slot 20, so the end becomes 523 and
    // slots 21 to 24 go. With right 900 it gives 4, which is raised to 10, so the end stays at 773
    // at most and the longer text does not fit fully.
    if (slot < 10) slot = 10;
    const int end = SlotLeft(slot) - 1;
    // Catches the case where the line already reaches the limit at slot 10 and nothing more can be
    // gained.
    if (end <= StatusLineEnd) return false;
    // Only the rectangles move, so clicks no longer hit these buttons; nothing is painted here.
    // True tells the caller that the end has changed.
    for (TScreenRect& button : GraphicToolbarButtons)
        if (button.X1 >= 0 && button.X1 <= end) Hide(button);
    for (const TPlainButton& plain : kPlain)
        if (plain.rect->X1 >= 0 && plain.rect->X1 <= end) Hide(*plain.rect);
    // A second widening finds StatusLineEnd equal to WidenedEnd and keeps the first saved value,
    // so LaidOutStatusLineEnd still returns the end that the layout set.
    if (StatusLineEnd != WidenedEnd) EndBeforeWidening = StatusLineEnd;
    StatusLineEnd = static_cast<int16_t>(end);
    WidenedEnd = StatusLineEnd;
    return true;
}

// ---- Clicks --------------------------------------------------------------------------------------

TGraphicButton ToolbarButtonAt(int16_t x, int16_t y) {
    // The search follows the numeric order of the enumeration and the first match wins: a click on
    // the edge shared by slots 3 and 4 goes to Layer. A button numbered outside Layer to
    // Parameters would never be found.
    for (int b = static_cast<int>(TGraphicButton::Layer); b <= static_cast<int>(TGraphicButton::Parameters); ++b) {
        const auto button = static_cast<TGraphicButton>(b);
        const TScreenRect* rect = RectOf(button);
        if (rect && Holds(*rect, x, y)) return button;
    }
    return TGraphicButton::None;
}

uint16_t ToolbarButtonCommand(TGraphicButton button, bool second) {
    switch (button) {
        case TGraphicButton::Layer: return second ? 8916 : 7926;
        // The second command applies only in workspace mode 1; otherwise both kinds of click give
        // 1105.
        case TGraphicButton::NormalView: return second && WorkspaceMode == 1 ? 1115 : 1105;
        case TGraphicButton::ZoomOut: return second ? 1114 : 1106;
        case TGraphicButton::ZoomIn: return second ? 1114 : 1107;
        case TGraphicButton::StartPoints: return 40;
        case TGraphicButton::Search: return second ? 45 : 41;
        case TGraphicButton::PathWidth: return second ? 1094 : 1306;
        case TGraphicButton::Undo: return 632;
        case TGraphicButton::Redo: return 636;
        case TGraphicButton::Save: return second ? 3114 : 3113;
        case TGraphicButton::Print: return 3232;
        case TGraphicButton::Export: return second ? 3190 : 3189;
        case TGraphicButton::Background: return 1113;
        case TGraphicButton::Select: return 1110;
        case TGraphicButton::Pan: return 1112;
        case TGraphicButton::ShowAll: return 1111;
        case TGraphicButton::Redraw: return 1102;
        // A first click on Help gives 0, the same code as no button, so callers must look at the
        // returned button and not at the code alone.
        case TGraphicButton::Help: return second ? 7901 : 0;
        case TGraphicButton::Parameters: return second ? 1109 : 1092;
        case TGraphicButton::None: break;
    }
    return 0;
}

void DrawNamedToolbarButton(TGraphicButton button, bool pressed) {
    const TPlainButton* plain = PlainButton(button);
    if (!plain) return;
    // In mode 2 the layout draws Parameters without the mark; pressing it adds the mark, and
    // drawing it released takes it away again.
    const bool pressedMark = pressed && (button == TGraphicButton::Help || button == TGraphicButton::Parameters);
    DrawPlain(*plain, pressed, pressedMark || LayoutMarks(*plain));
    // Visible records the pressed state here. The hit test does not look at it, so a released
    // button can still be clicked.
    plain->rect->Visible = pressed ? 1 : 0;
}

TGraphicButton TakeToolbarClick(uint16_t& code) {
    // Cleared before any return, so no code from an earlier click is left over.
    code = 0;
    // State 2 is the ordinary click and state 1 asks for the second command; other states, both
    // values together included, are ignored.
    if (MouseButtons != 2 && MouseButtons != 1) return TGraphicButton::None;
    const TGraphicButton button = ToolbarButtonAt(CursorX, CursorY);
    if (button == TGraphicButton::None) return button;
    code = ToolbarButtonCommand(button, MouseButtons == 1);
    // These seven stay pressed until DrawNamedToolbarButton releases them or a new layout draws
    // them; for the others only the code is reported.
    switch (button) {
        case TGraphicButton::Background:
        case TGraphicButton::Select:
        case TGraphicButton::Pan:
        case TGraphicButton::ShowAll:
        case TGraphicButton::Redraw:
        case TGraphicButton::Help:
        case TGraphicButton::Parameters: DrawNamedToolbarButton(button, true); break;
        default: break;
    }
    return button;
}

// ---- View pad ------------------------------------------------------------------------------------

void RunViewPad(int16_t& choice) {
    TPopupPanel panel;
    panel.X1 = static_cast<int16_t>(ScreenWidth - 149);
    panel.X2 = static_cast<int16_t>(ScreenWidth - 4);
    panel.Y1 = 80;
    panel.Y2 = 404;
    // One row per 16 pixels plus one: the height of 324 gives 20 + 1.
    panel.Rows = 21;
    // Saved before the panel opens and the arrow is set, so the caller gets its own cursor shape
    // back at the end.
    const uint8_t shape = CursorShape;
    OpenPanel(panel);
    TScreenRect buttons[kPadButtons];
    DrawViewPad(panel, buttons);
    SwitchToArrowCursor();
    // The click that opened the pad must not choose a button.
    WaitMouseButtonsUp();
    choice = -1;
    // The pad stays open until there is a choice; a click beside the buttons leaves it at -1.
    while (choice < 0) {
        RunDialogTrackStep();
        if (MouseButtons == 2) {
            for (int i = 0; i < kPadButtons && choice < 0; ++i)
                if (IsCursorInRect(buttons[i])) choice = static_cast<int16_t>(i);
        } else if (MouseButtons == 4) {
            // This button state closes the pad with the same result as its cancel button.
            choice = 0;
        }
    }
    ClosePanel(panel);
    CursorShape = shape;
}

}  // namespace zevo
