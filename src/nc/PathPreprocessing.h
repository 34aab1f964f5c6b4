// Preparations of the path file before NC output. Each writes a work file and leaves the
// caller's path file as it is; the pass then reads the work file (PathFileName):
// - dialect 46: the path turned by 90 degrees (TurnPathForDialect46);
// - dialect 55 on the rotary axis with rotary centring: every contour framed by the
//   records that turn the cylinder to it and position over its centre
//   (AddRotaryCentringRecords);
// - when the settings ask for it: the path snapped and runs of short segments replaced by
//   arcs (FitArcsBeforeNcOutput).
//
// Records added for dialect 55 (op, X, Y, Z): 132 (centre angle in degrees = centre Y x
// rotary factor, centre Y, 0) turns the cylinder so that the contour's centre line comes
// to the top; 134 (centre X, centre Y, 0) positions over the contour's centre; 130 (0, 0, 0)
// ends the centred contour. The main loop turns them into blocks.
//
// The work files are named in core/WorkFiles.h (kTurnedPathFile, kCentredPathFile,
// kSnappedPathFile and kScratchFile for the path with arcs).
//
// Snapping and arc fitting are routines of the toolpath engine, reached through the hooks
// below; while the arc-fitting hook is empty no arcs are fitted.
#pragma once

#include <string>

#include "core/Hook.h"
#include "core/WorkFiles.h"
#include "nc/NcGeneratorState.h"

namespace zevo {

// Longest arc angle of the fitted arcs: just under a quarter turn for dialect 4, a full
// turn for all others.
inline constexpr float kDialect4MaxArcAngle = 1.562981f;

// Snaps the points of a path file in place to the step (mm) and removes what the snapping
// made redundant (mode 1: a path file of 13-byte records).
extern Hook<void(const std::string& pathFile, int mode, float step)> SnapAndCleanPathFileHook;
// Writes the path of source into dest with runs of segments within the tolerance (mm)
// replaced by arcs of at most maxAngle radians, as an op-19 marker followed by the arc's
// end point (mode 1: 13-byte records; limit: the largest radius).
extern Hook<void(const std::string& source, const std::string& dest, int mode, float limit, float tolerance,
                 float maxAngle)>
    FitArcsToPolylinesHook;

// Writes the path of source turned by 90 degrees into dest: ops 10, 12, 11 and 27 get
// (X, Y) := (-Y, X); every other record (the extents records included) is copied
// unchanged. The turned path is drawn in a view of its turned extents (the extents head's
// op-1 and op-5 records among the first 13; a corner not found there is taken from
// PlateRect); op-151 records change the drawing colour. False (dest not written) when
// source cannot be opened or is dest itself.
bool TurnPathForDialect46(const std::string& sourceFile, const std::string& destFile);

// Writes the path of source into dest with every contour framed by centring records: a
// group is a contour start (op 11 or 27) and the ops 10 and 12 behind it; a group of more
// than one record becomes 132, 134, the group, 130, with the centre of its X and Y extents;
// a group of its start alone is dropped. Every other record is written where it stands
// and closes the group before it. Ops 10 and 12 that follow such a record without a new
// contour start continue the contour centred before it and are written unchanged.
// The file is read twice in blocks (the group scan and the group copy), never held whole;
// the output goes through a buffer of 5000 records. False when source cannot be opened
// or is dest itself.
bool AddRotaryCentringRecords(const std::string& sourceFile, const std::string& destFile, float rotaryFactor);

// Arc fitting of the path before the main loop reads it. Nothing for the rotary axis, for
// a dialect whose record asks for no arc fitting (byte 3 = 1), for dialects 100 and 102,
// for an arc-fitting tolerance (section 0 at 27) of 0 or less, and while
// FitArcsToPolylinesHook is empty. Otherwise the path is copied to kSnappedPathFile and
// snapped there (step 0.0001 mm for dialects 25, 26, 45, 81, else 0.001 mm), the arcs are
// fitted into kScratchFile and PathFileName names that file. A fitting stopped by Escape
// (CalcErrorCode 1 afterwards) sets Stopped: the file holds only part of the path.
void FitArcsBeforeNcOutput(TNcGeneratorState& state);

}  // namespace zevo
