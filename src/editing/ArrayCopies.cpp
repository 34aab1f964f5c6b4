/*
 * Writes copies of the active objects into the current layer, each turned and shifted by its own
 * transform. The channels are opened once, copy after copy is then appended, and the close gives
 * back what the open took. Each pass changes the records inside the shared RecordBuffer, between
 * reading a block and writing the same block out.
 */
#include "editing/ArrayCopies.h"

#include "core/ActiveObjects.h"
#include "core/Colours.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "ui/VectorDrawing.h"

namespace zevo {
namespace {

constexpr uint8_t kReadOnly = 0;
constexpr uint8_t kReadWrite = 2;
constexpr int kCopyPenMode = 13;
constexpr int kCrossHatch = 8;

bool IsPointOp(uint8_t o) { return o == op::Point || o == op::ContourStart || o == op::Point3D; }

// Both offsets from the pivot are taken before X is overwritten. With pivot (10, 0), Cos 0, Sin 1
// and Dx 5, the point (12, 0) turns to (10, 2) and lands on (15, 2).
void Transform(TVectorRecord& r, const TCopyTransform& t) {
    if (t.Turn) {
        const double x = double{r.X} - t.PivotX, y = double{r.Y} - t.PivotY;
        r.X = static_cast<float>(t.PivotX + x * t.Cos - y * t.Sin);
        r.Y = static_cast<float>(t.PivotY + x * t.Sin + y * t.Cos);
    }
    r.X = r.X + t.Dx;
    r.Y = r.Y + t.Dy;
}

}  // namespace

bool OpenArrayChannels(TArrayChannels& channels) {
    channels = TArrayChannels{};
    OpenChannel(WorkFilePath(kActiveObjectsFile), 1, channels.Source, kReadOnly);
    if (channels.Source == 0) return false;
    OpenChannel(CurrentLayerFileName(), 1, channels.Target, kReadWrite);
    if (channels.Target == 0) {
        CloseChannel(channels.Source);
        channels.Source = 0;
        return false;
    }
    SeekChannelEnd(channels.Target);
    // A buffer that is already allocated belongs to the caller's side; it is used here, but the
    // close does not free it.
    channels.OwnBuffer = RecordBuffer == nullptr;
    if (channels.OwnBuffer) AllocChannelBuffer(1, true);
    const uint16_t pen = CurrentLayerPen();
    SetDrawMode(kCopyPenMode, pen);
    SetFillStyle(kCrossHatch, pen);
    return true;
}

bool AppendTransformedCopy(const TArrayChannels& channels, const TCopyTransform& transform) {
    SeekChannel(channels.Source, 0);
    uint16_t read = 0;
    // A block that is not full ends the loop: 12000 records come as 5000, 5000 and 2000.
    do {
        ReadChannel(channels.Source, kBlockRecords, read);
        for (uint16_t i = 0; i < read; ++i) {
            TVectorRecord& r = RecordBuffer[i];
            // Other records stay unchanged and undrawn, but still reach the layer because the
            // whole block is written below.
            if (!IsPointOp(r.Op)) continue;
            Transform(r, transform);
            DrawVectorRecord(r);
        }
        uint16_t written = 0;
        if (read > 0) WriteChannel(channels.Target, read, written);
        if (written < read) {
            ShowErrorMessage(kMsgWriteError);
            return false;
        }
    } while (read == kBlockRecords);
    return true;
}

void CloseArrayChannels(TArrayChannels& channels) {
    if (channels.Target != 0) CloseChannel(channels.Target);
    if (channels.Source != 0) CloseChannel(channels.Source);
    if (channels.OwnBuffer) AllocChannelBuffer(1, false);
    channels = TArrayChannels{};
}

void FinishArray(bool complete) {
    FlushPolygon();
    if (complete) ClearActiveObjects();
    UpdateCurrentLayerRecordCount();
}

}  // namespace zevo
