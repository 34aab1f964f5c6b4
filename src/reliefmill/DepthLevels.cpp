/*
 * Cuts a path into depth levels and writes them one after another, shallowest first. Z grows with
 * depth here, so upper is the deeper bound of a level and lower the shallower one.
 * WritePathInDepthLevels reads the path once; for each level SliceDepthLevel holds the points to
 * the level's range, and RampLevelEntries turns steep entries into ramps that WriteEntryRamp runs
 * down and back along the path. The slicer and the level loop share ReliefStatus: a value above 0
 * ends both.
 */
#include "reliefmill/DepthLevels.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/QuietFiles.h"
#include "core/RecordFiles.h"
#include "core/ReliefFiles.h"
#include "toolpath/ToolpathServices.h"

namespace zevo {

namespace {

constexpr int32_t kMaxLevels = 100;
constexpr float kMinRampAngle = 5.0f;
// Above this ramp angle (degrees) the levels are entered by straight plunges.
constexpr float kStraightPlungeAngle = 88.0f;
// Ramps no longer than this (mm) are not worth making: the slice is written unchanged.
constexpr double kShortestRamp = 0.05;
// The slicer polls Escape after this many source records, as often as a block reader.
constexpr size_t kLevelBlock = 2000;
constexpr size_t kMaxStretch = 2000;
// The first point of a contour within this plan distance of its line start begins the
// stretch itself.
constexpr double kSameStartDistance = 0.005;
// A stretch shorter than this gets no ramp.
constexpr double kShortestStretch = 0.01;

bool SameRecord(const TVectorRecord& a, const TVectorRecord& b) {
    return a.Op == b.Op && a.X == b.X && a.Y == b.Y && a.Z == b.Z;
}

// Appends r unless it equals the last record in out.
void PutDistinct(std::vector<TVectorRecord>& out, const TVectorRecord& r) {
    if (!out.empty() && SameRecord(out.back(), r)) return;
    out.push_back(r);
}

// False for the empty op 0 record too, so the slicer can test its held points without a separate
// flag.
bool IsPoint(const TVectorRecord& r) { return r.Op == op::Point3D; }

double PlanDistance(const TVectorRecord& a, const TVectorRecord& b) {
    return std::hypot(static_cast<double>(b.X) - a.X, static_cast<double>(b.Y) - a.Y);
}

}  // namespace

void SliceDepthLevel(const std::vector<TVectorRecord>& source, std::vector<TVectorRecord>& level,
                     const TExtentsPair& box, float upper, float lower) {
    level.clear();
    // Starting as a line start makes the first point inside the level open a contour, even when
    // the path has no start record before it.
    TVectorRecord previous{op::ContourStart, -10.0f, -10.0f, 0.0f};
    // The newest point is held back in pending because its successor decides whether it is needed;
    // beforePending is the point ahead of it.
    TVectorRecord pending{}, beforePending{};  // L and M; op 0 while empty
    for (size_t i = 0; i < source.size(); ++i) {
        TVectorRecord r = source[i];
        if (r.Op == op::Point) {
            r.Op = op::Point3D;
            r.Z = box.Max.Z;
        }
        if (r.Op == op::Point3D && !(r.Z < lower)) {
            // With a level from 2 to 4.01, a point at depth 7 is cut at 4.01, one at 3 stays as it
            // is and one at 1 is left out.
            if (r.Z > upper) r.Z = upper;
            if (previous.Z < lower || previous.Op == op::ContourStart) {
                // The path enters the level: a new contour from the last point above it.
                if (IsPoint(pending)) PutDistinct(level, pending);
                PutDistinct(level, TVectorRecord{op::ContourStart, previous.X, previous.Y, 0.0f});
                if (previous.Op == op::ContourStart) {
                    // After a line start the tool goes down on the spot to the depth of r. The
                    // point r is put here and offered again when pending is flushed; PutDistinct
                    // drops the direct repeat.
                    PutDistinct(level, TVectorRecord{op::Point3D, previous.X, previous.Y, r.Z});
                    PutDistinct(level, r);
                } else {
                    PutDistinct(level, TVectorRecord{op::Point3D, previous.X, previous.Y, previous.Z});
                }
                // Clearing this keeps the collinearity test from reaching across the gap between
                // two contours.
                beforePending = TVectorRecord{};
                pending = previous;
            }
            if (!SameRecord(r, pending)) {
                if (IsPoint(beforePending) && IsPoint(pending)) {
                    // The middle of three exactly collinear points is left out.
                    const double ax = static_cast<double>(pending.X) - beforePending.X;
                    const double ay = static_cast<double>(pending.Y) - beforePending.Y;
                    const double az = static_cast<double>(pending.Z) - beforePending.Z;
                    const double bx = static_cast<double>(r.X) - pending.X;
                    const double by = static_cast<double>(r.Y) - pending.Y;
                    const double bz = static_cast<double>(r.Z) - pending.Z;
                    const bool collinear = ay * bz - az * by == 0 && az * bx - ax * bz == 0 && ax * by - ay * bx == 0;
                    if (!collinear) PutDistinct(level, pending);
                }
                beforePending = pending;
                pending = r;
            }
        }
        // Updated for skipped points too, so a path that comes back into the level is entered from
        // its last point outside.
        previous = r;
        // After each block of the path: Escape stops the level with what was read.
        if ((i + 1) % kLevelBlock == 0 || i + 1 == source.size()) {
            if (ReliefEscPressed()) ReliefStatus = kReliefStatusStopped;
            if (ReliefStatus > 0) break;
        }
    }
    // The last point is still held back here, also after a stop, and would be lost without this
    // flush.
    if (IsPoint(pending) &&
        (pending.X != beforePending.X || pending.Y != beforePending.Y || pending.Z != beforePending.Z)) {
        PutDistinct(level, pending);
    }
}

// Covers the stretch three times: down along it, back to its start, then forward at the path's own
// depth. With length 10, lower 2 and points at depth 4, the ramp is at 3 at the far end and at 4
// back at the start.
void WriteEntryRamp(const std::vector<TVectorRecord>& stretch, float length, float lower, bool lineStart,
                    std::vector<TVectorRecord>& out) {
    if (stretch.empty()) return;
    const TVectorRecord& s0 = stretch.front();
    if (lineStart) PutDistinct(out, TVectorRecord{op::ContourStart, s0.X, s0.Y, 0.0f});
    if (length >= kShortestStretch) {
        PutDistinct(out, TVectorRecord{op::Point3D, s0.X, s0.Y, std::min(float{s0.Z}, lower)});
        double walked = 0;
        auto rampPoint = [&](const TVectorRecord& s) {
            double z = lower + walked / (2.0 * length) * (static_cast<double>(s.Z) - lower);
            // Matters for points shallower than lower, where the interpolated depth would lie
            // below the path: lower 4, point 3, halfway gives 3.5, cut to 3.
            z = std::min(z, static_cast<double>(s.Z));
            PutDistinct(out, TVectorRecord{op::Point3D, s.X, s.Y, static_cast<float>(z)});
        };
        // Down along the stretch to half the ramp, then back to its start at full depth.
        for (size_t i = 1; i < stretch.size(); ++i) {
            walked += PlanDistance(stretch[i - 1], stretch[i]);
            rampPoint(stretch[i]);
        }
        for (size_t j = stretch.size() - 1; j-- > 0;) {
            walked += PlanDistance(stretch[j + 1], stretch[j]);
            rampPoint(stretch[j]);
        }
    }
    for (size_t i = 1; i < stretch.size(); ++i) {
        PutDistinct(out, TVectorRecord{op::Point3D, stretch[i].X, stretch[i].Y, stretch[i].Z});
    }
}

void RampLevelEntries(const std::vector<TVectorRecord>& level, std::vector<TVectorRecord>& out, float rampLength,
                      float upper, float lower) {
    std::vector<TVectorRecord> written;
    // The ramp runs out and back, so the stretch needs half the ramp length in plan.
    const double half = rampLength / 2.0;
    // A first point deeper than a fifth of the level, and at least 0.05, below lower counts as a
    // plunge: a level from 2 to 4.5 sets the limit at 2.5.
    const double threshold = lower + std::max((static_cast<double>(upper) - lower) / 5.0, 0.05);
    const bool lineStart = !level.empty() && level.front().Op == op::ContourStart;
    std::vector<TVectorRecord> stretch;
    double length = 0;
    TVectorRecord start{};
    bool firstPoint = false;
    auto ramp = [&] {
        WriteEntryRamp(stretch, static_cast<float>(length), lower, lineStart, written);
        stretch.clear();
    };
    for (const TVectorRecord& record : level) {
        TVectorRecord r = record;
        if (r.Op == op::ContourStart) {
            firstPoint = true;
            start = r;
            // The contour before ended short of half the ramp length, so its ramp is made over the
            // length it has and comes out steeper.
            if (stretch.size() > 1) ramp();
            stretch.clear();
            continue;
        }
        if (r.Op != op::Point && r.Op != op::Point3D) {
            if (stretch.size() > 1) {
                ramp();
                length = 0;
            }
            stretch.clear();
            PutDistinct(written, r);
            continue;
        }
        const bool lineTo = r.Op == op::Point;
        if (lineTo) r.Z = upper;
        if (firstPoint) {
            firstPoint = false;
            if (r.Z > threshold) {
                // The stretch begins at the line start itself, at the depth of the first point, so
                // that the ramp replaces the plunge there.
                TVectorRecord b = start;
                b.Z = r.Z;
                stretch.assign(1, b);
                length = 0;
            } else if (std::fabs(static_cast<double>(r.X) - start.X) <= kSameStartDistance &&
                       std::fabs(static_cast<double>(r.Y) - start.Y) <= kSameStartDistance) {
                stretch.assign(1, r);
                length = 0;
            } else {
                stretch.clear();
                // A shallow first point away from the start is already a gentle entry, so the
                // contour is passed on without a ramp.
                PutDistinct(written, start);
            }
        }
        if (stretch.size() >= kMaxStretch) {
            ramp();
            PutDistinct(written, r);
        } else if (!stretch.empty()) {
            const TVectorRecord& last = stretch.back();
            const double d = PlanDistance(last, r);
            if (length + d >= half) {
                // Cuts the segment where half the ramp is reached: half 10, length 7 and d 6 give
                // f = 0.5. After the ramp the stretch is empty, so later points pass straight
                // through until the next line start.
                const double f = d > 0 ? (half - length) / d : 0.0;
                TVectorRecord cut{r.Op, static_cast<float>(last.X + f * (static_cast<double>(r.X) - last.X)),
                                  static_cast<float>(last.Y + f * (static_cast<double>(r.Y) - last.Y)),
                                  static_cast<float>(last.Z + f * (static_cast<double>(r.Z) - last.Z))};
                if (lineTo) cut.Z = upper;
                stretch.push_back(cut);
                length = half;
                ramp();
                PutDistinct(written, r);
            } else {
                stretch.push_back(r);
                length += d;
            }
        } else {
            PutDistinct(written, r);
        }
    }
    if (stretch.size() > 1) ramp();
    out.insert(out.end(), written.begin(), written.end());
}

void WritePathInDepthLevels(const std::string& source, const std::string& target, TExtentsPair box,
                            int32_t levelCount, float rampAngle, uint8_t useTolerance, float tolerance) {
    if (ReliefStatus > 0) return;
    const int32_t count = std::clamp(levelCount, 1, kMaxLevels);
    if (box.Min.Z > 0.0f) box.Min.Z = 0.0f;
    const double step = (static_cast<double>(box.Max.Z) - box.Min.Z) / count;
    // Angles below 5 degrees are taken as 5 (a NaN angle too).
    const double angle = rampAngle >= kMinRampAngle ? rampAngle : kMinRampAngle;
    // The ramp drops one level at the given angle: a 2 mm level needs 2 mm at 45 degrees and about
    // 22.9 mm at 5 degrees.
    const double rampLength = angle > kStraightPlungeAngle ? 0.0 : step / std::tan(angle * std::numbers::pi / 180.0);
    double allowance = 0;
    // Moves the shallow bound of the first level down, so points within the tolerance of the top
    // are left out: 0.01 gives 0.0102.
    if (useTolerance != 0) allowance = tolerance < 0.00005f ? 0.0002 : tolerance + 0.0002;

    std::vector<TVectorRecord> path;
    // The path is read before the target is touched, so a failed read leaves the target unchanged.
    if (!ReadWholeFile(InWorkFolder(source), path)) return;
    RecordWriter out(sizeof(TVectorRecord), kLevelBlock);
    const std::string targetName = InWorkFolder(target);
    if (!ShortFileExists(targetName)) CreateEmptyFileQuiet(targetName);
    if (!out.OpenAppend(targetName)) return;

    ReliefProgressStart(count);
    std::vector<TVectorRecord> level, ramped;
    for (int32_t k = 1; k <= count && ReliefStatus <= 0; ++k) {
        ReliefProgressStep(k);
        const double lower = k == 1 ? box.Min.Z + allowance : (k - 1) * step + box.Min.Z;
        // Depths 0 to 6 in 3 levels give 0 to 2.01, 2 to 4.01 and 4 to 6.01 without an allowance;
        // the 0.01 overlap keeps rounding from cutting points on a level's floor.
        const double upper = k * step + box.Min.Z + 0.01;
        // If Escape stops the slicer, the part collected so far is still written below before the
        // loop ends.
        SliceDepthLevel(path, level, box, static_cast<float>(upper), static_cast<float>(lower));
        if (rampLength > kShortestRamp) {
            ramped.clear();
            RampLevelEntries(level, ramped, static_cast<float>(rampLength), static_cast<float>(upper),
                             static_cast<float>(lower));
            out.PutMany(ramped.data(), ramped.size());
        } else {
            out.PutMany(level.data(), level.size());
        }
    }
    out.Close();
}

}  // namespace zevo
