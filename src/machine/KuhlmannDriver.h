// The Kuhlmann engraving controller (machine type 5): blank-separated text commands over
// the serial link, positions in millimetres ("Z x y z", Z sent negated), speeds in m/min
// ("V"), the spindle as a speed code ("FD"), outputs ("FK" n "E" / "A"), dwells ("FT"),
// arcs ("AB" start sweep radius), a probe input ("LI 5") and a position query ("OT").
// With an arc tolerance in the general settings, feed moves at one Z go through the arc
// recognition (ArcHold.h); every close sends what is held before anything else.
// A serial failure becomes MachineError kind 3; after that nothing is sent or read.
#pragma once

#include <cstdint>
#include <string>

#include "core/MachineSections.h"
#include "core/VectorRecords.h"
#include "machine/ArcHold.h"
#include "machine/MachineDispatcher.h"

namespace zevo {

inline constexpr float kKuhlmannProbeSteps[5] = {2.0f, 0.5f, 0.1f, 0.02f, 0.005f};
// The upper bound chosen for speed code 122, between those of codes 121 and 123.
inline constexpr int32_t kKuhlmannCode122Bound = 46700;

struct KuhlmannState : TMachineDriverState {
    KuhlmannState() : TMachineDriverState(kMachineKuhlmann) {}
    float SpeedSent = 0;
    float SpeedWanted = 1.0f;
    TArcHold Hold;
    bool HasBuffer = false;
    float LastX = -10000.0f, LastY = -10000.0f, LastZ = -10000.0f;
    TMachineRecord Machine{};
};

KuhlmannState* CurrentKuhlmannState();
// The spindle code of an rpm: 0 up to 7,200, 127 above 58,500, else the first code whose
// upper bound is at or above it.
int KuhlmannSpeedCode(int32_t rpm);
// The three numbers of a position answer ("OT X 1.5 Y -2 Z 0.25").
TVectorRecord ParseKuhlmannPosition(const std::string& answer);

void OpenKuhlmann(const TMachineRecord& machine);
void CloseKuhlmann(const TMachineRecord& machine);
void AbortKuhlmann();
void MoveKuhlmann(const TMachineRecord& machine, bool rapid, float x, float y, float z);
void SetKuhlmannSpindleSpeed(float rpm);
void ChangeKuhlmannTool(const TMachineRecord& machine, int16_t tool);
void ReleaseKuhlmannTool(const TMachineRecord& machine);
void ClampKuhlmannTool(const TMachineRecord& machine);
void SwitchKuhlmannSpindle(bool on);
void SetKuhlmannFeed(float feed);
void SuspendKuhlmannOutputs(const TMachineRecord& machine);
void ResumeKuhlmannOutputs(const TMachineRecord& machine);
float MeasureKuhlmannToolLength(const TMachineRecord& machine);
void ReadKuhlmannPosition(TVectorRecord& point);
void FlushKuhlmannHeld();

}  // namespace zevo
