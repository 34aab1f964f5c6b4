/*
 * Replaces stretches of polyline points in a vector file by arcs, or in feed mode keeps the points
 * and can put feed records chosen by radius before them. FitArcsToPolylines loads the source,
 * hands its records one by one to ArcFitter and saves the collected output. The fitter gathers
 * points into a run for as long as one circle fits them: Add tests each new point with
 * CornerPasses and Fits, and EndRun turns the finished run into an arc, thinned points or plain
 * points. The first point of a run is already in the output while the others wait, so Finish has
 * to follow the last Take or the open run is lost.
 */
#include "toolpath/ArcFitting.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <vector>

#include "core/ArcPoints.h"
#include "core/CheckedFiles.h"
#include "core/ParamStore.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "ui/ProgressBar.h"
#include "ui/Questions.h"

namespace zevo {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegree = kPi / 180.0;
// (u1 + u2)^2 of two unit directions that turn by 50 degrees: 2 + 2 cos 50.
constexpr double kCornerSumSquare = 3.2855752;
// Radius reported for points on a straight line; feed mode passes it on to ArcFeedForRadius like a
// real one.
constexpr double kStraightRadius = 9999.99;
constexpr double kLargestRadius = 19999.999;
constexpr double kLargestRadiusKept = 19999.99;
// In radians; a smaller difference between start and end angle counts as no sweep.
constexpr double kSameAngle = 0.00002;
constexpr double kSmallestArcRadius = 0.2;
constexpr double kThinDistance = 0.05;
constexpr float kNoFeedRecordsFeed = 99.999f;
constexpr int kEscPollRecords = 1000;

struct Circle {
    bool exists = false;  // false: the points lie on a straight line
    // The defaults describe a line: with a sweep of 0 EndRun takes its straight branch whatever
    // maxRadius_ is.
    double cx = 0, cy = 0, r = kStraightRadius;
    double start = 0, sweep = 0;  // radians; sweep positive counter-clockwise
};

double Dist(double ax, double ay, double bx, double by) { return std::hypot(ax - bx, ay - by); }

// The circle through a, m and b with the angles of a and b on it, the sweep from a to b in
// the turning sense of a, m, b.
Circle CircleThrough(const TVectorRecord& a, double mx, double my, const TVectorRecord& b) {
    Circle c;
    // The determinant form of the construction never divides by a difference of two
    // coordinates alone, so points level with each other need no nudge.
    const double ax = a.X, ay = a.Y, bx = b.X, by = b.Y;
    const double d = 2.0 * (ax * (my - by) + mx * (by - ay) + bx * (ay - my));
    // Cross product of a-m and a-b: positive when the run turns counter-clockwise, zero when the
    // three points are in line or two of them coincide.
    const double turn = (mx - a.X) * (by - a.Y) - (my - a.Y) * (bx - a.X);
    if (d == 0.0 || turn == 0.0 || !std::isfinite(d)) return c;
    const double a2 = ax * ax + ay * ay, m2 = mx * mx + my * my, b2 = bx * bx + by * by;
    c.cx = (a2 * (my - by) + m2 * (by - ay) + b2 * (ay - my)) / d;
    c.cy = (a2 * (bx - mx) + m2 * (ax - bx) + b2 * (mx - ax)) / d;
    c.r = Dist(c.cx, c.cy, ax, ay);
    if (!std::isfinite(c.r)) return Circle{};
    c.exists = true;
    c.start = std::atan2(a.Y - c.cy, a.X - c.cx);
    const double end = std::atan2(b.Y - c.cy, b.X - c.cx);
    double sweep = end - c.start;
    // atan2 gives angles between -pi and pi, so the difference can have the wrong sign for the
    // turning sense. From 170 to -170 degrees it is -340; a counter-clockwise run adds a full turn
    // and gets 20.
    if (std::fabs(sweep) < kSameAngle) {
        sweep = 0;  // the run ends where it began
    } else if (turn > 0) {
        while (sweep <= 0) sweep += 2 * kPi;
    } else {
        while (sweep >= 0) sweep -= 2 * kPi;
    }
    c.sweep = std::clamp(sweep, -2 * kPi, 2 * kPi);
    // The centre stays where it was although the radius is cut. For a true radius of 25000, Fits
    // therefore measures a deviation of about 5000 and refuses the run, and in EndRun the sweep of
    // 0 leads to the straight branch.
    if (c.r > kLargestRadius) {
        c.r = kLargestRadiusKept;
        c.sweep = 0;
    }
    return c;
}

// Holds the state of one pass over one source, so each pass needs a new object. It keeps a
// reference to the settings, which must outlive it.
class ArcFitter {
public:
    ArcFitter(int mode, float maxRadius, float tolerance, float maxSweep, const TArcFitSettings& settings,
              size_t sourceCount)
        : form_(mode & kArcFormMask),
          feedMode_((mode & kArcFeedMode) != 0),
          middleOnPolyline_((mode & kArcMiddleOnPolyline) != 0),
          maxRadius_(maxRadius),
          tolerance_(tolerance),
          maxSweep_(maxSweep),
          settings_(settings) {
        // Form 7 writes arcs out as points, so its output can grow beyond the source; the other
        // forms get one record of room per source record.
        out_.reserve(form_ == 7 ? 2 * sourceCount + 100000 : sourceCount);
        run_.reserve(kArcRunPoints + 1);
        writeFeeds_ = settings.WriteFeedRecords != 0;
        // Nothing changes currentFeed_ after this, so a feed record is written only when feed mode
        // asks for a different feed or returns from one.
        currentFeed_ = writeFeeds_ ? settings.BaseFeed : kNoFeedRecordsFeed;
        lastFeed_ = currentFeed_;
    }

    // One record of the source (step 3 of the walk).
    void Take(const TVectorRecord& record) {
        switch (record.Op) {
        case op::Point:
            // A set pendingZ_ means the run came from a 3D or spline point, which a plain point
            // must not continue. Straight after a contour start it is empty and the run holds the
            // start, so the point is added and an arc may begin at the start itself.
            if (pendingZ_ || run_.empty()) {
                EndRun();
                StartRunWith(record);
                pendingZ_.reset();
            } else {
                Add(record);
            }
            break;
        case op::Point3D:
            // A 3D run stays at one height, compared exactly. Points with Z 5, 5 and 6 give a run
            // of two and then a new run at 6. The first 3D point after a contour start also opens
            // its own run, because pendingZ_ is still empty.
            if (!pendingZ_ || *pendingZ_ != static_cast<float>(record.Z) || run_.empty()) {
                EndRun();
                StartRunWith(record);
                pendingZ_ = static_cast<float>(record.Z);
            } else {
                Add(record);
            }
            break;
        case op::SplinePoint: {
            EndRun();
            TVectorRecord point = record;
            point.Op = op::Point;
            StartRunWith(point);
            // Keeps the height so that a 3D point at the same Z can continue this run, while a
            // plain point starts a new one.
            pendingZ_ = static_cast<float>(record.Z);
            break;
        }
        default:
            // The waiting points must go out before this record, otherwise the order of the path
            // would change.
            EndRun();
            if (record.Op == op::ToolFeed) {
                // Feed records written later repeat these two values and differ only in X.
                feedY_ = record.Y;
                feedZ_ = record.Z;
            }
            out_.push_back(record);
            run_.clear();
            chord_ = 0;
            // The start record is already in the output, which is what a run requires of its first
            // point. After other records the run stays empty and the next point opens it.
            if (record.Op == op::ContourStart || record.Op == op::RapidMove || record.Op == op::ContourStart3D)
                run_.push_back(record);
            pendingZ_.reset();
            break;
        }
    }

    void Finish() { EndRun(); }
    const std::vector<TVectorRecord>& Output() const { return out_; }

private:
    void StartRunWith(const TVectorRecord& record) {
        WritePoint(record, currentFeed_);
        run_.assign(1, record);
        chord_ = 0;
    }

    // A new point of the run, with the tests after it (the end of step 3).
    void Add(const TVectorRecord& record) {
        run_.push_back(record);
        const size_t n = run_.size();
        // Two points define no circle yet, so there is nothing to test.
        if (n < 3) return;
        const bool corner = !middleOnPolyline_ && !CornerPasses(run_[n - 3], run_[n - 2], run_[n - 1]);
        if (n == 3) {
            if (corner || !Fits()) {
                // The first segment stays a line: its end point is written and starts the run.
                WritePoint(run_[1], currentFeed_);
                // Drops the old first point; the former second one, just written, takes its place,
                // and the newest point stays unwritten.
                run_.erase(run_.begin());
                // Equals the distance that Fits measures at the next point, so its test for a
                // shrinking chord cannot fail there.
                chord_ = Dist(run_[0].X, run_[0].Y, run_[1].X, run_[1].Y);
            }
            return;
        }
        if (n > static_cast<size_t>(kArcRunPoints) || corner || !Fits()) {
            // The newest point broke the run, so it is taken off before EndRun closes the run at
            // the last point that fitted. That point is then in the output and becomes the first
            // of the next run, which keeps neighbouring arcs joined.
            const TVectorRecord newest = run_.back();
            run_.pop_back();
            const TVectorRecord lastKept = run_.back();
            EndRun();
            run_.assign(1, lastKept);
            run_.push_back(newest);
            chord_ = Dist(run_[0].X, run_[0].Y, newest.X, newest.Y);
        }
    }

    // Corner test: fails on a length ratio above 10 or a turn above 50 degrees.
    static bool CornerPasses(const TVectorRecord& p0, const TVectorRecord& p1, const TVectorRecord& p2) {
        const double ux = double(p1.X) - p0.X, uy = double(p1.Y) - p0.Y;
        const double vx = double(p2.X) - p1.X, vy = double(p2.Y) - p1.Y;
        const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
        // A repeated point has no direction and therefore does not count as a corner.
        if (lu == 0.0 || lv == 0.0) return true;
        if (lu > 10.0 * lv || lu < lv / 10.0) return false;
        // The squared length of the sum of both unit directions falls as the turn grows: 4 when
        // straight on, 2 at a right angle, which is below the limit and fails.
        const double sx = ux / lu + vx / lv, sy = uy / lu + vy / lv;
        return sx * sx + sy * sy >= kCornerSumSquare;
    }

    // The middle point of run_[0 .. n-1] (step 5a).
    void MiddlePoint(size_t n, double& mx, double& my) const {
        // Looks for the place where the polyline crosses the perpendicular bisector of the chord.
        // This suits unevenly spaced points, where the point with the middle index may lie close
        // to one end.
        if (middleOnPolyline_) {
            const TVectorRecord& a = run_[0];
            const TVectorRecord& b = run_[n - 1];
            const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y;
            const double len = std::hypot(dx, dy);
            if (len > 0) {
                const double hx = (double(a.X) + b.X) / 2, hy = (double(a.Y) + b.Y) / 2;
                // Signed distance from the chord's midpoint, measured along the chord; the first
                // point has minus half the chord length.
                auto along = [&](const TVectorRecord& p) { return ((p.X - hx) * dx + (p.Y - hy) * dy) / len; };
                double s0 = along(run_[0]);
                for (size_t i = 0; i + 1 < n; ++i) {
                    const double s1 = along(run_[i + 1]);
                    if ((s0 <= 0 && s1 >= 0) || (s0 >= 0 && s1 <= 0)) {
                        // Share of the segment up to the crossing: s0 = -3 and s1 = 1 give 0.75.
                        // Equal values get here only when both are 0, and the division must then
                        // be avoided.
                        const double t = s0 == s1 ? 0.0 : s0 / (s0 - s1);
                        mx = run_[i].X + t * (double(run_[i + 1].X) - run_[i].X);
                        my = run_[i].Y + t * (double(run_[i + 1].Y) - run_[i].Y);
                        if (i > 0 || t > 0) return;  // not the first point itself
                    }
                    s0 = s1;
                }
            }
        }
        // Also serves a run that ends where it began, since its chord has no direction to measure
        // along.
        mx = run_[n / 2].X;
        my = run_[n / 2].Y;
    }

    Circle CircleOf(size_t n) const {
        double mx = 0, my = 0;
        MiddlePoint(n, mx, my);
        return CircleThrough(run_[0], mx, my, run_[n - 1]);
    }

    // Fit test of the run with its newest point (step 6).
    bool Fits() {
        const size_t n = run_.size();
        // Measured to the point before the newest, and it may not shrink, which limits an arc to
        // little more than a half circle. With points every 10 degrees the chord is longest at
        // 180; the point at 190 is still taken, the one at 200 is refused.
        const double chord = Dist(run_[0].X, run_[0].Y, run_[n - 2].X, run_[n - 2].Y);
        if (chord < chord_) return false;
        chord_ = chord;
        const Circle c = CircleOf(n);
        if (!c.exists) return false;
        const double tol = tolerance_;
        // With three points the circle passes through the middle one by construction, so this test
        // begins at four.
        if (n >= 4) {
            for (size_t i = 1; i + 1 < n; ++i)
                if (std::fabs(Dist(run_[i].X, run_[i].Y, c.cx, c.cy) - c.r) > tol) return false;
        }
        // The middle of a segment lies inside the circle even when its ends are exact, hence the
        // wider limit. At radius 10 a segment of 20 degrees is off by about 0.15: a tolerance of
        // 0.2 allows 0.3 and passes, 0.05 allows 0.075 and fails.
        const double midTol = tol * GetSizeClassFactor(static_cast<float>(c.r));
        for (size_t i = 0; i + 1 < n; ++i) {
            const double mx = (double(run_[i].X) + run_[i + 1].X) / 2, my = (double(run_[i].Y) + run_[i + 1].Y) / 2;
            if (std::fabs(Dist(mx, my, c.cx, c.cy) - c.r) > midTol) return false;
        }
        return true;
    }

    // Writes a point record, behind a feed record when the feed changes (step 2).
    void WritePoint(const TVectorRecord& record, float feed) {
        if ((record.Op == op::Point || record.Op == op::Point3D) && writeFeeds_ && feed != lastFeed_) {
            // Contour starts and similar records never get here; the feed waits for the first real
            // point.
            out_.push_back(TVectorRecord{op::ToolFeed, feed, feedY_, feedZ_});
            lastFeed_ = feed;
        }
        out_.push_back(record);
    }

    TVectorRecord Record(uint8_t opCode, double x, double y, double z) const {
        return TVectorRecord{opCode, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    }

    // Ends the run (step 5); its first point is already written.
    void EndRun() {
        const size_t n = run_.size();
        // A lone first point is already written, so nothing remains to be done.
        if (n < 2) {
            run_.clear();
            return;
        }
        const TVectorRecord last = run_[n - 1];
        if (n == 2) {
            WritePoint(last, currentFeed_);
            run_.clear();
            return;
        }
        const Circle c = CircleOf(n);
        // No arcs in this mode: every point is kept and the circle only supplies the radius for
        // the feed. The next StartRunWith goes back to currentFeed_.
        if (feedMode_) {
            const float feed = ArcFeedForRadius(settings_, static_cast<float>(c.r), currentFeed_);
            for (size_t i = 1; i < n; ++i) WritePoint(run_[i], feed);
            run_.clear();
            return;
        }
        // The circle is too small for an arc, so all points stay, without thinning.
        if (c.r < kSmallestArcRadius) {
            for (size_t i = 1; i + 1 < n; ++i) WritePoint(run_[i], currentFeed_);
        } else if (std::fabs(c.sweep) <= kDegree || c.r >= maxRadius_) {
            // Nearly straight, or at the radius limit: the run stays a polyline without its
            // crowded points. Distances count from the last point kept, so after one at 0 a point
            // at 0.03 is dropped and one at 0.06 stays.
            TVectorRecord before = run_[0];
            for (size_t i = 1; i + 1 < n; ++i) {
                if (Dist(run_[i].X, run_[i].Y, before.X, before.Y) < kThinDistance) continue;
                WritePoint(run_[i], currentFeed_);
                before = run_[i];
            }
        } else {
            WriteArc(c, n);
        }
        // Written whatever the branch and however near the previous point, so the path ends
        // exactly on the source point. Behind an arc record it supplies the end point.
        WritePoint(last, currentFeed_);
        run_.clear();
    }

    void WriteArc(const Circle& c, size_t n) {
        const TVectorRecord& first = run_[0];
        const TVectorRecord& last = run_[n - 1];
        const bool ccw = c.sweep > 0;
        switch (form_) {
        case 0: {
            // The arc must not run past the run's last point: seen from the point 0.2 degrees
            // before the arc's end, its end lies no farther than the last point.
            double sweep = c.sweep;
            // Each further try takes 0.1 degree off the sweep, or a tenth of it once it is down to
            // 0.2 degree, so the sign never flips. If no try succeeds, no arc is written and the
            // end point from EndRun makes a straight line.
            for (int tries = 0; tries < 16; ++tries) {
                const double sign = sweep > 0 ? 1.0 : -1.0;
                const double endAngle = c.start + sweep;
                const double px = c.cx + c.r * std::cos(endAngle - sign * 0.2 * kDegree);
                const double py = c.cy + c.r * std::sin(endAngle - sign * 0.2 * kDegree);
                const double ex = c.cx + c.r * std::cos(endAngle), ey = c.cy + c.r * std::sin(endAngle);
                if (Dist(ex, ey, px, py) <= Dist(last.X, last.Y, px, py) + 0.002) {
                    out_.push_back(Record(op::Arc, c.r, c.start, sweep));
                    return;
                }
                const double size = std::fabs(sweep);
                const double smaller = size <= 0.2 * kDegree ? size * 0.9 : size - 0.1 * kDegree;
                sweep = sign * smaller;
            }
            return;
        }
        case 1: {
            // Sweep and limit are both in radians. A sweep of 3.0 with a limit of 1.6 gives two
            // pieces of 1.5 with one point between them; the last piece ends at the point EndRun
            // writes.
            const double size = std::fabs(c.sweep);
            const double z = ccw ? 1.0 : 0.0;
            if (size > maxSweep_ && maxSweep_ > 0) {
                const int k = static_cast<int>(std::min(1000.0, std::ceil(size / maxSweep_)));
                const double piece = c.sweep / k;
                for (int i = 1; i <= k; ++i) {
                    out_.push_back(Record(op::CentreArc, c.cx, c.cy, z));
                    if (i == k) break;
                    const double a = c.start + piece * i;
                    WritePoint(Record(last.Op, c.cx + c.r * std::cos(a), c.cy + c.r * std::sin(a), last.Z),
                               currentFeed_);
                }
            } else {
                out_.push_back(Record(op::CentreArc, c.cx, c.cy, z));
            }
            return;
        }
        case 2:
            // Unlike form 1, Z holds the signed sweep here instead of a direction of 1 or 0, and
            // the arc is not divided.
            out_.push_back(Record(op::CentreArc, c.cx, c.cy, c.sweep));
            return;
        case 7: {
            TVectorRecord points[kArcPointCapacity];
            int16_t count = 0;
            ArcToPoints(points, count, first.X, first.Y, first.Z, static_cast<float>(c.r), static_cast<float>(c.r),
                        static_cast<float>(c.start), static_cast<float>(c.sweep));
            const uint8_t pointOp = first.Op == op::Point3D ? op::Point3D : op::Point;
            // Leaves out the last generated point, because EndRun writes the exact source point in
            // its place.
            for (int i = 0; i + 1 < count; ++i) {
                points[i].Op = pointOp;
                WritePoint(points[i], currentFeed_);
            }
            return;
        }
        default:
            return;  // the end point alone
        }
    }

    const int form_;
    const bool feedMode_;
    const bool middleOnPolyline_;
    const double maxRadius_;
    const double tolerance_;
    const double maxSweep_;
    const TArcFitSettings& settings_;
    bool writeFeeds_ = false;
    float currentFeed_ = 0, lastFeed_ = 0;
    float feedY_ = 0, feedZ_ = 0;
    // Height of the current run when it came from a 3D or spline point, otherwise empty.
    std::optional<float> pendingZ_;
    // The open run: element 0 is already in out_, the others are not. It is cut at kArcRunPoints
    // points, with one more held briefly while Add tests it.
    std::vector<TVectorRecord> run_;
    std::vector<TVectorRecord> out_;
    // Longest chord accepted so far in this run; it has to be set anew whenever the first point
    // changes.
    double chord_ = 0;
};

}  // namespace

// The radius is cut to a whole number first, so 4.9 still belongs to the class up to 4 and gives
// 1.2. The negated comparison also sends NaN to the last class.
float GetSizeClassFactor(float radius) {
    const double n = std::trunc(static_cast<double>(radius));
    if (!(n >= 0)) return 8.0f;
    if (n <= 4) return 1.2f;
    if (n <= 49) return 1.5f;
    if (n <= 249) return 2.0f;
    if (n <= 999) return 4.0f;
    if (n <= 4999) return 6.0f;
    return 8.0f;
}

void FitArcsToPolylines(const std::string& source, const std::string& target, int mode, float maxRadius,
                        float tolerance, float maxSweep) {
    CalcErrorCode = 0;
    const bool showProgress = mode >= 0;
    // A negative mode only switches the progress display off. INT32_MIN has no positive
    // counterpart, so abs must not see it.
    mode = mode == INT32_MIN ? 0 : std::abs(mode);

    TVectorArray src;
    LoadVectorArray(source, src);
    // With nothing to read the function returns before saving, so the target is not written.
    if (!src.Records || src.Count <= 0) {
        FreeVectorArray(src);
        return;
    }
    TArcFitSettings settings{};
    ReadParamSection(kArcFitSection, &settings, sizeof settings);
    if (showProgress) StartProgress(src.Count);

    ArcFitter fitter(mode, maxRadius, tolerance, maxSweep, settings, static_cast<size_t>(src.Count));
    for (int32_t i = 0; i < src.Count; ++i) {
        fitter.Take(src.Records[i]);
        if ((i + 1) % kEscPollRecords == 0) {
            if (showProgress) UpdateProgress(i + 1);
            if (EscapePressed()) {
                // Finish is then skipped and the open run left out, but the records collected up
                // to here are still saved to the target.
                CalcErrorCode = 1;
                break;
            }
        }
    }
    if (CalcErrorCode == 0) fitter.Finish();
    FreeVectorArray(src);

    const std::vector<TVectorRecord>& out = fitter.Output();
    TVectorArray result;
    // Borrows the fitter's memory for the save: result must not go to FreeVectorArray, and fitter
    // has to live until the save is done.
    result.Records = const_cast<TVectorRecord*>(out.data());
    result.Count = static_cast<int32_t>(out.size());
    result.Capacity = result.Count;
    int32_t written = 0;
    SaveVectorArray(target, result, written);
}

}  // namespace zevo
