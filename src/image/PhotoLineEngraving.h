// Photo line engraving: a hatch, line, spiral or concentric pattern is laid over the photo
// relief and dropped onto it with the shape of the engraving tool, so that the lines cut
// deeper where the photo is dark and a V-shaped tool makes them wider there.
//   variant 0  depth paths cut in depth levels (workspace command 1790, the hatch steps)
//   variant 1  one flat path whose Z is a power value 0 .. 1 (the line-engraving job), made
//              with the built-in tool 1001
// Work files: "SRELAR1.TMR" (the tool-offset relief, deleted at the end), "VekAR1.TMP"
// (the flat pattern), "VekAR2.TMP" (the dropped pattern); the result goes into
// "WLayer0.TMP" behind the tool's header. The photo working file is unchanged at the end
// (an inverted run mirrors it and puts the backup back).
#pragma once

#include <cstdint>
#include <vector>

#include "core/VectorRecords.h"

namespace zevo {

inline constexpr const char* kLineOffsetRelief = "SRELAR1.TMR";

// The pattern letter of a hatch style (0-9); any other style gives 'b'.
char HatchStyleLetter(int16_t style);
// trunc(range / depth step) + 1, at most 99 (1 for a step of 0 or less).
int32_t LineEngravingLevelCount(float range, float depthStep);
// The power path of variant 1 from the dropped records: records other than ops 10-12 are
// copied; a point's power is its Z (op 11: 0), 0 up to the lower limit, 1 from the upper
// limit; a path switches on with an op-11 record at power 0 at its first dark point and
// off by repeating its last point at power 0.
std::vector<TVectorRecord> BuildPowerPath(const std::vector<TVectorRecord>& dropped, float lower, float upper);

// The dialog on section 27: exit code 2 OK (section 27 written), 3 cancelled.
void RunPhotoLineDialog(int variant, uint8_t& exitCode);
// The style menu at (x, y): style 0-9, -1 when cancelled.
int16_t ChooseHatchStyle(int16_t x, int16_t y);
// The paths into WLayer0.TMP; z gets the height range of the tool-offset relief (20 at
// start and when nothing was made). False when the tool check failed.
bool GenerateLineEngraving(float& z, int variant);
// Command 1790 (variant 0) and the job's step (variant 1): without relief message 42 and
// false; the dialog and, on OK, the paths; z at least 20 afterwards.
bool RunPhotoLineEngraving(float& z, int variant);

}  // namespace zevo
