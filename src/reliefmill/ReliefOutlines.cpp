/*
 * Turns a relief into contour lines by cutting it at a level into the scan raster and tracing that
 * raster into a vector file. The menu command takes the level from a picked point, on the relief
 * itself or on a slope relief put in its place, and lets a dialog adjust it before tracing.
 * SliceReliefToContours does the same without dialog or clean-up. They share the scan file, so a
 * slice must be traced before the next one is made.
 */
#include "reliefmill/ReliefOutlines.h"

#include <cmath>
#include <numbers>

#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenPixels.h"
#include "core/WorkFiles.h"
#include "drawing/VectorFileFilters.h"
#include "platform/Files.h"
#include "relief/ReliefCommands.h"
#include "relief/ReliefLevelDialogs.h"
#include "relief/ReliefPicking.h"
#include "relief/ReliefRowRewrite.h"
#include "relief/ReliefSlicing.h"
#include "toolpath/ArcFitting.h"
#include "toolpath/PathChecks.h"
#include "toolpath/VectorOptimisation.h"
#include "ui/ChoiceMenus.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"

namespace zevo {

namespace {

inline constexpr int16_t kMsgOutlineTitle = 1471;
inline constexpr int16_t kMsgOutlineAtHeight = 336;
inline constexpr int16_t kMsgOutlineSteep = 337;
inline constexpr const char* kSlopeParkFile = "RELAR2.TMR";


void EmptyFile(const std::string& name) {
    platform::FileHandle h = platform::kNoHandle;
    if (platform::CreateFile(name, platform::Access::ReadWrite, h) == 0) platform::CloseFile(h);
}

// The travel order of a traced file with the merge tolerance t.
void OptimiseTraced(const std::string& name, float t) {
    OptimiseTravelOrder(name, 4, true, 256, t, t, 2 * t * t, 0.001f, 0.001f);
}

// Slices the working relief at the absolute level, grows the ink by the width and traces
// it into the clipboard file.
void TraceOutlineAtLevel(const TReliefHeader& header, float absoluteLevel, float width) {
    LoadScanSettingsHook(2, 2);
    if (SliceReliefToScan(ReliefFileName, WorkFilePath(kScanFile), true, -absoluteLevel) > 0) {
        // The width becomes whole cells, halves going to the even number by default: width 0.625
        // with cells of 0.25 is 2.5 and grows the ink twice. A width below half a cell does not
        // grow it.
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
    // The level lies one step above the picked raw value. Raw 99 with step 0.01 and OriginZ -5
    // gives -4 in absolute mode and 1 otherwise; the trace call below adds OriginZ to the latter,
    // so both cut at -4.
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

// Picking and slicing work on the current relief file, so the real relief is parked and the slope
// relief takes its name until the trace is done. If parking fails, nothing is traced and only
// mode, view and status line are reset.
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
            // Offers one cell as the width, which grows the ink once if it is confirmed unchanged.
            float width = h.CellSizeX;
            TExtentsPair box{};
            GetReliefExtents(h, box, true);
            uint8_t exitCode = 0;
            RunReliefOutlineLevelDialog(level, width, h, box.Max.Z, box.Min.Z, exitCode);
            if (exitCode == kLevelDialogOk) TraceOutlineAtLevel(h, level, width);
        }
        // Runs after a cancelled pick or dialog too, and before the redraw, which then shows the
        // real relief again.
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

// For outlines and width outlines the contours pass through the scratch file and then the
// active-objects file, so vectorFile must be neither of them. Any other mode value takes the last
// branch, which traces straight into vectorFile.
void TraceSlicedRelief(const TReliefHeader& header, int32_t mode, const std::string& vectorFile, float originX,
                       float originY) {
    const float cx = header.CellSizeX, cy = header.CellSizeY;
    const std::string traced = WorkFilePath(kScratchFile);
    const std::string rounded = WorkFilePath(kActiveObjectsFile);
    const float fullTurn = 2.0f * std::numbers::pi_v<float>;
    if (mode == kTraceOutlines) {
        TraceScanRasterHook(kTraceOutlines, cx, cy, originX, originY, traced);
        // With cells of 0.2 the corner rounding is 0.4, the arc fit 0.05 and the merge tolerance
        // 0.025; width outlines use 0.2, 0.2 and 0.05.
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
    // A button still held from starting the command must be released first, or the menu could take
    // it as a choice.
    WaitMouseButtonsUp();
    RunChoiceMenu(menu);
    if (menu.Choice == 1)
        OutlineAtPickedHeight();
    else if (menu.Choice == 2)
        OutlineOfSteepAreas();
}

}  // namespace zevo
