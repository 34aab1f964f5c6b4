#include "editing/LineDrawingCleanup.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/CurveFlattening.h"
#include "core/DoublePaths.h"
#include "core/Geometry.h"
#include "core/MachiningSections.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/RecordBlockFiles.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "drawing/VectorFileFilters.h"
#include "platform/Dc.h"
#include "platform/Files.h"
#include "toolpath/ContourDirection.h"
#include "toolpath/GridSnap.h"
#include "toolpath/SnapAndConvert.h"
#include "toolpath/VectorOptimisation.h"
#include "ui/ParamForms.h"
#include "ui/Questions.h"
#include "ui/RedrawModes.h"
#include "ui/SpecialDataQuestions.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"

namespace zevo {

namespace {

constexpr uint16_t kTraceBlock = 1000;
constexpr uint16_t kTraceDrawColour = 10;
// First and last point of a closed contour lie within this (2D).
constexpr double kClosedDistance = 0.001;
// Evaluated points per span of the smoothing spline (order 3).
constexpr int kSplineSteps = 5;
constexpr float kCornerAngle = 50.0f;
constexpr uint8_t kSection23 = 23;
constexpr uint16_t kPenPasses = 13;
constexpr uint16_t kTraceSelectionColour = 12;

// ---- Geometry ------------------------------------------------------------------------------

double Dist(const TVectorRecord& a, const TVectorRecord& b) {
    return std::hypot(static_cast<double>(b.X) - a.X, static_cast<double>(b.Y) - a.Y);
}

// True when the direction a -> p -> b turns by more than the corner angle. A leg of no
// length has no direction and makes no corner.
bool TurnsSharply(const TVectorRecord& a, const TVectorRecord& p, const TVectorRecord& b, double limit) {
    const double l1 = Dist(a, p), l2 = Dist(p, b);
    if (!(l1 > 0) || !(l2 > 0)) return false;
    const double sx = (static_cast<double>(p.X) - a.X) / l1 + (static_cast<double>(b.X) - p.X) / l2;
    const double sy = (static_cast<double>(p.Y) - a.Y) / l1 + (static_cast<double>(b.Y) - p.Y) / l2;
    return sx * sx + sy * sy < limit;
}

struct TTraceLimits {
    double h, reach, leg, chord;
};

TTraceLimits LimitsFor(uint8_t level, float h) {
    const double step = h;
    TTraceLimits l{step, 3 * step, 2 * step, ChordFactor(kCornerAngle)};
    if (level == 0) {
        l.reach = step / 2;
        l.leg = 4 * step;
    } else if (level >= 3) {
        l.leg = step;
    }
    return l;
}

// ---- Stage 1: remove the stair steps ----------------------------------------------------

// Cleans the points of one contour (Z as loaded: the distance to the previous point).
// Returns false when a closed contour collapses within the reach of one of its points.
bool CleanContour(std::vector<TVectorRecord>& p, const TTraceLimits& lim, std::vector<int32_t>& order) {
    const int32_t n = static_cast<int32_t>(p.size());
    if (n < 2) return true;
    const bool closed = Dist(p[0], p[n - 1]) <= kClosedDistance;
    // On a closed contour index 0 is the last point again and is skipped by the walks.
    auto prev = [&](int32_t i) { return i > 1 ? i - 1 : (closed ? n - 1 : 0); };
    auto next = [&](int32_t i) { return i < n - 1 ? i + 1 : (closed ? 1 : n - 1); };

    // The points are taken by rising Z, the first of equal ones first. A point's Z changes
    // only when it is processed or deleted (to a state above any step), so one sort gives
    // the order of the repeated search for the smallest Z.
    order.clear();
    for (int32_t i = 1; i < n; ++i)
        if (p[i].Z <= lim.h) order.push_back(i);
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return p[a].Z < p[b].Z; });

    for (const int32_t at : order) {
        if (p[at].Z > lim.h) continue;  // processed or deleted since
        const TVectorRecord P = p[at];
        int32_t a = at, b = at;
        bool back = false;
        do {
            const int32_t s = prev(a);
            if (s == a) break;  // open contour: stopped at its first point
            a = s;
            if (a == at) back = true;
        } while (!back && a > 0 && Dist(p[a], P) <= lim.reach);
        if (!back) {
            do {
                const int32_t s = next(b);
                if (s == b) break;  // open contour: stopped at its last point
                b = s;
                if (b == at) back = true;
            } while (!back && Dist(p[b], P) <= lim.reach);
        }
        if (back || a == at || b == at) {
            if (closed && back) return false;
            return true;
        }
        if (a == prev(at) && b == next(at)) {
            const bool corner = TurnsSharply(p[a], P, p[b], lim.chord) && Dist(p[a], P) >= lim.leg &&
                                Dist(P, p[b]) >= lim.leg;
            p[at].Z = corner ? kKeptCorner : kKeptPoint;
            continue;
        }
        // The line through A and the point after it against the line through the point
        // before B and B.
        const TVectorRecord& a1 = p[next(a)];
        const TVectorRecord& b0 = p[prev(b)];
        const double d1x = static_cast<double>(a1.X) - p[a].X, d1y = static_cast<double>(a1.Y) - p[a].Y;
        const double d2x = static_cast<double>(p[b].X) - b0.X, d2y = static_cast<double>(p[b].Y) - b0.Y;
        const double det = d1x * d2y - d1y * d2x;
        const double scale = std::hypot(d1x, d1y) * std::hypot(d2x, d2y);
        bool met = false;
        TVectorRecord x = P;
        if (scale > 0 && std::fabs(det) > 1e-12 * scale) {
            const double t = ((static_cast<double>(b0.X) - p[a].X) * d2y - (static_cast<double>(b0.Y) - p[a].Y) * d2x) / det;
            const double ix = p[a].X + t * d1x, iy = p[a].Y + t * d1y;
            if (std::hypot(ix - P.X, iy - P.Y) < lim.reach) {
                met = true;
                x.X = static_cast<float>(ix);
                x.Y = static_cast<float>(iy);
            }
        }
        if (!met) {
            p[at].Z = kKeptPoint;
            continue;
        }
        for (int32_t i = next(a); i != b; i = next(i)) p[i].Z = kDeletedPoint;
        if (TurnsSharply(p[a], P, p[b], lim.chord)) {
            p[at] = x;
            p[at].Z = kKeptCorner;
            if (at == n - 1 && closed) {
                p[0].X = x.X;
                p[0].Y = x.Y;
            }
        } else {
            p[at] = P;
            p[at].Z = kKeptPoint;
        }
    }
    return true;
}

// ---- Stage 2: corners exact, the runs between them smoothed ------------------------------

struct TWrittenPoint {
    double x, y;
    bool corner;
};

// Appends the clamped quadratic B-spline over the control points (start and end on the
// curve), kSplineSteps points per span, without its first point.
void AppendSpline(const std::vector<TWrittenPoint>& c, std::vector<TWrittenPoint>& out) {
    const size_t n = c.size();
    if (n < 3) {
        out.push_back(c.back());
        return;
    }
    // Spans as quadratic Bezier pieces: (c0, c1, m12), (m12, c2, m23) .. (m, c[n-2], c[n-1]).
    TWrittenPoint from = c[0];
    for (size_t i = 1; i + 1 < n; ++i) {
        const TWrittenPoint to = (i + 2 == n) ? c[n - 1]
                                              : TWrittenPoint{(c[i].x + c[i + 1].x) / 2, (c[i].y + c[i + 1].y) / 2, false};
        for (int j = 1; j <= kSplineSteps; ++j) {
            const double t = static_cast<double>(j) / kSplineSteps, u = 1 - t;
            out.push_back({u * u * from.x + 2 * u * t * c[i].x + t * t * to.x,
                           u * u * from.y + 2 * u * t * c[i].y + t * t * to.y, false});
        }
        from = to;
    }
    out.back() = c[n - 1];
}

// A point on the leg from corner c towards q, at its middle but not farther than h.
TWrittenPoint LegCut(const TWrittenPoint& c, const TWrittenPoint& q, double h) {
    const double len = std::hypot(q.x - c.x, q.y - c.y);
    if (!(len > 0)) return c;
    const double d = std::min(len / 2, h) / len;
    return {c.x + (q.x - c.x) * d, c.y + (q.y - c.y) * d, false};
}

// The points to write for a cleaned contour: corners exact, the ordinary points between
// them through the spline. Empty when fewer than two points are left. A closed contour is
// taken as the cycle of its points 1 .. n-1 (point 0 is the last point again, and the stair
// clean-up may have moved or deleted the last one); it is written from its first corner
// at or after its old start, so that the start is never left behind as a spike.
void ContourOutput(const std::vector<TVectorRecord>& p, const TTraceLimits& lim, std::vector<TWrittenPoint>& kept,
                   std::vector<TWrittenPoint>& out) {
    out.clear();
    kept.clear();
    const int32_t n = static_cast<int32_t>(p.size());
    const bool closed = n >= 2 && Dist(p[0], p[n - 1]) <= kClosedDistance;
    for (int32_t i = closed ? 1 : 0; i < n; ++i)
        if (p[i].Z != kDeletedPoint) kept.push_back({p[i].X, p[i].Y, p[i].Z == kKeptCorner});
    if (kept.size() < 2) return;
    const size_t m = kept.size();
    const bool cyclic = closed && m >= 3;
    auto rec = [](const TWrittenPoint& w) { return TVectorRecord{op::Point, static_cast<float>(w.x), static_cast<float>(w.y), 0}; };
    std::vector<bool> corner(m);
    for (size_t j = 0; j < m; ++j) {
        corner[j] = kept[j].corner;
        if (corner[j]) continue;
        size_t jp, jn;
        if (cyclic) {
            jp = (j + m - 1) % m;
            jn = (j + 1) % m;
        } else {
            if (j == 0 || j + 1 == m) continue;
            jp = j - 1;
            jn = j + 1;
        }
        const double l1 = std::hypot(kept[j].x - kept[jp].x, kept[j].y - kept[jp].y);
        const double l2 = std::hypot(kept[jn].x - kept[j].x, kept[jn].y - kept[j].y);
        if (l1 > lim.leg && l2 > lim.leg &&
            (std::max(l1, l2) > 10 * std::min(l1, l2) ||
             TurnsSharply(rec(kept[jp]), rec(kept[j]), rec(kept[jn]), lim.chord)))
            corner[j] = true;
    }
    std::vector<TWrittenPoint> seq;
    seq.reserve(m + 1);
    if (closed) {
        size_t start = m - 1;  // the old start, or the last point kept before it
        for (size_t k = 0; k < m; ++k)
            if (corner[(m - 1 + k) % m]) {
                start = (m - 1 + k) % m;
                break;
            }
        for (size_t k = 0; k < m; ++k) {
            const size_t j = (start + k) % m;
            seq.push_back({kept[j].x, kept[j].y, corner[j]});
        }
        seq.push_back(seq[0]);
    } else {
        for (size_t j = 0; j < m; ++j) seq.push_back({kept[j].x, kept[j].y, corner[j]});
    }
    // The ends of the run are anchors as the corners are.
    seq.front().corner = true;
    seq.back().corner = true;

    out.push_back(seq[0]);
    std::vector<TWrittenPoint> ctrl;
    size_t from = 0;
    for (size_t j = 1; j < seq.size(); ++j) {
        if (!seq[j].corner) continue;
        if (j == from + 1) {
            out.push_back(seq[j]);
        } else {
            ctrl.clear();
            ctrl.push_back(LegCut(seq[from], seq[from + 1], lim.h));
            for (size_t k = from + 1; k < j; ++k) ctrl.push_back(seq[k]);
            ctrl.push_back(LegCut(seq[j], seq[j - 1], lim.h));
            out.push_back(ctrl.front());
            AppendSpline(ctrl, out);
            out.push_back(seq[j]);
        }
        from = j;
    }
    if (closed && std::hypot(out.back().x - out[0].x, out.back().y - out[0].y) > kClosedDistance)
        out.push_back(out[0]);
}

// Shows the message of a raised arithmetic exception; false when none was raised.
bool ReportArithmeticFault() {
    const int raised = std::fetestexcept(FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW);
    if (raised == 0) return false;
    if (raised & FE_DIVBYZERO)
        ShowError(GetMessageText(kMsgDivisionByZero, -39));
    else if (raised & FE_OVERFLOW)
        ShowError(GetMessageText(kMsgArithmeticOverflow, -39));
    else
        ShowError(GetMessageText(kMsgArithmeticOverflow, -39) + " 3");
    return true;
}

// One contour as read: its records unchanged (to copy a contour that cannot be cleaned)
// and its points (Z the distance to the previous one).
struct TLoadedContour {
    std::vector<TVectorRecord> raw;
    std::vector<TVectorRecord> points;
    bool bad = false;
    void Clear() {
        raw.clear();
        points.clear();
        bad = false;
    }
};

}  // namespace

bool TraceLineDrawing(const std::string& source, const std::string& target, uint8_t level, float h,
                      int32_t minPoints) {
    RecordBlockReader in(kTraceBlock);
    if (!in.Open(source)) return false;
    RecordBlockWriter out(kTraceBlock);
    if (!out.Create(target)) return false;
    const TTraceLimits lim = LimitsFor(level, h);
    SetDrawMode(platform::R2_COPYPEN, kTraceDrawColour);

    TLoadedContour c;
    std::vector<int32_t> order;
    std::vector<TWrittenPoint> kept, written;
    bool complete = true;

    // Cleans and writes the contour in c; false when the work must end.
    auto finishContour = [&]() -> bool {
        if (c.bad) {
            for (const TVectorRecord& r : c.raw) out.Put(r);
        } else if (static_cast<int32_t>(c.points.size()) >= minPoints && !c.points.empty()) {
            std::feclearexcept(FE_ALL_EXCEPT);
            const bool valid = CleanContour(c.points, lim, order);
            if (valid) ContourOutput(c.points, lim, kept, written);
            if (ReportArithmeticFault()) return false;
            if (valid && written.size() >= 2) {
                for (size_t i = 0; i < written.size(); ++i) {
                    const TVectorRecord r{i == 0 ? op::ContourStart : op::Point, static_cast<float>(written[i].x),
                                          static_cast<float>(written[i].y), 0.0f};
                    out.Put(r);
                    if (i == 0)
                        MoveToWorld(r.X, r.Y);
                    else
                        LineToWorld(r.X, r.Y);
                }
            }
        }
        c.Clear();
        if (EscapePressed()) {
            CalcErrorCode = 1;
            return false;
        }
        return true;
    };

    bool inContour = false;  // an op-11 record began the records in c
    TVectorRecord r{};
    while (in.Next(r)) {
        if (r.Op == op::ContourStart) {
            if ((inContour || c.bad) && !finishContour()) {
                complete = false;
                break;
            }
            inContour = true;
            c.raw.push_back(r);
            c.points.push_back(TVectorRecord{r.Op, r.X, r.Y, 0.0f});
            continue;
        }
        c.raw.push_back(r);
        if (r.Op == op::Point && inContour) {
            if (static_cast<int32_t>(c.points.size()) >= kMaxTracePoints) {
                c.bad = true;
                continue;
            }
            TVectorRecord q{r.Op, r.X, r.Y, 0.0f};
            std::feclearexcept(FE_ALL_EXCEPT);
            q.Z = static_cast<float>(Dist(c.points.back(), q));
            if (ReportArithmeticFault()) {
                complete = false;
                break;
            }
            c.points.push_back(q);
        } else if (r.Op == op::Point || r.Op == op::Point3D) {
            c.bad = true;  // a line without a start, or a 3D point
        }
        if (!inContour && !c.bad) c.raw.pop_back();  // records ahead of the first contour are dropped
    }
    if (complete && (inContour || c.bad) && !finishContour()) complete = false;
    if (in.Failed()) complete = false;
    if (!out.Finish()) complete = false;
    return complete;
}

// ---- Command 642 -------------------------------------------------------------------------

namespace {

// The vector optimisation in the argument order of the clean-up: chord tolerance, merge
// distance, area tolerance, minimum contour size and grid step.
void TravelOrderPass(const std::string& file, uint16_t progress, float tolerance, float distance, float area,
                     float minSize, float grid) {
    OptimiseVectorFile(file, 2, false, grid, minSize, area, distance, tolerance, progress);
}

// The extra clean-up passes on file with step h; false when Esc ended them.
bool ExtraPasses(const std::string& file, float h, bool activeObjects) {
    ClearStatusLine();
    const float r = 1.05f * h;
    if (!activeObjects) {
        ReverseAllContours(file, kPenPasses);
        if (EscapePressed()) return false;
        TravelOrderPass(file, 12, r, r, 2.1f * h * h, 0.003f, 0.001f);
        if (EscapePressed()) return false;
        ReverseAllContours(file, CurrentLayerPen());
        if (EscapePressed()) return false;
    }
    TravelOrderPass(file, 12, r, r, 2.1f * h * h, 0.003f, 0.001f);
    return !EscapePressed();
}

// Puts scratch in place of the source in one rename; the source stays when it fails.
bool ReplaceSource(const std::string& scratch, const std::string& source) {
    if (CalcErrorCode != 0 || !platform::FileExists(scratch)) return false;
    return ReplaceFileWith(scratch, source);
}

}  // namespace

void SmoothLineDrawing() {
    const std::string active = WorkFilePath(kActiveObjectsFile);
    std::string source;
    uint16_t colour = 0;
    bool activeObjects = false;
    if (ActiveBufferInUse && GetRecordCount(active) > 0) {
        if (!ConfirmEditSpecialData(active, kTraceSelectionColour, 7)) return;
        source = active;
        colour = kTraceSelectionColour;
        activeObjects = true;
    } else {
        if (!ReturnActiveObjects(7)) return;
        source = CurrentLayerFileName();
        colour = CurrentLayerPen();
    }

    TTravelCopySettings settings{};
    ReadParamSection(kSection23, &settings, sizeof settings);
    TParamForm form{};
    form[0] = MakeParamField(GetMessageText(kMsgCleanupResolution, -39), 'I', 6, settings.Value0, 100, 500000);
    form[1] = MakeParamField(GetMessageText(kMsgCleanupLevel, -39), 'I', 1, settings.Byte25, 0, 3);
    form[2] = MakeYesNoField(GetMessageText(kMsgCleanupExtraPasses, -39), settings.Flag27 == 'J', 5);
    RunParameterFormPlain(GetMessageText(kMsgCleanupTitle, -39), form, 3);
    if (ExitCode(form) == 3) return;
    settings.Value0 = form[0].Value;
    const float typedLevel = form[1].Value;
    const float levelValue = std::nearbyint(std::clamp(typedLevel, 0.0f, 3.0f));
    settings.Byte25 = static_cast<uint8_t>(levelValue);
    const bool extra = form[2].Value == 1;
    settings.Flag27 = extra ? 'J' : 'N';
    WriteParamSection(kSection23, &settings, sizeof settings);

    const float typedResolution = form[0].Value;
    const float resolution = std::nearbyint(std::clamp(typedResolution, 100.0f, 500000.0f));
    const uint8_t level = settings.Byte25;
    TakeUndoSnapshot(activeObjects ? kUndoActiveObjects : kUndoCurrentLayer);
    HideSoftwareCursor();
    const float h = 25.4f / resolution;
    CalcErrorCode = 0;

    if (extra) {
        RemoveDoublePaths(source);
        if (!ExtraPasses(source, h, activeObjects)) return;
    } else {
        SnapAndCleanPathFile(source, 0, 0.001f);
    }
    const std::string traced = WorkFilePath(kScratchFile);
    if (!TraceLineDrawing(source, traced, level, h, 2)) return;
    const float q = level == 3 ? h / 15 : h / 20;
    TravelOrderPass(traced, kOptimiseSilent, q, q, 2 * q * q, 0.001f, 0.001f);
    if (EscapePressed()) return;

    DrawVectorFile(source, platform::R2_COPYPEN, PlateColour, 0);
    const std::string result = WorkFilePath("VekAR3.TMP");
    if (level >= 2) {
        const std::string copy = WorkFilePath("VekAR4.TMP");
        if (!CopyVectorFile(traced, copy, kCopyReplace | kCopyDraw | kCopyDropHeaders | kCopyDropPens, colour)) {
            RefreshView(2);
            return;
        }
        if (!ReplaceSource(copy, source)) {
            RefreshView(2);
            return;
        }
    } else {
        const std::string corners = WorkFilePath("VekAR4.TMP");
        SmoothVectorFileCorners(traced, corners, -1, h / 2);
        if (CalcErrorCode == 0) SnapAndConvertVectorFile(corners, result, 0, 5000, h / 2, 2 * std::numbers::pi_v<float>);
        if (CalcErrorCode == 0) FlattenCurvesFile(result, corners, colour, 0);
        if (!ReplaceSource(corners, source)) {
            RefreshView(2);
            return;
        }
        const float q4 = level == 3 ? h / 4 / 15 : h / 4 / 20;
        TravelOrderPass(source, kOptimiseSilent, q4, q4, 2 * q4 * q4, 0.001f, 0.001f);
    }

    if (extra) {
        if (ExtraPasses(source, h, activeObjects)) {
            TTravelCopySettings stored{};
            ReadParamSection(kSection23, &stored, sizeof stored);
            if (stored.Value0 > 199) {
                stored.Value0 /= 2;
                WriteParamSection(kSection23, &stored, sizeof stored);
            }
        }
    }
    if (!activeObjects) UpdateCurrentLayerRecordCount();
    RefreshView(2);
}

}  // namespace zevo
