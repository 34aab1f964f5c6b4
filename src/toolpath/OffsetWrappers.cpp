/*
 * Offsets closed contours through files in the work folder and repeats with looser settings when
 * the pieces do not join. AppendOffsetRings is the outer layer: it prepares the first ring file,
 * adds a boundary where the turning sense calls for one, then has OffsetContourFile make each ring
 * from the one before. OffsetContourFile thins, runs the engine and hands its result to
 * OffsetContoursWithRetry, which varies the connection radius alone. The layers report through the
 * shared CalcErrorCode, so a retry clears it before going on.
 */
#include "toolpath/OffsetWrappers.h"

#include <algorithm>
#include <cmath>

#include "core/CheckedFiles.h"
#include "core/ErrorNumbers.h"
#include "core/QuietFiles.h"
#include "core/RecordFiles.h"
#include "core/TurningSense.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "toolpath/ContourDirection.h"
#include "toolpath/ContourLinking.h"
#include "toolpath/OffsetEngine.h"
#include "toolpath/OffsetLines.h"
#include "toolpath/OffsetResult.h"
#include "toolpath/PointReduction.h"
#include "toolpath/ToolpathServices.h"

namespace zevo {

TestSeam<void(const std::string& fileName, uint8_t side, float distance, float roundAngle, float maxAngle)>
    OffsetContoursTestSeam{OffsetContours};
// AppendOffsetRings calls the function itself for its first ring, so a replacement set here takes
// effect in OffsetContourFile alone.
TestSeam<void(const std::string& resultStem, const std::string& destination, uint8_t side, float to, float from,
              uint16_t pen)>
    OffsetContoursWithRetryTestSeam{OffsetContoursWithRetry};
TestSeam<void(const std::string& name1, const std::string& target, uint8_t side, float to, float from, uint8_t flag,
              uint16_t pen)>
    OffsetAndConnectTestSeam{OffsetAndConnect};

namespace {

constexpr uint16_t kRetryPreviewPen = 13;
constexpr uint16_t kNoPreview = 0xFFFF;

struct Pt {
    double x, y;
};

}  // namespace

// ---- Retries ---------------------------------------------------------------------------------

void OffsetContoursWithRetry(const std::string& resultStem, const std::string& destination, uint8_t side,
                             float to, float from, uint16_t pen) {
    if ((pen & 0x8000) == 0) ReliefSetDrawMode(platform::R2_COPYPEN, pen);
    // With from = 0.99 and to = 1.0 the step is 0.005: the tries run at 0.99, 0.995 and, capped,
    // 0.999. A wide gap such as 1.0 to 2.0 steps by 0.01 and uses six tries, the last at 1.05.
    const float step = std::min((to - from) / 2.0f, 0.01f);
    int tries = 0;
    for (;;) {
        OffsetAndConnectTestSeam(resultStem, destination, side, to, from, 0, pen);
        if (CalcErrorCode != kErrContourNoPath) return;
        from += step;
        if (from > 0.999f * to) {
            from = 0.999f * to;
            // At the cap the radius cannot grow any more, so the count jumps ahead and leaves at
            // most one further try.
            tries = std::max(tries, 4);
        }
        CalcErrorCode = 0;
        if (++tries >= 6) {
            CalcErrorCode = kErrContourImpossible;
            return;
        }
    }
}

// Attempts 1 to 3: thin, offset, connect; a 103 loosens the settings for the next.
void OffsetContourFile(const std::string& source, const std::string& destination, int16_t pen, float distance,
                       TSpecialCuttingParams& params) {
    float thinning = 0.001f;
    float tolerance = OffsetToleranceNoExtents(distance);
    const uint8_t side = OffsetSide(params);
    for (int attempt = 1;; ++attempt) {
        // Each attempt thins the source afresh, so the tolerances 0.001, 0.002 and 0.004 do not
        // build on each other's results.
        ReduceContourPoints(InWorkFolder(source), InWorkFolder(kThinnedContoursFile), pen, thinning,
                            -static_cast<float>(ThinningScaleMode(params)), tolerance, 0.0f);
        // A closed triangle already takes 4 records: the start, two corners and the return to the
        // start.
        if (GetRecordCountQuiet(InWorkFolder(kThinnedContoursFile)) < 4) {
            CalcErrorCode = kErrContourNoData;
            return;
        }
        // Read anew on each attempt because the code below changes it. AppendOffsetRings passes
        // the same params for its rings, so an angle loosened for one ring also applies to those
        // after it.
        const float angle = RoundingAngleDegrees(params) * static_cast<float>(kPi / 180.0);
        OffsetContoursTestSeam(kThinnedContoursFile, side, tolerance, angle, static_cast<float>(kPi));
        if (CalcErrorCode > 0) return;
        // The engine distance is the upper end of the radius range and the wanted distance its
        // start, so tolerance sets both the engine's offset and how far the radius may grow.
        OffsetContoursWithRetryTestSeam(kThinnedContoursFile, destination, side, tolerance, distance, kRetryPreviewPen);
        if (CalcErrorCode != kErrContourImpossible || attempt >= 3) return;
        CalcErrorCode = 0;
        if (attempt == 2)
            tolerance = 1.001f * distance;
        else
            tolerance *= 1.1f;
        float& rounding = RoundingAngleDegrees(params);
        // A start of 60 degrees gives 60, 45 and 44 over the three attempts; a start of 30 gives
        // 30, 29 and 28.
        rounding = rounding > 45.0f ? 45.0f : rounding - 1.0f;
        thinning = thinning < 0.01f ? thinning * 2.0f : thinning * 1.1f;
    }
}

// ---- The boundary of a clearing --------------------------------------------------------------

void AppendBoundaryContour(const std::string& destination, const std::string& temporary,
                           const std::string& boundaryFile, const TWorldRect& rectangle, bool keepDirection,
                           int16_t pen) {
    if (!boundaryFile.empty()) {
        // The file's turning sense is not tested here; it matches that of the rectangle below only
        // if the file is stored clockwise.
        if (keepDirection) {
            CopyFileBytes(InWorkFolder(boundaryFile), InWorkFolder(destination), true);
        } else {
            CopyFileBytes(InWorkFolder(boundaryFile), InWorkFolder(temporary), false);
            ReverseAllContours(InWorkFolder(temporary), pen);
            CopyFileBytes(InWorkFolder(temporary), InWorkFolder(destination), true);
        }
        return;
    }
    const float x1 = rectangle.X1, y1 = rectangle.Y1, x2 = rectangle.X2, y2 = rectangle.Y2;
    // The two names hold for X1 < X2 and Y1 < Y2 with Y upward: between (0, 0) and (10, 5) this
    // ring goes up to (0, 5) first. The repeated first corner closes the contour.
    const TVectorRecord clockwise[5] = {{op::ContourStart, x1, y1, 0}, {op::Point, x1, y2, 0}, {op::Point, x2, y2, 0},
                                        {op::Point, x2, y1, 0}, {op::Point, x1, y1, 0}};
    const TVectorRecord counterClockwise[5] = {{op::ContourStart, x1, y1, 0}, {op::Point, x2, y1, 0},
                                               {op::Point, x2, y2, 0}, {op::Point, x1, y2, 0},
                                               {op::Point, x1, y1, 0}};
    const TVectorRecord* ring = keepDirection ? clockwise : counterClockwise;
    RecordWriter out(sizeof(TVectorRecord), 5);
    if (out.OpenAppend(InWorkFolder(destination))) {
        out.PutMany(ring, 5);
        out.Close();
    }
    if (pen >= 0) {
        ReliefSetDrawMode(platform::R2_COPYPEN, static_cast<uint16_t>(pen));
        ReliefMoveTo(ring[0].X, ring[0].Y);
        for (int i = 1; i < 5; ++i) ReliefLineTo(ring[i].X, ring[i].Y);
    }
}

// ---- Rings -----------------------------------------------------------------------------------

// Stage 1: the first ring file (the connected offset, or the source). Stage 2: the
// boundary, when the rings grow outward. Stage 3: rings alternately into the two ring
// files, each appended to the destination, until the offset leaves nothing (100).
void AppendOffsetRings(const std::string& source, const std::string& destination, const std::string& boundaryFile,
                       TSpecialCuttingParams& params, float to, float from, float step, uint8_t flags,
                       const TWorldRect& rectangle, int16_t pen) {
    const bool rightSide = (flags & kRingsOnRightSide) != 0;
    // Stored in params because OffsetContourFile reads the side from there for each later ring.
    if (rightSide) OffsetSide(params) = 1;
    const uint8_t side = OffsetSide(params);
    // The retry runs no engine, so the caller must have made the run for source beforehand. Either
    // way this file is the starting shape of the rings and is not itself appended to destination.
    if (flags & kRingsOffsetSourceFirst)
        OffsetContoursWithRetry(source, kFirstRingFile, side, to, from,
                                pen < 0 ? kNoPreview : static_cast<uint16_t>(pen));
    else
        CopyFileBytes(InWorkFolder(source), InWorkFolder(kFirstRingFile), false);

    // A boundary closes the area when the rings run outward from the contours: on side 1
    // around counter-clockwise contours, on side 0 around clockwise ones.
    const bool counterClockwise = RunsCounterClockwise(rightSide ? std::string(kFirstRingFile) : source);
    // The boundary runs opposite to the contours, so the same side moves the contours outward and
    // the boundary inward. It has to be in the ring file before the extents are taken below.
    if (counterClockwise == (side == 1))
        AppendBoundaryContour(kFirstRingFile, kReversedBoundaryFile, boundaryFile, rectangle, side != 0, pen);

    // Each ring lies a step further in; after as many rings as steps fit across the
    // extents of the contours and their boundary nothing can be left, so rings beyond
    // that mean the offsets do not shrink.
    TExtentsPair2D extents;
    GetFileBounds2DQuiet(InWorkFolder(kFirstRingFile), extents);
    const double across = Length(extents.Max.X - extents.Min.X, extents.Max.Y - extents.Min.Y);
    // Extents of 30 by 40 and a step of 5 give 50 / 5 + 4 = 14; the count rises in twos, so the
    // loop gives up at 16. A limit of 0 still lets one pass of two rings run.
    const double ringLimit = step > 0 && std::isfinite(across) ? across / step + 4 : 0;
    double rings = 0;
    while (CalcErrorCode == 0) {
        if (rings > ringLimit) {
            CalcErrorCode = kErrContourImpossible;
            break;
        }
        OffsetContourFile(kFirstRingFile, kSecondRingFile, -1, step, params);
        // Tested before the copy, so a ring that failed or came out empty is not appended.
        if (CalcErrorCode != 0) break;
        CopyFileBytes(InWorkFolder(kSecondRingFile), InWorkFolder(destination), true);
        OffsetContourFile(kSecondRingFile, kFirstRingFile, -1, step, params);
        if (CalcErrorCode != 0) break;
        CopyFileBytes(InWorkFolder(kFirstRingFile), InWorkFolder(destination), true);
        rings += 2;
    }
    if (CalcErrorCode == kErrContourNoData) CalcErrorCode = 0;
}

// ---- Turning sense ---------------------------------------------------------------------------

// The leftmost point vertex (of equal X the last) decides; its neighbours are the point
// records before and after it, the closing point of a contour taking the contour's first
// point after its start as successor.
bool RunsCounterClockwise(const std::string& file) {
    RecordReader in(sizeof(TVectorRecord), 5000);
    if (!in.Open(InWorkFolder(file)) || in.Count() < 4) return true;

    Pt window[3];  // predecessor, vertex, successor
    uint8_t ops[3] = {};
    int filled = 0;
    Pt first{};
    bool haveFirst = false, wantFirst = false;
    double smallestX = 10000;
    Pt cp{}, cv{}, cs{};
    auto test = [&](const Pt& pred, uint8_t vertexOp, const Pt& vertex, const Pt& succ) {
        if (vertexOp != op::Point && vertexOp != op::Point3D) return;
        // Neighbours at the same place form a spike that turns neither way, so such a vertex is
        // passed over.
        if (vertex.x <= smallestX && (succ.x != pred.x || succ.y != pred.y)) {
            smallestX = vertex.x;
            cp = pred;
            cv = vertex;
            cs = succ;
        }
    };
    // The last point of a finished contour, with the contour's first point as successor.
    auto testContourEnd = [&]() {
        if (haveFirst && filled >= 2) test(window[filled - 2], ops[filled - 1], window[filled - 1], first);
    };
    TVectorRecord r;
    while (in.Next(&r)) {
        if (!IsContourOp(r.Op)) continue;
        const Pt p{r.X, r.Y};
        if (r.Op == op::ContourStart) {
            // Must come before the new start enters the window, which still ends with the old
            // contour's last two records.
            testContourEnd();
            haveFirst = false;
            wantFirst = true;
        } else if (wantFirst) {
            first = p;
            haveFirst = true;
            wantFirst = false;
        }
        if (filled == 3) {
            window[0] = window[1];
            window[1] = window[2];
            ops[0] = ops[1];
            ops[1] = ops[2];
            filled = 2;
        }
        window[filled] = p;
        ops[filled] = r.Op;
        ++filled;
        // A start in third place belongs to the next contour, and one in the middle is refused by
        // the op test, so no vertex is judged with neighbours from two contours.
        if (filled == 3 && r.Op != op::ContourStart) test(window[0], ops[1], window[1], window[2]);
    }
    testContourEnd();

    if (!(smallestX < 10000)) return true;
    const double dy = cs.y - cp.y;
    if (dy != 0) {
        const double t = (cv.y - cp.y) / dy;
        // A counter-clockwise contour passes its leftmost point downward. At t = 0 the predecessor
        // is level with the vertex, so the successor decides. For the square (0,0), (10,0),
        // (10,10), (0,10) the closing (0,0) follows (0,10): t = 1 and 10 > 0, so the answer is
        // true.
        if (t >= 0 && t <= 1) return t == 0 ? cv.y > cs.y : cp.y > cv.y;
    }
    // The horizontal halfway between the vertex and the nearer neighbour in Y.
    const double nearY = std::fabs(cp.y - cv.y) <= std::fabs(cs.y - cv.y) ? cp.y : cs.y;
    const double m = (cv.y + nearY) / 2;
    auto crossAt = [m](const Pt& a, const Pt& b) {
        if (a.y == b.y) return 10000.0;
        const double lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
        if (!(m > lo && m < hi)) return 10000.0;
        return a.x + (m - a.y) / (b.y - a.y) * (b.x - a.x);
    };
    const double x1 = crossAt(cp, cv), x2 = crossAt(cv, cs);
    // The edge further left at height m is the outer one, and its downward run means
    // counter-clockwise. For (10,10), (0,0), (10,4), m is 2; the incoming edge crosses at 2 and
    // the outgoing at 5, so the incoming one decides: 10 > 0 gives true.
    return x2 > x1 ? cp.y > cv.y : cv.y > cs.y;
}

}  // namespace zevo
