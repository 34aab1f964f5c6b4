// Probing with the touch probe of a LANG MCG: the small operations every probing job is
// built from (open the machine, turn workpiece points into machine points, rapid moves,
// one measuring move, close), and the prober of a point list with its adaptive start
// height.
//
// Only the LANG MCG measures (ProbeMachineZ gives 0 for every other machine type without
// moving), so callers open the machine and probe only when IsMcgMachine is true. Every
// move here is a rapid MoveMachine in machine coordinates (Z growing downwards).
//
// Workpiece to machine: machine axis i (X, Y, Z) takes the workpiece coordinate named by
// the i-th axis letter ("X", "Y", "Z" as is, "x", "y", "z" negated; any other letter
// keeps the input of that axis); then the current zero point is added to X, Y and Z and
// the length of the spindle tool's station is taken off Z. A spindle tool outside
// 1..99 has no station: the conversion then sets MachineError 8 (kMachineErrorToolLength)
// and takes no length, so that no move follows it, and ProbePointList refuses such a
// machine before it moves at all.
//
// Adaptive start height: a probing series keeps the start height Zs of its measuring
// moves; after a travel t shorter than MinTravel the next move starts higher by the
// shortfall, after one longer than MaxTravel lower by the excess. A point's height is
// t + Zs - Z0 (Z0 the start height of the series' first point); heights are depths.
#pragma once

#include <cstdint>

#include "core/MachineSections.h"

namespace zevo {

// The marker and colours of a probed point.
inline constexpr int16_t kProbeMarker = 6;
inline constexpr uint16_t kProbeMarkerColour = 12;
inline constexpr uint16_t kProbeTextColour = 274;
inline constexpr uint16_t kProbeTextBackground = 260;

// A list of workpiece points to probe and their measured heights (120,002 bytes).
inline constexpr int kProbePointCapacity = 10000;
#pragma pack(push, 1)
struct TProbePointList {
    int16_t Count;
    float X[kProbePointCapacity];
    float Y[kProbePointCapacity];
    float Z[kProbePointCapacity];
};
#pragma pack(pop)
static_assert(sizeof(TProbePointList) == 120002);

// Appends a workpiece point (height 0); false when the list is full.
bool AppendProbePoint(TProbePointList& list, float x, float y);

// OpenMachine when the machine type is 2 (LANG MCG); nothing otherwise.
void OpenProbeMachine(const TMachineRecord& machine);
bool IsMcgMachine(const TMachineRecord& machine);
// True for a spindle tool with a station (1..99).
bool SpindleToolHasStation(const TMachineRecord& machine);
// The workpiece point (x, y, z) becomes the machine point (see above). MachineError 8 for a
// spindle tool without a station (the point is then converted without tool length).
void WorkpieceToMachine(const TMachineRecord& machine, float& x, float& y, float& z);
// LastX, LastY := the machine X and Y of the workpiece point (x, y, 0).
void SetLastPositionFromWorkpiece(TMachineRecord& machine, float x, float y);
void RapidMoveMachine(const TMachineRecord& machine, float x, float y, float z);
// A rapid to the machine X and Y of the workpiece point (x, y, 0), at machine Z 0.
void RapidToWorkpiecePoint(const TMachineRecord& machine, float x, float y);
// MachineError := 0; a rapid to (x, y, 0), then to (EndX, EndY, 0).
void LiftAndPark(const TMachineRecord& machine, float x, float y);
// The measuring move from the machine point (x, y, z): its travel in mm, -1 with
// MachineError set after a failure, 0 on every machine type but the LANG MCG.
float ProbeZAt(const TMachineRecord& machine, float x, float y, float z);
// CloseMachineDriver, then ShowMachineError (which reports and clears a pending error).
void CloseProbeMachine(const TMachineRecord& machine);

// The start height after a measurement of travel t (the rule above; a travel equal to a
// limit changes nothing).
float NextProbeStartHeight(float zs, float travel, float minTravel, float maxTravel);

// Marker 6 at (x, y) in colour 12 and "X=.. Y=.. Z=.." (3 decimals, no leading blanks)
// at text cell (1, 1) in colour 274 on 260.
void ShowProbePoint(float x, float y, float height);

// Probes every point of the list in order, starting each measuring move at the adaptive
// start height (Z0 = 0): Z[i] := the height, CornerZLow and CornerZHigh of the settings
// widened to it. A machine error stops after the point at which it arose (points after
// it keep their Z); Escape does not stop the list. Before the first point and after the
// last one probed the machine stands at Z 0 above the first and the last point of the
// list. A spindle tool without a station: MachineError 8 and no move at all.
void ProbePointList(const TMachineRecord& machine, TProbeSettings& settings, TProbePointList& list);

}  // namespace zevo
