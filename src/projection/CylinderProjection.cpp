/*
 * Projects paths onto a cylinder segment lying along X or Y, hollow for a positive height and
 * raised for a negative one, and can bend a flat drawing round it beforehand. SetUpCylinderSurface
 * condenses the projection record into a TCylinderSurface, from which CylinderDepth answers both
 * the projector and the plate shading. Wrapping rewrites the drawing's own plan coordinates, so it
 * affects only projections run after it. Menu codes enter through RunCylinderCommand, whose row
 * routines find their record and state in g_call. Guide lines are drawn by XOR, so an edit must
 * erase them while the old values still stand.
 */
#include "projection/CylinderProjection.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/WorkFiles.h"
#include "projection/CircularSegmentDialog.h"
#include "projection/FlankProjection.h"
#include "projection/ProjectionCommands.h"
#include "projection/ProjectionRecordFiles.h"
#include "projection/ProjectionSupport.h"
#include "projection/SegmentSection.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

constexpr int16_t kMsgBallTooLarge = 27;
constexpr int16_t kMsgAxisPosition = 250;
constexpr int16_t kMsgRadiusTooSmall = 685;
constexpr int16_t kMsgWrapNeedsDrawing = 2181;
constexpr uint32_t kWrapBlock = 5000;
constexpr uint32_t kWrapBuffer = 500;
// Wrapped parts nearer than this to the last written record are dropped.
constexpr float kWrapClosest = 0.005f;

}  // namespace

// XOR drawing makes this its own inverse: a second call with the same radius, height, position and
// axis removes the lines. A call after any of these changed leaves the old lines standing and adds
// new ones.
void DrawCylinderGuideLines(const TProjectionRecord& record) {
    const float r = record.CylinderRadius;
    if (r <= 0.0f) return;
    const float m = SegmentHalfChord(r, record.CylinderHeight);
    const float p = record.AxisPosition;
    const TWorldRect& plate = PlateRect;
    SetDrawMode(platform::R2_XORPEN, kCurvedGuideColour);
    auto along = [&](float v) {
        if (record.AxisIsX == 1)
            WorldLine(plate.X1, v, plate.X2, v);
        else
            WorldLine(v, plate.Y1, v, plate.Y2);
    };
    SetLineStyle(4, kCurvedAxisPattern, 1);
    along(p);
    SetLineStyle(4, kCurvedChordPattern, 1);
    along(p - m);
    along(p + m);
    SetLineStyle(0, 0xFFFF, 1);
    SetCopyMode();
}

// The section is seen across the axis, so an X axis uses the side panel and a Y axis the top
// panel. The other panel is cleared, or it would still show the section from before the axis was
// turned.
void DrawCylinderPanels(const TProjectionRecord& record, const TCylinderKindState& state) {
    if (record.CylinderRadius <= 0.0f) return;
    if (record.AxisIsX == 1) {
        DrawSegmentSection(state.SidePanel, true, record.AxisPosition, record.CylinderRadius, record.CylinderHeight);
        ClearTopSectionPanel(state.TopPanel);
    } else {
        DrawSegmentSection(state.TopPanel, false, record.AxisPosition, record.CylinderRadius, record.CylinderHeight);
        ClearSideSectionPanel(state.SidePanel);
    }
}

namespace {

// The layout comes first because the panels are drawn into the rectangles it is given to fill. The
// guide lines follow the sources and are drawn once, which leaves them visible and ready to be
// erased by the next XOR call.
void LayOutCylinderDisplay(TProjectionRecord& record, TCylinderKindState& state) {
    LayoutProjectionDisplay(state.Plate, state.TopPanel, state.SidePanel);
    RedrawProjectionSources(record.SourceMode);
    DrawCylinderGuideLines(record);
    DrawCylinderPanels(record, state);
}

void ShowCylinderCaptions(const TProjectionRecord& record) {
    ProjectionMenuSuffixHook(1, FormatNumber(8, 3, record.AxisPosition));
    ProjectionMenuSuffixHook(2, FormatNumber(8, 3, record.CylinderRadius));
    ProjectionMenuSuffixHook(3, record.AxisIsX == 1 ? "   X" : "   Y");
}

// A change of the surface: the old guide lines are erased, the new ones and the panels drawn.
template <class F>
void ChangeCylinder(TProjectionRecord& record, TCylinderKindState& state, F change) {
    // Has to run before change(), since erasing needs the values the lines were drawn with.
    DrawCylinderGuideLines(record);
    change();
    DrawCylinderGuideLines(record);
    DrawCylinderPanels(record, state);
}

}  // namespace

// ---- Surface ------------------------------------------------------------------------------

void SetUpCylinderSurface(const TProjectionRecord& record, bool toolCorrection, TCylinderSurface& surface) {
    surface.AxisPosition = record.AxisPosition;
    surface.AxisIsX = record.AxisIsX == 1;
    surface.Height = record.CylinderHeight;
    float reff = record.CylinderRadius;
    // The tool radius moves the surface to where the tool centre runs: inwards in a hollow,
    // outwards over a raised segment. Radius 50 with tool radius 5 becomes 45 for a positive
    // height and 55 for a negative one.
    if (toolCorrection) reff += surface.Height > 0.0f ? -record.ToolRadius : +record.ToolRadius;
    if (reff < 0.0f) {
        ShowErrorMessage(kMsgBallTooLarge);
        // A negative radius would square to a positive one and pass for a real cylinder, so it is
        // held at 0 after the message and the command goes on.
        reff = 0.0f;
    }
    surface.Reff = reff;
    surface.ReffSquared = reff * reff;
    // In a hollow this is the distance from the cylinder's centre to the plate surface. It makes
    // the depth on the axis come out as the height, whatever the tool correction: 45 - 10 = 35,
    // and 45 - 35 = 10.
    surface.C = reff - surface.Height;
}

// For radius 50 without correction, height 10 gives C = 40: on the axis the depth is 50 - 40 = 10,
// at 30 beside it 40 - 40 = 0, and farther out it stays 0. Height -10 turns this round: 0 on the
// axis, 50 - 40 = 10 at 30, and 10 everywhere beyond.
float CylinderDepth(const TCylinderSurface& surface, float x, float y) {
    const float u = surface.AxisIsX ? y - surface.AxisPosition : x - surface.AxisPosition;
    const float u2 = u * u;
    if (surface.Height > 0.0f) {
        // Testing against ReffSquared first keeps the square root from a negative argument. The
        // outside value lies far below C, so such points fall through to depth 0.
        const float s = u2 > surface.ReffSquared ? kOutsideBody : std::sqrt(surface.ReffSquared - u2);
        return s > surface.C ? s - surface.C : 0.0f;
    }
    const float d = u2 > surface.ReffSquared ? surface.Reff : surface.Reff - std::sqrt(surface.ReffSquared - u2);
    // The limit forms the flat ground beside a raised segment, and with a height of 0 it makes the
    // whole surface flat.
    return std::min(d, std::fabs(surface.Height));
}

// ---- Wrapping -----------------------------------------------------------------------------

float WrapAcrossAxis(float v, float position, float r) {
    // The flat distance from the axis is taken as arc length, and the result is where that arc
    // ends in plan. With radius 10 and the axis at 0, v = 10 is 1 radian and lands at 10 * sin(1)
    // = 8.415. The angle stops at a quarter turn, so v = 20 lands at 10, because beyond that the
    // sine would fall and fold the path back. r must be above 0.
    const float d = v - position;
    if (d == 0.0f) return v;
    const float arc = std::min(std::fabs(d) / r, std::numbers::pi_v<float> / 2.0f);
    return position + std::copysign(r * std::sin(arc), d);
}

// Rewrites the drawing file in place, and the wrapped coordinates become its new flat ones. A
// second call therefore squeezes the drawing again: at radius 10 a point at 10 goes to 8.415 and
// then to about 7.46.
void WrapSourcesOntoCylinder(TProjectionRecord& record) {
    const float r = record.CylinderRadius;
    if (!(r > 0.0f)) {
        ShowErrorMessage(kMsgRadiusTooSmall);
        return;
    }
    const std::string source = WorkFilePath(kProjectionSourceFile);
    // The same scratch file serves the repeated projection, so neither command can count on its
    // content afterwards.
    const std::string work = WorkFilePath(kProjectAgainFile);
    TFileVar in;
    if (!OpenRecordsForReading(in, source)) return;
    TFileVar out;
    AssignFileChecked(out, work);
    RewriteFileChecked(out, sizeof(TVectorRecord));
    // The input is already open here, so this exit has to close it. The drawing has not been
    // changed yet.
    if (!out.IsOpen()) {
        CloseFile(in);
        TakeIOResult();
        return;
    }
    // The finer of the two steps is used because one contour may run in both directions.
    const float step = std::min(+record.StepX, +record.StepY);
    const float position = record.AxisPosition;
    const bool axisX = record.AxisIsX == 1;
    SetDrawMode(platform::R2_COPYPEN, kCurvedGuideColour);
    std::vector<TVectorRecord> block(kWrapBlock);
    TRecordWriter writer(out, kWrapBuffer);
    // Segments are cut in flat coordinates and each part is wrapped by itself, so previous must
    // stay unwrapped. Interpolating between wrapped ends would give evenly spaced parts on the
    // chord instead of on the arc. last is the wrapped counterpart, needed for the distance test.
    TVectorRecord previous{};  // the previous op-10, 11 or 12 record, rewritten, unwrapped
    TVectorRecord last{};      // the last written record
    float currentDepth = 0.0f;
    auto wrapped = [&](TVectorRecord r) {
        if (axisX)
            r.Y = WrapAcrossAxis(r.Y, position, record.CylinderRadius);
        else
            r.X = WrapAcrossAxis(r.X, position, record.CylinderRadius);
        return r;
    };
    auto write = [&](const TVectorRecord& r) {
        writer.Put(r);
        last = r;
        if (r.Op == op::ContourStart)
            MoveToWorld(r.X, r.Y);
        else
            LineToWorld(r.X, r.Y);
    };
    for (;;) {
        uint32_t read = 0;
        BlockRead(in, block.data(), kWrapBlock, read);
        if (TakeIOResult() != 0) break;
        for (uint32_t i = 0; i < read; ++i) {
            TVectorRecord r = block[i];
            switch (r.Op) {
                case op::ContourStart:
                    r.Z = 0.0f;
                    write(wrapped(r));
                    previous = r;
                    break;
                case op::Point:
                case op::Point3D: {
                    if (r.Op == op::Point) {
                        // An op-10 point after a 3D point is turned into a 3D point at the current
                        // depth. As previous then holds the changed code, the op-10 points after
                        // it follow suit until a contour start. Directly after a contour start the
                        // record stays op 10 with Z 0.
                        if (previous.Op == op::Point3D) {
                            r.Op = op::Point3D;
                            r.Z = currentDepth;
                        } else {
                            r.Z = 0.0f;
                        }
                    }
                    const double dx = static_cast<double>(r.X) - previous.X;
                    const double dy = static_cast<double>(r.Y) - previous.Y;
                    if (std::fabs(dx) + std::fabs(dy) != 0.0) {
                        // The longer axis component sets the count, not the true length. A segment
                        // of 30 by 40 at step 10 gives trunc(4) + 1 = 5 parts of 6 by 8.
                        const int64_t n = CurvedPartCount(static_cast<float>(std::max(std::fabs(dx), std::fabs(dy))), step);
                        const double dz = static_cast<double>(r.Z) - previous.Z;
                        for (int64_t k = 1; k <= n; ++k) {
                            const bool end = k == n;
                            const double f = static_cast<double>(k) / static_cast<double>(n);
                            TVectorRecord part{r.Op, end ? +r.X : static_cast<float>(previous.X + f * dx),
                                               end ? +r.Y : static_cast<float>(previous.Y + f * dy),
                                               end ? +r.Z : static_cast<float>(previous.Z + f * dz)};
                            part = wrapped(part);
                            const float ex = part.X - last.X, ey = part.Y - last.Y, ez = part.Z - last.Z;
                            // Beyond a quarter turn many flat points fall on the same wrapped
                            // spot, and this test keeps them from piling up. The distance includes
                            // Z, so parts that differ only in depth are kept, and it is taken from
                            // the last written record, so small steps add up until one is written.
                            if (std::sqrt(ex * ex + ey * ey + ez * ez) >= kWrapClosest) write(part);
                        }
                    }
                    previous = r;
                    break;
                }
                case op::ToolFeed:
                    // Remembered for the op-10 points that become 3D points; the record itself is
                    // copied as it is.
                    currentDepth = r.Y;
                    writer.Put(r);
                    break;
                default: writer.Put(r); break;
            }
        }
        if (read < kWrapBlock) break;
    }
    writer.Flush();
    CloseFile(in);
    TakeIOResult();
    CloseFileChecked(out);
    // The drawing is replaced only once both files are closed, as it was the input until then.
    CopyVectorFile(work, source, kCopyReplace, 0);
}

// ---- Project command ----------------------------------------------------------------------

TCurvedKind CylinderKind(TProjectionRecord& record, TCylinderSurface& surface) {
    // The callbacks hold references to record and surface, so both must outlive the returned kind.
    // Depth gives usable values only after SetUp has filled the surface.
    TCurvedKind kind;
    kind.FunctionCode = kCylinderFunctionCode;
    kind.Depth = [&surface](float x, float y) { return CylinderDepth(surface, x, y); };
    kind.SetUp = [&record, &surface](bool toolCorrection) { SetUpCylinderSurface(record, toolCorrection, surface); };
    // The depth changes only across the axis, so the step of that direction decides: StepY for an
    // axis along X.
    kind.Step = [&record] { return record.AxisIsX == 1 ? +record.StepY : +record.StepX; };
    kind.BlockRecords = 300;
    kind.PresentOnlyAboveHeader = true;
    kind.ToolOptionRow = true;
    return kind;
}

void ProjectOntoCylinder(TProjectionRecord& record, bool again) {
    TCylinderSurface surface;
    TCurvedKind kind = CylinderKind(record, surface);
    // Copied before ProjectOne is set, so the flank check receives a kind that describes the bare
    // projection. The lambda below owns its copy, while the surface it refers to lives until the
    // command returns.
    const TCurvedKind plain = kind;
    kind.ProjectOne = [&record, plain](const std::string& source, const std::string& target, float depth,
                                       TCurvedRun& run) {
        ProjectWithFlankCheck(source, target, depth, plain, record, run,
                              [&record](const std::string& s, const std::string& t, const TToolRecord& tool) {
                                  CylinderFlankSetUp(s, t, tool, record);
                              });
    };
    RunCurvedKindProjection(record, again, kind);
}

// ---- Display and loop ---------------------------------------------------------------------

const char* CylinderKindPicture(const TProjectionRecord& record) {
    const bool concave = record.CylinderHeight > 0.0f;
    if (record.AxisIsX == 1) return concave ? "ProjBRadXV" : "ProjBRadXE";
    return concave ? "ProjBRadYV" : "ProjBRadYE";
}

void ShadeCylinderPlate(const TProjectionRecord& record, const TPanelRect& p) {
    TCylinderSurface surface;
    // Shading shows the surface itself, so the tool radius is left out.
    SetUpCylinderSurface(record, false, surface);
    float scale = 1.0f;
    ComputeHeightColourScale(true, scale, std::fabs(record.CylinderHeight), 0.0f);
    SetCopyMode();
    const TWorldRect& plate = PlateRect;
    auto colourOf = [&](float depth) {
        // Depth counts down from the top palette number, so with a positive scale deeper places
        // get lower numbers.
        return static_cast<uint16_t>(NumPaletteColours - static_cast<int>(std::nearbyint(depth * scale)));
    };
    // Depth is constant along the axis, so one line for each pixel row or column is enough, and
    // the coordinate along the axis can be passed as 0.
    if (surface.AxisIsX) {
        const float span = static_cast<float>(p.YBottom - p.YTop);
        for (int y = p.YTop; y <= p.YBottom; ++y) {
            // Screen rows count downwards while plate Y grows upwards, hence the distance from the
            // bottom: in a panel from 0 to 200, row 50 gives 0.75 of the plate height. A panel of
            // a single row would divide by 0 and takes 0 instead.
            const float f = span != 0.0f ? static_cast<float>(p.YBottom - y) / span : 0.0f;
            const float wy = plate.Y1 + f * (plate.Y2 - plate.Y1);
            SetPenColourNumber(colourOf(CylinderDepth(surface, 0.0f, wy)));
            DrawLine(p.X1, y, p.X2 + 1, y);
        }
    } else {
        const float span = static_cast<float>(p.X2 - p.X1);
        for (int x = p.X1; x <= p.X2; ++x) {
            const float f = span != 0.0f ? static_cast<float>(x - p.X1) / span : 0.0f;
            const float wx = plate.X1 + f * (plate.X2 - plate.X1);
            SetPenColourNumber(colourOf(CylinderDepth(surface, wx, 0.0f)));
            DrawLine(x, p.YTop, x, p.YBottom + 1);
        }
    }
}

namespace {

// The record, state and code of the command a row routine runs for.
TKindCall<TCylinderKindState> g_call;

// Row routines have no parameters and fetch their data here. The pointer is not tested, so g_call
// must be filled before a routine runs.
TProjectionRecord& CallRecord() { return *g_call.record; }
TCylinderKindState& CallState() { return *g_call.state; }

// Shading paints over the plate, so the sources and guide lines must be drawn again on top of it.
void ShadeCylinderCommand() {
    ShadeCylinderPlate(CallRecord(), CallState().Plate);
    RedrawProjectionSources(CallRecord().SourceMode);
    DrawCylinderGuideLines(CallRecord());
}
void TurnCylinderAxis() {
    TProjectionRecord& record = CallRecord();
    ChangeCylinder(record, CallState(), [&] { record.AxisIsX ^= 1; });
}
void EditCylinderAxisPosition() {
    TProjectionRecord& record = CallRecord();
    float position = record.AxisPosition;
    // A cancelled input keeps the position: the field leaves its text as it was at Esc.
    if (!InputFloatStatusLine(GetMessageText(kMsgAxisPosition, -60), position, 3, kCurvedPositionLimit,
                              -kCurvedPositionLimit))
        return;
    position = std::clamp(position, -kCurvedPositionLimit, kCurvedPositionLimit);
    // An unchanged position skips the redraw. The comparison comes after the clamp, so an entry
    // beyond the limit counts as unchanged when the axis already sits there.
    if (position != record.AxisPosition) ChangeCylinder(record, CallState(), [&] { record.AxisPosition = position; });
}
void EditCylinderSegment() {
    TProjectionRecord& record = CallRecord();
    // The lines are off while the dialog is open and come back on either outcome. The dialog works
    // on copies, so a cancelled edit redraws the old segment.
    DrawCylinderGuideLines(record);
    float radius = record.CylinderRadius, height = record.CylinderHeight, extra = -1.0f;
    if (EditCircularSegment(radius, height, extra)) {
        record.CylinderRadius = radius;
        record.CylinderHeight = height;
    }
    DrawCylinderGuideLines(record);
    DrawCylinderPanels(record, CallState());
}
void ProjectOntoCylinderCommand() { ProjectOntoCylinder(CallRecord(), false); }
void ProjectOntoCylinderAgain() { ProjectOntoCylinder(CallRecord(), true); }
void WrapSourcesOntoCylinderCommand() {
    // Wrapping rewrites the drawing's source file and does not touch the work layer files, so with
    // layers as source it would have no effect on them.
    if (CallRecord().SourceMode == kSourcesDrawing)
        WrapSourcesOntoCylinder(CallRecord());
    else
        ShowWarning(GetMessageText(kMsgWrapNeedsDrawing, -60));
}
void LayOutCylinderCommand() { LayOutCylinderDisplay(CallRecord(), CallState()); }

// The kind's commands. One row a line: {code, last code, routine, "routine", flags}
// (tools/check_menu_codes.py reads the rows in this layout). The first row that holds a
// code runs it; the commands every kind answers alike follow the kind's own. A code in no
// row does nothing.
constexpr CommandRow kCylinderCommands[] = {
    {8717, 8717, ShadeCylinderCommand, "ShadeCylinderCommand", kRowPlain},
    {8726, 8726, ShadeCylinderCommand, "ShadeCylinderCommand", kRowPlain},
    {8721, 8721, TurnCylinderAxis, "TurnCylinderAxis", kRowPlain},
    {8722, 8722, EditCylinderAxisPosition, "EditCylinderAxisPosition", kRowPlain},
    {8724, 8724, EditCylinderSegment, "EditCylinderSegment", kRowPlain},
    {8725, 8725, ProjectOntoCylinderCommand, "ProjectOntoCylinderCommand", kRowPlain},
    {8719, 8719, ProjectOntoCylinderAgain, "ProjectOntoCylinderAgain", kRowPlain},
    {8797, 8797, WrapSourcesOntoCylinderCommand, "WrapSourcesOntoCylinderCommand", kRowPlain},
    {1092, 1092, OpenProjectionSettingsMenu, "OpenProjectionSettingsMenu", kRowPlain},
    {1101, 1101, LayOutCylinderCommand, "LayOutCylinderCommand", kRowPlain},
    {1105, 1107, LayOutCylinderCommand, "LayOutCylinderCommand", kRowPlain},
    {8799, 8799, ShowProjectedPreview, "ShowProjectedPreview", kRowPlain},
};

}  // namespace

// Puts the record and state into g_call for the row routines, so both must stay alive while the
// command runs.
void RunCylinderCommand(TProjectionRecord& record, uint16_t code, TCylinderKindState& state) {
    RunKindCommandWith(g_call, kCylinderCommands, record, state, code);
}

std::span<const CommandRow> CylinderCommandTable() { return kCylinderCommands; }

void RunCylinderProjection(TProjectionRecord& record) {
    // The state lives as long as the loop, and the callbacks share it by reference: the rectangles
    // the layout sets are the ones later commands draw into.
    TCylinderKindState state;
    RunSurfaceKindLoop(
        record, [&] { LayOutCylinderDisplay(record, state); }, [&] { return CylinderKindPicture(record); },
        [&] { ShowCylinderCaptions(record); }, [&](uint16_t code) { RunCylinderCommand(record, code, state); });
}

// Clears the pointers left from the last command, so a row routine must not be called again until
// RunCylinderCommand has set new ones.
void ResetCylinderCommandCall() { g_call = {}; }

}  // namespace zevo
