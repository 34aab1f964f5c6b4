/*
 * Builds the list of installed fonts, keeps it in a work file and lets the user pick one from a
 * panel. A rebuild scans the program folder, reads the display names, sorts and writes the file;
 * the chooser does not scan but reads that file back, so a font added later appears only after a
 * rebuild. The chooser keeps its state in one TChooser, whose rectangles must be laid out before
 * anything is drawn or a click is tested. Its preview loads the highlighted font as the current
 * one and goes through the shared scratch work file.
 */
#include "text/FontList.h"

#include <algorithm>
#include <cstring>

#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/WorkFiles.h"
#include "platform/Files.h"
#include "text/HzeFont.h"
#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/ScreenPixels.h"
#include "core/SystemServices.h"
#include "core/TimeFormat.h"
#include "core/VectorChannels.h"
#include "text/GlyphRendering.h"
#include "ui/BitmapButtons.h"
#include "ui/ChoiceMenus.h"
#include "ui/DialogLayout.h"
#include "ui/EntryFields.h"
#include "ui/PanelFaces.h"
#include "ui/Panels.h"
#include "ui/StatusLine.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

// The stored sizes of the two name types, one length byte and the characters: 1 + 24 and 1 + 32.
// Names are copied to and from the file as raw memory, so these numbers must match the layout of
// ShortString.
constexpr int32_t kFileNameBytes = 25;
constexpr int32_t kDisplayNameBytes = 33;
constexpr const char* kEmptyFontFile = "LEER.HZE";
constexpr uint16_t kMessageNoFonts = 289;
constexpr uint16_t kMessageFontList = 814;

std::string UpperAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

bool NamesAFontFile(const std::string& name) { return UpperAscii(name).find(".HZE") != std::string::npos; }

// The ".HZE" names of the program folder (case ignored), sorted by their bytes before the
// cap, so that a crowded folder always lists the same fonts.
std::vector<std::string> ScanFontFiles() {
    std::vector<std::string> names;
    TSearchRec search;
    for (int rc = FindFirstEntry(ExpandPath(ProgramFolder + "*.*"), platform::kAttrArchive, search); rc == 0;
         rc = FindNextEntry(search)) {
        if (search.attributes & platform::kAttrDirectory) continue;
        // Cut to the 24 characters that an entry of FileNames can hold.
        if (NamesAFontFile(search.name)) names.push_back(search.name.substr(0, 24));
    }
    FindCloseEntry(search);
    std::stable_sort(names.begin(), names.end());
    if (names.size() > static_cast<size_t>(kMaxFontListEntries)) names.resize(kMaxFontListEntries);
    return names;
}

// The file is a 16-bit word with the number of fonts plus one, then all file names of 25 bytes,
// then all display names of 33 bytes. With 3 fonts the word is 4, the display names start at byte
// 2 + 75 = 77 and the file has 77 + 99 = 176 bytes. ReadFontList computes the same positions, so
// both must change together.
void WriteFontList(const TFontList& list) {
    std::vector<uint8_t> bytes(2);
    const uint16_t countPlusOne = static_cast<uint16_t>(list.FileNames.size() + 1);
    std::memcpy(bytes.data(), &countPlusOne, 2);
    for (const ShortString<24>& name : list.FileNames) {
        const auto* raw = reinterpret_cast<const uint8_t*>(&name);
        bytes.insert(bytes.end(), raw, raw + kFileNameBytes);
    }
    for (const ShortString<32>& name : list.DisplayNames) {
        const auto* raw = reinterpret_cast<const uint8_t*>(&name);
        bytes.insert(bytes.end(), raw, raw + kDisplayNameBytes);
    }
    TFileVar f;
    AssignFileChecked(f, WorkFilePath(kFontListFile));
    RewriteFileChecked(f, 1);
    if (!f.IsOpen()) return;
    int32_t done = 0;
    BlockWriteLong(f, bytes.data(), static_cast<int32_t>(bytes.size()), done);
    CloseFileChecked(f);
}

}  // namespace

void CheckFontsPresent() {
    TSearchRec search;
    const bool any = FindFirstEntry(ExpandPath("*.HZE"), platform::kAttrArchive, search) == 0;
    FindCloseEntry(search);
    if (!any) ShowErrorMessage(kMessageNoFonts);
}

// The code page of a name is not known here, so both sets of codes are folded at once: 129 (DOS)
// and 252 (Windows) each become "UE". "Müller" thus gives "MUELLER" in either code and sorts
// before "MULTI".
std::string FoldUmlautsForSort(const std::string& name) {
    std::string key;
    for (const char ch : name) {
        const auto c = static_cast<uint8_t>(ch);
        switch (c) {
            case 129: case 154: case 220: case 252: key += "UE"; break;
            case 132: case 142: case 196: case 228: key += "AE"; break;
            case 148: case 153: case 214: case 246: key += "OE"; break;
            case 223: case 225: key += "SS"; break;
            default: key += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : ch;
        }
    }
    // The two-letter replacements can double a name of 32 bytes to 64, so the cut comes after the
    // folding.
    if (key.size() > 32) key.resize(32);
    return key;
}

// The result is cleared first and set only after a full read, so each failure leaves it empty. A
// name in which GetFileNamePart finds no 'D' part is looked for in the program folder.
bool ReadFontDisplayName(const std::string& fileName, ShortString<32>& displayName) {
    displayName = "";
    const std::string path = GetFileNamePart(fileName, 'D').empty() ? ProgramFolder + fileName : fileName;
    if (!FileExistsPlain(path)) return false;
    TFileVar f;
    AssignFileChecked(f, path);
    ResetFileChecked(f, 1, 0);
    if (!f.IsOpen()) return false;
    ShortString<32> read;
    int32_t done = 0;
    // The file needs at least 15 + 33 = 48 bytes. A shorter one is not read, so done stays 0 and
    // the test after the close refuses it.
    if (FileSizeChecked(f) >= 15 + kDisplayNameBytes) {
        SeekFile(f, 15);
        BlockReadLong(f, &read, kDisplayNameBytes, done);
    }
    CloseFileChecked(f);
    if (done != kDisplayNameBytes) return false;
    displayName = read.str();
    return true;
}

// A truncated file gives fewer entries rather than an error, because the bytes that really arrived
// set the limit. A count word of 4 means 3 fonts; 0 and 1 both give an empty list.
void ReadFontList(TFontList& list) {
    list = TFontList{};
    const std::string name = WorkFilePath(kFontListFile);
    if (!FileOrMatchExists(name)) return;
    TFileVar f;
    AssignFileChecked(f, name);
    ResetFileChecked(f, 1, 0);
    if (!f.IsOpen()) return;
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max(FileSizeChecked(f), 0)));
    int32_t done = 0;
    if (!bytes.empty()) BlockReadLong(f, bytes.data(), static_cast<int32_t>(bytes.size()), done);
    CloseFileChecked(f);
    bytes.resize(static_cast<size_t>(std::max(done, 0)));
    if (bytes.size() < 2) return;
    uint16_t countPlusOne = 0;
    std::memcpy(&countPlusOne, bytes.data(), 2);
    // A count word beyond the cap or beyond the file is taken only as far as the file
    // holds file names; a display name missing from the file stays empty.
    const size_t written = countPlusOne > 0 ? countPlusOne - 1u : 0u;
    const size_t count = std::min<size_t>({written, static_cast<size_t>(kMaxFontListEntries),
                                           (bytes.size() - 2) / kFileNameBytes});
    // The display names start behind all the names the file was written with, not behind those
    // taken into the list: with a count word of 2501 they start at 2 + 25 * 2500 = 62502, though
    // at most 2000 entries are kept.
    const size_t displayStart = 2 + kFileNameBytes * written;
    list.FileNames.resize(count);
    list.DisplayNames.resize(count);
    for (size_t i = 0; i < count; ++i) {
        std::memcpy(static_cast<void*>(&list.FileNames[i]), bytes.data() + 2 + i * kFileNameBytes, kFileNameBytes);
        const size_t at = displayStart + i * kDisplayNameBytes;
        if (at + kDisplayNameBytes <= bytes.size())
            std::memcpy(static_cast<void*>(&list.DisplayNames[i]), bytes.data() + at, kDisplayNameBytes);
    }
}

// The scan already returns the names in file name order, so only flag 0 needs another sort.
void RebuildFontList(int16_t flag) {
    WriteStatusLine(1, GetMessageText(kMessageFontList, -40), kColourWhite, kColourBlack);
    std::vector<std::string> names = ScanFontFiles();
    if (names.empty()) {
        // An empty font is written and listed here, so the list has at least one entry when it is
        // saved.
        WriteEmptyFont(ProgramFolder + kEmptyFontFile);
        names.push_back(kEmptyFontFile);
        ShowWarning(GetMessageText(5, -39) + "\r\n" + GetMessageText(kMessageNoFonts, -39));
    }
    TFontList list;
    for (const std::string& name : names) {
        list.FileNames.emplace_back(name);
        ShortString<32> display;
        // The return value is not needed: a font whose name cannot be read stays listed with an
        // empty display name, which keeps the two lists equally long.
        ReadFontDisplayName(name, display);
        list.DisplayNames.push_back(display);
    }
    if (flag == 0) {
        // Selection order by the folded key, the earliest of equal keys first: a stable sort.
        std::vector<size_t> order(names.size());
        // Indices are sorted instead of the names, so that one order can be applied to both lists
        // and their entries stay paired.
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::vector<std::string> keys;
        for (const ShortString<32>& d : list.DisplayNames) keys.push_back(FoldUmlautsForSort(d.str()));
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
        TFontList sorted;
        for (const size_t i : order) {
            sorted.FileNames.push_back(list.FileNames[i]);
            sorted.DisplayNames.push_back(list.DisplayNames[i]);
        }
        list = std::move(sorted);
    }
    WriteFontList(list);
    ClearHeader();
}

void RunFontListMenu() {
    TChoiceMenu menu;
    menu.X = CursorX;
    menu.Y = static_cast<int16_t>(CursorY - 32);
    menu.Title = GetMessageText(2011, -39);
    menu.Items[0] = GetMessageText(2012, -39);
    menu.ItemPictures[0] = std::string("SortDatei");
    menu.Items[1] = GetMessageText(2013, -39);
    menu.ItemPictures[1] = std::string("SortName");
    RunChoiceMenu(menu);
    // Choice counts the items from 1, while Items starts at 0. Any other choice leaves the list
    // file as it is.
    if (menu.Choice == 1) RebuildFontList(1);
    else if (menu.Choice == 2) RebuildFontList(0);
}

// ---- The font chooser -------------------------------------------------------------------

namespace {

constexpr int kVisibleLines = 9;
constexpr int kLineHeight = 16;
constexpr int kListTop = 97;
constexpr int kListBottom = 240;
constexpr uint16_t kFrameColour = 8;
constexpr uint16_t kPreviewColour = 13;
constexpr int kDoubleClickHundredths = 40;
constexpr int kFirstRepeat = 40, kNextRepeat = 5;
constexpr uint8_t kKeyEnter = 13;
constexpr uint8_t kKeyUp = 'H', kKeyPageUp = 'I', kKeyDown = 'P', kKeyPageDown = 'Q';

int16_t Short(int v) { return static_cast<int16_t>(v); }

// Selected and First are separate: the scroll buttons move First alone and may leave the selection
// out of view, while the keys move Selected and let First follow. Entries count from 1, so each
// access to the vectors takes off 1.
struct TChooser {
    TFontList List;
    int N = 0;
    int Selected = 0;  // 1..N, 0 none
    int First = 1;     // the first visible entry
    std::string Sample;
    int16_t Left = 0;
    TScreenRect ListBox, LineUp, LineDown, PageUp, PageDown, Ok, Preview;
};

// A file name of 4 to 12 characters loses its last four and is padded to nine, so "ARIAL.HZE"
// shows as "ARIAL" and four blanks before the colon. Other lengths show nine blanks, which keeps
// the display names in one column. The length byte of a display name comes straight from the list
// file; one above 32 is shown as empty text.
std::string ListLine(const TChooser& c, int entry) {
    const ShortString<24>& file = c.List.FileNames[static_cast<size_t>(entry - 1)];
    const ShortString<32>& display = c.List.DisplayNames[static_cast<size_t>(entry - 1)];
    std::string name;
    if (file.len >= 4 && file.len < 13) name = file.str().substr(0, file.len - 4u);
    name.resize(std::max<size_t>(name.size(), 9), ' ');
    return name + ": " + (display.len < 33 ? display.str() : std::string());
}

void DrawList(const TChooser& c) {
    const TScreenRect& r = c.ListBox;
    FillRectangleRgb(r.X1 + 1, r.Y1 + 1, r.X2 - 1, r.Y2 - 1, 0xFFFFFF);
    SetDrawColour(kFrameColour);
    DrawFrameRect(r.X1, r.Y1, r.X2, r.Y2);
    for (int line = 0; line < kVisibleLines; ++line) {
        const int entry = c.First + line;
        if (entry < 1 || entry > c.N) break;
        const int y = r.Y1 + 1 + line * kLineHeight;
        if (entry == c.Selected) {
            SetLineStyle(0, 0xFFFF, 1);
            SetFillStyle(1, kColourBlack);
            SetPenColourNumber(kColourBlack);
            DrawRectangle(r.X1 + 1, y, r.X2 - 1, y + kLineHeight - 1);
            SetDrawMode(platform::R2_COPYPEN, kColourWhite);
        } else {
            SetDrawMode(platform::R2_COPYPEN, kColourBlack);
        }
        DrawDosText(r.X1 + 4, y, ListLine(c, entry));
    }
    SetCopyMode();
}

// The sample text in the highlighted font, rendered into the scratch file and drawn from
// it, clipped to the preview box.
void DrawPreview(const TChooser& c) {
    const TScreenRect& r = c.Preview;
    FillRectangleRgb(r.X1 + 1, r.Y1 + 1, r.X2 - 1, r.Y2 - 1, 0xFFFFFF);
    SetDrawColour(kFrameColour);
    DrawFrameRect(r.X1, r.Y1, r.X2, r.Y2);
    if (c.Selected < 1 || c.Selected > c.N) return;
    // A listed font that is gone is not previewed (loading it would make it anew).
    const std::string font = ExpandPath(c.List.FileNames[static_cast<size_t>(c.Selected - 1)].str());
    if (!FileExistsPlain(font)) return;
    // HasGlyph, RenderGlyph and GetGlyphWidth are given no font and work on the loaded one, so the
    // load has to come before the loop.
    LoadFont(font);
    const std::string scratch = WorkFilePath(kScratchFile);
    uint8_t channel = 0;
    OpenChannel(scratch, 2, channel, 2);
    if (channel == 0) return;
    const float width = static_cast<float>(r.X2 - r.X1), height = static_cast<float>(r.Y2 - r.Y1);
    // The height of the box stands for 18 glyph units, so the box of 418 by 76 pixels is 418 / 76
    // * 18 = 99 units wide. The loop ends once the next character would start beyond that; one
    // that crosses the edge is clipped when drawn.
    const float limit = width / height * 18.0f;
    float x = 1.0f;
    for (const char ch : c.Sample) {
        const auto code = static_cast<uint8_t>(ch);
        if (!HasGlyph(code)) continue;
        TGlyphPlacement p{};
        p.Channel = channel;
        p.Code = code;
        p.X = x;
        p.Y = 5.0f;
        p.Scale = 1.0f;
        p.WidthFactor = 1.0f;
        RenderGlyph(p);
        x += GetGlyphWidth(code) + 2.5f;
        if (x > limit) break;
    }
    // Writing has to be finished before the same file is read back.
    CloseChannel(channel);
    const std::vector<TVectorRecord> records = LoadVectorRecords(scratch);
    const float k = height / 18.0f;
    SetClipWindow(r.X1 + 1, r.Y1 + 1, r.X2 - 1, r.Y2 - 1);
    SetDrawMode(platform::R2_COPYPEN, kPreviewColour);
    const int bottom = r.Y2 - r.Y1 - 2;
    for (const TVectorRecord& rec : records) {
        // Glyph y grows upwards and screen y downwards, so y is taken off the bottom: with k = 76
        // / 18 = 4.22 a height of 5 lands at 72 - 21.1, cut to 50. The points carry no r.X1 or
        // r.Y1, because they count from the corner of the clip window set above.
        const int px = static_cast<int>(rec.X * k), py = static_cast<int>(static_cast<float>(bottom - 2) - rec.Y * k);
        if (rec.Op == 11) MoveToPoint(px, py);
        else if (rec.Op == 10) LineToPoint(px, py);
    }
    ResetClipWindow();
    SetCopyMode();
}

void DrawChooser(const TChooser& c) {
    DrawPanelBox(c.Left, 65, ScreenWidth, 324, "");
    SetDrawMode(platform::R2_COPYPEN, kColourBlack);
    std::string settings = GetMessageText(757, -40);
    TrimTrailingBlanks(settings);
    settings.erase(0, settings.find_first_not_of(' ') == std::string::npos ? settings.size() : settings.find_first_not_of(' '));
    const std::string heading = FitTextToCells(GetMessageText(350, -39), c.ListBox.X1, c.ListBox.Y1 - 20, 19);
    DrawDosText(c.ListBox.X1, c.ListBox.Y1 - 20, PadRight(heading, 19) + " " + settings);
    // c is const here, so the button rectangles are handed over as copies. They run from top to
    // bottom with the paging buttons outside, as in Layout; the local pageUp therefore holds
    // c.LineUp and pageDown holds c.LineDown.
    TScreenRect top = c.PageUp, pageUp = c.LineUp, pageDown = c.LineDown, bottom = c.PageDown;
    LayoutScrollButtons(Short(c.ListBox.X2 + 18), c.ListBox.Y1, c.ListBox.Y2, 17, top, pageUp, pageDown, bottom);
    SetLineStyle(0, 0xFFFF, 1);
    SetFillStyle(1, kColourFace);
    SetPenColourNumber(kColourBlack);
    DrawRectangle(c.Ok.X1, c.Ok.Y1, c.Ok.X2, c.Ok.Y2);
    DrawRaisedEdge(c.Ok.X1, c.Ok.Y1, c.Ok.X2, c.Ok.Y2);
    SetDrawMode(platform::R2_COPYPEN, kColourBlack);
    DrawDosText(c.Ok.X1 + 14, c.Ok.Y1 + 9, "OK");
    SetCopyMode();
    DrawList(c);
    DrawPreview(c);
}

// Places everything from the right edge of the screen. It has to run before DrawChooser and the
// event loop, since drawing and hit tests share these rectangles.
void Layout(TChooser& c) {
    c.Left = Short(ScreenWidth - 426);
    c.ListBox = TScreenRect{1, Short(c.Left + 4), kListTop, Short(c.Left + 356), kListBottom};
    // The outer scroll buttons page, the inner ones move by a line.
    LayoutScrollButtons(Short(c.ListBox.X2 + 18), c.ListBox.Y1, c.ListBox.Y2, 17, c.PageUp, c.LineUp, c.LineDown,
                        c.PageDown);
    c.Ok = TScreenRect{1, Short(ScreenWidth - 48), kListTop, Short(ScreenWidth - 48 + 43), Short(kListTop + 32)};
    c.Preview = TScreenRect{1, c.ListBox.X1, Short(kListBottom + 4), Short(ScreenWidth - 4), 320};
}

// The first visible entry that keeps the selection within the nine lines.
void FollowSelection(TChooser& c) {
    if (c.Selected < c.First) c.First = c.Selected;
    // With First at 1, a selection of 12 gives 12 - 9 + 1 = 4, which puts it on the last visible
    // line.
    if (c.Selected > c.First + kVisibleLines - 1) c.First = c.Selected - kVisibleLines + 1;
    // An empty list has selection 0, which would pull First down to 0.
    c.First = std::max(c.First, 1);
}

// Scrolls by a button: -1 / 1 a line, -9 / 9 a page. True when the list moved.
bool Scroll(TChooser& c, int step) {
    if (step < 0) {
        if (c.First <= 1) return false;
        c.First = step == -1 ? c.First - 1 : (c.First < 10 ? 1 : c.First - kVisibleLines);
        return true;
    }
    // Going down ends once fewer than nine entries are left from First on, so in a list of nine or
    // more First gets no further than N - 7. With 30 entries the page button takes First from 1 to
    // 10, 19 and 23, and the next press returns false.
    if (c.N - c.First + 1 < kVisibleLines) return false;
    if (step == 1) c.First += 1;
    else c.First = c.N - c.First + 1 < 2 * kVisibleLines ? c.N - 7 : c.First + kVisibleLines;
    return true;
}

// Only computes the new selection, held within the list: page up from 5 gives 1, and with 30
// entries page down from 25 gives 30. In an empty list page up still gives 1, so the caller has to
// test N.
int KeySelection(const TChooser& c, uint8_t key) {
    switch (key) {
        case kKeyUp: return c.Selected > 1 ? c.Selected - 1 : c.Selected;
        case kKeyPageUp: return c.Selected < 10 ? 1 : c.Selected - kVisibleLines;
        case kKeyDown: return c.Selected < c.N ? c.Selected + 1 : c.Selected;
        case kKeyPageDown: return c.Selected + kVisibleLines > c.N ? c.N : c.Selected + kVisibleLines;
        default: return c.Selected;
    }
}

// Hundredths of a second since midnight by the clock the user's clicks are timed with.
int ClockHundredths() {
    const ClockMoment m = CurrentMoment();
    return ((m.hour * 60 + m.minute) * 60 + m.second) * 100 + m.millisecond / 10;
}

}  // namespace

// Runs its own event loop until Enter, OK, a double click or the right button ends it. An empty
// list also gives an empty result, so the caller cannot tell that from a cancel.
std::string ChooseFont(const std::string& currentName, const std::string& sampleText) {
    TChooser c;
    ReadFontList(c.List);
    c.N = static_cast<int>(c.List.FileNames.size());
    c.Sample = sampleText.substr(0, 30);
    // The literal is split behind each escape because a hex escape takes in all hex digits that
    // follow: "\x8E" joined to "abc" would be read as one number.
    if (c.Sample.empty()) c.Sample = "ABC\x8E" "abc\x94" "123\x81" "!&?\xE1";
    const std::string wanted = currentName.substr(currentName.find_last_of("\\/") == std::string::npos
                                                      ? 0
                                                      : currentName.find_last_of("\\/") + 1);
    // The first entry stays highlighted when the wanted name is not listed; the comparison below
    // is exact, including case.
    c.Selected = c.N > 0 ? 1 : 0;
    for (int i = 1; i <= c.N; ++i)
        if (c.List.FileNames[static_cast<size_t>(i - 1)].str() == wanted) {
            c.Selected = i;
            break;
        }
    c.First = std::max(1, std::min(c.Selected, c.N - 8));
    platform::Bitmap* saved = nullptr;
    // Must come before the first drawing, to keep what the panel covers. Layout has not run yet,
    // so c.Left is still 0 and the left edge is computed here.
    SaveUnderPanel(Short(ScreenWidth - 426), ScreenWidth, 65, 20, saved);
    Layout(c);
    HideSoftwareCursor();
    SwitchToArrowCursor();
    DrawChooser(c);

    bool done = false, cancelled = false;
    int lastListClick = -1;  // clock of the last click on a list line, -1 none
    while (!done && !cancelled) {
        while (!KeyPressed() && ReadMouseButtons() == 0 && ViewEvent == 0) WaitForMessage();
        if (ViewEvent != 0) {
            // Left set, it would end the wait above on each pass and redraw the panel without
            // pause.
            ViewEvent = 0;
            DrawChooser(c);
            continue;
        }
        if (KeyPressed()) {
            uint8_t key = ReadKey();
            if (key == kKeyEnter) {
                done = true;
            } else if (key == 0 && KeyPressed()) {
                // Arrow and page keys arrive as 0 followed by a second code, so a typed letter 'H'
                // is not taken for the up key.
                key = ReadKey();
                const int selection = KeySelection(c, key);
                if (selection != c.Selected && c.N > 0) {
                    c.Selected = selection;
                    FollowSelection(c);
                    DrawList(c);
                    DrawPreview(c);
                }
            }
            continue;
        }
        ReadMouse(CursorX, CursorY);
        const uint8_t buttons = MouseButtons;
        if (buttons == kMouseRight) {
            cancelled = true;
        } else if (buttons == kMouseLeft) {
            if (IsCursorInRect(c.Ok)) {
                done = true;
            } else if (IsCursorInRect(c.ListBox)) {
                // With First at 4, a click at y = 130 gives (130 - 97) / 16 = 2, so entry 6. Blank
                // lines below the last entry give a number above N and are ignored.
                const int entry = (CursorY - c.ListBox.Y1) / kLineHeight + c.First;
                if (entry >= 1 && entry <= c.N) {
                    const int now = ClockHundredths();
                    // Elapsed time across midnight too.
                    const int elapsed = lastListClick < 0 ? -1 : (now - lastListClick + 8640000) % 8640000;
                    if (elapsed >= 0 && elapsed <= kDoubleClickHundredths) {
                        c.Selected = entry;
                        done = true;
                    } else if (entry != c.Selected) {
                        c.Selected = entry;
                        DrawList(c);
                        DrawPreview(c);
                    }
                    lastListClick = now;
                }
            } else {
                int step = 0;
                if (IsCursorInRect(c.LineUp)) step = -1;
                else if (IsCursorInRect(c.PageUp)) step = -kVisibleLines;
                else if (IsCursorInRect(c.LineDown)) step = 1;
                else if (IsCursorInRect(c.PageDown)) step = kVisibleLines;
                if (step != 0) {
                    // Scrolling leaves the selection alone, so the preview need not be drawn
                    // again.
                    if (Scroll(c, step)) DrawList(c);
                    // A held button repeats: first after 40 hundredths, then every 5.
                    uint16_t h = 0;
                    GetHundredths(h);
                    int16_t stamp = static_cast<int16_t>(h);
                    int16_t delay = kFirstRepeat;
                    while (ReadMouseButtons() == kMouseLeft) {
                        if (TimeStepElapsed(stamp, delay)) {
                            delay = kNextRepeat;
                            if (Scroll(c, step)) DrawList(c);
                        }
                        WaitForMessage();
                    }
                }
            }
        }
        // Waits for the release, so that one press is not handled again on the next pass.
        WaitMouseButtonsUp();
    }

    HideSoftwareCursor();
    RestoreUnderPanel(c.Left, 65, saved);
    if (cancelled || c.Selected < 1 || c.Selected > c.N) return "";
    const ShortString<24>& chosen = c.List.FileNames[static_cast<size_t>(c.Selected - 1)];
    if (chosen.len >= 33) return "";
    return chosen.str();
}

}  // namespace zevo
