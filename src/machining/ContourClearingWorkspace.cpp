/*
 * Runs a multi-pass engraving job on a file of contours: it prepares them once, offsets them for
 * each row of the tool table, clears the remaining area and sorts the paths in numbered work
 * layers. The steps hand their data on through work files, several of which are emptied,
 * overwritten or renamed on the way, so their order matters. Failure travels in the global
 * CalcErrorCode, which later steps test before they start; some codes are cleared on purpose
 * because they stand for an empty result. The contours are also loaded, shown and counted here,
 * and old results deleted.
 */
#include "machining/ContourClearingWorkspace.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorFileChecks.h"
#include "core/VectorFileOps.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "drawing/VectorFileFilters.h"
#include "machining/SpecialCutting.h"
#include "toolpath/ContourZones.h"
#include "machining/SpecialCuttingRecord.h"
#include "text/HzeFont.h"
#include "text/TextToPaths.h"
#include "toolpath/ContourDirection.h"
#include "toolpath/ContourZones.h"
#include "toolpath/EngravingPaths.h"
#include "toolpath/HatchEngine.h"
#include "toolpath/OffsetEngine.h"
#include "toolpath/OffsetResult.h"
#include "toolpath/OffsetWrappers.h"
#include "toolpath/PathChecks.h"
#include "toolpath/PointReduction.h"
#include "toolpath/ZonedHatching.h"
#include "tooltable/AutoCorrectionForm.h"
#include "ui/CursorTracking.h"
#include "ui/ErrorReporter.h"
#include "ui/ProgressBar.h"
#include "ui/RedrawModes.h"
#include "ui/Questions.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewFurniture.h"
#include "ui/ViewTransform.h"
#include "ui/Waits.h"

namespace zevo {

uint8_t WorkLayersPresent = 0;


namespace {

constexpr int16_t kMsgSpecialRecords = 58;
constexpr int16_t kMsgSpecialRecords2 = 1082;
constexpr int16_t kMsgBallTools = 1105;
constexpr int16_t kMsgRingZoneFailed = 628;
constexpr int16_t kMsgRingZoneFailed2 = 629;
constexpr int16_t kMsgDeleteResults = 9;

constexpr int32_t kErrNoTipRadius = 51;
constexpr int32_t kErrCrossingContours = 53;
// Cleared after a ring offset and after a zone group, so an empty result there does not stop the
// job. Set during the preparation, it does.
constexpr int32_t kErrTooFewRecords = 100;
constexpr int16_t kStatusTooFewRecords = 1103;
constexpr int32_t kErrRingOpen = 102;
constexpr int kWorkLayerCount = 16;

constexpr const char* kZoneOrderedFile = "VekARH01.TMP";

std::string Work(const char* name) { return WorkFilePath(name); }

void EmptyWorkFile(const char* name) { CreateEmptyFile(Work(name)); }

// The shared state of one multi-pass run (RunMultiPassPasses and its nested steps).
struct TMultiPassRun {
    // Borrowed, like Rect: both belong to the caller of RunMultiPassPasses and must outlive the
    // run.
    const TToolPassList* Rows = nullptr;
    TSpecialCuttingRecord Rec{};
    float ClearingAngle = 0;
    float ClearingWidth = 0;
    float Allowance = 0;
    uint8_t Method = 'Z';
    uint8_t OffsetMode = 'G';
    // 'V' means recessed. In a zone run that is not recessed as a whole, it is set anew for each
    // group.
    uint8_t Letter = 'E';
    TWorldRect* Rect = nullptr;
    // An index, not a count: the pass loops include this row.
    uint8_t LastPass = 0;
    float LargestWidth = 0;
    uint16_t WidestPen = 0;
    float Tolerance = 0;
    // Kept apart from CalcErrorCode, which is cleared after each ring pass so that the next pass
    // can run.
    bool RingZoneError = false;
};

// Copies byte for byte, so the two row types must agree in field order and field types too; the
// assertion notices just a difference in size. Change both together.
TEngravingPass AsEngravingPass(const TToolPass& row) {
    static_assert(sizeof(TToolPass) == sizeof(TEngravingPass));
    TEngravingPass pass;
    std::memcpy(&pass, &row, sizeof pass);
    return pass;
}

// The pass list as the clearing methods read it (the same 29-byte rows).
std::array<TEngravingPass, kPassRows> AsEngravingPasses(const TToolPassList& rows) {
    std::array<TEngravingPass, kPassRows> passes{};
    for (int i = 0; i < kPassRows; ++i) passes[static_cast<size_t>(i)] = AsEngravingPass(rows[i]);
    return passes;
}

float Width(const TMultiPassRun& run, int i) { return (*run.Rows)[i].Radius + run.Allowance; }

// The contours of "VekARH0.TMP", point-reduced, oriented and checked, into "VekAR1.TMP".
void PreparePassContours(TMultiPassRun& run) {
    ClearStatusLine();
    StartWorkClock();
    ReadSpecialCuttingRecord(run.Rec);
    // A code left over from an earlier action would stop the steps below, which test it.
    CalcErrorCode = 0;
    ReliefStatus = 0;
    run.LastPass = LastPassIndex(*run.Rows);
    bool ballTools = false;
    run.LargestWidth = 0;
    for (int i = 0; i <= run.LastPass; ++i) {
        const TToolPass& row = (*run.Rows)[i];
        const float width = Width(run, i);
        // The first row sets the maximum whatever its width, so the pen is valid even if no width
        // is above zero. Of equal widths the earlier row's pen stays.
        if (i == 0 || width > run.LargestWidth) {
            run.LargestWidth = width;
            run.WidestPen = row.Pen;
        }
        if (row.FrK > 0) ballTools = true;
        // The hatch spacing is a multiple of FrS and would shrink to nothing with it. The loop
        // still goes on, because the tolerance and the view need the widest tool; the job ends
        // after the layers are prepared.
        if (row.FrS <= 0.001f) CalcErrorCode = kErrNoTipRadius;
    }
    run.Tolerance = OffsetTolerance(PlateRect, run.LargestWidth);
    if (ballTools) ShowWarning(GetMessageText(kMsgBallTools, 200));
    TWorldRect frame;
    WidenExtentsToPlate(*run.Rect, frame, run.Tolerance);
    SetViewWindow(frame);
    TEngravingPass passes[kPassRows];
    for (int i = 0; i < kPassRows; ++i) passes[i] = AsEngravingPass((*run.Rows)[i]);
    PrepareLayersForTools(passes, run.LastPass);
    if (CalcErrorCode > 0) return;
    ReduceContourPoints(Work(kReselectFile), Work(kActiveObjectsFile), static_cast<int16_t>(GetPlateContrastColour()),
                        0.01f, -static_cast<float>(run.Rec.ReduceScaleMode), run.Tolerance, 0.0001f);
    // A closed triangle already takes four records: the start, two corners and the closing point.
    // Three or fewer cannot close round an area.
    if (GetRecordCount(Work(kActiveObjectsFile)) <= 3) {
        CalcErrorCode = kErrTooFewRecords;
        ReliefStatus = kStatusTooFewRecords;
        return;
    }
    EmptyWorkFile(kPathBuildFile);
    OrientContoursByNesting(Work(kActiveObjectsFile), Work(kPathBuildFile), 1, 0, 1);
    if (run.Rec.CheckCrossings && CheckPathIntersections(Work(kPathBuildFile), false, false)) {
        CalcErrorCode = kErrCrossingContours;
        return;
    }
    // The oriented copy takes its source's name only after the crossing check, so the later steps
    // find the contours under the one name they read.
    RenameFileTo(Work(kPathBuildFile), Work(kActiveObjectsFile));
    ClearStatusLine();
    if (CalcErrorCode <= 0) {
        const bool recessed = run.Letter == 'V';
        // The contours are turned round when climb milling and recessed are both set or both
        // unset; if just one holds, the orientation from the nesting step stays.
        if ((run.Rec.ClimbMilling && recessed) || (!run.Rec.ClimbMilling && !recessed))
            ReverseAllContours(Work(kActiveObjectsFile), -1);
    }
    EmptyWorkFile(kScratchFile);
}

// The ring zone between pass i and the next into "VekAR12.TMP", retried with a narrower
// outer radius while the ring stays open.
void OffsetRingZone(TMultiPassRun& run, int i) {
    const float inner = Width(run, i);
    // The last table row has no successor, so its ring gets equal radii.
    float outer = i + 1 < kPassRows ? Width(run, i + 1) : inner;
    const uint16_t pen = (*run.Rows)[i].Pen;
    uint16_t attempt = 1;
    SetDrawMode(13, pen);
    do {
        OffsetToCornerFile(run.Rec.ClimbMilling, pen, attempt, inner, outer, run.Tolerance);
        // Five tries at most, each 3 percent narrower: an outer width of 10 is followed by 9.7,
        // 9.409, 9.127 and 8.853. If the fifth is still open, the code is cleared and the job goes
        // on to the hatching step.
        if (CalcErrorCode == kErrRingOpen) {
            ++attempt;
            outer *= 0.97f;
            if (attempt > 5) {
                CalcErrorCode = 0;
                break;
            }
        }
    } while (CalcErrorCode == kErrRingOpen);
    if (CalcErrorCode == kErrTooFewRecords) CalcErrorCode = 0;
    if (ReliefStatus == kStatusTooFewRecords) ReliefStatus = 0;
}

void HatchRingZone(TMultiPassRun& run, int i) {
    const float spacing = (2.0f - run.Rec.Overlap / 50.0f) * (*run.Rows)[i].FrS;
    if (CalcErrorCode == kErrRingOpen) CalcErrorCode = 0;
    if (GetRecordCount(Work(kOffsetCornerPiecesFile)) < 4) return;
    CopyVectorFile(Work(kOffsetCornerPiecesFile), Work(kHatchSourceFile), kCopyReplace, 0);
    THatchParams params{};
    params.MinX = run.Rect->X1;
    params.MaxX = run.Rect->X2;
    params.MaxY = run.Rect->Y2;
    params.MinY = run.Rect->Y1;
    params.Spacing = spacing;
    params.EndDistance = spacing / 4;
    params.Angle = 0;
    params.BoxFromData = 1;
    uint8_t error = 0;
    HatchContourFileZoned(Work(kHatchSourceFile), Work(kHatchLinesFile), static_cast<int16_t>((*run.Rows)[i].Pen),
                          params, 3, error);
    // Hatch errors are moved up by 20, so 3 becomes 23. The lines reach the layer only without an
    // error, while both temporary files are deleted either way.
    if (error != 0) CalcErrorCode = error + 20;
    DeleteFileIfExists(Work(kHatchSourceFile));
    if (error == 0) CopyVectorFile(Work(kHatchLinesFile), WLayerFileName(i), 0, 0);
    DeleteFileIfExists(Work(kHatchLinesFile));
}

void CutPassAtSurface(TMultiPassRun& run, int i) {
    const TEngravingPass pass = AsEngravingPass((*run.Rows)[i]);
    // Passes go straight into their layer, except the last one under method 'Z' or 'Y'. That one
    // is cut into an emptied build file first and copied from there, which keeps it separate from
    // anything the layer already holds.
    if (i < run.LastPass || (run.Method != 'Z' && run.Method != 'Y')) {
        OffsetAndCutAtSurface(WLayerFileName(i), run.Rec.ClimbMilling, pass, run.Allowance, run.Tolerance);
    } else {
        EmptyWorkFile(kPathBuildFile);
        OffsetAndCutAtSurface(Work(kPathBuildFile), run.Rec.ClimbMilling, pass, run.Allowance, run.Tolerance);
        CopyVectorFile(Work(kPathBuildFile), WLayerFileName(run.LastPass), 0, 0);
    }
}

void RunPassesOnContours(TMultiPassRun& run) {
    const float degrees = std::numbers::pi_v<float> / 180.0f;
    if (run.Rec.StartPointKind > 1)
        ChooseContourStartPoints(Work(kActiveObjectsFile), run.Rec.ClimbMilling ^ 1, run.Rec.StartPointKind, -1);
    if (CalcErrorCode == 0) {
        EmptyWorkFile(kOffsetCornerPiecesFile);
        SetDrawMode(13, 12);
    }
    // This offset is made once per contour group, ahead of the pass loop. The corner setting is in
    // degrees and is converted to radians; pi / 5 is 36 degrees.
    if (CalcErrorCode == 0)
        OffsetContoursTestSeam(kActiveObjectsFile, run.Rec.ClimbMilling, run.Tolerance, run.Rec.CornerRoundAngle * degrees,
                       std::numbers::pi_v<float> / 5);
    if (CalcErrorCode > 0) return;
    for (int i = 0; i <= run.LastPass && CalcErrorCode <= 0; ++i) {
        const TToolPass& row = (*run.Rows)[i];
        // Three routes follow. Method 'E' offsets and hatches a ring. Methods '3' and 'A' with FWi
        // above zero are cut at the surface in offset mode 'S'; in other modes they are offset by
        // the pass width and get their sharp corners extended. The rest is offset and copied as it
        // is.
        const bool surfaceKind = (row.Method == '3' || row.Method == 'A') && row.FWi > 0;
        if (row.Method == 'E') {
            OffsetRingZone(run, i);
            if (CalcErrorCode != 0) run.RingZoneError = true;
            HatchRingZone(run, i);
            // The loop condition would end the remaining passes on a leftover code. An offset
            // failure is remembered in RingZoneError and reported after the clearing.
            CalcErrorCode = 0;
        } else if (surfaceKind && run.OffsetMode == 'S') {
            CutPassAtSurface(run, i);
        } else {
            OffsetContoursWithRetryTestSeam(kActiveObjectsFile, Work(kSecondRingFile), run.Rec.ClimbMilling, run.Tolerance,
                                    Width(run, i), row.Pen);
            if (surfaceKind)
                ExtendSharpCorners(Work(kSecondRingFile), WLayerFileName(i), run.Rec.ClimbMilling, AsEngravingPass(row));
            else
                CopyVectorFile(Work(kSecondRingFile), WLayerFileName(i), 0, 0);
        }
    }
    // Clearing comes after the last pass of the group and is skipped on an error, while the corner
    // file below is deleted in both cases.
    if (CalcErrorCode == 0)
        RunClearingMethod(AsEngravingPasses(*run.Rows).data(), run.Rec, *run.Rect, PlateRect, FrameFileName(), run.Letter, run.Method,
                          run.WidestPen, run.ClearingAngle, run.Tolerance, run.LargestWidth, run.ClearingWidth,
                          run.LastPass);
    DeleteFileIfExists(Work(kOffsetCornerFile));
    if (run.RingZoneError)
        ShowWarning(GetMessageText(kMsgRingZoneFailed, 200) + "\r\n" + GetMessageText(kMsgRingZoneFailed2, 200));
}

bool AnyWorkLayerFile() { return AnyLayerFileUsed(1); }

}  // namespace

// A contour is judged when the next start or the end of the file is reached. A square of a start
// and four points back to (0,0) counts 5 points and one closed contour; without the last point it
// counts 4 and one open. Points ahead of the first start are counted but belong to no contour.
TWorkspaceContourCounts CountWorkspaceContours(const std::string& name) {
    TWorkspaceContourCounts counts;
    const std::vector<TVectorRecord> records = LoadVectorRecords(name);
    bool inContour = false;
    bool seenPoint = false;
    TVectorRecord start{};
    TVectorRecord last{};
    auto finish = [&] {
        if (!inContour) return;
        // Z is not compared, so a contour that ends above its start is closed. A start with no
        // further point is closed as well, because start and last are then the same record.
        if (std::fabs(start.X - last.X) <= 0.001f && std::fabs(start.Y - last.Y) <= 0.001f)
            ++counts.Closed;
        else
            ++counts.Open;
    };
    for (const TVectorRecord& r : records) {
        if (r.Op != op::Point && r.Op != op::ContourStart && r.Op != op::Point3D) continue;
        ++counts.Points;
        if (r.Op == op::ContourStart) {
            finish();
            inContour = seenPoint;
            start = last = r;
            // A start before any point counts nothing; the contour it opens counts.
            inContour = true;
        } else {
            last = r;
        }
        seenPoint = true;
    }
    finish();
    return counts;
}

// rect is an output: it receives the bounds of the contours alone, which the multi-pass run later
// takes as its working rectangle.
void PrepareWorkspaceContours(TWorldRect& rect) {
    ClearGraphicArea();
    const std::string contours = Work(kReselectFile);
    ConvertTextLayersToPaths(contours, static_cast<int16_t>(CurrentLayer));
    if (CalcErrorCode == kErrTooFewRecords) CalcErrorCode = 0;
    ReleaseFont();
    if (FindSpecialRecords(contours, 11) != 0) {
        ShowWarning(GetMessageText(kMsgSpecialRecords, 200) + "\r\n" + GetMessageText(kMsgSpecialRecords2, 200));
        // Does not return here: the bounds, the view and the drawing are still done, so the caller
        // must test CalcErrorCode afterwards.
        CalcErrorCode = 1;
    }
    TExtentsPair2D pair{};
    GetFileBoundsPair2DBuffered(contours, true, pair);
    rect.X1 = pair.Min.X;
    rect.Y1 = pair.Min.Y;
    rect.X2 = pair.Max.X;
    rect.Y2 = pair.Max.Y;
    // The view covers contours and plate together: contours from 20 to 150 on a plate from 0 to
    // 100 give 0 to 150.
    TWorldRect view = rect;
    view.X1 = std::min(+rect.X1, +PlateRect.X1);
    view.Y1 = std::min(+rect.Y1, +PlateRect.Y1);
    view.X2 = std::max(+rect.X2, +PlateRect.X2);
    view.Y2 = std::max(+rect.Y2, +PlateRect.Y2);
    SetViewWindow(view);
    FillPlateRect();
    DrawPlate(false);
    DrawVectorFile(contours, 13, GetPlateContrastColour(), 72);
}

void ShowWorkspaceContourSummary() {
    const TWorkspaceContourCounts counts = CountWorkspaceContours(CurrentLayerFileName());
    TParameterSummary pairs{};
    pairs[0] = {GetMessageText(2755, 30), std::to_string(CurrentLayer)};
    pairs[1] = {GetMessageText(1931, 30), std::to_string(counts.Points)};
    pairs[2] = {GetMessageText(1812, 30), std::to_string(counts.Closed)};
    pairs[3] = {GetMessageText(672, 30), std::to_string(counts.Open) + (counts.Open > 0 ? "!" : "")};
    ShowParameterSummary(pairs);
    if (counts.Open > 0) SignalError();
}

void DeleteWorkspaceResults() {
    if (!AnyWorkLayerFile()) {
        ShowErrorMessage(kMsgNoObjects);
        return;
    }
    if (AskYesNoMessage(kMsgDeleteResults))
        for (int n = 0; n < kWorkLayerCount; ++n) DeleteFileIfExists(WLayerFileName(n));
}

// Searches down from the end for a row whose tool is not negative. With tools 3, -1, 5 and the
// rest negative the result is 2, so the gap stays inside the range. A table without a tool gives
// 0, not an error.
uint8_t LastPassIndex(const TToolPassList& rows) {
    uint8_t last = kPassRows - 1;
    while (last > 0 && rows[last].Tool < 0) --last;
    return last;
}

void RunMultiPassFromWorkspace(uint8_t mode, TWorldRect& rect) {
    if (GetRecordCount(Work(kReselectFile)) <= 0) {
        ShowErrorMessage(kMsgNoObjects);
        return;
    }
    TToolPassList rows{};
    float angle = 0, distance = 0, width = 0, allowance = 0;
    uint8_t method = 'Z', offsetMode = 'G', direction = 'E';
    if (!RunMultiPassToolTable(rows, angle, distance, width, allowance, method, offsetMode, direction, mode != 0)) {
        // The caller sees code 1 when the table returns false. A run that fails later reports its
        // code itself and returns with 0.
        CalcErrorCode = 1;
        return;
    }
    RunMultiPassPasses(rows, angle, width, allowance, method, offsetMode, direction, rect);
}

void RunMultiPassPasses(const TToolPassList& rows, float clearingAngle, float clearingWidth, float allowance,
                        uint8_t clearingMethod, uint8_t offsetMode, uint8_t raisedRecessed, TWorldRect& rect) {
    if (GetRecordCount(Work(kReselectFile)) <= 0) {
        ShowErrorMessage(kMsgNoObjects);
        return;
    }
    LogAutoCorrectionParams();
    TMultiPassRun run;
    run.Rows = &rows;
    run.ClearingAngle = clearingAngle;
    run.ClearingWidth = clearingWidth;
    run.Allowance = allowance;
    run.Method = clearingMethod;
    run.OffsetMode = offsetMode;
    run.Letter = raisedRecessed;
    run.Rect = &rect;
    PreparePassContours(run);
    ClearProgressBar();
    if (CalcErrorCode < 1) {
        if (run.Rec.ZoneMode > 1) {
            HideSoftwareCursor();
            const bool recessed = raisedRecessed == 'V';
            // The ordered contours need a file of their own, because each extracted group
            // overwrites the active contour file that the passes read.
            OrderContoursByZones(Work(kActiveObjectsFile), Work(kZoneOrderedFile), -1,
                                 static_cast<int16_t>(recessed ? 1 : -4), static_cast<uint8_t>(run.Rec.ZoneMode - 2));
            // Divides bytes by the 13-byte record to get the total in the same unit as position:
            // 1300 bytes are 100 records.
            const int32_t total = GetFileSizeBytes(Work(kZoneOrderedFile)) / 13;
            ProgressEnabled = 0;
            int32_t position = 0;
            bool noSeparator = false;
            int32_t previous = 0;
            while (CalcErrorCode <= 0 &&
                   ExtractNextZoneGroup(Work(kZoneOrderedFile), Work(kActiveObjectsFile), position, noSeparator)) {
                // A recessed job keeps 'V' throughout. Otherwise the group decides, so raised and
                // recessed clearing can alternate within one run.
                if (!recessed) run.Letter = noSeparator ? 'E' : 'V';
                StartProgressRange(previous, position, total);
                previous = position;
                RunPassesOnContours(run);
                // A group that yields too little is skipped and the next one still runs; a
                // different error code ends the loop.
                if (CalcErrorCode == kErrTooFewRecords) CalcErrorCode = 0;
                if (ReliefStatus == kStatusTooFewRecords) ReliefStatus = 0;
            }
            EndProgressRange();
        } else {
            RunPassesOnContours(run);
        }
    }
    if (CalcErrorCode < 1) SortClearingPaths(AsEngravingPasses(rows).data(), run.Rec, run.LastPass, run.WidestPen,
                                             static_cast<char>(clearingMethod));
    // Smoothing applies to layer 10 and is left out when the clearing is merged. It goes through
    // the scratch file, which then replaces the layer. With overlap 50 and FrS 1.0 the last
    // argument is 1.0 / 2.5 = 0.4.
    if (CalcErrorCode < 1 && clearingMethod == 'Z' && run.Rec.SmoothClearing && !run.Rec.MergeClearing) {
        EmptyWorkFile(kScratchFile);
        SmoothVectorFileCorners(WLayerFileName(10), Work(kScratchFile), 5,
                                (2.0f - run.Rec.Overlap / 50.0f) * rows[run.LastPass].FrS / 2.5f);
        RenameFileTo(Work(kScratchFile), WLayerFileName(10));
    }
    DeleteFileIfExists(Work(kZoneOrderedFile));
    // Reached after success and failure alike, so the progress display that a zone run switched
    // off comes back.
    ProgressEnabled = 1;
    DrawCoordinateBox(false);
    if (CalcErrorCode > 0) {
        ReportCalcError();
        CalcErrorCode = 0;
        ReliefStatus = 0;
    } else {
        // Stubs are removed before the redraw, which therefore shows the layers in their final
        // state.
        RemoveStubsInWorkLayers();
        RedrawView(Work(kReselectFile), 3);
    }
}

void ResetContourClearingWorkspace() { WorkLayersPresent = 0; }

}  // namespace zevo
