/*
 * Links open contours whose ends lie close together into chains, closes chains that come back to
 * their own start, and rewrites the file with the open contours first and the closed ones oriented
 * after them. A chain grows only at its end, so a pass that leaves open chains is followed by a
 * reversal of the contours and another pass, with the same or a larger tolerance. The passes hand
 * over through work files, so each result must be read before the next step reuses its file.
 * Failures travel in CalcErrorCode, and in ReliefStatus for the orientation; the joining passes
 * never clear CalcErrorCode, so it must be 0 before they start.
 */
#include "toolpath/ContourJoining.h"

#include <cmath>
#include <unordered_map>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/ErrorNumbers.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/RecordFiles.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorFileChecks.h"
#include "core/WorkFiles.h"
#include "platform/Files.h"
#include "toolpath/ContourDirection.h"
#include "toolpath/PathFiles.h"
#include "ui/ErrorReporter.h"
#include "ui/ParamForms.h"
#include "ui/ProgressBar.h"
#include "ui/SpecialDataQuestions.h"
#include "ui/VectorDrawing.h"

namespace zevo {

namespace {

constexpr uint16_t kClosedChainColour = 13;
constexpr uint16_t kOpenChainColour = 14;
constexpr int16_t kReversePen = 12;
constexpr uint16_t kMsgOpenChains = 672;
constexpr int16_t kMsgJoinTitle = 285;
constexpr int16_t kMsgJoinTolerance = 199;
constexpr uint8_t kExitCancelled = 3;
constexpr float kGrowthFactor = 4.0f;

// One contour of a pass: its records first .. last, its start and end point.
struct JoinEntry {
    // Indices into the record list of the pass, both inclusive.
    int64_t first = 0, last = 0;
    // True while the contour still waits to be written. It is cleared when the contour is copied
    // out or joined to a chain, so that no contour is written twice; a start record without points
    // never gets it.
    bool open = false;
    float sx = 0, sy = 0, ex = 0, ey = 0;
};

double Distance(float ax, float ay, float bx, float by) { return std::hypot(double(bx) - ax, double(by) - ay); }

// The contour ends of the entries not yet written, in cells of the tolerance: the nearest
// end within the tolerance is found among the neighbouring cells only. Ends beyond the
// tolerance never join, so the choice is the one a scan over all later contours makes.
class EndGrid {
public:
    // A tolerance of 0 would divide by zero in Index, so the cells then get a size of 0.001. The
    // search radius stays 0 and only ends that coincide are joined.
    EndGrid(const std::vector<JoinEntry>& entries, double tolerance)
        : cell_(tolerance > 0 ? tolerance : 0.001) {
        for (size_t j = 0; j < entries.size(); ++j) {
            if (!entries[j].open) continue;
            Add(entries[j].sx, entries[j].sy, static_cast<int32_t>(j));
            // Coinciding ends are entered once. Different ends may still share a cell, and the
            // contour is then visited twice, which does not change the choice.
            if (entries[j].ex != entries[j].sx || entries[j].ey != entries[j].sy)
                Add(entries[j].ex, entries[j].ey, static_cast<int32_t>(j));
        }
    }

    // Visits the entries of the cells that the square around the point touches. These are
    // candidates only: some lie outside the radius or have been written since, so the visitor has
    // to check both distance and state.
    template <class Visit>
    void ForNear(double x, double y, double radius, Visit visit) const {
        const int64_t x0 = Index(x - radius), x1 = Index(x + radius);
        const int64_t y0 = Index(y - radius), y1 = Index(y + radius);
        for (int64_t ix = x0; ix <= x1; ++ix)
            for (int64_t iy = y0; iy <= y1; ++iy) {
                const auto it = cells_.find(Key(ix, iy));
                if (it == cells_.end()) continue;
                for (int32_t j : it->second) visit(j);
            }
    }

private:
    int64_t Index(double v) const { return CellIndex(v / cell_); }
    static uint64_t Key(int64_t ix, int64_t iy) {
        // Only the low 32 bits of each index survive, so cells very far apart can share a key.
        // That merely adds candidates, which the distance test of the visitor rejects.
        return (static_cast<uint64_t>(ix) << 32) ^ (static_cast<uint64_t>(iy) & 0xffffffffu);
    }
    void Add(float x, float y, int32_t j) { cells_[Key(Index(x), Index(y))].push_back(j); }

    double cell_;
    std::unordered_map<uint64_t, std::vector<int32_t>> cells_;
};

void DrawRecords(const RecordList& records, size_t from, uint16_t colour) {
    SetDrawMode(13, colour);
    for (size_t i = from; i < records.size(); ++i) DrawVectorRecord(records[i]);
}

bool IsPoint(uint8_t o) { return o == op::Point || o == op::Point3D; }

// Copies file into target quietly; false when file could not be read or target written.
bool CopyRecords(const std::string& file, const std::string& target) {
    RecordList records;
    return LoadRecordList(file, records) && WriteRecordList(target, records);
}

// Compares the mapped paths, so two spellings that map to one path count as the same file.
bool SameFile(const std::string& a, const std::string& b) {
    return platform::MapPath(a) == platform::MapPath(b);
}

}  // namespace

// ---- One pass ---------------------------------------------------------------------------------

void JoinContourPass(const std::string& source, const std::string& destination, bool keepLinks, float tolerance,
                     int32_t& openCount, bool showProgress) {
    RecordList in;
    // With fewer than 4 records the pass ends here and the destination keeps its former content.
    // The source is read whole before anything is written.
    if (!LoadRecordList(source, in) || in.size() < 4) {
        CalcErrorCode = kErrContourNoData;
        return;
    }
    // Stage 1: the table of contours.
    std::vector<JoinEntry> entries;
    const auto n = static_cast<int64_t>(in.size());
    for (int64_t i = 0; i < n; ++i) {
        if (in[i].Op != op::ContourStart) continue;
        // Of several start records in a row only the last begins a contour. Records before the
        // first start belong to none and are left out.
        if (i + 1 < n && in[i + 1].Op == op::ContourStart) continue;
        int64_t last = i;
        while (last + 1 < n && in[last + 1].Op != op::ContourStart) ++last;
        JoinEntry e;
        e.first = i;
        e.last = last;
        e.open = last > i;
        e.sx = e.ex = in[i].X;
        e.sy = e.ey = in[i].Y;
        if (e.open) {
            e.ex = in[last].X;
            e.ey = in[last].Y;
        }
        entries.push_back(e);
        // Too many contours end the pass before anything is written, so the destination must not
        // be taken for a result when CalcErrorCode is set.
        if (entries.size() > static_cast<size_t>(kMaxJoinContours)) {
            CalcErrorCode = kErrContourTooManyPieces;
            return;
        }
        i = last;
    }
    RecordList out;
    // Enough room without growing: a joined contour adds at most its own records, and a chain gets
    // at most one closing point.
    out.reserve(in.size() + entries.size());
    if (showProgress) StartProgress(static_cast<int32_t>(std::min<size_t>(in.size(), INT32_MAX)));

    // Stage 2: the closed contours, unchanged.
    for (JoinEntry& e : entries) {
        // Closed means exactly equal X and Y here; ends that differ by less than the tolerance are
        // left to the chain stage.
        if (!e.open || e.sx != e.ex || e.sy != e.ey) continue;
        out.insert(out.end(), in.begin() + e.first, in.begin() + e.last + 1);
        e.open = false;
    }

    // Stage 3: chains of the open contours.
    const double tol = tolerance;
    // Built after the closed contours lost their open flag, so the grid holds only contours that
    // can still be joined.
    const EndGrid grid(entries, tol);
    for (size_t k = 0; k < entries.size(); ++k) {
        if (!entries[k].open) continue;
        JoinEntry& chain = entries[k];
        // Cleared before the search, otherwise the chain would find its own contour as a
        // candidate.
        chain.open = false;
        const size_t chainStart = out.size();
        out.insert(out.end(), in.begin() + chain.first, in.begin() + chain.last + 1);
        float ex = chain.ex, ey = chain.ey;
        bool closed = false;
        for (;;) {
            // The nearest candidate: the chain's own start wins a tie, then the lower
            // contour number, a start before an end.
            double best = Distance(ex, ey, chain.sx, chain.sy);
            // -1 stands for the chain's own start. If that stays the nearest end within the
            // tolerance, the chain closes.
            int32_t bestIndex = -1;
            bool bestReversed = false;
            bool found = best <= tol;
            grid.ForNear(ex, ey, tol, [&](int32_t j) {
                const JoinEntry& e = entries[j];
                if (!e.open) return;
                const double ds = Distance(ex, ey, e.sx, e.sy);
                const double de = Distance(ex, ey, e.ex, e.ey);
                for (int side = 0; side < 2; ++side) {
                    const double d = side == 0 ? ds : de;
                    if (d > tol) continue;
                    // The grid yields candidates in cell order, not contour order, so ties are
                    // settled by number to keep the result independent of it. An equal distance
                    // cannot displace the chain's own start, because bestIndex is still -1 then.
                    const bool better = !found || d < best ||
                                        (d == best && bestIndex >= 0 &&
                                         (j < bestIndex || (j == bestIndex && side == 0 && bestReversed)));
                    if (better) {
                        best = d;
                        bestIndex = j;
                        bestReversed = side == 1;
                        found = true;
                    }
                }
            });
            if (!found) {
                // Added to the caller's count, which therefore has to be set to 0 before each
                // pass.
                ++openCount;
                break;
            }
            if (bestIndex < 0) {
                // Repeats the start exactly, since SplitClosedContours recognises a closed contour
                // by equal coordinates. With a gap of 0 the last point already is the start.
                if (best > 0) out.push_back(TVectorRecord{op::Point, chain.sx, chain.sy, 0.0f});
                closed = true;
                break;
            }
            JoinEntry& next = entries[bestIndex];
            next.open = false;
            if (!bestReversed) {
                // The start of the next contour becomes a point of the chain only if the gap is
                // worth a segment. A gap of 0.003 is kept with keepLinks and dropped without it,
                // 0.02 is kept either way, and 0.0005 is dropped either way; the chain then runs
                // on to the second record.
                if (best > 0.005 || (keepLinks && best >= 0.001)) {
                    TVectorRecord link = in[next.first];
                    link.Op = op::Point;
                    out.push_back(link);
                }
                out.insert(out.end(), in.begin() + next.first + 1, in.begin() + next.last + 1);
                // The far end of the joined contour is now the growing end, from which the next
                // search starts.
                ex = next.ex;
                ey = next.ey;
            } else {
                const bool keepLast = keepLinks && best >= 0.001;
                // The contour is met at its end, so it is appended backwards and its start record
                // becomes an ordinary point; a start op left there would split the chain.
                for (int64_t i = next.last; i >= next.first; --i) {
                    if (i == next.last && !keepLast) continue;
                    TVectorRecord r = in[i];
                    if (!IsPoint(r.Op) && r.Op != op::ContourStart) continue;
                    r.Op = op::Point;
                    out.push_back(r);
                }
                ex = next.sx;
                ey = next.sy;
            }
        }
        if (showProgress) {
            DrawRecords(out, chainStart, closed ? kClosedChainColour : kOpenChainColour);
            StepProgressBar(static_cast<int32_t>(std::min<size_t>(out.size(), INT32_MAX)));
        }
    }
    // The destination is written even then, and a failed write replaces this code.
    if (out.size() < 2) CalcErrorCode = kErrContourNoData;
    if (!WriteRecordList(destination, out)) CalcErrorCode = kErrContourNoPath;
}

// ---- Growing passes ----------------------------------------------------------------------------

int32_t JoinContoursGrowing(const std::string& file, bool keepLinks, bool showProgress, float startTolerance,
                            float maximumTolerance) {
    const std::string result = WorkFilePath(kJoinPassFile);
    const std::string next = WorkFilePath(kScratchFile);
    int32_t open = 0;
    float tolerance = startTolerance;
    JoinContourPass(file, result, keepLinks, tolerance, open, showProgress);
    // The tolerance grows fourfold per pass: from 0.01 with a maximum of 1 the passes use 0.01,
    // 0.04, 0.16 and 0.64, and 2.56 ends the loop.
    while (open > 0 && CalcErrorCode == 0) {
        if (!CopyRecords(result, next)) {
            CalcErrorCode = kErrContourNoPath;
            break;
        }
        // Turns the former starts into ends, so that the next pass can extend the chains on their
        // other side.
        ReverseAllContours(next, showProgress ? kReversePen : -1);
        tolerance *= kGrowthFactor;
        // The result file still holds the last finished pass, and open its count of open chains.
        if (tolerance > maximumTolerance) break;
        open = 0;
        JoinContourPass(next, result, keepLinks, tolerance, open, showProgress);
    }
    return open;
}

// ---- Closed and open contours ----------------------------------------------------------------

void SplitClosedContours(const std::string& source, const std::string& closedFile, const std::string& openFile,
                         bool showProgress) {
    RecordList in, closed, open;
    LoadRecordList(source, in);
    RecordList contour;
    auto finish = [&]() {
        // A lone start record is dropped, as are records that are neither starts nor points.
        if (contour.size() >= 2) {
            const TVectorRecord& s = contour.front();
            const TVectorRecord& e = contour.back();
            RecordList& target = (s.X == e.X && s.Y == e.Y) ? closed : open;
            const size_t from = target.size();
            target.insert(target.end(), contour.begin(), contour.end());
            if (&target == &open && showProgress) DrawRecords(open, from, kOpenChainColour);
        }
        contour.clear();
    };
    for (const TVectorRecord& r : in) {
        if (r.Op == op::ContourStart) {
            finish();
            contour.push_back(r);
        } else if (IsPoint(r.Op)) {
            if (contour.empty()) {
                // Points without a start begin a contour of their own.
                TVectorRecord start = r;
                start.Op = op::ContourStart;
                contour.push_back(start);
            } else {
                contour.push_back(r);
            }
        }
    }
    finish();
    const bool ok = WriteRecordList(closedFile, closed);
    // The write of the open file stands first in the condition, so it is tried even if the closed
    // file failed.
    if (!(WriteRecordList(openFile, open) && ok)) CalcErrorCode = kErrContourNoPath;
}

// ---- Joining a file in place ---------------------------------------------------------------

void JoinOpenContours(const std::string& file, uint8_t flags, bool showProgress, float tolerance) {
    CalcErrorCode = 0;
    int32_t open = 0;
    const bool keepLinks = (flags & kJoinKeepLinks) != 0;
    const std::string result = WorkFilePath(kJoinPassFile);
    const std::string scratch = WorkFilePath(kScratchFile);
    bool growing = false;
    // A tolerance below 0.0005 means automatic: passes from 0.01 up to 10.24, as the next step of
    // 40.96 exceeds 40. With kJoinGrowing the given tolerance is the first one instead.
    if (tolerance < 0.0005f || (flags & kJoinGrowing)) {
        growing = true;
        JoinContoursGrowing(file, keepLinks, showProgress, (flags & kJoinGrowing) ? tolerance : 0.01f, 40.0f);
    } else {
        JoinContourPass(file, result, keepLinks, tolerance, open, showProgress);
        if (open > 0 && CalcErrorCode == 0) {
            if (CopyRecords(result, scratch)) {
                ReverseAllContours(scratch, kReversePen);
                // The pass adds to the count, so without this reset the chains of the first pass
                // would be counted again.
                open = 0;
                JoinContourPass(scratch, result, keepLinks, tolerance, open, showProgress);
            } else {
                CalcErrorCode = kErrContourNoPath;
            }
        }
    }
    if (!growing && !(flags & kJoinNoOpenMessage) && open > 0)
        ShowWarning(std::to_string(open) + "\r\n" + GetMessageText(kMsgOpenChains, -39));
    if (CalcErrorCode == 0) {
        // The open contours, then the oriented closed ones, go to the file's temporary,
        // which replaces the file once the orientation completed.
        const std::string temporary = SaveTemporaryName(file);
        // Must come before the orientation, which appends the closed contours behind the open ones
        // written here. The scratch file's reversed copy is no longer needed and is overwritten.
        SplitClosedContours(result, scratch, temporary, true);
        if (CalcErrorCode == 0) {
            ReliefStatus = 0;
            OrientContoursByNesting(scratch, temporary, 0, showProgress ? 1 : 0, 1);
            // If the orientation was stopped with Esc or failed, the file keeps its former
            // content.
            if (ReliefStatus == 0) ReplaceFileWith(temporary, file);
        }
        EraseQuiet(temporary);
    }
    ReportCalcError();
    CalcErrorCode = 0;
}

void CloseAndOrientContours(const std::string& file) {
    const std::string snapshot = SaveTemporaryName(file);
    const std::string result = WorkFilePath(kJoinedContoursFile);
    const int16_t reliefStatus = ReliefStatus;
    // The joins read the snapshot, so that the file may be one of the work files.
    if (!CopyRecords(file, snapshot)) {
        EraseQuiet(snapshot);
        return;
    }
    CalcErrorCode = 0;
    JoinContoursGrowing(snapshot, true, false, 0.01f, 1.0f);
    bool done = false;
    if (CalcErrorCode == 0) {
        SplitClosedContours(WorkFilePath(kJoinPassFile), WorkFilePath(kScratchFile), result, false);
        if (CalcErrorCode == 0) {
            ReliefStatus = 0;
            OrientContoursByNesting(WorkFilePath(kScratchFile), result, 0, 0, 0);
            // When the file is itself the result file, the finished contours are already in place
            // and nothing has to be moved.
            done = ReliefStatus == 0 && (SameFile(result, file) || ReplaceFileWith(result, file));
        }
    }
    if (!done) ReplaceFileWith(snapshot, file);  // the file may have been a work file the joins rewrote
    EraseQuiet(snapshot);
    CalcErrorCode = 0;
    // The caller's status is put back, so a failure in here shows only in the file being
    // unchanged.
    ReliefStatus = reliefStatus;
}

// ---- Command 8804 ------------------------------------------------------------------------------

void RunJoinOpenContours() {
    std::string file;
    GetEditSourceName(file);
    if (file.empty()) return;
    const bool active = SameFile(file, WorkFilePath(kActiveObjectsFile));
    if (!active && !ReturnActiveObjects(7)) return;
    TGeneralSettings settings{};
    // The section is read whole because it is written back whole below; only the tolerance changes
    // in it.
    ReadParamSection(kGeneralSection, &settings, sizeof settings);
    TParamForm form{};
    form[0].Caption = GetMessageText(kMsgJoinTolerance, -39);
    form[0].Kind = 'S';
    form[0].Width = 8;
    form[0].Decimals = 3;
    form[0].Minimum = 0;
    form[0].Maximum = 100;
    form[0].Value = settings.Value0;
    RunParameterFormPlain(GetMessageText(kMsgJoinTitle, -39), form, 1);
    // Cancelling leaves the stored tolerance and the file as they were.
    if (ExitCode(form) == kExitCancelled) return;
    settings.Value0 = form[0].Value;
    WriteParamSection(kGeneralSection, &settings, sizeof settings);
    // Taken before the join rewrites the file, and of the kind that matches the file being edited.
    TakeUndoSnapshot(active ? kUndoActiveObjects : kUndoCurrentLayer);
    // The form allows 0, which selects the growing passes of JoinOpenContours.
    JoinOpenContours(file, 0, true, settings.Value0);
    UpdateCurrentLayerRecordCount();
}

}  // namespace zevo
