// Drilling cycles appended to an existing vector file: drilling at a point (pecking with
// retracts, plunging with feed changes), holes wider than the tool cut on a helix in depth
// passes, counterbores and countersinks, and the three hole paths of the machining
// properties (a drilled hole, a spiral hole, a helical drilling), which go into the scratch
// file kScratchFile in WorkFolder.
//
// Depths are positive downwards from the top of the work (Z 0); mm, radians unless a name
// says degrees. Records: op 11 a move; op 12 a 3D point; op 27 a 3D move (the retracts of
// peck drilling kind 3); a feed change is the pair op 155 (X 0, Y 0, Z = feed) and op 156
// (X = feed, Y = the tool's FEt, Z = the tool's Off), written only when the feed changes.
//
// Tools: the routines with a tool number read that tool of the tool table; the entry points
// given a TToolRecord cut with that record's feeds and values. They use FEt (the depth of the
// hole), STi (depth per pass; below 0.1 replaced by FEt in the caller's record), EVZ (plunge
// feed), BrZ (retract), Sof (allowance in percent of the tool radius and of the depth).
//
// Errors: file errors set CalcErrorCode (1001 open, 1011 write). Peck drilling that would
// collect more than 995 records shows warning 27 and stops pecking (the final retract is
// still written). A hole narrower than the tool shows error box 1425 and writes nothing.
#pragma once

#include <cstdint>
#include <string>

#include "core/ToolRecord.h"
#include "core/VectorRecords.h"

namespace zevo {

// Drilling at (x, y) from startDepth to finalDepth in pecks of peckDepth. Kind 1: retracts
// by `retract` and to 0.2 above the last depth as op-12 points, no final retract; kind 2:
// the same with a point at Z 0 before the first peck, the return feed before every retract
// and a final retract to Z 0; kind 3: retracts as op-27 moves and a final retract. The first
// peck is cut with firstFeed, later pecks with the tool's EVZ. Depths below 0 become 0.
void WritePeckDrilling(const std::string& file, int16_t toolNumber, uint8_t kind, float x, float y,
                       float startDepth, float finalDepth, float peckDepth, float retract, float firstFeed,
                       float returnFeed);
// WritePeckDrilling with first feed EVZ x feedPercent / 100 and return feed 2 x EVZ.
void WriteDrillPlunge(const std::string& file, int16_t toolNumber, uint8_t kind, float x, float y, float startDepth,
                      float finalDepth, float peckDepth, float retract, float feedPercent);

// A hole about (cx, cy). helixRadius at most 0.01: a plunge (WriteDrillPlunge), then the
// finishing circle at finishDepth. Otherwise the depth passes on the helix circle from
// startDepth to finalDepth (ramped, staying down), with mode 'L' the finishing circle at
// finishDepth with lead-in and lead-out, with 'K' without it. Circles: 72 steps of 5 degrees
// counter-clockwise from angle 0.
void WriteHelixDrilling(const std::string& file, char mode, int16_t pen, float cx, float cy, float helixRadius,
                        float finishRadius, float startDepth, float finalDepth, float finishDepth, float depthPerPass,
                        float rampAngle, float retract, int16_t toolNumber, float feedPercent, uint8_t drillKind);

// The drilled hole of a machining property, into kScratchFile: a plunge when the hole is
// (nearly) the tool's width, else a helix (finishing circle and leads when Sof is above 0).
// The ramp angle is the drilling settings' value (parameter-store section 35).
void WriteDrillHole(const TVectorRecord& centre, TToolRecord& tool, int16_t pen, float holeRadius, float toolRadius);

// The spiral hole of a machining property, into kScratchFile: a helix at the hole's radius
// minus the tool radius down to FEt (zPitch per turn, clockwise in 5-degree steps), with
// style 2 followed by a full circle, then a plunge to FEt at the centre.
void WriteSpiralHole(const TVectorRecord& centre, TToolRecord& tool, int16_t pen, float holeRadius, float zPitch,
                     int16_t style, float toolRadius);

// A countersunk or counterbored hole (radii are tool-centre radii): layers of concentric
// circles from the hole path radius out to the bore path radius down to boreDepth, a cone
// (countersinkAngle, radians, between 0.1 and 89.9 degrees) as an inward spiral, then the
// rest of the hole to totalDepth as a helix (or a plunge when the hole path radius is 0).
// Returns the stop flag of the pattern writers.
bool WriteCountersinkOrSpiralDrill(const std::string& file, int16_t pen, int16_t toolNumber, float cx, float cy,
                                   float boreDepth, float borePathRadius, float countersinkAngle,
                                   float holePathRadius, float totalDepth, float toolRadius, float allowance,
                                   float depthPerPass, float rampAngle, float retract, float feedPercent);

// The helical drilling of a machining property, into kScratchFile: the countersunk hole of
// WriteCountersinkOrSpiralDrill for the tool down to FEt (angle in degrees).
void WriteHelicalDrilling(const TVectorRecord& centre, TToolRecord& tool, int16_t pen, float boreDepth,
                          float boreRadius, float countersinkAngle, float holeRadius, float toolRadius);

}  // namespace zevo
