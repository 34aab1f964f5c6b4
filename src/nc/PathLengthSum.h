// The path cut by the tool in the spindle (mm), as the tool-life check reads it.
//
// The sum is the one a plain running total gives: each straight cut's length computed in
// extended precision (long double) from the 32-bit coordinates and added to the total in
// it, the total kept as a double after every cut; each arc's length added as a double.
// Made that way at every cut, the extended-precision square root and the store of the
// total through memory would cost the pass more than all other arithmetic of a cut, and
// the exact total is needed only when it comes near the tool life. So the terms are kept
// pending, in their order, beside a cheap estimate of the total from above, and are added
// to the exact total (by the same formula, in the same order, so that it is bit for bit
// the plain running total) only when it is read, when the estimate comes within
// kLimitMargin of a limit asked about (Below), or when kMostPending terms wait. The
// estimate of a cut needs no square root: with a, b the larger and the smaller of |dx| and
// |dy|, a + (sqrt(2) - 1) b is at least sqrt(a^2 + b^2) (the root is convex in b / a and
// both agree at 0 and 1) and at most 8.3 % above it, so near the life the exact total is
// made a few times before it is reached. The room of the pending terms is handed on to
// the next sum made in the process, so that a pass after the first does not map it afresh.
//
// A cut mostly starts where the cut before it ended, so a pending cut keeps only its end
// point; where one starts elsewhere (its start not the same bits as the last end) or an
// arc comes between, a break beside the points says so, at the index of the cut it comes
// before. The chain goes on across a settling: the last end settled is kept.
//
// Why the estimate may decide "below": let n <= kMostPending terms be pending on an exact
// total E, u = 2^-53. The exact total T adds each term rounded to 64 then to 53 bits, a
// relative error of at most u (1 + 2^-11) per addition; each line term is within
// 3 * 2^-64 of the true length of its cut. The estimate A adds double terms, none more
// than 3u below the true length (the differences, the product and the sum each rounded
// once), with an error of at most u per addition. All terms are >= 0, so
// T <= (1 + 1.001u)^n (1 + 2^-62) S and A >= (1 - u)^n (1 - 3u) S, where S is E plus the
// true lengths, hence T <= A (1 + 2.01 n u + 4u + ...) < A (1 + 2^-33) for n <= 2^18. So
// A < limit (1 - 2^-30) gives T < limit. The estimate decides only while E and every
// pending term are >= 0 (a total set below 0 or an arc of a length below 0 or NaN leaves
// it to the exact total); a limit <= 0 or NaN, or a NaN estimate, is never passed by it
// either.
#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zevo {

class PathLengthSum {
public:
    static constexpr size_t kMostPending = size_t{1} << 18;
    static constexpr double kLimitMargin = 0x1p-30;

    PathLengthSum() = default;
    ~PathLengthSum();
    PathLengthSum(const PathLengthSum&) = delete;
    PathLengthSum& operator=(const PathLengthSum&) = delete;

    // The total set to value (0 at a tool change); pending terms are dropped.
    PathLengthSum& operator=(double value);
    // The exact total: the pending terms are added first.
    operator double() const;
    // A straight cut from (lastX, lastY) to (x, y).
    void AddCut(float x, float y, float lastX, float lastY) {
        // sqrt(2) - 1 rounded up. A NaN difference gives a NaN estimate whichever is larger.
        constexpr double kOctagonSide = 0.41421356237309515;
        const double a = std::fabs(static_cast<double>(x) - static_cast<double>(lastX));
        const double b = std::fabs(static_cast<double>(y) - static_cast<double>(lastY));
        const Point end{std::bit_cast<uint32_t>(x), std::bit_cast<uint32_t>(y)};
        const Point start{std::bit_cast<uint32_t>(lastX), std::bit_cast<uint32_t>(lastY)};
        if (!chained_ || start.x != chainEnd_.x || start.y != chainEnd_.y)
            breaks_.push_back(Break{points_.size(), start, false});
        chainEnd_ = end;
        chained_ = true;
        Push(end, a > b ? a + kOctagonSide * b : b + kOctagonSide * a);
    }
    // An arc of that length, added as a double.
    PathLengthSum& operator+=(double length);
    // Whether the exact total is below limit (total < limit, false for a NaN total).
    bool Below(double limit) const {
        return (estimateHolds_ && estimate_ < limit * (1.0 - kLimitMargin)) || SettledBelow(limit);
    }

private:
    // The bits of a cut's end (or of a start where a chain breaks).
    struct Point {
        uint32_t x, y;
    };
    // Before the pending cut at index: the next of the pending arcs, or the start of that
    // cut.
    struct Break {
        size_t index;
        Point start;
        bool arc;
    };
    // The room of the last sum's pending terms (no value, only memory), with its lock.
    struct KeptRoom;
    static KeptRoom& Kept();
    void Settle() const;
    bool SettledBelow(double limit) const;
    // The term joins the pending ones, its estimate the estimated total. A sum without room
    // takes over the kept room first, and kMostPending terms are settled first (MakeRoom,
    // out of line: seldom needed).
    void Push(Point end, double estimate) {
        if (points_.size() == points_.capacity() || pendingCount_ == kMostPending) MakeRoom();
        points_.push_back(end);
        ++pendingCount_;
        estimate_ += estimate;
    }
    void MakeRoom();
    mutable double exact_ = 0.0;
    mutable double estimate_ = 0.0;
    mutable bool estimateHolds_ = true;  // E and the pending terms are all >= 0
    mutable std::vector<Point> points_;   // the ends of the pending cuts
    mutable std::vector<Break> breaks_;   // in the order of their indices
    mutable std::vector<double> arcs_;    // the pending arcs' lengths
    mutable size_t pendingCount_ = 0;     // pending cuts and arcs
    mutable Point settledEnd_{};          // the end of the last cut settled
    Point chainEnd_{};                    // the end of the last cut added
    bool chained_ = false;                // whether a cut was added since the total was set
};

}  // namespace zevo
