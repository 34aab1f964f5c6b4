// The line relief tool (property "LINIEA", op -991): fills closed contours with a ridge that
// is 0 on the contours and reaches the full height on a straight ridge line (or a point)
// inside them, rising linearly, parabolically or cubically. 16-bit relief only.
//
// The height of a cell depends on its distance d to the contours and f to the ridge line:
// s = d / (f + d) (linear), 1 - (f / (f + d))^2 (parabolic), 3m^2(1 - m) + m^3 with
// m = d / (f + d) (cubic). d is found through a quadtree of candidate lists over the
// contours' box, giving exactly the minimum of the pass over every segment: the cells of
// a run that share a block (eight cells wide) are measured together against its list,
// passing over each segment whose tangent plane at the block's centre (a plane below its
// distance everywhere) lies above the smallest distance found so far.
//
// Step n > 1 computes only every n-th column of a run (and its first two and last two),
// the rows' gaps are then filled by linear interpolation (FillRowGapsRaw).
//
// The scan lines are shared out among LineReliefThreads threads in runs, one for each row of
// the distance field's blocks (thirty-two cells high), the lines of one raster row always in
// one run; with LineReliefThreads 0 every core, but one thread for each 15,000 cells of the
// box the lines cross at most; a thread that finds no run left takes the raster rows still
// waiting in the runs others hold, one at a time. The calling thread works too, draws the
// spans of the runs done in the scan's order,
// moves the progress bar and polls Esc between its runs. The relief does not depend on the
// number of threads.
//
// Errors: CalcErrorCode 1 on Esc (nothing merged); objects that are not all closed
// contours give message 1289.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/ScreenLayout.h"
#include "core/VectorRecords.h"
#include "relief/ReliefWork.h"

namespace zevo {

inline constexpr int16_t kLineReliefOp = -991;
inline constexpr int16_t kLineReliefCommand = 1725;
inline constexpr int16_t kMsgLineReliefTitle = 1952;
inline constexpr int16_t kMsgRidgeLineItem = 1953;
inline constexpr int16_t kMsgRidgeHeight = 1736;
inline constexpr int16_t kMsgColumnStep = 1974;

// Threads of the scan; 0 (the start value) takes every core (for a large enough box).
extern int32_t LineReliefThreads;
// The kernel of ContourDistanceField::Distances: 0 (the start value) and 2 AVX2 where the
// processor has it, 1 the plain loop; all give the same.
extern int32_t ContourDistanceKernel;
// LineReliefThreads := 0, ContourDistanceKernel := 0; frees the kept buffers.
void ResetLineRelief();
// Frees the buffers the distance fields keep for the next scan (the segments of the last
// field and the blocks' lists of its copies, each up to 64 MB); no field may be in use.
void ReleaseLineReliefBuffers();

// The ridge line: P2 equal to P1 makes it a point; P1's op 0 means no line was picked.
struct TRidgeLine {
    TVectorRecord2D P1{};
    TVectorRecord2D P2{};
};

// The distance of points to the contours of a record buffer: over every op-10 record and
// its predecessor, the squared perpendicular distance when the foot lies on the segment,
// else the squared distance to the op-10 record itself; the minimum from 1e8, then its
// root. The quadtree answers with that exact minimum; its smallest blocks are leafSide
// wide (0: a quarter of the mean spacing of the segments over the box; the relief scan
// asks for eight cells). A field keeps the blocks it made for the points it was asked
// last, so one field serves one thread; a copy shares the segments and makes its own
// blocks, for another thread.
class ContourDistanceField {
public:
    ContourDistanceField(const TVectorRecord* records, int32_t count, double leafSide = 0);
    ~ContourDistanceField();
    ContourDistanceField(const ContourDistanceField& other);
    ContourDistanceField& operator=(const ContourDistanceField&) = delete;
    double Distance(double x, double y) const;
    // Distance of the points (xs[k], y), k < n, into out[k]: the points of a block are
    // measured together against its list (eight at a time in AVX2 vectors where
    // the processor has them), each giving what Distance gives, to the bit.
    void Distances(double y, const double* xs, int32_t n, double* out) const;
    // The row of the blocks four times the smallest's side that points at y fall in:
    // threads that take whole such rows make each block below the shared levels once.
    int32_t BlockRow(double y) const;
    // The same by the pass over every segment.
    double DistanceLinear(double x, double y) const;
    // Frees the buffers of fields that are gone, kept for the next fields.
    static void ReleaseSpares();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// LineReliefHeight's parts: contour distance d, ridge distance f, rise type, height.
double LineReliefShape(double d, double f, int16_t riseType, float height);
// The distance of (x, y) to the ridge segment P1-P2 (to the nearer end when the foot lies
// outside).
double RidgeDistance(const TRidgeLine& line, double x, double y);

// The kernel on the objects of "VekAR1.TMP": opens the work raster, scans the contours,
// fills the gaps of step n and merges by mode (snapshot "ROSICH.TMR").
void ComputeLineRelief(uint8_t mode, bool draw, const TRidgeLine& line, float height, int16_t riseType,
                       uint8_t step);
// The scan into an open raster (records as loaded, op 12 already op 10): the part of
// ComputeLineRelief the tests call on a raster of their own.
void ComputeLineReliefRaster(TReliefWork& raster, std::vector<TVectorRecord>& records, int32_t count,
                             const TWorldRect& box, const TRidgeLine& line, float height, int16_t riseType,
                             uint8_t step, bool draw);
// The line input: P1 by click or typed coordinates (message 11; a cancel keeps the old
// line), P2 (message 12) with a rubber line from P1: two typed numbers give P2, else the
// left button the snapped cursor position, the right button makes P2 equal to P1.
void PickRidgeLine(TRidgeLine& line);

void RunLineReliefTool(uint16_t runFlag);
void RecomputeLineRelief(int32_t n);
// Enters the re-edit and recompute entries and command 1725 (a new application).
void RegisterLineReliefHooks();

}  // namespace zevo
