/*
 * Draws a pop-up grid of a font's characters and follows the mouse over it until a click or Esc
 * settles on a code. CellRect is the one source of the cell geometry: the drawing goes through it
 * and so does the hit test, so both agree. The cell number carries the rest, since adding 30 to it
 * gives the character code. ChooseCharacter swaps several view and cursor globals for its own
 * values while the panel is open and puts them back on the way out.
 */
#include "signs/CharacterChooser.h"

#include <cstdio>

#include "core/Colours.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "platform/Dc.h"
#include "text/HzeFont.h"
#include "text/TextLineBlocks.h"
#include "ui/CursorTracking.h"
#include "ui/Panels.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

constexpr int16_t kMsgChooserTitle = 2128;
constexpr int16_t kMsgScreenTooSmall1 = 3722;
constexpr int16_t kMsgScreenTooSmall2 = 3723;
constexpr uint16_t kFrameColour = 8;
constexpr uint16_t kCharacterColour = 1;
constexpr int kCopyMode = platform::R2_COPYPEN;
// Grid codes start at 32, so 31 and the 0 of a dropped choice cannot be mistaken for a character.
constexpr uint8_t kCancelCode = 31;

TScreenRect CellRect(int16_t cell, int16_t left, int16_t top) {
    TScreenRect r;
    r.Visible = 1;
    // Cell 35, the code 65, has index 33 and so column 1 of row 1: x runs from left + 28 to left +
    // 48 and y from top + 61 to top + 92. Neighbours share their edge lines.
    const int index = cell - 2;
    const int l = index % 32, k = index / 32;
    r.X1 = static_cast<int16_t>(left + 8 + 20 * l);
    r.X2 = static_cast<int16_t>(left + 28 + 20 * l);
    r.Y1 = static_cast<int16_t>(top + 30 + 31 * k);
    r.Y2 = static_cast<int16_t>(top + 61 + 31 * k);
    return r;
}

float WorldX(int x) { return ViewMinX + static_cast<float>(x - GraphicArea.X1) / ViewScaleX; }
// World y grows upwards while pixel rows grow downwards, so the distance is taken from the area's
// bottom edge.
float WorldY(int y) { return ViewMinY + static_cast<float>(GraphicArea.Y2 - y) / ViewScaleY; }

void DrawCellCharacter(const std::string& font, int16_t cell, int16_t left, int16_t top) {
    // WorldX and WorldY divide by the scales.
    if (ViewScaleX <= 0 || ViewScaleY <= 0) return;
    const TScreenRect r = CellRect(cell, left, top);
    const float x1 = WorldX(r.X1), x2 = WorldX(r.X2);
    const float yBottom = WorldY(r.Y2), yTop = WorldY(r.Y1);
    const float height = yTop - yBottom;
    TTextLine line{};
    line.FontFile = font;
    line.Case = 'K';
    // A cell is 31 pixels high, so the text height is about 14 pixels, and the line's foot, set
    // below, lies nearly 8 pixels above the cell's bottom.
    line.Height = height * 10 / 22;
    line.Kind = 'V';
    line.WidthFactor = 1;
    line.Spacing = 2.5f;
    line.Alignment = 90;  // centred at the bottom
    line.Direction = 'P';
    line.LineSpacing = 15;
    line.X = (x1 + x2) / 2;
    line.Y = yBottom + height / 4;
    line.Text = std::string(1, static_cast<char>(cell + 30));
    DrawTextLineOutline(line, 0, kCharacterColour);
}

void ShowCodeBox(uint8_t code, int16_t right, int16_t top) {
    const int16_t x1 = static_cast<int16_t>(right - 140), y1 = static_cast<int16_t>(top + 6);
    // The old text is painted over first, so code 0 just empties the box.
    FillRectangleRgb(x1, y1, right - 30, y1 + 16, ColourNumberToRgb(kColourFace));
    if (code == 0) return;
    char text[32];
    std::snprintf(text, sizeof text, "#%03u  '%c'", static_cast<unsigned>(code), static_cast<char>(code));
    SetDrawColour(kColourBlack);
    DrawDosText(x1 + 2, y1, text);
}

}  // namespace

int16_t ChooserCellAt(int16_t x, int16_t y, int16_t left, int16_t top) {
    // Equals the panel's X2, because the panel starts one pixel right of GraphicArea.X1.
    const int16_t right = static_cast<int16_t>(left - 1 + kChooserRight);
    if (x >= right - 26 && x <= right - 3 && y >= top + 4 && y <= top + 26) return 1;
    for (int16_t cell = 2; cell <= 225; ++cell) {
        const TScreenRect r = CellRect(cell, left, top);
        // The right and lower edges are excluded, so a pixel on a shared edge line belongs to one
        // cell.
        if (x >= r.X1 && x < r.X2 && y >= r.Y1 && y < r.Y2) return cell;
    }
    return 0;
}

void ChooseCharacter(const std::string& fontFile, uint8_t& code) {
    if (ScreenWidth < GraphicArea.X1 + kChooserRight || ScreenHeight < GraphicArea.Y1 + kChooserBottom) {
        ShowWarning(GetMessageText(kMsgScreenTooSmall1, -80) + "\r\n" + GetMessageText(kMsgScreenTooSmall2, -80));
        return;
    }
    const float viewMaxX = ViewMaxX;
    const uint8_t viewMode = ViewMode;
    const int16_t arcPrecision = ArcPrecision;
    const uint8_t curveResolution = CurveResolution;
    const uint8_t cursorShape = CursorShape;
    ViewMode = 6;
    ArcPrecision = 5;
    CurveResolution = 5;
    CursorShape = 4;
    // A graphic area narrower than the panel: the world window is widened to the screen's
    // right edge at the same scale, so that the characters of the cells beyond it are not
    // clipped away.
    if (GraphicArea.X2 < GraphicArea.X1 + kChooserRight && ViewScaleX > 0)
        ViewMaxX = ViewMinX + static_cast<float>(ScreenWidth - GraphicArea.X1) / ViewScaleX;
    TPopupPanel panel;
    panel.X1 = static_cast<int16_t>(GraphicArea.X1 + 1);
    panel.Y1 = static_cast<int16_t>(GraphicArea.Y1 + 1);
    panel.X2 = static_cast<int16_t>(GraphicArea.X1 + kChooserRight);
    panel.Y2 = static_cast<int16_t>(GraphicArea.Y1 + kChooserBottom);
    panel.Rows = static_cast<int16_t>((panel.Y2 - panel.Y1) / 16 + 1);
    OpenPanel(panel);
    TScreenRect ok, cancel;
    DrawDialogCaption(panel.X1, panel.Y1, panel.X2, panel.Y2, GetMessageText(kMsgChooserTitle, -40), ok, cancel);
    SetDrawMode(kCopyMode, kFrameColour);
    // HasGlyph takes no font name, so the font has to be loaded before the loops below.
    LoadFont(fontFile);
    for (int16_t cell = 2; cell <= 225; ++cell) {
        const TScreenRect r = CellRect(cell, panel.X1, panel.Y1);
        SetDrawMode(kCopyMode, kFrameColour);
        DrawFrameRect(r.X1, r.Y1, r.X2, r.Y2);
        if (HasGlyph(static_cast<uint16_t>(cell + 30))) DrawCellCharacter(fontFile, cell, panel.X1, panel.Y1);
    }
    uint8_t shown = 0;
    for (;;) {
        TrackCursorWithReadoutOrWait();
        const int16_t cell = ChooserCellAt(CursorX, CursorY, panel.X1, panel.Y1);
        const bool active = cell >= 2 && HasGlyph(static_cast<uint16_t>(cell + 30));
        const uint8_t under = active ? static_cast<uint8_t>(cell + 30) : 0;
        if (under != shown) {
            shown = under;
            ShowCodeBox(shown, panel.X2, panel.Y1);
        }
        // A left click on an empty cell or beside the grid matches neither case, and the loop goes
        // on.
        if (MouseButtons == kMouseLeft) {
            if (cell == 1) {
                code = kCancelCode;
                break;
            }
            if (active) {
                code = under;
                break;
            }
        } else if (MouseButtons != 0) {
            // The right button and Esc choose nothing, whatever lies under the mouse.
            code = 0;
            break;
        }
    }
    ClosePanel(panel);
    ViewMaxX = viewMaxX;
    ViewMode = viewMode;
    ArcPrecision = arcPrecision;
    CurveResolution = curveResolution;
    CursorShape = cursorShape;
    // Waits for the release, so that the click that picked a character does not reach the caller
    // as well.
    TrackUntilButtonsReleased();
}

}  // namespace zevo
