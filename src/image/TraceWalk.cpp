/*
 * Prepares the files around one trace run, lets the caller's engine work on the loaded raster
 * blocks and closes everything again. RunScanTraceEngine hands its engine to RunTraceOnBlocks
 * inside a lambda and turns the setup result into CalcErrorCode. An engine can collect its records
 * in a TraceRecordBuffer, which writes them to the open target in batches. It has to Flush that
 * buffer before it returns, because the target is closed right afterwards.
 */
#include "image/TraceWalk.h"

#include <algorithm>
#include <vector>

#include "core/ErrorNumbers.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/MainWindow.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/SystemServices.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "image/ScanRaster.h"
#include "platform/Dc.h"
#include "ui/Panels.h"

namespace zevo {

namespace {

// The colour tracers draw their records in.
constexpr uint16_t kTraceColour = 1;

// Clears the B bytes of row r in the raster file (only bytes the file holds).
void ClearRasterFileRow(TFileVar& scan, int64_t fileBytes, int32_t r, int32_t B) {
    // A file shorter than the raster is not extended: with B = 100, row 5 and 550 bytes in the
    // file, start is 500 and only 50 bytes are cleared.
    const int64_t start = int64_t{r} * B;
    const int64_t count = std::min<int64_t>(B, fileBytes - start);
    if (count <= 0) return;
    const std::vector<uint8_t> zeros(static_cast<size_t>(count), 0);
    SeekFile(scan, start);
    if (CheckIOResult() != 0) return;
    uint16_t done = 0;
    BlockWriteChecked(scan, zeros.data(), static_cast<uint16_t>(count), done);
}

}  // namespace

void TraceRecordBuffer::Flush() {
    if (buffer_.empty()) return;
    if (!failed_) {
        uint16_t done = 0;
        BlockWriteChecked(out_, buffer_.data(), static_cast<uint16_t>(buffer_.size()), done);
        if (done < buffer_.size()) {
            ShowErrorMessage(kMsgWriteError);
            failed_ = true;
            if (CalcErrorCode == 0) CalcErrorCode = kErrBlock;
        }
    }
    // Emptied after a failure too, so that further calls of Put do not let the buffer grow.
    buffer_.clear();
}

TraceSetup RunTraceOnBlocks(const std::string& rasterFile, const std::string& workFile, const std::string& target,
                            int32_t width, int32_t height, int64_t diskFree,
                            const std::function<void(TraceBlocks&, TFileVar&)>& engine) {
    TTraceBlockLayout layout;
    if (!GetTraceBlockLayout(width, height, layout)) {
        // A width below 8 gives no whole byte per row and ends without a message.
        if (width / 8 > 0 && height > 0) ShowErrorMessage(kMsgScanTooLargeToTrace);
        return TraceSetup::NoRaster;
    }
    TFileVar scan;
    AssignFileChecked(scan, rasterFile);
    ResetFileChecked(scan, 1, 2);
    if (!scan.IsOpen()) return TraceSetup::FileFailed;
    const int64_t scanBytes = FileSizeOf(scan);
    if (TakeIOResult() != 0) {
        CloseFileChecked(scan);
        CalcErrorCode = kErrPosOrSize;
        return TraceSetup::FileFailed;
    }
    // Strictly more room is needed: 4 blocks of 60000 bytes ask for more than 480000 free bytes.
    // Nothing has been created yet, so only the raster needs closing.
    if (diskFree <= 2 * int64_t{layout.Blocks} * layout.BlockBytes) {
        CloseFileChecked(scan);
        return TraceSetup::NoDisk;
    }
    TFileVar swap, out;
    AssignFileChecked(swap, workFile);
    RewriteFileChecked(swap, static_cast<uint16_t>(layout.BlockBytes));
    AssignFileChecked(out, target);
    RewriteFileChecked(out, sizeof(TVectorRecord));
    TraceSetup result = TraceSetup::FileFailed;
    if (swap.IsOpen() && out.IsOpen()) {
        // The rows must be cleared before Load brings the raster into the blocks. With a height of
        // 1 the first row is also the last.
        ClearRasterFileRow(scan, scanBytes, 0, layout.BytesPerRow);
        if (height > 1) ClearRasterFileRow(scan, scanBytes, height - 1, layout.BytesPerRow);
        TraceBlocks blocks(layout, height, scan, swap, scanBytes);
        if (blocks.Load(TraceFreeMemoryTestSeam())) {
            engine(blocks, out);
            result = TraceSetup::Traced;
        }
    }
    if (swap.IsOpen()) CloseFileChecked(swap);
    if (out.IsOpen()) CloseFileChecked(out);
    if (scan.IsOpen()) CloseFileChecked(scan);
    return result;
}

void RunScanTraceEngine(const std::string& target, const std::function<void(TraceBlocks&, TFileVar&)>& engine) {
    CalcErrorCode = 0;
    bool cancelled = false;
    const TraceSetup setup =
        RunTraceOnBlocks(WorkFilePath(kScanFile), WorkFilePath(kScanWorkFile), target, ScanWidth, ScanHeight,
                         TraceDiskFreeTestSeam(0), [&](TraceBlocks& blocks, TFileVar& out) {
                             engine(blocks, out);
                             // Noted before the files are closed, since a failing checked close
                             // may set another code; kErrCancelled is put back at the end.
                             cancelled = CalcErrorCode == kErrCancelled;
                         });
    if (setup == TraceSetup::NoRaster) CalcErrorCode = kErrCancelled;
    if (setup == TraceSetup::NoDisk) {
        ShowErrorMessage(kMsgNoDiskRoom);
        CalcErrorCode = kErrCancelled;
    }
    if (cancelled) CalcErrorCode = kErrCancelled;
}

void InTraceFrame(const std::function<void()>& run) {
    PumpMessages();
    SetClipWindow(0, HeaderHeight, MenuPanelLeft - 1, ScreenHeight);
    SetDrawMode(platform::R2_COPYPEN, kTraceColour);
    run();
    ResetClipWindow();
}

}  // namespace zevo
