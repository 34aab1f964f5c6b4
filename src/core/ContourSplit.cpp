/*
 * Sorts the contours of one vector file into a closed and an open file in a single pass.
 * JoinContours reads the source block by block and hands the records of each contour to
 * SplitRun::Add; Finish then judges the whole contour by its first and last record and writes it
 * through Put, which also draws it. Open has to succeed before the first Add. Once the shared flag
 * failed is set, Put and Finish write nothing more and the reading loop ends.
 */
#include "core/ContourSplit.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/CheckedFiles.h"
#include "core/FilePassHooks.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"

namespace zevo {

namespace {

constexpr int kContourRoom = 500;
constexpr double kClosedDistance = 0.001;

// The files of one run and the contour being collected.
struct SplitRun {
    TFileVar source, closedTarget, openTarget, spill;
    uint16_t closedPen = 0, openPen = 0;
    bool failed = false;

    TVectorRecord contour[kContourRoom];
    TVectorRecord held[kContourRoom];  // the buffer's records while the spilled ones go out
    int collected = 0;      // records in contour
    int32_t spilled = 0;    // records in the spill file
    // Kept apart from the buffer, since the contour's start may already be in the spill file when
    // Finish compares the two ends.
    TVectorRecord first{}, last{};
    TVectorRecord input[kBlockRecords];

    bool Open(const std::string& sourceName, const std::string& closedName, const std::string& openName) {
        AssignFileChecked(source, sourceName);
        ResetFileChecked(source, sizeof(TVectorRecord), 0);
        for (TFileVar* target : {&closedTarget, &openTarget}) {
            AssignFileChecked(*target, target == &closedTarget ? closedName : openName);
            ResetFileChecked(*target, sizeof(TVectorRecord), 2);
            if (target->IsOpen()) SeekFile(*target, FileSizeChecked(*target));
        }
        AssignFileChecked(spill, WorkFilePath(kContourSpillFile));
        RewriteFileChecked(spill, sizeof(TVectorRecord));
        return source.IsOpen() && closedTarget.IsOpen() && openTarget.IsOpen() && spill.IsOpen();
    }

    // Closes only what is open, so it also serves after an Open that got only some of the files.
    void CloseAll() {
        for (TFileVar* f : {&source, &closedTarget, &openTarget, &spill})
            if (f->IsOpen()) CloseFileChecked(*f);
    }

    // A full buffer is spilled only when one more record arrives, so a contour of exactly 500
    // records needs no spill. With 1200 records it spills at the 501st and the 1001st: 1000
    // records are then in the file and 200 in the buffer.
    void Add(const TVectorRecord& r) {
        if (collected == 0 && spilled == 0) first = r;
        last = r;
        if (collected == kContourRoom) {
            uint16_t written = 0;
            BlockWriteChecked(spill, contour, kContourRoom, written);
            if (written != kContourRoom) failed = true;
            spilled += written;
            collected = 0;
        }
        contour[collected++] = r;
    }

    // Writes count records to the target, each drawn.
    void Put(TFileVar& target, const TVectorRecord* records, int count) {
        if (count <= 0 || failed) return;
        uint16_t written = 0;
        BlockWriteChecked(target, records, static_cast<uint16_t>(count), written);
        if (written != count) failed = true;
        for (int i = 0; i < written; ++i) DrawPassRecordHook(records[i]);
    }

    // Writes the contour collected so far to the target of its kind and empties it.
    void Finish() {
        const int32_t count = spilled + collected;
        if (!failed && count >= 2) {
            // Without the test for more than 2 records, a start and a single point on the same
            // spot would count as closed.
            const bool closed = count > 2 && std::fabs(static_cast<double>(first.X) - last.X) <= kClosedDistance &&
                                std::fabs(static_cast<double>(first.Y) - last.Y) <= kClosedDistance;
            TFileVar& target = closed ? closedTarget : openTarget;
            SetDrawColour(closed ? closedPen : openPen);
            if (spilled > 0) {
                // The spilled records go first, read back through the buffer.
                std::copy_n(contour, collected, held);
                SeekFile(spill, 0);
                int32_t left = spilled;
                while (left > 0 && !failed) {
                    uint16_t read = 0;
                    BlockReadChecked(spill, contour, static_cast<uint16_t>(std::min<int32_t>(left, kContourRoom)), read);
                    if (read == 0) {
                        // An empty read would leave the remaining count unchanged, and the loop
                        // would never end.
                        failed = true;
                        break;
                    }
                    Put(target, contour, read);
                    left -= read;
                }
                // Reading back overwrote the buffer, so the contour's tail returns from held and
                // is written last, in its place.
                std::copy_n(held, collected, contour);
            }
            Put(target, contour, collected);
            // The comparison is exact here: a last point 0.0005 off the start passes as closed but
            // still needs the closing record, while one exactly on it must not be doubled.
            if (closed && (first.X != last.X || first.Y != last.Y)) {
                const TVectorRecord closing{op::Point, first.X, first.Y, first.Z};
                Put(target, &closing, 1);
            }
        }
        // Also reached when the contour was dropped, because Add takes a record as the first only
        // while both counts are 0.
        collected = 0;
        if (spilled > 0) {
            // The next long contour must spill from record 0 on, where reading back begins.
            SeekFile(spill, 0);
            TruncateFile(spill);
            spilled = 0;
        }
    }
};

}  // namespace

void JoinContours(bool& failed, const std::string& source, const std::string& closedTarget, uint16_t closedPen,
                  const std::string& openTarget, uint16_t openPen) {
    failed = false;
    if (GetRecordCount(source) < 2) return;
    auto run = std::make_unique<SplitRun>();
    run->closedPen = closedPen;
    run->openPen = openPen;
    if (!run->Open(source, closedTarget, openTarget)) {
        run->CloseAll();
        failed = true;
        ShowErrorMessage(kMsgWriteError);
        return;
    }

    // An extents head is passed over.
    uint16_t read = 0;
    BlockReadChecked(run->source, run->input, 2, read);
    // Both records must match; otherwise the file goes back to its beginning so that they are read
    // again as data.
    if (!(read == 2 && run->input[0].Op == op::ExtentsMin && run->input[1].Op == op::ExtentsMax))
        SeekFile(run->source, 0);

    bool previousWasStart = false;
    bool inContour = false;
    TVectorRecord start{};
    do {
        BlockReadChecked(run->source, run->input, kBlockRecords, read);
        for (uint16_t i = 0; i < read && !run->failed; ++i) {
            const TVectorRecord r = run->input[i];
            if (r.Op == op::ContourStart) {
                // The start is only held until a point follows. Of several starts in a row the
                // last one counts, and the contour being collected is finished only when the new
                // one gets its first point.
                start = r;
                previousWasStart = true;
            } else if (r.Op == op::Point || r.Op == op::Point3D) {
                if (previousWasStart) {
                    if (inContour) run->Finish();
                    inContour = true;
                    run->Add(start);
                    previousWasStart = false;
                }
                if (inContour) run->Add(r);
            }
        }
        if (read == kBlockRecords && PassEscapeHook()) run->failed = true;
    } while (read == kBlockRecords && !run->failed);
    // No further start comes to finish the last contour.
    if (inContour) run->Finish();
    run->CloseAll();
    failed = run->failed;
    if (failed) ShowErrorMessage(kMsgWriteError);
}

}  // namespace zevo
