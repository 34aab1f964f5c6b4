/*
 * Raises a relief over the area inside closed contours by laying parallel chords across it, at
 * right angles to a chosen direction, and stamping a profile along each chord in proportion to its
 * length. An optional scale curve multiplies the heights according to how far the chord lies along
 * the direction. The compute step loads the profile, the scale and the active contours, sweeps the
 * chords over the work raster, then fills gaps and smooths. A session object holds the property
 * and the arrow on screen; the step callbacks share it by reference, so it must outlive the tool
 * run.
 */
#include "reliefpatterns/DirectionalSurfaceTool.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "core/CheckedFiles.h"
#include "core/Geometry.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "relief/ActiveObjectsLoading.h"
#include "relief/ProjectFilePaths.h"
#include "relief/ReliefCommandEntry.h"
#include "relief/ReliefGapFill.h"
#include "relief/ScanCrossings.h"
#include "reliefmodel/PathReliefKernel.h"
#include "reliefmodel/ProfileStamping.h"
#include "reliefmodel/ProfileChoice.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "reliefmodel/ReliefToolServices.h"
#include "reliefmodel/SurfaceToolProperties.h"
#include "relieftools/ContourReliefTool.h"
#include "toolpath/ToolpathServices.h"
#include "ui/ChoiceMenus.h"
#include "ui/Questions.h"
#include "ui/StepValues.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"
#include "platform/Dc.h"

namespace zevo {

namespace {

constexpr size_t kNameLength = 255;
constexpr int16_t kValueRow = 6;
constexpr int16_t kDirectionalCombineFlags = 7;
constexpr int32_t kRowGap = 5;
// Lower bound for the profile length. The sweep divides by length-dependent ratios, so a shorter
// profile ends the computation before the work raster is opened.
constexpr float kMinProfileLength = 0.01f;
// The stored scale name of a surface without a scale curve.
constexpr char kNoScaleName = '*';

std::string Msg(int16_t n, int length = 29) { return GetMessageText(n, length); }

// Counter-clockwise for a positive theta in radians: (1, 0) turned by 90 degrees becomes (0, 1).
// Both results are formed before x and y are overwritten, since each needs the old pair.
void TurnAboutOrigin(double& x, double& y, double theta) {
    const double c = std::cos(theta), s = std::sin(theta);
    const double nx = x * c - y * s, ny = x * s + y * c;
    x = nx, y = ny;
}

}  // namespace

// ---- The kernel ----------------------------------------------------------------------------------

bool SweepDirectionalChords(const std::vector<TVectorRecord>& area, const TProfileTable& profile,
                            const TProfileTable& scale, float angle, int32_t direction, float base, bool draw,
                            TReliefWork& raster) {
    const TReliefHeader& h = raster.Header;
    if (area.size() < 2 || raster.RowTable.empty()) return true;
    // This turn brings the direction onto the negative y axis: angle 0 gives theta -90 degrees and
    // (1, 0) becomes (0, -1). Chords at right angles to the direction are then plain horizontal
    // lines, and going from ymax down to ymin moves along the arrow.
    const double theta = -(angle * std::numbers::pi / 180.0 + std::numbers::pi / 2.0);
    std::vector<TVectorRecord> turned = area;
    double ymin = 1e30, ymax = -1e30;
    for (TVectorRecord& r : turned) {
        double x = r.X, y = r.Y;
        TurnAboutOrigin(x, y, theta);
        r.X = static_cast<float>(x), r.Y = static_cast<float>(y);
        ymin = std::min(ymin, y), ymax = std::max(ymax, y);
    }
    const double height = ymax - ymin;
    const double L = profile.Length;
    const double cellX = h.CellSizeX, cellY = h.CellSizeY;
    std::vector<TCrossing> crossings(kCrossingCapacity);
    const auto count = static_cast<int32_t>(turned.size());

    // Stamps one height at the nearest cell. Points outside the raster and heights that
    // PathRawOfHeight rejects are skipped. A cell is only ever raised, so where chords overlap the
    // result does not depend on their order.
    auto put = [&](double px, double py, double mm) {
        const auto column = static_cast<int64_t>(std::nearbyint((px - h.OriginX) / cellX));
        const auto row = static_cast<int64_t>(std::nearbyint((py - h.OriginY) / cellY));
        if (column < 0 || column >= h.Columns || row < 0 || row >= h.Rows) return;
        int16_t raw = 0;
        if (!PathRawOfHeight(mm + base, h.ZStep, raw)) return;
        int16_t& cell = raster.RowTable[static_cast<size_t>(row)][static_cast<size_t>(column)];
        if (raw > cell) cell = raw;
        if (draw) {
            int32_t sx = 0, sy = 0;
            // Only the screen row sy is used afterwards, so the x passed here is merely a
            // placeholder; the column goes straight to the span drawing.
            WorldToScreenLong(h.OriginX, static_cast<float>(py), sx, sy);
            DrawReliefCellSpan(h, static_cast<int32_t>(column), static_cast<int32_t>(column), sy);
        }
    };
    // Takes the sample at or below the distance, without interpolation. The clamp keeps a distance
    // at or past the profile end, or a slightly negative one, inside the table. The profile's Step
    // must be above zero, which the caller checks.
    auto heightAt = [&](double distance) {
        const auto i = std::clamp<int64_t>(static_cast<int64_t>(distance / profile.Step), 0, kProfileHeights - 1);
        return profile.Heights[i];
    };

    // Rows are one cell height apart in the turned frame. The tenth of a cell below ymin keeps the
    // last row from being lost to rounding built up by the repeated subtraction.
    for (double y = ymax; y >= ymin - 0.1 * cellY; y -= cellY) {
        int16_t n = 0;
        FindCrossingsAtYRaw(turned.data(), count, crossings.data(), n, cellY / 20.0, y);
        // Crossings are consumed from the largest x downwards in pairs, each pair being one chord
        // inside the area. Crossings at 10, 8, 3 and 1 give the chords 10 to 8 and 3 to 1, leaving
        // the hole from 8 to 3 untouched. A single leftover crossing is dropped.
        for (;;) {
            int16_t ia = 0, ib = 0;
            TakeLargestCrossingRaw(crossings.data(), n, ia);
            if (ia >= n) break;
            // The crossing must be marked as taken before the next search, or the same one would
            // come back as the chord's other end.
            crossings[static_cast<size_t>(ia)].Free = 0;
            TakeLargestCrossingRaw(crossings.data(), n, ib);
            if (ib >= n) break;
            crossings[static_cast<size_t>(ib)].Free = 0;
            double ax = crossings[static_cast<size_t>(ia)].Coordinate, ay = y;
            double bx = crossings[static_cast<size_t>(ib)].Coordinate, by = y;
            // The ends go back to world coordinates, because the raster is not turned. From here
            // on b is the chord's start, on the right-hand side when looking along the arrow, and
            // a is its end.
            TurnAboutOrigin(ax, ay, -theta);
            TurnAboutOrigin(bx, by, -theta);
            const double u = ax - bx, v = ay - by;
            double c = std::sqrt(u * u + v * v);
            // Two coinciding ends would make the division below fail; the tiny length gives a
            // nearly zero height instead.
            if (c == 0) c = 0.001;
            // Distance of the chord from the side where the scale curve begins. With a height of
            // 100 and a row 70 below ymax, direction 0 gives 70, direction 1 gives 30 from the far
            // side, and direction 2 gives 30 because both halves count from their own edge.
            double o = ymax - y;
            if (direction == 1)
                o = y - ymin;
            else if (direction == 2 && o > height / 2)
                o = height - o;
            // The curve is read at the real distance, not stretched to the area, so chords beyond
            // its length keep the factor 1.
            double t = 1.0;
            if (!(o > scale.Length) && scale.Step > 0)
                t = scale.Heights[std::clamp<int64_t>(static_cast<int64_t>(o / scale.Step), 0, kProfileHeights - 1)];
            // w converts a distance on the chord to one on the profile, and C enlarges the heights
            // by the same ratio, so the cross-section keeps its shape. With L 10, a chord of 20
            // and t 1, w is 0.5 and C is 2: the point 5 from b reads the profile at 2.5 and
            // doubles that height.
            const double w = L / c;
            const double C = t / w;
            int64_t pts = std::fabs(u) > std::fabs(v) ? std::llround(std::nearbyint(u / cellX)) + 1
                                                      : std::llround(std::nearbyint(v / cellY)) + 1;
            const int64_t m = std::llabs(pts);
            // A chord too short for a series of points gets one at b, with the height from the
            // middle of the profile (L / 2) rather than from its start.
            if (m < 2) {
                put(bx, by, C * heightAt(L / profile.Step / 2 * profile.Step));
                continue;
            }
            // k / m stays below 1, so the end point a itself is not stamped by this loop.
            for (int64_t k = 0; k < m; ++k) {
                const double px = bx + double(k) * u / double(m), py = by + double(k) * v / double(m);
                const double s = double(k) * c / double(m);
                put(px, py, C * heightAt(w * s));
            }
        }
        // Esc is polled once per row. Cells already stamped stay in the raster, and the caller
        // learns of the break through the false result.
        if (ReliefEscPressed()) return false;
    }
    return true;
}

void ComputeDirectionalSurface(uint8_t mode, int32_t smoothing, int32_t direction, bool draw,
                               const std::string& scaleName, const std::string& profileName, float angle, float base) {
    auto profile = std::make_unique<TProfileTable>();
    LoadProfileTable(profileName, *profile, 1.0f, 1.0f);
    // Leaves before OpenReliefWork, so there is no raster to close on this path.
    if (profile->Length < kMinProfileLength || !(profile->Step > 0)) return;
    TReliefWork raster;
    int32_t snapshotFlag = 0;
    OpenReliefWork(raster, snapshotFlag);
    auto scale = std::make_unique<TProfileTable>();
    if (!scaleName.empty()) {
        LoadProfileTable(scaleName, *scale, 1.0f, 1.0f);
    } else {
        // Without a scale curve a table of ones stands in, so the sweep needs no special case: the
        // factor is 1 within this length and also beyond it.
        scale->Length = 10000.0f;
        scale->Step = 10000.0f / 9999.0f;
        scale->EndHeight = 1.0f;
        std::fill(std::begin(scale->Heights), std::end(scale->Heights), 1.0f);
    }
    CalcErrorCode = 0;
    std::vector<TVectorRecord> area;
    TWorldRect box{};
    int32_t count = 0;
    LoadActiveObjectsBox(area, box, count);
    area.resize(static_cast<size_t>(std::max(count, 0)));
    if (!raster.RowTable.empty()) {
        if (!SweepDirectionalChords(area, *profile, *scale, angle, direction, base, draw, raster)) {
            // After Esc the gap fill and smoothing are skipped, but the raster is still closed
            // below, with the error code already set.
            CalcErrorCode = 1;
        } else {
            // Slanting chords can miss cells between them, so gaps are filled before smoothing,
            // which would otherwise work on the holes too.
            FillRowGapsRaw(raster, kRowGap);
            // The value is both the number of passes and the argument of each pass: 3 runs three
            // passes with 3, and 0 leaves the surface unsmoothed.
            for (int32_t i = 0; i < smoothing; ++i) SmoothReliefWork(raster, static_cast<int16_t>(smoothing));
        }
    }
    CloseReliefWork(raster, snapshotFlag, mode);
}

// The XOR pen makes a second call with the same angle and box erase the arrow, provided the view
// has not changed, since the sizes depend on the view scale. The shaft runs through the box centre
// and reaches at least 50 pixels to either side; copy mode is restored at the end.
void DrawDirectionArrow(float angle, const TWorldRect& box) {
    const double cx = (box.X1 + box.X2) / 2.0, cy = (box.Y1 + box.Y2) / 2.0;
    double half =
        std::max({(box.X2 - box.X1) / 2.0, (box.Y2 - box.Y1) / 2.0, ViewScaleX > 0 ? 50.0 / ViewScaleX : 0.0});
    const double a = angle * std::numbers::pi / 180.0;
    const double dx = std::cos(a), dy = std::sin(a);
    const double viewHeight = ViewScaleY > 0 ? (GraphicArea.Y2 - GraphicArea.Y1) / ViewScaleY : 0.0;
    const double back = 0.02 * viewHeight, side = 0.01 * viewHeight;
    const double tx = cx + dx * half, ty = cy + dy * half;
    SetDrawMode(platform::R2_XORPEN, kArrowColour);
    MoveToWorld(static_cast<float>(cx - dx * half), static_cast<float>(cy - dy * half));
    LineToWorld(static_cast<float>(tx), static_cast<float>(ty));
    // The two strokes of the head start at the tip and go back 2 percent of the view height, and 1
    // percent to either side.
    for (int s = -1; s <= 1; s += 2) {
        MoveToWorld(static_cast<float>(tx), static_cast<float>(ty));
        LineToWorld(static_cast<float>(tx - dx * back - s * dy * side),
                    static_cast<float>(ty - dy * back + s * dx * side));
    }
    SetDrawMode(platform::R2_COPYPEN, kArrowColour);
}

// ---- The tool ----------------------------------------------------------------------------------------

namespace {

struct TDirectionalSession {
    TDirectionalSurfaceProperty P;
    TScreenRect Preview;
    TWorldRect Box{};
    bool ArrowShown = false;
    // The angle the visible arrow was drawn with. P.Angle may have changed since, and erasing
    // needs the old value. Box must likewise stay unchanged while the arrow is shown.
    float ArrowAngle = 0;

    void ShowArrow() {
        if (ArrowShown) DrawDirectionArrow(ArrowAngle, Box);
        ArrowAngle = P.Angle;
        DrawDirectionArrow(ArrowAngle, Box);
        ArrowShown = true;
    }
    void HideArrow() {
        if (ArrowShown) DrawDirectionArrow(ArrowAngle, Box);
        ArrowShown = false;
    }
};

const char* DirectionPicture(int d) { return d == 1 ? "RichtVonRe" : d == 2 ? "RichtBeideS" : "RichtVonLi"; }

void ScaleDialog(TDirectionalSession& s) {
    // The preview shows the scale curve while this menu is open and returns to the main profile at
    // the end.
    DrawToolProfilePreview(s.P.SideProfileFile, s.Preview);
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = ScreenWidth;
    menu.Y = static_cast<int16_t>(GraphicArea.Y1 + kReliefToolDialogOffsetY);
    menu.Title = Msg(2557);
    menu.Items[0] = Msg(kMsgProfileItem, 20);
    menu.ItemPictures[0] = "OEFFNEN";
    menu.Items[1] = Msg(2555);
    menu.ItemPictures[1] = "RichtLinear";
    menu.Choice = 1;
    RunChoiceMenuWide(menu);
    if (menu.Choice == 1) ChooseToolProfile(s.P.SideProfileFile, kNameLength, s.Preview, 0);
    // An empty name means no scale curve, so it is cleared only after a confirmed question.
    if (menu.Choice == 2 && !s.P.SideProfileFile.empty() && AskYesNo(Msg(2558))) s.P.SideProfileFile.clear();
    DrawToolProfilePreview(s.P.ProfileFile, s.Preview);
}

void DirectionDialog(TDirectionalSession& s) {
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = ScreenWidth;
    menu.Y = static_cast<int16_t>(GraphicArea.Y1 + kReliefToolDialogOffsetY);
    menu.Title = Msg(2559);
    for (int i = 0; i < 3; ++i) {
        menu.Items[i] = Msg(static_cast<int16_t>(2560 + i));
        menu.ItemPictures[i] = DirectionPicture(i);
    }
    menu.Choice = 1;
    RunChoiceMenuWide(menu);
    // Entries 1 to 3 are stored as 0 to 2, the direction values the sweep tests. Any other result
    // keeps the old setting.
    if (menu.Choice >= 1 && menu.Choice <= 3) s.P.SurfaceFlag = static_cast<uint8_t>(menu.Choice - 1);
}

void AnglePanel(TDirectionalSession& s) {
    const float before = s.P.Angle;
    TStepDialog dialog;
    dialog.Value = s.P.Angle;
    dialog.Minimum = -180.0f;
    dialog.Maximum = 180.0f;
    dialog.Decimals = 3;
    dialog.Step = 10.0f;
    WaitMouseButtonsUp();
    OpenStepDialogCaption(static_cast<int16_t>(ScreenWidth / 8), kValueRow, Msg(703, 19), dialog);
    do {
        const float shown = dialog.Value;
        RunStepDialogStep(dialog, true);
        dialog.Value = std::clamp(dialog.Value, -180.0f, 180.0f);
        // The arrow follows the value while the panel is open, but not during typing, so
        // half-entered numbers do not move it.
        if (dialog.Editing == 0 && dialog.Value != shown) {
            s.P.Angle = dialog.Value;
            s.ShowArrow();
        }
    } while (dialog.Result == 0);
    ClosePanel(dialog.Panel);
    // Result 3 restores the angle from before the panel, and the arrow is redrawn to match it.
    s.P.Angle = dialog.Result == 3 ? before : std::clamp(dialog.Value, -180.0f, 180.0f);
    s.ShowArrow();
}

// The callbacks and the Mode pointer refer into s, so s must live as long as the returned steps.
// SetDefaults assigns to P in place, which keeps Mode valid.
TReliefToolSteps DirectionalSteps(TDirectionalSession& s) {
    TReliefToolSteps tool;
    tool.Name = "RunDirectionalSurfaceTool";
    tool.AcceptedKinds = kObjectsClosed;
    tool.CombineFlags = kDirectionalCombineFlags;
    tool.AcceptPicture = "RichtFlaech";
    tool.Mode = &s.P.CombineMode;
    tool.SetDefaults = [&s] { s.P = TDirectionalSurfaceProperty{}; };
    tool.ReadProperty = [&s](int32_t n) {
        ReadToolProperty(n, s.P);
        // The stored star becomes an empty name in memory, the form in which the rest of the tool
        // tests for a missing scale curve.
        if (s.P.SideProfileFile == std::string(1, kNoScaleName)) s.P.SideProfileFile.clear();
    };
    tool.OpenDialog = [&s] {
        s.Preview = ReliefToolPreviewBox();
        DrawToolProfilePreview(s.P.ProfileFile, s.Preview);
        TExtentsPair2D pair{};
        GetFileBoundsPair2DBuffered(WorkFilePath(kActiveObjectsFile), true, pair);
        s.Box = TWorldRect{0, pair.Min.X, pair.Min.Y, 0, pair.Max.X, pair.Max.Y};
        s.ShowArrow();
    };
    tool.CloseDialog = [&s] {
        s.HideArrow();
        s.Preview = TScreenRect{};
    };
    tool.FillItems = [&s](TChoiceMenu& menu) {
        const TDirectionalSurfaceProperty& p = s.P;
        menu.Title = Msg(2563);
        menu.Items[0] = Msg(kMsgProfileItem, 20);
        menu.ItemPictures[0] = "OEFFNEN";
        menu.Items[1] = p.SideProfileFile.empty() ? Msg(2555) : "Skal. " + GetFileNamePart(p.SideProfileFile, 'N');
        menu.ItemPictures[1] = "RichtSkal";
        menu.Items[2] = Msg(static_cast<int16_t>(2560 + std::min<int>(p.SurfaceFlag, 2)));
        menu.ItemPictures[2] = DirectionPicture(p.SurfaceFlag);
        // The side only matters with a scale curve, since otherwise the factor is 1 everywhere;
        // choosing this item without one does nothing.
        menu.ItemStates[2] = p.SideProfileFile.empty() ? 3 : 1;
        menu.Items[3] = Msg(2564) + " " + FormatNumber(0, 3, p.Angle);
        menu.ItemPictures[3] = "RichtWinkel";
        menu.Items[4] = Msg(kMsgLowerLimit, 20) + " " + FormatNumber(0, 3, p.LowerLimit);
        menu.ItemPictures[4] = "GrenzeUnten";
        menu.Items[5] = Msg(2163, 16) + " " + std::to_string(p.PathSmoothing);
        menu.ItemPictures[5] = "GlattLinie";
    };
    tool.ActOnItem = [&s](int16_t item) {
        switch (item) {
            case 1:
                ChooseToolProfile(s.P.ProfileFile, kNameLength, s.Preview, 0);
                DrawToolProfilePreview(s.P.ProfileFile, s.Preview);
                break;
            case 2: ScaleDialog(s); break;
            case 3:
                if (!s.P.SideProfileFile.empty()) DirectionDialog(s);
                break;
            case 4: AnglePanel(s); break;
            case 5: EnterToolHeight(Msg(kMsgLowerLimit, 20), s.P.LowerLimit, kValueRow, false); break;
            // Each click adds one smoothing step, and after 5 it starts again at 0.
            case 6: s.P.PathSmoothing = static_cast<uint8_t>(s.P.PathSmoothing >= 5 ? 0 : s.P.PathSmoothing + 1); break;
            default: break;
        }
    };
    tool.CheckAccept = [&s] {
        if (!s.P.ProfileFile.empty()) return true;
        ShowWarning(GetMessageText(kMsgChooseProfileFirst, -39));
        return false;
    };
    tool.Resolve = [&s] {
        ResolveProjectFile(s.P.ProfileFile, kNameLength);
        if (!s.P.SideProfileFile.empty()) ResolveProjectFile(s.P.SideProfileFile, kNameLength);
    };
    tool.InputsReady = [&s] {
        if (!s.P.ProfileFile.empty() && GetFileSizeBytes(s.P.ProfileFile) > 1) return true;
        ShowFileNotFoundMessage(s.P.ProfileFile);
        return false;
    };
    tool.SeparateContoursForRecompute = false;
    tool.Compute = [&s](bool draw) {
        const TDirectionalSurfaceProperty& p = s.P;
        ComputeDirectionalSurface(p.CombineMode, p.PathSmoothing, p.SurfaceFlag, draw, p.SideProfileFile, p.ProfileFile,
                                  p.Angle, p.LowerLimit);
    };
    tool.WriteProperty = [&s] {
        // The star is put into a copy, so the session keeps its empty name and a later computation
        // does not take the star for a file.
        TDirectionalSurfaceProperty stored = s.P;
        if (stored.SideProfileFile.empty()) stored.SideProfileFile.push_back(kNoScaleName);
        WriteToolProperty(WorkFilePath(kActiveObjectsFile), stored);
    };
    return tool;
}

void EditDirectionalSurface() { RunDirectionalSurfaceTool(0); }
void RunDirectionalSurfaceCommand() { RunDirectionalSurfaceTool(1); }

}  // namespace

// The session is a local that lasts for the whole run, as the callbacks require.
void RunDirectionalSurfaceTool(uint16_t runFlag) {
    TDirectionalSession s;
    RunReliefTool(DirectionalSteps(s), runFlag);
}

void RecomputeDirectionalSurface(int32_t n) {
    TDirectionalSession s;
    RecomputeReliefTool(DirectionalSteps(s), n);
}

void RegisterDirectionalSurfaceHooks() {
    RegisterReliefToolEntries(kDirectionalSurfaceOp, EditDirectionalSurface, RecomputeDirectionalSurface);
    RunDirectionalSurfaceCommandHook = RunDirectionalSurfaceCommand;
}

}  // namespace zevo
