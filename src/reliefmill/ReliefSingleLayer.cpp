/*
 * Makes contour paths at stacked depths through a relief and writes them to one layer file.
 * RunReliefSingleLayer takes the extents, runs the dialog, reduces the relief, offsets it by the
 * tool shape and hands the result to SliceAndTraceLevels. That function gets its depths from
 * PlanSliceLevels and, for one level after another, slices, traces, orders and ramps the outlines
 * before adding them to the target. The reduced relief must be backed up before the offset, which
 * reads the backup and writes the working file.
 */
#include "reliefmill/ReliefSingleLayer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/Colours.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "core/QuietFiles.h"
#include "core/RecordFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/SystemServices.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "projection/ProjectionSupport.h"
#include "relief/ReliefReduction.h"
#include "relief/ReliefSlicing.h"
#include "relief/ToolShapeOffset.h"
#include "reliefformats/ReliefRasterPanel.h"
#include "reliefmill/ReliefLayerRoutines.h"
#include "reliefmill/ReliefMachiningSettings.h"
#include "toolpath/ContourDirection.h"
#include "toolpath/CutDepth.h"
#include "toolpath/LayerWorkFiles.h"
#include "toolpath/VectorOptimisation.h"
#include "ui/ErrorReporter.h"
#include "ui/ParamForms.h"
#include "ui/Panels.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

// The dialog of the open command (none between commands).
struct TSingleLayerDialog {
    TReliefPassRecord pass{};
    TToolRecord tool{};
    TReliefHeader header{};
};
// Points to a local variable of RunSingleLayerDialog while the form runs, so it has to be null
// again before that function returns.
TSingleLayerDialog* DialogState = nullptr;

constexpr uint8_t kFormCancelled = 3;
constexpr int16_t kTracerSettings = 2;
constexpr uint8_t kPlateRedrawMode = 7;
constexpr int16_t kGrowLimit = 10;

// Limits by value: the records' fields are packed.
int16_t Clamp16(int16_t v, int16_t lo, int16_t hi) { return v < lo ? lo : v > hi ? hi : v; }
float ClampF(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

std::string Caption(int16_t message) { return GetMessageText(message, -39); }

// The depth of one level and that depth in percent of FrS + FrK (0 without a tool).
void LevelDepthTexts(const TReliefHeader& h, const TToolRecord& tool, int16_t levels, float allowance,
                     std::string& depth, std::string& percent) {
    // At least one level is assumed, which avoids a division by 0. A range of 10000 units at ZStep
    // 0.002 is 20 mm; with allowance 0.2 and 10 levels the depth is 1.98, or 49.5 percent for an
    // FrS + FrK of 4.
    const float d = ((h.MaxRaw - h.MinRaw) * h.ZStep - allowance) / std::max<int16_t>(levels, 1);
    const float size = tool.FrS + tool.FrK;
    depth = FormatNumber(8, 3, d);
    percent = FormatNumber(8, 1, size > 0.0f ? d / size * 100.0f : 0.0f);
}

}  // namespace

void ResetSingleLayer() { DialogState = nullptr; }

void InitSingleLayerUnit() { ResetSingleLayer(); }

void FinalizeSingleLayerUnit() {}

bool TakeReliefLevelBox(TExtentsPair& box) {
    if (!CheckReliefPresent()) return false;
    // Read once so that the extents, the check and the conversion to depths all use the same Z
    // convention.
    const bool absolute = ReliefZAbsolute != 0;
    GetCurrentReliefExtents(box, absolute);
    if (absolute && !CheckReliefBelowZero(box)) return false;
    NormaliseBoxZBy(absolute, box);
    return true;
}

bool IsLevelToolUsable(const TToolRecord& tool) {
    return (tool.FrS > 0.0f || tool.FrK > 0.0f) && tool.VXY > 0.0f && tool.EVZ > 0.0f && tool.WSt != 0;
}

float SingleLayerCellSize(int16_t choice, float frs, float frk, float stepover) {
    if (choice == 1) return 0.0f;
    // The stepover is a percentage of FrS + FrK: 3 + 0 at 50 percent gives 1.5, and choice 4 then
    // gives cells of 0.09375.
    const float width = (frs + frk) * stepover / 100.0f;
    switch (choice) {
        case 2: return width / 64.0f;
        case 3: return width / 32.0f;
        case 4: return width / 16.0f;
        case 5: return width / 8.0f;
        default: return width / 4.0f;
    }
}

std::vector<std::string> LevelResolutionTexts() {
    std::vector<std::string> texts;
    // Relies on the six messages having consecutive numbers in the order of the choices.
    for (int16_t k = 0; k < 6; ++k) texts.push_back(GetMessageText(static_cast<int16_t>(kMsgLevelResolutionFirst + k), -20));
    return texts;
}

// ---- The level loop --------------------------------------------------------------------------

std::vector<TSliceLevel> PlanSliceLevels(float zmin, float zmax, float allowance, int32_t levelCount, float zStep) {
    std::vector<TSliceLevel> levels;
    const int32_t n = std::clamp(levelCount, 1, kMaxReliefLevels);
    // Range 0 to 20 with allowance 2 and 4 levels gives a step of 4.5 and path depths of 4.5, 9,
    // 13.5 and 18.
    const float s = (zmax - zmin - allowance) / static_cast<float>(n);
    // Written as a negated comparison so that a NaN step is refused as well as a zero or negative
    // one. The empty list makes the caller's loop do nothing.
    if (!(s > 0.0f)) return levels;
    for (int32_t i = 1; i <= n; ++i) {
        float z = static_cast<float>(i) * s + zmin;
        bool last = i == n;
        // Rounding can bring a level to the end depth before the count is used up. Ending there
        // avoids a second level at the same depth.
        if (z >= zmax - allowance) {
            z = zmax - allowance;
            last = true;
        }
        // In the example above, the last level has its paths at 18 but is sliced at 19. Without an
        // allowance the midpoint would be 20 itself, and the limit pulls the slice back by one
        // ZStep.
        levels.push_back({z, last ? std::min((zmax + z) / 2.0f, zmax - zStep) : z});
        if (last) break;
    }
    return levels;
}

void SliceAndTraceLevels(const std::string& reliefFile, const std::string& target, bool reverse, int16_t pen,
                         float entryAngle, const TReliefHeader& header, const TExtentsPair& box, int32_t,
                         int32_t levelCount, int32_t, int32_t growCount, char strategy, float allowance, float,
                         float) {
    LoadScanSettingsHook(kTracerSettings, kTracerSettings);
    // A box that begins above 0 is widened to start at 0, so the steps are counted from there; a
    // negative minimum is kept.
    const float zmin = std::min(float{box.Min.Z}, 0.0f);
    const float zmax = box.Max.Z;
    const std::vector<TSliceLevel> levels = PlanSliceLevels(zmin, zmax, allowance, levelCount, header.ZStep);
    const std::string contours = WorkFilePath("VekAR2.TMP");
    // Count and step repeat the calculation in PlanSliceLevels and must stay equal to it: n is the
    // total shown in the progress text and s the height each ramp covers.
    const int32_t n = std::clamp(levelCount, 1, kMaxReliefLevels);
    const float s = (zmax - zmin - allowance) / static_cast<float>(n);
    // An entry angle of almost 0 would give an endless ramp.
    const float angle = std::max(entryAngle, kMinRampAngle);
    // Length on the plane needed to descend one step: a step of 5 at 10 degrees takes about 28.4
    // mm.
    const float ramp = s / std::tan(angle * std::numbers::pi_v<float> / 180.0f);
    for (size_t i = 0; i < levels.size() && CalcErrorCode == 0; ++i) {
        const float z = levels[i].pathZ;
        const float slice = levels[i].sliceZ;
        // A negative pen runs the loop without progress text; where a pen number is needed for the
        // lines, 0 is used instead.
        if (pen >= 0) {
            WriteStatusLine(1,
                            GetMessageText(kMsgLayerProgress, -39) + " " + std::to_string(i + 1) + "/" +
                                std::to_string(n) + FormatNumber(9, 3, slice) + "mm",
                            kColourWhite, kColourBlack);
        }
        // Emptied for each level so that no outlines of the level before are left in it.
        CreateEmptyFileQuiet(contours);
        const int32_t sliced = SliceReliefToScan(reliefFile, WorkFilePath(kScanFile), ReliefZAbsolute != 0, slice);
        // Skips a level without a usable slice. If an error is pending, the loop condition then
        // ends the whole run.
        if (sliced != 1 || ScanHeight <= 3 || CalcErrorCode != 0) continue;
        // A count outside 1 to 10 means no growth at all; it is not limited to the nearest bound.
        if (growCount >= 1 && growCount <= kGrowLimit) {
            for (int32_t g = 0; g < growCount; ++g) GrowScanInkHook();
        }
        TraceScanRasterHook(kTraceSmoothOutlines, header.CellSizeX, header.CellSizeY, header.OriginX - header.CellSizeX,
                            header.OriginY - 2 * header.CellSizeY, contours);
        // Tolerances follow the cell size: cells of 0.08 give t = 0.01.
        const float t = header.CellSizeX / 8.0f;
        OptimiseTravelOrder(contours, 4, true, 256, t, t, 2 * t * t, 0.001f, 0.001f);
        if (reverse) ReverseAllContours(contours, pen);
        // Fewer than 4 records: an empty level, no error.
        if (strategy != 'S' || GetRecordCountQuiet(contours) < 4) continue;
        // The conversion reads one file and writes another, so the outlines are copied aside
        // first; afterwards the contour file holds the lines at depth z.
        CopyFileBytes(contours, WorkFilePath("VekAR3.TMP"), false);
        ConvertPathToLines("VekAR3.TMP", "VekAR2.TMP", true, static_cast<uint16_t>(std::max<int16_t>(pen, 0)), z);
        if (ramp <= kShortestRamp) {
            CopyFileBytes(contours, target, true);
        } else {
            // The ramp starts one step less deep than the level, but not below 0: a level at 10
            // with step 5 starts at 5.
            RampPathStarts(contours, target, std::max(z - s, 0.0f), z, ramp);
        }
    }
    // Reached after an error as well, because the loop ends through its condition; the work files
    // are therefore cleared on failure too.
    CreateEmptyFileQuiet(WorkFilePath(kScanFile));
    ReportCalcError();
    EraseQuiet(WorkFilePath("VekH2R0.H2R"));
    EraseQuiet(WorkFilePath("VekH2R1.H2R"));
    CreateEmptyFileQuiet(contours);
}

// ---- The command -------------------------------------------------------------------------------

bool RunSingleLayerDialog(TReliefPassRecord& pass, const TReliefHeader& header) {
    TSingleLayerDialog dialog{pass, {}, header};
    DialogState = &dialog;
    TGeneralSettings general{};
    ReadParamSection(kGeneralSection, &general, sizeof general);
    // The stored tool number is limited to 0 to 199 before the lookup, as it is for the form
    // field.
    GetToolRecord(dialog.tool, Clamp16(pass.Tool, 0, 199));
    std::string depth, percent;
    LevelDepthTexts(header, dialog.tool, pass.LevelCount, 0.2f, depth, percent);
    TParamForm form{};
    form[0] = MakeParamField(Caption(kMsgLevelTool), 'W', 4, Clamp16(pass.Tool, 0, 199), 0, 199);
    form[0].ToolMarker = 1;
    form[1] = MakeParamField(Caption(kMsgLevelCount), 'I', 5, Clamp16(pass.LevelCount, 1, 1000), 1, 1000);
    form[2] = MakeChoiceField(Caption(kMsgLevelResolution), ClampF(general.Value79, 1, 6),
                              LevelResolutionTexts(), 16);
    form[3] = MakeTextField(Caption(kMsgLevelDepth), 8, depth);
    form[3].Kind = 'F';
    form[4] = MakeTextField(Caption(kMsgLevelDepthPercent), 8, percent);
    form[4].Kind = 'F';
    RunParameterFormPictured(Caption(kMsgSingleLayerTitle), form, 5, "RelNurSchicht", 80, 63);
    DialogState = nullptr;
    // A cancelled form leaves the pass record and the stored resolution as they were.
    if (ExitCode(form) == kFormCancelled) return false;
    pass.Tool = static_cast<int16_t>(std::nearbyint(float{form[0].Value}));
    pass.LevelCount = static_cast<int16_t>(std::nearbyint(float{form[1].Value}));
    general.Value79 = static_cast<int16_t>(std::nearbyint(float{form[2].Value}));
    // Written before the tool is checked, so the resolution is kept even if the tool is refused.
    // The pass record is stored by the caller, and only after acceptance.
    WriteParamSection(kGeneralSection, &general, sizeof general);
    TToolRecord tool{};
    // Read again because the form may have changed the tool number since the first lookup.
    GetToolRecord(tool, pass.Tool);
    if (!IsLevelToolUsable(tool)) {
        ShowErrorMessage(kMsgLevelToolInvalid);
        return false;
    }
    return true;
}

void RunReliefSingleLayer() {
    TExtentsPair box{};
    if (!TakeReliefLevelBox(box)) return;
    TReliefHeader header{};
    ReadCurrentReliefHeader(header);
    TReliefPasses section{};
    ReadParamSection(kReliefPassSection, &section, sizeof section);
    // A reference into the section, so the dialog's changes are part of what is written back
    // below.
    TReliefPassRecord& pass = section.Passes[0];
    ShowCurrentReliefRasterPanel(false);
    const bool accepted = RunSingleLayerDialog(pass, header);
    // Comes before the test so that the panel is closed after a cancel too.
    CloseReliefRasterPanel();
    if (!accepted) return;
    pass.CorrectionMode = 2;
    WriteParamSection(kReliefPassSection, &section, sizeof section);
    RedrawView("", kPlateRedrawMode);

    ClearHeaderArea();
    StartWorkClock();
    TToolRecord tool{};
    GetToolRecord(tool, pass.Tool);
    TGeneralSettings general{};
    // Read only after the dialog, which has just written the new resolution choice to this
    // section.
    ReadParamSection(kGeneralSection, &general, sizeof general);
    ReduceRelief1(SingleLayerCellSize(general.Value79, tool.FrS, tool.FrK, pass.StepoverPercent));
    TReliefHeader reduced{};
    // The reduction can change the cell size, so tracing needs this header and not the one read at
    // the start.
    ReadRelief1Header(reduced);
    BackupRelief1();
    OffsetReliefByTool(WorkFilePath(kRelief1BackupFile), WorkFilePath(kRelief1File), pass.CorrectionMode, tool.FrS,
                       tool.FWi, tool.FrK, tool.SnR);
    // Done whatever the offset's result, so a failed run does not leave the paths of an earlier
    // one behind.
    DeletePLayerFiles(0);
    const uint8_t result = TakeReliefOpResult();
    if (result == 0) {
        WriteLayerToolHeader(0, pass.Tool);
        std::string target;
        MakePLayerFileName(0, target);
        target = WorkFilePath(target);
        SliceAndTraceLevels(WorkFilePath(kRelief1File), target, false, kLevelPen, general.ReliefRampAngle, reduced,
                            box, 0, pass.LevelCount, 20, 1, 'S', 0.0f, pass.Angle,
                            (tool.FrS + tool.FrK) * pass.StepoverPercent / 100.0f);
    }
    SetProjectionZ(box.Max.Z);
    ShowWorkTime();
    ShowReliefOpError(result);
}

}  // namespace zevo
