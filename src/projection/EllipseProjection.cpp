/*
 * Turns the cap held in the projection record into depths, and lets the user place, size, shade
 * and project onto it. SetUpEllipseSurface condenses the record into a TEllipseSurface, the one
 * input of EllipseDepth besides the point, so shading and projecting share one formula. The
 * outline is drawn in exclusive-or: a change of centre or size must first draw it with the old
 * values, then alter the record, then draw it again. Commands run through routines without
 * arguments, which find the record and the panel rectangles in g_call.
 */
#include "projection/EllipseProjection.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "projection/PlateShading.h"
#include "projection/ProjectionCommands.h"
#include "projection/ProjectionSupport.h"
#include "projection/SegmentSection.h"
#include "ui/CursorTracking.h"
#include "ui/Panels.h"
#include "ui/PointInput.h"
#include "ui/StatusLine.h"
#include "ui/StepValues.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

constexpr int16_t kMsgLimitExceeded = 27;
constexpr uint16_t kMsgPickCentre = 32;
constexpr int16_t kMsgHeight = 251;
constexpr int16_t kMsgRadius = 252;
constexpr float kSizeMargin = 0.01f;
constexpr float kLargestRadius = 9999.999f;
constexpr float kMostRimStepsPerRadian = 28.0f;
constexpr float kRimPixelsPerStep = 5.0f;
constexpr uint8_t kKeyEnter = 13;
constexpr uint8_t kKeyEscape = 27;

}  // namespace

// ---- Surface ------------------------------------------------------------------------------

void SetUpEllipseSurface(const TProjectionRecord& record, bool toolCorrection, TEllipseSurface& surface) {
    surface = TEllipseSurface{};
    surface.CentreX = record.EllipseCentreX;
    surface.CentreY = record.EllipseCentreY;
    surface.Height = record.EllipseHeight;
    float ra = record.EllipseRadiusX, rb = record.EllipseRadiusY;
    if (toolCorrection) {
        // A ball resting on the surface is treated as a cap offset by the ball radius. With
        // ToolRadius 3, radii 20 and 10 become 17 and 7 for a dish, 23 and 13 for a dome. The
        // proportion of the two changes with that, so the ratio has to be taken after the
        // correction.
        const float ball = surface.Height > 0.0f ? -record.ToolRadius : +record.ToolRadius;
        ra += ball;
        rb += ball;
    }
    // An X radius of 0 leaves no ratio Rb / Ra: refused like a negative radius.
    if (!(ra > 0.0f) || !(rb >= 0.0f)) {
        ShowErrorMessage(kMsgLimitExceeded);
        surface.Refused = true;
        ra = rb = 0.0f;
    }
    surface.RadiusX = ra;
    surface.RadiusY = rb;
    // A refused cap has both radii at 0, and 0 / 0 would put a NaN into every later distance.
    surface.Ratio = surface.Refused ? 1.0f : rb / ra;
    surface.RadiusYSquared = rb * rb;
    surface.C = rb - surface.Height;
}

// Scaling the X distance by the ratio turns the ellipse into a circle, after which Rb serves every
// direction. With radii 20 and 10, a point 12 to the right of the centre has dx = 6. H = 4 then
// gives C = 6 and a depth of sqrt (100 - 36) - 6 = 2; H = -4 gives 10 - 8 = 2.
float EllipseDepth(const TEllipseSurface& s, float x, float y) {
    const float dx = (x - s.CentreX) * s.Ratio;
    const float dy = y - s.CentreY;
    const float rho2 = dx * dx + dy * dy;
    if (s.Height > 0.0f) {
        const float root = rho2 >= s.RadiusYSquared ? kOutsideBody : std::sqrt(s.RadiusYSquared - rho2);
        return root > s.C ? root - s.C : 0.0f;
    }
    const float d = rho2 >= s.RadiusYSquared ? s.RadiusY : s.RadiusY - std::sqrt(s.RadiusYSquared - rho2);
    // Cutting at |H| keeps the plate around the dome flat: with Rb = 10 and H = -4 the rim lies at
    // rho = 8, where 10 - 6 = 4, and farther out the depth stays 4.
    return std::min(d, std::fabs(s.Height));
}

// ---- Project command ----------------------------------------------------------------------

TCurvedKind EllipseKind(TProjectionRecord& record, TEllipseSurface& surface) {
    // The callbacks hold references to record and surface, so both must outlive the returned kind.
    // Depth reads whatever SetUp last left in surface, hence SetUp has to run before a depth is
    // asked for.
    TCurvedKind kind;
    kind.FunctionCode = kEllipseFunctionCode;
    kind.Depth = [&surface](float x, float y) { return EllipseDepth(surface, x, y); };
    kind.SetUp = [&record, &surface](bool toolCorrection) { SetUpEllipseSurface(record, toolCorrection, surface); };
    kind.Step = [&record] { return (record.StepX + record.StepY) / 2.0f; };
    kind.BlockRecords = 300;
    kind.PresentOnlyAboveHeader = false;
    kind.ToolOptionRow = false;
    return kind;
}

void ProjectOntoEllipse(TProjectionRecord& record, bool again) {
    TEllipseSurface surface;
    const TCurvedKind kind = EllipseKind(record, surface);
    RunCurvedKindProjection(record, again, kind);
}

// ---- Display ------------------------------------------------------------------------------

const char* EllipseKindPicture(const TProjectionRecord& record) {
    return record.EllipseHeight < 0.0f ? "ProjBEllipE" : "ProjBEllipV";
}

void DrawEllipseOutline(const TProjectionRecord& record) {
    const float ra = record.EllipseRadiusX, rb = record.EllipseRadiusY;
    if (!(ra > 0.0f) || !(rb > 0.0f)) return;
    const float cx = record.EllipseCentreX, cy = record.EllipseCentreY;
    const float m = SegmentHalfChord(rb, record.EllipseHeight);
    const float mx = m * ra / rb;  // m / k
    SetDrawMode(platform::R2_XORPEN, kCurvedGuideColour);
    SetLineStyle(0, 0xFFFF, 1);
    // The rim: a closed polyline of round (2 pi f) points, f steps per radian.
    const float f = std::min(m * ViewScaleX / kRimPixelsPerStep, kMostRimStepsPerRadian);
    // The closing line supplies the last point: f = 10 gives 63 - 1 = 62 points in the loop, the
    // last at 6.2 rad, and the line back to the start bridges the rest. With m = 0, f is 0 and
    // inner is -1, so the loop with its division by f is skipped.
    const int inner = static_cast<int>(std::nearbyint(std::fabs(2.0f * std::numbers::pi_v<float> * f))) - 1;
    MoveToWorld(cx + mx, cy);
    for (int i = 1; i <= inner; ++i) {
        const float a = static_cast<float>(i) / f;
        LineToWorld(cx + mx * std::cos(a), cy + m * std::sin(a));
    }
    LineToWorld(cx + mx, cy);
    // The two lines through the centre across the plate.
    const TWorldRect& plate = PlateRect;
    SetLineStyle(4, kCurvedAxisPattern, 1);
    MoveToWorld(plate.X1, cy);
    LineToWorld(plate.X2, cy);
    MoveToWorld(cx, plate.Y1);
    LineToWorld(cx, plate.Y2);
    SetLineStyle(0, 0xFFFF, 1);
    SetCopyMode();
}

void DrawEllipsePanels(const TProjectionRecord& record, const TEllipseKindState& state) {
    const float ra = record.EllipseRadiusX, rb = record.EllipseRadiusY;
    if (!(ra > 0.0f) || !(rb > 0.0f)) return;
    DrawSegmentSection(state.SidePanel, true, record.EllipseCentreY, rb, record.EllipseHeight);
    DrawSegmentSection(state.TopPanel, false, record.EllipseCentreX, rb, record.EllipseHeight, ra / rb);
}

void ShadeEllipsePlate(const TProjectionRecord& record, const TPanelRect& p) {
    TEllipseSurface surface;
    SetUpEllipseSurface(record, false, surface);
    float scale = 1.0f;
    ComputeHeightColourScale(true, scale, std::fabs(record.EllipseHeight), 0.0f);
    ShadePlateByDepth(p, scale, [&](float wy) {
        return [&surface, wy](int, float wx) { return EllipseDepth(surface, wx, wy); };
    });
}

// ---- Centre and sizes ---------------------------------------------------------------------

void PickEllipseCapCentre(TProjectionRecord& record) {
    ShowStatusText(ReadMessageRaw(kMsgPickCentre));
    std::string typed;
    // Only a mouse button ends the prompt; the typed text counts when that button is the left one
    // and the text holds exactly two numbers.
    do {
        EditStatusLineText(typed);
    } while (MouseButtons == 0);
    if (MouseButtons == kMouseLeft) {
        float x = CursorWorldPos.X, y = CursorWorldPos.Y;
        TypedPoints points{};
        uint8_t count = 0;
        ParseTypedPoints(typed, points, 0, count);
        if (count == 2) {
            x = points[0].X;
            y = points[0].Y;
        }
        if (x != record.EllipseCentreX || y != record.EllipseCentreY) {
            // Has to come before the centre changes: drawn with the new centre it would leave the
            // old rim standing and add a second one.
            DrawEllipseOutline(record);
            record.EllipseCentreX = x;
            record.EllipseCentreY = y;
            DrawEllipseOutline(record);
        }
    }
    ClearStatusLine();
    WaitMouseButtonsUp();
}

namespace {

// Puts value into the size it stands for; both radii move by the change of the X radius.
void SetEllipseSize(TProjectionRecord& record, TEllipseSize which, float value) {
    switch (which) {
        case TEllipseSize::Height: record.EllipseHeight = value; break;
        case TEllipseSize::RadiusX: record.EllipseRadiusX = value; break;
        case TEllipseSize::RadiusY: record.EllipseRadiusY = value; break;
        case TEllipseSize::BothRadii:
            // The Y radius goes first because the difference needs the old X radius: 20 and 10
            // with value 23 give 10 + 3 = 13, then 23. Repeated steps therefore keep the distance
            // between the two radii.
            record.EllipseRadiusY = record.EllipseRadiusY + (value - record.EllipseRadiusX);
            record.EllipseRadiusX = value;
            break;
    }
}

// The rim is erased, the size changed and the rim drawn for it.
void ShowEllipseSize(TProjectionRecord& record, TEllipseSize which, float value) {
    DrawEllipseOutline(record);
    SetEllipseSize(record, which, value);
    DrawEllipseOutline(record);
}

}  // namespace

void EditEllipseSize(TProjectionRecord& record, TEllipseSize which) {
    const float height = record.EllipseHeight, radiusX = record.EllipseRadiusX, radiusY = record.EllipseRadiusY;
    const float lowest = std::fabs(height) + kSizeMargin;
    TStepDialog d;
    d.Decimals = 3;
    d.Maximum = kLargestRadius;
    d.Minimum = lowest;
    switch (which) {
        case TEllipseSize::Height:
            d.Value = height;
            d.Minimum = kSizeMargin - radiusY;
            // For a Y radius under 0.01 the upper limit would fall below the lower one, a range
            // std::clamp does not allow; max makes the two equal instead.
            d.Maximum = std::max(radiusY - kSizeMargin, d.Minimum);
            break;
        case TEllipseSize::RadiusX: d.Value = radiusX; break;
        case TEllipseSize::RadiusY: d.Value = radiusY; break;
        case TEllipseSize::BothRadii:
            // The Y radius moves with the X radius and must keep above |H| too.
            d.Value = radiusX;
            // With radii 20 and 10 and |H| = 4 the X radius may fall to 20 - 10 + 4.01 = 14.01,
            // where the Y radius has reached 4.01. If the Y radius is not the smaller one, the X
            // radius meets its limit first and lowest is enough.
            if (radiusY < radiusX) d.Minimum = radiusX - radiusY + lowest;
            break;
    }
    d.Step = AutoStepForValue(d.Value);
    LastKeyCode = 0;
    ShowStepInputBar(GetMessageText(which == TEllipseSize::Height ? kMsgHeight : kMsgRadius, -39), d);
    float shown = d.Value;
    bool ended = false;
    do {
        EditStatusLineField(d);
        // The record carries the trial value while the input is open, so that the rim can show it.
        // Typed text is not followed; it is evaluated once, after the loop.
        if (d.Text.str().empty() && d.Value != shown) {
            shown = d.Value;
            ShowEllipseSize(record, which, shown);
        }
        const bool onButton = MouseButtons == kMouseLeft &&
                              (IsCursorInRect(d.BarMinusButtonRect) || IsCursorInRect(d.BarPlusButtonRect));
        // A left click on the minus or plus button is a step, not an end. Other clicks end the
        // input at or below HeaderHeight, or anywhere once something has been typed; in the header
        // with an empty field they are ignored.
        ended = LastKeyCode == kKeyEnter || LastKeyCode == kKeyEscape ||
                (MouseButtons != 0 && !onButton && (CursorY >= HeaderHeight || !d.Text.str().empty()));
    } while (!ended);
    const bool take = LastKeyCode == kKeyEnter || (LastKeyCode != kKeyEscape && MouseButtons == kMouseLeft);
    if (take) {
        float value = shown;
        if (!d.Text.str().empty()) {
            int16_t errorPos = 0;
            const float typed = EvaluateNumberEntry(d.Text.str(), errorPos);
            // A text with an error or a result that is not finite is dropped and the last stepped
            // value stands. A good one is pulled into the limits: 50 typed as a height under a Y
            // radius of 10 becomes 9.99.
            if (errorPos == 0 && std::isfinite(typed)) value = std::clamp(typed, d.Minimum, d.Maximum);
        }
        if (value != shown) ShowEllipseSize(record, which, value);
    } else {
        // All three saved sizes go back together, since a change of both radii has moved two of
        // them.
        DrawEllipseOutline(record);
        record.EllipseHeight = height;
        record.EllipseRadiusX = radiusX;
        record.EllipseRadiusY = radiusY;
        DrawEllipseOutline(record);
    }
    ClearStatusLine();
    WaitMouseButtonsUp();
}

// ---- Loop ---------------------------------------------------------------------------------

namespace {

void LayOutEllipseDisplay(TProjectionRecord& record, TEllipseKindState& state) {
    // The rectangles come first because the panels are drawn into them. The outline is drawn
    // exactly once after the sources, so that the next exclusive-or drawing removes it.
    LayoutProjectionDisplay(state.Plate, state.TopPanel, state.SidePanel);
    RedrawProjectionSources(record.SourceMode);
    DrawEllipseOutline(record);
    DrawEllipsePanels(record, state);
}

void ShowEllipseCaptions(const TProjectionRecord& record) {
    ProjectionMenuSuffixHook(1, FormatNumber(8, 3, record.EllipseCentreX));
    ProjectionMenuSuffixHook(2, FormatNumber(8, 3, record.EllipseCentreY));
    ProjectionMenuSuffixHook(3, FormatNumber(8, 3, record.EllipseHeight));
    ProjectionMenuSuffixHook(4, FormatNumber(8, 3, record.EllipseRadiusX));
    ProjectionMenuSuffixHook(5, FormatNumber(8, 3, record.EllipseRadiusY));
}

void EditSizeAndPanels(TProjectionRecord& record, TEllipseKindState& state, TEllipseSize which) {
    EditEllipseSize(record, which);
    DrawEllipsePanels(record, state);
}

}  // namespace

namespace {

// The record, state and code of the command a row routine runs for.
TKindCall<TEllipseKindState> g_call;

TProjectionRecord& CallRecord() { return *g_call.record; }
TEllipseKindState& CallState() { return *g_call.state; }

void ShadeEllipseCommand() {
    // Shading colours the whole plate and takes the outline with it, so the sources and one fresh
    // outline must follow. Drawn earlier, the outline would be lost, and the next erasing pass
    // would add a rim instead of removing one.
    ShadeEllipsePlate(CallRecord(), CallState().Plate);
    RedrawProjectionSources(CallRecord().SourceMode);
    DrawEllipseOutline(CallRecord());
    DrawEllipsePanels(CallRecord(), CallState());
}
void ProjectOntoEllipseCommand() { ProjectOntoEllipse(CallRecord(), false); }
void ProjectOntoEllipseAgain() { ProjectOntoEllipse(CallRecord(), true); }
void PickEllipseCapCentreCommand() { PickEllipseCapCentre(CallRecord()); }
void EditEllipseHeight() { EditSizeAndPanels(CallRecord(), CallState(), TEllipseSize::Height); }
void EditEllipseRadiusX() { EditSizeAndPanels(CallRecord(), CallState(), TEllipseSize::RadiusX); }
void EditEllipseRadiusY() { EditSizeAndPanels(CallRecord(), CallState(), TEllipseSize::RadiusY); }
void EditEllipseBothRadii() { EditSizeAndPanels(CallRecord(), CallState(), TEllipseSize::BothRadii); }
void LayOutEllipseCommand() { LayOutEllipseDisplay(CallRecord(), CallState()); }

// The kind's commands. One row a line: {code, last code, routine, "routine", flags}
// (tools/check_menu_codes.py reads the rows in this layout). The first row that holds a
// code runs it; the commands every kind answers alike follow the kind's own. A code in no
// row does nothing.
constexpr CommandRow kEllipseCommands[] = {
    {8717, 8717, ShadeEllipseCommand, "ShadeEllipseCommand", kRowPlain},
    {8745, 8745, ShadeEllipseCommand, "ShadeEllipseCommand", kRowPlain},
    {8718, 8718, ProjectOntoEllipseCommand, "ProjectOntoEllipseCommand", kRowPlain},
    {8719, 8719, ProjectOntoEllipseAgain, "ProjectOntoEllipseAgain", kRowPlain},
    {8741, 8742, PickEllipseCapCentreCommand, "PickEllipseCapCentreCommand", kRowPlain},
    {8743, 8743, EditEllipseHeight, "EditEllipseHeight", kRowPlain},
    {8744, 8744, EditEllipseRadiusX, "EditEllipseRadiusX", kRowPlain},
    {8746, 8746, EditEllipseRadiusY, "EditEllipseRadiusY", kRowPlain},
    {8747, 8747, EditEllipseBothRadii, "EditEllipseBothRadii", kRowPlain},
    {1092, 1092, OpenProjectionSettingsMenu, "OpenProjectionSettingsMenu", kRowPlain},
    {1101, 1101, LayOutEllipseCommand, "LayOutEllipseCommand", kRowPlain},
    {1105, 1107, LayOutEllipseCommand, "LayOutEllipseCommand", kRowPlain},
    {8799, 8799, ShowProjectedPreview, "ShowProjectedPreview", kRowPlain},
};

}  // namespace

void RunEllipseCommand(TProjectionRecord& record, uint16_t code, TEllipseKindState& state) {
    RunKindCommandWith(g_call, kEllipseCommands, record, state, code);
}

std::span<const CommandRow> EllipseCommandTable() { return kEllipseCommands; }

void RunEllipseProjection(TProjectionRecord& record) {
    // Lives as long as the loop and is shared by reference, so a later command draws in the
    // rectangles of the latest layout. The picture is looked up through a callback too, because an
    // edit can change the sign of the height.
    TEllipseKindState state;
    RunSurfaceKindLoop(
        record, [&] { LayOutEllipseDisplay(record, state); }, [&] { return EllipseKindPicture(record); },
        [&] { ShowEllipseCaptions(record); }, [&](uint16_t code) { RunEllipseCommand(record, code, state); });
}

void ResetEllipseCommandCall() { g_call = {}; }

}  // namespace zevo
