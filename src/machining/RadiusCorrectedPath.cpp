/*
 * Turns the contours of the active objects into a finishing path offset by the tool radius, with
 * an optional clearing, and appends both to a layer file. MakePathForActiveObjects is the shared
 * core: it asks the questions, brackets the call of GenerateRadiusCorrectedPath with the tool
 * header's start and finish, and records the job. The interactive command and the job-list twin
 * are thin wrappers around it that differ in how they treat text, source objects and the view. The
 * stages hand their data on through fixed work files, so their order matters. Errors travel in the
 * global CalcErrorCode, which the later stages test before they run.
 */
#include "machining/RadiusCorrectedPath.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/ErrorNumbers.h"
#include "core/Geometry.h"
#include "core/JobDatabase.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/RecordFiles.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorFileOps.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "machining/LayerPathBlock.h"
#include "machining/SpecialCuttingRecord.h"
#include "platform/Dc.h"
#include "text/SignText.h"
#include "text/TextToPaths.h"
#include "toolpath/ContourDirection.h"
#include "toolpath/ContourLinking.h"
#include "toolpath/OffsetLines.h"
#include "toolpath/OffsetResult.h"
#include "toolpath/OffsetWrappers.h"
#include "toolpath/PointReduction.h"
#include "tooltable/ToolHeader.h"
#include "ui/ErrorReporter.h"
#include "ui/NotAvailable.h"
#include "ui/RedrawModes.h"
#include "ui/SpecialDataQuestions.h"
#include "ui/StatusLine.h"

namespace zevo {

// The cells start empty. Each toolpath cell is tested with IsFilled through Available before its
// call; only CopyJobFileHook is called untested, because an empty cell there simply means no copy.
Hook<void(const std::string& source, const std::string& outlineFile, uint8_t boxFromData, float spacing, float angle,
          const TWorldRect& rectangle, int16_t pen)>
    HatchContoursHook;
Hook<void(const std::string& source, const std::string& destination, const std::string& outlineFile,
          uint8_t boxFromData, float spacing, float angle, const TWorldRect& rectangle, int16_t pen)>
    HatchContoursAltHook;
Hook<void(const std::string& source, const std::string& destination, const TVectorArray& boundary, float radius,
          int16_t pen, bool linkAlways, bool forward)>
    LinkContoursInsideHook;
Hook<void(const std::string& target, const std::string& boundaryFile, bool noBoundary, float to, float radius,
          float step, float depth, TSpecialCuttingParams& params, const TWorldRect& frame, int16_t pen)>
    PocketWithRingsHook;
Hook<void(const std::string& source, const std::string& target, bool clamp, float factorB, float depthA,
          uint16_t colour)>
    CutPathAtSurfaceHook;
Hook<void(const std::string& source, const std::string& target)> CopyJobFileHook;

namespace {

constexpr int16_t kPreviewPen = 12;
constexpr float kThinTolerance = 0.01f;
constexpr float kThinMinimum = 0.0001f;
constexpr float kSmallestTip = 0.001f;
// A 2D+3D or 3D path needs a cutting radius this much above the tip radius.
constexpr float kSmallestFlankWidth = 0.0001f;
// 36 degrees in radians, the unit in which the rounding angle is also handed to the offset engine.
constexpr float kMaxCornerAngle = static_cast<float>(kPi / 5);
constexpr float kDegrees = static_cast<float>(kPi / 180.0);
constexpr uint16_t kNoPreview = 0x8000;
constexpr uint16_t kCloseness = 1;

constexpr int32_t kErrNoFlankAngle = 52;
constexpr int32_t kErrTipTooSmall = 51;
constexpr int16_t kMsgBallRadius = 1105;
constexpr int16_t kMsg3DNoClearing = 2899;
constexpr int16_t kMsg3DNoClearing2 = 2900;
constexpr uint8_t kSpecialDataParts = 7;  // tool records, 3D points, start marks
constexpr uint16_t kSpecialDataPen = 12;
constexpr uint16_t kUndoParts = kUndoActiveObjects | kUndoAllLayers | kUndoSignTexts;  // 14
constexpr uint8_t kExitAccepted = 8;
constexpr uint8_t kRefreshAfterMachining = 2;

// The NaN test has to come first: both comparisons of std::clamp are false for NaN, so it would
// hand the NaN back unchanged.
float Clamped(float value, float low, float high) {
    if (std::isnan(value)) return low;
    return std::clamp(value, low, high);
}

int16_t ClampedChoice(int16_t value, int16_t low, int16_t high) { return std::clamp(value, low, high); }

// A step whose toolpath routine is not built in yet: the command's "not available yet".
bool Available(bool filled, const char* routine) {
    // Shows the message but sets no error code itself, so a caller that leaves its step here still
    // lets the later stages run.
    if (!filled) ShowCommandNotAvailable(routine);
    return filled;
}

// The linking's file failure as CalcErrorCode.
void TakeLinkingStatus() {
    // An error already set is kept; the file status counts only when nothing failed before it.
    if (ReliefStatus != 0 && CalcErrorCode == 0) CalcErrorCode = CalcErrorForReliefStatus(ReliefStatus);
}

// The clearing of job.ClearingMethod into the layer file of job.Layer: hatch lines (1
// linked within the finishing path, 2 as separate lines) or rings (3, linked); 4 nothing.
// A step whose routine is not built in shows so and writes nothing.
void Clear(TCamJobRecord& job, const TToolRecord& tool, TSpecialCuttingRecord& special, const TExtentsPair2D& extents,
           float radius, float distance, const TVectorArray& finishing) {
    const std::string layer = LayerFileName(job.Layer);
    const auto pen = static_cast<int16_t>(GetPenColour(job.Layer));
    const float overlap = job.Overlap;
    const float tip = tool.FrS;
    // The tip radius here is the bare FrS, without the job's offset. With FrS 1.5 an overlap of 0
    // gives a spacing of 3.0, the full tip diameter, and an overlap of 50 gives (2 - 1) x 1.5 =
    // 1.5.
    const float spacing = (2.0f - overlap / 50.0f) * tip;
    const float angle = job.HatchAngle * kDegrees;
    const uint8_t inside = job.Side == 2 ? 1 : 0;
    const bool linkAlways = special.LinkAlways != 0;
    switch (job.ClearingMethod) {
        case 1:
            if (!Available(HatchContoursHook.IsFilled(), "HatchContours")) return;
            // The hatching replaces its source file by the hatch lines, so it gets a copy and the
            // finishing path's file stays intact.
            CopyVectorFile(WorkFilePath(kCorrectedFinishingFile), WorkFilePath(kCorrectedHatchFile), kCopyReplace, 0);
            HatchContoursHook(kCorrectedHatchFile, FrameFileName(), inside, spacing, angle, PlateRect, pen);
            // Tested only after the hatching: without the linking routine the hatch lines stay in
            // their work file and nothing reaches the layer.
            if (CalcErrorCode != 0 || !Available(LinkContoursInsideHook.IsFilled(), "LinkContoursInside")) return;
            LinkContoursInsideHook(kCorrectedHatchFile, layer, finishing, spacing, pen, linkAlways, true);
            TakeLinkingStatus();
            return;
        case 2:
            if (!Available(HatchContoursAltHook.IsFilled(), "HatchContoursAlt")) return;
            CopyVectorFile(WorkFilePath(kCorrectedFinishingFile), WorkFilePath(kCorrectedHatchFile), kCopyReplace, 0);
            // Needs no linking step, since this routine appends its lines straight to the layer.
            HatchContoursAltHook(kCorrectedHatchFile, layer, FrameFileName(), inside, spacing, angle, PlateRect, pen);
            return;
        case 3: {
            if (!Available(PocketWithRingsHook.IsFilled(), "PocketWithRings")) return;
            // The direction chosen in the form overrides the stored setting. It must be set before
            // ToSectionLayout below builds params from the record.
            special.ClimbMilling = job.Direction == 2 ? 1 : 0;
            TWorldRect frame = ExtentsRect(extents);
            const float x1 = frame.X1, y1 = frame.Y1, x2 = frame.X2, y2 = frame.Y2;
            const float px1 = PlateRect.X1, py1 = PlateRect.Y1, px2 = PlateRect.X2, py2 = PlateRect.Y2;
            // The frame becomes the union of the plate and the extents widened by the offset
            // distance. With X extents 10 to 50, distance 3 and a plate from 0 to 40, X1 is min(7,
            // 0) = 0 and X2 is max(53, 40) = 53.
            frame.X1 = std::min(x1 - distance, px1);
            frame.Y1 = std::min(y1 - distance, py1);
            frame.X2 = std::max(x2 + distance, px2);
            frame.Y2 = std::max(y2 + distance, py2);
            // Half the hatch spacing for the same overlap: FrS 1.5 and overlap 50 give 0.75.
            const float step = (1.0f - overlap / 100.0f) * tip;
            CreateEmptyFile(WorkFilePath(kCorrectedRingFile));
            TSpecialCuttingParams params = ToSectionLayout(special);
            PocketWithRingsHook(kCorrectedRingFile, FrameFileName(), inside != 0, distance, radius, step, distance,
                                params, frame, pen);
            if (CalcErrorCode != 0 || !Available(LinkContoursInsideHook.IsFilled(), "LinkContoursInside")) return;
            // Rings are linked over up to the full cutting diameter, offset included, whereas the
            // hatch lines use their own spacing.
            LinkContoursInsideHook(kCorrectedRingFile, layer, finishing, 2.0f * radius, pen, linkAlways, false);
            TakeLinkingStatus();
            return;
        }
        default: return;
    }
}

// The job entry of the path: the buffer's queue file (while the job list is active), the
// record appended to the job database, its number in the path's header when one was
// written.
void RecordJob(const TCamJobRecord& job, bool headerWritten, int32_t headerStart) {
    // The free name must be settled before the copy and the job entry, because both refer to the
    // same queue file.
    std::string queueFile = MakeJobQueueFileName(1);
    FindFreeJobQueueFileName(queueFile);
    CopyJobFileHook(WorkFilePath(kActiveObjectsFile), WorkFilePath(queueFile));
    EnsureJobDatabase();
    int32_t position = 0;
    // The record is stored as its raw 71 bytes, so the packed layout of TCamJobRecord is also the
    // layout in the database. The entry comes before the header's mark, which needs the position
    // it yields.
    WriteJobEntry(position, kJobKeyContourMilling, queueFile, &job, sizeof job, true);
    // Without a header there is no path of this job to mark; another path's header must
    // not get its number.
    if (headerWritten) SetPathJobNumber(CurrentLayerFileName(), headerStart, position);
}

// Steps 2 to 12 of the command; true when the form was accepted and the path made, job
// then holds the accepted parameters.
bool MakePathForActiveObjects(TCamJobRecord& job) {
    if (!ConfirmEditSpecialData(WorkFilePath(kActiveObjectsFile), kSpecialDataPen, kSpecialDataParts)) return false;
    TToolRecord tool{};
    uint8_t exitCode = 0;
    AskRadiusCorrectedPathParams(job, tool, exitCode);
    if (exitCode != kExitAccepted) return false;
    // Taken after the form is accepted, so that cancelling leaves no undo step, and before the
    // first change, since the worker later overwrites the active objects file.
    TakeUndoSnapshot(kUndoParts);

    CreateEmptyFile(WorkFilePath(kParkingFile));
    OrientContoursByNesting(WorkFilePath(kActiveObjectsFile), WorkFilePath(kParkingFile), 0, 1, 1);

    const uint8_t sourceLayer = CurrentLayer;
    // CurrentLayer is switched to the target layer for the calls below that work on the current
    // layer, and is put back at the end. An early return added in between would leave the user on
    // the wrong layer.
    CurrentLayer = static_cast<uint8_t>(job.Layer);
    const std::string layer = CurrentLayerFileName();
    EnsureFileExists(layer);
    const bool withHeader = job.SaveWithTool == kJobYes && job.ToolIndex >= 0;
    TToolHeader header{};
    int32_t start = 0, start2 = 0;
    uint8_t channel = 0;
    if (withHeader) {
        OpenChannel(layer, 1, channel, 2);
        if (channel != 0) {
            SeekChannelEnd(channel);
            WriteToolHeader(static_cast<uint16_t>(job.Layer), channel, tool, kRadiusCorrectedFunctionCode, header,
                            start, start2);
            // The channel is closed here because the worker appends to the same layer file by
            // name; it is opened again afterwards to finish the header.
            CloseChannel(channel);
        }
    }
    // Also false when the layer could not be opened; then neither the header's finish nor the job
    // number may touch the file.
    const bool headerWritten = withHeader && channel != 0;

    TExtentsPair2D extents{};
    GenerateRadiusCorrectedPath(job, tool, extents);

    // Opened again even without a header, because the layer's record count has changed and must be
    // refreshed.
    OpenChannel(layer, 1, channel, 2);
    if (channel != 0) {
        if (headerWritten) {
            SeekChannelEnd(channel);
            // Measured only now, after the worker has appended the path, so that start and end
            // enclose all of it.
            const int32_t end = FileSizeChecked(ChannelFiles[channel - 1]);
            FinishToolHeader(channel, ExtentsRect(extents), header, start, end);
        }
        LayerRecordCount[CurrentLayer] = FileSizeChecked(ChannelFiles[channel - 1]);
        CloseChannel(channel);
    }
    // Must run before CurrentLayer is restored, as it finds the header through
    // CurrentLayerFileName.
    RecordJob(job, headerWritten, start2);
    CurrentLayer = sourceLayer;
    return true;
}

}  // namespace

void ClampCamJobRecord(TCamJobRecord& job) {
    job.Offset = Clamped(job.Offset, -99.999f, 99.999f);
    job.CorrectionMethod = ClampedChoice(job.CorrectionMethod, 1, 3);
    job.Side = ClampedChoice(job.Side, 1, 2);
    job.Direction = ClampedChoice(job.Direction, 1, 2);
    job.ClearingMethod = ClampedChoice(job.ClearingMethod, 1, 4);
    job.HatchAngle = Clamped(job.HatchAngle, -180.0f, 180.0f);
    // The upper limit of 90 keeps the clearing from stalling: the hatch spacing stays at 0.2 x FrS
    // or more and the ring step at 0.1 x FrS or more.
    job.Overlap = Clamped(job.Overlap, 0.0f, 90.0f);
    job.RoundingAngle = Clamped(job.RoundingAngle, 5.0f, 180.0f);
    if (job.Layer < 0) job.Layer = 0;
}

// Stage 1: the checks of tool and offset. Stage 2: the contours thinned and turned, the
// engine. Stage 3: the finishing path into kCorrectedFinishingFile. Stage 4: the clearing
// into the layer. Stage 5: the finishing path after it.
void GenerateRadiusCorrectedPath(TCamJobRecord& job, TToolRecord& tool, TExtentsPair2D& extents) {
    TSpecialCuttingRecord special{};
    ReadSpecialCuttingRecord(special);
    CalcErrorCode = 0;
    ClampCamJobRecord(job);
    GetFileBoundsPair2DBuffered(WorkFilePath(kParkingFile), true, extents);
    const float offset = job.Offset;
    const float flank = tool.FWi;
    // Both tip and radius contain the offset, so it cancels in radius - tip. With cut width 4, FrS
    // 1 and offset 0.5, radius is 4.5 and tip 1.5, which gives a depth factor of 4.5 / 3 = 1.5.
    const float tip = tool.FrS + offset;
    if (flank == 0 && job.CorrectionMethod == kCorrection3D) CalcErrorCode = kErrNoFlankAngle;
    const float radius = GetToolCutWidth(tool) + offset;
    const float distance = OffsetTolerance(ExtentsRect(extents), radius);
    // A 2D+3D job whose tool has no flank angle is not an error: it falls through to the plain 2D
    // path. The test below is written as a negated comparison, so a NaN difference is refused too.
    const bool surfacePath = flank > 0 && job.CorrectionMethod > kCorrection2D;
    // The depth factor radius / (radius - tip) needs a flank that widens the cut.
    if (surfacePath && !(radius - tip > kSmallestFlankWidth)) CalcErrorCode = kErrNoFlankAngle;
    if (tool.FrK > 0) ShowWarning(GetMessageText(kMsgBallRadius, -39));
    // The last check wins: a tip that is too small replaces an error 52 set above. A tip of
    // exactly 0.001 is refused as well.
    if (tip <= kSmallestTip) CalcErrorCode = kErrTipTooSmall;

    ReduceContourPoints(WorkFilePath(kParkingFile), WorkFilePath(kActiveObjectsFile), kPreviewPen, kThinTolerance,
                        -static_cast<float>(special.ReduceScaleMode), distance, kThinMinimum);
    // Reversing a contour swaps its two sides. With Direction 2 the engine's side is 1 in both
    // cases: Side 1 leaves the contours as they are, Side 2 reverses them, and the same engine
    // side then falls on the other side of the contour.
    if (job.Direction == job.Side) ReverseAllContours(WorkFilePath(kActiveObjectsFile), kPreviewPen);
    const uint8_t side = job.Direction == 2 ? 1 : 0;
    if (CalcErrorCode == 0)
        OffsetContoursTestSeam(kActiveObjectsFile, side, distance, job.RoundingAngle * kDegrees, kMaxCornerAngle);
    ClearStatusLine();
    // Emptied before the error test, so that after a failure the load below finds no path and an
    // earlier run's result is not appended to the layer.
    CreateEmptyFile(WorkFilePath(kCorrectedFinishingFile));

    const auto pen = static_cast<uint16_t>(GetPenColour(job.Layer));
    if (CalcErrorCode == 0) {
        if (surfacePath) {
            SetDrawMode(platform::R2_COPYPEN, PlateColour);
            WriteOffsetResult("", kCorrectedSurfaceFile, side, distance, radius, 0.0f, 0, kNoPreview, kCloseness);
            // The routine appends, so it relies on the finishing file emptied above. The factor
            // stretches depths measured from 1: with 1.5 a Z of 3 becomes (3 - 1) x 1.5 + 1 = 4.
            // Only the 3D method sets the clamp.
            if (CalcErrorCode == 0 && Available(CutPathAtSurfaceHook.IsFilled(), "CutPathAtSurface"))
                CutPathAtSurfaceHook(WorkFilePath(kCorrectedSurfaceFile), WorkFilePath(kCorrectedFinishingFile),
                                     job.CorrectionMethod == kCorrection3D,
                                     radius / (radius - tip), tool.FEt, pen);
        } else {
            // Written to its own file first and copied only on success, so a failed offset leaves
            // the finishing file empty.
            OffsetContoursWithRetryTestSeam(kActiveObjectsFile, kCorrected2DFile, side, distance, radius, pen);
            if (CalcErrorCode == 0)
                CopyVectorFile(WorkFilePath(kCorrected2DFile), WorkFilePath(kCorrectedFinishingFile), kCopyReplace, 0);
        }
    }

    TVectorArray finishing{};
    // Loaded before the clearing, which needs it as the linking boundary, and kept in memory until
    // it is appended. Every way out from here on must pass FreeVectorArray.
    LoadVectorArray(WorkFilePath(kCorrectedFinishingFile), finishing);
    const bool clearingAsked = job.ClearingMethod >= 1 && job.ClearingMethod <= 3;
    // The 3D method skips only the clearing; its finishing path is still written below.
    if (job.CorrectionMethod == kCorrection3D && clearingAsked)
        ShowWarning(GetMessageText(kMsg3DNoClearing, -39) + "\r\n " + GetMessageText(kMsg3DNoClearing2, -39));
    else if (CalcErrorCode == 0)
        Clear(job, tool, special, extents, radius, distance, finishing);
    int32_t written = 0;
    // Appended last, so that the area is cleared before the finishing cut. There is no error test
    // here: when only the clearing failed, the finishing path is still written and the error is
    // reported afterwards.
    if (finishing.Count > 0) AppendVectorArray(LayerFileName(job.Layer), finishing, written);
    FreeVectorArray(finishing);
    if (CalcErrorCode > 0) ReportCalcError();
}

// Stage 1: the objects to machine. Stage 2: the path (steps of the job-list twin).
// Stage 3: the source objects kept or removed.
void RunRadiusCorrectedPath() {
    if (!ConvertActiveTextForPath()) return;
    // With nothing picked the whole current layer was copied into the buffer: these are
    // the records that were machined and that "delete source" removes.
    const bool picked = ActiveBufferInUse != 0;
    // Counted before the path is made, because the target may be this same layer. If it holds 120
    // records and the path adds 80, the 120 still separates the machined source from the new path.
    const int32_t sourceRecords = picked ? 0 : GetRecordCount(CurrentLayerFileName());
    TCamJobRecord job{};
    // Anything other than 'N' counts as "delete source", while the tool header needs exactly 'J'.
    // CurrentLayer is the source layer again at this point.
    if (MakePathForActiveObjects(job)) KeepOrDropSource(job.DeleteSource != kJobNo, sourceRecords);
    ClearStatusLine();
    CalcErrorCode = 0;
    RefreshView(kRefreshAfterMachining);
}

// Expects the objects already in the active objects file. It clears CalcErrorCode at both ends, so
// no error is carried from one job of the list into the next.
bool RunRadiusCorrectedPathForJob() {
    CalcErrorCode = 0;
    TCamJobRecord job{};
    const bool made = MakePathForActiveObjects(job);
    ClearStatusLine();
    CalcErrorCode = 0;
    return made;
}

}  // namespace zevo
