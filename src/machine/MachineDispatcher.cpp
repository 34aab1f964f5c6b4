/*
 * Routes each operation on a directly driven machine to the driver picked by the type in the
 * machine record of that call, so no chosen driver is remembered between calls and the same record
 * type must be passed from open to close. A run starts with OpenMachine, goes on with tool,
 * spindle, feed and move calls, and ends with CloseMachine. Two globals are shared: MachineError,
 * where failures are left for the caller to look at, and MachineDriverState, which outlives a
 * single call. The serial helpers turn a failed link into a MachineError.
 */
#include "machine/MachineDispatcher.h"

#include "machine/GravoRolandDriver.h"
#include "machine/IsoDriver.h"
#include "machine/KuhlmannDriver.h"
#include "machine/McgDriver.h"
#include "machine/MimakiDriver.h"
#include "machine/PathRunContext.h"
#include "machine/PcncDriver.h"
#include "machine/SerialLink.h"
#include "machine/VhfDriver.h"

namespace zevo {

int16_t MachineError = 0;
// One slot serves all drivers, so only one driver state can exist at a time; its type tag lets
// OpenMachine decide whether the state may stay.
std::unique_ptr<TMachineDriverState> MachineDriverState;

// The mask keeps the result inside a positive int16_t: the largest value is 127 * 256 + 3 = 32515.
// A status of 1000 gives 1000 & 127 = 104, so 104 * 256 + 3 = 26627. Higher status bits are lost,
// but the kind in the low byte keeps the result nonzero even when the detail is 0.
int16_t SerialLinkMachineError() {
    return static_cast<int16_t>((SerialStatus & 127) * 256 + kMachineErrorInterface);
}

// A good link leaves MachineError as it is, so an earlier error survives; a failed link overwrites
// whatever was there.
void TakeSerialStatusIntoMachineError() {
    if (SerialStatus != kSerialOk) MachineError = SerialLinkMachineError();
}

// Purging first drops input left from earlier traffic, so it cannot be mistaken for the answer to
// this command. An empty command sends nothing but still purges and takes over the link status.
void SendSerialCommandBytes(const std::string& command) {
    PurgeSerialInput();
    for (char c : command) {
        // Tested before each byte, so after a failure the rest of the command stays unsent; the
        // machine may already have received its beginning.
        if (SerialStatus != kSerialOk) {
            MachineError = SerialLinkMachineError();
            return;
        }
        SendSerialByteWaiting(static_cast<uint8_t>(c));
    }
    // The test in the loop runs before a byte, so a failure while sending the last one is caught
    // only here.
    TakeSerialStatusIntoMachineError();
}

// Each operation is a switch on the machine type; a type without a case does nothing
// and gives the default. Types whose driver is not built have no case yet.

void OpenMachine(const TMachineRecord& machine, TPathRunContext* context) {
    // Cleared before the driver opens, so a value found afterwards was set during this opening.
    MachineError = 0;
    // A state of the same type is kept for the driver to find again. With a state tagged 2 and a
    // record of type 5, the old state goes first and then the Kuhlmann driver opens. This also
    // happens for a type that opens nothing.
    if (MachineDriverState && MachineDriverState->MachineType != machine.MachineType) {
        FreeMcgDriverState();
        MachineDriverState.reset();
    }
    switch (machine.MachineType) {
        case kMachineMimaki: OpenMimaki(machine); break;
        // Only a capital 'J' counts as yes; any other character passes false. The flag of the
        // second output goes before that of the first.
        case kMachineLangMcg: OpenMcg(machine, machine.AuxiliaryOutput2 == 'J', machine.AuxiliaryOutput1 == 'J'); break;
        case kMachineDinIso:
            // Without a context or a tool table the driver gets a null pointer and a count of 0,
            // so the count never promises tools that are not there. The pointer is only lent; the
            // context keeps the ownership.
            OpenIso(machine, context != nullptr ? context->Tools.get() : nullptr,
                    context != nullptr && context->Tools ? context->ToolCount : 0);
            break;
        case kMachineVhf: OpenVhf(machine); break;
        case kMachineKuhlmann: OpenKuhlmann(machine); break;
        case kMachinePcNc: OpenPcnc(machine); break;
        case kMachineGravograph:
        case kMachineRoland3D:
        case kMachineRoland2D: OpenGravoRoland(machine); break;
        default: break;
    }
}

void WriteMachineOptionalStop(const TMachineRecord& machine) {
    switch (machine.MachineType) {
        case kMachineDinIso: WriteIsoOptionalStop(machine); break;
        default: break;
    }
}

// Mode and output number reach only the LANG MCG driver. The Kuhlmann and PC-NC cases use the call
// just to bring their own driver up to date.
void SetMachineOutput(const TMachineRecord& machine, float mode, float output) {
    switch (machine.MachineType) {
        case kMachineLangMcg: SetMcgOutput(machine, mode, output); break;
        case kMachineKuhlmann:
            // With an error pending, what the driver holds back is not flushed from here.
            if (MachineError == 0) FlushKuhlmannHeld();
            break;
        case kMachinePcNc: MarkPcncModeChanged(false); break;
        default: break;
    }
}

// Counterpart of ResumeMachineOutputs, covering the same four types. For the Mimaki the pair comes
// down to spindle off and spindle on.
void SuspendMachineOutputs(const TMachineRecord& machine) {
    switch (machine.MachineType) {
        case kMachineMimaki: SwitchMimakiSpindleOff(machine); break;
        case kMachineLangMcg: McgSuspendOutputs(machine, machine.ToolChangeFlap == 'J'); break;
        case kMachineKuhlmann: SuspendKuhlmannOutputs(machine); break;
        case kMachinePcNc: MarkPcncModeChanged(false); break;
        default: break;
    }
}

// Only the LANG MCG and Kuhlmann drivers return a measured value. Types 4, 6, 7, 8, 9 and 10 give
// 0, while 0, 1, 3 and those above 10 give -1, so a test for a negative result does not cover
// every type without a measurement.
float MeasureToolLength(const TMachineRecord& machine) {
    switch (machine.MachineType) {
        case kMachineIsel:
        case kMachineVhf:
        case kMachineGravograph:
        case kMachineRoland3D:
        case kMachineRoland2D: return 0.0f;
        case kMachineLangMcg: return MeasureMcgToolLength(machine);
        case kMachineKuhlmann: return MeasureKuhlmannToolLength(machine);
        case kMachinePcNc: MarkPcncModeChanged(false); return 0.0f;
        default: return -1.0f;
    }
}

void ResumeMachineOutputs(const TMachineRecord& machine) {
    switch (machine.MachineType) {
        case kMachineMimaki: SwitchMimakiSpindleOn(machine); break;
        case kMachineLangMcg: ResumeMcgOutputs(machine); break;
        case kMachineKuhlmann: ResumeKuhlmannOutputs(machine); break;
        case kMachinePcNc: MarkPcncModeChanged(false); break;
        default: break;
    }
}

// A returned 0 can also be a touched height, so the value alone does not show whether a probe took
// place.
float ProbeMachineZ(const TMachineRecord& machine, float x, float y, float z) {
    switch (machine.MachineType) {
        case kMachineLangMcg: return ProbeMcgZ(machine, x, y, z);
        default: return 0.0f;
    }
}

// MachineError is not looked at here: the move is handed on even with an error pending, so
// stopping is up to the caller or the driver.
void MoveMachine(const TMachineRecord& machine, bool rapid, float x, float y, float z) {
    switch (machine.MachineType) {
        case kMachineMimaki: MoveMimaki(machine, rapid, x, y, z); break;
        case kMachineLangMcg: MoveMcg(machine, rapid, x, y, z); break;
        case kMachineDinIso: MoveIso(machine, rapid, x, y, z); break;
        case kMachineVhf: MoveVhf(machine, rapid, x, y, z); break;
        case kMachineKuhlmann: MoveKuhlmann(machine, rapid, x, y, z); break;
        case kMachinePcNc: MovePcnc(rapid, x, y, z); break;
        case kMachineGravograph:
        case kMachineRoland3D:
        case kMachineRoland2D: MoveGravoRoland(machine, rapid, x, y, z); break;
        default: break;
    }
}

void SetSpindleSpeed(const TMachineRecord& machine, float rpm) {
    switch (machine.MachineType) {
        case kMachineLangMcg: SetMcgSpindleSpeed(machine, rpm); break;
        case kMachineDinIso: SetIsoSpindleSpeed(machine, rpm); break;
        case kMachineVhf: SetVhfSpindleSpeed(rpm); break;
        case kMachineKuhlmann: SetKuhlmannSpindleSpeed(rpm); break;
        case kMachineGravograph:
        case kMachineRoland3D:
        case kMachineRoland2D: SetGravoRolandSpindleSpeed(machine, rpm); break;
        case kMachinePcNc: MarkPcncModeChanged(false); break;
        default: break;
    }
}

// The LANG MCG has no case here; its driver is reached through ReleaseMachineTool and
// ClampMachineTool instead.
void ChangeMachineTool(int16_t tool, const TMachineRecord& machine) {
    switch (machine.MachineType) {
        case kMachineDinIso: ChangeIsoTool(tool); break;
        case kMachineVhf: ChangeVhfTool(tool); break;
        case kMachineKuhlmann: ChangeKuhlmannTool(machine, tool); break;
        case kMachineGravograph:
        case kMachineRoland3D:
        // The tool number is not passed on to this driver.
        case kMachineRoland2D: ChangeGravoRolandTool(machine); break;
        case kMachinePcNc: MarkPcncModeChanged(false); break;
        default: break;
    }
}

void ReleaseMachineTool(const TMachineRecord& machine) {
    switch (machine.MachineType) {
        case kMachineLangMcg: ReleaseMcgTool(machine); break;
        case kMachineKuhlmann: ReleaseKuhlmannTool(machine); break;
        case kMachinePcNc: MarkPcncModeChanged(false); break;
        default: break;
    }
}

void ClampMachineTool(const TMachineRecord& machine) {
    switch (machine.MachineType) {
        case kMachineLangMcg: ClampMcgTool(machine); break;
        case kMachineKuhlmann: ClampKuhlmannTool(machine); break;
        case kMachinePcNc: MarkPcncModeChanged(false); break;
        default: break;
    }
}

void SwitchSpindleOn(const TMachineRecord& machine) {
    switch (machine.MachineType) {
        case kMachineMimaki: SwitchMimakiSpindleOn(machine); break;
        case kMachineLangMcg: SwitchMcgSpindleOn(machine); break;
        case kMachineVhf: SwitchVhfSpindle(true); break;
        case kMachineKuhlmann: SwitchKuhlmannSpindle(true); break;
        case kMachineGravograph:
        case kMachineRoland3D:
        case kMachineRoland2D: SwitchGravoRolandSpindle(machine, true); break;
        case kMachinePcNc: MarkPcncModeChanged(false); break;
        default: break;
    }
}

void SwitchSpindleOff(const TMachineRecord& machine) {
    switch (machine.MachineType) {
        case kMachineMimaki: SwitchMimakiSpindleOff(machine); break;
        case kMachineLangMcg: SwitchMcgSpindleOff(machine); break;
        case kMachineVhf: SwitchVhfSpindle(false); break;
        case kMachineKuhlmann: SwitchKuhlmannSpindle(false); break;
        case kMachineGravograph:
        case kMachineRoland3D:
        case kMachineRoland2D: SwitchGravoRolandSpindle(machine, false); break;
        case kMachinePcNc: MarkPcncModeChanged(false); break;
        default: break;
    }
}

void CountMachineBlock(const TMachineRecord& machine) {
    switch (machine.MachineType) {
        case kMachineDinIso: CountIsoBlock(); break;
        default: break;
    }
}

// See SetFeedZ for the types whose driver does not separate the two feeds.
void SetFeedXY(const TMachineRecord& machine, float feed) {
    switch (machine.MachineType) {
        case kMachineMimaki: SetMimakiFeedXY(machine, feed); break;
        case kMachineLangMcg: SetMcgFeedXY(machine, feed); break;
        case kMachineDinIso: SetIsoFeed(feed); break;
        case kMachineVhf: SetVhfFeed(feed); break;
        case kMachineKuhlmann: SetKuhlmannFeed(feed); break;
        case kMachinePcNc: SetPcncFeed(feed); break;
        case kMachineGravograph:
        case kMachineRoland3D:
        case kMachineRoland2D: SetGravoRolandFeed(machine, feed, false); break;
        default: break;
    }
}

// DIN/ISO, vhf, Kuhlmann and PC-NC call the same driver function as SetFeedXY, so the driver
// cannot tell which axis a value is meant for, and the order of the two calls matters. The
// Gravograph and Roland driver tells them apart by the last argument: true for Z, false for XY.
void SetFeedZ(const TMachineRecord& machine, float feed) {
    switch (machine.MachineType) {
        case kMachineMimaki: SetMimakiFeedZ(machine, feed); break;
        case kMachineLangMcg: SetMcgFeedZ(machine, feed); break;
        case kMachineDinIso: SetIsoFeed(feed); break;
        case kMachineVhf: SetVhfFeed(feed); break;
        case kMachineKuhlmann: SetKuhlmannFeed(feed); break;
        case kMachinePcNc: SetPcncFeed(feed); break;
        case kMachineGravograph:
        case kMachineRoland3D:
        case kMachineRoland2D: SetGravoRolandFeed(machine, feed, true); break;
        default: break;
    }
}

// Neither MachineError nor MachineDriverState is reset here. A state the driver does not free
// itself stays until a machine of another type is opened or ResetMachineDispatcher runs.
void CloseMachine(const TMachineRecord& machine, int16_t /*flag*/) {
    switch (machine.MachineType) {
        case kMachineMimaki: CloseMimaki(machine); break;
        case kMachineLangMcg: CloseMcg(machine); break;
        case kMachineDinIso: CloseIso(machine); break;
        case kMachineVhf: CloseVhf(machine); break;
        case kMachineKuhlmann: CloseKuhlmann(machine); break;
        case kMachinePcNc: ClosePcnc(); break;
        case kMachineGravograph:
        case kMachineRoland3D:
        case kMachineRoland2D: CloseGravoRoland(machine); break;
        default: break;
    }
}

void CloseMachineDriver(const TMachineRecord& machine) { CloseMachine(machine, 1); }

void AbortMachine(const TMachineRecord& machine) {
    switch (machine.MachineType) {
        case kMachineKuhlmann: AbortKuhlmann(); break;
        // Abort and the teach-in calls pass true to the PC-NC driver; the output, tool and spindle
        // calls pass false.
        case kMachinePcNc: MarkPcncModeChanged(true); break;
        default: break;
    }
}

// Feature numbers other than the two named ones give false for every type. A Kuhlmann record, for
// example, gives true for feature 2 and false for feature 1.
bool MachineSupportsFeature(const TMachineRecord& machine, int16_t feature) {
    switch (machine.MachineType) {
        case kMachineLangMcg: return feature == kFeatureTeachIn || feature == kFeatureToolMeasuring;
        case kMachineKuhlmann:
        case kMachinePcNc: return feature == kFeatureToolMeasuring;
        default: return false;
    }
}

void BeginTeachIn(const TMachineRecord& machine) {
    switch (machine.MachineType) {
        case kMachineLangMcg: BeginMcgTeachIn(machine); break;
        case kMachineKuhlmann: FlushKuhlmannHeld(); break;
        case kMachinePcNc: MarkPcncModeChanged(true); break;
        default: break;
    }
}

// Only the LANG MCG driver can fill x and y, and it also handles the failure count, which the
// caller keeps between calls. The PC-NC case notifies its driver and still returns false.
bool ReadTeachInPosition(const TMachineRecord& machine, float& x, float& y, int16_t& failures) {
    switch (machine.MachineType) {
        case kMachinePcNc: MarkPcncModeChanged(true); return false;
        case kMachineLangMcg: return ReadMcgTeachInPosition(machine, x, y, failures);
        default: return false;
    }
}

void EndTeachIn(const TMachineRecord& machine) {
    switch (machine.MachineType) {
        case kMachineLangMcg: EndMcgTeachIn(machine); break;
        case kMachinePcNc: MarkPcncModeChanged(true); break;
        default: break;
    }
}

// The type test lets callers use this after any command without knowing which machine is set.
void CloseMachineStatusPanel(const TMachineRecord& machine) {
    if (machine.MachineType == kMachineLangMcg) CloseMcgStatusPanel();
}

// For every type but Kuhlmann the point keeps its old contents, and nothing tells the caller so;
// fill it with a usable value beforehand.
void ReadMachinePosition(TVectorRecord& point, const TMachineRecord& machine) {
    switch (machine.MachineType) {
        case kMachineKuhlmann: ReadKuhlmannPosition(point); break;
        default: break;
    }
}

// Unlike OpenMachine, this drops the state whatever its type. It calls no driver's close function,
// so a machine still open has to be closed with CloseMachine first.
void ResetMachineDispatcher() {
    MachineError = 0;
    FreeMcgDriverState();
    MachineDriverState.reset();
}

}  // namespace zevo
