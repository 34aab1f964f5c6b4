#include "toolpath/ContourLinking.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ContourTable.h"
#include "core/ErrorNumbers.h"
#include "core/QuietFiles.h"
#include "core/RecordFiles.h"
#include "core/TurningSense.h"
#include "core/VectorRecords.h"
#include "toolpath/ToolpathServices.h"

namespace zevo {

namespace {

constexpr int32_t kChunkRecords = 5000;
constexpr int kCopyPen = 13;  // draw mode: copy with the pen colour
constexpr double kInfinite = std::numeric_limits<double>::infinity();

// The straight distance of a start from the current position; +infinity when either
// is not a finite point, so that such starts come last (in search order).
double StartDistance(const TContourEntry& e, float x, float y) {
    const double dx = static_cast<double>(e.StartX) - x, dy = static_cast<double>(e.StartY) - y;
    const double d = std::sqrt(dx * dx + dy * dy);
    return std::isfinite(d) ? d : kInfinite;
}

// The unused starts in a uniform grid. Nearest gives what a scan over the unused entries
// in search order gives when it keeps the first of equally near starts: the smallest
// distance, and of equal distances the smallest number (forward) or the largest
// (backward). Each cell keeps its unused entries at the front of its slice of items.
class StartGrid {
public:
    StartGrid(const std::vector<TContourEntry>& entries, bool forward)
        : e_(entries), forward_(forward), used_(entries.size(), 0), live_(static_cast<int64_t>(entries.size())) {
        const int32_t n = static_cast<int32_t>(entries.size());
        next_ = forward ? 0 : n - 1;
        double minX = kInfinite, minY = kInfinite, maxX = -kInfinite, maxY = -kInfinite;
        int32_t finite = 0;
        for (const TContourEntry& c : entries) {
            if (!std::isfinite(c.StartX) || !std::isfinite(c.StartY)) continue;
            ++finite;
            minX = std::min(minX, static_cast<double>(c.StartX));
            maxX = std::max(maxX, static_cast<double>(c.StartX));
            minY = std::min(minY, static_cast<double>(c.StartY));
            maxY = std::max(maxY, static_cast<double>(c.StartY));
        }
        if (finite > 0) {
            const double w = maxX - minX, h = maxY - minY;
            double cell = w > 0 && h > 0 ? std::sqrt(w * h / finite) : std::max(w, h) / finite;
            cell = std::max({cell, w / 4096, h / 4096});
            if (!(cell > 0) || !std::isfinite(cell)) cell = 1;
            minX_ = minX;
            minY_ = minY;
            cell_ = cell;
            cols_ = std::clamp(static_cast<int>(w / cell) + 1, 1, 4096);
            rows_ = std::clamp(static_cast<int>(h / cell) + 1, 1, 4096);
        }
        // Cells as slices of one item array, in the order of the entry numbers.
        const size_t cells = static_cast<size_t>(cols_) * rows_;
        start_.assign(cells + 1, 0);
        count_.assign(cells, 0);
        cellOf_.assign(entries.size(), -1);
        for (int32_t i = 0; i < n; ++i) {
            if (!std::isfinite(e_[i].StartX) || !std::isfinite(e_[i].StartY)) {
                odd_.push_back(i);
                continue;
            }
            cellOf_[i] = static_cast<int32_t>(CellOf(e_[i].StartX, e_[i].StartY));
            ++count_[static_cast<size_t>(cellOf_[i])];
        }
        for (size_t c = 0; c < cells; ++c) start_[c + 1] = start_[c] + count_[c];
        items_.resize(start_[cells]);
        pos_.assign(entries.size(), 0);
        std::vector<uint32_t> fill(start_.begin(), start_.end() - 1);
        for (int32_t i = 0; i < n; ++i) {
            if (cellOf_[i] < 0) continue;
            const uint32_t p = fill[static_cast<size_t>(cellOf_[i])]++;
            items_[p] = i;
            pos_[static_cast<size_t>(i)] = p;
        }
    }

    bool Used(int32_t i) const { return used_[static_cast<size_t>(i)] != 0; }

    void Remove(int32_t i) {
        used_[static_cast<size_t>(i)] = 1;
        --live_;
        const int32_t c = cellOf_[static_cast<size_t>(i)];
        if (c < 0) return;
        const uint32_t last = start_[static_cast<size_t>(c)] + --count_[static_cast<size_t>(c)];
        const uint32_t p = pos_[static_cast<size_t>(i)];
        const int32_t moved = items_[last];
        items_[p] = moved;
        pos_[static_cast<size_t>(moved)] = p;
        items_[last] = i;
        pos_[static_cast<size_t>(i)] = last;
    }

    // The first unused entry in search order; -1 when none is left.
    int32_t FirstUnused() {
        const int32_t n = static_cast<int32_t>(e_.size());
        while (next_ >= 0 && next_ < n && Used(next_)) next_ += forward_ ? 1 : -1;
        return next_ >= 0 && next_ < n ? next_ : -1;
    }

    // The nearest unused start (see above); -1 when none is left.
    int32_t Nearest(float x, float y, double& distance) {
        distance = kInfinite;
        if (live_ == 0) return -1;
        if (!std::isfinite(x) || !std::isfinite(y)) return FirstUnused();
        int32_t best = -1;
        auto consider = [&](int32_t i) {
            const double d = StartDistance(e_[static_cast<size_t>(i)], x, y);
            if (best < 0 || d < distance || (d == distance && Precedes(i, best))) {
                best = i;
                distance = d;
            }
        };
        const int cx = Col(x), cy = Row(y);
        for (int r = 0;; ++r) {
            const int x0 = cx - r, x1 = cx + r, y0 = cy - r, y1 = cy + r;
            auto visit = [&](int gx, int gy) {
                const size_t c = static_cast<size_t>(gy) * cols_ + gx;
                for (uint32_t k = start_[c], end = start_[c] + count_[c]; k < end; ++k) consider(items_[k]);
            };
            // The border of the square (2r + 1 cells a side) around the query's cell.
            for (int gy = std::max(y0, 0); gy <= std::min(y1, rows_ - 1); ++gy) {
                if (gy == y0 || gy == y1) {
                    for (int gx = std::max(x0, 0); gx <= std::min(x1, cols_ - 1); ++gx) visit(gx, gy);
                } else {
                    if (x0 >= 0) visit(x0, gy);
                    if (x1 < cols_ && x1 != x0) visit(x1, gy);
                }
            }
            // Every start outside the square lies at least this far away (less a margin for
            // the rounding of the cell borders).
            double reach = kInfinite;
            if (x0 > 0) reach = std::min(reach, x - (minX_ + x0 * cell_));
            if (x1 < cols_ - 1) reach = std::min(reach, minX_ + (x1 + 1) * cell_ - x);
            if (y0 > 0) reach = std::min(reach, y - (minY_ + y0 * cell_));
            if (y1 < rows_ - 1) reach = std::min(reach, minY_ + (y1 + 1) * cell_ - y);
            if (reach == kInfinite) break;
            if (best >= 0 && reach - 1e-9 * cell_ > distance) break;
        }
        if (best >= 0) return best;
        // Only starts that are no finite points are left: the first of them in search order.
        for (size_t k = 0; k < odd_.size(); ++k) {
            const int32_t i = forward_ ? odd_[k] : odd_[odd_.size() - 1 - k];
            if (!Used(i)) return i;
        }
        return -1;
    }

private:
    bool Precedes(int32_t a, int32_t b) const { return forward_ ? a < b : a > b; }
    int Col(double x) const { return std::clamp(static_cast<int>(std::floor((x - minX_) / cell_)), 0, cols_ - 1); }
    int Row(double y) const { return std::clamp(static_cast<int>(std::floor((y - minY_) / cell_)), 0, rows_ - 1); }
    size_t CellOf(double x, double y) const { return static_cast<size_t>(Row(y)) * cols_ + Col(x); }

    const std::vector<TContourEntry>& e_;
    bool forward_;
    std::vector<uint8_t> used_;
    int64_t live_;
    int32_t next_ = 0;
    double minX_ = 0, minY_ = 0, cell_ = 1;
    int cols_ = 1, rows_ = 1;
    std::vector<uint32_t> start_, count_;
    std::vector<int32_t> items_, cellOf_;
    std::vector<uint32_t> pos_;
    std::vector<int32_t> odd_;  // starts that are no finite points
};

// The destination, appended to through a buffer of 5000 records; a record that repeats
// the last one written is dropped. A failed write cuts the file back to its size at the
// start and stops all further writing.
class Appender {
public:
    explicit Appender(const std::string& name) {
        AssignFile(file_, name);
        ResetWithStatus(file_, sizeof(TVectorRecord), 2);
        if (!file_.IsOpen()) return;
        former_ = FileSizeOf(file_);
        SeekFile(file_, former_);
        if (TakeIOResult() != 0) {
            ReliefStatus = kReliefStatusBlock;
            failed_ = true;
        }
        buffer_.reserve(kChunkRecords);
    }
    bool Open() const { return file_.IsOpen(); }
    bool Failed() const { return failed_; }

    void Put(const TVectorRecord& r) {
        if (haveLast_ && std::memcmp(&r, &last_, sizeof r) == 0) return;
        last_ = r;
        haveLast_ = true;
        buffer_.push_back(r);
        if (buffer_.size() == kChunkRecords) Flush();
    }

    void Flush() {
        if (failed_ || buffer_.empty()) return;
        int32_t written = 0;
        BlockWriteWithStatus(file_, buffer_.data(), static_cast<int32_t>(buffer_.size()), written);
        if (written != static_cast<int32_t>(buffer_.size())) {
            ReliefStatus = kReliefStatusBlock;
            failed_ = true;
            TakeIOResult();
            SeekFile(file_, former_);
            TruncateFile(file_);
            TakeIOResult();
        }
        buffer_.clear();
    }

    void Close() {
        Flush();
        CloseWithStatus(file_);
    }

private:
    TFileVar file_;
    int64_t former_ = 0;
    bool failed_ = false;
    std::vector<TVectorRecord> buffer_;
    TVectorRecord last_{};
    bool haveLast_ = false;
};

}  // namespace

// Stage 1: the source into memory and the contour table over it. Stage 2: the chain,
// each step taking the nearest unused contour, linked or started anew. Stage 3: the
// source deleted once everything was written.
void LinkContoursInside(const std::string& source, const std::string& destination, const TVectorArray& boundary,
                        float radius, int16_t pen, bool linkAlways, bool forward) {
    ReliefStatus = 0;
    TVectorArray records;
    std::vector<TContourEntry> entries;
    int32_t count = -1;
    {
        TFileVar in;
        AssignFile(in, InWorkFolder(source));
        ResetWithStatus(in, sizeof(TVectorRecord), 0);
        if (ReliefStatus != 0) return;
        const int64_t size = FileSizeOf(in);
        TakeIOResult();
        if (size >= 4 && size <= INT32_MAX) {
            records.Count = static_cast<int32_t>(size);
            AllocVectorArrayQuiet(records);
            int32_t read = 0;
            if (records.Capacity == records.Count) BlockReadWithStatus(in, records.Records, records.Count, read);
            if (read != records.Count) ReliefStatus = kReliefStatusBlock;
        }
        CloseWithStatus(in);
        if (ReliefStatus != 0) {
            FreeVectorArrayQuiet(records);
            return;
        }
        TContourTable table;
        InitContourTable(table);
        BuildContourTable(records, count, table, 0.7f * radius);
        if (ReliefStatus > 1) {
            FreeVectorArrayQuiet(records);
            return;
        }
        entries.reserve(static_cast<size_t>(count + 1));
        for (int32_t i = 0; i <= count; ++i) {
            LoadContourEntry(table, i);
            entries.push_back(table.Current);
        }
        FreeContourTable(table);
    }

    if (pen >= 0) {
        ReliefSetDrawMode(kCopyPen, static_cast<uint16_t>(pen));
        ReliefMoveTo(0, 0);
    }
    Appender out(InWorkFolder(destination));
    if (!out.Open()) {
        FreeVectorArrayQuiet(records);
        return;
    }

    // Copies records FirstRecord .. LastRecord of one contour (ops 10, 11 and 12 only).
    auto copyContour = [&](const TContourEntry& c, bool linked) {
        bool first = true;
        for (int32_t k = c.FirstRecord; k <= c.LastRecord && k < records.Count; ++k) {
            TVectorRecord r = records.Records[k];
            if (!IsContourOp(r.Op)) continue;
            if (first && linked) {
                first = false;
                const uint8_t after = k + 1 < records.Count ? records.Records[k + 1].Op : op::Empty;
                if (after != op::Point && after != op::ContourStart) continue;
                r.Op = op::Point;
            }
            first = false;
            out.Put(r);
            if (pen >= 0) {
                if (r.Op == op::ContourStart)
                    ReliefMoveTo(r.X, r.Y);
                else
                    ReliefLineTo(r.X, r.Y);
            }
        }
    };

    if (count >= 0) {
        StartGrid grid(entries, forward);
        const TContourEntry& begin = entries[static_cast<size_t>(forward ? 0 : count)];
        float x = begin.StartX, y = begin.StartY;
        bool unlinked = true;
        while (!out.Failed()) {
            double distance = 0;
            const int32_t k = grid.Nearest(x, y, distance);
            if (k < 0) break;
            const TContourEntry& c = entries[static_cast<size_t>(k)];
            if (unlinked || ((distance < c.ToolRadius || linkAlways) &&
                             !SegmentCrossesContours(boundary, x, y, c.StartX, c.StartY))) {
                copyContour(c, !unlinked);
                grid.Remove(k);
                x = c.EndX;
                y = c.EndY;
                unlinked = false;
            } else {
                // The first unused contour in search order comes next, with a move.
                unlinked = true;
                const TContourEntry& f = entries[static_cast<size_t>(grid.FirstUnused())];
                x = f.StartX;
                y = f.StartY;
            }
        }
    }
    out.Close();
    FreeVectorArrayQuiet(records);
    if (ReliefStatus == 0) EraseQuiet(InWorkFolder(source));
}

void LinkContoursInsideFile(const std::string& source, const std::string& destination,
                            const std::string& boundaryFile, float radius, int16_t pen, bool linkAlways,
                            bool forward) {
    TVectorArray boundary;
    if (!boundaryFile.empty()) LoadVectorArrayQuiet(InWorkFolder(boundaryFile), boundary);
    LinkContoursInside(source, destination, boundary, radius, pen, linkAlways, forward);
    FreeVectorArrayQuiet(boundary);
}

int32_t CalcErrorForReliefStatus(int16_t status) {
    if (status == 0) return 0;
    if (status == kErrCancelled) return kErrCancelled;
    if (status == kReliefStatusTooFewRecords) return kErrContourNoData;
    if (status == kErrTableOverflow) return kErrContourTooManyPieces;
    if (status >= kErrFileFirst && status <= kErrFileLast) return status;
    return kErrContourImpossible;
}

}  // namespace zevo
