/*
 * Runs the image workspace: a loop that waits for a command, looks its code up in a table and
 * calls the routine, until an ending code arrives. It also brings pictures in from the clipboard
 * or from an external scanner program. A pasted picture is reduced to one bit a pixel and written
 * to the scan file; the caller then stores the descriptor and zooms to the result. The scanner
 * path lives in a parameter section, and a path that no longer matches a file is cleared when the
 * menu is built. The loop, the repaint routine and the information panel share one flag.
 */
#include "image/ImageWorkspace.h"

#include <array>
#include <cstring>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/CommandTable.h"
#include "core/FolderSections.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/RoutineTrace.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/ShortString.h"
#include "core/SystemServices.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "image/ScanFilters.h"
#include "image/ScanEditing.h"
#include "image/ScanRaster.h"
#include "image/TraceDialog.h"
#include "platform/Clipboard.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/Window.h"
#include "text/WorkspaceMenus.h"
#include "ui/ChoiceMenus.h"
#include "ui/CurrentLayer.h"
#include "ui/ErrorReporter.h"
#include "ui/FileDlg.h"
#include "ui/NotAvailable.h"
#include "ui/Questions.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/ViewFurniture.h"
#include "ui/WorkspaceRepaint.h"

namespace zevo {


namespace {

constexpr uint16_t kWorkspaceImage = 4;
// Codes from this one upward end the loop in RunImageWorkspace; smaller ones keep it going.
constexpr uint16_t kEndWorkspace = 9998;
constexpr uint8_t kWorkspaceCursor = 5;

// Message numbers.
constexpr int16_t kMsgScannerLine1 = 2218;
constexpr int16_t kMsgScannerLine2 = 2219;
constexpr int16_t kMsgPasteItem = 1919;
constexpr int16_t kMsgChooseItem = 1706;
constexpr int16_t kMsgInfoCaption = 136;
constexpr int16_t kMsgResolutionLabel = 292;
constexpr int16_t kMsgLayerLabel = 190;
constexpr int16_t kMsgNoRaster = 279;

// The order is the order of preference: with both a PCX and a BMP present, FindScannerResultFile
// takes the PCX. RunScannerProgram deletes files of these same names before it starts the program.
constexpr std::array<const char*, 3> kScannerResultFiles{"HSCAN.PCX", "HSCAN.BMP", "HSCAN.TIF"};

// Whether a pixel of the clipboard picture is darker than half brightness.
bool IsDarkPixel(const platform::ClipboardImage& image, const uint8_t* row, int x) {
    // Depths not listed in the switch count as light, so such a picture becomes an empty raster.
    // One-bit and 8-bit pixels are judged by their stored value alone, an 8-bit one as a grey
    // level; no palette is consulted.
    int r = 0, g = 0, b = 0;
    switch (image.bitsPerPixel) {
        case 1: return (row[x >> 3] & (0x80 >> (x & 7))) == 0;  // a clear bit is black
        case 8: r = g = b = row[x]; break;
        case 16: {
            // Low byte first, split into 5, 6 and 5 bits, each stretched to 0 ... 255. The value
            // 0xF800 gives r = 31 * 255 / 31 = 255 with g and b 0.
            const int v = row[2 * x] | (row[2 * x + 1] << 8);
            r = ((v >> 11) & 31) * 255 / 31;
            g = ((v >> 5) & 63) * 255 / 63;
            b = (v & 31) * 255 / 31;
            break;
        }
        case 24:
            b = row[3 * x];
            g = row[3 * x + 1];
            r = row[3 * x + 2];
            break;
        case 32:
            b = row[4 * x];
            g = row[4 * x + 1];
            r = row[4 * x + 2];
            break;
        default: return false;
    }
    // The weights add up to 1000, which keeps the test in integers. A grey of 127 gives 254000,
    // below 255000, and is dark; 128 gives 256000 and is light. Pure red gives 152490 and so
    // counts as dark.
    return 2 * (299 * r + 587 * g + 114 * b) < 255 * 1000;
}

// The files of the name in the current folder, whatever their case.
std::vector<std::string> MatchingFiles(const std::string& name) {
    std::vector<std::string> found;
    platform::SearchRecord rec;
    if (platform::FindFirst(name, 0, rec) == 0) {
        // The first hit is already in rec, so it is stored before the next one is asked for.
        do found.push_back(rec.name);
        while (platform::FindNext(rec) == 0);
    }
    platform::FindClose(rec);
    return found;
}

// The window's activation count taken just before the scanner program starts. A differing count
// later means that the user has come back to this window, which ends the wait in
// RunScannerProgram.
uint32_t g_activationsAtStart = 0;
bool ReturnedToWindow() { return platform::MainWindowActivations() != g_activationsAtStart; }

void ShowScannerRefused() { ShowWarning(GetMessageText(kMsgNotAnExecutable, -39)); }

}  // namespace

namespace {

// The information panel stays over the picture from the entry until the first command.
bool g_infoShown = false;

// The workspace's view is the picture (an empty area without one), which a repaint of the
// window draws again in place of the drawing, with the information panel while it is up.
void RepaintScanView() {
    // The picture comes first, since the panel has to lie on top of it.
    if (IsScanPresent())
        RedrawScanInView();
    else
        ClearGraphicArea();
    if (g_infoShown) ShowScanInfo();
}

}  // namespace

// Puts the state kept between calls back to its starting values.
void ResetImageWorkspace() {
    g_activationsAtStart = 0;
    g_infoShown = false;
}

std::string ScannerProgramPath() {
    ShortString<255> path;
    ReadParamSection(kScannerProgramSection, &path, sizeof path);
    return path;
}

void SetScannerProgramPath(const std::string& path) {
    ShortString<255> stored;
    // The stored field holds 255 characters; a longer path is cut there.
    stored = path.substr(0, 255);
    WriteParamSection(kScannerProgramSection, &stored, sizeof stored);
}

// Gives back a name to which the caller adds WorkFolder. The search uses bare names, so the work
// folder has to be the current one. Without a hit, name stays as it was.
bool FindScannerResultFile(std::string& name) {
    for (const char* candidate : kScannerResultFiles) {
        const std::vector<std::string> found = MatchingFiles(candidate);
        if (!found.empty()) {
            name = found.front();
            return true;
        }
    }
    return false;
}

// Returns false before the scan size or the scan file is touched when there is no usable picture.
// The new size is set in the globals only; the caller stores it with PutScanDescriptor.
bool PasteClipboardIntoScan() {
    platform::ClipboardImage image;
    if (!platform::GetClipboardImage(image) || image.width <= 0 || image.height <= 0) return false;
    // Rows are rounded up to whole bytes: a picture 13 pixels wide takes 2 bytes a row and makes
    // ScanWidth 16, the last 3 columns staying paper.
    const int32_t rowBytes = (image.width + 7) / 8;
    const auto inRowBytes = static_cast<size_t>(image.BytesPerRow());
    // The row loop below reads height times inRowBytes bytes, so a shorter buffer is refused here.
    if (image.bits.size() < inRowBytes * static_cast<size_t>(image.height)) return false;
    ScanWidth = rowBytes * 8;
    // Counts the picture's rows only; the empty row written at the end comes on top of it.
    ScanHeight = image.height;
    TFileVar f;
    AssignFileChecked(f, WorkFilePath(kScanFile));
    RewriteFileChecked(f, 1);
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes), 0);
    int32_t done = 0;
    for (int y = 0; y < image.height && f.IsOpen(); ++y) {
        const uint8_t* in = image.bits.data() + static_cast<size_t>(y) * inRowBytes;
        // The buffer is reused and the loop below only sets bits, so ink of the row before would
        // remain without this. Pixel 10, when dark, sets bit 0x20 of byte 1.
        std::fill(row.begin(), row.end(), uint8_t{0});
        for (int x = 0; x < image.width; ++x)
            if (IsDarkPixel(image, in, x)) row[static_cast<size_t>(x >> 3)] |= static_cast<uint8_t>(0x80u >> (x & 7));
        BlockWriteLong(f, row.data(), rowBytes, done);
    }
    // The raster always ends in one empty row.
    std::fill(row.begin(), row.end(), uint8_t{0});
    if (f.IsOpen()) BlockWriteLong(f, row.data(), rowBytes, done);
    if (f.IsOpen()) CloseFileChecked(f);
    return true;
}

// Choose is added in every case, so the list is never empty. A path without a matching file is
// cleared in the parameter section too, not just in this list.
std::vector<ScannerMenuItem> ScannerMenuItems() {
    std::string path = ScannerProgramPath();
    if (!path.empty() && !FileOrMatchExists(path)) {
        path.clear();
        SetScannerProgramPath(path);
    }
    std::vector<ScannerMenuItem> items;
    if (platform::HasClipboardImage()) items.push_back(ScannerMenuItem::Paste);
    if (!path.empty()) items.push_back(ScannerMenuItem::Scan);
    items.push_back(ScannerMenuItem::Choose);
    return items;
}

// True means that the program was started, not that it delivered a picture. False follows a
// warning shown to the user.
bool RunScannerProgram(const std::string& path) {
    if (!platform::IsExecutableFile(path)) {
        ShowScannerRefused();
        return false;
    }
    // Old results go first, so that a file found after the run was not left by an earlier one.
    for (const char* name : kScannerResultFiles)
        for (const std::string& stale : MatchingFiles(WorkFolder + name)) DeleteFileIfExists(WorkFolder + stale);
    ReleaseMouse();
    ChangeFolder(WorkFolder);
    // Has to be taken before the start, or a quick return to the window would go unnoticed.
    g_activationsAtStart = platform::MainWindowActivations();
    const platform::ProcessResult result =
        platform::RunProgramUntilReturn({path}, &PumpMessages, &ReturnedToWindow, 20);
    PumpMessages();
    ViewEvent = 0;
    // Set again after the run because FindScannerResultFile searches the current folder.
    ChangeFolder(WorkFolder);
    WaitMouseButtonsUp();
    ViewEvent = 0;
    CaptureMouse();
    // Tested only after the mouse is captured again, so a failed start leaves the mouse in the
    // same state as a finished run.
    if (result.state == platform::ProcessState::NotStarted) {
        ShowScannerRefused();
        return false;
    }
    // A picture in the clipboard wins; the result files are looked at only without one.
    if (PasteClipboardIntoScan()) {
        PutScanDescriptor();
        ZoomToScan();
        return true;
    }
    std::string name;
    if (FindScannerResultFile(name)) LoadPictureIntoScan(WorkFolder + name);
    return true;
}

// An empty name or a refused file leaves the stored path unchanged.
void SelectScannerProgram() {
    // Programs here mostly have no extension: every file is offered, an executable taken.
    const std::string name = SelectFile("", ".*", 10, 0);
    if (name.empty()) return;
    if (!platform::IsExecutableFile(name)) {
        ShowScannerRefused();
        return;
    }
    SetScannerProgramPath(name);
}

void RunScannerImport() {
    // Has to come before the path is read, as building the list may clear a path that has gone
    // stale.
    const std::vector<ScannerMenuItem> items = ScannerMenuItems();
    const std::string path = ScannerProgramPath();
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = CursorX;
    menu.Y = static_cast<int16_t>(CursorY - 32);
    menu.Title = "Scanner";
    // The menu holds only a pointer to these lines, so they have to live until RunChoiceMenu
    // returns.
    TChoiceMenuInfoLines info;
    info[0] = GetMessageText(kMsgScannerLine1, -39);
    info[1] = GetMessageText(kMsgScannerLine2, -39);
    menu.InfoLines = &info;
    SetChoiceMenuPicture("ScannerLogo", 50, 38, menu);
    // Menu rows follow the order of items, which lets the choice be turned back into an item
    // below. With neither a clipboard picture nor a path, row 1 is Choose.
    for (size_t i = 0; i < items.size(); ++i) {
        switch (items[i]) {
            case ScannerMenuItem::Paste:
                menu.Items[i] = GetMessageText(kMsgPasteItem, -39);
                menu.ItemPictures[i] = "ZwiEinfgueg";
                break;
            case ScannerMenuItem::Scan:
                // Shortened for display only; the program is started with the full path.
                menu.Items[i] = path.substr(0, 49);
                menu.ItemPictures[i] = "SCANNER";
                break;
            case ScannerMenuItem::Choose:
                menu.Items[i] = GetMessageText(kMsgChooseItem, -39);
                menu.ItemPictures[i] = "ProgWahl";
                break;
        }
    }
    RunChoiceMenu(menu);
    // Choices count from 1, hence the - 1 below. A value outside the list means that there is
    // nothing to do.
    if (menu.Choice < 1 || menu.Choice > static_cast<int16_t>(items.size())) return;
    switch (items[static_cast<size_t>(menu.Choice - 1)]) {
        case ScannerMenuItem::Paste:
            if (PasteClipboardIntoScan()) {
                PutScanDescriptor();
                ZoomToScan();
            }
            break;
        case ScannerMenuItem::Scan: RunScannerProgram(path); break;
        case ScannerMenuItem::Choose: SelectScannerProgram(); break;
    }
}

void ShowScanInfo() {
    TParameterSummary lines;
    // Only the value of the first line is set here, without a label.
    lines[0].second = IsScanPresent() ? std::to_string(ScanWidth) + "x" + std::to_string(ScanHeight)
                                      : GetMessageText(kMsgNoRaster, 5);
    lines[1] = {GetMessageText(kMsgResolutionLabel, -39), std::to_string(ScanDpi)};
    lines[2] = {GetMessageText(kMsgLayerLabel, -39), std::to_string(CurrentLayer)};
    ShowParameterSummary(lines);
}

namespace {

// The command table holds routines without arguments, so these wrappers supply the fixed ones.
void ImageSettingsMenu() { RunSettingsMenuHook(); }
void ZoomOutScanView() { ZoomScanView(false); }
void ZoomScanByRectangle() { ZoomScanView(true); }
void SelectScanLayer() {
    SelectActiveLayer(false);
    RedrawInRect(CurrentLayerFileName(), PlateRect, 1);
}
void TraceOutlinesDialog() { RunTraceDialog(kTraceModeOutlines); }
void TraceCentreLinesDialog() { RunTraceDialog(kTraceModeCentreLines); }
void SetScanRectangle() { FillScanRectangle(1); }
void ClearScanRectangle() { FillScanRectangle(2); }
// The polygon numbers differ from those of the rectangle: 0 clears, 1 sets and 2 inverts here,
// while 2 clears a rectangle.
void ClearScanPolygon() { EditScanPolygon(0); }
void SetScanPolygon() { EditScanPolygon(1); }
void InvertScanPolygon() { EditScanPolygon(2); }

// The image workspace's commands. One row a line: {code, last code, routine, "routine",
// flags} (tools/check_menu_codes.py reads the rows in this layout). A code in no row
// (8204, 8208, 8209 and 8216 among them) does nothing.
constexpr CommandRow kImageCommands[] = {
    {1092, 1092, ImageSettingsMenu, "ImageSettingsMenu", kRowPlain},
    {1105, 1105, ZoomToScan, "ZoomToScan", kRowPlain},
    {1106, 1106, ZoomOutScanView, "ZoomOutScanView", kRowPlain},
    {1107, 1107, ZoomScanByRectangle, "ZoomScanByRectangle", kRowPlain},
    {7926, 7926, SelectScanLayer, "SelectScanLayer", kRowPlain},
    {8002, 8002, TraceOutlinesDialog, "TraceOutlinesDialog", kRowPlain},
    {8003, 8003, TraceCentreLinesDialog, "TraceCentreLinesDialog", kRowPlain},
    {8201, 8201, ImportScanPicture, "ImportScanPicture", kRowPlain},
    {8202, 8202, RunScannerImport, "RunScannerImport", kRowPlain},
    {8203, 8203, ExportScanPicture, "ExportScanPicture", kRowPlain},
    {8205, 8205, RunShrinkScanInk, "RunShrinkScanInk", kRowPlain},
    {8206, 8206, ThinScanRaster, "ThinScanRaster", kRowPlain},
    {8207, 8207, RunScanInkOutline, "RunScanInkOutline", kRowPlain},
    {8210, 8210, PaintScanPixels, "PaintScanPixels", kRowPlain},
    {8211, 8211, SetScanRectangle, "SetScanRectangle", kRowPlain},
    {8212, 8212, ClearScanRectangle, "ClearScanRectangle", kRowPlain},
    {8213, 8213, CropScanToRectangle, "CropScanToRectangle", kRowPlain},
    {8214, 8214, InvertScan, "InvertScan", kRowPlain},
    {8215, 8215, RunGrowScanInk, "RunGrowScanInk", kRowPlain},
    {8217, 8217, RunScanSmoothMenu, "RunScanSmoothMenu", kRowPlain},
    {8218, 8218, ClearScanPolygon, "ClearScanPolygon", kRowPlain},
    {8219, 8219, SetScanPolygon, "SetScanPolygon", kRowPlain},
    {8220, 8220, InvertScanPolygon, "InvertScanPolygon", kRowPlain},
    {8221, 8221, ThinScanRepeated, "ThinScanRepeated", kRowPlain},
};

}  // namespace

void RunImageWorkspaceCommand(uint16_t code) {
    RunTracedCommand(kImageCommands, TCommandLoop::Image, code);
}

std::span<const CommandRow> ImageCommandTable() { return kImageCommands; }

// The codes a click into the picture may take up again: zoom, and the tools that paint
// pixels or take a rectangle or polygon in the view.
constexpr uint16_t kImageViewCodes[] = {1105, 1106, 1107, 8210, 8211, 8212, 8218, 8219, 8220};

// The hooks for the menu block and for waiting have to be registered before this is called. It
// returns once an ending code is left in CommandCode, which the caller can still read.
void RunImageWorkspace(int16_t block) {
    WorkspaceMode = kWorkspaceImage;
    ClearHeader();
    SelectMenuBlockHook(block);
    LoadScanDescriptor();
    ZoomToScan();
    ShowScanInfo();
    // Stays set until the first command arrives, so a repaint during that first wait draws the
    // panel again.
    g_infoShown = true;
    // Lives until the function returns, so it covers the whole loop.
    const TWorkspaceRepaint repaint{RepaintScanView};
    do {
        HideSoftwareCursor();
        CursorShape = kWorkspaceCursor;
        WaitForCommandHook();
        g_infoShown = false;
        ClearHeader();
        RunImageWorkspaceCommand(CommandCode);
        // The loop condition tests what this call returns, so an ending code has to come out of it
        // still at 9998 or above.
        CommandCode = KeptAfterCommand(CommandCode, kImageViewCodes);
        // Reported before it is reset, so that each command's error is shown once and does not
        // carry over to the next command.
        ReportCalcError();
        CalcErrorCode = 0;
        WaitMouseButtonsUp();
        ViewEvent = 0;
    } while (CommandCode < kEndWorkspace);
    WorkspaceMode = 0;
}

}  // namespace zevo
