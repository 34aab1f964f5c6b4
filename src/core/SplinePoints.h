// Clamped uniform B-splines over a small window of control points, fed whole or point by
// point, and the smooth-curve sequences of vector files (op-25 control points closed by an
// op-26 end point) turned into op-10 points.
//
// The B-spline of order k (degree k - 1) has k + 2 control points P0 .. Pk+1 and the knot
// vector k x 0, 1, 2, k x 3: the parameter t runs over three spans from 0 (P0) to 3
// (Pk+1), with the end tangents along the first and last legs of the control polygon.
//
// The state records are owned by the caller; no module state, no CalcErrorCode.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/VectorRecords.h"

namespace zevo {

// Orders the window can hold (k + 2 control points in Ctrl).
inline constexpr int16_t kBSplineMinOrder = 1;
inline constexpr int16_t kBSplineMaxOrder = 10;
// The largest step count a whole curve (3 spans) fits for; CurveResolution is a byte.
inline constexpr int16_t kBSplineMaxSteps = 255;
inline constexpr int kBSplineOutCapacity = 3 * kBSplineMaxSteps;
inline constexpr int kPointStreamBufferSize = 11;
inline constexpr int kPointStreamOutputCapacity = 1001;

// Filled values of TBSplineState besides 0 .. 10 (points given so far).
inline constexpr int16_t kBSplineFull = 254;
inline constexpr int16_t kBSplineStreaming = 255;

// Modes of EvaluateBSpline: the part of the parameter range walked (t from the start of
// the first span named, exclusive, to the end of the last, inclusive).
inline constexpr int16_t kBSplineFirstSpan = 1;     // (0, 1]
inline constexpr int16_t kBSplineLastTwoSpans = 2;  // (1, 3]
inline constexpr int16_t kBSplineLastSpan = 3;      // (2, 3]
inline constexpr int16_t kBSplineWhole = 4;         // (0, 3]
inline constexpr int16_t kBSplineMiddleSpan = 5;    // (1, 2]
inline constexpr int16_t kBSplineFirstTwoSpans = 6; // (0, 2]

#pragma pack(push, 1)
struct TBSplineState {
    int16_t Order;     // k
    int16_t Mode;      // kBSpline* above; any other value walks as the first span
    int16_t OutCount;  // points written by the last evaluation
    int16_t Filled;    // 0 empty, 1..10 points given, kBSplineFull, kBSplineStreaming
    int16_t Steps;     // points per parameter unit
    float StepT;       // 1 / Steps
    TVectorRecord Ctrl[12];  // P0 .. Pk+1 (X and Y used)
    TVectorRecord Out[kBSplineOutCapacity];
};
// Working record of a smooth-curve sequence. Buffer position p (1 .. 11) is Buffer[p - 1];
// BufferCount is the next free position and starts at 1.
struct TPointStreamState {
    TBSplineState Spline;
    int16_t BufferCount;
    TVectorRecord Buffer[kPointStreamBufferSize];
    TVectorRecord Output[kPointStreamOutputCapacity];
    int16_t OutputCount;
};
#pragma pack(pop)

static_assert(offsetof(TBSplineState, Mode) == 2 && offsetof(TBSplineState, OutCount) == 4);
static_assert(offsetof(TBSplineState, Filled) == 6 && offsetof(TBSplineState, Steps) == 8);
static_assert(offsetof(TBSplineState, StepT) == 10 && offsetof(TBSplineState, Ctrl) == 14);
static_assert(offsetof(TBSplineState, Out) == 170);
static_assert(sizeof(TBSplineState) == 170 + 13 * kBSplineOutCapacity);
static_assert(offsetof(TPointStreamState, BufferCount) == sizeof(TBSplineState));
static_assert(offsetof(TPointStreamState, Buffer) == sizeof(TBSplineState) + 2);
static_assert(offsetof(TPointStreamState, Output) == sizeof(TBSplineState) + 2 + 13 * kPointStreamBufferSize);
static_assert(offsetof(TPointStreamState, OutputCount) ==
              sizeof(TBSplineState) + 2 + 13 * (kPointStreamBufferSize + kPointStreamOutputCapacity));

// Mode 1, the order and the step count, Filled and OutCount 0, the control points zeroed.
// StepT is 1 / steps (0 for steps <= 0, which evaluate to nothing).
void InitBSpline(TBSplineState& state, int16_t order, int16_t steps);

// Writes the points of the part of the curve that Mode selects into Out (Op 10, Z 0) and
// sets OutCount: n = Steps per span walked, at t = t0 + j / Steps, j = 1 .. n. The point at
// t = 3 is Pk+1 exactly. Writes nothing when Steps <= 0 or the order is outside
// kBSplineMinOrder .. kBSplineMaxOrder; stops at kBSplineOutCapacity points.
void EvaluateBSpline(TBSplineState& state);

// Slides the point into the window P0 .. Pk+1. The first k points only fill the window
// (the first one lands in both Pk and Pk+1); from point k + 1 on each call evaluates with
// the state's Mode (Filled kBSplineStreaming). Does nothing for an order outside
// kBSplineMinOrder .. kBSplineMaxOrder.
void AddBSplinePoint(const TVectorRecord& point, TBSplineState& state);

// Collects an op-25 control point at position BufferCount (Op 10, Z 0). Ten are held: with
// BufferCount above 10 it drops to 10 and the point is dropped, so beyond ten points the
// tenth is alternately dropped and overwritten. A BufferCount below 1 counts as 1.
void AddSplineBufferPoint(TPointStreamState& state, const TVectorRecord& point);

// Completes the sequence that runs from start (the caller's current point) over the
// collected points b1 .. b(m-1) to end (= bm), with CurveResolution points per span:
// m = 1 the end point alone; m = 2 the quadratic Bezier curve start, b1, b2; m = 3 two
// order-3 pieces joined at (b1 + b2) / 2; m = 4 .. 7 the order m - 1 B-spline over start,
// b1 .. bm; m >= 8 no points. Output and OutputCount get the points; BufferCount := 1.
void SmoothPointStream(TPointStreamState& state, const TVectorRecord& start, const TVectorRecord& end);

}  // namespace zevo
