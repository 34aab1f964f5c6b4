#include "machine/MachineDispatcher.h"

#include "machine/MimakiDriver.h"
#include "machine/SerialLink.h"

namespace zevo {

int16_t MachineError = 0;
std::unique_ptr<TMachineDriverState> MachineDriverState;

int16_t SerialLinkMachineError() {
    return static_cast<int16_t>((SerialStatus & 127) * 256 + kMachineErrorInterface);
}

void TakeSerialStatusIntoMachineError() {
    if (SerialStatus != kSerialOk) MachineError = SerialLinkMachineError();
}

// Each operation is a switch on the machine type; a type without a case does nothing
// and gives the default. Types whose driver is not built have no case yet.

void OpenMachine(const TMachineRecord& machine, TPathRunContext* /*context*/) {
    MachineError = 0;
    if (MachineDriverState && MachineDriverState->MachineType != machine.MachineType) MachineDriverState.reset();
    switch (machine.MachineType) {
        case kMachineMimaki: OpenMimaki(machine); break;
        default: break;
    }
}

void WriteMachineOptionalStop(const TMachineRecord& /*machine*/) {}

void SetMachineOutput(const TMachineRecord& /*machine*/, float /*mode*/, float /*output*/) {}

void SuspendMachineOutputs(const TMachineRecord& machine) {
    switch (machine.MachineType) {
        case kMachineMimaki: SwitchMimakiSpindleOff(machine); break;
        default: break;
    }
}

float MeasureToolLength(const TMachineRecord& machine) {
    switch (machine.MachineType) {
        case kMachineIsel: return 0.0f;
        default: return -1.0f;
    }
}

void ResumeMachineOutputs(const TMachineRecord& machine) {
    switch (machine.MachineType) {
        case kMachineMimaki: SwitchMimakiSpindleOn(machine); break;
        default: break;
    }
}

float ProbeMachineZ(const TMachineRecord& /*machine*/, float /*x*/, float /*y*/, float /*z*/) { return 0.0f; }

void MoveMachine(const TMachineRecord& machine, bool rapid, float x, float y, float z) {
    switch (machine.MachineType) {
        case kMachineMimaki: MoveMimaki(machine, rapid, x, y, z); break;
        default: break;
    }
}

void SetSpindleSpeed(const TMachineRecord& /*machine*/, float /*rpm*/) {}

void ChangeMachineTool(int16_t /*tool*/, const TMachineRecord& /*machine*/) {}

void ReleaseMachineTool(const TMachineRecord& /*machine*/) {}

void ClampMachineTool(const TMachineRecord& /*machine*/) {}

void SwitchSpindleOn(const TMachineRecord& machine) {
    switch (machine.MachineType) {
        case kMachineMimaki: SwitchMimakiSpindleOn(machine); break;
        default: break;
    }
}

void SwitchSpindleOff(const TMachineRecord& machine) {
    switch (machine.MachineType) {
        case kMachineMimaki: SwitchMimakiSpindleOff(machine); break;
        default: break;
    }
}

void CountMachineBlock(const TMachineRecord& /*machine*/) {}

void SetFeedXY(const TMachineRecord& machine, float feed) {
    switch (machine.MachineType) {
        case kMachineMimaki: SetMimakiFeedXY(machine, feed); break;
        default: break;
    }
}

void SetFeedZ(const TMachineRecord& machine, float feed) {
    switch (machine.MachineType) {
        case kMachineMimaki: SetMimakiFeedZ(machine, feed); break;
        default: break;
    }
}

void CloseMachine(const TMachineRecord& machine, int16_t /*flag*/) {
    switch (machine.MachineType) {
        case kMachineMimaki: CloseMimaki(machine); break;
        default: break;
    }
}

void CloseMachineDriver(const TMachineRecord& machine) { CloseMachine(machine, 1); }

void AbortMachine(const TMachineRecord& /*machine*/) {}

bool MachineSupportsFeature(const TMachineRecord& /*machine*/, int16_t /*feature*/) { return false; }

void BeginTeachIn(const TMachineRecord& /*machine*/) {}

bool ReadTeachInPosition(const TMachineRecord& /*machine*/, float& /*x*/, float& /*y*/, int16_t& /*failures*/) {
    return false;
}

void EndTeachIn(const TMachineRecord& /*machine*/) {}

void CloseMachineStatusPanel(const TMachineRecord& /*machine*/) {}

void ReadMachinePosition(TVectorRecord& /*point*/, const TMachineRecord& /*machine*/) {}

void ResetMachineDispatcher() {
    MachineError = 0;
    MachineDriverState.reset();
}

}  // namespace zevo
