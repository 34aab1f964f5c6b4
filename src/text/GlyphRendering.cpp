/*
 * Turns glyph records into polylines and places them in the world. A GlyphRenderer is fed one
 * record at a time through Command, which tracks the pen position in font units, flattens curves
 * into curve_ and passes the points to Emit. Emit applies the placement, and Store then appends to
 * a caller's list or fills the shared RecordBuffer, which Flush writes to the channel. RenderGlyph
 * feeds it from the current font and must call Finish for the last block, while
 * FlattenGlyphRecords uses a neutral placement and a list, so it needs no Finish.
 */
#include "text/GlyphRendering.h"

#include <cmath>
#include <memory>

#include "core/ArcPoints.h"
#include "core/CurvePoints.h"
#include "core/GeneralSettings.h"
#include "core/SplinePoints.h"
#include "core/VectorChannels.h"
#include "text/GlyphCoding.h"
#include "text/HzeFont.h"
#include "ui/Markers.h"
#include "ui/VectorDrawing.h"

namespace zevo {

namespace {

// An arc ending this close to the contour start (font units), but not on it, ends on it.
constexpr double kArcCloseDistance = 0.02;
constexpr int16_t kStartMarker = 11;
// Size of curve_, which takes the points of an arc, a Bezier curve or a spline span in turn.
constexpr int kCurveRoom = 1001;

// Spline window states: opened with P0 and P1, then P2, P3 and P4 given.
enum SplineState : int { kSplineOpened = 2, kSplineP2 = 3, kSplineP3 = 4, kSplineRunning = 5 };

TVectorRecord Point(uint8_t opCode, double x, double y) {
    return TVectorRecord{opCode, static_cast<float>(x), static_cast<float>(y), 0.0f};
}

// One glyph's decoding and output.
class GlyphRenderer {
public:
    // Emit rotates about (C, 0), so the origin is moved here to bring the glyph's own (0, 0) back
    // to the caller's X, Y. With C = 3, no bend and a quarter turn, Emit sends (0, 0) to (3, -3)
    // and this shift adds (-3, +3). The caller's record itself changes, so X and Y must be set
    // again before it is reused.
    explicit GlyphRenderer(TGlyphPlacement& p) : p_(p) {
        c_ = p.Centred == 1 ? GetGlyphWidth(p.Code) / 2.0 : 0.0;
        if (p.Centred == 1 && p.Angle != 0.0f) {
            p.X = static_cast<float>(p.X - c_ * (1.0 - std::cos(p.Angle)));
            p.Y = static_cast<float>(p.Y + c_ * std::sin(p.Angle));
        }
        stream_ = std::make_unique<TPointStreamState>();
        stream_->BufferCount = 1;
        hermite_.Steps = CurveResolution;
    }

    void Command(const TVectorRecord& r) {
        switch (r.Op) {
        case op::ContourStart:
            // The start is only noted here; a contour without a drawing command thus leaves no
            // record behind.
            current_ = start_ = r;
            hasStart_ = true;
            pending_ = true;
            // Back to the constructor's value, so control points left from the previous contour do
            // not reach this one.
            stream_->BufferCount = 1;
            break;
        case op::Point:
            EmitPendingStart();
            Emit(op::Point, r.X, r.Y);
            current_ = r;
            break;
        case op::Arc:
            EmitPendingStart();
            Arc(r);
            break;
        case op::Bezier1:
            EmitPendingStart();
            bezier1_ = r;
            break;
        case op::Bezier2:
            bezier2_ = r;
            break;
        case op::BezierEnd: {
            int16_t n = 0;
            // The curve begins at current_, which may therefore move to the end point only after
            // this call.
            CubicBezierPoints(current_, bezier1_, bezier2_, r, CurveResolution, curve_, n);
            EmitAll(curve_, n);
            current_ = r;
            break;
        }
        case op::SplineEdge:
            // The same op opens and closes a spline; its point is a handle that shapes the end of
            // the curve, not a point the curve must reach.
            if (splineOpen_) {
                CloseSpline(r);
            } else {
                EmitPendingStart();
                OpenSpline(r);
            }
            break;
        case op::SplinePoint:
            SplinePoint(r);
            break;
        case op::SmoothControl:
            EmitPendingStart();
            AddSplineBufferPoint(*stream_, r);
            break;
        case op::SmoothEnd:
            SmoothPointStream(*stream_, current_, r);
            EmitAll(stream_->Output, stream_->OutputCount);
            // Without output the pen stays where it was.
            if (stream_->OutputCount > 0) current_ = stream_->Output[stream_->OutputCount - 1];
            break;
        case op::PenChange:
            // Bypasses Emit, so X and Y keep their values and nothing is drawn. A start still
            // pending is not forced out, so a pen change right after a start comes out ahead of
            // it.
            Store(Point(op::PenChange, r.X, r.Y));
            break;
        default:
            break;
        }
    }

    // Writes what the buffer still holds.
    void Finish() { Flush(); }
    // Points go to the list instead of the channel.
    void CollectInto(std::vector<TVectorRecord>* sink) { sink_ = sink; }

private:
    // ---- Output -------------------------------------------------------------------------

    void Store(const TVectorRecord& r) {
        if (sink_) {
            sink_->push_back(r);
            return;
        }
        RecordBuffer[count_++] = r;
        // Flushing as soon as the block is full keeps count_ a valid index for the next record.
        if (count_ == kBlockRecords) Flush();
    }

    void Flush() {
        // With channel 0 the records are dropped, yet count_ is still reset, so a glyph that is
        // only drawn cannot overrun the buffer.
        if (count_ > 0 && p_.Channel != 0) {
            uint16_t written = 0;
            WriteChannel(static_cast<uint8_t>(p_.Channel), count_, written);
        }
        count_ = 0;
    }

    // Transforms a point in font units and puts it out (and draws it).
    void Emit(uint8_t opCode, double gx, double gy) {
        // The order matters: scale, slant, bend, rotation, then origin, with the bend working on
        // the slanted x. For (3, 4) with scale 2, width factor 1, slant 0.5, bend 0.1 and C = 0, x
        // goes from 6 to 10 and y from 8 to 9.
        const double x1 = gx * p_.Scale * p_.WidthFactor;
        const double y1 = gy * p_.Scale;
        double x2 = x1 + y1 * p_.Slant;
        double y2 = y1 + (x2 - c_) * p_.Bend;
        if (p_.Angle != 0.0f) {
            const double cs = std::cos(p_.Angle), sn = std::sin(p_.Angle);
            // Kept apart because x2 is overwritten before y2 needs the old offset.
            const double dx = x2 - c_;
            x2 = c_ + dx * cs - y2 * sn;
            y2 = dx * sn + y2 * cs;
        }
        const TVectorRecord out = Point(opCode, p_.X + x2, p_.Y + y2);
        Store(out);
        if (p_.Draw != 1) return;
        if (opCode == op::Point) {
            // The marker waits for the first line of the contour, so a start without a line shows
            // none.
            if (lastDrawnWasStart_) DrawMarker(kStartMarker, drawnStart_.X, drawnStart_.Y);
            LineToWorld(out.X, out.Y);
            lastDrawnWasStart_ = false;
        } else {
            MoveToWorld(out.X, out.Y);
            drawnStart_ = out;
            lastDrawnWasStart_ = true;
        }
    }

    void EmitAll(const TVectorRecord* points, int n) {
        for (int i = 0; i < n; ++i) Emit(op::Point, points[i].X, points[i].Y);
    }

    void EmitPendingStart() {
        if (!pending_) return;
        pending_ = false;
        Emit(op::ContourStart, start_.X, start_.Y);
    }

    // ---- Arcs -----------------------------------------------------------------------------

    void Arc(const TVectorRecord& r) {
        int16_t n = 0;
        ArcToPoints(curve_, n, current_.X, current_.Y, 0.0f, r.X, r.X, r.Y, r.Z);
        if (n <= 0) return;
        // The last point is held back because it may still be moved onto the contour start.
        EmitAll(curve_, n - 1);
        TVectorRecord last = curve_[n - 1];
        if (hasStart_) {
            const double d = std::hypot(static_cast<double>(last.X) - start_.X, static_cast<double>(last.Y) - start_.Y);
            // Closes the contour exactly: with the start at (0, 0), an end at (0.003, 0.004) is
            // 0.005 away and becomes (0, 0), while one 0.03 away stays.
            if (d > 0.0 && d < kArcCloseDistance) last = Point(op::Point, start_.X, start_.Y);
        }
        Emit(op::Point, last.X, last.Y);
        current_ = last;
    }

    // ---- Akima spline ---------------------------------------------------------------------

    void OpenSpline(const TVectorRecord& handle) {
        splineOpen_ = true;
        const TVectorRecord s = current_;
        hermite_.Pts[1] = s;
        // The point before the start is the handle mirrored through it: start (10, 0) and handle
        // (12, 1) give (8, -1).
        hermite_.Pts[0] = Point(op::Point, 2.0 * s.X - handle.X, 2.0 * s.Y - handle.Y);
        spline_ = kSplineOpened;
    }

    void Segment(bool withEnd) {
        HermiteSegment2D(hermite_, curve_, kHermiteAdvance, 0.0f, withEnd);
        EmitAll(curve_, hermite_.Count);
    }

    void ShiftWindow() {
        // Leaves Pts[4] a duplicate of Pts[3], so the caller must set Pts[4] next.
        for (int i = 0; i < 4; ++i) hermite_.Pts[i] = hermite_.Pts[i + 1];
    }

    void SplinePoint(const TVectorRecord& r) {
        if (!splineOpen_) return;  // a spline point outside a spline is ignored
        // The state equals the number of filled window entries; once all five are in use, each new
        // point shifts the window first.
        switch (spline_) {
        case kSplineOpened:
            hermite_.Pts[2] = r;
            spline_ = kSplineP2;
            break;
        case kSplineP2:
            hermite_.Pts[3] = r;
            HermiteSegment2D(hermite_, curve_, kHermiteStart, 0.0f, false);
            spline_ = kSplineP3;
            break;
        case kSplineP3:
            hermite_.Pts[4] = r;
            Segment(false);
            spline_ = kSplineRunning;
            break;
        default:
            ShiftWindow();
            hermite_.Pts[4] = r;
            Segment(false);
            break;
        }
    }

    void CloseSpline(const TVectorRecord& handle) {
        splineOpen_ = false;
        if (spline_ >= kSplineP3) {
            // Only a full window has to make room for the handle. Either way the last spline point
            // then stands in Pts[3], which becomes the pen position.
            if (spline_ == kSplineRunning) ShiftWindow();
            hermite_.Pts[4] = handle;
            Segment(true);
            current_ = hermite_.Pts[3];
        } else if (spline_ == kSplineP2) {
            // Too few points for a curve: a straight line to the one spline point.
            Emit(op::Point, hermite_.Pts[2].X, hermite_.Pts[2].Y);
            current_ = hermite_.Pts[2];
        }
        spline_ = 0;
    }

    TGlyphPlacement& p_;
    // Not owned; while it is set, RecordBuffer stays untouched.
    std::vector<TVectorRecord>* sink_ = nullptr;
    double c_ = 0.0;
    uint16_t count_ = 0;
    // Pen position in font units, before any placement.
    TVectorRecord current_{op::ContourStart, 0.0f, 0.0f, 0.0f};
    TVectorRecord start_{};
    bool hasStart_ = false;
    bool pending_ = false;
    TVectorRecord bezier1_{};
    TVectorRecord bezier2_{};
    THermiteState2D hermite_{};
    int spline_ = 0;
    bool splineOpen_ = false;
    std::unique_ptr<TPointStreamState> stream_;
    TVectorRecord curve_[kCurveRoom];
    // In world coordinates, unlike start_.
    TVectorRecord drawnStart_{};
    bool lastDrawnWasStart_ = false;
};

}  // namespace

void FlattenGlyphRecords(const TVectorRecord* records, size_t count, std::vector<TVectorRecord>& points,
                         std::vector<size_t>* ends) {
    // Channel, angle, slant, bend and Draw stay zero, so Emit passes coordinates through
    // unchanged.
    TGlyphPlacement placement{};
    placement.Scale = 1.0f;
    placement.WidthFactor = 1.0f;
    GlyphRenderer renderer(placement);
    renderer.CollectInto(&points);
    for (size_t i = 0; i < count; ++i) {
        renderer.Command(records[i]);
        // With an empty list at entry, a start and two lines give 0, 2, 3, since the start comes
        // out together with the first line.
        if (ends) ends->push_back(points.size());
    }
}

void RenderGlyph(TGlyphPlacement& placement) {
    if (placement.Code < kFirstGlyphCode || !HasGlyph(placement.Code)) return;
    TGlyphReader reader;
    if (!reader.Open(placement.Code, true)) return;
    // Must outlive Finish, because the records wait in the shared RecordBuffer until then.
    RecordBufferHold hold;
    GlyphRenderer renderer(placement);
    TVectorRecord record;
    while (reader.Next(record)) renderer.Command(record);
    // Writes the last, partly filled block, which nothing else would flush.
    renderer.Finish();
}

bool RenderGlyphIntoFile(const std::string& file, uint16_t code, float x) {
    uint8_t channel = 0;
    OpenChannel(file, 2, channel, 2);
    if (channel == 0) return false;
    TGlyphPlacement p{};
    p.Channel = channel;
    p.Code = code;
    p.X = x;
    p.Scale = 1;
    p.WidthFactor = 1;
    RenderGlyph(p);
    CloseChannel(channel);
    // Also true when the font has no such glyph; the file then receives no records.
    return true;
}

}  // namespace zevo
