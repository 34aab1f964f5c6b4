/*
 * Turns the user's picture choices into work on the working relief and the screen. The import and
 * export commands first ask for a file name, and an empty name ends them there. A picture that is
 * taken becomes the working relief; then the tool snapshots go, the scale dialog runs and the view
 * is fitted. Saving a screen area goes the other way: the area is cut from a screen capture as
 * 0x00RRGGBB pixels, matched to the entries of LogPalette and written as an 8-bit BMP. The exports
 * are reached through hooks that RegisterPictureCommands sets.
 */
#include "reliefformats/PictureCommands.h"

#include <algorithm>
#include <utility>

#include "core/CheckedFiles.h"
#include "core/FolderSections.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/SaveErrors.h"
#include "core/ScreenLayout.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/Images.h"
#include "core/ScreenPixels.h"
#include "relief/NewRelief.h"
#include "relief/ReliefScaling.h"
#include "reliefformats/ReliefSizePanel.h"
#include "relief/ReliefCommandEntry.h"
#include "reliefformats/PictureReliefs.h"
#include "ui/ChoiceMenus.h"
#include "ui/FileDlg.h"
#include "ui/ProgressBar.h"
#include "ui/Questions.h"
#include "ui/ViewTransform.h"
#include "ui/ZoomCommands.h"

namespace zevo {

namespace {

constexpr uint8_t kZoomKindRelief = 7;
constexpr int kPictureSelectionKind = 15;
constexpr int kPcxSelectionKind = 7;

bool Choose(const std::string& extension, int kind, int mode, std::string& name) {
    name = SelectFileInStoredFolder(kReliefFolderSection, extension, kind, mode);
    return !name.empty();
}

// Stores the low bytes of v from offset at on, lowest first: 1078 (0x436) in 4 bytes becomes 36 04
// 00 00. The buffer is not grown, so it must already reach past the last byte.
void PutLe(std::vector<uint8_t>& b, size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

uint8_t NearestPaletteIndex(uint32_t rgb, int count) {
    const int r = static_cast<int>((rgb >> 16) & 255), g = static_cast<int>((rgb >> 8) & 255),
              b = static_cast<int>(rgb & 255);
    int best = 0;
    // -1 marks that no entry has been measured yet, so entry 0 is taken whatever its distance. The
    // strict comparison below keeps the lower index when two entries are equally near.
    int64_t bestDistance = -1;
    for (int i = 0; i < count; ++i) {
        const TPaletteEntry& e = LogPalette->entries[i];
        const int64_t d = (e.red - r) * (e.red - r) + (e.green - g) * (e.green - g) + (e.blue - b) * (e.blue - b);
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return static_cast<uint8_t>(best);
}

}  // namespace

bool ChoosePictureFile(std::string& name, size_t maximumLength) {
    Choose("", kPictureSelectionKind, 0, name);
    ViewEvent = 0;
    if (name.size() > maximumLength) name.clear();
    return !name.empty();
}

void ChooseAndImportPicture(bool panelShown) {
    std::string name;
    if (ChoosePictureFile(name, 255)) LoadPictureAsRelief(name, panelShown);
}

bool ChooseBmpFile(std::string& name, int mode) { return Choose(".BMP", 0, mode, name); }

bool ChoosePcxFile(std::string& name, int mode) { return Choose(".PCX", kPcxSelectionKind, mode, name); }

void ChooseAndExportPicture() {
    std::string name;
    if (ChooseBmpFile(name, 1)) ExportReliefPicture(ReliefFileName, name);
}

void ExportReliefPixelPicture() {
    std::string name;
    if (ChoosePcxFile(name, 1)) ExportReliefPcx(ReliefFileName, name);
}

bool LoadPictureAsRelief(const std::string& pictureFile, bool panelShown) {
    if (pictureFile.empty()) return false;
    // Has to be asked before the import: afterwards the answer could be about the relief made from
    // the picture, and the notice at the end would be wrong.
    const bool hadRelief = ReliefFilePresent(ReliefFileName);
    const bool taken = ImportPictureAsRelief(pictureFile);
    ZoomToExtents(ReliefFileName, kZoomKindRelief);
    if (!taken) return false;
    // The snapshots of the relief tools belong to the relief the picture replaced.
    DeleteRoTmrFiles();
    RunReliefScaleDialog('M', panelShown);
    ZoomToRelief();
    // The relief the picture replaced is the undo copy now: the user learns where it went.
    if (hadRelief && ReliefFilePresent(kReliefWorkBackupFile)) ShowReliefPutAside();
    return true;
}

bool WriteViewPicture(const std::string& name, const std::vector<uint32_t>& pixels, int32_t width, int32_t height,
                      bool* stopped) {
    if (width < 1 || height < 1 || pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height))
        return false;
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 gives 8. The loop below fills
    // only the first width bytes of a row, so the padding stays 0.
    const uint32_t rowLength = (static_cast<uint32_t>(width) + 3u) / 4u * 4u;
    // 1078 bytes are the 14-byte file header, the 40-byte info header and 256 palette entries of 4
    // bytes. The pixels start right behind them, at the offset stored at byte 10.
    std::vector<uint8_t> head(1078, 0);
    head[0] = 'B';
    head[1] = 'M';
    PutLe(head, 2, rowLength * static_cast<uint32_t>(height) + 1078u, 4);
    PutLe(head, 10, 1078, 4);
    PutLe(head, 14, 40, 4);
    PutLe(head, 18, static_cast<uint32_t>(width), 4);
    PutLe(head, 22, static_cast<uint32_t>(height), 4);
    PutLe(head, 26, 1, 2);
    PutLe(head, 28, 8, 2);
    PutLe(head, 34, rowLength * static_cast<uint32_t>(height), 4);
    // Pixels per metre from a cell size in millimetres: 1000 / 0.08466667 gives about 11811.
    const auto perMetre = static_cast<uint32_t>(1000.0f / kViewPictureCell + 0.5f);
    PutLe(head, 38, perMetre, 4);
    PutLe(head, 42, perMetre, 4);
    PutLe(head, 46, 256, 4);
    // Without a palette the count is 0: the colour table stays zero and each pixel gets index 0.
    const int count = LogPalette ? std::clamp<int>(LogPalette->count, 1, 256) : 0;
    for (int i = 0; i < count; ++i) {
        const TPaletteEntry& e = LogPalette->entries[i];
        head[54 + 4 * i] = e.blue;
        head[55 + 4 * i] = e.green;
        head[56 + 4 * i] = e.red;
    }
    // The picture is made whole in memory and goes through the save temporary beside the
    // file: a save that fails or is stopped with Escape leaves a picture of that name as it was.
    std::vector<uint8_t> picture = std::move(head);
    picture.reserve(picture.size() + static_cast<size_t>(rowLength) * static_cast<size_t>(height));
    std::vector<uint8_t> row(rowLength, 0);
    StartProgress(height);
    // The positive height in the header means bottom row first, so the top-first pixels are walked
    // from the last row up.
    for (int32_t y = height - 1; y >= 0; --y) {
        const uint32_t* src = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int32_t x = 0; x < width; ++x) row[static_cast<size_t>(x)] = count ? NearestPaletteIndex(src[x], count) : 0;
        picture.insert(picture.end(), row.begin(), row.end());
        StepProgressBar(height - y);
        if (EscapePressed()) {
            if (stopped != nullptr) *stopped = true;
            return false;
        }
    }
    return WriteFileThroughTemporary(name, picture, true);
}

void SaveViewPicture(int mode) {
    std::string name;
    if (!ChooseBmpFile(name, 1)) return;
    int32_t x1 = GraphicArea.X1, y1 = GraphicArea.Y1, x2 = GraphicArea.X2, y2 = GraphicArea.Y2;
    if (mode == 1) {
        int32_t ax, ay, bx, by;
        // Screen y runs downwards, so the plate's X1/Y2 corner gives the top left and X2/Y1 the
        // bottom right. The clamping below keeps a plate that reaches out of the view within the
        // graphic area.
        WorldToScreenLong(PlateRect.X1, PlateRect.Y2, ax, ay);
        WorldToScreenLong(PlateRect.X2, PlateRect.Y1, bx, by);
        x1 = std::clamp<int32_t>(ax, GraphicArea.X1, GraphicArea.X2);
        y1 = std::clamp<int32_t>(ay, GraphicArea.Y1, GraphicArea.Y2);
        x2 = std::clamp<int32_t>(bx, GraphicArea.X1, GraphicArea.X2);
        y2 = std::clamp<int32_t>(by, GraphicArea.Y1, GraphicArea.Y2);
        // Both corners belong to the area, so a difference of 2 means 3 pixels, the least that is
        // saved. A plate outside the view is clamped onto one edge and ends here without a
        // message.
        if (x2 - x1 < 2 || y2 - y1 < 2) return;
    }
    platform::DecodedBitmap screen;
    if (!DrawDC || !platform::CaptureDc(DrawDC, screen) || screen.format != platform::PixelFormat::Bits24) {
        ShowErrorMessage(kMsgWriteError);
        return;
    }
    const int32_t width = x2 - x1 + 1, height = y2 - y1 + 1;
    // Starts as 0 (black), which remains wherever the area lies outside the captured bitmap.
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    for (int32_t y = 0; y < height; ++y) {
        const int32_t sy = y1 + y;
        if (sy < 0 || sy >= screen.height) continue;
        const uint8_t* line = screen.ScanLine(sy);
        for (int32_t x = 0; x < width; ++x) {
            const int32_t sx = x1 + x;
            if (sx < 0 || sx >= screen.width) continue;
            const uint8_t* p = line + 3 * static_cast<size_t>(sx);
            // The captured pixel holds blue, green, red in that order, while WriteViewPicture
            // expects red in bits 16 to 23.
            pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
        }
    }
    bool stopped = false;
    if (!WriteViewPicture(name, pixels, width, height, &stopped) && !stopped) ShowWriteErrorOf(name);
}

void RunWorkFrameMenu() {
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = CursorX;
    menu.Y = static_cast<int16_t>(CursorY - 32);
    menu.Title = GetMessageText(kMsgWorkFrameTitle, -39);
    menu.Items[0] = GetMessageText(kMsgWorkFrameArea, -39);
    menu.ItemPictures[0] = "_ARBEITSRAHMEN";
    menu.Items[1] = GetMessageText(kMsgWholeGraphicArea, -39);
    menu.ItemPictures[1] = "GRENZEN";
    RunChoiceMenu(menu);
    if (menu.Choice == 1) SaveViewPicture(1);
    if (menu.Choice == 2) SaveViewPicture(2);
}

void RegisterPictureCommands() {
    ChooseAndExportPictureHook = &ChooseAndExportPicture;
    ExportReliefPixelPictureHook = &ExportReliefPixelPicture;
}

}  // namespace zevo
