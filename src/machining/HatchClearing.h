// Hatch clearing (edit command 50): the closed contours of the active objects are filled
// with parallel hatch lines for a tool, written behind a tool header (function code 60.0)
// into the layer file chosen in the form.
//
// Settings: parameter-store section 24 (THatchJobRecord, 34 bytes): the hatch engine's
// THatchParams (toolpath/HatchEngine.h; the angle kept in degrees here), the contours flag
// and the laser hatching's direction set; the tool, layer and "save with tool" come from
// the shared job record of section 32 (TCamJobRecord).
//
// Work files in WorkFolder: kActiveObjectsFile (the contours), kHatchSourceFile (the
// contours as 9-byte records, the engine's input) and kHatchLinesFile (the lines); both
// ".H2R" files are deleted at the end of every run.
//
// Errors: the engine's error byte 1 ... 3 ends the command silently, above 3 shows
// message 57; nothing is written then. CalcErrorCode is 0 when the command returns.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/ToolRecord.h"
#include "machining/RadiusCorrectedPath.h"
#include "toolpath/HatchEngine.h"

namespace zevo {

#pragma pack(push, 1)
// Parameter-store section 24.
struct THatchJobRecord {
    THatchParams Hatch;   //  0 limit, Spacing (0.01 ... 99.999), HalfSpacing in EndDistance
                          //    (0.001 ... 9.999), Angle in degrees (-180 ... 360), BoxFromData,
                          //    ConnectLines in LinkLines, Zoned, Bidirectional in OneWay
    char WithContours;    // 32 'J' the contours follow the lines, 'N' lines only
    uint8_t DirectionSet; // 33 laser hatching: 1 ... 6 directions
};
#pragma pack(pop)
static_assert(sizeof(THatchJobRecord) == 34);
static_assert(offsetof(THatchJobRecord, WithContours) == 32 && offsetof(THatchJobRecord, DirectionSet) == 33);

// The function code of the tool header of hatch clearing.
inline constexpr float kHatchFunctionCode = 60.0f;

// Brings the stored fields into the form's limits (a value that is not a number becomes
// the lower limit; flags above 1 become 1).
void ClampHatchJobRecord(THatchJobRecord& hatch);

// The form of eleven fields on sections 32 and 24 (read, shown, both stored unless
// cancelled) and the tool of the job. exitCode 3: cancelled, or the tool is missing or
// incomplete (ValidateToolRecord 31) while "save with tool" is set; without it
// job.ToolIndex becomes -1 in this copy (no header is written).
void AskHatchClearingParams(THatchJobRecord& hatch, TCamJobRecord& job, TToolRecord& tool, uint8_t& exitCode);

// Command 50. Leaves CalcErrorCode at 0 and redraws the view.
void RunHatchClearing();

}  // namespace zevo
