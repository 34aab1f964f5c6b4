// The row scan and the eight-neighbour walk of the outline engines, and the setting-up of
// the raster blocks that every run shares.
//
// The walk is that of the centre-line tracer (image/CentreLineTracer.h) with one
// difference: every pixel stepped on is marked and offered as a draw, also when a walk
// has visited it before, so that each walk describes the whole boundary of its ink area
// and ends on its start pixel. The walk keeps the ink on its right on the screen (rows
// counted downward): outer boundaries run clockwise, the boundaries of holes
// counter-clockwise. The start pixel is offered as a move.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/VectorRecords.h"
#include "image/CentreLineTracer.h"
#include "image/TraceBlocks.h"

namespace zevo {

inline constexpr uint8_t kTraceOpDraw = 10;
inline constexpr uint8_t kTraceOpMove = 11;
// A corner between two straight runs of a width outline, written as op 18.
inline constexpr uint8_t kTraceOpCorner = 18;

// Walks the boundaries of the raster's ink. Sink::Offer(op, column, row) receives the
// walked pixels; the sink must outlive the walk.
template <class Sink>
class OutlineWalk {
public:
    OutlineWalk(TraceBlocks& blocks, Sink& sink, int32_t width, int32_t height)
        : blocks_(blocks), sink_(sink), width_(width), height_(height) {}

    // Scans rows 1 ... height - 2 for unmarked edges of ink and walks from each. cancel()
    // is asked before every row; true stops the scan. False when the scan stopped early
    // (cancelled, or the block swap failed).
    bool ScanRows(const std::function<bool()>& cancel) {
        const int32_t B = width_ / 8;
        for (int32_t r = 1; r <= height_ - 2; ++r) {
            if (cancel() || blocks_.Failed()) return false;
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
        return !blocks_.Failed();
    }

private:
    static constexpr std::array<int32_t, 8> kDx{1, 1, 0, -1, -1, -1, 0, 1};
    static constexpr std::array<int32_t, 8> kDy{0, -1, -1, -1, 0, 1, 1, 1};

    bool Ink(int32_t c, int32_t r, int d) {
        return blocks_.IsInk(c + kDx[static_cast<size_t>(d)], r + kDy[static_cast<size_t>(d)]);
    }

    // Follows the ink from pixel (c, r), the first look turning clockwise from direction d.
    void TraceFromPixel(int32_t c, int32_t r, int d) {
        int found = -1;
        for (int look = 0; look < 8; ++look) {
            d = (d + 7) & 7;
            if (Ink(c, r, d) && !blocks_.IsMarked(c + kDx[static_cast<size_t>(d)], r + kDy[static_cast<size_t>(d)])) {
                found = d;
                break;
            }
        }
        if (found < 0) return;
        sink_.Offer(kTraceOpMove, c, r);
        int32_t x = c, y = r;
        int arrival = found;
        Step(x, y, arrival);
        // Marks set at each direction of arrival at the start: arriving again the same
        // way without a new mark would repeat the walk for ever.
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
                if (Ink(x, y, dir)) break;
            }
            arrival = dir;
            Step(x, y, arrival);
        }
    }

    void Step(int32_t& x, int32_t& y, int d) {
        x += kDx[static_cast<size_t>(d)];
        y += kDy[static_cast<size_t>(d)];
        if (!blocks_.IsMarked(x, y)) {
            blocks_.SetMark(x, y);
            ++marksSet_;
        }
        sink_.Offer(kTraceOpDraw, x, y);
    }

    // True when a neighbour of the start pixel is ink and not visited while fewer than two
    // are ink and visited: the walk goes on through the start.
    bool IsTraceContinuing(int32_t c, int32_t r, int back) {
        int fresh = 0, visited = 0;
        int d = back;
        for (int look = 0; look < 8; ++look) {
            d = (d + 7) & 7;
            if (!Ink(c, r, d)) continue;
            if (blocks_.IsMarked(c + kDx[static_cast<size_t>(d)], r + kDy[static_cast<size_t>(d)]))
                ++visited;
            else
                ++fresh;
        }
        return fresh > 0 && visited < 2;
    }

    TraceBlocks& blocks_;
    Sink& sink_;
    const int32_t width_;
    const int32_t height_;
    int64_t marksSet_ = 0;
};

// Buffers the records a tracer writes and writes them to the target when the buffer is
// full and on Flush; a short write shows message 8 once, sets CalcErrorCode to kErrBlock
// (unless already set) and drops every later record.
class TraceRecordBuffer {
public:
    TraceRecordBuffer(TFileVar& out, int32_t capacity) : out_(out), capacity_(capacity) {
        buffer_.reserve(static_cast<size_t>(capacity));
    }

    void Put(const TVectorRecord& record) {
        buffer_.push_back(record);
        if (static_cast<int32_t>(buffer_.size()) >= capacity_) Flush();
    }

    void Flush();

    [[nodiscard]] bool Failed() const { return failed_; }

private:
    TFileVar& out_;
    const int32_t capacity_;
    std::vector<TVectorRecord> buffer_;
    bool failed_ = false;
};

// How the setting-up of a run ended.
enum class TraceSetup {
    Traced,      // the engine ran
    NoRaster,    // no raster, or one the block table cannot hold (message 4143 shown)
    NoDisk,      // the drive cannot hold twice the raster
    FileFailed,  // opening, sizing or creating a file failed
};

// Opens the raster file (read and write), checks the disk against twice the raster's size,
// creates the work file and the target (13-byte records), clears the raster's first and
// last row in the file, loads the blocks with the free memory of TraceFreeMemoryTestSeam
// and runs engine(blocks, target file). The files are closed before it returns. The file
// operations are the checked ones (CalcErrorCode 1001 ... 1011 on a failure).
TraceSetup RunTraceOnBlocks(const std::string& rasterFile, const std::string& workFile, const std::string& target,
                            int32_t width, int32_t height, int64_t diskFree,
                            const std::function<void(TraceBlocks&, TFileVar&)>& engine);

// RunTraceOnBlocks on "Scan0.TMP" (ScanWidth x ScanHeight) with the work file "Scan1.TMP"
// and the free disk of TraceDiskFreeTestSeam, for the tracers that report in CalcErrorCode:
// 0 first; a raster the block table cannot hold, or Escape in the engine, end with
// kErrCancelled; too little disk shows message 59 (kMsgNoDiskRoom) and also ends
// with kErrCancelled; file errors keep their checked codes.
void RunScanTraceEngine(const std::string& target, const std::function<void(TraceBlocks&, TFileVar&)>& engine);

// Runs a tracer inside the graphics area's clip with the trace colour set.
void InTraceFrame(const std::function<void()>& run);

}  // namespace zevo
