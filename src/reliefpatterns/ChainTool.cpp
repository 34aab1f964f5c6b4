/*
 * Lays a chain of wire links along the contours of the active objects and stamps it into the
 * working relief. ComputeChain loads the records, then PlaceChainLinks walks each contour, sizes
 * its links through FitChainPitch and collects turned copies of the link templates in a
 * TChainLinks. Flat rings, studs and standing links are kept apart there, because they are stamped
 * one after the other with different cross-sections or base heights. FloatReliefMode decides which
 * of the two relief kinds is worked on and which error word is set. The dialog steps share one
 * TChainProperty by reference, and ParamsOf turns it into the parameters of the computation.
 */
#include "reliefpatterns/ChainTool.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "core/ArcPoints.h"
#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ScreenPixels.h"
#include "core/WorkFiles.h"
#include "relief/ActiveObjectsLoading.h"
#include "relief/FloatReliefWork.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/PathReliefKernel.h"
#include "reliefmodel/ProfileChoice.h"
#include "reliefmodel/ProfileStamping.h"
#include "reliefmodel/ProfileTables.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "reliefmodel/SurfaceToolProperties.h"
#include "relieftools/ContourReliefTool.h"
#include "ui/ChoiceMenus.h"
#include "ui/StepValues.h"
#include "ui/VectorDrawing.h"

namespace zevo {

namespace {

constexpr int16_t kChainCombineFlags = 9;
constexpr int16_t kValueRow = 6;
constexpr uint16_t kLinkColour = 13;
constexpr int kLinkDrawMode = 13;

TVectorRecord Rec(uint8_t o, double x, double y, double z) {
    return TVectorRecord{o, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

// Arc points appended to a template (op 10, Z 0).
void AppendArc(std::vector<TVectorRecord>& t, double sx, double sy, double rx, double ry, double start, double sweep) {
    // The callers pass the point where the arc begins as sx, sy, not its centre; a negative sweep
    // runs clockwise.
    TVectorRecord points[kArcPointCapacity];
    int16_t count = 0;
    ArcToPoints(points, count, static_cast<float>(sx), static_cast<float>(sy), 0.0f, static_cast<float>(rx),
                static_cast<float>(ry), static_cast<float>(start), static_cast<float>(sweep));
    t.insert(t.end(), points, points + count);
}

// The shapes of one link around the origin, with its long axis along x. They hold for one contour
// only, since fitting can change the radius and the straight length.
struct TTemplates {
    std::vector<TVectorRecord> Flat, Stud, Standing;
};

// R is the radius of the link ends, s the straight length and S the wire thickness. The link spans
// c = 2R + s along x, so R = 3 and s = 2 give x from -4 to 4. Flat is a clockwise outline that
// returns to its start, Stud crosses it at x = 0, and Standing is a line along x whose Z carries
// the side view.
void BuildTemplates(double R, double s, double S, int32_t sideShape, TTemplates& t) {
    const double pi = std::numbers::pi;
    const double c = 2.0 * R + s;
    t.Flat.clear();
    t.Flat.push_back(Rec(op::ContourStart, -s / 2, R, 0));
    // With s = 0 this point would coincide with the contour start, so the ring then consists of
    // the two half arcs alone.
    if (s > 0) t.Flat.push_back(Rec(op::Point, s / 2, R, 0));
    AppendArc(t.Flat, s / 2, R, R, R, pi / 2, -pi);
    if (s > 0) t.Flat.push_back(Rec(op::Point, -s / 2, -R, 0));
    AppendArc(t.Flat, -s / 2, -R, R, R, -pi / 2, -pi);
    t.Stud = {Rec(op::ContourStart, 0, R, 0), Rec(op::Point, 0, -R, 0)};

    t.Standing.clear();
    // Without a usable side shape the standing link is a plain two-point line at constant Z;
    // ComputeChain raises its base height when SideShape is 0 or less.
    if (S == 0.0 || sideShape < 1 || sideShape > 3) {
        t.Standing = {Rec(op::ContourStart, -c / 2, 0, 2 * S), Rec(op::Point, c / 2, 0, 2 * S)};
        return;
    }
    switch (sideShape) {
        case 1:
            t.Standing = {Rec(op::ContourStart, -c / 2, 0, 2 * S), Rec(op::Point3D, -c / 2, 0, 2 * S),
                          Rec(op::Point3D, c / 2, 0, 2 * S)};
            break;
        case 2:
            // After the start at Z 0 the line climbs over the first R / 2 in eight steps to 2S,
            // stays there, and drops over the last R / 2 to S. With S = 0.5 the climb goes from
            // 0.5625 to 1 and the drop from 0.9375 to 0.5.
            t.Standing.push_back(Rec(op::ContourStart, -c / 2, 0, 0));
            for (int i = 1; i <= 8; ++i)
                t.Standing.push_back(Rec(op::Point3D, -c / 2 + (R / 2) * i / 8, 0, S * (1 + i / 8.0)));
            t.Standing.push_back(Rec(op::Point3D, c / 2 - R / 2, 0, 2 * S));
            for (int i = 1; i <= 8; ++i)
                t.Standing.push_back(Rec(op::Point3D, c / 2 - R / 2 + (R / 2) * i / 8, 0, S * (2 - i / 8.0)));
            break;
        default: {
            t.Standing.push_back(Rec(op::ContourStart, -c / 2, 0, 0));
            std::vector<TVectorRecord> arc;
            // The arc is built in the x/y plane with a y radius of 1, so its Y is a factor from 0
            // to 1 that the next loop turns into a Z from 0 to 2S. The second arc mirrors this at
            // the other end, and the level part between them has length s.
            AppendArc(arc, -c / 2, 0, R, 1, pi, -pi / 2);
            for (const TVectorRecord& r : arc) t.Standing.push_back(Rec(op::Point3D, r.X, 0, 2 * S * r.Y));
            t.Standing.push_back(Rec(op::Point3D, c / 2 - R, 0, 2 * S));
            arc.clear();
            AppendArc(arc, c / 2 - R, 1, R, 1, pi / 2, -pi / 2);
            for (const TVectorRecord& r : arc) t.Standing.push_back(Rec(op::Point3D, r.X, 0, 2 * S * r.Y));
            break;
        }
    }
}

// Turns each template point about the origin first and then shifts it to the link centre; the
// other order would swing the link around the world origin. Z is left as it is. With draw the
// records are also traced on the screen, a contour start lifting the pen.
void AppendPlaced(const std::vector<TVectorRecord>& t, double cx, double cy, double angle, bool draw,
                  std::vector<TVectorRecord>& out) {
    const double ca = std::cos(angle), sa = std::sin(angle);
    for (size_t i = 0; i < t.size(); ++i) {
        TVectorRecord r = t[i];
        const double x = r.X * ca - r.Y * sa + cx, y = r.X * sa + r.Y * ca + cy;
        r.X = static_cast<float>(x), r.Y = static_cast<float>(y);
        out.push_back(r);
        if (draw) {
            if (r.Op == op::ContourStart)
                MoveToWorld(r.X, r.Y);
            else
                LineToWorld(r.X, r.Y);
        }
    }
}

}  // namespace

bool ChainSizesValid(const TChainParams& p) {
    // A radius of 3 allows wire from 0.05 to 1. The upper limit also keeps the unfitted pitch at
    // 4/3 of the radius or more, so FitChainPitch does not divide by zero and the walk in
    // PlaceChainLinks advances with each link. A NaN in either size fails the comparisons and is
    // refused.
    return p.LinkRadius >= 0.1f && p.WireThickness >= 0.05f && p.WireThickness <= p.LinkRadius / 3.0f;
}

void FitChainPitch(const TChainParams& p, double t, double& pitch, double& radius, double& straight, int32_t& links) {
    // A negative straight length only a stored property can hold counts as 0.
    const double sl = std::max(0.0f, p.StraightLength);
    const double L = 2.0 * (p.LinkRadius - p.WireThickness) + sl;
    pitch = L, radius = p.LinkRadius, straight = sl, links = 0;
    if (p.FitMode == 0 || !(t > 0.0)) return;
    // k counts pairs of links, not links, so that a flat and a standing link always come together.
    const double k = t / L / 2.0;
    double m = 0;
    if (p.FitMode == 1)
        m = std::nearbyint(k);
    else if (p.FitMode == 2)
        m = std::trunc(k);
    else
        m = (k - std::trunc(k) <= 0.05) ? std::nearbyint(k) : std::trunc(k) + 1;
    // A contour too short for one pair of links still gets one pair.
    m = std::max(m, 1.0);
    links = static_cast<int32_t>(2 * m);
    pitch = t / (2.0 * m);
    const double d = pitch - L;
    if (d > 0)
        straight = sl + d;
    else if (sl >= std::fabs(d))
        straight = sl - std::fabs(d);
    else
        straight = 0, radius = p.LinkRadius - (std::fabs(d) - sl) / 2.0;
}

// Appends to links without clearing it. Contours are handled separately: each one is measured,
// fitted, given its own templates and begun with a flat link.
void PlaceChainLinks(const std::vector<TVectorRecord>& records, const TChainParams& p, TChainLinks& links, bool draw) {
    if (draw) SetDrawMode(kLinkDrawMode, kLinkColour);
    size_t first = 0;
    // Runs one step past the last record, so that the last contour, which has no following start
    // record, is closed off too.
    for (size_t end = 1; end <= records.size(); ++end) {
        if (end < records.size() && records[end].Op != op::ContourStart) continue;
        const size_t n = end - first;
        const TVectorRecord* pts = records.data() + first;
        first = end;
        // A single point or a contour of zero length has no direction to lay a link along and is
        // left out.
        if (n < 2) continue;
        double t = 0;
        for (size_t i = 1; i < n; ++i) t += std::hypot(pts[i].X - pts[i - 1].X, pts[i].Y - pts[i - 1].Y);
        if (!(t > 0)) continue;
        double pitch = 0, R = 0, s = 0;
        int32_t count = 0;
        FitChainPitch(p, t, pitch, R, s, count);
        TTemplates tpl;
        BuildTemplates(R, s, p.WireThickness, p.SideShape, tpl);
        bool flat = true;
        auto place = [&](double bx, double by, double px, double py) {
            const double cx = (bx + px) / 2, cy = (by + py) / 2;
            // The link sits on the chord between its two ends. atan yields the slope only, so a
            // link walked from right to left is turned like one walked from left to right; equal x
            // values are split off because the quotient would divide by zero.
            const double angle = px == bx ? std::numbers::pi / 2 : std::atan((py - by) / (px - bx));
            links.LinkPoints.push_back(Rec(op::ContourStart, bx, by, 0));
            links.LinkPoints.push_back(Rec(op::Point, px, py, 0));
            if (flat) {
                AppendPlaced(tpl.Flat, cx, cy, angle, draw, links.Flat);
                // The stud is collected with its ring but not drawn.
                AppendPlaced(tpl.Stud, cx, cy, angle, false, links.Studs);
            } else {
                AppendPlaced(tpl.Standing, cx, cy, angle, draw, links.Standing);
            }
            flat = !flat;
        };
        // b is where the current link began, a is the position reached, and walked is the length
        // along the contour between them. The pitch is therefore measured along the path, and on a
        // bend the ends of a link lie closer together than the pitch.
        double bx = pts[0].X, by = pts[0].Y, ax = bx, ay = by, walked = 0;
        for (size_t i = 1; i < n; ++i) {
            const double qx = pts[i].X, qy = pts[i].Y;
            for (;;) {
                const double d = std::hypot(qx - ax, qy - ay);
                // One segment can hold several links, hence the inner loop. With pitch 7 a segment
                // of 20 ends links at 7 and 14 and carries 6 over, so the next link ends 1 into
                // the following segment. walked stays below the pitch here, which means d is above
                // zero when it divides.
                if (walked + d > pitch) {
                    const double f = (pitch - walked) / d;
                    const double px = ax + f * (qx - ax), py = ay + f * (qy - ay);
                    place(bx, by, px, py);
                    bx = ax = px, by = ay = py, walked = 0;
                    continue;
                }
                walked += d;
                ax = qx, ay = qy;
                // A link ending exactly on a contour point is placed at once and walked starts
                // again from zero.
                if (walked == pitch) {
                    place(bx, by, qx, qy);
                    bx = qx, by = qy, walked = 0;
                }
                break;
            }
        }
        // Rounding can leave the last fitted link slightly short of the pitch. A remainder lacking
        // less than half a wire thickness still gets its link, ending on the last point: with
        // pitch 7 and wire 0.5, anything over 6.75.
        if (walked > pitch - p.WireThickness / 2.0) place(bx, by, pts[n - 1].X, pts[n - 1].Y);
    }
}

// ---- The computation ------------------------------------------------------------------------------

namespace {

// Delivers the cross-section in two forms: the float relief is stamped from the points, the 16-bit
// relief from the resampled table.
void WireProfile(int32_t kind, float size, std::vector<TProfilePoint>& points, TProfileTable& table) {
    std::vector<TVectorRecord> records;
    GenerateProfile(kind, records, size, 0.0f);
    points.clear();
    for (const TVectorRecord& r : records) points.push_back(TProfilePoint{r.Op, r.X, r.Y});
    ResampleProfile(points.data(), static_cast<int32_t>(points.size()), table, 1.0f, 1.0f);
}

}  // namespace

void ComputeChain(const TChainParams& in, bool draw) {
    const bool isFloat = FloatReliefMode != 0;
    // Callers find the result in the error word of the relief kind in use, so it is reset before
    // any work and set to 1 on refusal.
    auto setError = [isFloat](int32_t v) {
        if (isFloat)
            ReliefStatus = static_cast<decltype(ReliefStatus)>(v);
        else
            CalcErrorCode = v;
    };
    setError(0);
    std::vector<TVectorRecord> records;
    TWorldRect box{};
    int32_t count = 0;
    LoadActiveObjectsBox(records, box, count);
    // Cut to the reported count, because PlaceChainLinks goes by the size of the vector.
    records.resize(static_cast<size_t>(std::max(count, 0)));
    if (count < 2 || !ChainSizesValid(in)) {
        setError(1);
        return;
    }
    TChainParams p = in;
    // Only the upper end is limited here; a factor of 0 or less switches the studs off further
    // down.
    p.StudFactor = std::min(p.StudFactor, 1.0f);
    TChainLinks links;
    PlaceChainLinks(records, p, links, draw);

    std::vector<TProfilePoint> wire, stud;
    auto wireTable = std::make_unique<TProfileTable>();
    auto studTable = std::make_unique<TProfileTable>();
    WireProfile(p.WireProfileKind, p.WireThickness, wire, *wireTable);
    WriteGeneratedProfile(p.WireProfileKind, WorkFilePath(kScratchFile), p.WireThickness, 0.0f);
    const bool studs = !links.Studs.empty() && p.StudFactor > 0;
    if (studs) WireProfile(p.WireProfileKind, p.StudFactor * p.WireThickness, stud, *studTable);
    // With a side shape the height of the standing link comes from the Z of its template, so its
    // base stays at BaseHeight. Without one the base is raised by the wire thickness instead: base
    // 1 and wire 0.5 give 1.5.
    const bool relative = p.SideShape > 0;

    if (isFloat) {
        auto state = std::make_unique<TStampState>();
        InitStampState(*state);
        state->DrawSpans = draw ? 1 : 0;
        state->BaseHeight = p.BaseHeight;
        OpenFloatReliefWork(state->Raster);
        if (!links.Flat.empty())
            StampProfileAlongPaths(*state, links.Flat.data(), static_cast<int32_t>(links.Flat.size()), wire.data(),
                                   static_cast<int32_t>(wire.size()), 1);
        // A later set is stamped only while the status is still 0, so an interruption in one set
        // skips the rest.
        if (studs && ReliefStatus == 0)
            StampProfileAlongPaths(*state, links.Studs.data(), static_cast<int32_t>(links.Studs.size()), stud.data(),
                                   static_cast<int32_t>(stud.size()), 1);
        if (!links.Standing.empty() && ReliefStatus == 0) {
            // These changes to the shared stamp state apply to the standing links alone, which is
            // why that set has to come last.
            state->Anchored = relative ? 1 : 0;
            if (!relative) state->BaseHeight = p.BaseHeight + p.WireThickness;
            StampProfileAlongPaths(*state, links.Standing.data(), static_cast<int32_t>(links.Standing.size()),
                                   wire.data(), static_cast<int32_t>(wire.size()), 1);
        }
        CloseFloatReliefWork(state->Raster, true, p.CombineMode);
        return;
    }
    TReliefWork raster;
    int32_t snapshotFlag = 0;
    OpenReliefWork(raster, snapshotFlag);
    if (!raster.RowTable.empty()) {
        if (!links.Flat.empty())
            StampPathProfileRecords(links.Flat.data(), static_cast<int32_t>(links.Flat.size()), raster, *wireTable,
                                    0.0f, true, p.BaseHeight, draw, false, false, false);
        if (studs && CalcErrorCode == 0)
            StampPathProfileRecords(links.Studs.data(), static_cast<int32_t>(links.Studs.size()), raster, *studTable,
                                    0.0f, true, p.BaseHeight, draw, false, false, false);
        if (!links.Standing.empty() && CalcErrorCode == 0)
            StampPathProfileRecords(links.Standing.data(), static_cast<int32_t>(links.Standing.size()), raster,
                                    *wireTable, GetProfileTableMax(*wireTable), true,
                                    relative ? p.BaseHeight : p.BaseHeight + p.WireThickness, draw, relative, false,
                                    false);
    }
    CloseReliefWork(raster, snapshotFlag, p.CombineMode);
}

// ---- The tool --------------------------------------------------------------------------------------

namespace {

// The property's field names do not match their use: LinkLength holds the link radius, LinkSpacing
// the straight length, LinkFactorA the wire thickness and LinkFactorB the stud factor. This is the
// one place where they are translated.
TChainParams ParamsOf(const TChainProperty& c) {
    TChainParams p;
    p.LinkRadius = c.LinkLength;
    p.StraightLength = c.LinkSpacing;
    p.WireThickness = c.LinkFactorA;
    p.StudFactor = c.LinkFactorB;
    p.SideShape = c.JoinKind;
    p.FitMode = c.BalanceKind;
    p.BaseHeight = c.LowerLimit;
    p.CombineMode = c.ChainOption;
    p.WireProfileKind = c.ChainType;
    return p;
}

std::string Msg(int16_t n, int length = -39) { return GetMessageText(n, length); }

// The steps keep references to c and a pointer to its ChainOption, so c has to outlive the
// returned object; both callers hold it on their stack until the run is over.
TReliefToolSteps ChainSteps(TChainProperty& c) {
    TReliefToolSteps tool;
    tool.Name = "RunChainTool";
    tool.AcceptedKinds = kAnyReliefToolKinds;
    tool.CombineFlags = kChainCombineFlags;
    tool.AcceptPicture = "_RELKETTE";
    tool.Mode = &c.ChainOption;
    tool.SetDefaults = [&c] { c = TChainProperty{}; };
    tool.ReadProperty = [&c](int32_t n) { ReadToolProperty(n, c); };
    tool.FillItems = [&c](TChoiceMenu& menu) {
        auto number = [](float v) { return FormatNumber(0, 3, v); };
        menu.Title = Msg(3321);
        menu.Items[0] = Msg(1860, 8) + ":" + number(c.LinkLength);
        menu.ItemPictures[0] = "_RELKETTERAD";
        menu.Items[1] = Msg(3322) + ":" + number(c.LinkSpacing);
        menu.ItemPictures[1] = "_RELKETTESTRECK";
        menu.Items[2] = Msg(3323) + ":" + number(c.LinkFactorA);
        menu.ItemPictures[2] = "_RELKETTESTARK";
        menu.Items[3] = Msg(3324) + ":" + number(c.LinkFactorB);
        menu.ItemPictures[3] = "_RELKETTEMITT";
        // Values other than 1 and 3 show the text of shape 2, including a stored 0 that
        // ComputeChain treats as no side shape.
        menu.Items[4] = Msg(3325) + ":" + Msg(c.JoinKind == 1 ? 446 : c.JoinKind == 3 ? 3317 : 3316);
        menu.ItemPictures[4] = "_RELKETTEVERB";
        menu.Items[5] = Msg(1848) + ":" +
                        (c.ChainType == 0                           ? Msg(2458)
                         : (c.ChainType == 1 || c.ChainType == 129) ? Msg(1728)
                                                                    : Msg(2459));
        menu.ItemPictures[5] = "_RELKETTTYP";
        const int16_t fit = c.BalanceKind == 0 ? 3318 : c.BalanceKind == 2 ? 3319 : c.BalanceKind == 3 ? 3320 : 2000;
        menu.Items[6] = Msg(3326) + ":" + Msg(fit);
        menu.ItemPictures[6] = "_RELKETTEAUSGL";
        menu.Items[7] = Msg(kMsgLowerLimit) + ":" + number(c.LowerLimit);
        menu.ItemPictures[7] = "GrenzeUnten";
    };
    // Items count from 1 here but from 0 in FillItems, so case 1 belongs to Items[0]; a new entry
    // has to be added in both places.
    tool.ActOnItem = [&c](int16_t item) {
        uint8_t exitCode = 0;
        switch (item) {
            case 1: InputValueStepped(Msg(1860), kValueRow, c.LinkLength, 0.1f, 100.0f, 0.5f, exitCode); break;
            case 2: InputValueStepped(Msg(3322), kValueRow, c.LinkSpacing, 0.0f, 100.0f, 0.5f, exitCode); break;
            // The limits apply to each value alone. Whether the wire suits the radius is decided
            // by ChainSizesValid when computing.
            case 3: InputValueStepped(Msg(3323), kValueRow, c.LinkFactorA, 0.05f, 10.0f, 0.2f, exitCode); break;
            case 4: InputValueStepped(Msg(3324), kValueRow, c.LinkFactorB, 0.0f, 1.0f, 0.2f, exitCode); break;
            // Steps through 1, 2, 3 and back to 1; a stored 0 moves on to 1 and cannot be chosen
            // again here.
            case 5: c.JoinKind = static_cast<int16_t>(c.JoinKind == 1 ? 2 : c.JoinKind == 2 ? 3 : 1); break;
            // Steps through 0, 129, 3 and back to 0. A stored 1 shows the same text as 129 but
            // goes to 0.
            case 6: c.ChainType = static_cast<int16_t>(c.ChainType == 0 ? 129 : c.ChainType == 129 ? 3 : 0); break;
            case 7:
                c.BalanceKind = static_cast<int16_t>(c.BalanceKind >= 0 && c.BalanceKind < 3 ? c.BalanceKind + 1 : 0);
                break;
            case 8: EnterToolHeight(Msg(kMsgLowerLimit), c.LowerLimit, kValueRow, false); break;
            default: break;
        }
    };
    tool.Compute = [&c](bool) { ComputeChain(ParamsOf(c), true); };
    tool.WriteProperty = [&c] { WriteToolProperty(WorkFilePath(kActiveObjectsFile), c); };
    return tool;
}

// Flag 0 stands for editing; the wrapper supplies it because the registered entry takes no
// argument.
void EditChain() { RunChainTool(0); }

}  // namespace

void RunChainTool(uint16_t runFlag) {
    TChainProperty c;
    RunReliefTool(ChainSteps(c), runFlag);
}

void RecomputeChain(int32_t n) {
    TChainProperty c;
    RecomputeReliefTool(ChainSteps(c), n);
}

void RegisterChainHooks() { RegisterReliefToolEntries(kChainOp, EditChain, RecomputeChain); }

}  // namespace zevo
