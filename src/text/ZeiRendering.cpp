/*
 * Turns the strokes of one ZEI character into vector records and writes them to a channel.
 * RenderZeiCharacter fixes the placement, then ZeiRenderer walks the records, follows the pen in
 * font coordinates and breaks arcs and splines into short lines. Points are placed by
 * TransformZeiRecord just before they enter RecordBuffer, which is shared: its lower part collects
 * output until a flush, while the slots from 4900 hold the raw points of an open spline.
 */
#include "text/ZeiRendering.h"

#include <algorithm>
#include <cmath>

#include "core/GeneralSettings.h"
#include "core/VectorChannels.h"
#include "text/ZeiFont.h"
#include "ui/VectorDrawing.h"

namespace zevo {

namespace {

// A flush follows as soon as 4900 records are pending, in slots 0 to 4899, so output never runs
// into the spline points above.
constexpr int32_t kPendingLimit = 4899;
constexpr int32_t kSplineBase = 4900;
constexpr int32_t kSplineRoom = 100;

struct Vec {
    double x, y;
};

Vec Sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
double Norm(Vec a) { return std::hypot(a.x, a.y); }
// The direction from a to b as a vector of length 1 ((0, 0) for equal points).
Vec Unit(Vec a, Vec b, double* length = nullptr) {
    const Vec d = Sub(b, a);
    const double l = Norm(d);
    if (length) *length = l;
    return l > 0 ? Vec{d.x / l, d.y / l} : Vec{0, 0};
}

class ZeiRenderer {
public:
    // One renderer serves one character: pen, spline state and pending count start from their
    // initial values and Run does not reset them all.
    ZeiRenderer(uint8_t channel, const TZeiPlacement& placement) : channel_(channel), place_(placement) {}

    void Run(uint16_t code) {
        TVectorRecord start{op::ContourStart, place_.X, place_.Y, 0};
        RecordBuffer[0] = start;
        MoveToWorld(place_.X, place_.Y);
        count_ = 1;
        // The start record in the buffer is already placed, while last_ keeps font coordinates. A
        // first move away from the origin replaces that record, and a move to the origin is
        // dropped as a duplicate.
        last_ = {op::ContourStart, 0, 0, 0};
        const int32_t begin = kZeiTableEnd + ZeiOffset(code), end = kZeiTableEnd + ZeiOffset(code + 1);
        for (int32_t p = begin; p < end; p += ZeiRecordLength(p)) {
            // A zero byte is filler of length 1 and has no op to read.
            if (ZeiByte(p) == 0) continue;
            if (!Stroke(p)) break;
            FlushWhenFull();
        }
        Flush();
    }

private:
    static double Value(int32_t wholeAt, int32_t hundredthsAt, bool isSigned) {
        return ZeiValue(ZeiWord(wholeAt), ZeiByte(hundredthsAt), isSigned);
    }

    // One stroke record; false ends the character.
    bool Stroke(int32_t p) {
        const int32_t length = ZeiRecordLength(p);
        const uint8_t opCode = ZeiByte(p + 1);
        // A record too short for its fields is damaged: the character ends there.
        auto needs = [&](int32_t n) { return length >= n; };
        switch (opCode) {
            case 1:
            case 2: {
                if (!needs(10)) return false;
                const double vx = Value(p + 2, p + 4, true), vy = Value(p + 6, p + 8, true);
                const bool line = ZeiByte(p + 5) == 'E';
                // Between ops 26 and 27 an absolute point only feeds the spline, whatever its
                // letter.
                if (opCode == 2 && splineOpen_) {
                    SplinePoint(vx, vy);
                    return true;
                }
                if (opCode == 1) {
                    penX_ += vx;
                    penY_ += vy;
                } else {
                    penX_ = vx;
                    penY_ = vy;
                    // An absolute move brings the pen back to height 0; lines keep the height that
                    // 101 records have built up.
                    if (!line) penZ_ = 0;
                }
                Emit({static_cast<uint8_t>(line ? op::Point : op::ContourStart), static_cast<float>(penX_),
                      static_cast<float>(penY_), static_cast<float>(penZ_)});
                return true;
            }
            case 101: {
                if (!needs(12)) return false;
                penX_ += Value(p + 2, p + 4, true);
                // Here the hundredths byte of y comes before its whole part, unlike x and z.
                penY_ += Value(p + 6, p + 5, true);
                penZ_ += Value(p + 8, p + 10, true);
                Emit({op::Point3D, static_cast<float>(penX_), static_cast<float>(penY_), static_cast<float>(penZ_)});
                return true;
            }
            case 3:
                if (!needs(12)) return false;
                Arc(Value(p + 2, p + 4, false), Value(p + 6, p + 5, true) * M_PI / 180.0,
                    Value(p + 8, p + 10, true) * M_PI / 180.0);
                return true;
            case 4:
            case 24:
                return true;
            case 26:
                // The point reached so far becomes P0 of the curve.
                splineOpen_ = true;
                splineCount_ = 0;
                StoreSplinePoint({op::Point, last_.X, last_.Y, last_.Z});
                return true;
            case 27:
                if (splineOpen_) {
                    splineOpen_ = false;
                    const int32_t m = splineCount_ - 1;
                    // At least five points are needed, since the tangent at P2 already looks ahead
                    // to P4; more than 100 did not fit the buffer. Outside that range no curve is
                    // drawn.
                    if (m >= 4 && m <= 99) Spline(m);
                }
                return true;
            default:
                return false;
        }
    }

    // The duplicate and move rules, then the record is appended.
    void Emit(const TVectorRecord& r) {
        if (r.Op != op::Point3D && r.Op == last_.Op && r.X == last_.X && r.Y == last_.Y) return;
        // Of two moves in a row only the later counts, so it takes the earlier one's slot. After a
        // flush count_ is 0 and the earlier move is already written, so it stays.
        if (r.Op == op::ContourStart && last_.Op == op::ContourStart && count_ > 0) --count_;
        Append(r);
    }

    void Append(const TVectorRecord& r) {
        last_ = r;
        TVectorRecord placed = r;
        // The height comes from penZ_, not from the record's own Z, which only survives in last_.
        TransformZeiRecord(placed, place_, static_cast<float>(penZ_));
        RecordBuffer[count_++] = placed;
        FlushWhenFull();
    }

    void Arc(double radius, double start, double sweep) {
        // k is the number of steps per radian. With k = 10 and a sweep of 1.5708, n is 15.7,
        // giving 15 points between at 0.1 to 1.5 rad and then the exact end. Rounding less one
        // keeps the last of them at least half a step before the end.
        double k = std::fabs(radius) / 5.0 * ArcPrecision;
        k = std::clamp(k, static_cast<double>(ArcStepsPerRadianMin), static_cast<double>(ArcStepsPerRadianMax));
        const double n = sweep * k;
        if (std::fabs(n) > 2 && k > 0) {
            // The current point lies on the circle at angle start, so going back by the radius in
            // that direction gives the centre.
            const double cx = last_.X - radius * std::cos(start), cy = last_.Y - radius * std::sin(start);
            const long steps = std::lround(std::fabs(n)) - 1;
            const double dir = sweep < 0 ? -1.0 : 1.0;
            for (long j = 1; j <= steps; ++j) {
                const double a = start + dir * j / k;
                Append({op::Point, static_cast<float>(cx + radius * std::cos(a)),
                        static_cast<float>(cy + radius * std::sin(a)), static_cast<float>(penZ_)});
            }
        }
        // The end is worked out from the pen in double, so neither the steps nor their float
        // rounding shift the strokes that follow.
        penX_ += radius * (std::cos(start + sweep) - std::cos(start));
        penY_ += radius * (std::sin(start + sweep) - std::sin(start));
        Append({op::Point, static_cast<float>(penX_), static_cast<float>(penY_), 0});
    }

    void SplinePoint(double x, double y) {
        penX_ = x;
        penY_ = y;
        // Compared as floats, since last_ holds floats; a repeated point would give a chord of
        // length 0 without a direction.
        if (static_cast<float>(x) == last_.X && static_cast<float>(y) == last_.Y) return;
        StoreSplinePoint({op::Point, static_cast<float>(x), static_cast<float>(y), static_cast<float>(penZ_)});
    }

    // Points beyond the hundredth have no room: they are counted, so that the curve is
    // not drawn, but not kept.
    void StoreSplinePoint(const TVectorRecord& r) {
        if (splineCount_ < kSplineRoom) RecordBuffer[kSplineBase + splineCount_] = r;
        if (splineCount_ < 1000000) ++splineCount_;
        last_ = r;
    }

    Vec P(int32_t i) const { return {RecordBuffer[kSplineBase + i].X, RecordBuffer[kSplineBase + i].Y}; }

    // The curve through P0, P2 ... P(m-1); P1 and Pm give the end directions.
    void Spline(int32_t m) {
        double lengthB, lengthC;
        Vec a = Unit(P(0), P(1));
        Vec b = Unit(P(0), P(2), &lengthB);
        Vec c = Unit(P(2), P(3), &lengthC);
        Vec s = P(0), t = a;
        for (int32_t k = 2; k <= m - 2; ++k) {
            double lengthD;
            const Vec d = Unit(P(k + 1), P(k + 2), &lengthD);
            // The tangent at P(k) is a mean of the chords on both sides, each weighted by how much
            // the direction changes on the far side, so the straighter side dominates. When
            // neither side bends both weights vanish, and the plain mean avoids dividing by 0.
            const double wB = Norm(Sub(d, c)), wC = Norm(Sub(b, a));
            Vec e;
            if (wB + wC < 0.00001)
                e = {(b.x + c.x) / 2, (b.y + c.y) / 2};
            else
                e = {(wB * b.x + wC * c.x) / (wB + wC), (wB * b.y + wC * c.y) / (wB + wC)};
            Segment(s, t, P(k), e, lengthB);
            s = P(k);
            t = e;
            a = b;
            b = c;
            lengthB = lengthC;
            c = d;
            lengthC = lengthD;
        }
        double lastLength;
        Unit(P(m - 2), P(m - 1), &lastLength);
        // With five points (m = 4) the loop draws P0 to P2 and this call P2 to P3, ending in the
        // direction of P4.
        Segment(s, t, P(m - 1), Unit(P(m - 1), P(m)), lastLength);
    }

    // The cubic from s (tangent t) to end (tangent e) over chord length l, sampled at
    // ArcSteps points.
    void Segment(Vec s, Vec t, Vec end, Vec e, double l) {
        Vec c2{0, 0}, c3{0, 0};
        if (l > 0) {
            const Vec q{(end.x - s.x) / l, (end.y - s.y) / l};
            // The coefficients make the cubic start at s with slope t and reach end with slope e
            // at u = l. If t and e both equal the chord direction, c2 and c3 are 0 and the segment
            // is straight. With l = 0 the points all fall on s.
            c2 = {(3 * q.x - 2 * t.x - e.x) / l, (3 * q.y - 2 * t.y - e.y) / l};
            c3 = {(t.x + e.x - 2 * q.x) / (l * l), (t.y + e.y - 2 * q.y) / (l * l)};
        }
        const int32_t n = place_.ArcSteps;
        for (int32_t j = 1; j <= n; ++j) {
            const double u = j * l / n;
            Append({op::Point, static_cast<float>(s.x + t.x * u + c2.x * u * u + c3.x * u * u * u),
                    static_cast<float>(s.y + t.y * u + c2.y * u * u + c3.y * u * u * u), static_cast<float>(penZ_)});
        }
    }

    void FlushWhenFull() {
        if (count_ > kPendingLimit) Flush();
    }
    void Flush() {
        uint16_t written = 0;
        // At most 4900 records are pending, so the count fits 16 bits.
        if (count_ > 0) WriteChannel(channel_, static_cast<uint16_t>(count_), written);
        count_ = 0;
    }

    uint8_t channel_;
    TZeiPlacement place_;
    int32_t count_ = 0;
    TVectorRecord last_{};
    double penX_ = 0, penY_ = 0, penZ_ = 0;
    bool splineOpen_ = false;
    int32_t splineCount_ = 0;
};

}  // namespace

void TransformZeiRecord(TVectorRecord& record, const TZeiPlacement& placement, float penZ) {
    const double hw = placement.HalfWidth;
    const double x1 = static_cast<double>(record.X) * placement.Scale * placement.XFactor;
    const double y1 = static_cast<double>(record.Y) * placement.Scale;
    record.Z = penZ;
    // Slant moves x by the height: x1 = 3, y1 = 10 and Slant 0.2 give x = 5. Shear then uses that
    // moved x, measured from HalfWidth, where the height stays unchanged.
    double x = x1 + y1 * placement.Slant;
    double y = y1 + (x - hw) * placement.Shear;
    if (placement.Angle != 0) {
        const double d = x - hw;
        const double r = std::sqrt(d * d + y * y);
        double phi;
        if (d != 0)
            phi = std::atan(y / d) + (d < 0 ? M_PI : 0.0);
        else
            phi = y < 0 ? -M_PI / 2 : M_PI / 2;
        x = hw + r * std::cos(phi + placement.Angle);
        y = r * std::sin(phi + placement.Angle);
    }
    record.X = static_cast<float>(x + placement.X);
    record.Y = static_cast<float>(y + placement.Y);
    if (placement.Draw) DrawVectorRecord(record);
}

void RenderZeiCharacter(uint8_t channel, uint16_t code, bool centred, float x, float y, float scale,
                        float xFactor, float slant, float shear, float angle, uint8_t arcSteps, bool draw) {
    if (code >= kZeiCharCount || !ZeiCharHasStrokes(code) || RecordBuffer == nullptr) return;
    TZeiPlacement place;
    place.X = x;
    place.Y = y;
    place.Scale = scale;
    place.XFactor = xFactor;
    place.Slant = slant;
    place.Shear = shear;
    place.Angle = angle;
    place.HalfWidth = centred ? GetZeiCharWidth(code) / 2 : 0.0f;
    place.ArcSteps = arcSteps;
    place.Draw = draw;
    // Example without shear: half width 5 and a quarter turn carry the origin to (5, -5), so X
    // drops by 5 and Y rises by 5. Draw is off for this trial so that nothing shows on screen.
    if (centred && angle != 0) {
        // The origin's place after the rotation is taken off, so that it lands on (x, y).
        TZeiPlacement atOrigin = place;
        atOrigin.X = atOrigin.Y = 0;
        atOrigin.Draw = false;
        TVectorRecord origin{op::Point, 0, 0, 0};
        TransformZeiRecord(origin, atOrigin, 0);
        place.X -= origin.X;
        place.Y -= origin.Y;
    }
    ZeiRenderer(channel, place).Run(code);
}

}  // namespace zevo
