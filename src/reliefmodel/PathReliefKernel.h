// The path stamping of the 16-bit work raster and the one-sided profile sweep.
//
// Centred stamping raises a ridge (or cuts a groove) of a radial profile along paths: a
// cell within the profile's length L of a path gets the profile's height at its distance
// from the path, plus the path's Z and the lower limit. It is the 16-bit twin of the
// float kernel (reliefmodel/ProfileStamping.h) and follows it stage for stage: a disc
// around a point (StampPathProfileDisc), the rectangle of half-width L around a segment
// with a disc at its end (StampPathProfileSegment), the walk over vector records
// (StampPathProfileRecords) and two drivers that load the profile from the profile work
// file "SPVERL.TMP" (StampPathProfileBuffer for a buffer in memory, StampPathProfileFile
// for a vector file of any length, read in blocks and stamped contour by contour). The
// state of a run is passed as arguments.
//
// The side sweep (SweepSideProfile, SweepSideProfileFloat) builds the ridge on one side of
// the path only: every segment gets a band of width L on its left (path mode 1) or right
// (path mode 2), the outer corners get wedges and open ends quarter discs. A band cell
// takes its height from the nearest segment of the whole buffer whose perpendicular foot
// lies within it; that segment is found through a grid of segments (TSideSegmentIndex),
// with exactly the answer of a search over all segments (lowest index among equals).
//
// Cells. 16-bit cells hold raw = Rnd((h + lower limit) / ZStep), limited to -32766 ..
// 32767 (a value beyond the range is held at its end, never wrapped; -32767 stays the
// empty cell); float cells hold h + lower limit in mm. A height that is not a number is
// never stored.
//
// Status: Esc (with confirmation) sets CalcErrorCode 1 in the 16-bit routines and
// ReliefStatus 1 in SweepSideProfileFloat; each routine stops as soon as its code is
// above 0. Esc is polled after every record and after every raster row of a disc, band or
// wedge, at most every 5 ms after the first poll of a call. A profile of length or step 0
// stamps nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/VectorRecords.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/ProfileTables.h"

namespace zevo {

// The records of a block read by the streaming driver and of its contour buffer.
inline constexpr int32_t kPathFileBlockRecords = 100000;
inline constexpr int32_t kPathContourRecords = 100001;
// The range of a stored raw cell (-32767 marks an empty cell).
inline constexpr int32_t kPathRawLow = -32766;
inline constexpr int32_t kPathRawHigh = 32767;

// Rnd(mm / zStep) within kPathRawLow .. kPathRawHigh; false (nothing to store) for a
// value that is not a number.
bool PathRawOfHeight(double mm, float zStep, int16_t& raw);

// ---- Centred stamping, 16-bit ---------------------------------------------------------

// The disc of radius L around the point: h = Heights[trunc(d / Step)] + Z, or when
// inverted Heights[...] - (maximum - Z), skipped when at most 0.0005.
void StampPathProfileDisc(const TVectorRecord& point, bool inverted, bool draw, bool minMode, float maximum,
                          float lowerLimit, const TProfileTable& table, TReliefWork& raster);
// The rectangle of half-width L around previous-current, then a disc at current when join.
// A segment no longer than half a cell X stamps only a disc at previous (which takes the
// higher Z of the two), and only when join.
void StampPathProfileSegment(TVectorRecord& previous, const TVectorRecord& current, TReliefWork& raster,
                             bool minMode, bool draw, float lowerLimit, bool join, bool inverted, float maximum,
                             const TProfileTable& table);
// The walk over records: op 10 (its Z set to 0 in the buffer) and op 12 end a segment
// from the previous point; op 11 (Z 0), 13 and 27 become the previous point. A contour
// start followed by a different point gets a disc with rounded ends; a segment ends in a
// disc when an op-10 record follows, else when rounded ends. With progress the bar runs
// over the records.
void StampPathProfileRecords(TVectorRecord* records, int32_t count, TReliefWork& raster, const TProfileTable& table,
                             float maximum, bool roundedEnds, float lowerLimit, bool draw, bool inverted,
                             bool progress, bool minMode);
// The profile of "SPVERL.TMP" with its combination (minMode when it rises above its
// start) and, when inverted, its maximum (else 0). False when its length or step is 0.
bool LoadPathProfile(TProfileTable& table, bool inverted, bool& minMode, float& maximum);
// LoadPathProfile, then StampPathProfileRecords.
void StampPathProfileBuffer(TVectorRecord* records, int32_t count, bool progress, bool inverted, bool draw,
                            float lowerLimit, bool roundedEnds, TReliefWork& raster);
// LoadPathProfile, then the vector file in blocks of 100,000 records, contour by
// contour: op 10 above Z -10000 and op 12 join the contour; op 11, and op 10 at Z -10000
// or below (as op 11), start a new one after the old was stamped; other ops are dropped.
// A contour longer than the buffer of 100,001 records is stamped in pieces, each piece
// continuing from the last point of the one before without a cap. The progress bar runs
// over the file's records.
void StampPathProfileFile(const std::string& name, bool roundedEnds, bool draw, bool inverted, float lowerLimit,
                          TReliefWork& raster);

// ---- The side sweep ---------------------------------------------------------------------

// The segments of a buffer (record i - 1 to record i for every record i >= 1 that is a
// point, op 10 or 12) in a grid, for the nearest-segment search of the band heights.
class TSideSegmentIndex {
public:
    // reach: the distance beyond which no segment needs to be found (L + 1).
    void Build(const TVectorRecord* records, int32_t count, float reach);
    // The segment (the index of its end record) nearest to (x, y) whose perpendicular
    // foot lies within it, strictly nearer than the reach; the lowest index among equally
    // near ones. -1 when there is none; d2 its squared distance.
    int32_t Nearest(float x, float y, float& d2) const;

private:
    const TVectorRecord* records_ = nullptr;
    std::vector<int32_t> segments_;  // end record of each segment
    std::vector<int32_t> start_;     // grid cell -> first entry in entries_
    std::vector<int32_t> entries_;   // segment numbers by grid cell
    mutable std::vector<uint32_t> seen_;
    mutable uint32_t query_ = 0;
    float reach_ = 0, x0_ = 0, y0_ = 0, cell_ = 1;
    int32_t columns_ = 0, rows_ = 0;
};

// The one-sided ridge of path mode 1 (left of the path, rightSide false) or 2 (right).
// Bands of every segment longer than (CellSizeX + CellSizeY) / 4, wedges at corners that
// turn away from the band (none where the following segment is too short for a band),
// quarter-disc caps at the ends of open contours with rounded ends; then runs of up to 2
// empty cells are filled along rows and columns (not after Esc).
void SweepSideProfile(TVectorRecord* records, int32_t count, bool rightSide, bool draw, float lowerLimit,
                      bool roundedEnds, const TProfileTable& table, TReliefWork& raster);
// The same on a float work raster that it opens itself and closes with its snapshot and
// the combination mode (cells h + lower limit in mm; Esc sets ReliefStatus 1).
void SweepSideProfileFloat(TVectorRecord* records, int32_t count, bool rightSide, bool draw, float lowerLimit,
                           bool roundedEnds, const TProfileTable& table, uint8_t mode);

}  // namespace zevo
