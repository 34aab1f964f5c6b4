/*
 * Mills the current contours in depth steps, moving the tool further from the contour the deeper
 * it cuts, so that the wall gets the chosen cutting angle. The dialog fills and stores one record;
 * the contours are then thinned, oriented and checked once, and a loop cuts step after step from
 * the surface down to the cutting height. A step builds its contour in work layer 1 and its
 * clearing in work layer 10, then appends both to work layer 0 behind a tool header. The stages
 * hand contours on through shared work files, so their order matters. CalcErrorCode carries a
 * failure from stage to stage, and the step loop reports it once at its end.
 */
#include "machining/SpecialCutting.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/RecordFiles.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "core/GeneralSettings.h"
#include "toolpath/ContourDirection.h"
#include "toolpath/ContourLinking.h"
#include "toolpath/CutDepth.h"
#include "toolpath/HatchWrappers.h"
#include "toolpath/OffsetEngine.h"
#include "toolpath/OffsetRings.h"
#include "toolpath/OffsetWrappers.h"
#include "toolpath/PathChecks.h"
#include "toolpath/PointReduction.h"
#include "tooltable/MultiPassToolTable.h"
#include "tooltable/ToolHeader.h"
#include "tooltable/ToolTableDialog.h"
#include "ui/ChoiceMenus.h"
#include "ui/ErrorReporter.h"
#include "ui/NotAvailable.h"
#include "ui/ParamForms.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/ViewTransform.h"
#include "ui/Waits.h"

namespace zevo {

// Serves clearing method S. RunClearingMethodReal tests whether the hook is filled before calling
// it and shows a message otherwise.
Hook<void(const std::string& source, const std::string& target, int16_t pen, float step)> MergeContourFilesHook;
// Called by SortClearingPaths, again only after a test that it is filled.
Hook<void(int16_t boundaryLayer, int16_t pen, float step)> SortLayerPathsForClearingHook;

namespace {

constexpr double kPi = 3.141592653589793;
constexpr float kDegrees = static_cast<float>(kPi / 180.0);
// Used in two units: SpecialStepCount compares it with a fraction of a step, while the step loop
// compares it with the height still to cut.
constexpr float kLastStepRest = 0.001f;
constexpr int16_t kStepPen = 12;
constexpr int16_t kRingPen = 12;
constexpr float kReduceTolerance = 0.01f;
constexpr float kReduceMinimum = 0.0001f;
constexpr int16_t kReliefNoData = 1103;
// Layers 10 and 1 hold the parts of a single step and are emptied within it; layer 0 collects the
// finished steps one behind the other.
constexpr int kClearingLayer = 10;
constexpr int kStepLayer = 1;
constexpr int kHeaderLayer = 0;
constexpr int16_t kMsgEmptyWorkspace = 42;

// Both functions are declared here because the test seams below are initialised with them before
// their bodies appear.
void CutSpecialStepReal(TSpecialCuttingRecord& rec, bool last, const TWorldRect& rect, float from, float to);
void RunClearingMethodReal(const TMultiPassRow* rows, TSpecialCuttingRecord& rec, const TWorldRect& rect,
                           const TWorldRect& plate, const std::string& frameFile, char raisedRecessed, char method,
                           uint16_t pen, float angle, float tolerance, float largestWidth, float clearingWidth,
                           uint8_t last);

// Work layer n as the clearing names it: without folder, in the current folder.
std::string WorkLayer(int n) { return "WLayer" + std::to_string(n) + ".TMP"; }
// The same layer with the work folder in front. RunClearingMethodReal passes the bare name to
// LinkContoursInsideFile and this full path to the copying functions.
std::string WorkLayerPath(int n) { return WorkFilePath(WorkLayer(n)); }

void EmptyFile(const std::string& name) { CreateEmptyFileQuiet(name); }

// Appends source to target byte-wise and empties source.
void MoveAppend(const std::string& source, const std::string& target) {
    CopyFileBytesAppend(source, target, true);
    // The source is emptied so that records already moved cannot be appended a second time by a
    // later step.
    EmptyFile(source);
}

}  // namespace

// The public functions CutSpecialStep and RunClearingMethod call through these seams, which start
// out holding the real functions.
TestSeam<void(TSpecialCuttingRecord&, bool, const TWorldRect&, float, float)> CutSpecialStepTestSeam(
    CutSpecialStepReal);
TestSeam<void(const TMultiPassRow*, TSpecialCuttingRecord&, const TWorldRect&, const TWorldRect&,
              const std::string&, char, char, uint16_t, float, float, float, float, uint8_t)>
    RunClearingMethodTestSeam(RunClearingMethodReal);

// Horizontal distance from the tool axis to where the rounded tip passes into the flank. With FrS
// 0.1, FrK 0.5 and FWi 60 degrees it is 0.1 + 0.5 * 0.5 = 0.35. Without a corner radius FrS alone
// counts.
float GetToolTipOffset(const TToolRecord& tool) {
    if (tool.FrK > 0) return tool.FrS + tool.FrK * std::cos(tool.FWi * kDegrees);
    return tool.FrS;
}

// Number of steps needed for the height, the last one possibly thinner: 10 / 3 = 3.33 gives 4, 9 /
// 3 gives 3. A step or height that is zero, negative or not a number gives 0, so callers must not
// divide by the result unchecked.
int16_t SpecialStepCount(float height, float step) {
    if (!(step > 0) || !(height > 0)) return 0;
    const float x = height / step;
    const float whole = std::trunc(x);
    // The cap comes before the conversion, because a huge quotient would not fit the integer. Even
    // with the extra step below, 32001 still fits int16_t.
    int32_t count = static_cast<int32_t>(std::min(whole, 32000.0f));
    // A rest of up to a thousandth of a step is taken as rounding noise and adds no step.
    if (x - whole > kLastStepRest) ++count;
    return static_cast<int16_t>(count);
}

// Stretches b by 5 percent, or by 0.01 where that is more (b below 0.2), but by no more than a.
// With b = 2, a = 0.5 gives 2.1 and a = 0.05 gives 2.05; with b = 0.1 and a = 0.5 the result is
// 0.11. The callers pass half the tip offset as a.
float LimitOffsetDistance(float a, float b) { return std::min(std::max(1.05f * b, b + 0.01f), b + a); }

// Copies just the point and contour-start records, so headers and other records of the source stay
// behind. The source itself is left as it was; RunClearingMethodReal empties it after the call.
void AppendPointRecords(const std::string& source, const std::string& target) {
    std::vector<TVectorRecord> records;
    if (!ReadWholeFile(InWorkFolder(source), records)) return;
    std::vector<TVectorRecord> kept;
    kept.reserve(records.size());
    for (const TVectorRecord& r : records)
        if (r.Op == op::Point || r.Op == op::ContourStart || r.Op == op::Point3D) kept.push_back(r);
    // Leaving before the writer is opened means that a source without points does not create the
    // target.
    if (kept.empty()) return;
    RecordWriter out(sizeof(TVectorRecord), kBlockRecords);
    if (!FileExistsPlain(InWorkFolder(target)) ? !out.Create(InWorkFolder(target)) : !out.OpenAppend(InWorkFolder(target)))
        return;
    out.PutMany(kept.data(), kept.size());
    out.Close();
}

// ---- The dialog ------------------------------------------------------------------------------

namespace {

std::string Text(int16_t number) { return GetMessageText(number, -39); }
std::string Number3(float value) { return FormatNumber(8, 3, value); }

std::string MethodCaption(char method) {
    std::string text;
    GetClearingMethodCaption(static_cast<uint8_t>(method), text);
    return text;
}

// A form of one number field; true when accepted.
bool AskOneValue(int16_t caption, int16_t field, float& value, float minimum, float maximum, uint8_t decimals) {
    TParamForm form{};
    form[0].Caption = GetMessageText(field, -29);
    form[0].Kind = 'S';
    form[0].Value = value;
    form[0].Minimum = minimum;
    form[0].Maximum = maximum;
    form[0].Width = 8;
    form[0].Decimals = decimals;
    RunParameterFormPictured(Text(caption), form, 1, "0", 0, 0);
    // Exit code 3 is a cancelled form. The value is then untouched, which lets callers ignore the
    // result when they have nothing to update.
    if (ExitCode(form) == 3) return false;
    value = form[0].Value;
    return true;
}

// Changing the height upsets the relation between step depth and step count, so the one the user
// entered last is kept and the other recomputed. At height 12, a kept depth of 5 gives 3 steps
// (StepInputKind 1), and a kept count of 4 gives a depth of 3 (StepInputKind 2).
void AskHeightAndAngle(TSpecialCuttingRecord& rec) {
    TParamForm form{};
    const int16_t captions[2] = {3216, 3217};
    const float values[2] = {rec.CuttingHeight, rec.CuttingAngle};
    // The angle must stay clear of 90 degrees, since its tangent times the depth becomes the
    // offset; at 79.999 the tangent is about 5.7.
    const float lows[2] = {0.001f, 0.0f}, highs[2] = {999.999f, 79.999f};
    for (int i = 0; i < 2; ++i) {
        form[i].Caption = GetMessageText(captions[i], -29);
        form[i].Kind = 'S';
        form[i].Value = values[i];
        form[i].Minimum = lows[i];
        form[i].Maximum = highs[i];
        form[i].Width = 8;
        form[i].Decimals = 3;
    }
    RunParameterFormPictured(Text(3218), form, 2, "0", 0, 0);
    if (ExitCode(form) == 3) return;
    rec.CuttingHeight = form[0].Value;
    rec.CuttingAngle = form[1].Value;
    if (rec.StepInputKind == 1)
        rec.StepCount = SpecialStepCount(rec.CuttingHeight, rec.DepthStep);
    else if (rec.StepInputKind == 2 && rec.StepCount > 0)
        rec.DepthStep = rec.CuttingHeight / static_cast<float>(rec.StepCount);
}

// The first item switches between clearing at every step (1) and at the last step alone (2) and
// opens the menu again with the new caption. Choosing a method, or leaving the menu, ends the
// loop.
void RunMethodMenu(TSpecialCuttingRecord& rec) {
    static constexpr int16_t kCaptions[5] = {1545, 1477, 1546, 1548, 1547};
    // Runs parallel to kCaptions, so a new method needs an entry at the same place in both.
    // Methods start at menu item 2: choice 4 takes kLetters[2], which is C.
    static constexpr char kLetters[5] = {'Z', 'Y', 'C', 'D', 'K'};
    for (;;) {
        TChoiceMenu menu;
        InitChoiceMenu(menu);
        menu.Title = Text(1439);
        menu.X = static_cast<int16_t>(ScreenWidth - 200);
        // Held at 0 so that the menu does not start above the screen when the cursor is within its
        // top 32 pixels.
        menu.Y = static_cast<int16_t>(std::max(0, CursorY - 32));
        menu.Items[0] = Text(rec.ClearEveryStep == 1 ? 3227 : 3228);
        for (int i = 0; i < 5; ++i) menu.Items[i + 1] = GetMessageText(kCaptions[i], 18);
        RunChoiceMenu(menu);
        if (menu.Choice == 1) {
            rec.ClearEveryStep = rec.ClearEveryStep == 1 ? 2 : 1;
            continue;
        }
        if (menu.Choice >= 2 && menu.Choice <= 6) rec.SpecialClearingMethod = kLetters[menu.Choice - 2];
        return;
    }
}

// The checks of OK; true when the record may be stored.
bool CheckSpecialCutting(TSpecialCuttingRecord& rec, const TToolRecord& tool) {
    // A flank that leans out further than the wanted wall would cut into that wall. Equal angles
    // pass.
    if (tool.FWi > rec.CuttingAngle) {
        ShowWarning(Text(3220));
        return false;
    }
    // The raised value stays in the record although the check fails, so the menu returns showing
    // 0.01 and the next OK can get past this point.
    if (rec.TipOffset < 0.01f) {
        ShowWarning(Text(3221));
        rec.TipOffset = 0.01f;
        return false;
    }
    if (CheckToolFields(tool, 30) != 0) {
        ShowWarning(Text(508));
        return false;
    }
    return true;
}

}  // namespace

// Works on the caller's record directly, but stores it only when OK passes the checks. After a
// cancel the record may hold changed values, so the caller must go by the result.
bool RunSpecialCuttingDialog(TSpecialCuttingRecord& rec) {
    ReadSpecialCuttingRecord(rec);
    TToolRecord tool{};
    GetToolRecord(tool, rec.SpecialTool);
    // The tip offset follows from the tool, so the stored one is replaced in case the tool table
    // has changed since.
    rec.TipOffset = GetToolTipOffset(tool);
    for (;;) {
        TChoiceMenu menu;
        InitChoiceMenu(menu);
        menu.Title = Text(3229);
        menu.X = static_cast<int16_t>(ScreenWidth - 240);
        menu.Y = static_cast<int16_t>(std::max(0, CursorY - 32));
        SetChoiceMenuPicture("_SPEZTIEFESCHN", 80, 80, menu);
        // Built anew on each pass so that the menu shows the values just changed. The order fixes
        // the case numbers below: entry i answers as choice i + 1, and kPictures must keep the
        // same order.
        const std::string items[11] = {
            Text(1257) + " #:" + std::to_string(rec.SpecialTool),
            Text(3230) + Number3(rec.CuttingHeight),
            Text(3231) + Number3(rec.CuttingAngle),
            Text(3232) + Number3(rec.TipOffset),
            Text(3222) + ":" + Number3(rec.ExtraOffset),
            Text(3223) + ":" + Number3(rec.DepthStep),
            Text(2591) + ":" + std::to_string(rec.StepCount),
            Text(3225) + Number3(rec.PlungeAngle),
            Text(1439) + ":" + MethodCaption(rec.SpecialClearingMethod),
            Text(3233) + Text(rec.RaisedRecessed == 'E' ? 1549 : 1550),
            Text(2594)};
        static constexpr const char* kPictures[11] = {"Werkzeug",   "_SPEZSCHNEIDHOEH", "_SPEZSCHNEIDWI", "_SPEZSPITZVERS",
                                                      "_SPITZENOFFSET", "SpanTiefen", "SpanZahl",   "SpanEintWi",
                                                      "_SpezAbraeum", "_SPEZERHVERT", "OK"};
        for (int i = 0; i < 11; ++i) {
            menu.Items[i] = items[i];
            menu.ItemPictures[i] = kPictures[i];
        }
        RunChoiceMenu(menu);
        switch (menu.Choice) {
            case 0: return false;
            case 1:
                ChooseTool(rec.SpecialTool, 199, 0);
                // The tool record is reloaded together with the tip offset, because the checks on
                // OK look at this record and not at the tool number.
                GetToolRecord(tool, rec.SpecialTool);
                rec.TipOffset = GetToolTipOffset(tool);
                break;
            case 2:
            case 3: AskHeightAndAngle(rec); break;
            // The tip offset cannot be typed in, as it is computed from the tool; this item just
            // shows a message.
            case 4: ShowWarning(Text(3234) + "\r\n" + Text(3235)); break;
            // The lower limit keeps tip offset plus extra offset at 0.01 or more: a tip offset of
            // 0.35 allows an extra offset down to -0.34.
            case 5: AskOneValue(3222, 3219, rec.ExtraOffset, 0.01f - rec.TipOffset, 99.999f, 3); break;
            case 6: {
                // Edited as a copy so that a real change can be told from a plain OK. An unchanged
                // depth leaves the count alone, yet still marks the depth as the value to keep
                // when the height changes.
                float step = rec.DepthStep;
                if (AskOneValue(3223, 3224, step, 0.01f, 99.999f, 3)) {
                    rec.StepInputKind = 1;
                    if (step != rec.DepthStep) {
                        rec.DepthStep = step;
                        rec.StepCount = SpecialStepCount(rec.CuttingHeight, rec.DepthStep);
                    }
                }
                break;
            }
            case 7: {
                float count = rec.StepCount;
                if (AskOneValue(2591, 3226, count, 2, 99, 0)) {
                    // The form returns a float, so it is rounded before being compared and stored.
                    // The minimum of 2 also keeps the division below away from zero.
                    const auto n = static_cast<int16_t>(std::nearbyint(count));
                    const bool changed = n != rec.StepCount;
                    rec.StepCount = n;
                    rec.StepInputKind = 2;
                    if (changed) rec.DepthStep = rec.CuttingHeight / static_cast<float>(n);
                }
                break;
            }
            case 8: AskOneValue(2849, 3225, rec.PlungeAngle, 10, 90, 3); break;
            case 9: RunMethodMenu(rec); break;
            case 10: rec.RaisedRecessed = rec.RaisedRecessed == 'V' ? 'E' : 'V'; break;
            // A failed check falls back into the loop, so the user can correct the values in the
            // menu.
            case 11:
                if (CheckSpecialCutting(rec, tool)) {
                    WriteSpecialCuttingRecord(rec);
                    return true;
                }
                break;
            default: return false;
        }
    }
}

void RunSpecialCutting(TWorldRect& rect) {
    TSpecialCuttingRecord rec{};
    if (!RunSpecialCuttingDialog(rec)) return;
    RunSpecialCuttingSteps(rec, rect);
}

// ---- The steps -------------------------------------------------------------------------------

namespace {

// The contours of kReselectFile thinned, oriented and turned into kActiveObjectsFile; the
// work layers emptied, the first with the tool's header.
void PrepareSpecialCutContours(TSpecialCuttingRecord& rec, const TWorldRect& rect) {
    ClearStatusLine();
    CalcErrorCode = 0;
    // The offset at full depth, the largest of the steps: tip offset 0.35, 45 degrees, height 10
    // and no extra offset give 10.35. The margin made from it widens the view, so that it has room
    // for the outermost path.
    const float b = rec.TipOffset + std::tan(rec.CuttingAngle * kDegrees) * rec.CuttingHeight + rec.ExtraOffset;
    const float margin = LimitOffsetDistance(rec.TipOffset / 2, b);
    TWorldRect frame{};
    WidenExtentsToPlate(rect, frame, margin);
    SetViewWindow(frame);
    PrepareLayerForTool(rec.SpecialTool);
    ReduceContourPoints(WorkFilePath(kReselectFile), WorkFilePath(kActiveObjectsFile),
                        static_cast<int16_t>(GetPlateContrastColour()), kReduceTolerance,
                        -static_cast<float>(rec.ReduceScaleMode), margin, kReduceMinimum);
    // Three records or fewer are treated as no contour at all.
    if (GetRecordCountQuiet(WorkFilePath(kActiveObjectsFile)) <= 3) {
        CalcErrorCode = kErrNothingToCut;
        return;
    }
    EmptyFile(WorkFilePath(kPathBuildFile));
    OrientContoursByNesting(WorkFilePath(kActiveObjectsFile), WorkFilePath(kPathBuildFile), 1, 0, 1);
    // The check runs before the files are swapped, so crossing contours stop the job while the
    // thinned contours are still in place.
    if (rec.CheckCrossings != 0 && CheckPathIntersections(WorkFilePath(kPathBuildFile), true, false)) {
        CalcErrorCode = kErrCrossingContours;
        return;
    }
    // The old file is removed first so that its name is free for the rename.
    DeleteFileIfExists(WorkFilePath(kActiveObjectsFile));
    RenameFileTo(WorkFilePath(kPathBuildFile), WorkFilePath(kActiveObjectsFile));
    const bool climb = rec.ClimbMilling != 0;
    const bool recessed = rec.RaisedRecessed == 'V';
    // Reverses when both conditions hold or neither does: climb milling of a recessed shape, or
    // conventional milling of a raised one. The two mixed cases keep the direction given by the
    // nesting.
    if ((climb && recessed) || (!climb && !recessed)) ReverseAllContours(WorkFilePath(kActiveObjectsFile), -1);
    EmptyFile(WorkFilePath(kScratchFile));
    // Kinds 0 and 1 leave the start points where they are. The exclusive-or swaps 0 and 1, so
    // ClimbMilling must hold one of these two.
    if (rec.StartPointKind > 1)
        ChooseContourStartPoints(WorkFilePath(kActiveObjectsFile), static_cast<uint8_t>(rec.ClimbMilling ^ 1),
                                 rec.StartPointKind, -1);
}

// Cuts the layer between depths from and to, and appends its header, clearing and contour to work
// layer 0. Because it returns at once while an error is pending, the step loop needs no test of
// its own and later steps do nothing.
void CutSpecialStepReal(TSpecialCuttingRecord& rec, bool last, const TWorldRect& rect, float from, float to) {
    if (CalcErrorCode > 0) return;
    // Stage 1: the step tool.
    TToolRecord tool{};
    GetToolRecord(tool, rec.SpecialTool);
    const float tanAngle = std::tan(rec.CuttingAngle * kDegrees);
    // A ball tip touches a slanted wall above its lowest point, by (1 - sin angle) * FrK. With to
    // = 3, FrK 0.5 and 30 degrees, d is 2.75; a tip offset of 0.35 then gives a width of 0.577 *
    // 2.75 + 0.35 = 1.94.
    const float d = tool.FrK > 0 ? to - (1 - std::sin(rec.CuttingAngle * kDegrees)) * tool.FrK : to;
    const float width = tanAngle * d + rec.TipOffset;
    TMultiPassRow rows[2]{};
    // Row 0 is a placeholder. The step's tool sits in row 1, which the clearing picks through its
    // last argument of 1.
    rows[0].ToolIndex = -1;
    TMultiPassRow& row = rows[1];
    row.ToolIndex = rec.SpecialTool;
    row.Pen = static_cast<int16_t>(tool.Pen);
    row.Depth = to;
    row.Clearance = tool.Off;
    // The radius left when the wall line is carried back to the surface; in the example above 1.94
    // - 0.577 * 3 = 0.21. It is held at 0 because it would otherwise turn negative for a small tip
    // offset.
    row.TipRadius = tool.FrK > 0 ? std::max(0.0f, width - tanAngle * to) : +tool.FrS;
    row.FlankAngle = tool.FWi;
    row.CornerRadius = tool.FrK;
    row.OffsetRadius = width;
    row.Kind = '3';

    // Stage 2: the header of the step.
    const std::string header = WorkLayerPath(kHeaderLayer);
    EnsureFileExists(header);
    TToolHeader toolHeader{};
    int32_t start = 0, start2 = 0;
    uint8_t channel = 0;
    OpenChannel(header, 1, channel, 2);
    if (channel != 0) {
        // Work layer 0 already holds the earlier steps, so the header goes behind them.
        SeekChannelEnd(channel);
        // toolHeader and start must survive until stage 7, where the header is finished once the
        // paths behind it are written.
        WriteToolHeader(static_cast<uint16_t>(rec.SpecialTool), channel, tool, kWorkLayerFunctionCode, toolHeader,
                        start, start2);
        CloseChannel(channel);
    }

    // Stage 3: the offset engine at the step's distance.
    const float b = width + rec.ExtraOffset;
    // Slightly more than the wanted offset b: for b = 1.94 and a tip offset of 0.35 it is about
    // 2.03. Both values are needed later, this one as the engine's distance and b as the width to
    // be reached.
    const float distance = LimitOffsetDistance(rec.TipOffset / 2, b);
    SetDrawMode(13, kStepPen);
    OffsetContoursTestSeam(WorkFilePath(kActiveObjectsFile), rec.ClimbMilling, distance,
                           rec.CornerRoundAngle * kDegrees, static_cast<float>(kPi / 5));
    if (CalcErrorCode > 0) return;

    // Stage 4: the step's contour into work layer 1.
    EmptyFile(WorkLayerPath(kStepLayer));
    // Above 1 degree the flank counts as slanted and the path is made by OffsetAndCutAtSurface. A
    // steeper tool gets a plain offset, which goes through kSecondRingFile first.
    if (row.FlankAngle > 1) {
        EmptyFile(WorkFilePath(kPathBuildFile));
        OffsetAndCutAtSurface(WorkLayerPath(kStepLayer), rec.ClimbMilling, row, rec.ExtraOffset, distance);
    } else {
        OffsetContoursWithRetryTestSeam(kActiveObjectsFile, kSecondRingFile, rec.ClimbMilling, distance,
                                        width + rec.ExtraOffset, static_cast<uint16_t>(tool.Pen));
        CopyFileBytesAppend(WorkFilePath(kSecondRingFile), WorkLayerPath(kStepLayer), true);
    }
    if (CalcErrorCode > 0) return;

    // Stage 5: the clearing.
    const bool clear = rec.SpecialClearingMethod != 'K' && (last || rec.ClearEveryStep == 1);
    EmptyFile(WorkLayerPath(kClearingLayer));
    if (clear) {
        // Overwritten only now, since the contour above was made with the other radius. The
        // clearing derives its path spacing from this field.
        row.TipRadius = rec.TipOffset;
        // With merging on, contour and clearing would end up in one file, but stage 6 appends them
        // separately. The copy switches it off without touching the caller's record.
        TSpecialCuttingRecord copy = rec;
        copy.MergeClearing = 0;
        RunClearingMethodTestSeam(rows, copy, rect, PlateRect, FrameFileName(), rec.RaisedRecessed,
                                  rec.SpecialClearingMethod, static_cast<uint16_t>(tool.Pen), 0.0f, distance, b,
                                  distance, 1);
        if (CalcErrorCode > 0) return;
    }

    // Stage 6: the clearing and the contour into work layer 0, ramped unless plunged
    // straight.
    if (rec.PlungeAngle > 89) {
        // The clearing goes in ahead of the contour, here as in the ramped branch, so the wall is
        // cut after the area beside it.
        if (clear) MoveAppend(WorkLayerPath(kClearingLayer), header);
        MoveAppend(WorkLayerPath(kStepLayer), header);
    } else {
        if (clear) {
            ApplyPlungeAngle(WorkLayerPath(kClearingLayer), header, rec.PlungeAngle, to, from);
            EmptyFile(WorkLayerPath(kClearingLayer));
        }
        ApplyPlungeAngle(WorkLayerPath(kStepLayer), header, rec.PlungeAngle, to, from);
        EmptyFile(WorkLayerPath(kStepLayer));
    }

    // Stage 7: the header finished.
    OpenChannel(header, 1, channel, 2);
    if (channel != 0) {
        SeekChannelEnd(channel);
        // Taken after the paths have been appended, so start and end enclose the whole step.
        // Channel numbers begin at 1, the file table at 0.
        const int32_t end = FileSizeChecked(ChannelFiles[channel - 1]);
        FinishToolHeader(channel, rect, toolHeader, start, end);
        CloseChannel(channel);
    }
}

// Fills work layer 10 with the paths of one method. Most methods first build contours in
// kPathBuildFile and then hatch, link or copy them from there, so that file's former contents are
// lost. The shared tail merges the result with the layer of the last pass when asked to.
void RunClearingMethodReal(const TMultiPassRow* rows, TSpecialCuttingRecord& rec, const TWorldRect& rect,
                           const TWorldRect& plate, const std::string& frameFile, char raisedRecessed, char method,
                           uint16_t pen, float angle, float tolerance, float largestWidth, float clearingWidth,
                           uint8_t last) {
    const float tip = rows[last].TipRadius;
    // Line spacing as the tip's diameter less the overlap in percent: an overlap of 50 leaves
    // exactly one tip radius.
    const float s = (2 - rec.Overlap / 50) * tip;
    // Ring spacing as the tip radius less the ring overlap in percent; an overlap of 0 leaves the
    // full radius.
    const float r = (1 - rec.RingOverlap / 100) * tip;
    const std::string clearing = WorkLayerPath(kClearingLayer);
    const std::string lastPass = WorkLayer(last);
    const std::string build = WorkFilePath(kPathBuildFile);
    const bool recessed = raisedRecessed == 'V';
    const auto drawPen = static_cast<int16_t>(pen);
    TSpecialCuttingParams params = ToSectionLayout(rec);
    // Common first part of methods A, Y and Z: the offset contours are left in kPathBuildFile.
    auto offsetRings = [&] {
        OffsetContoursWithRetryTestSeam(kActiveObjectsFile, kPathBuildFile, rec.ClimbMilling, tolerance, largestWidth,
                                        pen);
    };
    switch (method) {
        case 'A':
            offsetRings();
            CopyFileBytesAppend(build, clearing, true);
            break;
        case 'B':
            EmptyFile(build);
            // Without a width to clear, or with rings closer than 0.01, method B adds nothing and
            // raises no error.
            if (clearingWidth > 0 && r >= 0.01f) {
                if (r > clearingWidth) {
                    CalcErrorCode = kErrRingStepTooLarge;
                    return;
                }
                // Whole rings only, with the spacing stretched to fill the width: width 1 and r =
                // 0.28 give 3 rings at 0.333. The cap keeps the count within int16_t.
                const int16_t n = static_cast<int16_t>(std::clamp(std::trunc(clearingWidth / r), 1.0f, 32000.0f));
                const float step = clearingWidth / n;
                CopyVectorFile(WorkFilePath(kActiveObjectsFile), WorkFilePath(kCentredPathFile), kCopyReplace, 0);
                PocketWithRingsAlt(0, build, params, tolerance, largestWidth, step, n, kRingPen, raisedRecessed);
                CopyFileBytesAppend(build, clearing, true);
                CalcErrorCode = 0;
            }
            break;
        case 'C':
        case 'D': {
            EmptyFile(build);
            TWorldRect frame{};
            WidenExtentsToPlate(rect, frame, tolerance);
            // C fills the area with rings and D with hatch lines; both leave their paths in the
            // build file for the linking that follows.
            if (method == 'C')
                PocketWithRings(build, frameFile, recessed, tolerance, largestWidth, r, largestWidth, params, frame,
                                drawPen);
            else
                PocketWithHatch(0, build, frameFile, tolerance, largestWidth, r, largestWidth, recessed, params, frame,
                                drawPen);
            LinkContoursInsideFile(build, clearing, lastPass, 2 * tip, drawPen, rec.LinkAlways != 0, false);
            break;
        }
        case 'K': EmptyFile(clearing); break;
        case 'S':
            if (!MergeContourFilesHook.IsFilled()) {
                ShowCommandNotAvailable("MergeContourFiles");
                break;
            }
            MergeContourFilesHook(build, clearing, drawPen, s);
            break;
        case 'Y':
            offsetRings();
            HatchContoursAlt(build, clearing, frameFile, recessed ? 1 : 0, s, angle, plate, drawPen);
            break;
        case 'Z':
            offsetRings();
            HatchContours(build, frameFile, recessed ? 1 : 0, s, angle, plate, drawPen);
            LinkContoursInsideFile(build, clearing, lastPass, s, drawPen, rec.LinkAlways != 0, true);
            break;
        // An unknown letter returns at once, so neither the merging nor the error reset below
        // takes place.
        default: CalcErrorCode = kErrUnknownClearingMethod; return;
    }
    if (rec.MergeClearing != 0 && method != 'K') {
        // Decides which file receives the other, and so what is cut first. The file that gave its
        // points is emptied, so that no path exists twice.
        if (rec.ClearingFirst != 0) {
            AppendPointRecords(WorkLayerPath(last), clearing);
            EmptyFile(WorkLayerPath(last));
        } else {
            AppendPointRecords(clearing, WorkLayerPath(last));
            EmptyFile(clearing);
        }
    }
    // An area too narrow to clear is a normal result and must not stop the job; other error codes
    // stay set for the caller.
    if (CalcErrorCode == kErrNothingToCut) CalcErrorCode = 0;
    if (ReliefStatus == kReliefNoData) ReliefStatus = 0;
}

}  // namespace

void CutSpecialStep(TSpecialCuttingRecord& rec, bool last, const TWorldRect& rect, float from, float to) {
    CutSpecialStepTestSeam(rec, last, rect, from, to);
}

void RunClearingMethod(const TMultiPassRow* rows, TSpecialCuttingRecord& rec, const TWorldRect& rect,
                       const TWorldRect& plate, const std::string& frameFile, char raisedRecessed, char method,
                       uint16_t pen, float angle, float tolerance, float largestWidth, float clearingWidth,
                       uint8_t last) {
    RunClearingMethodTestSeam(rows, rec, rect, plate, frameFile, raisedRecessed, method, pen, angle, tolerance,
                              largestWidth, clearingWidth, last);
}

// Stage 1: the contours. Stage 2: the steps. Stage 3: the error reported once, or the
// work layers cleaned and shown.
void RunSpecialCuttingSteps(TSpecialCuttingRecord& rec, TWorldRect& rect) {
    CalcErrorCode = 0;
    if (GetRecordCountQuiet(WorkFilePath(kReselectFile)) <= 0) {
        ShowErrorMessage(kMsgEmptyWorkspace);
        // The message has already been shown here, so the code is set for the caller without going
        // through ReportCalcError.
        CalcErrorCode = kErrNothingToCut;
        return;
    }
    // A stored record can hold anything: the loop below needs a step within the form's
    // limits, so that it ends.
    ClampSpecialCuttingRecord(rec);
    StartWorkClock();
    PrepareSpecialCutContours(rec, rect);
    if (CalcErrorCode == 0) {
        float from = 0;
        bool last = false;
        do {
            // Holds the last step to the cutting height: height 10 and step 3 give 3, 6, 9 and 10,
            // the four steps that SpecialStepCount shows.
            const float to = std::min(from + rec.DepthStep, +rec.CuttingHeight);
            // A rest below 0.001 ends the loop, otherwise rounding in the sum could add a step of
            // almost no depth.
            last = rec.CuttingHeight - to < kLastStepRest;
            CutSpecialStep(rec, last, rect, from, to);
            from = to;
        } while (!last);
    }
    // After an error the work layers are neither cleaned nor redrawn.
    if (CalcErrorCode >= 1) {
        ReportCalcError();
        return;
    }
    RemoveStubsInWorkLayers();
    RedrawView(WorkFilePath(kReselectFile), 3);
    ShowWorkTime();
}

// Sorts the clearing paths of a finished pass. It does nothing when the clearing was merged, as
// its paths then no longer lie apart from the contour, and it handles just the methods whose paths
// are linked: C, D and Z.
void SortClearingPaths(const TMultiPassRow* rows, const TSpecialCuttingRecord& rec, uint8_t last, uint16_t pen,
                       char method) {
    if (rec.SortClearing == 0 || rec.MergeClearing != 0) return;
    if (method != 'C' && method != 'D' && method != 'Z') return;
    // Must match the ring spacing computed in RunClearingMethodReal.
    const float r = (1 - rec.RingOverlap / 100) * rows[last].TipRadius;
    if (!SortLayerPathsForClearingHook.IsFilled()) {
        ShowCommandNotAvailable("SortLayerPathsForClearing");
        return;
    }
    SortLayerPathsForClearingHook(last, static_cast<int16_t>(pen), r);
    if (CalcErrorCode == kErrNothingToCut) CalcErrorCode = 0;
    if (ReliefStatus == kReliefNoData) ReliefStatus = 0;
}

}  // namespace zevo
