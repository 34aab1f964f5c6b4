/*
 * Turns a flat path into a three-dimensional one by sampling the loaded relief along each line and
 * writing the points needed to follow its surface. A drop loads the relief, reads the source and
 * handles it block by block: each block is cut into pieces, worker threads turn the pieces into
 * record lists, and the calling thread writes those lists in source order. The relief, the writer
 * and a separate point reducer are module-wide state, so two drops must not run at once. The
 * sampling functions need a relief loaded first and give 0 without one.
 */
#include "reliefmill/ReliefDrop.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "core/QuietFiles.h"
#include "core/RecordFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefMemory.h"
#include "core/VectorRecords.h"
#include "toolpath/ToolpathServices.h"
#include "platform/SystemInfo.h"

namespace zevo {

// Read when a relief is loaded and kept with it; a later change has no effect until the next load.
uint8_t MillingZAbsolute = 0;
// A positive value sets the thread limit; 0 or less means the usable processor count.
int32_t DropThreadCount = 0;
// Raised by the two public sampling functions and cleared by each load; a whole drop reports its
// maximum through its own parameter instead.
float DropMaxDepth = 0.0f;

namespace {

// Source records handled between two checks of the Esc key. The dropped points do not depend on
// the block size, because the state at a block's end is carried into the next.
constexpr size_t kSourceBlock16 = 5000;
constexpr size_t kSourceBlockFloat = 2000;
constexpr size_t kTargetBlock = 100000;
constexpr int kDropPenMode = 13;
constexpr uint16_t kDropColour = 13;
// The previous record before the first one of a source.
constexpr float kNoPoint = -10000.0f;
// A block whose sampling work is below this is dropped on the calling thread.
constexpr int64_t kThreadedWorkMinimum = 20000;
// Samples of one segment at most: a segment of absurd length gets coarser samples
// instead of an endless walk.
constexpr int64_t kMaxSegmentSamples = int64_t{1} << 30;
// Slots 0 to 9 hold the start of a run and slot 10 its newest point, so the array must not be
// shorter than 11.
constexpr int kReducerRun = 11;

// ---- The relief in memory ---------------------------------------------------------------------

// The relief the samplers read: 16-bit rows or float rows, top row first, and the header
// the caller passed.
struct DropRelief {
    TReliefHeader header{};
    bool isFloat = false;
    bool absolute = false;
    TMemoryRelief raw{};
    TFloatRelief relief{};
    bool loaded = false;

    // No range check here: Depth must have proved the indices. The 64-bit row keeps the product
    // from overflowing on large reliefs.
    int16_t Cell16(int64_t row, int64_t column) const {
        return raw.Raw[static_cast<size_t>(row * header.Columns + column)];
    }
    float CellFloat(int64_t row, int64_t column) const {
        return relief.Cells[static_cast<size_t>(row * header.Columns + column)];
    }

    // Depth at (x, y) by bilinear interpolation between the cell below-left (row, col),
    // its right neighbour and the two cells of the row above; raises maxDepth.
    float Depth(double x, double y, float& maxDepth) const {
        // Covers sampling before a load, after a failed one and after the relief was freed.
        if (!loaded) return 0.0f;
        const double u = (x - header.OriginX) / header.CellSizeX;
        const double v = (y - header.OriginY) / header.CellSizeY;
        // Written as a negated test so that a NaN coordinate also ends here instead of reaching
        // the integer conversion below.
        if (!(u >= 0 && v >= 0)) return 0.0f;
        // The last column and the top row are excluded because the interpolation reads one cell
        // further. With 100 columns, u = 98.9 reads columns 98 and 99, while u = 99 gives 0. A
        // relief without rows or columns also ends here.
        if (u >= static_cast<double>(header.Columns) - 1 || v >= static_cast<double>(header.Rows) - 1) return 0.0f;
        const int64_t col = static_cast<int64_t>(u), up = static_cast<int64_t>(v);
        // v counts upwards from the bottom but rows are stored from the top: with 50 rows, up = 0
        // is row 49. The test above keeps row at 1 or more, so row - 1 exists.
        const int64_t row = static_cast<int64_t>(header.Rows) - 1 - up;
        const double fx = u - static_cast<double>(col), fy = v - static_cast<double>(up);
        auto interpolate = [&](auto cell) {
            const double c00 = cell(row, col), c01 = cell(row, col + 1);
            const double c10 = cell(row - 1, col), c11 = cell(row - 1, col + 1);
            // First along X in both rows, then along Y between them. Cells 10 and 20 below, 30 and
            // 30 above, with fx = 0.5 and fy = 0.2, give a = 15, b = 30 and the result 18.
            const double a = c00 + fx * (c01 - c00), b = c10 + fx * (c11 - c10);
            return a + fy * (b - a);
        };
        const double h = isFloat ? interpolate([this](int64_t r, int64_t c) { return CellFloat(r, c); })
                                 : interpolate([this](int64_t r, int64_t c) { return Cell16(r, c); });
        double depth;
        // Depth counts downwards. Relative depth is measured from the highest value of the header:
        // MaxRaw 1000, h 400 and ZStep 0.01 give 6. Absolute depth is measured from Z 0, so a
        // 16-bit relief with OriginZ -5 and h 200 gives 5 - 2 = 3, and a point above Z 0 gives a
        // negative depth.
        if (isFloat) depth = absolute ? -h : header.MaxHeight - h;
        else if (absolute) depth = std::max(-static_cast<double>(header.OriginZ), 0.0) - h * header.ZStep;
        else depth = (header.MaxRaw - h) * header.ZStep;
        const float d = static_cast<float>(depth);
        if (d > maxDepth) maxDepth = d;
        return d;
    }
};

// The worker threads read this without a lock. That holds because it is replaced only before they
// start and after they are joined, and because Depth writes nothing but the maximum its caller
// passes in.
DropRelief gRelief;

// ---- The point reducer ---------------------------------------------------------------------------

struct ReducerPoint {
    float x, y, z;
};

// Thins a run of samples by holding points back while they stay near a straight line. When a new
// point breaks the line, the point before it is handed out and becomes the start of the next run,
// so output lags one sample behind input.
class PointReducer {
public:
    void Reset(float x, float y, float z) {
        run_[0] = {x, y, z};
        count_ = 1;
    }
    // Returns true when a point must be written, and then x, y and z have been overwritten with
    // that earlier point; on false they are unchanged. Reset must come first, or the first point
    // passed in becomes the run's start without being handed out.
    bool Reduce(float& x, float& y, float& z, float tolerance) {
        double t = tolerance;
        // Longer runs are judged more strictly, which limits slow drift: a tolerance of 0.1
        // becomes 0.05 with 6 to 9 points held and 0.02 from 10 on.
        if (count_ >= 6 && count_ <= 9) t *= 0.5;
        else if (count_ >= 10) t *= 0.2;
        const ReducerPoint p{x, y, z};
        if (count_ < 2) {
            run_[count_++] = p;
            return false;
        }
        if (count_ <= 10) {
            run_[count_++] = p;
            const int m = count_;
            const ReducerPoint& p0 = run_[0];
            const ReducerPoint& pl = run_[m - 1];
            // Each inner point is compared with the chord at its index fraction, which presumes
            // evenly spaced samples. For points (0,0,0), (1,0,0) and (2,0,1) the chord's middle
            // has Z 0.5, so with tolerance 0.1 the point (1,0,0) is handed out and the new run
            // holds it and (2,0,1).
            for (int i = 1; i <= m - 2; ++i) {
                const double f = static_cast<double>(i) / (m - 1);
                const double dx = run_[i].x - (p0.x + f * (pl.x - p0.x));
                const double dy = run_[i].y - (p0.y + f * (pl.y - p0.y));
                const double dz = run_[i].z - (p0.z + f * (pl.z - p0.z));
                if (std::sqrt(dx * dx + dy * dy + dz * dz) > t) {
                    const ReducerPoint keep = run_[m - 2];
                    run_[0] = keep;
                    run_[1] = pl;
                    count_ = 2;
                    x = keep.x;
                    y = keep.y;
                    z = keep.z;
                    return true;
                }
            }
            return false;
        }
        // A full run: the new point is judged against the line from the first to the
        // tenth point, by the plan distance ratio.
        const ReducerPoint& p0 = run_[0];
        const ReducerPoint& p9 = run_[9];
        const double span = std::hypot(static_cast<double>(p9.x) - p0.x, static_cast<double>(p9.y) - p0.y);
        const double along = std::hypot(static_cast<double>(p.x) - p0.x, static_cast<double>(p.y) - p0.y);
        // Extends the slope of the first ten points: heights 0 and 9 over a span of 9 predict 12
        // at distance 12. Only Z is compared, which suffices for samples of one straight segment.
        // A zero span would divide by zero, so it falls back to the start height.
        const double zi = span > 0 ? p0.z + along / span * (p9.z - p0.z) : p0.z;
        if (std::fabs(p.z - zi) > t) {
            const ReducerPoint keep = run_[10];
            run_[0] = keep;
            run_[1] = p;
            count_ = 2;
            x = keep.x;
            y = keep.y;
            z = keep.z;
            return true;
        }
        // Overwriting the last slot keeps the count at 11, so a straight run of unlimited length
        // needs no more room, and slot 10 remains the latest accepted point to hand out.
        run_[10] = p;
        return false;
    }
    void Clear() { count_ = 0; }

private:
    ReducerPoint run_[kReducerRun]{};
    int count_ = 0;
};

// Serves the public reducer functions alone; each dropped piece has a reducer of its own, so
// threads do not disturb this one.
PointReducer gReducer;

// ---- The writer of the target ---------------------------------------------------------------------

struct DroppedWriter {
    // Null outside a drop, which makes WriteDroppedRecord do nothing.
    std::unique_ptr<RecordWriter> file;
    TVectorRecord last{};
    bool any = false;
};

// Touched by the calling thread alone; the workers fill their own lists instead.
DroppedWriter gWriter;

// ---- Dropping a piece of the source -----------------------------------------------------------------

// Where a piece of the source starts: the record before it, the new-line flag and the
// point where the reducer was last reset (none before the first line-to).
struct PieceStart {
    TVectorRecord previous{};
    bool newLine = true;
    bool reducerSet = false;
    float resetX = 0, resetY = 0;
};

// Shared unchanged by all pieces of a drop. The offset is subtracted from a depth at writing time,
// so the reducer and the maximum work with the depth before the offset.
struct DropParameters {
    float zOffset;
    double sampling;
    float tolerance;
};

// Records that are neither this nor a contour start produce no output, but they still move the
// previous position.
bool IsLineTo(const TVectorRecord& r) { return r.Op == op::Point; }

// Samples of the segment from p to r (1 when the segment is shorter than the sampling
// distance); 0 when there is nothing to walk (zero length or no finite coordinates).
int64_t SegmentSamples(const TVectorRecord& p, const TVectorRecord& r, double sampling) {
    const double dx = std::fabs(static_cast<double>(r.X) - p.X), dy = std::fabs(static_cast<double>(r.Y) - p.Y);
    if (!(std::isfinite(dx) && std::isfinite(dy))) return 0;
    if (dx + dy == 0) return 0;
    // Uses the larger axis distance, not the length: dx = 4, dy = 3 and a sampling distance of 1.5
    // give floor(2.67) + 1 = 3 samples. The limit is compared before the conversion, since a
    // double too large for the integer type has no defined result.
    const double n = std::floor(std::max(dx, dy) / sampling) + 1;
    return n >= static_cast<double>(kMaxSegmentSamples) ? kMaxSegmentSamples : static_cast<int64_t>(n);
}

// Drops records [begin, end) of the source into out (not yet deduplicated) with a reducer
// of its own; the result does not depend on how the source was cut into pieces.
void DropPiece(const TVectorRecord* records, size_t begin, size_t end, const PieceStart& start,
               const DropParameters& p, std::vector<TVectorRecord>& out, float& maxDepth) {
    PointReducer reducer;
    TVectorRecord previous = start.previous;
    bool newLine = start.newLine;
    // Rebuilds the reducer as the preceding piece left it. The depth is sampled again rather than
    // carried along, because the cutting pass does no sampling.
    if (start.reducerSet) {
        reducer.Reset(start.resetX, start.resetY, gRelief.Depth(start.resetX, start.resetY, maxDepth));
    }
    auto put = [&](uint8_t o, float x, float y, float z) { out.push_back(TVectorRecord{o, x, y, z}); };
    for (size_t i = begin; i < end; ++i) {
        const TVectorRecord& r = records[i];
        if (r.Op == op::ContourStart) {
            newLine = true;
        } else if (IsLineTo(r)) {
            // The line's start is written only when a line-to follows, so a contour start without
            // one leaves nothing. Two records go out at the same place: the start with Z 0, then a
            // point with the real depth.
            if (newLine) {
                newLine = false;
                put(op::ContourStart, previous.X, previous.Y, 0.0f);
                const float d = gRelief.Depth(previous.X, previous.Y, maxDepth);
                reducer.Reset(previous.X, previous.Y, d);
                put(op::Point3D, previous.X, previous.Y, d - p.zOffset);
            }
            // The samples up to the end point, which is always written and restarts the
            // reducer; a segment shorter than the sampling distance has only that one.
            const int64_t n = SegmentSamples(previous, r, p.sampling);
            // Every sample is computed from the segment's start, so rounding errors do not add up
            // along it. From X 0 to 3 with n = 3 the samples are 1, 2 and then the exact end
            // point.
            const double ddx = static_cast<double>(r.X) - previous.X, ddy = static_cast<double>(r.Y) - previous.Y;
            for (int64_t k = 1; k <= n; ++k) {
                float x = r.X, y = r.Y;
                if (k < n) {
                    const double f = static_cast<double>(k) / static_cast<double>(n);
                    x = static_cast<float>(previous.X + f * ddx);
                    y = static_cast<float>(previous.Y + f * ddy);
                }
                float d = gRelief.Depth(x, y, maxDepth);
                if (k == n) {
                    put(op::Point3D, x, y, d - p.zOffset);
                    // Restarting here keeps a run inside one segment, which the reducer's evenly
                    // spaced and straight-line tests rely on.
                    reducer.Reset(x, y, d);
                } else if (reducer.Reduce(x, y, d, p.tolerance)) {
                    // x, y and d now hold the point handed back by the reducer, not the sample
                    // just taken.
                    put(op::Point3D, x, y, d - p.zOffset);
                }
            }
        }
        // Done for every kind of record, as a contour start supplies the position where the next
        // line begins.
        previous = r;
    }
}

// Follows the control flow of a drop over [begin, end) without sampling: the start of the
// next piece.
void AdvancePieceStart(const TVectorRecord* records, size_t begin, size_t end, double sampling, PieceStart& s) {
    // Must mirror the branches of DropPiece exactly. If the two differ, a piece would start with
    // the wrong reducer or line state and the result would vary with the thread count.
    for (size_t i = begin; i < end; ++i) {
        const TVectorRecord& r = records[i];
        if (r.Op == op::ContourStart) {
            s.newLine = true;
        } else if (IsLineTo(r)) {
            if (s.newLine) {
                s.newLine = false;
                s.reducerSet = true;
                s.resetX = s.previous.X;
                s.resetY = s.previous.Y;
            }
            // A segment with no samples does not restart the reducer in DropPiece, so the reset
            // point stays where it was.
            if (SegmentSamples(s.previous, r, sampling) > 0) {
                s.reducerSet = true;
                s.resetX = r.X;
                s.resetY = r.Y;
            }
        }
        s.previous = r;
    }
}

int32_t ThreadsToUse() {
    if (DropThreadCount > 0) return DropThreadCount;
    return static_cast<int32_t>(platform::UsableCpuCount());
}

// Drops one block of the source, on several threads when it is worth it, and writes the
// pieces' records in order through WriteDroppedRecord.
void DropBlock(const TVectorRecord* records, size_t begin, size_t end, PieceStart& start, const DropParameters& p,
               float& maxDepth) {
    std::vector<int64_t> work(end - begin);
    int64_t total = 0;
    {
        TVectorRecord previous = start.previous;
        for (size_t i = begin; i < end; ++i) {
            // The extra 1 gives records without samples some weight, so the total is above zero
            // for any block that has records.
            work[i - begin] = 1 + (IsLineTo(records[i]) ? SegmentSamples(previous, records[i], p.sampling) : 0);
            total += work[i - begin];
            previous = records[i];
        }
    }
    // More threads than records would leave pieces empty.
    const int32_t threads = total < kThreadedWorkMinimum ? 1 : std::min<int32_t>(ThreadsToUse(), static_cast<int32_t>(end - begin));
    // Cut the block into pieces of about equal work.
    std::vector<size_t> cuts{begin};
    std::vector<PieceStart> starts{start};
    {
        int64_t done = 0;
        PieceStart s = start;
        size_t from = begin;
        for (size_t i = begin; i < end && static_cast<int32_t>(cuts.size()) < threads; ++i) {
            done += work[i - begin];
            // The next cut falls where the work done reaches its share: a total of 40000 on 4
            // threads cuts at about 10000, 20000 and 30000. The test on i + 1 keeps the last piece
            // from being empty.
            if (done * threads >= total * static_cast<int64_t>(cuts.size()) && i + 1 < end) {
                AdvancePieceStart(records, from, i + 1, p.sampling, s);
                from = i + 1;
                cuts.push_back(i + 1);
                starts.push_back(s);
            }
        }
        // Runs on to the block's end so that start describes the next block. The first piece is
        // unaffected, as starts already holds a copy of the old state.
        AdvancePieceStart(records, from, end, p.sampling, s);
        start = s;
    }
    cuts.push_back(end);
    const size_t pieces = starts.size();
    std::vector<std::vector<TVectorRecord>> outs(pieces);
    // Each piece has its own maximum and its own output list, so the workers share no writable
    // data and need no lock.
    std::vector<float> maxima(pieces, maxDepth);
    if (pieces == 1) {
        DropPiece(records, cuts[0], cuts[1], starts[0], p, outs[0], maxima[0]);
    } else {
        std::vector<std::thread> workers;
        workers.reserve(pieces);
        for (size_t k = 0; k < pieces; ++k) {
            workers.emplace_back([&, k] { DropPiece(records, cuts[k], cuts[k + 1], starts[k], p, outs[k], maxima[k]); });
        }
        // All workers must be finished before their lists and maxima are read below.
        for (std::thread& t : workers) t.join();
    }
    // Writing in piece order gives the same file as a single thread would. Duplicates across a
    // piece border are caught too, because the writer remembers its last record.
    for (size_t k = 0; k < pieces; ++k) {
        maxDepth = std::max(maxDepth, maxima[k]);
        for (const TVectorRecord& r : outs[k]) WriteDroppedRecord(r.Op, r.X, r.Y, r.Z);
    }
}

// The preview of a block: a move to each line's start and a line to every point.
void DrawBlock(const TVectorRecord* records, size_t begin, size_t end, TVectorRecord previous, bool& newLine) {
    for (size_t i = begin; i < end; ++i) {
        const TVectorRecord& r = records[i];
        if (r.Op == op::ContourStart) {
            newLine = true;
        } else if (IsLineTo(r)) {
            if (newLine) {
                newLine = false;
                ReliefMoveTo(previous.X, previous.Y);
            }
            // The 1.0 is no real sampling distance: only zero or non-zero counts here, to skip
            // segments without length or with coordinates that are not finite.
            if (SegmentSamples(previous, r, 1.0) > 0) ReliefLineTo(r.X, r.Y);
        }
        previous = r;
    }
}

// cellSize is the bytes per height value: 4 for float reliefs, 2 for 16-bit ones.
bool FileMatchesHeader(const std::string& name, const TReliefHeader& header, int32_t cellSize) {
    return ReliefFileSizeOnDisk(name) == ReliefFileBytes(header, cellSize);
}

void DropWithBlock(const std::string& source, const std::string& target, const std::string& reliefFile,
                   const TReliefHeader& header, float zOffset, float step, float& maxDepth, float tolerance,
                   size_t block) {
    // A negative or NaN offset switches the preview off and then counts as 0.
    const bool draw = zOffset >= 0.0f;
    if (!(zOffset >= 0.0f)) zOffset = 0.0f;
    maxDepth = 0.0f;
    gWriter = DroppedWriter{};
    gWriter.file = std::make_unique<RecordWriter>(sizeof(TVectorRecord), kTargetBlock);
    // Created before the inputs are read, so a relief or source that cannot be loaded leaves no
    // records from an earlier drop in the target.
    gWriter.file->Create(InWorkFolder(target));
    std::vector<TVectorRecord> records;
    if (LoadDropRelief(reliefFile, header) && ReadWholeFile(InWorkFolder(source), records)) {
        if (draw) ReliefSetDrawMode(kDropPenMode, kDropColour);
        const double cells = std::min(double{header.CellSizeX}, double{header.CellSizeY});
        // The coarser of the smaller cell side and an eighth of the step. Cells of 0.1 by 0.2 with
        // step 4 give 0.5; with step 0.4 they give 0.1. The next line replaces zero, negative,
        // infinite or NaN results, which would break the sample count.
        double sampling = std::max(cells, static_cast<double>(step) / 8);
        if (!(sampling > 0) || !std::isfinite(sampling)) sampling = std::isfinite(cells) && cells > 0 ? cells : 1.0;
        const DropParameters p{zOffset, sampling, tolerance};
        PieceStart start;
        start.previous = TVectorRecord{op::ContourStart, kNoPoint, kNoPoint, 0.0f};
        bool drawNewLine = true;
        for (size_t begin = 0; begin < records.size(); begin += block) {
            const size_t end = std::min(records.size(), begin + block);
            // Saved first because DropBlock moves start on to the next block, while the preview
            // needs the position before this one.
            const TVectorRecord previous = start.previous;
            DropBlock(records.data(), begin, end, start, p, maxDepth);
            if (draw) DrawBlock(records.data(), begin, end, previous, drawNewLine);
            // Checked after the block is written, so a stopped drop keeps the records finished so
            // far.
            if (ReliefEscPressed()) ReliefStatus = kReliefStatusStopped;
            if (end - begin < block || ReliefStatus > 0) break;
        }
    }
    gWriter.file->Close();
    gWriter = DroppedWriter{};
    // After a drop the public sampling functions give 0 until a relief is loaded again.
    FreeDropRelief();
}

}  // namespace

// Puts the settings and all module state back to their starting values; must not be called while a
// drop is running.
void ResetReliefDrop() {
    MillingZAbsolute = 0;
    DropThreadCount = 0;
    DropMaxDepth = 0.0f;
    gRelief = DropRelief{};
    gReducer.Clear();
    gWriter = DroppedWriter{};
}

bool LoadDropRelief(const std::string& reliefFile, const TReliefHeader& header) {
    // Releasing the old relief first avoids holding two in memory, and means that a failed load
    // leaves none behind.
    FreeDropRelief();
    DropMaxDepth = 0.0f;
    const std::string name = InWorkFolder(reliefFile);
    DropRelief relief;
    relief.header = header;
    relief.isFloat = header.HeightKind == kHeightKindFloat;
    relief.absolute = MillingZAbsolute != 0;
    if (!FileMatchesHeader(name, header, relief.isFloat ? 4 : 2)) {
        ReliefStatus = kReliefStatusBlock;
        return false;
    }
    if (relief.isFloat) {
        if (!LoadFloatReliefRows(name, relief.relief)) return false;
        // Equal file size does not prove equal shape: 100 x 200 and 200 x 100 cells take the same
        // space. Since cells are indexed with the caller's column count, a different shape would
        // mix up the rows.
        if (relief.relief.Header.Rows != header.Rows || relief.relief.Header.Columns != header.Columns) {
            ReliefStatus = kReliefStatusBlock;
            return false;
        }
    } else {
        LoadReliefRaw(name, relief.raw);
        // An empty relief passes, and Depth then gives 0 everywhere. A status already set by the
        // reader is kept.
        if (!relief.raw.HasRows() && header.Rows > 0 && header.Columns > 0) {
            if (ReliefStatus <= 0) ReliefStatus = kReliefStatusBlock;
            return false;
        }
        if (relief.raw.Header.Rows != header.Rows || relief.raw.Header.Columns != header.Columns) {
            ReliefStatus = kReliefStatusBlock;
            return false;
        }
    }
    relief.loaded = true;
    // Published only after all checks, so the samplers do not see a half-loaded relief.
    gRelief = std::move(relief);
    return true;
}

void FreeDropRelief() { gRelief = DropRelief{}; }

// Gives 0 when a float relief is loaded. Raises the shared DropMaxDepth, so it is not for use from
// several threads at once.
float SampleReliefDepth16(float x, float y) { return gRelief.isFloat ? 0.0f : gRelief.Depth(x, y, DropMaxDepth); }

float SampleReliefDepthFloat(float x, float y) { return gRelief.isFloat ? gRelief.Depth(x, y, DropMaxDepth) : 0.0f; }

void ResetPointReducer(float x, float y, float depth) { gReducer.Reset(x, y, depth); }

// Call ResetPointReducer first for each line; on true the arguments hold the point to write.
bool ReduceDroppedPoint(float& x, float& y, float& depth, float tolerance) {
    return gReducer.Reduce(x, y, depth, tolerance);
}

// Z is left out of the comparison: a second record with the same op and position is dropped even
// if its depth differs. A line's start and its first point share a position but differ in op, so
// both are written.
void WriteDroppedRecord(uint8_t o, float x, float y, float z) {
    if (!gWriter.file) return;
    if (gWriter.any && gWriter.last.Op == o && gWriter.last.X == x && gWriter.last.Y == y) return;
    const TVectorRecord r{o, x, y, z};
    gWriter.file->Put(&r);
    gWriter.last = r;
    gWriter.any = true;
}

void DropPathOntoRelief(const std::string& source, const std::string& target, const std::string& reliefFile,
                        const TReliefHeader& header, float zOffset, float step, float& maxDepth, float tolerance) {
    if (header.HeightKind == kHeightKindFloat) {
        DropPathOntoReliefFloat(source, target, reliefFile, header, zOffset, step, maxDepth, tolerance);
    } else {
        DropPathOntoRelief16(source, target, reliefFile, header, zOffset, step, maxDepth, tolerance);
    }
}

void DropPathOntoRelief16(const std::string& source, const std::string& target, const std::string& reliefFile,
                          const TReliefHeader& header, float zOffset, float step, float& maxDepth, float tolerance) {
    TReliefHeader h = header;
    // The kind decides the expected bytes per cell at loading, so a float header must be changed
    // here for the file to be read as 16-bit.
    if (h.HeightKind == kHeightKindFloat) h.HeightKind = kHeightKindRaw;
    DropWithBlock(source, target, reliefFile, h, zOffset, step, maxDepth, tolerance, kSourceBlock16);
}

void DropPathOntoReliefFloat(const std::string& source, const std::string& target, const std::string& reliefFile,
                             const TReliefHeader& header, float zOffset, float step, float& maxDepth,
                             float tolerance) {
    TReliefHeader h = header;
    h.HeightKind = kHeightKindFloat;
    DropWithBlock(source, target, reliefFile, h, zOffset, step, maxDepth, tolerance, kSourceBlockFloat);
}

}  // namespace zevo
