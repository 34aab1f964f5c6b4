#include "ui/StatusLine.h"

#include <algorithm>
#include <cstdlib>

#include "core/Colours.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/NamedBitmaps.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "platform/BitmapFiles.h"
#include "platform/Dc.h"
#include "ui/CursorTracking.h"
#include "ui/EntryFields.h"
#include "ui/GraphicToolbar.h"
#include "ui/PanelFaces.h"
#include "ui/Panels.h"
#include "ui/RedrawModes.h"
#include "ui/ViewTransform.h"
#include "ui/Waits.h"

namespace zevo {

int16_t StatusFieldColumn = 1;
int16_t StatusFieldWidth = 1;
int16_t StatusCursor = 1;
int16_t StatusValueWidth = 0;
uint8_t StatusLineUsed = 0;
int16_t StatusLineEnd = 0;


namespace {

constexpr uint16_t kReadoutColour = 13;
constexpr uint32_t kHeaderValue = platform::MakeColour(220, 220, 255);
constexpr int16_t kStatusRow = 2;
constexpr int kStripTop = 17;
constexpr int kPromptY = 21;
constexpr int kReadoutTop = kStatusReadoutTop;
constexpr int kReadoutBottom = 31;
constexpr int kIconSize = 16;
constexpr uint16_t kSearchCommand = 41;
constexpr uint8_t kNoKey = 255;
// Alt+R as the raw extended code and as the tracking step reports Alt keys (128 + "R").
constexpr uint8_t kAltRCode = 19;
constexpr uint8_t kAltRTracked = 128 + 'R';

template <typename T>
T Clamp(T value, T minimum, T maximum) {
    if (value > maximum) value = maximum;
    if (value < minimum) value = minimum;
    return value;
}

void LayoutToolbar() { LayoutGraphicToolbar(); }

// Rows of the strip are written from x 8.
constexpr int kTextLeft = 8;
constexpr int kRowOneTop = 34;  // the top of the glyphs of row 1, in cells or as a label

// The width of a text in the 8 x 16 cells of the default font.
int CellsWidth(const std::string& text) { return 8 * static_cast<int>(text.size()); }

// The text cut, where it must be, so that drawn from x `left` in its font it ends by the
// strip's end.
void CutToStrip(std::string& text, int left, int (*width)(const std::string&)) {
    while (!text.empty() && left + width(text) > StatusLineEnd) text.pop_back();
}

// Blanks row 1 of the strip (text cells and label alike: y 34 down to the strip's edge,
// which is drawn again), so that a text never lands on the rest of a longer one written
// there before.
void ClearRowOne() {
    if (StatusLineEnd < 4) return;
    FillRectangleRgb(2, kRowOneTop, StatusLineEnd - 2, HeaderHeight - 3, kRgbWhite);
    DrawSunkenEdge(0, kStripTop, StatusLineEnd, HeaderHeight - 1);
}

// One tracking step that never spins: when it brought nothing new, the message wait.
void TrackStep() { TrackCursorWithReadoutOrWait(); }

// The white rectangle over the typed input.
void ClearStatusField() {
    FillRectangleRgb(8 * StatusFieldColumn, 34, 8 * (StatusFieldColumn + StatusFieldWidth) - 1, 47, kRgbWhite);
}

// Waits, blinking the caret, until a button is down, the view changed or a key waits;
// the key is read (with the code of an extended key). False when no key was read.
bool WaitForStatusKey(uint8_t& key, bool& extended) {
    HideSoftwareCursor();
    for (;;) {
        PollMouseButtons();
        if (MouseButtons != 0) return false;
        if (ViewEvent == 1) {
            MouseButtons = kMouseRight;
            return false;
        }
        if (KeyPressed()) {
            key = ReadKey();
            extended = key == 0;
            if (extended) key = ReadKey();
            LastKeyCode = key;
            LastKeyExtended = extended ? 1 : 0;
            return true;
        }
        BlinkFieldCaret();
        WaitForMessage();
    }
}

void HandleStatusKey(std::string& text, uint8_t key, bool extended) {
    const int16_t length = static_cast<int16_t>(text.size());
    if (!extended && key >= 32) {
        if (length < StatusFieldWidth && text.size() < 255) {
            text.insert(text.begin() + (StatusCursor - 1), static_cast<char>(key));
            ++StatusCursor;
        }
    } else if (!extended) {
        switch (key) {
            case 13: MouseButtons = kMouseLeft; break;
            case 27: MouseButtons = kMouseRight; break;
            case 25:  // Ctrl+Y
                text.clear();
                StatusCursor = 1;
                ClearStatusField();
                break;
            case 8:  // Backspace
                if (StatusCursor > 1) {
                    --StatusCursor;
                    text.erase(static_cast<size_t>(StatusCursor - 1), 1);
                    ClearStatusField();
                }
                break;
            default: break;
        }
    } else {
        switch (key) {
            case 75:
                EraseFieldCaret();
                if (StatusCursor > 1) --StatusCursor;
                break;
            case 77:
                EraseFieldCaret();
                if (StatusCursor <= length) ++StatusCursor;
                break;
            case 71: StatusCursor = 1; break;
            case 79: StatusCursor = static_cast<int16_t>(length + 1); break;
            case 83:
                if (StatusCursor <= length) text.erase(static_cast<size_t>(StatusCursor - 1), 1);
                ClearStatusField();
                break;
            case kAltRCode:
            case kAltRTracked:
            {
                std::string result;
                RunCalculatorTestSeam(result);
                if (!result.empty()) {
                    // Cut to the room of the strip, as an entry field cuts it to its width.
                    const size_t room = static_cast<size_t>(std::max<int16_t>(StatusFieldWidth, 1));
                    if (result.size() > room) result.resize(room);
                    text = result;
                    StatusCursor = static_cast<int16_t>(text.size() + 1);
                    ClearStatusField();
                }
                break;
            }
            default: break;
        }
    }
    // Every key redraws text and caret; the caret is taken off first, so that no bar of
    // an earlier position stays behind (Home and End move it without erasing).
    EraseFieldCaret();
    WriteTextAt(StatusFieldColumn, kStatusRow, text, kColourWhite, kColourBlack, false);
    SetCopyMode();
    DrawFieldCaret(StatusFieldColumn, kStatusRow, StatusCursor, StatusFieldWidth);
}

}  // namespace

// ---- Prompts and readouts ------------------------------------------------------------------

// A prompt longer than the strip widens it as far as the toolbar allows; what still does
// not fit is cut at the strip's end, never drawn over the toolbar.
void ShowStatusText(const std::string& prompt) {
    HideSoftwareCursor();
    std::string shown = !prompt.empty() && prompt[0] == ' ' ? prompt : " " + prompt;
    WidenStatusLine(CellsWidth(shown));
    ClearStatusLine();
    SetDrawMode(platform::R2_COPYPEN, kColourBlack);
    if (StatusLineEnd > 0) CutToStrip(shown, 0, CellsWidth);  // 0: no toolbar laid out yet
    DrawDosText(0, kPromptY, shown);
    StatusFieldColumn = 1;
    StatusFieldWidth = static_cast<int16_t>(std::max(1, StatusLineEnd / 8 - 1));
    StatusCursor = 1;
    ForgetFieldCaret();
    PenUpPending = 1;
}

// The white box covers the widest readout since the strip was cleared; the text ends
// 8 pixels before the icon or the strip's end.
void ShowStatusValue(const std::string& icon, const std::string& text) {
    const int right = StatusLineEnd;
    if (StatusLineUsed == 0) ClearStatusLine();
    const int iconWidth = icon.empty() ? 0 : kIconSize;
    const int w = GetLabelTextWidth(text) + 8 + iconWidth;
    const int box = std::max<int>(w, StatusValueWidth);
    FillRectangleRgb(right - 2 - box, kReadoutTop, right - 3 - iconWidth, kReadoutBottom, kRgbWhite);
    if (!icon.empty())
        DrawBitmapResource(right - 2 - kIconSize, kReadoutTop, kIconSize, kIconSize, icon, platform::SRCCOPY);
    SetDrawMode(platform::R2_COPYPEN, kReadoutColour);
    DrawLabelText(right - 2 - w, 21, text);
    StatusValueWidth = static_cast<int16_t>(w);
}

void ShowStatusHint(const std::string& text) { ShowStatusValue("", text); }

void ClearStatusLine() {
    HideSoftwareCursor();
    DrawFieldFrame(0, kStripTop, StatusLineEnd, HeaderHeight - 1, 0);
    SetDrawMode(platform::R2_COPYPEN, kColourBlack);
    StatusValueWidth = 0;
    if ((StatusFieldColumn + 25) * 8 > StatusLineEnd) {
        LayoutToolbar();
        StatusFieldColumn = 1;
    }
    StatusLineUsed = 1;
}

void ClearHeaderArea() {
    HideSoftwareCursor();
    FillRectangleRgb(0, kStripTop, StatusLineEnd, HeaderHeight - 2, kHeaderValue);
    SetLineStyle(0, 0xFFFF, 1);
    SetDrawMode(platform::R2_COPYPEN, kColourBlack);
    DrawLine(0, HeaderHeight - 1, ScreenWidth, HeaderHeight - 1);
    LayoutToolbar();
    StatusLineUsed = 0;
}

void ClearHeader() { ClearHeaderArea(); }

void RestoreStatusLine() {
    if (MenuBarFlags == 0) ClearStatusLine();
    else if (StatusLineUsed != 0) ClearHeader();
}

// The strip is widened for the text as far as the toolbar allows, the text cut where it
// would still end beyond the strip (in text cells that is StatusLineEnd div 8 - 1
// characters), and row 1, unless the strip was just cleared, is blanked before it is
// written.
void WriteStatusLine(int16_t row, const std::string& text, uint16_t background, uint16_t textColour) {
    bool clear = StatusLineUsed == 0 || row <= 0;
    row = static_cast<int16_t>(std::abs(row));
    const bool cells = row == 1 && background != kColourWhite;
    int (*width)(const std::string&) = cells ? CellsWidth : GetLabelTextWidth;
    // A wider strip is drawn anew.
    if (WidenStatusLine(kTextLeft + width(text))) clear = true;
    if (clear) ClearStatusLine();
    std::string shown = text;
    CutToStrip(shown, kTextLeft, width);
    if (row == 1 && !clear) ClearRowOne();
    if (cells) {
        WriteTextAt(1, kStatusRow, shown, background, textColour, false);
        SetCopyMode();
    } else {
        const int top = 16 * (row + 1) + 5;
        SetDrawMode(platform::R2_COPYPEN, textColour);
        DrawLabelText(kTextLeft, top, shown);
    }
    StatusLineUsed |= 2;
}

// ---- Typing into the strip ---------------------------------------------------------------------

// Step 1 (empty text): a tracking step reads pointer, buttons and at most one key.
// Step 2 (text typed): waits for a button or a key, blinking the caret. Then a key read
// without a button edits the text. A view event counts as the right button.
void EditStatusLineText(std::string& text) {
    uint8_t key = kNoKey;
    bool extended = false;
    bool keyRead = false;
    if (text.empty()) {
        TrackStep();
        if (ViewEvent == 1) MouseButtons = kMouseRight;
        if (LastKeyCode != kNoKey) {
            key = LastKeyCode;
            extended = LastKeyExtended == 1;
            keyRead = true;
        }
    } else {
        keyRead = WaitForStatusKey(key, extended);
    }
    if (MouseButtons != 0 || !keyRead) {
        BlinkFieldCaret();
        return;
    }
    if (text.size() > 255) text.resize(255);
    // The caller may have changed the text since the last step.
    StatusCursor = Clamp<int16_t>(StatusCursor, 1, static_cast<int16_t>(text.size() + 1));
    HandleStatusKey(text, key, extended);
}

void WaitForViewClick() {
    WaitMouseButtonsUp();
    do {
        TrackStep();
    } while (MouseButtons == 0);
}

void EditIntegerStatusLine(const std::string& prompt, int16_t& value, int16_t maximum, int16_t minimum,
                           uint8_t& exitCode) {
    ShowStatusText(prompt);
    WaitMouseButtonsUp();
    ClearKeyQueue();
    const int16_t onEntry = value;
    // 32-bit while editing, so that a typed number beyond 16 bits is compared, not wrapped.
    int32_t working = value;
    for (;;) {
        working = Clamp<int32_t>(working, minimum, maximum);
        std::string text = FormatSmallInt(static_cast<int16_t>(working), 8);
        if (text.size() > 10) text.resize(10);
        EditFieldAt(StatusFieldColumn, kStatusRow, 8, 2, text, kColourWhite, kColourBlack, exitCode);
        int errorPos = 0;
        working = ParseInteger(text, errorPos);
        if (errorPos != 0) continue;
        if (exitCode == kExitAccept && (working > maximum || working < minimum)) {
            SignalBeep();
            continue;
        }
        break;
    }
    value = static_cast<int16_t>(Clamp<int32_t>(Clamp<int32_t>(working, minimum, maximum), INT16_MIN, INT16_MAX));
    ClearStatusLine();
    if (exitCode == kExitCancel) value = onEntry;
}

bool InputFloatStatusLine(const std::string& prompt, float& value, uint8_t decimals, float maximum, float minimum) {
    ShowStatusText(prompt);
    WaitMouseButtonsUp();
    ClearKeyQueue();
    uint8_t exitCode = 0;
    EditFloatField(value, StatusFieldColumn, kStatusRow, maximum, minimum, decimals, exitCode);
    ClearStatusLine();
    return exitCode != kExitCancel;
}

// ---- The command loop's default command ------------------------------------------------------------

void EnterDefaultCommandMode() {
    if (ViewEvent != 0) return;
    CommandCode = kSearchCommand;
    ShowToolbarButton(kToolbarSearchButton, (MenuBarFlags & 2) != 0, true);
    DisplayFlags |= 0x10;
}

void CheckCursorOverStatusLine(int16_t& state) {
    const bool over = MouseX >= 0 && MouseX <= StatusLineEnd && MouseY >= 17 && MouseY < HeaderHeight;
    if (!over)
        state = 0;
    else if (state == 0)
        state = 2;
}

void ResetStatusLine() {
    StatusFieldColumn = 1;
    StatusFieldWidth = 1;
    StatusCursor = 1;
    StatusValueWidth = 0;
    StatusLineUsed = 0;
    StatusLineEnd = 0;
}

}  // namespace zevo
