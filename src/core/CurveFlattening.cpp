#include "core/CurveFlattening.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

#include "core/ArcPoints.h"
#include "core/CheckedFiles.h"
#include "core/CurvePoints.h"
#include "core/FilePassHooks.h"
#include "core/GeneralSettings.h"
#include "core/Geometry.h"
#include "core/ScreenPixels.h"
#include "core/SplinePoints.h"
#include "core/VectorChannels.h"
#include "platform/Dc.h"
#include "platform/Files.h"

namespace zevo {

namespace {

// Room of the point arrays: an arc or a Bezier curve gives at most 1000 points, a Hermite
// call at most 2 x 255 (CurveResolution is a byte).
constexpr int kPointRoom = 1024;
static_assert(kPointRoom >= kArcPointCapacity && kPointRoom >= kCurvePointCapacity && kPointRoom >= 2 * 255);

// An arc whose last point lies closer than this to the kept contour start gets the start
// once more as its closing point (flag kFlattenCloseArcs).
constexpr double kCloseArcDistance = 0.02;
// The Z of the radii record of a whole drawn ellipse.
constexpr float kWholeEllipseMark = -1.0f;

// Phases of the spline window: 2 waits for the first op-18 point, 3 for the second,
// 4 holds P0 ... P3, 5 slides.
constexpr int16_t kSplineFirst = 2;
constexpr int16_t kSplineSecond = 3;

// "Nothing written yet": the record the duplicate test starts from.
constexpr TVectorRecord kNothingWritten{op::Empty, -99999.0f, -99999.0f, 0.0f};

// The state of one run: the records the duplicate test and the curves start from, the
// held-back contour start, the curve inputs collected so far and the output block.
struct FlattenRun {
    uint8_t flags = 0;
    float tolerance = 0;
    uint8_t target = 0;
    bool failed = false;  // a write fell short

    TVectorRecord lastWritten = kNothingWritten;
    TVectorRecord current = kNothingWritten;
    TVectorRecord pendingStart = kNothingWritten;
    bool startPending = false;
    TVectorRecord closingStart = kNothingWritten;  // op 0: none kept
    TVectorRecord bezier1{}, bezier2{};
    TVectorRecord ellipseRadii{};
    bool haveRadii = false;

    THermiteState2D spline{};
    int16_t splinePhase = 0;
    bool splineOpen = false;
    TPointStreamState stream{};

    TVectorRecord points[kPointRoom];
    TVectorRecord input[kBlockRecords];
    TVectorRecord output[kBlockRecords];
    uint16_t outputCount = 0;

    uint8_t PointOp() const { return (flags & kFlatten3D) != 0 ? op::Point3D : op::Point; }

    // Writes the output block through the target channel.
    void Flush() {
        if (outputCount == 0 || failed) return;
        std::memcpy(static_cast<void*>(RecordBuffer), output, outputCount * sizeof(TVectorRecord));
        uint16_t written = 0;
        WriteChannel(target, outputCount, written);
        if (written != outputCount) failed = true;
        outputCount = 0;
    }

    void Append(const TVectorRecord& r) {
        output[outputCount++] = r;
        if (outputCount == kBlockRecords) Flush();
    }

    // A record the run produces: a duplicate of the record written last only becomes
    // the current point; anything else is written and drawn.
    void Emit(const TVectorRecord& r) {
        if (r.Op == lastWritten.Op && std::fabs(static_cast<double>(r.X) - lastWritten.X) <= tolerance &&
            std::fabs(static_cast<double>(r.Y) - lastWritten.Y) <= tolerance && r.Z == lastWritten.Z) {
            current = r;
            return;
        }
        Append(r);
        DrawPassRecordHook(r);
        lastWritten = r;
        current = r;
    }

    // Before the first point of a contour: the held-back start is written unless it lies
    // on the record written last at the same Z, where the contour continues the last one.
    void ReleaseStart(float z) {
        if (!startPending) return;
        if (!SamePoint2D2(pendingStart, lastWritten) || pendingStart.Z != z) {
            startPending = false;
            Emit(pendingStart);
        }
    }

    void EmitPoints(int count, bool setZ, float z) {
        for (int i = 0; i < count; ++i) {
            TVectorRecord p = points[i];
            if ((flags & kFlatten3D) != 0) {
                p.Op = op::Point3D;
                if (setZ) p.Z = z;
            }
            Emit(p);
        }
    }

    void Arc(float radiusX, float radiusY, float startAngle, float sweep) {
        ReleaseStart(pendingStart.Z);
        int16_t count = 0;
        ArcToPoints(points, count, current.X, current.Y, current.Z, radiusX, radiusY, startAngle, sweep);
        EmitArcPoints(count);
    }

    // The drawn ellipse, with no elliptical arc after it.
    void WholeEllipse(const TVectorRecord& radii) {
        ReleaseStart(pendingStart.Z);
        int16_t count = 0;
        WholeEllipsePoints(radii, current.X, current.Y, current.Z, points, count);
        EmitArcPoints(count);
    }

    // The points of an arc from the current point, and the closing point it may need.
    void EmitArcPoints(int16_t count) {
        EmitPoints(count, false, 0);
        if (count <= 0 || closingStart.Op == op::Empty) return;
        const TVectorRecord last = points[count - 1];
        const double d = PointDistance2D(closingStart, last);
        if (d > 0 && d < kCloseArcDistance) {
            TVectorRecord closing = closingStart;
            if ((flags & kFlatten3D) != 0) {
                closing.Op = op::Point3D;
                closing.Z = last.Z;
            } else {
                closing.Op = op::Point;
            }
            Emit(closing);
        }
    }

    void ShiftSplineWindow() {
        for (int i = 0; i < 4; ++i) spline.Pts[i] = spline.Pts[i + 1];
    }

    // The Hermite spans of the window at the current point's Z.
    void SplineSpans(bool emitLast) {
        const float z = current.Z;
        HermiteSegment2D(spline, points, kHermiteAdvance, z, emitLast);
        EmitPoints(spline.Count, true, z);
    }

    void SplineEdge(const TVectorRecord& r) {
        if (!splineOpen) {
            ReleaseStart(r.Z);
            splineOpen = true;
            spline.Pts[1] = current;
            spline.Pts[0] = r;
            spline.Pts[0].X = static_cast<float>(2.0 * current.X - r.X);
            spline.Pts[0].Y = static_cast<float>(2.0 * current.Y - r.Y);
            splinePhase = kSplineFirst;
            return;
        }
        splineOpen = false;
        if (splinePhase == kSplineFirst) return;  // closed before any point: nothing to draw
        if (splinePhase == kSplineSecond) {
            // One point only: the Hermite directions are not set up; a straight piece.
            TVectorRecord p = spline.Pts[2];
            p.Op = PointOp();
            p.Z = current.Z;
            Emit(p);
            current = spline.Pts[2];
            return;
        }
        if (splinePhase == kHermiteAdvance) ShiftSplineWindow();
        spline.Pts[4] = r;
        SplineSpans(true);
        current = spline.Pts[3];
    }

    void SplinePoint(const TVectorRecord& r) {
        if (!splineOpen) return;  // outside the format: dropped
        if (splinePhase == kSplineFirst) {
            spline.Pts[2] = r;
            splinePhase = kSplineSecond;
        } else if (splinePhase == kSplineSecond) {
            spline.Pts[3] = r;
            splinePhase = kHermiteStart;
            HermiteSegment2D(spline, points, kHermiteStart, current.Z, false);
        } else {
            if (splinePhase == kHermiteAdvance)
                ShiftSplineWindow();
            else
                splinePhase = kHermiteAdvance;
            spline.Pts[4] = r;
            SplineSpans(false);
        }
    }

    void Record(const TVectorRecord& r) {
        switch (r.Op) {
            case op::ExtentsMin:
            case op::ExtentsMax:
            case op::HeaderThird:
            case op::HeaderFourth:
            case op::PathEnd:
            case op::Reserved22:
            case op::ToolGeometry:
            case op::ToolBall:
            case op::ToolName1:
            case op::ToolName2:
            case op::ToolZero:
            case op::ToolFunction:
            case op::ToolFeed:
            case op::ToolSpeed: Append(r); return;
            case op::PenChange: {
                lastWritten = kNothingWritten;
                TVectorRecord pen = r;
                pen.X = PenRecordLayer(r.X);
                Append(pen);
                return;
            }
            case op::Point:
            case op::Point3D:
                ReleaseStart(r.Z);
                Emit(r);
                return;
            case op::ContourStart:
                pendingStart = r;
                startPending = true;
                if ((flags & kFlattenCloseArcs) != 0) closingStart = r;
                return;
            case op::RapidMove: Emit(r); return;
            case op::Arc: Arc(r.X, r.X, r.Y, r.Z); return;
            case op::Bezier1: bezier1 = r; return;
            case op::Bezier2: bezier2 = r; return;
            case op::BezierEnd: {
                ReleaseStart(r.Z);
                int16_t count = 0;
                CubicBezierPoints(current, bezier1, bezier2, r, CurveResolution, points, count);
                EmitPoints(count, false, 0);
                return;
            }
            case op::SplineEdge: SplineEdge(r); return;
            case op::SplinePoint: SplinePoint(r); return;
            case op::EllipseRadii:
                ellipseRadii = r;
                haveRadii = true;
                if (IsWholeEllipse(r)) WholeEllipse(r);
                return;
            case op::EllipseArc:
                if (haveRadii && ellipseRadii.X > 0 && ellipseRadii.Y > 0)
                    Arc(ellipseRadii.X, ellipseRadii.Y, r.X, r.Y);
                return;
            case op::SmoothControl: AddSplineBufferPoint(stream, r); return;
            case op::SmoothEnd: {
                ReleaseStart(r.Z);
                const float z = current.Z;
                SmoothPointStream(stream, current, r);
                const int count = std::min<int>(stream.OutputCount, kPointStreamOutputCapacity);
                for (int i = 0; i < count; ++i) {
                    TVectorRecord p = stream.Output[i];
                    if ((flags & kFlatten3D) != 0) {
                        p.Op = op::Point3D;
                        p.Z = z;
                    }
                    Emit(p);
                }
                stream.BufferCount = 1;
                return;
            }
            default: return;
        }
    }
};

bool SameFile(const std::string& a, const std::string& b) { return platform::FullPath(a) == platform::FullPath(b); }

}  // namespace

bool IsWholeEllipse(const TVectorRecord& radii) {
    return radii.Op == op::EllipseRadii && radii.Z == kWholeEllipseMark && radii.X > 0 && radii.Y > 0;
}

void WholeEllipsePoints(const TVectorRecord& radii, float x, float y, float z, TVectorRecord* points,
                        int16_t& count) {
    count = 0;
    if (IsWholeEllipse(radii))
        ArcToPoints(points, count, x, y, z, radii.X, radii.Y, 0.0f, 2.0f * std::numbers::pi_v<float>);
}

float PenRecordLayer(float x) {
    const double layers = static_cast<double>(MaxLayer) + 1.0;
    if (!std::isfinite(x)) return 0.0f;
    const double pen = std::nearbyint(static_cast<double>(x));
    if (pen == kPenClearApproach) return kPenClearApproach;
    if (pen < 0) return 0.0f;
    return static_cast<float>(std::fmod(pen, layers));
}

void FlattenCurves(const std::string& source, const std::string& target, uint16_t colour, uint8_t flags,
                   float tolerance) {
    if (SameFile(source, target)) return;
    SetDrawMode(platform::R2_COPYPEN, colour);
    SetLineStyle(0, 0xFFFF, 1);
    DrawPassRecordHook(TVectorRecord{op::ContourStart, 0.0f, 0.0f, 0.0f});

    RecordBufferHold buffer;
    uint8_t in = 0, out = 0;
    OpenChannel(source, 1, in, 0);
    if (in == 0) return;
    OpenChannel(target, 2, out, 0);
    if (out == 0) {
        CloseChannel(in);
        return;
    }

    auto run = std::make_unique<FlattenRun>();
    run->flags = flags;
    run->tolerance = tolerance;
    run->target = out;
    run->stream.BufferCount = 1;
    run->spline.Steps = CurveResolution;

    uint16_t read = 0;
    do {
        ReadChannel(in, kBlockRecords, read);
        std::memcpy(static_cast<void*>(run->input), RecordBuffer, read * sizeof(TVectorRecord));
        for (uint16_t i = 0; i < read && !run->failed; ++i) run->Record(run->input[i]);
        if (read == kBlockRecords && PassEscapeHook()) break;
    } while (read == kBlockRecords && !run->failed);
    run->Flush();
    CloseChannel(out);
    CloseChannel(in);
}

void FlattenCurvesFile(const std::string& source, const std::string& target, uint16_t colour, uint8_t flags) {
    FlattenCurves(source, target, colour, flags, kFlattenTolerance);
}

}  // namespace zevo
