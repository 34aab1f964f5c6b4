// The choice of the machine type (command 3208 of the machine-control window) with the
// presets each type brings: axis letters, steps, feeds, spindle speeds, travels and baud.
#pragma once

#include <cstdint>

#include "core/MachineSections.h"

namespace zevo {

inline constexpr int16_t kCmdChooseMachineType = 3208;

// The window's DIN/ISO measuring values: for window type 1 or 3, MeasureReferenceZ := 1
// and the Z of zero point 1 := 0; nothing for the other types.
void ResetDinIsoMeasureValues(TMachineRecord& machine, uint8_t windowType);

// The presets of a machine type written into the record (types 0, 2, 4, 8, 9, 10; the
// other types keep every value).
void ApplyMachineTypePresets(TMachineRecord& machine, uint8_t type);

// The menu "Maschinentyp" at the pointer with MIMAKI, LANG MCG, vhf cnc750, Gravograph,
// Roland 2D and Roland 3D. "vhf cnc750" first sets every station length to 1 when the
// window's type is vhf, Gravograph or a Roland, asks for the controller's INI at the next
// open, sets baud 19200 and shows the controller's set-up notice, whatever the window's
// type. A type other than the window's gets its presets, the window's DIN/ISO measuring
// values are reset, the record's MachineType is set and section 22 is written; then
// windowType is the new type and the result is true: the caller shows the new type's
// name and its menu states. Cancelled or the window's own type: false, nothing stored.
bool ChooseMachineType(TMachineRecord& machine, uint8_t& windowType);

}  // namespace zevo
