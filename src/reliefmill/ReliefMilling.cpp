#include "reliefmill/ReliefMilling.h"

#include <cstring>
#include <string>

#include "core/CheckedFiles.h"
#include "core/GeneralSettings.h"
#include "core/MachiningSections.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "core/QuietFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenLayout.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "projection/ProjectionSupport.h"
#include "relief/ToolShapeOffset.h"
#include "reliefmill/ReliefMachiningSettings.h"
#include "reliefmill/ReliefPassDialog.h"
#include "reliefmill/ReliefPasses.h"
#include "toolpath/LayerWorkFiles.h"
#include "toolpath/PathChecks.h"
#include "tooltable/ToolHeader.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"

namespace zevo {

namespace {

constexpr uint8_t kCancelled = 3;
constexpr uint8_t kToolChecks = 30;  // radius, feeds, plunge feed, tool number
constexpr int16_t kOffsetMode = 2;
constexpr uint8_t kReliefRedraw = 7;
constexpr uint16_t kStatusBack = 261;
constexpr uint16_t kStatusText = 274;
constexpr int16_t kReliefStatusEscape = 1;
// The path layer ("PLayer<n>.TMP" in WorkFolder) of each pass: first, second, finishing.
constexpr int kPassLayers[3] = {2, 1, 0};

std::string PassName(int pass) { return GetMessageText(static_cast<int16_t>(kMsgFirstPassName + pass), 16); }

bool UsesBoundaryCrossings(uint8_t letter) { return letter == 'D' || letter == 'E' || letter == 'F'; }

// What every run shares before its dialog: a relief, its box below Z 0 in absolute mode,
// the section and the boundary contours. False when the run ends here.
struct TRunStart {
    TExtentsPair box{};
    TReliefPasses section{};
    bool contours = false;
};

bool PrepareRun(TRunStart& run) {
    CalcErrorCode = 0;
    if (!CheckReliefPresent()) return false;
    GetMillingReliefBox(run.box);
    if (!CheckReliefBelowZero(run.box)) return false;
    NormaliseReliefBoxZ(run.box);
    ReadParamSection(kReliefPassSection, &run.section, sizeof run.section);
    run.contours = CheckReliefBoundaryContours() != 0;
    return true;
}

// The tool check of one pass that is on: a warning under the pass name when a required
// field is missing. False then.
bool CheckPassTool(const TToolRecord& tool, int pass) {
    const uint8_t flags = CheckToolFields(tool, kToolChecks);
    if (flags == 0) return true;
    WarnMissingToolFields(PassName(pass), flags);
    return false;
}

// True when the earlier tool's flank angle is smaller than the finishing tool's.
bool FlankAngleNeedsWarning(const TToolRecord& earlier, const TToolRecord& finishing) {
    return earlier.FWi < finishing.FWi;
}

void ShowFlankAngleWarning() {
    std::string text;
    for (int16_t i = 0; i < 3; ++i) {
        if (i > 0) text += "\r\n";
        text += GetMessageText(static_cast<int16_t>(kMsgFlankAngleWarning + i), -40);
    }
    ShowWarning(text);
}

// The crossing check of the boundary contours, for the clearing letters that follow them.
// False when crossings were found (the check reported them).
bool BoundaryWithoutCrossings(bool anyCrossingLetter) {
    if (!anyCrossingLetter) return true;
    CheckPathIntersections(WorkFilePath(kReliefBoundaryFile), false, false);
    return LastPathCheck.Crossings == 0;
}

// Counts the records of a path layer file (0 when it is missing); ReliefStatus stays.
int32_t PathFileRecords(int pass) {
    const int16_t status = ReliefStatus;
    const int32_t count = GetRecordCountQuiet(PLayerFileName(kPassLayers[pass]));
    ReliefStatus = status;
    return count < 0 ? 0 : count;
}

// The result of a pass: TakeReliefOpResult, but a failure that it would leave silent (a
// status other than Escape, read errors and bad tool values) is reported as 2, and a pass
// that left its path layer file without the tool header failed even when its status was
// cleared (the tool-shape offset writes nothing on failure).
uint8_t TakePassResult(int pass) {
    const int16_t status = ReliefStatus;
    uint8_t result = TakeReliefOpResult();
    if (result == 4 && status != kReliefStatusEscape) result = 2;
    if (result == 0 && PathFileRecords(pass) < kToolHeaderRecords) result = 2;
    return result;
}

// The work before the passes: the view, the clock, the old path layers, the settings the
// passes share.
struct TPassInputs {
    std::string relief;
    float spiralStep = 0;
    TSpecialCuttingParams cutting{};
};

TPassInputs StartPasses() {
    TPassInputs in;
    RedrawInRect("", PlateRect, kReliefRedraw);
    StartWorkClock();
    DeletePLayerFiles(0);
    in.spiralStep = GetSpiralAngleStep();
    ReadParamSection(kSpecialCuttingSection, &in.cutting, sizeof in.cutting);
    GetMillingReliefName(in.relief);
    return in;
}

char Letter(uint8_t letter) { return static_cast<char>(letter); }

void FirstPass(TPassInputs& in, const TReliefPassRecord& p, const TToolRecord& tool) {
    WriteStatusLine(-1, PassName(0), kStatusBack, kStatusText);
    BuildFirstPassPaths(in.relief, kReliefBoundaryFile, tool, static_cast<float>(p.StepoverPercent), p.ReduceFlag,
                        ReliefZAbsolute, kOffsetMode, Letter(p.StrategyLetter), Letter(p.DirectionLetter),
                        p.OutlinePercent, GetReliefPathZOffset(), GetRampAngle(), p.LevelCount, in.spiralStep,
                        p.CornerRadius, p.Angle, in.cutting, GetPathTolerance());
}

void SecondPass(TPassInputs& in, const TReliefPassRecord& p, const TToolRecord& tool) {
    WriteStatusLine(-1, PassName(1), kStatusBack, kStatusText);
    BuildSecondPassPaths(in.relief, kReliefBoundaryFile, tool, static_cast<float>(p.StepoverPercent), p.ReduceFlag,
                         ReliefZAbsolute, kOffsetMode, Letter(p.StrategyLetter), Letter(p.DirectionLetter),
                         GetReliefPathZOffset(), GetRampAngle(), p.LevelCount, in.spiralStep, p.CornerRadius, p.Angle,
                         in.cutting, GetPathTolerance());
}

void FinishingPass(TPassInputs& in, const TReliefPasses& s, const TReliefPassRecord& p,
                   const TToolRecord& tool, bool outlineFirst, int32_t levelCount) {
    WriteStatusLine(-1, PassName(2), kStatusBack, kStatusText);
    BuildFinishingPassPaths(in.relief, kReliefBoundaryFile, tool, static_cast<float>(p.StepoverPercent),
                            s.Passes[1].PassFlag, s.Passes[2].PassFlag, ReliefZAbsolute, kOffsetMode,
                            outlineFirst ? 1 : 0, Letter(p.StrategyLetter), Letter(p.DirectionLetter),
                            p.OutlinePercent,
                            GetReliefPathZOffset(), GetRampAngle(), levelCount, in.spiralStep, p.CornerRadius,
                            p.Angle, in.cutting, GetPathTolerance());
}

void FinishRun(const TExtentsPair& box, uint8_t result) {
    SetProjectionZ(box.Max.Z);
    ShowReliefOpError(result);
}

// The single-pass runs: pass 0 (first) or 2 (finishing).
void RunSinglePass(int pass) {
    TRunStart run;
    if (!PrepareRun(run)) return;
    const bool last = pass == 2;
    TReliefPassRecord working = run.section.Passes[pass];
    TToolRecord tool;
    InitToolRecord(tool, 0);
    uint8_t exitCode = 0;
    RunSinglePassDialog(run.section, working, tool, exitCode,
                        static_cast<uint16_t>(last ? kReliefMillingLastPassCommand : kReliefMillingFirstPassCommand),
                        GetMessageText(last ? kMsgLastPassTitle : kMsgFirstPassTitle, -40),
                        last ? kLastPassKind : kFirstPassKind, run.contours);
    if (exitCode == kCancelled) return;
    run.section.Passes[pass] = working;
    WriteParamSection(kReliefPassSection, &run.section, sizeof run.section);
    const bool on = IsPassOn(working);
    if (on && !CheckPassTool(tool, pass)) return;
    if (on && !BoundaryWithoutCrossings(UsesBoundaryCrossings(working.StrategyLetter))) return;
    TPassInputs in = StartPasses();
    uint8_t result = 0;
    if (on) {
        if (last) FinishingPass(in, run.section, working, tool, true, working.LevelCount);
        else FirstPass(in, working, tool);
        result = TakePassResult(pass);
    }
    FinishRun(run.box, result);
}

}  // namespace

void RunReliefMilling() {
    TRunStart run;
    if (!PrepareRun(run)) return;
    TToolRecord tools[3];
    for (TToolRecord& t : tools) InitToolRecord(t, 0);
    uint8_t exitCode = 0;
    RunReliefPassDialog(run.section, tools, run.contours, exitCode);
    if (exitCode == kCancelled) return;
    // The chosen settings are kept even when a check below stops the run.
    WriteParamSection(kReliefPassSection, &run.section, sizeof run.section);

    const TReliefPasses& s = run.section;
    const bool on[3] = {IsPassOn(s.Passes[0]), IsPassOn(s.Passes[1]), IsPassOn(s.Passes[2])};
    bool toolsFine = true;
    bool flankWarned = false;
    for (int pass = 0; pass < 3; ++pass) {
        if (!on[pass]) continue;
        if (!CheckPassTool(tools[pass], pass)) toolsFine = false;
        if (pass < 2 && on[2] && !(pass == 1 && flankWarned) && FlankAngleNeedsWarning(tools[pass], tools[2])) {
            ShowFlankAngleWarning();
            flankWarned = true;
        }
    }
    if (!toolsFine) return;
    bool crossingLetter = false;
    for (const TReliefPassRecord& p : s.Passes)
        crossingLetter = crossingLetter || (IsPassOn(p) && UsesBoundaryCrossings(p.StrategyLetter));
    if (!BoundaryWithoutCrossings(crossingLetter)) return;

    TPassInputs in = StartPasses();
    uint8_t result = 0;
    if (on[0]) {
        FirstPass(in, s.Passes[0], tools[0]);
        result = TakePassResult(0);
    }
    if (on[1] && result == 0) {
        SecondPass(in, s.Passes[1], tools[1]);
        result = TakePassResult(1);
    }
    if (on[2] && result == 0) {
        FinishingPass(in, s, s.Passes[2], tools[2], !on[0], on[0] ? 1 : s.Passes[2].LevelCount);
        result = TakePassResult(2);
    }
    FinishRun(run.box, result);
}

void RunReliefMillingFirstPass() { RunSinglePass(0); }

void RunReliefMillingLastPass() { RunSinglePass(2); }

}  // namespace zevo
