/*
 * Overwrites the working relief with its edge image, slices that into a one-layer scan, thins the
 * scan and follows its centre lines as vectors, which are copied to the clipboard file in colour
 * 11. Since edge detection reads the backup and writes the working file, the backup must come
 * first, and the restore at the end is what brings the real relief back.
 */
#include "image/ReliefOutlineTrace.h"

#include <string>

#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "image/CentreLineTracer.h"
#include "image/ScanFilters.h"
#include "image/ScanRaster.h"
#include "relief/ReliefEdgeDetection.h"
#include "relief/ReliefShading.h"
#include "relief/ReliefSlicing.h"
#include "reliefformats/ReliefRasterPanel.h"

namespace zevo {

namespace {

constexpr const char* kBackupRelief = "RELAR0.BAK";
constexpr const char* kTraceFile = "VekAR1.TMP";
constexpr const char* kClipboardFile = "VekArZw.TMP";
constexpr const char* kScanFile = "Scan0.TMP";
constexpr int32_t kClipboardColour = 11;
constexpr uint8_t kExitCancelled = 3;

}  // namespace

void TraceReliefOutline() {
    if (!CurrentReliefPresent()) {
        ShowErrorMessage(kMsgNoReliefData);
        return;
    }
    BackupRelief();
    uint8_t exitCode = 0;
    const int16_t sensitivity = AskEdgeSensitivity(exitCode);
    if (exitCode != kExitCancelled) {
        DetectReliefEdges(kBackupRelief, ReliefFileName, sensitivity);
        if (SliceReliefToScan(ReliefFileName, kScanFile, true, -1.0f) == 1) {
            TReliefHeader header{};
            ReadCurrentReliefHeader(header);
            ThinScan();
            // The origin handed over is one cell less in X and two cells less in Y than the
            // relief's: origin 0, 0 with cells of 0.1 gives -0.1, -0.2.
            TraceCentreLines(ScanZoomFactor, ScanFirstScreenRow, ScanZoomReduced != 0, header.CellSizeX,
                             header.CellSizeY, header.OriginX - header.CellSizeX,
                             header.OriginY - 2 * header.CellSizeY, WorkFilePath(kTraceFile));
            CopyVectorFile(kTraceFile, kClipboardFile, kCopyReplace, kClipboardColour);
            CreateEmptyFile(kTraceFile);
            CreateEmptyFile(kScanFile);
        }
    }
    RestoreRelief();
    DrawCurrentRelief();
}

}  // namespace zevo
