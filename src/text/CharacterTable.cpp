/*
 * Lets the user pick a character code from a grid drawn over the top of the screen.
 * CharacterTableText turns the font into a string whose position i stands for code i + 32, and
 * TTable carries it with the current and the previous code through the drawing helpers.
 * PickCharacterFromTable saves the screen, paints the panel once and then loops: a key changes
 * Current, and ShowCharacterInfo repaints the two cells concerned, the info and the preview.
 */
#include "text/CharacterTable.h"

#include <algorithm>

#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "text/FontEditorState.h"
#include "text/GlyphEditorView.h"
#include "text/GlyphRendering.h"
#include "text/HzeFont.h"
#include "text/ZeiFont.h"
#include "ui/ViewTransform.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr uint16_t kFirst = 32;
constexpr uint16_t kLast = 255;
constexpr int kZeiCodes = 100;
constexpr uint16_t kCellBack = 261;
constexpr uint16_t kCellText = 274;
constexpr uint16_t kFrameColour = 8;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint8_t kKeyEnter = 13;
constexpr uint8_t kKeyEsc = 27;
// The info cells of row 0.
constexpr int16_t kInfoColumn = 50;
constexpr int16_t kWidthColumn = 65;
constexpr int16_t kMsgFontLabel = 415;

struct TTable {
    uint8_t Mode = kTableOfCurrentFont;
    std::string Text;
    uint16_t Current = kFirst;
    uint16_t Previous = kFirst;
};

// Codes beyond the text give a blank: the ZEI text ends at code 131, while Current can still go up
// to 255.
char TableCharacter(const TTable& t, uint16_t code) {
    const size_t i = static_cast<size_t>(code - kFirst);
    return i < t.Text.size() ? t.Text[i] : ' ';
}

void DrawCell(const TTable& t, uint16_t code, bool highlighted) {
    if (code < kFirst) return;
    int16_t row = 0, column = 0;
    CharacterTableCell(code, row, column);
    if (row > 3) return;
    WriteTextAt(column, row, std::string(1, TableCharacter(t, code)), highlighted ? kCellText : kCellBack,
                highlighted ? kCellBack : kCellText, false);
}

// The preview box with the character rendered at its own size.
void PreviewCharacter(uint16_t code) {
    const int16_t left = kCharPreviewLeft, right = kCharTableRight, top = 0, bottom = kCharTableBottom;
    SetDrawColour(kFrameColour);
    DrawFrameRect(left, top, right, bottom);
    FillRectangleRgb(left + 1, top + 1, right - 1, bottom - 1, kWhite);
    // e is the view height in font units: at least 19, more when 18 units of width would not fit
    // the box. For the 89 x 66 box the second term is 62 x 18 / 85 = 13.1, so e = 19 and s = 66 /
    // 19 = 3.47 pixels per unit.
    const float height = static_cast<float>(bottom - top), width = static_cast<float>(right - left);
    const float e = std::max(19.0f, (height - 4) * 18.0f / (width - 4));
    const float s = height / e;
    // RenderGlyph draws through these globals, so they are kept here and put back below; otherwise
    // later drawing would go on at the preview's scale.
    const TScreenRect savedArea = GraphicArea;
    const float scaleX = ViewScaleX, scaleY = ViewScaleY, minX = ViewMinX, minY = ViewMinY, maxX = ViewMaxX,
                maxY = ViewMaxY;
    GraphicArea.X1 = static_cast<int16_t>(left + 1);
    GraphicArea.Y1 = static_cast<int16_t>(top + 1);
    GraphicArea.X2 = static_cast<int16_t>(right - 1);
    GraphicArea.Y2 = static_cast<int16_t>(bottom - 1);
    ViewScaleX = ViewScaleY = s;
    ViewMinX = -3;
    ViewMinY = -4;
    ViewMaxX = ViewMinX + (width - 2) / s;
    ViewMaxY = ViewMinY + (height - 2) / s;
    SetDrawColour(kCellText);
    TGlyphPlacement p{};
    p.Code = code;
    p.Scale = 1.0f;
    p.WidthFactor = 1.0f;
    p.Draw = 1;
    RenderGlyph(p);
    GraphicArea = savedArea;
    ViewScaleX = scaleX;
    ViewScaleY = scaleY;
    ViewMinX = minX;
    ViewMinY = minY;
    ViewMaxX = maxX;
    ViewMaxY = maxY;
    SetCopyMode();
}

void ShowCharacterInfo(TTable& t) {
    // The plain cell comes first: when both codes are equal, as on the first call, the second call
    // puts the highlight back on.
    DrawCell(t, t.Previous, false);
    DrawCell(t, t.Current, true);
    t.Previous = t.Current;
    const uint16_t c = t.Current;
    std::string info("#");
    info += ThreeDigits(c);
    info += "  ";
    info += PadRight(QuotedCharacter(c), 9);
    WriteTextAt(kInfoColumn, 0, info, 15, 0, false);
    std::string width(">");
    width += FormatNumber(6, 2, GetGlyphWidth(c));
    WriteTextAt(kWidthColumn, 0, width, 15, 0, false);
    PreviewCharacter(c);
}

void DrawTable(TTable& t, const std::string& fontName) {
    FillRectangleRgb(0, 0, kCharTableRight, kCharTableBottom, kWhite);
    SetDrawColour(kFrameColour);
    DrawFrameRect(0, 0, kCharTableRight, kCharTableBottom);
    WriteTextAt(0, 0, GetMessageText(kMsgFontLabel, -39) + fontName, 15, 0, false);
    if (t.Mode == kTableOfCurrentFont) {
        std::string name = CurrentFontHeader.Name.str();
        // Cut to 20 so that the quoted name takes columns 26 to 47 and stays clear of the info
        // cells from column 50.
        if (name.size() > 20) name.resize(20);
        WriteTextAt(26, 0, "'" + name + "'", 15, 0, false);
    }
    for (int row = 1; row <= 3; ++row) {
        const size_t from = static_cast<size_t>((row - 1) * kCharTableColumns);
        // A text of 100 characters fills row 1 and 25 cells of row 2; for row 3 from is 150, past
        // the end, where substr would throw.
        if (from >= t.Text.size()) break;
        WriteTextAt(1, static_cast<int16_t>(row), t.Text.substr(from, kCharTableColumns), kCellBack, kCellText, false);
    }
    ShowCharacterInfo(t);
}

}  // namespace

std::string CharacterTableText(uint8_t mode) {
    std::string text;
    if (mode == kTableOfZeiFont) {
        for (int z = 0; z < kZeiCodes; ++z)
            text.push_back(ZeiCharHasStrokes(static_cast<uint16_t>(z)) ? static_cast<char>(z + kFirst) : ' ');
    } else {
        for (uint16_t c = kFirst; c <= kLast; ++c) text.push_back(HasGlyph(c) ? static_cast<char>(c) : ' ');
    }
    return text;
}

// Needs code >= 32. Code 106 is column 75 of row 1, code 107 column 1 of row 2.
void CharacterTableCell(uint16_t code, int16_t& row, int16_t& column) {
    row = static_cast<int16_t>(1 + (code - kFirst) / kCharTableColumns);
    column = static_cast<int16_t>((code - kFirst) % kCharTableColumns + 1);
}

// Up and Down move by one row of 75 codes and stop at the ends: 107 goes up to 32, and so does all
// of row 1; 179 goes down to 254, and from 180 on the result is 255.
uint16_t CharacterTableKey(uint16_t code, uint8_t scanCode) {
    switch (scanCode) {
        case 72: case 73: return code > 106 ? static_cast<uint16_t>(code - kCharTableColumns) : kFirst;
        case 71: return kFirst;
        case 75: return std::max<uint16_t>(kFirst, static_cast<uint16_t>(code - 1));
        case 77: return std::min<uint16_t>(kLast, static_cast<uint16_t>(code + 1));
        case 79: return kLast;
        case 80: case 81: return code > 179 ? kLast : static_cast<uint16_t>(code + kCharTableColumns);
        default: return code;
    }
}

void PickCharacterFromTable(uint8_t mode, const std::string& fontName, uint16_t& code) {
    TTable t;
    t.Mode = mode;
    t.Text = CharacterTableText(mode);
    t.Current = t.Previous = std::clamp<uint16_t>(code, kFirst, kLast);
    platform::Bitmap* saved = nullptr;
    SaveScreenRect(0, 0, kCharTableRight, kCharTableBottom, saved);
    DrawTable(t, fontName);
    bool done = false, chosen = false;
    // A button still held from the command that opened the table would otherwise count as a choice
    // at once.
    WaitMouseButtonsUp();
    while (!done) {
        while (!KeyPressed() && ReadMouseButtons() == 0 && ViewEvent == 0) WaitForMessage();
        if (ViewEvent != 0) {
            if (ViewEvent == 1) done = true;
            ViewEvent = 0;
            continue;
        }
        if (KeyPressed()) {
            const uint8_t key = ReadKey();
            if (key == 0) {
                const uint8_t scan = KeyPressed() ? ReadKey() : 0;
                t.Current = CharacterTableKey(t.Current, scan);
            } else if (key == kKeyEnter) {
                done = chosen = true;
            } else if (key == kKeyEsc) {
                done = true;
            } else if (key > 31) {
                t.Current = key;
            }
            if (!done) ShowCharacterInfo(t);
            continue;
        }
        const uint8_t buttons = MouseButtons;
        done = true;
        chosen = buttons != kMouseRight;
        WaitMouseButtonsUp();
    }
    RestoreAndFreeScreenRect(0, 0, saved);
    // 0 is no code of the table, so callers can tell a cancel from a choice.
    code = chosen ? t.Current : 0;
}

// The file name is just the label; the characters come from the font that is current, so the
// caller loads the edited font first.
uint16_t ChooseCharacterCode(uint16_t code) {
    uint16_t chosen = code;
    PickCharacterFromTable(kTableOfCurrentFont, FontEditorState.FontFile, chosen);
    return chosen;
}

}  // namespace zevo
