/*
 * Lays a cap cut from an ellipsoid over the area of closed contours and scales it near their edge
 * by a profile table. BallSteps bundles the callbacks that both the dialog run and the recompute
 * hand to the shared relief tool code; they work on one property record owned by the caller. A new
 * application starts from the stored settings, then FitBallToObjects takes the centre and radii
 * from the contours. ComputeBallSurface scans the contours into row spans, fills their cells and
 * hands the result over for merging. The screen outline is in XOR, so a change must first erase it
 * with the old values.
 */
#include "reliefpatterns/BallSurfaceTool.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <thread>

#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ReliefSections.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "drawing/PointMarkers.h"
#include "platform/Dc.h"
#include "relief/ActiveObjectsLoading.h"
#include "relief/ReliefCommandEntry.h"
#include "relief/ReliefGapFill.h"
#include "relief/ReliefWork.h"
#include "relief/ScanCrossings.h"
#include "reliefmodel/ContourDistanceRelief.h"
#include "reliefmodel/ProfileChoice.h"
#include "reliefmodel/ProfileStamping.h"
#include "reliefmodel/ProfileTables.h"
#include "reliefmodel/PropertyObjects.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "reliefmodel/ReliefToolServices.h"
#include "relieftools/ContourReliefTool.h"
#include "relieftools/SegmentDistanceGrid.h"
#include "toolpath/ToolpathServices.h"
#include "ui/ChoiceMenus.h"
#include "ui/StepValues.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"
#include "platform/SystemInfo.h"

namespace zevo {

namespace {

constexpr int16_t kBallCombineFlags = 8;
constexpr int16_t kEntryRow = 6;
constexpr uint16_t kOutlineColour = 85;

// The order of the three values and three bytes must match SaveBallSettings, since both address
// section 62 by position.
void LoadBallSettings(TBallSurfaceProperty& p) {
    TPatternToolSettings62 s{};
    ReadParamSection(kPatternToolSection62, &s, sizeof s);
    p.ProfileHeight = s.Values0[0];
    p.MirrorFactor = s.Values0[1];
    p.LowerLimit = s.Values0[2];
    p.ProfileKind = s.Bytes12[0];
    p.BallOption = s.Bytes12[1];
    p.CombineMode = s.Bytes12[2];
}

void SaveBallSettings(const TBallSurfaceProperty& p) {
    // Zeroed first, so the slots this tool does not use are written as 0 and not as leftover stack
    // contents.
    TPatternToolSettings62 s{};
    s.Values0[0] = p.ProfileHeight;
    s.Values0[1] = p.MirrorFactor;
    s.Values0[2] = p.LowerLimit;
    s.Bytes12[0] = p.ProfileKind;
    s.Bytes12[1] = p.BallOption;
    s.Bytes12[2] = p.CombineMode;
    WriteParamSection(kPatternToolSection62, &s, sizeof s);
}

// Each radius at least CapHeight + 0.001.
void RaiseRadii(TBallSurfaceProperty& p) {
    // With RadiusY below the height, RadiusY - ProfileHeight turns negative and the cap ends in a
    // step at the ellipsoid's edge. Height 3 and RadiusY 2 would leave a step of 1 there.
    p.RadiusX = std::max(p.RadiusX, p.ProfileHeight + 0.001f);
    p.RadiusY = std::max(p.RadiusY, p.ProfileHeight + 0.001f);
}

// The base ellipse of the cap in XOR (drawing it again erases it) with a cross at the centre.
void DrawBallOutline(const TBallSurfaceProperty& p) {
    if (!(p.RadiusX > 0) || !(p.RadiusY > 0) || p.ProfileHeight == 0) return;
    // The cut lies RadiusY - height above the ellipsoid's centre, so the base half-axis in Y is g
    // = sqrt(ry² - (ry - height)²). RadiusY 5 and height 2 give sqrt(25 - 9) = 4; with RadiusX 10
    // the half-axis in X is 4 * 10 / 5 = 8.
    const double ry = p.RadiusY, g2 = ry * ry - (ry - std::fabs(p.ProfileHeight)) * (ry - std::fabs(p.ProfileHeight));
    const double g = std::sqrt(std::max(g2, 0.0));
    // Steps per radian: more for a larger ellipse on screen, but at least 1 and at most 28, so the
    // loop below stays short and its step 1 / m is never a division by zero.
    const double m = std::max(1.0, std::min(g * ViewScaleX / 5, 28.0));
    SetDrawMode(platform::R2_XORPEN, kOutlineColour);
    const double gx = g * p.RadiusX / ry;
    MoveToWorld(static_cast<float>(p.CentreX + gx), p.CentreY);
    for (double t = 1 / m; t < 2 * std::numbers::pi; t += 1 / m)
        LineToWorld(static_cast<float>(p.CentreX + gx * std::cos(t)), static_cast<float>(p.CentreY + g * std::sin(t)));
    // The loop stops short of a full turn, so this line closes the ellipse at its exact starting
    // point.
    LineToWorld(static_cast<float>(p.CentreX + gx), p.CentreY);
    // Dividing by the view scale keeps the cross about equally long on screen when the view is
    // zoomed.
    const float arm = ViewScaleX > 0 ? 10.0f / ViewScaleX : 1.0f;
    MoveToWorld(p.CentreX - arm, p.CentreY);
    LineToWorld(p.CentreX + arm, p.CentreY);
    MoveToWorld(p.CentreX, p.CentreY - arm);
    LineToWorld(p.CentreX, p.CentreY + arm);
}

// The edge profile of the kind with its distances stretched to the edge width.
std::unique_ptr<TProfileTable> EdgeProfile(uint8_t kind, float edgeWidth) {
    auto table = std::make_unique<TProfileTable>();
    GenerateProfileTable(kind, *table, 1.0f, 0.0f, edgeWidth, 1.0f);
    return table;
}

std::string KindText(uint8_t kind) {
    switch (kind) {
        case 0: return GetMessageText(101, 5);
        case 1: return GetMessageText(2570, -39);
        case 2: return GetMessageText(3105, -39);
        case 4:
        case 7: return GetMessageText(2571, -39);
        default: return GetMessageText(2572, -39);
    }
}

const char* KindPicture(uint8_t kind) {
    switch (kind) {
        case 0: return "RelSprung";
        case 1: return "RelLLin";
        case 2: return "_RELLRADIUS";
        case 4:
        case 7: return "RelLParab";
        default: return "RelLCUBIC";
    }
}

// The menu steps through 2, 7, 5, 0, 1 and back to 2. Kind 4 shares its text and picture with 7
// and goes on to 5 as well, but no step leads back to it.
uint8_t NextKind(uint8_t kind) {
    switch (kind) {
        case 2: return 7;
        case 7: return 5;
        case 4: return 5;
        case 5: return 0;
        case 0: return 1;
        default: return 2;
    }
}

}  // namespace

// X is scaled by RadiusY / RadiusX, which turns the ellipsoid into a sphere of radius RadiusY.
// With radii 10 and 5, height 2 and the centre at 0, the point (8, 0) gets dx = 4, sqrt(25 - 16) =
// 3 and 3 - 3 = 0, which is the rim; the centre gets 5 - 3 = 2.
double BallCapHeight(const TBallSurfaceProperty& p, double x, double y) {
    const double ry = p.RadiusY, dx = (x - p.CentreX) * ry / p.RadiusX, dy = y - p.CentreY;
    const double s = ry * ry - dx * dx - dy * dy;
    if (!(s > 0)) return 0.0;
    return std::max(0.0, std::sqrt(s) - (ry - p.ProfileHeight));
}

// Scales an ellipse of half-axes 1 and q until it encloses the points, then turns its half-axes
// and the height into radii. ProfileHeight must be set before the call; if it is not above 0, the
// radii keep their values apart from the final minimum.
void FitBallToObjects(const std::vector<TVectorRecord>& records, const TWorldRect& box, TBallSurfaceProperty& p) {
    p.CentreX = (box.X1 + box.X2) / 2;
    p.CentreY = (box.Y1 + box.Y2) / 2;
    const double width = box.X2 - box.X1;
    // Height over width of the box; a box without width is treated as square to avoid dividing by
    // zero.
    const double q = width > 0 ? (box.Y2 - box.Y1) / width : 1.0;
    double px[31], py[31];
    // A quarter of the ellipse as 30 chords of 3 degrees. One quarter is enough because the points
    // are mirrored into it by fabs.
    for (int k = 0; k <= 30; ++k) {
        const double a = k * 3.0 * std::numbers::pi / 180;
        px[k] = std::cos(a), py[k] = q * std::sin(a);
    }
    // Starting at 1 keeps the half-axis in X at 1 or more, even if no point record is found.
    double f = 1.0;
    for (const TVectorRecord& r : records) {
        if (r.Op != op::Point && r.Op != op::Point3D) continue;
        const double x = std::fabs(r.X - p.CentreX), y = std::fabs(r.Y - p.CentreY);
        const double len = std::hypot(x, y);
        // A point exactly at the centre has no direction and needs no room.
        if (!(len > 0)) continue;
        for (int k = 0; k < 30; ++k) {
            // The ray t (x, y) against the edge from point k to k + 1.
            const double ex = px[k + 1] - px[k], ey = py[k + 1] - py[k];
            const double den = x * ey - y * ex;
            if (den == 0) continue;
            const double t = (px[k] * ey - py[k] * ex) / den;
            const double u = (px[k] * y - py[k] * x) / den;
            if (t <= 0 || u < 0 || u > 1) continue;
            // The ray leaves the unit ellipse at t times the point, so the ellipse must grow by 1
            // / t to reach it. For the point (10, 0) the ray meets (1, 0) at t = 0.1, which asks
            // for the factor 10. The largest factor wins.
            f = std::max(f, 1.0 / t);
            break;
        }
    }
    const double ax = f, ay = f * q, cap = p.ProfileHeight;
    if (ay > 0 && cap > 0) {
        // Inverts the base ellipse formula of DrawBallOutline. Half-axes 10 and 5 with height 2
        // give RadiusY = (25 + 4) / 4 = 7.25 and RadiusX = 7.25 * 10 / 5 = 14.5; the check is
        // 7.25² - 5.25² = 25.
        p.RadiusY = static_cast<float>((ay * ay + cap * cap) / (2 * cap));
        p.RadiusX = static_cast<float>(p.RadiusY * ax / ay);
    }
    const double smaller = std::min(p.RadiusX, p.RadiusY);
    p.MirrorFactor = smaller <= 1 ? 0.2f : smaller <= 2 ? 0.3f : smaller <= 5 ? 0.5f : smaller <= 10 ? 0.8f
                                                         : smaller <= 20 ? 1.3f : smaller <= 50 ? 2.0f : 3.0f;
    // Takes effect when the cap is higher than the half-axis is long: half-axis 1 and height 3
    // give RadiusY 10 / 6 = 1.67, which is raised to 3.001. The base ellipse is then wider than
    // the fitted one.
    RaiseRadii(p);
}

// With draw, each span is filled and shown as the scan finds it; without draw, spans are collected
// and filled by several threads afterwards. Both ways use the same fill function, and the outcome
// is reported in CalcErrorCode.
void ComputeBallSurface(const TBallSurfaceProperty& p, bool draw) {
    CalcErrorCode = 0;
    if (p.ProfileHeight < 0.001f || p.RadiusX < 0.001f || p.RadiusY < 0.001f) return;
    const std::unique_ptr<TProfileTable> edge = EdgeProfile(p.ProfileKind, p.MirrorFactor);
    TReliefWork raster;
    int32_t snapshotFlag = 0;
    OpenReliefWork(raster, snapshotFlag);
    if (raster.RowTable.empty()) return;
    std::vector<TVectorRecord> records;
    TWorldRect box{};
    int32_t count = 0;
    LoadActiveObjectsBox(records, box, count);
    // The reported count is limited to the records really present, because the grid and the scan
    // are given a bare pointer and this count.
    count = std::min<int32_t>(count, static_cast<int32_t>(records.size()));
    LinesToPoints(records, count);
    const TReliefHeader& h = raster.Header;
    const double length = edge->Length;
    // Squared, as Nearest2 works with squared distances. From Length on the factor is EndHeight,
    // so nothing beyond Length + 1 has to be told apart.
    const double start2 = (length + 1) * (length + 1);
    TSegmentDistanceGrid grid;
    grid.Build(records.data(), count, std::max<double>(length + 1, h.CellSizeX));

    struct TSpan {
        int32_t Row, C1, C2;
    };
    std::vector<TSpan> spans;
    int32_t row = 0;
    // Touches only the cells of its own row and otherwise just reads shared data. The threads
    // below rely on both.
    auto fill = [&](const TSpan& s) {
        int16_t* cells = raster.RowTable[static_cast<size_t>(s.Row)];
        const double y = h.OriginY + static_cast<double>(s.Row) * h.CellSizeY;
        for (int32_t c = s.C1; c <= s.C2; ++c) {
            // Columns 3 to 12 compute 3, 4, 6, 8, 10, 11 and 12 and leave out 5, 7 and 9. The ends
            // are computed in full so that the contour edge is not interpolated.
            if (c % 2 != 0 && c > s.C1 + 1 && c < s.C2 - 1) continue;
            const double x = h.OriginX + static_cast<double>(c) * h.CellSizeX;
            const double d = std::sqrt(grid.Nearest2(x, y, start2));
            double factor = edge->EndHeight;
            // The index is cut down to a whole step and limited to the last table entry. A table
            // with Step 0 keeps EndHeight, which avoids dividing by zero.
            if (d < length && edge->Step > 0)
                factor = edge->Heights[static_cast<size_t>(std::min<double>(d / edge->Step, kProfileHeights - 1))];
            // Rounds to whole height steps and clamps before the conversion to int16_t, which
            // could not hold larger values. The lower bound keeps results above -32767, the value
            // the brick wall tool passes for cells outside the contours.
            const double raw =
                std::clamp(std::nearbyint((factor * BallCapHeight(p, x, y) + p.LowerLimit) / h.ZStep), -32766.0, 32767.0);
            // Cells are only raised, so where spans overlap the order of filling does not matter.
            if (raw > cells[c]) cells[c] = static_cast<int16_t>(raw);
        }
    };
    bool escaped = false;
    ScanContourSpans(
        h, records.data(), count, box, true,
        [&](double y) { row = GridRowAtY(h, static_cast<float>(y)); },
        [&](double y, int32_t c1, int32_t c2) {
            // The scan sets row before it reports the spans of that line, so the row can be stored
            // with each span.
            if (!draw) {
                spans.push_back(TSpan{row, c1, c2});
                return;
            }
            fill(TSpan{row, c1, c2});
            int32_t sx = 0, sy = 0;
            WorldToScreenLong(h.OriginX, static_cast<float>(y), sx, sy);
            DrawReliefCellSpan(h, c1, c2, sy);
        },
        escaped);
    // Spans collected before the scan was stopped are dropped by the check of CalcErrorCode below.
    if (escaped) CalcErrorCode = 1;
    // Without drawing the spans are filled on every core; spans of one row stay on one thread.
    if (!spans.empty() && CalcErrorCode == 0) {
        // Puts the spans in row order, so each thread walks through its rows from first to last.
        std::stable_sort(spans.begin(), spans.end(), [](const TSpan& a, const TSpan& b) { return a.Row < b.Row; });
        const size_t threads = platform::UsableCpuCount();
        std::vector<std::thread> pool;
        for (size_t t = 0; t < threads; ++t)
            pool.emplace_back([&, t] {
                // Each thread runs through the whole list and takes the rows whose remainder is
                // its own number; with 8 threads row 19 goes to thread 3. Two spans of one row can
                // share cells, and one thread per row keeps their compare and store from
                // colliding.
                for (const TSpan& s : spans)
                    if (static_cast<size_t>(s.Row) % threads == t) fill(s);
            });
        for (std::thread& th : pool) th.join();
    }
    // Must follow the joins, since it reads the finished neighbours of the odd columns left out by
    // fill.
    FillRowGapsRaw(raster, 2);
    CloseReliefWork(raster, snapshotFlag, p.CombineMode);
}

// ---- The tool --------------------------------------------------------------------------------

namespace {

// The callbacks keep references to the three arguments, which must therefore outlive the returned
// steps.
TReliefToolSteps BallSteps(TBallSurfaceProperty& p, TScreenRect& preview, bool& outlineShown) {
    TReliefToolSteps tool;
    tool.Name = "RunBallSurfaceTool";
    tool.AcceptedKinds = kObjectsClosed;
    tool.CombineFlags = kBallCombineFlags;
    tool.AcceptPicture = "_BallFlaeche1";
    tool.Mode = &p.CombineMode;
    tool.SetDefaults = [&p] {
        p = TBallSurfaceProperty{};
        // The height has to be loaded before the fit, which derives the radii from it. The fit
        // also sets MirrorFactor to suit the size of the objects.
        LoadBallSettings(p);
        std::vector<TVectorRecord> records;
        TWorldRect box{};
        int32_t count = 0;
        LoadActiveObjectsBox(records, box, count);
        records.resize(static_cast<size_t>(std::clamp<int32_t>(count, 0, static_cast<int32_t>(records.size()))));
        FitBallToObjects(records, box, p);
    };
    tool.ReadProperty = [&p](int32_t n) { ReadToolProperty(n, p); };
    auto preview_ = [&p, &preview] {
        RaiseRadii(p);
        BuildProfileTempFile(p.ProfileKind, 1.0f, 0.0f);
        std::vector<TVectorRecord> records = LoadVectorRecords(WorkFilePath(kScratchFile));
        // Only X, the distance from the edge, is stretched to the edge width; the heights stay as
        // they are.
        for (TVectorRecord& r : records)
            if (r.Op == op::Point || r.Op == op::ContourStart || r.Op == op::Point3D) r.X = r.X * p.MirrorFactor;
        WriteVectorRecords(WorkFilePath(kScratchFile), records, false);
        DrawProfilePreview(WorkFilePath(kScratchFile), preview);
    };
    tool.OpenDialog = [&p, &preview, &outlineShown, preview_] {
        preview = ReliefToolPreviewBox();
        // Runs before the outline is drawn because it can raise the radii, and the outline must
        // later be erased with the same values.
        preview_();
        DrawBallOutline(p);
        outlineShown = true;
    };
    tool.CloseDialog = [&p, &preview, &outlineShown] {
        // The flag keeps a second close from drawing the XOR outline back onto the screen.
        if (outlineShown) DrawBallOutline(p);
        outlineShown = false;
        preview = TScreenRect{};
    };
    tool.FillItems = [&p](TChoiceMenu& menu) {
        auto value = [](int16_t msg, const std::string& suffix, float v) {
            return GetMessageText(msg, -39) + suffix + " " + FormatNumber(0, 3, v);
        };
        menu.Title = GetMessageText(kMsgBallTitle, -39);
        menu.Items[0] = value(1954, "", p.ProfileHeight);
        menu.ItemPictures[0] = "RelSpiegRad";
        menu.Items[1] = KindText(p.ProfileKind);
        menu.ItemPictures[1] = KindPicture(p.ProfileKind);
        menu.Items[2] = value(3109, "", p.MirrorFactor);
        menu.ItemPictures[2] = "_RelSpiegelBr";
        menu.Items[3] = value(kMsgLowerLimit, "", p.LowerLimit);
        menu.ItemPictures[3] = "GrenzeUnten";
        menu.Items[4] = GetMessageText(1980, -39);
        menu.ItemPictures[4] = "PPosEingabe";
        menu.Items[5] = value(3107, " X", p.RadiusX);
        menu.ItemPictures[5] = "_ElRadiusX";
        menu.Items[6] = value(3107, " Y", p.RadiusY);
        menu.ItemPictures[6] = "_ElRadiusY";
    };
    // Item numbers start at 1, so case 1 belongs to Items[0] of the menu.
    tool.ActOnItem = [&p, preview_](int16_t item) {
        uint8_t exitCode = 0;
        DrawBallOutline(p);  // erased; drawn anew with the changed values
        switch (item) {
            case 1: {
                // The base ellipse stays: the radii follow the new height.
                const double ry = p.RadiusY, cap = p.ProfileHeight;
                const double g = std::sqrt(std::max(0.0, ry * ry - (ry - cap) * (ry - cap)));
                const double gx = ry > 0 ? g * p.RadiusX / ry : 0;
                EnterToolHeight(GetMessageText(1954, -39), p.ProfileHeight, kEntryRow, false);
                // Keeps the height above 0, as the radii below are divided by it.
                p.ProfileHeight = std::clamp(p.ProfileHeight, 0.01f, 1000.0f);
                if (g > 0) {
                    // RadiusY 5, RadiusX 10 and height 2 have the base half-axes 4 and 8. A new
                    // height of 1 gives RadiusY = (1 + 16) / 2 = 8.5 and RadiusX = 8.5 * 8 / 4 =
                    // 17.
                    p.RadiusY = static_cast<float>((p.ProfileHeight * p.ProfileHeight + g * g) / (2 * p.ProfileHeight));
                    p.RadiusX = static_cast<float>(p.RadiusY * gx / g);
                }
                break;
            }
            case 2:
                p.ProfileKind = NextKind(p.ProfileKind);
                preview_();
                break;
            case 3:
                InputValueStepped(GetMessageText(3109, -39), kEntryRow, p.MirrorFactor, 0.01f, 1000, 0.5f, exitCode);
                preview_();
                break;
            case 4: EnterToolHeight(GetMessageText(kMsgLowerLimit, -39), p.LowerLimit, kEntryRow, false); break;
            case 5: {
                TVectorRecord centre{op::Point3D, p.CentreX, p.CentreY, p.ProfileHeight};
                PickPointRecord(centre, 1, 0);
                // The record goes in as Point3D, so the centre moves only if the call has turned
                // it into a Point.
                if (centre.Op == op::Point) p.CentreX = centre.X, p.CentreY = centre.Y;
                break;
            }
            case 6:
                InputValueStepped(GetMessageText(3107, -39) + " X", kEntryRow, p.RadiusX, 0.01f, 10000, 1, exitCode);
                break;
            case 7:
                // Here the base ellipse does change, in both directions, as its half-axes both
                // depend on RadiusY. RadiusX affects only the half-axis in X.
                InputValueStepped(GetMessageText(3107, -39) + " Y", kEntryRow, p.RadiusY, 0.01f, 10000, 1, exitCode);
                break;
            default: break;
        }
        DrawBallOutline(p);
    };
    tool.CheckAccept = [&p] {
        SaveBallSettings(p);
        return true;
    };
    // The fitted radii have more decimals than the stored line keeps.
    tool.Prepare = [&p] { KeepStoredPrecision(p); };
    tool.Compute = [&p](bool draw) { ComputeBallSurface(p, draw); };
    tool.WriteProperty = [&p] { WriteToolProperty(WorkFilePath(kActiveObjectsFile), p); };
    return tool;
}

void EditBallSurface() { RunBallSurfaceTool(0); }
void RunBallSurfaceCommand() { RunBallSurfaceTool(1); }

}  // namespace

void RunBallSurfaceTool(uint16_t runFlag) {
    // These locals are referenced by the steps and live until RunReliefTool has returned.
    TBallSurfaceProperty p;
    TScreenRect preview;
    bool outlineShown = false;
    RunReliefTool(BallSteps(p, preview, outlineShown), runFlag);
}

void RecomputeBallSurface(int32_t n) {
    TBallSurfaceProperty p;
    TScreenRect preview;
    bool outlineShown = false;
    RecomputeReliefTool(BallSteps(p, preview, outlineShown), n);
}

// Connects the tool to the function list under its op for editing and recomputing, and to the
// command hook for new applications.
void RegisterBallSurfaceHooks() {
    RegisterReliefToolEntries(kBallSurfaceOp, EditBallSurface, RecomputeBallSurface);
    RunBallSurfaceCommandHook = RunBallSurfaceCommand;
}

}  // namespace zevo
