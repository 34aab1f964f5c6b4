/*
 * Switches the current drawing layer, tests and empties the layer files, and resets the drawing
 * part by part. A layer's contents live in its file while LayerRecordCount holds its count beside
 * it, so code here that changes a layer file also renews the count. Active objects taken out of a
 * layer sit in their own buffer, and the commands decide whether they return to the old layer or
 * go along to the new one. Work that belongs to higher folders is reached through hooks. Small
 * settings are changed by patching bytes inside parameter sections, which NewDrawing saves at its
 * end.
 */
#include "core/ToolRecord.h"
#include "core/WorkFiles.h"
#include "ui/CurrentLayer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/EventLog.h"
#include "core/FolderSections.h"
#include "core/GeneralSettings.h"
#include "core/ImageSections.h"
#include "core/MachiningSections.h"
#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefSections.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "ui/GraphicToolbar.h"
#include "ui/NotAvailable.h"
#include "ui/RedrawModes.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewFurniture.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

// Answers false, which the callers take as nothing chosen, so a command run before the real panel
// is installed changes no layer.
bool LayerChoicePanelNotAvailable(uint8_t, uint8_t (&)[kLayerFlagCount], int16_t, uint8_t, ShortString<255>&) {
    ShowCommandNotAvailable("RunLayerChoicePanel");
    return false;
}

}  // namespace

Hook<bool(uint8_t, uint8_t (&)[kLayerFlagCount], int16_t, uint8_t, ShortString<255>&)> RunLayerChoicePanelHook{
    LayerChoicePanelNotAvailable};
Hook<void()> ClearJobDatabaseHook;
Hook<void()> ResetPropertyFileHook;
Hook<void()> ResetSignTextHook;
Hook<void()> LoadDefaultTextLineHook;
Hook<void()> RefillEmptyToolTableHook;
Hook<bool()> SignTextContentHook;

TTransformSettings TransformSettings{};

namespace {

constexpr int kLayerBoxHeight = 20;
// The work and path layer families always have sixteen files.
constexpr int kLastWorkLayer = 15;
constexpr uint16_t kRopCopy = 13;
constexpr uint8_t kRedrawLayersAndTexts = 2;
constexpr uint32_t kFlashMs = 200;

constexpr int16_t kPointMarkSection = 37;
constexpr int16_t kGuideLineExtraSection = 44;
constexpr uint16_t kExportLayerListOffset = 25;
constexpr uint16_t kPlateRectOffset = 14;
constexpr uint16_t kToolResetSwitchByte = 107;

// The highest layer number that has a count and a flag (MaxLayer, held to 50).
int LastLayer() { return std::min<int>(MaxLayer, kLayerFlagCount - 1); }

// A section back to its factory default (zero bytes for a section without a routine).
void DefaultSection(int16_t section) {
    if (section < 0 || section >= kParamSectionCount) return;
    // A section with its own routine is left entirely to it; the zero fill below is only the
    // fallback.
    if (ParamSectionDefaults[section]) {
        ParamSectionDefaults[section]();
        return;
    }
    std::vector<uint8_t> zeros(ParamSectionSize[section], 0);
    WriteParamSection(section, zeros.data(), static_cast<uint16_t>(zeros.size()));
}

// Bytes of a section changed in place; a range outside the section changes nothing.
void PatchSectionBytes(int16_t section, uint16_t offset, const void* bytes, uint16_t count) {
    // The sum is computed as int, so offset 65535 with count 1 gives 65536 and does not wrap to 0
    // and pass the test.
    if (section < 0 || section >= kParamSectionCount || offset + count > ParamSectionSize[section]) return;
    std::vector<uint8_t> data(ParamSectionSize[section]);
    // The section is read whole, changed and written whole, so the bytes around the patched range
    // keep their values.
    ReadParamSection(section, data.data(), static_cast<uint16_t>(data.size()));
    std::memcpy(data.data() + offset, bytes, count);
    WriteParamSection(section, data.data(), static_cast<uint16_t>(data.size()));
}

uint8_t SectionByte(int16_t section, uint16_t offset) {
    // Out of range reads as 0, so a switch bit tested there counts as off.
    if (section < 0 || section >= kParamSectionCount || offset >= ParamSectionSize[section]) return 0;
    std::vector<uint8_t> data(ParamSectionSize[section]);
    ReadParamSection(section, data.data(), static_cast<uint16_t>(data.size()));
    return data[offset];
}

// The file name of family kind (0 layers, 1 work layers, 2 path layers); empty for others.
std::string FamilyFileName(uint8_t kind, int n) {
    switch (kind) {
        case 0: return LayerFileName(n);
        case 1: return WLayerFileName(n);
        case 2: return PLayerFileName(n);
        default: return std::string();
    }
}

bool HoldsRecords(const std::string& name) {
    // The empty name that FamilyFileName gives for an unknown kind ends here as "no records".
    if (name.empty() || !FileOrMatchExists(name)) return false;
    // A record takes 13 bytes, so a file of 12 bytes counts as empty and one of 13 as holding
    // data.
    return GetFileSizeBytes(name) >= static_cast<int32_t>(sizeof(TVectorRecord));
}

// The record count of a file; 0 without asking the channels when it is not there (a
// channel that cannot open its file shows an error box).
int32_t RecordCountIfExists(const std::string& name) { return FileOrMatchExists(name) ? GetRecordCount(name) : 0; }

void DrawLayerButton(uint8_t layer, bool pressed) {
    DrawPenButtonTestSeam(layer, pressed);
}

// The title renewed and the change of layer logged under the running command.
void AnnounceCurrentLayer() {
    DrawLayerButton(CurrentLayer, false);
    UpdateTitleLine(kProgramVersion);
    WriteEventLog(CommandCode, "AktLayer# " + std::to_string(CurrentLayer));
}

}  // namespace

void ResetCurrentLayer() {
    ResetTransformSettings();
}

// ---- Picking the current layer -------------------------------------------------------

bool PickLayers(uint8_t kind, uint8_t (&flags)[kLayerFlagCount]) {
    ShortString<255> text;
    return RunLayerChoicePanelHook(kind, flags, 0, 255, text);
}

bool PickLayers(uint8_t kind) { return PickLayers(kind, LayerVisible); }

void SelectActiveLayer(bool fromPanel) {
    DrawLayerButton(CurrentLayer, true);
    const uint8_t old = CurrentLayer;
    bool changed = false;
    if (fromPanel) {
        // Kind 1 answers whether a visibility was switched, which decides about the redraw below.
        // The answer of kind 0 is dropped, because a new layer is recognised by comparing
        // CurrentLayer with old.
        changed = PickLayers(1, LayerVisible);
    } else {
        PickLayers(0, LayerVisible);
    }
    if (CurrentLayer != old) {
        // The active objects belong to the layer they were taken from.
        const uint8_t chosen = CurrentLayer;
        // The panel has already changed CurrentLayer. The old number is restored while the objects
        // are put back, so that code reading it during the call sees the layer they belong to.
        CurrentLayer = old;
        const std::string oldFile = LayerFileName(old);
        PutActiveObjectsInto(oldFile);
        // The put-back may have added records, so the count is read from the file again; the test
        // keeps the index inside the count array.
        if (old < kLayerFlagCount) LayerRecordCount[old] = RecordCountIfExists(oldFile);
        CurrentLayer = chosen;
    }
    AnnounceCurrentLayer();
    if (changed) RefreshView(kRedrawLayersAndTexts);
}

void SetActiveLayerByClick() {
    const TScreenRect& column = LayerColumnRect;
    if (CursorX < column.X1 || CursorX > column.X2) return;
    // Integer division truncates toward zero, as the box arithmetic always did.
    const int n = (CursorY - column.Y1) / kLayerBoxHeight;
    // A click 45 pixels below Y1 gives 45 / 20 = 2, layer 2; one 20 pixels above it gives -1 and
    // is refused.
    if (n < 0 || n > MaxLayer || n == CurrentLayer) return;
    const std::string active = WorkFilePath(kActiveObjectsFile);
    // Both tests are needed: the buffer must be marked as in use and its file must hold a whole
    // record, else there is nothing to flash.
    const bool has = ActiveBufferInUse != 0 && HoldsRecords(active);
    if (has) DrawVectorFile(active, kRopCopy, GetPenColour(static_cast<int16_t>(n)), 0);
    // Taken before CurrentLayer changes. Unlike SelectActiveLayer, this command leaves the active
    // objects in their buffer, so they move to the new layer when they are put back.
    TakeUndoSnapshot(kUndoActiveObjects);
    CurrentLayer = static_cast<uint8_t>(n);
    AnnounceCurrentLayer();
    if (has) {
        // Holds the new layer's colour on the screen for a moment; the second drawing then
        // restores the colour of active objects.
        SleepMs(kFlashMs);
        DrawVectorFile(active, kRopCopy, kColourActiveObjects, 0);
    }
}

// ---- Layer files -----------------------------------------------------------------------

void ClearWorkLayerFiles() {
    // Runs over the fixed sixteen files, whatever MaxLayer is.
    for (int n = 0; n <= kLastWorkLayer; ++n) CreateEmptyFile(WLayerFileName(n));
}

void ClearExportLayerList() {
    const uint8_t empty = 0;
    // A counted string is empty once its length byte is 0, so one byte is enough and the old
    // characters may stay behind it.
    PatchSectionBytes(kExportProgramSection, kExportLayerListOffset, &empty, 1);
}

void ResetTransformSettings() { TransformSettings = TTransformSettings{0.0f, 0.0f, 0.0f, 1, 2, 5, 1}; }

void CreateMissingLayerFiles() {
    for (int n = 0; n <= MaxLayer; ++n) {
        const std::string name = LayerFileName(n);
        if (!FileOrMatchExists(name)) CreateEmptyFile(name);
    }
}

void DeleteChosenLayers() {
    // A separate array, so that marking layers for deletion does not touch their visibility in
    // LayerVisible.
    uint8_t chosen[kLayerFlagCount] = {};
    if (!PickLayers(6, chosen)) return;
    // Must come before the snapshot and the emptying: the undo copy then includes these objects,
    // and they vanish with their layer if it is marked instead of surviving in the buffer.
    PutActiveObjectsBack();
    TakeUndoSnapshot(kUndoAllLayers);
    for (int n = 0; n <= LastLayer(); ++n) {
        if (!chosen[n]) continue;
        CreateEmptyFile(LayerFileName(n));
        LayerRecordCount[n] = 0;
    }
    RedrawView(CurrentLayerFileName(), kRedrawLayersAndTexts);
}

// ---- Layer tests -------------------------------------------------------------------------

bool AnyLayerHasData(uint8_t kind) {
    if (kind > 2) return false;
    // The limit is MaxLayer for the work and path files too, whereas CountLayerRecords looks at
    // all sixteen of them.
    for (int n = 0; n <= MaxLayer; ++n)
        if (HoldsRecords(FamilyFileName(kind, n))) return true;
    return false;
}

void DrawingHasContent(bool& hasLayerData, bool& hasText) {
    hasLayerData = false;
    // The stored count is tested first, so the disk is not asked about layers known to be empty;
    // the search stops at the first layer with data.
    for (int n = 0; n <= LastLayer() && !hasLayerData; ++n)
        hasLayerData = LayerRecordCount[n] > 0 && HoldsRecords(LayerFileName(n));

    hasText = SignTextContentHook();
}

int32_t CountLayerRecords(uint8_t kind) {
    // Layers are summed from the stored counts without opening a file; the other two families have
    // no such counts and are read from disk.
    if (kind == 0) return TotalLayerRecordCount();
    if (kind > 2) return 0;
    int32_t total = 0;
    for (int n = 0; n <= kLastWorkLayer; ++n) total += RecordCountIfExists(FamilyFileName(kind, n));
    return total;
}

// ---- New drawing -------------------------------------------------------------------------

void NewDrawing(int32_t flags) {
    if (flags == 0) return;
    // The bit is removed here once, so the test near the end needs no second look at the switch.
    if ((SectionByte(kGeneralSection, kToolResetSwitchByte) & 1) == 0) flags &= ~kNewFirstFiftyTools;

    if (flags & kNewPointMarks) DefaultSection(kPointMarkSection);
    if (flags & kNewLayers) {
        for (int n = 0; n <= MaxLayer; ++n) CreateEmptyFile(LayerFileName(n));
        // A loop of its own because the count array ends at layer 50, while the files go up to
        // MaxLayer.
        for (int n = 0; n <= LastLayer(); ++n) LayerRecordCount[n] = 0;
        DeleteRoTmrFiles();
        ClearExportLayerList();
        ResetTransformSettings();
        ClearJobDatabaseHook();
        CreateEmptyFile(WorkFilePath(kTabsFile));
    }
    if (flags & kNewProperties) ResetPropertyFileHook();
    if (flags & kNewActiveObjects) ClearActiveObjects();
    if (flags & kNewSignText) {
        ResetSignTextHook();
    }
    if (flags & kNewUndo) {
        // The old stores are released before new ones are allocated, which drops the undo and redo
        // steps they held.
        FreeUndoStores();
        AllocUndoStores();
    }
    if (flags & kNewGuideLines) {
        DefaultSection(kGuideLineSection);
        DefaultSection(kGuideLineExtraSection);
    }
    if (flags & kNewFrame) {
        CreateEmptyFile(WorkFilePath(kFrameFile));
        // The mark exists in memory and in the stored screen section. Both are cleared, or the
        // stored one could bring it back.
        PlateRect.Op1 = 0;
        const uint8_t cleared = 0;
        PatchSectionBytes(kScreenSection, kPlateRectOffset, &cleared, 1);
    }
    if (flags & kNewWorkLayers) ClearWorkLayerFiles();
    // Path layer files are deleted, while the work layer files above are left behind empty.
    if (flags & kNewPathLayers)
        for (int n = 0; n <= kLastWorkLayer; ++n) DeleteFileIfExists(PLayerFileName(n));
    if (flags & kNewLdpFile) DeleteFileIfExists(WorkFilePath(kLdpFile));
    bool reliefAside = false;
    if (flags & kNewRelief) {
        // True only when the caller asked for it and there is a relief to put aside; otherwise the
        // working file is simply emptied.
        reliefAside = (flags & kNewReliefAside) != 0 && ReliefFilePresent(ReliefFileName);
        if (reliefAside) MoveReliefToBak();
        // A failed move keeps the relief in the working file rather than losing it.
        if (!reliefAside || !ReliefFilePresent(ReliefFileName)) CreateEmptyFile(ReliefFileName);
        // A relief an earlier reset put aside (or any undo copy) stays while there is no
        // relief to put in its place: the warning promised that the relief undo brings it
        // back, and a second new drawing or the drawing a project opens must not break that.
        const bool keepBackup = (flags & kNewReliefAside) != 0 && ReliefFilePresent(kReliefWorkBackupFile);
        // After one reset has put a relief aside, a second finds none in the working file:
        // reliefAside is false but keepBackup is true, and the copy stays. Without kNewReliefAside
        // both are false and the copy is deleted.
        if (!reliefAside && !keepBackup) DeleteFileIfExists(WorkFilePath(kReliefWorkBackupFile));
        for (const char* name : {kRelief1File, kRelief1BackupFile, kBackgroundPictureFile})
            DeleteFileIfExists(WorkFilePath(name));
        CreateEmptyFile(WorkFilePath(kParkingFile));
        // The layer part above has already deleted these files when kNewLayers is set.
        if (!(flags & kNewLayers)) DeleteRoTmrFiles();
        const float displayValue = 10.0f;
        PatchSectionBytes(kReliefDisplaySection, 0, &displayValue, sizeof displayValue);
    }
    if (flags & kNewScan) {
        CreateEmptyFile(WorkFilePath(kScanFile));
        DefaultSection(kScanDescriptorSection);
    }
    if (flags & kNewFirstFiftyTools) {
        ResetFirstFiftyTools();
        RefillEmptyToolTableHook();
    }

    // Drawn after the resets, so the view shows the drawing as they left it.
    RedrawInRect(CurrentLayerFileName(), PlateRect, kRedrawLayersAndTexts);

    const uint8_t emptyName = 0;
    PatchSectionBytes(kProjectNameSection, 0, &emptyName, 1);
    UpdateTitleLine(kProgramVersion);
    LoadDefaultTextLineHook();
    // Saved only after the section changes above, so that the cleared project name and the
    // defaults reach the store together.
    SaveParamStore();
    CheckIOResult();
    // The warning waits until the new state has been drawn and saved.
    if (reliefAside) ShowReliefPutAside();
}

}  // namespace zevo
