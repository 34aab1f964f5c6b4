/*
 * Gathers the work files of the layers into one target file and brings the result into a layer of
 * the drawing. The transfer checks that there is something to move, asks for the layer and the
 * mode, and stores kind and layer in the two globals; the copy step reads them from there, so they
 * must be set before it runs. Collecting opens the target once and appends file after file in the
 * visiting order, each as a block that is drawn while it is copied and gets its header corrected
 * afterwards. Each block starts at the end of the target, so the file position has to be there
 * before the next one.
 */
#include "toolpath/LayerWorkFiles.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileChecks.h"
#include "core/VectorRecords.h"
#include "text/LayerChoicePanel.h"
#include "tooltable/AutoCorrectionForm.h"
#include "ui/Questions.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewFurniture.h"

namespace zevo {

uint8_t LayerTransferKind = 0;
uint8_t LayerTransferLayer = 0;

namespace {

// Message numbers.
constexpr int16_t kMsgReplaceOrAppendTitle = 2080;
constexpr int16_t kMsgReplaceOrAppend1 = 2081;
constexpr int16_t kMsgReplaceOrAppend2 = 2082;
constexpr int16_t kMsgCancelButton = 2083;
constexpr int16_t kMsgAppendButton = 2084;
constexpr int16_t kMsgReplaceButton = 609;
constexpr size_t kCollectBlock = 5000;
constexpr const char* kCrLf = "\r\n";

// Draws a record of a work file: op 11 and 28 move, op 10 and 12 draw; op 151 takes its
// pen colour.
void DrawWorkRecord(const TVectorRecord& r) {
    switch (r.Op) {
        case op::ContourStart:
        case op::ContourStart3D: MoveToWorld(r.X, r.Y); break;
        case op::Point:
        case op::Point3D: LineToWorld(r.X, r.Y); break;
        case op::ColourRecord: SetDrawColour(GetColourRecordColour(r)); break;
        default: break;
    }
}

// Contour starts count here, so the extents take in the point where a path begins. Records of
// other ops stay out because their X and Y need not be positions, as in a colour record.
bool WidensExtents(uint8_t o) {
    return o == op::Point || o == op::ContourStart || o == op::Point3D || o == op::ContourStart3D;
}

// The order of the visited layers: last ... 0 (or 0 ... last ascending), with kCollectLayer10Last
// the layer 10 taken out of the loop and visited after it.
std::vector<int> VisitOrder(int last, uint16_t flags) {
    // For last = 15 with layer 10 taken out, the order is 15 ... 11, 9 ... 0, 10; ascending it is
    // 0 ... 9, 11 ... 15, 10.
    std::vector<int> order;
    const bool tenLast = (flags & kCollectLayer10Last) != 0;
    for (int i = 0; i <= last; ++i) {
        const int n = (flags & kCollectAscending) != 0 ? i : last - i;
        if (tenLast && n == 10) continue;
        order.push_back(n);
    }
    // Without the test on last, a shorter range would get a layer 10 that it does not contain.
    if (tenLast && last >= 10) order.push_back(10);
    return order;
}

// Appends one work file to the open target as a block, with its header patched.
void AppendWorkFileBlock(TFileVar& target, const std::string& name, int layer) {
    TFileVar source;
    AssignFile(source, name);
    // FileMode is global: 0 opens the work file for reading only, and the old value is put back at
    // once so that later opens are not affected.
    const uint8_t mode = FileMode;
    FileMode = 0;
    ResetFile(source, sizeof(TVectorRecord));
    FileMode = mode;
    // A work file that cannot be opened is skipped without a message, as a layer without paths may
    // have none.
    if (TakeIOResult() != 0 || !source.IsOpen()) return;
    if (FileSizeOf(source) <= kEmptyWorkFileRecords) {
        CloseFile(source);
        return;
    }
    // Remembers where the block begins, because its header can be corrected only when all its
    // points have been seen.
    const int64_t start = FileSizeOf(target);
    float minX = 10000.0f, minY = 10000.0f, maxX = -10000.0f, maxY = -10000.0f;
    SetDrawColour(GetPenColour(static_cast<int16_t>(layer)));
    std::vector<TVectorRecord> block(kCollectBlock);
    TVectorRecord last{};
    bool any = false;
    for (;;) {
        uint32_t got = 0;
        BlockRead(source, block.data(), kCollectBlock, got);
        if (TakeIOResult() != 0 || got == 0) break;
        uint32_t written = 0;
        BlockWrite(target, block.data(), got, written);
        if (CheckIOResult() != 0 || written != got) break;
        for (uint32_t i = 0; i < got; ++i) {
            const TVectorRecord& r = block[i];
            if (WidensExtents(r.Op)) {
                const float x = r.X, y = r.Y;  // copies: the records are packed
                minX = std::min(minX, x);
                minY = std::min(minY, y);
                maxX = std::max(maxX, x);
                maxY = std::max(maxY, y);
            }
            DrawWorkRecord(r);
        }
        last = block[got - 1];
        any = true;
        // A short block ends the copy: 12,000 records are read as 5000, 5000 and 2000. With
        // exactly 10,000 a third read returns 0 and ends the loop above.
        if (got < kCollectBlock) break;
    }
    CloseFile(source);
    if (!any) return;

    int64_t end = FileSizeOf(target);
    // If 100 records copied to an empty target end with op 9, end becomes 99, the count 100, and
    // the new end record replaces the old one. Without op 9 at the end, end stays 100, the count
    // is 101 and the end record is added behind.
    if (last.Op == op::PathEnd) --end;  // that end record is written again below
    TVectorRecord header[4] = {};
    uint32_t done = 0;
    SeekFile(target, start);
    // The four records are read back first so that the fields not set below keep the values of the
    // work file.
    BlockRead(target, header, 4, done);
    if (TakeIOResult() != 0 || done != 4) return;
    header[0].X = minX;
    header[0].Y = minY;
    // The count goes in as the bit pattern of a 32-bit integer, not as a float value, so a reader
    // has to take the bits back. It includes the header and the end record.
    header[0].Z = IntToFloatBits(static_cast<int32_t>(end - start + 1));
    header[1].X = maxX;
    header[1].Y = maxY;
    header[1].Z = minX;
    header[3].Y = minY;
    SeekFile(target, start);
    BlockWrite(target, header, 4, done);
    const TVectorRecord endRecord{op::PathEnd, 0.0f, 0.0f, 0.0f};
    SeekFile(target, end);
    BlockWrite(target, &endRecord, 1, done);
    // The end record may have been written over an old one, so the position is set to the end
    // explicitly for the next block.
    SeekFile(target, FileSizeOf(target));
    CheckIOResult();
}

}  // namespace

// ---- Collecting ---------------------------------------------------------------------------

void CollectLayerWorkFiles(const std::string& targetName, uint16_t flags) {
    const uint16_t kind = flags & kCollectKindMask;
    // Tested before the target is opened, since opening it without kCollectAppend would already
    // empty it.
    if (kind != kCollectWorkFiles && kind != kCollectPathFiles) return;
    TFileVar target;
    AssignFileChecked(target, targetName);
    if ((flags & kCollectAppend) != 0) {
        // Mode 2 opens for reading and writing; both are needed, as each block's header is read
        // back from the target and rewritten.
        ResetFileChecked(target, sizeof(TVectorRecord), 2);
        if (target.IsOpen()) SeekFile(target, FileSizeOf(target));
    } else {
        RewriteFileChecked(target, sizeof(TVectorRecord));
    }
    if (!target.IsOpen()) return;
    if ((flags & kCollectKeepView) == 0) ClearGraphicArea();
    for (int n : VisitOrder(kLastCollectedWorkLayer, flags))
        AppendWorkFileBlock(target, kind == kCollectWorkFiles ? WLayerFileName(n) : PLayerFileName(n), n);
    CloseFileChecked(target);
}

uint16_t GetLayer10LastFlag() {
    // Zeroed first, so that if the read fills nothing the value tested below is 0 and layer 10
    // comes last.
    TSpecialCuttingParams s{};
    ReadParamSection(kSpecialCuttingSection, &s, sizeof s);
    return TAutoCorrectionView(s).AZ() == 0 ? kCollectLayer10Last : 0;
}

// ---- The transfer -----------------------------------------------------------------------------

void TransferLayerWorkFiles(uint8_t kind) {
    if (!AnyLayerFileUsed(kind)) {
        ShowErrorMessage(kMsgNoObjects);
        return;
    }
    uint16_t layer = CurrentLayer;
    // The upper bound protects the index into LayerRecordCount below. Leaving here keeps the
    // globals of the previous transfer.
    if (!ChooseLayer(layer) || layer > MaxLayer) return;
    LayerTransferKind = kind;
    LayerTransferLayer = static_cast<uint8_t>(layer);
    // An empty layer has nothing to replace, so the question is skipped.
    if (LayerRecordCount[layer] <= 0) {
        CopyLayerWorkFilesToLayer(kCollectAppend);
        return;
    }
    // Stays 0 unless a button sets it; only 1 (append) and 2 (replace) act, and any other value
    // leaves the layer unchanged.
    int16_t choice = 0;
    AskButtonChoice(GetMessageText(kMsgReplaceOrAppendTitle, -39),
                    GetMessageText(kMsgReplaceOrAppend1, -39) + kCrLf + GetMessageText(kMsgReplaceOrAppend2, -39),
                    GetMessageText(kMsgAppendButton, -39), "OK", GetMessageText(kMsgReplaceButton, -39), "LOESCHEN",
                    GetMessageText(kMsgCancelButton, -39), "Abbruch", 0, 0, choice);
    if (choice == 1)
        CopyLayerWorkFilesToLayer(kCollectAppend);
    else if (choice == 2)
        CopyLayerWorkFilesToLayer(0);
}

void CopyLayerWorkFilesToLayer(uint16_t appendFlag) {
    const uint8_t layer = LayerTransferLayer;
    // Has to come before the collection, which changes the layer's file in place or empties it.
    TakeLayerUndoSnapshot(layer);
    const std::string file = LayerFileName(layer);
    // The flags are separate bits, so adding them equals combining them: 0x10 + 0x80 + 1 gives
    // 0x91. Only the W files take the layer 10 rule; neither kind asks for ascending order, so
    // layer 15 is visited first.
    if (LayerTransferKind == kCollectWorkFiles)
        CollectLayerWorkFiles(file, static_cast<uint16_t>(GetLayer10LastFlag() + appendFlag + kCollectWorkFiles));
    else if (LayerTransferKind == kCollectPathFiles)
        CollectLayerWorkFiles(file, static_cast<uint16_t>(appendFlag + kCollectPathFiles));
    // The next transfer decides by this count whether it has to ask about replacing.
    LayerRecordCount[layer] = GetRecordCount(file);
}

// ---- P work files -------------------------------------------------------------------------

void MakePLayerFileName(int n, std::string& name) { name = "PLayer" + std::to_string(n) + ".TMP"; }

// The files are taken in WorkFolder, where the passes write them: a name relative to the
// current folder could delete a file of the same name in a folder of the user's.
void DeletePLayerFiles(int16_t first) {
    // A negative first starts at 0, and one above the last number deletes nothing.
    for (int n = std::max<int>(first, 0); n <= kLastPLayerFile; ++n) {
        std::string name;
        MakePLayerFileName(n, name);
        DeleteFileIfExists(WorkFilePath(name));
    }
}

// With kind 0 a copy step would collect nothing until a transfer sets the pair again.
void ResetLayerWorkFiles() {
    LayerTransferKind = 0;
    LayerTransferLayer = 0;
}

}  // namespace zevo
