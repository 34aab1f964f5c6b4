/*
 * Mills a relief in horizontal slabs by putting one slab after another into the working relief
 * file and starting the ordinary milling run on it. RunReliefLayerMilling keeps a settings menu
 * open until the user starts or leaves, then hands extents, margin and layer depth to
 * MillReliefLayers. That parks the full relief under kMilledReliefFile, derives each slab from it
 * and moves it back at the end. CalcErrorCode carries the outcome between the steps: it is cleared
 * before a run and read after it, a stop in the result menu is turned into 1, and a value still
 * set after a layer ends the loop.
 */
#include "reliefmill/ReliefLayerMilling.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenLayout.h"
#include "platform/Files.h"
#include "projection/LayerView3D.h"
#include "relief/ReliefCrop.h"
#include "relief/ReliefMargins.h"
#include "relief/ReliefRowRewrite.h"
#include "reliefmill/ReliefMilling.h"
#include "reliefmill/ReliefPathOutput.h"
#include "toolpath/LayerWorkFiles.h"
#include "ui/CurrentLayer.h"
#include "ui/ProgressBar.h"
#include "ui/Questions.h"
#include "ui/RedrawModes.h"
#include "ui/StepValues.h"

namespace zevo {

// Each seam starts out as the real function. The code below calls through the seam, because a
// direct call would bypass the answers of a test.
TestSeam<void(TChoiceMenu& menu)> ReliefLayerMenuTestSeam{RunChoiceMenu};
TestSeam<void(TChoiceMenu& menu)> ReliefLayerResultMenuTestSeam{RunChoiceMenu};
TestSeam<void()> ReliefLayerMillingRunTestSeam{RunReliefMilling};
TestSeam<bool(uint8_t flags)> ReliefLayerView3DTestSeam{Show3DLayerView};

namespace {

constexpr int16_t kItemLength = 39;
constexpr uint8_t kCancelled = 3;
constexpr uint8_t kReliefView = 7;
constexpr int16_t kMenuBelowTop = 32;
constexpr int16_t kMsgCutOutNo = 101;
constexpr int16_t kMsgCutOutYes = 100;
constexpr int16_t kMsgView3D = 1671;
constexpr int16_t kMsgView3DZoom = 1672;
constexpr uint8_t kPathLayerKind = 2;
constexpr uint8_t kViewAfterReliefRun = 130;
// A rest thinner than this (mm) gets no layer of its own. It also absorbs the rounding error left
// by subtracting the depth again and again: 10 mm in three layers of 3.333333 leaves about
// 0.000001, which must not start a fourth.
constexpr float kLastLayerGap = 0.02f;
constexpr uint16_t kMsgLayerPathsNotRelief = 1254;

// The menus sit at the right edge below the toolbar.
void PlaceAtRight(TChoiceMenu& menu) {
    menu.X = ScreenWidth;
    menu.Y = static_cast<int16_t>(GraphicArea.Y1 + kMenuBelowTop);
}

std::string UpTo3Decimals(float value) { return FormatNumber(0, 3, value); }

void MoveFile(const std::string& from, const std::string& to) {
    // The target is deleted before the move is tried, so it must hold nothing that is still
    // needed, such as a slab already milled.
    platform::DeleteFile(to);
    platform::MoveFile(from, to, true);
}

}  // namespace

void LayerRawRange(float bottom, float top, float originZ, float zStep, int16_t minRaw, int16_t maxRaw, int32_t& low,
                   int32_t& high) {
    // Each bound is clamped on one side only, low against minRaw and high against maxRaw. With
    // originZ -1 and zStep 0.01 the slab 2 to 3 mm becomes raw 300 to 400. The next slab down, 1
    // to 2 mm, ends at 300, so neighbouring slabs share their boundary level and leave no gap.
    low = std::max(static_cast<int32_t>(std::nearbyint((bottom - originZ) / zStep)), static_cast<int32_t>(minRaw));
    high = std::min(static_cast<int32_t>(std::nearbyint((top - originZ) / zStep)), static_cast<int32_t>(maxRaw));
}

void FindReliefMaterialWindow(const std::string& file, TMaterialWindow& window) {
    TReliefHeader header{};
    window = TMaterialWindow{};
    if (!ReadReliefFileHeader(file, header)) return;
    // The window starts inside out, so that the first cell found sets all four bounds through min
    // and max. Without such a cell it stays that way, and first greater than last tells the caller
    // that nothing was found. An unreadable header leaves all zeros instead.
    window.firstColumn = header.Columns;
    window.lastColumn = 0;
    window.firstRow = header.Rows;
    window.lastRow = 0;
    platform::FileHandle f = platform::kNoHandle;
    if (platform::OpenFile(file, platform::Access::ReadOnly, f) != 0) return;
    platform::SeekFile(f, kReliefHeaderSize);
    // At least one element, so that a header with no columns still gives a buffer to read into.
    std::vector<int16_t> row(static_cast<size_t>(std::max<int32_t>(header.Columns, 1)));
    InitProgressBar(header.Rows);
    for (int32_t r = 0; r < header.Rows; ++r) {
        size_t done = 0;
        platform::ReadFile(f, row.data(), row.size() * 2, done);
        // A file shorter than its header promises ends the scan here. The incomplete row is not
        // evaluated, and the window of the rows before it stands.
        if (done < row.size() * 2) break;
        bool any = false;
        for (int32_t c = 0; c < header.Columns; ++c) {
            // Cells at MinRaw count as floor. With MinRaw 0 a row 0 0 5 7 0 gives columns 2 to 3.
            if (row[static_cast<size_t>(c)] <= header.MinRaw) continue;
            any = true;
            window.firstColumn = std::min(window.firstColumn, c);
            window.lastColumn = std::max(window.lastColumn, c);
        }
        if (any) {
            window.firstRow = std::min(window.firstRow, r);
            window.lastRow = std::max(window.lastRow, r);
        }
        StepProgressBar(r);
        // The test comes after the row has been entered in the window, so the break still passes
        // the closing of the file and the progress bar.
        if (EscapePressed()) break;
    }
    platform::CloseFile(f);
    ClearProgressBar();
}

void ExportReliefLayerPaths() {
    // Two different refusals: no path layers at all, or path layers that another kind of machining
    // made. Only layers from relief machining reach the output.
    if (!AnyLayerHasData(kPathLayerKind)) {
        ShowErrorMessage(kMsgNoReliefFile);
        return;
    }
    if (!IsProjectionType(kPLayersByReliefMachining)) {
        ShowErrorMessage(kMsgLayerPathsNotRelief);
        return;
    }
    OutputReliefPaths();
}

bool ShowLayerResultMenu() {
    // The menu keeps a pointer to these lines, so they live outside the loop and outlast each menu
    // built in it.
    TChoiceMenuInfoLines hints;
    hints[0] = GetMessageText(kMsgLayerResultHint1, -39);
    hints[1] = GetMessageText(kMsgLayerResultHint2, -39);
    for (;;) {
        TChoiceMenu menu;
        InitChoiceMenu(menu);
        PlaceAtRight(menu);
        menu.Title = GetMessageText(kMsgLayerResultTitle, -kItemLength);
        menu.InfoLines = &hints;
        const int16_t texts[5] = {kMsgView3D, kMsgView3DZoom, kMsgLayerResultExport, kMsgLayerResultTransfer,
                                  kMsgLayerResultNext};
        const char* pictures[5] = {"ProjNormZoom", "ProjNZoom", "ExportFr", "KopInLayer", "RelEinzelSch"};
        for (int i = 0; i < 5; ++i) {
            menu.Items[i] = GetMessageText(texts[i], -kItemLength);
            menu.ItemPictures[i] = pictures[i];
        }
        ReliefLayerResultMenuTestSeam(menu);
        // Viewing, exporting and transferring come back to the menu, so they can be repeated in
        // any order. Only item 5 or a confirmed stop leaves it; answering No to the question shows
        // the menu again.
        switch (menu.Choice) {
            case 1: ReliefLayerView3DTestSeam(2); break;
            case 2: ReliefLayerView3DTestSeam(3); break;
            case 3: ExportReliefLayerPaths(); break;
            case 4: TransferLayerWorkFiles(kPathLayerKind); break;
            case 5: return true;
            default:
                if (menu.Choice <= 0 && AskYesNoMessage(kMsgLayerStopQuestion)) return false;
                break;
        }
    }
}

void MillReliefLayers(const TExtentsPair& box, uint8_t cutOut, float margin, float layerDepth) {
    CalcErrorCode = 0;
    // Written as a negation so that NaN is refused as well. With a depth of 0 the top would never
    // sink and the loop below would not end.
    if (!(layerDepth > 0)) return;
    TReliefHeader header{};
    // Header and name are taken while the relief is still in its usual place. The slabs are all
    // computed with this header, not with that of the slab file, whose levels are rebased.
    ReadCurrentReliefHeader(header);
    const std::string working = GetCurrentReliefName();
    MoveFile(working, kMilledReliefFile);
    const float lowest = box.Min.Z;
    float top = box.Max.Z;
    // The body runs at least once. A relief from 0 to 10 mm with a depth of 3 gives 10 to 7, 7 to
    // 4, 4 to 1 and 1 to -2; the low level of the last slab is clamped to MinRaw, so it holds only
    // the remaining 1 mm.
    do {
        const float bottom = top - layerDepth;
        int32_t low = 0, high = 0;
        LayerRawRange(bottom, top, header.OriginZ, header.ZStep, header.MinRaw, header.MaxRaw, low, high);
        // Each slab is made afresh from the parked relief, so cropping the slab before does not
        // affect it.
        RebaseReliefRange(kMilledReliefFile, working, low, high, false);
        if (cutOut) {
            TMaterialWindow w;
            FindReliefMaterialWindow(working, w);
            // The margin is converted to whole cells per axis, as the cells need not be square. A
            // margin of 2 mm at a cell size of 0.1 is 20 cells, so columns 30 to 80 become 10 to
            // 100, limited to the relief.
            const int32_t dc = static_cast<int32_t>(std::nearbyint(margin / header.CellSizeX));
            const int32_t dr = static_cast<int32_t>(std::nearbyint(margin / header.CellSizeY));
            w.firstColumn = std::clamp(w.firstColumn - dc, 0, static_cast<int32_t>(header.Columns));
            w.lastColumn = std::clamp(w.lastColumn + dc, 0, static_cast<int32_t>(header.Columns));
            w.firstRow = std::clamp(w.firstRow - dr, 0, static_cast<int32_t>(header.Rows));
            w.lastRow = std::clamp(w.lastRow + dr, 0, static_cast<int32_t>(header.Rows));
            // CropRelief reads the backup and writes the working file, so the backup has to be
            // made first.
            BackupRelief();
            CropRelief(GetCurrentReliefBakName(), working, w.firstColumn, w.firstRow, w.lastColumn, w.lastRow, false,
                       true);
        }
        RedrawInRect("", PlateRect, kReliefView);
        for (;;) {
            // Cleared for every attempt, otherwise the error of the previous one would make a good
            // repeat look failed. Yes to the question leaves with the code still set, which also
            // ends the outer loop; No mills the same slab again.
            CalcErrorCode = 0;
            ReliefLayerMillingRunTestSeam();
            if (CalcErrorCode == 0 || AskYesNoMessage(kMsgLayerStopQuestion)) break;
        }
        if (CalcErrorCode == 0) {
            if (IsProjectionType(kPLayersByReliefMachining)) {
                ReliefLayerView3DTestSeam(kViewAfterReliefRun);
                if (!ShowLayerResultMenu()) CalcErrorCode = 1;
            } else {
                ShowErrorMessage(kMsgLayerPathsNotRelief);
            }
        }
        top = bottom;
    } while (!(top - lowest < kLastLayerGap || !(top > lowest) || CalcErrorCode >= 1));
    CalcErrorCode = 0;
    // This replaces the last slab with the full relief. Any new way out of the loop must still
    // pass here, or the working relief would remain a single slab.
    MoveFile(kMilledReliefFile, working);
    RedrawInRect("", PlateRect, kReliefView);
}

void RunReliefLayerMilling() {
    if (!CurrentReliefPresent()) {
        ShowErrorMessage(kMsgNoReliefFile);
        return;
    }
    TExtentsPair box{};
    GetCurrentReliefExtents(box, true);
    const float h = box.Max.Z - box.Min.Z;
    float depth = h / 3.0f;
    int32_t count = 3;
    bool byDepth = true;
    bool cutOut = true;
    TLayerMillingSettings settings{};
    // Only the margin comes from the stored settings; depth and count start at a third of the
    // height and 3.
    ReadParamSection(kLayerMillingSection, &settings, sizeof settings);
    float margin = settings.Value19;
    TChoiceMenuInfoLines hints;
    hints[0] = GetMessageText(kMsgLayerMenuHint1, -39);
    hints[1] = GetMessageText(kMsgLayerMenuHint2, -39);
    for (;;) {
        TChoiceMenu menu;
        InitChoiceMenu(menu);
        PlaceAtRight(menu);
        menu.Title = GetMessageText(kMsgLayerMenuTitle, -kItemLength);
        menu.InfoLines = &hints;
        menu.Items[0] = GetMessageText(kMsgLayerDepth, -39) + " " + UpTo3Decimals(depth);
        menu.ItemPictures[0] = "SpanTiefen";
        menu.ItemStates[0] = byDepth ? 1 : 2;
        menu.Items[1] = GetMessageText(kMsgLayerCount, -39) + " " + std::to_string(count);
        menu.ItemPictures[1] = "SCHICHTZAHL";
        menu.ItemStates[1] = byDepth ? 2 : 1;
        menu.Items[2] =
            GetMessageText(kMsgLayerCutOut, -39) + " " + GetMessageText(cutOut ? kMsgCutOutYes : kMsgCutOutNo, -5);
        menu.ItemPictures[2] = "Auszug";
        menu.Items[3] = GetMessageText(kMsgLayerMargin, -39) + " " + UpTo3Decimals(margin);
        menu.ItemPictures[3] = "GrenzenOffset";
        menu.ItemStates[3] = cutOut ? 1 : 3;
        menu.Items[4] = GetMessageText(kMsgLayerStart, -kItemLength);
        menu.ItemPictures[4] = "RelEinzelSch";
        ReliefLayerMenuTestSeam(menu);
        uint8_t exitCode = 0;
        switch (menu.Choice) {
            case 1: {
                float value = depth;
                InputValueStepped(GetMessageText(kMsgLayerDepth, -39), 6, value, h / 100.0f, h - 0.01f, h / 5.0f,
                                  exitCode);
                if (exitCode != kCancelled && value > 0) {
                    depth = value;
                    byDepth = true;
                    // The count is rounded up: a height of 10 with depth 3 gives 3, and as 3 x 3 =
                    // 9 is less than 10 it becomes 4. The entered depth stays as it is, so the
                    // last layer is thinner.
                    count = static_cast<int32_t>(h / depth);
                    if (static_cast<float>(count) * depth < h) ++count;
                }
                break;
            }
            case 2: {
                float value = static_cast<float>(count);
                InputValueStepped(GetMessageText(kMsgLayerCount, -39), 6, value, 2.0f, 99.0f, 1.0f, exitCode);
                if (exitCode != kCancelled) {
                    count = std::max(1, static_cast<int32_t>(std::nearbyint(value)));
                    // Here the depth follows from the count, so all layers are equal: a height of
                    // 10 in 4 layers gives 2.5.
                    depth = h / static_cast<float>(count);
                    byDepth = false;
                }
                break;
            }
            case 3: cutOut = !cutOut; break;
            case 4:
                if (cutOut) {
                    float value = margin;
                    InputValueStepped(GetMessageText(kMsgLayerMargin, -39), 6, value, 0.0f, 100.0f, 0.1f, exitCode);
                    if (exitCode != kCancelled) margin = value;
                }
                break;
            case 5:
                // The section is read again right before writing, so that only the margin changes
                // in it. Leaving the menu any other way stores nothing.
                ReadParamSection(kLayerMillingSection, &settings, sizeof settings);
                settings.Value19 = margin;
                WriteParamSection(kLayerMillingSection, &settings, sizeof settings);
                // A flat relief has height 0 and so depth 0; the command then ends without
                // touching the files.
                if (depth > 0) MillReliefLayers(box, cutOut ? 1 : 0, margin, depth);
                return;
            default: return;
        }
    }
}

}  // namespace zevo
