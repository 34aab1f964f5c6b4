/*
 * Reworks one contour corner per click, as a tangent arc, a chamfer or an arc about the vertex,
 * until the picking ends. The settings form runs first and stores radius and kind; the command
 * reads them back, takes one undo snapshot for the whole run and then loops. Each pass takes the
 * picked contour out of the layer into the active buffer, rebuilds it in memory around the vertex
 * nearest the click and appends the result to the layer through a work file. The new corner is
 * computed before anything is written, so an impossible one lets the old contour go back.
 */
#include "drawing/CornerRounding.h"

#include <cmath>

#include "core/ActiveObjects.h"
#include "core/ArcPoints.h"
#include "core/Colours.h"
#include "core/GeneralSettings.h"
#include "core/Geometry.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "drawing/ContourEditSupport.h"
#include "platform/Dc.h"
#include "ui/ContourPick.h"
#include "ui/Markers.h"
#include "ui/ParamForms.h"
#include "ui/PointInput.h"
#include "ui/SpecialDataQuestions.h"
#include "ui/VectorDrawing.h"

namespace zevo {

namespace {

constexpr uint16_t kMsgPickPoint = 32;
constexpr uint16_t kMsgFormTitle = 116;
constexpr uint16_t kMsgRadius = 117;
constexpr uint16_t kMsgKind = 1859;
// The order matters: the number of the chosen item is stored as CornerKind.
constexpr uint16_t kMsgKindItems[3] = {1860, 2431, 1861};
constexpr uint16_t kMsgCornerImpossible = 1285;
constexpr uint16_t kPickColour = 12;
constexpr float kPi = 3.14159265358979f;
constexpr char kRoundedCornerFile[] = "VekAR2.TMP";

TVectorRecord PointAt(float x, float y) { return TVectorRecord{op::Point, x, y, 0.0f}; }

// Tests each axis, not the length: (0.019, 0.019) is about 0.027 long and still counts as below
// 0.02.
bool BothBelow(float dx, float dy, float limit) { return std::fabs(dx) < limit && std::fabs(dy) < limit; }

// The direction angle of the vector, in its quadrant.
float Direction(float dx, float dy) {
    // A vertical vector is handled apart to avoid dividing by zero. Otherwise the angle is found
    // in the first quadrant and mirrored by the signs: (-1, -1) gives 45, then 135, then -135
    // degrees, in radians.
    float a = dx == 0.0f ? kPi / 2 : std::atan(std::fabs(dy / dx));
    if (dx < 0.0f) a = kPi - a;
    if (dy < 0.0f) a = -a;
    return a;
}

// s1 is the point where the arc begins, not its centre; start is the angle at which the radius
// meets it.
void AppendArc(std::vector<TVectorRecord>& points, const TVectorRecord& s1, float radius, float start, float sweep) {
    std::vector<TVectorRecord> arc(kArcPointCapacity + 1);
    int16_t count = 0;
    ArcToPoints(arc.data(), count, s1.X, s1.Y, 0.0f, radius, radius, start, sweep);
    points.insert(points.end(), arc.begin(), arc.begin() + count);
}

}  // namespace

// Gives the points that replace the vertex pc between its neighbours pp and pn. points is emptied
// first, so the three must not lie in it, and it stays empty on false.
bool CornerPoints(const TVectorRecord& pp, const TVectorRecord& pc, const TVectorRecord& pn, float radius,
                  uint8_t kind, std::vector<TVectorRecord>& points) {
    points.clear();
    const float d1x = pc.X - pp.X, d1y = pc.Y - pp.Y;
    const float d2x = pn.X - pc.X, d2y = pn.Y - pc.Y;
    const float l1 = std::hypot(d1x, d1y), l2 = std::hypot(d2x, d2y);
    if (kind == kRoundingArcAboutPoint) {
        // Rejects segments too short to give a direction, since l1 and l2 are divisors below, and
        // a contour that returns to where it came from.
        if (BothBelow(d1x, d1y, 0.01f) || BothBelow(d2x, d2y, 0.01f) || BothBelow(pn.X - pp.X, pn.Y - pp.Y, 0.01f))
            return false;
        // Here the cut along each segment is the radius itself, whatever the turn.
        const TVectorRecord s1 = PointAt(pc.X - radius * d1x / l1, pc.Y - radius * d1y / l1);
        const TVectorRecord s2 = PointAt(pc.X + radius * d2x / l2, pc.Y + radius * d2y / l2);
        float start = 0, sweep = 0;
        ArcAnglesWithRadius(s1, pc, s2, radius, start, sweep);
        points.push_back(s1);
        AppendArc(points, s1, radius, start, sweep);
        return true;
    }
    if (BothBelow(d1x, d1y, 0.02f) || BothBelow(d2x, d2y, 0.02f) || BothBelow(pn.X - pp.X, pn.Y - pp.Y, 0.02f))
        return false;
    // The sign of the cross product tells a left turn from a right one, and so on which side the
    // arc's centre lies. For (0,0), (10,0), (10,10) and radius 2 it is positive: a1 is -90
    // degrees, a2 is 0 and the sweep s is +90.
    const float side = d1x * d2y - d1y * d2x > 0.0f ? kPi / 2 : -kPi / 2;
    const float a1 = Direction(d1x, d1y) - side;
    const float a2 = Direction(d2x, d2y) - side;
    float s = a2 - a1;
    while (s > kPi) s -= 2 * kPi;
    while (s < -kPi) s += 2 * kPi;
    // Near a full reversal the tangent below grows without bound.
    if (std::fabs(s) > kPi - 0.01f) return false;
    // Distance from the vertex to each tangent point: radius 2 needs 2 at a 90 degree turn but
    // about 3.46 at 120. It has to fit into both segments.
    const float d = std::fabs(std::tan(s / 2)) * radius;
    if (d > l1 || d > l2) return false;
    const TVectorRecord s1 = PointAt(pc.X - d * d1x / l1, pc.Y - d * d1y / l1);
    points.push_back(s1);
    if (kind == kRoundingChamfer) {
        float x = 0, y = 0;
        // The chamfer joins the same two tangent points as the arc would, so only the arc's end is
        // needed.
        ArcEndPointFrom(x, y, s1.X, s1.Y, radius, a1, s);
        points.push_back(PointAt(x, y));
    } else {
        AppendArc(points, s1, radius, a1, s);
    }
    return true;
}

// Copies the contour r into out with the vertex at index replaced. out is emptied before r is
// read, so they must be different vectors; on false it stays empty.
bool RoundContourCorner(const std::vector<TVectorRecord>& r, int32_t index, float radius, uint8_t kind,
                        std::vector<TVectorRecord>& out) {
    out.clear();
    const auto n = static_cast<int32_t>(r.size());
    if (n < 2 || index < 0 || index >= n) return false;
    const bool closed = n > 2 && SamePoint2D(r.front(), r.back());
    // The closing point repeats the start, so both count as vertex 0. This also keeps index + 1
    // inside the array below.
    if (index == n - 1 && closed) index = 0;
    // Either end of an open contour has a segment on one side only.
    if (!closed && (index == 0 || index == n - 1)) return false;
    if (index == 0 && n < 4) return false;
    // Before the start of a closed contour comes the last but one record, as the last is the start
    // itself.
    const TVectorRecord& pp = index == 0 ? r[static_cast<size_t>(n - 2)] : r[static_cast<size_t>(index - 1)];
    const TVectorRecord& pc = r[static_cast<size_t>(index)];
    const TVectorRecord& pn = r[static_cast<size_t>(index + 1)];
    if (pn.Op == op::ContourStart) return false;
    std::vector<TVectorRecord> corner;
    if (!CornerPoints(pp, pc, pn, radius, kind, corner)) return false;
    // Rounding the start moves it: the old start and closing point are dropped, the first corner
    // point becomes the new start with the old Z, and a copy of it closes the contour. A square of
    // 5 records chamfered here gives 2 + 3 + 1 = 6.
    if (index == 0) {
        corner.front() = AsContourStart(corner.front(), r.front().Z);
        out = corner;
        out.insert(out.end(), r.begin() + 1, r.end() - 1);
        TVectorRecord close = corner.front();
        close.Op = op::Point;
        close.Z = 0.0f;
        out.push_back(close);
    } else {
        out.assign(r.begin(), r.begin() + index);
        out.insert(out.end(), corner.begin(), corner.end());
        out.insert(out.end(), r.begin() + index + 1, r.end());
    }
    return true;
}

// Changes two fields of the section and writes it back whole, so the other settings keep their
// values. Cancelling writes nothing and returns false.
bool EditCornerSettings() {
    TGeneralSettings s{};
    ReadParamSection(kGeneralSection, &s, sizeof s);
    TParamForm form{};
    form[0] = MakeParamField(GetMessageText(kMsgRadius, -20), 'S', 8, s.CornerRadius, 0.001f, 9999.999f, 3);
    std::vector<std::string> items;
    for (uint16_t m : kMsgKindItems) items.push_back(GetMessageText(static_cast<int16_t>(m), -8));
    form[1] = MakeChoiceField(GetMessageText(kMsgKind, -39), s.CornerKind, items);
    RunParameterFormPictured(GetMessageText(kMsgFormTitle, -39), form, 2, "BogenFase", 92, 31);
    if (ExitCode(form) == 3) return false;
    s.CornerRadius = form[0].Value;
    s.CornerKind = static_cast<uint8_t>(std::nearbyint(form[1].Value));
    WriteParamSection(kGeneralSection, &s, sizeof s);
    return s.CornerRadius >= 0.001f;
}

void RoundCorner() {
    if (!ReturnActiveObjects(7)) return;
    if (!EditCornerSettings()) return;
    TGeneralSettings s{};
    ReadParamSection(kGeneralSection, &s, sizeof s);
    TakeUndoSnapshot(kUndoCurrentLayer);
    const std::string buffer = ActiveBufferPath();
    const std::string rounded = WorkFilePath(kRoundedCornerFile);
    for (;;) {
        TVectorRecord2D point{};
        InputPoint(ReadMessageRaw(kMsgPickPoint), point);
        if (point.Op == 0 || MouseButtons == kMouseRight) break;
        if (MouseButtons != kMouseLeft) continue;
        uint8_t found = 0;
        TakeContourAt(CurrentLayerFileName(), point, kTakeRemove, found);
        // A click that finds no contour ends the command.
        if (!found) break;
        const std::vector<TVectorRecord> r = LoadVectorRecords(buffer);
        int32_t index = 0;
        FindNearestInArray(r.data(), static_cast<int32_t>(r.size()), point, 0, index);
        std::vector<TVectorRecord> out;
        // The work file is written before the layer is touched; a failed write takes the same way
        // back as an impossible corner.
        if (RoundContourCorner(r, index, s.CornerRadius, s.CornerKind, out) && WriteVectorRecords(rounded, out, false)) {
            DrawVectorFile(buffer, platform::R2_COPYPEN, PlateColour, 0);
            // An append cut short leaves the layer as it was; the taken contour then goes back
            // unchanged, and when even that fails it stays as the active objects.
            if (!AppendVectorFileWhole(rounded, CurrentLayerFileName(), CurrentLayerPen()) &&
                !AppendVectorFileWhole(buffer, CurrentLayerFileName(), CurrentLayerPen())) {
                // Returning here skips ClearActiveObjects, as the buffer now holds the contour
                // that the layer lacks.
                ActiveBufferInUse = 1;
                CreateEmptyFile(rounded);
                return;
            }
        } else {
            // An empty array also ends up in this branch, so it must not be indexed.
            const TVectorRecord& corner = r.empty() ? TVectorRecord{} : r[static_cast<size_t>(index)];
            SetDrawMode(platform::R2_XORPEN, kPickColour);
            DrawMarker(1, corner.X, corner.Y);
            ShowErrorMessage(kMsgCornerImpossible);
            // Drawing the marker a second time in XOR mode removes it.
            SetDrawMode(platform::R2_XORPEN, kPickColour);
            DrawMarker(1, corner.X, corner.Y);
            SetCopyMode();
            PutActiveBufferBack();
        }
        ClearActiveObjects();
        CreateEmptyFile(rounded);
    }
    ClearActiveObjects();
}

}  // namespace zevo
