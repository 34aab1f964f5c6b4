/*
 * Runs a modal dialog that touches a workpiece at three or four places and computes its centre in
 * machine X and Y. RunCycleDialog loops over one element code: EditRow edits a field, a selector
 * changes the side or point in hand, and Measure makes a touch by probe or by hand.
 * RecordProbeTouch stores the touch in TProbeCycleState and recomputes the results it allows, and
 * TakeOverProbeResults copies them to the caller's outputs. Settings are written straight into the
 * caller's machine record and so outlast a cancelled dialog, while touches are dropped with it.
 * PlaceDialog must run before anything is drawn or hit-tested.
 */
#include "probing/ProbeCycles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

#include "core/Colours.h"
#include "core/CheckedFiles.h"
#include "core/Geometry.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NamedBitmaps.h"
#include "core/NumberFormat.h"
#include "core/ScreenPixels.h"
#include "core/VectorRecords.h"
#include "machine/JogPanel.h"
#include "machine/MachineDispatcher.h"
#include "machine/MachineErrors.h"
#include "machine/McgDriver.h"
#include "machine/PathRunContext.h"
#include "ui/BitmapButtons.h"
#include "ui/CursorTracking.h"
#include "ui/DialogLayout.h"
#include "ui/EntryFields.h"
#include "ui/Panels.h"
#include "ui/StatusLine.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

bool EnterProbeCyclePosition(float& x, float& y, float& z, const std::string& caption, TMachineRecord& machine);

}  // namespace

// Starts out with the real position entry, which is why that function is declared ahead of its
// body. TeachProbePosition calls whatever the seam holds.
TestSeam<bool(float& x, float& y, float& z, const std::string& caption, TMachineRecord& machine)>
    TeachProbePositionTestSeam{EnterProbeCyclePosition};

namespace {

// Messages.
constexpr int16_t kMsgCaptions[4] = {3066, 3078, 3067, 3077};
// Indexed by value row. Row 5 has two meanings, so DrawDialog swaps in kMsgOffsetLabel there for
// the offset cycle.
constexpr int16_t kMsgRowLabels[8] = {3050, 3051, 3052, 3053, 3054, 3055, 1126, 1127};
constexpr int16_t kMsgOffsetLabel = 3079;
constexpr int16_t kMsgButtons[3] = {1706, 2147, 787};
constexpr int16_t kMsgSides = 3056;   // 3056 .. 3059
constexpr int16_t kMsgPoints = 3060;  // 3060 .. 3062
constexpr int16_t kMsgSelected = 3063;
constexpr int16_t kMsgTeachStart = 3064;
constexpr int16_t kMsgMeasure = 3065;
constexpr int16_t kMsgFieldHint = 3036;
constexpr int16_t kMsgRadius = 35;
constexpr int16_t kMsgCancelQuestion = 29;
constexpr int16_t kMsgXOnly = 3037, kMsgYOnly = 3038, kMsgBoth = 3039, kMsgNone1 = 3040, kMsgNone2 = 3041;
constexpr int16_t kMsgNoAutomatic[3] = {3046, 3047, 3048};
constexpr int16_t kMsgUnknownLetters = 3049, kMsgContinue = 15;

// Pictures, widths and captions are indexed by the numeric value of TProbeCycle, so their order
// must follow the enum.
constexpr const char* kPictures[4] = {"_RechtEckKante", "_RechtEckKanteS", "_KreisKante", "_KrsKanteInn"};
constexpr int16_t kPictureWidths[4] = {100, 100, 100, 80};
constexpr int16_t kPictureHeight = 80;
// Padded to 8 characters, the width of the value column, and indexed by the selected side.
constexpr const char* kSideNames[4] = {"      +X", "      +Y", "      -X", "      -Y"};

constexpr int16_t kPanelWidth = 384, kPanelHeight = 320, kPanelRows = 20;
constexpr int16_t kButtonWidth = 120, kButtonHeight = 28;
constexpr int16_t kSelectorSize = 9;
constexpr float kPositionLimit = 10000.0f;
constexpr float kAngleLimit = 360.0f;
constexpr float kTravelLimit = 1000.0f;
constexpr float kTipLimit = 100.0f;
constexpr float kOffsetLimit = 9999.0f;
constexpr uint8_t kDecimals = 3;
constexpr uint16_t kColourMeasured = 12;
constexpr uint16_t kColourUnmeasured = 7;
constexpr uint8_t kYes = 'J';
constexpr uint8_t kArrowShape = 4;

// Codes of the dialog's elements.
constexpr int kCodeOk = 1, kCodeCancel = 2, kCodeFirstField = 3, kCodeInput = 11, kCodeMeasure = 12,
              kCodeTakeOver = 13, kCodeFirstSelector = 14;
// Exit codes of the dialog.
constexpr uint8_t kEndCancel = 3, kEndAccept = 8;
// Exit codes of a field.
constexpr uint8_t kFieldEsc = 3, kFieldUp = 4, kFieldDown = 5, kFieldF1 = 8, kFieldF2 = 9;

int16_t Short(int v) { return static_cast<int16_t>(v); }

bool IsCircle(TProbeCycle cycle) { return cycle == TProbeCycle::OuterCircle || cycle == TProbeCycle::InnerCircle; }

// The comparison is strict, so the marker itself does not count, while a measured 0 does.
bool Counts(float value) { return value > kNotMeasured; }

std::string Lines(std::initializer_list<int16_t> messages) {
    std::string text;
    for (int16_t m : messages) {
        if (!text.empty()) text += "\r\n";
        text += GetMessageText(m, -40);
    }
    return text;
}

// The component of the path direction that a machine axis letter names; known is false
// for a letter that names none (the axis then keeps its own component).
double AxisComponent(uint8_t letter, double own, double cosA, double sinA, bool& known) {
    // A letter may name the other axis, which swaps X and Y, and a small letter reverses the
    // direction. known is only ever cleared here, so the caller sets it to true once and can then
    // check two calls together.
    switch (letter) {
        case 'X': return cosA;
        case 'x': return -cosA;
        case 'Y': return sinA;
        case 'y': return -sinA;
        default: known = false; return own;
    }
}

bool EnterProbeCyclePosition(float& x, float& y, float& z, const std::string& caption, TMachineRecord& machine) {
    TPathRunContext context{};
    float a = 0;
    // The entry works on copies, so a cancelled entry leaves the caller's x, y and z as they were.
    float tx = x, ty = y, tz = z;
    // CalcErrorCode is the only sign of a cancel read below; a 1 left from earlier work would make
    // a confirmed entry look cancelled.
    CalcErrorCode = 0;
    EnterMachinePosition(caption, "", kEnterX | kEnterY | kEnterZ | kEntryEnabled | kNoEndQuestion,
                         machine.TeachInOption == kYes ? kJogTeachIn : 0, tx, ty, tz, a, 0.0f, machine, &context,
                         false);
    if (CalcErrorCode == 1) return false;
    x = tx, y = ty, z = tz;
    return true;
}

}  // namespace

// ---- Computations -------------------------------------------------------------------------------

int ProbeCycleSelectors(TProbeCycle cycle) {
    // This count bounds drawing, hit-testing and recording alike. The offset cycle has no side 4,
    // so its fourth selector rectangle is laid out but neither drawn nor clickable.
    return cycle == TProbeCycle::RectEdges ? 4 : 3;
}

// k is not checked here; callers keep it below ProbeCycleSelectors. Side 4 (k = 3) gives 270.
float ProbeSelectorAngle(const TMachineRecord& machine, TProbeCycle cycle, int k) {
    if (IsCircle(cycle)) return machine.CircleProbePoints[k].Angle;
    return static_cast<float>(90 * k);
}

// Turns the angle into a direction vector, passes both components through the axis letters and
// turns the result back into an angle. With letters 'Y' and 'x', path angle 0 is (1, 0), becomes
// (0, -1) and gives -90.
bool MachineProbeAngle(const TMachineRecord& machine, float pathAngle, float& machineAngle) {
    const double a = static_cast<double>(pathAngle) * std::numbers::pi / 180.0;
    const double cosA = std::cos(a), sinA = std::sin(a);
    bool known = true;
    const double dx = AxisComponent(machine.AxisLetters[0], cosA, cosA, sinA, known);
    const double dy = AxisComponent(machine.AxisLetters[1], sinA, cosA, sinA, known);
    double angle = std::atan2(dy, dx) * 180.0 / std::numbers::pi;
    // Whole degrees come out whole (atan2 of a rounded cosine is a hair off).
    const double whole = std::round(angle * 1e4) / 1e4;
    // atan2 can return -180 when dy is a negative zero: letters 'x' and 'y' at path angle 0 give
    // (-1, -0). Folding it to 180 leaves one value for that direction.
    angle = whole == -180.0 ? 180.0 : whole;
    machineAngle = static_cast<float>(angle);
    return known;
}

// The warning comes up on each call that returns false, so Measure shows it before every manual
// touch.
bool CanProbeAutomatically(const TMachineRecord& machine) {
    if (machine.MachineType == kMachineLangMcg && machine.ProbeAutomatic == kYes) return true;
    ShowWarning(Lines({kMsgNoAutomatic[0], kMsgNoAutomatic[1], kMsgNoAutomatic[2]}));
    return false;
}

void ProbeHorizontal(uint8_t liftMode, const TMachineRecord& machine, float& x, float startX, float startY,
                     float startZ, float angle, float maximum, float& y) {
    // Set first so that both outputs are defined on the early returns below.
    x = startX, y = startY;
    if (machine.MachineType != kMachineLangMcg) return;
    float machineAngle = 0;
    // The question is asked only when a letter is unknown. On yes the touch uses the angle
    // MachineProbeAngle still worked out, with the path's own component for that axis.
    if (!MachineProbeAngle(machine, angle, machineAngle) && !AskYesNo(Lines({kMsgUnknownLetters, kMsgContinue})))
        return;
    // McgProbeAlong takes a z beside x and y; it goes into a local because callers need only the
    // XY touch.
    float z = startZ;
    McgProbeAlong(false, liftMode, machine, x, y, z, startX, startY, startZ, machineAngle, maximum);
}

bool TeachProbePosition(float& x, float& y, float& z, const std::string& caption, TMachineRecord& machine) {
    return TeachProbePositionTestSeam(x, y, z, caption, machine);
}

// Touches may come in any order and may be repeated: a new one replaces the old values of its k,
// and the results depending on it are computed again from what is stored. A k outside the cycle is
// ignored, which also protects the arrays and the bit shift.
void RecordProbeTouch(TProbeCycleState& s, const TMachineRecord& machine, int k, float x, float y) {
    if (k < 0 || k >= ProbeCycleSelectors(s.Cycle)) return;
    s.TouchX[k] = x;
    s.TouchY[k] = y;
    s.Measured = static_cast<uint8_t>(s.Measured | (1u << k));
    // Reads Measured after bit k was set above, so the touch just made is included.
    const auto has = [&](int i) { return (s.Measured & (1u << i)) != 0; };
    switch (s.Cycle) {
        case TProbeCycle::RectEdges:
            // Touches at X 10 and 50 give centre 30. The probe meets the two sides from opposite
            // directions, so the tip radius cancels out and needs no correction. While the partner
            // side is missing, the centre stays at kNotMeasured.
            if (k == 0 || k == 2) s.CentreX = has(0) && has(2) ? (s.TouchX[0] + s.TouchX[2]) / 2 : kNotMeasured;
            else s.CentreY = has(1) && has(3) ? (s.TouchY[1] + s.TouchY[3]) / 2 : kNotMeasured;
            break;
        case TProbeCycle::RectOffset:
            if (k == 0 || k == 2) {
                s.CentreX = has(0) && has(2) ? (s.TouchX[0] + s.TouchX[2]) / 2 : kNotMeasured;
            } else {
                // Only k = 1 gets here, as this cycle has three selectors. With side 2 touched at
                // Y 20 and an offset of 35, letter 'Y' gives 55 and 'y' gives -15. The offset is
                // read at the moment of the touch.
                const uint8_t letter = machine.AxisLetters[1];
                if (letter == 'X' || letter == 'Y') s.CentreY = s.TouchY[1] + machine.EdgeOffsetY;
                else if (letter == 'x' || letter == 'y') s.CentreY = s.TouchY[1] - machine.EdgeOffsetY;
            }
            break;
        case TProbeCycle::OuterCircle:
        case TProbeCycle::InnerCircle: {
            // Until the third point is in, centre and radius keep their kNotMeasured start values.
            // After that, repeating any one point recomputes the circle with the two others.
            if (!has(0) || !has(1) || !has(2)) break;
            TVectorRecord p[3]{}, circle{};
            for (int i = 0; i < 3; ++i) p[i].X = s.TouchX[i], p[i].Y = s.TouchY[i];
            // The result record carries the centre in X and Y and the radius in Z.
            CircleFromThreePoints(p[0], p[1], p[2], circle);
            s.CentreX = circle.X;
            s.CentreY = circle.Y;
            // Points on a line give no real circle, so the large radius is stored as it comes,
            // without the tip correction below.
            if (circle.Z >= kCollinearRadius) {
                s.Radius = circle.Z;
                break;
            }
            const float r = std::hypot(s.TouchX[0] - circle.X, s.TouchY[0] - circle.Y) - machine.ProbeTipDiameter / 2;
            s.Radius = std::max(r, 0.0f);
            break;
        }
    }
}

// Both outputs are written in every case, and exactly one of the four messages appears.
// RunCycleDialog turns the return value into its exit code.
bool TakeOverProbeResults(const TProbeCycleState& s, float& x, float& y) {
    const bool hasX = Counts(s.CentreX), hasY = Counts(s.CentreY);
    x = hasX ? s.CentreX : kNotMeasured;
    y = hasY ? s.CentreY : kNotMeasured;
    if (hasX && hasY) ShowWarning(GetMessageText(kMsgBoth, -40));
    else if (hasX) ShowWarning(GetMessageText(kMsgXOnly, -40));
    else if (hasY) ShowWarning(GetMessageText(kMsgYOnly, -40));
    else ShowWarning(Lines({kMsgNone1, kMsgNone2}));
    return hasX || hasY;
}

// ---- The dialog ---------------------------------------------------------------------------------

namespace {

// What the dialog's functions share while it is open. `selected` decides which side or point
// Start, SetStart, Angle and Label refer to, so whoever changes it must redraw the selectors and
// the values.
struct CycleDialog {
    CycleDialog(TMachineRecord& m, TProbeCycle cycle) : machine(m) { state.Cycle = cycle; }

    // The caller's own record, not a copy: an edited field takes effect at once and a later cancel
    // does not undo it.
    TMachineRecord& machine;
    TProbeCycleState state;
    TPopupPanel panel;
    TScreenRect ok{}, cancel{};
    TScreenRect buttons[3]{};
    TScreenRect selectors[4]{};
    int selected = 0;  // 0-based
    // These are text cells of 8 x 16 pixels, whereas the picture position below is in pixels.
    int16_t labelColumn = 0, valueColumn = 0, firstRow = 0;
    int16_t pictureX = 0, pictureY = 0;

    TProbeCycle Cycle() const { return state.Cycle; }
    int Selectors() const { return ProbeCycleSelectors(Cycle()); }
    float Angle() const { return ProbeSelectorAngle(machine, Cycle(), selected); }
    int16_t Row(int r) const { return Short(firstRow + r); }

    // X, Y, Z of the start point shown in rows 0 .. 2 (copies: the record is packed).
    TProbePoint Start() const {
        // The inside circle has one start for all three points, so there the selection changes
        // only the angle.
        if (Cycle() == TProbeCycle::InnerCircle) return machine.InnerCircleStart;
        if (IsCircle(Cycle())) {
            const TProbePointWithAngle p = machine.CircleProbePoints[selected];
            return TProbePoint{p.X, p.Y, p.Z};
        }
        return machine.RectProbeStarts[selected];
    }
    // Counterpart of Start; both must pick the same place in the record for a cycle, or an edited
    // value would not be the one shown.
    void SetStart(const TProbePoint& p) {
        if (Cycle() == TProbeCycle::InnerCircle) {
            machine.InnerCircleStart = p;
        } else if (IsCircle(Cycle())) {
            // The whole entry is read, changed and written back so that the point's Angle survives
            // a new start position.
            TProbePointWithAngle q = machine.CircleProbePoints[selected];
            q.X = p.X, q.Y = p.Y, q.Z = p.Z;
            machine.CircleProbePoints[selected] = q;
        } else {
            machine.RectProbeStarts[selected] = p;
        }
    }

    // Side and point names lie in consecutive messages, so the selection is simply added: point 3
    // is 3060 + 2 = 3062.
    std::string Label() const {
        const int16_t first = IsCircle(Cycle()) ? kMsgPoints : kMsgSides;
        return " \"" + GetMessageText(Short(first + selected), -30) + "\"";
    }

    // The last editable row and whether a row is edited.
    int LastRow() const {
        if (Cycle() == TProbeCycle::RectEdges) return 4;
        if (Cycle() == TProbeCycle::RectOffset) return selected == 1 ? 5 : 4;
        return 5;
    }
    // Row 3 is the angle, fixed for rectangle sides and free for circle points. Row 5 can be
    // edited for circles and, in the offset cycle, only while side 2 is selected. The result rows
    // 6 and 7 lie beyond LastRow.
    bool RowEditable(int r) const { return r <= LastRow() && (r != 3 || IsCircle(Cycle())); }
};

TScreenRect Rect(int x1, int y1, int x2, int y2) { return TScreenRect{1, Short(x1), Short(y1), Short(x2), Short(y2)}; }

// All four edges belong to the rectangle, matching the inclusive corners that
// ProbeCycleDialogLayout computes.
bool Inside(const TScreenRect& r) { return CursorX >= r.X1 && CursorX <= r.X2 && CursorY >= r.Y1 && CursorY <= r.Y2; }

// Leaves ok and cancel alone; DrawDialog hands those two to DrawDialogFrame.
void PlaceDialog(CycleDialog& d) {
    const TProbeCycleLayout l = ProbeCycleDialogLayout(d.Cycle());
    TPopupPanel& p = d.panel;
    p.X1 = l.X1, p.Y1 = l.Y1, p.X2 = l.X2, p.Y2 = l.Y2;
    p.Rows = kPanelRows;
    d.labelColumn = l.LabelColumn;
    d.valueColumn = l.ValueColumn;
    d.firstRow = l.FirstRow;
    d.pictureX = l.PictureX;
    d.pictureY = l.PictureY;
    for (int b = 0; b < 3; ++b) d.buttons[b] = l.Buttons[b];
    for (int k = 0; k < 4; ++k) d.selectors[k] = l.Selectors[k];
}

void DrawSelectors(const CycleDialog& d) {
    // All selectors are redrawn, not just the chosen one, so that the one selected before loses
    // its fill.
    for (int k = 0; k < d.Selectors(); ++k) {
        const TScreenRect& r = d.selectors[k];
        SetCopyMode();
        SetFillStyle(0, k == d.selected ? kColourMeasured : kColourWhite);
        SetDrawMode(platform::R2_COPYPEN, kColourBlack);
        DrawRectangle(r.X1, r.Y1, r.X2, r.Y2);
    }
    SetCopyMode();
}

// Padding to 8 characters overwrites what a longer earlier value left behind. CodeAtCursor uses
// the same width for clicks.
void WriteRowValue(const CycleDialog& d, int r, const std::string& text, uint16_t textColour = kColourBlack) {
    WriteTextAt(d.valueColumn, d.Row(r), PadLeft(text, 8), kColourWhite, textColour, false);
    SetCopyMode();
}

void DrawValues(CycleDialog& d) {
    const TProbePoint start = d.Start();
    const float xyz[3] = {start.X, start.Y, start.Z};
    for (int r = 0; r < 3; ++r) WriteRowValue(d, r, FixedPointText(xyz[r], 8, kDecimals));
    if (IsCircle(d.Cycle())) WriteRowValue(d, 3, FixedPointText(d.Angle(), 8, kDecimals));
    else WriteRowValue(d, 3, kSideNames[d.selected]);
    WriteRowValue(d, 4, FixedPointText(d.machine.ProbeMaxTravel, 8, kDecimals));
    // Row 5 is the edge offset in the offset cycle and the tip diameter in the others, the same
    // choice EditRow makes when storing.
    const float row5 = d.Cycle() == TProbeCycle::RectOffset ? d.machine.EdgeOffsetY : d.machine.ProbeTipDiameter;
    WriteRowValue(d, 5, FixedPointText(row5, 8, kDecimals));
    const float centres[2] = {d.state.CentreX, d.state.CentreY};
    for (int i = 0; i < 2; ++i) {
        // An unmeasured centre is shown as 0 too; only the colour tells it from a centre really
        // measured at 0.
        if (Counts(centres[i])) WriteRowValue(d, 6 + i, FixedPointText(centres[i], 8, kDecimals), kColourMeasured);
        else WriteRowValue(d, 6 + i, FixedPointText(0, 8, kDecimals), kColourUnmeasured);
    }
    // (384 - 40) / 8 gives a line of 43 characters, and the padding clears the rest of a longer
    // label.
    WriteTextAt(d.labelColumn, d.Row(8),
                PadRight(GetMessageText(kMsgSelected, -30) + " " + d.Label(), (kPanelWidth - 40) / 8), kColourFace,
                kColourBlack, false);
    SetCopyMode();
}

// `pressed` counts from 0: input, measure, take-over. Drawing with 0 is the resting state, as the
// dialog then waits in a field.
void DrawButtons(CycleDialog& d, int pressed) {
    for (int b = 0; b < 3; ++b)
        DrawButton(GetMessageText(kMsgButtons[b], -39), d.buttons[b], kColourFace, kColourBlack, b == pressed);
}

void WriteHint(const CycleDialog& d, const std::string& text) {
    WriteTextAt(d.labelColumn, d.Row(9), PadRight(text, (kPanelWidth - 40) / 8), kColourFace, kColourBlack, false);
    SetCopyMode();
}

// An empty result means there is no radius to show, and RunCycleDialog then puts its usual hint on
// the line for the start fields.
std::string RadiusLine(const CycleDialog& d) {
    if (!IsCircle(d.Cycle()) || !Counts(d.state.Radius)) return "";
    return GetMessageText(kMsgRadius, -30) + " " + FixedPointText(d.state.Radius, 0, kDecimals);
}

void DrawDialog(CycleDialog& d) {
    const int k = static_cast<int>(d.Cycle());
    DrawDialogFrame(d.panel, GetMessageText(kMsgCaptions[k], -40), 1, d.ok, d.cancel);
    DrawBitmapResource(d.pictureX, d.pictureY, kPictureWidths[k], kPictureHeight, kPictures[k], platform::SRCCOPY);
    for (int r = 0; r < 8; ++r) {
        const int16_t message = r == 5 && d.Cycle() == TProbeCycle::RectOffset ? kMsgOffsetLabel : kMsgRowLabels[r];
        // The layout puts the value column 36 cells right of the labels, so the limit of 28
        // decides and leaves a gap before the values.
        const int room = std::min(28, d.valueColumn - d.labelColumn);
        WriteTextAt(d.labelColumn, d.Row(r), MessageInCells(message, d.labelColumn, d.Row(r), room), kColourFace,
                    kColourBlack, false);
    }
    SetCopyMode();
    DrawSelectors(d);
    DrawValues(d);
    DrawButtons(d, 0);
}

// Edits the value of row r; returns the field's exit code. The values are edited as
// copies and stored back (the record is packed).
uint8_t EditRow(CycleDialog& d, int r) {
    uint8_t exitCode = 0;
    const int16_t row = d.Row(r);
    TMachineRecord& m = d.machine;
    // Takes the value as a copy and returns the edited one, while the exit code reaches EditRow
    // through the reference capture. The caller does the storing.
    const auto edit = [&](float value, float maximum, float minimum) {
        EditFloatField(value, d.valueColumn, row, maximum, minimum, kDecimals, exitCode);
        return value;
    };
    switch (r) {
        case 0:
        case 1:
        case 2: {
            // Start and SetStart carry the whole point, so this code need not know which entry of
            // the record the cycle uses.
            TProbePoint p = d.Start();
            float* xyz[3] = {&p.X, &p.Y, &p.Z};
            *xyz[r] = edit(*xyz[r], kPositionLimit, -kPositionLimit);
            d.SetStart(p);
            break;
        }
        // Reached for circles only, since RowEditable keeps row 3 closed for the rectangle cycles;
        // that keeps `selected` within the three circle points.
        case 3: {
            TProbePointWithAngle p = m.CircleProbePoints[d.selected];
            p.Angle = edit(p.Angle, kAngleLimit, -kAngleLimit);
            m.CircleProbePoints[d.selected] = p;
            break;
        }
        case 4: m.ProbeMaxTravel = edit(m.ProbeMaxTravel, kTravelLimit, 0); break;
        default:
            if (d.Cycle() == TProbeCycle::RectOffset) m.EdgeOffsetY = edit(m.EdgeOffsetY, kOffsetLimit, -kOffsetLimit);
            else m.ProbeTipDiameter = edit(m.ProbeTipDiameter, kTipLimit, 0);
            break;
    }
    return exitCode;
}

// The element under the pointer: a code, or 0 for none.
int CodeAtCursor(const CycleDialog& d) {
    if (Inside(d.ok)) return kCodeOk;
    if (Inside(d.cancel)) return kCodeCancel;
    for (int b = 0; b < 3; ++b)
        if (Inside(d.buttons[b])) return kCodeInput + b;
    for (int k = 0; k < d.Selectors(); ++k)
        if (Inside(d.selectors[k])) return kCodeFirstSelector + k;
    const int valueLeft = 8 * d.valueColumn, valueRight = valueLeft + 8 * 8;
    if (CursorX >= valueLeft && CursorX < valueRight) {
        // Text row n covers the pixels from 16n + 4 on. With firstRow 14, CursorY 228 gives row 0,
        // while 227 gives -1 and is refused.
        const int r = (CursorY - 4) / 16 - d.firstRow;
        if (r >= 0 && r <= 5 && d.RowEditable(r)) return kCodeFirstField + r;
    }
    return 0;
}

// One touch of the selected side or point, or all three of the inside circle.
void Measure(CycleDialog& d) {
    DrawButtons(d, 1);
    TMachineRecord& m = d.machine;
    const bool circle = IsCircle(d.Cycle());
    if (CanProbeAutomatically(m)) {
        if (d.Cycle() == TProbeCycle::InnerCircle) {
            const TProbePoint s = m.InnerCircleStart;
            std::string text = GetMessageText(kMsgMeasure, -30) + d.Label() + " ";
            for (int k = 0; k < 3; ++k) {
                if (k > 0) text += " / ";
                text += FixedPointText(m.CircleProbePoints[k].Angle, 0, 1);
                text += '\xf8';
            }
            WriteStatusLine(1, text, kColourWhite, kColourBlack);
            constexpr uint8_t kLift[3] = {2, 3, 1};  // approach, stay down, lift at the end
            // The order matters: the lift modes make the three touches one sequence from the
            // shared start, and only the last one lifts.
            for (int k = 0; k < 3; ++k) {
                float x = 0, y = 0;
                ProbeHorizontal(kLift[k], m, x, s.X, s.Y, s.Z, m.CircleProbePoints[k].Angle, m.ProbeMaxTravel, y);
                RecordProbeTouch(d.state, m, k, x, y);
            }
        } else {
            std::string text = GetMessageText(kMsgMeasure, -30) + d.Label();
            if (circle) {
                text += ' ';
                text += FixedPointText(d.Angle(), 0, 1);
                text += '\xf8';
            }
            WriteStatusLine(1, text, kColourWhite, kColourBlack);
            const TProbePoint s = d.Start();
            float x = 0, y = 0;
            ProbeHorizontal(0, m, x, s.X, s.Y, s.Z, d.Angle(), m.ProbeMaxTravel, y);
            RecordProbeTouch(d.state, m, d.selected, x, y);
        }
        ClearStatusLine();
        // A touch ended by Escape or a link failure leaves the machine error set, which
        // would refuse every later touch of the dialog: it is shown once and cleared.
        ShowMachineError();
    } else {
        // The entry opens at the stored start point. Its z is not used afterwards, and a cancel
        // records nothing.
        const TProbePoint s = d.Start();
        float x = s.X, y = s.Y, z = s.Z;
        if (TeachProbePosition(x, y, z, GetMessageText(kMsgMeasure, -30) + d.Label(), m))
            RecordProbeTouch(d.state, m, d.selected, x, y);
    }
    // Shows the new centre values and returns the buttons to their resting state.
    DrawValues(d);
    DrawButtons(d, 0);
}

// F2 on a start field: the start point taught by hand (from Z 0).
void TeachStart(CycleDialog& d) {
    float x = d.Start().X, y = d.Start().Y, z = 0;
    if (TeachProbePosition(x, y, z, GetMessageText(kMsgTeachStart, -30) + d.Label(), d.machine))
        d.SetStart(TProbePoint{x, y, z});
    DrawValues(d);
}

// `code` names the element to handle in this pass. Buttons and selectors do their work and send it
// back to the first field, where the next pass starts editing; only an exit code of cancel or
// accept ends the loop.
void RunCycleDialog(TMachineRecord& machine, TProbeCycle cycle, float& centreX, float& centreY) {
    // Set before anything else so that leaving without a take-over reports "not measured" for
    // both.
    centreX = centreY = kNotMeasured;
    CycleDialog d(machine, cycle);
    PlaceDialog(d);
    HideSoftwareCursor();
    OpenPanel(d.panel);
    DrawDialog(d);
    CursorShape = kArrowShape;
    TrackCursor();

    int code = kCodeFirstField;
    uint8_t exitCode = 0;
    while (exitCode != kEndCancel && exitCode != kEndAccept) {
        if (code >= kCodeFirstField && code <= kCodeFirstField + 2) {
            const std::string radius = RadiusLine(d);
            WriteHint(d, radius.empty() ? GetMessageText(kMsgFieldHint, -40) : radius);
        } else if (code == kCodeMeasure) {
            WriteHint(d, GetMessageText(kMsgMeasure, -30) + d.Label());
        } else {
            WriteHint(d, RadiusLine(d));
        }
        int next = code;
        if (code == kCodeOk || code == kCodeTakeOver) {
            DrawButtons(d, 2);
            // Either result closes the dialog, also when nothing had been measured; the message
            // shown by the call tells the operator which it was.
            exitCode = TakeOverProbeResults(d.state, centreX, centreY) ? kEndAccept : kEndCancel;
            continue;
        }
        if (code == kCodeCancel) {
            // On no, the dialog goes on in the first field with all touches kept.
            if (AskYesNo(GetMessageText(kMsgCancelQuestion, -40))) exitCode = kEndCancel;
            code = kCodeFirstField;
            continue;
        }
        if (code == kCodeInput) {
            code = kCodeFirstField;
            continue;
        }
        if (code == kCodeMeasure) {
            Measure(d);
            code = kCodeFirstField;
            continue;
        }
        // The bound follows the cycle: codes 14 to 17 for four sides, 14 to 16 for three.
        if (code >= kCodeFirstSelector && code < kCodeFirstSelector + d.Selectors()) {
            d.selected = code - kCodeFirstSelector;
            DrawSelectors(d);
            // Start point, angle or side name and the label line all depend on the selection.
            DrawValues(d);
            code = kCodeFirstField;
            continue;
        }
        // A field.
        const int r = std::clamp(code - kCodeFirstField, 0, 5);
        const uint8_t fieldExit = EditRow(d, r);
        ReadMouseAfterField();
        DrawValues(d);
        // Mouse buttons are looked at before the field's exit code, so a click wins over the key
        // result. The edited value is already stored by then.
        if ((MouseButtons & kMouseRight) != 0) {
            WaitMouseButtonsUp();
            code = kCodeCancel;
            continue;
        }
        if ((MouseButtons & kMouseLeft) != 0) {
            // Waiting for the release keeps one press from being taken again by the next field.
            WaitMouseButtonsUp();
            const int clicked = CodeAtCursor(d);
            // A click on no element leaves `code` alone, and the same field opens again.
            if (clicked != 0) code = clicked;
            continue;
        }
        switch (fieldExit) {
            case kExitAccept:
            case kFieldDown:
                // Goes to the next row that can be edited: for a rectangle, row 2 skips the fixed
                // angle in row 3 and lands on row 4. On the last row `code` is unchanged and the
                // field is edited again.
                next = r + 1;
                while (next <= d.LastRow() && !d.RowEditable(next)) ++next;
                if (next <= d.LastRow()) code = kCodeFirstField + next;
                break;
            case kFieldUp:
                // The same skip backwards, from row 4 to row 2 for a rectangle. From row 0, next
                // is -1 and the maximum brings it back to 0.
                next = r - 1;
                while (next > 0 && !d.RowEditable(next)) --next;
                code = kCodeFirstField + std::max(next, 0);
                break;
            case kFieldF2:
                // Only the rows X, Y and Z belong to a start point that can be taught; on other
                // rows the key just reopens the field.
                if (r <= 2) TeachStart(d);
                break;
            case kFieldEsc: exitCode = kEndCancel; break;
            case kFieldF1: exitCode = kEndAccept; break;
            default: break;
        }
    }
    HideSoftwareCursor();
    ClosePanel(d.panel);
    // Keeps a button still held down from reaching whatever the caller shows next.
    WaitMouseButtonsUp();
}

}  // namespace

TProbeCycleLayout ProbeCycleDialogLayout(TProbeCycle cycle) {
    TProbeCycleLayout l;
    // Centred, then rounded down to whole text cells so that text and pixel graphics line up. On
    // an 800 x 600 screen X1 is 208, and Y1 goes from 140 down to 128. A screen smaller than the
    // panel gives 0 instead of a negative corner.
    l.X1 = Short(std::max(0, (ScreenWidth - kPanelWidth) / 2 / 8 * 8));
    l.Y1 = Short(std::max(0, (ScreenHeight - kPanelHeight) / 2 / 16 * 16));
    l.X2 = Short(l.X1 + kPanelWidth - 1);
    l.Y2 = Short(l.Y1 + kPanelHeight - 1);
    l.LabelColumn = Short(l.X1 / 8 + 2);
    // An 8-character value from this column ends two cells before the panel's right edge.
    l.ValueColumn = Short((l.X2 + 1) / 8 - 10);
    l.FirstRow = Short(l.Y1 / 16 + 9);
    l.PictureX = Short(l.X1 + 16);
    l.PictureY = Short(l.Y1 + 40);
    const int w = kPictureWidths[static_cast<int>(cycle)], h = kPictureHeight;
    for (int b = 0; b < 3; ++b) {
        // The buttons are stacked 28 + 8 = 36 pixels apart, the first level with the top of the
        // picture.
        const int y = l.Y1 + 40 + b * (kButtonHeight + 8);
        l.Buttons[b] = Rect(l.X2 - 12 - kButtonWidth, y, l.X2 - 12, y + kButtonHeight);
    }
    const int px = l.PictureX, py = l.PictureY, s = kSelectorSize;
    // The far corner is inclusive, so s - 1 makes the square exactly 9 pixels wide.
    const auto square = [&](int x, int y) { return Rect(x, y, x + s - 1, y + s - 1); };
    if (IsCircle(cycle)) {
        // The points down the right side of the picture, point 1 lowest.
        l.Selectors[0] = square(px + w + 4, py + h / 2 + 8);
        // The squares sit 12 pixels apart, leaving 3 between them. The fourth stays empty for
        // circles and is not used, as the selector count is 3.
        l.Selectors[1] = square(px + w + 4, py + h / 2 - 4);
        l.Selectors[2] = square(px + w + 4, py + h / 2 - 16);
    } else {
        // Each square stands where the probe arrives, opposite to its direction of travel: a probe
        // moving +X meets the left side.
        l.Selectors[0] = square(px - s - 3, py + h / 2 - s / 2);  // +X: left middle
        l.Selectors[1] = square(px + w / 2 - s / 2, py + h + 3);  // +Y: bottom middle
        l.Selectors[2] = square(px + w + 3, py + h / 2 - s / 2);  // -X: right middle
        l.Selectors[3] = square(px + w / 2 - s / 2, py - s - 3);  // -Y: top middle
    }
    return l;
}

// This and the three functions below differ only in the cycle they pass, which picks caption,
// picture, selectors, editable rows and computation.
void RunRectEdgeProbing(TMachineRecord& machine, float& centreX, float& centreY) {
    RunCycleDialog(machine, TProbeCycle::RectEdges, centreX, centreY);
}
void RunRectOffsetProbing(TMachineRecord& machine, float& centreX, float& centreY) {
    RunCycleDialog(machine, TProbeCycle::RectOffset, centreX, centreY);
}
void RunOuterCircleProbing(TMachineRecord& machine, float& centreX, float& centreY) {
    RunCycleDialog(machine, TProbeCycle::OuterCircle, centreX, centreY);
}
void RunInnerCircleProbing(TMachineRecord& machine, float& centreX, float& centreY) {
    RunCycleDialog(machine, TProbeCycle::InnerCircle, centreX, centreY);
}

}  // namespace zevo
