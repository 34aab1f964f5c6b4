/*
 * Computes the relief of another layer on a flat plate of the current size, keeps it as a numbered
 * snapshot and combines it with the current relief. ApplyLayerInsert does this by exchanging the
 * work relief and the selected layer for a while, then restoring both. The snapshot number is the
 * number of the object's property, which lets RecomputeLayerInsert reuse the stored result while
 * its grid still fits. One menu routine serves both new objects and existing ones, and the
 * registration at the end connects it to the program.
 */
#include "relieftools/LayerInsertTool.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenLayout.h"
#include "core/ToolRecord.h"
#include "core/MainWindow.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileChecks.h"
#include "core/VectorFileOps.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "platform/Files.h"
#include "relief/NewRelief.h"
#include "relief/ReliefCommandEntry.h"
#include "relief/ReliefTransforms.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/PropertyObjects.h"
#include "reliefmodel/PropertyStore.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "reliefmodel/ShapeToolProperties.h"
#include "reliefmodel/ToolPropertyFields.h"
#include "text/LayerChoicePanel.h"
#include "ui/ChoiceMenus.h"
#include "ui/RedrawModes.h"
#include "ui/VectorDrawing.h"

namespace zevo {

// Set while ApplyLayerInsert runs. The functions of the source layer may contain a layer insert
// themselves, which would come back into ApplyLayerInsert and park the relief a second time.
uint8_t LayerInsertActive = 0;
void ResetLayerInsert() { LayerInsertActive = 0; }

// The recomputation is called through this object so that another function can take its place.
TestSeam<void()> RecomputeHook{RecomputeReliefFunctions};

namespace {

constexpr int16_t kMsgNoSnapshot = 58;
constexpr int16_t kMsgSameLayer1 = 2275;
constexpr int16_t kMsgSameLayer2 = 2276;
constexpr int16_t kMsgNoFunctions1 = 2277;
constexpr int16_t kMsgNoFunctions2 = 2278;
// Menu building and menu evaluation must get the same flags, or a chosen row would be read as
// another mode.
constexpr int16_t kLayerInsertCombineFlags = 3 | 64 | 128 | 256;

std::string Active() { return WorkFilePath(kActiveObjectsFile); }
std::string WorkRelief() { return WorkFilePath(kReliefWorkFile); }

// Replaces target by source (an existing target is removed first).
void MoveOver(const std::string& source, const std::string& target) {
    // The target is cleared first so that the rename finds its name free.
    DeleteFileQuiet(target);
    RenameFileTo(source, target);
}

bool ReadHeader(const std::string& name, TReliefHeader& h) {
    h = TReliefHeader{};
    platform::FileHandle handle = platform::kNoHandle;
    if (platform::OpenFile(name, platform::Access::ReadOnly, handle) != 0) return false;
    size_t done = 0;
    // A file shorter than the header counts as unreadable, even though the read itself succeeds.
    const bool ok = platform::ReadFile(handle, &h, sizeof h, done) == 0 && done == sizeof h;
    platform::CloseFile(handle);
    return ok;
}

// The layer below the current one, or 1 when the current layer is 0: 5 gives 4, 0 gives 1.
int16_t DefaultSourceLayer() { return ReliefObjectLayer == 0 ? 1 : static_cast<int16_t>(ReliefObjectLayer - 1); }

// False (after its warning) when the layer cannot be a source.
bool CheckInsertLayer(int32_t layer) {
    if (layer == ReliefObjectLayer) {
        ShowWarning(GetMessageText(kMsgSameLayer1, -39) + "\r\n" + GetMessageText(kMsgSameLayer2, -39));
        return false;
    }
    if (!HasFilledContours(LayerFileName(layer))) {
        ShowWarning(GetMessageText(kMsgNoFunctions1, -39) + "\r\n" + GetMessageText(kMsgNoFunctions2, -39));
        return false;
    }
    return true;
}

}  // namespace

std::string NestedLayerInsertWarning(int32_t layer, int32_t current) {
    return "Layer#" + std::to_string(layer) + " > Layer#" + std::to_string(current) + "\r\n" +
           GetMessageText(kMsgNestedLayerInsert, -39) + " " + GetMessageText(kMsgNotAllowed, -39);
}

bool CheckLayerInsertSnapshot(int32_t n) {
    if (n <= 0) return false;
    TReliefHeader s{}, w{};
    if (!ReadHeader(GetReliefSnapshotName(n), s) || !ReadHeader(WorkRelief(), w)) return false;
    // The snapshot is combined without resampling, so format, grid, step and origin must match
    // exactly. A plate changed from 400 to 500 columns fails here and leads to a new computation.
    return s.Format == w.Format && s.HeightKind == w.HeightKind && s.Rows == w.Rows && s.Columns == w.Columns &&
           s.CellSizeX == w.CellSizeX && s.CellSizeY == w.CellSizeY && s.ZStep == w.ZStep && s.OriginX == w.OriginX &&
           s.OriginY == w.OriginY && s.OriginZ == w.OriginZ;
}

void ApplyLayerInsert(uint16_t layer, uint8_t mode, bool redraw, int32_t n) {
    if (static_cast<int16_t>(layer) == ReliefObjectLayer || n == 0) return;
    if (LayerInsertActive) {
        ShowWarning(NestedLayerInsertWarning(layer, ReliefObjectLayer));
        return;
    }
    LayerInsertActive = 1;
    const int16_t current = ReliefObjectLayer;
    TReliefHeader header{};
    // Read before the work relief is moved away; the flat relief for the source layer takes its
    // size and origin from this header.
    ReadCurrentReliefHeader(header);
    const std::string parked = ReliefLayerFileName(current);
    // From here until the second MoveOver the current relief exists only under its layer file
    // name, so the steps between must not return early.
    MoveOver(WorkRelief(), parked);
    CreateEmptyFile(WorkRelief());
    SelectCurrentLayer(layer, redraw);
    // Clears an older error, which would otherwise look like a failure of this computation.
    CalcErrorCode = 0;
    WriteFlatRelief(header, 0);
    if (CalcErrorCode == 0) RecomputeHook();
    // Remembered now because the steps that restore the layer may change CalcErrorCode.
    const bool computed = CalcErrorCode == 0;
    const std::string snapshot = GetReliefSnapshotName(n);
    if (computed && platform::FileExists(WorkRelief()))
        CopyReliefReversed(WorkRelief(), snapshot);
    else
        DeleteFileQuiet(snapshot);  // after Esc or an error no half-computed layer is kept
    // Runs after success and failure alike. The layer is selected back first, then its relief
    // returns to the work file, and only then can the snapshot be combined with it.
    SelectCurrentLayer(static_cast<uint16_t>(current), redraw);
    MoveOver(parked, WorkRelief());
    if (computed && !ReapplyReliefSnapshot(n, mode)) ShowWarning(GetMessageText(kMsgNoSnapshot, -39));
    LayerInsertActive = 0;
}

void RebuildFromLayer(uint16_t layer) {
    // Unlike ApplyLayerInsert, this stays on the source layer and replaces the work relief without
    // parking it; the caller takes the undo copy first.
    SelectCurrentLayer(layer, false);
    TReliefHeader header{};
    ReadCurrentReliefHeader(header);
    WriteFlatRelief(header, 0);
    RecomputeHook();
    RedrawInRect("", PlateRect, 7);
    ReliefListPosition = 0;
}

void WritePlateRectangleObject() {
    const TWorldRect r = PlateRect;
    // Five records for four corners: the last repeats the first, which closes the contour.
    const std::vector<TVectorRecord> records = {
        {11, r.X1, r.Y1, 0}, {10, r.X2, r.Y1, 0}, {10, r.X2, r.Y2, 0}, {10, r.X1, r.Y2, 0}, {10, r.X1, r.Y1, 0}};
    // The flag is set only after a successful write; RunLayerInsertTool tests it to give up on a
    // new object.
    if (WriteVectorRecords(Active(), records, false)) ActiveBufferInUse = 1;
}

// ---- The tool --------------------------------------------------------------------------------------

namespace {

// The name of the tool whose number is the layer (clamped to 0 .. MaxLayer).
std::string LayerToolText(int32_t layer) {
    TToolRecord tool{};
    GetToolRecord(tool, static_cast<int16_t>(std::clamp<int32_t>(layer, 0, MaxLayer)));
    return tool.Name.str();
}

void ChooseInsertLayer(int16_t& layer) {
    // Works on a copy, so a cancelled choice or a refused layer leaves the previous source in
    // place.
    uint16_t chosen = static_cast<uint16_t>(layer);
    if (!ChooseLayer(chosen)) return;
    if (CheckInsertLayer(chosen)) layer = static_cast<int16_t>(chosen);
}

void EditLayerInsert() { RunLayerInsertTool(0); }
void RunLayerInsertCommand() { RunLayerInsertTool(1); }

}  // namespace

void RunLayerInsertTool(uint16_t runFlag) {
    // Only the low byte counts: 1 starts a new object, while 0 or 0x0100 edits the active one.
    const bool isNew = (runFlag & 0xFF) != 0;
    if (isNew) {
        if (!CheckReliefPresent()) return;
        WritePlateRectangleObject();
        if (ActiveBufferInUse == 0) return;
    }
    TLayerInsertProperty p;
    int32_t n = 0;
    FindObjectProperty(Active(), 1, n);
    if (!isNew && n >= 1) {
        ReadLayerInsertProperty(n, ReliefObjectLayer, p);
    } else {
        // Also reached when an edited object has no property yet.
        p.SourceLayer = DefaultSourceLayer();
        p.CombineMode = 4;
    }
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = ScreenWidth;
    menu.Y = static_cast<int16_t>(GraphicArea.Y1 + kReliefToolDialogOffsetY);
    bool accepted = false;
    for (;;) {
        // InitChoiceMenu resets the menu, so its position is carried over and the menu reopens
        // where it was.
        const int16_t x = menu.X, y = menu.Y;
        InitChoiceMenu(menu);
        menu.X = x, menu.Y = y;
        menu.Title = GetMessageText(kMsgLayerInsertTitle, -39);
        menu.Items[0] = GetMessageText(1511, -39) + ":" + std::to_string(p.SourceLayer);
        menu.ItemPictures[0] = "LayerNummer";
        if (isNew) {
            const std::string name = LayerToolText(p.SourceLayer);
            menu.Items[1] = name.empty() ? "\"none\"" : name;
            menu.ItemStates[1] = name.empty() ? 3 : 1;
            menu.ItemPictures[1] = "Parameter";
        } else {
            menu.Items[1] = GetMessageText(kMsgRebuildFromLayer, -39);
            menu.ItemPictures[1] = "LayerNeuBau";
        }
        FillCombineModeMenu(menu, kLayerInsertCombineFlags, p.CombineMode, "RelLayerEinf", true, isNew);
        menu.Choice = 1;
        RunChoiceMenuWide(menu);
        const int16_t choice = menu.Choice;
        if (choice <= 0) break;
        // The rebuild ends the tool at once, without writing the property, so changes made in this
        // menu are dropped.
        if (choice == 2 && !isNew) {
            TakeReliefUndoCopy();
            RebuildFromLayer(static_cast<uint16_t>(p.SourceLayer));
            ClearActiveObjects();
            return;
        }
        // For a new object the second row shows the tool name of the source layer, and it leads to
        // the same layer choice as the first.
        if (choice <= 2) {
            ChooseInsertLayer(p.SourceLayer);
            continue;
        }
        const CombineChoice kind = ApplyCombineModeChoice(choice, kLayerInsertCombineFlags, true, p.CombineMode);
        // Checked again because the default source layer has not passed through ChooseInsertLayer.
        // A refusal returns to the menu with the chosen mode kept.
        if (!CheckInsertLayer(p.SourceLayer)) continue;
        if (kind == CombineChoice::Accept) {
            accepted = true;
            break;
        }
    }
    if (accepted) {
        if (isNew) {
            // Fetched before the property is written, because ApplyLayerInsert names the snapshot
            // by this number.
            n = NextPropertyNumber();
            // The active object is put aside while the other layer is recomputed, and copied back
            // before the property is attached to it.
            CopyVectorFile(Active(), WorkFilePath(kScratchFile), kCopyReplace, 0);
            if ((p.CombineMode & kCombineInactive) == 0) TakeReliefUndoCopy();
            ApplyLayerInsert(static_cast<uint16_t>(p.SourceLayer), p.CombineMode, true, n);
            CopyVectorFile(WorkFilePath(kScratchFile), Active(), kCopyReplace, 0);
            RedrawView("", 7);
        }
        DeleteFileQuiet(WorkFilePath(kReliefRunSnapshotFile));
        WriteToolProperty(Active(), p);
    }
    if (!isNew) {
        // An edited object is drawn again after Cancel too; a new one is added to the relief
        // objects only when accepted.
        DrawVectorFile(Active(), platform::R2_COPYPEN, kColourReliefObjects, 0);
    } else if (accepted) {
        CopyVectorFile(Active(), ReliefObjectPath(), kCopyDraw, kColourReliefObjects);
    }
    ClearActiveObjects();
}

void RecomputeLayerInsert(int32_t n) {
    TLayerInsertProperty p;
    ReadLayerInsertProperty(n, ReliefObjectLayer, p);
    if (p.CombineMode & kCombineInactive) return;
    // The stored snapshot is tried first; the costly recomputation follows when its grid does not
    // match or it cannot be applied.
    if (!CheckLayerInsertSnapshot(n) || !ReapplyReliefSnapshot(n, p.CombineMode))
        ApplyLayerInsert(static_cast<uint16_t>(p.SourceLayer), p.CombineMode, false, n);
    WarnReliefRangeLimit();
}

void RegisterLayerInsertHooks() {
    RegisterReliefToolEntries(kLayerInsertOp, EditLayerInsert, RecomputeLayerInsert);
    RunLayerInsertCommandHook = RunLayerInsertCommand;
}

}  // namespace zevo
