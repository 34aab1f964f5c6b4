/*
 * Projects onto a surface of circular cross-section whose radius changes along an X or Y axis. The
 * profile file gives pairs of axis position and radius; a point's position along the axis selects
 * the radius, and its distance across the axis then gives the depth. Projection, shading, outline
 * and panels each load the profile anew, and the display uses it without tool correction. Commands
 * come from a code table whose routines take no arguments and find their record and state in
 * g_call. The outline is drawn in exclusive-or mode, so it must be erased with the old values
 * before the axis or profile changes.
 */
#include "projection/PolyRadiusProjection.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/Colours.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/RecordFiles.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorFileServices.h"
#include "projection/PlateShading.h"
#include "projection/ProjectionCommands.h"
#include "projection/ProjectionSupport.h"
#include "projection/ProjectionPathServices.h"
#include "projection/SegmentSection.h"
#include "reliefmodel/ProfileTables.h"
#include "ui/Questions.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

constexpr int16_t kMsgAxisPosition = 250;
// The least distance from a segment's start used in the lookup; it also keeps the divisor there
// above 0.
constexpr float kLeastStep = 0.0001f;
constexpr uint16_t kOutlineColour = 12;
constexpr int kMostPanelPoints = 3000;

std::string ProfileFile() { return WorkFilePath(kProjectionPathFile); }

}  // namespace

// ---- Profile and surface ------------------------------------------------------------------

void LoadPolyRadiusProfile(const TProjectionRecord& record, bool toolCorrection, TPolyRadiusProfile& profile) {
    // Starts from an empty profile, so a missing file leaves no points and nothing of an earlier
    // load.
    profile = TPolyRadiusProfile{};
    const std::string file = ProfileFile();
    if (!FileOrMatchExists(file)) return;
    TExtentsPair2D bounds{};
    GetFileBoundsPair2DBuffered(file, true, bounds);
    std::vector<TVectorRecord> records;
    RecordReader reader(sizeof(TVectorRecord), static_cast<size_t>(kPolyRadiusMostPoints));
    if (reader.Open(file)) {
        TVectorRecord r{};
        while (records.size() < static_cast<size_t>(kPolyRadiusMostPoints) && reader.Next(&r)) records.push_back(r);
    }
    TPolylineExtents extents;
    extents.MinX = bounds.Min.X;
    extents.MinY = bounds.Min.Y;
    extents.MaxX = bounds.Max.X;
    extents.MaxY = bounds.Max.Y;
    int32_t count = static_cast<int32_t>(records.size());
    if (toolCorrection) {
        // With a ball radius of 3 a convex profile is offset by 3 and a concave one by -3, as the
        // tool centre lies outside the one and inside the other.
        const float ball = record.ToolRadius;
        // A positive distance moves a profile running towards larger positions outwards.
        OffsetLoadedPolyline(records, count, extents, record.PolyRadiusConcave != 0 ? -ball : ball);
    }
    // The offset works on count as well as on the records; the loop below indexes by count, so it
    // may not exceed what the vector holds.
    count = std::clamp<int32_t>(count, 0, static_cast<int32_t>(records.size()));
    profile.Position.reserve(static_cast<size_t>(count));
    profile.Radius.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const TVectorRecord& r = records[static_cast<size_t>(i)];
        const float position = r.X, radius = r.Y;  // read by value: the record is packed
        profile.Position.push_back(position);
        profile.Radius.push_back(std::max(radius, 0.0f));
    }
    // Radii below 0 became 0: so does a largest one below 0.
    profile.Largest = count > 0 ? std::max(extents.MaxY, 0.0f) : 0.0f;
    profile.Smallest = count > 0 ? extents.MinY : 0.0f;
    // The first index from 1 on whose position reaches t is the first whose running largest
    // position reaches it: the running largest grows, so it can be searched by halves.
    if (count > 2) {
        // Entry 0 is unused and the last point has no entry, being the fallback of the lookup.
        // Positions 0, 5, 3, 8 give Reach[1] = 5 and Reach[2] = 5. With two points there is one
        // segment and nothing to search, so Reach stays empty.
        profile.Reach.assign(static_cast<size_t>(count - 1), 0.0f);
        float reach = profile.Position[1];
        for (size_t k = 1; k + 1 < static_cast<size_t>(count); ++k) {
            reach = std::max(reach, profile.Position[k]);
            profile.Reach[k] = reach;
        }
    }
}

// Finds the segment ending at the first point that reaches t and interpolates on it. For points
// (0, 10) and (20, 30), t = 5 gives 10 + 20 / 20 x 5 = 15. Before the first position the radius is
// practically the first one; past the end of the profile it is 0.
float ProfileRadiusAt(const TPolyRadiusProfile& profile, float t) {
    const size_t points = profile.Position.size();
    // No line to interpolate on: radius 0 everywhere.
    if (points < 2) return 0.0f;
    const size_t n = points - 1;
    // The last segment serves when no earlier point reaches t. With positions 0, 5, 3, 8, t = 4
    // ends at index 1, while t = 6 finds no entry and takes the segment from 3 to 8.
    size_t j = n;
    if (n > 1) {
        // Skips the unused entry 0; the index is still counted from the start of Reach, so it is
        // the point's own index.
        const auto begin = profile.Reach.begin() + 1;
        const auto found = std::lower_bound(begin, profile.Reach.end(), t);
        if (found != profile.Reach.end()) j = static_cast<size_t>(found - profile.Reach.begin());
    }
    const float x0 = profile.Position[j - 1], x1 = profile.Position[j];
    const float y0 = profile.Radius[j - 1], y1 = profile.Radius[j];
    float d = t - x0;
    // A t at or before the segment's start would give a distance of 0 or less and run the line
    // backwards beyond its first point.
    if (d < kLeastStep) d = kLeastStep;
    float e = x1 - x0;
    // Keeps d / e at 1 or less, so the result stays between the two radii, and avoids a division
    // by 0 when both points share one position.
    if (e < d) e = d;
    // Here t lies past the end of the last segment: the surface has no body there.
    if (x1 < t) return 0.0f;
    return y0 + (y1 - y0) / e * d;
}

// Must run before PolyRadiusDepth is asked for this surface, and again after a change of axis,
// shape or profile, since the surface holds copies of these values.
void SetUpPolyRadiusSurface(const TProjectionRecord& record, bool toolCorrection, TPolyRadiusSurface& surface) {
    surface.AxisIsX = record.AxisIsX == 1;
    surface.AxisPosition = record.AxisPosition;
    surface.Concave = record.PolyRadiusConcave != 0;
    LoadPolyRadiusProfile(record, toolCorrection, surface.Profile);
}

namespace {

// The depth at the across-axis distance u where the radius is r.
float DepthAcross(const TPolyRadiusSurface& s, float r, float u) {
    // Convex depth is measured down from the largest radius M, concave depth is the height of the
    // arc itself. With M = 50, r = 30 and u = 24 the root is 18, so the depth is 32 convex and 18
    // concave.
    const float m = s.Profile.Largest;
    // The comparison is strict, so radius 0 has no inside: off the profile a convex surface lies
    // at the full depth M and a concave one at 0.
    const bool inside = std::fabs(u) < r;
    if (s.Concave) {
        if (!inside) return 0.0f;
        const float depth = std::sqrt(r * r - u * u);
        return std::isnan(depth) ? 0.0f : depth;
    }
    const float d = inside ? m - std::sqrt(r * r - u * u) : m;
    return std::min(d, m);
}

}  // namespace

// Splits the point into the position along the axis and the distance across it. For an X axis at
// 40 the point (10, 45) gives t = 10 and u = 5.
float PolyRadiusDepth(const TPolyRadiusSurface& s, float x, float y) {
    const float t = s.AxisIsX ? x : y;
    const float u = (s.AxisIsX ? y : x) - s.AxisPosition;
    return DepthAcross(s, ProfileRadiusAt(s.Profile, t), u);
}

// ---- Project command ----------------------------------------------------------------------

TCurvedKind PolyRadiusKind(TProjectionRecord& record, TPolyRadiusSurface& surface) {
    TCurvedKind kind;
    kind.FunctionCode = kPolyRadiusFunctionCode;
    // The kind holds references to the record and the surface, so both must outlive it. Depth
    // reads what SetUp loaded and gives nothing useful before SetUp has run.
    kind.Depth = [&surface](float x, float y) { return PolyRadiusDepth(surface, x, y); };
    // The profile stays loaded from here until the command's last projection has ended.
    kind.SetUp = [&record, &surface](bool toolCorrection) { SetUpPolyRadiusSurface(record, toolCorrection, surface); };
    // The unary plus turns each field into a plain value, so no reference to a field of the record
    // is formed.
    kind.Step = [&record] { return record.AxisIsX == 1 ? +record.StepY : +record.StepX; };
    kind.BlockRecords = 300;
    kind.PresentOnlyAboveHeader = false;
    kind.ToolOptionRow = false;
    return kind;
}

void ProjectOntoPolyRadius(TProjectionRecord& record, bool again) {
    // Lives until RunCurvedKindProjection returns, as the functions in kind refer to it.
    TPolyRadiusSurface surface;
    const TCurvedKind kind = PolyRadiusKind(record, surface);
    RunCurvedKindProjection(record, again, kind);
}

// ---- Display ------------------------------------------------------------------------------

const char* PolyRadiusKindPicture(const TProjectionRecord& record) {
    const bool concave = record.PolyRadiusConcave == 1;
    if (record.AxisIsX == 1) return concave ? "ProjBPolyRXV" : "ProjBPolyRXE";
    return concave ? "ProjBPolyRYV" : "ProjBPolyRYE";
}

// A second call with the same axis and profile erases the first. Callers that change either must
// therefore call it once before the change and once after.
void DrawPolyRadiusOutline(const TProjectionRecord& record) {
    TPolyRadiusProfile profile;
    LoadPolyRadiusProfile(record, false, profile);
    const size_t points = profile.Position.size();
    if (points == 0) return;
    const bool axisX = record.AxisIsX == 1;
    const float axis = record.AxisPosition;
    // Drawn and erased alike in exclusive-or mode, so that an erased outline leaves the plate
    // as it was.
    SetDrawMode(platform::R2_XORPEN, kOutlineColour);
    SetLineStyle(0, 0xFFFF, 1);
    // One line on each side of the axis: with the axis at 100 and a radius of 30 the lines pass
    // through 130 and 70.
    for (const float side : {1.0f, -1.0f}) {
        for (size_t i = 0; i < points; ++i) {
            const float a = profile.Position[i], r = axis + side * profile.Radius[i];
            const float x = axisX ? a : r, y = axisX ? r : a;
            if (i == 0)
                MoveToWorld(x, y);
            else
                LineToWorld(x, y);
        }
    }
    // Leaves exclusive-or mode, in which later painting would mix with what is on the screen.
    SetCopyMode();
}

namespace {

// The profile in the panel along the axis: each point M - radius from the panel's outer
// edge; the polygon is closed along the inner edge.
void DrawProfilePanel(const TPolyRadiusProfile& profile, const TPanelRect& p, bool top) {
    // Blanks the panel first, so with fewer than two points it stays empty instead of showing the
    // former profile.
    SetCopyMode();
    SetFillStyle(1, PlateColour);
    SetPenColourNumber(PlateColour);
    DrawRectangle(p.X1, p.YTop, p.X2, p.YBottom);
    const size_t points = std::min(profile.Position.size(), static_cast<size_t>(kMostPanelPoints));
    if (points < 2) return;
    const float s = ViewScaleX;
    const float m = profile.Largest;
    std::vector<platform::Point> polygon;
    polygon.reserve(points + 2);
    for (size_t i = 0; i < points; ++i) {
        // With M = 50, a radius of 30 and a scale of 2 the point lies 40 pixels in from the outer
        // edge; the largest radius touches that edge.
        const int depth = static_cast<int>(std::nearbyint((m - profile.Radius[i]) * s));
        int16_t sx = 0, sy = 0;
        // Just the screen coordinate along the axis is used; the 0 passed for the other one has no
        // effect on the polygon.
        WorldToScreen(top ? profile.Position[i] : 0.0f, top ? 0.0f : profile.Position[i], sx, sy);
        if (top)
            polygon.push_back({sx, p.YTop + depth});
        else
            polygon.push_back({p.X2 - depth, sy});
        // A point past the panel's far end ends the polygon.
        if (top ? sx > p.X2 : sy < p.YTop) break;
    }
    // Taken as copies, because the closing corners are pushed onto the same vector.
    const platform::Point first = polygon.front(), last = polygon.back();
    if (top) {
        polygon.push_back({last.x, p.YBottom});
        polygon.push_back({first.x, p.YBottom});
    } else {
        polygon.push_back({p.X1, last.y});
        polygon.push_back({p.X1, first.y});
    }
    // The clip puts the origin at the panel's corner.
    for (platform::Point& q : polygon) {
        q.x -= p.X1;
        q.y -= p.YTop;
    }
    SetPanelClip(p);
    SetFillStyle(3, kOutlineColour);
    SetPenColourNumber(kOutlineColour);
    DrawPolygon(static_cast<int>(polygon.size()), polygon.data());
    ClearPanelClip();
    // Puts the plain plate fill back after the pattern used for the polygon.
    SetFillStyle(1, PlateColour);
}

}  // namespace

void DrawPolyRadiusPanels(const TProjectionRecord& record, const TPolyRadiusKindState& state) {
    TPolyRadiusProfile profile;
    LoadPolyRadiusProfile(record, false, profile);
    const bool axisX = record.AxisIsX == 1;
    const float m = profile.Largest;
    const bool concave = record.PolyRadiusConcave != 0;
    // The profile goes into the panel that runs along the axis, the cross-section at the largest
    // radius into the other; the sign of the last argument tells concave from convex.
    DrawProfilePanel(profile, axisX ? state.TopPanel : state.SidePanel, axisX);
    DrawSegmentSection(axisX ? state.SidePanel : state.TopPanel, axisX, record.AxisPosition, m, concave ? m : -m);
}

void ShadePolyRadiusPlate(const TProjectionRecord& record, const TPanelRect& p) {
    TPolyRadiusSurface surface;
    SetUpPolyRadiusSurface(record, false, surface);
    float scale = 1.0f;
    // The scale comes from the profile's radii, so it has to follow the set-up that loads them.
    ComputeHeightColourScale(true, scale, surface.Profile.Largest, surface.Profile.Smallest);
    // Along an X axis the radius belongs to a column: each is looked up once.
    std::vector<float> columnRadius;
    if (surface.AxisIsX) {
        // An inverted panel gives 0 columns here; without the floor a negative width would become
        // a huge size.
        columnRadius.resize(static_cast<size_t>(std::max(p.X2 - p.X1 + 1, 0)));
        for (size_t i = 0; i < columnRadius.size(); ++i)
            columnRadius[i] = ProfileRadiusAt(surface.Profile, PlatePanelWorldX(p, p.X1 + static_cast<int>(i)));
    }
    ShadePlateByDepth(
        p, scale,
        [&](float wy) {
            // Along a Y axis the radius belongs to the row and is looked up once for it; along an
            // X axis columnRadius serves instead.
            const float rowRadius = surface.AxisIsX ? 0.0f : ProfileRadiusAt(surface.Profile, wy);
            // rowRadius and wy are captured by value, because the row function is called after
            // this outer call has ended.
            return [&surface, &columnRadius, rowRadius, wy](int column, float wx) {
                return surface.AxisIsX ? DepthAcross(surface, columnRadius[static_cast<size_t>(column)],
                                                     wy - surface.AxisPosition)
                                       : DepthAcross(surface, rowRadius, wx - surface.AxisPosition);
            };
        },
        [] { return PollRedrawAbort(); });
}

// ---- Loop ---------------------------------------------------------------------------------

namespace {

// Expects a plate without an outline, since drawing over an existing one with the same values
// would erase it.
void DrawPolyRadiusDisplay(const TProjectionRecord& record, const TPolyRadiusKindState& state) {
    DrawPolyRadiusOutline(record);
    DrawPolyRadiusPanels(record, state);
}

void LayOutPolyRadiusDisplay(TProjectionRecord& record, TPolyRadiusKindState& state) {
    // Fills in the panel rectangles that the drawing below uses, so it has to come first.
    LayoutProjectionDisplay(state.Plate, state.TopPanel, state.SidePanel);
    RedrawProjectionSources(record.SourceMode);
    DrawPolyRadiusDisplay(record, state);
}

void ShowPolyRadiusCaptions(const TProjectionRecord& record) {
    ProjectionMenuSuffixHook(2, FormatNumber(8, 3, record.AxisPosition));
    ProjectionMenuSuffixHook(3, record.PolyRadiusConcave == 1 ? "   +" : "   -");
    ProjectionMenuSuffixHook(4, record.AxisIsX == 1 ? "   X" : "   Y");
}

void EditPolyRadiusAxisPosition(TProjectionRecord& record, TPolyRadiusKindState& state) {
    // Edited in a local, so an abandoned entry leaves the record as it was.
    float position = record.AxisPosition;
    if (!InputFloatStatusLine(GetMessageText(kMsgAxisPosition, -60), position, 3, kCurvedPositionLimit, -kCurvedPositionLimit))
        return;
    position = std::clamp(position, -kCurvedPositionLimit, kCurvedPositionLimit);
    // Leaves before any drawing, so the outline on the screen stays in step with the record.
    if (position == record.AxisPosition) return;
    // Erases the outline at the old position; after the change it could no longer be hit.
    DrawPolyRadiusOutline(record);
    record.AxisPosition = position;
    DrawPolyRadiusDisplay(record, state);
}

}  // namespace

namespace {

// The record, state and code of the command a row routine runs for.
TKindCall<TPolyRadiusKindState> g_call;

// Valid just while a row routine runs, when g_call holds the record and state of that command.
TProjectionRecord& CallRecord() { return *g_call.record; }
TPolyRadiusKindState& CallState() { return *g_call.state; }

void ShadePolyRadiusCommand() {
    // Shading paints over the whole plate, outline included. The sources and the outline are
    // therefore drawn again afterwards, and this single outline call draws instead of erasing.
    ShadePolyRadiusPlate(CallRecord(), CallState().Plate);
    RedrawProjectionSources(CallRecord().SourceMode);
    DrawPolyRadiusOutline(CallRecord());
}
void ProjectOntoPolyRadiusCommand() { ProjectOntoPolyRadius(CallRecord(), false); }
void ProjectOntoPolyRadiusAgain() { ProjectOntoPolyRadius(CallRecord(), true); }
void TurnPolyRadiusAxis() {
    // Erased while the record still names the old axis; the flip then swaps the roles of the two
    // panels, so the whole display is drawn again.
    DrawPolyRadiusOutline(CallRecord());
    CallRecord().AxisIsX ^= 1;
    DrawPolyRadiusDisplay(CallRecord(), CallState());
}
void EditPolyRadiusAxisPositionCommand() { EditPolyRadiusAxisPosition(CallRecord(), CallState()); }
void TogglePolyRadiusConcave() {
    // The outline does not depend on this flag, so the panels alone are redrawn.
    CallRecord().PolyRadiusConcave ^= 1;
    DrawPolyRadiusPanels(CallRecord(), CallState());
}
void StorePolyRadiusProfile() {
    // Has to come before the profile is stored: the outline is built from the file, and a new
    // profile could not erase the old lines.
    DrawPolyRadiusOutline(CallRecord());
    StoreProjectProfileByName(ProfileFile());
    LayOutPolyRadiusDisplay(CallRecord(), CallState());
}
void LayOutPolyRadiusCommand() { LayOutPolyRadiusDisplay(CallRecord(), CallState()); }

// The kind's commands. One row a line: {code, last code, routine, "routine", flags}
// (tools/check_menu_codes.py reads the rows in this layout). The first row that holds a
// code runs it; the commands every kind answers alike follow the kind's own. A code in no
// row does nothing.
constexpr CommandRow kPolyRadiusCommands[] = {
    {8717, 8717, ShadePolyRadiusCommand, "ShadePolyRadiusCommand", kRowPlain},
    {8726, 8726, ShadePolyRadiusCommand, "ShadePolyRadiusCommand", kRowPlain},
    {8718, 8718, ProjectOntoPolyRadiusCommand, "ProjectOntoPolyRadiusCommand", kRowPlain},
    {8725, 8725, ProjectOntoPolyRadiusCommand, "ProjectOntoPolyRadiusCommand", kRowPlain},
    {8719, 8719, ProjectOntoPolyRadiusAgain, "ProjectOntoPolyRadiusAgain", kRowPlain},
    {8721, 8721, TurnPolyRadiusAxis, "TurnPolyRadiusAxis", kRowPlain},
    {8722, 8722, EditPolyRadiusAxisPositionCommand, "EditPolyRadiusAxisPositionCommand", kRowPlain},
    {8727, 8727, TogglePolyRadiusConcave, "TogglePolyRadiusConcave", kRowPlain},
    {8761, 8761, StorePolyRadiusProfile, "StorePolyRadiusProfile", kRowPlain},
    {1092, 1092, OpenProjectionSettingsMenu, "OpenProjectionSettingsMenu", kRowPlain},
    {1101, 1101, LayOutPolyRadiusCommand, "LayOutPolyRadiusCommand", kRowPlain},
    {1105, 1107, LayOutPolyRadiusCommand, "LayOutPolyRadiusCommand", kRowPlain},
    {8799, 8799, ShowProjectedPreview, "ShowProjectedPreview", kRowPlain},
};

}  // namespace

void RunPolyRadiusCommand(TProjectionRecord& record, uint16_t code, TPolyRadiusKindState& state) {
    // Hands over g_call along with the record and state, which is how the table's routines without
    // arguments reach them.
    RunKindCommandWith(g_call, kPolyRadiusCommands, record, state, code);
}

std::span<const CommandRow> PolyRadiusCommandTable() { return kPolyRadiusCommands; }

void RunPolyRadiusProjection(TProjectionRecord& record) {
    // Lives as long as the loop; the functions passed below refer to it and to the record. The
    // picture and captions are functions too, so they can follow changes of axis and shape.
    TPolyRadiusKindState state;
    RunSurfaceKindLoop(
        record, [&] { LayOutPolyRadiusDisplay(record, state); }, [&] { return PolyRadiusKindPicture(record); },
        [&] { ShowPolyRadiusCaptions(record); }, [&](uint16_t code) { RunPolyRadiusCommand(record, code, state); });
}

// Drops the links to the record and to the state, which is a local of RunPolyRadiusProjection;
// CallRecord and CallState must not be used until another command has set them.
void ResetPolyRadiusCommandCall() { g_call = {}; }

}  // namespace zevo
