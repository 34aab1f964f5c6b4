/*
 * Lays a machining pattern over each group of contours, clips it to them and gathers the pieces in
 * one target file. BuildContourGuidedPaths passes the contours through two work files that orient,
 * reverse and order them, then reads them back group by group. GenerateGroupPattern takes a
 * group's extents, writes the raw pattern to kGuideGroupFile, splits it into kGuideSplitFile, puts
 * the inside pieces back into the emptied kGuideGroupFile and appends that to the target. The work
 * file names are fixed, so two runs in one work folder must not overlap.
 */
#include "reliefmill/ContourGuidedPatterns.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/CheckedFiles.h"
#include "core/QuietFiles.h"
#include "core/RecordFiles.h"
#include "core/TurningSense.h"
#include "core/WorkFiles.h"
#include "reliefmill/MachiningPatterns.h"
#include "toolpath/ContourDirection.h"
#include "toolpath/ContourZones.h"
#include "toolpath/PathClipping.h"

namespace zevo {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr float kGroupMargin = 0.01f;
// The join tests with a strict less-than, so the distance has to exceed one step: at step 2 it is
// at least 2.1, and line ends exactly one step apart still get connected.
constexpr float kMinDistanceFactor = 1.05f;
// The round spiral: angle steps at or below this take the adaptive angle step, which is at
// most 15 degrees.
constexpr double kAdaptiveSpiralLimit = 0.0018325957;
constexpr double kAdaptiveSpiralMaxStep = 0.2617994;
constexpr double kMinSpiralSide = 0.01;
// The morph: points closer than this to the last written one are skipped; a line level
// with a contour point is raised by the nudge.
constexpr double kMorphMinGap = 0.1;
constexpr double kMorphNudge = 0.00002;
constexpr double kSameCentre = 0.001;
constexpr double kRingFraction = 0.001;
constexpr int16_t kInsidePen = 7;

std::string Work(const char* name) { return InWorkFolder(name); }

struct Box {
    double minX, minY, maxX, maxY;
};

// Writes the pattern of one group: op 11 for the first point, op 10 after; the morph
// skips points within minGap of the last one written.
class GroupWriter {
public:
    GroupWriter(const std::string& target, double minGap) : out_(sizeof(TVectorRecord), 2000), minGap_(minGap) {
        out_.Create(target);
    }
    // The gap is measured from the last point written, not from the last one offered, so short
    // steps add up until a point is far enough away. A minGap of 0 turns the test off.
    void To(double x, double y) {
        if (count_ == 0) {
            Put(op::ContourStart, x, y);
            return;
        }
        if (minGap_ > 0.0 && std::hypot(x - lastX_, y - lastY_) < minGap_) return;
        Put(op::Point, x, y);
    }
    void Close() { out_.Close(); }

private:
    void Put(uint8_t o, double x, double y) {
        const TVectorRecord r{o, static_cast<float>(x), static_cast<float>(y), 0.0f};
        out_.Put(&r);
        lastX_ = x;
        lastY_ = y;
        ++count_;
    }
    RecordWriter out_;
    double minGap_;
    double lastX_ = 0, lastY_ = 0;
    int64_t count_ = 0;
};

// ---- q: the round spiral ------------------------------------------------------------------------

void RoundSpiral(const Box& b, char direction, double step, double angleStep, const std::string& target) {
    GroupWriter out(target, 0.0);
    const double w = b.maxX - b.minX, h = b.maxY - b.minY;
    // A box that is tiny both ways, or a step that is zero, negative or NaN, gives an empty
    // pattern file, as the writer has already created it. The spiral loops need a positive step to
    // end.
    if (!(w > kMinSpiralSide || h > kMinSpiralSide) || !(step > 0.0)) {
        out.Close();
        return;
    }
    const double cx = (b.minX + b.maxX) / 2, cy = (b.minY + b.maxY) / 2, radius = std::hypot(w, h) / 2;
    // The negated comparison also sends zero, negative and NaN angle steps to the adaptive branch,
    // so a fixed step is positive and the loops advance.
    const bool adaptive = !(angleStep > kAdaptiveSpiralLimit);
    // The chord follows the step and the box size up to 0.5: step 0.01 in a box with w + h = 20
    // gives 10 x 0.02 = 0.2.
    const double chord = std::min(0.5, 10.0 * std::max(step, (w + h) / 1000.0));
    // Turns by chord / r radians to keep the points about one chord apart: 0.5 at radius 25 gives
    // 0.02. Below a radius of about 1.91 the 15 degree cap takes over for that chord; radius 0
    // gets the cap directly, without a division.
    auto increment = [&](double r) {
        if (!adaptive) return angleStep;
        if (!(r > 0.0)) return kAdaptiveSpiralMaxStep;
        return std::min(chord * 2.0 / (2.0 * r), kAdaptiveSpiralMaxStep);
    };
    double angle = 0.0;
    auto point = [&](double r) { out.To(cx + r * std::cos(angle), cy + r * std::sin(angle)); };
    auto fullCircle = [&]() {
        const double start = angle;
        point(radius);
        // The sum is held to a full turn, so the circle ends where it began and the spiral can go
        // on from there without a jump.
        for (double sum = 0.0; sum < kTwoPi;) {
            const double inc = increment(radius);
            sum += inc;
            angle = start + std::min(sum, kTwoPi);
            point(radius);
        }
    };
    if (direction == 'A') {
        fullCircle();
        // The radius shrinks in proportion to the angle, one step per turn: at step 2 a quarter
        // turn takes off 0.5. Holding it at 0 ends the loop with a point on the centre.
        for (double r = radius; r > 0.0;) {
            const double inc = increment(r);
            r = std::max(0.0, r - step * inc / kTwoPi);
            angle += inc;
            point(r);
        }
    } else {
        // The spiral starts half a step from the centre. If the circle is smaller than that, the
        // start is held to radius, the loop is skipped and the closing circle follows at once.
        double r = step / 2;
        if (r > radius) r = radius;
        point(r);
        while (r < radius) {
            const double inc = increment(r);
            r = std::min(radius, r + step * inc / kTwoPi);
            angle += inc;
            point(r);
        }
        fullCircle();
    }
    out.Close();
}

// ---- U and u: the morph ---------------------------------------------------------------------

struct Pt {
    double x, y;
};

// The outer contour: the contour of the leftmost crossing of the middle horizontal.
std::vector<Pt> OuterContour(const std::vector<TVectorRecord>& g) {
    double y = MiddleYOfRecords(g);
    // Each retry raises the line by 0.00002, so 1000 tries cover about 0.02; if points still lie
    // level with it, the result is empty and Morph writes no points.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        bool level = false;
        double bestX = 0;
        size_t bestAt = g.size();
        for (size_t i = 1; i < g.size(); ++i) {
            if (!IsPointOp(g[i].Op)) continue;
            const TVectorRecord& a = g[i - 1];
            const TVectorRecord& b = g[i];
            if (a.Y == y || b.Y == y) {
                level = true;
                break;
            }
            const double x = CrossingXAt(a, b, y);
            if (x == kNoCrossing) continue;
            if (bestAt == g.size() || x < bestX) {
                bestX = x;
                bestAt = i;
            }
        }
        if (level) {
            y += kMorphNudge;
            continue;
        }
        std::vector<Pt> contour;
        if (bestAt == g.size()) return contour;
        // The crossing gives one segment; its contour reaches back to the nearest line start and
        // forward to the record before the next one.
        size_t first = bestAt;
        while (first > 0 && g[first].Op != op::ContourStart) --first;
        size_t end = bestAt + 1;
        while (end < g.size() && g[end].Op != op::ContourStart) ++end;
        for (size_t i = first; i < end; ++i)
            if (IsContourOp(g[i].Op)) contour.push_back({g[i].X, g[i].Y});
        return contour;
    }
    return {};
}

// Projects p onto the segment a-b and holds the result to its ends: with a (0, 0), b (10, 0) and p
// (12, 3), t is 1.2, cut to 1, which gives (10, 0). The caller must set single when a and b
// coincide, or len2 would be a zero divisor.
Pt Nearest(const Pt& p, const Pt& a, const Pt& b, bool single) {
    if (single) return a;
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2;
    t = std::clamp(t, 0.0, 1.0);
    return {a.x + t * dx, a.y + t * dy};
}

// Winds one continuous line from the centre outwards. Each contour point p[i] is paired with its
// nearest centre point t[i], and a ring point lies at the fraction f between the two.
void Morph(const std::vector<TVectorRecord>& group, char letter, char direction, double step,
           const std::string& target) {
    GroupWriter out(target, kMorphMinGap);
    const std::vector<Pt> p = OuterContour(group);
    if (p.size() < 2 || !(step > 0.0)) {
        out.Close();
        return;
    }
    double minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Pt& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    const double w = maxX - minX, h = maxY - minY, mx = (minX + maxX) / 2, my = (minY + maxY) / 2;
    Pt a{mx, my}, b{mx, my};
    // The centre line is as long as the difference of the sides: a 60 x 20 box gets a line of 40,
    // from mx - 20 to mx + 20. A square, or the letter 'u', keeps both ends at the middle.
    if (letter == 'U' && w > h) {
        a = {mx - (w - h) / 2, my};
        b = {mx + (w - h) / 2, my};
    } else if (letter == 'U' && h > w) {
        a = {mx, my - (h - w) / 2};
        b = {mx, my + (h - w) / 2};
    }
    const bool single = std::hypot(b.x - a.x, b.y - a.y) <= kSameCentre;
    const size_t n = p.size();
    std::vector<Pt> t(n);
    std::vector<double> s(n, 0.0);
    double dmax = 0.0;
    for (size_t i = 0; i < n; ++i) {
        t[i] = Nearest(p[i], a, b, single);
        if (i > 0) s[i] = s[i - 1] + std::hypot(p[i].x - p[i - 1].x, p[i].y - p[i - 1].y);
    }
    // On a contour that repeats its first point at the end, both ends now share one centre point,
    // so one ring ends where the next begins. dmax has to be taken after this change.
    t[0] = t[n - 1];
    for (size_t i = 0; i < n; ++i) dmax = std::max(dmax, std::hypot(p[i].x - t[i].x, p[i].y - t[i].y));
    const double length = s[n - 1];
    // Rounds the ring count up so that rings are at most about one step apart: dmax 10 at step 3
    // gives 4 rings of 2.5. A remainder of up to a thousandth of a step adds no ring.
    double rings = std::floor(dmax / step);
    if (dmax / step - rings > kRingFraction) rings += 1.0;
    if (rings < 1.0 || !(length > 0.0)) {
        out.Close();
        return;
    }
    const double dt = 1.0 / rings;
    for (int64_t k = 0; static_cast<double>(k) < rings; ++k) {
        const double ring = dt * static_cast<double>(k);
        for (size_t i = 0; i < n; ++i) {
            // The fraction grows with the length travelled along the contour, so rings join
            // without a sideways jump: with 4 rings the second runs from 0.25 to 0.5, and the last
            // one ends at 1.
            const double f = std::min(ring + dt * s[i] / length, 1.0);
            out.To(t[i].x + (p[i].x - t[i].x) * f, t[i].y + (p[i].y - t[i].y) * f);
        }
    }
    out.Close();
    if (direction == 'A') ReverseVectorFile(target);
}

}  // namespace

float MiddleYOfRecords(const std::vector<TVectorRecord>& records) {
    // The limits start crossed over, so without a contour record their mean is 0. The unary plus
    // below hands std::min and std::max a copy instead of a reference into the record.
    float lo = 10000.0f, hi = -10000.0f;
    for (const TVectorRecord& r : records) {
        if (!IsContourOp(r.Op)) continue;
        lo = std::min(lo, +r.Y);
        hi = std::max(hi, +r.Y);
    }
    return (lo + hi) / 2.0f;
}

void JoinCloseStarts(const std::string& source, const std::string& target, float gap) {
    RecordReader in(sizeof(TVectorRecord), 5000);
    if (!in.Open(InWorkFolder(source))) return;
    RecordWriter out(sizeof(TVectorRecord), 5000);
    if (!out.OpenAppend(InWorkFolder(target))) return;
    TVectorRecord r{}, previous{};
    bool havePrevious = false;
    while (in.Next(&r)) {
        TVectorRecord w = r;
        // The distance is taken in plan to the record just before, whatever its op. The first
        // record of the source has none and keeps its op, so pieces are not joined to what the
        // target already holds.
        if (r.Op == op::ContourStart && havePrevious && std::hypot(r.X - previous.X, r.Y - previous.Y) < gap)
            w.Op = op::Point;
        out.Put(&w);
        previous = r;
        havePrevious = true;
    }
    out.Close();
}

void AppendFileBytes(const std::string& source, const std::string& target, bool append) {
    CopyFileBytes(InWorkFolder(source), InWorkFolder(target), append);
}

void GenerateGroupPattern(const std::vector<TVectorRecord>& group, char letter, char direction, float step,
                          float spiralAngleStep, float distance, const std::string& target) {
    bool any = false;
    Box b{0, 0, 0, 0};
    for (const TVectorRecord& r : group) {
        if (!IsContourOp(r.Op) && r.Op != op::RapidMove) continue;
        if (!any) b = {r.X, r.Y, r.X, r.Y};
        b.minX = std::min<double>(b.minX, r.X);
        b.minY = std::min<double>(b.minY, r.Y);
        b.maxX = std::max<double>(b.maxX, r.X);
        b.maxY = std::max<double>(b.maxY, r.Y);
        any = true;
    }
    if (!any) return;
    // The margin lets pattern lines run slightly past the outermost points, so that they cross the
    // contours rather than end on them.
    const auto minX = static_cast<float>(b.minX) - kGroupMargin, minY = static_cast<float>(b.minY) - kGroupMargin;
    const auto maxX = static_cast<float>(b.maxX) + kGroupMargin, maxY = static_cast<float>(b.maxY) + kGroupMargin;
    const std::string pattern = Work(kGuideGroupFile);
    switch (letter) {
        case 'G': GenerateLinePattern('H', direction, pattern, minX, minY, maxX, maxY, step, 0.0f); break;
        case 'Q': GenerateLinePattern('R', direction, pattern, minX, minY, maxX, maxY, step, 0.0f); break;
        case 'q': RoundSpiral({minX, minY, maxX, maxY}, direction, step, spiralAngleStep, pattern); break;
        case 'U':
        case 'u': Morph(group, letter, direction, step, pattern); break;
        default: CreateEmptyFileQuiet(pattern); break;
    }
    if (SplitPathsAtContour(group.data(), group.size(), pattern, Work(kGuideSplitFile), false)) {
        // The inside pieces are appended, so the raw pattern has to be emptied first or its
        // unclipped lines would stay in the file.
        CreateEmptyFileQuiet(pattern);
        AppendPathsInsideContour(Work(kGuideSplitFile), pattern, group.data(), group.size(), kInsidePen, -1);
    }
    if (letter == 'G') JoinCloseStarts(pattern, target, distance);
    else AppendFileBytes(pattern, target, true);
}

void BuildContourGuidedPaths(const std::vector<TVectorRecord>& contours, char letter, const std::string& target,
                             float distance, char direction, float spiralAngleStep, float step) {
    if (contours.size() <= 3) {
        ReliefStatus = kReliefStatusNoContours;
        return;
    }
    ReliefStatus = 0;
    // The groups append to the target, so it is emptied once here; a contour list that is too
    // short returns before this and leaves the old content.
    CreateEmptyFileQuiet(InWorkFolder(target));
    distance = std::max(distance, kMinDistanceFactor * step);
    {
        RecordWriter out(sizeof(TVectorRecord), 5000);
        if (!out.Create(Work(kGuideContourFile))) return;
        out.PutMany(contours.data(), contours.size());
        if (!out.Close()) return;
    }
    CreateEmptyFileQuiet(Work(kGuideOrientedFile));
    OrientContoursByNesting(Work(kGuideContourFile), Work(kGuideOrientedFile), 1, 1, 1);
    ReverseAllContours(Work(kGuideOrientedFile), -1);
    // Writes the ordered contours over the unordered copy in kGuideContourFile, which the loop
    // below then reads. GenerateGroupPattern uses the other work files for its pattern and leaves
    // this one alone.
    OrderContoursByZones(kGuideOrientedFile, kGuideContourFile, -1, 0, 1);
    std::vector<TVectorRecord> group;
    int32_t count = 0, recordNo = 0;
    bool noSeparator = true;
    while (CalcErrorCode <= 0 && ReadNextPathGroup(kGuideContourFile, group, count, noSeparator, recordNo)) {
        if (!group.empty())
            GenerateGroupPattern(group, letter, direction, step, spiralAngleStep, distance, InWorkFolder(target));
        // Tested after the pattern is built, so the group that arrives with noSeparator set is
        // still processed before the loop ends.
        if (noSeparator) break;
    }
}

void GenerateContourGuidedPattern(const std::string& contourFile, char letter, char direction, float step,
                                  float spiralAngleStep, float distance, const std::string& target) {
    std::vector<TVectorRecord> contours;
    ReadWholeFile(InWorkFolder(contourFile), contours);
    BuildContourGuidedPaths(contours, letter, target, distance, direction, spiralAngleStep, step);
}

}  // namespace zevo
