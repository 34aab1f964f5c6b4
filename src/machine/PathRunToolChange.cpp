// The tool change of a run: the wanted tool (ToolNumber of the run state) into the
// spindle, its length found, the spindle switched on at the tool's speed.
//
// Machines with their own changer (all types but 0, 2, 5) get ChangeMachineTool. For
// the Mimaki, LANG MCG and Kuhlmann machines the program changes: through the tool
// stations 1..99 of the machine record (ToolChanger 'J': the old tool is put back with
// a visit that releases it, the new one taken with a visit that clamps it), or by the
// operator (a panel with the tool's picture and the insert message). A T number above
// 99 has no station: the operator confirms that it is in the spindle. The tool length
// comes from the station table (ToolLengthMode 3), from the driver's measuring (mode 1)
// or from a touch-off with the jog panel (mode 2 and mode 1 without measuring); a
// measured length is kept in the station table for tools 1..99.
//
// Only numbers 1..99 ever index the station table: the spindle tool of a machine record
// may hold 0 or a number above 99, and then no station is visited for it.
#include <cmath>
#include <string>

#include "core/Messages.h"
#include "core/ScreenLayout.h"
#include "machine/JogPanel.h"
#include "machine/MachineDispatcher.h"
#include "machine/PathRun.h"
#include "tooltable/ToolProfile.h"
#include "ui/Panels.h"

namespace zevo {

namespace {

constexpr uint8_t kYes = 'J';
constexpr uint16_t kLastStation = kToolStationCount;  // 99
constexpr int16_t kManualPanelRows = 13;
constexpr int16_t kManualPanelWidth = 240;
constexpr uint8_t kAllAxes = 15;

TPathRunState& S() { return PathRun; }
TMachineRecord& M() { return *PathRun.Machine; }

bool HasStation(int32_t n) { return n >= 1 && n <= kLastStation; }
TToolStation& Station(int32_t n) { return M().ToolStations[n - 1]; }

void SentRapid(float x, float y, float z) {
    if (MachineError == 0) MoveMachineDirect(true, x, y, z);
}

// The tool length by measuring or touching off (ToolLengthMode 1 and 2). False when the
// change ends here with MachineError set.
bool FindToolLength() {
    TPathRunState& s = S();
    TMachineRecord& m = M();
    float measured = m.MeasureZ;
    if (m.ToolLengthMode == 1 && MachineSupportsFeature(m, kFeatureToolMeasuring)) {
        measured = MeasureToolLength(m);
        if (measured < 0) MachineError = kMachineErrorToolLength;
        if (MachineError != 0) return false;
    } else {
        float x = m.MeasureX, y = m.MeasureY, z = m.MeasureZ, a = 0;
        const std::string title = TouchOffTitle(s.ToolNumber);
        const uint8_t mode = MachineSupportsFeature(m, kFeatureToolMeasuring) ? kJogMeasuring : 0;
        RunJogPanel(title, s.ToolName.str(), x, y, z, a, m, mode, kAllAxes);
        if (MachineError != 0) return false;
        measured = z;
        SentRapid(x, y, 0);
        if (MachineError != 0) return false;
    }
    if (measured != m.MeasureZ) {
        s.ToolLength = m.MeasureReferenceZ - measured;
        if (HasStation(s.ToolNumber)) Station(s.ToolNumber).Length = s.ToolLength;
    } else if (HasStation(s.ToolNumber)) {
        s.ToolLength = Station(s.ToolNumber).Length;
    }
    if (!(s.ToolLength > 0)) {
        MachineError = kMachineErrorToolLength;
        return false;
    }
    return true;
}

// The program's own change (types 0, 2, 5). False when it ended with MachineError set.
bool ChangeOnMachine() {
    TPathRunState& s = S();
    TMachineRecord& m = M();
    SuspendMachineOutputs(m);
    if (m.MachineType == kMachineKuhlmann) ChangeMachineTool(static_cast<int16_t>(s.ToolNumber), m);
    s.SpindleOn = false;
    s.SpindleRpmSent = 0;
    if (s.ToolNumber > kLastStation) {
        if (!AskYesNoTwoLines(GetMessageText(kMsgToolWithoutStation, -39) + std::to_string(s.ToolNumber),
                              GetMessageText(kMsgContinueQuestion, -39))) {
            MachineError = kMachineErrorCancel;
            AbortMachine(m);
            return false;
        }
        s.SpindleToolNow = static_cast<int16_t>(s.ToolNumber);
    }
    switch (m.ToolLengthMode) {
        case 1:
        case 2:
            if (s.ToolNumber != static_cast<uint16_t>(s.SpindleToolNow)) ChangeToolAtStations();
            if (MachineError != 0) return false;
            if (!FindToolLength()) return false;
            break;
        case 3:
            if (s.ToolNumber != static_cast<uint16_t>(s.SpindleToolNow)) ChangeToolAtStations();
            if (MachineError != 0) return false;
            if (HasStation(s.ToolNumber)) s.ToolLength = Station(s.ToolNumber).Length;
            break;
        default:
            MachineError = kMachineErrorInvalidSetting;
            return false;
    }
    return true;
}

}  // namespace

std::string TouchOffTitle(int32_t toolNumber) {
    return GetMessageText(kMsgTouchOffTitle, -39) + ' ' + std::to_string(toolNumber) + ' ' +
           GetMessageText(kMsgTouchOffTool, -39);
}

void StartToolOnMachine() {
    TPathRunState& s = S();
    TMachineRecord& m = M();
    const bool manualVhf = m.MachineType == kMachineVhf && m.MachineSetupDone == 0;
    if (s.ToolNumber == 0) s.ToolNumber = 1;
    if (s.WithMachine) {
        const float x = s.CurX, y = s.CurY;
        if (s.ToolNumber != static_cast<uint16_t>(s.SpindleToolNow) && !manualVhf) {
            const uint8_t type = m.MachineType;
            if (type == kMachineMimaki || type == kMachineLangMcg || type == kMachineKuhlmann) {
                if (!ChangeOnMachine()) return;
                MoveMachineDirect(true, x, y, 0);
                ResumeMachineOutputs(m);
            } else {
                ChangeMachineTool(static_cast<int16_t>(s.ToolNumber), m);
            }
            m.SpindleTool = static_cast<int16_t>(s.ToolNumber);
        }
        if (m.SpindleControl == kYes && (!s.SpindleOn || static_cast<float>(s.SpindleRpmSent) != s.SpindleRpm)) {
            SwitchSpindleOn(m);
            SetSpindleSpeed(m, s.SpindleRpm);
            const double rpm = std::nearbyint(static_cast<double>(s.SpindleRpm));
            s.SpindleRpmSent = std::isfinite(rpm) && std::fabs(rpm) < 2e9 ? static_cast<int32_t>(rpm) : 0;
            s.SpindleOn = true;
        }
    }
    s.ToolWorn = false;
    s.PathLength = 0;
    s.PlungeCount = 0;
    s.SpindleToolNow = static_cast<int16_t>(s.ToolNumber);
}

void ChangeToolAtStations() {
    TPathRunState& s = S();
    TMachineRecord& m = M();
    SelectRapidFeed();
    if (m.ToolChanger == kYes) {
        const int32_t old = s.SpindleToolNow;
        const int32_t wanted = s.ToolNumber;
        SentRapid(s.CurX, s.CurY, 0);
        if (HasStation(old)) SentRapid(Station(old).ApproachX, Station(old).ApproachY, 0);
        if (MachineError == 0) VisitToolStation(static_cast<int16_t>(old), false);
        if (MachineError == 0) VisitToolStation(static_cast<int16_t>(wanted), true);
        if (HasStation(wanted)) SentRapid(Station(wanted).ApproachX, Station(wanted).ApproachY, 0);
        return;
    }
    if (m.SecondSpindleOffsetX == 0) {
        MoveMachineDirect(true, s.CurX, s.CurY, 0);
        if (m.ReturnToEndPosition == kYes && m.MachineType != kMachineKuhlmann) MoveMachineDirect(true, m.EndX, m.EndY, 0);
        if (MachineError == 0) ShowManualToolChange(s.ToolNumber);
    }
    if (s.CurrentTool > 1) s.ZeroX += m.SecondSpindleOffsetX;
    MoveMachineDirect(true, s.CurX, s.CurY, 0);
}

void VisitToolStation(int16_t station, bool clamp) {
    if (!HasStation(station)) return;
    TMachineRecord& m = M();
    const TToolStation& t = Station(station);
    const float safe = m.StationSafeZ;
    SentRapid(t.ApproachX, t.ApproachY, safe);
    SentRapid(t.X, t.Y, safe);
    SentRapid(t.X, t.Y, t.Z);
    if (MachineError == 0) {
        if (clamp)
            ClampMachineTool(m);
        else
            ReleaseMachineTool(m);
    }
    SentRapid(t.X, t.Y, safe);
    SentRapid(t.ApproachX, t.ApproachY, safe);
}

void ShowManualToolChange(uint16_t toolNumber) {
    TPathRunState& s = S();
    TPopupPanel panel;
    panel.X2 = static_cast<int16_t>(GraphicArea.X2);
    panel.X1 = static_cast<int16_t>(panel.X2 - kManualPanelWidth);
    panel.Y1 = static_cast<int16_t>(GraphicArea.Y1);
    panel.Y2 = static_cast<int16_t>(panel.Y1 + 16 * kManualPanelRows);
    panel.Rows = kManualPanelRows;
    OpenPanel(panel);
    DrawPanelFrame(panel, GetMessageText(kMsgManualChangeCaption, -39));
    const TPathRunContext& c = *s.Context;
    if (c.Tools && s.CurrentTool >= 1 && s.CurrentTool <= kRunToolCount)
        DrawToolPicture(static_cast<int16_t>(panel.X1 + 8), static_cast<int16_t>(panel.Y1 + 30),
                        static_cast<int16_t>(panel.X2 - 8), static_cast<int16_t>(panel.Y2 - 8), c.Tools[s.CurrentTool - 1],
                        kProfileStandard);
    ShowInsertToolMessage(toolNumber, M());
    ClosePanel(panel);
}

void ShowInsertToolMessage(uint16_t toolNumber, const TMachineRecord& machine) {
    if (machine.MachineType == kMachineKuhlmann) return;
    ShowWarning(GetMessageText(kMsgInsertTool1, -39) + "\r\n" + GetMessageText(kMsgInsertTool2, -39) +
                std::to_string(toolNumber) + "\r\n" + GetMessageText(kMsgInsertTool3, -39));
}

}  // namespace zevo
