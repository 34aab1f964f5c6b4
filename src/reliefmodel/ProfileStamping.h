// The profile-stamping kernel: raises (or lowers) a float work raster along paths with a
// radial profile. Every cell within the profile's length (the stamp radius R) of a path
// gets the height the profile gives at the cell's distance from the path, combined with
// what the cell holds: a path becomes a bead, ridge, groove or chamfered wall of that
// cross-section, a single point a dome or dimple.
//
// Stages: a disc around a point (StampProfileDisc), the band of a segment with a disc at
// its end (StampProfileSegment), the walk over vector records (StampProfilePath), and the
// entries that prepare the profile table and open and close the work raster
// (relief/FloatReliefWork.h) around a walk.
//
// Combining. Within one run the cells combine by maximum (a ridge profile) or by minimum
// (a profile that rises above its start, a groove); an empty cell (-9999.999 or less)
// always takes the stamped height, and a height that is not a number is never stored.
// Either way a cell ends with the extreme of every height stamped on it, whatever the
// order, and every stamp depends only on its own records: so a long walk is split among
// threads (StampThreadCount), each walking a run of consecutive records and writing cells
// by atomic compare-and-swap, and the raster comes out bit for bit as from one thread.
// Esc, progress and drawing stay on the calling thread; with DrawSpans set the walk runs on
// it alone in its own order.
//
// Status: Esc during a disc, band or walk sets ReliefStatus 1 and stops; the closing merge
// then does nothing. Esc is polled after a scan line: at the first line of a call, then at
// most every 5 ms (a threaded walk: every 20 ms while it waits for its threads). A profile table of length or step 0 (or not a number) stamps nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Hook.h"
#include "core/ReliefMemory.h"
#include "core/ReliefHeader.h"
#include "core/ScreenLayout.h"
#include "core/VectorRecords.h"
#include "relief/FloatReliefWork.h"
#include "reliefmodel/ProfileTables.h"

namespace zevo {

// ---- Module state ------------------------------------------------------------------------------

// Threads of a long path walk: 0 every core, 1 the calling thread alone. 0 at start.
extern int32_t StampThreadCount;
// StampThreadCount := 0.
void ResetProfileStamping();

// Draws the view pixels of relief columns firstColumn .. lastColumn on a pixel row in
// colour 7; filled by the relief picture, empty until then.
extern Hook<void(const TReliefHeader& header, int32_t firstColumn, int32_t lastColumn, int32_t pixelRow)>
    DrawReliefCellSpan;

// ---- The state of one run ------------------------------------------------------------------------

struct TStampState {
    TFloatReliefWork Raster;  // the work raster (header and rows)
    uint8_t Anchored;         // 1: the profile hangs from its maximum at the point's Z
    uint8_t DrawSpans;        // 1: every stamped span is drawn at once
    uint8_t MinMode;          // 0 combine by maximum, 1 by minimum
    uint8_t Progress;         // 1: the path walk drives the progress bar
    float BaseHeight;         // added to every stamped height
    float LengthFactor;
    float HeightFactor;
    TProfileTable Table;      // the radial profile; Length is the stamp radius
    float TableMax;           // highest height of Table (anchored mode)
    TVectorRecord Prev;       // start of the current segment
    TVectorRecord Cur;        // end of the current segment
    uint8_t EndDisc;          // 1: a disc at the end of the current segment
    TWorldRect Frame;         // its Y values widen the scan range of bands
    TVectorRecord Centre;     // centre of the next disc
};

// Every field zero, then Anchored 0, DrawSpans 0, MinMode 1, Progress 0, BaseHeight 0,
// both factors 1, TableMax 0, EndDisc 1. The raster is freed.
void InitStampState(TStampState& state);

// One disc of radius Table.Length around Centre (profile heights without interpolation).
void StampProfileDisc(TStampState& state);
// The band of Prev-Cur, then a disc at Cur when EndDisc is 1. A segment no longer than
// half a cell stamps only a disc at Prev (at the higher Z of the two), and only when
// EndDisc is 1.
void StampProfileSegment(TStampState& state);
// Walks the records: op 10 (its Z set to 0 in the caller's buffer) and op 12 end a
// segment from the record before; op 11 (Z 0) and op 27 start one. A start with capFlag 1
// gets a disc; a segment ends in a disc at a joint with a following op 10 and at the path
// end with capFlag 1.
void StampProfilePath(TStampState& state, TVectorRecord* records, int32_t count, uint8_t capFlag);
// Table from the points (ResampleProfile with the state's factors), MinMode :=
// ProfileRisesAboveStart, TableMax when anchored; then the walk.
void StampProfileAlongPaths(TStampState& state, TVectorRecord* records, int32_t count, const TProfilePoint* points,
                            int32_t pointCount, uint8_t capFlag);
// Open the work raster, StampProfileAlongPaths, close it with a snapshot and mergeMode.
void StampPathsIntoRelief(TStampState& state, TVectorRecord* records, int32_t count, const TProfilePoint* points,
                          int32_t pointCount, uint8_t capFlag, uint8_t mergeMode);
// Open the work raster, one disc, close it with a snapshot and mergeMode.
void StampDiscIntoRelief(TStampState& state, uint8_t mergeMode);
// StampPathsIntoRelief on a state of its own (factors 1, Progress 0).
void StampPathsInFrame(TVectorRecord* records, int32_t count, const TWorldRect& frame, const TProfilePoint* points,
                       int32_t pointCount, float baseHeight, uint8_t anchored, uint8_t drawSpans, uint8_t capFlag,
                       uint8_t mergeMode);
// Prepares Table as StampProfileAlongPaths and stamps the paths of a 13-byte vector file
// contour by contour (ops 10, 11, 12; an op 10 at Z -10000 or below starts a contour as
// op 11; at most 100,000 records a contour) into the open work raster.
void StampPathFile(const std::string& name, TStampState& state, const TProfilePoint* points, int32_t pointCount,
                   uint8_t capFlag);
void StampPathFileIntoRelief(const std::string& name, TStampState& state, const TProfilePoint* points,
                             int32_t pointCount, uint8_t capFlag, uint8_t mergeMode);
void StampPathFileInFrame(const std::string& name, const TWorldRect& frame, const TProfilePoint* points,
                          int32_t pointCount, float baseHeight, uint8_t anchored, uint8_t drawSpans, uint8_t capFlag,
                          uint8_t mergeMode);

// ---- Services beside the kernel ----------------------------------------------------------------------

// Scales an in-memory relief of either kind so that its highest cell becomes height:
// every row is read and written in mm (GetReliefRowMm, PutReliefRowMm) and every non-empty
// cell multiplied by height / M, M the highest cell. A relief whose highest cell is 0, or
// whose cells are all empty, stays as it is.
void ScaleReliefToHeight(TMemoryRelief& relief, float height);

// A transition profile from (0, 0) to (1, 1) resampled: kind 0 step, 1 linear, 2 radius,
// 4 parabola, 5 cubic, others linear; flatEnd > 0 adds a flat run to 1 + flatEnd.
void BuildTransitionProfile(int32_t kind, float* heights, float& length, float flatEnd, float& step,
                            float& endHeight, float lengthFactor, float heightFactor);

}  // namespace zevo
