/*
 * Edits the text of the current sign line directly in the status row while the drawing follows
 * each change. TypeTextLoop copies the line into TypedText and calls TypeTextLine, which handles
 * keys, mouse and wheel until TypingExitCode is set; the loop then acts on that code, for instance
 * by changing, splitting or joining lines. After a key, AfterTypingKey passes the text on to
 * CurrentTextLine, the file and the drawing. The caret shows twice, as a bar in the row and as a
 * mark in the drawing, both in XOR, so each has to be erased at its old place before anything
 * beneath it is repainted.
 */
#include "signs/TextTyping.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "core/Colours.h"
#include "core/Geometry.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "signs/CharacterChooser.h"
#include "signs/CharacterOffsetDialog.h"
#include "signs/TextLineEditor.h"
#include "signs/TextLineSplitting.h"
#include "text/SignText.h"
#include "text/SignTextDrawing.h"
#include "text/TextLineBlocks.h"
#include "text/TextListFile.h"
#include "ui/ChoiceMenus.h"
#include "ui/CursorTracking.h"
#include "ui/HelpViewer.h"
#include "ui/RedrawModes.h"
#include "ui/GraphicToolbar.h"
#include "ui/StatusLine.h"
#include "ui/ViewTransform.h"
#include "ui/Waits.h"

namespace zevo {

// TypedText is the working copy; CurrentTextLine takes it over in TakeTypedText, which compares
// the two to detect a change.
ShortString<100> TypedText;
// Counts from 1 and stands before the character of that number. In "AB" it runs from 1 to 3, where
// 3 is behind the last character.
int16_t TypingCaret = 1;
uint8_t TypingExitCode = 0;
uint8_t CaretMarkShown = 0;
// World coordinates of the mark as last drawn, needed to draw the same XOR lines again for
// erasing.
float CaretMarkX1 = 0, CaretMarkY1 = 0, CaretMarkX2 = 0, CaretMarkY2 = 0;

namespace {

constexpr int kXorMode = platform::R2_XORPEN;
constexpr uint8_t kViewMode = 2;
constexpr uint16_t kTextRowBackground = kColourWhite;  // 261
constexpr uint16_t kTextRowColour = kColourBlack;      // 274
constexpr uint16_t kCaretMarkColour = 15;
constexpr int16_t kMsgTypingMenuTitle = 2429;
constexpr uint16_t kTypingHelpCode = 1344;

// Exit codes of a typing step.
namespace exitcode {
constexpr uint8_t NextLine = 2;
constexpr uint8_t End = 3;
constexpr uint8_t Up = 4;
constexpr uint8_t Down = 5;
constexpr uint8_t PageDown = 6;
constexpr uint8_t PageUp = 7;
constexpr uint8_t JoinPrevious = 10;
constexpr uint8_t JoinNext = 11;
constexpr uint8_t Help = 16;
constexpr uint8_t ListEdit = 44;
constexpr uint8_t FirstLine = 123;
constexpr uint8_t LastLine = 124;
// Base for a code that carries the caret position: caret 4 gives 159. The position is limited to
// 100 because 155 + 100 = 255 is the largest value of the byte, and new exit codes must stay below
// 156.
constexpr uint8_t PairSpacing = 155;
}  // namespace exitcode

// The characters Alt+letter inserts, by the scan code the key layer gives the letter.
struct TAltInsert {
    uint8_t Scan;
    uint8_t Code;
};
// Codes below 32 are refused by the ordinary key path and by the character chooser, so this table
// is the way to type them.
constexpr TAltInsert kAltInserts[] = {{20, 31}, {21, 27}, {22, 22}, {25, 4},  {31, 19}, {33, 219}, {34, 24},
                                      {35, 30}, {37, 25}, {44, 8},  {45, 26}, {47, 29}, {49, 15}};

void DefaultChooser(const std::string& font, uint8_t& code) { ChooseCharacter(font, code); }
void DefaultOffsetDialog(int16_t index) { RunCharacterOffsetDialog(CurrentTextLine, index); }

bool CaretBarShown = false;
int CaretBarX = 0;

void ToggleCaretBar(int x) {
    SetDrawMode(kXorMode, kTextRowBackground);
    DrawLine(x, 34, x, 48);
    DrawLine(x + 1, 34, x + 1, 48);
}

void EraseCaretBar() {
    if (CaretBarShown) ToggleCaretBar(CaretBarX);
    CaretBarShown = false;
}

void DrawCaretBar() {
    EraseCaretBar();
    // A character takes 8 pixels: caret 1 stands at x 9, caret 2 at 17. Behind the last possible
    // character the bar moves 2 pixels to the left; with a maximum of 80, caret 81 is drawn at 647
    // instead of 649.
    int x = 8 * (TypingCaret + 1) - 7;
    if (TypingCaret > MaxTypedLength()) x = 8 * (TypingCaret + 1) - 9;
    CaretBarX = x;
    ToggleCaretBar(x);
    CaretBarShown = true;
}

void ShowAnchor() {
    char text[80];
    std::snprintf(text, sizeof text, "X=%.3f Y=%.3f", static_cast<double>(CurrentTextLine.X),
                  static_cast<double>(CurrentTextLine.Y));
    ShowStatusValue("PosAbs", text);
}

void ShowTextRow() {
    // The bar goes first. If the row were written over it, the next toggle would draw a bar where
    // it was meant to erase one.
    EraseCaretBar();
    WriteStatusLine(1, TypedText.str(), kTextRowBackground, kTextRowColour);
}

// Layers above 50 share the pen of layer 50.
uint16_t LineColour() { return GetPenColour(static_cast<int16_t>(std::min<int>(+CurrentTextLine.Layer, 50))); }

void ShowCaret() {
    // The caret position less 1 is the number of characters before it, so caret 3 passes on the
    // first two.
    ShowCaretInDrawing(TypedText.str().substr(0, static_cast<size_t>(std::max(TypingCaret - 1, 0))));
    DrawCaretBar();
}

// The text typed differs from the line: the old outline erased, the new one drawn and
// written, the block shown.
void TakeTypedText() {
    // Plain caret movements end here, without a write to the file or a new drawing.
    if (TypedText.str() == CurrentTextLine.Text.str()) return;
    EraseCaretMark();
    EraseBlockFrame();
    // The old outline is drawn over in the plate colour while CurrentTextLine still holds the old
    // text. Taking the new text first would erase the wrong shape and leave the old one standing.
    if (IsTextLineActive(CurrentTextLine)) DrawTextLineOutline(CurrentTextLine, 0, PlateColour);
    CurrentTextLine.Text = TypedText;
    RedrawCurrentTextLine(LineColour());
    WriteTextLine(CurrentTextLineNumber, CurrentTextLine);
    ShowTextBlock(CurrentTextLineNumber);
}

void InsertChosenCharacter() {
    // The code stays 0 when the chooser sets nothing, and then no character is inserted.
    uint8_t code = 0;
    ChooseCharacterTestSeam(CurrentTextLine.FontFile.str(), code);
    if (code >= 32) InsertControlChar(code);
}

void MakeLineCurrent(int16_t n) {
    // The number is set first because the calls that follow work on the current line. Changes to
    // the line being left must already be written; TypeTextLoop sees to that with TakeTypedText.
    CurrentTextLineNumber = n;
    ReadOrAddCurrentLine();
    ShowTextLineFields();
    MarksOff();
    ShowCurrentLineMarks();
}

void HandleExtendedKey(uint8_t scan) {
    const int16_t length = static_cast<int16_t>(TypedText.size());
    // The insert table is searched before the control keys, so a scan code entered there would
    // hide a case of the same number below.
    for (const TAltInsert& insert : kAltInserts) {
        if (insert.Scan == scan) {
            InsertControlChar(insert.Code);
            return;
        }
    }
    switch (scan) {
        case 18: TypingExitCode = exitcode::ListEdit; return;
        case 60: RunTypingMenu(); return;
        case 63: InsertChosenCharacter(); return;
        case 67: TypingExitCode = exitcode::Help; return;
        case 71: TypingCaret = 1; return;
        case 72: TypingExitCode = exitcode::Up; return;
        case 73: TypingExitCode = exitcode::PageUp; return;
        case 75: TypingCaret = static_cast<int16_t>(std::max(TypingCaret - 1, 1)); return;
        // The caret may go one place beyond the last character, where typing appends.
        case 77: TypingCaret = static_cast<int16_t>(std::min<int>(TypingCaret + 1, length + 1)); return;
        case 79: TypingCaret = static_cast<int16_t>(length + 1); return;
        case 80: TypingExitCode = exitcode::Down; return;
        case 81: TypingExitCode = exitcode::PageDown; return;
        case 83:
            // Removes the character behind the caret, which keeps its position. At the end of the
            // text the following line is joined instead, provided the group mode is on and there
            // is one.
            if (TypingCaret >= 1 && TypingCaret <= length) {
                std::string text = TypedText.str();
                text.erase(static_cast<size_t>(TypingCaret - 1), 1);
                TypedText = text;
            } else if (TextGroupMode != 0 && CurrentTextLineNumber < SignParams.LineCount) {
                TypingExitCode = exitcode::JoinNext;
            }
            return;
        case 254: TypingExitCode = exitcode::FirstLine; return;
        case 255: TypingExitCode = exitcode::LastLine; return;
        default: return;
    }
}

}  // namespace

TestSeam<void(const std::string& font, uint8_t& code)> ChooseCharacterTestSeam{DefaultChooser};
TestSeam<void(int16_t index)> CharacterOffsetTestSeam{DefaultOffsetDialog};

void ResetTextTyping() {
    TypedText = "";
    TypingCaret = 1;
    TypingExitCode = 0;
    CaretMarkShown = 0;
    CaretMarkX1 = CaretMarkY1 = CaretMarkX2 = CaretMarkY2 = 0;
    CaretBarShown = false;
    CaretBarX = 0;
}

int16_t MaxTypedLength() {
    // Eight pixels a character, less one: a row ending at 648 allows 80 characters. kMaxTextLength
    // is the upper limit however wide the row is.
    return static_cast<int16_t>(std::clamp<int>(LaidOutStatusLineEnd() / 8 - 1, 0, static_cast<int>(kMaxTextLength)));
}

void InsertControlChar(uint8_t code) {
    std::string text = TypedText.str();
    // At the limit the character is dropped without a message. Ordinary characters come through
    // here too.
    if (static_cast<int>(text.size()) >= MaxTypedLength()) return;
    const size_t at = static_cast<size_t>(std::clamp<int>(TypingCaret - 1, 0, static_cast<int>(text.size())));
    text.insert(at, 1, static_cast<char>(code));
    TypedText = text;
    // The caret ends behind the new character: with caret 3 in "ABCD" the index is 2, the
    // character goes before C and the caret becomes 4.
    TypingCaret = static_cast<int16_t>(at + 2);
}

void HandleTypingKey(uint8_t key) {
    if (key == 0) {
        // A 0 announces an extended key whose scan code follows as a second key. If none is
        // waiting, scan code 0 is passed on, which matches no case.
        HandleExtendedKey(KeyPressed() ? ReadKey() : 0);
        return;
    }
    switch (key) {
        case 2: TypingExitCode = static_cast<uint8_t>(exitcode::PairSpacing + std::min<int>(TypingCaret, 100)); return;
        case 8:
            // Caret 3 in "ABC" gives index 1, so B goes and the caret becomes 2. At caret 1 there
            // is nothing to remove, and the line is joined with the one before unless it is the
            // first.
            if (TypingCaret > 1) {
                std::string text = TypedText.str();
                const size_t at = static_cast<size_t>(TypingCaret - 2);
                if (at < text.size()) text.erase(at, 1);
                TypedText = text;
                --TypingCaret;
            } else if (CurrentTextLineNumber != 1) {
                TypingExitCode = exitcode::JoinPrevious;
            }
            return;
        case 13: TypingExitCode = exitcode::NextLine; return;
        case 27: TypingExitCode = exitcode::End; return;
        default:
            if (key >= 32) InsertControlChar(key);
            return;
    }
}

void AfterTypingKey() {
    // The caret comes last: TakeTypedText erases the mark and changes the line, and ShowCaret
    // measures the position from the line as it is then.
    ShowAnchor();
    ShowTextRow();
    TakeTypedText();
    ShowCaret();
}

void TypeTextLine() {
    TypingExitCode = 0;
    ClearStatusLine();
    ShowAnchor();
    const int16_t length = static_cast<int16_t>(TypedText.size());
    // The caret may come from a longer line handled before, so it is brought into the range of
    // this text.
    TypingCaret = std::clamp<int16_t>(TypingCaret, 1, static_cast<int16_t>(length + 1));
    ShowTextRow();
    ShowCaret();
    // An event left from earlier would otherwise end the step in its first pass.
    ViewEvent = 0;
    while (TypingExitCode == 0) {
        PumpMessages();
        bool acted = false;
        if (MouseWheelDelta != 0) {
            int16_t x = 0, y = 0;
            ReadMouse(x, y);
            // The world position under the mouse is worked out here because this loop does not
            // track the cursor, and the zoom needs a current one.
            if (ViewScaleX > 0 && ViewScaleY > 0) {
                CursorWorldPos.X = ViewMinX + static_cast<float>(x - GraphicArea.X1) / ViewScaleX;
                CursorWorldPos.Y = ViewMinY + static_cast<float>(GraphicArea.Y2 - y) / ViewScaleY;
            }
            // The mark is stored in world coordinates and erased through the present view. After
            // the zoom the same coordinates fall on other pixels, so it has to go beforehand.
            EraseCaretMark();
            HandleWheelZoom();
            // The zoom was dealt with here; a remaining event would end the typing at the check
            // further down.
            ViewEvent = 0;
            MarksOff();
            ShowCurrentLineMarks();
            ShowCaret();
            acted = true;
        }
        // Read once, so all branches judge the same state. For the left button MouseButtons stays
        // set, which TypeTextLoop uses to tell a click from Enter.
        const uint8_t buttons = MouseButtons;
        if (buttons == 1) {
            RunTypingMenu();
            acted = true;
        } else if (buttons == kMouseLeft) {
            TypingExitCode = exitcode::NextLine;
        } else if (buttons != 0) {
            TypingExitCode = exitcode::End;
        } else if (KeyPressed()) {
            HandleTypingKey(ReadKey());
            acted = true;
        }
        // With an exit code set the display is left to TypeTextLoop, which takes the text itself.
        if (acted && TypingExitCode == 0) AfterTypingKey();
        if (ViewEvent != 0 && TypingExitCode == 0) TypingExitCode = exitcode::End;
        // Waiting only after a pass without action lets queued keys be handled one after another.
        if (TypingExitCode == 0 && !acted) WaitForMessage();
    }
    EraseCaretMark();
    EraseCaretBar();
}

void TypeTextLoop() {
    do {
        TypedText = CurrentTextLine.Text;
        MovePositionMark(CurrentTextLine.X, CurrentTextLine.Y);
        TypeTextLine();
        // Text changed in the last step is drawn and written before the code moves on to another
        // line.
        TakeTypedText();
        // Code and line number are kept as they were when the step ended, since the calls below
        // can change the current line.
        const uint8_t code = TypingExitCode;
        const int16_t n = CurrentTextLineNumber;
        switch (code) {
            case exitcode::NextLine:
                // Enter splits the line in group mode and otherwise goes to the next one. A click
                // with the left button does neither and ends the loop below.
                if (MouseButtons == 0) {
                    if (TextGroupMode != 0)
                        SplitTextLine(n);
                    else
                        NextTextLine();
                }
                break;
            case exitcode::End:
                RestoreStatusLine();
                ShowTextBlock(n);
                break;
            case exitcode::Up:
            case exitcode::PageUp:
                if (n <= 1)
                    SignalBeep();
                else
                    MakeLineCurrent(static_cast<int16_t>(n - 1));
                break;
            case exitcode::Down:
            case exitcode::PageDown:
                if (n >= SignParams.LineCount)
                    SignalBeep();
                else
                    MakeLineCurrent(static_cast<int16_t>(n + 1));
                break;
            case exitcode::JoinPrevious: JoinWithPreviousLine(); break;
            case exitcode::JoinNext: JoinWithNextLine(n); break;
            case exitcode::Help: {
                CommandCode = kTypingHelpCode;
                uint16_t help = kTypingHelpCode;
                ShowHelpForCode(help, true);
                break;
            }
            case exitcode::ListEdit:
                if (TextGroupMode != 0) {
                    EditBlockAsText(n);
                } else {
                    // The list can change any number of lines, so the snapshot precedes it and the
                    // parameters are read again after it. The line number is then fitted to the
                    // new count, with at least 1 as the upper bound because clamp needs a range
                    // that is not reversed.
                    TakeUndoSnapshot(kUndoSignTexts);
                    EraseBlockFrame();
                    ShowTextObjectList(false);
                    RedrawView(WorkFilePath(kScratchFile), kViewMode);
                    LoadSignParams();
                    MakeLineCurrent(std::clamp<int16_t>(n, 1, std::max<int16_t>(+SignParams.LineCount, 1)));
                }
                break;
            case exitcode::FirstLine: MakeLineCurrent(1); break;
            case exitcode::LastLine: MakeLineCurrent(std::max<int16_t>(+SignParams.LineCount, 1)); break;
            default:
                if (code >= exitcode::PairSpacing) {
                    EraseBlockFrame();
                    // The outline is erased with the old offsets before the dialog can alter the
                    // line, and drawn again with the new ones. Code 159 hands over caret position
                    // 4.
                    if (IsTextLineActive(CurrentTextLine)) DrawTextLineOutline(CurrentTextLine, 0, PlateColour);
                    CharacterOffsetTestSeam(static_cast<int16_t>(code - exitcode::PairSpacing));
                    if (IsTextLineActive(CurrentTextLine)) DrawTextLineOutline(CurrentTextLine, 0, LineColour());
                    ShowTextBlock(CurrentTextLineNumber);
                }
                break;
        }
    } while (TypingExitCode != exitcode::End && MouseButtons != kMouseLeft);
    MovePositionMark(CurrentTextLine.X, CurrentTextLine.Y);
}

void NextTextLine() {
    if (CurrentTextLineNumber >= kMaxTextLines) {
        SignalBeep();
        return;
    }
    // Going beyond the last line is allowed up to kMaxTextLines; ReadOrAddCurrentLine then adds
    // the line.
    MakeLineCurrent(static_cast<int16_t>(CurrentTextLineNumber + 1));
    TypedText = CurrentTextLine.Text;
    TypingCaret = 1;
}

void ShowCaretInDrawing(const std::string& textBeforeCaret) {
    // The caret position is found by laying out the text before the caret as a line of its own and
    // taking that line's end edge. All work is done on copies, since the layout writes into the
    // line it is given.
    TTextLine whole = CurrentTextLine;
    TTextLineFrame frame{};
    // Kind 'T' is tried as 'V' first. If that comes out wider than the line's own width, with a
    // tolerance of 0.002, the copy is restored and laid out as 'B': for width 100, a result of
    // 100.001 stays 'V' and 120 becomes 'B'.
    if (whole.Kind == 'T') {
        whole.Kind = 'V';
        LayoutTextLine(SignParams, whole, frame, kXorMode, 0, false);
        if (whole.Width > CurrentTextLine.Width + 0.002f) {
            whole = CurrentTextLine;
            whole.Kind = 'B';
        }
    }
    LayoutTextLine(SignParams, whole, frame, kXorMode, 0, false);
    TTextLine part = whole;
    // The part keeps the width factor the whole line was laid out with.
    part.Kind = 'V';
    part.Text = textBeforeCaret;
    part.Alignment = 'L';
    // The part starts at the first corner of the whole line and is aligned left, so its text
    // covers the same place whatever the alignment of the line.
    part.X = frame.Corners[0];
    part.Y = frame.Corners[1];
    if (whole.ArcRadius != 0 && frame.IsArc) {
        // The part is aligned differently from the whole line, so the radius makes up for the
        // vertical alignment held in the two top bits. With radius 50 and height 10, 0x80 gives 45
        // and 0xC0 gives 40.
        float radius = std::fabs(whole.ArcRadius);
        const uint8_t vertical = whole.Alignment & 0xC0;
        if (vertical == 0x80) radius -= whole.Height / 2;
        if (vertical == 0xC0) radius -= whole.Height;
        part.ArcRadius = radius;
        // BaseStart is in radians and Rotation in degrees. A start of 90 degrees gives rotation
        // 180 for direction 'P', which also begins at the last corner, and 0 otherwise.
        const float start = frame.BaseStart * static_cast<float>(180.0 / std::numbers::pi);
        if (whole.Direction == 'P') {
            part.Rotation = start + 90;
            part.X = frame.Corners[6];
            part.Y = frame.Corners[7];
        } else {
            part.Rotation = start - 90;
        }
    }
    TTextLineFrame partFrame{};
    LayoutTextLine(SignParams, part, partFrame, kXorMode, 0, false);
    DrawCaretMark(partFrame.Corners[2], partFrame.Corners[3], partFrame.Corners[4], partFrame.Corners[5]);
}

namespace {

void ToggleCaretMark(float x1, float y1, float x2, float y2) {
    int16_t sx1 = 0, sy1 = 0, sx2 = 0, sy2 = 0;
    WorldToScreen(x1, y1, sx1, sy1);
    WorldToScreen(x2, y2, sx2, sy2);
    SetDrawMode(kXorMode, kCaretMarkColour);
    // One pixel longer, so that the end pixel is drawn too.
    const float length = std::hypot(static_cast<float>(sx2 - sx1), static_cast<float>(sy2 - sy1));
    // The extension is one step along the line's direction: from (10, 40) to (10, 20) the end goes
    // to (10, 19). A mark of zero length has no direction and is not extended.
    int ex = sx2, ey = sy2;
    if (length > 0) {
        ex = sx2 + static_cast<int>(std::lround((sx2 - sx1) / length));
        ey = sy2 + static_cast<int>(std::lround((sy2 - sy1) / length));
    }
    DrawLine(sx1, sy1, ex, ey);
    float dx = 0, dy = 0;
    // Both ends get a short tick of about 4 pixels at right angles to the mark. An offset that
    // rounds to zero is not drawn.
    PerpendicularVector(dx, dy, sx1, sy1, sx2, sy2, 4);
    const int px = static_cast<int>(std::lround(dx)), py = static_cast<int>(std::lround(dy));
    if (px != 0 || py != 0) {
        DrawLine(sx1, sy1, sx1 + px, sy1 + py);
        DrawLine(sx2, sy2, sx2 + px, sy2 + py);
    }
}

}  // namespace

void DrawCaretMark(float x1, float y1, float x2, float y2) {
    // Any earlier mark is erased before its coordinates are overwritten, as they are the sole
    // record of where it stands.
    EraseCaretMark();
    ToggleCaretMark(x1, y1, x2, y2);
    CaretMarkX1 = x1;
    CaretMarkY1 = y1;
    CaretMarkX2 = x2;
    CaretMarkY2 = y2;
    CaretMarkShown = 1;
}

void EraseCaretMark() {
    if (!CaretMarkShown) return;
    ToggleCaretMark(CaretMarkX1, CaretMarkY1, CaretMarkX2, CaretMarkY2);
    CaretMarkShown = 0;
}

// The menu's "to the first line" and "to the last line": numbers of their own, as the
// scale numbering's first and last number hold 2009 and 2010.
constexpr int16_t kMsgToFirstLine = 4997;
constexpr int16_t kMsgToLastLine = 4998;

void RunTypingMenu() {
    struct TItem {
        int16_t Caption;
        const char* Picture;
    };
    // The order is bound to the cases below: entry i is answered by Choice i + 1, so a new item in
    // the middle shifts the cases behind it.
    static constexpr TItem kItems[] = {{2128, "ZEICHENAUSWAHL2"}, {2145, "Kerning"},        {kMsgToFirstLine, "ZuErsteZeile"},
                                       {kMsgToLastLine, "ZuLetzteZeile"},   {2430, "StdZeile"},       {3910, "Parameter"},
                                       {3207, "_CLRLEERZEILEN"},  {3208, "_CLRAKTZEILE"},   {2935, "UnDo"},
                                       {2934, "ReDo"}};
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    int16_t x = 0, y = 0;
    ReadMouse(x, y);
    menu.X = x;
    menu.Y = static_cast<int16_t>(y - 16);
    menu.Title = GetMessageText(kMsgTypingMenuTitle, -40);
    for (size_t i = 0; i < std::size(kItems); ++i) {
        menu.Items[i] = GetMessageText(kItems[i].Caption, -40);
        menu.ItemPictures[i] = kItems[i].Picture;
    }
    EraseCaretMark();
    RunChoiceMenu(menu);
    // Without this wait the click that closed the menu could be read by TypeTextLine as a command
    // to leave the line.
    TrackUntilButtonsReleased();
    switch (menu.Choice) {
        case 1:
            if (static_cast<int>(TypedText.size()) < MaxTypedLength()) InsertChosenCharacter();
            break;
        case 2: TypingExitCode = static_cast<uint8_t>(exitcode::PairSpacing + std::min<int>(TypingCaret, 100)); break;
        case 3: TypingExitCode = exitcode::FirstLine; break;
        case 4: TypingExitCode = exitcode::LastLine; break;
        case 5: StoreDefaultTextLine(); break;
        case 6: ResetCurrentTextLine(); break;
        case 7:
            WriteTextLine(CurrentTextLineNumber, CurrentTextLine);
            PackTextLines();
            RunEditorViewCommand(1102);
            CurrentTextLineNumber = std::clamp<int16_t>(CurrentTextLineNumber, 1, std::max<int16_t>(+SignParams.LineCount, 1));
            ReadOrAddCurrentLine();
            TypedText = CurrentTextLine.Text;
            break;
        case 8: DeleteCurrentTextLine(); break;
        case 9:
        case 10:
            if (UndoRedo(menu.Choice == 10 ? 1 : 0)) {
                // The restored sign text may hold fewer lines and another text, so parameters,
                // line number, current line and working copy are all renewed.
                LoadSignParams();
                RefreshView(kViewMode);
                CurrentTextLineNumber = std::clamp<int16_t>(CurrentTextLineNumber, 1, std::max<int16_t>(+SignParams.LineCount, 1));
                ReadOrAddCurrentLine();
                TypedText = CurrentTextLine.Text;
            }
            break;
        default: break;
    }
    // Several choices can leave a shorter text, so the caret is brought back to at most one place
    // behind its end.
    TypingCaret = std::min<int16_t>(TypingCaret, static_cast<int16_t>(TypedText.size() + 1));
}

}  // namespace zevo
