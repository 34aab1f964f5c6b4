/*
 * Cuts contours of the layer into smaller ones, joins two closed contours into one, and removes a
 * picked contour from a layer file. The record work is done by functions that take record arrays
 * and return new ones (SplitAlongChord, KeyholeJoin, WithSplitStarts); the commands around them
 * handle picks, drawing and files. A command moves the picked contour into the active buffer, and
 * SplitContour parks it in the scratch file so that the buffer is free for a second contour.
 * Taking a contour changes the layer at once, so each later exit of the splitting commands has to
 * write a result or put the contour back.
 */
#include "drawing/ContourSplitting.h"

#include <algorithm>
#include <cmath>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/Geometry.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "drawing/ContourEditSupport.h"
#include "drawing/ContourPointEdits.h"
#include "platform/Dc.h"
#include "ui/ContourPick.h"
#include "ui/CursorTracking.h"
#include "ui/Markers.h"
#include "ui/PointInput.h"
#include "ui/SpecialDataQuestions.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"
#include "ui/Waits.h"

namespace zevo {

// JoinByKeyhole calls this with its three flags at 0 and reads the result from target, so it has
// to be set before a join can run.
Hook<void(const std::string& source, const std::string& target, uint8_t markStarts, uint8_t showAndDraw,
          uint8_t excludeOwnCrossing)>
    OrientContoursByNestingHook;

namespace {

constexpr uint16_t kTakenColour = 12;
constexpr uint16_t kHighlightColour = 13;
constexpr int16_t kHighlightMarker = 13;
constexpr uint8_t kArrowCursor = 4;

constexpr uint16_t kMsgFirstVertex = 50;
constexpr uint16_t kMsgSecondVertex = 51;
constexpr uint16_t kMsgPickPoint = 32;
constexpr uint16_t kMsgNotClosed = 1641;
constexpr uint16_t kMsgEmptyFile = 42;

// Start value of the nearest-segment search: a segment counts only when it is closer than this,
// otherwise start stays at -1 and nothing is removed.
constexpr float kNoSegment = 1e8f;

using Records = std::vector<TVectorRecord>;

std::string OrientedPath() { return WorkFilePath(kOrientedContoursFile); }

bool IsPoint(uint8_t o) { return o == op::Point || o == op::Point3D; }
// Used for the hover highlight, which may rest on a contour's start; WithSplitStarts tests IsPoint
// instead, because a break at the start would leave nothing before it.
bool IsVertex(uint8_t o) { return IsPoint(o) || o == op::ContourStart; }

// Copies the half-open range from .. to - 1. An empty or reversed range adds nothing, so callers
// may pass index + 1 even for the last record. out must not be r itself.
void Append(Records& out, const Records& r, size_t from, size_t to) {
    if (from < to) out.insert(out.end(), r.begin() + static_cast<long>(from), r.begin() + static_cast<long>(to));
}

// The index of the point of r nearest p (by point, contour starts a little further off);
// point.Op 0 when r has none.
int32_t NearestVertex(const Records& r, TVectorRecord2D& point) {
    int32_t index = 0;
    FindNearestInArray(r.data(), static_cast<int32_t>(r.size()), point, 0, index);
    return index;
}

// A single record would equal itself, hence the test for more than one.
bool IsClosed(const Records& r) { return r.size() > 1 && SamePoint2D2(r.front(), r.back()); }

// The contours of a file of op-11 starts and their points.
std::vector<Records> ContoursOf(const Records& r) {
    std::vector<Records> contours;
    for (const auto& p : r) {
        // Records ahead of the first op-11 record open a contour too, so back() is valid in the
        // next step.
        if (p.Op == op::ContourStart || contours.empty()) contours.emplace_back();
        contours.back().push_back(p);
    }
    return contours;
}

// The keyhole join of the picked closed contour (in the scratch file) with the closed
// contour at n: the joined contour goes into the layer, or, when there is nothing to join,
// every contour taken goes back.
void JoinByKeyhole(const TVectorRecord2D& first, const TVectorRecord2D& n) {
    const std::string layer = CurrentLayerFileName();
    // The picked contour is already in the scratch file; the buffer is emptied so that it holds
    // the second contour alone when it is loaded below.
    CreateEmptyFile(ActiveBufferPath());
    uint8_t found = 0;
    TakeContourAt(layer, n, kTakeRemove, found);
    if (!found) {
        ReturnToLayerOrKeep(ScratchFilePath());
        return;
    }
    const Records second = LoadVectorRecords(ActiveBufferPath());
    if (!IsClosed(second)) {
        ReturnToLayerOrKeep(ScratchFilePath());
        ReturnToLayerOrKeep(ActiveBufferPath());
        ShowErrorMessage(kMsgNotClosed);
        return;
    }
    Records both = LoadVectorRecords(ScratchFilePath());
    both.insert(both.end(), second.begin(), second.end());
    WriteVectorRecords(ScratchFilePath(), both, false);
    CreateEmptyFile(OrientedPath());
    OrientContoursByNestingHook(ScratchFilePath(), OrientedPath(), 0, 0, 0);
    std::vector<Records> oriented = ContoursOf(LoadVectorRecords(OrientedPath()));
    // Emptied as soon as it has been read, so that both ways out below leave no records behind.
    CreateEmptyFile(OrientedPath());
    // The orientation drops contours it cannot turn (three records or fewer): then both go
    // back as they were.
    if (oriented.size() != 2) {
        // The scratch file holds both contours by now, so this one call returns the two of them.
        ReturnToLayerOrKeep(ScratchFilePath());
        return;
    }
    // NearestVertex overwrites its point with the vertex found, so each contour gets its own copy
    // of n.
    TVectorRecord2D towardsN = n;
    TVectorRecord2D towardsFirst = n;
    NearestVertex(oriented[0], towardsFirst);
    NearestVertex(oriented[1], towardsN);
    // The order of the oriented contours is not relied on: the one with the vertex closer to n is
    // the second contour, the other the one picked first.
    const bool secondIsB = std::hypot(towardsN.X - n.X, towardsN.Y - n.Y) <=
                           std::hypot(towardsFirst.X - n.X, towardsFirst.Y - n.Y);
    const Records& a = oriented[secondIsB ? 0 : 1];
    const Records& b = oriented[secondIsB ? 1 : 0];
    // Indexes are searched again in the oriented records, since turning a contour changes the
    // place of its vertices; the index SplitContour found does not apply here.
    TVectorRecord2D p1 = first, pn = n;
    const int32_t i1 = NearestVertex(a, p1);
    const int32_t i2 = NearestVertex(b, pn);
    DrawContourLines(LoadVectorRecords(ScratchFilePath()), PlateColour);
    ReturnRecordsToLayer(KeyholeJoin(a, i1, b, i2), ScratchFilePath());
}

}  // namespace

// Cuts a closed contour along the line between two of its vertices; both parts contain that line
// and are closed. With records r0 .. r4 and the vertices 1 and 3 the result is r0 r1 r3 r4, then a
// new start at r1 followed by r2 r3 r1. The order of i1 and i2 does not matter. An empty result
// means that there is no chord to cut, and the caller then returns the contour unchanged.
Records SplitAlongChord(const Records& r, int32_t i1, int32_t i2) {
    const auto last = static_cast<int32_t>(r.size()) - 1;
    const int32_t a = std::min(i1, i2), b = std::max(i1, i2);
    // The start and the closing point are one vertex of a closed contour.
    if (a == b || a < 0 || b > last || (a == 0 && b == last)) return {};
    Records out;
    Append(out, r, 0, static_cast<size_t>(a) + 1);
    Append(out, r, static_cast<size_t>(b), r.size());
    const TVectorRecord& at = r[static_cast<size_t>(a)];
    out.push_back(RecordWithOp(at, op::ContourStart));
    Append(out, r, static_cast<size_t>(a) + 1, static_cast<size_t>(b) + 1);
    // With a = 0 the vertex is the op-11 start; repeated as it is, it would open a third contour
    // instead of closing the second.
    out.push_back(at.Op == op::ContourStart ? RecordWithOp(at, op::Point) : at);
    return out;
}

// Runs once round a from vertex i1, crosses to vertex i2 of b, runs once round b and returns to
// i1, so the bridge is travelled in both directions. With five records each, i1 = 1 and i2 = 2 the
// order is a1 a2 a3 a4 a0 a1, b2 b3 b4 b0 b1 b2, a1. Both contours must be closed; the directions
// are kept as they come, so the caller orients them first.
Records KeyholeJoin(const Records& a, int32_t i1, const Records& b, int32_t i2) {
    if (a.empty() || b.empty()) return {};
    const auto lastA = static_cast<int32_t>(a.size()) - 1;
    const auto lastB = static_cast<int32_t>(b.size()) - 1;
    i1 = std::clamp(i1, 0, lastA);
    // A closed contour's start is also its closing point: entering the second contour at
    // its start enters at its closing point, so that its op-11 record never lands inside
    // the joined contour.
    i2 = i2 <= 0 ? lastB : std::min(i2, lastB);
    const TVectorRecord& entry = a[static_cast<size_t>(i1)];
    Records out;
    out.push_back(TVectorRecord{op::ContourStart, entry.X, entry.Y, 0.0f});
    Append(out, a, static_cast<size_t>(i1) + 1, a.size());
    // When i1 is the closing point, the new start already stands at the place of a[0], and adding
    // it would only repeat that point.
    if (i1 < lastA) out.push_back(RecordWithOp(a[0], op::Point));
    Append(out, a, 1, static_cast<size_t>(i1) + 1);
    // At the closing point there is no tail to copy: the round begins with b[0], which lies at the
    // same place.
    if (i2 < lastB) Append(out, b, static_cast<size_t>(i2), b.size());
    out.push_back(RecordWithOp(b[0], op::Point));
    Append(out, b, 1, static_cast<size_t>(i2) + 1);
    out.push_back(RecordWithOp(entry, op::Point));
    return out;
}

// Returns the layer with each hit point doubled as a new contour start: P0 P1 P2 P3 with P1 hit
// becomes P0 P1 and P1 P2 P3. All contours are searched, so several that share the place are
// broken together. The corners of rect must be ordered and its edges count as inside; x, y and
// tolerance matter only without a window. splits may be null.
Records WithSplitStarts(const Records& layer, bool window, const TWorldRect& rect, float x, float y, float tolerance,
                        Records* splits) {
    Records out;
    out.reserve(layer.size());
    const size_t n = layer.size();
    for (size_t k = 0; k < n; ++k) {
        const TVectorRecord& r = layer[k];
        out.push_back(r);
        if (!IsPoint(r.Op)) continue;
        // A break after the last point would create a contour consisting of a start alone.
        const bool lastOfContour = k + 1 == n || layer[k + 1].Op == op::ContourStart;
        if (lastOfContour) continue;
        const bool hit = window ? r.X >= rect.X1 && r.X <= rect.X2 && r.Y >= rect.Y1 && r.Y <= rect.Y2
                                : std::hypot(r.X - x, r.Y - y) <= tolerance;
        if (!hit) continue;
        out.push_back(TVectorRecord{op::ContourStart, r.X, r.Y, 0.0f});
        // The new start has z 0, so the 3D point is repeated after it to keep its depth in the
        // second part.
        if (r.Op == op::Point3D) out.push_back(r);
        if (splits) splits->push_back(r);
    }
    return out;
}

// Picks a vertex of a closed contour, then a second place. If that is nearest to the same contour,
// the contour is cut along the chord; if another contour is nearer, the two are joined.
void SplitContour() {
    if (!ReturnActiveObjects(7)) return;
    const std::string layer = CurrentLayerFileName();
    DrawFileDirections(layer, false);
    TVectorRecord2D p1;
    if (!PickEditPoint(kMsgFirstVertex, p1)) return;
    TakeUndoSnapshot(kUndoCurrentLayer);
    CreateEmptyFile(ActiveBufferPath());
    uint8_t found = 0;
    TakeContourAt(layer, p1, kTakeRemove, found);
    if (!found) return EndContourEdit();
    const Records r = LoadVectorRecords(ActiveBufferPath());
    if (!IsClosed(r)) {
        ShowErrorMessage(kMsgNotClosed);
        ReturnToLayerOrKeep(ActiveBufferPath());
        return EndContourEdit();
    }
    int32_t i1 = 0;
    TVectorRecord2D nearest1 = p1;
    FindNearestInFile(ActiveBufferPath(), nearest1, i1, kNearestMark);
    // The contour moves to the scratch file because JoinByKeyhole needs the active buffer for the
    // second contour. From here on, returning it means returning the scratch file.
    WriteVectorRecords(ScratchFilePath(), r, false);
    ClearActiveObjects();

    TVectorRecord2D p2;
    if (!PickEditPoint(kMsgSecondVertex, p2)) {
        ReturnToLayerOrKeep(ScratchFilePath());
        return EndContourEdit();
    }
    TVectorRecord2D n = p2;
    int32_t indexN = 0;
    // The picked contour has left the layer, so this search can only find points of other
    // contours.
    FindNearestInFile(layer, n, indexN, 0);
    TVectorRecord2D v = p2;
    const int32_t i2 = NearestVertex(r, v);
    // A point of the layer strictly nearer than every vertex of the picked contour selects a
    // second contour (a layer whose nearest point is its very first record counts too).
    const bool second = n.Op != 0 && std::hypot(n.X - p2.X, n.Y - p2.Y) < std::hypot(v.X - p2.X, v.Y - p2.Y);
    if (second) {
        JoinByKeyhole(p1, n);
    } else {
        const Records split = SplitAlongChord(r, i1, i2);
        if (split.empty())
            ReturnToLayerOrKeep(ScratchFilePath());
        else
            ReturnRecordsToLayer(split, ActiveBufferPath());
    }
    CreateEmptyFile(ScratchFilePath());
    EndContourEdit();
}

// Breaks contours at a clicked point, or at the points inside a dragged rectangle. The new layer
// is built from the records loaded at the start, which still include the contours taken later; the
// active buffer serves only to restore them if writing fails.
void SplitAtPoint() {
    if (!ReturnActiveObjects(5)) return;
    WaitMouseButtonsUp();
    const std::string layer = CurrentLayerFileName();
    const float onePixel = 1.0f / ViewScaleX;
    const Records loaded = LoadVectorRecords(layer);

    // Hover: the loaded point nearest the cursor within 20 pixels is highlighted.
    HideSoftwareCursor();
    CursorShape = kArrowCursor;
    // Pixels become world units: at 10 pixels per mm, 20 pixels reach 2 mm.
    const float reach = kPickTolerancePixels / ViewScaleX;
    bool lit = false;
    TVectorRecord highlight{};
    float shownX = CursorWorldPos.X, shownY = CursorWorldPos.Y;
    // XOR drawing: a second call with the same highlight erases the marker, so it has to run
    // before highlight changes.
    auto toggleHighlight = [&highlight] {
        SetDrawMode(platform::R2_XORPEN, kHighlightColour);
        DrawMarker(kHighlightMarker, highlight.X, highlight.Y);
        SetCopyMode();
    };
    // Forces one search before the cursor has moved, so a point already under it lights up.
    bool first = true;
    do {
        TrackCursorWithReadoutOrWait();
        if (first || CursorWorldPos.X != shownX || CursorWorldPos.Y != shownY) {
            first = false;
            shownX = CursorWorldPos.X;
            shownY = CursorWorldPos.Y;
            if (lit) toggleHighlight();
            lit = false;
            float best = reach;
            for (const auto& p : loaded) {
                if (!IsVertex(p.Op)) continue;
                const float d = std::hypot(p.X - shownX, p.Y - shownY);
                if (d < best) {
                    best = d;
                    highlight = p;
                    lit = true;
                }
            }
            if (lit) toggleHighlight();
        }
    } while (MouseButtons == 0);
    if (lit) toggleHighlight();
    if (MouseButtons != kMouseLeft) return;

    TWorldRect rect{0, CursorWorldPos.X, CursorWorldPos.Y, 0, CursorWorldPos.X, CursorWorldPos.Y};
    const TVectorRecord2D cursor{op::Point, CursorWorldPos.X, CursorWorldPos.Y};
    DragPickRectangle(rect);
    const float least = kWindowDragPixels / ViewScaleX;
    // One side over the limit is enough here, while DragPickRectangle returns true only if both
    // are; a long, flat rectangle along a row of points therefore counts as a window.
    const bool window = rect.X2 - rect.X1 > least || rect.Y2 - rect.Y1 > least;
    TakeUndoSnapshot(kUndoCurrentLayer);
    const TVectorRecord2D picked = lit ? TVectorRecord2D{op::Point, highlight.X, highlight.Y} : cursor;
    uint8_t found = 0;
    if (window)
        TakeContoursInWindow(layer, rect, kWindowTouching, found);
    else
        TakeContourAt(layer, picked, kTakeRemove, found);
    if (!found) return EndContourEdit();

    Records splits;
    const Records out = WithSplitStarts(loaded, window, rect, picked.X, picked.Y, onePixel, &splits);
    // The new layer is written under a temporary name and replaces the old file only when
    // complete; on failure the taken contours go back into the old one.
    const std::string fresh = SaveTemporaryName(layer);
    if (!WriteVectorRecords(fresh, out, false) || !ReplaceFileWith(fresh, layer)) {
        DeleteFileIfExists(fresh);
        ReturnToLayerOrKeep(ActiveBufferPath());
        return EndContourEdit();
    }
    DrawContourLines(out, static_cast<uint16_t>(CurrentLayerPen()));
    for (const auto& p : splits) {
        SetDrawColour(2);
        DrawMarker(1, p.X, p.Y);
        SetDrawColour(4);
        DrawMarker(4, p.X, p.Y);
    }
    // The contours in the buffer are already part of the rewritten layer; putting them back would
    // double them.
    ClearActiveObjects();
}

// Removes from layerFile the contour with the segment nearest to the pick. Active objects go back
// to the current layer first, because the buffer is overwritten here.
void TakeContourFromLayer(const std::string& layerFile) {
    PutActiveObjectsInto(CurrentLayerFileName());
    if (GetRecordCount(layerFile) <= 0) {
        ShowErrorMessage(kMsgEmptyFile);
        return;
    }
    TVectorRecord2D pick;
    InputPoint(ReadMessageRaw(kMsgPickPoint), pick);
    if (pick.Op != op::Point) return;
    TakeUndoSnapshot(kUndoCurrentLayer);
    const Records r = LoadVectorRecords(layerFile);
    float best = kNoSegment;
    int32_t start = -1, contour = 0;
    float prevX = 0, prevY = 0;
    for (size_t k = 0; k < r.size(); ++k) {
        const TVectorRecord& p = r[k];
        if (p.Op == op::ContourStart || p.Op == op::RapidMove) {
            contour = static_cast<int32_t>(k);
        } else if (IsPoint(p.Op)) {
            const float d = PickSegmentDistance(pick.X, pick.Y, prevX, prevY, p.X, p.Y);
            if (d < best) {
                best = d;
                start = contour;
            }
        } else {
            // Other records are passed over without touching prevX and prevY, so the next segment
            // still begins at the last real position.
            continue;
        }
        prevX = p.X;
        prevY = p.Y;
    }
    if (start >= 0) {
        size_t end = static_cast<size_t>(start) + 1;
        while (end < r.size() && IsPoint(r[end].Op)) ++end;
        const Records taken(r.begin() + start, r.begin() + static_cast<long>(end));
        DrawContourLines(taken, kTakenColour);
        // The contour is removed from the file only after the buffer has been written, and it is
        // painted over only when both steps succeed.
        if (WriteVectorRecords(ActiveBufferPath(), taken, false) &&
            RemoveRecordsFromFile(layerFile, start, static_cast<int32_t>(end)))
            DrawContourLines(taken, PlateColour);
    }
    ClearStatusLine();
    ClearActiveObjects();
}

}  // namespace zevo
