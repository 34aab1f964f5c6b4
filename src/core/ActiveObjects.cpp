/*
 * Moves vector records between the current layer's file, the active-object file and two holding
 * files, copying whole files instead of keeping records in memory. ActiveBufferInUse decides
 * whether the active file's content counts: while it is 0, leftover bytes there mean nothing, and
 * PrepareActiveObjectsFile wipes them before an append. Moves copy first, then empty the source
 * and set the flag, so a failed copy returns early with the source intact.
 */
#include "core/ActiveObjects.h"

#include <utility>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileChecks.h"
#include "core/VectorFileOps.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"

namespace zevo {

uint8_t ActiveBufferInUse = 0;

namespace {

constexpr uint16_t kUndoLayerAndActive = kUndoCurrentLayer | kUndoActiveObjects;

std::string ActiveFile() { return WorkFilePath(kActiveObjectsFile); }

// Whole records only, as the division drops a remainder: with 13-byte records, 30 bytes count as 2
// and 12 bytes as 0, which callers treat as empty.
int32_t RecordsIn(const std::string& name) {
    return GetFileSizeBytes(name) / static_cast<int32_t>(sizeof(TVectorRecord));
}

// Cuts the file back to its first `bytes` bytes.
void CutFileBack(const std::string& name, int32_t bytes) {
    TFileVar f;
    AssignFileChecked(f, name);
    ResetFileChecked(f, 1, 2);
    if (!f.IsOpen()) return;
    SeekFile(f, bytes);
    TruncateFile(f);
    CheckIOResult();
    CloseFileChecked(f);
}

// Overwrites target with source. With drawing the records are drawn in the colour.
bool Overwrite(const std::string& source, const std::string& target, bool draw, uint16_t colour) {
    return CopyVectorFile(source, target, static_cast<uint8_t>(kCopyReplace | (draw ? kCopyDraw : 0)), colour);
}

}  // namespace

bool AppendVectorFileWhole(const std::string& source, const std::string& target, uint16_t colour) {
    EnsureFileExists(target);
    // Measured before the copy, since this is the length to return to. If a 26-byte target has
    // grown to 39 bytes when the copy fails, it is cut back to 26.
    const int32_t before = GetFileSizeBytes(target);
    if (CopyVectorFile(source, target, kCopyDraw, colour)) return true;
    CutFileBack(target, before);
    return false;
}

// Touches only the flag; the file keeps its bytes until the next prepare or clear.
void ResetActiveObjects() { ActiveBufferInUse = 0; }

// ---- Buffer ----------------------------------------------------------------------------

void ClearActiveObjects() {
    CreateEmptyFile(ActiveFile());
    ActiveBufferInUse = 0;
}

void PrepareActiveObjectsFile() {
    if (ActiveBufferInUse == 0) CreateEmptyFile(ActiveFile());
}

bool AppendActiveObjectsTo(const std::string& name, uint16_t colour) {
    return AppendVectorFileWhole(ActiveFile(), name, colour);
}

bool PutActiveObjectsInto(const std::string& name) {
    // When idle the append is skipped, yet the buffer is still cleared and the answer is true.
    if (ActiveBufferInUse == 1 && !AppendActiveObjectsTo(name, CurrentLayerPen())) return false;
    ClearActiveObjects();
    return true;
}

bool PutActiveObjectsBack() {
    const bool ok = PutActiveObjectsInto(CurrentLayerFileName());
    // The recount also runs after a failed append, so the result is held in ok until then.
    UpdateCurrentLayerRecordCount();
    return ok;
}

void TakeWholeLayer() {
    PrepareActiveObjectsFile();
    const std::string layer = CurrentLayerFileName();
    if (RecordsIn(layer) == 0) {
        ShowErrorMessage(kMsgNoObjects);
        return;
    }
    // The layer is emptied only once all of it is in the buffer.
    if (!AppendVectorFileWhole(layer, ActiveFile(), kColourActiveObjects)) return;
    CreateEmptyFile(layer);
    ActiveBufferInUse = 1;
}

// ---- Clipboard and parking ---------------------------------------------------------------

void CutActiveObjectsToCopyClipboard() {
    // Objects that could not be saved whole in the clipboard stay active.
    if (ActiveBufferInUse == 1 && !Overwrite(ActiveFile(), WorkFilePath(kCopyClipboardFile), true, PlateColour))
        return;
    ClearActiveObjects();
}

void CopyActiveObjectsToCopyClipboard() {
    if (ActiveBufferInUse == 1) Overwrite(ActiveFile(), WorkFilePath(kCopyClipboardFile), false, 0);
}

void PasteCopyClipboard() {
    const std::string clipboard = WorkFilePath(kCopyClipboardFile);
    // Leaving here keeps an empty paste from taking an undo snapshot.
    if (RecordsIn(clipboard) == 0) return;
    PrepareActiveObjectsFile();
    // Taken after the prepare step and before the append, so the snapshot sees neither stale
    // content nor the pasted records.
    TakeUndoSnapshot(kUndoLayerAndActive);
    if (AppendVectorFileWhole(clipboard, ActiveFile(), kColourActiveObjects)) ActiveBufferInUse = 1;
}

void ClearCopyClipboard() { CreateEmptyFile(WorkFilePath(kCopyClipboardFile)); }

void CutActiveObjectsToClipboard() {
    const std::string parking = WorkFilePath(kParkingFile);
    if (ActiveBufferInUse == 1) {
        // Objects that could not be parked whole stay active.
        if (!Overwrite(ActiveFile(), parking, false, 0)) return;
    } else {
        // MoveClipboardToActiveObjects goes by the record count alone, so older parked objects
        // left here would come back as active.
        CreateEmptyFile(parking);
    }
    ClearActiveObjects();
}

void MoveClipboardToActiveObjects() {
    constexpr int16_t kMsgSpecialData = 1505, kMsgHasToolData = 1632, kMsgInserted = 1035, kMsgNoToolData = 1036;
    const std::string parking = WorkFilePath(kParkingFile);
    PrepareActiveObjectsFile();
    if (RecordsIn(parking) > 0) {
        // The warning does not stop the move; the parked objects are brought back afterwards
        // either way.
        if (HasToolRecords(CurrentLayerFileName()))
            ShowWarning(GetMessageText(kMsgSpecialData, 29) + "\r\n" + GetMessageText(kMsgHasToolData, 39) + "\r\n" +
                        GetMessageText(kMsgInserted, 39) + "\r\n" + GetMessageText(kMsgNoToolData, 39));
        // Parked objects that could not be brought back whole stay parked.
        if (!Overwrite(parking, ActiveFile(), false, 0)) return;
        ActiveBufferInUse = 1;
    } else {
        ClearActiveObjects();
    }
    // Reached only after a complete copy or with nothing parked.
    CreateEmptyFile(parking);
}

}  // namespace zevo
