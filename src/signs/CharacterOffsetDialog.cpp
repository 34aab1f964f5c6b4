/*
 * Tries out a start and an end offset for one character between its neighbours and, when asked,
 * changes the font itself. RunCharacterOffsetDialog fills the shared PreviewLine and the three
 * characters, which DrawPairPreview reads on each redraw, so they must be set before the first
 * drawing. A menu loop then sends each edit through the test seam to EditPairOffset and hands the
 * result to ApplyCharacterOffsets. Until that last call the offsets exist just as two local
 * numbers.
 */
#include "signs/CharacterOffsetDialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/CharacterSetFile.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "text/GlyphCoding.h"
#include "text/GlyphWorkShift.h"
#include "text/HzeFont.h"
#include "text/TextLineBlocks.h"
#include "ui/ChoiceMenus.h"
#include "ui/CursorTracking.h"
#include "ui/Panels.h"
#include "ui/StatusLine.h"
#include "ui/StepValues.h"
#include "ui/ViewTransform.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr int16_t kMsgStartOffset = 2126;
constexpr int16_t kMsgEndOffset = 2127;
constexpr int16_t kMsgStartOffsetBar = 5457, kMsgEndOffsetBar = 5458;
constexpr int16_t kMsgApply = 739;
constexpr uint16_t kCellLineColour = 13;
constexpr uint16_t kPreviewColour = 1;
constexpr int kCopyMode = platform::R2_COPYPEN;
constexpr float kPreviewHeight = 10.0f;
constexpr float kPreviewBottom = -3.75f, kPreviewTop = 13.0f;

// The preview panel while the dialog runs.
TPanelView PreviewPanel;
TTextLine PreviewLine{};
uint8_t LeftChar = 'X', MiddleChar = 'X', RightChar = 'X';

bool DefaultEditPairOffset(int which, float& s, float& e) { return EditPairOffset(which, s, e); }

void DrawOneCharacter(uint8_t c, float x) {
    TTextLine line = PreviewLine;
    line.X = x;
    line.Text = std::string(1, static_cast<char>(c));
    DrawTextLineOutline(line, 0, kPreviewColour);
}

// The advance of a character in the preview line's font, in mm at height 10.
float Advance(uint8_t c) {
    // GetGlyphWidth takes no font name, so the right font is loaded first. At the preview height
    // of 10 the factor is 1.
    LoadFont(PreviewLine.FontFile.str());
    return GetGlyphWidth(c) * PreviewLine.Height / 10.0f;
}

void VerticalLine(float x) {
    int16_t sx = 0, y1 = 0, y2 = 0;
    WorldToScreen(x, kPreviewBottom, sx, y1);
    WorldToScreen(x, kPreviewTop, sx, y2);
    SetDrawMode(kCopyMode, kCellLineColour);
    DrawLine(sx, y1, sx, y2);
}

void DrawPairPreview(float e, float s) {
    EnterPanelView(PreviewPanel, 1);
    DrawOneCharacter(LeftChar, 0);
    const float a = Advance(LeftChar) + PreviewLine.Spacing;
    DrawOneCharacter(MiddleChar, a - s);
    const float b = Advance(MiddleChar) + a - s + e;
    DrawOneCharacter(RightChar, b + PreviewLine.Spacing);
    VerticalLine(a);
    VerticalLine(b);
    LeavePanelView(PreviewPanel);
}

std::string Item(int16_t message, float value) {
    char number[32];
    std::snprintf(number, sizeof number, " %.2f", static_cast<double>(value));
    return GetMessageText(message, -30) + number;
}

}  // namespace

TestSeam<bool(int which, float& s, float& e)> EditPairOffsetTestSeam{DefaultEditPairOffset};

void ResetCharacterOffsetDialog() {
    PreviewPanel = TPanelView{};
    PreviewLine = TTextLine{};
    LeftChar = MiddleChar = RightChar = 'X';
}

bool PickPreviewCharacters(const std::string& text, int16_t p, uint8_t& left, uint8_t& middle, uint8_t& right) {
    if (text.empty()) return false;
    // The empty text has returned already, so the subtraction cannot wrap. In ABC a p of 2 picks B
    // between A and C, and a p of 9 picks C with B and X beside it.
    const size_t at = std::min<size_t>(static_cast<size_t>(std::max<int16_t>(p, 1)), text.size()) - 1;
    middle = static_cast<uint8_t>(text[at]);
    left = at == 0 ? 'X' : static_cast<uint8_t>(text[at - 1]);
    right = at + 1 >= text.size() ? 'X' : static_cast<uint8_t>(text[at + 1]);
    return true;
}

void ApplyCharacterOffsets(const std::string& fontFile, uint8_t code, float s, float e) {
    LoadFont(fontFile);
    if (CurrentFontFile.empty()) return;
    // Read before the glyph is replaced, because the new width is worked out from the old one: 6
    // with s 0.5 and e 0.2 becomes 5.7, and a negative result becomes 0.
    const float advance = GetGlyphWidth(code);
    ExtractGlyph(kGlyphWorkFile, code);
    // A failed shift leaves before the font's glyph or width is written.
    if (!ShiftGlyphWorkX(s)) return;
    ReplaceGlyph(kGlyphWorkFile, code);
    SetGlyphWidth(code, std::max(advance - s + e, 0.0f));
    ReleaseFont();
    LoadFont(fontFile);
}

bool TakeTypedOffset(const std::string& typed, float& value) {
    int16_t errorPos = 0;
    const float number = EvaluateNumberEntry(typed, errorPos);
    // The clamp would let a NaN through, so it is refused here; a typed 25 passes and becomes 20.
    if (errorPos != 0 || !std::isfinite(number)) return false;
    value = std::clamp(number, -kCharacterOffsetLimit, kCharacterOffsetLimit);
    return true;
}

bool EditPairOffset(int which, float& s, float& e) {
    HideSoftwareCursor();
    const uint8_t shape = CursorShape;
    CursorShape = 4;
    float& edited = which == 1 ? s : e;
    const float before = edited;
    TStepDialog d;
    d.Value = edited;
    d.Minimum = -kCharacterOffsetLimit;
    d.Maximum = kCharacterOffsetLimit;
    d.Step = 0.05f;
    d.Decimals = 2;
    // An Enter or Esc left from earlier would end the loop at once.
    LastKeyCode = 0;
    ShowStepInputBar(GetMessageText(which == 1 ? kMsgStartOffsetBar : kMsgEndOffsetBar, -39), d);
    float shown = d.Value;
    int16_t barTop = d.BarMinusButtonRect.Y1;
    bool ended = false;
    do {
        EditStatusLineField(d);
        if (d.Value != shown) {
            shown = d.Value;
            // The preview reads s and e, so the trial value goes in for the drawing and the old
            // one comes back right after.
            edited = d.Value;
            DrawPairPreview(e, s);
            edited = before;
        }
        const bool onButton = MouseButtons == kMouseLeft &&
                              (IsCursorInRect(d.BarMinusButtonRect) || IsCursorInRect(d.BarPlusButtonRect));
        // A press ends the edit below the bar's top edge, or anywhere once text has been typed;
        // the left button on minus or plus keeps it going.
        ended = LastKeyCode == 13 || LastKeyCode == 27 ||
                (MouseButtons != 0 && !onButton && (CursorY > barTop || !d.Text.str().empty()));
    } while (!ended);
    const bool take = LastKeyCode == 13 || (LastKeyCode != 27 && MouseButtons == kMouseLeft);
    if (take) {
        float value = d.Value;
        // Typed text beats the stepped value, but text that is no valid number leaves the stepped
        // value in force.
        if (!d.Text.str().empty()) TakeTypedOffset(d.Text.str(), value);
        edited = std::clamp(value, -kCharacterOffsetLimit, kCharacterOffsetLimit);
    } else {
        edited = before;
    }
    DrawPairPreview(e, s);
    ClearStatusLine();
    // The dialog opens its menu again after this, so the ending click must be over first.
    WaitMouseButtonsUp();
    CursorShape = shape;
    return take;
}

void RunCharacterOffsetDialog(TTextLine& line, int16_t p) {
    if (!PickPreviewCharacters(line.Text.str(), p, LeftChar, MiddleChar, RightChar)) return;
    PreviewLine = line;
    PreviewLine.Y = 0;
    PreviewLine.Height = kPreviewHeight;
    PreviewLine.Kind = 'V';
    PreviewLine.WidthFactor = 1.0f;
    PreviewLine.Alignment = 'L';
    PreviewLine.ArcRadius = 0;
    PreviewLine.Rotation = 0;
    PreviewLine.Direction = 'P';
    TWorldRect world{};
    world.X1 = 0;
    world.Y1 = kPreviewBottom;
    world.X2 = 45;
    world.Y2 = kPreviewTop;
    const int16_t x1 = GraphicArea.X1, y1 = GraphicArea.Y1;
    OpenViewPanel(PreviewPanel, x1, y1, static_cast<int16_t>(x1 + 350), static_cast<int16_t>(y1 + 180), world);
    LeavePanelView(PreviewPanel);
    float s = 0, e = 0;
    DrawPairPreview(e, s);
    const std::string font = line.FontFile.str();
    for (;;) {
        // Built anew on each pass so that its items show the current offsets.
        TChoiceMenu menu;
        InitChoiceMenu(menu);
        menu.X = static_cast<int16_t>(GraphicArea.X1 + 356);
        menu.Y = 31;
        menu.Items[0] = Item(kMsgStartOffset, s);
        menu.Items[1] = Item(kMsgEndOffset, e);
        menu.Items[2] = GetMessageText(kMsgApply, -40);
        menu.Items[3] = "Esc";
        RunChoiceMenu(menu);
        if (menu.Choice == 1 || menu.Choice == 2) {
            EditPairOffsetTestSeam(menu.Choice, s, e);
            continue;
        }
        if (menu.Choice == 3) ApplyCharacterOffsets(font, MiddleChar, s, e);
        break;
    }
    CloseViewPanel(PreviewPanel);
    LoadFont(font);
}

}  // namespace zevo
