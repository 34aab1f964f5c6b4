#include "ui/GraphicToolbar.h"

#include <string>

#include "core/Drawing.h"
#include "core/Geometry.h"
#include "core/LayerVisibility.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "ui/BitmapButtons.h"
#include "ui/PanelFaces.h"
#include "ui/Panels.h"
#include "core/Colours.h"
#include "ui/StatusLine.h"
#include "ui/ViewFurniture.h"

namespace zevo {

TestSeam<void(uint8_t, bool)> DrawPenButtonTestSeam{DrawPenButton};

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

constexpr int kSlotWidth = 25;
constexpr int16_t kToolbarTop = 26;
constexpr int16_t kToolbarBottom = 51;
constexpr int16_t kOutOfReach = -32000;
constexpr uint32_t kGapColour = platform::MakeColour(220, 220, 255);
constexpr int16_t kLayerCaptionMessage = 1511;
constexpr uint16_t kHiddenLayerFace = 15;
constexpr uint16_t kHiddenLayerText = 7;

// The symbols of the indexed buttons (1 ... 7; index 0 is the layer caption).
constexpr char kIndexedSymbols[8] = {0, 14, 13, 12, 11, 10, 7, 15};

// The plain buttons: rectangle, bitmap, and when the layout gives them the mark.
enum class TMarkModes : uint8_t { None, All, FullAndText };
struct TPlainButton {
    TToolbarButton button;
    TScreenRect* rect;
    const char* bitmap;
    TMarkModes mark;
};
constexpr int kPlainButtons = 12;
const TPlainButton kPlain[kPlainButtons] = {
    {TToolbarButton::Help, &HelpButtonRect, "KHilfe1", TMarkModes::All},
    {TToolbarButton::Parameters, &ParameterButtonRect, "Parameter", TMarkModes::FullAndText},
    {TToolbarButton::Background, &BackgroundButtonRect, "GrafikHintG", TMarkModes::None},
    {TToolbarButton::Select, &SelectButtonRect, "GRAFIKAUSW", TMarkModes::None},
    {TToolbarButton::Pan, &PanButtonRect, "HANDVERSCH", TMarkModes::None},
    {TToolbarButton::ShowAll, &ExtentsButtonRect, "GRAFIKALLES", TMarkModes::None},
    {TToolbarButton::Redraw, &RedrawButtonRect, "GRAFIKNEU", TMarkModes::None},
    {TToolbarButton::Export, &ExportButtonRect, "EXPORTFR", TMarkModes::All},
    {TToolbarButton::Print, &PrintButtonRect, "Printer16", TMarkModes::None},
    {TToolbarButton::Save, &SaveButtonRect, "SPEICHE", TMarkModes::All},
    {TToolbarButton::Redo, &RedoButtonRect, "ReDo", TMarkModes::None},
    {TToolbarButton::Undo, &UndoButtonRect, "UnDo", TMarkModes::None},
};

const TPlainButton* PlainButton(TToolbarButton button) {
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

TScreenRect SlotRect(int slot) {
    return TScreenRect{0, SlotLeft(slot), kToolbarTop, static_cast<int16_t>(SlotLeft(slot) + kSlotWidth),
                       kToolbarBottom};
}

void Hide(TScreenRect& rect) { rect = SlotRect(0); }

void Collapse(TScreenRect& rect) { rect = TScreenRect{0, ScreenWidth, kToolbarTop, ScreenWidth, kToolbarBottom}; }

void DrawPlain(const TPlainButton& plain, bool pressed, bool mark) {
    DrawBitmapButton(" ", plain.bitmap, *plain.rect, kColourFace, kColourFace, pressed);
    if (mark) DrawMarkF2(plain.rect->X1);
}

void PlacePlain(TToolbarButton button, int slot) {
    const TPlainButton* plain = PlainButton(button);
    *plain->rect = SlotRect(slot);
    DrawPlain(*plain, false, LayoutMarks(*plain));
}

void HidePlain(TToolbarButton button) { Hide(*PlainButton(button)->rect); }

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
TScreenRect* RectOf(TToolbarButton button) {
    switch (button) {
        case TToolbarButton::Layer: return &GraphicToolbarButtons[kToolbarLayerButton];
        case TToolbarButton::NormalView: return &GraphicToolbarButtons[kToolbarNormalViewButton];
        case TToolbarButton::ZoomOut: return &GraphicToolbarButtons[kToolbarZoomOutButton];
        case TToolbarButton::ZoomIn: return &GraphicToolbarButtons[kToolbarZoomInButton];
        case TToolbarButton::StartPoints: return &GraphicToolbarButtons[kToolbarStartPointsButton];
        case TToolbarButton::Search: return &GraphicToolbarButtons[kToolbarSearchButton];
        case TToolbarButton::PathWidth: return &GraphicToolbarButtons[kToolbarPathWidthButton];
        case TToolbarButton::None: return nullptr;
        default: break;
    }
    const TPlainButton* plain = PlainButton(button);
    return plain ? plain->rect : nullptr;
}

bool Holds(const TScreenRect& rect, int16_t x, int16_t y) {
    return rect.X1 <= x && x <= rect.X2 && rect.Y1 <= y && y <= rect.Y2;
}

// ---- View pad ------------------------------------------------------------------------------------

constexpr int kPadButtons = 14;
constexpr char kPadSymbols[9] = {16, 8, 9, 4, 14, 6, 1, 2, 3};
struct TZoomButton {
    const char* caption;
    const char* bitmap;
};
constexpr TZoomButton kPadZoomButtons[4] = {
    {"ZOOM +", "GRAFIKZOOMP"}, {"ZOOM -", "GRAFIKZOOMM"}, {"ALLES", "GRAFIKAlles"}, {"NORM", "GRAFIKNorm"}};

void DrawViewPad(const TPopupPanel& panel, TScreenRect (&buttons)[kPadButtons]) {
    DrawPanelBox(panel.X1, panel.Y1, panel.X2, panel.Y2, "Grafik");
    MakeCancelButton(static_cast<int16_t>(panel.X2 - 26), static_cast<int16_t>(panel.Y1 + 4), buttons[0]);
    const int left = ScreenWidth - 136;
    for (int i = 0; i < 9; ++i) {
        const int x = left + 40 * (i % 3), y = 114 + 40 * (i / 3);
        buttons[i + 1] = TScreenRect{1, static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x + 40),
                                     static_cast<int16_t>(y + 40)};
        DrawBitmapButton(std::string(1, kPadSymbols[i]), "", buttons[i + 1], kColourFace, kColourBlack, false);
    }
    for (int i = 0; i < 4; ++i) {
        const int y = 234 + 40 * i;
        buttons[i + 10] = TScreenRect{1, static_cast<int16_t>(left), static_cast<int16_t>(y),
                                      static_cast<int16_t>(left + 120), static_cast<int16_t>(y + 40)};
        DrawBitmapButton(kPadZoomButtons[i].caption, kPadZoomButtons[i].bitmap, buttons[i + 10], kColourFace,
                         kColourBlack, false);
    }
}

}  // namespace

void ResetGraphicToolbar() {
    GraphicToolbarMode = 1;
    const TScreenRect away{0, kOutOfReach, kOutOfReach, kOutOfReach, kOutOfReach};
    for (TScreenRect& rect : GraphicToolbarButtons) rect = away;
    for (const TPlainButton& plain : kPlain) *plain.rect = away;
}

// ---- Drawing -------------------------------------------------------------------------------------

void DrawPenButton(uint8_t layer, bool pressed) {
    const std::string caption = GetMessageText(kLayerCaptionMessage, -10) + std::to_string(layer).substr(0, 3);
    const bool shown = LayerShown(layer);
    const uint16_t face = shown ? GetPenColour(layer) : kHiddenLayerFace;
    const uint16_t text = shown ? GetTextColourForPen(layer) : kHiddenLayerText;
    TScreenRect& button = GraphicToolbarButtons[kToolbarLayerButton];
    DrawBitmapButton(caption, "", button, face, text, pressed);
    if (GraphicToolbarMode == 1) DrawMarkF2(button.X1);
}

void DrawToolbarButton(int16_t index, bool active, bool pressed) {
    if (index < 0 || index > kToolbarPathWidthButton) return;
    TScreenRect& button = GraphicToolbarButtons[index];
    if (button.X2 - button.X1 < 16) return;
    const std::string caption = index == kToolbarLayerButton ? "Layer: 0" : std::string(1, kIndexedSymbols[index]);
    if (active)
        DrawBitmapButton(caption, "", button, kColourFace, kColourBlack, pressed);
    else
        DrawBitmapButton(caption, "", button, kColourFace, kColourFace, false);
}

void ShowToolbarButton(int16_t index, bool active, bool pressed) {
    if (index < 0 || index > kToolbarPathWidthButton) return;
    DrawToolbarButton(index, active, pressed);
    GraphicToolbarButtons[index].Visible = 1;
}

void LayoutGraphicToolbar() {
    Hide(GraphicToolbarButtons[kToolbarSpareButton]);
    const uint8_t mode = GraphicToolbarMode;
    if (mode < 1 || mode > 3) return;

    PlaceLayerButton();
    PlacePlain(TToolbarButton::Help, 4);
    PlacePlain(TToolbarButton::Parameters, 5);
    if (mode == 1) {
        FillRectangleRgb(SlotLeft(6), kToolbarTop, SlotLeft(6) + kSlotWidth - 1, kToolbarBottom - 1, kGapColour);
        PlacePlain(TToolbarButton::Background, 7);
        PlacePlain(TToolbarButton::Select, 8);
        PlacePlain(TToolbarButton::Pan, 9);
        PlacePlain(TToolbarButton::ShowAll, 10);
        PlacePlain(TToolbarButton::Redraw, 11);
        PlaceIndexed(kToolbarNormalViewButton, 12);
        PlaceIndexed(kToolbarZoomOutButton, 13);
        PlaceIndexed(kToolbarZoomInButton, 14);
        PlaceIndexed(kToolbarPathWidthButton, 16);
        PlaceIndexed(kToolbarStartPointsButton, 17);
        PlaceIndexed(kToolbarSearchButton, 18);
        PlacePlain(TToolbarButton::Export, 20);
        PlacePlain(TToolbarButton::Print, 21);
        PlacePlain(TToolbarButton::Save, 22);
        PlacePlain(TToolbarButton::Redo, 23);
        PlacePlain(TToolbarButton::Undo, 24);
        // The strip ends left of the last button; ending it left of slot 10 would lay it
        // over the fourteen buttons of slots 11 to 24.
        StatusLineEnd = static_cast<int16_t>(SlotLeft(24) - 1);
        return;
    }

    PlacePlain(TToolbarButton::ShowAll, 6);
    PlacePlain(TToolbarButton::Redraw, 7);
    PlaceIndexed(kToolbarNormalViewButton, 8);
    PlaceIndexed(kToolbarZoomOutButton, 9);
    PlaceIndexed(kToolbarZoomInButton, 10);
    Collapse(GraphicToolbarButtons[kToolbarStartPointsButton]);
    Collapse(GraphicToolbarButtons[kToolbarPathWidthButton]);
    for (TToolbarButton hidden : {TToolbarButton::Background, TToolbarButton::Select, TToolbarButton::Pan,
                                  TToolbarButton::Export, TToolbarButton::Print, TToolbarButton::Save})
        HidePlain(hidden);
    if (mode == 2) {
        Collapse(GraphicToolbarButtons[kToolbarSearchButton]);
        HidePlain(TToolbarButton::Redo);
        HidePlain(TToolbarButton::Undo);
        StatusLineEnd = static_cast<int16_t>(SlotLeft(10) - 1);
        return;
    }
    PlaceIndexed(kToolbarSearchButton, 11);
    PlacePlain(TToolbarButton::Redo, 12);
    PlacePlain(TToolbarButton::Undo, 13);
    StatusLineEnd = static_cast<int16_t>(SlotLeft(13) - 1);
}

// ---- Clicks --------------------------------------------------------------------------------------

TToolbarButton ToolbarButtonAt(int16_t x, int16_t y) {
    for (int b = static_cast<int>(TToolbarButton::Layer); b <= static_cast<int>(TToolbarButton::Parameters); ++b) {
        const auto button = static_cast<TToolbarButton>(b);
        const TScreenRect* rect = RectOf(button);
        if (rect && Holds(*rect, x, y)) return button;
    }
    return TToolbarButton::None;
}

uint16_t ToolbarButtonCommand(TToolbarButton button, bool second) {
    switch (button) {
        case TToolbarButton::Layer: return second ? 8916 : 7926;
        case TToolbarButton::NormalView: return second && WorkspaceMode == 1 ? 1115 : 1105;
        case TToolbarButton::ZoomOut: return second ? 1114 : 1106;
        case TToolbarButton::ZoomIn: return second ? 1114 : 1107;
        case TToolbarButton::StartPoints: return 40;
        case TToolbarButton::Search: return second ? 45 : 41;
        case TToolbarButton::PathWidth: return second ? 1094 : 1306;
        case TToolbarButton::Undo: return 632;
        case TToolbarButton::Redo: return 636;
        case TToolbarButton::Save: return second ? 3114 : 3113;
        case TToolbarButton::Print: return 3232;
        case TToolbarButton::Export: return second ? 3190 : 3189;
        case TToolbarButton::Background: return 1113;
        case TToolbarButton::Select: return 1110;
        case TToolbarButton::Pan: return 1112;
        case TToolbarButton::ShowAll: return 1111;
        case TToolbarButton::Redraw: return 1102;
        case TToolbarButton::Help: return second ? 7901 : 0;
        case TToolbarButton::Parameters: return second ? 1109 : 1092;
        case TToolbarButton::None: break;
    }
    return 0;
}

void DrawNamedToolbarButton(TToolbarButton button, bool pressed) {
    const TPlainButton* plain = PlainButton(button);
    if (!plain) return;
    const bool pressedMark = pressed && (button == TToolbarButton::Help || button == TToolbarButton::Parameters);
    DrawPlain(*plain, pressed, pressedMark || LayoutMarks(*plain));
    plain->rect->Visible = pressed ? 1 : 0;
}

TToolbarButton TakeToolbarClick(uint16_t& code) {
    code = 0;
    if (MouseButtons != 2 && MouseButtons != 1) return TToolbarButton::None;
    const TToolbarButton button = ToolbarButtonAt(CursorX, CursorY);
    if (button == TToolbarButton::None) return button;
    code = ToolbarButtonCommand(button, MouseButtons == 1);
    switch (button) {
        case TToolbarButton::Background:
        case TToolbarButton::Select:
        case TToolbarButton::Pan:
        case TToolbarButton::ShowAll:
        case TToolbarButton::Redraw:
        case TToolbarButton::Help:
        case TToolbarButton::Parameters: DrawNamedToolbarButton(button, true); break;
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
    panel.Rows = 21;
    const uint8_t shape = CursorShape;
    OpenPanel(panel);
    TScreenRect buttons[kPadButtons];
    DrawViewPad(panel, buttons);
    SwitchToArrowCursor();
    // The click that opened the pad must not choose a button.
    WaitMouseButtonsUp();
    choice = -1;
    while (choice < 0) {
        RunDialogTrackStep();
        if (MouseButtons == 2) {
            for (int i = 0; i < kPadButtons && choice < 0; ++i)
                if (IsCursorInRect(buttons[i])) choice = static_cast<int16_t>(i);
        } else if (MouseButtons == 4) {
            choice = 0;
        }
    }
    ClosePanel(panel);
    CursorShape = shape;
}

}  // namespace zevo
