/*
 * Builds a woven lattice of height-carrying lines over the loaded contours, writes it to a scratch
 * work file and stamps a profile along it into the 16-bit or the float relief. ApplyGridPattern is
 * the common path: it checks the profile, loads the objects and hands both to the kernel that
 * FloatReliefMode selects. Each kernel first writes its own lines, then opens the work relief,
 * stamps, empties the outside and closes with the combine mode. The dialog side wraps this in
 * callbacks that share one property record for editing, computing and storing.
 */
#include "reliefpatterns/GridPatternTool.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "core/CheckedFiles.h"
#include "core/CurvePoints.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/VectorChannels.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "relief/ActiveObjectsLoading.h"
#include "relief/ContourFill.h"
#include "relief/FloatContourFill.h"
#include "relief/FloatReliefWork.h"
#include "relief/ProjectFilePaths.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/PathReliefKernel.h"
#include "reliefmodel/ProfileChoice.h"
#include "reliefmodel/ProfileStamping.h"
#include "reliefmodel/ProfileTables.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "reliefmodel/ReliefToolServices.h"
#include "reliefpatterns/GridRotation.h"
#include "ui/ChoiceMenus.h"
#include "ui/ParamForms.h"

namespace zevo {

namespace {

constexpr size_t kProfileNameLength = 255;
constexpr int16_t kGridCombineFlags = 5;
constexpr int16_t kLowerLimitRow = 6;
// GridLineWriter::Curve sizes its point buffer from this as steps + 1.
constexpr int16_t kBezierSteps = 10;
constexpr uint8_t kFormCancelled = 3;
// Written by the outside fill of the float relief; the 16-bit relief uses the raw value below for
// the same purpose.
constexpr float kEmptyFloatCell = -9999.999f;
constexpr int16_t kEmptyRawCell = -32767;

TVectorRecord Rec(uint8_t op, double x, double y, double z) {
    return TVectorRecord{op, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

// Writes the points of one lattice line, straight or smoothed. A smoothed line holds its
// points back until a point that ends a ramp arrives; the held points then become the
// control points of a Bezier curve (in the vertical plane of the line: its running
// coordinate against Z) that ends at the midpoint of the ramp.
class GridLineWriter {
public:
    GridLineWriter(std::vector<TVectorRecord>& out, bool smooth, bool alongY)
        : out_(out), smooth_(smooth), alongY_(alongY) {}

    // Sets the writer up for one line: the start becomes the first held point and no earlier
    // midpoint counts. A straight line goes out at once, a smoothed one waits for its first ramp.
    void Start(const TVectorRecord& start) {
        held_.assign(1, start);
        haveM0_ = false;
        if (!smooth_) out_.push_back(start);
    }
    // The caller sets endsRamp on the first point of each crossing after the start, so the last
    // held point is where the ramp began.
    void Add(const TVectorRecord& p, bool endsRamp) {
        if (!smooth_) {
            out_.push_back(p);
            return;
        }
        if (!endsRamp) {
            held_.push_back(p);
            return;
        }
        const TVectorRecord& last = held_.back();
        // Midpoint of the ramp, summed as double before halving: from X 2.5, Z 0 to X 5.5, Z 4 it
        // lies at X 4, Z 2.
        const TVectorRecord m = Rec(op::Point3D, (static_cast<double>(p.X) + last.X) / 2,
                                    (static_cast<double>(p.Y) + last.Y) / 2, (static_cast<double>(p.Z) + last.Z) / 2);
        // Before the first midpoint a curve has nowhere to start, so the points run straight to m.
        // Curve handles just one or two control points, so a longer run goes out straight as well.
        if (!haveM0_ || held_.size() > 2) {
            out_.insert(out_.end(), held_.begin(), held_.end());
            out_.push_back(m);
        } else {
            Curve(m);
        }
        m0_ = m;
        haveM0_ = true;
        // The arriving point opens the next crossing. With a band, the band's end joins it and the
        // next curve is cubic; with W = 0 it stays alone and the curve is quadratic.
        held_.assign(1, p);
    }
    // Must follow the last Add of a smoothed line. If no ramp came, the held points are still
    // unwritten and all go out; otherwise the line runs straight from the last midpoint to the
    // last held point.
    void End() {
        if (!smooth_ || held_.empty()) return;
        if (!haveM0_)
            out_.insert(out_.end(), held_.begin(), held_.end());
        else
            out_.push_back(held_.back());
    }

private:
    // The running coordinate of a point along the line.
    float Along(const TVectorRecord& r) const { return alongY_ ? r.Y : r.X; }
    // Flattens a lattice point for the 2D Bezier routines: running coordinate as X, height as Y.
    TVectorRecord Plane(const TVectorRecord& r) const { return Rec(op::Point, Along(r), r.Z, 0); }

    void Curve(const TVectorRecord& m) {
        TVectorRecord points[kBezierSteps + 1];
        int16_t count = 0;
        if (held_.size() == 1)
            QuadraticBezierPoints2(Plane(m0_), Plane(held_[0]), Plane(m), kBezierSteps, points, count);
        else
            CubicBezierPoints2(Plane(m0_), Plane(held_[0]), Plane(held_[1]), Plane(m), kBezierSteps, points, count);
        // Back to 3D: q.X is the running coordinate and q.Y the height. The fixed coordinate comes
        // from m, since the points of one line share it.
        for (int16_t i = 0; i < count; ++i) {
            const TVectorRecord& q = points[i];
            if (alongY_)
                out_.push_back(Rec(op::Point3D, m.X, q.X, q.Y));
            else
                out_.push_back(Rec(op::Point3D, q.X, m.Y, q.Y));
        }
    }

    std::vector<TVectorRecord>& out_;
    bool smooth_;
    bool alongY_;
    std::vector<TVectorRecord> held_;
    // Midpoint of the previous ramp, where the next curve starts; valid only while haveM0_ is
    // true.
    TVectorRecord m0_{};
    bool haveM0_ = false;
};

std::string ActivePath() { return WorkFilePath(kActiveObjectsFile); }

// Limiting rfind to position 0 makes this a starts-with test.
bool IsStandardProfileName(const std::string& name) { return name.rfind("#Rad", 0) == 0; }

// The profile file a computation reads: a standard name is generated into its file.
std::string ProfileFileOf(const std::string& name) {
    std::string file = name;
    if (IsStandardProfileName(file)) EnsureDefaultProfile(file, kProfileNameLength, kProfileCurveSteps);
    return file;
}

}  // namespace

// ---- The lines -----------------------------------------------------------------------------------

std::vector<TVectorRecord> BuildGridLines(TWorldRect box, uint8_t smooth, float w, float a, float angle, float s) {
    std::vector<TVectorRecord> out;
    // The negated test also catches NaN. A spacing of 0 would keep the loops below from ending.
    if (!(s >= kGridMinSpacing)) s = kGridMinSpacing;
    box.X1 -= w;
    box.Y1 -= w;
    box.X2 += w;
    box.Y2 += w;
    if (angle != 0) box = RotateBoxBounds(box, angle);
    // A band wider than the spacing would overlap its neighbour. At W = S the ramps have no length
    // left: with S = 4 a band ends at x + 2, exactly where the next one begins.
    if (w > s) w = s;
    if (!(w >= 0)) w = 0;
    const bool smoothed = smooth != 0;
    const double minX = box.X1, minY = box.Y1, maxX = box.X2, maxY = box.Y2;
    const double half = w / 2.0;
    // With W = 0 a crossing is one point: its band start and end coincide.
    const bool bands = w > 0;

    // Lines along X, from the top down; the first is odd and starts at height 0.
    bool odd = true;
    // Positions come from j * s and not from a running sum, so rounding does not build up over
    // many lines. Starting at j = 1 with a strict limit keeps the lines off the box edges.
    for (int64_t j = 1;; ++j, odd = !odd) {
        const double y = maxY - static_cast<double>(j) * s;
        if (!(y > minY)) break;
        GridLineWriter line(out, smoothed, false);
        // The start record has Z 0; the k = 0 point at the same place then brings the crossing's
        // own height, 0 or A.
        line.Start(Rec(op::ContourStart, minX + half, y, 0));
        // A smoothed line takes in one more spacing, because its curves reach only to the midpoint
        // of the last ramp.
        const double xEnd = smoothed ? maxX + s : maxX + half;
        for (int64_t k = 0;; ++k) {
            const double x = minX + static_cast<double>(k) * s;
            if (!(x <= xEnd)) break;
            const double z = ((k % 2 == 0) == odd) ? 0.0 : a;
            if (k > 0) line.Add(Rec(op::Point3D, x - half, y, z), true);
            // With W = 0 the point above is already the whole crossing; k = 0 has no point above
            // and needs this one.
            if ((k == 0 || bands) && x + half < maxX) line.Add(Rec(op::Point3D, x + half, y, z), false);
        }
        line.End();
    }
    // Lines along Y, from the left; the first is odd and starts at height A.
    odd = true;
    for (int64_t j = 1;; ++j, odd = !odd) {
        const double x = minX + static_cast<double>(j) * s;
        if (!(x < maxX)) break;
        GridLineWriter line(out, smoothed, true);
        line.Start(Rec(op::ContourStart, x, maxY - half, 0));
        // This family runs downwards, so the signs of half and the limits are reversed against the
        // lines along X.
        const double yEnd = smoothed ? minY - s : minY - half;
        for (int64_t k = 0;; ++k) {
            const double y = maxY - static_cast<double>(k) * s;
            if (!(y >= yEnd)) break;
            // Swapped against the lines along X, so that one line is low and the other high where
            // they meet. Where the first lines of both families cross, k is 1 on both: the line
            // along X is at A, this one at 0.
            const double z = ((k % 2 == 0) == odd) ? a : 0.0;
            if (k > 0) line.Add(Rec(op::Point3D, x, y + half, z), true);
            if ((k == 0 || bands) && y - half > minY) line.Add(Rec(op::Point3D, x, y - half, z), false);
        }
        line.End();
    }
    return out;
}

// The lines are built parallel to the axes; a turned lattice is then read back from the file,
// turned and rewritten.
void GenerateGridLines(const std::string& file, const TWorldRect& box, uint8_t smooth, float w, float a, float angle,
                       float s) {
    WriteVectorRecords(file, BuildGridLines(box, smooth, w, a, angle, s), false);
    if (angle == 0) return;
    TWorldRect widened = box;
    widened.X1 -= w;
    widened.Y1 -= w;
    widened.X2 += w;
    widened.Y2 += w;
    // Widening by W on all sides leaves the centre in place. It must be the one RotateBoxBounds
    // turned the box about, or the turned lines would miss part of the objects.
    const TVectorRecord centre = Rec(op::Point, (static_cast<double>(widened.X1) + widened.X2) / 2,
                                     (static_cast<double>(widened.Y1) + widened.Y2) / 2, 0);
    RotateFileAbout(file, centre, static_cast<float>(angle * std::numbers::pi / 180.0));
}

// ---- The parameter form --------------------------------------------------------------------------

bool EditGridParameters(float& s, float& angle, float& a, float& w, uint8_t& smooth) {
    TParamForm form{};
    auto text = [](int16_t n) { return GetMessageText(n, -39); };
    // Field positions are tied to the reads after the form. The minimum spacing is the one
    // BuildGridLines enforces.
    form[0] = MakeParamField(text(kMsgGridSpacing), 'S', 8, s, kGridMinSpacing, 9999, 3);
    form[1] = MakeParamField(text(kMsgGridAngle), 'S', 8, angle, -360, 360, 3);
    form[2] = MakeParamField(text(kMsgGridOverHeight), 'S', 8, a, 0, 9999, 3);
    form[3] = MakeParamField(text(kMsgGridBarWidth), 'S', 8, w, 0, 9999, 3);
    form[4] = MakeParamField(text(kMsgGridSmooth), 'B', 5, static_cast<float>(smooth), 0, 1, 0);
    RunParameterFormPictured(text(kMsgGridParameters), form, 5, "RelGitterEing", 64, 124);
    if (ExitCode(form) == kFormCancelled) return false;
    s = form[0].Value;
    angle = form[1].Value;
    a = form[2].Value;
    w = form[3].Value;
    // The flag travels through the form as a float; rounding and clamping bring it back to exactly
    // 0 or 1.
    smooth = static_cast<uint8_t>(std::clamp(std::nearbyint(form[4].Value), 0.0f, 1.0f));
    return true;
}

// ---- The kernels ---------------------------------------------------------------------------------

void ComputeGridPatternRaw(std::vector<TVectorRecord>& records, int32_t count, const TWorldRect& box,
                           const TGridPatternProperty& p, const std::string& profile, bool draw) {
    const std::string lines = WorkFilePath(kScratchFile);
    GenerateGridLines(lines, box, p.GridOption, p.ExtentB, p.ExtentA, p.Angle, p.Spacing);
    std::string file = ProfileFileOf(profile);
    // ApplyGridPattern tests the file before it gets here; this second test covers callers that
    // come in directly.
    if (!FileOrMatchExists(file)) file.clear();
    EnsureDefaultProfile(file, kProfileNameLength, kProfileCurveSteps);
    // The 16-bit stamping takes its profile from this work file, so it is written before the stamp
    // call.
    ConvertToMirrorProfile(file, WorkFilePath(kProfileWorkFile));
    TReliefWork raster;
    int32_t snapshotFlag = 0;
    OpenReliefWork(raster, snapshotFlag);
    // Without rows there is no raster to work on: stamping and fill are skipped, but the close
    // call still runs.
    if (!raster.RowTable.empty()) {
        StampPathProfileFile(lines, p.EndStyle == 1, draw, false, p.LowerLimit, raster);
        // The fill has to come after the stamping, because the lines span the whole box and leave
        // marks outside the contours too. After an error it is skipped.
        if (CalcErrorCode == 0) {
            int32_t row = 0;
            FillContourInReliefWork(raster, row, records, count, box, kEmptyRawCell, false, draw);
        }
    }
    CloseReliefWork(raster, snapshotFlag, p.CombineMode);
}

// Float counterpart of ComputeGridPatternRaw: the profile is read into points and no mirrored file
// is made. The name must already lead to a file, since standard profiles are not generated here.
void ComputeGridPatternFloat(std::vector<TVectorRecord>& records, int32_t count, const TWorldRect& box,
                             const TGridPatternProperty& p, const std::string& profile, bool draw) {
    std::vector<TProfilePoint> points;
    ReadProfileFile(profile, points);
    // A longer profile is cut to its first kProfileMaxPoints points.
    if (points.size() > static_cast<size_t>(kProfileMaxPoints)) points.resize(kProfileMaxPoints);
    const std::string lines = WorkFilePath(kScratchFile);
    GenerateGridLines(lines, box, p.GridOption, p.ExtentB, p.ExtentA, p.Angle, p.Spacing);
    auto state = std::make_unique<TStampState>();
    // Initialised before its fields are set, so that the values from p stay in force.
    InitStampState(*state);
    state->Frame = box;
    state->DrawSpans = draw ? 1 : 0;
    state->BaseHeight = p.LowerLimit;
    OpenFloatReliefWork(state->Raster);
    if (ReliefStatus == 0 && !state->Raster.RowTable.empty()) {
        StampPathFile(lines, *state, points.data(), static_cast<int32_t>(points.size()), p.EndStyle);
        if (ReliefStatus == 0) FillContourInFloatWork(state->Raster, records, count, draw, false, kEmptyFloatCell, box);
    }
    CloseFloatReliefWork(state->Raster, true, p.CombineMode);
}

// The five trailing floats look alike to the compiler, so swapped arguments go unnoticed; w lands
// in ExtentB and a in ExtentA.
void ApplyGridPattern(uint8_t smooth, const std::string& profile, uint8_t edge, bool draw, uint8_t mode,
                      float lowerLimit, float w, float a, float angle, float s) {
    const std::string file = ProfileFileOf(profile);
    if (!FileOrMatchExists(file)) {
        // Leaves before loading, so neither the relief nor the line file is touched.
        CalcErrorCode = 1;
        return;
    }
    TGridPatternProperty p;
    p.ProfileFile = file;
    p.Spacing = s;
    p.Angle = angle;
    p.ExtentA = a;
    p.ExtentB = w;
    p.GridOption = smooth;
    p.LowerLimit = lowerLimit;
    p.EndStyle = edge;
    p.CombineMode = mode;
    std::vector<TVectorRecord> records;
    TWorldRect box{};
    int32_t count = 0;
    LoadActiveObjectsBox(records, box, count);
    if (FloatReliefMode != 0) {
        ComputeGridPatternFloat(records, count, box, p, file, draw);
        // The float code reports through ReliefStatus; copying it gives callers one code to look
        // at for both kinds of relief.
        if (ReliefStatus != 0) CalcErrorCode = ReliefStatus;
    } else {
        ComputeGridPatternRaw(records, count, box, p, file, draw);
    }
}

// The fixed words are tested before a name is treated as a path. Names starting with "#Rad" and an
// empty name pass through unchanged.
std::string GridProfileOfStoredName(const std::string& stored) {
    if (stored == kStoredStandardProfile) return kGridStandardProfile;
    if (stored == kNoProfileWord) return "";
    std::string name = stored;
    if (!name.empty() && !IsStandardProfileName(name)) ResolveProjectFile(name, kProfileNameLength);
    return name;
}

// ---- The tool ------------------------------------------------------------------------------------

namespace {

// Refreshes the line file for the dialog from the objects' bounds. The kernels write the same file
// anew, so a computation does not depend on this one.
void GenerateLinesOverObjects(const TGridPatternProperty& p) {
    TExtentsPair2D pair{};
    GetFileBoundsPair2DBuffered(ActivePath(), true, pair);
    const TWorldRect box{0, pair.Min.X, pair.Min.Y, 0, pair.Max.X, pair.Max.Y};
    GenerateGridLines(WorkFilePath(kScratchFile), box, p.GridOption, p.ExtentB, p.ExtentA, p.Angle, p.Spacing);
}

void ComputeFromProperty(const TGridPatternProperty& p, bool draw) {
    ApplyGridPattern(p.GridOption, p.ProfileFile, p.EndStyle, draw, p.CombineMode, p.LowerLimit, p.ExtentB, p.ExtentA,
                     p.Angle, p.Spacing);
}

// The callbacks hold references to p and preview, and Mode points into p, so both objects must
// outlive the returned tool.
TReliefToolSteps GridPatternSteps(TGridPatternProperty& p, TScreenRect& preview) {
    TReliefToolSteps tool;
    tool.Name = "RunGridPatternTool";
    tool.AcceptedKinds = kObjectsClosed;
    tool.CombineFlags = kGridCombineFlags;
    tool.AcceptPicture = "RelGitter";
    tool.Mode = &p.CombineMode;
    tool.JoinBeforeCompute = false;
    tool.SeparateContoursForRecompute = false;
    // Assigned in place, so tool.Mode still points at the live CombineMode.
    tool.SetDefaults = [&p] { p = TGridPatternProperty{}; };
    tool.ReadProperty = [&p](int32_t n) { ReadToolProperty(n, p); };
    tool.Resolve = [&p] { p.ProfileFile = GridProfileOfStoredName(p.ProfileFile); };
    tool.OpenDialog = [&p, &preview] {
        preview = ReliefToolPreviewBox();
        DrawToolProfilePreview(ProfileFileOf(p.ProfileFile), preview);
        GenerateLinesOverObjects(p);
    };
    tool.CloseDialog = [&preview] { preview = TScreenRect{}; };
    // Entries count from 0 here but from 1 in ActOnItem: Items[2], the line ends, is item 3 there.
    tool.FillItems = [&p](TChoiceMenu& menu) {
        menu.Title = GetMessageText(kMsgGridTitle, -39);
        menu.Items[0] = GetMessageText(kMsgGridParameters, -39);
        menu.ItemPictures[0] = "RelGitter";
        menu.Items[1] = GetMessageText(kMsgProfileItemGrid, -39);
        menu.ItemPictures[1] = "OEFFNEN";
        menu.Items[2] = GetMessageText(kMsgGridEnds, -39);
        menu.ItemPictures[2] = p.EndStyle == 1 ? "RELENDRUND" : "RELENDGLATT";
        menu.Items[3] = GetMessageText(kMsgLowerLimitGrid, -39) + " " + FormatNumber(0, 3, p.LowerLimit);
        menu.ItemPictures[3] = "GrenzeUnten";
    };
    tool.ActOnItem = [&p, &preview](int16_t item) {
        switch (item) {
            case 1:
                // A cancelled form leaves the line file as it was.
                if (EditGridParameters(p.Spacing, p.Angle, p.ExtentA, p.ExtentB, p.GridOption))
                    GenerateLinesOverObjects(p);
                break;
            case 2:
                ChooseToolProfile(p.ProfileFile, kProfileNameLength, preview, 1);
                // ProfileFileOf generates a standard profile first, so that the preview has a file
                // to draw.
                DrawToolProfilePreview(ProfileFileOf(p.ProfileFile), preview);
                break;
            case 3: p.EndStyle = p.EndStyle == 1 ? 0 : 1; break;
            case 4: EnterToolHeight(GetMessageText(kMsgLowerLimitGrid, -39), p.LowerLimit, kLowerLimitRow, false); break;
            default: break;
        }
    };
    tool.CheckAccept = [&p] {
        // Holds back acceptance while no profile is chosen, the state that a stored "leer" leads
        // to.
        if (!p.ProfileFile.empty()) return true;
        ShowWarning(GetMessageText(kMsgChooseProfileFirst, -39));
        return false;
    };
    tool.Compute = [&p](bool draw) { ComputeFromProperty(p, draw); };
    tool.WriteProperty = [&p] {
        // Standard names are not paths and are stored as they stand; other names are converted
        // before the record is written.
        if (!IsStandardProfileName(p.ProfileFile)) ProjectRelativePli(p.ProfileFile, kProfileNameLength);
        WriteToolProperty(ActivePath(), p);
    };
    return tool;
}

// Fixes the run flag, so that the function list gets a function without arguments.
void EditGridPattern() { RunGridPatternTool(0); }

}  // namespace

// Editing and recomputing build the same steps over fresh parameters; the locals live until the
// run returns, as the callbacks need.
void RunGridPatternTool(uint16_t runFlag) {
    TGridPatternProperty params;
    TScreenRect preview;
    RunReliefTool(GridPatternSteps(params, preview), runFlag);
}

void RecomputeGridPattern(int32_t n) {
    TGridPatternProperty params;
    TScreenRect preview;
    RecomputeReliefTool(GridPatternSteps(params, preview), n);
}

void RegisterGridPatternHooks() { RegisterReliefToolEntries(kGridPatternOp, EditGridPattern, RecomputeGridPattern); }

}  // namespace zevo
