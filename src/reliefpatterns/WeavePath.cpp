/*
 * Turns strand contours into a path that rises or dips at crossings and can run out at contour
 * ends. GenerateWeavePath first replaces every strand record's Z with its path length, then
 * collects crossings and contour ends as distances on that scale and serves them in ascending
 * order. A TWeaveWalk carries the position: WalkWeaveTo and WalkWeaveFlank only move it forward,
 * writing points at a constant height or at heights read from a profile table. Written heights are
 * offsets, 0 being the plain strand. Failures are reported in ReliefStatus and leave the output
 * empty.
 */
#include "reliefpatterns/WeavePath.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/QuietFiles.h"
#include "toolpath/ToolpathServices.h"

namespace zevo {

namespace {

// Largest distance from the pick point at which a segment is still accepted; a pick farther from
// every segment yields no crossing.
constexpr double kFootLimit = 10000.0;
constexpr double kLimitTolerance = 0.001;
// Compared with the segment parameters t and u (0 to 1), not with lengths.
constexpr double kTouchTolerance = 1e-9;

// Z is interpolated along with X and Y. On strand records Z is the path length, so the new point
// knows its own distance and can serve as the walk's next position.
TVectorRecord PointAt(const TVectorRecord& a, const TVectorRecord& b, double t) {
    TVectorRecord r = a;
    r.Op = op::Point3D;
    r.X = static_cast<float>(a.X + (b.X - a.X) * t);
    r.Y = static_cast<float>(a.Y + (b.Y - a.Y) * t);
    r.Z = static_cast<float>(a.Z + (b.Z - a.Z) * t);
    return r;
}

// Z has two meanings here: the output record gets the height, while walk.Last keeps the strand
// point with its path length in Z. Storing the height in Last would break every distance
// comparison of the walk.
void Emit(TWeaveWalk& walk, const TVectorRecord& at, uint8_t opCode, float z) {
    TVectorRecord out = at;
    out.Op = opCode;
    out.Z = z;
    walk.Output.push_back(out);
    walk.Last = at;
    walk.LastZ = z;
}

// True when the stretch from record i - 1 to record i is a jump between contours and not a segment
// of a strand.
bool IsMove(const std::vector<TVectorRecord>& r, size_t i) { return r[i].Op == op::ContourStart; }

}  // namespace

// ---- Path lengths and strand height -------------------------------------------------------------

double SetWeavePathLengths(std::vector<TVectorRecord>& records, bool& multipleContours) {
    // Overwrites Z with the running XY length. Jumps between contours count too, so the distances
    // never fall over the whole record list and one number identifies a place on any contour.
    // Records (0,0), (3,4), (3,10) get 0, 5 and 11.
    multipleContours = false;
    double total = 0.0;
    for (size_t i = 0; i < records.size(); ++i) {
        if (i > 0) {
            const double dx = records[i].X - records[i - 1].X, dy = records[i].Y - records[i - 1].Y;
            total += std::sqrt(dx * dx + dy * dy);
            if (records[i].Op == op::ContourStart) multipleContours = true;
        }
        records[i].Z = static_cast<float>(total);
    }
    return total;
}

// Climbs from the first point while the heights strictly rise and returns the first peak, not the
// overall maximum: 1, 2, 3, 2, 5 gives 3. An empty list or a first height that is not positive
// gives 0.
float StrandHeightFromPoints(const TProfilePoint* points, int32_t count) {
    if (count < 1 || !(points[0].Height > 0.0f)) return 0.0f;
    float h = points[0].Height;
    for (int32_t i = 1; i < count && points[i].Height > h; ++i) h = points[i].Height;
    return h;
}

// Generates the profile at the wanted height, then stretches it along X to the flank length.
// Returns false for a length that is not positive, which callers take as "no flank".
bool BuildWeaveFlankTable(int32_t kind, float height, float length, TProfileTable& table) {
    if (!(length > 0.0f)) return false;
    std::vector<TVectorRecord> records;
    GenerateProfile(kind, records, std::max(height, 0.0001f), 0.0f);
    float natural = 0.0f;
    for (const TVectorRecord& r : records) {
        const float x = r.X;  // a packed field: copied
        natural = std::max(natural, x);
    }
    std::vector<TProfilePoint> points;
    points.reserve(records.size());
    for (const TVectorRecord& r : records) points.push_back(TProfilePoint{r.Op, r.X, r.Y});
    // The largest X is the profile's own width: a width of 6 and a length of 3 give factor 0.5. A
    // profile without width keeps factor 1, which avoids a division by zero.
    const float factor = natural > 0.0f ? length / natural : 1.0f;
    ResampleProfile(points.data(), static_cast<int32_t>(points.size()), table, factor, 1.0f);
    if (kind == kWeaveCubic) InvertProfileTable(table);
    return table.Length > 0.0f && table.Step > 0.0f;
}

// ---- The walk -------------------------------------------------------------------------------------

void StartWeaveWalk(TWeaveWalk& walk, const std::vector<TVectorRecord>& strands) {
    walk.Strands = &strands;
    walk.Output.clear();
    // Record 0 is written here, so Index, the next record not yet passed, starts at 1.
    walk.Index = 1;
    walk.Last = strands.front();
    walk.Last.Z = 0.0f;
    TVectorRecord first = strands.front();
    first.Z = 0.0f;
    walk.Output.push_back(first);
    walk.LastZ = 0.0f;
}

// Writes all records up to distance b at height z, then an interpolated point at b itself if b
// falls inside a segment. Jumps become rapid moves at the same height.
void WalkWeaveTo(TWeaveWalk& walk, double b, float z) {
    const std::vector<TVectorRecord>& s = *walk.Strands;
    // The walk never goes back, so where zones overlap the part already written stays as it is. An
    // equal b passes, so that records at the same distance are still written.
    if (b < walk.Last.Z) return;
    while (walk.Index < s.size() && s[walk.Index].Z <= b) {
        const TVectorRecord& r = s[walk.Index];
        Emit(walk, r, r.Op == op::ContourStart ? op::RapidMove : op::Point3D, z);
        ++walk.Index;
    }
    if (walk.Index < s.size() && walk.Last.Z < b) {
        const TVectorRecord& next = s[walk.Index];
        // The loop above stopped at a record beyond b, and Last lies before b, so the divisor is
        // positive.
        const double t = (b - walk.Last.Z) / (next.Z - walk.Last.Z);
        Emit(walk, PointAt(walk.Last, next, t), op::Point3D, z);
        if (t >= 1.0) ++walk.Index;
    }
}

// Takes the table entry at or below the offset, without interpolation. Mirrored reads the table
// from its end: offset 0 gives the last height, and offsets from the table length on give the
// first.
float WeaveFlankHeight(const TProfileTable& table, double offset, bool mirrored) {
    if (!(table.Step > 0.0f)) return 0.0f;
    if (mirrored && offset >= table.Length) return table.Heights[0];
    const auto i = static_cast<int64_t>(std::clamp(std::trunc(offset / table.Step), 0.0, double(kProfileHeights - 1)));
    return table.Heights[mirrored ? kProfileHeights - 1 - i : i];
}

// Like WalkWeaveTo, but the height follows the table by the distance from a, and long stretches
// are split so that the curve shows even on a straight segment with no records in between.
void WalkWeaveFlank(TWeaveWalk& walk, double a, double b, double step, const TProfileTable& table, float sign,
                    bool mirrored) {
    const std::vector<TVectorRecord>& s = *walk.Strands;
    if (b < walk.Last.Z) return;
    while (walk.Last.Z < b || (walk.Index < s.size() && s[walk.Index].Z <= b)) {
        const bool toRecord = walk.Index < s.size() && s[walk.Index].Z <= b;
        // Past the last record there is no segment left to interpolate on, even if b has not been
        // reached.
        if (!toRecord && walk.Index >= s.size()) break;
        if (toRecord && s[walk.Index].Op == op::ContourStart) {
            // A jump inside a flank starts a new contour at height 0; the table is not applied to
            // it.
            Emit(walk, s[walk.Index], op::ContourStart, 0.0f);
            ++walk.Index;
            continue;
        }
        const TVectorRecord target =
            toRecord ? s[walk.Index]
                     : PointAt(walk.Last, s[walk.Index], (b - walk.Last.Z) / (s[walk.Index].Z - walk.Last.Z));
        const TVectorRecord from = walk.Last;
        const double length = target.Z - from.Z;
        int64_t pieces = 1;
        // The added piece keeps each piece from exceeding the step: length 1.0 with step 0.3 gives
        // 3 + 1 = 4 pieces of 0.25. A step near zero leaves the stretch whole.
        if (step > 1e-6 && length > step) pieces = static_cast<int64_t>(length / step) + 1;
        for (int64_t k = 1; k <= pieces; ++k) {
            // The last piece uses the target itself, so the walk lands on the record's stored
            // distance without rounding from interpolation.
            const TVectorRecord p = k == pieces ? target : PointAt(from, target, double(k) / double(pieces));
            Emit(walk, p, op::Point3D, sign * WeaveFlankHeight(table, p.Z - a, mirrored));
        }
        // A target at b ends the walk explicitly: its distance is rounded to float and may lie
        // just below b, in which case the loop condition would still hold.
        if (toRecord)
            ++walk.Index;
        else
            break;
    }
}

// ---- Entries --------------------------------------------------------------------------------------

namespace {

// A uniform grid of segment boxes: every segment listed in each cell its box touches.
struct TSegmentGrid {
    double X0 = 0, Y0 = 0, Cell = 1;
    int32_t Nx = 1, Ny = 1;
    std::vector<std::vector<int32_t>> Cells;

    // Gives the cell range a to b covering lo to hi, clamped to the grid so that a value on the
    // far edge cannot index outside it.
    void Range(double lo, double hi, double origin, int32_t n, int32_t& a, int32_t& b) const {
        a = std::clamp(static_cast<int32_t>(std::floor((lo - origin) / Cell)), 0, n - 1);
        b = std::clamp(static_cast<int32_t>(std::floor((hi - origin) / Cell)), 0, n - 1);
    }
};

}  // namespace

// Tests each segment against later ones from the same grid cells and adds two entries per
// crossing, one for each pass, with opposite types. Z must already hold path lengths. Returns
// false only on Esc, with the entries emptied.
bool FindWeaveCrossings(const std::vector<TVectorRecord>& r, int32_t crossShape, std::vector<TWeaveEntry>& entries) {
    const size_t n = r.size();
    // Adjacent segments are not tested against each other, so two testable segments need at least
    // four records.
    if (n < 4) return true;
    // Shapes 1 and 3 begin under, others over. Shapes 0 and 1 keep that choice for every crossing;
    // the others swap it after each one found.
    bool over = !(crossShape == 1 || crossShape == 3);
    const bool alternate = !(crossShape == 0 || crossShape == 1);

    // The grid: about one cell per segment, cells no smaller than the mean segment.
    double minX = r[0].X, maxX = r[0].X, minY = r[0].Y, maxY = r[0].Y, sum = 0;
    for (size_t i = 1; i < n; ++i) {
        minX = std::min<double>(minX, r[i].X), maxX = std::max<double>(maxX, r[i].X);
        minY = std::min<double>(minY, r[i].Y), maxY = std::max<double>(maxY, r[i].Y);
        if (!IsMove(r, i)) sum += std::hypot(r[i].X - r[i - 1].X, r[i].Y - r[i - 1].Y);
    }
    TSegmentGrid grid;
    // The lower bound keeps the cell size above zero when all points coincide.
    const double extent = std::max({maxX - minX, maxY - minY, 1e-6});
    // An extent of 100 with 400 records gives 100 / 20 = 5 if the mean segment is shorter. The
    // last term limits the grid to about 4097 cells per axis.
    grid.Cell = std::max({extent / std::sqrt(double(n)), sum / double(n), extent / 4096.0});
    grid.X0 = minX, grid.Y0 = minY;
    grid.Nx = static_cast<int32_t>((maxX - minX) / grid.Cell) + 1;
    grid.Ny = static_cast<int32_t>((maxY - minY) / grid.Cell) + 1;
    grid.Cells.resize(static_cast<size_t>(grid.Nx) * static_cast<size_t>(grid.Ny));
    for (size_t j = 1; j < n; ++j) {
        if (IsMove(r, j)) continue;
        int32_t x0, x1, y0, y1;
        grid.Range(std::min<double>(r[j - 1].X, r[j].X), std::max<double>(r[j - 1].X, r[j].X), grid.X0, grid.Nx, x0,
                   x1);
        grid.Range(std::min<double>(r[j - 1].Y, r[j].Y), std::max<double>(r[j - 1].Y, r[j].Y), grid.Y0, grid.Ny, y0,
                   y1);
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x)
                grid.Cells[static_cast<size_t>(y) * static_cast<size_t>(grid.Nx) + static_cast<size_t>(x)].push_back(
                    static_cast<int32_t>(j));
    }

    // Holds the last segment i that met segment j, so a pair sharing several cells is tested once
    // and the marks need no clearing between rounds.
    std::vector<int32_t> seen(n, -1), candidates;
    for (size_t i = 1; i + 3 <= n; ++i) {
        if (!IsMove(r, i)) {
            const double px = r[i - 1].X, py = r[i - 1].Y, dx = r[i].X - px, dy = r[i].Y - py;
            const double lenI = std::hypot(dx, dy);
            int32_t x0, x1, y0, y1;
            grid.Range(std::min<double>(r[i - 1].X, r[i].X), std::max<double>(r[i - 1].X, r[i].X), grid.X0, grid.Nx, x0,
                       x1);
            grid.Range(std::min<double>(r[i - 1].Y, r[i].Y), std::max<double>(r[i - 1].Y, r[i].Y), grid.Y0, grid.Ny, y0,
                       y1);
            candidates.clear();
            for (int32_t y = y0; y <= y1; ++y)
                for (int32_t x = x0; x <= x1; ++x)
                    for (int32_t j :
                         grid.Cells[static_cast<size_t>(y) * static_cast<size_t>(grid.Nx) + static_cast<size_t>(x)])
                        if (j >= static_cast<int32_t>(i) + 2 &&
                            seen[static_cast<size_t>(j)] != static_cast<int32_t>(i)) {
                            seen[static_cast<size_t>(j)] = static_cast<int32_t>(i);
                            candidates.push_back(j);
                        }
            // Cell order depends on the grid, so sorting makes the order of crossings, and with it
            // the over and under alternation, follow the segment numbers.
            std::sort(candidates.begin(), candidates.end());
            for (int32_t jj : candidates) {
                const auto j = static_cast<size_t>(jj);
                const double qx = r[j - 1].X, qy = r[j - 1].Y, ex = r[j].X - qx, ey = r[j].Y - qy;
                const double den = dx * ey - dy * ex;
                // Parallel segments, and segments without length, have no single crossing point.
                if (den == 0.0) continue;
                const double wx = qx - px, wy = qy - py;
                // Solves P + t * d = Q + u * e. With P (0,0), d (10,0), Q (5,-5) and e (0,10), den
                // is 100 and both t and u are 0.5, the middle of each segment.
                const double t = (wx * ey - wy * ex) / den;
                const double u = (wx * dy - wy * dx) / den;
                if (t < 0.0 || t > 1.0 || u < 0.0 || u > 1.0) continue;
                // The start of segment i touching the end of segment j is where a closed contour
                // meets itself, not a crossing.
                if (t <= kTouchTolerance && u >= 1.0 - kTouchTolerance) continue;
                const float di = static_cast<float>(r[i - 1].Z + t * lenI);
                const float dj = static_cast<float>(r[j - 1].Z + u * std::hypot(ex, ey));
                entries.push_back(TWeaveEntry{over ? kWeaveOver : kWeaveUnder, di});
                entries.push_back(TWeaveEntry{over ? kWeaveUnder : kWeaveOver, dj});
                if (alternate) over = !over;
            }
        }
        if (ReliefEscPressed()) {
            entries.clear();
            return false;
        }
    }
    return true;
}

void BuildWeaveEntries(const std::vector<TVectorRecord>& r, double total, bool multipleContours, const TWeaveParams& p,
                       std::vector<TWeaveEntry>& entries) {
    entries.clear();
    // The same rule as in FindWeaveCrossings, here for the single crossing of kinds 0 and 1.
    const bool over = !(p.CrossShape == 1 || p.CrossShape == 3);
    switch (p.WeaveKind) {
        case 0:
            // The middle of the total length is only used with a single contour; otherwise status
            // 3 ends the run.
            if (multipleContours) {
                ReliefStatus = 3;
                return;
            }
            entries.push_back(TWeaveEntry{over ? kWeaveOver : kWeaveUnder, static_cast<float>(total / 2.0)});
            break;
        case 1: {
            double best = kFootLimit * kFootLimit;
            double at = -1.0;
            for (size_t i = 1; i < r.size(); ++i) {
                if (r[i].Op != op::Point) continue;
                const double ax = r[i - 1].X, ay = r[i - 1].Y, dx = r[i].X - ax, dy = r[i].Y - ay;
                const double l2 = dx * dx + dy * dy;
                // Projects the pick onto the segment and clamps to its ends. For (0,0) to (10,0)
                // and pick (3,4), t is 0.3 and the squared distance 16, so the crossing lies 3
                // past the segment's start.
                const double t = l2 > 0 ? std::clamp(((p.PickX - ax) * dx + (p.PickY - ay) * dy) / l2, 0.0, 1.0) : 0.0;
                const double fx = ax + t * dx - p.PickX, fy = ay + t * dy - p.PickY;
                const double d2 = fx * fx + fy * fy;
                if (d2 < best) best = d2, at = r[i - 1].Z + t * std::sqrt(l2);
            }
            if (at >= 0.0) entries.push_back(TWeaveEntry{over ? kWeaveOver : kWeaveUnder, static_cast<float>(at)});
            break;
        }
        case 2:
        case 3:
            if (!FindWeaveCrossings(r, p.CrossShape, entries)) {
                ReliefStatus = 1;
                return;
            }
            break;
        default: break;
    }
    // Contour ends.
    const bool runStart = p.RunOutEnds == 1 || p.RunOutEnds == 3;
    const bool runEnd = p.RunOutEnds == 2 || p.RunOutEnds == 3;
    size_t first = 0;
    // Runs one step past the last record so that the final contour is closed as well. Contours
    // without length get no end entries.
    for (size_t i = 1; i <= r.size(); ++i) {
        if (i < r.size() && r[i].Op != op::ContourStart) continue;
        // Copied from the records unchanged, so the walk's "Z <= b" test includes the end record
        // itself.
        const float a = r[first].Z, b = r[i - 1].Z;
        if (b > a) {
            entries.push_back(TWeaveEntry{runStart ? kWeaveRunOutStart : kWeavePlainStart, a});
            entries.push_back(TWeaveEntry{runEnd ? kWeaveRunOutEnd : kWeavePlainEnd, b});
        }
        first = i;
    }
}

// ---- The generator ------------------------------------------------------------------------------

namespace {

bool IsCrossing(uint8_t t) { return t == kWeaveOver || t == kWeaveUnder; }

// The zone limits of a crossing at s for WeaveKind 3, from the neighbouring entries.
void NeighbourLimits(const std::vector<TWeaveEntry>& entries, double s, double total, const TWeaveParams& p, double& L,
                     double& R) {
    const bool runStart = p.RunOutEnds == 1 || p.RunOutEnds == 3;
    const bool runEnd = p.RunOutEnds == 2 || p.RunOutEnds == 3;
    L = runStart ? p.RunOutLength : 0.0;
    double e = L;
    uint8_t taken = 0;
    for (const TWeaveEntry& en : entries) {
        // Each accepted entry moves e closer to s, so the entries, which are not sorted, need only
        // one pass.
        if (!(en.Distance > e && en.Distance < s)) continue;
        if (!(IsCrossing(en.Type) || en.Type == kWeavePlainStart || en.Type == kWeaveRunOutStart)) continue;
        e = en.Distance;
        taken = en.Type;
        if (en.Type == kWeaveRunOutStart) L = en.Distance + p.RunOutLength;
    }
    // If the neighbour lies within the run-out, L stays at the run-out's inner limit.
    if (taken != 0 && e - L > kLimitTolerance) L = IsCrossing(taken) ? (s + e) / 2.0 : e;

    R = total - (runEnd ? p.RunOutLength : 0.0);
    e = R;
    taken = 0;
    for (const TWeaveEntry& en : entries) {
        if (!(en.Distance < e && en.Distance > s)) continue;
        if (!(IsCrossing(en.Type) || en.Type == kWeavePlainEnd || en.Type == kWeaveRunOutEnd)) continue;
        e = en.Distance;
        taken = en.Type;
        if (en.Type == kWeaveRunOutEnd) R = en.Distance - p.RunOutLength;
    }
    if (taken != 0 && R - e > kLimitTolerance) R = IsCrossing(taken) ? (s + e) / 2.0 : e;
}

// Flank tables of one walk, generated when their kind, height or length changes.
struct TFlankCache {
    std::unique_ptr<TProfileTable> Table = std::make_unique<TProfileTable>();
    int32_t Kind = -1;
    float Height = 0, Length = 0;
    bool Valid = false;

    // Returns null if no usable table could be built. The pointer refers to the cache's own table,
    // which a later call with other values overwrites.
    const TProfileTable* Get(int32_t kind, float height, float length) {
        if (!(Valid && kind == Kind && height == Height && length == Length)) {
            Valid = BuildWeaveFlankTable(kind, height, length, *Table);
            Kind = kind, Height = height, Length = length;
        }
        return Valid ? Table.get() : nullptr;
    }
};

}  // namespace

// Changes the strands too: their Z becomes the path length. Status 2 means too few records, 1105
// no entries; 1 and 3 come from BuildWeaveEntries.
void GenerateWeavePath(std::vector<TVectorRecord>& strands, const TWeaveParams& p, float h0, int32_t samples,
                       std::vector<TVectorRecord>& output) {
    output.clear();
    if (strands.size() < 2) {
        ReliefStatus = 2;
        return;
    }
    ReliefStatus = 0;
    samples = std::clamp(samples, 10, 50);
    bool multipleContours = false;
    const double total = SetWeavePathLengths(strands, multipleContours);
    TWeaveWalk walk;
    StartWeaveWalk(walk, strands);
    // With a run-out at the start, an extra record at the same point takes the path to -h0 before
    // the first flank begins.
    if ((p.RunOutEnds == 1 || p.RunOutEnds == 3) && p.RunOutShape > 0 && p.RunOutLength > 0) {
        TVectorRecord move = strands.front();
        move.Op = op::RapidMove;
        move.Z = -h0;
        walk.Output.push_back(move);
        walk.LastZ = -h0;
    }
    // The flank on one side divided by the samples: width 10, inside 4 and 10 samples give 3 / 10
    // = 0.3.
    const double sampleStep = (p.CrossWidth - p.CrossInside) / 2.0 / samples;

    std::vector<TWeaveEntry> entries;
    BuildWeaveEntries(strands, total, multipleContours, p, entries);
    if (ReliefStatus != 0) {
        output.clear();
        return;
    }
    if (entries.empty()) {
        ReliefStatus = 1105;
        return;
    }

    // Strand height 2 and factor 1.5 give peak 3 and lift 1. The lift is at least about 0.001, so
    // a crossing keeps a height difference even with a factor of 1 or less.
    float peak = h0 * p.CrossHeight;
    if (h0 + 0.001f > peak) peak = h0 + 0.001f;
    const float lift = peak - h0;

    std::vector<size_t> order;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].Distance < kWeaveEntryLimit) order.push_back(i);
    // The walk cannot go back, so the entries must be in ascending order. Equal distances keep the
    // order of insertion: crossings before contour ends, and an end before the start of the next
    // contour.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return entries[a].Distance < entries[b].Distance; });

    // Left and right flank are in use at the same time and may differ in length, so each needs its
    // own table.
    TFlankCache leftCache, rightCache, runOutCache;
    double previous = 0.0;
    for (size_t k = 0; k < order.size(); ++k) {
        const TWeaveEntry& en = entries[order[k]];
        const double d = en.Distance;
        const double next = k + 1 < order.size() ? entries[order[k + 1]].Distance : total;
        switch (en.Type) {
            case kWeaveOver:
            case kWeaveUnder: {
                const float sign = en.Type == kWeaveOver ? 1.0f : -1.0f;
                double L = 0, R = 0, stepL = sampleStep, stepR = sampleStep;
                double flankL = (p.CrossWidth - p.CrossInside) / 2.0, flankR = flankL;
                if (p.WeaveKind == 3) {
                    NeighbourLimits(entries, d, total, p, L, R);
                    stepL = (d - L) / samples;
                    stepR = (R - d) / samples;
                    // Measured from the zone limit to the flat middle part. If the limit lies
                    // inside that part, the length is not positive, no table results and the step
                    // shape is used.
                    flankL = d - L - p.CrossInside / 2.0;
                    flankR = R - d - p.CrossInside / 2.0;
                } else {
                    // Clipped at the neighbouring entries. At d = 50 with width 10 and inside 4,
                    // the free zone is L 45, T1 48, T2 52, R 55.
                    L = std::max(previous, d - p.CrossWidth / 2.0);
                    R = std::min(next, d + p.CrossWidth / 2.0);
                }
                const double T1 = std::max(L, d - p.CrossInside / 2.0);
                const double T2 = std::min(R, d + p.CrossInside / 2.0);
                const float height = std::max(lift, 0.0001f);
                const TProfileTable* left = nullptr;
                const TProfileTable* right = nullptr;
                if (p.CrossTransition != kWeaveStep) {
                    left = leftCache.Get(p.CrossTransition, height, static_cast<float>(flankL));
                    right = rightCache.Get(p.CrossTransition, height, static_cast<float>(flankR));
                }
                if (left != nullptr && right != nullptr) {
                    // Four walks in path order: plain up to L, the left flank with its table
                    // mirrored, the flat part up to T2, and the right flank up to R.
                    WalkWeaveTo(walk, L, 0.0f);
                    WalkWeaveFlank(walk, L, T1, stepL, *left, sign, true);
                    WalkWeaveTo(walk, T2, sign * lift);
                    WalkWeaveFlank(walk, T2, R, stepR, *right, sign, false);
                } else {
                    // The step shape, also for a zone without flank length.
                    WalkWeaveTo(walk, L, 0.0f);
                    // Written at the walk's current point, so the distance stays put: the height
                    // changes at one XY position through a new contour instead of a slope.
                    Emit(walk, walk.Last, op::ContourStart, lift);
                    Emit(walk, walk.Last, op::Point3D, sign * lift);
                    WalkWeaveTo(walk, R, sign * lift);
                    Emit(walk, walk.Last, op::ContourStart, 0.0f);
                    Emit(walk, walk.Last, op::Point3D, 0.0f);
                }
                break;
            }
            case kWeaveRunOutStart: {
                // At most half the way to the next entry: with 6 to go and a run-out length of 5,
                // e is 3. Below 0.01 the break leaves only the switch, so previous is still
                // updated.
                const double e = std::min<double>(p.RunOutLength, std::fabs(next - d) / 2.0);
                if (e < 0.01) break;
                const TProfileTable* t = runOutCache.Get(p.RunOutShape, h0, p.RunOutLength);
                // For later contours this writes the jump from the contour before as a rapid move
                // at -h0; at distance 0 the extra record written at the start has done so.
                if (d > 0) WalkWeaveTo(walk, d, -h0);
                if (t != nullptr) WalkWeaveFlank(walk, d, d + e, p.RunOutLength / samples, *t, -1.0f, false);
                break;
            }
            case kWeaveRunOutEnd: {
                const double e = std::min<double>(p.RunOutLength, std::fabs(d - previous) / 2.0);
                if (e < 0.01) break;
                const TProfileTable* t = runOutCache.Get(p.RunOutShape, h0, p.RunOutLength);
                WalkWeaveTo(walk, d - e, 0.0f);
                if (t != nullptr) WalkWeaveFlank(walk, d - e, d, p.RunOutLength / samples, *t, -1.0f, true);
                break;
            }
            // Plain starts and ends carry the walk to the contour end at height 0; without them
            // the strand after the last crossing would not be written.
            default: WalkWeaveTo(walk, d, 0.0f); break;
        }
        previous = d;
    }
    output = std::move(walk.Output);
}

}  // namespace zevo
