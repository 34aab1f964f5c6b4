/*
 * Carries out the run commands of the machine window: run or preview a path file from its start or
 * from a chosen point, or change a tool. A run first fixes its start point, then counts the tool
 * changes from there, and passes a chain of checks that each show their own message and stop the
 * command on refusal. Previews skip these checks. The run context carries the tool table and start
 * point between the steps, and the machine record is written back to its section after a run or
 * tool change.
 */
#include "machine/RunPathCommand.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "core/Messages.h"
#include "core/ParamStore.h"
#include "machine/MachineDispatcher.h"
#include "machine/MachineErrors.h"
#include "machine/PathRun.h"
#include "machine/PathRunContext.h"
#include "machine/RunStartPoint.h"
#include "machine/ToolChangeRun.h"
#include "ui/HelpViewer.h"
#include "ui/StatusLine.h"
#include "ui/ViewFurniture.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr uint8_t kYes = 'J';
constexpr int32_t kLargest = std::numeric_limits<int32_t>::max();
constexpr int16_t kZBeyondTravel = 0x604;
constexpr uint16_t kStatusBackground = 15;
constexpr uint16_t kStatusText = 0;

std::string SecondSpindleText() {
    return GetMessageText(kMsgRunRefused, 16) + "\r\n" + GetMessageText(kMsgSecondSpindle, -39);
}

// Zero points are numbered from 1: number 3 reads index 2, and a number out of range, such as 0,
// falls back to the first entry.
const TZeroPoint& ZeroPoint(const TMachineRecord& m) {
    const uint8_t n = m.CurrentZeroPoint;
    return m.ZeroPoints[n >= 1 && n <= kZeroPointCount ? n - 1 : 0];
}

void StoreMachine(const TMachineRecord& m) { WriteParamSection(kMachineSection, &m, sizeof(TMachineRecord)); }

// A deep copy of a context, to put it back after a preview.
struct TSavedContext {
    // A reference, not a copy: the context must outlive this object, and nothing is put back until
    // Restore is called.
    TPathRunContext& c;
    std::vector<TToolRecord> tools;
    std::vector<TToolPathStats> stats;
    TPathRunContext scalars;
    explicit TSavedContext(TPathRunContext& context) : c(context) {
        // An existing array is taken to hold kRunToolCount entries, whatever ToolCount says; a
        // shorter one would be read past its end.
        if (c.Tools) tools.assign(c.Tools.get(), c.Tools.get() + kRunToolCount);
        if (c.ToolStats) stats.assign(c.ToolStats.get(), c.ToolStats.get() + kRunToolCount);
        CopyScalars(c, scalars);
    }
    // The context owns its arrays through unique_ptr and cannot be copied as a whole, so the other
    // fields are copied one by one. A field added to TPathRunContext must be added here, or a
    // preview will not put it back.
    static void CopyScalars(const TPathRunContext& from, TPathRunContext& to) {
        to.ToolCount = from.ToolCount;
        to.HighNumberTools = from.HighNumberTools;
        to.Extents = from.Extents;
        to.SurveyStatus = from.SurveyStatus;
        to.PathFile = from.PathFile;
        to.OpenedPathFile = from.OpenedPathFile;
        to.RepeatStart = from.RepeatStart;
        to.StartRecord = from.StartRecord;
        to.EndRecord = from.EndRecord;
        to.StartTool = from.StartTool;
        to.StartPass = from.StartPass;
        to.StartContour = from.StartContour;
        to.StartColumn = from.StartColumn;
        to.StartRow = from.StartRow;
        to.ResetRecord = from.ResetRecord;
        to.ResetTool = from.ResetTool;
        to.ResetPass = from.ResetPass;
        to.ResetContour = from.ResetContour;
        to.ResetColumn = from.ResetColumn;
        to.ResetRow = from.ResetRow;
    }
    void Restore() {
        CopyScalars(scalars, c);
        // An empty vector means that the context had no array when it was saved, so one made since
        // is released.
        if (!tools.empty()) {
            if (!c.Tools) c.Tools = std::make_unique<TToolRecord[]>(kRunToolCount);
            std::copy(tools.begin(), tools.end(), c.Tools.get());
        } else {
            c.Tools.reset();
        }
        if (!stats.empty()) {
            if (!c.ToolStats) c.ToolStats = std::make_unique<TToolPathStats[]>(kRunToolCount);
            std::copy(stats.begin(), stats.end(), c.ToolStats.get());
        } else {
            c.ToolStats.reset();
        }
    }
};

// RunPreview is switched on just for this call, and the operator's own setting is put back
// afterwards.
void Preview(TMachineRecord& m, TPathRunContext& c) {
    const uint8_t preview = m.RunPreview;
    m.RunPreview = kYes;
    RunPathOnMachine(c, false, m);
    m.RunPreview = preview;
}

// The record is stored after the run because a tool change writes the spindle tool and measured
// station lengths into the run's machine record.
void RunOnMachine(TMachineRecord& m, TPathRunContext& c) {
    RunPathOnMachine(c, true, m);
    ClearStatusLine();
    StoreMachine(m);
    CloseMachineStatusPanel(m);
}

}  // namespace

// Counts how often the T number differs from the tool before it, beginning at the start tool. The
// first tool counts as a change as well: T numbers 1, 1, 2, 1 give 3. Tools whose header lies
// behind EndRecord are left out.
int32_t CountToolChanges(const TPathRunContext& c) {
    if (!c.Tools || !c.ToolStats) return 0;
    int32_t changes = 0;
    uint16_t last = 0;
    for (int t = std::max<int>(c.StartTool, 1) - 1; t < c.ToolCount; ++t) {
        if (c.ToolStats[t].FirstRecord > c.EndRecord) break;
        if (c.Tools[t].WSt != last) {
            ++changes;
            last = c.Tools[t].WSt;
        }
    }
    return changes;
}

// With a second spindle, two tools or two changes are still accepted. Three headers with T numbers
// 1, 1, 2 make two changes and pass; 1, 2, 1 make three and are refused.
bool CheckSecondSpindleRun(const TMachineRecord& m, const TPathRunContext& c, int32_t changes) {
    if (m.SecondSpindleOffsetX != 0 && c.ToolCount > 2 && changes > 2) {
        ShowWarning(SecondSpindleText());
        return false;
    }
    return true;
}

// Stricter than CheckSecondSpindleRun: a second headed tool in the file is enough to refuse,
// whatever its T number.
bool CheckSecondSpindleStart(const TMachineRecord& m, const TPathRunContext& c) {
    if (m.SecondSpindleOffsetX != 0 && c.ToolCount > 1) {
        ShowWarning(SecondSpindleText());
        return false;
    }
    return true;
}

// The steps run from the general to the particular, and the first refusal ends the check. Machine
// types outside the list pass unchecked; the type comparison relies on the numeric order from
// kMachineVhf to kMachineGravograph.
bool CheckToolLengths(const TMachineRecord& m, const TPathRunContext& c) {
    const uint8_t type = m.MachineType;
    if (!(type == kMachineMimaki || type == kMachineLangMcg || (type >= kMachineVhf && type <= kMachineGravograph)))
        return true;
    // Step 1: the reference tool's length must be known (a reference without a station
    // has none).
    const bool reference = m.ReferenceTool >= 1 && m.ReferenceTool <= kToolStationCount;
    // The range test must stand first, because it guards the index into ToolStations. Length mode
    // 3 takes lengths straight from the station table and needs no reference.
    if (m.ToolLengthMode != 3 &&
        !(reference && m.MeasureReferenceZ > m.ToolStations[m.ReferenceTool - 1].Length)) {
        SignalBeep();
        std::string text = GetMessageText(kMsgRunRefused, 16);
        for (int16_t n : {kMsgNoReferenceLength1, kMsgNoReferenceLength2, kMsgNoReferenceLength3,
                          kMsgNoReferenceLength4, kMsgNoReferenceLength5, kMsgNoReferenceLength6})
            text += "\r\n" + GetMessageText(n, -39);
        ShowWarning(text);
        return false;
    }
    // Step 2.
    if (c.ToolCount <= 0 || !c.Tools || !c.ToolStats) {
        ShowWarning(GetMessageText(kMsgNoTools, -39));
        return false;
    }
    // Step 3: the depth, and the tools too long for the zero point. Only T numbers 1..99
    // have a station and so a stored length.
    const TZeroPoint& zero = ZeroPoint(m);
    // With the surface as zero the depth is the deepest MaxDepth of the tools, otherwise the upper
    // Z of the surveyed extents. Starting from entry 0 is allowed because step 2 has refused an
    // empty table.
    float depth = c.Extents.Max.Z;
    if (m.SurfaceZeroMode == kYes) {
        depth = c.ToolStats[0].MaxDepth;
        for (int t = 1; t < c.ToolCount; ++t) depth = std::max(depth, c.ToolStats[t].MaxDepth);
    }
    bool refused = false;
    for (int t = 0; t < c.ToolCount; ++t) {
        const uint16_t number = c.Tools[t].WSt;
        // A length equal to the zero point's Z is refused too: with Z at 80, a tool of 79.9 passes
        // and one of 80 does not.
        if (m.MachineSetupDone != 0 && number >= 1 && number <= kToolStationCount &&
            !(m.ToolStations[number - 1].Length < zero.Z))
            refused = true;
    }
    // Step 4.
    if (refused) {
        SignalError();
        ShowHelpTopic(kHelpToolTooLong);
        return false;
    }
    // Step 5.
    if (zero.Z + depth > m.TravelZ) {
        MachineError = kZBeyondTravel;
        ShowMachineError();
        return false;
    }
    return true;
}

// The first tool is counted as a change, so a path with a single T number is not asked about.
bool ConfirmVhfToolChanges(const TMachineRecord& m, int32_t changes) {
    if (changes >= 2 && m.MachineType == kMachineVhf && m.MachineSetupDone == 0)
        return AskYesNo(std::to_string(changes) + " " + GetMessageText(kMsgVhfChanges, 20) + "\r\n" +
                        GetMessageText(kMsgVhfChangesByHand, -39) + "\r\n" + GetMessageText(kMsgVhfContinue, -39));
    return true;
}

// Zero makes the survey keep each tool's own Off.
float SurveyClearance(const TMachineRecord& m) { return m.SurfaceZeroMode == kYes ? m.SurfaceClearance : 0.0f; }

void RunPathCommand(TMachineRecord& m, TPathRunContext& c, int16_t mode) {
    // Comes before the switch because the survey replaces the tool table and statistics that the
    // counting and checks below read.
    if (m.CopyGrid == kYes) SurveyRunPathFile(c, true, SurveyClearance(m));
    switch (mode) {
        case kRunFromStart: {
            ResetRunStart(c);
            const int32_t changes = CountToolChanges(c);
            if (!CheckSecondSpindleRun(m, c, changes)) return;
            if (!CheckToolLengths(m, c)) return;
            // With a tool changer, the stricter limit of one tool applies to a second spindle even
            // when starting from the beginning.
            if (m.ToolChanger == kYes && !CheckSecondSpindleStart(m, c)) return;
            if (!ConfirmVhfToolChanges(m, changes)) return;
            ClearGraphicArea();
            if (m.SecondSpindleOffsetX != 0)
                WriteStatusLine(1, GetMessageText(kMsgSecondSpindle, -39), kStatusBackground, kStatusText);
            c.EndRecord = kLargest;
            RunOnMachine(m, c);
            return;
        }
        case kRunFromChosenStart: {
            if (!ChooseRunStart(m, c)) return;
            const int32_t changes = CountToolChanges(c);
            if (!CheckSecondSpindleStart(m, c)) return;
            if (!CheckToolLengths(m, c)) return;
            if (!ConfirmVhfToolChanges(m, changes)) return;
            ClearGraphicArea();
            RunOnMachine(m, c);
            return;
        }
        case kPreviewWhole: {
            // The copy must be taken before ResetRunStart, which overwrites the start point that
            // Restore brings back.
            TSavedContext saved(c);
            ResetRunStart(c);
            c.EndRecord = kLargest;
            Preview(m, c);
            saved.Restore();
            return;
        }
        case kPreviewFromChosenStart:
            // Nothing is saved here, so the start point just chosen stays in the context after the
            // preview.
            if (ChooseRunStart(m, c)) Preview(m, c);
            return;
        case kToolChangeRun:
            switch (m.MachineType) {
                case kMachineMimaki: case kMachineLangMcg: case kMachineKuhlmann: case kMachinePcNc: case kMachineIsel:
                    RunToolChange(c, m, true, true);
                    break;
                case kMachineVhf: RunVhfToolChange(c, m, true); break;
                case kMachineGravograph: case kMachineRoland3D: case kMachineRoland2D: AskSpindleToolNumber(m); break;
                // Other machine types leave at once, without writing the machine section.
                default: return;
            }
            StoreMachine(m);
            return;
        default: return;
    }
}

}  // namespace zevo
