/*
 * Lets the user reshape one contour as a spline over its nodes, and offers a command that cuts a
 * section out of a layer contour and sends it through that editor. RunSplineEditor loads the file
 * into an Editor, then waits for command codes, looks each one up in a table and runs its routine,
 * which reaches the editor through g_spline. The node list carries a direction handle at each end,
 * and the curve is computed from it afresh for drawing and for writing. Handles, curve and marks
 * are drawn inverting, so a change to the nodes or steps belongs between two ToggleAll calls. The
 * keep commands write nodes or curve points to the file, which SmoothContourSection then joins to
 * the untouched records.
 */
#include "drawing/SplineEditor.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CurvePoints.h"
#include "core/Colours.h"
#include "core/CommandTable.h"
#include "core/GeneralSettings.h"
#include "core/Geometry.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/RoutineTrace.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/VectorFileServices.h"
#include "core/QuietFiles.h"
#include "core/WorkFiles.h"
#include "platform/Files.h"
#include "drawing/ContourEditSupport.h"
#include "platform/Dc.h"
#include "text/WorkspaceMenus.h"
#include "ui/ContourPick.h"
#include "ui/CursorTracking.h"
#include "ui/Panels.h"
#include "ui/PointInput.h"
#include "ui/Markers.h"
#include "ui/PointSnapping.h"
#include "ui/RedrawModes.h"
#include "ui/SpecialDataQuestions.h"
#include "ui/StatusLine.h"
#include "ui/StepValues.h"
#include "ui/VectorDrawing.h"
#include "ui/Waits.h"
#include "ui/WorkspaceRepaint.h"
#include "ui/ZoomCommands.h"

namespace zevo {

namespace {

constexpr uint16_t kEditColour = 12;
constexpr uint8_t kViewMode = 2;
// The distance of a handle from its end node in world units. MoveEntry and SplineEndHandle use a
// direction and discard its length, so dragging a handle further out changes nothing.
constexpr float kHandleLength = 2.0f;
constexpr int32_t kMostEntries = 5000;
// LoadNodes refuses the file once this many nodes are read, so at most 4997 get in. With a handle
// at each end the last entry is then 4998, within kMostEntries.
constexpr int32_t kMostLoadedNodes = 4998;
constexpr int16_t kLeastSteps = 2;
constexpr int16_t kMostSteps = 80;
// Applies from opening the editor until a node is moved, inserted, deleted or multiplied;
// ResetResolution then takes the value from the parameter section.
constexpr float kStartResolution = 4800.0f;
constexpr int16_t kResolutionSection = 23;  // its first value: the thinning resolution

constexpr uint16_t kMsgPickPoint = 32;
constexpr uint16_t kMsgFirstEnd = 50;
constexpr uint16_t kMsgSecondEnd = 51;
constexpr uint16_t kMsgWhichSide = 52;
constexpr uint16_t kMsgDragHandle = 1229;
constexpr uint16_t kMsgDragNode = 1230;
constexpr uint16_t kMsgPointsPerInterval = 1231;
constexpr uint16_t kMsgTooManyNodes = 1232;
constexpr uint16_t kMsgTooFewNodes = 1233;
constexpr uint16_t kMsgUnusablePath = 1234;
constexpr uint16_t kMsgOpenOuterSection = 1235;
constexpr uint16_t kMsgSectionTooShort = 1236;

using Nodes = std::vector<TVectorRecord2D>;

float Dist(const TVectorRecord2D& a, const TVectorRecord2D& b) { return std::hypot(b.X - a.X, b.Y - a.Y); }
TVectorRecord2D Pt(float x, float y, uint8_t o = op::Point) { return TVectorRecord2D{o, x, y}; }
TVectorRecord Full(const TVectorRecord2D& p) { return TVectorRecord{p.Op, p.X, p.Y, 0.0f}; }
// With c as this index, entries 0 and c are the handles and 1 ... c - 1 the nodes. The smallest
// list the editor works on has c = 4, which is three nodes.
int32_t LastEntry(const Nodes& n) { return static_cast<int32_t>(n.size()) - 1; }

// Twice the area of the triangle a, b, c.
float TwiceArea(const TVectorRecord2D& a, const TVectorRecord2D& b, const TVectorRecord2D& c) {
    // The sign, which tells the direction of the turn, is dropped so that bends to either side
    // measure alike. Three points on one line give 0.
    return std::fabs((b.X - a.X) * (c.Y - a.Y) - (c.X - a.X) * (b.Y - a.Y));
}

// ---- Drawing (everything in XOR, so a second call erases) --------------------------------

struct Editor {
    Nodes nodes;          // entries 0 ... c
    int16_t steps = 3;    // S, points per interval
    // ThinNodesCommand divides 25.4 by this to get its tolerance, so a smaller value thins more
    // coarsely.
    float resolution = kStartResolution;
    std::string file;
};

void DrawPolyline(const Nodes& points) {
    if (points.empty()) return;
    MoveToWorld(points.front().X, points.front().Y);
    for (size_t k = 1; k < points.size(); ++k) LineToWorld(points[k].X, points[k].Y);
}

void ToggleHandles(const Nodes& n) {
    const int32_t c = LastEntry(n);
    SetDrawMode(platform::R2_XORPEN, kEditColour);
    DrawPolyline({n[1], n[0]});
    DrawPolyline({n[static_cast<size_t>(c - 1)], n[static_cast<size_t>(c)]});
    SetDrawMode(platform::R2_XORPEN, CurrentLayerPen());
    DrawMarker(8, n[0].X, n[0].Y);
    DrawMarker(8, n[static_cast<size_t>(c)].X, n[static_cast<size_t>(c)].Y);
}

void ToggleNodeMarks(const Nodes& n) {
    SetDrawMode(platform::R2_XORPEN, kEditColour);
    for (int32_t i = 1; i < LastEntry(n); ++i) DrawMarker(1, n[static_cast<size_t>(i)].X, n[static_cast<size_t>(i)].Y);
}

void ToggleCurve(const Editor& e) {
    // The start node is put in front here just as WriteCurve does it, so the curve on the screen
    // has the same points as the one written.
    Nodes curve{e.nodes[1]};
    for (const auto& p : SplineCurvePoints(e.nodes, e.steps)) curve.push_back(p);
    SetDrawMode(platform::R2_XORPEN, kEditColour);
    DrawPolyline(curve);
}

// Drawing and erasing are the same call, so the second one must find exactly the nodes and steps
// of the first; otherwise parts of the old picture stay on the screen.
void ToggleAll(const Editor& e) {
    HideSoftwareCursor();
    ToggleHandles(e.nodes);
    ToggleCurve(e);
    ToggleNodeMarks(e.nodes);
    SetCopyMode();
}

// ---- Picks and drags -----------------------------------------------------------------------

int32_t NearestEntry(const Nodes& n, const TVectorRecord2D& p) {
    // Handles take part in the search, so callers must check the index for 0 and c. On equal
    // distances the lower index wins. The list must not be empty, as n[0] is read at once.
    int32_t best = 0;
    float bestDistance = Dist(n[0], p);
    for (int32_t i = 1; i <= LastEntry(n); ++i) {
        const float d = Dist(n[static_cast<size_t>(i)], p);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

// Follows the cursor with the rubber lines that show draws (XOR) until a button; true and
// point := the cursor (or two typed numbers) on the left button. The lines are erased.
bool Drag(uint16_t message, const std::function<void(const TVectorRecord2D&)>& show, TVectorRecord2D& point) {
    // The button of the pick before this is still down at first; without the wait it would end the
    // loop below on its first pass.
    WaitMouseButtonsUp();
    ShowStatusText(GetMessageText(static_cast<int16_t>(message), -39));
    ClearKeyQueue();
    std::string typed;
    TVectorRecord2D shown = Pt(CursorWorldPos.X, CursorWorldPos.Y);
    SetDrawMode(platform::R2_XORPEN, kEditColour);
    show(shown);
    do {
        StepAndSnapCursor(typed);
        if (CursorWorldPos.X != shown.X || CursorWorldPos.Y != shown.Y) {
            SetDrawMode(platform::R2_XORPEN, kEditColour);
            // The old lines are inverted away at the position they were drawn at before shown
            // changes. With the order reversed they could not be erased any more.
            show(shown);
            shown = Pt(CursorWorldPos.X, CursorWorldPos.Y);
            show(shown);
        }
    } while (MouseButtons == 0);
    SetDrawMode(platform::R2_XORPEN, kEditColour);
    // The loop leaves one set of lines standing, the one at shown, and this call removes it
    // whether the drag is accepted or not.
    show(shown);
    SetCopyMode();
    // Another button than the left one cancels: point keeps its value and the caller returns
    // before it has changed anything.
    const bool accepted = MouseButtons == kMouseLeft;
    if (accepted) {
        point = Pt(CursorWorldPos.X, CursorWorldPos.Y);
        TypedPoints typedPoints{};
        uint8_t count = 0;
        ParseTypedPoints(typed, typedPoints, 2, count);
        if (count == 2) point = Pt(typedPoints[0].X, typedPoints[0].Y);
    }
    ClearStatusLine();
    WaitMouseButtonsUp();
    return accepted;
}

// Called after edits that change the nodes, so that thinning starts again with the fine tolerance
// instead of the one left by earlier thinnings.
void ResetResolution(Editor& e) {
    float values[7]{};
    ReadParamSection(kResolutionSection, values, sizeof values);
    e.resolution = std::nearbyint(values[0]);
}

// ---- The editor's commands -------------------------------------------------------------------

void DeleteNode(Editor& e) {
    const int32_t c = LastEntry(e.nodes);
    // At c = 4 three nodes remain, and SplineCurvePoints gives no curve for fewer.
    if (c <= 4) return;
    TVectorRecord2D p;
    if (!PickEditPoint(kMsgPickPoint, p)) return;
    const int32_t i = NearestEntry(e.nodes, p);
    // Entries 0 and c are handles, 1 and c - 1 the end nodes; a pick nearest to one of these
    // deletes nothing.
    if (i < 2 || i > c - 2) return;
    ToggleAll(e);
    e.nodes.erase(e.nodes.begin() + i);
    ToggleAll(e);
    ResetResolution(e);
}

void InsertNode(Editor& e) {
    if (LastEntry(e.nodes) >= kMostEntries) return;
    TVectorRecord2D p;
    if (!PickEditPoint(kMsgPickPoint, p)) return;
    // The result a names the interval between the nodes a - 1 and a, and is 0 when no interval was
    // near enough.
    const int32_t a = NearestSplineInterval(e.nodes, p.X, p.Y);
    if (a < 2) return;
    const TVectorRecord2D before = e.nodes[static_cast<size_t>(a - 1)], after = e.nodes[static_cast<size_t>(a)];
    TVectorRecord2D q;
    if (!Drag(kMsgDragNode, [&](const TVectorRecord2D& m) { DrawPolyline({before, m, after}); }, q)) return;
    ToggleAll(e);
    // Inserting at a places the node between its two neighbours and moves the old entry a and all
    // after it, the end handle included, up by one.
    e.nodes.insert(e.nodes.begin() + a, Pt(q.X, q.Y));
    ToggleAll(e);
    ResetResolution(e);
}

void MoveEntry(Editor& e) {
    const int32_t c = LastEntry(e.nodes);
    TVectorRecord2D p;
    if (!PickEditPoint(kMsgPickPoint, p)) return;
    const int32_t i = NearestEntry(e.nodes, p);
    TVectorRecord2D q;
    // A handle swings about its own end node, which is entry 1 for handle 0 and entry c - 1 for
    // handle c.
    if (i == 0 || i == c) {
        const TVectorRecord2D end = e.nodes[static_cast<size_t>(i == 0 ? 1 : c - 1)];
        if (!Drag(kMsgDragHandle, [&](const TVectorRecord2D& m) { DrawPolyline({end, m}); }, q)) return;
        const float length = Dist(end, q);
        // A point dropped exactly on the end node gives no direction, and the division below would
        // fail. The return comes before ToggleAll, so the picture stays as it is.
        if (length == 0.0f) return;
        ToggleAll(e);
        // Scales the drag to the fixed handle length. With the end node at (10, 10) and the cursor
        // at (13, 14) the length is 5 and the handle lands on (11.2, 11.6).
        e.nodes[static_cast<size_t>(i)] =
            Pt(end.X + kHandleLength * (q.X - end.X) / length, end.Y + kHandleLength * (q.Y - end.Y) / length);
    } else if (i >= 2 && i <= c - 2) {
        const TVectorRecord2D before = e.nodes[static_cast<size_t>(i - 1)], after = e.nodes[static_cast<size_t>(i + 1)];
        if (!Drag(kMsgDragNode, [&](const TVectorRecord2D& m) { DrawPolyline({before, m, after}); }, q)) return;
        ToggleAll(e);
        // The op of the node is carried over, so moving it changes the position only.
        const uint8_t o = e.nodes[static_cast<size_t>(i)].Op;
        e.nodes[static_cast<size_t>(i)] = Pt(q.X, q.Y, o);
    } else {
        return;  // the end nodes stay where they are
    }
    ToggleAll(e);
    ResetResolution(e);
}

void SetPointsPerInterval(Editor& e) {
    TStepDialog d;
    d.Value = e.steps;
    d.Minimum = kLeastSteps;
    d.Maximum = kMostSteps;
    d.Step = 1;
    // A key code left from before, such as 13 or 27, would otherwise end the loop at once and
    // count as the answer.
    LastKeyCode = 0;
    ShowStepInputBar(GetMessageText(kMsgPointsPerInterval, -39), d);
    bool onButton = false;
    do {
        EditStatusLineField(d);
        // A left click on the plus or minus button of the bar belongs to the field and keeps the
        // loop going; a click elsewhere ends it.
        onButton = MouseButtons == kMouseLeft &&
                   (IsCursorInRect(d.BarMinusButtonRect) || IsCursorInRect(d.BarPlusButtonRect));
    } while (LastKeyCode != 13 && LastKeyCode != 27 && (MouseButtons == 0 || onButton));
    // Enter or a left click takes the value. Escape or another button leaves the steps as they
    // were, and Escape wins over a click made at the same time.
    const bool take = LastKeyCode == 13 || (LastKeyCode != 27 && MouseButtons == kMouseLeft);
    float value = d.Value;
    if (take && !d.Text.str().empty()) {
        int errorPos = 0;
        const float typed = ParseFloat(d.Text.str(), errorPos);
        // Typed text that does not parse as a number is ignored, and the value held by the dialog
        // counts.
        if (errorPos == 0) value = typed;
    }
    ClearStatusLine();
    WaitMouseButtonsUp();
    if (!take) return;
    value = std::clamp(value, static_cast<float>(kLeastSteps), static_cast<float>(kMostSteps));
    // The old curve must be erased while e.steps still has its old value, because its points
    // depend on it.
    ToggleAll(e);
    e.steps = static_cast<int16_t>(std::nearbyint(value));
    ToggleAll(e);
}

void RunViewCommand(Editor& e, uint16_t code, uint8_t bufferInUse) {
    // The view command runs with the flag as it was on entering the editor, and the flag goes back
    // to 0 for the editor's loop.
    ActiveBufferInUse = bufferInUse;
    switch (code) {
        case 1092: RunSettingsMenuHook(); break;
        case 1102: RefreshView(kViewMode); break;
        case 1105: ShowWorldRect(PlateRect, kViewMode); break;
        case 1106: ZoomOutCommand(kViewMode); break;
        case 1107: ZoomByRectangleCommand(kViewMode); break;
        case 1111: ZoomToExtentsCommand(kViewMode); break;
        default: break;
    }
    ActiveBufferInUse = 0;
    ToggleAll(e);
}

// The file's nodes from index 1 on; false when it cannot be edited.
bool LoadNodes(const std::string& file, Nodes& nodes) {
    if (!platform::FileExists(file)) return false;
    // Entry 0 is a placeholder for the start handle, so the nodes count from 1 while they are
    // read.
    nodes.assign(1, TVectorRecord2D{});
    bool started = false;
    for (const auto& r : LoadVectorRecords(file)) {
        if (r.Op == op::ContourStart) {
            // A second contour start means more than one contour, which a single node list cannot
            // hold.
            if (started) return false;
            started = true;
        } else if (r.Op != op::Point && r.Op != op::Point3D) {
            continue;
        }
        nodes.push_back(TVectorRecord2D{r.Op, r.X, r.Y});
        if (static_cast<int32_t>(nodes.size()) - 1 >= kMostLoadedNodes) return false;
    }
    const auto n = static_cast<int32_t>(nodes.size()) - 1;
    if (n < 3) return false;
    const auto same = [&](int32_t a, int32_t b) {
        return SamePoint2D(Full(nodes[static_cast<size_t>(a)]), Full(nodes[static_cast<size_t>(b)]));
    };
    // An end node that coincides with its neighbour would leave the first or last interval without
    // a direction for the handle.
    if (same(1, 2) || same(n - 1, n)) return false;
    // The placeholder for the end handle must be there before SetSplineHandles, which finds the
    // end node by counting back from the last entry.
    nodes.push_back(TVectorRecord2D{});
    SetSplineHandles(nodes);
    return true;
}

void WriteNodes(const Editor& e) {
    std::vector<TVectorRecord> out;
    // The handles at 0 and c are left out; they exist in the editor only, and LoadNodes works them
    // out again from the nodes.
    for (int32_t i = 1; i < LastEntry(e.nodes); ++i) out.push_back(Full(e.nodes[static_cast<size_t>(i)]));
    WriteVectorRecords(e.file, out, false);
}

void WriteCurve(const Editor& e) {
    // The first record keeps the op of node 1, so a contour start survives; all later ones become
    // plain points.
    std::vector<TVectorRecord> out{Full(e.nodes[1])};
    for (const auto& p : SplineCurvePoints(e.nodes, e.steps)) out.push_back(TVectorRecord{op::Point, p.X, p.Y, 0.0f});
    WriteVectorRecords(e.file, out, false);
}

}  // namespace

// ---- The pure steps ------------------------------------------------------------------------------

TVectorRecord2D SplineEndHandle(const TVectorRecord2D& a, const TVectorRecord2D& b, const TVectorRecord2D& c,
                                bool closed, const TVectorRecord2D& across) {
    TVectorRecord2D h;
    if (closed) {
        h = across;
    } else {
        // The point r is c mirrored at b. Its foot f on the line a-b, at parameter u, and its
        // offset from that line set how far the handle leans.
        const float rx = 2.0f * b.X - c.X, ry = 2.0f * b.Y - c.Y;
        const float abx = b.X - a.X, aby = b.Y - a.Y;
        const float ab2 = abx * abx + aby * aby;
        const float u = ab2 > 0 ? ((rx - a.X) * abx + (ry - a.Y) * aby) / ab2 : 0.0f;
        const float fx = a.X + u * abx, fy = a.Y + u * aby;
        // With a = (0, 0), b = (10, 0), c = (18, 8): r = (2, -8), u = 0.2, f = (2, 0), so t = (2,
        // 2) and h = (-8, 2). The handle points backwards and leans to the side of c. When u
        // exceeds 1 the contour turns back at b, and c itself serves as t.
        const float tx = u > 1.0f ? c.X : fx - (rx - fx) / 4.0f;
        const float ty = u > 1.0f ? c.Y : fy - (ry - fy) / 4.0f;
        h = Pt(a.X + (tx - b.X), a.Y + (ty - b.Y));
    }
    float dx = h.X - a.X, dy = h.Y - a.Y;
    float length = std::hypot(dx, dy);
    if (length == 0.0f) {
        // No direction to be had: the handle continues the first interval backwards.
        dx = a.X - b.X;
        dy = a.Y - b.Y;
        // The lower bound prevents a division by zero when a and b coincide as well; the handle
        // then falls on a.
        length = std::max(std::hypot(dx, dy), 1e-6f);
    }
    return Pt(a.X + kHandleLength * dx / length, a.Y + kHandleLength * dy / length);
}

void SetSplineHandles(Nodes& nodes) {
    const int32_t c = LastEntry(nodes);
    const int32_t n = c - 1;
    const auto P = [&](int32_t i) -> const TVectorRecord2D& { return nodes[static_cast<size_t>(i)]; };
    // A contour whose ends meet within 0.001 counts as closed. Each end handle then points to the
    // neighbour on the other side of the seam, node n - 1 for the start and node 2 for the end, so
    // the curve runs through the seam smoothly.
    const bool closed = Dist(P(n), P(1)) <= 0.001f;
    nodes[0] = SplineEndHandle(P(1), P(2), P(3), closed, P(n - 1));
    nodes[static_cast<size_t>(c)] = SplineEndHandle(P(n), P(n - 1), P(n - 2), closed, P(2));
}

std::vector<TVectorRecord2D> SplineCurvePoints(const Nodes& nodes, int16_t steps) {
    std::vector<TVectorRecord2D> out;
    const int32_t last = LastEntry(nodes);
    // Fewer than five entries, that is three nodes and two handles, give an empty result rather
    // than a partial curve.
    if (last < 4) return out;
    THermiteState2D state{};
    state.Steps = std::clamp<int16_t>(steps, 1, kMostSteps);
    std::vector<TVectorRecord> span(static_cast<size_t>(2 * kMostSteps + 4));
    const auto emit = [&] {
        for (int16_t k = 0; k < state.Count; ++k) out.push_back(Pt(span[static_cast<size_t>(k)].X, span[static_cast<size_t>(k)].Y));
    };
    // The state is a window of five entries. The start call uses the first four, and each later
    // call adds one more at place 4.
    for (int i = 0; i < 4; ++i) state.Pts[i] = Full(nodes[static_cast<size_t>(i)]);
    HermiteSegment2D(state, span.data(), kHermiteStart, 0.0f, false);
    emit();
    for (int32_t k = 4; k <= last; ++k) {
        // At k = 4 place 4 is still free, so nothing shifts. From k = 5 on the window moves by one
        // to make room for the next entry.
        if (k > 4)
            for (int i = 0; i < 4; ++i) state.Pts[i] = state.Pts[i + 1];
        state.Pts[4] = Full(nodes[static_cast<size_t>(k)]);
        // The last flag goes with the call that brings in the end handle, so the points up to the
        // end node come out as well.
        HermiteSegment2D(state, span.data(), kHermiteAdvance, 0.0f, k == last);
        emit();
    }
    // The last sample is the end node itself.
    if (!out.empty()) out.back() = Pt(nodes[static_cast<size_t>(last - 1)].X, nodes[static_cast<size_t>(last - 1)].Y);
    return out;
}

bool MultiplySplineNodes(Nodes& nodes) {
    const int32_t c = LastEntry(nodes);
    // The left side is the last index of the new list. For c = 4 it is 5: two handles, two end
    // nodes and two new nodes. The list is refused before anything has changed.
    if (2 * (c - 3) + 3 >= kMostEntries) return false;
    const int32_t n = c - 1;
    const auto P = [&](int32_t i) -> const TVectorRecord2D& { return nodes[static_cast<size_t>(i)]; };
    const auto at = [&](int32_t i, float t) {
        return Pt(P(i).X + t * (P(i + 1).X - P(i).X), P(i).Y + t * (P(i + 1).Y - P(i).Y));
    };
    // Each inner node gives way to two points, one on either side of it at a third of the
    // interval's length. Both end nodes and both handles stay, so the ends and their directions
    // are unchanged.
    Nodes out{P(0), P(1), at(1, 2.0f / 3.0f)};
    // Intervals between two inner nodes get both points: one from 0 to 9 gives 3 and 6. The first
    // and last interval get one each, next to their inner node.
    for (int32_t i = 2; i <= n - 2; ++i) {
        out.push_back(at(i, 1.0f / 3.0f));
        out.push_back(at(i, 2.0f / 3.0f));
    }
    out.push_back(at(n - 1, 1.0f / 3.0f));
    out.push_back(P(n));
    out.push_back(P(c));
    nodes = std::move(out);
    return true;
}

bool ThinSplineNodes(Nodes& nodes, float t) {
    const int32_t c = LastEntry(nodes);
    // The walks below never test the entries 1, 3, c - 2 and c - 1, so with c above 6 at least
    // four nodes survive. A true result does not mean that a node was dropped.
    if (c <= 6) return false;
    std::vector<bool> kept(nodes.size(), true);
    const float t2 = t * t;
    const auto P = [&](int32_t i) -> const TVectorRecord2D& { return nodes[static_cast<size_t>(i)]; };
    // Area pass.
    {
        int32_t k = 1, m = 2, nn = 4;
        while (nn < c - 1) {
            // A node goes when the triangle it forms with the last kept node k and the entry nn is
            // no larger than the tolerance squared.
            if (TwiceArea(P(k), P(m), P(nn)) <= t2) {
                kept[static_cast<size_t>(m)] = false;
                if (nn - k > 2) {
                    const int32_t half = (k + nn) / 2;
                    // Along a gentle bend every single triangle may be small while the bend adds
                    // up. So the entry halfway is tested against the whole stretch: with k = 4 and
                    // nn = 10 it is 7, which is kept again and becomes the new k if its triangle
                    // is too large.
                    if (TwiceArea(P(k), P(half), P(nn)) > t2) {
                        kept[static_cast<size_t>(half)] = true;
                        k = half;
                    }
                }
            } else {
                k = m;
            }
            m = nn;
            ++nn;
        }
    }
    // Distance pass over the nodes the area pass kept.
    {
        int32_t k = 1, m = 2, nn = 4;
        while (nn < c - 1) {
            if (kept[static_cast<size_t>(m)]) {
                const TVectorRecord2D &K = P(k), &M = P(m), &N = P(nn);
                // Drops a node that nearly falls on the next entry, a case where the distance from
                // the chord alone could still be large.
                bool drop = std::fabs(N.X - M.X) <= t && std::fabs(N.Y - M.Y) <= t;
                if (!drop) {
                    const float cx = N.X - K.X, cy = N.Y - K.Y;
                    const float chord = std::hypot(cx, cy);
                    // The distance of M from the chord K-N. If K and N coincide there is no chord,
                    // and the distance from K to M takes its place.
                    const float off = chord > 0 ? std::fabs((M.X - K.X) * cy - (M.Y - K.Y) * cx) / chord : Dist(K, M);
                    drop = off < t;
                }
                if (drop)
                    kept[static_cast<size_t>(m)] = false;
                else
                    k = m;
            }
            m = nn;
            ++nn;
        }
    }
    Nodes out;
    for (int32_t i = 0; i <= c; ++i)
        if (i == 0 || i == c || kept[static_cast<size_t>(i)]) out.push_back(P(i));
    nodes = std::move(out);
    return true;
}

int32_t NearestSplineInterval(const Nodes& nodes, float x, float y) {
    const int32_t c = LastEntry(nodes);
    int32_t best = 0;
    // This is also the reach of the search: if no interval measures below it, best stays 0 and
    // InsertNode gives up. On ties the earlier interval wins.
    float bestMeasure = 10000.0f;
    for (int32_t a = 2; a <= c - 1; ++a) {
        const TVectorRecord2D& p = nodes[static_cast<size_t>(a - 1)];
        const TVectorRecord2D& q = nodes[static_cast<size_t>(a)];
        const float length = Dist(p, q);
        const float d1 = std::hypot(x - p.X, y - p.Y), d2 = std::hypot(x - q.X, y - q.Y);
        float measure;
        // A point further from one end than the interval is long is measured to the nearer end, so
        // the infinite line beyond the interval does not attract it.
        if (d1 > length || d2 > length) {
            measure = std::min(d1, d2);
        } else {
            const float cross = (x - p.X) * (q.Y - p.Y) - (y - p.Y) * (q.X - p.X);
            // The factor d1 cancels, leaving the distance from the line: for p = (0, 0), q = (10,
            // 0) and the point (4, 3) it is 5 * 30 / 50 = 3. The lower bound covers a point lying
            // on p, where d1 is 0.
            measure = d1 * std::fabs(cross) / std::max(d1 * length, 0.0001f);
        }
        if (measure < bestMeasure) {
            bestMeasure = measure;
            best = a;
        }
    }
    return best;
}

// ---- The editor ------------------------------------------------------------------------------------

namespace {

// What the routine of a row works on: the editor, the active-buffer flag it was entered
// with and the code, set by the loop for its call.
struct TSplineCommand {
    Editor* editor = nullptr;
    uint8_t bufferInUse = 0;
    uint16_t code = 0;
};
TSplineCommand g_spline;

// Valid only while a row's routine runs under RunSplineEditor, which sets the pointer just before
// the call; outside of it the pointer may be null.
Editor& E() { return *g_spline.editor; }

void DeleteNodeCommand() { DeleteNode(E()); }
void InsertNodeCommand() { InsertNode(E()); }
void MoveEntryCommand() { MoveEntry(E()); }
void MultiplyNodesCommand() {
    Editor& e = E();
    ToggleAll(e);
    if (!MultiplySplineNodes(e.nodes)) {
        // The nodes are unchanged after a refusal, so this second call brings back the picture
        // erased above.
        ToggleAll(e);
        ShowErrorMessage(kMsgTooManyNodes);
        return;
    }
    ToggleAll(e);
    ResetResolution(e);
}
void SetPointsPerIntervalCommand() { SetPointsPerInterval(E()); }
void ThinNodesCommand() {
    Editor& e = E();
    ToggleAll(e);
    // The first thinning at 4800 has a tolerance of about 0.0053. The lower bound of 1 keeps
    // repeated halving from pushing it beyond 25.4.
    if (!ThinSplineNodes(e.nodes, 25.4f / std::max(e.resolution, 1.0f))) {
        ToggleAll(e);
        ShowErrorMessage(kMsgTooFewNodes);
        return;
    }
    // Halving doubles the tolerance of the next call, so repeated thinning goes on removing nodes.
    // ResetResolution is left out here on purpose of this, as it would undo the halving.
    e.resolution /= 2.0f;
    ToggleAll(e);
}
void KeepNodesAndLeave() {
    ToggleAll(E());
    WriteNodes(E());
}
void KeepCurveAndLeave() {
    ToggleAll(E());
    WriteCurve(E());
}
void LeaveUnchanged() { ToggleAll(E()); }
// Several codes share this routine, so the code that was chosen is passed on from g_spline.
void RunViewCommandOfCode() { RunViewCommand(E(), g_spline.code, g_spline.bufferInUse); }

constexpr uint8_t kLeaves = kRowEndsLoop;

// The curve editor's commands. One row a line: {code, last code, routine, "routine",
// flags} (tools/check_menu_codes.py reads the rows in this layout). The rows marked
// kRowEndsLoop leave the editor after their routine. A code in no row does nothing.
constexpr CommandRow kSplineEditorCommands[] = {
    {651, 651, DeleteNodeCommand, "DeleteNodeCommand", kRowPlain},
    {652, 652, InsertNodeCommand, "InsertNodeCommand", kRowPlain},
    {653, 653, MoveEntryCommand, "MoveEntryCommand", kRowPlain},
    {654, 654, MultiplyNodesCommand, "MultiplyNodesCommand", kRowPlain},
    {655, 655, SetPointsPerIntervalCommand, "SetPointsPerIntervalCommand", kRowPlain},
    {656, 656, ThinNodesCommand, "ThinNodesCommand", kRowPlain},
    {657, 657, KeepNodesAndLeave, "KeepNodesAndLeave", kLeaves},
    {658, 658, KeepCurveAndLeave, "KeepCurveAndLeave", kLeaves},
    {659, 659, LeaveUnchanged, "LeaveUnchanged", kLeaves},
    {1092, 1092, RunViewCommandOfCode, "RunViewCommandOfCode", kRowPlain},
    {1101, 1102, RunViewCommandOfCode, "RunViewCommandOfCode", kRowPlain},
    {1105, 1107, RunViewCommandOfCode, "RunViewCommandOfCode", kRowPlain},
    {1111, 1111, RunViewCommandOfCode, "RunViewCommandOfCode", kRowPlain},
};

}  // namespace

std::span<const CommandRow> SplineEditorCommandTable() { return kSplineEditorCommands; }

namespace {

// The editor of the loop running and the active buffer's state before it: a repaint of the
// window draws the view as the editor's own redraw does (with the objects of the buffer)
// and its handles, curve and node marks (drawn inverting, once over the fresh view) again.
struct TShownEditor {
    const Editor* editor = nullptr;
    uint8_t bufferInUse = 0;
};
TShownEditor g_shownEditor;

void RepaintSplineEditor() {
    if (!g_shownEditor.editor) return;
    ActiveBufferInUse = g_shownEditor.bufferInUse;
    RefreshView(kViewMode);
    ActiveBufferInUse = 0;
    ToggleAll(*g_shownEditor.editor);
}

}  // namespace

void RunSplineEditor(const std::string& file) {
    if (AskDeleteToolRecords(file) == 1) return;
    Editor e;
    e.file = file;
    // A refused file ends here, before the menu, the flags or the saved states are touched, so
    // nothing has to be put back.
    if (!LoadNodes(file, e.nodes)) {
        ShowErrorMessage(kMsgUnusablePath);
        return;
    }
    e.steps = std::clamp<int16_t>(static_cast<int16_t>(CurveResolution), kLeastSteps, kMostSteps);
    const uint8_t bufferInUse = ActiveBufferInUse;
    const int16_t previousBlock = CurrentMenuBlockHook();
    ToggleAll(e);
    // The icon panel has no page of the editor's menu: held off, so that the side menu is
    // drawn and takes the pointer and the hot keys in every menu style.
    const uint8_t iconPanel = HoldIconPanelOffHook();
    SelectMenuBlockHook(static_cast<int16_t>(kSplineMenuBlock));
    SetMenuBarFlagsHook(0);
    ActiveBufferInUse = 0;
    // Both states are saved and put back at the end, so that an editor already running around this
    // one finds its own pointers again. They also must not keep pointing to e, which ends with
    // this function.
    const TSplineCommand outer = g_spline;
    const TShownEditor outerShown = g_shownEditor;
    // Set before the repaint object is made, because its routine reads this state.
    g_shownEditor = {&e, bufferInUse};
    const TWorkspaceRepaint repaint{RepaintSplineEditor};
    for (;;) {
        // Cleared before each wait so that the code of the previous command cannot be taken for a
        // new one.
        CommandCode = 0;
        WaitForCommandHook();
        const uint16_t code = CommandCode;
        const CommandRow* row = FindCommandRow(kSplineEditorCommands, code);
        if (!row) continue;
        g_spline = {&e, bufferInUse, code};
        RunTracedRow(*row, TCommandLoop::SplineEditor, code);
        // The routines of these rows have already erased the editor's drawing, so no ToggleAll
        // follows the loop; one more would draw it again.
        if (row->flags & kRowEndsLoop) break;
    }
    g_spline = outer;
    g_shownEditor = outerShown;
    ActiveBufferInUse = bufferInUse;
    SetMenuBarFlagsHook(7);
    WorkspaceMode = 0;
    ReleaseIconPanelHoldHook(iconPanel);
    SelectMenuBlockHook(previousBlock);
}

// ---- Command 649 -------------------------------------------------------------------------------

void SmoothContourSection() {
    if (!ReturnActiveObjects(7)) return;
    const std::string buffer = ActiveBufferPath();
    const std::string section = WorkFilePath("VekAR3.TMP");
    const std::string rebuilt = WorkFilePath("VekAR4.TMP");
    TVectorRecord2D p1, p2, p3;
    // Leaving here is still free of consequences: the contour is taken from the layer further
    // down.
    if (!PickEditPoint(kMsgFirstEnd, p1)) return;
    // Must come before TakeContourAt, which removes the contour from the layer, so that the
    // snapshot still contains it.
    TakeUndoSnapshot(kUndoCurrentLayer);
    uint8_t found = 0;
    TakeContourAt(CurrentLayerFileName(), p1, kTakeRemove, found);
    if (found == 0) {
        SignalBeep();
        CreateEmptyFile(buffer);
        ClearActiveObjects();
        return;
    }
    // All indices below refer to this copy, which stays the same while the editor rewrites the
    // files.
    const std::vector<TVectorRecord> r = LoadVectorRecords(buffer);
    const auto count = static_cast<int32_t>(r.size());
    int32_t i1 = 0, i2 = 0, i3 = 0;
    bool edited = false;
    if (count > 0) {
        FindNearestInFile(buffer, p1, i1, kNearestMark);
        if (PickEditPoint(kMsgSecondEnd, p2)) {
            FindNearestInFile(buffer, p2, i2, kNearestMark);
            // The ends may be picked in either order; from here on i1 is not above i2.
            if (i2 < i1) std::swap(i1, i2);
            // Both picks at the same record mean the whole contour. It is edited in the buffer
            // itself and, as edited stays false, goes back to the layer at the end.
            if (i1 == i2) {
                ActiveBufferInUse = 1;
                RunSplineEditor(buffer);
                ActiveBufferInUse = 1;
                // The edited contour (or the untouched one) goes back; PutActiveBufferBack draws it.
            } else if (PickEditPoint(kMsgWhichSide, p3)) {
                FindNearestInFile(buffer, p3, i3, kNearestMark);
                // A third pick at i1 counts as inside and one at i2 as outside.
                const bool inner = i1 <= i3 && i3 < i2;
                // The outer section runs through the point where the contour closes, so it exists
                // only when first and last record coincide.
                if (!inner && !SamePoint2D(r.front(), r.back())) {
                    ShowErrorMessage(kMsgOpenOuterSection);
                } else if (inner ? i1 >= i2 - 1 : count + i1 - i2 < 3) {
                    ShowErrorMessage(kMsgSectionTooShort);
                } else {
                    std::vector<TVectorRecord> head, part;
                    if (inner) {
                        head.assign(r.begin(), r.begin() + i1);
                        part.assign(r.begin() + i1, r.begin() + i2 + 1);
                    } else {
                        part.assign(r.begin() + i2, r.end());
                        // Starts at 1 because record 0 repeats the closing point that was just
                        // added; taking it too would give two equal nodes in a row.
                        for (int32_t k = 1; k <= i1; ++k) {
                            TVectorRecord q = r[static_cast<size_t>(k)];
                            if (q.Op == op::ContourStart) q.Op = op::Point;
                            part.push_back(q);
                        }
                        // The section's first record after the closing point of the contour.
                        for (size_t k = 1; k < part.size(); ++k)
                            if (part[k].Op == op::ContourStart) part[k].Op = op::Point;
                    }
                    WriteVectorRecords(rebuilt, head, false);
                    WriteVectorRecords(section, part, false);
                    ActiveBufferInUse = 1;
                    RunSplineEditor(section);
                    std::vector<TVectorRecord> done = LoadVectorRecords(section);
                    // The rebuilt contour now begins with the outer section, so its first record
                    // has to open the contour.
                    if (!inner && !done.empty()) done.front().Op = op::ContourStart;
                    // The head already holds the contour start; a second one here would split the
                    // contour in two. With i1 = 0 the head is empty and the section keeps its
                    // start.
                    if (inner && !done.empty() && i1 > 0 && done.front().Op == op::ContourStart) done.front().Op = op::Point;
                    WriteVectorRecords(rebuilt, done, true);
                    // The rest closes the gap. Inside, with i1 = 2, i2 = 5 and 10 records, it is 6
                    // ... 9. Outside, with i1 = 2 and i2 = 7, it is 3 ... 7, where record 7 closes
                    // the contour at the section's start.
                    const int32_t from = inner ? i2 + 1 : i1 + 1;
                    const int32_t to = inner ? count - 1 : i2;
                    std::vector<TVectorRecord> rest;
                    for (int32_t k = from; k <= to; ++k) {
                        TVectorRecord q = r[static_cast<size_t>(k)];
                        if (q.Op == op::ContourStart) q.Op = op::Point;
                        rest.push_back(q);
                    }
                    WriteVectorRecords(rebuilt, rest, true);
                    // The old contour is painted over in the plate colour before the new one is
                    // drawn; the other way round it would cover parts of the new one.
                    DrawVectorFile(buffer, 13, PlateColour, 0);
                    CopyVectorFile(rebuilt, CurrentLayerFileName(), kCopyDraw, CurrentLayerPen());
                    CreateEmptyFile(rebuilt);
                    DeleteFileQuiet(rebuilt);
                    edited = true;
                }
            }
        }
    }
    // Cancelled picks, refused sections and the whole-contour edit end here: the contour taken out
    // above returns to the layer. After a rebuilt section this would add the old contour a second
    // time.
    if (!edited) PutActiveBufferBack();
    CreateEmptyFile(buffer);
    CreateEmptyFile(section);
    ClearActiveObjects();
}

// Drops both pointers to an Editor. An exception leaving RunSplineEditor would skip the lines that
// restore them and leave them pointing to an object that is gone.
void ResetSplineEditorCommand() {
    g_spline = {};
    g_shownEditor = {};
}

}  // namespace zevo
