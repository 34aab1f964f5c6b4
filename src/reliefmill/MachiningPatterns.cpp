#include "reliefmill/MachiningPatterns.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "core/ArcPoints.h"
#include "core/RecordFiles.h"
#include "core/VectorFileServices.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "toolpath/VectorClip.h"
#include "toolpath/ContourDirection.h"
#include "toolpath/ToolpathServices.h"

namespace zevo {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Angle steps at or below this (0.105 degrees) take the adaptive elliptic spiral.
constexpr double kAdaptiveSpiralLimit = 0.0018325957;
// The largest angle step of the adaptive spiral (15 degrees).
constexpr double kAdaptiveSpiralMaxStep = 0.2617994;
// L spirals and k circles grow by this factor so that they reach the rectangle's corners.
constexpr double kCornerReach = 1.415;
constexpr size_t kPatternBlock = 2000;
// The spiral patterns C and T are drawn in this colour while they are written (copy mode).
constexpr int kCopyPenMode = 13;
constexpr uint16_t kSpiralColour = 12;

struct Rect {
    double minX, minY, maxX, maxY;
    double Width() const { return maxX - minX; }
    double Height() const { return maxY - minY; }
    double CentreX() const { return (minX + maxX) / 2; }
    double CentreY() const { return (minY + maxY) / 2; }
};

// The pattern file: op 11 starts a line, op 10 continues it, Z 0; optionally drawn.
class PatternWriter {
public:
    PatternWriter(const std::string& target, bool draw) : writer_(sizeof(TVectorRecord), kPatternBlock), draw_(draw) {
        writer_.Create(InWorkFolder(target));
        if (draw_) ReliefSetDrawMode(kCopyPenMode, kSpiralColour);
    }
    void Start(double x, double y) { Put(op::ContourStart, x, y); }
    void To(double x, double y) { Put(op::Point, x, y); }
    bool Empty() const { return writer_.Count() == 0; }
    double LastX() const { return lastX_; }
    double LastY() const { return lastY_; }
    void Close() { writer_.Close(); }

private:
    void Put(uint8_t op, double x, double y) {
        const TVectorRecord r{op, static_cast<float>(x), static_cast<float>(y), 0.0f};
        writer_.Put(&r);
        lastX_ = x;
        lastY_ = y;
        if (!draw_) return;
        if (op == op::ContourStart) ReliefMoveTo(r.X, r.Y);
        else ReliefLineTo(r.X, r.Y);
    }
    RecordWriter writer_;
    bool draw_;
    double lastX_ = 0, lastY_ = 0;
};

bool UsableInput(float minX, float minY, float maxX, float maxY, float step) {
    return std::isfinite(minX) && std::isfinite(minY) && std::isfinite(maxX) && std::isfinite(maxY) &&
           std::isfinite(step) && step > 0.0f;
}

void CreateEmptyPattern(const std::string& target) {
    RecordWriter writer(sizeof(TVectorRecord), 1);
    writer.Create(InWorkFolder(target));
    writer.Close();
}

// ---- Lines and meanders ---------------------------------------------------------------------

// H: a meander of horizontal lines from the top; I, h: separate lines, each left to right.
void HorizontalLines(PatternWriter& out, const Rect& r, double step, bool meander) {
    if (meander) {
        out.Start(r.minX, r.maxY);
        out.To(r.maxX, r.maxY);
        bool atRight = true;
        for (double y = r.maxY - step; y >= r.minY; y -= step) {
            const double near = atRight ? r.maxX : r.minX, far = atRight ? r.minX : r.maxX;
            out.To(near, y);
            out.To(far, y);
            atRight = !atRight;
        }
        return;
    }
    for (double y = r.maxY; y >= r.minY; y -= step) {
        out.Start(r.minX, y);
        out.To(r.maxX, y);
    }
}

// V: a meander of vertical lines from the left; W, v: separate lines, each bottom to top.
void VerticalLines(PatternWriter& out, const Rect& r, double step, bool meander) {
    if (meander) {
        out.Start(r.minX, r.maxY);
        out.To(r.minX, r.minY);
        bool atBottom = true;
        for (double x = r.minX + step; x <= r.maxX; x += step) {
            const double near = atBottom ? r.minY : r.maxY, far = atBottom ? r.maxY : r.minY;
            out.To(x, near);
            out.To(x, far);
            atBottom = !atBottom;
        }
        return;
    }
    for (double x = r.minX; x <= r.maxX; x += step) {
        out.Start(x, r.minY);
        out.To(x, r.maxY);
    }
}

// ---- Elliptic spirals K and L ------------------------------------------------------------------

// Writes the spiral points; for L a point outside the rectangle is moved onto it and the
// spiral lifts along the edge: the first clamped point of a run ends the line, the last one
// of the run starts the next line when the spiral comes back inside.
class SpiralPointWriter {
public:
    SpiralPointWriter(PatternWriter& out, const Rect& r, bool clamp) : out_(out), r_(r), clamp_(clamp) {}
    void Point(double x, double y) {
        bool clamped = false;
        if (clamp_) {
            const double cx = std::clamp(x, r_.minX, r_.maxX), cy = std::clamp(y, r_.minY, r_.maxY);
            clamped = cx != x || cy != y;
            x = cx;
            y = cy;
        }
        if (first_) {
            first_ = false;
            out_.Start(x, y);
            if (clamped) Remember(x, y, 1);
            return;
        }
        if (!clamped) {
            if (clampRun_ > 0) out_.Start(heldX_, heldY_);
            out_.To(x, y);
            clampRun_ = 0;
            return;
        }
        if (clampRun_ == 0) out_.To(x, y);
        Remember(x, y, clampRun_ == 0 ? 1 : 2);
    }

private:
    void Remember(double x, double y, int run) {
        heldX_ = x;
        heldY_ = y;
        clampRun_ = run;
    }
    PatternWriter& out_;
    Rect r_;
    bool clamp_;
    bool first_ = true;
    int clampRun_ = 0;
    double heldX_ = 0, heldY_ = 0;
};

double WrapAngle(double theta) {
    if (theta < 0) theta += kTwoPi;
    if (theta > kTwoPi) theta -= kTwoPi;
    return theta;
}

// The centre of a spiral: a coordinate within 0.1 of 0 becomes 0.
double SnapCentre(double c) { return std::fabs(c) < 0.1 ? 0.0 : c; }

// The elliptic spiral with a fixed angle step (adaptive = false) or the adaptive one. The
// radii grow by step per turn on the larger half axis, the other in proportion.
void EllipticSpiral(PatternWriter& out, char letter, char direction, const Rect& r, double step, double angleStep,
                    bool adaptive) {
    const bool coverCorners = letter == 'L';
    const double cx = SnapCentre(r.CentreX()), cy = SnapCentre(r.CentreY());
    double halfA = r.Width() / 2, halfB = r.Height() / 2;
    if (coverCorners) {
        halfA *= kCornerReach;
        halfB *= kCornerReach;
    }
    if (!(halfA >= 0 && halfB >= 0) || (halfA <= 0 && halfB <= 0)) return;
    const double chord = std::min(0.5, 10.0 * std::max(step, (r.Width() + r.Height()) / 1000.0));
    // Growth of the two radii per radian: step / 2 pi on the larger half axis.
    double growA, growB;
    if (halfA > halfB) {
        growA = step / kTwoPi;
        growB = halfB * growA / halfA;
    } else {
        growB = step / kTwoPi;
        growA = halfA * growB / halfB;
    }
    auto nextStep = [&](double a, double b) {
        if (!adaptive) return angleStep;
        return a + b > 0 ? std::min(chord * 2 / (a + b), kAdaptiveSpiralMaxStep) : kAdaptiveSpiralMaxStep;
    };
    SpiralPointWriter points(out, r, coverCorners);
    double theta = 0;
    auto fullEllipse = [&](double a, double b, double sign) {
        points.Point(cx + a * std::cos(theta), cy + b * std::sin(theta));
        for (double swept = 0; swept < kTwoPi;) {
            const double d = nextStep(a, b);
            swept += d;
            theta = WrapAngle(theta + sign * d);
            points.Point(cx + a * std::cos(theta), cy + b * std::sin(theta));
        }
    };
    if (direction == 'A') {
        double a = halfA, b = halfB;
        if (!coverCorners) fullEllipse(a, b, -1.0);
        else points.Point(cx + a, cy);
        for (;;) {
            const double d = nextStep(a, b);
            a -= growA * d;
            b -= growB * d;
            if (a < 0 || b < 0) break;
            theta = WrapAngle(theta - d);
            points.Point(cx + a * std::cos(theta), cy + b * std::sin(theta));
        }
        return;
    }
    // From the centre: half a step on the larger half axis, the other in proportion, so
    // that the spiral ends on the inscribed ellipse instead of passing it on the smaller
    // axis.
    double a = step / 2, b = step / 2;
    if (halfA > halfB) b = a * halfB / halfA;
    else if (halfB > halfA) a = b * halfA / halfB;
    points.Point(cx + a, cy);
    for (;;) {
        const double d = nextStep(a, b);
        const double na = a + growA * d, nb = b + growB * d;
        // The spiral ends when a reaches its half axis (b, when a does not grow).
        if (growA > 0 ? na > halfA : nb > halfB) break;
        a = na;
        b = nb;
        theta = WrapAngle(theta + d);
        points.Point(cx + a * std::cos(theta), cy + b * std::sin(theta));
    }
    if (coverCorners) return;
    // The closing ellipse continues from where the spiral stopped.
    for (double swept = 0; swept < kTwoPi;) {
        const double d = nextStep(a, b);
        swept += d;
        theta = WrapAngle(theta + d);
        points.Point(cx + a * std::cos(theta), cy + b * std::sin(theta));
    }
}

// ---- Radial spokes M N O P -------------------------------------------------------------------------

void RadialSpokes(PatternWriter& out, char letter, const Rect& r, double step) {
    const double cx = r.CentreX(), cy = r.CentreY();
    const double a = r.Width() / 2, b = r.Height() / 2;
    // At least one spoke; the count is kept within what a 64-bit counter rounds safely.
    const double turns = std::min(kTwoPi / (step / std::max(a, b)), 1e15);
    const int64_t n = std::max<int64_t>(1, std::llround(std::nearbyint(turns)));
    const bool connected = letter == 'M' || letter == 'O';
    const bool toEdge = letter == 'O' || letter == 'P';
    for (int64_t k = 0; k <= n; ++k) {
        // From 2 pi down to 0: the first and the last spoke coincide.
        const double theta = kTwoPi - static_cast<double>(k) * kTwoPi / static_cast<double>(n);
        double dx = a * std::cos(theta), dy = b * std::sin(theta);
        if (toEdge) {
            double t = std::numeric_limits<double>::infinity();
            if (dx != 0) t = std::min(t, a / std::fabs(dx));
            if (dy != 0) t = std::min(t, b / std::fabs(dy));
            if (std::isfinite(t)) {
                dx *= t;
                dy *= t;
            }
        }
        const double ex = cx + dx, ey = cy + dy;
        if (!connected) {
            out.Start(cx, cy);
            out.To(ex, ey);
        } else if (k % 2 == 0) {
            if (k == 0) out.Start(cx, cy);
            out.To(ex, ey);
        } else {
            out.To(ex, ey);
            out.To(cx, cy);
        }
    }
}

// ---- Rectangular spiral R and converging lines S ------------------------------------------------------

void RectangularSpiral(PatternWriter& out, char direction, const Rect& r, double step) {
    if (direction == 'A') {
        Rect ring = r;
        out.Start(ring.minX, ring.minY);
        for (;;) {
            out.To(ring.minX, ring.maxY);
            out.To(ring.maxX, ring.maxY);
            out.To(ring.maxX, ring.minY);
            out.To(ring.minX, ring.minY);
            ring = {ring.minX + step, ring.minY + step, ring.maxX - step, ring.maxY - step};
            if (!(ring.Width() >= 0.1 * step && ring.Height() >= 0.1 * step)) break;
        }
        return;
    }
    const double gx = (r.Width() - step) / 2, gy = (r.Height() - step) / 2;
    if (!(gx > 0 && gy > 0)) return;
    const double g = std::min(gx, gy);
    Rect ring{r.minX + g, r.minY + g, r.maxX - g, r.maxY - g};
    out.Start(ring.minX, ring.minY);
    for (;;) {
        out.To(ring.maxX, ring.minY);
        out.To(ring.maxX, ring.maxY);
        out.To(ring.minX, ring.maxY);
        out.To(ring.minX, ring.minY);
        ring = {ring.minX - step, ring.minY - step, ring.maxX + step, ring.maxY + step};
        if (!(ring.minX >= r.minX + 0.1 * step)) break;
        out.To(ring.minX, ring.minY);
    }
    out.To(r.maxX, r.minY);
    out.To(r.maxX, r.maxY);
    out.To(r.minX, r.maxY);
    out.To(r.minX, r.minY);
    out.To(r.maxX, r.minY);
}

void ConvergingLines(PatternWriter& out, char direction, const Rect& r, double step) {
    if (direction == 'A') {
        double lo = r.minY, hi = r.maxY;
        do {
            out.Start(r.minX, hi);
            out.To(r.maxX, hi);
            out.Start(r.maxX, lo);
            out.To(r.minX, lo);
            lo += step;
            hi -= step;
        } while (!(0.1 * step > hi - lo));
        out.Start(r.minX, r.CentreY());
        out.To(r.maxX, r.CentreY());
        return;
    }
    const double g = (r.Height() - step) / 2;
    if (!(g > 0)) return;
    double y1 = r.minY + g, y2 = r.maxY - g;
    do {
        out.Start(r.minX, y1);
        out.To(r.maxX, y1);
        out.Start(r.maxX, y2);
        out.To(r.minX, y2);
        y1 -= step;
        y2 += step;
    } while (y1 >= r.minY + 0.1 * step);
}

// ---- Concentric circles k and rectangles t ----------------------------------------------------------

void Circle(PatternWriter& out, double cx, double cy, double radius) {
    TVectorRecord points[kArcPointCapacity];
    int16_t count = 0;
    const float startX = static_cast<float>(cx + radius), startY = static_cast<float>(cy);
    ArcToPoints2(points, count, startX, startY, 0.0f, static_cast<float>(radius), static_cast<float>(radius), 0.0f,
                 static_cast<float>(kTwoPi));
    out.Start(startX, startY);
    for (int16_t i = 0; i < count; ++i) out.To(points[i].X, points[i].Y);
}

void ConcentricCircles(PatternWriter& out, char direction, const Rect& r, double step) {
    const double cx = r.CentreX(), cy = r.CentreY();
    const double limit = std::max(r.Width(), r.Height()) / 2 * kCornerReach;
    if (!(limit > 0)) return;
    if (direction == 'A') {
        for (double radius = limit; radius >= 0.1 * step || radius == limit; radius -= step) Circle(out, cx, cy, radius);
        return;
    }
    for (double radius = step; radius <= limit - 0.1 * step; radius += step) Circle(out, cx, cy, radius);
}

void RectangleLine(PatternWriter& out, const Rect& r) {
    out.Start(r.minX, r.maxY);
    out.To(r.minX, r.minY);
    out.To(r.maxX, r.minY);
    out.To(r.maxX, r.maxY);
    out.To(r.minX, r.maxY);
}

void ConcentricRectangles(PatternWriter& out, char direction, const Rect& r, double step) {
    if (direction == 'A') {
        for (Rect ring = r; ring.Width() >= 0.1 * step && ring.Height() >= 0.1 * step;
             ring = {ring.minX + step, ring.minY + step, ring.maxX - step, ring.maxY - step}) {
            RectangleLine(out, ring);
        }
        return;
    }
    const double gx = (r.Width() - step) / 2, gy = (r.Height() - step) / 2;
    if (!(gx > 0 && gy > 0)) return;
    const double g = std::min(gx, gy);
    Rect ring{r.minX + g, r.minY + g, r.maxX - g, r.maxY - g};
    for (;;) {
        RectangleLine(out, ring);
        ring = {ring.minX - step, ring.minY - step, ring.maxX + step, ring.maxY + step};
        if (!(ring.minX >= r.minX + 0.1 * step)) break;
    }
    // One ring further out: it may lie up to 0.9 steps outside the rectangle.
    RectangleLine(out, ring);
}

// ---- Round spiral C ------------------------------------------------------------------------------

struct Corner {
    double x, y;
    double dx, dy;  // distances to the rectangle's edges on the corner's own sides
};

// The corners of the round spiral, sharp, in the order they are passed.
std::vector<Corner> RoundSpiralCorners(char direction, const Rect& r, double stepX, double stepY) {
    const double cx = r.CentreX(), cy = r.CentreY();
    std::vector<Corner> corners;
    auto leftCorner = [&](double x, double y, bool top) {
        corners.push_back({x, y, x - r.minX, top ? r.maxY - y : y - r.minY});
    };
    auto rightCorner = [&](double x, double y, bool top) {
        corners.push_back({x, y, r.maxX - x, top ? r.maxY - y : y - r.minY});
    };
    bool leftDone = false, topDone = false, rightDone = false, bottomDone = false;
    if (direction == 'A') {
        // Clockwise inwards: left side up, top side right, right side down, bottom side left;
        // each side stops at the centre line.
        auto leftX = [&](int64_t k) { return std::min(r.minX + static_cast<double>(k) * stepX, cx); };
        auto rightX = [&](int64_t k) { return std::max(r.maxX - static_cast<double>(k) * stepX, cx); };
        auto topY = [&](int64_t k) { return std::max(r.maxY - static_cast<double>(k) * stepY, cy); };
        auto bottomY = [&](int64_t k) { return std::min(r.minY + static_cast<double>(k) * stepY, cy); };
        corners.push_back({r.minX, r.minY - stepY, 0, 0});
        for (int64_t k = 0; !(leftDone && topDone && rightDone && bottomDone); ++k) {
            leftDone = leftDone || leftX(k) >= cx;
            leftCorner(leftX(k), topY(k), true);
            topDone = topDone || topY(k) <= cy;
            rightCorner(rightX(k), topY(k), true);
            rightDone = rightDone || rightX(k) <= cx;
            rightCorner(rightX(k), bottomY(k), false);
            bottomDone = bottomDone || bottomY(k) >= cy;
            leftCorner(leftX(k + 1), bottomY(k), false);
        }
        return corners;
    }
    // Counter-clockwise outwards from the centre: down, right, up, left; each side stops at
    // the rectangle's edge.
    auto leftX = [&](int64_t k) { return std::max(cx - static_cast<double>(k) * stepX, r.minX); };
    auto rightX = [&](int64_t k) { return std::min(cx + static_cast<double>(k) * stepX, r.maxX); };
    auto topY = [&](int64_t k) { return std::min(cy + static_cast<double>(k) * stepY, r.maxY); };
    auto bottomY = [&](int64_t k) { return std::max(cy - static_cast<double>(k) * stepY, r.minY); };
    corners.push_back({cx, cy, cx - r.minX, cy - r.minY});
    for (int64_t k = 1; !(leftDone && topDone && rightDone && bottomDone); ++k) {
        leftDone = leftDone || leftX(k - 1) <= r.minX;
        leftCorner(leftX(k - 1), bottomY(k), false);
        bottomDone = bottomDone || bottomY(k) <= r.minY;
        rightCorner(rightX(k), bottomY(k), false);
        rightDone = rightDone || rightX(k) >= r.maxX;
        rightCorner(rightX(k), topY(k), true);
        topDone = topDone || topY(k) >= r.maxY;
        leftCorner(leftX(k), topY(k), true);
    }
    return corners;
}

// Writes the round spiral: each inner corner becomes a quadratic Bezier through the corner
// unless half a step exceeds one of its edge distances; points within 0.001 of the last
// written point in X and Y are left out.
void RoundSpiral(PatternWriter& out, char direction, const Rect& r, double step) {
    if (!(r.Width() > 0 || r.Height() > 0) || r.Width() < 0 || r.Height() < 0) return;
    double stepX, stepY;
    if (r.Height() / 2 >= r.Width() / 2) {
        stepY = step;
        stepX = step * (r.Width() / 2) / (r.Height() / 2);
    } else {
        stepX = step;
        stepY = step * (r.Height() / 2) / (r.Width() / 2);
    }
    const std::vector<Corner> corners = RoundSpiralCorners(direction, r, stepX, stepY);
    auto to = [&](double x, double y) {
        if (std::fabs(x - out.LastX()) < 0.001 && std::fabs(y - out.LastY()) < 0.001) return;
        out.To(x, y);
    };
    out.Start(corners[0].x, corners[0].y);
    for (size_t i = 1; i + 1 < corners.size(); ++i) {
        const Corner& c = corners[i];
        const Corner& prev = corners[i - 1];
        const Corner& next = corners[i + 1];
        const bool inHorizontal = prev.y == c.y, outHorizontal = next.y == c.y;
        const double dIn = inHorizontal ? c.dx : c.dy, dOut = outHorizontal ? c.dx : c.dy;
        if (step / 2 > c.dx || step / 2 > c.dy) {
            to(c.x, c.y);
            continue;
        }
        const double inLength = std::hypot(c.x - prev.x, c.y - prev.y);
        const double outLength = std::hypot(next.x - c.x, next.y - c.y);
        if (inLength <= 0 || outLength <= 0) {
            to(c.x, c.y);
            continue;
        }
        const double inCut = inLength < 2 * dIn ? inLength / 2 : dIn;
        const double outCut = outLength < 2 * dOut ? outLength / 2 : dOut;
        const double sx = c.x + (prev.x - c.x) * inCut / inLength, sy = c.y + (prev.y - c.y) * inCut / inLength;
        const double ex = c.x + (next.x - c.x) * outCut / outLength, ey = c.y + (next.y - c.y) * outCut / outLength;
        const int64_t segments = std::clamp<int64_t>(
            std::max(std::llround(std::nearbyint(inCut / step)), std::llround(std::nearbyint(outCut / step))), 2, 100);
        to(sx, sy);
        for (int64_t j = 1; j <= segments; ++j) {
            const double t = static_cast<double>(j) / static_cast<double>(segments), u = 1 - t;
            to(u * u * sx + 2 * u * t * c.x + t * t * ex, u * u * sy + 2 * u * t * c.y + t * t * ey);
        }
    }
    if (corners.size() > 1) to(corners.back().x, corners.back().y);
}

// ---- Spiral with round corners T ------------------------------------------------------------------

// A quarter arc clockwise (sweep -pi/2) from its start point at the start angle; a line to
// the start point first. Only points inside the rectangle when inside is given.
void CornerArc(PatternWriter& out, double startX, double startY, double startAngle, double radius,
               const Rect* inside) {
    const double sweep = -kPi / 2;
    double perRadian = std::max(4 * radius, 12 / kPi);
    if (perRadian > 80) perRadian = radius > 250 ? 115 : 80;
    const double ccx = startX - radius * std::cos(startAngle), ccy = startY - radius * std::sin(startAngle);
    std::vector<double> angles{startAngle};
    const double n = std::fabs(sweep) * perRadian;
    if (n > 2) {
        const int64_t inner = std::llround(std::nearbyint(n)) - 1;
        for (int64_t i = 1; i <= inner; ++i) angles.push_back(startAngle - static_cast<double>(i) / perRadian);
    } else if (n > 1.5) {
        angles.push_back(startAngle + sweep / 2);
    }
    angles.push_back(startAngle + sweep);
    for (size_t i = 0; i < angles.size(); ++i) {
        const double x = i == 0 ? startX : ccx + radius * std::cos(angles[i]);
        const double y = i == 0 ? startY : ccy + radius * std::sin(angles[i]);
        if (inside && (x < inside->minX || x > inside->maxX || y < inside->minY || y > inside->maxY)) continue;
        if (out.Empty()) out.Start(x, y);
        else out.To(x, y);
    }
}

void RoundCornerSpiral(PatternWriter& out, const Rect& r, double step, double cornerRadius) {
    Rect ring = r;
    double radius = std::max(0.0, cornerRadius);
    auto limitRadius = [&] { radius = std::min({radius, std::max(0.0, ring.Width() / 2), std::max(0.0, ring.Height() / 2)}); };
    limitRadius();
    auto to = [&](double x, double y) {
        if (out.Empty()) out.Start(x, y);
        else out.To(x, y);
    };
    if (ring.Width() > step / 2) {
        // The lower left arc of the ring one step below, as far as it lies in the rectangle.
        CornerArc(out, ring.minX + radius, ring.minY - step, 3 * kPi / 2, radius, &r);
    }
    // Without a point of that arc the path starts at the rectangle's lower left corner.
    if (out.Empty()) out.Start(ring.minX, ring.minY);
    while (ring.Height() >= step / 2 && ring.Width() >= step / 2) {
        // Each arc begins with the line along the side to its start point.
        CornerArc(out, ring.minX, ring.maxY - radius, kPi, radius, nullptr);
        CornerArc(out, ring.maxX - radius, ring.maxY, kPi / 2, radius, nullptr);
        CornerArc(out, ring.maxX, ring.minY + radius, 0, radius, nullptr);
        ring.minX += step;
        ring.maxX -= step;
        if (ring.Width() < step / 2) break;
        limitRadius();
        CornerArc(out, ring.minX + radius, ring.minY, -kPi / 2, radius, nullptr);
        ring.minY += step;
        ring.maxY -= step;
        limitRadius();
    }
    if (ring.maxX > ring.minX && ring.maxY > ring.minY) {
        to(ring.minX, ring.maxY);
        to(ring.maxX, ring.maxY);
    }
}

}  // namespace

void GenerateLinePattern(char letter, char direction, const std::string& target, float minX, float minY, float maxX,
                         float maxY, float step, float angleStep) {
    if (!UsableInput(minX, minY, maxX, maxY, step)) return CreateEmptyPattern(target);
    if ((letter == 'K' || letter == 'L') && angleStep <= kAdaptiveSpiralLimit)
        return GenerateEllipseSpiral(letter, direction, target, minX, minY, maxX, maxY, step);
    const Rect r{minX, minY, maxX, maxY};
    PatternWriter out(target, false);
    switch (letter) {
        case 'H': HorizontalLines(out, r, step, true); break;
        case 'I':
        case 'h': HorizontalLines(out, r, step, false); break;
        case 'V': VerticalLines(out, r, step, true); break;
        case 'W':
        case 'v': VerticalLines(out, r, step, false); break;
        case 'K':
        case 'L':
            if (std::isfinite(angleStep)) EllipticSpiral(out, letter, direction, r, step, angleStep, false);
            break;
        case 'M':
        case 'N':
        case 'O':
        case 'P': RadialSpokes(out, letter, r, step); break;
        case 'R': RectangularSpiral(out, direction, r, step); break;
        case 'S': ConvergingLines(out, direction, r, step); break;
        default: break;
    }
    out.Close();
}

void GenerateEllipseSpiral(char letter, char direction, const std::string& target, float minX, float minY,
                           float maxX, float maxY, float step) {
    if (!UsableInput(minX, minY, maxX, maxY, step)) return CreateEmptyPattern(target);
    PatternWriter out(target, false);
    EllipticSpiral(out, letter, direction, Rect{minX, minY, maxX, maxY}, step, 0.0, true);
    out.Close();
}

void GenerateConcentricPattern(char letter, char direction, const std::string& target, float minX, float minY,
                               float maxX, float maxY, float step) {
    if (!UsableInput(minX, minY, maxX, maxY, step)) return CreateEmptyPattern(target);
    const Rect r{minX, minY, maxX, maxY};
    {
        PatternWriter out(target, false);
        if (letter == 'k') ConcentricCircles(out, direction, r, step);
        else if (letter == 't') ConcentricRectangles(out, direction, r, step);
        out.Close();
    }
    if (letter != 'k') return;
    const std::string scratch = InWorkFolder(target == kScratchFile ? kTurnedPathFile : kScratchFile);
    ClipVectorFileToRect(InWorkFolder(target), scratch, false, minX, minY, maxX, maxY, 0.0f, 0.0f);
    CopyVectorFileWhole(scratch, InWorkFolder(target));
}

void GenerateSpiralPattern(char letter, char direction, const std::string& target, float minX, float minY,
                           float maxX, float maxY, float step, float cornerRadius) {
    if (!UsableInput(minX, minY, maxX, maxY, step)) return CreateEmptyPattern(target);
    const Rect r{minX, minY, maxX, maxY};
    {
        PatternWriter out(target, letter == 'C' || letter == 'T');
        if (letter == 'C') RoundSpiral(out, direction, r, step);
        else if (letter == 'T' && std::isfinite(cornerRadius)) RoundCornerSpiral(out, r, step, cornerRadius);
        out.Close();
    }
    if (letter == 'T' && direction != 'A') ReverseVectorFile(InWorkFolder(target));
}

}  // namespace zevo
