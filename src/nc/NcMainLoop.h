// The main loop of an NC generator pass: every record of the path file becomes NC blocks.
//
// The loop fits arcs first (FitArcsBeforeNcOutput, which may replace PathFileName), then
// reads the path in blocks of 5000 records into the shared record buffer and handles each
// record in place (it changes X, Y and Z in the buffer before handing them on; nothing is
// allocated per record). Tool headers change the state, contour starts arm an approach,
// cutting moves write the approach when one is pending and then the feed block, arc
// markers make the next cutting move an arc block, markers insert include files and the
// blocks of single dialects. The path is drawn while it is written; the drawing is shown
// at most every 50 ms. The loop ends at the end of the file, on Escape (confirmed, asked
// after each block of records) and on a write error (at once).
//
// Records:
//   10  line to X, Y at CutDepth: the arc end when an arc marker is pending; dropped when
//       no approach is pending and it is the last position; dialect 78: a first cut going
//       straight down at the contour start becomes "Zyklus.PGM"; dialect 12 drops a line
//       to the point the approach has just written
//   11  contour start: the approach target (at -ApproachSafeZ) is armed; dialects 39 and
//       108 position over it at once with their rotary words
//   12  3D point (Z + ZOffset): the arc end when an arc marker is pending; a steep move
//       down (more than five times as deep as it goes sideways) uses the plunge feed
//   19  arc marker; 27 move to a 3D position; 28 contour start without approach
//   128 X = -1 or 999 cancels the pending approach; otherwise Y = 1 copies
//       "ErgaenzStart.TXT" (then X and Y are written again at the next move), Y = 2
//       "ErgaenzEnde.TXT"
//   130, 132, 134 the centring records of dialect 55; 131 the rotary angles
//   150 to 157 the tool header (feeds, depth, clearance, name, speed, tool life, number)
// Tool numbers and speeds of a header come from floats of the file: a value that is not a
// number, infinite, negative or beyond the range is clamped before it is converted.
#pragma once

#include "core/VectorRecords.h"
#include "nc/NcGeneratorState.h"

namespace zevo {

// Runs the main loop of the pass (above). Errors: a path file that cannot be opened is
// reported by the channel layer and nothing is read; a failed block write (WriteError)
// ends the loop at once; Escape, when confirmed, ends it after the current block and sets
// Stopped, as does an arc fitting stopped by Escape (then no record is written).
void RunNcMainLoop(TNcGeneratorState& state);

// Dialect 25, tools above 1000 (drill heads): the lowest set bit among bits 0 to 8 of
// NextToolNumber - 1000 adds to X and Y: bit 0 (0, 0), 1 (0, 32), 2 (0, 64), 3 (0, 96),
// 4 (0, 128), 5 (32, 128), 6 (64, 128), 7 (96, 128), 8 (128, 128); none (0, 0).
void ApplyHeadOffset(float& x, float& y, const TNcGeneratorState& state);
// Dialect 5: z := z - Dialect5ZOffset, and 0 when that is below 0.
void ApplyDialect5ZOffset(float& z, const TNcGeneratorState& state);
// Dialect 55 with rotary centring: the record's Y minus CentringYOffset.
void ShiftToCentringY(TVectorRecord& record, const TNcGeneratorState& state);
// Dialect 78: true when X and Y of the target, rounded to the dialect's resolution, equal
// X and Y of the record (the first cut after the approach goes straight down).
bool DetectDrillCycle(const TVectorRecord& record, const TVectorRecord& target, const TNcGeneratorState& state);
// Dialect 55 with rotary centring: "ErgaenzStart.DIN" (start) or "ErgaenzEnde.DIN".
void EmitDialect55IncludeFiles(bool start, TNcGeneratorState& state);

// The speed of a tool record (rpm): a value that is not a number or negative gives 0,
// one above 100000 gives 100000.
float SpindleSpeedOfRecord(float x);

}  // namespace zevo
