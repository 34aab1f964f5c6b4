/*
 * Lets the user place a point by geometry instead of by a free click: a menu picks a mode, the
 * mode takes one or more clicks, searches a vector file and leaves the found point in
 * CursorWorldPos. RunSnapModeMenu chooses the file to search, sets the active objects aside when
 * they are that file, and hands over to RunMode. Success or failure travels back through the
 * global MouseButtons, left for a result and right for none, as if the user had clicked. Modes
 * that work on a whole contour copy it into the active-object buffer, so the buffer's former
 * content is parked first and put back afterwards. Markers and guide lines are drawn in XOR, so
 * each drawing needs a second, identical one to remove it.
 */
#include "drawing/SnapModeMenu.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/Geometry.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "ui/ChoiceMenus.h"
#include "ui/ContourPick.h"
#include "ui/CursorTracking.h"
#include "ui/Markers.h"
#include "ui/PointInput.h"
#include "ui/PointSnapping.h"
#include "ui/PositionReadout.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

// Used for the XOR markers and lock lines and also, in copy mode, for the first segment picked in
// a crossing mode.
constexpr uint16_t kPickColour = 12;

// Prompts and texts (message numbers).
constexpr int16_t kMsgFirstPoint = 11;
constexpr int16_t kMsgSecondPoint = 12;
constexpr int16_t kMsgPickSegment = 39;
constexpr int16_t kMsgPickObject = 1168;
constexpr int16_t kMsgPickEndPoint = 1381;
constexpr int16_t kMsgMainDirection = 1382;
constexpr int16_t kMsgMenuTitle = 1383;
constexpr int16_t kMsgNearestOnElement = 2000;

// The modes in menu order (item numbers).
enum Mode : int16_t {
    // The numbering starts at 1 because the menu's Choice is compared with these values and a
    // Choice of 0 or less runs nothing.
    kInput = 1,
    kEndPoint,
    kSegmentMiddle,
    kObjectCentre,
    kCrossing,
    kCrossingWithin,
    kPerpendicular,
    kNearestOnElement,
    kLineThroughObject,
    kExtremePoints,
    kMainDirections,
    kMiddleBetweenPoints,
};

struct MenuItem {
    int16_t message;
    const char* picture;
};
// The order must follow Mode: entry i belongs to the mode with the value i + 1, for example entry
// 7 (message 2000) to kNearestOnElement = 8. A new mode needs its entry at the matching place and
// a case in RunMode.
constexpr MenuItem kItems[] = {
    {1384, "Eingabe"},    {1381, "Endpunkt"},    {1385, "VektMitte"},      {1386, "ObjektMitt"},
    {1387, "SchnittPkt"}, {1388, "SpktAufVek"},  {1389, "LotAufVekt"},     {2000, "VektNaechst"},
    {2033, "VektSchnObjekt"}, {1390, "ExtremPkte"}, {1391, "HauptRichtung"}, {2739, "_ZwPktMitte"},
};

// ViewScaleX is pixels per millimetre, so 10 pixels at a scale of 4 are 2.5 mm. A scale that is
// not positive gives 0 instead of a division by zero; ComputeLock then finds no lock, since no
// deviation is below 0.
float PixelsToMm(float pixels) { return ViewScaleX > 0.0f ? pixels / ViewScaleX : 0.0f; }

// Spline points are not included here, whereas the searches for extreme points accept them.
bool IsPointOp(uint8_t o) { return o == op::Point || o == op::ContourStart || o == op::Point3D; }

// A pick in the view: true on the left button (or what stands for it).
bool PickPoint(const std::string& prompt, TVectorRecord2D& point) {
    // The point is cleared first so that the test on Op below cannot succeed on a value left from
    // an earlier pick.
    point = TVectorRecord2D{};
    InputPoint(prompt, point);
    return point.Op == op::Point && MouseButtons == kMouseLeft;
}

// A click, then the segment of the file nearest to it (by segment distance): its start
// and end records.
bool PickSegment(const std::string& prompt, TVectorRecord2D& a, TVectorRecord2D& b, const std::string& file) {
    TVectorRecord2D pick;
    if (!PickPoint(prompt, pick)) return false;
    int32_t index = 0;
    FindNearestInFile(file, pick, index, kNearestBySegment);
    TVectorRecord pair[2];
    // Indexes count from 1, so 0 means that the search found nothing. The caller's a and b are
    // written only after both the search and the read have succeeded.
    if (index < 1 || !ReadSegment(file, index, pair)) return false;
    a = TVectorRecord2D{pair[0].Op, pair[0].X, pair[0].Y};
    b = TVectorRecord2D{pair[1].Op, pair[1].X, pair[1].Y};
    return true;
}

// Draws in copy mode, not XOR: a second call with another colour paints over the first, which is
// how ModeCrossing removes its highlight.
void DrawSegment(const TVectorRecord2D& a, const TVectorRecord2D& b, uint16_t colour) {
    HideSoftwareCursor();
    SetDrawMode(platform::R2_COPYPEN, colour);
    MoveToWorld(a.X, a.Y);
    LineToWorld(b.X, b.Y);
}

// Toggles a marker: the same call with the same kind and position removes it again, so calls must
// come in pairs.
void XorMarker(int16_t kind, float x, float y) {
    HideSoftwareCursor();
    SetDrawMode(platform::R2_XORPEN, kPickColour);
    DrawMarker(kind, x, y);
}

// The active-object buffer set aside for the modes that copy a picked contour into it:
// whatever it holds moves to kSnapBufferAsideFile, the buffer starts empty, and everything is
// put back (ActiveBufferInUse too) when the guard ends, whichever way the mode ends.
class ActiveBufferAside {
public:
    ActiveBufferAside()
        : name_(WorkFilePath(kActiveObjectsFile)),
          backup_(WorkFilePath(kSnapBufferAsideFile)),
          existed_(FileOrMatchExists(name_)),
          inUse_(ActiveBufferInUse) {
        // An empty buffer file is not moved; existed_ alone is enough to recreate it at the end.
        if (existed_ && GetFileSizeBytes(name_) > 0) {
            RenameFileReplace(name_, backup_);
            // The move is judged by whether the old name has gone. If it is still there, aside_
            // and ok_ are both false and neither the constructor nor the destructor touches the
            // file again.
            aside_ = !FileOrMatchExists(name_);
            ok_ = aside_;
        }
        ActiveBufferInUse = 0;
        if (ok_) CreateEmptyFile(name_);
    }
    ~ActiveBufferAside() {
        // Undoes the constructor case by case: parked content replaces the scratch copy, a file
        // that was empty becomes empty again, and a file that did not exist is deleted. The last
        // case also applies when RunSnapModeMenu has already moved the active objects away.
        if (aside_)
            RenameFileReplace(backup_, name_);
        else if (ok_ && existed_)
            CreateEmptyFile(name_);
        else if (ok_)
            DeleteFileIfExists(name_);
        ActiveBufferInUse = inUse_;
    }
    // A copy would run the destructor twice and rename or delete the buffer a second time, so the
    // guard cannot be copied.
    ActiveBufferAside(const ActiveBufferAside&) = delete;
    ActiveBufferAside& operator=(const ActiveBufferAside&) = delete;

    // False when the buffer could not be moved away (it is then left alone).
    bool Ok() const { return ok_; }
    const std::string& Name() const { return name_; }

private:
    // The declaration order matters: members are initialised in this order, and existed_ is
    // computed from name_.
    std::string name_, backup_;
    bool existed_;
    uint8_t inUse_;
    bool aside_ = false;
    bool ok_ = true;
};

// The contour of the file nearest to a pick (prompt 1168) copied into the emptied buffer.
bool PickContourIntoBuffer(const std::string& snapFile, const ActiveBufferAside& buffer) {
    // Tested before the prompt, so the user is not asked for a click that could not be used, and
    // nothing is copied over a buffer that still holds the active objects.
    if (!buffer.Ok()) return false;
    TVectorRecord2D pick;
    if (!PickPoint(GetMessageText(kMsgPickObject, 39), pick)) return false;
    uint8_t found = 0;
    TakeContourAt(snapFile, pick, kTakeBySegment, found);
    return found != 0;
}

// Reads a whole file of 13-byte records in blocks of 5000, record by record.
template <typename Visit>
void ForEachRecord(const std::string& name, Visit visit) {
    TFileVar f;
    AssignFileChecked(f, name);
    ResetFileChecked(f, sizeof(TVectorRecord), 0);
    if (!f.IsOpen()) return;
    std::vector<TVectorRecord> block(kBlockRecords);
    uint16_t read = 0;
    // A block that is not full marks the end. A file of exactly 10000 records takes three reads,
    // 5000, 5000 and 0, and the last one visits nothing.
    do {
        BlockReadChecked(f, block.data(), kBlockRecords, read);
        for (uint16_t i = 0; i < read; ++i) visit(block[i]);
    } while (read == kBlockRecords);
    CloseFileChecked(f);
}

// ---- The modes (each true when it set a result) ------------------------------------------------

bool ModeEndPoint(const std::string& snapFile, std::string& typed) {
    TVectorRecord2D p;
    if (!PickPoint(GetMessageText(kMsgPickEndPoint, -39), p)) return false;
    // The pick left op::Point in Op. Emptying it makes the test after the search meaningful: only
    // a point found within the tolerance sets it again.
    p.Op = op::Empty;
    SnapToNearestFilePoint(snapFile, p, PixelsToMm(kEndPointSnapPixels));
    if (p.Op != op::Point) return false;
    SetSnapModeResult(typed, p.X, p.Y);
    return true;
}

bool ModeSegmentMiddle(const std::string& snapFile, std::string& typed) {
    TVectorRecord2D a, b;
    if (!PickSegment(GetMessageText(kMsgPickSegment, -39), a, b, snapFile)) return false;
    // The halfway point of the picked segment, wherever along it the click fell: (0, 0) to (10, 4)
    // gives (5, 2).
    SetSnapModeResult(typed, (a.X + b.X) / 2.0f, (a.Y + b.Y) / 2.0f);
    return true;
}

bool ModeObjectCentre(const std::string& snapFile, std::string& typed) {
    ActiveBufferAside buffer;
    if (!PickContourIntoBuffer(snapFile, buffer)) return false;
    TExtentsPair bounds;
    GetFileBounds3DBuffered(buffer.Name(), true, bounds);
    // Bounds with the minimum above the maximum mean that no point was measured, so there is no
    // centre to offer.
    if (bounds.Min.X > bounds.Max.X || bounds.Min.Y > bounds.Max.Y) return false;
    // This is the middle of the bounding box, not the centre of gravity. For an L-shaped contour
    // in a box from (0, 0) to (40, 20) it is (20, 10), which may lie off the material.
    SetSnapModeResult(typed, (bounds.Min.X + bounds.Max.X) / 2.0f, (bounds.Min.Y + bounds.Max.Y) / 2.0f);
    return true;
}

bool ModeCrossing(const std::string& snapFile, std::string& typed, bool withinSegments) {
    const std::string prompt = GetMessageText(kMsgPickSegment, -39);
    TVectorRecord2D a1, a2, b1, b2;
    if (!PickSegment(prompt + " #1", a1, a2, snapFile)) return false;
    DrawSegment(a1, a2, kPickColour);
    const bool second = PickSegment(prompt + " #2", b1, b2, snapFile);
    float x = 0.0f, y = 0.0f;
    bool found = false;
    if (second) {
        // The two variants differ in reach: the first accepts only a crossing that lies on both
        // segments, the second extends both to infinite lines and fails only when they are
        // parallel.
        found = withinSegments ? SegmentIntersection(a1.X, a1.Y, a2.X, a2.Y, b1.X, b1.Y, b2.X, b2.Y, x, y)
                               : IntersectLines(a1, a2, b1, b2, x, y);
    }
    // Runs before the result is checked, so the highlight of the first segment is also removed
    // when the second pick was cancelled or the lines do not meet.
    DrawSegment(a1, a2, CurrentLayerPen());
    if (!found) return false;
    SetSnapModeResult(typed, x, y);
    return true;
}

bool ModePerpendicular(const std::string& snapFile, std::string& typed) {
    TVectorRecord2D a, b;
    if (!PickSegment(GetMessageText(kMsgPickSegment, -39), a, b, snapFile)) return false;
    // The perpendicular is dropped from the last record of the current layer, even when the snap
    // file is another layer or the active objects.
    const TVectorRecord2D p = ReadLastLayerRecord();
    if (p.Op == op::Empty) return false;
    float x = 0.0f, y = 0.0f;
    if (!PerpendicularFoot(a, b, p, x, y)) return false;
    SetSnapModeResult(typed, x, y);
    return true;
}

bool ModeNearestOnElement(const std::string& snapFile, std::string& typed) {
    TVectorRecord2D pick;
    if (!PickPoint(GetMessageText(kMsgNearestOnElement, -39) + " :", pick)) return false;
    // Also the search limit: a candidate must be nearer than 10000 to be taken, and an unchanged
    // value after the pass means that nothing was found.
    float best = 10000.0f, bestX = 0.0f, bestY = 0.0f;
    bool havePrevious = false;
    TVectorRecord previous{};
    auto candidate = [&](float x, float y) {
        const float d = std::hypot(x - pick.X, y - pick.Y);
        if (d < best) {
            best = d;
            bestX = x;
            bestY = y;
        }
    };
    ForEachRecord(snapFile, [&](const TVectorRecord& r) {
        if (!IsPointOp(r.Op)) return;
        // A contour start is not joined to the record before it, because that gap between two
        // contours is not a drawn line.
        if (r.Op != op::ContourStart && havePrevious) {
            float x = 0.0f, y = 0.0f;
            if (NearestPointOnSegment(previous, r, pick.X, pick.Y, x, y)) candidate(x, y);
        }
        // Each vertex competes as well as the segments, so a click beyond the end of an open
        // contour, or a contour of a single point, still finds its nearest point.
        candidate(r.X, r.Y);
        previous = r;
        havePrevious = true;
    });
    if (best >= 10000.0f) return false;
    SetSnapModeResult(typed, bestX, bestY);
    return true;
}

bool ModeLineThroughObject(const std::string& snapFile, std::string& typed, const TVectorRecord2D& reference) {
    ActiveBufferAside buffer;
    if (!PickContourIntoBuffer(snapFile, buffer)) return false;
    // The line runs from the last record of the current layer through the reference point. If the
    // two coincide it has no direction, IntersectLineWithSegment rejects every segment and the
    // mode ends without a result.
    const TVectorRecord2D last = ReadLastLayerRecord();
    float best = 9999.0f, bestX = 0.0f, bestY = 0.0f;
    bool havePrevious = false;
    TVectorRecord2D previous{};
    ForEachRecord(buffer.Name(), [&](const TVectorRecord& r) {
        if (!IsPointOp(r.Op)) return;
        const TVectorRecord2D p{r.Op, r.X, r.Y};
        float x = 0.0f, y = 0.0f;
        if (r.Op != op::ContourStart && havePrevious && IntersectLineWithSegment(last, reference, previous, p, x, y)) {
            // Of several crossings the one nearest to the reference point wins, not the one
            // nearest to the click, which only selected the contour.
            const float d = std::hypot(x - reference.X, y - reference.Y);
            if (d < best) {
                best = d;
                bestX = x;
                bestY = y;
            }
        }
        previous = p;
        havePrevious = true;
    });
    if (best >= 9999.0f) return false;
    SetSnapModeResult(typed, bestX, bestY);
    return true;
}

bool ModeExtremePoints(const std::string& snapFile, std::string& typed) {
    ActiveBufferAside buffer;
    if (!PickContourIntoBuffer(snapFile, buffer)) return false;
    std::array<TVectorRecord2D, 4> extremes;
    if (!FindExtremePoints(buffer.Name(), extremes)) return false;
    for (const TVectorRecord2D& p : extremes) XorMarker(2, p.X, p.Y);
    TVectorRecord2D pick;
    const bool picked = PickPoint(GetMessageText(kMsgPickEndPoint, -39), pick);
    // Repeats the XOR markers to erase them, and does so before the cancel test so that they
    // vanish on either outcome.
    for (const TVectorRecord2D& p : extremes) XorMarker(2, p.X, p.Y);
    if (!picked) return false;
    size_t chosen = 0;
    float best = std::hypot(extremes[0].X - pick.X, extremes[0].Y - pick.Y);
    for (size_t i = 1; i < extremes.size(); ++i) {
        const float d = std::hypot(extremes[i].X - pick.X, extremes[i].Y - pick.Y);
        // Strictly nearer, so on equal distance the earlier entry stays, in the order left, top,
        // bottom, right.
        if (d < best) {
            best = d;
            chosen = i;
        }
    }
    SetSnapModeResult(typed, extremes[chosen].X, extremes[chosen].Y);
    return true;
}

bool ModeMiddleBetweenPoints(const std::string& snapFile, std::string& typed) {
    TVectorRecord2D p[2];
    const int16_t prompts[2] = {kMsgFirstPoint, kMsgSecondPoint};
    // Counts the markers really drawn, so the erasing loop below toggles just those; with a failed
    // second pick it is 1, and toggling both would leave a stray marker.
    int marked = 0;
    bool ok = true;
    for (int i = 0; i < 2 && ok; ++i) {
        ok = PickPoint(GetMessageText(prompts[i], -39), p[i]);
        if (!ok) break;
        p[i].Op = op::Empty;
        SnapToNearestFilePoint(snapFile, p[i], PixelsToMm(kEndPointSnapPixels));
        ok = p[i].Op == op::Point;
        if (ok) {
            XorMarker(2, p[i].X, p[i].Y);
            ++marked;
        }
    }
    for (int i = 0; i < marked; ++i) XorMarker(2, p[i].X, p[i].Y);
    if (!ok) return false;
    SetSnapModeResult(typed, (p[0].X + p[1].X) / 2.0f, (p[0].Y + p[1].Y) / 2.0f);
    return true;
}

// ---- Main directions ------------------------------------------------------------------------------

enum class LockKind { None, Vertical, Horizontal, Diagonal };

struct DirectionLock {
    LockKind kind = LockKind::None;
    TVectorRecord2D reference{};
    float x = 0.0f, y = 0.0f;  // the snapped point
    float h = 0.0f;            // diagonal: the offset in x and y (unsigned)
};

// The lock of the cursor: for each reference point in order the vertical, then the
// horizontal, then the diagonal test against the best deviation so far (which starts at
// the tolerance); a later point wins only when strictly better.
DirectionLock ComputeLock(const std::array<TVectorRecord2D, 8>& refs, const std::array<bool, 8>& exist, float cx,
                          float cy, float tolerance) {
    DirectionLock lock;
    float best = tolerance;
    for (size_t i = 0; i < refs.size(); ++i) {
        if (!exist[i]) continue;
        const TVectorRecord2D& r = refs[i];
        const float dx = cx - r.X, dy = cy - r.Y;
        // The three tests are chained, so one point yields at most one lock and the first test
        // that passes decides. With a tolerance of 2, dx = 1.5 and dy = 0.2 lock vertically
        // although dy is smaller. Lowering best then makes it harder for later points to take
        // over.
        if (std::fabs(dx) < best) {
            best = std::fabs(dx);
            lock = DirectionLock{LockKind::Vertical, r, r.X, cy, 0.0f};
        } else if (std::fabs(dy) < best) {
            best = std::fabs(dy);
            lock = DirectionLock{LockKind::Horizontal, r, cx, r.Y, 0.0f};
        } else if (std::fabs(std::fabs(dx) - std::fabs(dy)) < best) {
            best = std::fabs(std::fabs(dx) - std::fabs(dy));
            // Keeps the cursor's distance from the reference point and only turns it onto 45
            // degrees. For dx = 3, dy = -4 the distance is 5, h is 5 / 1.414 = 3.536, and the
            // snapped point is offset by (3.536, -3.536).
            const float h = std::sqrt(dx * dx + dy * dy) / std::sqrt(2.0f);
            lock = DirectionLock{LockKind::Diagonal, r, r.X + (dx < 0 ? -h : h), r.Y + (dy < 0 ? -h : h), h};
        }
    }
    return lock;
}

// The lock line dotted in XOR across the view with marker 1 on the reference point and
// marker 8 on the snapped point; drawing it twice removes it.
void DrawLock(const DirectionLock& lock) {
    HideSoftwareCursor();
    SetDrawMode(platform::R2_XORPEN, kPickColour);
    SetLineStyle(4, 0x3333, 1);
    const TVectorRecord2D& r = lock.reference;
    if (lock.kind == LockKind::Vertical) {
        MoveToWorld(r.X, ViewMinY);
        LineToWorld(r.X, ViewMaxY);
    } else if (lock.kind == LockKind::Horizontal) {
        MoveToWorld(ViewMinX, r.Y);
        LineToWorld(ViewMaxX, r.Y);
    } else {
        // Only the product of the two signs matters for the line, since it reaches equally far
        // both ways: equal signs give the rising diagonal, unequal ones the falling diagonal.
        const float sx = lock.x < r.X ? -1.0f : 1.0f, sy = lock.y < r.Y ? -1.0f : 1.0f;
        constexpr float kReach = 99999.0f;
        MoveToWorld(r.X - sx * kReach, r.Y - sy * kReach);
        LineToWorld(r.X + sx * kReach, r.Y + sy * kReach);
    }
    // Back to the plain style before the markers, so the pattern applies to the lock line alone
    // and not to later drawing.
    SetLineStyle(0, 0, 1);
    DrawMarker(1, r.X, r.Y);
    DrawMarker(8, lock.x, lock.y);
}

std::string Fixed3(float value) {
    char buffer[48];
    // The longest float in this form takes 44 characters (sign, 39 digits, point, 3 decimals), so
    // 48 suffice. to_chars writes a decimal point whatever the locale, and no terminating zero,
    // hence the length from result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
    return std::string(buffer, result.ptr);
}

void ShowLockReadout(const DirectionLock& lock) {
    if (lock.kind == LockKind::None) {
        ShowStatusHint("");
        return;
    }
    const float dx = lock.kind == LockKind::Vertical ? 0.0f : lock.x - lock.reference.X;
    const float dy = lock.kind == LockKind::Horizontal ? 0.0f : lock.y - lock.reference.Y;
    ShowStatusHint("dx=" + Fixed3(dx) + " dy=" + Fixed3(dy));
}

void ModeMainDirections(const std::string& snapFile, std::string& typed) {
    std::array<TVectorRecord2D, 8> refs;
    std::array<bool, 8> exist;
    CollectDirectionReferencePoints(snapFile, refs, exist);
    auto markReferences = [&] {
        for (size_t i = 0; i < refs.size(); ++i)
            if (exist[i]) XorMarker(2, refs[i].X, refs[i].Y);
    };
    markReferences();
    ShowStatusText(GetMessageText(kMsgMainDirection, -39));
    typed.clear();
    ClearKeyQueue();
    // shown is the lock on the screen and must match what was drawn, or the XOR would not erase
    // it. last is the most recent lock found and stays set when the cursor leaves the tolerance
    // again.
    DirectionLock shown, last;
    // NaN equals nothing, so the first pass always computes a lock even if the mouse has not
    // moved.
    float seenX = NAN, seenY = NAN;
    do {
        EditStatusLineText(typed);
        // In this loop continue goes on to the button test at the bottom, so a click with a
        // resting mouse still ends it. Skipping the redraw also avoids flicker while only keys are
        // typed.
        if (CursorWorldPos.X == seenX && CursorWorldPos.Y == seenY) continue;
        seenX = CursorWorldPos.X;
        seenY = CursorWorldPos.Y;
        const DirectionLock now = ComputeLock(refs, exist, seenX, seenY, PixelsToMm(kMainDirectionPixels));
        // The old line is erased before the new one is drawn; shown must still hold the old lock
        // at this moment.
        if (shown.kind != LockKind::None) DrawLock(shown);
        shown = now;
        if (shown.kind != LockKind::None) {
            DrawLock(shown);
            last = shown;
        }
        ShowLockReadout(shown);
    } while (MouseButtons == 0);
    if (shown.kind != LockKind::None) DrawLock(shown);
    markReferences();
    ClearStatusLine();
    // MouseButtons is left as the loop ended it, which is how the caller learns of a cancel;
    // CursorWorldPos gets no snap result.
    if (MouseButtons != kMouseLeft) return;

    TypedPoints numbers{};
    uint8_t count = 0;
    ParseTypedPoints(typed, numbers, 0, count);
    const bool locked = last.kind != LockKind::None;
    // Without a lock the plain cursor position stands in for both points.
    const float refX = locked ? last.reference.X : CursorWorldPos.X;
    const float refY = locked ? last.reference.Y : CursorWorldPos.Y;
    const float snapX = locked ? last.x : CursorWorldPos.X;
    const float snapY = locked ? last.y : CursorWorldPos.Y;
    if (count == 0) {
        SetSnapModeResult(typed, snapX, snapY);
    } else if (count == 2) {
        // Two numbers are an offset from the reference point and override the lock direction:
        // reference (10, 20) with 5 and 3 gives (15, 23).
        SetSnapModeResult(typed, refX + numbers[0].X, refY + numbers[0].Y);
    } else if (count == 1) {
        // One number is a signed distance along the lock line, regardless of the side the cursor
        // is on: reference (10, 20) with -5 on a vertical lock gives (10, 15).
        const float d = numbers[0].X;
        if (last.kind == LockKind::Vertical) {
            SetSnapModeResult(typed, refX, refY + d);
        } else if (last.kind == LockKind::Horizontal) {
            SetSnapModeResult(typed, refX + d, refY);
        } else {
            // A single number fits neither a diagonal lock nor the absence of a lock, so it is
            // dropped with a beep and the snapped point or the cursor position is used.
            SignalBeep();
            SetSnapModeResult(typed, snapX, snapY);
        }
    }
}

// Runs one mode; MouseButtons tells the caller how it ended.
void RunMode(int16_t mode, const std::string& snapFile, std::string& typed, const TVectorRecord2D& reference) {
    // Plain input has no result of its own; a cleared button state keeps the click in the menu
    // from passing for a confirmed point.
    if (mode == kInput) {
        MouseButtons = 0;
        return;
    }
    // Kept out of the switch because its own loop ends on a mouse button, so MouseButtons already
    // says how it ended and must not be overwritten.
    if (mode == kMainDirections) {
        ModeMainDirections(snapFile, typed);
        return;
    }
    bool ok = false;
    switch (mode) {
        case kEndPoint: ok = ModeEndPoint(snapFile, typed); break;
        case kSegmentMiddle: ok = ModeSegmentMiddle(snapFile, typed); break;
        case kObjectCentre: ok = ModeObjectCentre(snapFile, typed); break;
        case kCrossing: ok = ModeCrossing(snapFile, typed, false); break;
        case kCrossingWithin: ok = ModeCrossing(snapFile, typed, true); break;
        case kPerpendicular: ok = ModePerpendicular(snapFile, typed); break;
        case kNearestOnElement: ok = ModeNearestOnElement(snapFile, typed); break;
        case kLineThroughObject: ok = ModeLineThroughObject(snapFile, typed, reference); break;
        case kExtremePoints: ok = ModeExtremePoints(snapFile, typed); break;
        case kMiddleBetweenPoints: ok = ModeMiddleBetweenPoints(snapFile, typed); break;
        default: return;
    }
    if (ok) {
        MouseButtons = kMouseLeft;
    } else {
        MouseButtons = kMouseRight;
        SignalBeep();
    }
}

}  // namespace

// ---- Shared routines ------------------------------------------------------------------------------

void SetSnapModeResult(std::string& typed, float x, float y) {
    // Typed text is dropped because the result now lies in the cursor position; text left behind
    // could compete with it as input.
    typed.clear();
    CursorWorldPos.X = x;
    CursorWorldPos.Y = y;
}

// Treats both pairs as infinite lines and leaves x and y alone when they are parallel or a pair
// has no length. The zero test is exact, so nearly parallel lines give a very distant point.
bool IntersectLines(const TVectorRecord2D& a1, const TVectorRecord2D& a2, const TVectorRecord2D& b1,
                    const TVectorRecord2D& b2, float& x, float& y) {
    const float ax = a2.X - a1.X, ay = a2.Y - a1.Y;
    const float bx = b2.X - b1.X, by = b2.Y - b1.Y;
    const float det = ax * by - ay * bx;
    if (det == 0.0f) return false;
    // The fraction along line a. For (0, 0) to (10, 0) and (4, -1) to (4, 1), det is 20 and t is 8
    // / 20 = 0.4, giving (4, 0).
    const float t = ((b1.X - a1.X) * by - (b1.Y - a1.Y) * bx) / det;
    x = a1.X + t * ax;
    y = a1.Y + t * ay;
    return true;
}

bool IntersectLineWithSegment(const TVectorRecord2D& l1, const TVectorRecord2D& l2, const TVectorRecord2D& s1,
                              const TVectorRecord2D& s2, float& x, float& y) {
    const float lx = l2.X - l1.X, ly = l2.Y - l1.Y;
    const float sx = s2.X - s1.X, sy = s2.Y - s1.Y;
    const float det = lx * sy - ly * sx;
    if (det == 0.0f) return false;
    // s1 + u (s2 - s1) lies on the line: cross(l, s1 + u s - l1) = 0.
    const float u = -(lx * (s1.Y - l1.Y) - ly * (s1.X - l1.X)) / det;
    // Both ends count as hits, so a line through a shared vertex is found on both neighbouring
    // segments. For the x axis and the segment (4, -1) to (4, 3), u is 0.25 and the point is (4,
    // 0).
    if (u < 0.0f || u > 1.0f) return false;
    x = s1.X + u * sx;
    y = s1.Y + u * sy;
    return true;
}

bool PerpendicularFoot(const TVectorRecord2D& a, const TVectorRecord2D& b, const TVectorRecord2D& p, float& x,
                       float& y) {
    const float length = std::hypot(b.X - a.X, b.Y - a.Y);
    if (length == 0.0f) return false;
    const float ux = (b.X - a.X) / length, uy = (b.Y - a.Y) / length;
    // A second point one unit from p at right angles to a-b, so the line p-q meets a-b at the
    // foot. For a = (0, 0), b = (10, 0), p = (3, 5), q is (3, 6) and the foot (3, 0). The foot may
    // lie beyond the ends of the segment.
    const TVectorRecord2D q{op::Point, p.X - uy, p.Y + ux};
    return IntersectLines(p, q, a, b, x, y);
}

TVectorRecord2D ReadLastLayerRecord() {
    TVectorRecord2D last{};
    const std::string name = CurrentLayerFileName();
    TFileVar f;
    AssignFileChecked(f, name);
    ResetFileChecked(f, sizeof(TVectorRecord), 0);
    // A layer file that cannot be opened gives the same default record as an empty one; callers
    // get no separate error.
    if (!f.IsOpen()) return last;
    const int32_t count = FileSizeChecked(f);
    if (count > 0) {
        SeekFile(f, count - 1);
        TVectorRecord r{};
        uint16_t read = 0;
        BlockReadChecked(f, &r, 1, read);
        if (read == 1) last = TVectorRecord2D{r.Op, r.X, r.Y};
    }
    CloseFileChecked(f);
    return last;
}

bool FindExtremePoints(const std::string& name, std::array<TVectorRecord2D, 4>& points) {
    bool any = false;
    ForEachRecord(name, [&](const TVectorRecord& r) {
        // Contour starts are skipped, so a start position counts only if a point record repeats
        // it, as the last point of a closed contour does.
        if (r.Op != op::Point && r.Op != op::Point3D && r.Op != op::SplinePoint) return;
        const TVectorRecord2D p{r.Op, r.X, r.Y};
        if (!any) {
            // All four begin as the first point, so a single point is returned four times. Later
            // points replace an entry only when strictly further out; on a tie the earlier one
            // stays.
            points = {p, p, p, p};
            any = true;
            return;
        }
        if (p.X < points[0].X) points[0] = p;
        if (p.Y > points[1].Y) points[1] = p;
        if (p.Y < points[2].Y) points[2] = p;
        if (p.X > points[3].X) points[3] = p;
    });
    return any;
}

void CollectDirectionReferencePoints(const std::string& name, std::array<TVectorRecord2D, 8>& points,
                                     std::array<bool, 8>& exist) {
    points.fill(TVectorRecord2D{});
    exist.fill(false);
    std::vector<TVectorRecord> block;
    {
        TFileVar f;
        AssignFileChecked(f, name);
        ResetFileChecked(f, sizeof(TVectorRecord), 0);
        if (!f.IsOpen()) return;
        const int32_t count = FileSizeChecked(f);
        // Only the last kBlockRecords records are read, as the references concern the end of the
        // file. A longer last contour is measured from the part that was read.
        const int32_t n = std::min<int32_t>(count, kBlockRecords);
        block.resize(static_cast<size_t>(n));
        SeekFile(f, count - n);
        uint16_t read = 0;
        if (n > 0) BlockReadChecked(f, block.data(), static_cast<uint16_t>(n), read);
        block.resize(read);
        CloseFileChecked(f);
    }
    while (block.size() > 1 && block.back().Op == op::ContourStart) block.pop_back();
    // Contour starts at the end with nothing drawn after them have been dropped, except when one
    // is the sole record left; that one still serves as the last position.
    if (block.empty()) return;
    auto head = [](const TVectorRecord& r) { return TVectorRecord2D{r.Op, r.X, r.Y}; };
    const size_t n = block.size();
    // The last record comes first in the list, and ComputeLock lets a later point win only when
    // strictly better, so it has precedence over the others on equal deviation.
    points[0] = head(block[n - 1]);
    exist[0] = true;
    if (n < 2) return;
    points[1] = TVectorRecord2D{op::Point, (block[n - 1].X + block[n - 2].X) / 2.0f,
                                (block[n - 1].Y + block[n - 2].Y) / 2.0f};
    points[2] = head(block[n - 2]);
    size_t start = 0;
    // Searches backwards for the start of the last contour. If the block contains none, start
    // stays 0 and everything read is measured.
    for (size_t i = n; i-- > 0;) {
        if (block[i].Op == op::ContourStart) {
            start = i;
            break;
        }
    }
    float minX = 100000.0f, minY = 100000.0f, maxX = -100000.0f, maxY = -100000.0f;
    TVectorRecord2D left{0, 100000.0f, 0.0f}, top{0, 0.0f, -100000.0f}, bottom{0, 0.0f, 100000.0f},
        right{0, -100000.0f, 0.0f};
    for (size_t i = start; i < n; ++i) {
        const TVectorRecord& r = block[i];
        const float x = r.X, y = r.Y;  // copies: the packed fields are not aligned
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
        // The start has already counted for the box above but is not a candidate for an extreme
        // point, so the box centre and the four extremes can rest on different records.
        if (r.Op != op::Point && r.Op != op::Point3D && r.Op != op::SplinePoint) continue;
        if (r.X < left.X) left = head(r);
        if (r.Y > top.Y) top = head(r);
        if (r.Y < bottom.Y) bottom = head(r);
        if (r.X > right.X) right = head(r);
    }
    points[3] = TVectorRecord2D{op::Point, (minX + maxX) / 2.0f, (minY + maxY) / 2.0f};
    points[4] = left;
    points[5] = top;
    points[6] = bottom;
    points[7] = right;
    for (size_t i = 1; i < 8; ++i) exist[i] = true;
}

// ---- The menu ----------------------------------------------------------------------------------

void RunSnapModeMenu(const TVectorRecord2D& reference, std::string& typed, int16_t selector) {
    const std::string buffer = WorkFilePath(kActiveObjectsFile);
    const std::string moved = WorkFilePath(kScratchFile);
    const uint8_t inUse = ActiveBufferInUse;
    bool snapFileMoved = false;
    std::string snapFile;
    if (selector == -2) {
        // The active objects are the snap file; they move out of the buffer, which the
        // contour modes use as scratch. A single record moves too.
        snapFile = buffer;
        // Moved under a different name from the one ActiveBufferAside uses, so the two levels of
        // saving cannot overwrite each other.
        if (FileOrMatchExists(buffer) && GetFileSizeBytes(buffer) > 0) {
            RenameFileReplace(buffer, moved);
            snapFileMoved = !FileOrMatchExists(buffer);
            if (snapFileMoved) snapFile = moved;
        }
        // Cleared even when there was nothing to move, which is why the restore below depends on
        // the selector and not on snapFileMoved.
        ActiveBufferInUse = 0;
    } else if (selector < 0 || selector > 50) {
        snapFile = CurrentLayerFileName();
    } else {
        snapFile = LayerFileName(selector);
    }

    const uint16_t savedCode = CommandCode;
    CommandCode = kSnapMenuCommand;
    // Puts the snap file back on every way out, a script running dry in tests included.
    struct Restore {
        const std::string& buffer;
        const std::string& moved;
        bool snapFileMoved;
        bool activeSnapFile;
        uint8_t inUse;
        uint16_t code;
        ~Restore() {
            // Runs after the mode's own ActiveBufferAside has ended and removed its scratch file,
            // so the active objects return to a free name.
            if (snapFileMoved) RenameFileReplace(moved, buffer);
            // The guard inside a mode saved and restored the 0 set above; the value from before
            // the menu comes back only here.
            if (activeSnapFile) ActiveBufferInUse = inUse;
            CommandCode = code;
        }
    } restore{buffer, moved, snapFileMoved, selector == -2, inUse, savedCode};

    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = CursorX;
    menu.Y = CursorY;
    menu.Title = GetMessageText(kMsgMenuTitle, -39);
    for (size_t i = 0; i < std::size(kItems); ++i) {
        menu.Items[i] = GetMessageText(kItems[i].message, -39);
        menu.ItemPictures[i] = kItems[i].picture;
    }
    menu.Choice = kInput;
    RunChoiceMenu(menu);
    // A menu left without a choice runs no mode, so no snap result is set; the restore still takes
    // place.
    if (menu.Choice > 0) RunMode(menu.Choice, snapFile, typed, reference);
}

}  // namespace zevo
