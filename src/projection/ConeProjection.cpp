/*
 * Describes a segment surface that tapers along X or Y, gives its depth at a point for projecting
 * and shading, and runs the commands that edit and show it. SetUpConeSurface condenses the record
 * and PlateRect into a TConeSurface, which ConeDepth then evaluates point by point.
 * RunConeProjection supplies the surface kind loop with callbacks for layout, picture, captions
 * and commands. Command routines take no arguments and reach the record and panels through g_call.
 * Edits take the exclusive-or guide lines off with the old values before changing the record, then
 * draw them and the section panels anew.
 */
#include "projection/ConeProjection.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "projection/CircularSegmentDialog.h"
#include "projection/PlateShading.h"
#include "projection/ProjectionCommands.h"
#include "projection/ProjectionSupport.h"
#include "projection/SegmentSection.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

constexpr int16_t kMsgLimitExceeded = 27;
constexpr int16_t kMsgAxisPosition = 250;
constexpr int16_t kMsgHeight = 251;
constexpr int kSectionPoints = 512;

}  // namespace

// ---- Surface ------------------------------------------------------------------------------

bool SetUpConeSurface(const TProjectionRecord& record, bool toolCorrection, TConeSurface& surface) {
    surface = TConeSurface{};
    surface.AxisIsX = record.ConeAxisIsX == 1;
    surface.Position = record.ConePosition;
    // Both calls share this flag, so the message comes once even when both radii fall below 0.
    bool negative = false;
    const float r1 = CorrectedSegmentRadius(record.ConeRadius1, record.ConeHeight1, record.ToolRadius, toolCorrection, negative);
    const float r2 = CorrectedSegmentRadius(record.ConeRadius2, record.ConeHeight2, record.ToolRadius, toolCorrection, negative);
    if (negative) ShowErrorMessage(kMsgLimitExceeded);
    surface.R1 = r1;
    // The differences are taken end 2 minus end 1, from the corrected radii but the uncorrected
    // heights, so that t = 0 gives end 1 and t = 1 gives end 2.
    surface.DR = r2 - r1;
    surface.H1 = record.ConeHeight1;
    surface.DH = record.ConeHeight2 - record.ConeHeight1;
    // Magnitudes are compared because bar heights are negative. For a bar this is the height of
    // its highest crest, from which ConeDepth measures.
    surface.HMax = std::max(std::fabs(record.ConeHeight1), std::fabs(record.ConeHeight2));
    const TWorldRect& plate = PlateRect;
    surface.Start = surface.AxisIsX ? plate.X1 : plate.Y1;
    surface.Length = surface.AxisIsX ? plate.X2 - plate.X1 : plate.Y2 - plate.Y1;
    // A plate without extent along the axis has no t: refused rather than divided by 0.
    surface.Valid = surface.Length > 0.0f;
    if (!surface.Valid) ShowErrorMessage(kMsgLimitExceeded);
    return surface.Valid;
}

float ConeDepth(const TConeSurface& s, float x, float y) {
    if (!s.Valid) return 0.0f;
    const float a = s.AxisIsX ? x - s.Start : y - s.Start;
    const float u = s.AxisIsX ? y - s.Position : x - s.Position;
    const float t = a / s.Length;
    const float r = s.R1 + s.DR * t;
    const float h = s.H1 + s.DH * t;
    const float u2 = u * u, r2 = r * r;
    // The sign at end 1 decides the form for the whole length; the height at end 2 enters only
    // through DH. A height of 0 counts as a bar.
    if (s.H1 > 0.0f) {
        const float root = u2 >= r2 ? kOutsideBody : std::sqrt(r2 - u2);
        // The chord lies c below the arc's centre line, and only what reaches past it is depth.
        // With r = 15 and h = 5, c is 10: u = 0 gives depth 5, u = 9 gives 12 - 10 = 2, and u = 12
        // gives a root of 9 and so 0.
        const float c = r - h;
        return root > c ? root - c : 0.0f;
    }
    // This is how far the crest at this point lies below the highest crest. Heights -2 and -5 over
    // a length of 100 give, at a = 25, 3 x 75 / 100 = 2.25, which is 5 less the local height 2.75.
    // Both branches are 0 at the higher end.
    const float l = s.DH >= 0.0f ? s.DH * t : std::fabs(s.DH) * (s.Length - a) / s.Length;
    const float d = u2 >= r2 ? r + l : l + r - std::sqrt(r2 - u2);
    // Beside the bar the arc formula would go on falling; the limit makes the ground flat at the
    // depth of the highest crest's foot.
    return std::min(d, s.HMax);
}

float ConeDrawingDepth(const TProjectionRecord& record) {
    if (!(record.ConeHeight1 < 0.0f)) return record.CutDepth;
    const TWorldRect& plate = PlateRect;
    const float length = record.ConeAxisIsX == 1 ? plate.X2 - plate.X1 : plate.Y2 - plate.Y1;
    if (!(length > 0.0f)) return record.CutDepth;
    // The slope is the change of height per unit of length: heights -2 and -5 on a plate 100 long
    // give 0.03. Taking magnitudes makes the lift the same whichever end is higher.
    const float lift = SlopeRadiusOffset(record, std::fabs(record.ConeHeight2 - record.ConeHeight1) / length);
    // The message is only a notice; the lifted depth is still returned.
    if (lift > record.ClearanceHeight) ShowErrorMessage(kMsgLimitExceeded);
    return record.CutDepth - lift;
}

// An edited height of 0 makes the other negative, in line with ConeDepth, where 0 is a bar: edited
// 0 turns 3 into -3.
void AlignConeHeightSign(float edited, float& other) { other = edited > 0.0f ? std::fabs(other) : -std::fabs(other); }

// ---- Project command ----------------------------------------------------------------------

TCurvedKind ConeKind(TProjectionRecord& record, TConeSurface& surface) {
    // The callbacks hold references, so record and surface must outlive the returned kind. SetUp
    // refills the very surface Depth reads, which is how a change of tool correction reaches the
    // depths.
    TCurvedKind kind;
    kind.FunctionCode = kConeFunctionCode;
    kind.Depth = [&surface](float x, float y) { return ConeDepth(surface, x, y); };
    kind.SetUp = [&record, &surface](bool toolCorrection) { SetUpConeSurface(record, toolCorrection, surface); };
    // The unary plus turns the fields of the packed record into plain values, so no reference to a
    // possibly misaligned member is formed. The step is the one across the axis.
    kind.Step = [&record] { return record.ConeAxisIsX == 1 ? +record.StepY : +record.StepX; };
    kind.BlockRecords = 300;
    kind.PresentOnlyAboveHeader = false;
    kind.ToolOptionRow = false;
    kind.DrawingDepth = [&record] { return ConeDrawingDepth(record); };
    return kind;
}

void ProjectOntoCone(TProjectionRecord& record, bool again) {
    TConeSurface surface;
    // This first setup, without tool correction, refuses a plate of no extent before any
    // projecting starts; the kind's SetUp can fill the surface again later.
    if (!SetUpConeSurface(record, false, surface)) return;
    TCurvedKind kind = ConeKind(record, surface);
    RunCurvedKindProjection(record, again, kind);
}

// ---- Display ------------------------------------------------------------------------------

const char* ConeKindPicture(const TProjectionRecord& record) {
    const bool concave = record.ConeHeight1 > 0.0f;
    if (record.ConeAxisIsX == 1) return concave ? "ProjBKegXV" : "ProjBKegXE";
    return concave ? "ProjBKegYV" : "ProjBKegYE";
}

// Drawing is exclusive-or, so a second call with the same record values removes the lines. A
// change to radius, height, position or axis between the two calls would leave the old lines
// standing.
void DrawConeGuideLines(const TProjectionRecord& record) {
    if (!(record.ConeRadius1 > 0.0f) || !(record.ConeRadius2 > 0.0f)) return;
    const float m1 = SegmentHalfChord(record.ConeRadius1, record.ConeHeight1);
    const float m2 = SegmentHalfChord(record.ConeRadius2, record.ConeHeight2);
    const float p = record.ConePosition;
    const TWorldRect& plate = PlateRect;
    const bool axisX = record.ConeAxisIsX == 1;
    // From across-axis v1 at the lower edge to v2 at the upper edge.
    auto along = [&](float v1, float v2) {
        if (axisX)
            WorldLine(plate.X1, v1, plate.X2, v2);
        else
            WorldLine(v1, plate.Y1, v2, plate.Y2);
    };
    SetDrawMode(platform::R2_XORPEN, kCurvedGuideColour);
    SetLineStyle(4, kCurvedAxisPattern, 1);
    along(p, p);
    SetLineStyle(4, kCurvedChordPattern, 1);
    along(p - m1, p - m2);
    along(p + m1, p + m2);
    // Solid lines and copy mode are put back, since later drawing would otherwise inherit the
    // dotted pattern and the exclusive-or mode.
    SetLineStyle(0, 0xFFFF, 1);
    SetCopyMode();
}

namespace {

// End 1 as the hatched section, end 2 as its arc over it.
void DrawConeSection(const TProjectionRecord& record, const TPanelRect& p, bool side) {
    DrawSegmentSection(p, side, record.ConePosition, record.ConeRadius1, record.ConeHeight1);
    platform::Point arc[kSectionPoints];
    int arcCount = 0;
    AppendSegmentArc(p, side, record.ConePosition, record.ConeRadius2, record.ConeHeight2, arc, arcCount,
                     kSectionPoints);
    // While the panel clip is set, lines are drawn relative to the panel's corner, whereas the arc
    // points are screen positions; hence p.X1 and p.YTop are subtracted below.
    SetPanelClip(p);
    SetDrawColour(kCurvedGuideColour);
    // Each point is joined to the one before it, so an arc of no points or one point draws
    // nothing.
    for (int i = 1; i < arcCount; ++i)
        DrawLine(arc[i - 1].x - p.X1, arc[i - 1].y - p.YTop, arc[i].x - p.X1, arc[i].y - p.YTop);
    ClearPanelClip();
    SetFillStyle(1, PlateColour);
}

void LayOutConeDisplay(TProjectionRecord& record, TConeKindState& state) {
    // The layout has to come first: it provides the panel rectangles in state that DrawConePanels
    // draws into.
    LayoutProjectionDisplay(state.Plate, state.TopPanel, state.SidePanel);
    RedrawProjectionSources(record.SourceMode);
    DrawConeGuideLines(record);
    DrawConePanels(record, state);
}

void ShowConeCaptions(const TProjectionRecord& record) {
    ProjectionMenuSuffixHook(1, FormatNumber(8, 3, record.ConePosition));
    ProjectionMenuSuffixHook(2, FormatNumber(8, 3, record.ConeRadius1));
    ProjectionMenuSuffixHook(3, FormatNumber(8, 3, record.ConeRadius2));
    ProjectionMenuSuffixHook(4, record.ConeAxisIsX == 1 ? "   X" : "   Y");
    // The menu's rows "Height 1:" and "Height 2:" show the signed heights they edit.
    ProjectionMenuSuffixHook(5, FormatNumber(8, 3, record.ConeHeight1));
    ProjectionMenuSuffixHook(6, FormatNumber(8, 3, record.ConeHeight2));
}

template <class F>
void ChangeCone(TProjectionRecord& record, TConeKindState& state, F change) {
    // The lines must go while the record still holds the values they were drawn with. For that
    // reason the new value arrives as a callback and is not stored by the caller beforehand.
    DrawConeGuideLines(record);
    change();
    DrawConeGuideLines(record);
    DrawConePanels(record, state);
}

// The record is packed: each end's values are copied out and written back.
void EditConeHeight(TProjectionRecord& record, TConeKindState& state, bool end1) {
    const float radius = end1 ? record.ConeRadius1 : record.ConeRadius2;
    const float height = end1 ? record.ConeHeight1 : record.ConeHeight2;
    float value = height;
    if (!InputFloatStatusLine(GetMessageText(kMsgHeight, -60), value, 3, radius - kCurvedHeightMargin,
                              kCurvedHeightMargin - radius))
        return;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow. That would happen for a radius smaller than the margin, where the lower bound is
    // positive and the upper negative.
    value = std::clamp(value, kCurvedHeightMargin - radius, std::max(kCurvedHeightMargin - radius, radius - kCurvedHeightMargin));
    if (value == height) return;
    ChangeCone(record, state, [&] {
        float other = end1 ? record.ConeHeight2 : record.ConeHeight1;
        // The other end is turned along with the edited one, because ConeDepth reads a single form
        // from end 1: changing 4 to -3 at one end makes a 6 at the other -6.
        AlignConeHeightSign(value, other);
        record.ConeHeight1 = end1 ? value : other;
        record.ConeHeight2 = end1 ? other : value;
    });
}

void EditConeEnd(TProjectionRecord& record, TConeKindState& state, bool end1) {
    // The guide lines come off before the form opens and go back on after it closes, on cancel
    // too; the redraw then uses the unchanged record.
    DrawConeGuideLines(record);
    float r = end1 ? record.ConeRadius1 : record.ConeRadius2;
    float h = end1 ? record.ConeHeight1 : record.ConeHeight2;
    // A negative extra tells the form to leave out its extra row.
    float extra = -1.0f;
    if (EditCircularSegment(r, h, extra)) {
        if (end1) {
            record.ConeRadius1 = r;
            record.ConeHeight1 = h;
        } else {
            record.ConeRadius2 = r;
            record.ConeHeight2 = h;
        }
    }
    DrawConeGuideLines(record);
    DrawConePanels(record, state);
}

}  // namespace

// The section is seen along the axis, so an X axis fills the side panel and a Y axis the top one.
// The other is cleared, or it would keep the section from before an axis swap. A radius not above
// 0 leaves both panels as they are.
void DrawConePanels(const TProjectionRecord& record, const TConeKindState& state) {
    if (!(record.ConeRadius1 > 0.0f) || !(record.ConeRadius2 > 0.0f)) return;
    if (record.ConeAxisIsX == 1) {
        DrawConeSection(record, state.SidePanel, true);
        ClearTopSectionPanel(state.TopPanel);
    } else {
        DrawConeSection(record, state.TopPanel, false);
        ClearSideSectionPanel(state.SidePanel);
    }
}

void ShadeConePlate(const TProjectionRecord& record, const TPanelRect& p) {
    TConeSurface surface;
    // Shading shows the surface itself, so the radii are taken without tool correction.
    if (!SetUpConeSurface(record, false, surface)) return;
    float scale = 1.0f;
    ComputeHeightColourScale(true, scale, surface.HMax, 0.0f);
    ShadePlateByDepth(p, scale, [&](float wy) {
        // The outer function fixes wy for a row and the inner one is asked for each wx in it. The
        // surface is captured by reference, which holds because it is used only during this call.
        return [&surface, wy](int, float wx) { return ConeDepth(surface, wx, wy); };
    });
}

namespace {

// The record, state and code of the command a row routine runs for.
TKindCall<TConeKindState> g_call;

// Valid only while a command runs, after RunConeCommand has filled g_call; the pointer is not
// tested.
TProjectionRecord& CallRecord() { return *g_call.record; }
TConeKindState& CallState() { return *g_call.state; }

void ShadeConeCommand() {
    ShadeConePlate(CallRecord(), CallState().Plate);
    // Shading paints over the plate, so the source drawing has to be put back on top afterwards.
    RedrawProjectionSources(CallRecord().SourceMode);
}
void ProjectOntoConeCommand() { ProjectOntoCone(CallRecord(), false); }
void ProjectOntoConeAgain() { ProjectOntoCone(CallRecord(), true); }
void TurnConeAxis() {
    TProjectionRecord& record = CallRecord();
    // Flips between 0 and 1. ConePosition keeps its number but changes its meaning, from a Y
    // position under an X axis to an X position under a Y axis, and back.
    ChangeCone(record, CallState(), [&] { record.ConeAxisIsX ^= 1; });
}
void EditConeAxisPosition() {
    TProjectionRecord& record = CallRecord();
    float position = record.ConePosition;
    if (!InputFloatStatusLine(GetMessageText(kMsgAxisPosition, -60), position, 3, kCurvedPositionLimit,
                              -kCurvedPositionLimit))
        return;
    // The limits are applied again to the returned value, so the record stays in range whatever
    // the input line lets through.
    position = std::clamp(position, -kCurvedPositionLimit, kCurvedPositionLimit);
    if (position != record.ConePosition) ChangeCone(record, CallState(), [&] { record.ConePosition = position; });
}
void EditConeFirstHeight() { EditConeHeight(CallRecord(), CallState(), true); }
void EditConeSecondHeight() { EditConeHeight(CallRecord(), CallState(), false); }
void EditConeFirstEnd() { EditConeEnd(CallRecord(), CallState(), true); }
void EditConeSecondEnd() { EditConeEnd(CallRecord(), CallState(), false); }
void LayOutConeCommand() { LayOutConeDisplay(CallRecord(), CallState()); }

// The kind's commands. One row a line: {code, last code, routine, "routine", flags}
// (tools/check_menu_codes.py reads the rows in this layout). The first row that holds a
// code runs it; the commands every kind answers alike follow the kind's own. A code in no
// row does nothing.
constexpr CommandRow kConeCommands[] = {
    {8717, 8717, ShadeConeCommand, "ShadeConeCommand", kRowPlain},
    {8757, 8757, ShadeConeCommand, "ShadeConeCommand", kRowPlain},
    {8718, 8718, ProjectOntoConeCommand, "ProjectOntoConeCommand", kRowPlain},
    {8759, 8759, ProjectOntoConeCommand, "ProjectOntoConeCommand", kRowPlain},
    {8719, 8719, ProjectOntoConeAgain, "ProjectOntoConeAgain", kRowPlain},
    {8751, 8751, TurnConeAxis, "TurnConeAxis", kRowPlain},
    {8752, 8752, EditConeAxisPosition, "EditConeAxisPosition", kRowPlain},
    {8753, 8753, EditConeFirstHeight, "EditConeFirstHeight", kRowPlain},
    {8754, 8754, EditConeSecondHeight, "EditConeSecondHeight", kRowPlain},
    {8755, 8755, EditConeFirstEnd, "EditConeFirstEnd", kRowPlain},
    {8756, 8756, EditConeSecondEnd, "EditConeSecondEnd", kRowPlain},
    {1092, 1092, OpenProjectionSettingsMenu, "OpenProjectionSettingsMenu", kRowPlain},
    {1101, 1101, LayOutConeCommand, "LayOutConeCommand", kRowPlain},
    {1105, 1107, LayOutConeCommand, "LayOutConeCommand", kRowPlain},
    {8799, 8799, ShowProjectedPreview, "ShowProjectedPreview", kRowPlain},
};

}  // namespace

// The table's routines have no parameters, so the call is placed in g_call for CallRecord and
// CallState to read.
void RunConeCommand(TProjectionRecord& record, uint16_t code, TConeKindState& state) {
    RunKindCommandWith(g_call, kConeCommands, record, state, code);
}

std::span<const CommandRow> ConeCommandTable() { return kConeCommands; }

void RunConeProjection(TProjectionRecord& record) {
    // The panel rectangles live as long as the loop; the callbacks refer to this one object, so
    // what the layout stores is what later commands draw into.
    TConeKindState state;
    RunSurfaceKindLoop(
        record, [&] { LayOutConeDisplay(record, state); }, [&] { return ConeKindPicture(record); },
        [&] { ShowConeCaptions(record); }, [&](uint16_t code) { RunConeCommand(record, code, state); });
}

// After this CallRecord and CallState have nothing to refer to until RunConeCommand is called
// again.
void ResetConeCommandCall() { g_call = {}; }

}  // namespace zevo
