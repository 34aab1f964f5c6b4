/*
 * Lets the user set a plane over the plate by three points with heights, or by a direction and a
 * tilt, and projects drawings onto it. ComputePlane turns the points into a rise in X and in Y;
 * depths, sections and shading are worked out from these rises, so it has to run after a change to
 * the points and before anything is drawn from them. RunPlaneProjection is the loop: it takes a
 * command code, finds its routine in kPlaneCommands and reaches the record and state through
 * g_call. A second pair of pointers serves window repaints. The record is written to its parameter
 * section when the loop ends.
 */
#include "projection/PlaneProjection.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "core/Colours.h"
#include "core/Geometry.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScopedValue.h"
#include "core/ScreenPixels.h"
#include "core/VectorRecords.h"
#include "projection/ProjectionCommands.h"
#include "projection/ProjectionSupport.h"
#include "drawing/PointMarkers.h"
#include "ui/Markers.h"
#include "ui/ParamForms.h"
#include "ui/PointInput.h"
#include "ui/StatusLine.h"
#include "ui/ViewTransform.h"
#include "ui/WorkspaceRepaint.h"

namespace zevo {

namespace {

constexpr int16_t kMsgSlopeLift = 27;
constexpr int16_t kMsgZPrompt = 241;
constexpr int16_t kMsgPlaneInvalid = 302;
constexpr int16_t kMsgTiltTitle = 1078;
constexpr int16_t kMsgDirection = 1079;
constexpr int16_t kMsgTilt = 1080;
constexpr uint16_t kMarkerColour = 12;
constexpr uint16_t kMarkerEditColour = 14;
// The pick of a plane point offers the snap-point menu on the alternative button.
constexpr int16_t kPlanePickSnapMode = 0;
constexpr float kDirectionLimit = 359.999f;
// Keeps the tilt below 90 degrees, where the tangent taken in SetPlaneByDirectionAndTilt has no
// finite value.
constexpr float kTiltLimit = 79.999f;

// The plane's slopes in X and in Y (mm per mm) over the plate; 0 across an empty plate.
void PlaneSlopes(const TPlaneRecord& plane, const TWorldRect& plate, float& sx, float& sy) {
    const float w = plate.X2 - plate.X1, h = plate.Y2 - plate.Y1;
    // RiseX is the gain in height over the full plate width, not a slope: a rise of 10 over a
    // plate 200 wide gives 0.05.
    sx = w != 0.0f ? plane.RiseX / w : 0.0f;
    sy = h != 0.0f ? plane.RiseY / h : 0.0f;
}

float Radians(float degrees) { return degrees * std::numbers::pi_v<float> / 180.0f; }

// The marker of point n: a numbered point marker with its Z (marker n - 1), drawn over
// a saved piece of the screen so that hiding it puts the view back.
void ShowPlaneMarker(TPlaneRecord& plane, int n, uint16_t colour) {
    const TVectorRecord2D p = PlanePoint(plane, n);
    // The old marker comes off first; otherwise the piece of screen saved for the new one would
    // contain it.
    RestorePointMarker(static_cast<int16_t>(n - 1));
    DrawPointMarker(p, colour, static_cast<int16_t>(n - 1), PlaneZ(plane, n));
    SetCopyMode();
}

void ShowPlaneMarkers(TPlaneRecord& plane) {
    for (int n = 1; n <= 3; ++n) ShowPlaneMarker(plane, n, kMarkerColour);
}

void HidePlaneMarkers() { RestorePointMarkers012(); }

// Draws a polygon or polyline of panel coordinates at the panel's corner.
void PanelShape(const TPanelRect& panel, std::initializer_list<std::pair<float, float>> corners, bool filled) {
    // Room for four corners; a shape with more needs a larger array.
    platform::Point points[4];
    int count = 0;
    for (const auto& [x, y] : corners) {
        points[count].x = panel.X1 + static_cast<int>(std::nearbyint(x));
        points[count].y = panel.YTop + static_cast<int>(std::nearbyint(y));
        ++count;
    }
    if (filled)
        DrawPolygon(count, points);
    else
        DrawPolyline(count, points);
}

void DrawPlaneSections(const TPlaneRecord& plane, TPlaneKindState& state) {
    // Without a valid plane the panels keep what they show.
    if (plane.Valid == 0) return;
    const float rx = plane.RiseX, ry = plane.RiseY;
    // The lowest of the four plate corners, taken relative to the corner at X1, Y1. Subtracting it
    // makes all corner values 0 or more: rises of 10 in X and -4 in Y give m = -4, and so c00 = 4,
    // c01 = 0, c10 = 14 and c11 = 10.
    const float m = std::min({0.0f, ry, rx, rx + ry});
    const float c00 = -m, c01 = ry - m, c10 = rx - m, c11 = rx + ry - m;
    {
        const TPanelRect& p = state.TopPanel;
        const float w = static_cast<float>(p.X2 - p.X1), h = static_cast<float>(p.YBottom - p.YTop);
        const float s = ViewScaleY;
        ClearTopSectionPanel(p);
        SetFillStyle(1, PlateColour);
        SetPenColourNumber(PlateColour);
        DrawRectangle(p.X1, p.YTop, p.X2, p.YBottom);
        SetFillStyle(3, 12);
        SetPenColourNumber(12);
        // The filled shape follows the plate edge at Y1, from c00 to c10; the outline drawn after
        // it follows the opposite edge, from c01 to c11. The values are measured down from the
        // panel's top, so a larger one lies lower on the screen.
        PanelShape(p, {{0, h}, {0, c00 * s}, {w, c10 * s}, {w, h}}, true);
        SetPenColourNumber(PlateColour);
        // Covers the border that the polygon left along the panel's bottom edge. The outline that
        // follows is an open polyline and does not draw that edge again.
        DrawLine(p.X1, p.YBottom, p.X2 + 1, p.YBottom);
        SetPenColourNumber(12);
        PanelShape(p, {{0, h}, {0, c01 * s}, {w, c11 * s}, {w, h}}, false);
    }
    {
        const TPanelRect& p = state.SidePanel;
        const float w = static_cast<float>(p.X2 - p.X1), h = static_cast<float>(p.YBottom - p.YTop);
        const float s = ViewScaleX;
        ClearSideSectionPanel(p);
        SetFillStyle(1, PlateColour);
        SetPenColourNumber(PlateColour);
        DrawRectangle(p.X1, p.YTop, p.X2, p.YBottom);
        SetFillStyle(3, 12);
        SetPenColourNumber(12);
        // Here the values are measured leftwards from the panel's right side. The filled shape
        // belongs to the plate edge at X2 (c10 to c11), the later outline to the edge at X1 (c00
        // to c01).
        PanelShape(p, {{0, h}, {w - c10 * s, h}, {w - c11 * s, 0}, {0, 0}}, true);
        SetPenColourNumber(PlateColour);
        DrawLine(p.X1, p.YTop, p.X1, p.YBottom + 1);
        SetPenColourNumber(12);
        PanelShape(p, {{0, h}, {w - c00 * s, h}, {w - c01 * s, 0}, {0, 0}}, false);
    }
    SetFillStyle(1, PlateColour);
}

void LayOutPlaneDisplay(TProjectionRecord& record, TPlaneKindState& state) {
    // The whole display is drawn anew: the screens saved under the markers are stale.
    FreePointMarkers();
    LayoutProjectionDisplay(state.Plate, state.TopPanel, state.SidePanel);
    RedrawProjectionSources(record.SourceMode);
    DrawPlaneSections(record.Plane, state);
    // The markers come last, because each saves the screen beneath it and that must already show
    // the finished drawing.
    ShowPlaneMarkers(record.Plane);
}

void ShowPlaneCaptions(TPlaneRecord& plane) {
    for (int n = 1; n <= 3; ++n) {
        const TVectorRecord2D p = PlanePoint(plane, n);
        const int first = 1 + (n - 1) * 4;
        ProjectionMenuSuffixHook(first, FormatNumber(8, 3, p.X));
        ProjectionMenuSuffixHook(first + 1, FormatNumber(8, 3, p.Y));
        ProjectionMenuSuffixHook(first + 2, FormatNumber(8, 3, PlaneZ(plane, n)));
    }
}

void PickPlanePoint(TProjectionRecord& record, int n, TPlaneKindState& state) {
    TVectorRecord2D& p = PlanePoint(record.Plane, n);
    TVectorRecord2D picked = p;
    // The pick counts only if Op comes back as op::Point, so the value copied from the stored
    // point is cleared first. A pick that ends otherwise, or on the same spot, just redraws the
    // marker.
    picked.Op = 0;
    PickPoint3D(picked, static_cast<int16_t>(n - 1), kPlanePickSnapMode, PlaneZ(record.Plane, n));
    if (picked.Op != op::Point || (picked.X == p.X && picked.Y == p.Y)) {
        ShowPlaneMarker(record.Plane, n, kMarkerColour);
        return;
    }
    p.X = picked.X;
    p.Y = picked.Y;
    ComputePlane(record.Plane, PlateRect);
    LayOutPlaneDisplay(record, state);
}

void EditPlaneZ(TProjectionRecord& record, int n, TPlaneKindState& state) {
    ShowPlaneMarker(record.Plane, n, kMarkerEditColour);
    float z = PlaneZ(record.Plane, n);
    // The stored Z changes only when the input returns true, and is then held to 0..100, so 120
    // would be stored as 100.
    if (InputFloatStatusLine(GetMessageText(kMsgZPrompt, -60), z, 3, 100.0f, 0.0f))
        SetPlaneZ(record.Plane, n, std::clamp(z, 0.0f, 100.0f));
    ComputePlane(record.Plane, PlateRect);
    // A new Z moves no point in the plan view, so the sections and this one marker are enough; a
    // picked point needs the whole display laid out again.
    DrawPlaneSections(record.Plane, state);
    ShowPlaneMarker(record.Plane, n, kMarkerColour);
}

void AskDirectionAndTilt(TProjectionRecord& record, TPlaneKindState& state) {
    TParamForm form{};
    const int16_t captions[2] = {kMsgDirection, kMsgTilt};
    const float values[2] = {state.Direction, state.Tilt};
    for (int i = 0; i < 2; ++i) {
        form[i].Caption = GetMessageText(captions[i], -29);
        form[i].Kind = 'S';
        form[i].Value = values[i];
        form[i].Minimum = i == 0 ? -kDirectionLimit : -kTiltLimit;
        form[i].Maximum = i == 0 ? kDirectionLimit : kTiltLimit;
        form[i].Width = 8;
        form[i].Decimals = 3;
    }
    RunParameterFormPlain(GetMessageText(kMsgTiltTitle, -39), form, 2);
    // The limits hold even for a cancelled form.
    state.Direction = std::clamp(+form[0].Value, -kDirectionLimit, kDirectionLimit);
    state.Tilt = std::clamp(+form[1].Value, -kTiltLimit, kTiltLimit);
    // On a cancel the limited direction and tilt are already in the state, but the plane keeps its
    // points and heights.
    if (ExitCode(form) == kProjectionCancelled) return;
    // The three points are about to move, so their markers are taken off while the old places
    // still apply.
    HidePlaneMarkers();
    SetPlaneByDirectionAndTilt(record.Plane, PlateRect, state.Direction, state.Tilt);
    DrawPlaneSections(record.Plane, state);
    ShowPlaneMarkers(record.Plane);
}

}  // namespace

void ComputePlane(TPlaneRecord& plane, const TWorldRect& plate) {
    TVectorRecord p1{}, p2{}, p3{};
    VectorRecord2DTo3D(p1, plane.P1);
    VectorRecord2DTo3D(p2, plane.P2);
    VectorRecord2DTo3D(p3, plane.P3);
    float dx = 0.0f, dy = 0.0f;
    bool ok = false;
    InterpolateTriangleRow(p1, p2, p3, plane.Z1, plane.Z2, plane.Z3, plate, dx, dy, ok);
    // If the points give no plane, Valid becomes 0 and the former rises stay in the record. They
    // describe the present points only while Valid is 1.
    plane.Valid = ok ? 1 : 0;
    if (ok) {
        plane.RiseX = dx;
        plane.RiseY = dy;
    }
}

float PlaneDepthAt(const TPlaneRecord& plane, const TWorldRect& plate, float x, float y) {
    if (plane.Valid == 0) return 0.0f;
    float sx = 0.0f, sy = 0.0f;
    PlaneSlopes(plane, plate, sx, sy);
    // The height at X 0, Y 0, found by going back from point 1 along the slopes. With slopes 0.05
    // and 0 and point 1 at X 50 with Z 3, z0 is 3 - 2.5 = 0.5, and at X 150 the depth is 7.5 + 0.5
    // = 8. An invalid plane has already returned 0, so it adds nothing to a drawing.
    const float z0 = plane.Z1 - (plane.P1.X * sx + plane.P1.Y * sy);
    return x * sx + y * sy + z0;
}

void SetPlaneByDirectionAndTilt(TPlaneRecord& plane, const TWorldRect& plate, float direction, float tilt) {
    // The direction shares the tilt angle between X and Y: at 0 degrees all of it goes to X, at 90
    // all to Y. A tilt of 30 at direction 60 gives 15 degrees in X and about 26 in Y.
    const float a = Radians(tilt * std::cos(Radians(direction)));
    const float b = Radians(tilt * std::sin(Radians(direction)));
    plane.P1.X = 0.0f;
    plane.P1.Y = 0.0f;
    plane.Z1 = 0.0f;
    plane.P2.X = plate.X2;
    plane.P2.Y = 0.0f;
    plane.Z2 = -plate.X2 * std::tan(a);
    plane.P3.X = plate.X2;
    plane.P3.Y = plate.Y2;
    // Point 3 is reached from point 2 along the edge at X2, so the fall in Y comes on top of the
    // fall in X.
    plane.Z3 = plane.Z2 - plate.Y2 * std::tan(b);
    // Lifts the three points together until the lowest is at 0, which keeps the slopes. For
    // direction 0, tilt 45 and X2 = 100 the heights 0, -100, -100 become 100, 0, 0. Z1 starts at
    // 0, so the lowest is never above 0 here.
    const float lowest = std::min({+plane.Z1, +plane.Z2, +plane.Z3});
    if (lowest < 0.0f) {
        plane.Z1 -= lowest;
        plane.Z2 -= lowest;
        plane.Z3 -= lowest;
    }
    ComputePlane(plane, plate);
}

float PlaneDrawingDepth(const TProjectionRecord& record, const TWorldRect& plate) {
    float sx = 0.0f, sy = 0.0f;
    PlaneSlopes(record.Plane, plate, sx, sy);
    // The steepness of the plane along its steepest line comes from both slopes together: 0.3 in X
    // and 0.4 in Y give 0.5.
    const float lift = SlopeRadiusOffset(record, std::sqrt(sx * sx + sy * sy));
    // The message does not end the calculation; the depth reduced by the full lift is returned
    // either way.
    if (lift > record.ClearanceHeight) ShowErrorMessage(kMsgSlopeLift);
    return record.CutDepth - lift;
}

void ColourPlateByPlane(const TPlaneRecord& plane, const TPanelRect& p) {
    // A level plane has no height differences to show, so the plate is left as it is.
    if (plane.RiseX == 0.0f && plane.RiseY == 0.0f) return;
    const float rx = plane.RiseX, ry = plane.RiseY;
    const float lo = std::min({0.0f, rx, ry, rx + ry});
    const float hi = std::max({0.0f, rx, ry, rx + ry});
    float scale = 1.0f;
    ComputeHeightColourScale(true, scale, lo, hi);
    const int left = p.X1, right = p.X2, top = p.YTop, bottom = p.YBottom;
    const float width = static_cast<float>(right - left), height = static_cast<float>(bottom - top);
    SetCopyMode();
    for (int y = top; y <= bottom; ++y) {
        // Screen rows count downwards while the plate's Y grows upwards, so the bottom row gets 0
        // and the top row 1.
        const float fy = height != 0.0f ? static_cast<float>(bottom - y) / height : 0.0f;
        // One line per run of equal colour along the row.
        int runStart = left;
        int runColour = -1;
        // Goes one pixel past the right edge, where the colour stays -1 and so closes the last
        // run. With right = 2 and colours 5, 5, 7 the row becomes a line from 0 to 2 in colour 5
        // and one from 2 to 3 in colour 7.
        for (int x = left; x <= right + 1; ++x) {
            int colour = -1;
            if (x <= right) {
                const float fx = width != 0.0f ? static_cast<float>(x - left) / width : 0.0f;
                const float h = rx * fx + ry * fy - lo;
                // The lowest corner has h = 0 and gets the highest colour number; the number falls
                // as the height grows.
                colour = NumPaletteColours - static_cast<int>(std::nearbyint(h * scale));
            }
            if (colour == runColour) continue;
            if (runColour >= 0) {
                SetPenColourNumber(static_cast<uint16_t>(runColour));
                DrawLine(runStart, y, x, y);
            }
            runStart = x;
            runColour = colour;
        }
    }
}

void ProjectOntoPlane(TProjectionRecord& record, bool again) {
    TProjectionKind kind;
    kind.FunctionCode = kPlaneFunctionCode;
    kind.Surface = [&record](float x, float y) { return PlaneDepthAt(record.Plane, PlateRect, x, y); };
    kind.DrawingDepth = [&record] { return PlaneDrawingDepth(record, PlateRect); };
    // The plane is computed again for the present PlateRect before its validity is judged, so the
    // answer does not rest on an older Valid flag.
    kind.Valid = [&record] {
        ComputePlane(record.Plane, PlateRect);
        if (record.Plane.Valid != 0) return true;
        ShowErrorMessage(kMsgPlaneInvalid);
        return false;
    };
    RunProjectCommand(record, again, kind);
}

namespace {

// The record, state and code of the command a row routine runs for.
TKindCall<TPlaneKindState> g_call;

// These three read g_call without testing it, so they are meant for the row routines below, which
// run while RunPlaneCommand has a call in progress.
TProjectionRecord& CallRecord() { return *g_call.record; }
TPlaneKindState& CallState() { return *g_call.state; }
uint16_t CallCode() { return g_call.code; }

// The offset turns the code into the point number: 8711 - 8710 = 1 here, and 8714 - 8713 = 1 for
// the Z commands. A change to the codes in the table has to be matched in these offsets.
void PickPlanePointCommand() { PickPlanePoint(CallRecord(), CallCode() - 8710, CallState()); }
void EditPlaneZCommand() { EditPlaneZ(CallRecord(), CallCode() - 8713, CallState()); }
// The markers go before the colouring, because hiding them later would put uncoloured pieces of
// the screen back. The sources are then redrawn on top of the colours, and the markers last.
void ShadePlaneCommand() {
    HidePlaneMarkers();
    ColourPlateByPlane(CallRecord().Plane, CallState().Plate);
    RedrawProjectionSources(CallRecord().SourceMode);
    ShowPlaneMarkers(CallRecord().Plane);
}
// 8718 projects, 8719 projects again.
void ProjectOntoPlaneCommand() {
    HidePlaneMarkers();
    ProjectOntoPlane(CallRecord(), CallCode() == 8719);
    ShowPlaneMarkers(CallRecord().Plane);
}
void AskDirectionAndTiltCommand() { AskDirectionAndTilt(CallRecord(), CallState()); }
void LayOutPlaneCommand() { LayOutPlaneDisplay(CallRecord(), CallState()); }

// The kind's commands. One row a line: {code, last code, routine, "routine", flags}
// (tools/check_menu_codes.py reads the rows in this layout). The first row that holds a
// code runs it; the commands every kind answers alike follow the kind's own. A code in no
// row does nothing.
constexpr CommandRow kPlaneCommands[] = {
    {8711, 8713, PickPlanePointCommand, "PickPlanePointCommand", kRowPlain},
    {8714, 8716, EditPlaneZCommand, "EditPlaneZCommand", kRowPlain},
    {8717, 8717, ShadePlaneCommand, "ShadePlaneCommand", kRowPlain},
    {8718, 8719, ProjectOntoPlaneCommand, "ProjectOntoPlaneCommand", kRowPlain},
    {8720, 8720, AskDirectionAndTiltCommand, "AskDirectionAndTiltCommand", kRowPlain},
    {1092, 1092, OpenProjectionSettingsMenu, "OpenProjectionSettingsMenu", kRowPlain},
    {1101, 1101, LayOutPlaneCommand, "LayOutPlaneCommand", kRowPlain},
    {1105, 1107, LayOutPlaneCommand, "LayOutPlaneCommand", kRowPlain},
    {8799, 8799, ShowProjectedPreview, "ShowProjectedPreview", kRowPlain},
};

}  // namespace

void RunPlaneCommand(TProjectionRecord& record, uint16_t code, TPlaneKindState& state) {
    RunKindCommandWith(g_call, kPlaneCommands, record, state, code);
}

std::span<const CommandRow> PlaneCommandTable() { return kPlaneCommands; }

namespace {

// The record and state of the kind's loop: a repaint of the window lays out its display,
// its picture and the values in its side menu's lines again.
TProjectionRecord* g_loopRecord = nullptr;
TPlaneKindState* g_loopState = nullptr;

// Returns at once when no loop is running, since the two pointers are set only while
// RunPlaneProjection is active.
void RepaintPlaneDisplay() {
    if (!g_loopRecord || !g_loopState) return;
    LayOutPlaneDisplay(*g_loopRecord, *g_loopState);
    ShowKindPicture(kPlaneKindPicture);
    ShowPlaneCaptions(g_loopRecord->Plane);
}

}  // namespace

void RunPlaneProjection(TProjectionRecord& record) {
    const uint8_t savedViewMode = ViewMode;
    TPlaneKindState state;
    const TScopedValue<TProjectionRecord*> loopRecord{g_loopRecord, &record};
    const TScopedValue<TPlaneKindState*> loopState{g_loopState, &state};
    // Declared after the two pointers on purpose: locals are destroyed in reverse order, so the
    // repaint object goes before the pointers its routine reads.
    const TWorkspaceRepaint repaint{RepaintPlaneDisplay};
    // The rises in the record hold for the plate they were computed with, so they are worked out
    // again before the first drawing.
    ComputePlane(record.Plane, PlateRect);
    LayOutPlaneDisplay(record, state);
    ShowKindPicture(kPlaneKindPicture);
    uint16_t code = 0;
    for (;;) {
        ShowPlaneCaptions(record.Plane);
        ProjectionPathLayerSwitchHook();
        // At this point code is still that of the previous command, so the picture is not drawn
        // again straight after the 3D preview (8799).
        if (code != 8799) ShowKindPicture(kPlaneKindPicture);
        WaitMouseButtonsUp();
        ProjectionWaitForCommandHook();
        if (ViewEvent == 1) {
            ViewEvent = 0;
            LayOutPlaneDisplay(record, state);
            // No row of the table holds code 0, so after the new layout this pass runs no command.
            CommandCode = 0;
        }
        code = CommandCode;
        // Codes from 9998 on leave before the table is searched, and CommandCode keeps its value
        // for the caller.
        if (code >= 9998) break;
        RunPlaneCommand(record, code, state);
        KeepOnlySurfaceKindViewCodePending();
    }
    FreePointMarkers();
    WriteParamSection(kProjectionSection, &record, sizeof record);
    ViewMode = savedViewMode;
}

// Clears the loop's pointers together with the call, so a repaint that comes afterwards finds null
// and does nothing.
void ResetPlaneCommandCall() {
    g_call = {};
    g_loopRecord = nullptr;
    g_loopState = nullptr;
}

}  // namespace zevo
