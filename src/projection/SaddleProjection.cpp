/*
 * Projects drawings onto a surface whose depth is the sum of two circular segments, the first
 * varying with y and the second with x, and lets the user edit and view that surface.
 * RunSaddleProjection drives the loop; its command codes go through a table to row routines that
 * take no arguments and find their record and state in the shared g_call. Projection works from a
 * TSaddleSurface filled from the record with optional tool correction, while guide lines and
 * panels read the record directly. Guide lines are drawn in XOR mode, so each change has to erase
 * them with the old values before the record is altered.
 */
#include "projection/SaddleProjection.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "projection/CircularSegmentDialog.h"
#include "projection/FlankProjection.h"
#include "projection/PlateShading.h"
#include "projection/ProjectionCommands.h"
#include "projection/ProjectionSupport.h"
#include "projection/SegmentSection.h"
#include "ui/StatusLine.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

constexpr int16_t kMsgLimitExceeded = 27;
constexpr int16_t kMsgAxisPosition = 250;
constexpr int16_t kMsgHeight = 251;
constexpr uint32_t kSaddleBlockRecords = 500;

}  // namespace

// ---- Surface ------------------------------------------------------------------------------

float SegmentDepth(float h, float r, float u) {
    // Positive h: the depth is largest on the axis and falls to 0 at the chord. With r 50 and h
    // 10, c is 40; u 0 gives 50 - 40 = 10, and u 30 gives s 40, which is not above c, so 0. The u2
    // >= r2 test keeps the square root off negative values.
    const float u2 = u * u, r2 = r * r;
    if (h > 0.0f) {
        const float s = u2 >= r2 ? kOutsideBody : std::sqrt(r2 - u2);
        const float c = r - h;
        return s > c ? s - c : 0.0f;
    }
    // Zero or negative h: the depth is 0 on the axis, grows outwards and is capped at |h|. With r
    // 50 and h -10, u 30 gives 50 - 40 = 10, and every point further out stays at 10. With h 0 the
    // cap makes the segment flat.
    const float d = u2 < r2 ? r - std::sqrt(r2 - u2) : r;
    return std::min(d, std::fabs(h));
}

// The heights have to be copied before the radii are worked out, because the correction takes them
// from the surface. Both calls share one flag, so the message appears at most once even if both
// segments exceed the limit.
void SetUpSaddleSurface(const TProjectionRecord& record, bool toolCorrection, TSaddleSurface& surface) {
    surface.Position1 = record.SaddlePosition1;
    surface.Position2 = record.SaddlePosition2;
    surface.Height1 = record.SaddleHeight1;
    surface.Height2 = record.SaddleHeight2;
    bool negative = false;
    surface.Radius1 = CorrectedSegmentRadius(record.SaddleRadius1, surface.Height1, record.ToolRadius, toolCorrection, negative);
    surface.Radius2 = CorrectedSegmentRadius(record.SaddleRadius2, surface.Height2, record.ToolRadius, toolCorrection, negative);
    if (negative) ShowErrorMessage(kMsgLimitExceeded);
}

// The first segment is measured across y and the second across x, so their axes run along X and Y
// respectively. The shares simply add: 10 from the first and 4 from the second give 14.
float SaddleDepth(const TSaddleSurface& s, float x, float y) {
    return SegmentDepth(s.Height1, s.Radius1, y - s.Position1) + SegmentDepth(s.Height2, s.Radius2, x - s.Position2);
}

// Upper end of the depth scale for shading, taken from the record's own radii without tool
// correction. A segment's depth only rises or only falls with distance from its axis, so the two
// plate edges and the axis are enough to find its largest value. The axis counts even when it lies
// off the plate.
float SaddleShadingRange(const TProjectionRecord& record) {
    const float h1 = record.SaddleHeight1, r1 = record.SaddleRadius1, p1 = record.SaddlePosition1;
    const float h2 = record.SaddleHeight2, r2 = record.SaddleRadius2, p2 = record.SaddlePosition2;
    const TWorldRect& plate = PlateRect;
    const float d1 = SegmentDepth(h1, r1, 0.0f);
    const float d2 = SegmentDepth(h2, r2, 0.0f);
    float p = 0.0f, s = 0.0f;
    for (const float u : {plate.X1 - p2, plate.X2 - p2, 0.0f}) p = std::max(p, std::fabs(d1 + SegmentDepth(h2, r2, u)));
    for (const float v : {plate.Y1 - p1, plate.Y2 - p1, 0.0f}) s = std::max(s, std::fabs(d2 + SegmentDepth(h1, r1, v)));
    // Example with both heights -10, radii 50 and plate edges at least 30 from the axes: d1 and d2
    // are 0, p and s are 10 each, and only their sum 20 reaches the depth at the corners. With
    // heights 10 and -10, p is already 10 + 10 = 20 and s is 10, so the larger one is enough.
    const bool alike = (h1 > 0.0f && h2 > 0.0f) || (h1 < 0.0f && h2 < 0.0f);
    return alike ? p + s : std::max(p, s);
}

// ---- Project command ----------------------------------------------------------------------

TCurvedKind SaddleKind(TProjectionRecord& record, TSaddleSurface& surface) {
    // The functions hold references to the record and the surface, so both must outlive the
    // returned kind and its copies. SetUp has to run before Depth, which reads the surface that
    // SetUp fills.
    TCurvedKind kind;
    kind.FunctionCode = kSaddleFunctionCode;
    kind.Depth = [&surface](float x, float y) { return SaddleDepth(surface, x, y); };
    kind.SetUp = [&record, &surface](bool toolCorrection) { SetUpSaddleSurface(record, toolCorrection, surface); };
    // One step serves both directions: the mean of the two, so 0.1 and 0.3 give 0.2.
    kind.Step = [&record] { return (record.StepX + record.StepY) / 2.0f; };
    kind.BlockRecords = kSaddleBlockRecords;
    kind.PresentOnlyAboveHeader = true;
    kind.ToolOptionRow = true;
    return kind;
}

void ProjectOntoSaddle(TProjectionRecord& record, bool again) {
    TSaddleSurface surface;
    TCurvedKind kind = SaddleKind(record, surface);
    // Copied before ProjectOne is set, so the kind given to the flank check does not lead back
    // into this routine. The copy still refers to the same surface, which therefore stays alive
    // here until the run has returned.
    const TCurvedKind plain = kind;
    kind.ProjectOne = [&record, plain](const std::string& source, const std::string& target, float depth,
                                       TCurvedRun& run) {
        ProjectWithFlankCheck(source, target, depth, plain, record, run,
                              [&record](const std::string& s, const std::string& t, const TToolRecord& tool) {
                                  SaddleFlankSetUp(s, t, tool, record);
                              });
    };
    RunCurvedKindProjection(record, again, kind);
}

// ---- Display ------------------------------------------------------------------------------

std::string SaddleKindPicture(const TProjectionRecord& record) {
    // The letter of the second segment comes first: Height2 10 with Height1 -10 gives
    // "ProjBSattelVE".
    std::string name = "ProjBSattel";
    name += record.SaddleHeight2 >= 0.0f ? 'V' : 'E';
    name += record.SaddleHeight1 > 0.0f ? 'V' : 'E';
    return name;
}

// Drawing the same lines a second time erases them, which works only if the record's positions,
// radii and heights are unchanged between the two calls. Nothing is drawn unless both radii are
// above 0.
void DrawSaddleGuideLines(const TProjectionRecord& record) {
    const float r1 = record.SaddleRadius1, r2 = record.SaddleRadius2;
    if (!(r1 > 0.0f) || !(r2 > 0.0f)) return;
    const float m1 = SegmentHalfChord(r1, record.SaddleHeight1);
    const float m2 = SegmentHalfChord(r2, record.SaddleHeight2);
    const float p1 = record.SaddlePosition1, p2 = record.SaddlePosition2;
    const TWorldRect& plate = PlateRect;
    auto alongX = [&](float y) { WorldLine(plate.X1, y, plate.X2, y); };
    auto alongY = [&](float x) { WorldLine(x, plate.Y1, x, plate.Y2); };
    SetDrawMode(platform::R2_XORPEN, kCurvedGuideColour);
    SetLineStyle(4, kCurvedAxisPattern, 1);
    alongX(p1);
    alongY(p2);
    SetLineStyle(4, kCurvedChordPattern, 1);
    alongX(p1 - m1);
    alongX(p1 + m1);
    alongY(p2 - m2);
    alongY(p2 + m2);
    // The solid line style and copy mode are put back so that later drawing is not combined with
    // the screen by XOR.
    SetLineStyle(0, 0xFFFF, 1);
    SetCopyMode();
}

// The first segment varies with y and goes to the side panel, the second varies with x and goes to
// the top panel.
void DrawSaddlePanels(const TProjectionRecord& record, const TSaddleKindState& state) {
    if (!(record.SaddleRadius1 > 0.0f) || !(record.SaddleRadius2 > 0.0f)) return;
    DrawSegmentSection(state.SidePanel, true, record.SaddlePosition1, record.SaddleRadius1, record.SaddleHeight1);
    DrawSegmentSection(state.TopPanel, false, record.SaddlePosition2, record.SaddleRadius2, record.SaddleHeight2);
}

void ShadeSaddlePlate(const TProjectionRecord& record, const TPanelRect& p) {
    TSaddleSurface surface;
    // No tool correction is asked for, in keeping with SaddleShadingRange, which also works from
    // the uncorrected record.
    SetUpSaddleSurface(record, false, surface);
    float scale = 1.0f;
    ComputeHeightColourScale(true, scale, SaddleShadingRange(record), 0.0f);
    // The depth is a sum of a column's and a row's share: each is worked out once.
    std::vector<float> columnDepth(static_cast<size_t>(std::max(p.X2 - p.X1 + 1, 0)));
    // Entry 0 belongs to pixel column p.X1, so a panel from 100 to 299 has 200 entries. A panel
    // with X2 left of X1 gets an empty table, not a negative size turned into a huge one.
    for (size_t i = 0; i < columnDepth.size(); ++i)
        columnDepth[i] = SegmentDepth(surface.Height2, surface.Radius2,
                                      PlatePanelWorldX(p, p.X1 + static_cast<int>(i)) - surface.Position2);
    ShadePlateByDepth(p, scale, [&](float wy) {
        // Worked out once per row and copied into the returned function, since this local is gone
        // by the time the columns are shaded. The column index counts from the panel's left edge
        // and is not range-checked.
        const float rowDepth = SegmentDepth(surface.Height1, surface.Radius1, wy - surface.Position1);
        return [&columnDepth, rowDepth](int column, float) {
            return rowDepth + columnDepth[static_cast<size_t>(column)];
        };
    });
}

namespace {

void LayOutSaddleDisplay(TProjectionRecord& record, TSaddleKindState& state) {
    LayoutProjectionDisplay(state.Plate, state.TopPanel, state.SidePanel);
    RedrawProjectionSources(record.SourceMode);
    // The lines are drawn once, after the sources, and so stay visible until the next change
    // erases them.
    DrawSaddleGuideLines(record);
    DrawSaddlePanels(record, state);
}

void ShowSaddleCaptions(const TProjectionRecord& record) {
    ProjectionMenuSuffixHook(1, FormatNumber(8, 3, record.SaddlePosition1));
    ProjectionMenuSuffixHook(2, FormatNumber(8, 3, record.SaddleRadius1));
    ProjectionMenuSuffixHook(4, FormatNumber(8, 3, record.SaddlePosition2));
    ProjectionMenuSuffixHook(5, FormatNumber(8, 3, record.SaddleRadius2));
}

// A change of the surface: the old guide lines are erased, the new ones and the panels drawn.
template <class F>
void ChangeSaddle(TProjectionRecord& record, TSaddleKindState& state, F change) {
    // This has to see the old values, so callers must leave the record untouched until change()
    // runs.
    DrawSaddleGuideLines(record);
    change();
    DrawSaddleGuideLines(record);
    DrawSaddlePanels(record, state);
}

// The record is packed: each segment's values are copied out and written back.
void EditSaddlePosition(TProjectionRecord& record, TSaddleKindState& state, int segment) {
    const float before = segment == 1 ? record.SaddlePosition1 : record.SaddlePosition2;
    float position = before;
    if (!InputFloatStatusLine(GetMessageText(kMsgAxisPosition, -60), position, 3, kCurvedPositionLimit, -kCurvedPositionLimit))
        return;
    // The entry limits are applied again to the value itself, and an unchanged position then
    // returns without any redrawing.
    position = std::clamp(position, -kCurvedPositionLimit, kCurvedPositionLimit);
    if (position == before) return;
    ChangeSaddle(record, state, [&] {
        if (segment == 1)
            record.SaddlePosition1 = position;
        else
            record.SaddlePosition2 = position;
    });
}

void EditSaddleHeight(TProjectionRecord& record, TSaddleKindState& state, int segment) {
    const float radius = segment == 1 ? record.SaddleRadius1 : record.SaddleRadius2;
    const float before = segment == 1 ? record.SaddleHeight1 : record.SaddleHeight2;
    float height = before;
    if (!InputFloatStatusLine(GetMessageText(kMsgHeight, -60), height, 3, radius - kCurvedHeightMargin,
                              kCurvedHeightMargin - radius))
        return;
    // The height stays within plus or minus (radius - margin). If the radius is below the margin,
    // the lower limit would exceed the upper one, which std::clamp does not allow; the max then
    // makes both equal. A radius 1 under the margin gives limits 1 and max(1, -1) = 1.
    height = std::clamp(height, kCurvedHeightMargin - radius, std::max(kCurvedHeightMargin - radius, radius - kCurvedHeightMargin));
    if (height == before) return;
    ChangeSaddle(record, state, [&] {
        if (segment == 1)
            record.SaddleHeight1 = height;
        else
            record.SaddleHeight2 = height;
    });
}

void EditSaddleSegment(TProjectionRecord& record, TSaddleKindState& state, int segment) {
    // Unlike in ChangeSaddle, the lines are erased before the dialog opens and stay off while it
    // runs. They are drawn again on either outcome, with the old values if the dialog returns
    // false, because the record is written only on success.
    DrawSaddleGuideLines(record);
    float radius = segment == 1 ? record.SaddleRadius1 : record.SaddleRadius2;
    float height = segment == 1 ? record.SaddleHeight1 : record.SaddleHeight2;
    float extra = -1.0f;
    if (EditCircularSegment(radius, height, extra)) {
        if (segment == 1) {
            record.SaddleRadius1 = radius;
            record.SaddleHeight1 = height;
        } else {
            record.SaddleRadius2 = radius;
            record.SaddleHeight2 = height;
        }
    }
    DrawSaddleGuideLines(record);
    DrawSaddlePanels(record, state);
}

}  // namespace

namespace {

// The record, state and code of the command a row routine runs for.
TKindCall<TSaddleKindState> g_call;

// Usable only while a command is running, since the pointers in g_call are followed without a null
// check.
TProjectionRecord& CallRecord() { return *g_call.record; }
TSaddleKindState& CallState() { return *g_call.state; }
uint16_t CallCode() { return g_call.code; }

void ShadeSaddleCommand() {
    ShadeSaddlePlate(CallRecord(), CallState().Plate);
    RedrawProjectionSources(CallRecord().SourceMode);
    // The shading covered the guide lines: drawn again so that the next change, which
    // erases them by drawing them once more, leaves none behind.
    DrawSaddleGuideLines(CallRecord());
}
void ProjectOntoSaddleCommand() { ProjectOntoSaddle(CallRecord(), false); }
void ProjectOntoSaddleAgain() { ProjectOntoSaddle(CallRecord(), true); }
// 8731 ... 8733 the first saddle, 8734 ... 8736 the second.
int SaddleOfCode() { return CallCode() <= 8733 ? 1 : 2; }
// One routine serves both segments, chosen by the code: 8731 edits the first position, and 8734,
// being above 8733, the second.
void EditSaddlePositionCommand() { EditSaddlePosition(CallRecord(), CallState(), SaddleOfCode()); }
void EditSaddleHeightCommand() { EditSaddleHeight(CallRecord(), CallState(), SaddleOfCode()); }
void EditSaddleSegmentCommand() { EditSaddleSegment(CallRecord(), CallState(), SaddleOfCode()); }
void LayOutSaddleCommand() { LayOutSaddleDisplay(CallRecord(), CallState()); }

// The kind's commands. One row a line: {code, last code, routine, "routine", flags}
// (tools/check_menu_codes.py reads the rows in this layout). The first row that holds a
// code runs it; the commands every kind answers alike follow the kind's own. A code in no
// row does nothing.
constexpr CommandRow kSaddleCommands[] = {
    {8717, 8717, ShadeSaddleCommand, "ShadeSaddleCommand", kRowPlain},
    {8737, 8737, ShadeSaddleCommand, "ShadeSaddleCommand", kRowPlain},
    {8725, 8725, ProjectOntoSaddleCommand, "ProjectOntoSaddleCommand", kRowPlain},
    {8719, 8719, ProjectOntoSaddleAgain, "ProjectOntoSaddleAgain", kRowPlain},
    {8731, 8731, EditSaddlePositionCommand, "EditSaddlePositionCommand", kRowPlain},
    {8732, 8732, EditSaddleHeightCommand, "EditSaddleHeightCommand", kRowPlain},
    {8733, 8733, EditSaddleSegmentCommand, "EditSaddleSegmentCommand", kRowPlain},
    {8734, 8734, EditSaddlePositionCommand, "EditSaddlePositionCommand", kRowPlain},
    {8735, 8735, EditSaddleHeightCommand, "EditSaddleHeightCommand", kRowPlain},
    {8736, 8736, EditSaddleSegmentCommand, "EditSaddleSegmentCommand", kRowPlain},
    {1092, 1092, OpenProjectionSettingsMenu, "OpenProjectionSettingsMenu", kRowPlain},
    {1101, 1101, LayOutSaddleCommand, "LayOutSaddleCommand", kRowPlain},
    {1105, 1107, LayOutSaddleCommand, "LayOutSaddleCommand", kRowPlain},
    {8799, 8799, ShowProjectedPreview, "ShowProjectedPreview", kRowPlain},
};

}  // namespace

void RunSaddleCommand(TProjectionRecord& record, uint16_t code, TSaddleKindState& state) {
    RunKindCommandWith(g_call, kSaddleCommands, record, state, code);
}

std::span<const CommandRow> SaddleCommandTable() { return kSaddleCommands; }

void RunSaddleProjection(TProjectionRecord& record) {
    // Lives as long as the loop, so the panel rectangles persist from one command to the next.
    TSaddleKindState state;
    RunSurfaceKindLoop(
        record, [&] { LayOutSaddleDisplay(record, state); }, [&] { return SaddleKindPicture(record); },
        [&] { ShowSaddleCaptions(record); }, [&](uint16_t code) { RunSaddleCommand(record, code, state); });
}

// Clears the record, state and code left by the last command; row routines need RunSaddleCommand
// to supply them again.
void ResetSaddleCommandCall() { g_call = {}; }

}  // namespace zevo
