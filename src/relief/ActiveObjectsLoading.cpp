/*
 * Reads a file of vector records into a buffer and prepares it for further use: the extents of the
 * records are taken, pen-up points become contour starts, 3D points become plain points, and an
 * enclosing rectangle can be added. The box functions share one helper and differ in how they
 * treat a count over the limit, by a message or by ReliefStatus. AppendFrameContour widens a box
 * that was taken earlier, so it comes after them.
 */
#include "relief/ActiveObjectsLoading.h"

#include <algorithm>

#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/ErrorNumbers.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/WorkFiles.h"

namespace zevo {

namespace {

void WarnTooManyRecords() { ShowWarning(GetMessageText(kMsgTooManyRecords, -39)); }

// The box of the first n records (n within the buffer), pen-up points made starts.
void TakeBox(std::vector<TVectorRecord>& records, int32_t n, TWorldRect& box) {
    box = TWorldRect{};
    // Inverted extents, so that the first record replaces all four sides through min and max.
    box.X1 = box.Y1 = kEmptyExtent;
    box.X2 = box.Y2 = -kEmptyExtent;
    if (n <= 1) return;
    // n can exceed the buffer, since GetVectorBufferBoxMsg passes 100,000 for a larger count
    // whatever the buffer holds.
    n = std::min<int32_t>(n, static_cast<int32_t>(records.size()));
    // The packed fields are read into values; no reference binds to them.
    float x1 = box.X1, y1 = box.Y1, x2 = box.X2, y2 = box.Y2;
    for (int32_t k = 0; k < n; ++k) {
        TVectorRecord& r = records[static_cast<size_t>(k)];
        const float x = r.X, y = r.Y;
        x1 = std::min(x1, x);
        y1 = std::min(y1, y);
        x2 = std::max(x2, x);
        y2 = std::max(y2, y);
        // The record has already widened the box, so a pen-up position counts towards the extents
        // too; its Z stays as it was.
        if (r.Op == op::Point && r.Z <= -10000.0f) r.Op = op::ContourStart;
    }
    box.X1 = x1;
    box.Y1 = y1;
    box.X2 = x2;
    box.Y2 = y2;
}

}  // namespace

void LoadActiveObjects(std::vector<TVectorRecord>& records, int32_t& count) {
    count = 0;
    records.assign(static_cast<size_t>(kActiveObjectsBufferRecords), TVectorRecord{});
    TFileVar f;
    AssignFileChecked(f, WorkFilePath(kActiveObjectsFile));
    ResetFileChecked(f, sizeof(TVectorRecord), 2);
    if (f.IsOpen()) {
        int32_t done = 0;
        BlockReadLong(f, records.data(), kActiveObjectsBufferRecords, done);
        count = std::clamp<int32_t>(done, 0, kActiveObjectsBufferRecords);
        CloseFileChecked(f);
    }
    records.resize(static_cast<size_t>(count));
    // A file of exactly 100,000 records warns as well, because the read stops there and cannot
    // tell whether more follow.
    if (count >= kActiveObjectsBufferRecords) WarnTooManyRecords();
}

void GetVectorBufferBoxMsg(std::vector<TVectorRecord>& records, int32_t n, TWorldRect& box) {
    if (n > kActiveObjectsBufferRecords - 1) {
        WarnTooManyRecords();
        // With n = 150,000 the records from index 100,000 on neither widen the box nor have their
        // op changed.
        n = kActiveObjectsBufferRecords;
    }
    TakeBox(records, n, box);
}

void LoadActiveObjectsBox(std::vector<TVectorRecord>& records, TWorldRect& box, int32_t& count) {
    count = 0;
    LoadActiveObjects(records, count);
    // TakeBox is called directly, because GetVectorBufferBoxMsg would warn a second time for a
    // full buffer.
    TakeBox(records, count, box);
}

void GetVectorBufferBox(std::vector<TVectorRecord>& records, int32_t n, TWorldRect& box) {
    if (n > kActiveObjectsBufferRecords - 1) {
        ReliefStatus = kErrTableOverflow;
        box = TWorldRect{};
        box.X1 = box.Y1 = kEmptyExtent;
        box.X2 = box.Y2 = -kEmptyExtent;
        return;
    }
    TakeBox(records, n, box);
}

void LinesToPoints(std::vector<TVectorRecord>& records, int32_t n) {
    n = std::min<int32_t>(n, static_cast<int32_t>(records.size()));
    for (int32_t k = 0; k < n; ++k)
        if (records[static_cast<size_t>(k)].Op == op::Point3D) records[static_cast<size_t>(k)].Op = op::Point;
}

void AppendFrameContour(std::vector<TVectorRecord>& records, TWorldRect& box, const TReliefHeader& header,
                        int32_t& newCount, int32_t count) {
    constexpr float kWiden = 0.01f;
    // Packed fields are read into values: no reference binds to them.
    const float plateX1 = PlateRect.X1, plateY1 = PlateRect.Y1, plateX2 = PlateRect.X2;
    const float plateY2 = PlateRect.Y2 + header.CellSizeY;
    // With a box X1 of 5 and a plate X1 of 0 the frame starts at 0; with a box X1 of -3 it starts
    // at -3.01.
    const float x1 = std::min(box.X1 - kWiden, plateX1), y1 = std::min(box.Y1 - kWiden, plateY1);
    const float x2 = std::max(box.X2 + kWiden, plateX2), y2 = std::max(box.Y2 + kWiden, plateY2);
    box.X1 = x1;
    box.Y1 = y1;
    box.X2 = x2;
    box.Y2 = y2;
    count = std::max<int32_t>(count, 0);
    // The buffer only grows here: records past count + 5 stay, and the five from count on are
    // overwritten.
    if (records.size() < static_cast<size_t>(count) + 5) records.resize(static_cast<size_t>(count) + 5);
    const TVectorRecord frame[5] = {{op::ContourStart, x1, y1, 0}, {op::Point, x2, y1, 0}, {op::Point, x2, y2, 0},
                                    {op::Point, x1, y2, 0},        {op::Point, x1, y1, 0}};
    std::copy(frame, frame + 5, records.begin() + count);
    newCount = count + 5;
}

}  // namespace zevo
