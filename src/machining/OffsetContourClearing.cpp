/*
 * Clears the areas inside contours with one of four strategies, as a whole or zone by zone. The
 * workspace entry point asks for the parameters, then reduces, orients and checks the contours.
 * RunZoneClearing groups an outer contour with those inside it and hands each group in a file to
 * RunClearingStrategy. The two profile strategies build rings from the profile points, collect
 * them in a work file and link them at the end. CalcErrorCode and a set of fixed work files carry
 * the state between the steps, so their order matters and two runs cannot share a work folder.
 */
#include "machining/OffsetContourClearing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <span>

#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ScreenLayout.h"
#include "core/VectorChannels.h"
#include "core/VectorFileChecks.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "machining/ContourClearingWorkspace.h"
#include "machining/ProfileDepthPath.h"
#include "machining/SpecialCuttingRecord.h"
#include "reliefmodel/ProfileDepthHatching.h"
#include "toolpath/ContourDirection.h"
#include "toolpath/ContourLinking.h"
#include "toolpath/ContourZones.h"
#include "toolpath/OffsetEngine.h"
#include "toolpath/OffsetResult.h"
#include "toolpath/OffsetWrappers.h"
#include "toolpath/PathChecks.h"
#include "toolpath/PointReduction.h"
#include "toolpath/VectorOptimisation.h"
#include "ui/ErrorReporter.h"
#include "ui/NotAvailable.h"
#include "ui/ProgressBar.h"
#include "ui/Questions.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/ViewFurniture.h"

namespace zevo {

namespace {

constexpr int16_t kMsgProfileTooShort = 28;
constexpr int16_t kMsgDataError = 5471, kMsgCheckResult = 5472;
// Inside the profile strategies this code also marks the regular end of the profile; they set it
// back to 0 before linking.
constexpr int32_t kErrTooFewRecords = 100;
constexpr int32_t kErrOutsidePlate = 104;
constexpr float kDegrees = std::numbers::pi_v<float> / 180.0f;
// The strategies share these names for different content: VekAR9 holds the base contours of the
// current round in strategy 2 but the collected slopes in strategy 3, and VekAR8 holds the
// collected rings in one and their linked form in the other.
constexpr const char* kProfileFile = "VekAR12.TMP";
constexpr const char* kGroupFile = "VekAR11.TMP";
constexpr const char* kRingFile = "VekAR4.TMP";
constexpr const char* kRingsFile = "VekAR8.TMP";
constexpr const char* kThinnedFile = "VekAR9.TMP";
constexpr const char* kSlopeSourceFile = "VekAR2.TMP";

std::string Work(const char* name) { return WorkFilePath(name); }
std::string Target() { return WLayerFileName(11); }

struct TBounds {
    float X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

// The bounds of file grown by 0.01 and by the distance offsets may reach beyond them.
TBounds KeptBounds(const std::string& file, float outward = 0) {
    // Extents of 0 to 100 with an outward distance of 2 become -2.01 to 102.01; without that
    // distance the margin is 0.01.
    TExtentsPair2D pair{};
    GetFileBoundsPair2DBuffered(file, true, pair);
    const float grow = 0.01f + outward;
    return {pair.Min.X - grow, pair.Min.Y - grow, pair.Max.X + grow, pair.Max.Y + grow};
}

// 104 when a point of file lies outside the kept bounds.
void CheckInsideBounds(const std::string& file, const TBounds& b) {
    for (const TVectorRecord& r : LoadVectorRecords(file)) {
        if (r.Op != op::Point && r.Op != op::ContourStart && r.Op != op::Point3D) continue;
        if (r.X < b.X1 || r.X > b.X2 || r.Y < b.Y1 || r.Y > b.Y2) {
            CalcErrorCode = kErrOutsidePlate;
            return;
        }
    }
}

void OrderRings(const std::string& file, float lastIncrement) {
    OptimiseTravelOrder(file, 3, 0, 256, 0.00555625f, std::fabs(lastIncrement) * 0.05f, 0.0052916667f * 0.0052916667f,
                        0.01f, 0.001f);
}

// ---- Strategy 2: profile rings ---------------------------------------------------------

void ProfileRings(const std::string& contourFile, const TSpecialCuttingRecord& rec,
                  const std::vector<TVectorRecord>& profile) {
    CreateEmptyFile(Work(kRingsFile));
    TProfileSegment p;
    ReadProfileSegment(profile, 1, p);
    float factor = OffsetTolerance(PlateRect, std::fabs(p.X));
    const int16_t pen = CurrentLayerPen();
    ReduceContourPoints(contourFile, Work(kThinnedFile), pen, 0.001f, -static_cast<float>(rec.ReduceScaleMode),
                        factor, 0.0001f);
    bool restart = true;
    int32_t n = 1;
    if (!(p.X < -0.0001f && p.Increment > 0.0001f)) {
        restart = false;
    } else if (factor > 0.01f) {
        // The outer rings lie outside the contours, up to the distance of point 1 (the
        // farthest out): only points beyond that are wrong.
        const TBounds kept = KeptBounds(Work(kThinnedFile), std::fabs(p.X));
        OffsetContoursTestSeam(kThinnedFile, rec.ClimbMilling ^ 1, factor, rec.AutoCorrA2 * kDegrees,
                               std::numbers::pi_v<float>);
        do {
            ReadProfileSegment(profile, n, p);
            if (p.X < -0.0001f && p.Increment > 0.0001f && CalcErrorCode == 0) {
                // Each outer ring is offset from the same thinned contours by its full distance,
                // not from the ring before, so errors do not add up from ring to ring. The
                // direction flag is flipped against the one the inner rings use.
                OffsetContoursWithRetryTestSeam(kThinnedFile, Work(kRingFile), rec.ClimbMilling ^ 1, factor,
                                                std::fabs(p.X), pen);
                CheckInsideBounds(Work(kRingFile), kept);
                if (CalcErrorCode == 0) AppendRingAtDepth(Work(kRingFile), Work(kRingsFile), p.Y);
            }
            if (EscapePressed()) CalcErrorCode = 1;
            // A point with X above 0.0001 ends the loop with n still on it, and the inner part
            // reads it again as its first.
            if (p.X <= 0.0001f && CalcErrorCode <= 0) ++n;
        } while (p.X <= 0.0001f && CalcErrorCode <= 0 && n < static_cast<int32_t>(profile.size()));
    }
    // Inner part: rounds of offsets by the clearing depth.
    factor = OffsetTolerance(PlateRect, rec.ClearingDepth);
    float firstIncrement = 0;
    bool haveFirst = false;
    if (factor >= 0.01f) {
        while (CalcErrorCode == 0 && n < static_cast<int32_t>(profile.size())) {
            const TBounds kept = KeptBounds(Work(kThinnedFile));
            OffsetContoursTestSeam(kThinnedFile, rec.ClimbMilling, factor, rec.AutoCorrA2 * kDegrees,
                                   std::numbers::pi_v<float>);
            float sum = 0;
            for (;;) {
                ReadProfileSegment(profile, n, p);
                sum += p.Increment;
                // When a point would carry the round to the clearing depth, n stays on it for the
                // next round, which measures from the last ring. With a depth of 1 and steps of
                // 0.4, rings fall at 0.4 and 0.8; the third lies 0.4 inside the new base.
                if (sum >= rec.ClearingDepth) break;
                if (p.Increment > 0.0001f && CalcErrorCode == 0) {
                    if (!haveFirst) {
                        firstIncrement = p.Increment;
                        haveFirst = true;
                    }
                    if (restart) {
                        restart = false;
                        // After outer rings the first step spans the contour line, but the offset
                        // starts at the line itself: from X -0.2 to 0.3 the increment is 0.5 and
                        // the distance is 0.3.
                        sum = p.X;
                    }
                    OffsetContoursWithRetryTestSeam(kThinnedFile, Work(kRingFile), rec.ClimbMilling, factor, sum, pen);
                    CheckInsideBounds(Work(kRingFile), kept);
                    if (CalcErrorCode == 0) AppendRingAtDepth(Work(kRingFile), Work(kRingsFile), p.Y);
                }
                if (EscapePressed()) CalcErrorCode = 1;
                ++n;
                if (CalcErrorCode > 0 || n >= static_cast<int32_t>(profile.size())) break;
            }
            // Running out of profile points leaves the outer loop the way an error does; the step
            // after the loop takes this code as success.
            if (n >= static_cast<int32_t>(profile.size()) && CalcErrorCode == 0) CalcErrorCode = kErrTooFewRecords;
            if (CalcErrorCode != 0) break;
            CopyVectorFileConverting(Work(kRingFile), Work(kThinnedFile), true);
            OrderRings(Work(kThinnedFile), p.Increment);
        }
    }
    if (CalcErrorCode == kErrTooFewRecords || (CalcErrorCode == 0 && haveFirst)) {
        CalcErrorCode = 0;
        // The link distance follows the width of the first inner step: 0.35 gives 0.55.
        LinkContoursInsideFile(Work(kRingsFile), Target(), contourFile, firstIncrement * 1.1f / 0.7f, 5, false, true);
    }
    // With this code nothing has been linked, and it stays set for RunClearingStrategy, which
    // reports and clears it.
    if (CalcErrorCode == kErrOutsidePlate)
        ShowWarning(GetMessageText(kMsgDataError, -39) + "\r\n" + GetMessageText(kMsgCheckResult, -39));
}

// ---- Strategy 3: profile rings with a final profile-line pass ------------------------------

void ProfileRingsWithLines(const std::string& contourFile, const TSpecialCuttingRecord& rec,
                           const std::vector<TVectorRecord>& profile) {
    CreateEmptyFile(Work(kThinnedFile));
    const float factor = OffsetTolerance(PlateRect, rec.ClearingDepth);
    if (factor < 0.01f) return;
    CalcErrorCode = 0;
    bool firstSlope = true;
    float largest = 0;
    CopyVectorFileConverting(contourFile, Work(kSlopeSourceFile), true);
    int32_t n = 1;
    TProfileSegment p;
    while (CalcErrorCode == 0) {
        const TBounds kept = KeptBounds(Work(kSlopeSourceFile));
        OffsetContoursTestSeam(kSlopeSourceFile, rec.ClimbMilling, factor, rec.CornerRoundAngle * kDegrees,
                               std::numbers::pi_v<float> / 5);
        if (CalcErrorCode != 0) return;
        float sum = 0, previous = 0;
        bool wroteSlope = false;
        for (;;) {
            previous = sum;
            ReadProfileSegment(profile, n, p);
            sum += p.Increment;
            // A step of the profile without width (a wall) ends the round, to be read again
            // by the next one; a round that meets it first passes over it, or the rounds
            // would meet it again and again without end.
            if (p.Increment <= 0.0001f && !wroteSlope) {
                sum = previous;
                if (++n >= static_cast<int32_t>(profile.size())) {
                    CalcErrorCode = kErrTooFewRecords;
                    break;
                }
                continue;
            }
            // The first slope of a round is written even when it is wider than the clearing depth,
            // so that the round moves n on. With a depth of 1 and steps of 0.6, the second step
            // would reach 1.2; it is left for the next round and the contours move by 0.6.
            if (p.Increment <= 0.0001f || (sum > rec.ClearingDepth && wroteSlope)) break;
            largest = std::max(largest, p.Increment);
            WriteProfileSlope(Work(kSlopeSourceFile), Work(kRingFile), sum, p.Y, 1.0f, sum - previous);
            wroteSlope = true;
            // A slope that misses its depth is dropped and ends the work, except the very first,
            // which is kept so that narrow contours still get a slope.
            if (CalcErrorCode == 0 || (CalcErrorCode == kErrTooFewRecords && firstSlope)) {
                firstSlope = false;
                CalcErrorCode = 0;
                CopyVectorFileConverting(Work(kRingFile), Work(kThinnedFile), false);
            }
            if (EscapePressed()) CalcErrorCode = 1;
            ++n;
            if (n >= static_cast<int32_t>(profile.size())) {
                if (CalcErrorCode == 0) CalcErrorCode = kErrTooFewRecords;
                break;
            }
            if (CalcErrorCode != 0) break;
        }
        if (CalcErrorCode != 0 && CalcErrorCode != kErrTooFewRecords) break;
        const bool lastRound = CalcErrorCode == kErrTooFewRecords;
        CalcErrorCode = 0;
        OffsetContoursWithRetryTestSeam(kSlopeSourceFile, Work(kRingFile), rec.ClimbMilling, factor, previous, 13);
        if (CalcErrorCode == 0) CheckInsideBounds(Work(kRingFile), kept);
        CopyVectorFileConverting(Work(kRingFile), Work(kSlopeSourceFile), true);
        OrderRings(Work(kSlopeSourceFile), p.Increment);
        // The offset above starts with CalcErrorCode at 0, so the end of the profile was held in
        // lastRound and is put back here to leave the loop.
        if (lastRound && CalcErrorCode == 0) CalcErrorCode = kErrTooFewRecords;
    }
    if (CalcErrorCode == kErrOutsidePlate) {
        ShowWarning(GetMessageText(3240, 200) + "\r\n" + GetMessageText(3241, 200));
        // A result outside the bounds is warned about but still finished: the slopes collected so
        // far are linked below.
        CalcErrorCode = kErrTooFewRecords;
    }
    if (CalcErrorCode == kErrTooFewRecords) {
        CalcErrorCode = 0;
        CreateEmptyFile(Work(kRingsFile));
        LinkContoursInsideFile(Work(kThinnedFile), Work(kRingsFile), contourFile, largest, 5, rec.LinkAlways != 0, true);
        // The profile lines get a quarter of the clearing value that strategy 1 passes whole, so
        // 0.8 becomes 0.2 here.
        WriteProfilePathForFiles(contourFile, Work(kRingsFile), Target(), rec.ClearingValue / 4);
    }
}

// ---- The zone index --------------------------------------------------------------------------

struct TContourEntry {
    // First and Last are record indexes, both included. The extents come from the points behind
    // the start record and begin crossed, so MaxX below MinX marks a contour without points.
    int32_t First = 0;
    int32_t Last = 0;
    bool Used = false;
    float MinX = std::numeric_limits<float>::max(), MinY = std::numeric_limits<float>::max();
    float MaxX = std::numeric_limits<float>::lowest(), MaxY = std::numeric_limits<float>::lowest();
};

// The seeds of the zone walk on a grid of their corner points (minimum X, maximum Y), so that
// the nearest unused contour is found among a few cells; the result is the one a scan over
// all contours in file order gives (the smallest distance, the first contour on a tie).
class TSeedGrid {
public:
    TSeedGrid(const std::vector<TContourEntry>& entries, float originX, float topY, float cell)
        : originX_(originX), topY_(topY), cell_(cell) {
        for (const TContourEntry& e : entries) {
            if (e.MaxX < e.MinX) continue;
            // The grid size must be known before the cells are filled, because Index multiplies by
            // the column count; hence two passes over the entries.
            columns_ = std::max(columns_, ColumnOf(e.MinX) + 1);
            rows_ = std::max(rows_, RowOf(e.MaxY) + 1);
        }
        cells_.resize(static_cast<size_t>(columns_) * static_cast<size_t>(rows_));
        for (int32_t c = 0; c < static_cast<int32_t>(entries.size()); ++c) {
            const TContourEntry& e = entries[c];
            if (e.MaxX < e.MinX) continue;  // a contour without points is never a seed
            cells_[Index(ColumnOf(e.MinX), RowOf(e.MaxY))].push_back(c);
        }
    }

    // The unused contour with maximum Y >= y - dy and minimum X <= x + dx whose corner is
    // nearest to (x, y) and nearer than 10000; -1 when none.
    int32_t Nearest(std::vector<TContourEntry>& entries, float x, float y, float dx, float dy) {
        int32_t best = -1;
        float bestDistance = 10000.0f;
        const int32_t cx = std::clamp(ColumnOf(x), 0, columns_ - 1);
        const int32_t cy = std::clamp(RowOf(y), 0, rows_ - 1);
        const int32_t reach = std::max(columns_, rows_);
        for (int32_t ring = 0; ring <= reach; ++ring) {
            for (int32_t row = cy - ring; row <= cy + ring; ++row) {
                if (row < 0 || row >= rows_) continue;
                const bool edgeRow = row == cy - ring || row == cy + ring;
                // The top and bottom rows of a ring are walked cell by cell, the rows between them
                // just at both ends: ring 2 takes 5 + 5 + 3 * 2 = 16 cells.
                for (int32_t col = cx - ring; col <= cx + ring; col += edgeRow ? 1 : 2 * ring) {
                    if (col >= 0 && col < columns_) Scan(entries, cells_[Index(col, row)], x, y, dx, dy, best, bestDistance);
                    if (ring == 0) break;
                }
            }
            // Every cell of the next ring lies at least ring cells away.
            if (static_cast<float>(ring) * cell_ > bestDistance) break;
        }
        return best;
    }

private:
    int32_t ColumnOf(float x) const { return static_cast<int32_t>(std::floor((x - originX_) / cell_)); }
    // Rows count downwards from the top: with a top of 100 and cells of 5, y 88 falls in row 2.
    int32_t RowOf(float y) const { return static_cast<int32_t>(std::floor((topY_ - y) / cell_)); }
    size_t Index(int32_t col, int32_t row) const {
        return static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(col);
    }
    static void Scan(std::vector<TContourEntry>& entries, std::vector<int32_t>& cell, float x, float y, float dx,
                     float dy, int32_t& best, float& bestDistance) {
        for (size_t i = 0; i < cell.size();) {
            const int32_t c = cell[i];
            const TContourEntry& e = entries[c];
            if (e.Used) {  // taken by an earlier group: gone from the grid
                // The last index fills the gap and i stays, so the moved one is looked at next.
                // The cell loses its file order by this.
                cell[i] = cell.back();
                cell.pop_back();
                continue;
            }
            ++i;
            if (e.MaxY < y - dy || e.MinX > x + dx) continue;
            const float d = std::hypot(e.MinX - x, e.MaxY - y);
            // Corners are not met in file order, so a tie has to be given to the lower index here.
            // The test of best keeps a corner at exactly 10000 from matching the start value.
            if (d < bestDistance || (d == bestDistance && best >= 0 && c < best)) {
                bestDistance = d;
                best = c;
            }
        }
    }

    float originX_, topY_, cell_;
    int32_t columns_ = 1, rows_ = 1;
    std::vector<std::vector<int32_t>> cells_;
};

// Writes a zone group over the group file in place and cuts it to the group's length. The
// file is never emptied first: emptying a file and writing it again makes the file system
// put its blocks on disk at its close, and deleting it for a new one costs a new entry and
// a search of the folder for each group.
void WriteGroupFile(const std::string& name, const std::vector<TVectorRecord>& records) {
    TFileVar f;
    AssignFileChecked(f, name);
    FileMode = 2;
    ResetFile(f, sizeof(TVectorRecord));
    if (!f.IsOpen()) {  // the first group: no file yet
        TakeIOResult();
        RewriteFileChecked(f, sizeof(TVectorRecord));
    }
    if (!f.IsOpen()) return;
    int32_t written = 0;
    BlockWriteLong(f, records.data(), static_cast<int32_t>(records.size()), written);
    // cut tells whether the file ends where the group ends. A group of 40 records over an earlier
    // one of 100 needs the last 60 removed; a group as long or longer needs nothing.
    bool cut = written == static_cast<int32_t>(records.size());
    if (cut && written < FileSizeChecked(f)) {
        TruncateFile(f);
        cut = CheckIOResult() == 0;
    }
    CloseFileChecked(f);
    if (!cut) {  // never hand on the group with the tail of an earlier one behind it
        DeleteFileIfExists(name);
        WriteVectorRecords(name, records, false);
    }
}

}  // namespace

TestSeam<void(const std::string&)> ClearingStrategySeam(RunClearingStrategy);
namespace {
uint8_t ProfileDepthForm(uint8_t kind, float& cosFlank) {
    // The exit code starts at 3, which the entry point takes as a cancel, so a form that sets
    // nothing ends the run.
    uint8_t exitCode = 3;
    AskProfileDepthParams(exitCode, cosFlank, kind);
    return exitCode;
}
}  // namespace

TestSeam<uint8_t(uint8_t, float&)> ProfileDepthFormSeam(ProfileDepthForm);

bool ReadProfileSegment(const std::vector<TVectorRecord>& profile, int32_t n, TProfileSegment& segment) {
    segment = {};
    if (profile.size() < 2) {
        ShowWarning(GetMessageText(kMsgProfileTooShort, 200));
        return false;
    }
    const int32_t last = static_cast<int32_t>(profile.size()) - 1;
    n = std::clamp(n, int32_t{1}, last);
    segment.X = profile[n].X;
    segment.Y = profile[n].Y;
    segment.Increment = std::max(profile[n].X - profile[n - 1].X, 0.0001f);
    return true;
}

// Adds a ring to target at one depth. A contour keeps its start at Z 0 and, once a point follows,
// gets a second record at the same place at depth z, which makes a straight plunge: start (0, 0)
// and point (10, 0) at -2 give (0, 0, 0), (0, 0, -2) and (10, 0, -2).
void AppendRingAtDepth(const std::string& ring, const std::string& target, float z) {
    std::vector<TVectorRecord> out;
    out.reserve(1000);
    bool startPending = false;
    TVectorRecord start{};
    TVectorRecord lastWritten{};
    bool any = false;
    for (const TVectorRecord& r : LoadVectorRecords(ring)) {
        if (r.Op == op::ContourStart) {
            start = {op::ContourStart, r.X, r.Y, 0.0f};
            out.push_back(start);
            lastWritten = start;
            any = true;
            startPending = true;
        } else if (r.Op == op::Point || r.Op == op::Point3D) {
            if (startPending) {
                out.push_back({op::Point3D, start.X, start.Y, z});
                lastWritten = out.back();
                startPending = false;
            }
            if (any && std::fabs(lastWritten.X - r.X) <= 0.001f && std::fabs(lastWritten.Y - r.Y) <= 0.001f) continue;
            out.push_back({op::Point3D, r.X, r.Y, z});
            lastWritten = out.back();
            any = true;
        }
        // Long rings go out in parts; the last record and the pending start live outside the
        // buffer, so a contour may run across two parts.
        if (out.size() >= 1000) {
            WriteVectorRecords(target, out, true);
            out.clear();
        }
    }
    if (!out.empty()) WriteVectorRecords(target, out, true);
}

// Gives each point of source a depth from the Z it carries, read as a relative distance across the
// slope, 0 to 1. The depth follows a quarter circle of the given radius, is capped at the size of
// depth and is written without a sign: width 1, radius 1 and Z 0.6 give 1 - sqrt(1 - 0.36) = 0.2.
// When no point comes within 0.001 of the full depth, as with an empty source, CalcErrorCode
// becomes 100.
void WriteProfileSlope(const std::string& source, const std::string& target, float width, float depth, float factor,
                       float radius) {
    std::vector<TVectorRecord> out;
    bool reached = false;
    const float r = std::max(std::fabs(radius), 0.0001f);
    const float k = width > 0 ? 1.0f / r : 0.0f;
    TVectorRecord previous{};
    bool havePrevious = false;
    for (TVectorRecord rec : LoadVectorRecords(source)) {
        if (rec.Op != op::Point && rec.Op != op::ContourStart && rec.Op != op::Point3D) continue;
        const float zRel = (rec.Z - 1.0f) * factor + 1.0f;  // relative distance along the slope
        const float x = std::clamp(zRel, 0.0f, 1.0f) * width;
        const float kx = std::min(k * x, 1.0f);
        const float d = std::min((1.0f - std::sqrt(1.0f - kx * kx)) * r, std::fabs(depth));
        if (d >= std::fabs(depth) - 0.001f) reached = true;
        TVectorRecord w{rec.Op == op::ContourStart ? op::ContourStart : op::Point3D, rec.X, rec.Y, d};
        // Close points are dropped after the depth test above, so a dropped point can still count
        // as having reached the depth.
        if (havePrevious && w.Op != op::ContourStart && std::fabs(previous.X - w.X) < 0.009f &&
            std::fabs(previous.Y - w.Y) < 0.009f)
            continue;
        out.push_back(w);
        previous = w;
        havePrevious = true;
    }
    WriteVectorRecords(target, out, false);
    if (!reached) CalcErrorCode = kErrTooFewRecords;
}

void RunClearingStrategy(const std::string& contourFile) {
    CalcErrorCode = 0;
    TSpecialCuttingRecord rec{};
    ReadSpecialCuttingRecord(rec);
    // The low two bits choose the strategy; the bit of value 4 is read by the entry point, so 6 is
    // strategy 2 without zones.
    switch (rec.ClearingStrategy & 3) {
        case 0:
            ContourToH2R(contourFile, "", Target(), 1.0f, rec.ClearingValue);
            break;
        case 1: WriteProfilePathForFiles(contourFile, "", Target(), rec.ClearingValue); break;
        // The profile is read from its work file on each call, so it has to be there before the
        // first group comes.
        case 2: ProfileRings(contourFile, rec, LoadVectorRecords(Work(kProfileFile))); break;
        default: ProfileRingsWithLines(contourFile, rec, LoadVectorRecords(Work(kProfileFile))); break;
    }
    if (CalcErrorCode > 0 && CalcErrorCode != kErrTooFewRecords) {
        ReportCalcError();
        // Reported errors are cleared so that the zone walk goes on with the next group. Code 1,
        // which Escape sets, stays and stops it.
        if (CalcErrorCode > 1) CalcErrorCode = 0;
    }
}

void RunZoneClearing(const std::string& contourFile) {
    // The file is read once into one block and used in place.
    TVectorArray loaded{};
    LoadVectorArray(contourFile, loaded);
    const std::unique_ptr<TVectorRecord[]> owner(loaded.Records);
    const std::span<const TVectorRecord> records(loaded.Records, loaded.Records ? loaded.Count : 0);
    if (records.size() < 4) {
        CalcErrorCode = kErrTooFewRecords;
        return;
    }
    // Stage 1: index every contour with its record range and extents.
    std::vector<TContourEntry> entries;
    float minX = std::numeric_limits<float>::max(), minY = minX;
    float maxX = std::numeric_limits<float>::lowest(), maxY = maxX;
    for (int32_t i = 0; i < static_cast<int32_t>(records.size()); ++i) {
        const TVectorRecord& r = records[i];
        if (r.Op == op::ContourStart) {
            // An entry that holds only its start record is taken over by the next start.
            if (entries.empty() || entries.back().Last != entries.back().First) entries.emplace_back();
            entries.back() = TContourEntry{};
            entries.back().First = i;
            entries.back().Last = i;
        } else if ((r.Op == op::Point || r.Op == op::Point3D) && !entries.empty()) {
            TContourEntry& e = entries.back();
            e.Last = i;
            e.MinX = std::min(e.MinX, +r.X);
            e.MaxX = std::max(e.MaxX, +r.X);
            e.MinY = std::min(e.MinY, +r.Y);
            e.MaxY = std::max(e.MaxY, +r.Y);
            minX = std::min(minX, +r.X);
            maxX = std::max(maxX, +r.X);
            minY = std::min(minY, +r.Y);
            maxY = std::max(maxY, +r.Y);
        }
    }
    // The last contour takes all records up to the end of the file; the others end at their last
    // point.
    if (!entries.empty()) entries.back().Last = static_cast<int32_t>(records.size()) - 1;
    // Stage 2: walk the zone raster from the top row down, each row from the left.
    const float dx = std::max((maxX - minX) / 20.0f, 2.0f);
    // A side of 200 gives steps of 10, one of 30 the minimum of 2. The minimum also keeps the
    // steps above zero, without which the walk over a flat extent would not end.
    const float dy = std::max((maxY - minY) / 20.0f, 2.0f);
    TSeedGrid seeds(entries, minX, maxY, std::max(dx, dy));
    // The extents of every contour in a row sorted by their left edge, so that the search
    // for the contours inside a seed runs through memory in order.
    struct TBox {
        float MinX, MaxX, MinY, MaxY;
        int32_t Contour;
    };
    std::vector<TBox> byMinX(entries.size());
    for (int32_t c = 0; c < static_cast<int32_t>(entries.size()); ++c)
        byMinX[c] = {entries[c].MinX, entries[c].MaxX, entries[c].MinY, entries[c].MaxY, c};
    // Contours without points sort to the end by their untouched start value, beyond the reach of
    // the search, which stops at the seed's right edge.
    std::stable_sort(byMinX.begin(), byMinX.end(), [](const TBox& a, const TBox& b) { return a.MinX < b.MinX; });
    const std::string group = Work(kGroupFile);
    std::vector<TVectorRecord> groupRecords;
    std::vector<int32_t> inside;
    for (float y = maxY; y >= minY && CalcErrorCode <= 0; y -= dy) {
        for (float x = minX; x <= maxX && CalcErrorCode <= 0; x += dx) {
            // The same zone is asked again until no seed is left in reach; each pass uses up at
            // least its seed, so the loop ends.
            for (;;) {
                if (CalcErrorCode > 0) break;
                // Stage 3: the seed nearest to the zone corner, then the contours inside it.
                const int32_t seed = seeds.Nearest(entries, x, y, dx, dy);
                if (seed < 0) break;
                TContourEntry& s = entries[seed];
                // Marked before the search, as the seed's own box passes the box test and could be
                // added to its own group.
                s.Used = true;
                groupRecords.assign(records.begin() + s.First, records.begin() + s.Last + 1);
                const TVectorRecord* seedRecords = records.data() + s.First;
                const size_t seedCount = static_cast<size_t>(s.Last - s.First + 1);
                // Only contours whose left edge lies within the seed's can lie inside it;
                // they are appended in file order, as a scan over all contours meets them.
                inside.clear();
                auto from = std::lower_bound(byMinX.begin(), byMinX.end(), s.MinX,
                                             [](const TBox& b, float v) { return b.MinX < v; });
                for (auto it = from; it != byMinX.end() && it->MinX <= s.MaxX; ++it) {
                    if (it->MinX < s.MinX || it->MaxX > s.MaxX || it->MinY < s.MinY || it->MaxY > s.MaxY) continue;
                    const TContourEntry& e = entries[it->Contour];
                    if (e.Used) continue;
                    const TVectorRecord& first = records[e.First];
                    if (IsPointInSeed(seedRecords, seedCount, first.X, first.Y)) inside.push_back(it->Contour);
                }
                std::sort(inside.begin(), inside.end());
                for (int32_t c : inside) {
                    TContourEntry& e = entries[c];
                    groupRecords.insert(groupRecords.end(), records.begin() + e.First, records.begin() + e.Last + 1);
                    e.Used = true;
                }
                WriteGroupFile(group, groupRecords);
                // The next group overwrites the file, so the strategy must have finished with it
                // when it returns.
                ClearingStrategySeam(group);
            }
        }
    }
    DeleteFileIfExists(group);
}

// Each step works on the file the one before it left: reduced contours go into the active-objects
// file, oriented ones into the scratch file and from there back under the first name, where the
// strategies read them.
void RunContourClearingFromWorkspace() {
    const std::string contours = Work(kReselectFile);
    if (GetRecordCount(contours) <= 0) {
        ShowErrorMessage(kMsgNoObjects);
        return;
    }
    CalcErrorCode = 0;
    float cosFlank = 1.0f;
    if (ProfileDepthFormSeam(0, cosFlank) == 3) return;
    StartWorkClock();
    TSpecialCuttingRecord rec{};
    ReadSpecialCuttingRecord(rec);
    ClearGraphicArea();
    CalcErrorCode = 0;
    ReduceContourPoints(contours, Work(kActiveObjectsFile), 8, 1.0f, -static_cast<float>(rec.ReduceScaleMode), 0.001f,
                        0.0001f);
    CreateEmptyFile(Work(kScratchFile));
    OrientContoursByNesting(Work(kActiveObjectsFile), Work(kScratchFile), 0, 1, 1);
    if (rec.CheckCrossings && CheckPathIntersections(Work(kScratchFile), false, false)) {
        CalcErrorCode = 1;
        return;
    }
    RenameFileTo(Work(kScratchFile), Work(kActiveObjectsFile));
    ClearStatusLine();
    // Comes after the orientation by nesting, whose directions it turns round as a whole.
    if (rec.ClimbMilling) ReverseAllContours(Work(kActiveObjectsFile), -1);
    if (CalcErrorCode < 1) {
        if (rec.ClearingStrategy & 4)
            ClearingStrategySeam(Work(kActiveObjectsFile));
        else
            RunZoneClearing(Work(kActiveObjectsFile));
        ClearProgressBar();
    }
    RedrawView(contours, 3);
}

}  // namespace zevo
