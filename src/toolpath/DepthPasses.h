// Depth passes with ramps: a closed contour (a pocket wall, a cut-out outline, the circle of
// a hole) becomes a toolpath that goes down to its final depth in passes. Each pass starts
// with a ramp along the contour instead of a plunge: forward over the ramp length to half
// the step and back to the start at the full step, and on the last pass of a closed contour
// backwards along its last 2 x ramp length, arriving at its start at full depth. Options: a
// second (finishing) contour cut at its own depth with curved lead-in and lead-out, holding
// tabs (strips across the contour where the path rises to the tab top), staying down
// between passes.
//
// Depths are positive downwards from the top of the work (Z 0); lengths mm, angles degrees.
//
// Output, appended to the destination: ramp and pass points op 12 with Z = depth; op 11
// moves with the height they are made at (0 at the top, or a depth). A record equal to the
// last one written is dropped, unless the last was a move and the new one is not. Records
// go through a buffer of 1,000 records; file errors set CalcErrorCode (core/CheckedFiles.h).
//
// Tabs: tab k (at most 4) is the strip of width TabWidth along the ray from the centre of
// the contour's bounding box at TabAngle + k x 360 / TabCount degrees. A pass deeper than the
// tab top (the final or second depth minus TabHeight) is split at the strip edges: it rises
// vertically at an edge, crosses the strip at the tab top and plunges again after it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/VectorRecords.h"
#include "toolpath/PathAppender.h"

namespace zevo {

// Mode values: 'E' contour passes only; 'L' passes, then the second contour at SecondDepth
// with a lead-in and a lead-out; 'l' passes, then the second contour without leads; 'A' and
// 'K' (and any other) contour passes only ('A' loads the second file, which then only moves
// the tab top and the lead base).
struct TDepthPassParams {
    float StartDepth = 0;
    float FinalDepth = 0;
    float SecondDepth = 0;
    float DepthStep = 0;
    float RampAngle = 0;   // degrees from the vertical: the ramp of a pass is tan(angle) x step long
    float LeadLength = 0;  // > 0: the lead base is 0.9 x this
    char Mode = 'E';
    uint8_t StayDown = 0;  // 1: no lift between passes
    uint8_t LeadSide = 0;  // 1: leads on the left of the contour's direction, 0 on the right
    int32_t TabCount = 0;  // above 4 taken as 4
    float TabAngle = 0;    // degrees
    float TabWidth = 0;
    float TabHeight = 0;
};

// Loads the contour file (and the second file with Mode 'A', 'L' or 'l'), appends the
// passes to the destination, which must exist, and closes it.
void WriteDepthPasses(const std::string& contourFile, const std::string& secondFile, const std::string& destination,
                      const TDepthPassParams& params);

// The same on records in memory (one or more contours, op 11 starting each), appending to
// an open appender; the drilling cycles call it directly. The passes always run at least
// once: from StartDepth in steps of DepthStep (the last one shortened to FinalDepth); a
// remainder below 0.0002 is not cut.
void WriteDepthPassArrays(const TVectorRecord* contour, int32_t contourCount, const TVectorRecord* second,
                          int32_t secondCount, PathAppender& out, const TDepthPassParams& params);

// The ramp records of one pass into ramp (cleared first), with Z relative to the depth the
// pass starts at. lastPass and a closed contour (its first and last points less than 0.001
// apart in X and in Y): the ramp runs backwards along the last 2 x rampLength (at least
// 0.002) of the contour, descending by step, with lateral (when above 0.0005 in size) moving
// each point sideways by lateral x its distance along the ramp / the ramp's length (left of
// the contour's direction for positive values), and ends with the first point at
// remainingDepth. Otherwise the ramp runs forward from the first op-11 record over rampLength
// along the op-10 records and back to the start: one op-11 record at the start when
// rampLength is 0. The ramp grows with the contour (no fixed buffer).
void RampIntoContour(const TVectorRecord* points, int32_t pointCount, std::vector<TVectorRecord>& ramp, float step,
                     float rampLength, float remainingDepth, float lateral, bool lastPass);

}  // namespace zevo
