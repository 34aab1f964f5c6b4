/*
 * Judges which way contours turn and whether a path closes. For a single contour the sense is read
 * at its left-most vertex, where a horizontal line tells the left flank from the right one; the
 * array and the RAM file variants differ in how they find the neighbours but share that last step.
 * For a file of contours each consecutive triple of points is judged instead, and reading stops at
 * the first contradiction. Results are plain booleans, so false also covers input too short to
 * judge.
 */
#include "core/TurningSense.h"

#include "core/Geometry.h"
#include "core/Messages.h"

namespace zevo {

namespace {

constexpr int32_t kSenseWindow = 500;

// The turn at the left-most vertex B between A and C: the side that the line y0 meets
// further left is the left flank, which a counter-clockwise contour runs down.
bool SenseAtLeftmost(const TVectorRecord& a, const TVectorRecord& b, const TVectorRecord& c) {
    // The scanline runs through the middle of A-B, or of B-C when A-B is level. With A (2,4), B
    // (0,2), C (2,0) it is y0 = 3: A-B is met at x = 1, B-C is missed and counts as 10000, so A-B
    // is the left flank; it runs down from 4 to 2 and the result is true.
    const double y0 = b.Y != a.Y ? (static_cast<double>(a.Y) + b.Y) / 2.0 : (static_cast<double>(b.Y) + c.Y) / 2.0;
    const double xab = CrossingXAt(a, b, y0);
    const double xbc = CrossingXAt(b, c, y0);
    if (xab < xbc) return a.Y > b.Y;
    return b.Y > c.Y;
}

}  // namespace

double CrossingXAt(const TVectorRecord& a, const TVectorRecord& b, double y) {
    const double ay = a.Y, by = b.Y;
    if (ay == by) return kNoCrossing;
    const double t = (y - ay) / (by - ay);
    // An end point does not count as a crossing: from (0,0) to (4,2), y = 1 gives x = 2, but y = 2
    // gives kNoCrossing. The negated form also rejects NaN.
    if (!(t > 0.0 && t < 1.0)) return kNoCrossing;
    return a.X + t * (static_cast<double>(b.X) - a.X);
}

// ---- Turning sense ---------------------------------------------------------------------

bool IsContourOrientedPositive(const TVectorRecord* records, int32_t n) {
    if (records == nullptr || n <= 3) return false;
    int32_t b = 0;
    float minX = kNoCrossing;
    for (int32_t i = 0; i < n; ++i) {
        // The strict comparison keeps the first of several points with the same smallest x.
        if (IsPointOp(records[i].Op) && records[i].X < minX) {
            minX = records[i].X;
            b = i;
        }
    }
    if (b == 0) return false;
    // After n - 1 the contour goes on at record 1 (record 0 repeats the last point).
    auto next = [n](int32_t i) { return i + 1 <= n - 1 ? i + 1 : 1; };
    const TVectorRecord& a = records[b - 1];
    int32_t ib = b;
    // The guard ends the search after n steps, which matters when all points coincide and no
    // distinct neighbour exists.
    for (int32_t guard = 0; guard < n && SamePoint2D(records[ib], a); ++guard) ib = next(ib);
    int32_t ic = next(ib);
    for (int32_t guard = 0; guard < n && SamePoint2D(records[ic], records[ib]); ++guard) ic = next(ic);
    return SenseAtLeftmost(a, records[ib], records[ic]);
}

bool IsRamContourOrientedPositive(TRamFile& ram) {
    const int32_t count = ram.HighWater;
    if (count <= 3) return false;
    int32_t b = 0, start = 0, lastStart = 0;
    float minX = kNoCrossing;
    ForEachRamRecord(ram, kSenseWindow, [&](int32_t i, const TVectorRecord& r) {
        // Remembers the start of the contour that holds the left-most point, as the wrap-around
        // below needs it.
        if (r.Op == op::ContourStart) lastStart = i;
        if (IsPointOp(r.Op) && r.X < minX) {
            minX = r.X;
            b = i;
            start = lastStart;
        }
        return true;
    });
    if (b == 0) return false;
    TVectorRecord a{}, pb{}, c{};
    if (!RamRecordAt(ram, b - 1, a) || !RamRecordAt(ram, b, pb)) return false;
    // Behind the last point the contour goes on at start + 1, since the start record repeats the
    // last point and would give a leg of no length.
    const bool atEnd = b == count - 1 || !RamRecordAt(ram, b + 1, c) || c.Op == op::ContourStart;
    if (atEnd && !RamRecordAt(ram, start + 1, c)) return false;
    return SenseAtLeftmost(a, pb, c);
}

bool GetContoursTurnSense(const std::string& name) {
    constexpr int kNone = 0, kMixed = 3;
    int sense = kNone;
    TVectorRecord window[3]{};
    int filled = 0;
    TVectorRecord start{}, first{};

    auto judge = [&](const TVectorRecord& p1, const TVectorRecord& p2, const TVectorRecord& p3) {
        const int s = IsLeftOfLine(p1.X, p1.Y, p2.X, p2.Y, p3.X, p3.Y) ? 1 : 2;
        if (sense == kNone)
            sense = s;
        else if (s != sense)
            sense = kMixed;
    };
    // Judges the turn at the closing point, which the sliding window cannot see: the last leg
    // against the leg to the first point after the start. An open contour has no such turn.
    auto finish = [&] {
        if (filled == 3 && SamePoint2D2(window[2], start)) judge(window[1], window[2], first);
    };

    const bool opened = ForEachFileRecord(name, [&](const TVectorRecord& r) {
        if (r.Op == op::ContourStart) {
            finish();
            if (sense == kMixed) return false;
            window[0] = r;
            filled = 1;
            start = r;
        } else if (IsPointOp(r.Op)) {
            if (filled < 3) {
                window[filled] = r;
                if (filled == 1) first = r;
                ++filled;
                if (filled == 3) judge(window[0], window[1], window[2]);
            } else {
                window[0] = window[1];
                window[1] = window[2];
                window[2] = r;
                judge(window[0], window[1], window[2]);
            }
        }
        return sense != kMixed;
    });
    if (!opened) return false;
    // No further start record follows the last contour, so its closing turn is judged here.
    if (sense != kMixed) finish();
    return sense == 1 || sense == 2;
}

bool IsClosedPath(const std::string& name, bool report) {
    bool closed = false;
    const int32_t count = GetRecordCount(name);
    if (count >= 2) {
        TVectorRecord firstRecord{}, lastRecord{};
        int32_t index = 0;
        ForEachFileRecord(name, [&](const TVectorRecord& r) {
            if (index == 0) firstRecord = r;
            lastRecord = r;
            ++index;
            return true;
        });
        // The count of records really read is tested again, because a file that could not be
        // opened leaves both records zero and they would coincide.
        closed = index >= 2 && SamePoint2D2(firstRecord, lastRecord);
    }
    if (!closed && report) ShowErrorMessage(kMsgPathNotClosed);
    return closed;
}

}  // namespace zevo
