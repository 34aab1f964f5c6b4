/*
 * Runs the program's entry fields as modal loops that end when a key, a mouse button or a view
 * event sets a non-zero exit code. EditFieldAt is the line editor; the float and integer fields
 * format their value into its text, read the text back and reopen it until the number is
 * acceptable. The one-key fields have loops of their own but share the button and list key codes.
 * The caret bar and the press that ended a field are kept in file-wide state, so one field is open
 * at a time. ReadMouseAfterField hands that press on once, after the field has returned.
 */
#include "ui/EntryFields.h"

#include <algorithm>
#include <cmath>

#include "core/Colours.h"
#include "core/Geometry.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/SystemServices.h"
#include "platform/Dc.h"
#include "ui/Calculator.h"
#include "ui/Panels.h"
#include "ui/Questions.h"
#include "ui/RedrawModes.h"
#include "ui/Waits.h"

namespace zevo {

// The hundredths of the second at which the caret last changed its blink phase; BlinkFieldCaret
// measures from here.
int16_t CaretStamp = 0;
uint8_t CaretShown = 0;
TestSeam<void(std::string&)> RunCalculatorTestSeam{RunCalculator};

namespace {

constexpr size_t kMaxText = 255;
// Number fields are 8 cells wide; their texts are cut to 10 characters.
constexpr int16_t kNumberWidth = 8;
constexpr size_t kNumberTextMax = 10;

// The caret bar drawn last: its x (the right one of its two pixel columns) and rows.
struct TCaretBar {
    // True while a bar belongs to the screen, also in the hidden phase of its blinking; CaretShown
    // holds the phase.
    bool drawn = false;
    int x = 0;
    int y1 = 0;
    int y2 = 0;
};
TCaretBar g_bar;

// The press that ended the last field; buttons 0 when it ended otherwise.
struct TFieldPress {
    // The position below counts only while this is not 0.
    uint8_t buttons = 0;
    int16_t x = 0;
    int16_t y = 0;
};
TFieldPress g_endPress;

// Draws the two pixel columns of g_bar. With the XOR operation a second call takes the bar away
// again, which is how it blinks; copy mode is restored for the drawing that follows.
void DrawBarLines(int operation) {
    SetLineStyle(0, 0xFFFF, 1);
    SetDrawMode(operation, kColourWhite);
    DrawLine(g_bar.x - 1, g_bar.y1, g_bar.x - 1, g_bar.y2);
    DrawLine(g_bar.x, g_bar.y1, g_bar.x, g_bar.y2);
    SetCopyMode();
}

// Upper case for kinds 1 and 6: ASCII letters and the DOS umlauts u, a, o.
uint8_t UpperCaseDos(uint8_t c) {
    // Control codes and the 0 before an extended key come back unchanged, so callers may convert a
    // key before they look at what it is.
    if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 'a' + 'A');
    switch (c) {
        case 0x81: return 0x9A;
        case 0x84: return 0x8E;
        case 0x94: return 0x99;
        default: return c;
    }
}

bool IsNumberStart(uint8_t c) { return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+'; }

// Button state b of a pass as an exit code: left 2, right (and both) 3, middle 9.
uint8_t ButtonExitCode(uint8_t b) {
    // States 2 and 3 are their own exit codes. State 1 becomes 9, the code on which
    // HandleYesNoFieldKey opens its menu.
    uint8_t code = b;
    if (b >= 4) code = kExitCancel;
    if (b == 1) code = 9;
    return code;
}

// Symbol characters that Alt keys insert into free text, by the key's code.
struct TAltSymbol {
    uint8_t code;
    uint8_t symbol;
};
// HandleExtendedKey searches this table after its own cases, so a code handled there, such as 18
// or 19, would have no effect here.
constexpr TAltSymbol kAltSymbols[] = {
    {20, 31},   // Alt+T
    {21, 27},   // Alt+Y
    {22, 22},   // Alt+U
    {25, 4},    // Alt+P
    {31, 19},   // Alt+S
    {33, 219},  // Alt+F
    {34, 24},   // Alt+G
    {35, 30},   // Alt+H
    {37, 25},   // Alt+K
    {44, 8},    // Alt+Z
    {45, 26},   // Alt+X
    {49, 15},   // Alt+N
    {47, 29},   // Alt+V
};

// One open field: where it lies, how it looks and what it edits.
struct TField {
    int16_t column;
    int16_t row;
    int16_t width;
    // 0 is free text with symbols and extra Ctrl exits; 1 and 6 turn typed letters to upper case,
    // and 6 shows asterisks; 2 to 4 take a comma as a point. In 3 the left and right arrows leave
    // the field, in 3 and 4 Delete does. From 2 up, Alt+R runs the calculator.
    uint8_t kind;
    // The caller's own string: edits reach it at once, and a cancel does not bring the old text
    // back.
    std::string& text;
    uint16_t background;
    uint16_t foreground;
    // Counts from 1 and stands before that character; length + 1 is the place behind the text.
    int caret;
    bool firstKey;  // the numeric-first-key rule still applies
};

int Length(const TField& f) { return static_cast<int>(f.text.size()); }

// Room for one more character: below the width and the counted string's limit.
bool HasRoom(const TField& f) { return Length(f) < f.width && f.text.size() < kMaxText; }

// The caller checks HasRoom first. "AC" with the caret at 2 and 'B' typed becomes "ABC" with the
// caret at 3.
void InsertAtCaret(TField& f, uint8_t c) {
    f.text.insert(f.text.begin() + (f.caret - 1), static_cast<char>(c));
    ++f.caret;
}

// The field's background over all its cells and the text (kind 6: one "*" per character).
void DrawField(const TField& f) {
    SetLineStyle(0, 0xFFFF, 1);
    SetFillStyle(1, f.background);
    // The whole field is cleared first, since a text that became shorter would not cover its old
    // last characters. Column 10, row 2 and width 8 give x 80 to 143 and y 36 to 47.
    DrawRectangle(8 * f.column, 16 * f.row + 4, 8 * (f.column + f.width) - 1, 16 * f.row + 15);
    const std::string shown = f.kind == 6 ? std::string(f.text.size(), '*') : f.text;
    WriteTextAt(f.column, f.row, shown, f.background, f.foreground, false);
    SetCopyMode();
}

void PasteClipboard(TField& f) {
    std::string clip;
    GetClipboardText(clip);
    // The clipboard text goes to the end, wherever the caret stands. In a field of width 8, "AB"
    // and a pasted "1234567890" make 12 characters, which are cut to "AB123456" with the caret at
    // 9.
    f.text += clip;
    if (f.text.size() > kMaxText) f.text.resize(kMaxText);
    f.caret = Length(f) + 1;
    if (f.caret > f.width + 1) {
        f.caret = f.width + 1;
        f.text.resize(static_cast<size_t>(std::max<int16_t>(f.width, 0)));
    }
}

void RunCalculatorInto(TField& f) {
    std::string result;
    RunCalculatorTestSeam(result);
    // An empty result leaves the field as it was; any other replaces the whole text, cut to the
    // width.
    if (result.empty()) return;
    const size_t room = static_cast<size_t>(std::max<int16_t>(f.width, 0));
    if (result.size() > room) result.resize(room);
    f.text = result;
    f.caret = Length(f) + 1;
}

// Ctrl+K in free text: the next key names a letter; Ctrl+A ... Ctrl+Z, A ... Z and
// a ... z give 19 ... 44.
void ReadControlKLetter(uint8_t& exitCode) {
    const uint8_t next = ReadKey();
    if (next == 0) {
        ReadKey();  // an extended key names no letter; its code must not be typed
        return;
    }
    // 'C', 'c' and Ctrl+C each give 18 + 3 = 21. Another key leaves the exit code at 0, so the
    // field stays open.
    if (next >= 1 && next <= 26) exitCode = static_cast<uint8_t>(18 + next);
    else if (next >= 'A' && next <= 'Z') exitCode = static_cast<uint8_t>(18 + next - 'A' + 1);
    else if (next >= 'a' && next <= 'z') exitCode = static_cast<uint8_t>(18 + next - 'a' + 1);
}

void HandleExtendedKey(TField& f, uint8_t code, uint8_t& exitCode) {
    // The arrow codes tested here are the same with and without Ctrl, so the key's present state
    // is asked for.
    const bool controlHeld = !IsControlUp();
    switch (code) {
        case 18: exitCode = 44; break;  // Alt+E
        case 19:                        // Alt+R
            if (f.kind >= 2) RunCalculatorInto(f);
            break;
        case 71: f.caret = 1; break;
        // Up, Down, Page Up and Page Down give 4, 5, 7 and 6, the same codes as in
        // TranslateListKey.
        case 72: exitCode = 4; break;
        case 73: exitCode = 7; break;
        case 75:
            if (controlHeld) exitCode = 122;
            else if (f.kind == 3) exitCode = 45;
            else if (f.caret > 1) --f.caret;
            break;
        case 77:
            if (controlHeld) exitCode = 121;
            else if (f.kind == 3) exitCode = 46;
            else if (f.caret <= Length(f)) ++f.caret;
            break;
        case 79: f.caret = Length(f) + 1; break;
        case 80: exitCode = 5; break;
        case 81: exitCode = 6; break;
        case 83:
            if (f.kind == 3 || f.kind == 4) exitCode = 47;
            else if (f.caret <= Length(f)) f.text.erase(static_cast<size_t>(f.caret - 1), 1);
            break;
        case 254: exitCode = 123; break;
        case 255: exitCode = 124; break;
        case 67: CallFunctionKeyHook(); break;  // F9: help, the field stays open
        case 68: exitCode = 17; break;          // F10
        default:
            if (code >= 59 && code <= 66) {
                // F1 (59) gives 8 and F8 (66) gives 15.
                exitCode = static_cast<uint8_t>(code - 51);  // F1 ... F8
            } else if (f.kind == 0) {
                for (const TAltSymbol& s : kAltSymbols)
                    if (s.code == code && HasRoom(f)) InsertAtCaret(f, s.symbol);
            }
            break;
    }
}

void HandleControlKey(TField& f, uint8_t key, uint8_t& exitCode) {
    switch (key) {
        // The 0 announces a second byte, which must be taken from the queue here, or it would be
        // typed as a character on the next pass.
        case 0: HandleExtendedKey(f, ReadKey(), exitCode); break;
        case 1:  // Ctrl+A: cut
            CopyTextToClipboard(f.text);
            f.text.clear();
            f.caret = 1;
            break;
        case 2:  // Ctrl+B
            // Carries the caret to the caller: position 1 gives 156 and position 10 gives 165.
            // Positions up to 100 fit the byte.
            if (f.kind == 0) exitCode = static_cast<uint8_t>((f.caret + 155) & 0xFF);
            break;
        case 3: CopyTextToClipboard(f.text); break;  // Ctrl+C
        case 5:
            if (f.kind == 0) exitCode = 126;
            break;
        case 8:  // Backspace
            // "ABC" with the caret at 3 loses the 'B' and leaves the caret at 2. At position 1
            // nothing happens.
            if (f.caret > 1) {
                --f.caret;
                if (f.caret <= Length(f)) f.text.erase(static_cast<size_t>(f.caret - 1), 1);
            }
            break;
        case 9:
        // Tab accepts like Enter here, while the one-key fields turn Tab into 5, the code of the
        // Down key.
        case 13: exitCode = kExitAccept; break;
        case 11:
            if (f.kind == 0) ReadControlKLetter(exitCode);
            break;
        case 12:
            if (f.kind == 0) exitCode = 125;
            break;
        case 19:
            if (f.kind == 0) exitCode = 127;
            break;
        case 22: PasteClipboard(f); break;
        // Empties the field in every kind, but ends it only in free text.
        case 25:  // Ctrl+Y
            f.text.clear();
            f.caret = 1;
            if (f.kind == 0) exitCode = 18;
            break;
        case 27: exitCode = kExitCancel; break;
        default: break;
    }
}

void HandleFieldKey(TField& f, uint8_t key, uint8_t& exitCode) {
    if (f.kind == 1 || f.kind == 6) key = UpperCaseDos(key);
    else if (f.kind >= 2 && f.kind <= 4 && key == ',') key = '.';
    const bool first = f.firstKey;
    // Any key uses up the rule, also an arrow: a digit typed after moving the caret is inserted
    // instead of replacing the text.
    f.firstKey = false;
    if (key >= 32) {
        // A first '7' in a number field showing "12.50" leaves "7", so a new value needs no
        // deleting. A field one cell wide replaces its character each time, whatever the kind.
        if (f.width == 1 || (f.kind >= 2 && first && IsNumberStart(key))) {
            f.text.assign(1, static_cast<char>(key));
            f.caret = 2;
        } else if (HasRoom(f)) {
            InsertAtCaret(f, key);
        } else {
            SignalBeep();
        }
        return;
    }
    HandleControlKey(f, key, exitCode);
}

// The minimum is tested last and wins if the limits are crossed. A NaN fails both comparisons and
// comes back unchanged, which is why EditFloat replaces it beforehand.
template <typename T>
T Clamp(T value, T minimum, T maximum) {
    if (value > maximum) value = maximum;
    if (value < minimum) value = minimum;
    return value;
}

std::string CutNumberText(std::string text) {
    if (text.size() > kNumberTextMax) text.resize(kNumberTextMax);
    return text;
}

// The float fields; repeatOutOfRange false gives the clamping variant.
void EditFloat(float& value, int16_t column, int16_t row, float maximum, float minimum, uint8_t decimals,
               uint8_t& exitCode, bool repeatOutOfRange) {
    exitCode = 0;
    // The limits are rounded like the displayed value. Otherwise a maximum of 2.346 shown with two
    // decimals as 2.35 would be refused when the user accepts it unchanged.
    RoundToDecimals(minimum, decimals);
    RoundToDecimals(maximum, decimals);
    for (;;) {
        if (std::isnan(value)) value = minimum;  // a value without a number shows the minimum
        // Clamped on each pass, so a field reopened after an entry of 500 with a maximum of 100
        // shows 100.
        value = Clamp(value, minimum, maximum);
        std::string text = CutNumberText(FormatNumber(kNumberWidth, decimals, value));
        EditFieldAt(column, row, kNumberWidth, 2, text, kColourBlack, kColourWhite, exitCode);
        int16_t errorPos = 0;
        // The value is taken from the text after a cancel too, so a caller that needs the old
        // value must keep a copy.
        value = EvaluateNumberEntry(text, errorPos);
        // Infinity times zero (3E38*9*0) evaluates without an error position but has no
        // value; no non-finite value is taken.
        if (errorPos != 0 || !std::isfinite(value)) continue;
        if (exitCode != kExitCancel && (value > maximum || value < minimum)) {
            SignalBeep();
            // The clamping variant beeps as well, but leaves the loop and has the value clamped
            // below. A cancelled entry out of range gets there without a beep.
            if (repeatOutOfRange) continue;
        }
        break;
    }
    value = Clamp(value, minimum, maximum);
    // Written from the final value, so a typed calculation gives way to its result. The colours
    // are those of the open field exchanged, which marks it as closed.
    WriteTextAt(column, row, CutNumberText(FormatNumber(kNumberWidth, decimals, value)), kColourWhite, kColourBlack, false);
}

// The integer fields: the working value is 32-bit, so a typed number beyond a 16-bit
// field's range is compared and clamped, never wrapped.
void EditInteger(int32_t& value, int32_t maximum, int32_t minimum, int16_t width, int16_t column, int16_t row,
                 uint8_t& exitCode) {
    exitCode = 0;
    for (;;) {
        // With limits 1 and 100, an entry of 40000 beeps and reopens as 100; wrapped to 16 bits it
        // would be -25536 and reopen as 1.
        value = Clamp(value, minimum, maximum);
        std::string text = CutNumberText(FormatInteger(value, width));
        EditFieldAt(column, row, width, 2, text, kColourBlack, kColourWhite, exitCode);
        int errorPos = 0;
        value = ParseInteger(text, errorPos);
        if (errorPos != 0) continue;
        if (exitCode != kExitCancel && (value > maximum || value < minimum)) {
            SignalBeep();
            continue;
        }
        break;
    }
    value = Clamp(value, minimum, maximum);
    WriteTextAt(column, row, CutNumberText(FormatInteger(value, width)), kColourWhite, kColourBlack, false);
}

}  // namespace

// ---- Blink timer -------------------------------------------------------------------------------

bool TimeStepElapsed(int16_t& stamp, int16_t step) {
    uint16_t hundredths = 0;
    GetHundredths(hundredths);
    const int16_t h = static_cast<int16_t>(hundredths);
    int d = h - stamp;
    // The clock passed a full second: a stamp of 90 and a reading of 10 give -80 + 100 = 20. Steps
    // must therefore stay below 100.
    if (d < 0) d += 100;
    if (d < step) return false;
    // The stamp moves only when the step has elapsed, so calls that come too early do not put the
    // blink off.
    stamp = h;
    return true;
}

// ---- The caret bar --------------------------------------------------------------------------------

void DrawFieldCaret(int16_t column, int16_t row, int16_t caret, int16_t width) {
    // Column 10 with the caret at 1 gives x 81, so the bar covers 80 and 81, the left edge of the
    // first cell. Behind the last cell of a field of width 8 (caret 9) x is 145, and the 2 taken
    // off keep the bar at 142 and 143, inside the area DrawField clears.
    int x = 8 * (column + caret) - 7;
    if (caret > width) x -= 2;
    g_bar = TCaretBar{true, x, 16 * row + 5, 16 * row + 15};
    DrawBarLines(platform::R2_XORPEN);
    CaretShown = 1;
}

void EraseFieldCaret() {
    // Copy mode works in either blink phase, where XOR would bring a hidden bar back. It leaves
    // white lines, so the field must be drawn again afterwards.
    if (g_bar.drawn) DrawBarLines(platform::R2_COPYPEN);
    g_bar.drawn = false;
    CaretShown = 0;
}

// Drops the bar without touching the screen, so later blinking and erasing draw nothing until a
// new bar is set.
void ForgetFieldCaret() {
    g_bar.drawn = false;
    CaretShown = 0;
}

void BlinkFieldCaret() {
    // The bar stays visible for 50 hundredths and hidden for 15.
    if (!TimeStepElapsed(CaretStamp, CaretShown ? 50 : 15)) return;
    CaretShown = CaretShown ? 0 : 1;
    if (g_bar.drawn) DrawBarLines(platform::R2_XORPEN);
}

// ---- The line editor --------------------------------------------------------------------------------

// Runs until an exit code is set; each pass takes a button state or one key. A pass with
// neither sleeps in the message wait.
void EditFieldAt(int16_t column, int16_t row, int16_t width, uint8_t kind, std::string& text,
                 uint16_t backgroundColour, uint16_t textColour, uint8_t& exitCode, int16_t startCaret) {
    exitCode = 0;
    if (text.size() > kMaxText) text.resize(kMaxText);
    TField f{column, row, width, kind, text, backgroundColour, textColour, 0, true};
    // A start position outside the text is moved to its nearest end.
    f.caret = std::clamp<int>(startCaret, 1, Length(f) + 1);
    NoteFieldEndPress(0);
    // The button press that opened the field must be over, or the first pass would take it as the
    // end of the field.
    WaitMouseButtonsUp();
    HideSoftwareCursor();
    DrawField(f);
    DrawFieldCaret(column, row, static_cast<int16_t>(f.caret), width);
    while (exitCode == 0) {
        bool acted = false;
        PollMouseButtons();
        const uint8_t buttons = GetMouseButtons();
        if (buttons > 0) {
            exitCode = ButtonExitCode(buttons);
            NoteFieldEndPress(buttons);
            acted = true;
        } else if (KeyPressed()) {
            HandleFieldKey(f, ReadKey(), exitCode);
            // The order matters: the bar is erased at its old place, the field covers what that
            // leaves, and the new bar is drawn over the finished text.
            EraseFieldCaret();
            DrawField(f);
            DrawFieldCaret(column, row, static_cast<int16_t>(f.caret), width);
            acted = true;
        }
        BlinkFieldCaret();
        // Tested last, so a view event turns any exit code of this pass into a cancel.
        if (ViewEvent > 0) exitCode = kExitCancel;
        // A pass that handled a key goes straight on to the next one, so typed-ahead keys do not
        // wait for a new message.
        if (exitCode == 0 && !acted) WaitForMessage();
    }
    EraseFieldCaret();
    DrawField(f);
}

void NoteFieldEndPress(uint8_t buttons) {
    // The position is stored along with the buttons because the mouse may have moved on before the
    // caller asks.
    g_endPress = buttons == 0 ? TFieldPress{} : TFieldPress{buttons, MouseX, MouseY};
}

uint8_t FieldEndPressButtons() { return g_endPress.buttons; }

bool FieldEndPressInside(const TScreenRect& rect) {
    return g_endPress.buttons != 0 && rect.X1 <= g_endPress.x && g_endPress.x <= rect.X2 && rect.Y1 <= g_endPress.y &&
           g_endPress.y <= rect.Y2;
}

void ReadMouseAfterField() {
    // The live state is read first and then replaced by the stored press, so a click already
    // released still reaches the caller. The press is then cleared, and a second call gives the
    // live state.
    ReadMouse(CursorX, CursorY);
    if (g_endPress.buttons == 0) return;
    MouseButtons = g_endPress.buttons;
    CursorX = g_endPress.x;
    CursorY = g_endPress.y;
    g_endPress = TFieldPress{};
}

void TranslateListKey(uint8_t& exitCode) {
    // The caller has already taken the leading 0; this reads the byte behind it. Codes not listed
    // leave the field open.
    const uint8_t code = ReadKey();
    switch (code) {
        case 67: CallFunctionKeyHook(); break;
        case 68: exitCode = 17; break;
        case 72: exitCode = 4; break;
        case 73: exitCode = 7; break;
        case 80: exitCode = 5; break;
        case 81: exitCode = 6; break;
        default:
            if (code >= 59 && code <= 66) exitCode = static_cast<uint8_t>(code - 51);
            break;
    }
}

// ---- Number fields ------------------------------------------------------------------------------------

void EditFloatField(float& value, int16_t column, int16_t row, float maximum, float minimum, uint8_t decimals,
                    uint8_t& exitCode) {
    EditFloat(value, column, row, maximum, minimum, decimals, exitCode, true);
}

void EditFloatFieldClamped(float& value, int16_t column, int16_t row, float maximum, float minimum,
                           uint8_t decimals, uint8_t& exitCode) {
    EditFloat(value, column, row, maximum, minimum, decimals, exitCode, false);
}

void EditFloatField3(float& value, int16_t column, int16_t row, float maximum, float minimum, uint8_t& exitCode) {
    EditFloatField(value, column, row, maximum, minimum, 3, exitCode);
}

void EditLongIntField(int32_t& value, int32_t maximum, int32_t minimum, int16_t column, int16_t row,
                      uint8_t& exitCode) {
    EditInteger(value, maximum, minimum, kNumberWidth, column, row, exitCode);
}

void EditSmallIntField(int16_t& value, int16_t maximum, int16_t minimum, int16_t width, int16_t column, int16_t row,
                       uint8_t& exitCode) {
    int32_t working = value;
    EditInteger(working, maximum, minimum, width, column, row, exitCode);
    // EditInteger has already brought the value between two 16-bit limits, so the conversion loses
    // nothing.
    value = static_cast<int16_t>(Clamp<int32_t>(working, INT16_MIN, INT16_MAX));
}

// ---- One-key fields ------------------------------------------------------------------------------------

namespace {

// The upper-case first letter of a message, 0 when it has no text.
char FirstLetter(int16_t number) {
    const std::string text = GetMessageText(number, -39);
    // A text that is just the message's own number counts as no text.
    if (text.empty() || text == std::to_string(number)) return 0;
    return static_cast<char>(UpperCaseDos(static_cast<uint8_t>(text[0])));
}

bool IsYesNoField(const std::string& allowed) {
    return allowed.find('J') != std::string::npos && allowed.find('N') != std::string::npos;
}

}  // namespace

std::string AnswerLetter(char key) {
    char shown = key;
    // The stored answer stays 'J' or 'N' in every language: with a yes text beginning with O, 'J'
    // is shown as "O". Without a message text the key itself is shown.
    if (key == 'J' || key == 'Y') shown = FirstLetter(kMsgYes);
    else if (key == 'N') shown = FirstLetter(kMsgNo);
    return std::string(1, shown != 0 ? shown : key);
}

void EditKeyField(char& key, const std::string& allowed, int16_t column, int16_t row, uint8_t& exitCode) {
    exitCode = 0;
    const bool yesNo = IsYesNoField(allowed);
    const auto shown = [&] { return yesNo ? AnswerLetter(key) : std::string(1, key); };
    WriteTextAt(column, row, shown(), kColourWhite, kColourBlack, true);
    NoteFieldEndPress(0);
    WaitMouseButtonsUp();
    // Keys typed before the field opened must not answer it, since a single key is enough to end
    // it.
    ClearKeyQueue();
    while (exitCode == 0) {
        const uint8_t buttons = ReadMouseButtons();
        if (buttons > 0) {
            exitCode = ButtonExitCode(buttons);
            NoteFieldEndPress(buttons);
        } else if (KeyPressed()) {
            const uint8_t typed = ReadKey();
            switch (typed) {
                case 0: TranslateListKey(exitCode); break;
                case 9: exitCode = 5; break;
                case 13: exitCode = kExitAccept; break;
                case 27: exitCode = kExitCancel; break;
                default: {
                    const char upper = static_cast<char>(UpperCaseDos(typed));
                    // The character is looked up as typed before its upper case, so a list may
                    // hold lower-case letters of its own.
                    size_t at = allowed.find(static_cast<char>(typed));
                    if (at == std::string::npos) at = allowed.find(upper);
                    if (at != std::string::npos) {
                        key = allowed[at];
                        exitCode = kExitAccept;
                    } else if (yesNo && (upper == FirstLetter(kMsgYes) || upper == FirstLetter(kMsgNo))) {
                        // Reached when the list does not hold the letter, so an allowed letter
                        // goes before a translated one. If both texts begin alike, yes wins.
                        key = upper == FirstLetter(kMsgYes) ? 'J' : 'N';
                        exitCode = kExitAccept;
                    }
                    break;
                }
            }
        } else {
            WaitForMessage();
        }
    }
    WriteTextAt(column, row, shown(), kColourWhite, kColourBlack, false);
    SetCopyMode();
}

// The display is padded to the widest text shown in this run, so that a shorter answer
// text covers what a longer one left.
void EditChoiceField(char& answer, const TChoiceFieldItems& items, int16_t column, int16_t row, uint8_t& exitCode) {
    constexpr size_t kMaxShown = 20;
    exitCode = 0;
    std::string display;
    size_t widest = 0;
    auto textOf = [&](const TChoiceFieldItem& item) {
        std::string text = item.Text;
        if (text.size() > kMaxShown) text.resize(kMaxShown);
        return text;
    };
    auto show = [&](bool highlighted) {
        // After "Automatic", "Off" is padded to 9 characters and so covers the rest of the longer
        // word.
        widest = std::max(widest, display.size());
        std::string padded = display;
        padded.resize(widest, ' ');
        WriteTextAt(column, row, padded, kColourWhite, kColourBlack, highlighted);
        SetCopyMode();
    };
    // A blank is kept as it is; another answer without a matching item becomes 0 and shows
    // nothing.
    if (answer == ' ') {
        display = " ";
    } else {
        const auto match = std::find_if(items.begin(), items.end(),
                                        [&](const TChoiceFieldItem& item) { return item.Key == answer; });
        if (match != items.end()) {
            display = textOf(*match);
        } else {
            answer = 0;
            display.clear();
        }
    }
    show(true);
    NoteFieldEndPress(0);
    WaitMouseButtonsUp();
    while (exitCode == 0) {
        const uint8_t buttons = ReadMouseButtons();
        if (buttons > 0) {
            exitCode = ButtonExitCode(buttons);
            NoteFieldEndPress(buttons);
        } else if (KeyPressed()) {
            const uint8_t typed = UpperCaseDos(ReadKey());
            switch (typed) {
                case 0: TranslateListKey(exitCode); break;
                case 9: exitCode = 5; break;
                case 13: exitCode = kExitAccept; break;
                case 27: exitCode = kExitCancel; break;
                default: {
                    // 'O' stands for 'J', so an item with the key 'O' cannot be chosen by typing.
                    // Typed letters arrive in upper case, and item keys must match that.
                    const char c = typed == 'O' ? 'J' : static_cast<char>(typed);
                    const auto match = std::find_if(items.begin(), items.end(),
                                                    [&](const TChoiceFieldItem& item) { return item.Key == c; });
                    if (match != items.end()) {
                        // The answer changes at once but the field stays open, so a later cancel
                        // keeps the new choice.
                        answer = match->Key;
                        display = textOf(*match);
                    }
                    break;
                }
            }
            show(true);
        } else {
            WaitForMessage();
        }
    }
    show(false);
}

void HandleYesNoFieldKey(char& answer, uint8_t& exitCode, int16_t x, int16_t row) {
    switch (exitCode) {
        case 6: answer = 'N'; break;
        case 7: answer = 'J'; break;
        case 9:
            // The menu opens just below the field: row 5 gives y 98. Setting the exit code to 0
            // afterwards marks the field as not ended.
            AskYesNoMenu(x, static_cast<int16_t>((row + 1) * 16 + 2), "", answer);
            exitCode = 0;
            break;
        default: break;
    }
}

void ResetEntryFields() {
    CaretStamp = 0;
    CaretShown = 0;
    // The bar is forgotten, not erased, so nothing is drawn here.
    g_bar = TCaretBar{};
    g_endPress = TFieldPress{};
}

}  // namespace zevo
