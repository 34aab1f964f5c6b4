#include "image/CentreLineTracer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ErrorNumbers.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/SystemServices.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "image/ScanRaster.h"
#include "image/TraceBlocks.h"
#include "image/TraceWalk.h"
#include "platform/Dc.h"
#include "ui/Panels.h"
#include "ui/Questions.h"

namespace zevo {

TestSeam<int64_t(int16_t)> TraceDiskFreeTestSeam{GetDiskFree};
TestSeam<int32_t()> TraceFreeMemoryTestSeam{GetFreeMemory};

bool GetTraceBlockLayout(int32_t width, int32_t height, TTraceBlockLayout& layout) {
    layout = TTraceBlockLayout{};
    if (width <= 0 || height <= 0 || width / 8 <= 0) return false;
    const int32_t rows = kTraceBlockPixels / width;
    if (rows <= 0) return false;
    const int64_t blocks = (int64_t{height} + rows - 1) / rows;
    if (blocks > kTraceMaxBlocks) return false;
    layout.RowsPerBlock = rows;
    layout.BytesPerRow = width / 8;
    layout.BlockBytes = rows * layout.BytesPerRow;
    layout.Blocks = static_cast<int32_t>(blocks);
    return true;
}

namespace {

constexpr std::array<int32_t, 8> kDx{1, 1, 0, -1, -1, -1, 0, 1};
constexpr std::array<int32_t, 8> kDy{0, -1, -1, -1, 0, 1, 1, 1};
// A point list of this many points or more is cut.
constexpr int32_t kPointListCut = 127;
constexpr uint8_t kOpMove = 11;
constexpr uint8_t kOpDraw = 10;
constexpr uint16_t kTraceColour = 1;

// ---- The centre-line engine -------------------------------------------------------------------

struct TracePoint {
    int32_t c = 0;
    int32_t r = 0;
};

class CentreLineEngine {
public:
    CentreLineEngine(TraceBlocks& blocks, TFileVar& out, int32_t factor, int32_t firstScreenRow, bool reduced,
                     float pw, float ph, float x0, float y0)
        : blocks_(blocks),
          records_(out, kTraceRecordBuffer),
          factor_(std::max(factor, 1)),
          firstScreenRow_(firstScreenRow),
          reduced_(reduced),
          pw_(pw),
          ph_(ph),
          x0_(x0),
          y0_(y0),
          tolerance_(static_cast<float>(ScanLineWidthClass) / 4.0f),
          mode_(ScanTraceKind == 0 ? 0 : ScanTraceKind == 4 ? 2 : 1),
          turnsOnly_(ScanTraceKind == 4) {
        list_.reserve(kPointListCut + 1);
    }

    // Scans rows 1 ... ScanHeight - 2 for the edges of ink and walks each unvisited one.
    // False when the run stopped early (Escape, a failed write or swap).
    bool ScanRows() {
        const int32_t B = ScanWidth / 8;
        for (int32_t r = 1; r <= ScanHeight - 2; ++r) {
            if (CheckTraceCancel() || records_.Failed() || blocks_.Failed()) return false;
            bool inside = false;
            for (int32_t i = 0; i < B; ++i) {
                const uint8_t v = blocks_.GetTraceRasterByte(r, i);
                if (v == (inside ? 0xFF : 0x00)) continue;
                for (int32_t bit = 0; bit < 8; ++bit) {
                    const int32_t c = 8 * i + bit;
                    const bool ink = (v & (0x80 >> bit)) != 0;
                    if (!inside && ink) {
                        if (!blocks_.IsMarked(c, r)) TraceFromPixel(c, r, 4);
                        inside = true;
                    } else if (inside && !ink) {
                        if (!blocks_.IsMarked(c - 1, r)) TraceFromPixel(c - 1, r, 0);
                        inside = false;
                    }
                }
            }
        }
        return !(records_.Failed() || blocks_.Failed());
    }

    // The end of a run that was not cancelled: the point list, the last pending draw and
    // the buffer are written.
    void Finish() {
        FlushTracePointList();
        if (pendingValid_ && pendingOp_ == kOpDraw) WriteTraceRecord(kOpDraw, pending_);
        records_.Flush();
    }

private:
    // ---- The walk ---------------------------------------------------------------------------

    // Follows the ink from pixel (c, r), the first look turning clockwise from direction d.
    void TraceFromPixel(int32_t c, int32_t r, int d) {
        int found = -1;
        for (int look = 0; look < 8; ++look) {
            d = (d + 7) & 7;
            const int32_t nc = c + kDx[static_cast<size_t>(d)], nr = r + kDy[static_cast<size_t>(d)];
            if (blocks_.IsInk(nc, nr) && !blocks_.IsMarked(nc, nr)) {
                found = d;
                break;
            }
        }
        if (found < 0) return;
        PushTracePoint(kOpMove, TracePoint{c, r}, -1);
        int32_t x = c, y = r;
        int arrival = found;
        Step(x, y, arrival);
        // Marks set so far, at each direction of arrival at the start: a second arrival
        // in the same direction without a new mark would repeat the walk for ever.
        std::array<int64_t, 8> marksAtStart;
        marksAtStart.fill(-1);
        for (;;) {
            if (x == c && y == r) {
                if (!IsTraceContinuing(c, r, (arrival + 4) & 7)) return;
                if (marksAtStart[static_cast<size_t>(arrival)] == marksSet_) return;
                marksAtStart[static_cast<size_t>(arrival)] = marksSet_;
            }
            int dir = (arrival + 4) & 7;
            for (int look = 0; look < 8; ++look) {
                dir = (dir + 7) & 7;
                if (blocks_.IsInk(x + kDx[static_cast<size_t>(dir)], y + kDy[static_cast<size_t>(dir)])) break;
            }
            arrival = dir;
            Step(x, y, arrival);
        }
    }

    // Moves to the neighbour in direction d and offers it: a visited pixel as a move, any
    // other marked and offered as a draw.
    void Step(int32_t& x, int32_t& y, int d) {
        x += kDx[static_cast<size_t>(d)];
        y += kDy[static_cast<size_t>(d)];
        if (blocks_.IsMarked(x, y)) {
            PushTracePoint(kOpMove, TracePoint{x, y}, d);
        } else {
            blocks_.SetMark(x, y);
            ++marksSet_;
            PushTracePoint(kOpDraw, TracePoint{x, y}, d);
        }
    }

    // True when a neighbour of the start pixel is ink and not visited while fewer than two
    // are ink and visited: the walk goes on through the start.
    bool IsTraceContinuing(int32_t c, int32_t r, int back) {
        int fresh = 0, visited = 0;
        int d = back;
        for (int look = 0; look < 8; ++look) {
            d = (d + 7) & 7;
            const int32_t nc = c + kDx[static_cast<size_t>(d)], nr = r + kDy[static_cast<size_t>(d)];
            if (!blocks_.IsInk(nc, nr)) continue;
            if (blocks_.IsMarked(nc, nr))
                ++visited;
            else
                ++fresh;
        }
        return fresh > 0 && visited < 2;
    }

    // ---- The point stage --------------------------------------------------------------------
    // One offered point is always held pending; the list holds the points of the current
    // chain, oldest first. Points are pixel columns and rows; the tolerance is in pixels.

    void PushTracePoint(uint8_t op, TracePoint p, int arrival) {
        if (op == kOpDraw && pendingValid_ && pendingOp_ == kOpMove) {
            if (std::abs(p.c - pending_.c) <= 1 && std::abs(p.r - pending_.r) <= 1) return;  // the move stays
            FlushTracePointList();
            list_.push_back(pending_);
            WriteTraceRecord(kOpMove, pending_);
        } else if (op == kOpDraw && pendingValid_ && pendingOp_ == kOpDraw) {
            AcceptTracePoint(arrival);
        } else if (op == kOpMove && pendingValid_ && pendingOp_ == kOpDraw) {
            AddTracePoint(pending_);
        }
        pending_ = p;
        pendingOp_ = op;
        pendingArrival_ = arrival;
        pendingValid_ = true;
    }

    // The pending draw joins the list as a draw follows it; for ScanTraceKind 4 only when
    // the walk turns there.
    void AcceptTracePoint(int nextArrival) {
        if (turnsOnly_ && nextArrival == pendingArrival_) return;
        AddTracePoint(pending_);
    }

    // Distances from the line through a and b (from a when the two coincide). The line's
    // length is worked out once for all the points measured against it.
    class LineDistance {
    public:
        LineDistance(TracePoint a, TracePoint b)
            : a_(a), dx_(b.c - a.c), dy_(b.r - a.r), length_(std::hypot(dx_, dy_)) {}
        double operator()(TracePoint p) const {
            if (length_ == 0) return std::hypot(p.c - a_.c, p.r - a_.r);
            return std::abs(dx_ * (p.r - a_.r) - dy_ * (p.c - a_.c)) / length_;
        }

    private:
        TracePoint a_;
        double dx_, dy_, length_;
    };

    // Appends the point as list[N] and cuts the list when it grew too long, closed on its
    // first point or bent beyond the tolerance.
    void AddTracePoint(TracePoint p) {
        const auto n = static_cast<int32_t>(list_.size());
        list_.push_back(p);
        if (n < 2) return;
        bool cut = n >= kPointListCut || (p.c == list_[0].c && p.r == list_[0].r);
        const LineDistance fromChord(list_[0], p);
        for (int32_t i = 1; i < n && !cut; ++i)
            if (fromChord(list_[static_cast<size_t>(i)]) > tolerance_) cut = true;
        if (!cut) return;
        switch (mode_) {
            case 0:
                if (n > 2) WriteTraceRecord(kOpDraw, list_[static_cast<size_t>(n / 2)]);
                KeepFrom(n - 1);
                break;
            case 1: {
                int32_t k = n - 1;
                for (int32_t i = 1; i < n - 1; ++i)
                    if (fromChord(list_[static_cast<size_t>(i)]) >= tolerance_) {
                        k = i;
                        break;
                    }
                KeepFrom(k);
                break;
            }
            default:
                if (n > 3) {
                    WriteTraceRecord(kOpDraw, list_[1]);
                    KeepFrom(n - 2);
                } else {
                    if (n == 3) WriteTraceRecord(kOpDraw, list_[1]);
                    KeepFrom(n - 1);
                }
                break;
        }
        WriteTraceRecord(kOpDraw, list_[0]);
    }

    void KeepFrom(int32_t k) { list_.erase(list_.begin(), list_.begin() + k); }

    // Writes what the list still holds at the end of a chain and empties it.
    void FlushTracePointList() {
        const auto n = static_cast<int32_t>(list_.size());
        if (mode_ == 1) {
            int32_t anchor = 0;
            while (n - anchor > 2) {
                int32_t j = anchor + 1;
                const LineDistance fromChord(list_[static_cast<size_t>(anchor)], list_[static_cast<size_t>(n - 1)]);
                while (j < n - 1 && fromChord(list_[static_cast<size_t>(j)]) <= tolerance_) ++j;
                WriteTraceRecord(kOpDraw, list_[static_cast<size_t>(j)]);
                anchor = j;
            }
            if (anchor != n - 1 && n > 0) WriteTraceRecord(kOpDraw, list_[static_cast<size_t>(n - 1)]);
        } else {
            if (n > 2) WriteTraceRecord(kOpDraw, list_[static_cast<size_t>(n - 2)]);
            if (n > 1) WriteTraceRecord(kOpDraw, list_[static_cast<size_t>(n - 1)]);
        }
        list_.clear();
    }

    // ---- Output -----------------------------------------------------------------------------

    // Buffers the record of pixel p and draws it (a line for op 10, a move for op 11).
    void WriteTraceRecord(uint8_t op, TracePoint p) {
        const TVectorRecord record{op, static_cast<float>(p.c) * pw_ + x0_,
                                   static_cast<float>(ScanHeight - p.r) * ph_ + y0_, 0.0f};
        records_.Put(record);
        const int32_t row = p.r - firstScreenRow_;
        const int x = reduced_ ? p.c / factor_ : p.c * factor_;
        const int y = reduced_ ? row / factor_ : row * factor_;
        if (op == kOpDraw)
            LineToPoint(x, y);
        else
            MoveToPoint(x, y);
    }

    // Escape waiting: asks message 29; yes cancels. Any other waiting key is consumed.
    bool CheckTraceCancel() {
        const bool cancelled = EscapePressed();
        SetDrawMode(platform::R2_COPYPEN, kTraceColour);
        return cancelled;
    }

    TraceBlocks& blocks_;
    TraceRecordBuffer records_;
    const int32_t factor_;
    const int32_t firstScreenRow_;
    const bool reduced_;
    const float pw_, ph_, x0_, y0_;
    const float tolerance_;
    const int mode_;
    const bool turnsOnly_;
    std::vector<TracePoint> list_;
    TracePoint pending_;
    uint8_t pendingOp_ = kOpMove;
    int pendingArrival_ = -1;
    bool pendingValid_ = false;
    int64_t marksSet_ = 0;
};

}  // namespace

void RunCentreLineTracer(int32_t factor, int32_t firstScreenRow, bool reduced, float pw, float ph, float x0,
                         float y0, const std::string& target) {
    RunScanTraceEngine(target, [&](TraceBlocks& blocks, TFileVar& out) {
        CentreLineEngine engine(blocks, out, factor, firstScreenRow, reduced, pw, ph, x0, y0);
        if (engine.ScanRows()) engine.Finish();
    });
}

void TraceCentreLines(int32_t factor, int32_t firstScreenRow, bool reduced, float pw, float ph, float x0,
                      float y0, const std::string& target) {
    InTraceFrame([&] { RunCentreLineTracer(factor, firstScreenRow, reduced, pw, ph, x0, y0, target); });
}

}  // namespace zevo
