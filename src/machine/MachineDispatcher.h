// The machine driver dispatcher: the one place where the rest of the program meets the
// drivers of the directly driven machines. Each operation looks at the machine type (the
// first byte of the machine record) and calls that type's driver:
//    0 Mimaki (MimakiDriver.h)      2 LANG MCG (McgDriver.h)
//    3 DIN/ISO program (IsoDriver.h)  4 vhf (VhfDriver.h)  5 Kuhlmann (KuhlmannDriver.h)
//    6 PC-NC (PcncDriver.h)  8, 9, 10 Gravograph, Roland 3D, Roland 2D (GravoRolandDriver.h)
//    7 isel CPM (every operation empty; MeasureToolLength 0)
// Type 1 (no machine) and any type above 10 do nothing and give the defaults: MeasureToolLength -1, ProbeMachineZ 0,
// MachineSupportsFeature and ReadTeachInPosition false.
//
// Errors are never results: a driver that fails sets MachineError (kind in the low byte,
// detail in the high byte). OpenMachine clears it before it opens the driver; nothing
// else here changes it. The error is sticky until ShowMachineError (MachineErrors.h)
// reports and clears it, or the next OpenMachine. The machine types are named in
// core/MachineSections.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/MachineSections.h"
#include "core/VectorRecords.h"

namespace zevo {

struct TPathRunContext;

// Kinds of MachineError (low byte) and who sets them.
inline constexpr uint8_t kMachineErrorRecord = 1;     // a path record was not readable
inline constexpr uint8_t kMachineErrorNoData = 2;     // the run's survey found no usable data
inline constexpr uint8_t kMachineErrorInterface = 3;  // serial-link failure, detail = status & 127
inline constexpr uint8_t kMachineErrorTravel = 4;     // travel check refused the run, detail 1..6
inline constexpr uint8_t kMachineErrorCancel = 5;     // the operator cancelled
inline constexpr uint8_t kMachineErrorToolLength = 8; // a tool length not measurable or impossible
inline constexpr uint8_t kMachineErrorBelowZero = 10; // a machine Z below 0 about to be sent
inline constexpr uint8_t kMachineErrorSilent = 11;    // a run ended without a message

// Features of MachineSupportsFeature.
inline constexpr int16_t kFeatureTeachIn = 1;
inline constexpr int16_t kFeatureToolMeasuring = 2;

// The status text of a driver whose machine has no port: its commands go into its log file.
inline constexpr int16_t kMsgExportToFile = 5516;

// The error of direct machine control; 0 none.
extern int16_t MachineError;

// The private state of the open driver, tagged with the machine type that made it.
struct TMachineDriverState {
    explicit TMachineDriverState(uint8_t type) : MachineType(type) {}
    virtual ~TMachineDriverState() = default;
    const uint8_t MachineType;
};
// The state of the open driver; none while no driver with a state is open.
extern std::unique_ptr<TMachineDriverState> MachineDriverState;

// The error a driver sets after a failure of the serial link: kind 3 with the low seven
// bits of SerialStatus as detail (Escape 1000 gives detail 104).
int16_t SerialLinkMachineError();
// MachineError := SerialLinkMachineError() when SerialStatus is not 0.
void TakeSerialStatusIntoMachineError();
// The serial input purged, then the command's bytes sent one by one while SerialStatus is
// 0; MachineError := SerialLinkMachineError() as soon as it is not (before a byte or after
// the last).
void SendSerialCommandBytes(const std::string& command);

// ---- Operations ---------------------------------------------------------------------------

// MachineError := 0; a driver state made by another machine type is freed; then the
// driver opens. The run context goes to the DIN/ISO driver only.
void OpenMachine(const TMachineRecord& machine, TPathRunContext* context);
void WriteMachineOptionalStop(const TMachineRecord& machine);
// Machine output `output` switched by mode (1 on, 2 off, 3 the third mode).
void SetMachineOutput(const TMachineRecord& machine, float mode, float output);
void SuspendMachineOutputs(const TMachineRecord& machine);
// Millimetres; -1 where no driver measures.
float MeasureToolLength(const TMachineRecord& machine);
void ResumeMachineOutputs(const TMachineRecord& machine);
// The touched Z in mm (LANG MCG only); 0 for every other type.
float ProbeMachineZ(const TMachineRecord& machine, float x, float y, float z);
// Millimetres in machine coordinates (Z growing downwards).
void MoveMachine(const TMachineRecord& machine, bool rapid, float x, float y, float z);
void SetSpindleSpeed(const TMachineRecord& machine, float rpm);
void ChangeMachineTool(int16_t tool, const TMachineRecord& machine);
void ReleaseMachineTool(const TMachineRecord& machine);
void ClampMachineTool(const TMachineRecord& machine);
void SwitchSpindleOn(const TMachineRecord& machine);
void SwitchSpindleOff(const TMachineRecord& machine);
void CountMachineBlock(const TMachineRecord& machine);
// Feeds in mm/s.
void SetFeedXY(const TMachineRecord& machine, float feed);
void SetFeedZ(const TMachineRecord& machine, float feed);
// The flag is passed on; no driver uses it.
void CloseMachine(const TMachineRecord& machine, int16_t flag);
void CloseMachineDriver(const TMachineRecord& machine);
void AbortMachine(const TMachineRecord& machine);
bool MachineSupportsFeature(const TMachineRecord& machine, int16_t feature);
void BeginTeachIn(const TMachineRecord& machine);
// False, with x, y and failures untouched, where no driver teaches.
bool ReadTeachInPosition(const TMachineRecord& machine, float& x, float& y, int16_t& failures);
void EndTeachIn(const TMachineRecord& machine);
void CloseMachineStatusPanel(const TMachineRecord& machine);
void ReadMachinePosition(TVectorRecord& point, const TMachineRecord& machine);

// MachineError := 0 and the driver state freed.
void ResetMachineDispatcher();

}  // namespace zevo
