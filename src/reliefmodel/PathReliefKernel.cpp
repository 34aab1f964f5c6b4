/*
 * Stamps the height profile of a table into relief rasters, either centred on a path or on one
 * side of it. For centred work on the 16-bit raster, CentredStamp walks the records and lays a
 * band along each segment and discs at ends and joints; ContourStream feeds it a file in pieces.
 * SideSweep serves 16-bit and float rasters: it builds a grid of the segments first, then fills
 * bands and sectors, and its entries close narrow gaps afterwards. Both ways share the row fill of
 * a four-corner outline and the Esc poll, whose status code above 0 makes the later steps give up.
 */
#include "reliefmodel/PathReliefKernel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

#include "core/CheckedFiles.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/WorkFiles.h"
#include "relief/FloatReliefWork.h"
#include "relief/ReliefGapFill.h"
#include "relief/ScanCrossings.h"
#include "reliefmodel/ProfileStamping.h"
#include "toolpath/ToolpathServices.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

constexpr std::chrono::milliseconds kEscPollPeriod{5};
// The widest gap (distance between the filled cells) the side sweep closes: runs of 2.
constexpr int16_t kSideGapDistance = 3;

// ---- Shared pieces: Esc, rows ------------------------------------------------------------

// Polls Esc after a record or a raster row: at the first call, then at most every 5 ms.
// code is CalcErrorCode or ReliefStatus.
template <class Code>
struct EscPoll {
    // Points at the shared status, so a code above 0 set elsewhere stops the work just as Esc
    // does.
    Code* code;
    std::chrono::steady_clock::time_point next{};
    bool Stopped() const { return *code > 0; }
    bool Check() {
        // A stop already recorded is answered before the clock is read, so nested loops all unwind
        // even within the 5 ms pause.
        if (*code > 0) return true;
        const auto now = std::chrono::steady_clock::now();
        if (now < next) return false;
        next = now + kEscPollPeriod;
        if (!ReliefEscPressed()) return false;
        *code = 1;
        return true;
    }
};

// Nearest row to y, held to 0..rows - 1: with OriginY 0, CellSizeY 0.5 and 10 rows, y = 1.3 gives
// 2.6 and so row 3. Both limits are tested before the cast, so a huge value cannot overflow it;
// NaN fails the first test and gives row 0.
int32_t RowIndexAt(const TReliefHeader& h, int32_t rows, double y) {
    const double v = (y - h.OriginY) / h.CellSizeY;
    if (!(v > 0)) return 0;
    if (v >= rows - 1) return rows - 1;
    return static_cast<int32_t>(std::nearbyint(v));
}

// NaN fails the comparisons and infinity the finite tests. Length is the reach of all fills below,
// so it must be a real positive distance.
bool TableUsable(const TProfileTable& t) {
    return t.Length > 0.0f && t.Step > 0.0f && std::isfinite(t.Length) && std::isfinite(t.Step);
}

// Crossings of the horizontal line at y with the closed outline of four corners (edges
// from each corner to the next, the first from the fourth to the first). False when a
// corner lies on the line or the count is odd (the caller moves the line).
bool QuadCrossings(const float* xs, const float* ys, float y, float& lo, float& hi, int32_t& n) {
    n = 0;
    lo = 0;
    hi = 0;
    for (int32_t k = 0; k < 4; ++k) {
        const int32_t a = (k + 3) & 3;  // the edge from corner a to corner k
        // A corner on the line has t of exactly 0 or 1, which the open range below counts for
        // neither edge, so the crossing would be lost. lo, hi and n may be half done here and hold
        // only when true is returned.
        if (ys[a] == y || ys[k] == y) return false;
        const float dy = ys[k] - ys[a];
        if (dy == 0.0f) continue;
        // Example: an edge from (2, 0) to (6, 4) met at y = 1 gives t = 0.25 and x = 3.
        const float t = (y - ys[a]) / dy;
        if (t > 0.0f && t < 1.0f) {
            const float x = xs[a] + t * (xs[k] - xs[a]);
            lo = n == 0 ? x : std::min(lo, x);
            hi = n == 0 ? x : std::max(hi, x);
            ++n;
        }
    }
    // No crossing at all is even too, so the caller still has to test n before it uses lo and hi.
    return (n & 1) == 0;
}

// The row fill of a four-corner outline: from the highest corner's row down, one row a
// step, every row's span handed to fill(rowIndex, x1, x2) when the line meets two edges.
// A line through a corner or meeting an odd number of edges is raised by CellSizeY / 20
// (the raised Y stays for the rows below) and tried again, at most 6 times. False when
// Esc stopped it.
template <class Raster, class Poll, class Fill>
bool FillQuadRows(const Raster& raster, const float* xs, const float* ys, Poll& poll, Fill&& fill) {
    const TReliefHeader& h = raster.Header;
    const int32_t rows = static_cast<int32_t>(raster.RowTable.size());
    // True means only that Esc did not stop the fill; a raster or outline with nothing to fill
    // also returns it.
    if (rows == 0 || h.Columns == 0 || !(h.CellSizeY > 0.0f) || !(h.CellSizeX > 0.0f)) return true;
    const float highest = *std::max_element(ys, ys + 4);
    const float lowest = *std::min_element(ys, ys + 4);
    if (!std::isfinite(highest) || !std::isfinite(lowest)) return true;
    const float nudge = h.CellSizeY / 20;
    float raised = 0.0f;
    for (int32_t r = RowIndexAt(h, rows, highest); r >= 0; --r) {
        float line = h.OriginY + static_cast<float>(r) * h.CellSizeY + raised;
        // Lines go strictly downwards: a row adds at most five nudges, 5/20 of a cell, to the
        // raise, so the next line is still at least three quarters of a cell lower. The first line
        // below the outline therefore ends the fill.
        if (line < lowest) break;
        // The start row is the one nearest to the highest corner and can lie up to half a cell
        // above it.
        if (line > highest) continue;
        for (int32_t tries = 1;; ++tries) {
            float lo = 0, hi = 0;
            int32_t n = 0;
            if (QuadCrossings(xs, ys, line, lo, hi, n)) {
                // The span is measured on the raised line, but the row index stays the same; the
                // callers work out the cells' own Y from that index.
                if (n >= 2) fill(r, lo, hi);
                break;
            }
            // After the sixth failure the row is left unfilled, while its five nudges stay in
            // force for the rows below.
            if (tries == 6) break;
            line += nudge;
            raised += nudge;
        }
        if (poll.Check()) return false;
    }
    return true;
}

// Columns round((lo - OriginX) / cx) .. round((hi - OriginX) / cx) + extra within the
// raster; false when none.
bool SpanColumns(const TReliefHeader& h, float lo, float hi, int32_t extra, int32_t& c1, int32_t& c2) {
    // Rounded and compared as doubles, so the casts below only see values inside the raster, and
    // NaN gives no span. Example: OriginX 0, CellSizeX 0.5, lo 1.1, hi 2.4 and extra 1 give
    // columns 2 to 6.
    const double first = std::nearbyint((static_cast<double>(lo) - h.OriginX) / h.CellSizeX);
    const double last = std::nearbyint((static_cast<double>(hi) - h.OriginX) / h.CellSizeX) + extra;
    if (!(first < h.Columns) || !(last >= 0)) return false;
    c1 = first < 0 ? 0 : static_cast<int32_t>(first);
    c2 = last > h.Columns - 1 ? h.Columns - 1 : static_cast<int32_t>(last);
    return c1 <= c2;
}

// Only the screen row is taken from the conversion; the span itself is passed on as raster
// columns, so sx goes unused.
void DrawSpan(const TReliefHeader& h, int32_t c1, int32_t c2, float y) {
    int32_t sx = 0, sy = 0;
    WorldToScreenLong(h.OriginX, y, sx, sy);
    DrawReliefCellSpan(h, c1, c2, sy);
}

// ---- Stage 1: centred stamping on the 16-bit raster ----------------------------------------

struct CentredStamp {
    // Raster and table are held by reference and must outlive the stamp.
    TReliefWork& raster;
    const TProfileTable& t;
    // True lets the lower of two heights win in a cell, false the higher; an empty cell is filled
    // in min mode whatever the height.
    bool minMode;
    bool draw;
    bool inverted;
    // Read only when inverted is set: it is subtracted so that a profile value equal to it lands
    // on the path's own height.
    float maximum;
    // Added to each height just before it is turned into a raw value, thus after the inverted
    // cut-off has been tested.
    float lower;
    EscPoll<int32_t> poll{&CalcErrorCode};

    int32_t Rows() const { return static_cast<int32_t>(raster.RowTable.size()); }
    bool Usable() const {
        const TReliefHeader& h = raster.Header;
        // Combine divides by ZStep, so a raster with a zero step is refused here, before any cell
        // is touched.
        return TableUsable(t) && Rows() > 0 && h.Columns > 0 && h.CellSizeX > 0.0f && h.CellSizeY > 0.0f &&
               h.ZStep != 0.0f;
    }
    // Example: ZStep 0.01, h 1.2 and lower 0.3 give raw 150. Against a cell of 200, min mode
    // writes 150 and max mode keeps 200. A height that has no raw value leaves the cell as it is.
    void Combine(int16_t& cell, float h) const {
        int16_t raw = 0;
        if (!PathRawOfHeight(static_cast<double>(h) + lower, raster.Header.ZStep, raw)) return;
        if (minMode) {
            if (raw < cell || cell <= kReliefEmptyCell) cell = raw;
        } else if (raw > cell) {
            cell = raw;
        }
    }

    // Stops with CalcErrorCode 1 on Esc after a row.
    void Disc(const TVectorRecord& p) {
        // Walk goes from a disc to the next segment without testing for Esc itself, so Disc and
        // Segment both test for a stop on entry.
        if (!Usable() || poll.Stopped()) return;
        const TReliefHeader& h = raster.Header;
        const float L = t.Length;
        const double L2 = static_cast<double>(L) * L;
        const int32_t rows = Rows();
        // The tenth of a cell is slack, so that rounding does not end the loop before a row right
        // at the rim; the exact test on dy then decides.
        const double bottom = static_cast<double>(p.Y) - L - 0.1 * h.CellSizeY;
        for (int32_t r = RowIndexAt(h, rows, static_cast<double>(p.Y) + L); r >= 0; --r) {
            const float y = h.OriginY + static_cast<float>(r) * h.CellSizeY;
            if (y < bottom) break;
            const float dy = y - p.Y;
            if (static_cast<double>(dy) * dy <= L2) {
                const double c = std::sqrt(L2 - static_cast<double>(dy) * dy);
                // Truncating on the left and rounding on the right takes in every column inside
                // the circle: edges at 3.7 and 8.6 give 3 to 9. The extra columns 3 and 9 are
                // dropped by the distance test in the loop.
                const double first = std::trunc((p.X - c - h.OriginX) / h.CellSizeX);
                const double last = std::nearbyint((p.X + c - h.OriginX) / h.CellSizeX);
                if (first < h.Columns && last >= 0) {
                    const int32_t c1 = first < 0 ? 0 : static_cast<int32_t>(first);
                    const int32_t c2 = last > h.Columns - 1 ? h.Columns - 1 : static_cast<int32_t>(last);
                    int16_t* row = raster.RowTable[static_cast<size_t>(r)];
                    for (int32_t col = c1; col <= c2; ++col) {
                        const float dx = h.OriginX + static_cast<float>(col) * h.CellSizeX - p.X;
                        const double d2 = static_cast<double>(dx) * dx + static_cast<double>(dy) * dy;
                        if (d2 > L2) continue;
                        const float profile = ProfileHeightStepped(t, static_cast<float>(std::sqrt(d2)));
                        float height;
                        if (inverted) {
                            // Example: maximum 5 and p.Z 3 put a profile value of 5 at height 3
                            // and a value of 4 at 2; a value of 2 comes out at 0 and is skipped.
                            height = profile - (maximum - p.Z);
                            if (height <= 0.0005f) continue;
                        } else {
                            height = profile + p.Z;
                        }
                        Combine(row[col], height);
                    }
                    if (draw) DrawSpan(h, c1, c2, y);
                }
            }
            if (poll.Check()) return;
        }
    }

    // The height of the segment at the cell (x, y).
    float SegmentHeight(const TVectorRecord& p, const TVectorRecord& q, float x, float y) const {
        const float dx = q.X - p.X, dy = q.Y - p.Y;
        float d, z;
        SegmentDistanceAndHeight(p, q, dx * dx + dy * dy, x, y, d, z);
        // The same shift as in Disc, so that bands and discs meet at one height where they
        // overlap.
        if (inverted) z -= maximum;
        // Columns are rounded to the nearest, so a cell of the span may lie slightly beyond
        // Length; it takes the table's end height instead of a lookup past the end.
        return z + (d >= t.Length ? t.EndHeight : ProfileHeightAt(t, d));
    }

    // Lays a band of Length to both sides of the segment and, with join, a disc at its end. The
    // start gets no disc here: it comes from the segment before or from Walk.
    void Segment(TVectorRecord& p, const TVectorRecord& q, bool join) {
        if (!Usable() || poll.Stopped()) return;
        const TReliefHeader& h = raster.Header;
        const float dx = q.X - p.X, dy = q.Y - p.Y;
        const float len = std::sqrt(dx * dx + dy * dy);
        // Too short for a band of its own. The test also keeps a zero length away from the
        // division below.
        if (!(len > h.CellSizeX / 2)) {
            if (join) {
                // Writes into the caller's record: one disc stands for both points, at the higher
                // of the two heights.
                if (q.Z > p.Z) p.Z = q.Z;
                Disc(p);
            }
            return;
        }
        // The left normal, stretched to Length. For p (0, 0), q (10, 0) and Length 2 it is (0, 2),
        // so the corners lie at Y -2 and 2 along the segment.
        const float nx = -dy / len * t.Length, ny = dx / len * t.Length;
        const float xs[4] = {p.X - nx, q.X - nx, q.X + nx, p.X + nx};
        const float ys[4] = {p.Y - ny, q.Y - ny, q.Y + ny, p.Y + ny};
        const bool whole = FillQuadRows(raster, xs, ys, poll, [&](int32_t r, float lo, float hi) {
            int32_t c1 = 0, c2 = 0;
            if (!SpanColumns(h, lo, hi, 0, c1, c2)) return;
            const float y = h.OriginY + static_cast<float>(r) * h.CellSizeY;
            int16_t* row = raster.RowTable[static_cast<size_t>(r)];
            for (int32_t c = c1; c <= c2; ++c) {
                const float height = SegmentHeight(p, q, h.OriginX + static_cast<float>(c) * h.CellSizeX, y);
                if (inverted && height <= 0.0005f) continue;
                Combine(row[c], height);
            }
            if (draw) DrawSpan(h, c1, c2, y);
        });
        if (whole && join) Disc(q);
    }

    // nextOp: the op of the record after the buffer (0 when none), for the joint of its
    // last segment.
    void Walk(TVectorRecord* records, int32_t count, bool rounded, bool progress, uint8_t nextOp) {
        // The records are changed in place, since plain points get their Z cleared. Point and
        // Point3D close a segment from the previous record; the other kinds handled here only set
        // where the next one starts.
        if (!records || count <= 0) return;
        if (progress) ReliefProgressStart(count - 1);
        bool havePrevious = false;
        TVectorRecord previous{};
        for (int32_t k = 0; k < count; ++k) {
            TVectorRecord& r = records[k];
            if (r.Op == op::Point || r.Op == op::Point3D) {
                // Plain points run at height 0 whatever their Z field holds; only Point3D brings
                // its own height.
                if (r.Op == op::Point) r.Z = 0.0f;
                if (havePrevious) {
                    // The start cap, for rounded ends only. If the first step is shorter than
                    // this, Segment places a disc by itself, because join is set whenever rounded
                    // is.
                    if (previous.Op == op::ContourStart && rounded &&
                        std::hypot(r.X - previous.X, r.Y - previous.Y) >= 0.001f)
                        Disc(previous);
                    const uint8_t following = k + 1 < count ? records[k + 1].Op : nextOp;
                    // Before another plain point the disc is needed to fill the outside of the
                    // bend, even with flat ends; otherwise rounded decides.
                    const bool join = following == op::Point ? true : rounded;
                    Segment(previous, r, join);
                }
                previous = r;
                havePrevious = true;
            } else if (r.Op == op::ContourStart) {
                // Z is cleared in the copy only; the start record in the buffer keeps its value.
                previous = r;
                previous.Z = 0.0f;
                havePrevious = true;
            } else if (r.Op == op::Arc || r.Op == op::RapidMove) {
                // Sets the start of the next segment, keeps Z and causes no start cap.
                // ContourStream relies on this when it continues a cut contour with a RapidMove
                // record.
                previous = r;
                havePrevious = true;
            }
            if (progress) ReliefProgressStep(k);
            if (poll.Check()) break;
        }
    }
};

// ---- Stage 2: the streaming driver ------------------------------------------------------------

// Collects the contours of a file and stamps them; a contour longer than the buffer goes
// in pieces, each continuing from the last point of the one before.
struct ContourStream {
    CentredStamp& stamp;
    bool rounded;
    std::vector<TVectorRecord> buffer;
    int32_t done = 0;

    void Flush(uint8_t nextOp) {
        // Walk is called without progress, because it would restart the bar for each piece; the
        // bar follows done instead, which counts over the whole file.
        if (!buffer.empty()) {
            done += static_cast<int32_t>(buffer.size());
            ReliefProgressStep(done);
            stamp.Walk(buffer.data(), static_cast<int32_t>(buffer.size()), rounded, false, nextOp);
        }
        buffer.clear();
    }
    void Add(const TVectorRecord& r) {
        if (static_cast<int32_t>(buffer.size()) >= kPathContourRecords) {
            // The piece ends at its last point; the next piece starts there as a plain
            // previous point, so the contour is neither capped nor broken at the cut.
            TVectorRecord last = buffer.back();
            // Walk clears Z for plain points only. Once the op is changed to RapidMove the Z would
            // be used as a height, so it is cleared here.
            if (last.Op == op::Point) last.Z = 0.0f;
            last.Op = op::RapidMove;
            // The op of the waiting record lets the last joint of this piece be chosen as if the
            // contour had not been cut.
            Flush(r.Op);
            done -= 1;  // the repeated point is counted once
            buffer.push_back(last);
        }
        buffer.push_back(r);
    }
};

// ---- Stage 3: the side sweep ---------------------------------------------------------------

// What the sweep writes into a cell of its raster.
struct RawCells {
    using Cell = int16_t;
    float lower;
    float zStep;
    // Max rule only: a lower height never replaces a higher one, so the order of overlapping bands
    // and sectors does not matter.
    void Raise(int16_t& cell, float h) const {
        int16_t raw = 0;
        if (PathRawOfHeight(static_cast<double>(h) + lower, zStep, raw) && raw > cell) cell = raw;
    }
};
struct FloatCells {
    using Cell = float;
    float lower;
    void Raise(float& cell, float h) const {
        const float v = h + lower;
        // Must come before the test for an empty cell, which would otherwise let NaN into the
        // raster.
        if (std::isnan(v)) return;
        if (cell <= kFloatReliefEmpty || v > cell) cell = v;
    }
};

bool IsSidePoint(uint8_t o) { return o == op::Point || o == op::Point3D; }

template <class Raster, class Cells, class Code>
struct SideSweep {
    // The raster type needs a Header and a RowTable, Cells writes heights in its cell format, and
    // Code is the type of the status polled. Heights come from the profile alone; the Z of the
    // records is not used.
    Raster& raster;
    const TProfileTable& t;
    Cells cells;
    bool draw;
    float sign;  // +1 band on the left of the path, -1 on the right
    // Built by Run before the first band. It keeps a pointer to the records, so they must stay in
    // place until the sweep ends.
    TSideSegmentIndex index;
    EscPoll<Code> poll;

    const TReliefHeader& H() const { return raster.Header; }
    int32_t Rows() const { return static_cast<int32_t>(raster.RowTable.size()); }
    float RowY(int32_t r) const { return H().OriginY + static_cast<float>(r) * H().CellSizeY; }
    float ColumnX(int32_t c) const { return H().OriginX + static_cast<float>(c) * H().CellSizeX; }

    // The band of p to q (n its offset), cells taking the nearest segment's height.
    bool Band(const TVectorRecord* records, const TVectorRecord& p, const TVectorRecord& q, float nx, float ny) {
        // The outline has the segment as one long edge and its copy, moved by the offset, as the
        // other, so it covers one side only.
        const float xs[4] = {p.X, q.X, q.X + nx, p.X + nx};
        const float ys[4] = {p.Y, q.Y, q.Y + ny, p.Y + ny};
        return FillQuadRows(raster, xs, ys, poll, [&](int32_t r, float lo, float hi) {
            int32_t c1 = 0, c2 = 0;
            if (!SpanColumns(H(), lo, hi, 1, c1, c2)) return;
            const float y = RowY(r);
            auto* row = raster.RowTable[static_cast<size_t>(r)];
            for (int32_t c = c1; c <= c2; ++c) {
                const float x = ColumnX(c);
                float d2 = 0;
                // The nearest segment need not be p to q. Where bands overlap at a bend, a cell
                // thus gets the same height from whichever band reaches it.
                const int32_t s = index.Nearest(x, y, d2);
                if (s < 0) continue;
                const TVectorRecord& a = records[s - 1];
                const TVectorRecord& b = records[s];
                // Positive to the left of a to b. For a (0, 0), b (10, 0) and the cell (5, 1) it
                // is 10: kept with sign +1, dropped with -1. A cell on the line gives 0 and is
                // kept on both sides.
                const float cross = (b.X - a.X) * (y - a.Y) - (b.Y - a.Y) * (x - a.X);
                if (cross * sign < 0.0f) continue;  // the cell lies on the other side
                const float d = std::sqrt(d2);
                // The index searches 1 further than Length, so segments out of the profile's reach
                // do turn up and are dropped here.
                if (d >= t.Length) continue;
                const float h = ProfileHeightAt(t, d);
                if (h > 0.0f) cells.Raise(row[c], h);
            }
            if (draw) DrawSpan(H(), c1, c2, y);
        });
    }

    // Cells within L of the centre for which inside(dx, dy) holds, at the profile's
    // height of their distance (no interpolation). False when Esc stopped it.
    template <class Inside>
    bool Sector(const TVectorRecord& centre, Inside&& inside) {
        // Scans the box around the centre from the top row down. The callers' test cuts the disc
        // to a quarter for a cap or to a wedge for a bend; dx and dy are given relative to the
        // centre.
        const TReliefHeader& h = H();
        const float L = t.Length;
        const double L2 = static_cast<double>(L) * L;
        int32_t c1 = 0, c2 = 0;
        if (!SpanColumns(h, centre.X - L, centre.X + L, 0, c1, c2)) return true;
        const int32_t rows = Rows();
        for (int32_t r = RowIndexAt(h, rows, static_cast<double>(centre.Y) + L); r >= 0; --r) {
            const float y = RowY(r);
            if (y < centre.Y - L) break;
            const float dy = y - centre.Y;
            auto* row = raster.RowTable[static_cast<size_t>(r)];
            // Only the range from the first to the last cell taken is drawn, since inside may
            // reject much of the box.
            int32_t first = -1, last = -1;
            for (int32_t c = c1; c <= c2; ++c) {
                const float dx = ColumnX(c) - centre.X;
                const double d2 = static_cast<double>(dx) * dx + static_cast<double>(dy) * dy;
                if (d2 > L2 || !inside(dx, dy)) continue;
                cells.Raise(row[c], ProfileHeightStepped(t, static_cast<float>(std::sqrt(d2))));
                if (first < 0) first = c;
                last = c;
            }
            if (draw && first >= 0) DrawSpan(h, first, last, y);
            if (poll.Check()) return false;
        }
        return true;
    }

    // The side of (dx, dy) from a line through the centre in direction (ux, uy), counted
    // positive on the band side.
    float Side(float ux, float uy, float dx, float dy) const { return sign * (ux * dy - uy * dx); }

    void Run(TVectorRecord* records, int32_t count, bool rounded) {
        // Handles one contour after another. For each segment the order is start cap, band, wedge
        // to the next segment, end cap; a stop in one of them skips the rest.
        const TReliefHeader& h = H();
        if (!TableUsable(t) || Rows() == 0 || h.Columns == 0 || !(h.CellSizeX > 0.0f) || !(h.CellSizeY > 0.0f) ||
            count < 2)
            return;
        const float L = t.Length;
        // Half the mean cell size: cells of 0.5 x 0.5 give 0.25. Shorter segments get no band and
        // no wedge.
        const float m = (h.CellSizeX + h.CellSizeY) / 4;
        index.Build(records, count, L + 1.0f);
        const bool progress = count > 100;
        if (progress) ReliefProgressStart(count - 1);
        // The offset of the band of a to b; false for a segment too short for a band.
        auto offset = [&](const TVectorRecord& a, const TVectorRecord& b, float& nx, float& ny, float& len) {
            const float dx = b.X - a.X, dy = b.Y - a.Y;
            len = std::sqrt(dx * dx + dy * dy);
            // len is set even when false is returned, because the caps need it for segments that
            // are too short for a band.
            if (!(len > m)) return false;
            // The normal on the band side, of length L. For a (0, 0), b (10, 0) and L 2 it is (0,
            // 2) on the left and (0, -2) on the right.
            nx = -dy * sign * L / len;
            ny = dx * sign * L / len;
            return true;
        };
        int32_t start = 0;
        bool stopped = false;
        while (start < count && !stopped) {
            // end is one past the contour's last record. It begins at start + 1, so the record
            // that opens a contour does not end it and the outer loop moves on each time.
            int32_t end = start + 1;
            while (end < count && records[end].Op != op::ContourStart && records[end].Op != op::RapidMove) ++end;
            const int32_t n = end - start;
            if (n >= 2) {
                const TVectorRecord& first = records[start];
                const TVectorRecord& lastRecord = records[end - 1];
                // A closed contour gets no caps; its last segment gets a wedge towards the first
                // one instead.
                const bool closed = std::hypot(first.X - lastRecord.X, first.Y - lastRecord.Y) < 0.001f;
                bool havePrevious = false, firstSegment = true;
                TVectorRecord p{};
                for (int32_t k = start; k < end && !stopped; ++k) {
                    const TVectorRecord& q = records[k];
                    const uint8_t o = q.Op;
                    if (IsSidePoint(o) && havePrevious) {
                        float nx = 0, ny = 0, len = 0;
                        const bool band = offset(p, q, nx, ny, len);
                        const float dx = q.X - p.X, dy = q.Y - p.Y;
                        const bool lastSegment = k == end - 1;
                        // (a) The start cap behind the first point.
                        if (firstSegment && !closed && rounded && len > 0.0f) {
                            const TVectorRecord centre = p;
                            // Behind the point and on the band side leaves a quarter disc: for a
                            // path along +X with the band on the left, the cells with cx <= 0 and
                            // cy >= 0.
                            stopped = !Sector(centre, [&](float cx, float cy) {
                                return dx * cx + dy * cy <= 0.0f && Side(dx, dy, cx, cy) >= 0.0f;
                            });
                        }
                        firstSegment = false;
                        // (b) The band.
                        if (!stopped && band) stopped = !Band(records, p, q, nx, ny);
                        // (c) The wedge at q where the path turns away from the band.
                        if (!stopped && band && (!lastSegment || closed)) {
                            const TVectorRecord* next = nullptr;
                            if (!lastSegment) {
                                if (IsSidePoint(records[k + 1].Op)) next = &records[k + 1];
                            } else if (IsSidePoint(records[start + 1].Op)) {
                                // The last point of a closed contour coincides with the first, so
                                // the segment that follows it ends at the contour's second record.
                                next = &records[start + 1];
                            }
                            float mx = 0, my = 0, nextLen = 0;
                            if (next && offset(q, *next, mx, my, nextLen)) {
                                // Positive for a left turn. For p (0, 0), q (10, 0) and next (10,
                                // -10) it is -100, a right turn, which opens a wedge for a band on
                                // the left.
                                const float turn = dx * (next->Y - p.Y) - dy * (next->X - p.X);
                                const bool away = sign > 0 ? turn <= 0.0f : turn > 0.0f;
                                if (away) {
                                    // With that same path and L 2, n is (0, 2) and the next offset
                                    // is (2, 0). The two tests become cx >= 0 and cy >= 0, just
                                    // the quarter between the two bands.
                                    stopped = !Sector(q, [&](float cx, float cy) {
                                        // Ahead of the band's end edge (q + n to q) and
                                        // behind the next band's start edge (q to q + n').
                                        return sign * (-nx * cy + ny * cx) >= 0.0f && sign * (mx * cy - my * cx) >= 0.0f;
                                    });
                                }
                            }
                        }
                        // (d) The end cap ahead of the last point.
                        if (!stopped && lastSegment && !closed && rounded && len > 0.0f) {
                            stopped = !Sector(q, [&](float cx, float cy) {
                                return dx * cx + dy * cy >= 0.0f && Side(dx, dy, cx, cy) >= 0.0f;
                            });
                        }
                        p = q;
                    } else if (IsSidePoint(o) || o == op::ContourStart || o == op::RapidMove) {
                        // Only moves the start of the next segment; nothing is stamped until a
                        // point follows.
                        p = q;
                        havePrevious = true;
                    }
                    if (progress) ReliefProgressStep(k);
                    if (poll.Check()) stopped = true;
                }
            }
            start = end;
        }
    }
};

// Runs of up to two empty cells between filled ones, filled linearly along the rows and
// then along the columns of a float raster.
void FillFloatGaps(TFloatReliefWork& raster) {
    const int32_t rows = static_cast<int32_t>(raster.RowTable.size());
    const int32_t columns = raster.Header.Columns;
    // at returns a reference to cell i, so the same code serves rows and columns and fills in
    // place.
    auto fill = [](auto at, int32_t n) {
        int32_t last = -1;
        for (int32_t i = 0; i < n; ++i) {
            if (at(i) <= kFloatReliefEmpty) continue;
            // An empty run before the first filled cell or after the last has no value on one side
            // and stays empty.
            if (last >= 0 && i - last > 1 && i - last <= kSideGapDistance) {
                // Example: 1 at index 4 and 4 at index 7 are 3 apart, so cells 5 and 6 become 2
                // and 3.
                const float a = at(last), b = at(i);
                for (int32_t k = last + 1; k < i; ++k)
                    at(k) = a + (b - a) * static_cast<float>(k - last) / static_cast<float>(i - last);
            }
            last = i;
        }
    };
    for (int32_t r = 0; r < rows; ++r) {
        float* row = raster.RowTable[static_cast<size_t>(r)];
        fill([row](int32_t i) -> float& { return row[i]; }, columns);
    }
    // Runs on the result of the row pass, so cells filled there count as filled ends here;
    // swapping the passes could give other heights.
    for (int32_t c = 0; c < columns; ++c)
        fill([&raster, c](int32_t i) -> float& { return raster.RowTable[static_cast<size_t>(i)][c]; }, rows);
}

}  // namespace

// ---- Entries ---------------------------------------------------------------------------------

bool PathRawOfHeight(double mm, float zStep, int16_t& raw) {
    // A zero step with a nonzero height gives infinity, which is limited below and not reported.
    // Callers therefore test ZStep themselves.
    const double v = mm / zStep;
    if (std::isnan(v)) return false;
    // Limited before the cast, so a height beyond the range ends at a limit instead of wrapping
    // round. A height of 1.5 at a step of 0.01 gives 150.
    raw = static_cast<int16_t>(std::nearbyint(std::clamp<double>(v, kPathRawLow, kPathRawHigh)));
    return true;
}

void StampPathProfileDisc(const TVectorRecord& point, bool inverted, bool draw, bool minMode, float maximum,
                          float lowerLimit, const TProfileTable& table, TReliefWork& raster) {
    // Each call has its own poll, so Esc is asked for anew at the first row of every disc.
    CentredStamp s{raster, table, minMode, draw, inverted, maximum, lowerLimit};
    s.Disc(point);
}

// With join, a segment too short for a band may raise previous.Z to the Z of current; the caller
// sees that change.
void StampPathProfileSegment(TVectorRecord& previous, const TVectorRecord& current, TReliefWork& raster,
                             bool minMode, bool draw, float lowerLimit, bool join, bool inverted, float maximum,
                             const TProfileTable& table) {
    CentredStamp s{raster, table, minMode, draw, inverted, maximum, lowerLimit};
    s.Segment(previous, current, join);
}

void StampPathProfileRecords(TVectorRecord* records, int32_t count, TReliefWork& raster, const TProfileTable& table,
                             float maximum, bool roundedEnds, float lowerLimit, bool draw, bool inverted,
                             bool progress, bool minMode) {
    CentredStamp s{raster, table, minMode, draw, inverted, maximum, lowerLimit};
    // No record follows, so the joint of the last segment depends on roundedEnds alone.
    s.Walk(records, count, roundedEnds, progress, 0);
}

bool LoadPathProfile(TProfileTable& table, bool inverted, bool& minMode, float& maximum) {
    LoadProfileTable(WorkFilePath(kProfileWorkFile), table, 1.0f, 1.0f);
    // The direction of combining is read from the profile itself, so callers do not choose it.
    minMode = ProfileRisesAboveStart(table);
    maximum = inverted ? GetProfileTableMax(table) : 0.0f;
    // A Length or Step of 0 means there is no profile to stamp; callers then return with the
    // raster untouched.
    return table.Length != 0.0f && table.Step != 0.0f;
}

void StampPathProfileBuffer(TVectorRecord* records, int32_t count, bool progress, bool inverted, bool draw,
                            float lowerLimit, bool roundedEnds, TReliefWork& raster) {
    auto table = std::make_unique<TProfileTable>();
    bool minMode = false;
    float maximum = 0.0f;
    if (!LoadPathProfile(*table, inverted, minMode, maximum)) return;
    StampPathProfileRecords(records, count, raster, *table, maximum, roundedEnds, lowerLimit, draw, inverted,
                            progress, minMode);
}

void StampPathProfileFile(const std::string& name, bool roundedEnds, bool draw, bool inverted, float lowerLimit,
                          TReliefWork& raster) {
    auto table = std::make_unique<TProfileTable>();
    bool minMode = false;
    float maximum = 0.0f;
    if (!LoadPathProfile(*table, inverted, minMode, maximum)) return;
    const int32_t total = GetRecordCountQuiet(name);
    TFileVar f;
    AssignFileChecked(f, name);
    ResetFileChecked(f, sizeof(TVectorRecord), 0);
    if (!f.IsOpen()) return;
    CentredStamp stamp{raster, *table, minMode, draw, inverted, maximum, lowerLimit};
    ContourStream stream{stamp, roundedEnds, {}};
    stream.buffer.reserve(static_cast<size_t>(kPathContourRecords));
    std::vector<TVectorRecord> block(static_cast<size_t>(kPathFileBlockRecords));
    ReliefProgressStart(total);
    int32_t read = 0;
    do {
        BlockReadLong(f, block.data(), kPathFileBlockRecords, read);
        // The count serves as an index limit for block, so it is held to the block's size whatever
        // the read reports.
        read = std::clamp<int32_t>(read, 0, kPathFileBlockRecords);
        for (int32_t k = 0; k < read && CalcErrorCode <= 0; ++k) {
            TVectorRecord r = block[static_cast<size_t>(k)];
            // A plain point with Z of -10000 or less opens a new contour. This must be tested
            // before the plain point case, which would join it to the contour before.
            if (r.Op == op::Point && r.Z <= -10000.0f) {
                stream.Flush(0);
                r.Op = op::ContourStart;
                stream.Add(r);
            } else if (r.Op == op::ContourStart) {
                stream.Flush(0);
                stream.Add(r);
            } else if (r.Op == op::Point || r.Op == op::Point3D) {
                // Records of other kinds are passed over, so the only RapidMove that reaches Walk
                // from here is the one Add makes at a cut.
                stream.Add(r);
            }
        }
    } while (read >= kPathFileBlockRecords && CalcErrorCode <= 0);
    // The last contour has no start record after it to flush it. After a stop the buffered records
    // are dropped.
    if (CalcErrorCode <= 0) stream.Flush(0);
    CloseFileChecked(f);
}

// ---- The segment grid ----------------------------------------------------------------------------

void TSideSegmentIndex::Build(const TVectorRecord* records, int32_t count, float reach) {
    // Only the pointer is kept, and Nearest reads the points through it, so the records must
    // outlive the index.
    records_ = records;
    reach_ = reach;
    segments_.clear();
    start_.clear();
    entries_.clear();
    columns_ = rows_ = 0;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    for (int32_t i = 1; i < count; ++i) {
        if (!IsSidePoint(records[i].Op)) continue;
        const TVectorRecord& a = records[i - 1];
        const TVectorRecord& b = records[i];
        // One such point would spoil the box and every cell number, so both of its segments are
        // left out.
        if (!std::isfinite(a.X) || !std::isfinite(a.Y) || !std::isfinite(b.X) || !std::isfinite(b.Y)) continue;
        if (segments_.empty()) {
            x1 = x2 = a.X;
            y1 = y2 = a.Y;
        }
        x1 = std::min({x1, a.X, b.X});
        x2 = std::max({x2, a.X, b.X});
        y1 = std::min({y1, a.Y, b.Y});
        y2 = std::max({y2, a.Y, b.Y});
        segments_.push_back(i);
    }
    seen_.assign(segments_.size(), 0);
    query_ = 0;
    // columns_ is still 0 here, which Nearest takes as an empty index.
    if (segments_.empty() || !(reach > 0.0f)) return;
    // Cells of at least the reach, at most about four million of them.
    const double w = static_cast<double>(x2) - x1, h = static_cast<double>(y2) - y1;
    // Example: a box of 4000 x 1000 with reach 0.1 gives sqrt(4e6 / 4e6) = 1, so the cell is 1 and
    // not 0.1.
    double cell = std::max<double>(reach, std::sqrt(w * h / 4.0e6));
    cell = std::max(cell, std::max(w, h) / 4096.0);
    cell_ = static_cast<float>(cell);
    x0_ = x1;
    y0_ = y1;
    columns_ = static_cast<int32_t>(w / cell) + 1;
    rows_ = static_cast<int32_t>(h / cell) + 1;
    const auto cellOf = [&](double v, double origin, int32_t n) {
        return std::clamp(static_cast<int32_t>((v - origin) / cell), 0, n - 1);
    };
    // Each segment is cut into pieces no longer than a cell; each piece enters the (at
    // most four) cells of its box. Counted first, then written.
    auto visit = [&](auto&& put) {
        for (size_t s = 0; s < segments_.size(); ++s) {
            const TVectorRecord& a = records[segments_[s] - 1];
            const TVectorRecord& b = records[segments_[s]];
            const double len = std::hypot(static_cast<double>(b.X) - a.X, static_cast<double>(b.Y) - a.Y);
            // Entering the whole box of a long slanted segment would fill many cells far from it.
            // A segment of 2.5 cells is cut into 3 pieces.
            const int32_t pieces = std::max(1, static_cast<int32_t>(std::ceil(len / cell)));
            int32_t lastKey = -1;
            for (int32_t k = 0; k < pieces; ++k) {
                const double t0 = static_cast<double>(k) / pieces, t1 = static_cast<double>(k + 1) / pieces;
                const double ax = a.X + t0 * (b.X - a.X), ay = a.Y + t0 * (b.Y - a.Y);
                const double bx = a.X + t1 * (b.X - a.X), by = a.Y + t1 * (b.Y - a.Y);
                const int32_t cx1 = cellOf(std::min(ax, bx), x0_, columns_), cx2 = cellOf(std::max(ax, bx), x0_, columns_);
                const int32_t cy1 = cellOf(std::min(ay, by), y0_, rows_), cy2 = cellOf(std::max(ay, by), y0_, rows_);
                for (int32_t gy = cy1; gy <= cy2; ++gy)
                    for (int32_t gx = cx1; gx <= cx2; ++gx) {
                        const int32_t key = gy * columns_ + gx;
                        // Catches only a repeat of the cell just written; other repeats may stay
                        // in the lists and are skipped through seen_ when searching.
                        if (key == lastKey) continue;  // a piece after the last in the same cell
                        put(key, static_cast<int32_t>(s));
                        lastKey = key;
                    }
            }
        }
    };
    // One more than the cells: counts go in at key + 1, so that the running sum turns them into
    // starts. Counts 2, 0, 3 give 0, 2, 2, 5, and the third cell owns entries 2 to 4.
    start_.assign(static_cast<size_t>(columns_) * rows_ + 1, 0);
    visit([&](int32_t key, int32_t) { ++start_[static_cast<size_t>(key) + 1]; });
    for (size_t k = 1; k < start_.size(); ++k) start_[k] += start_[k - 1];
    entries_.assign(static_cast<size_t>(start_.back()), 0);
    // A moving write position for each cell, copied so that start_ stays unchanged. The second
    // visit must make the same calls as the first, or the lists would overrun.
    std::vector<int32_t> fill(start_.begin(), start_.end() - 1);
    visit([&](int32_t key, int32_t s) { entries_[static_cast<size_t>(fill[static_cast<size_t>(key)]++)] = s; });
}

int32_t TSideSegmentIndex::Nearest(float x, float y, float& d2) const {
    // Gives the record index at which the nearest segment ends, or -1 with d2 at 0. Although
    // const, it changes query_ and seen_, so two threads must not search one index at once.
    d2 = 0;
    if (columns_ == 0) return -1;
    // Marks hold the number of the search that set them, which saves clearing them each time. When
    // the number comes round to 0, old marks could match again, so they are cleared.
    if (++query_ == 0) {
        std::fill(seen_.begin(), seen_.end(), 0);
        query_ = 1;
    }
    const double cell = cell_;
    auto cellOf = [&](double v, double origin, int32_t n) {
        return std::clamp(static_cast<int32_t>(std::floor((v - origin) / cell)), 0, n - 1);
    };
    const double r = reach_;
    if (x + r < x0_ || y + r < y0_ || x - r > x0_ + cell * columns_ || y - r > y0_ + cell * rows_) return -1;
    // A grid cell is at least as wide as the reach, so this window spans about three cells each
    // way at most.
    const int32_t gx1 = cellOf(x - r, x0_, columns_), gx2 = cellOf(x + r, x0_, columns_);
    const int32_t gy1 = cellOf(y - r, y0_, rows_), gy2 = cellOf(y + r, y0_, rows_);
    // Compared with less-than, so a segment at exactly the reach is not found.
    float best = reach_ * reach_;
    int32_t found = -1;
    for (int32_t gy = gy1; gy <= gy2; ++gy)
        for (int32_t gx = gx1; gx <= gx2; ++gx) {
            const int32_t key = gy * columns_ + gx;
            for (int32_t e = start_[static_cast<size_t>(key)]; e < start_[static_cast<size_t>(key) + 1]; ++e) {
                const int32_t s = entries_[static_cast<size_t>(e)];
                if (seen_[static_cast<size_t>(s)] == query_) continue;
                seen_[static_cast<size_t>(s)] = query_;
                const int32_t i = segments_[static_cast<size_t>(s)];
                const TVectorRecord& a = records_[i - 1];
                const TVectorRecord& b = records_[i];
                const float dx = b.X - a.X, dy = b.Y - a.Y;
                const float len2 = dx * dx + dy * dy;
                if (!(len2 > 0.0f)) continue;
                // Position of the foot of the perpendicular along the segment: for a (0, 0), b
                // (10, 0) and the cell (5, 1) it is 0.5, and the squared distance is 1.
                const float e2 = ((x - a.X) * dx + (y - a.Y) * dy) / len2;
                // Past either end the segment does not count, so cells there get nothing from a
                // band; caps and wedges cover them through Sector.
                if (!(e2 >= 0.0f && e2 <= 1.0f)) continue;
                const float fx = a.X + e2 * dx - x, fy = a.Y + e2 * dy - y;
                const float dist2 = fx * fx + fy * fy;
                // On equal distance the lower record index wins, so the result does not depend on
                // the order in which grid cells are visited.
                if (dist2 < best || (dist2 == best && found >= 0 && i < found)) {
                    best = dist2;
                    found = i;
                }
            }
        }
    if (found >= 0) d2 = best;
    return found;
}

// ---- The side sweep entries -------------------------------------------------------------------

void SweepSideProfile(TVectorRecord* records, int32_t count, bool rightSide, bool draw, float lowerLimit,
                      bool roundedEnds, const TProfileTable& table, TReliefWork& raster) {
    if (!records) return;
    SideSweep<TReliefWork, RawCells, int32_t> sweep{raster, table, RawCells{lowerLimit, raster.Header.ZStep}, draw,
                                                    rightSide ? -1.0f : 1.0f, {}, {&CalcErrorCode}};
    // Checked before the sweep, because the cell writer divides by this step.
    if (raster.Header.ZStep == 0.0f) return;
    sweep.Run(records, count, roundedEnds);
    // Done after the whole sweep, so that only gaps no band or sector has filled are closed; rows
    // first, then columns, as in the float raster.
    FillRowGapsRaw(raster, kSideGapDistance);
    FillColumnGapsRaw(raster, kSideGapDistance);
}

void SweepSideProfileFloat(TVectorRecord* records, int32_t count, bool rightSide, bool draw, float lowerLimit,
                           bool roundedEnds, const TProfileTable& table, uint8_t mode) {
    auto raster = std::make_unique<TFloatReliefWork>();
    OpenFloatReliefWork(*raster);
    // A status other than 0 after opening skips the sweep, as do null records.
    if (records && ReliefStatus == 0) {
        SideSweep<TFloatReliefWork, FloatCells, int16_t> sweep{*raster, table, FloatCells{lowerLimit}, draw,
                                                               rightSide ? -1.0f : 1.0f, {}, {&ReliefStatus}};
        sweep.Run(records, count, roundedEnds);
        if (ReliefStatus == 0) FillFloatGaps(*raster);
    }
    // Reached on each path, also after Esc or without records, so the raster opened above does not
    // stay open.
    CloseFloatReliefWork(*raster, true, mode);
}

}  // namespace zevo
