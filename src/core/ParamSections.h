// Range checks of a loaded parameter store. "ZEVO.PAR" is taken as it is when its size
// is right, so a damaged or hand-edited file could hand out-of-range numbers to code
// that uses them as counts, indexes or divisors. CheckParamSectionRanges puts each such
// value that lies outside its range back to its factory value.
#pragma once

#include <cstdint>
#include <span>

#include "core/ParamFieldCheck.h"
#include "core/ScreenLayout.h"

namespace zevo {

// The screen settings and the byte there that holds the number of layers (1 to 51;
// MaxLayer is one less).
constexpr int16_t kLayerCountSection = 3;
constexpr int kLayerCountOffset = 60;
constexpr uint8_t kFactoryLayerCount = 32;
constexpr uint8_t kMostLayers = 51;

// Checks every value of the table below and replaces what lies outside its range by its
// factory value (CheckParamSection over each section's table, ParamSectionChecks); gives
// the number of values replaced. A section is written back only when one of its values
// was replaced. Called by LoadParamStore before the store is applied. Without a loaded
// store it does nothing.
//   section 3   layer count (byte 60) 1..51
//   section 14  last dialect, numbering mode, dialect-77 choices, dialect choice bytes
//   section 22  machine type, DIN/ISO dialect, zero point, tool-length mode, reference
//               station, copy counts, copy-frame tool, steps per turn, unit factor,
//               axis steps
//   section 2   plotter step, last laser set
//   section 5   X and Y step, 3D view kind and mode, kinematics
//   section 25  pass tools, stepovers and level counts
//   section 8   scan raster size, resolution, tracing options
//   section 27  photo raster method, simulation mode, hatch style
//   section 70  slicing level count, hatch directions
//   section 79  rhinestone drilling tool, target layer, spacing mode, pattern kind,
//               photo levels
//   section 58  save format of the working relief
int CheckParamSectionRanges();

// The plate the plate-dependent defaults (sections 5 and 33) are computed from:
// PlateRect when it spans an area, else the factory plate (0, 0) to (100, 100), so that
// defaults written before any plate is set (at start PlateRect is still empty) give
// usable sizes instead of zeros.
TWorldRect PlateForDefaults();

// One section's range checks: the bytes of the section read and written back (from its
// start) and the table of fields.
struct TParamSectionCheck {
    int16_t Section = 0;
    uint16_t Length = 0;
    std::span<const TCheckedField> Fields;
};

// The range checks of the store in the order CheckParamSectionRanges runs them (the list
// above), each section's table from the header of its record.
std::span<const TParamSectionCheck> ParamSectionChecks();

}  // namespace zevo
