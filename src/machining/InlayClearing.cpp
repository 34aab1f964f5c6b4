/*
 * Turns contours into an inlay path: an outline at a distance from them, an area clearing that
 * keeps to one side of it, and both linked into the job's layer. RunInlayClearing asks for the
 * job, prepares thinned contours in kActiveObjectsFile and hands a TInlayRun to
 * WriteInlayClearing, which goes through MakeInlayContour, ClearInsideOutline and
 * LinkClearingBeforeOutline in that order. The steps pass their results on through fixed work
 * files, some of them used again for other data, so a step moved out of order reads the wrong
 * contours. They also share CalcErrorCode: the clearing starts only while it is 0.
 */
#include "machining/InlayClearing.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/ActiveObjects.h"
#include "core/Colours.h"
#include "core/Geometry.h"
#include "core/MachiningSections.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "machining/InlayOffsets.h"
#include "machining/InlayShoulder.h"
#include "machining/JobFormRows.h"
#include "machining/LayerPathBlock.h"
#include "machining/SpecialCuttingRecord.h"
#include "toolpath/ContourDirection.h"
#include "toolpath/ContourLinking.h"
#include "toolpath/ContourSorting.h"
#include "toolpath/HatchWrappers.h"
#include "toolpath/OffsetEngine.h"
#include "toolpath/OffsetRings.h"
#include "toolpath/OffsetLines.h"
#include "toolpath/OffsetResult.h"
#include "toolpath/OffsetWrappers.h"
#include "toolpath/PointReduction.h"
#include "tooltable/ToolTable.h"
#include "ui/ChoiceMenus.h"
#include "ui/ErrorReporter.h"
#include "ui/ParamForms.h"
#include "ui/RedrawModes.h"
#include "ui/SpecialDataQuestions.h"
#include "ui/StatusLine.h"

namespace zevo {

namespace {

// "VekAR1.BAK" (core/WorkFiles.h): the thinned contours kept aside while the rings of a
// clearing with an allowance use "VekAR1.TMP"; the outline after them is made from them.
constexpr const char* kInlayContoursAsideFile = kDoublePathsSourceFile;

constexpr int16_t kMsgTitle = 2952;
constexpr int16_t kMsgTitleSecond = 757;
constexpr int16_t kMsgMenuTitle = 2099;
constexpr int16_t kMsgShoulderItem = 2953;
constexpr int16_t kMsgClearingItem = 2952;
constexpr int16_t kMsgBallRadius = 1105;
constexpr int16_t kMsgFlank1 = 1505;
constexpr int16_t kMsgFlank2 = 1263;
constexpr uint8_t kToolChecksAll = 31;
// Also the exit code RunInlayClearing starts with, so a no to the special data question ends the
// command like a cancelled form.
constexpr uint8_t kExitCancelled = 3;
constexpr uint8_t kSpecialDataParts = 7;
constexpr uint16_t kSpecialDataPen = 12;
constexpr int16_t kPreviewPen = 12;
constexpr uint16_t kUndoParts = kUndoActiveObjects | kUndoAllLayers;  // 6
constexpr uint8_t kRefreshAfterMachining = 2;
constexpr int32_t kErrTipTooSmall = 51;
constexpr float kThinMinimum = 0.00002f;
constexpr float kSmallestTool = 0.001f;
constexpr float kSmallestTip = 0.001f;
// In percent of the cut width, like Allowance itself: 0.99 or less, negative values included,
// means no allowance pass.
constexpr float kAllowanceFrom = 0.99f;
// 36 degrees in radians. Only the ring method passes it; OffsetWithRetries gives 180 degrees for
// the same argument.
constexpr float kMaxCornerAngle = static_cast<float>(kPi / 5);
constexpr float kDegrees = static_cast<float>(kPi / 180.0);

enum class Field { Tool, Layer, Offset, Allowance, Side, Direction, Rounding, Delete, SaveTool, Clearing, Overlap, Angle };

using TRowSpec = TJobFormRow<Field>;

// "\x84" is the DOS code page's a umlaut, "\x9A" its capital U umlaut.
constexpr TRowSpec kRows[12] = {
    {Field::Tool, 2155, 'W', 0, 199, 8, 0, "CAM_Werkzeug.GIF", 200, 120},
    {Field::Layer, 1423, 'L', 0, 0, 8, 0, "CAM_LayerauswKl.GIF", 203, 120},
    {Field::Offset, 1478, 'S', -99.999f, 99.999f, 8, 3, "CAM_KontOffs.GIF", 159, 142},
    {Field::Allowance, 2951, 'S', -99.999f, 99.999f, 8, 3, "CAM_Schlichtoffset_103x95.GIF", 103, 95},
    {Field::Side, 1480, 'A', 1, 2, 8, 0, "CAM_erh-vert_200x92.GIF", 200, 92},
    {Field::Direction, 1481, 'A', 1, 2, 8, 0, "CAM_MitlGegenl_200x93.GIF", 200, 93},
    {Field::Rounding, 1482, 'S', 5, 180, 8, 3, "CAM_AbrundWink.GIF", 200, 141},
    {Field::Delete, 2092, 'B', 0, 1, 5, 0, "CAM_OrgLoesch.GIF", 158, 142},
    {Field::SaveTool, 2314, 'B', 0, 1, 5, 0, "CAM_SpeichMitWZ.GIF", 200, 107},
    {Field::Clearing, 2896, 'A', 1, 4, 8, 0, "CAM_Abr\x84umverf1.GIF", 200, 142},
    {Field::Overlap, 2898, 'S', 0, 90, 8, 3, "CAM_\x9A" "berlapp.GIF", 200, 141},
    {Field::Angle, 141, 'S', -180, 180, 8, 3, "CAM_SchraffWink.GIF", 200, 142},
};

std::string ChoiceText(int16_t number) { return GetMessageText(number, 8); }

// Called for the rows of kind 'A' only, so the default branch serves Clearing alone. The number of
// entries has to match the row's range in kRows: two for 1 to 2, four for 1 to 4.
TChoiceList* MakeChoices(Field field) {
    TChoiceList* list = NewChoiceList();
    auto put = [list](int i, int16_t number) { list->Items[i] = ChoiceText(number); };
    switch (field) {
        case Field::Side: put(0, 572); put(1, 571); break;
        case Field::Direction: put(0, 1472); put(1, 1473); break;
        default: put(0, 529); put(1, 2897); put(2, 530); put(3, 531); break;
    }
    return list;
}

// NaN needs its own test because std::clamp would hand it back unchanged. A NaN allowance becomes
// -99.999 and so means no allowance pass.
float Clamped(float value, float low, float high) {
    if (std::isnan(value)) return low;
    return std::clamp(value, low, high);
}
// In the default rounding mode halves go to the even number: 2.5 gives 2, 3.5 gives 4.
int16_t Rounded(float value) { return static_cast<int16_t>(std::nearbyint(value)); }
char YesExact(float value) { return value == 1.0f ? kJobYes : kJobNo; }

// Counterpart of TakeFieldValue: yes/no fields travel through the form as 1 and 0, whole numbers
// as floats. A new Field needs a case in both, or its form value is shown as 0 and never taken
// over.
float FieldValue(const TCamJobRecord& job, Field field) {
    switch (field) {
        case Field::Tool: return job.ToolIndex;
        case Field::Layer: return job.Layer;
        case Field::Offset: return job.Offset;
        case Field::Allowance: return job.Allowance;
        case Field::Side: return job.Side;
        case Field::Direction: return job.Direction;
        case Field::Rounding: return job.RoundingAngle;
        case Field::Delete: return job.DeleteSource == kJobYes ? 1.0f : 0.0f;
        case Field::SaveTool: return job.SaveWithTool == kJobYes ? 1.0f : 0.0f;
        case Field::Clearing: return job.ClearingMethod;
        case Field::Overlap: return job.Overlap;
        case Field::Angle: return job.HatchAngle;
    }
    return 0;
}

void TakeFieldValue(TCamJobRecord& job, Field field, float value) {
    switch (field) {
        case Field::Tool: job.ToolIndex = Rounded(value); break;
        case Field::Layer: job.Layer = Rounded(value); break;
        case Field::Offset: job.Offset = value; break;
        case Field::Allowance: job.Allowance = value; break;
        case Field::Side: job.Side = Rounded(value); break;
        case Field::Direction: job.Direction = Rounded(value); break;
        case Field::Rounding: job.RoundingAngle = value; break;
        case Field::Delete: job.DeleteSource = YesExact(value); break;
        case Field::SaveTool: job.SaveWithTool = YesExact(value); break;
        case Field::Clearing: job.ClearingMethod = Rounded(value); break;
        case Field::Overlap: job.Overlap = value; break;
        case Field::Angle: job.HatchAngle = value; break;
    }
}

// The run of one clearing: the job, its tool and the local special cutting parameters
// (their side as the outline step left it).
struct TInlayRun {
    TCamJobRecord job{};
    TToolRecord tool{};
    // Filled by MakeInlayContour, which gets it by reference; ClearInsideOutline and the linking
    // read it afterwards.
    TSpecialCuttingRecord params{};
    // Bounds of the thinned contours, not of the outline, which is why the ring method widens them
    // before use.
    TExtentsPair2D extents{};
    int16_t pen = 0;
};

// The area clearing inside the outline (kTurnedPathFile) by the job's method; v is the
// outline's distance from the contours. Hatch lines and rings end in kPathBuildFile,
// method 2 writes its lines into the layer file.
void ClearInsideOutline(TInlayRun& run, float v) {
    // An outline that failed leaves nothing to clear against.
    if (CalcErrorCode != 0) return;
    const TCamJobRecord& job = run.job;
    const float tip = run.tool.FrS;
    // Twice the tip less the overlap in percent: tip 3 and overlap 25 give (2 - 0.5) * 3 = 4.5,
    // overlap 0 gives the full 6. The form's limit of 90 keeps it above zero, at 0.6 for this tip.
    // The linking calls use the same formula and must change with it.
    const float spacing = (2.0f - job.Overlap / 50.0f) * tip;
    const float angle = job.HatchAngle * kDegrees;
    const uint8_t inside = job.Side == 2 ? 1 : 0;
    const std::string outline = WorkFilePath(kTurnedPathFile);
    const std::string hatchFile = WorkFilePath(kThinnedContoursFile);
    const std::string clearing = WorkFilePath(kPathBuildFile);
    switch (job.ClearingMethod) {
        case 1:
            // The hatching works on its file in place, the outline going in and the lines coming
            // out, so it gets a copy and kTurnedPathFile keeps the outline.
            CopyVectorFile(outline, hatchFile, kCopyReplace, 0);
            HatchContours(hatchFile, FrameFileName(), inside, spacing, angle, PlateRect, run.pen);
            CopyVectorFile(hatchFile, clearing, kCopyReplace, 0);
            return;
        case 2:
            // The lines go straight to the layer, but LinkClearingBeforeOutline still reads this
            // file for method 2. It holds the halfway contour of MakeInlayContour, which would be
            // linked into the path if it were not emptied.
            CreateEmptyFile(clearing);
            CopyVectorFile(outline, hatchFile, kCopyReplace, 0);
            HatchContoursAlt(hatchFile, LayerFileName(job.Layer), FrameFileName(), inside, spacing, angle, PlateRect,
                             run.pen);
            return;
        case 3: {
            // Half the hatch spacing: 2.25 for tip 3 and overlap 25.
            const float step = (1.0f - job.Overlap / 100.0f) * tip;
            const float distance = OffsetTolerance(PlateRect, step);
            // Overwrites the thinned contours. WriteInlayClearing therefore keeps them aside when
            // it needs them for a second outline.
            CopyVectorFile(outline, WorkFilePath(kActiveObjectsFile), kCopyReplace, 0);
            CreateEmptyFile(clearing);
            // A negative start value lets the test below tell an error, which is positive, from a
            // run that set nothing.
            CalcErrorCode = -2;
            // The side MakeInlayContour used for its last offset, so the first ring continues in
            // the direction that led from the contours to the outline.
            const uint8_t side = run.params.ClimbMilling;
            OffsetContoursTestSeam(kTurnedPathFile, side, distance, job.RoundingAngle * kDegrees, kMaxCornerAngle);
            if (CalcErrorCode <= 0) {
                CalcErrorCode = 0;
                OffsetContoursWithCornerRetry(kPathBuildFile, side, static_cast<uint16_t>(run.pen), distance, step, 1);
            }
            ClearStatusLine();
            // The extents belong to the contours, the outline lies v beyond them and the first
            // ring one distance further: v = 3.5 and distance = 2.25 widen each side by 5.75. The
            // comparisons then keep the frame at least as large as the plate.
            const float widen = v + distance;
            TWorldRect frame = ExtentsRect(run.extents);
            frame.X1 = std::min(frame.X1 - widen, +PlateRect.X1);
            frame.Y1 = std::min(frame.Y1 - widen, +PlateRect.Y1);
            frame.X2 = std::max(frame.X2 + widen, +PlateRect.X2);
            frame.Y2 = std::max(frame.Y2 + widen, +PlateRect.Y2);
            // kPathBuildFile holds the first ring here, and the rings are built from it; without
            // that ring there is nothing to start from.
            if (CalcErrorCode == 0) {
                TSpecialCuttingParams params = ToSectionLayout(run.params);
                PocketWithRings(kPathBuildFile, FrameFileName(), inside != 0, distance, step, step, distance, params,
                                frame, run.pen);
            }
            return;
        }
        default: return;
    }
}

// The clearing linked backward within the outline into kOffsetCornerPiecesFile (methods 1
// to 3), then the outline after it.
void LinkClearingBeforeOutline(const TInlayRun& run, const TVectorArray& outline) {
    const std::string collected = WorkFilePath(kOffsetCornerPiecesFile);
    // Both this function and the final outline append to the file, so it must start empty or the
    // pieces of an earlier run would reach the layer.
    CreateEmptyFile(collected);
    const int16_t method = run.job.ClearingMethod;
    // After an error kPathBuildFile may still hold the halfway contour of the outline step, so it
    // is not linked. Method 4 has no clearing; the outline is appended in either case.
    if (method >= 1 && method <= 3 && CalcErrorCode == 0)
        LinkContoursInside(kPathBuildFile, kOffsetCornerPiecesFile, outline,
                           (2.0f - run.job.Overlap / 50.0f) * run.tool.FrS, run.pen, run.params.LinkAlways != 0,
                           false);
    int32_t written = 0;
    AppendVectorArray(collected, outline, written);
}

// Steps 8 to 12 of the command: the header, the outlines and the clearing, the layer.
void WriteInlayClearing(TInlayRun& run) {
    TCamJobRecord& job = run.job;
    const float r = GetToolCutWidth(run.tool);
    // GetPenColour and the calls below work for the job's layer; RunInlayClearing puts the former
    // layer back.
    CurrentLayer = static_cast<uint8_t>(job.Layer);
    TLayerPathBlock block;
    BeginLayerPath(block, job.Layer, run.tool, kRadiusCorrectedFunctionCode,
                   job.SaveWithTool == kJobYes && job.ToolIndex >= 0);
    run.pen = static_cast<int16_t>(GetPenColour(job.Layer));
    // MakeInlayContour adds 2 * r to this, so the outline ends at r + Offset from the contours: r
    // = 3 and Offset = 0.5 give d = -2.5 and an outline at 3.5.
    const float d = job.Offset - r;
    const bool withAllowance = job.Allowance > kAllowanceFrom;
    const float allowance = r * job.Allowance / 100.0f;
    TVectorArray outline{};
    if (withAllowance) {
        // With r = 3, Offset = 0.5 and Allowance = 20 the allowance is 0.6, and this outline lies
        // at 4.1 instead of 3.5. The clearing keeps to it, and the final outline takes the
        // remaining 0.6.
        MakeInlayContour(r, d + allowance, job, run.params);
        LoadVectorArray(WorkFilePath(kTurnedPathFile), outline);
        const bool rings = job.ClearingMethod == 3;
        // Ring clearing writes the outline into kActiveObjectsFile, while the second
        // MakeInlayContour below needs the thinned contours there.
        if (rings) RenameFileTo(WorkFilePath(kActiveObjectsFile), WorkFilePath(kInlayContoursAsideFile));
        ClearInsideOutline(run, r + job.Offset + allowance);
        if (rings) {
            // The name has to be free for the rename. The file may be absent, as
            // ClearInsideOutline returns before creating it when an error is set.
            DeleteFileIfExists(WorkFilePath(kActiveObjectsFile));
            RenameFileTo(WorkFilePath(kInlayContoursAsideFile), WorkFilePath(kActiveObjectsFile));
        }
        LinkClearingBeforeOutline(run, outline);
        FreeVectorArray(outline);
        // Comes after the clearing because it replaces kTurnedPathFile and uses kPathBuildFile for
        // its halfway contour; the clearing has been linked out of both by now.
        MakeInlayContour(r, d, job, run.params);
        LoadVectorArray(WorkFilePath(kTurnedPathFile), outline);
        int32_t written = 0;
        AppendVectorArray(WorkFilePath(kOffsetCornerPiecesFile), outline, written);
    } else {
        MakeInlayContour(r, d, job, run.params);
        LoadVectorArray(WorkFilePath(kTurnedPathFile), outline);
        ClearInsideOutline(run, r + job.Offset);
        LinkClearingBeforeOutline(run, outline);
    }
    // The outline loaded last serves as the boundary, which after an allowance pass is the final
    // one.
    LinkContoursInside(kOffsetCornerPiecesFile, block.LayerFile, outline,
                       (2.0f - job.Overlap / 50.0f) * run.tool.FrS, run.pen, run.params.LinkAlways != 0, true);
    FreeVectorArray(outline);
    FinishLayerPath(block, ExtentsRect(run.extents));
}

}  // namespace

// Stage 1: the stored record. Stage 2: the form. Stage 3: stored, the tool checked.
void AskInlayClearingParams(TCamJobRecord& job, TToolRecord& tool, uint8_t& exitCode) {
    ReadParamSection(kMillingJobSection, &job, sizeof job);
    ClampCamJobRecord(job);
    job.Allowance = Clamped(job.Allowance, -99.999f, 99.999f);
    // The stored layer may be beyond the present maximum; the same limit is applied again to what
    // the form returns.
    if (job.Layer > MaxLayer) job.Layer = MaxLayer;
    TParamForm form{};
    const int count = 12;
    for (int i = 0; i < count; ++i) {
        const TRowSpec& row = kRows[i];
        SetJobFormField(form[i], row, FieldValue(job, row.field));
        if (row.kind == 'A') form[i].ChoiceList = MakeChoices(row.field);
    }
    const std::string title = GetMessageText(kMsgTitle, -20) + " " + GetMessageText(kMsgTitleSecond, -29);
    exitCode = 0;
    RunParameterForm(title, form, static_cast<int16_t>(count), 0, 0, exitCode);
    if (exitCode == kExitCancelled) return;
    // Relies on form[i] having been filled from kRows[i], so both loops must use the same order. A
    // cancelled form never gets here and leaves the stored section alone.
    for (int i = 0; i < count; ++i) TakeFieldValue(job, kRows[i].field, form[i].Value);
    if (job.Layer > MaxLayer) job.Layer = MaxLayer;
    // Stored before the tool is checked, so the entries are kept for the next call even when the
    // tool is refused.
    WriteParamSection(kMillingJobSection, &job, sizeof job);
    GetToolRecord(tool, job.ToolIndex);
    if (!ValidateToolRecord(tool, kToolChecksAll)) exitCode = kExitCancelled;
}

// Stage 1: the objects, the question, the form. Stage 2: the contours sorted, oriented,
// parked and thinned. Stage 3: the checks of the tool. Stage 4: outlines and clearing
// into the layer. Stage 5: the objects back.
void RunInlayClearing() {
    if (!ConvertActiveTextForPath()) return;
    // Taken before the active objects are cleared and refilled below; it decides at the end
    // whether they are put back.
    const bool picked = ActiveBufferInUse != 0;
    TInlayRun run;
    uint8_t exitCode = kExitCancelled;
    if (ConfirmEditSpecialData(WorkFilePath(kActiveObjectsFile), kSpecialDataPen, kSpecialDataParts))
        AskInlayClearingParams(run.job, run.tool, exitCode);
    if (exitCode != kExitCancelled) {
        const TCamJobRecord& job = run.job;
        HideSoftwareCursor();
        // Has to come before the first change to the objects or the layer.
        TakeUndoSnapshot(kUndoParts);
        SortContoursInnerFirst(WorkFilePath(kActiveObjectsFile), "", 0);
        CreateEmptyFile(WorkFilePath(kParkingFile));
        OrientContoursByNesting(WorkFilePath(kActiveObjectsFile), WorkFilePath(kParkingFile), 0, 1, 1);
        ClearActiveObjects();
        // Reads the parked contours and writes the thinned ones, so kParkingFile keeps all points
        // for putting back. The tool's FrS takes part in the thinning, which is why the form comes
        // first.
        ReduceContourPoints(WorkFilePath(kParkingFile), WorkFilePath(kActiveObjectsFile), kPreviewPen, run.tool.FrS,
                            -1.0f, 1.0f, kThinMinimum);
        // Reverses for Direction 1 with Side 2 and for Direction 2 with Side 1; the other two
        // pairs keep the order. The parked contours are not reversed.
        if ((job.Direction == 1) == (job.Side == 2)) ReverseAllContours(WorkFilePath(kActiveObjectsFile), kPreviewPen);
        const uint8_t sourceLayer = CurrentLayer;
        CalcErrorCode = 0;
        // The bounds must be reset before the file's points are added to them.
        InitBounds2D(run.extents);
        GetFileBounds2D(WorkFilePath(kActiveObjectsFile), run.extents);
        // This warning and the next one only inform; the path is still made.
        if (run.tool.FrK >= kSmallestTool) ShowWarning(GetMessageText(kMsgBallRadius, -39));
        if (run.tool.FWi >= kSmallestTool)
            ShowWarning(GetMessageText(kMsgFlank1, -39) + "\r\n" + GetMessageText(kMsgFlank2, -39));
        // FrS = 3 with Offset = -3 leaves nothing and ends here, before a header is written. The
        // cleanup below still runs.
        if (run.tool.FrS + job.Offset <= kSmallestTip)
            CalcErrorCode = kErrTipTooSmall;
        else
            WriteInlayClearing(run);
        CurrentLayer = sourceLayer;
        // With nothing picked the contours are the whole current layer, which still holds
        // them: putting them back would append the layer to itself.
        if (picked) {
            MoveClipboardToActiveObjects();
            PutActiveObjectsBack();
        } else {
            CreateEmptyFile(WorkFilePath(kParkingFile));
            ClearActiveObjects();
        }
    }
    // Reached after a cancel too. The code is cleared so that an error of this command does not
    // stop the next one.
    ClearStatusLine();
    CalcErrorCode = 0;
    RefreshView(kRefreshAfterMachining);
}

void RunInlayMenu() {
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = CursorX;
    menu.Y = static_cast<int16_t>(CursorY - 32);
    menu.Title = GetMessageText(kMsgMenuTitle, -20);
    menu.Items[0] = GetMessageText(kMsgShoulderItem, -39);
    menu.ItemPictures[0] = "_IntarsieSchult";
    menu.Items[1] = GetMessageText(kMsgClearingItem, -39);
    menu.ItemPictures[1] = "_IntarsieAbr";
    RunChoiceMenu(menu);
    // Choice counts from 1 and Items from 0, so Items[0] comes back as 1.
    if (menu.Choice == 1)
        RunInlayShoulder();
    else if (menu.Choice == 2)
        RunInlayClearing();
}

}  // namespace zevo
