// The tool table: parameter-store section 15, 200 tool records, tool n at byte n x 140.
// Layer n is cut with tool n. Every routine works on a fresh copy of the whole section
// and writes it back only when it changed something; nothing is kept between calls.
#pragma once

#include <cstdint>

#include "core/ToolRecord.h"

namespace zevo {

// Copies tool n (0..199) of the table into tool. A number outside the table gives the
// default record of that slot.
void GetToolRecord(TToolRecord& tool, int16_t n);

// Tools 0..49 become the default records of their slots (each with the pen colour of
// its layer); tools 50..199 stay.
void ResetFirstFiftyTools();

}  // namespace zevo
