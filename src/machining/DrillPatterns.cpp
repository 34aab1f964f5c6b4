/*
 * Computes hole positions for drilling patterns and writes them as plunges or helical bores into a
 * layer. RunDrillPatternCommand branches on the menu choice: patterns around a picked point,
 * patterns on the plate, and patterns taken from selected objects. The geometry functions do no
 * input or drawing; they return a THoleList whose order is the drilling order. AskDrillValues then
 * merges the dialog with the tool record into TDrillValues, and WriteDrillPatternHoles turns holes
 * and values into layer records. Both share the machining property section of the parameter store:
 * the dialog saves its diameter, tool and layer there, and the writer reads further settings from
 * it.
 */
#include "machining/DrillPatterns.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/ActiveObjects.h"
#include "core/Colours.h"
#include "core/Geometry.h"
#include "core/MachiningSections.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/ToolRecord.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/WorkFiles.h"
#include "machining/FeatureToolHeader.h"
#include "machining/PlateCornerDistances.h"
#include "platform/Dc.h"
#include "toolpath/ActiveOffsetFill.h"
#include "toolpath/DrillCycles.h"
#include "toolpath/PathEndEdits.h"
#include "ui/ChoiceMenus.h"
#include "ui/CursorTracking.h"
#include "ui/Markers.h"
#include "ui/ObjectSelection.h"
#include "ui/ParamForms.h"
#include "ui/PictureParamDialog.h"
#include "ui/PointInput.h"
#include "ui/PointSnapping.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"

namespace zevo {

namespace {

constexpr int16_t kMsgLimitExceeded = 27;
constexpr int16_t kMsgNoToolNumber = 508;
constexpr int16_t kMsgSetToolNumber = 837;
constexpr int16_t kMsgNoCuttingDepth = 1505;
constexpr int16_t kMsgDepthSetToMinimum = 978;
constexpr int16_t kMsgHoleDiameter = 1424;
constexpr int16_t kMsgHoleNarrowerThanTool = 1425;
constexpr int16_t kMsgOrder = 1303;
constexpr int16_t kMsgPlateCentre = 1980;
constexpr int16_t kMsgPlateCorners = 2640;
constexpr int16_t kMsgPlateEdges = 2641;
constexpr int16_t kMsgPatternTitle = 2660;
constexpr int16_t kMsgPatternInfo2 = 2661;
constexpr int16_t kMsgPatternInfo3 = 2662;
constexpr int16_t kMsgSingleHole = 2663;
constexpr int16_t kMsgCircle = 2664;
constexpr int16_t kMsgMatrix = 2665;
constexpr int16_t kMsgPlate = 2666;
constexpr int16_t kMsgContourStarts = 2667;
constexpr int16_t kMsgCircleDiameter = 2668;
constexpr int16_t kMsgStartAngle = 2669;
constexpr int16_t kMsgHoleCount = 2670;
constexpr int16_t kMsgRow = 2786;
constexpr int16_t kMsgPolygonVertices = 2787;
constexpr int16_t kMsgRowOffset = 3983;
// First of three consecutive numbers: AskStaggeredValues also fetches 3985 and 3986 by adding 1
// and 2, so the three texts must stay together.
constexpr int16_t kMsgXOrder1 = 3984;
// First of two consecutive numbers; 3988 is the second choice.
constexpr int16_t kMsgYOrder1 = 3987;
constexpr int16_t kMsgColumns = 575;
constexpr int16_t kMsgRows = 576;
constexpr int16_t kMsgStepX = 577;
constexpr int16_t kMsgStepY = 578;
constexpr int16_t kMsgCount = 580;

constexpr uint8_t kExitConfirmed = 8;
// Also set by AskDrillValues itself when the chosen tool has no number, so callers need just this
// one test before writing.
constexpr uint8_t kExitCancelled = 3;
// Exclusive limit for step times count along one axis: 99 columns of 100 pass, 100 columns of 100
// are refused.
constexpr float kPatternReach = 10000.0f;
constexpr int16_t kSingleHoleMarker = 7;
constexpr int16_t kPatternMarker = 3;

std::string Message(int16_t number) { return GetMessageText(number, -39); }

// Positions are computed in double and narrowed to float here, once per hole, so rounding does not
// build up along a pattern.
TVectorRecord2D Hole(double x, double y) {
    return TVectorRecord2D{op::Point, static_cast<float>(x), static_cast<float>(y)};
}

// Form values are floats. The value is rounded to the nearest whole number and then clamped, so
// 7.6 gives 8 and a negative entry gives 0, which yields an empty pattern.
int32_t CountOf(float value, float maximum) {
    return static_cast<int32_t>(std::clamp(std::nearbyint(value), 0.0f, maximum));
}

// The picked point marked in XOR while the dialogs are open; a second call takes it away.
void ToggleMarker(int16_t kind, const TVectorRecord2D& point) {
    // Drawing the same marker twice in XOR restores the pixels, so the second call needs the same
    // kind and point as the first.
    SetDrawMode(platform::R2_XORPEN, XorColour);
    DrawMarker(kind, point.X, point.Y);
}

}  // namespace

// ---- Pattern geometry ------------------------------------------------------------------

THoleList CircleHoles(float cx, float cy, float diameter, float startDegrees, int32_t n) {
    THoleList holes;
    // An empty list is a valid result; RunPointPattern writes nothing for it.
    if (n <= 0) return holes;
    const double r = diameter / 2.0;
    const double a = startDegrees * std::numbers::pi / 180.0;
    for (int32_t i = 0; i < n; ++i) {
        // The angle comes from the index instead of being summed up, so the last hole is as exact
        // as the first. With diameter 50, start 0 and n 8 the step is 45 degrees: the holes lie at
        // (25, 0), (17.68, 17.68), (0, 25) and so on from the centre. The full turn is divided by
        // n, so no hole repeats the first one.
        const double angle = a + 2.0 * std::numbers::pi * i / n;
        holes.push_back(Hole(cx + r * std::cos(angle), cy + r * std::sin(angle)));
    }
    return holes;
}

// The first hole is the given point itself, and both steps apply to each further hole, so a row
// may run obliquely: n 3, dx 10, dy 5 from (0, 0) gives (0, 0), (10, 5), (20, 10). A count of 0 or
// less gives an empty list.
THoleList RowHoles(float cx, float cy, int32_t n, float dx, float dy) {
    THoleList holes;
    for (int32_t i = 0; i < n; ++i) holes.push_back(Hole(cx + double{dx} * i, cy + double{dy} * i));
    return holes;
}

THoleList MatrixHoles(float cx, float cy, int32_t nx, int32_t ny, float dx, float dy) {
    THoleList holes;
    for (int32_t j = 0; j < ny; ++j) {
        for (int32_t k = 0; k < nx; ++k) {
            // Odd rows run backwards, so the move to the next row is just dy instead of the whole
            // row width. With nx 3 the column order is 0, 1, 2, then 2, 1, 0.
            const int32_t i = j % 2 == 0 ? k : nx - 1 - k;
            holes.push_back(Hole(cx + double{dx} * i, cy + double{dy} * j));
        }
    }
    return holes;
}

// Turns the two 1-based form choices into the mode number StaggeredHoles expects; note that the Y
// choice comes first. Modes 1, 2 and 5 begin at the far row, 3, 4 and 6 at cy; 1 and 3 run
// forward, 2 and 4 backward, 5 and 6 alternate. Choices outside the range are clamped, and Y 1
// with X 3 gives 5.
uint8_t StaggeredOrderMode(int16_t yOrder, int16_t xOrder) {
    static constexpr uint8_t kModes[2][3] = {{1, 2, 5}, {3, 4, 6}};
    const int y = std::clamp<int>(yOrder, 1, 2) - 1;
    const int x = std::clamp<int>(xOrder, 1, 3) - 1;
    return kModes[y][x];
}

// A forward row starts at cx + s (off - dx) and steps right, a backward row starts at
// cx + (nx - 1) dx + s off and steps left; only the points inside the band are holes.
// The steps that lie before the band are skipped by computing the first one inside it.
THoleList StaggeredHoles(float cx, float cy, int32_t nx, int32_t ny, float dx, float dy, float rowOffsetPercent,
                         uint8_t mode) {
    THoleList holes;
    // Both row loops end by stepping past the band, so a step of 0 or less would not terminate.
    // The negated test also catches a NaN.
    if (!(dx > 0) || nx <= 0 || ny <= 0) return holes;
    const double step = dx;
    const double off = rowOffsetPercent / 100.0 * step;
    // The band is the unshifted row widened by a tenth of a step at both ends. With cx 0, nx 4 and
    // dx 10 it runs from -1 to 31: row 0 gets 0, 10, 20, 30, and the next row at 50 percent gets
    // 5, 15, 25, one hole fewer.
    const double xmin = cx - 0.1 * step;
    const double xmax = cx + (nx - 1) * step + 0.1 * step;
    const bool yFromFar = mode == 1 || mode == 2 || mode == 5;
    // Tolerance that grows with the coordinates, so that rounding does not drop a hole lying
    // exactly on the edge of the band.
    const double eps = 1e-9 * std::max(1.0, std::fabs(xmax) + std::fabs(xmin));
    for (int32_t s = 0; s < ny && static_cast<int32_t>(holes.size()) < kMaxPatternHoles; ++s) {
        // s counts rows in drilling order and also sets the shift below. When drilling starts at
        // the far row, that row is therefore the unshifted one: ny 3 and dy 10 give the offsets
        // 20, 10, 0.
        const double y = yFromFar ? cy + double{dy} * (ny - 1 - s) : cy + double{dy} * s;
        const bool forward = mode == 1 || mode == 3 || ((mode == 5 || mode == 6) && s % 2 == 0);
        if (forward) {
            const double start = cx + s * (off - step);
            // Index of the first step inside the band. For the values above, row 1 starts at -5,
            // and (-1 + 5) / 10 = 0.4 is rounded up to 1, so the first hole is at 5.
            const double first = std::max(0.0, std::ceil((xmin - start) / step - eps));
            for (double k = first;; ++k) {
                const double x = start + k * step;
                if (x > xmax + eps) break;
                // Subtracting eps before rounding up can start one step early, hence this second
                // check at the near edge.
                if (x >= xmin - eps) holes.push_back(Hole(x, y));
            }
        } else {
            // Mirror image of the forward case, reaching the same holes from the right. Row 1 of
            // the example starts at 35, skips one step and gives 25, 15, 5.
            const double start = cx + (nx - 1) * step + s * off;
            const double first = std::max(0.0, std::ceil((start - xmax) / step - eps));
            for (double k = first;; ++k) {
                const double x = start - k * step;
                if (x < xmin - eps) break;
                if (x <= xmax + eps) holes.push_back(Hole(x, y));
            }
        }
    }
    // The row loop tests the limit just between rows, so the last row may overshoot; its surplus
    // holes are cut off here.
    if (static_cast<int32_t>(holes.size()) > kMaxPatternHoles) holes.resize(kMaxPatternHoles);
    return holes;
}

// Goes round the plate from the corner at X1, Y1, along the X1 to X2 side first, so neighbouring
// holes follow each other. The distances ex and ey move the holes inwards; the edge holes sit on
// the same inset lines, halfway along the plate. A plate from (0, 0) to (100, 60) with both
// distances 10 gives (10, 10), (90, 10), (90, 50), (10, 50), and with edges also (50, 10), (90,
// 30), (50, 50), (10, 30) in between.
THoleList PlateHoles(const TWorldRect& plate, float ex, float ey, bool withEdges) {
    const double xmin = plate.X1, ymin = plate.Y1, xmax = plate.X2, ymax = plate.Y2;
    const double xmid = (xmin + xmax) / 2, ymid = (ymin + ymax) / 2;
    THoleList holes;
    holes.push_back(Hole(xmin + ex, ymin + ey));
    if (withEdges) holes.push_back(Hole(xmid, ymin + ey));
    holes.push_back(Hole(xmax - ex, ymin + ey));
    if (withEdges) holes.push_back(Hole(xmax - ex, ymid));
    holes.push_back(Hole(xmax - ex, ymax - ey));
    if (withEdges) holes.push_back(Hole(xmid, ymax - ey));
    holes.push_back(Hole(xmin + ex, ymax - ey));
    if (withEdges) holes.push_back(Hole(xmin + ex, ymid));
    return holes;
}

// Besides the limits of the forms, the hole list holds at most kMaxPatternHoles, and a
// staggered row only ends when it steps to the right.
bool PatternValuesValid(float dx, float dy, int32_t nx, int32_t ny, bool staggered) {
    // With both steps 0 all holes would fall on one point.
    if (dx == 0.0f && dy == 0.0f) return false;
    // One column and one row are also what RunPointPattern presets, so confirming the form
    // unchanged ends in the limit message. A plain row has ny 1 and so needs at least two holes.
    if (nx <= 1 && ny <= 1) return false;
    // Written as a negated comparison so that a NaN is refused as well. The sign of the step does
    // not matter: -500 times 20 reaches the limit just as 500 does.
    if (!(std::fabs(dx * static_cast<float>(nx)) < kPatternReach)) return false;
    if (!(std::fabs(dy * static_cast<float>(ny)) < kPatternReach)) return false;
    // The product is formed in 64 bits, so large counts cannot overflow before the comparison.
    if (int64_t{nx} * ny > kMaxPatternHoles) return false;
    if (staggered && !(dx > 0.0f)) return false;
    return true;
}

// Takes one hole per contour start and drops the other records. full is set when a further start
// turns up after the list has reached the limit; exactly kMaxPatternHoles starts leave it false.
THoleList ContourStartHoles(const std::vector<TVectorRecord>& records, bool& full) {
    THoleList holes;
    full = false;
    for (const TVectorRecord& r : records) {
        if (r.Op != op::ContourStart) continue;
        if (static_cast<int32_t>(holes.size()) >= kMaxPatternHoles) {
            full = true;
            break;
        }
        holes.push_back(Hole(r.X, r.Y));
    }
    return holes;
}

// Takes the start of each contour and those of its points that lie more than 0.1 from that start.
// This keeps the closing point of a closed contour from being drilled twice: a square from (0, 0)
// back to (0, 0) gives four holes, not five.
THoleList PolygonVertexHoles(const std::vector<TVectorRecord>& records, bool& full) {
    THoleList holes;
    full = false;
    bool haveReference = false;
    TVectorRecord reference{};
    for (const TVectorRecord& r : records) {
        bool take = false;
        if (r.Op == op::ContourStart) {
            // The reference stays at the contour start and does not follow the points, so two
            // close neighbours elsewhere in the contour are both kept.
            reference = r;
            haveReference = true;
            take = true;
        } else if (r.Op == op::Point || r.Op == op::Point3D) {
            // Points before the first contour start are skipped, since there is no reference to
            // compare them with.
            take = haveReference && PointDistance2D(reference, r) > 0.1f;
        }
        if (!take) continue;
        if (static_cast<int32_t>(holes.size()) >= kMaxPatternHoles) {
            full = true;
            break;
        }
        holes.push_back(Hole(r.X, r.Y));
    }
    return holes;
}

// ---- Input and dialogs -----------------------------------------------------------------------

void InputHolePoint(const std::string& prompt, TVectorRecord2D& point) {
    ShowStatusText(prompt);
    // The click that chose the menu item must be released first, or the loop below would take it
    // as the pick.
    WaitMouseButtonsUp();
    ClearKeyQueue();
    std::string typed;
    do {
        // The typed text is kept across the passes of the loop, so coordinates can be entered
        // before a mouse button ends the input.
        EditStatusLineText(typed);
        if (CursorCircleRadiusPx == 0) SnapPointToGuideLines(CursorWorldPos);
    } while (MouseButtons == 0);
    const bool picked = MouseButtons == kMouseLeft;
    TypedPoints numbers{};
    uint8_t count = 0;
    ParseTypedPoints(typed, numbers, 0, count);
    // Two typed numbers take precedence over the cursor; with another count the cursor position is
    // used.
    if (count == 2) {
        point.X = numbers[0].X;
        point.Y = numbers[0].Y;
    } else {
        SnapCursorPoint(point);
    }
    // X and Y are filled whichever button ended the loop. Op tells whether the left one did, so
    // callers must test it before using the point.
    point.Op = picked ? op::Point : op::Empty;
    ClearStatusLine();
}

// Runs the dialog with the hole diameter and up to three extra fields, whose values are written
// straight through the pointers in extras. On cancel values stays untouched; when the tool has no
// number it is filled, but exitCode reports a cancel.
void AskDrillValues(const std::string& title, std::vector<TDrillExtraField> extras, TDrillValues& values,
                    uint8_t& exitCode) {
    // The whole section is read, three entries are changed and the whole is written back, so the
    // other settings keep their values.
    TMachiningProperties props{};
    ReadParamSection(kMachiningPropertySection, &props, sizeof props);
    float diameter = props.Values0[3];
    int16_t tool = props.Value20;
    int16_t layer = props.Value22;
    extras.resize(std::min<size_t>(extras.size(), 3));
    // The dialog takes references for three extra fields in each case, so unused slots are bound
    // to these dummies.
    float spare[3] = {0, 0, 0};
    TDrillExtraField field[3];
    for (int i = 0; i < 3; ++i) {
        field[i] = i < static_cast<int>(extras.size()) ? extras[i] : TDrillExtraField{"", &spare[i], 0, 0};
    }
    // Counts the diameter too: 4 for the circle, 1 for a pattern without extra fields.
    const auto fieldCount = static_cast<uint8_t>(1 + extras.size());
    exitCode = 0;
    ShowPictureParamDialog(title, "BohrungBild", 192, 63, tool, layer, Message(kMsgHoleDiameter), diameter,
                           999.999f, 0.0f, field[0].Caption, *field[0].Value, field[0].Maximum, field[0].Minimum,
                           field[1].Caption, *field[1].Value, field[1].Maximum, field[1].Minimum, field[2].Caption,
                           *field[2].Value, field[2].Maximum, field[2].Minimum, fieldCount, exitCode);
    // Leaves before the section is written, so a cancelled dialog does not change the presets of
    // the next one.
    if (exitCode == kExitCancelled) return;
    props.Values0[3] = diameter;
    props.Value20 = tool;
    props.Value22 = layer;
    WriteParamSection(kMachiningPropertySection, &props, sizeof props);

    TToolRecord record{};
    GetToolRecord(record, tool);
    if (record.FEt < 0.001f) {
        // The minimum is applied to this copy of the record, from which the cutting depth is taken
        // below.
        record.FEt = 0.001f;
        ShowWarning(Message(kMsgNoCuttingDepth) + "\r\n" + Message(kMsgDepthSetToMinimum));
    }
    if (record.WSt == 0) {
        // Diameter, tool and layer have already been stored at this point and will be the presets
        // next time, although nothing is drilled now.
        exitCode = kExitCancelled;
        ShowWarning(Message(kMsgNoToolNumber) + "\r\n" + Message(kMsgSetToolNumber));
    }
    values.HoleRadius = diameter / 2;
    values.ToolRadius = record.FrS;
    values.CuttingDepth = record.FEt;
    // A depth per pass below 0.01 means a single pass: with FEt 12, STi 0 gives 12 and STi 3 gives
    // 3.
    values.DepthPerPass = record.STi < 0.01f ? record.FEt : record.STi;
    values.Retract = record.BrZ;
    values.Allowance = record.Sof;
    values.RampAngle = props.Value32;
    values.Feed = record.VXY;
    values.Clearance = record.Off;
    values.Layer = layer;
    values.Tool = tool;
}

// Asks for counts and steps of a row or matrix. Mind the parameter order: exitCode, then ny before
// nx. The values are returned after a cancel too, so the caller has to look at exitCode first.
void AskRowValues(bool matrix, float& dx, float& dy, uint8_t& exitCode, int32_t& ny, int32_t& nx) {
    TParamForm form{};
    int16_t count = 0;
    auto countField = [](int16_t message, int32_t value) {
        return MakeParamField(Message(message), 'I', 3, static_cast<float>(value), 1.0f, 999.0f);
    };
    if (matrix) {
        form[count++] = countField(kMsgColumns, nx);
        form[count++] = countField(kMsgRows, ny);
    } else {
        form[count++] = countField(kMsgCount, nx);
    }
    // Index of the first step field, 2 for a matrix and 1 for a row, because the row form has a
    // single count.
    const int16_t steps = count;
    form[count++] = MakeParamField(Message(kMsgStepX), 'S', 8, dx, -9999.0f, 9999.0f, 3);
    form[count++] = MakeParamField(Message(kMsgStepY), 'S', 8, dy, -9999.0f, 9999.0f, 3);
    RunParameterFormPictured(Message(matrix ? kMsgMatrix : kMsgRow), form, count, matrix ? "KachelBild" : "ReiheBild",
                             64, 80);
    exitCode = ExitCode(form);
    nx = CountOf(form[0].Value, 999.0f);
    ny = matrix ? CountOf(form[1].Value, 999.0f) : 1;
    dx = form[steps].Value;
    dy = form[steps + 1].Value;
}

// Like AskRowValues, but with counts up to 9999, a row offset and the two order choices. rowOffset
// and orderMode are outputs; what the caller passes in them does not preset the form.
void AskStaggeredValues(float& dx, float& dy, int32_t& nx, uint8_t& exitCode, uint8_t& orderMode,
                        float& rowOffset, int32_t& ny) {
    TParamForm form{};
    form[0] = MakeParamField(Message(kMsgColumns), 'I', 4, static_cast<float>(nx), 1.0f, 9999.0f);
    form[1] = MakeParamField(Message(kMsgRows), 'I', 4, static_cast<float>(ny), 1.0f, 9999.0f);
    form[2] = MakeParamField(Message(kMsgStepX), 'S', 8, dx, -9999.0f, 9999.0f, 3);
    form[3] = MakeParamField(Message(kMsgStepY), 'S', 8, dy, -9999.0f, 9999.0f, 3);
    // In percent of the X step. The upper limit stays below 100, where a row would be shifted by a
    // full step and line up with its neighbour again.
    form[4] = MakeParamField(Message(kMsgRowOffset), 'S', 8, 50.0f, 0.0f, 99.999f, 3);
    // The presets, 3 here and 1 for Y, give mode 5: far row first, direction alternating.
    form[5] = MakeChoiceField(Message(kMsgOrder) + " X:", 3.0f,
                              {Message(kMsgXOrder1), Message(kMsgXOrder1 + 1), Message(kMsgXOrder1 + 2)});
    form[6] = MakeChoiceField(Message(kMsgOrder) + " Y:", 1.0f, {Message(kMsgYOrder1), Message(kMsgYOrder1 + 1)});
    RunParameterFormPictured(Message(kMsgMatrix) + " spec.", form, 7, "KachelBild", 64, 80);
    exitCode = ExitCode(form);
    nx = CountOf(form[0].Value, 9999.0f);
    ny = CountOf(form[1].Value, 9999.0f);
    dx = form[2].Value;
    dy = form[3].Value;
    rowOffset = form[4].Value;
    // Field 6 holds the Y choice and goes first, matching the parameter order of
    // StaggeredOrderMode.
    orderMode = StaggeredOrderMode(static_cast<int16_t>(std::nearbyint(form[6].Value)),
                                   static_cast<int16_t>(std::nearbyint(form[5].Value)));
}

namespace {

void CollectFromActive(THoleList& list, bool vertices) {
    // Cleared before the test, so that without active objects the caller gets an empty list and
    // not an old one.
    list.clear();
    const std::string active = WorkFilePath(kActiveObjectsFile);
    if (ActiveBufferInUse == 0 || GetFileSizeBytes(active) < 2 * static_cast<int32_t>(sizeof(TVectorRecord))) return;
    bool full = false;
    const std::vector<TVectorRecord> records = LoadVectorRecords(active);
    list = vertices ? PolygonVertexHoles(records, full) : ContourStartHoles(records, full);
    // Reaching the limit is a warning, not a failure: the holes collected up to then stay in the
    // list and are drilled.
    if (full) ShowWarning(Message(kMsgLimitExceeded));
}

}  // namespace

void CollectContourStarts(THoleList& list) { CollectFromActive(list, false); }

void CollectPolygonVertices(THoleList& list) { CollectFromActive(list, true); }

// ---- The writer ------------------------------------------------------------------------------------

void WriteDrillPatternHoles(const THoleList& holes, const TDrillValues& values) {
    TMachiningProperties props{};
    ReadParamSection(kMachiningPropertySection, &props, sizeof props);
    const auto kind = static_cast<uint8_t>(props.Value43);
    const float feedPercent = props.Value39;
    const int16_t layer = values.Layer;
    // Must come before the first write to the layer, or undo could not restore the state without
    // the holes.
    TakeLayerUndoSnapshot(static_cast<uint8_t>(layer));

    // Radius of the circle the tool centre follows. A hole of diameter 10 and a tool radius of 3
    // give 5 - 3 = 2.
    float r = values.HoleRadius - values.ToolRadius;
    if (r < -0.001f) {
        ShowWarning(Message(kMsgHoleNarrowerThanTool));
        // A tool wider than the hole is still used after the warning; it plunges at the centre, so
        // the hole gets the size of the tool.
        r = 0;
    }
    TFeatureHeaderBlock block;
    // The header is opened before the holes and finished after the last one; block carries what
    // FinishFeatureToolHeader needs between the two calls.
    WriteFeatureToolHeader(layer, values.Tool, block);
    const std::string layerFile = LayerFileName(layer);
    const std::string scratch = WorkFilePath(kScratchFile);
    const auto pen = static_cast<int16_t>(GetPenColour(layer));
    const float sof = values.Allowance;
    for (const TVectorRecord2D& hole : holes) {
        // The tool fills the hole, so there is no circle to follow and a straight plunge goes
        // directly into the layer.
        if (r <= 0.001f) {
            WriteDrillPlunge(layerFile, values.Tool, kind, hole.X, hole.Y, 0, values.CuttingDepth,
                             values.DepthPerPass, values.Retract, feedPercent);
            continue;
        }
        // The allowance is a percentage, of the tool radius sideways and of the depth downwards.
        // With r 2, tool radius 3, depth 12 and allowance 10, roughing goes to radius 1.7 and
        // depth 10.8, and the finish to 2 and 12.
        const float rough = std::max(0.0f, r - values.ToolRadius * sof / 100);
        // The scratch file starts empty for each hole; otherwise the append below would repeat the
        // earlier ones.
        CreateEmptyFile(scratch);
        WriteHelixDrilling(scratch, 'L', pen, hole.X, hole.Y, rough, r, 0, values.CuttingDepth * (1 - sof / 100),
                           values.CuttingDepth, values.DepthPerPass, values.RampAngle, values.Retract, values.Tool,
                           feedPercent, kind);
        // Applied while the scratch file holds just this hole, so it has to come before the append
        // to the layer.
        ApplyEndFeedReduction(scratch, values.ToolRadius, values.Feed, values.CuttingDepth, values.Clearance);
        AppendVectorFileWhole(scratch, layerFile, static_cast<uint16_t>(pen));
    }
    FinishFeatureToolHeader(layer, block);
}

// ---- The command ---------------------------------------------------------------------------

namespace {

// The values are the 1-based menu positions: SetItem fills the entry with them and the menu choice
// is cast back to them. A new pattern needs an enumerator, a menu item and a case in the command.
enum Pattern : int16_t {
    kSingle = 1, kCircle, kRow, kMatrix, kStaggered, kPlateCentre, kPlateCorners, kPlateEdges, kStarts, kVertices
};

void SetItem(TChoiceMenu& menu, int item, const std::string& text, const char* picture) {
    menu.Items[item - 1] = text.substr(0, 49);
    menu.ItemPictures[item - 1] = picture;
}

std::string PlateItemText(int16_t second) { return Message(kMsgPlate) + " " + Message(second); }

// The drilling dialog with one field, then the writer.
void AskAndWrite(const std::string& title, const THoleList& holes) {
    TDrillValues values;
    uint8_t exitCode = 0;
    AskDrillValues(title, {}, values, exitCode);
    if (exitCode == kExitCancelled) return;
    WriteDrillPatternHoles(holes, values);
}

// Picks the point, asks for the pattern and the drilling values, then writes. The marker is drawn
// in XOR, so each way out after the first ToggleMarker must pass exactly one more.
void RunPointPattern(Pattern pattern) {
    const int16_t prompt = pattern == kSingle ? kMsgSingleHole : pattern == kCircle ? kMsgCircle : kMsgMatrix;
    TVectorRecord2D centre{};
    InputHolePoint(Message(prompt), centre);
    if (centre.Op != op::Point) return;
    const int16_t marker = pattern == kSingle ? kSingleHoleMarker : kPatternMarker;
    ToggleMarker(marker, centre);
    THoleList holes;
    bool go = false;
    TDrillValues values;
    uint8_t exitCode = 0;
    switch (pattern) {
        case kSingle:
            holes.push_back(Hole(centre.X, centre.Y));
            AskDrillValues(Message(kMsgSingleHole), {}, values, exitCode);
            go = exitCode != kExitCancelled;
            break;
        case kCircle: {
            float diameter = 50.0f, start = 0.0f, count = 8.0f;
            AskDrillValues(Message(kMsgCircle),
                           {{Message(kMsgCircleDiameter), &diameter, 10000.0f, 0.01f},
                            {Message(kMsgStartAngle), &start, 360.0f, -360.0f},
                            {Message(kMsgHoleCount), &count, 20000.0f, 1.0f}},
                           values, exitCode);
            go = exitCode != kExitCancelled;
            // Must follow the dialog, which changes diameter, start and count through the
            // pointers. After a cancel the list is computed as well, but go keeps it from being
            // written.
            holes = CircleHoles(centre.X, centre.Y, diameter, start, CountOf(count, 20000.0f));
            break;
        }
        case kRow:
        case kMatrix:
        case kStaggered: {
            float dx = 1.0f, dy = 1.0f, rowOffset = 50.0f;
            int32_t nx = 1, ny = 1;
            uint8_t mode = 5;
            if (pattern == kStaggered)
                AskStaggeredValues(dx, dy, nx, exitCode, mode, rowOffset, ny);
            else
                AskRowValues(pattern == kMatrix, dx, dy, exitCode, ny, nx);
            // Leaves the switch with go false, so the common end removes the marker and writes
            // nothing.
            if (exitCode == kExitCancelled || nx == 0 || ny == 0) break;
            if (!PatternValuesValid(dx, dy, nx, ny, pattern == kStaggered)) {
                // This return bypasses the common end, so the marker is taken away here, before
                // the message appears.
                ToggleMarker(marker, centre);
                ShowErrorMessage(kMsgLimitExceeded);
                return;
            }
            holes = pattern == kRow      ? RowHoles(centre.X, centre.Y, nx, dx, dy)
                    : pattern == kMatrix ? MatrixHoles(centre.X, centre.Y, nx, ny, dx, dy)
                                         : StaggeredHoles(centre.X, centre.Y, nx, ny, dx, dy, rowOffset, mode);
            AskDrillValues(Message(kMsgMatrix), {}, values, exitCode);
            go = exitCode != kExitCancelled;
            break;
        }
        default: break;
    }
    ToggleMarker(marker, centre);
    if (go && !holes.empty()) WriteDrillPatternHoles(holes, values);
}

// Drills at the starts or vertices of selected objects. The selection is first copied to the
// current layer, so the objects remain there even if the drilling dialog is cancelled later.
void RunActivePattern(Pattern pattern) {
    if (!SelectForEditChecked()) return;
    CopyVectorFile(WorkFilePath(kActiveObjectsFile), CurrentLayerFileName(), 0, 0);
    // The objects are in the layer already: a refused fill must not leave them active as
    // well, or putting them back would draw them twice.
    if (pattern == kStarts && !OffsetAndFillActive()) {
        ClearActiveObjects();
        RefreshView(2);
        return;
    }
    THoleList holes;
    // The holes are read from the active objects file as it stands now, for the starts after the
    // fill, while the layer holds the copy taken before it. Collecting has to precede
    // ClearActiveObjects.
    if (pattern == kStarts)
        CollectContourStarts(holes);
    else
        CollectPolygonVertices(holes);
    ClearActiveObjects();
    if (!holes.empty()) AskAndWrite(Message(kMsgContourStarts), holes);
    RefreshView(2);
}

}  // namespace

void RunDrillPatternCommand() {
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = CursorX;
    menu.Y = static_cast<int16_t>(CursorY - 32);
    menu.Title = GetMessageText(kMsgPatternTitle, -39);
    TChoiceMenuInfoLines info{};
    info[0] = Message(kMsgPatternTitle);
    info[1] = Message(kMsgPatternInfo2);
    info[2] = Message(kMsgPatternInfo3);
    // The menu keeps a pointer to this local array, so it must live until RunChoiceMenu has
    // returned.
    menu.InfoLines = &info;
    SetItem(menu, kSingle, Message(kMsgSingleHole), "ZeBohrung");
    SetItem(menu, kCircle, Message(kMsgCircle), "ReihePolar");
    SetItem(menu, kRow, Message(kMsgRow), "_BORREIHE");
    SetItem(menu, kMatrix, Message(kMsgMatrix), "_BOHRMATRIX");
    SetItem(menu, kStaggered, Message(kMsgMatrix) + " spec.", "_BOHRMATRIX");
    SetItem(menu, kPlateCentre, PlateItemText(kMsgPlateCentre), "BohrungZentr");
    SetItem(menu, kPlateCorners, PlateItemText(kMsgPlateCorners), "BohrungEcke");
    SetItem(menu, kPlateEdges, PlateItemText(kMsgPlateEdges), "BohrungRand");
    SetItem(menu, kStarts, Message(kMsgContourStarts), "Linientyp");
    SetItem(menu, kVertices, Message(kMsgPolygonVertices), "_BOHRANPOLYGON");
    RunChoiceMenu(menu);

    // A choice outside the enumerators ends in the default case and does nothing.
    const auto pattern = static_cast<Pattern>(menu.Choice);
    switch (pattern) {
        case kSingle:
        case kCircle:
        case kRow:
        case kMatrix:
        case kStaggered: RunPointPattern(pattern); break;
        case kPlateCentre:
            // The middle of the plate rectangle: (0, 0) to (100, 60) gives (50, 30).
            AskAndWrite(PlateItemText(kMsgPlateCentre),
                        {Hole((PlateRect.X1 + PlateRect.X2) / 2.0, (PlateRect.Y1 + PlateRect.Y2) / 2.0)});
            break;
        case kPlateCorners:
        case kPlateEdges: {
            float ex = 0, ey = 0;
            // Without corner distances the command ends before the drilling dialog opens.
            if (!AskPlateCornerDistances(ex, ey)) return;
            const bool edges = pattern == kPlateEdges;
            AskAndWrite(PlateItemText(edges ? kMsgPlateEdges : kMsgPlateCorners), PlateHoles(PlateRect, ex, ey, edges));
            break;
        }
        case kStarts:
        case kVertices: RunActivePattern(pattern); break;
        default: break;
    }
}

}  // namespace zevo
