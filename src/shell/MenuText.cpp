/*
 * Keeps the menu text file and everything read from it: the side menu, the popup menus and the
 * lines of the top menu bar. The file is a run of fixed-size records, so a line is found by its
 * offset, and opening it first brings lines of another length to that size. LoadMenuBlock copies
 * one block into the SideMenu... arrays, which the drawing, tracking and choosing routines then
 * share by item index. A selection goes from the highlighted item to CommandCode and CommandReady,
 * which the popup menus set as well. The readers share one file position, so each seeks before it
 * reads.
 */
#include "core/WorkFiles.h"
#include "shell/MenuText.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/EventLog.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NamedBitmaps.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "shell/IconPanel.h"
#include "shell/InputLoop.h"
#include "shell/PointerHints.h"
#include "shell/ScreenFrame.h"
#include "shell/ToolbarPages.h"
#include "ui/CursorTracking.h"
#include "ui/GraphicToolbar.h"
#include "ui/NotAvailable.h"
#include "ui/PanelFaces.h"

namespace zevo {

// Open on the menu text file itself or on its aligned copy; the name tells which. When it is
// closed the readers deliver blank lines instead of failing.
TFileVar MenuTextFile;
uint16_t SideMenuCodes[kMenuBlockLines] = {};
// 1 for a selectable item, 0 for a disabled one, which is drawn in colour 7 and gives CommandCode
// 0 when clicked.
uint8_t SideMenuStates[kMenuBlockLines] = {};
uint8_t SideMenuHotKeys[kMenuBlockLines] = {};
// Less trailing blanks. An empty caption is drawn as a separator, and a last character of code 0
// marks an item that keeps room for a value at its right.
std::string SideMenuCaptions[kMenuBlockLines];
// The last item with a caption, -1 after the menu was emptied. Loops over the shown items end
// here, not at the end of the block.
int8_t SideMenuLastIndex = -1;
int8_t SideMenuHighlight = -1;
// The item TrackSideMenuHighlight last painted as highlighted, -1 for none. SideMenuHighlight is
// the item a click takes; this one tells which row must be painted back.
int8_t SideMenuHoverPrev = -1;
int16_t CurrentMenuBlock = 0;
// A second name for MenuPanelStyle: both are the same variable, so a change through either is seen
// through the other.
uint8_t& MenuStyle = MenuPanelStyle;

namespace {

constexpr int kCaptionColumns = 18;
constexpr int kLookupCaptionColumns = 19;
// Columns count from 1, so column 36 is index 35 of the line and the code takes indexes 36 to 39.
constexpr int kHotKeyColumn = 36;
constexpr int kCodeColumn = 37;
constexpr int kCodeWidth = 4;
constexpr int kValueRoom = 49;
constexpr int kSuffixPosition = 9;
constexpr int kRightTextLength = 12;

uint32_t PanelBackground() { return platform::MakeColour(kFrameRed, kFrameGreen, kFrameBlue); }

uint8_t UpperAscii(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c; }

std::string Blanks() { return std::string(kMenuLineText, ' '); }

// Reads the next line at the file's current position.
std::string ReadNextMenuLine(bool& atEnd) {
    char buffer[kMenuLineSize];
    int32_t read = 0;
    atEnd = true;
    if (!MenuTextFile.IsOpen()) return Blanks();
    BlockReadLong(MenuTextFile, buffer, kMenuLineSize, read);
    // The text alone is enough: a last record without its line end still counts, a shorter
    // remainder reads as blanks.
    if (read < kMenuLineText) return Blanks();
    atEnd = false;
    return std::string(buffer, kMenuLineText);
}

void SeekMenuFile(int64_t offset) {
    if (MenuTextFile.IsOpen()) SeekFile(MenuTextFile, offset);
}

// Only the last character is tested; ShowMenuItemValue and ShowMenuItemPicture put the code-0
// character there.
bool HasValueRoom(const std::string& caption) { return !caption.empty() && caption.back() == '\0'; }

// The caption without the code-0 character that keeps room for a value.
std::string ShownCaption(const std::string& caption) {
    return HasValueRoom(caption) ? caption.substr(0, caption.size() - 1) : caption;
}

void FillBox(int x1, int y1, int x2, int y2, uint16_t colour) {
    FillRectangleRgb(x1, y1, x2, y2, ColourNumberToColorRef(colour));
}

}  // namespace

// ---- The file ------------------------------------------------------------------------

void AssignMenuTextFile() { AssignFileChecked(MenuTextFile, WorkFilePath(kMenuTextFile)); }

namespace {

// A menu text file larger than this is not looked at line by line (1000 blocks of 1092
// bytes are about a megabyte).
constexpr int64_t kMostMenuFileBytes = 16 << 20;

std::string AlignedCopyName() { return WorkFilePath(kMenuTextAlignedFile); }

// The file's lines cut or filled to their records: every line that ends in LF (a CR
// before it dropped) becomes 40 characters and CR LF; a last line without its end is
// kept as it is when it is shorter than a record (it reads as blanks), else cut. Each
// line of another length gets an event-log line naming it. False when every line fills
// its record already.
bool AlignMenuLines(const std::vector<char>& bytes, std::string& aligned) {
    // Becomes true for each departure from 40 characters plus CR LF, also for a full line that
    // ends in LF alone. The unfinished short last line does not count.
    bool changed = false;
    int lineNumber = 0;
    size_t start = 0;
    aligned.clear();
    aligned.reserve(bytes.size());
    while (start < bytes.size()) {
        ++lineNumber;
        const auto lf = std::find(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end(), '\n');
        const size_t end = static_cast<size_t>(lf - bytes.begin());
        const bool ended = lf != bytes.end();
        size_t length = end - start;
        if (ended && length > 0 && bytes[end - 1] == '\r') --length;
        const std::string line(bytes.data() + start, length);
        start = ended ? end + 1 : bytes.size();
        // Left unfilled and without a line end, so the readers still get fewer than 40 characters
        // and take it as blank.
        if (!ended && length < static_cast<size_t>(kMenuLineText)) {
            aligned += line;
            break;
        }
        // The order of the tests matters: bytes[end - 1] is reached only for an ended line of 40
        // characters, so end is at least 40 and the index is valid.
        if (length != static_cast<size_t>(kMenuLineText) || !ended || bytes[end - 1] != '\r') changed = true;
        if (length != static_cast<size_t>(kMenuLineText))
            WriteEventLog(0, std::string("\"") + kMenuTextFile + "\" Zeile " + std::to_string(lineNumber) + ": " +
                                 std::to_string(length) + " Zeichen statt " + std::to_string(kMenuLineText));
        // Cut first, then filled: a line of 45 characters loses its last 5, one of 3 gets 37
        // blanks, and an empty one becomes a blank record that keeps its place in the block.
        std::string record = line.substr(0, kMenuLineText);
        record.resize(kMenuLineText, ' ');
        aligned += record + "\r\n";
    }
    return changed;
}

// The open menu text file is read line by line; when a line does not fill its record (a
// line of 10,000 characters would shift every record behind it), the file is read from
// an aligned copy in the work folder instead. Without a copy the file stays as it is.
void AlignMenuTextFile() {
    const int64_t size = FileSizeChecked(MenuTextFile);
    // The limit also keeps the 32-bit byte counts below in range: even 16,777,216 lines of a lone
    // LF would grow to 42 bytes each, about 705 million.
    if (size <= 0 || size > kMostMenuFileBytes) return;
    std::vector<char> bytes(static_cast<size_t>(size));
    SeekFile(MenuTextFile, 0);
    int32_t read = 0;
    BlockReadLong(MenuTextFile, bytes.data(), static_cast<int32_t>(size), read);
    // A partial read would give a copy that lacks the end of the file, so the file is then used as
    // it stands.
    if (read != size) return;
    std::string aligned;
    if (!AlignMenuLines(bytes, aligned)) return;
    const std::string copyName = AlignedCopyName();
    TFileVar copy;
    AssignFileChecked(copy, copyName);
    RewriteFileChecked(copy, 1);
    if (!copy.IsOpen()) return;
    int32_t written = 0;
    BlockWriteLong(copy, aligned.data(), static_cast<int32_t>(aligned.size()), written);
    CloseFileChecked(copy);
    // The original stays open up to this point, so each failure before it leaves a readable menu
    // file; only a completely written copy replaces it.
    if (written != static_cast<int32_t>(aligned.size())) return;
    CloseFileChecked(MenuTextFile);
    // From here on MenuTextFile carries the copy's name, by which the next OpenMenuTextFile knows
    // that it must go back to the original.
    AssignFileChecked(MenuTextFile, copyName);
    ResetFileChecked(MenuTextFile, 1, 0);
}

}  // namespace

// A name that is neither empty nor that of the aligned copy is kept and opened again.
void OpenMenuTextFile() {
    // The aligned copy of an earlier open is made anew from the file itself.
    if (MenuTextFile.name.empty() || MenuTextFile.name == AlignedCopyName()) AssignMenuTextFile();
    ResetFileChecked(MenuTextFile, 1, 0);
    if (MenuTextFile.IsOpen()) AlignMenuTextFile();
}

void CloseMenuTextFile() {
    if (MenuTextFile.IsOpen()) CloseFileChecked(MenuTextFile);
}

// Gives 40 characters in each case, blanks for a line outside the block or behind the end of the
// file, so callers can index the columns unchecked.
std::string ReadMenuLine(int16_t block, int line) {
    if (block < 0 || line < 0 || line >= kMenuBlockLines) return Blanks();
    SeekMenuFile(int64_t{block} * kMenuBlockSize + int64_t{line} * kMenuLineSize);
    bool atEnd = false;
    return ReadNextMenuLine(atEnd);
}

// Trailing blanks are dropped, so a line with blank caption columns gives an empty string, the
// mark of a separator or of an unused line.
std::string MenuLineCaption(const std::string& line) {
    std::string caption = line.substr(0, kCaptionColumns);
    TrimTrailingBlanks(caption);
    return caption;
}

// Expects a full line: substr throws when the line ends before the code column. The parse error is
// not passed on, so callers see only the number.
uint16_t MenuLineCode(const std::string& line) {
    int errorPos = 0;
    return static_cast<uint16_t>(ParseInteger(line.substr(kCodeColumn - 1, kCodeWidth), errorPos));
}

uint8_t MenuLineHotKey(const std::string& line) {
    return UpperAscii(static_cast<uint8_t>(line[kHotKeyColumn - 1]));
}

// ---- Side menu -----------------------------------------------------------------------------

void LoadMenuBlock(int16_t block) {
    CurrentMenuBlock = block;
    // One seek serves the whole block because the loop only reads on. An icon lookup inside it
    // could move the file position and mix in lines of another place.
    SeekMenuFile(int64_t{std::max<int16_t>(block, 0)} * kMenuBlockSize);
    for (int i = 0; i < kMenuBlockLines; ++i) {
        bool atEnd = false;
        const std::string line = block >= 0 ? ReadNextMenuLine(atEnd) : Blanks();
        SideMenuCodes[i] = MenuLineCode(line);
        // States set by SetMenuItemState do not outlive a load: each item starts selectable.
        SideMenuStates[i] = 1;
        SideMenuHotKeys[i] = MenuLineHotKey(line);
        SideMenuCaptions[i] = MenuLineCaption(line);
    }
}

void LoadSideMenu(int16_t block) {
    // Both indexes point into the old block; left standing, they would make the next tracking step
    // repaint or choose a row of the new one.
    SideMenuHighlight = -1;
    SideMenuHoverPrev = -1;
    CommandCode = 0;
    // Block 0 is the menu bar's, so it empties the side menu just as a negative one does.
    // CurrentMenuBlock keeps the number of the block loaded before.
    if (block <= 0) {
        for (int i = 0; i < kMenuBlockLines; ++i) {
            SideMenuCodes[i] = 0;
            SideMenuHotKeys[i] = ' ';
            SideMenuCaptions[i].clear();
        }
        SideMenuLastIndex = -1;
        return;
    }
    // Needed after the load: the new menu may be shorter, so the area is cleared by the old
    // length, down to the lower edge DrawSideMenu gave the old panel box.
    const int oldLast = SideMenuLastIndex;
    LoadMenuBlock(block);
    if (oldLast > 0) {
        FillRectangleRgb(SideMenuArea.X1 + 1, SideMenuArea.Y1 + 18, ScreenWidth,
                         SideMenuArea.Y1 + kSideMenuItemPitch * (oldLast + 2) + 4, PanelBackground());
        SetDrawMode(platform::R2_COPYPEN, 15);
        DrawLine(SideMenuArea.X1, SideMenuArea.Y1, SideMenuArea.X1, SideMenuArea.Y2 + 1);
    }
    // Searched from the end, so blank lines between captions stay as separators and those behind
    // the last one are not shown. Captions at 0, 1 and 4 give 4, with 2 and 3 as separators. A
    // loaded block has at least index 0, even when all its captions are blank.
    SideMenuLastIndex = 0;
    for (int i = kMenuBlockLines - 1; i >= 1; --i)
        if (!SideMenuCaptions[i].empty()) {
            SideMenuLastIndex = static_cast<int8_t>(i);
            break;
        }
}

// Several blocks share a toolbar page; a block not listed uses the page of its own number. A
// negative result means that no page is built.
int16_t IconPanelPageOfBlock(int16_t block) {
    switch (block) {
        case -1: return -1;
        case 0: case 2: case 3: case 10: return 2;
        case 1: case 4: case 5: case 6: case 9: return 4;
        case 7: case 8: return 7;
        default: return block;
    }
}

void DrawSideMenuAndIconPanel(bool rebuildIconPanel) {
    const int16_t page = IconPanelPageOfBlock(CurrentMenuBlock);
    auto iconPanel = [&] {
        if (rebuildIconPanel && page >= 0) BuildToolbar(page, false);
        DrawIconPanel();
    };
    // Style 2 draws the side menu only while SideMenuFlag is 0. Style 3 draws both, and the order
    // decides which one comes last: the icon panel when it is active and SideMenuFlag is set, else
    // the side menu. Other styles have the side menu alone.
    switch (MenuStyle) {
        case 2:
            iconPanel();
            if (SideMenuFlag == 0) DrawSideMenu();
            break;
        case 3:
            // Tested before the drawing, because DrawSideMenu sets IconPanelActive to 0.
            if (IconPanelActive && SideMenuFlag) {
                DrawSideMenu();
                iconPanel();
            } else {
                iconPanel();
                DrawSideMenu();
            }
            break;
        default: DrawSideMenu(); break;
    }
}

// Load first, then draw: the icon panel's page comes from CurrentMenuBlock, which LoadSideMenu
// sets for blocks above 0.
void SelectMenuBlock(int16_t block) {
    LoadSideMenu(block);
    ToolbarPageCode = 0;
    // A side menu that was only emptied leaves the icon panel as it is.
    DrawSideMenuAndIconPanel(block >= 0);
    CommandCode = 0;
    DrawPenButton(CurrentLayer, false);
}

// Item 0 lies one pitch below the top of the area. TrackSideMenuHighlight turns this formula
// round, so the two must change together.
int SideMenuItemTop(int index) { return SideMenuArea.Y1 + kSideMenuItemPitch * (index + 1) + 1; }

void DrawSideMenu() {
    if (MenuStyle == 2 && SideMenuFlag) return;
    HideSoftwareCursor();
    DrawPanelBox(SideMenuArea.X1, SideMenuArea.Y1 + kSideMenuItemPitch, SideMenuArea.X2 - 1,
                 SideMenuArea.Y1 + kSideMenuItemPitch * (SideMenuLastIndex + 2) + 4, "");
    for (int i = 0; i <= SideMenuLastIndex; ++i) DrawSideMenuItem(i, false);
    // The highlighted row is painted over its plain form after the loop; a separator has no
    // highlighted form.
    if (SideMenuHighlight >= 0 && SideMenuHighlight <= SideMenuLastIndex &&
        !SideMenuCaptions[SideMenuHighlight].empty())
        DrawSideMenuItem(SideMenuHighlight, true);
    IconPanelActive = 0;
}

void DrawSideMenuItem(int index, bool highlighted) {
    if (index < 0 || index >= kMenuBlockLines) return;
    const int top = SideMenuItemTop(index);
    const int x1 = SideMenuArea.X1;
    const std::string& caption = SideMenuCaptions[index];
    const uint16_t code = SideMenuCodes[index];
    if (caption.empty()) {
        // The box includes its right edge while a line leaves out its end point, so ScreenWidth -
        // 3 here and ScreenWidth - 2 below end at the same pixel.
        FillBox(x1 + 3, top, ScreenWidth - 3, top + 15, 260);
        SetDrawMode(platform::R2_COPYPEN, 8);
        DrawLine(x1 + 3, top + 8, ScreenWidth - 2, top + 8);
        SetDrawMode(platform::R2_COPYPEN, 261);
        DrawLine(x1 + 3, top + 9, ScreenWidth - 2, top + 9);
        return;
    }
    const bool disabled = SideMenuStates[index] == 0;
    uint16_t box = 260, text = 274;
    // Tested before the highlight: an item without a command keeps its own colours under the
    // pointer too.
    if (code == 0) {
        box = 1;
        text = 261;
    } else if (highlighted) {
        box = 274;
        text = disabled ? 7 : 261;
    } else if (code >= 9900) {
        text = disabled ? 7 : 1;
    } else {
        text = disabled ? 7 : 274;
    }
    // With value room the box stops at ScreenWidth - 52, so painting the row for a highlight
    // change does not wipe the value or picture to the right of it.
    const int right = HasValueRoom(caption) ? ScreenWidth - 52 : ScreenWidth - 3;
    FillBox(x1 + 24, top, right, top + 15, box);
    SetDrawMode(platform::R2_COPYPEN, text);
    DrawSideMenuCaption(x1 + 26, top + 4, ShownCaption(caption));
    UnderlineSideMenuHotKey(top, SideMenuHotKeys[index], ShownCaption(caption));
    // The lookup may build the icon panel and read the menu file, so drawing an item can move the
    // file position.
    const std::string icon = FindCommandIconEnsured(code);
    if (!icon.empty()) DrawBitmapResource(x1 + 4, top + 1, 16, 16, icon, platform::SRCCOPY);
}

// Splits at the first colon: for "Layer:15" the part "Layer:" stands at x and "15" ends 8 pixels
// left of the area's right edge. At most 12 characters are taken for the right part.
void DrawSideMenuCaption(int x, int y, const std::string& caption) {
    const size_t colon = caption.find(':');
    if (colon == std::string::npos) {
        DrawLabelText(x, y, caption);
        return;
    }
    DrawLabelText(x, y, caption.substr(0, colon + 1));
    const std::string rest = caption.substr(colon + 1, kRightTextLength);
    if (rest.empty()) return;
    DrawLabelText(SideMenuArea.X2 - 8 - GetLabelTextWidth(rest), y, rest);
}

// Draws with the colour set by the caller, under the first match only. Key A in "Back" matches at
// i = 1, so the line starts after the width of "B".
void UnderlineSideMenuHotKey(int top, uint8_t key, const std::string& caption) {
    if (key == ' ' || key == '-' || key == 0) return;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (UpperAscii(static_cast<uint8_t>(caption[i])) != key) continue;
        const int x = SideMenuArea.X1 + 25 + GetLabelTextWidth(caption.substr(0, i));
        const int width = GetLabelTextWidth(caption.substr(i, 1));
        DrawLine(x, top + 14, x + width, top + 14);
        return;
    }
}

void SetMenuItemState(int index, bool on) {
    if (index < 0 || index >= kMenuBlockLines) return;
    SideMenuStates[index] = on ? 1 : 0;
    DrawSideMenuItem(index, false);
}

// Replaces what follows the colon, or what follows position 9 when there is no colon up to there.
// "Grid: 5" with the text " 10" is cut after 5 characters and becomes "Grid: 10". The change lasts
// until the next load of a block.
void SetMenuItemSuffix(int index, const std::string& text) {
    if (index < 0 || index >= kMenuBlockLines) return;
    std::string& caption = SideMenuCaptions[index];
    size_t p = caption.find(':');
    p = (p == std::string::npos || p + 1 > kSuffixPosition) ? kSuffixPosition : p + 1;
    std::string made = caption.substr(0, std::min(p, caption.size())) + text;
    if (made.size() > kSideMenuCaptionLength) made.resize(kSideMenuCaptionLength);
    caption = made;
    SetCopyMode();
    DrawSideMenuItem(index, false);
}

// The value is only painted, not stored: the caption gets just the code-0 mark. After a block is
// loaded again the caller must show the value anew.
void ShowMenuItemValue(int index, const std::string& text, uint16_t colour) {
    if (index < 0 || index >= kMenuBlockLines) return;
    SetMenuItemSuffix(index, std::string(1, '\0'));
    const int top = SideMenuItemTop(index);
    const int w = GetLabelTextWidth(text);
    const int x2 = SideMenuArea.X2;
    FillRectangleRgb(x2 - w - 8, top + 3, x2 - 8, top + 17, platform::MakeColour(192, 192, 200));
    SetDrawMode(platform::R2_COPYPEN, colour);
    DrawLabelText(x2 - w - 8, top + 5, text);
}

void ShowMenuItemPicture(int index, const std::string& name, int width, int height) {
    if (index < 0 || index >= kMenuBlockLines) return;
    SetMenuItemSuffix(index, std::string(1, '\0'));
    const int top = SideMenuItemTop(index);
    DrawBitmapResource(SideMenuArea.X2 - width - 8, top + 1, width, height, name, platform::SRCCOPY);
}

void TrackSideMenuHighlight() {
    const int y1 = SideMenuArea.Y1;
    if (CursorY < y1 + kSideMenuItemPitch || CursorY > y1 + kSideMenuItemPitch * (SideMenuLastIndex + 2)) return;
    // The division undoes SideMenuItemTop. On the lower limit itself it gives SideMenuLastIndex +
    // 1, which the clamp takes back to the last item; the inner max keeps the upper bound from
    // falling below 0 when the menu is empty.
    const int item = std::clamp<int>((CursorY - y1) / kSideMenuItemPitch - 1, 0, std::max<int>(SideMenuLastIndex, 0));
    SideMenuHighlight = static_cast<int8_t>(item);
    // Called before the early return, so that the delayed hint goes on while the pointer rests on
    // one item.
    UpdatePointerHint(2, static_cast<int16_t>(SideMenuCodes[item]));
    if (item == SideMenuHoverPrev) return;
    // The software cursor is taken away before the rows are painted and drawn again at the end,
    // since the pointer stands on one of these rows.
    HideSoftwareCursor();
    if (SideMenuHoverPrev >= 0 && !SideMenuCaptions[SideMenuHoverPrev].empty())
        DrawSideMenuItem(SideMenuHoverPrev, false);
    if (!SideMenuCaptions[item].empty()) DrawSideMenuItem(item, true);
    SideMenuHoverPrev = static_cast<int8_t>(item);
    DrawSoftwareCursor(CursorX, CursorY);
}

bool TakesMiddleClick(uint16_t code) {
    return code == 38 || code == 618 || code == 3187 || code == 8992 || code == 9927;
}

// Works on the item TrackSideMenuHighlight stored, not on the pointer position, so tracking must
// come first.
void ChooseSideMenuItem() {
    const int item = SideMenuHighlight;
    if (item < 0 || item >= kMenuBlockLines) {
        CommandReady = 0;
        return;
    }
    const uint16_t code = SideMenuCodes[item];
    CommandReady = code != 0 && (MouseButtons == 2 || (MouseButtons == 1 && TakesMiddleClick(code))) ? 1 : 0;
    if (!CommandReady) return;
    // A disabled item still ends the wait with CommandReady 1, but with CommandCode 0 in place of
    // its command.
    CommandCode = SideMenuStates[item] != 0 ? code : 0;
    NoteChosenCommand(CommandCode, SideMenuCaptions[item]);
    MapMiddleClickCommand();
    TrackUntilButtonsReleased();
}

// ---- Lookups and popups -------------------------------------------------------------------

std::string FindMenuCaption(uint16_t code) {
    SeekMenuFile(0);
    for (;;) {
        char buffer[kMenuLineSize];
        int32_t read = 0;
        if (!MenuTextFile.IsOpen()) return "";
        BlockReadLong(MenuTextFile, buffer, kMenuLineSize, read);
        if (read < kMenuLineText) return "";
        const std::string line(buffer, kMenuLineText);
        int errorPos = 0;
        const int32_t value = ParseInteger(line.substr(kCodeColumn - 1, kCodeWidth), errorPos);
        if (errorPos == 0 && value == code) return line.substr(0, kLookupCaptionColumns);
    }
}

// Returns the number of the last line with a caption, 0 for a blank block. Items count from 0 but
// codes from 1, so that the menu's Choice indexes codes directly.
int BuildPopupMenu(int16_t block, TChoiceMenu& menu, uint16_t (&codes)[kMenuBlockLines + 1]) {
    InitChoiceMenu(menu);
    SetChoiceMenuStates(menu, 0x81);
    menu.PanelStyle = 5;
    menu.Options = 0;
    std::fill(std::begin(codes), std::end(codes), uint16_t{0});
    int last = 0;
    for (int n = 1; n <= kMenuBlockLines; ++n) {
        // Each line by its own seek: the icon lookup may read the file itself (the icon
        // panel is built at its first use).
        const std::string line = ReadMenuLine(block, n - 1);
        const std::string caption = MenuLineCaption(line);
        codes[n] = MenuLineCode(line);
        menu.Items[n - 1] = caption;
        menu.ItemPictures[n - 1] = FindCommandIconEnsured(codes[n]);
        if (!caption.empty()) last = n;
    }
    for (int n = 1; n < last; ++n)
        if (menu.Items[n - 1].empty()) menu.Items[n - 1] = std::string(1, '\x01');
    return last;
}

// Ends with CommandCode 0 when nothing is chosen; HandleMenuBar relies on this to open the
// drop-down of the next caption while the pointer is still on the bar.
void RunPopupMenu(int16_t x, int16_t block) {
    if (block < 0) {
        CommandCode = 0;
        return;
    }
    TChoiceMenu menu;
    uint16_t codes[kMenuBlockLines + 1] = {};
    BuildPopupMenu(block, menu, codes);
    menu.X = x;
    menu.Y = 16;
    RunChoiceMenuEx(menu, 17, kMenuPopup, kMenuSmallFont, 0);
    if (menu.Choice >= 1 && menu.Choice <= kMenuBlockLines) {
        CommandCode = codes[menu.Choice];
        NoteChosenCommand(CommandCode, menu.Items[menu.Choice - 1].str());
        CommandReady = 1;
    } else {
        CommandCode = 0;
    }
}

void ClearMenuPanel() {
    FillRectangleRgb(MenuPanelX, SideMenuArea.Y1, ScreenWidth, ScreenHeight, PanelBackground());
}

void ResetMenuText() {
    if (MenuTextFile.IsOpen()) CloseFile(MenuTextFile);
    // Taken right after the close, so that its result is not left for a later file operation.
    TakeIOResult();
    // Without a name the next OpenMenuTextFile assigns the file in the work folder again.
    MenuTextFile.name.clear();
    for (int i = 0; i < kMenuBlockLines; ++i) {
        SideMenuCodes[i] = 0;
        SideMenuStates[i] = 0;
        SideMenuHotKeys[i] = 0;
        SideMenuCaptions[i].clear();
    }
    SideMenuLastIndex = -1;
    SideMenuHighlight = -1;
    SideMenuHoverPrev = -1;
    CurrentMenuBlock = 0;
}

}  // namespace zevo
