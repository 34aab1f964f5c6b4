/*
 * Drives the touch probe through a list of workpiece points and stores a height for each. Every
 * position goes through one conversion, which maps the axes by letter, adds the zero point and
 * takes off the tool length, before it reaches a move. The point list is probed in order, and each
 * measured travel sets the start height of the next measurement. Failures are signalled in the
 * global MachineError, which the list loop tests after each point.
 */
#include "probing/ProbeMachine.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/NumberFormat.h"
#include "core/ScreenPixels.h"
#include "machine/MachineDispatcher.h"
#include "machine/MachineErrors.h"
#include "ui/Markers.h"
#include "ui/StatusLine.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr int kCopyMode = 13;

// The workpiece coordinate that machine axis `axis` takes, by its letter.
float AxisValue(const TMachineRecord& m, int axis, float x, float y, float z) {
    // A lower-case letter mirrors the axis: with 'y' for axis 0, a workpiece Y of 20 becomes -20
    // on the machine's first axis.
    switch (m.AxisLetters[axis]) {
        case 'X': return x;
        case 'Y': return y;
        case 'Z': return z;
        case 'x': return -x;
        case 'y': return -y;
        case 'z': return -z;
        default: return axis == 0 ? x : axis == 1 ? y : z;
    }
}

std::string Decimals3(float value) { return FixedPointText(value, 0, 3); }

}  // namespace

bool AppendProbePoint(TProbePointList& list, float x, float y) {
    // The negative check protects the array index, as Count is a signed field of a plain record.
    if (list.Count < 0 || list.Count >= kProbePointCapacity) return false;
    list.X[list.Count] = x;
    list.Y[list.Count] = y;
    list.Z[list.Count] = 0.0f;
    ++list.Count;
    return true;
}

void OpenProbeMachine(const TMachineRecord& machine) {
    if (IsMcgMachine(machine)) OpenMachine(machine, nullptr);
}

bool IsMcgMachine(const TMachineRecord& machine) { return machine.MachineType == kMachineLangMcg; }

bool SpindleToolHasStation(const TMachineRecord& machine) {
    return machine.SpindleTool >= 1 && machine.SpindleTool <= kToolStationCount;
}

void WorkpieceToMachine(const TMachineRecord& machine, float& x, float& y, float& z) {
    // All three values are taken before any is written back, because x, y and z are both input and
    // output and the axes may be swapped.
    const float mx = AxisValue(machine, 0, x, y, z);
    const float my = AxisValue(machine, 1, x, y, z);
    const float mz = AxisValue(machine, 2, x, y, z);
    // Zero points count from 1; a number outside the range falls back to the nearest valid one, so
    // the index stays inside the table.
    const int zero = std::clamp<int>(machine.CurrentZeroPoint, 1, kZeroPointCount) - 1;
    const TZeroPoint& origin = machine.ZeroPoints[zero];
    float length = 0.0f;
    // A tool number beyond the stations (tool-life swaps count up to 1099) must not index
    // the table; the error keeps the driver from moving with a wrong Z.
    if (SpindleToolHasStation(machine)) length = machine.ToolStations[machine.SpindleTool - 1].Length;
    else if (MachineError == 0) MachineError = kMachineErrorToolLength;
    x = mx + origin.X;
    y = my + origin.Y;
    // A workpiece Z of 2 with origin 50 and tool length 30 becomes machine Z 22.
    z = mz + origin.Z - length;
}

void SetLastPositionFromWorkpiece(TMachineRecord& machine, float x, float y) {
    // Only fills the conversion's third argument; the converted Z is dropped.
    float z = 0.0f;
    WorkpieceToMachine(machine, x, y, z);
    machine.LastX = x;
    machine.LastY = y;
}

void RapidMoveMachine(const TMachineRecord& machine, float x, float y, float z) { MoveMachine(machine, true, x, y, z); }

void RapidToWorkpiecePoint(const TMachineRecord& machine, float x, float y) {
    // Feeds the conversion only: the move itself goes to machine Z 0, not to the converted height.
    float z = 0.0f;
    WorkpieceToMachine(machine, x, y, z);
    RapidMoveMachine(machine, x, y, 0.0f);
}

void LiftAndPark(const TMachineRecord& machine, float x, float y) {
    MachineError = 0;
    RapidMoveMachine(machine, x, y, 0.0f);
    RapidMoveMachine(machine, machine.EndX, machine.EndY, 0.0f);
}

float ProbeZAt(const TMachineRecord& machine, float x, float y, float z) { return ProbeMachineZ(machine, x, y, z); }

void CloseProbeMachine(const TMachineRecord& machine) {
    CloseMachineDriver(machine);
    ShowMachineError();
}

// With limits 2 and 6 and a start of 5, a travel of 1 gives 4, a travel of 9 gives 8, and a travel
// of 3 leaves 5.
float NextProbeStartHeight(float zs, float travel, float minTravel, float maxTravel) {
    if (travel < minTravel) return zs - (minTravel - travel);
    if (travel > maxTravel) return zs + (travel - maxTravel);
    return zs;
}

void ShowProbePoint(float x, float y, float height) {
    SetDrawMode(kCopyMode, kProbeMarkerColour);
    DrawMarker(kProbeMarker, x, y);
    WriteTextCell(1, 1, "X=" + Decimals3(x) + " Y=" + Decimals3(y) + " Z=" + Decimals3(height), kProbeTextBackground,
                  kProbeTextColour);
}

void ProbePointList(const TMachineRecord& machine, TProbeSettings& settings, TProbePointList& list) {
    ClearHeaderArea();
    // Tested before the first rapid, since the conversion alone would set the error only while a
    // move is being prepared.
    if (!SpindleToolHasStation(machine)) {
        MachineError = kMachineErrorToolLength;
        return;
    }
    const int count = std::clamp<int>(list.Count, 0, kProbePointCapacity);
    if (count == 0) return;
    float zs = 0.0f;
    RapidToWorkpiecePoint(machine, list.X[0], list.Y[0]);
    ShowProbePoint(list.X[0], list.Y[0], 0.0f);
    for (int i = 0; i < count; ++i) {
        // Copies, because the conversion overwrites its arguments and the list must keep workpiece
        // coordinates for the display and the profile.
        float x = list.X[i], y = list.Y[i], z = zs;
        WorkpieceToMachine(machine, x, y, z);
        const float travel = ProbeZAt(machine, x, y, z);
        // Adding the start height makes points comparable although each move may begin elsewhere:
        // a travel of 3 from start 4 gives 7, as does a travel of 5 from start 2.
        const float height = travel + zs;
        ShowProbePoint(list.X[i], list.Y[i], height);
        // Must follow the height calculation, which needs the start this travel was measured from.
        zs = NextProbeStartHeight(zs, travel, settings.MinTravel, settings.MaxTravel);
        list.Z[i] = height;
        settings.CornerZLow = std::fmin(settings.CornerZLow, height);
        settings.CornerZHigh = std::fmax(settings.CornerZHigh, height);
        if (MachineError != 0) break;
    }
    RapidToWorkpiecePoint(machine, list.X[count - 1], list.Y[count - 1]);
}

}  // namespace zevo
