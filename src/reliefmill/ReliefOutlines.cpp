#include "reliefmill/ReliefOutlines.h"

#include <cmath>
#include <numbers>

#include "core/Colours.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NamedBitmaps.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenPixels.h"
#include "core/WorkFiles.h"
#include "drawing/VectorFileFilters.h"
#include "platform/Files.h"
#include "relief/ReliefCommands.h"
#include "relief/ReliefPicking.h"
#include "relief/ReliefRowRewrite.h"
#include "relief/ReliefSlicing.h"
#include "relief/ReliefView.h"
#include "toolpath/ArcFitting.h"
#include "toolpath/PathChecks.h"
#include "toolpath/VectorOptimisation.h"
#include "ui/BitmapButtons.h"
#include "ui/ChoiceMenus.h"
#include "ui/CursorTracking.h"
#include "ui/HeightLevels.h"
#include "ui/Palettes.h"
#include "ui/PanelFaces.h"
#include "ui/Panels.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

inline constexpr int16_t kMsgOutlineTitle = 1471;
inline constexpr int16_t kMsgOutlineAtHeight = 336;
inline constexpr int16_t kMsgOutlineSteep = 337;
inline constexpr int16_t kMsgLevelCaption = 1736;
inline constexpr int16_t kMsgOutlineLevelCaption = 851;
inline constexpr int16_t kMsgWidthCaption = 1735;
inline constexpr const char* kSlopeParkFile = "RELAR2.TMR";

inline constexpr int16_t kPanelWidth = 176;
inline constexpr int16_t kPanelTop = 80;
inline constexpr int16_t kPanelBottom = 255;
inline constexpr int16_t kPanelRows = 11;
inline constexpr int16_t kBoxWidth = 168;
inline constexpr int16_t kLevelBoxTop = kPanelTop + 136;
inline constexpr int16_t kWidthBoxTop = kLevelBoxTop - 48;

void EmptyFile(const std::string& name) {
    platform::FileHandle h = platform::kNoHandle;
    if (platform::CreateFile(name, platform::Access::ReadWrite, h) == 0) platform::CloseFile(h);
}

// The travel order of a traced file with the merge tolerance t.
void OptimiseTraced(const std::string& name, float t) {
    OptimiseTravelOrder(name, 4, true, 256, t, t, 2 * t * t, 0.001f, 0.001f);
}

int16_t TextColumnOfPixel(int x) { return static_cast<int16_t>(x / 8 + 1 + (x % 8 > 0 ? 1 : 0)); }

bool Hit(const TScreenRect& r) {
    return r.Visible != 0 && CursorX >= r.X1 && CursorX <= r.X2 && CursorY >= r.Y1 && CursorY <= r.Y2;
}

// The preview of a level: the relief in two colours split at it.
void DrawLevelPreview(float level) { DrawReliefLevelMask(level); }

// The level dialogs: the level box always, the width box when width is given.
void RunLevelPanel(int16_t caption, float& level, float* width, const TReliefHeader& header, float maximum,
                   float minimum, uint8_t& exitCode) {
    HideSoftwareCursor();
    TPopupPanel panel;
    panel.X1 = static_cast<int16_t>(ScreenWidth - kPanelWidth);
    panel.X2 = ScreenWidth;
    panel.Y1 = kPanelTop;
    panel.Y2 = kPanelBottom;
    panel.Rows = kPanelRows;
    OpenPanel(panel);
    DrawPanelBox(panel.X1, panel.Y1, panel.X2, panel.Y2, GetMessageText(caption, -20));
    TScreenRect cancel{1, static_cast<int16_t>(panel.X2 - 25), static_cast<int16_t>(panel.Y1 + 4),
                       static_cast<int16_t>(panel.X2 - 3), static_cast<int16_t>(panel.Y1 + 26)};
    TScreenRect ok{1, static_cast<int16_t>(panel.X2 - 47), static_cast<int16_t>(panel.Y1 + 4),
                   static_cast<int16_t>(panel.X2 - 25), static_cast<int16_t>(panel.Y1 + 26)};
    for (auto [button, bitmap] : {std::pair{&cancel, "Abbruch"}, std::pair{&ok, "OK"}}) {
        DrawButton("", *button, kColourFace, kColourBlack, false);
        DrawBitmapResource(button->X1 + 3, button->Y1 + 3, 16, 16, bitmap, platform::SRCCOPY);
    }
    const int16_t column = TextColumnOfPixel(panel.X1);
    const auto colourOf = [&header](int16_t raw) {
        return static_cast<uint16_t>(raw >= header.MaxRaw ? HeightColourBase
                                                          : (NumPaletteColours > 32 ? NumPaletteColours - 32
                                                                                    : NumPaletteColours) +
                                                                HeightColourBase);
    };
    WriteTextAt(column, 7, "Max=" + FormatNumber(8, 3, maximum), colourOf(header.MaxRaw), kColourBlack, false);
    WriteTextAt(column, 8, "Min=" + FormatNumber(8, 3, minimum), colourOf(header.MinRaw), kColourBlack, false);

    const auto x = static_cast<int16_t>(panel.X1 + 4);
    TLevelControl levelBox, widthBox;
    TScreenRect levelOuter, widthOuter;
    DrawLevelPanel(levelBox, levelOuter, x, kLevelBoxTop, kBoxWidth, GetMessageText(kMsgLevelCaption, -20), level,
                   std::fabs(maximum - minimum) / 50.0f, maximum, minimum, true);
    if (width != nullptr)
        DrawLevelPanel(widthBox, widthOuter, x, kWidthBoxTop, kBoxWidth, GetMessageText(kMsgWidthCaption, -20),
                       *width, header.CellSizeX, 10.0f * header.CellSizeX, 0.0f, true);
    DrawLevelPreview(levelBox.Value);
    CursorShape = 4;
    WaitMouseButtonsUp();
    exitCode = kLevelDialogCancel;
    for (;;) {
        TrackCursorWithReadoutOrWait();
        const uint8_t buttons = GetMouseButtons();
        if (buttons == kMouseRight) break;
        if (buttons != kMouseLeft) continue;
        if (Hit(cancel)) break;
        if (Hit(ok)) {
            exitCode = kLevelDialogOk;
            break;
        }
        if (Hit(levelOuter)) {
            const float before = levelBox.Value;
            ClickLevelControl(levelBox);
            if (levelBox.Value != before) DrawLevelPreview(levelBox.Value);
        } else if (width != nullptr && Hit(widthOuter)) {
            ClickLevelControl(widthBox);
        }
        WaitMouseButtonsUp();
    }
    WaitMouseButtonsUp();
    if (exitCode == kLevelDialogOk) {
        level = levelBox.Value;
        if (width != nullptr) *width = widthBox.Value;
    }
    ClosePanel(panel);
}

// Slices the working relief at the absolute level, grows the ink by the width and traces
// it into the clipboard file.
void TraceOutlineAtLevel(const TReliefHeader& header, float absoluteLevel, float width) {
    LoadScanSettingsHook(2, 2);
    if (SliceReliefToScan(ReliefFileName, WorkFilePath(kScanFile), true, -absoluteLevel) > 0) {
        const auto grow = static_cast<int32_t>(std::nearbyint(width / header.CellSizeX));
        for (int32_t i = 0; i < grow; ++i) GrowScanInkHook();
        TraceSlicedRelief(header, 0, WorkFilePath(kParkingFile), header.OriginX - header.CellSizeX,
                          header.OriginY - 2 * header.CellSizeY);
        EmptyFile(WorkFilePath(kActiveObjectsFile));
    }
    EmptyFile(WorkFilePath(kScanFile));
}

void OutlineAtPickedHeight() {
    const bool absolute = ReliefZAbsolute != 0;
    int16_t raw = 0;
    int32_t pickLevel = 0;
    if (!PickReliefPoint(raw, pickLevel, absolute) || (GetMouseButtons() & kMouseRight) != 0) return;
    TReliefHeader h{};
    ReadCurrentReliefHeader(h);
    const float offset = absolute ? h.OriginZ : 0.0f;
    float level = static_cast<float>(raw + 1) * h.ZStep + offset;
    float width = 0.0f;
    TExtentsPair box{};
    GetReliefExtents(h, box, absolute);
    uint8_t exitCode = 0;
    RunReliefOutlineLevelDialog(level, width, h, box.Max.Z, box.Min.Z, exitCode);
    if (exitCode == kLevelDialogOk) TraceOutlineAtLevel(h, absolute ? level : level + h.OriginZ, width);
    RedrawView("", kReliefRedrawMode);
    ClearStatusLine();
}

void OutlineOfSteepAreas() {
    const uint8_t absoluteBefore = ReliefZAbsolute;
    ReliefZAbsolute = 1;
    if (platform::MoveFile(ReliefFileName, kSlopeParkFile, true) == 0) {
        BuildSlopeRelief(kSlopeParkFile, ReliefFileName, 2);
        RedrawView("", kReliefRedrawMode);
        int16_t raw = 0;
        int32_t pickLevel = 0;
        if (PickReliefPoint(raw, pickLevel, true) && (GetMouseButtons() & kMouseRight) == 0) {
            TReliefHeader h{};
            ReadCurrentReliefHeader(h);
            float level = static_cast<float>(raw + 1) * h.ZStep + h.OriginZ;
            float width = h.CellSizeX;
            TExtentsPair box{};
            GetReliefExtents(h, box, true);
            uint8_t exitCode = 0;
            RunReliefOutlineLevelDialog(level, width, h, box.Max.Z, box.Min.Z, exitCode);
            if (exitCode == kLevelDialogOk) TraceOutlineAtLevel(h, level, width);
        }
        platform::MoveFile(kSlopeParkFile, ReliefFileName, true);
    }
    ReliefZAbsolute = absoluteBefore;
    RedrawView("", kReliefRedrawMode);
    ClearStatusLine();
}

}  // namespace

void SliceReliefToContours(const std::string& reliefFile, const std::string& vectorFile, const TReliefHeader& header,
                           float z) {
    LoadScanSettingsHook(2, 2);
    if (SliceReliefToScan(reliefFile, WorkFilePath(kScanFile), true, -z) > 0) {
        TraceScanRasterHook(kTraceOutlines, header.CellSizeX, header.CellSizeY, header.OriginX - header.CellSizeX,
                            header.OriginY - 2 * header.CellSizeY, vectorFile);
    } else {
        EmptyFile(vectorFile);
    }
    EmptyFile(WorkFilePath(kScanFile));
}

void TraceSlicedRelief(const TReliefHeader& header, int32_t mode, const std::string& vectorFile, float originX,
                       float originY) {
    const float cx = header.CellSizeX, cy = header.CellSizeY;
    const std::string traced = WorkFilePath(kScratchFile);
    const std::string rounded = WorkFilePath(kActiveObjectsFile);
    const float fullTurn = 2.0f * std::numbers::pi_v<float>;
    if (mode == kTraceOutlines) {
        TraceScanRasterHook(kTraceOutlines, cx, cy, originX, originY, traced);
        SmoothVectorFileCorners(traced, rounded, -1, cx + cy);
        FitArcsToPolylines(rounded, vectorFile, 71, 10000.0f, (cx + cy) / 8.0f, fullTurn);
        OptimiseTraced(vectorFile, cx / 8.0f);
    } else if (mode == kTraceWidthOutlines) {
        TraceScanRasterHook(kTraceWidthOutlines, cx, cy, originX, originY, traced);
        SmoothVectorFileCorners(traced, rounded, -1, (cx + cy) / 2.0f);
        FitArcsToPolylines(rounded, vectorFile, 71, 10000.0f, (cx + cy) / 2.0f, fullTurn);
        OptimiseTraced(vectorFile, cx / 4.0f);
        RemoveSmallLoops(vectorFile);
    } else {
        TraceScanRasterHook(kTraceSmoothOutlines, cx, cy, originX, originY, vectorFile);
        OptimiseTraced(vectorFile, cx / 8.0f);
    }
}

void RunReliefLevelDialog(float& level, int32_t previewMode, const TReliefHeader& header, float maximum,
                          float minimum, uint8_t& exitCode) {
    (void)previewMode;
    RunLevelPanel(kMsgLevelCaption, level, nullptr, header, maximum, minimum, exitCode);
}

void RunReliefOutlineLevelDialog(float& level, float& width, const TReliefHeader& header, float maximum,
                                 float minimum, uint8_t& exitCode) {
    RunLevelPanel(kMsgOutlineLevelCaption, level, &width, header, maximum, minimum, exitCode);
}

void RunReliefOutlineMenu() {
    if (!CurrentReliefPresent()) {
        ShowErrorMessage(kMsgNoReliefFile);
        return;
    }
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = CursorX;
    menu.Y = static_cast<int16_t>(CursorY - 32);
    menu.Title = GetMessageText(kMsgOutlineTitle, -30);
    menu.Items[0] = GetMessageText(kMsgOutlineAtHeight, -30);
    menu.Items[1] = GetMessageText(kMsgOutlineSteep, -30);
    WaitMouseButtonsUp();
    RunChoiceMenu(menu);
    if (menu.Choice == 1)
        OutlineAtPickedHeight();
    else if (menu.Choice == 2)
        OutlineOfSteepAreas();
}

}  // namespace zevo
