/*
 * Exchanges the spindle tool and finds the new tool's length, with the machine opened and closed
 * around each change. RunToolChange asks for the number, lets Exchange work through the stations
 * or a manual prompt, then has FindLength measure, touch off or look up the length.
 * RunVhfToolChange leaves the exchange to the driver and finds no length. The steps share the
 * global MachineError: once it is set, the remaining moves do nothing, while outputs and driver
 * are still restored and closed before the error is shown.
 */
#include "machine/ToolChangeRun.h"

#include <cmath>
#include <string>

#include "core/Messages.h"
#include "machine/JogPanel.h"
#include "machine/MachineDispatcher.h"
#include "machine/MachineErrors.h"
#include "machine/PathRun.h"
#include "machine/PathRunContext.h"
#include "ui/EntryFields.h"
#include "ui/ParamForms.h"

namespace zevo {

namespace {

constexpr uint8_t kYes = 'J';
constexpr uint8_t kAllAxes = 15;

// Guards every use of station - 1 as an index, since a tool number may be 0.
bool HasStation(int32_t n) { return n >= 1 && n <= kToolStationCount; }

// Skipping the move after an error lets callers list moves in sequence without testing each one.
void Rapid(const TMachineRecord& m, float x, float y, float z) {
    if (MachineError == 0) MoveMachine(m, true, x, y, z);
}

// The station is entered and left through its approach point at StationSafeZ, and Z is lowered
// only above the station itself. Clamping or releasing needs its own error test, because a failed
// move means the spindle may not be at the station.
void Visit(TMachineRecord& m, int16_t station, bool clamp) {
    if (!HasStation(station) || MachineError != 0) return;
    const TToolStation& t = m.ToolStations[station - 1];
    const float safe = m.StationSafeZ;
    Rapid(m, t.ApproachX, t.ApproachY, safe);
    Rapid(m, t.X, t.Y, safe);
    Rapid(m, t.X, t.Y, t.Z);
    if (MachineError == 0) {
        if (clamp)
            ClampMachineTool(m);
        else
            ReleaseMachineTool(m);
    }
    Rapid(m, t.X, t.Y, safe);
    Rapid(m, t.ApproachX, t.ApproachY, safe);
}

// The old tool is put back before the wanted one is fetched, so the spindle is empty when it
// reaches the new station. From 3 to 5, station 3 is visited to release and station 5 to clamp;
// from 0 to 5, only station 5 is visited. Without the changer the machine moves to the last
// position at Z 0 and the user is told which tool to insert.
void Exchange(TMachineRecord& m, int16_t old, int16_t wanted) {
    if (m.ToolChanger == kYes) {
        if (HasStation(old)) Rapid(m, m.ToolStations[old - 1].ApproachX, m.ToolStations[old - 1].ApproachY, 0);
        if (old > 0) Visit(m, old, false);
        if (wanted > 0) Visit(m, wanted, true);
        if (HasStation(wanted)) Rapid(m, m.ToolStations[wanted - 1].ApproachX, m.ToolStations[wanted - 1].ApproachY, 0);
        return;
    }
    Rapid(m, m.LastX, m.LastY, 0);
    if (MachineError == 0) ShowInsertToolMessage(static_cast<uint16_t>(wanted), m);
}

// The tool length by measuring or touching off; MachineError 8 when it cannot be right.
void FindLength(TMachineRecord& m, int16_t tool) {
    if (MachineError != 0) return;
    float measured = m.MeasureZ;
    const bool canMeasure = MachineSupportsFeature(m, kFeatureToolMeasuring);
    if (m.ToolLengthMode == 1 && canMeasure) {
        measured = MeasureToolLength(m);
    } else {
        // Also reached in mode 1 when the machine cannot measure. The panel starts at the
        // measuring position, and the Z it ends on is the measured value.
        float x = m.MeasureX, y = m.MeasureY, z = m.MeasureZ, a = 0;
        const std::string title = TouchOffTitle(tool);
        RunJogPanel(title, "", x, y, z, a, m, canMeasure ? kJogMeasuring : 0, kAllAxes);
        measured = z;
        Rapid(m, x, y, 0);
    }
    if (MachineError != 0) return;
    if (measured < 0) {
        MachineError = kMachineErrorToolLength;
        return;
    }
    float length = 0;
    // A value equal to MeasureZ means that no new height was found, so the station's stored length
    // is used. Otherwise the length is the distance below the reference: with MeasureReferenceZ
    // 120 and a measured 45 it is 75.
    if (measured != m.MeasureZ) {
        // An impossible length is reported, not kept: the station keeps its last good one.
        length = m.MeasureReferenceZ - measured;
        if (HasStation(tool) && length > 0) m.ToolStations[tool - 1].Length = length;
    } else if (HasStation(tool)) {
        length = m.ToolStations[tool - 1].Length;
    }
    // Written as a negation so that a NaN fails too. A tool without a station and without a new
    // height ends here with length 0.
    if (!(length > 0)) MachineError = kMachineErrorToolLength;
}

// The auxiliary outputs stay off while a tool is changed.
struct TAuxiliaryOff {
    // Restoring in the destructor ties the outputs to the enclosing block: they return after the
    // driver is closed and before the error is shown.
    TMachineRecord& m;
    uint8_t aux2, aux1;
    explicit TAuxiliaryOff(TMachineRecord& machine)
        : m(machine), aux2(machine.AuxiliaryOutput2), aux1(machine.AuxiliaryOutput1) {
        m.AuxiliaryOutput2 = m.AuxiliaryOutput1 = 'N';
    }
    ~TAuxiliaryOff() {
        m.AuxiliaryOutput2 = aux2;
        m.AuxiliaryOutput1 = aux1;
    }
};

}  // namespace

void AskToolNumber(int16_t& tool, int16_t minimum, const TMachineRecord& machine, uint8_t& exitCode) {
    TParamForm form{};
    form[0].Caption = GetMessageText(kMsgToolNumberField, 27);
    form[0].Kind = 'I';
    form[0].Value = tool;
    form[0].Minimum = minimum;
    form[0].Maximum = kToolStationCount;
    form[0].Width = 2;
    RunParameterFormPlain(GetMessageText(kMsgToolNumberForm, -39) + "(" + std::to_string(machine.SpindleTool) + ")",
                          form, 1);
    exitCode = ExitCode(form);
    // The form holds a float, so the number is rounded rather than cut off.
    if (exitCode != kExitCancel) tool = static_cast<int16_t>(std::lround(form[0].Value));
}

void RunToolChange(TPathRunContext& context, TMachineRecord& m, bool askFirst, bool goToEnd) {
    int16_t tool = m.SpindleTool;
    uint8_t exit = 0;
    AskToolNumber(tool, 1, m, exit);
    if (exit == kExitCancel) return;
    if (tool == m.SpindleTool) {
        // Above mode 2 the length is not measured or touched off, so changing to the same tool
        // would leave nothing to do.
        if (m.ToolLengthMode > 2) {
            ShowWarning(GetMessageText(kMsgSameToolNoLength1, -39) + "\r\n" + GetMessageText(kMsgSameToolNoLength2, -39));
            return;
        }
        const std::string keys = GetMessageText(kMsgSameToolKeys, -39);
        if (askFirst && !AskYesNo(GetMessageText(kMsgSameToolQuestion, 29) + " " + keys)) return;
    }
    {
        TAuxiliaryOff off(m);
        OpenMachine(m, &context);
        SetFeedXY(m, m.RapidFeed / 0.06f);
        float newX = m.LastX, newY = m.LastY;
        SuspendMachineOutputs(m);
        // For the tool already in the spindle only the length is found again. SpindleTool must
        // keep the old number until this call, which uses it to choose the station for putting the
        // tool back.
        if (tool != m.SpindleTool && MachineError == 0) Exchange(m, m.SpindleTool, tool);
        if (m.ToolLengthMode < 3) FindLength(m, tool);
        m.SpindleTool = tool;
        if (m.ReturnToEndPosition == kYes && goToEnd) {
            Rapid(m, m.EndX, m.EndY, 0);
            newX = m.EndX;
            newY = m.EndY;
        } else {
            newX = m.MeasureX;
            newY = m.MeasureY;
        }
        m.LastX = newX;
        m.LastY = newY;
        ResumeMachineOutputs(m);
        CloseMachineDriver(m);
    }
    ShowMachineError();
}

// Unlike RunToolChange, this accepts tool 0 and does not treat the current tool specially. The
// spindle speed is set to 0 before the driver's changer is called, and LastX and LastY change only
// when the end position is requested.
void RunVhfToolChange(TPathRunContext& context, TMachineRecord& m, bool goToEnd) {
    int16_t tool = m.SpindleTool;
    uint8_t exit = 0;
    AskToolNumber(tool, 0, m, exit);
    if (exit == kExitCancel) return;
    {
        TAuxiliaryOff off(m);
        OpenMachine(m, &context);
        SetFeedXY(m, m.RapidFeed / 0.06f);
        SuspendMachineOutputs(m);
        SetSpindleSpeed(m, 0);
        ChangeMachineTool(tool, m);
        m.SpindleTool = tool;
        if (m.ReturnToEndPosition == kYes && goToEnd) {
            Rapid(m, m.EndX, m.EndY, 0);
            m.LastX = m.EndX;
            m.LastY = m.EndY;
        }
        ResumeMachineOutputs(m);
        CloseMachine(m, 0);
    }
    ShowMachineError();
}

// Changes the record only; the machine is neither opened nor moved.
void AskSpindleToolNumber(TMachineRecord& m) {
    int16_t tool = m.SpindleTool;
    uint8_t exit = 0;
    AskToolNumber(tool, 0, m, exit);
    if (exit != kExitCancel) m.SpindleTool = tool;
}

// The stored length must lie below MeasureReferenceZ to count as known: with a reference of 120, a
// length of 75 leads to the question and 120 to the warning. After a yes, the form in
// RunToolChange starts from the current spindle tool, so the user still enters the reference
// number. A no leaves MachineError as it was.
void ChangeToolForProbing(TPathRunContext& context, TMachineRecord& m, bool goToEnd) {
    if (m.ToolLengthMode == 3) return;
    // A reference tool without a station has no known length.
    if (HasStation(m.ReferenceTool) && m.MeasureReferenceZ > m.ToolStations[m.ReferenceTool - 1].Length) {
        const int firstT = context.Tools && context.ToolCount > 0 ? context.Tools[0].WSt : 0;
        const std::string text = GetMessageText(kMsgReferenceTool1, -39) + "\r\n" +
                                 GetMessageText(kMsgReferenceTool2, -39) + "\r\n" +
                                 GetMessageText(kMsgReferenceSpindle, -39) + std::to_string(m.SpindleTool) + "\r\n" +
                                 GetMessageText(kMsgReferenceFirstTool, -39) + std::to_string(firstT) + "\r\n" +
                                 GetMessageText(kMsgReferenceWanted, -39) + std::to_string(m.ReferenceTool) + " !\r\n" +
                                 GetMessageText(kMsgReferenceChange, -39);
        if (AskYesNo(text)) RunToolChange(context, m, false, goToEnd);
        return;
    }
    ShowWarning(GetMessageText(kMsgReferenceUnknown1, -39) + "\r\n" + GetMessageText(kMsgReferenceUnknown2, -39) +
                "\r\n" + GetMessageText(kMsgReferenceUnknown3, -39));
    // The warning has already informed the user, so this value only passes the failure on to the
    // caller.
    MachineError = kMachineErrorSilent;
}

}  // namespace zevo
