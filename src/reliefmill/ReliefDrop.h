// Dropping a two-dimensional pattern onto a relief.
//
// DropPathOntoRelief walks every line of a pattern file (op 11 starts a line, op 10 is a
// line-to; only their X and Y count) in short steps, takes the relief depth under each
// step point by bilinear interpolation, keeps only the points needed to stay within the
// path tolerance and writes a three-dimensional path into a target created anew:
//   op 11 (Z 0) at the start point of each line, op 12 for every written point with
//   Z = depth - Z offset.
// Depth is positive downwards. 16-bit relief (raw value h): relative mode (MillingZAbsolute
// clear) depth = (MaxRaw - h) x ZStep, absolute mode depth = max(-OriginZ, 0) - h x ZStep.
// Float relief (HeightKind 10, height v in mm): relative MaxHeight - v, absolute -v.
// Points outside the relief have depth 0.
//
// Memory and speed: the whole relief is held in memory, and so is the source (a source of
// any length is dropped whole). The lines of the pattern are independent once the point
// reducer resets at each segment end, so each block of the source (5000 records, 2000 for
// a float relief) is split into pieces of about equal sampling work that are dropped on
// DropThreadCount threads (0: every core) and joined in their order; the result is byte
// for byte the one of a single thread. The target is written 100,000 records at a time.
//
// ReliefStatus (core/QuietFiles.h) after a drop:
//   1     Escape after a block: the drop stops, what was written stays in the target
//   1001, 1004, 1008, 1011  file failures of the source, relief or target
//   1011  a relief whose file size does not match its header (16-bit or float; a missing
//         file too), or whose rows do not match the header passed in: nothing is read,
//         the target stays empty
//   1080  no memory for the relief rows
//   1     a float relief header of more than 32,768 columns
#pragma once

#include <cstdint>
#include <string>

#include "core/ReliefHeader.h"

namespace zevo {

// Set by each relief machining pass and by the photo line engraving before a drop: the
// depths are the negated relief heights (set) or measured from the highest point (clear).
extern uint8_t MillingZAbsolute;
// Threads of a drop: 0 every core, else this many.
extern int32_t DropThreadCount;
// The largest depth sampled since the relief was loaded (SampleReliefDepth16/Float).
extern float DropMaxDepth;

// MillingZAbsolute := 0, DropThreadCount := 0, DropMaxDepth := 0, the relief and the
// writer of the drop freed, the point reducer emptied.
void ResetReliefDrop();

// Drops source onto reliefFile into target. header is the header of reliefFile as the
// caller read it; HeightKind 10 runs the float variant, any other the 16-bit one. A
// negative zOffset turns the preview drawing off and counts as 0. step is the pattern step:
// the sampling distance is max(min(CellSizeX, CellSizeY), step / 8). maxDepth gets the
// largest depth sampled (before the offset), 0 when nothing was sampled.
void DropPathOntoRelief(const std::string& source, const std::string& target, const std::string& reliefFile,
                        const TReliefHeader& header, float zOffset, float step, float& maxDepth, float tolerance);
void DropPathOntoRelief16(const std::string& source, const std::string& target, const std::string& reliefFile,
                          const TReliefHeader& header, float zOffset, float step, float& maxDepth, float tolerance);
void DropPathOntoReliefFloat(const std::string& source, const std::string& target, const std::string& reliefFile,
                             const TReliefHeader& header, float zOffset, float step, float& maxDepth,
                             float tolerance);

// Loads the relief whose header the caller read into memory for the samplers (16-bit or
// float by HeightKind) and sets DropMaxDepth to 0; false (ReliefStatus set, nothing held)
// when the file does not match the header or cannot be read. FreeDropRelief lets it go.
bool LoadDropRelief(const std::string& reliefFile, const TReliefHeader& header);
void FreeDropRelief();

// The depth at (x, y) of the loaded 16-bit or float relief; raises DropMaxDepth. A point
// with a negative cell coordinate, in the last column or on the top row (where no cell to
// interpolate with lies) or beyond has depth 0.
float SampleReliefDepth16(float x, float y);
float SampleReliefDepthFloat(float x, float y);

// The point reducer: a run of at most 11 points. ResetPointReducer starts the run at the
// point; ReduceDroppedPoint adds a point and answers true with the point to write in x, y,
// depth when the run left the tolerance (half of it from 6 points, a fifth from 10).
void ResetPointReducer(float x, float y, float depth);
bool ReduceDroppedPoint(float& x, float& y, float& depth, float tolerance);

// The buffered writer of the drop's target: a record whose op, X and Y equal those of the
// last record written is skipped. Records written while no drop runs are dropped.
void WriteDroppedRecord(uint8_t op, float x, float y, float z);

}  // namespace zevo
