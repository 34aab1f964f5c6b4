#include "drawing/StretchEnds.h"

#include <cmath>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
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
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "drawing/ContourEditSupport.h"
#include "ui/ContourPick.h"
#include "ui/PointSnapping.h"
#include "ui/SpecialDataQuestions.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"

namespace zevo {

Hook<void(const std::string& fileName, int16_t pen)> ReverseAllContoursHook;

namespace {

constexpr uint16_t kTakenColour = 12;
constexpr float kAnyDistance = 1e8f;
constexpr float kStretchPickLimit = 10000.0f;
constexpr float kMergeDistance = 0.02f;
constexpr float kPreviewFramePixels = 8.0f;

constexpr uint16_t kMsgPickStretchEnd = 50;
constexpr uint16_t kMsgSecondPoint = 51;
constexpr uint16_t kMsgPickPoint = 32;
constexpr uint16_t kMsgNoIntersection = 437;
constexpr uint16_t kMsgWriteFailed = 8;

using Records = std::vector<TVectorRecord>;

std::string JoinedPath() { return WorkFilePath(kJoinedStretchFile); }

bool IsPoint(uint8_t o) { return o == op::Point || o == op::Point3D; }

float Distance(const TVectorRecord& a, float x, float y) { return std::hypot(a.X - x, a.Y - y); }
float ManhattanDistance(const TVectorRecord& a, const TVectorRecord2D& p) {
    return std::fabs(a.X - p.X) + std::fabs(a.Y - p.Y);
}

// The common opening: the active objects back into the layer (confirmation set 7), the
// prompt and a left click, then the undo snapshot.
bool OpenEndEdit(uint16_t message, TVectorRecord2D& pick) {
    if (!ReturnActiveObjects(7)) return false;
    if (!PickEditPoint(message, pick)) return false;
    TakeUndoSnapshot(kUndoCurrentLayer);
    return true;
}

// The picked stretch of JoinStretches and AppendPoint in the emptied buffer, turned so that
// its picked end is its last point.
bool TakePickedStretch(const TVectorRecord2D& pick) {
    CreateEmptyFile(ActiveBufferPath());
    bool atStart = false, found = false;
    TakeStretchByEnd(CurrentLayerFileName(), ActiveBufferPath(), pick, atStart, found, kStretchPickLimit);
    if (found && atStart) ReverseAllContoursHook(ActiveBufferPath(), static_cast<int16_t>(CurrentLayerPen()));
    return found;
}

// A rubber band from the end e to the cursor (no snapping while it follows); true with the
// accepted point on the left button.
bool PlaceFromEnd(const TVectorRecord& e, TVectorRecord2D& point, bool& typed) {
    const uint8_t buttons = FollowRubberBand(kMsgSecondPoint, false, [&e](float x, float y) {
        MoveToWorld(e.X, e.Y);
        LineToWorld(x, y);
    }, point, &typed);
    return buttons == kMouseLeft;
}

// Shows the connection e-s in colour 12 and takes it away again: a small frame round the
// two when they lie within 8 pixels, else the line.
void PreviewConnection(const TVectorRecord& e, const TVectorRecord& s) {
    WaitMouseButtonsUp();
    const bool small = Distance(e, s.X, s.Y) * ViewScaleX <= kPreviewFramePixels;
    auto draw = [&] {
        if (small) {
            int16_t ex = 0, ey = 0, sx = 0, sy = 0;
            WorldToScreen(e.X, e.Y, ex, ey);
            WorldToScreen(s.X, s.Y, sx, sy);
            DrawFrameRect(ex - 2, ey + 2, sx + 2, sy - 2);
        } else {
            MoveToWorld(e.X, e.Y);
            LineToWorld(s.X, s.Y);
        }
    };
    SetCopyMode();
    SetDrawColour(kTakenColour);
    draw();
    SetDrawColour(PlateColour);
    draw();
}

// The nearest segment of the file to p: every op-10 or op-12 record ends a segment from
// the record before it (from (0, 0) for the first record). False when there is none.
bool NearestSegmentOfFile(const Records& r, const TVectorRecord& p, TVectorRecord& a, TVectorRecord& b) {
    float best = kAnyDistance;
    bool found = false;
    TVectorRecord previous{};
    for (const auto& q : r) {
        if (IsPoint(q.Op)) {
            const float d = PickSegmentDistance(p.X, p.Y, previous.X, previous.Y, q.X, q.Y);
            if (d < best) {
                best = d;
                a = previous;
                b = q;
                found = true;
            }
        }
        previous = q;
    }
    return found;
}

}  // namespace

void TakeStretchByEnd(const std::string& layer, const std::string& target, const TVectorRecord2D& point, bool& atStart,
                      bool& found, float limit) {
    found = false;
    atStart = false;
    SetCopyMode();
    SetDrawColour(kTakenColour);
    const Records r = LoadVectorRecords(layer);
    const auto n = static_cast<int32_t>(r.size());
    float best = limit;
    int32_t winner = -1;
    for (int32_t s = 0; s < n;) {
        if (r[static_cast<size_t>(s)].Op != op::ContourStart) {
            ++s;
            continue;
        }
        int32_t end = s + 1, last = -1;
        for (; end < n && r[static_cast<size_t>(end)].Op != op::ContourStart; ++end)
            if (IsPoint(r[static_cast<size_t>(end)].Op)) last = end;
        if (last > 0) {
            const float toStart = Distance(r[static_cast<size_t>(s)], point.X, point.Y);
            if (toStart < best) {
                best = toStart;
                winner = s;
                atStart = true;
            }
            const float toEnd = Distance(r[static_cast<size_t>(last)], point.X, point.Y);
            if (toEnd < best) {
                best = toEnd;
                winner = s;
                atStart = false;
            }
        }
        s = end;
    }
    if (winner < 0) {
        atStart = false;
        return;
    }
    int32_t end = winner + 1;
    while (end < n && r[static_cast<size_t>(end)].Op != op::ContourStart) ++end;
    const Records stretch(r.begin() + winner, r.begin() + end);
    const Records before = LoadVectorRecords(target);
    // The stretch is in the target before it leaves the layer; when it cannot leave the
    // layer the target is put back as it was, so the stretch is in exactly one of them.
    if (!WriteVectorRecords(target, stretch, true)) {
        WriteVectorRecords(target, before, false);
        ShowErrorMessage(kMsgWriteFailed);
        atStart = false;
        return;
    }
    if (!RemoveRecordsFromFile(layer, winner, end)) {
        WriteVectorRecords(target, before, false);
        atStart = false;
        return;
    }
    for (const auto& p : stretch) DrawVectorRecord(p);
    found = true;
}

Records ReadBackwards(const Records& r) {
    Records out(r.rbegin(), r.rend());
    for (size_t k = 0; k < out.size(); ++k) out[k].Op = k == 0 ? op::ContourStart : op::Point;
    return out;
}

bool ShortenEnd(Records& r, bool atStart, const TVectorRecord& a, const TVectorRecord& b, float gap) {
    const size_t n = r.size();
    if (n < 2) return false;
    TVectorRecord& r0 = atStart ? r[0] : r[n - 1];
    const TVectorRecord& r1 = atStart ? r[1] : r[n - 2];
    float x = 0, y = 0;
    if (!LineIntersection(r0.X, r0.Y, r1.X, r1.Y, a.X, a.Y, b.X, b.Y, x, y)) return false;
    const float d = std::hypot(r1.X - x, r1.Y - y);
    if (d >= gap && d > 0.0f) {
        r0.X = x + (r1.X - x) * gap / d;
        r0.Y = y + (r1.Y - y) * gap / d;
    } else if (d >= gap) {
        // No gap and the neighbour on the line: the end goes onto the crossing itself.
        r0.X = x;
        r0.Y = y;
    } else {
        r0.X = r1.X;
        r0.Y = r1.Y;
    }
    return true;
}

void JoinStretches() {
    TVectorRecord2D pick;
    if (!OpenEndEdit(kMsgPickStretchEnd, pick)) return;
    if (!TakePickedStretch(pick)) return EndContourEdit();
    Records first = LoadVectorRecords(ActiveBufferPath());
    // The working copy: when it cannot be written the stretch goes back as it is.
    if (first.empty() || !WriteVectorRecords(JoinedPath(), first, false)) {
        ReturnToLayerOrKeep(ActiveBufferPath());
        return EndContourEdit();
    }
    const TVectorRecord s1 = first.front();
    const TVectorRecord e1 = first.back();
    TVectorRecord2D q;
    bool typed = false;
    if (!PlaceFromEnd(e1, q, typed)) {
        ReturnToLayerOrKeep(JoinedPath());
        return EndContourEdit();
    }
    CreateEmptyFile(ActiveBufferPath());
    bool atStart = false, found = false;
    TakeStretchByEnd(CurrentLayerFileName(), ActiveBufferPath(), q, atStart, found, Distance(s1, q.X, q.Y));
    Records joined = first;
    if (found) {
        if (!atStart) ReverseAllContoursHook(ActiveBufferPath(), static_cast<int16_t>(CurrentLayerPen()));
        const Records second = LoadVectorRecords(ActiveBufferPath());
        if (!second.empty()) {
            joined.push_back(TVectorRecord{op::Point, second.front().X, second.front().Y, 0.0f});
            joined.insert(joined.end(), second.begin() + 1, second.end());
        }
    } else {
        joined.push_back(RecordWithOp(s1, op::Point));
    }
    ReturnRecordsToLayer(joined, JoinedPath());
    EndContourEdit();
}

void AppendPoint() {
    TVectorRecord2D pick;
    if (!OpenEndEdit(kMsgPickStretchEnd, pick)) return;
    if (!TakePickedStretch(pick)) return EndContourEdit();
    Records r = LoadVectorRecords(ActiveBufferPath());
    if (!r.empty()) {
        TVectorRecord2D placed;
        bool typed = false;
        if (PlaceFromEnd(r.back(), placed, typed)) {
            // The snap of the current mode itself: passed as flags, the mode -1 (the current
            // layer) would read as bit 15 (the active objects).
            if (!typed) SnapPoint(placed, SnapMode);
            r.push_back(TVectorRecord{op::Point, placed.X, placed.Y, 0.0f});
        }
    }
    ReturnRecordsToLayer(r, ActiveBufferPath());
    EndContourEdit();
}

void ConnectPoints() {
    TVectorRecord2D pick;
    if (!OpenEndEdit(kMsgPickPoint, pick)) return;
    const std::string layer = CurrentLayerFileName();
    uint8_t kind1 = 0;
    TakeContourToFile(layer, ScratchFilePath(), pick, kTakeRemove, kind1, kAnyDistance);
    if (kind1 == 0) return EndContourEdit();
    Records first = LoadVectorRecords(ScratchFilePath());
    if (first.empty()) return EndContourEdit();
    const bool firstAtStart = kind1 == op::ContourStart;
    const float otherEnd = ManhattanDistance(firstAtStart ? first.back() : first.front(), pick);
    uint8_t kind2 = 0;
    TakeContourToFile(layer, ActiveBufferPath(), pick, kTakeRemove, kind2, otherEnd);
    Records second = kind2 != 0 ? LoadVectorRecords(ActiveBufferPath()) : Records{};
    if (!second.empty()) {
        bool secondAtStart = kind2 == op::ContourStart;
        if (secondAtStart == firstAtStart) {
            second = ReadBackwards(second);
            secondAtStart = !secondAtStart;
        }
        Records& a = secondAtStart ? first : second;
        const Records& b = secondAtStart ? second : first;
        const TVectorRecord e = a.back();
        const TVectorRecord s = b.front();
        PreviewConnection(e, s);
        if (Distance(e, s.X, s.Y) <= kMergeDistance) {
            DrawContourLines(b, PlateColour);
        } else {
            a.push_back(RecordWithOp(s, op::Point));
        }
        a.insert(a.end(), b.begin() + 1, b.end());
        // The pair now lives in memory alone: the buffer is cleared before the result goes
        // back (a failed return keeps the result there).
        CreateEmptyFile(ActiveBufferPath());
        ReturnRecordsToLayer(a, ScratchFilePath());
    } else {
        const TVectorRecord e = first.back();
        const TVectorRecord s = first.front();
        PreviewConnection(e, s);
        if (first.size() >= 2) {
            if (Distance(e, s.X, s.Y) > kMergeDistance)
                first.push_back(RecordWithOp(s, op::Point));
            else
                first.back() = RecordWithOp(s, op::Point);
        }
        ReturnRecordsToLayer(first, ScratchFilePath());
    }
    CreateEmptyFile(ScratchFilePath());
    EndContourEdit();
}

void ShortenStretch() {
    TVectorRecord2D pick;
    if (!OpenEndEdit(kMsgPickPoint, pick)) return;
    const std::string layer = CurrentLayerFileName();
    CreateEmptyFile(ActiveBufferPath());
    uint8_t kind = 0;
    TakeContourToFile(layer, ActiveBufferPath(), pick, kTakeRemove, kind, kAnyDistance);
    if (kind == 0) return EndContourEdit();
    Records r = LoadVectorRecords(ActiveBufferPath());
    TGeneralSettings general{};
    ReadParamSection(0, &general, sizeof general);
    const bool atStart = kind == op::ContourStart;
    TVectorRecord a{}, b{};
    const bool segment = !r.empty() && NearestSegmentOfFile(LoadVectorRecords(layer), atStart ? r.front() : r.back(), a, b);
    const TVectorRecord old = r.empty() ? TVectorRecord{} : (atStart ? r.front() : r.back());
    if (segment && ShortenEnd(r, atStart, a, b, general.WidthDistance)) {
        const TVectorRecord& now = atStart ? r.front() : r.back();
        SetCopyMode();
        SetDrawColour(PlateColour);
        MoveToWorld(old.X, old.Y);
        LineToWorldMarked(now.X, now.Y);
        ReturnRecordsToLayer(r, ActiveBufferPath());
    } else {
        if (segment) ShowErrorMessage(kMsgNoIntersection);
        ReturnToLayerOrKeep(ActiveBufferPath());
    }
    EndContourEdit();
}

}  // namespace zevo
