/*
 * Blocks until input arrives, sounds the error signals and draws text in fixed cells of the main
 * window. The two general waits share one input test and differ in when they give up and how many
 * keys they consume; the yes/no wait reads keys and buttons itself. The text writers turn column
 * and row into pixels, choose the colour and pass the string to one character loop, which picks
 * the font, a line or a small picture for each character. They leave PenUpPending at 1 after
 * drawing, so that the next world line positions the device pen again.
 */
#include "ui/Waits.h"

#include <algorithm>
#include <cstdint>

#include "core/Colours.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/SystemServices.h"
#include "ui/RedrawModes.h"
#include "ui/Sounds.h"
#include "ui/ViewTransform.h"

namespace zevo {

TestSeam<void(int16_t, int16_t, const std::string&)> CellTextWrittenTestSeam;


namespace {

// Pictures of the control characters: seven rows of 8 pixels from the top of the text,
// the most significant bit leftmost. Characters without a picture draw nothing.
struct TGlyph {
    uint8_t character;
    uint8_t rows[7];
};
constexpr TGlyph kGlyphs[] = {
    {1, {0, 0, 0, 0, 0, 0, 0xFF}},                         // a bar at the baseline
    {4, {0x1C, 0x2C, 0xCC, 0xCC, 0xCC, 0xD0, 0xE0}},      // a check
    {8, {0x58, 0x64, 0x44, 0x44, 0x44, 0x00, 0x7C}},      // a curved arrow over a bar
    {15, {0x1E, 0x12, 0x18, 0x10, 0x30, 0x50, 0xF0}},     // a flag
    {19, {0xC6, 0xC6, 0xC6, 0xC6, 0xC6, 0xC6, 0xC6}},     // pause
    {21, {0x10, 0x30, 0x7F, 0xFF, 0x7F, 0x30, 0x10}},     // a wide arrow to the left
    {24, {0x10, 0x38, 0x7C, 0x10, 0x10, 0x10, 0x10}},     // arrow up
    {25, {0x10, 0x10, 0x10, 0x10, 0x7C, 0x38, 0x10}},     // arrow down
    {26, {0x08, 0x0C, 0xFE, 0x0C, 0x08, 0x00, 0x00}},     // arrow right
    {27, {0x20, 0x60, 0xFE, 0x60, 0x20, 0x00, 0x00}},     // arrow left
    {29, {0x28, 0x6C, 0xFE, 0x6C, 0x28, 0x00, 0x00}},     // double arrow
    {30, {0x10, 0x38, 0x7C, 0xFE, 0x00, 0x00, 0x00}},     // triangle up
    {31, {0x00, 0x00, 0x00, 0xFE, 0x7C, 0x38, 0x10}},     // triangle down
};
constexpr int kGlyphColour = 12;

// Tests each row from bit 0x80 downwards, so 0x1C sets the pixels x + 3 to x + 5. Clear bits are
// not painted and the background shows through.
void DrawGlyph(int x, int y, uint8_t character) {
    const TGlyph* glyph = std::find_if(std::begin(kGlyphs), std::end(kGlyphs),
                                       [character](const TGlyph& g) { return g.character == character; });
    if (glyph == std::end(kGlyphs)) return;
    for (int row = 0; row < 7; ++row)
        for (int bit = 0; bit < 8; ++bit)
            if (glyph->rows[row] & (0x80 >> bit)) DrawPixelPalette(x + bit, y + row, kGlyphColour);
}

int CellX(int16_t column) { return 8 * column; }
int CellTop(int16_t row) { return 16 * row + 1; }

// True when a key waits, a mouse button is down or the view changed; pumps messages.
bool InputArrived() { return KeyPressed() || ReadMouseButtons() != 0 || ViewEvent == 1; }

}  // namespace

// ---- Waits -------------------------------------------------------------------------------

void WaitForKeyOrClick() {
    while (!InputArrived()) WaitForMessage();
    // Drops the key that ended the wait too, so that it does not reach the next reader. A pressed
    // button is not waited for to come up.
    ClearKeyQueue();
}

void WaitForKeyOrClickTimed(int32_t ms) {
    const uint32_t start = GetTickCountMs();
    // A negative time counts as 0.
    const int64_t limit = std::max<int64_t>(ms, 0);
    for (;;) {
        if (InputArrived()) break;
        // Unsigned difference: right across the wrap of the tick count.
        const int64_t elapsed = static_cast<uint32_t>(GetTickCountMs() - start);
        if (elapsed > limit) break;
        // The wait ends only once elapsed exceeds the limit, hence the + 1: with limit 25 and
        // elapsed 20 it sleeps 6 ms. The cap of 10 ms keeps the input test frequent during long
        // waits.
        SleepMs(static_cast<uint32_t>(std::min<int64_t>(limit - elapsed + 1, 10)));
    }
    if (KeyPressed()) ReadKey();
}

bool WaitForYesNo() {
    // Keys typed before the question must not answer it.
    ClearKeyQueue();
    for (;;) {
        if (KeyPressed()) {
            uint8_t key = ReadKey();
            // An extended key arrives as 0 followed by its code. Both are taken out, or the code
            // would be read as a key of its own later.
            if (key == 0) {
                ReadKey();  // the code of the extended key
                return false;
            }
            if (key >= 'a' && key <= 'z') key = static_cast<uint8_t>(key - 'a' + 'A');
            return key == 'J' || key == 'O' || key == 'Y' || key == 13;
        }
        const uint8_t buttons = ReadMouseButtons();
        // The whole value is compared, so any nonzero state other than exactly 2 means no.
        if (buttons != 0) return buttons == 2;
        WaitForMessage();
    }
}

uint8_t ReadMouseButtons() {
    PollMouseButtons();
    return MouseButtons;
}

// ---- Signals --------------------------------------------------------------------------------

void SignalBeep() {
    if (SoundMode == 1) BeepKind(1);
    else if (SoundMode == 2) BeepKind(4);
}

void SignalError() {
    // Must come before the sound event, which would otherwise play in the silent mode as well.
    if (SoundMode == 3) return;
    if (!PlaySoundEvent(99)) SignalBeep();
}

// ---- Texts ----------------------------------------------------------------------------------

void DrawTextCells(int x, int y, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const int cx = x + 8 * static_cast<int>(i);
        // Without the unsigned conversion, characters from 128 up could be negative and would miss
        // the font branch.
        const uint8_t c = static_cast<uint8_t>(text[i]);
        if (c == '_') {
            DrawLine(cx + 1, y + 8, cx + 8, y + 8);
        } else if (c >= 32) {
            DrawCharAt(cx, y, c);
        } else {
            DrawGlyph(cx, y, c);
        }
    }
}

void WriteTextAt(int16_t column, int16_t row, const std::string& text, uint16_t colourA, uint16_t colourB,
                 bool highlighted) {
    if (text.empty()) return;
    CellTextWrittenTestSeam(column, row, text);
    const int x = CellX(column);
    const int t = CellTop(row);
    const uint16_t background = highlighted ? colourB : colourA;
    const uint16_t foreground = highlighted ? colourA : colourB;
    // Last pixel column of the text: column 2 with three characters covers x = 16 to 39.
    const int right = x + 8 * static_cast<int>(text.size()) - 1;
    // Tested after the swap, so 260 gets its special value only as the filling colour; as a text
    // colour it goes to SetDrawColour unchanged.
    if (background == 260) {
        FillRectangleRgb(x, t + 3, right, t + 14, 0xC8C0C0);
    } else {
        SetFillStyle(1, background);
        DrawRectangle(x, t + 3, right, t + 14);
    }
    SetDrawColour(foreground);
    // The text starts one pixel below the top of the filled band.
    DrawTextCells(x, t + 4, text);
    PenUpPending = 1;
}

void WriteTextAtTransparent(int16_t column, int16_t row, const std::string& text, uint16_t colourA,
                            uint16_t colourB, bool highlighted) {
    // There is no early return for an empty text here: it draws nothing, but is still reported,
    // and copy mode and PenUpPending are still set.
    CellTextWrittenTestSeam(column, row, text);
    SetDrawColour(highlighted ? colourA : colourB);
    DrawTextCells(CellX(column), CellTop(row) + 4, text);
    SetCopyMode();
    PenUpPending = 1;
}

void WriteTextCell(int16_t column, int16_t row, const std::string& text, uint16_t colourA, uint16_t colourB) {
    WriteTextAt(column, row, text, colourA, colourB, false);
    // Runs for an empty text too, where WriteTextAt has returned without doing anything.
    SetCopyMode();
}

void WriteTextAtRgb(int16_t column, int16_t row, const std::string& text, uint32_t valueA, uint32_t valueB,
                    bool highlighted) {
    CellTextWrittenTestSeam(column, row, text);
    SetDrawColourRgb(highlighted ? valueA : valueB);
    DrawTextCells(CellX(column), CellTop(row) + 4, text);
    SetCopyMode();
    PenUpPending = 1;
}

void FillTextCells(int16_t column, int16_t row, int16_t length, uint32_t value) {
    // A length of 0 would put the right edge one pixel left of the start.
    if (length <= 0) return;
    const int x = CellX(column);
    // The same band as the background of WriteTextAt: column 2, row 3 and length 5 fill x = 16 to
    // 55 and y = 52 to 63.
    FillRectangleRgb(x, 16 * row + 4, x + 8 * length - 1, 16 * row + 15, value);
}

void ShowWorkTime() { WriteTextAt(1, 1, FormatWorkTime(), kColourFace, kColourBlack, false); }

}  // namespace zevo
