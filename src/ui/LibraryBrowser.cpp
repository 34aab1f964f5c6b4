/*
 * Lets the user pick a file from a folder by pages of preview tiles, and separately shows a plain
 * list of the project folder in a side panel. RunLibraryBrowser collects and sorts the matching
 * names, then RunBrowser opens the panel and loops over tracking steps, in which clicks and the
 * wheel change the shared LibraryBrowser state: FirstShown, Selected and Done. Entry numbers start
 * at 1 and Count is one more than the number of names. Done 1 with a selection returns the name, 3
 * is a cancel. The side panel lives in ProjectBrowserPanel from ShowProjectBrowser until
 * HideProjectBrowser or ResetLibraryBrowser.
 */
#include "ui/LibraryBrowser.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/SystemServices.h"
#include "ui/BitmapButtons.h"
#include "ui/ChoiceMenus.h"
#include "ui/CursorTracking.h"
#include "ui/FilePreviews.h"
#include "ui/KTextDlg.h"
#include "ui/PanelFaces.h"
#include "ui/Pictures.h"
#include "ui/PreviewSupport.h"
#include "ui/StatusLine.h"
#include "ui/Waits.h"

namespace zevo {

TLibraryBrowser LibraryBrowser;
TPopupPanel* ProjectBrowserPanel = nullptr;

void ResetLibraryBrowser() {
    LibraryBrowser = TLibraryBrowser{};
    if (ProjectBrowserPanel) {
        // The panel is dropped without being closed, so its saved screen has to be freed here
        // before the record that holds it.
        FreeScreenRect(ProjectBrowserPanel->SavedScreen);
        delete ProjectBrowserPanel;
        ProjectBrowserPanel = nullptr;
    }
}

TScreenRect LibraryTileRect(int tile, int16_t x1, int16_t y1) {
    // Four tiles a row, 184 pixels apart, rows 144 apart: tile 6 is row 2, column 2 and starts at
    // x1 + 368 - 176 = x1 + 192 and y1 + 288 - 112 = y1 + 176. The 20 pixels between rows hold the
    // name.
    const int r = (tile - 1) / 4 + 1, c = (tile - 1) % 4 + 1;
    TScreenRect t;
    t.Visible = 1;
    t.X1 = static_cast<int16_t>(x1 + 184 * c - 176);
    t.Y1 = static_cast<int16_t>(y1 + 144 * r - 112);
    t.X2 = static_cast<int16_t>(t.X1 + 180);
    t.Y2 = static_cast<int16_t>(t.Y1 + 124);
    return t;
}

std::vector<std::string> LibraryExtensions(const std::string& patterns) {
    constexpr size_t kMaxExtensions = 8;
    // Upper case matches what UpperExtension gives for the files. "*.pcx;*.bmp" becomes ".PCX" and
    // ".BMP"; a point starts a new extension even without a separator before it.
    std::string upper = patterns;
    UpperCaseGerman(upper);
    std::vector<std::string> set;
    bool inExtension = false;
    for (char c : upper) {
        if (c == '.') {
            set.emplace_back(".");
            inExtension = true;
        } else if (c == ';' || c == '*') {
            inExtension = false;
        } else if (inExtension) {
            set.back() += c;
        }
    }
    // A pattern written with a blank before its separator ("*.nc ") names the extension
    // without the blank.
    for (std::string& e : set) TrimTrailingBlanks(e);
    if (set.size() > kMaxExtensions) set.resize(kMaxExtensions);
    return set;
}

namespace {

// Messages: the browser's title and the cancel button's caption.
constexpr int16_t kMsgLibrary = 2044;
constexpr int16_t kMsgCancelButton = 1493;

constexpr uint16_t kNameColour = 1;
constexpr uint16_t kSelectedNameColour = 12;
constexpr int kNameMaxChars = 35;
constexpr int kNameMaxWidth = 180;
// A click on the name below a tile counts as one on the tile.
constexpr int kTileClickBelow = 12;

// One run of the browser: the panel, its buttons and the list.
struct TBrowserRun {
    std::string folder, patterns;
    std::vector<TNameEntry> names;  // entry 1 at index 0
    TPopupPanel panel;
    TScreenRect scroll[4];
    TScreenRect ok, cancel;
};

std::string NameOf(const TBrowserRun& run, int32_t index) { return run.names[static_cast<size_t>(index - 1)].str(); }

std::string FittedName(std::string name) {
    // The cut to 35 characters bounds the measuring loop, which then drops one character at a time
    // until the name fits the tile's width of 180.
    if (name.size() > kNameMaxChars) name.resize(kNameMaxChars);
    while (!name.empty() && GetLabelTextWidthSized(name, 4, 12) > kNameMaxWidth) name.pop_back();
    return name;
}

void DrawTileName(const TBrowserRun& run, int tile, uint16_t colour) {
    const int32_t index = LibraryBrowser.FirstShown + tile - 1;
    // SelectTile asks for the names of all tiles, also those past the last entry on a page that is
    // not full.
    if (index < 1 || index >= LibraryBrowser.Count) return;
    const TScreenRect t = LibraryTileRect(tile, run.panel.X1, run.panel.Y1);
    SetDrawColour(colour);
    DrawLabelTextSized(t.X1, t.Y2 + 4, FittedName(NameOf(run, index)), 4, 12);
}

// The tile areas: filled in the face colour down to 13 pixels below each tile, with a
// sunken edge around the tile.
void DrawTileFrames(const TBrowserRun& run) {
    for (int tile = 1; tile <= kBrowserTiles; ++tile) {
        const TScreenRect t = LibraryTileRect(tile, run.panel.X1, run.panel.Y1);
        SetFillStyle(1, kColourFace);
        DrawRectangle(t.X1, t.Y1, t.X2, t.Y2 + 13);
        DrawSunkenEdge(t.X1 - 1, t.Y1 - 1, t.X2 + 1, t.Y2 + 1);
    }
}

void DrawTilePreview(const std::string& file, const TScreenRect& t) {
    const std::string ext = UpperExtension(file);
    if (ext == ".H2R" || ext == ".LG1" || ext == ".PLI") DrawPreviewInRect(file, t);
    else if (ext == ".SLD") DrawProjectPreviewInRect(file, t, false);
    else if (ext == ".PRO") DrawArchivePreview(file, t);
    else if (ext == ".HRL") DrawHrlPreviewInRect(file, t);
    else if (ext == ".HRP") DrawReliefPreviewByExtension(file, t);
    // The float and LANG reliefs draw from the drawing window's corner: inside the tile.
    else if (ext == ".HRS") DrawInsideFrame(t, [&](const TScreenRect& inner) { DrawReliefPreview(file, inner); });
    else if (ext == ".RLF") DrawInsideFrame(t, [&](const TScreenRect& inner) { DrawRlfPreview(file, inner); });
    else if (ext == ".SOR") DrawSorPreviewInRect(file, t);
    else if (ext == ".PCX") DrawPcxPreviewInRect(file, t);
    else if (ext == ".BMP") DrawPicturePreviewInRect(file, kPreviewBmp, t);
    else if (ext == ".GIF") DrawPicturePreviewInRect(file, kPreviewGif, t);
    else if (ext == ".JPG" || ext == ".JPEG") DrawPicturePreviewInRect(file, kPreviewJpeg, t);
    else if (ext == ".STL") DrawStlPreviewInRect(file, t);
    else if (ext == ".TIF" || ext == ".TIFF") DrawTiffPreview(file, t);
}

void DrawPage(const TBrowserRun& run) {
    ViewMode = 254;
    // Clearing ViewEvent before drawing marks the pending repaint as served; otherwise the loop of
    // RunBrowser could draw the page again at the next step.
    ViewEvent = 0;
    // All frames are filled first, which wipes the old previews and names, also of tiles that stay
    // empty on the last page.
    DrawTileFrames(run);
    for (int tile = 1; tile <= kBrowserTiles; ++tile) {
        const int32_t index = LibraryBrowser.FirstShown + tile - 1;
        if (index >= LibraryBrowser.Count) break;
        DrawTilePreview(run.folder + NameOf(run, index), LibraryTileRect(tile, run.panel.X1, run.panel.Y1));
        DrawTileName(run, tile, kNameColour);
    }
    ViewMode = 0;
}

void DrawButtons(TBrowserRun& run, int pressed) {
    // The scroll rectangles are worked out here, so the buttons must be drawn once before
    // HandleLeftClick can test them.
    LayoutScrollButtons(static_cast<int16_t>(run.panel.X2 - 8), static_cast<int16_t>(run.panel.Y1 + 32),
                        static_cast<int16_t>(run.panel.Y1 + 448), 17, run.scroll[0], run.scroll[1], run.scroll[2],
                        run.scroll[3]);
    DrawBitmapButton("OK", "OK", run.ok, kColourFace, kColourBlack, pressed == 5);
    DrawBitmapButton(GetMessageText(kMsgCancelButton, -10), "Esc", run.cancel, kColourFace, kColourBlack, pressed == 6);
}

void DrawBrowser(TBrowserRun& run) {
    const std::string title = GetMessageText(kMsgLibrary, -20) + " [" + run.folder + "] " + run.patterns;
    DrawPanelFace(run.panel.X1, run.panel.Y1, run.panel.X2, run.panel.Y2, title, 1);
    DrawButtons(run, 0);
    DrawPage(run);
}

void ScrollTo(TBrowserRun& run, int32_t first) {
    first = std::max<int32_t>(first, 1);
    // No move, for example upwards from the first page, keeps the selection; a real move clears
    // it, since the selected entry may no longer be on the page.
    if (first == LibraryBrowser.FirstShown) return;
    LibraryBrowser.FirstShown = first;
    ClearStatusLine();
    LibraryBrowser.Selected = 0;
    DrawPage(run);
}

// The buttons: 1 to 4 the scroll column from the top, 5 OK, 6 cancel.
void PressButton(TBrowserRun& run, int button) {
    const int32_t first = LibraryBrowser.FirstShown, count = LibraryBrowser.Count;
    switch (button) {
        case 1: ScrollTo(run, first - 4); break;
        case 2: ScrollTo(run, first - 12); break;
        // With 30 names Count is 31: from entry 1 the page goes to 13, then to min(25, 23) = 23,
        // from where the last eight names, 23 to 30, remain. A short list gives a limit below 1,
        // which ScrollTo raises to 1.
        case 3: ScrollTo(run, std::min(first + 12, count - 8)); break;
        case 4: ScrollTo(run, std::min(first + 4, count - 4)); break;
        case 5:
            // OK without a selection is ignored, so Done 1 goes with a selected entry.
            if (LibraryBrowser.Selected > 0) LibraryBrowser.Done = 1;
            break;
        case 6: LibraryBrowser.Done = 3; break;
        default: break;
    }
}

void ClickButton(TBrowserRun& run, int button) {
    if (button >= 5) DrawButtons(run, button);
    PressButton(run, button);
    WaitMouseButtonsUp();
    if (button >= 5) DrawButtons(run, 0);
}

// The first line of the note of an ".SLD" project, when the file holds its whole head.
std::string ProjectNoteLine(const std::string& file) {
    constexpr int64_t kSignHeadSize = 379;
    PreviewFile f(file);
    // One length byte and 50 characters; a larger length byte is cut to 50 so the string stays
    // inside the buffer.
    uint8_t line[51];
    if (!f.Open() || f.Size() < kSignHeadSize || !f.ReadExactAt(kSldFileNoteOffset, line, sizeof line)) return "";
    return std::string(reinterpret_cast<const char*>(line) + 1, std::min<uint8_t>(line[0], 50));
}

void SelectTile(TBrowserRun& run, int tile) {
    const int32_t index = LibraryBrowser.FirstShown + tile - 1;
    if (index >= LibraryBrowser.Count || index == LibraryBrowser.Selected) return;
    if (LibraryBrowser.Selected > 0)
        for (int t = 1; t <= kBrowserTiles; ++t) DrawTileName(run, t, kNameColour);
    ClearStatusLine();
    LibraryBrowser.Selected = index;
    DrawTileName(run, tile, kSelectedNameColour);
    const std::string name = NameOf(run, index);
    if (UpperExtension(name) == ".SLD") {
        const std::string note = ProjectNoteLine(run.folder + name);
        if (!note.empty()) WriteTextAt(1, 2, note, 1, kColourWhite, false);
    }
}

bool CursorIn(const TScreenRect& r, int below = 0) {
    return CursorX >= r.X1 && CursorX <= r.X2 && CursorY >= r.Y1 && CursorY <= r.Y2 + below;
}

void HandleLeftClick(TBrowserRun& run) {
    // The order gives the button numbers of PressButton: index 0 is button 1, OK is button 5,
    // cancel 6.
    const TScreenRect* buttons[6] = {&run.scroll[0], &run.scroll[1], &run.scroll[2], &run.scroll[3], &run.ok, &run.cancel};
    for (int b = 0; b < 6; ++b)
        if (CursorIn(*buttons[b])) {
            ClickButton(run, b + 1);
            return;
        }
    for (int tile = 1; tile <= kBrowserTiles; ++tile)
        if (CursorIn(LibraryTileRect(tile, run.panel.X1, run.panel.Y1), kTileClickBelow)) {
            SelectTile(run, tile);
            WaitMouseButtonsUp();
            return;
        }
}

void HandleRightClick() {
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = CursorX;
    menu.Y = static_cast<int16_t>(CursorY - 32);
    menu.Title = GetMessageText(kMsgLibrary, -20);
    menu.Items[0] = "OK";
    menu.ItemPictures[0] = "OK";
    menu.ItemStates[0] = LibraryBrowser.Selected > 0 ? 1 : 3;
    menu.Items[1] = GetMessageText(kMsgCancelButton, -20);
    menu.ItemPictures[1] = "Abbruch";
    menu.Choice = 1;
    RunChoiceMenu(menu);
    // Any other outcome than OK with a selection is a cancel, so the right button ends the browser
    // either way.
    LibraryBrowser.Done = (menu.Choice == 1 && LibraryBrowser.Selected > 0) ? 1 : 3;
}

// Stage 1: the panel and the first page. Stage 2: the loop of tracking steps until a
// name is confirmed or the browser is cancelled.
void RunBrowser(TBrowserRun& run) {
    TSearchRec probe;
    const bool any = FindFirstEntry(run.folder + "*.*", platform::kAttrAnyFile, probe) == 0;
    FindCloseEntry(probe);
    if (!any) return;
    // Tested before anything is drawn or ViewMode is changed, so the return has nothing to
    // restore.
    if (ScreenWidth < kBrowserWidth || ScreenHeight < HeaderHeight + kBrowserHeight) {
        ShowWarning(GetMessageText(3722, 39) + "\r\n" + GetMessageText(3723, 39));
        return;
    }
    const uint8_t savedMode = ViewMode;
    ViewMode = 6;
    PumpMessages();
    ViewEvent = 0;
    ClearStatusLine();
    LibraryBrowser.Done = 0;
    LibraryBrowser.Selected = 0;

    run.panel = TPopupPanel{};
    run.panel.X1 = 1;
    run.panel.X2 = kBrowserWidth;
    run.panel.Y1 = static_cast<int16_t>(HeaderHeight + 1);
    run.panel.Y2 = static_cast<int16_t>(HeaderHeight + kBrowserHeight);
    run.panel.Rows = 32;
    OpenPanel(run.panel);
    // The two rectangles must be set before DrawBrowser, which draws the buttons in them. OK
    // starts 224 pixels from the right edge and is 92 wide; cancel starts at 124, which leaves 8
    // pixels between them.
    run.ok = TScreenRect{1, static_cast<int16_t>(run.panel.X2 - 224), static_cast<int16_t>(run.panel.Y1 + 464),
                         static_cast<int16_t>(run.panel.X2 - 224 + 92), static_cast<int16_t>(run.panel.Y1 + 464 + 28)};
    run.cancel = TScreenRect{1, static_cast<int16_t>(run.panel.X2 - 124), static_cast<int16_t>(run.panel.Y1 + 464),
                             static_cast<int16_t>(run.panel.X2 - 124 + 92), static_cast<int16_t>(run.panel.Y1 + 464 + 28)};
    LibraryBrowser.FirstShown = 1;
    DrawBrowser(run);

    do {
        if (MouseWheelDelta != 0) {
            // The delta is copied and zeroed before the page is drawn, so that the zeroing cannot
            // wipe a turn of the wheel that arrives during the drawing. A negative delta pages
            // down.
            const int16_t delta = MouseWheelDelta;
            MouseWheelDelta = 0;
            PressButton(run, delta < 0 ? 3 : 2);
        }
        RunDialogTrackStep();
        if (MouseButtons == 2) HandleLeftClick(run);
        else if (MouseButtons == 4) HandleRightClick();
        if (ViewEvent != 0 && IsInUpdateRect(run.panel.X1, run.panel.Y1, run.panel.X2, run.panel.Y2)) DrawPage(run);
    } while (MouseButtons != 4 && LibraryBrowser.Done == 0);

    ClosePanel(run.panel);
    // DrawPage leaves ViewMode at 0, so the mode from before the browser is put back from the
    // copy.
    ViewMode = savedMode;
    WaitMouseButtonsUp();
}

}  // namespace

bool RunLibraryBrowser(const std::string& folder, const std::string& patterns, std::string& name) {
    SwitchToArrowCursor();
    TBrowserRun run;
    run.folder = folder;
    run.patterns = patterns;
    const std::vector<std::string> extensions = LibraryExtensions(patterns);
    LibraryBrowser = TLibraryBrowser{};

    TSearchRec search;
    constexpr uint16_t kAll = platform::kAttrAnyFile;
    // The folder is joined to the names as it stands and so must end in a separator. The entry
    // limit applies in search order, before sorting, so in a larger folder the names left out need
    // not be the last of the alphabet.
    for (int rc = FindFirstEntry(folder + "*.*", kAll, search);
         rc == 0 && static_cast<int>(run.names.size()) < kMaxNameListEntries; rc = FindNextEntry(search)) {
        if (search.attributes & platform::kAttrDirectory) continue;
        if (std::find(extensions.begin(), extensions.end(), UpperExtension(search.name)) == extensions.end()) continue;
        run.names.emplace_back(search.name.substr(0, 80));
    }
    FindCloseEntry(search);
    LibraryBrowser.Count = static_cast<int32_t>(run.names.size()) + 1;
    SortNameList(run.names.data(), static_cast<int16_t>(LibraryBrowser.Count));

    name.clear();
    if (!run.names.empty()) RunBrowser(run);
    if (LibraryBrowser.Done != 1 || LibraryBrowser.Selected < 1) return false;
    name = folder + NameOf(run, LibraryBrowser.Selected);
    return true;
}

bool ChooseFromLibrary(const std::string& folder, const std::string& patterns, std::string& name) {
    // The press that led here must be over, or the browser could take it as a click on a tile or
    // button.
    WaitMouseButtonsUp();
    ChangeFolder(WorkFolder);
    if (RunLibraryBrowser(folder, patterns, name)) return true;
    name.clear();
    return false;
}

// ---- The project folder panel -----------------------------------------------------------------

namespace {

// Reads the folder anew at each repaint and lists the names in search order, 16 pixels a row,
// until the next row would not fit.
void RepaintProjectBrowser() {
    TPopupPanel* p = ProjectBrowserPanel;
    if (!p) return;
    CheckIOResult();
    DrawPanelFace(p->X1, p->Y1, p->X2, p->Y2, "[..\\PROJECT\\]", 2);
    FillRectangleRgb(p->X1 + 4, p->Y1 + 26, p->X2 - 4, p->Y2 - 4, platform::MakeColour(255, 255, 255));
    const int w = p->X2 - p->X1 - 16;
    SetDrawColour(kNameColour);
    int y = p->Y1 + 32;
    TSearchRec search;
    for (int rc = FindFirstEntry(WorkFolder + "PROJECT\\*.*", platform::kAttrAnyFile & ~platform::kAttrDirectory, search);
         rc == 0 && y + 16 <= p->Y2 - 6; rc = FindNextEntry(search)) {
        if (search.attributes & platform::kAttrDirectory) continue;
        std::string text = search.name;
        // A first cut reckons 6 pixels a character: w = 284 gives 284 / 6 - 1 = 46 characters. The
        // measured width then decides.
        const int maxChars = std::max(0, w / 6 - 1);
        if (static_cast<int>(text.size()) > maxChars) text.resize(static_cast<size_t>(maxChars));
        while (!text.empty() && GetLabelTextWidth(text) > w) text.pop_back();
        DrawLabelText(p->X1 + 8, y, text);
        y += 16;
    }
    FindCloseEntry(search);
}

}  // namespace

void ShowProjectBrowser() {
    if (ProjectBrowserPanel) return;
    HideSoftwareCursor();
    CursorShape = 4;
    auto* panel = new TPopupPanel{};
    // A graphic area 640 pixels high gives 640 / 16 - 1 = 39 rows; starting 16 below its top, the
    // panel ends at 16 + 624 = 640, its bottom edge.
    panel->Rows = static_cast<int16_t>((GraphicArea.Y2 - GraphicArea.Y1) / 16 - 1);
    panel->X1 = static_cast<int16_t>(MenuPanelLeft - 80);
    panel->X2 = ScreenWidth;
    panel->Y1 = static_cast<int16_t>(GraphicArea.Y1 + 16);
    panel->Y2 = static_cast<int16_t>(panel->Y1 + 16 * panel->Rows);
    panel->CellAligned = 0;
    // Set before the panel is opened, because the repaint callback finds the panel through this
    // pointer.
    ProjectBrowserPanel = panel;
    OpenPanelWithCallback(RepaintProjectBrowser, *panel);
    RepaintProjectBrowser();
}

void HideProjectBrowser() {
    if (!ProjectBrowserPanel) return;
    ClosePanelWithCallback(*ProjectBrowserPanel);
    delete ProjectBrowserPanel;
    // Null lets ShowProjectBrowser open the panel again and makes a late repaint return at once.
    ProjectBrowserPanel = nullptr;
}

}  // namespace zevo
