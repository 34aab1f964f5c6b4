/*
 * Thins a file of path records in two independent ways and writes it back under its own name. Each
 * routine loads the whole list, walks it once and builds a second list that replaces the file at
 * the end; a failed load returns before that. One rounds X and Y to a grid and drops points that
 * then coincide, the other drops or shifts points that lie too close together. Both hold a point
 * back until a later record decides about it, so it has to be flushed before a record of another
 * kind is written and at the end of the list.
 */
#include "toolpath/GridSnap.h"

#include <cmath>

#include "core/VectorRecords.h"
#include "toolpath/PathFiles.h"

namespace zevo {

namespace {

// Ties go to the even multiple in the default rounding mode: with step 0.5, 1.25 becomes 1.0 and
// 1.75 becomes 2.0.
float SnapToGrid(float v, double step) { return static_cast<float>(std::nearbyint(v / step) * step); }

double Distance3D(const TVectorRecord& a, const TVectorRecord& b) {
    const double dx = static_cast<double>(b.X) - a.X;
    const double dy = static_cast<double>(b.Y) - a.Y;
    const double dz = static_cast<double>(b.Z) - a.Z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

// ---- Grid snap ------------------------------------------------------------------------------

void SnapAndCleanPathFile(const std::string& fileName, uint8_t flags, float step) {
    RecordList records;
    if (!LoadRecordList(fileName, records)) return;
    const double grid = step;
    RecordList out;
    out.reserve(records.size());
    // The last point or start looked at, and a point held on its own contour start.
    TVectorRecord previous{}, held{};
    bool hasPrevious = false, hasHeld = false;
    // A held point survives only if its contour goes nowhere else, as a dot made of a start and
    // one point on it; without it the start would stand alone. Once the path moves on, the held
    // point is redundant and is discarded.
    auto writeHeld = [&]() {
        if (hasHeld) out.push_back(held);
        hasHeld = false;
    };
    for (TVectorRecord r : records) {
        const bool pointOrStart = r.Op == op::Point || r.Op == op::ContourStart;
        const bool spatial = r.Op == op::Point3D || r.Op == op::RapidMove;
        // A step of zero or less skips the rounding but still removes the repeats. Z is never
        // rounded.
        if ((pointOrStart || spatial) && grid > 0) {
            r.X = SnapToGrid(r.X, grid);
            r.Y = SnapToGrid(r.Y, grid);
        }
        if (pointOrStart) {
            if (!hasPrevious || previous.Op == op::Point3D || previous.X != r.X || previous.Y != r.Y) {
                if (r.Op == op::ContourStart) writeHeld();
                hasHeld = false;
                out.push_back(r);
            } else if (previous.Op == op::ContourStart) {
                held = r;
                hasHeld = true;
            }
            previous = r;
            hasPrevious = true;
        } else if (spatial) {
            // Z counts here, so a plunge or lift on the same X and Y is kept.
            const bool repeat = hasPrevious && previous.Op != op::ContourStart && previous.X == r.X &&
                                previous.Y == r.Y && previous.Z == r.Z;
            if (!repeat) {
                out.push_back(r);
                hasHeld = false;
            }
            previous = r;
            hasPrevious = true;
        } else if (r.Op == op::PenChange && (flags & kSnapDropToolChanges) != 0) {
            // Leaves `previous` as it is, so points on both sides of a dropped tool change are
            // still compared.
            continue;
        } else {
            writeHeld();
            out.push_back(r);
            // The next point is written even if it repeats the position before this record.
            hasPrevious = false;
        }
    }
    writeHeld();
    ReplaceFileWithRecords(fileName, out);
}

// ---- Short segments -------------------------------------------------------------------------

void RemoveShortSegments(const std::string& fileName, float minimumLength) {
    RecordList records;
    if (!LoadRecordList(fileName, records)) return;
    const double minimum = minimumLength;
    RecordList out;
    out.reserve(records.size());
    // The window: w[0] the last point written (or the contour start), w[1] the point
    // waiting to be written. A single point that entered after another record waits too.
    TVectorRecord w[2]{};
    int count = 0;
    bool firstWaiting = false;
    float depth = 0.0f;
    auto flushWaiting = [&]() {
        if (count == 2) out.push_back(w[1]);
        if (count == 1 && firstWaiting) out.push_back(w[0]);
        count = 0;
        firstWaiting = false;
    };
    for (const TVectorRecord& record : records) {
        if (record.Op == op::ContourStart) {
            flushWaiting();
            w[0] = record;
            // Only the window's copy gets Z 0, for the distances; the start is written with its
            // own Z.
            w[0].Z = 0.0f;
            count = 1;
            out.push_back(record);
            continue;
        }
        if (record.Op == op::Point || record.Op == op::Point3D || record.Op == op::RapidMove) {
            TVectorRecord c = record;
            // Plain points take the depth of the last tool feed, and are also written with it.
            if (c.Op == op::Point) c.Z = depth;
            if (count == 0) {
                w[0] = c;
                count = 1;
                firstWaiting = true;
            } else if (count == 1) {
                if (firstWaiting) out.push_back(w[0]);
                firstWaiting = false;
                w[1] = c;
                count = 2;
            } else if (Distance3D(w[1], c) >= minimum) {
                out.push_back(w[1]);
                w[0] = w[1];
                w[1] = c;
            } else {
                const double ab = Distance3D(w[0], w[1]);
                // The waiting point is dropped when the segment before it is short too. The newest
                // point takes its place, so a contour's last point is kept exactly.
                if (ab <= 3.0 * minimum) {
                    w[1] = c;
                } else {
                    // After a long segment the corner is pulled back by the minimum instead of
                    // dropped, which keeps the direction of that segment. With minimum 1, from X 0
                    // to X 10, f is 0.9 and the corner moves to X 9. The length cannot be zero
                    // here, as it exceeds three times a positive minimum.
                    const double f = (ab - minimum) / ab;
                    TVectorRecord b = w[1];
                    b.X = static_cast<float>(w[0].X + (static_cast<double>(w[1].X) - w[0].X) * f);
                    b.Y = static_cast<float>(w[0].Y + (static_cast<double>(w[1].Y) - w[0].Y) * f);
                    b.Z = static_cast<float>(w[0].Z + (static_cast<double>(w[1].Z) - w[0].Z) * f);
                    out.push_back(b);
                    w[0] = b;
                    w[1] = c;
                }
            }
            continue;
        }
        if (record.Op == op::PathEnd) depth = 0.0f;
        if (record.Op == op::ToolFeed) depth = record.Y;
        flushWaiting();
        out.push_back(record);
    }
    flushWaiting();
    ReplaceFileWithRecords(fileName, out);
}

}  // namespace zevo
