/*
 * Turns the edges of the scanned raster into vector records and draws them on the screen while it
 * runs, in one variant for plain outlines and one for width outlines. Points flow one at a time:
 * the walk feeds HoldBack, which feeds a CornerSequence, then either OutlinePointStage or
 * WidthPointList thins the corners, and TraceRecordWriter scales, stores and draws what remains.
 * Each of these steps keeps points back until later ones arrive, so at the end of a run they must
 * be emptied in the order of the flow. The thinning of plain outlines depends on ScanTraceKind and
 * ScanLineWidthClass, read once when a run starts.
 */
#include "image/OutlineTracer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ErrorNumbers.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "image/CentreLineTracer.h"
#include "image/OutlineCorners.h"
#include "image/ScanRaster.h"
#include "image/TraceWalk.h"
#include "platform/Dc.h"
#include "ui/Panels.h"
#include "ui/Questions.h"

namespace zevo {

namespace {

constexpr uint16_t kTraceColour = 1;
// A point list of this many points or more is cut.
constexpr int32_t kPointListCut = 127;
constexpr int32_t kWidthRecordBuffer = 1000;
// Points of a walk held back after its start; a shorter walk writes nothing.
constexpr size_t kHeldPoints = 6;

// ---- Records ----------------------------------------------------------------------------

// Buffers the records of pixel positions, draws them at the display state and writes them
// when the buffer is full and at the end; a short write shows message 8 once and fails
// the run with kErrBlock.
class TraceRecordWriter {
public:
    TraceRecordWriter(TFileVar& out, int32_t capacity, int32_t factor, int32_t firstScreenRow, bool reduced,
                      float pw, float ph, float x0, float y0)
        : records_(out, capacity),
          factor_(std::max(factor, 1)),
          firstScreenRow_(firstScreenRow),
          reduced_(reduced),
          pw_(pw),
          ph_(ph),
          x0_(x0),
          y0_(y0) {}

    // The record gets the position scaled by pw and ph and shifted by x0 and y0, with the rows
    // flipped so that Y grows upward. With ScanHeight 200, ph 0.1 and y0 5, row 110.5 becomes
    // 13.95. The screen keeps rows downward, counted from firstScreenRow_: with first row 100 and
    // factor 4, row 110.5 is drawn at 42, or at 3 when reduced.
    void Write(uint8_t op, TracePointF p) {
        records_.Put(TVectorRecord{op, p.x * pw_ + x0_, (static_cast<float>(ScanHeight) - p.y) * ph_ + y0_, 0.0f});
        const float row = p.y - static_cast<float>(firstScreenRow_);
        const auto f = static_cast<float>(factor_);
        const int x = static_cast<int>(std::lround(reduced_ ? p.x / f : p.x * f));
        const int y = static_cast<int>(std::lround(reduced_ ? row / f : row * f));
        if (op == kTraceOpDraw)
            LineToPoint(x, y);
        else
            MoveToPoint(x, y);
    }

    void Flush() { records_.Flush(); }

    bool Failed() const { return records_.Failed(); }

private:
    TraceRecordBuffer records_;
    // At least 1, because the reduced display divides by it.
    const int32_t factor_;
    const int32_t firstScreenRow_;
    const bool reduced_;
    const float pw_, ph_, x0_, y0_;
};

// Holds the start of a walk and its next six pixels; the seventh releases them all.
template <class Next>
class HoldBack {
public:
    explicit HoldBack(Next next) : next_(next) { held_.reserve(kHeldPoints + 1); }

    // A walk of the start and up to six more pixels is dropped without trace when the next start
    // clears the list. The corner sequence never hears of it, so the contour before it stays open
    // until a longer walk starts or Close() is called.
    void Offer(uint8_t op, int32_t c, int32_t r) {
        const TracePointF p{static_cast<float>(c), static_cast<float>(r)};
        if (op == kTraceOpMove) {
            held_.clear();
            held_.push_back(p);
            holding_ = true;
            return;
        }
        if (!holding_) {
            next_(op, p);
            return;
        }
        // The start counts as an entry, so seven entries are the start and six pixels. The next
        // pixel falls through, sends those seven on in order, follows them itself, and ends the
        // holding for the rest of this walk.
        if (held_.size() < kHeldPoints + 1) {
            held_.push_back(p);
            return;
        }
        next_(kTraceOpMove, held_[0]);
        for (size_t i = 1; i < held_.size(); ++i) next_(kTraceOpDraw, held_[i]);
        next_(op, p);
        held_.clear();
        holding_ = false;
    }

private:
    Next next_;
    std::vector<TracePointF> held_;
    bool holding_ = false;
};

// Escape waiting: asks message 29; yes cancels. Copy mode with colour 1 is restored.
bool CheckTraceCancel() {
    const bool cancelled = EscapePressed();
    SetDrawMode(platform::R2_COPYPEN, kTraceColour);
    return cancelled;
}

// ---- The outline engine's point stage ----------------------------------------------------
// The point reduction of the centre-line tracer on corner positions: one offered point is
// held pending; the list holds the points of the current contour, oldest first.

class OutlinePointStage {
public:
    explicit OutlinePointStage(TraceRecordWriter& writer)
        : writer_(writer),
          tolerance_(static_cast<float>(ScanLineWidthClass) / 4.0f),
          mode_(ScanTraceKind == 0 ? 0 : ScanTraceKind == 4 ? 2 : 1),
          turnsOnly_(ScanTraceKind == 4) {
        list_.reserve(kPointListCut + 1);
    }

    // The offered point only becomes pending; what happens to the point before it depends on both
    // operations. A move followed by another move is simply replaced, so a contour without a
    // usable draw leaves no record.
    void Push(uint8_t op, TracePointF p) {
        const int heading = pendingValid_ ? Heading(pending_, p) : -1;
        if (op == kTraceOpDraw && pendingValid_ && pendingOp_ == kTraceOpMove) {
            // Corners within one pixel of the move in both axes are dropped, and later ones are
            // still measured from the move. After a move to (3.5, 2.5), a draw to (4.5, 2.5) is
            // dropped and one to (4.5, 4.5) opens the contour.
            if (std::abs(p.x - pending_.x) <= 1 && std::abs(p.y - pending_.y) <= 1) return;  // the move stays
            // The previous contour's points are still in the list here and must be written before
            // the new move, or they would join the new contour.
            FlushList();
            list_.push_back(pending_);
            writer_.Write(kTraceOpMove, pending_);
        } else if (op == kTraceOpDraw && pendingValid_ && pendingOp_ == kTraceOpDraw) {
            // With turnsOnly_, the pending point is kept only if the direction into it differs
            // from the direction out of it.
            if (!turnsOnly_ || heading != pendingHeading_) Add(pending_);
        } else if (op == kTraceOpMove && pendingValid_ && pendingOp_ == kTraceOpDraw) {
            // The last point of a contour is added even without a turn, since the contour ends
            // there.
            Add(pending_);
        }
        pending_ = p;
        pendingOp_ = op;
        pendingHeading_ = heading;
        pendingValid_ = true;
    }

    // The end of the run: the list and the pending draw.
    void Finish() {
        // The pending draw is not in the list yet and comes after it, so the list goes first. A
        // pending move is dropped, as nothing was drawn from it.
        FlushList();
        if (pendingValid_ && pendingOp_ == kTraceOpDraw) writer_.Write(kTraceOpDraw, pending_);
        pendingValid_ = false;
    }

private:
    // The direction from a to b as one of nine classes of the signs of its steps.
    static int Heading(TracePointF a, TracePointF b) {
        const auto sign = [](float v) { return v > 0 ? 1 : v < 0 ? -1 : 0; };
        return (sign(b.x - a.x) + 1) * 3 + sign(b.y - a.y) + 1;
    }

    // Measures to the endless line through a and b, not to the piece between them. When a equals
    // b, as on a return to the list's first point, it is the distance to that point.
    static double DistanceToLine(TracePointF p, TracePointF a, TracePointF b) {
        const double dx = double{b.x} - a.x, dy = double{b.y} - a.y;
        const double length = std::hypot(dx, dy);
        if (length == 0) return std::hypot(double{p.x} - a.x, double{p.y} - a.y);
        return std::abs(dx * (double{p.y} - a.y) - dy * (double{p.x} - a.x)) / length;
    }

    // Invariant: list_[0] has already been written, and the points after it have not. The list
    // grows while the points between list_[0] and p stay within the tolerance of that line. A cut
    // writes some of them, removes at least one from the front and writes the new list_[0], which
    // restores the invariant and keeps the list at 128 points or fewer.
    void Add(TracePointF p) {
        const auto n = static_cast<int32_t>(list_.size());
        list_.push_back(p);
        if (n < 2) return;
        bool cut = n >= kPointListCut || p == list_[0];
        for (int32_t i = 1; i < n && !cut; ++i)
            if (DistanceToLine(list_[static_cast<size_t>(i)], list_[0], p) > tolerance_) cut = true;
        if (!cut) return;
        switch (mode_) {
            case 0:
                // With n = 5 this writes points 2 and 4 and leaves 4 and 5 in the list. For n = 2
                // the middle point is also the new front, which the common write below covers.
                if (n > 2) writer_.Write(kTraceOpDraw, list_[static_cast<size_t>(n / 2)]);
                KeepFrom(n - 1);
                break;
            case 1: {
                // Cuts at the first point that reaches the tolerance, or at the one before p if no
                // earlier one does, as after a cut for length.
                int32_t k = n - 1;
                for (int32_t i = 1; i < n - 1; ++i)
                    if (DistanceToLine(list_[static_cast<size_t>(i)], list_[0], p) >= tolerance_) {
                        k = i;
                        break;
                    }
                KeepFrom(k);
                break;
            }
            default:
                // With n = 5, points 1 and 3 are written and 3 to 5 stay. For n = 3, keeping from
                // n - 2 would write point 1 twice, so the front moves to point 2 instead.
                if (n > 3) {
                    writer_.Write(kTraceOpDraw, list_[1]);
                    KeepFrom(n - 2);
                } else {
                    if (n == 3) writer_.Write(kTraceOpDraw, list_[1]);
                    KeepFrom(n - 1);
                }
                break;
        }
        writer_.Write(kTraceOpDraw, list_[0]);
    }

    void KeepFrom(int32_t k) { list_.erase(list_.begin(), list_.begin() + k); }

    // Writes the rest of the contour up to its last point. list_[0] is skipped because it is
    // already written, so a list of one point writes nothing.
    void FlushList() {
        const auto n = static_cast<int32_t>(list_.size());
        if (mode_ == 1) {
            int32_t anchor = 0;
            // From each anchor, goes on to the first point outside the tolerance of the line from
            // the anchor to the last point, writes it and makes it the anchor. With five points
            // and only point 2 outside, it writes 2 and then 4. Since j is beyond the anchor, the
            // loop ends.
            while (n - anchor > 2) {
                int32_t j = anchor + 1;
                while (j < n - 1 &&
                       DistanceToLine(list_[static_cast<size_t>(j)], list_[static_cast<size_t>(anchor)],
                                      list_[static_cast<size_t>(n - 1)]) <= tolerance_)
                    ++j;
                writer_.Write(kTraceOpDraw, list_[static_cast<size_t>(j)]);
                anchor = j;
            }
            // Needed when just one point is left after the anchor; if the loop reached the last
            // point, it is not written again.
            if (anchor != n - 1 && n > 0) writer_.Write(kTraceOpDraw, list_[static_cast<size_t>(n - 1)]);
        } else {
            if (n > 2) writer_.Write(kTraceOpDraw, list_[static_cast<size_t>(n - 2)]);
            if (n > 1) writer_.Write(kTraceOpDraw, list_[static_cast<size_t>(n - 1)]);
        }
        list_.clear();
    }

    TraceRecordWriter& writer_;
    const float tolerance_;
    const int mode_;
    const bool turnsOnly_;
    std::vector<TracePointF> list_;
    TracePointF pending_;
    uint8_t pendingOp_ = kTraceOpMove;
    int pendingHeading_ = -1;
    bool pendingValid_ = false;
};

// ---- The width outline's corner list ------------------------------------------------------

struct WidthPoint {
    uint8_t op;
    TracePointF p;
};

class WidthPointList {
public:
    explicit WidthPointList(TraceRecordWriter& writer) : writer_(writer) { list_.reserve(kWidthPointList); }

    // Appends a corner; a move first writes the list, any other point when it is full.
    void Append(uint8_t op, TracePointF p) {
        // A flush on a full list splits a contour: the last point before the split and the first
        // after it are both written, even on a straight line.
        if (op == kTraceOpMove ? !list_.empty() : static_cast<int32_t>(list_.size()) >= kWidthPointList) Flush();
        list_.push_back(WidthPoint{op, p});
    }

    // Marks the corners between two straight runs, drops the points that lie on a straight
    // line between their neighbours and writes the rest in order.
    void Flush() {
        const size_t n = list_.size();
        if (n > 4) {
            // A corner needs two points on each side, hence five in all. For (0,0), (1,0), (2,0),
            // (2,1), (2,2) the middle point is marked, and only it and the two ends are written.
            for (size_t i = 2; i + 2 < n; ++i)
                if (!Collinear(i - 1, i, i + 1) && Collinear(i - 2, i - 1, i) && Collinear(i, i + 1, i + 2))
                    list_[i].op = kTraceOpCorner;
        }
        if (n > 0) writer_.Write(list_[0].op, list_[0].p);
        size_t kept = 0;
        for (size_t i = 1; i + 1 < n; ++i) {
            // Compares with the last point written, not the direct neighbour, so a long straight
            // run shrinks to its ends. Marked corners stay in any case.
            if (list_[i].op != kTraceOpCorner && Collinear(kept, i, i + 1)) continue;
            writer_.Write(list_[i].op, list_[i].p);
            kept = i;
        }
        if (n > 1) writer_.Write(list_[n - 1].op, list_[n - 1].p);
        list_.clear();
    }

private:
    // The cross product is twice the area of the triangle through the three points, so the limit
    // is in square pixels, not a distance.
    bool Collinear(size_t a, size_t b, size_t c) const {
        const TracePointF A = list_[a].p, B = list_[b].p, C = list_[c].p;
        return std::abs((B.x - A.x) * (C.y - A.y) - (C.x - A.x) * (B.y - A.y)) < 0.001f;
    }

    TraceRecordWriter& writer_;
    std::vector<WidthPoint> list_;
};

// ---- The runs ---------------------------------------------------------------------------

}  // namespace

void RunOutlineTracer(int32_t factor, int32_t firstScreenRow, bool reduced, float pw, float ph, float x0,
                      float y0, const std::string& target) {
    RunScanTraceEngine(target, [&](TraceBlocks& blocks, TFileVar& out) {
        // The chain is built from its end to its start, because each step refers to the one that
        // receives its points.
        TraceRecordWriter writer(out, kTraceRecordBuffer, factor, firstScreenRow, reduced, pw, ph, x0, y0);
        OutlinePointStage stage(writer);
        auto emit = [&stage](uint8_t op, TracePointF p) { stage.Push(op, p); };
        CornerSequence<decltype(emit)> corners(emit, false);
        auto next = [&corners](uint8_t op, TracePointF p) { corners.Offer(op, p); };
        HoldBack<decltype(next)> hold(next);
        OutlineWalk<decltype(hold)> walk(blocks, hold, ScanWidth, ScanHeight);
        const bool whole = walk.ScanRows([&] { return CheckTraceCancel() || writer.Failed(); });
        // After a cancel or a failed write, the points still held in the steps are not pushed on.
        if (!whole || writer.Failed()) return;
        // The last contour is closed with the corner at its start pixel, like every other.
        corners.Close();
        // Must follow Close(), which still sends the closing corners into the stage, and come
        // before the writer's flush, which takes the stage's last records.
        stage.Finish();
        writer.Flush();
    });
}

void RunWidthOutlineTracer(int32_t factor, int32_t firstScreenRow, bool reduced, float pw, float ph, float x0,
                           float y0, const std::string& target) {
    RunScanTraceEngine(target, [&](TraceBlocks& blocks, TFileVar& out) {
        TraceRecordWriter writer(out, kWidthRecordBuffer, factor, firstScreenRow, reduced, pw, ph, x0, y0);
        WidthPointList list(writer);
        auto emit = [&list](uint8_t op, TracePointF p) { list.Append(op, p); };
        // The staircase rule is on here, so diagonal steps next to straight ones keep pixel-edge
        // corners: the walk (2,1), (1,0), (0,0) gives the corner (1.5, 0.5).
        CornerSequence<decltype(emit)> corners(emit, true);
        auto next = [&corners](uint8_t op, TracePointF p) { corners.Offer(op, p); };
        HoldBack<decltype(next)> hold(next);
        OutlineWalk<decltype(hold)> walk(blocks, hold, ScanWidth, ScanHeight);
        const bool whole = walk.ScanRows([&] { return CheckTraceCancel() || writer.Failed(); });
        if (!whole || writer.Failed()) return;
        corners.Close();
        // The list writes a contour only at the next move or when full, so the last contour needs
        // this flush after Close() and before the writer's own.
        list.Flush();
        writer.Flush();
    });
}

void TraceOutlines(int32_t factor, int32_t firstScreenRow, bool reduced, float pw, float ph, float x0, float y0,
                   const std::string& target) {
    InTraceFrame([&] { RunOutlineTracer(factor, firstScreenRow, reduced, pw, ph, x0, y0, target); });
}

void TraceWidthOutlines(int32_t factor, int32_t firstScreenRow, bool reduced, float pw, float ph, float x0,
                        float y0, const std::string& target) {
    InTraceFrame([&] { RunWidthOutlineTracer(factor, firstScreenRow, reduced, pw, ph, x0, y0, target); });
}

}  // namespace zevo
