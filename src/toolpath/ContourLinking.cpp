/*
 * Reads a whole vector file into memory, orders its contours greedily by the nearest start, and
 * appends them to an existing file as one path with as few moves as the link rules allow. The
 * contour table supplies record ranges and end points, a grid over the starts picks each next
 * contour, and a buffered writer takes the copied records. ReliefStatus carries the outcome
 * through all stages, so the source is deleted only if it is still 0 after the destination was
 * closed. A small mapping turns that status into the error code callers report.
 */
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
#include "toolpath/StartGrid.h"
#include "toolpath/ToolpathServices.h"

namespace zevo {

namespace {

constexpr int32_t kChunkRecords = 5000;
constexpr int kCopyPen = 13;  // draw mode: copy with the pen colour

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
        // The comparison covers every byte, so a point at the same place with another op is kept.
        // last_ outlives a flush, which catches repeats across two chunks, but records already in
        // the file at opening are not compared.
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
            // The status is set before the cut back, and the results of the seek and truncation
            // are taken and dropped, so the short write remains the reported error.
            ReliefStatus = kReliefStatusBlock;
            failed_ = true;
            TakeIOResult();
            SeekFile(file_, former_);
            TruncateFile(file_);
            TakeIOResult();
        }
        buffer_.clear();
    }

    // Must be called at the end: there is no flushing destructor, and up to 4999 records may still
    // wait in the buffer.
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
    // Index of the last contour, not their number: -1 means none, and 0 means one.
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
            // An allocation that fell short leaves read at 0, so it is reported like a short read.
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
    // Opened only after the source was read and its table built, so a failure up to here leaves
    // the destination untouched.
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
            // For a linked start A followed by a point B, A is written as a point and the path
            // runs from the previous end through A to B. Records of other ops ahead of the start
            // are skipped without using up first.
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
        // Searching from this contour's own start gives distance 0, so it is taken first; a tie
        // goes to the earlier one in search order.
        float x = begin.StartX, y = begin.StartY;
        bool unlinked = true;
        // Each turn either takes a contour or sets unlinked, which makes the next turn take one
        // without tests, so the loop ends.
        while (!out.Failed()) {
            double distance = 0;
            const int32_t k = grid.Nearest(x, y, distance);
            if (k < 0) break;
            const TContourEntry& c = entries[static_cast<size_t>(k)];
            // With a ToolRadius of 3.5, a gap of 3 may be linked and one of exactly 3.5 may not,
            // unless linkAlways is set. The boundary test applies in both cases.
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
                // Nearest has just found an unused contour, so there is one to give. It need not
                // be the contour that was refused: the search restarts in file order, not at the
                // near one.
                const TContourEntry& f = entries[static_cast<size_t>(grid.FirstUnused())];
                x = f.StartX;
                y = f.StartY;
            }
        }
    }
    // Closing writes the last chunk and can still fail, so the status is tested only afterwards;
    // deleting earlier could lose the contours.
    out.Close();
    FreeVectorArrayQuiet(records);
    if (ReliefStatus == 0) EraseQuiet(InWorkFolder(source));
}

// A boundary that fails to load does not stop the linking, because LinkContoursInside resets
// ReliefStatus first. The array belongs to this function and is freed here.
void LinkContoursInsideFile(const std::string& source, const std::string& destination,
                            const std::string& boundaryFile, float radius, int16_t pen, bool linkAlways,
                            bool forward) {
    TVectorArray boundary;
    if (!boundaryFile.empty()) LoadVectorArrayQuiet(InWorkFolder(boundaryFile), boundary);
    LinkContoursInside(source, destination, boundary, radius, pen, linkAlways, forward);
    FreeVectorArrayQuiet(boundary);
}

// 1101 and 1103 lie outside the file error range and need their own tests; 1011 falls inside it
// and comes back unchanged.
int32_t CalcErrorForReliefStatus(int16_t status) {
    if (status == 0) return 0;
    if (status == kErrCancelled) return kErrCancelled;
    if (status == kReliefStatusTooFewRecords) return kErrContourNoData;
    if (status == kErrTableOverflow) return kErrContourTooManyPieces;
    if (status >= kErrFileFirst && status <= kErrFileLast) return status;
    return kErrContourImpossible;
}

}  // namespace zevo
