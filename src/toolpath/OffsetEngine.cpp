#include "toolpath/OffsetEngine.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ErrorNumbers.h"
#include "core/ProgramState.h"
#include "core/RecordFiles.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "toolpath/OffsetLines.h"
#include "toolpath/OffsetMemory.h"
#include "toolpath/PointReduction.h"
#include "toolpath/ToolpathServices.h"

namespace zevo {

float OffsetDistance = 0.0f;

void ResetOffsetEngine() { OffsetDistance = 0.0f; }

namespace {

constexpr int32_t kMaxReadPoints = 32765;  // points of one contour as read
constexpr int32_t kMaxLines = 32766;       // lines of one prepared contour
constexpr int32_t kMaxContours = 19999;
constexpr size_t kMaxCandidates = 8191;
constexpr double kShift = 0.0002;          // contours move this far away from the offset side
constexpr double kShiftReach = 0.00022;
constexpr double kJitterStep = 0.00042424168043941895;
constexpr double kJitterWrap = 0.00155555;
constexpr double kSharpSum = 3.532;        // |u_in + u_out|^2 below this: a turn of about 40 degrees
constexpr double kArcRadius = 0.001;       // corner arcs are this small; the offset rounds them
constexpr double kArcCentreReach = 0.0017;
constexpr double kFiveDegrees = 0.08726646;
constexpr double kFortyDegrees = 0.6981317;
constexpr int kGridLimit = 127;       // the smallest limit of columns and rows
constexpr size_t kBandCellsAhead = 64;  // cells a band's walk finds mapped room for

struct Pt {
    double x, y;
};

// ---- Engine state of one call ---------------------------------------------------------

// Where the prepared contours, the sweep's points and its index go: the lists of the
// results in memory, or the three work files, written as they come (a drawing's
// records would otherwise pass through lists as large as the files). The lists get
// their pages ahead of the writes (OffsetMemory.h).
struct EngineOutput {
    TOffsetWork* work = nullptr;
    RecordWriter* preparedFile = nullptr;  // with pointFile and indexFile: the files instead of the lists
    RecordWriter* pointFile = nullptr;
    RecordWriter* indexFile = nullptr;
    size_t preparedReady = 0, pointsReady = 0, indexReady = 0;

    // The reading begins: the prepared contours' file is created.
    void BeginPrepared() {
        if (preparedFile) preparedFile->Create(WorkFilePath(kOffsetPreparedFile));
    }
    void Prepared(const TOffsetRecord& r) {
        if (preparedFile) {
            preparedFile->Put(&r);
        } else {
            MakeReadyRoom(work->Prepared, preparedReady, 1);
            work->Prepared.push_back(r);
        }
    }
    // The sweep begins: the files are created, the lists get room for the index (one
    // entry a line and the total) and the points (about two a line).
    void Begin(size_t lines) {
        work->Swept = true;
        if (pointFile) {
            pointFile->Create(WorkFilePath(kOffsetPointFile));
            indexFile->Create(WorkFilePath(kOffsetIndexFile));
        } else {
            work->Index.reserve(lines + 1);
            work->Points.reserve(2 * lines + 1);
        }
    }
    void Point(const TOffsetRecord& r) {
        if (pointFile) {
            pointFile->Put(&r);
        } else {
            MakeReadyRoom(work->Points, pointsReady, 1);
            work->Points.push_back(r);
        }
    }
    void Index(int32_t n) {
        if (indexFile) {
            indexFile->Put(&n);
        } else {
            MakeReadyRoom(work->Index, indexReady, 1);
            work->Index.push_back(n);
        }
    }
};

struct Engine {
    uint8_t side = 0;
    double sgn = 1;  // +1: the offset side is the left of the direction
    double distance = 0;
    double roundAngle = 0;
    double maxAngle = 0;
    bool preview = true;
    int32_t code = 0;  // first error of this call

    std::vector<TOffsetLine> source;  // prepared lines, by segment number
    std::vector<TOffsetLine> offset;  // their offset lines
    std::vector<int32_t> firstOf;     // first segment of each contour, then the total
    std::vector<int32_t> contourOf;   // contour of each segment
    size_t sourceReady = 0, offsetReady = 0, contourReady = 0;  // their mapped elements
    double minX = 1000000, minY = 1000000, maxX = -1000000, maxY = -1000000;

    EngineOutput out;  // where the prepared contours, the points and the index go
};

void Grow(Engine& e, double x, double y) {
    e.minX = std::min(e.minX, x);
    e.maxX = std::max(e.maxX, x);
    e.minY = std::min(e.minY, y);
    e.maxY = std::max(e.maxY, y);
}

// The unit normal on the offset side of a direction, times sgn.
Pt OffsetNormal(double sgn, double dx, double dy) {
    const double len = Length(dx, dy);
    return {-sgn * dy / len, sgn * dx / len};
}

// ---- Preparation of one contour --------------------------------------------------------

// Step 1: every vertex moves kShift away from the offset side: onto the crossing of its
// two edges moved that far, or, where that crossing lies beyond either edge and
// kShiftReach or more from the moved end of the incoming edge, onto the midpoint of the
// vertex's two moved copies. q is closed (last = first), with m distinct points.
std::vector<Pt> ShiftContour(const std::vector<Pt>& q, double sgn) {
    const size_t m = q.size() - 1;
    std::vector<Pt> out(m + 1);
    for (size_t i = 0; i < m; ++i) {
        const Pt& a = q[(i + m - 1) % m];
        const Pt& v = q[i];
        const Pt& b = q[(i + 1) % m];
        const double dinx = v.x - a.x, diny = v.y - a.y, doutx = b.x - v.x, douty = b.y - v.y;
        const Pt nin = OffsetNormal(-sgn, dinx, diny), nout = OffsetNormal(-sgn, doutx, douty);
        const Pt movedEnd{v.x + kShift * nin.x, v.y + kShift * nin.y};
        const Pt movedStart{v.x + kShift * nout.x, v.y + kShift * nout.y};
        const Pt mid{(movedEnd.x + movedStart.x) / 2, (movedEnd.y + movedStart.y) / 2};
        double t, u;
        if (!IntersectLines(a.x + kShift * nin.x, a.y + kShift * nin.y, dinx, diny, movedStart.x, movedStart.y, doutx,
                            douty, t, u)) {
            out[i] = mid;
            continue;
        }
        const Pt c{a.x + kShift * nin.x + t * dinx, a.y + kShift * nin.y + t * diny};
        const bool outside = !(t > 0 && t <= 1) || !(u > 0 && u <= 1);
        out[i] = outside && Length(c.x - movedEnd.x, c.y - movedEnd.y) >= kShiftReach ? mid : c;
    }
    out[m] = out[0];
    return out;
}

bool IsSharp(const Pt& a, const Pt& v, const Pt& b) {
    const double l1 = Length(v.x - a.x, v.y - a.y), l2 = Length(b.x - v.x, b.y - v.y);
    if (!(l1 > 0) || !(l2 > 0)) return false;
    const double sx = (v.x - a.x) / l1 + (b.x - v.x) / l2, sy = (v.y - a.y) / l1 + (b.y - v.y) / l2;
    return sx * sx + sy * sy < kSharpSum;
}

// Step 2: sharp vertices move by a small growing amount in X and Y, so that no two
// sharp corners of a drawing meet exactly.
void JitterContour(std::vector<Pt>& q) {
    const size_t m = q.size() - 1;
    double j = kJitterStep;
    if (IsSharp(q[m - 1], q[0], q[1])) {
        q[0].x += j;
        q[0].y += j;
        q[m] = q[0];
        j += kJitterStep;
    }
    for (size_t i = 1; i < m; ++i) {
        if (!IsSharp(q[i - 1], q[i], q[i + 1])) continue;
        q[i].x += j;
        q[i].y += j;
        j += kJitterStep;
        if (j >= kJitterWrap) j -= kJitterWrap;
    }
}

TOffsetLine LineBetween(const Pt& a, const Pt& b, uint8_t kind) {
    TOffsetLine l;
    l.kind = kind;
    l.X = a.x;
    l.Y = a.y;
    l.DX = b.x - a.x;
    l.DY = b.y - a.y;
    ComputeLineShape(l);
    return l;
}

double NormalisedTurn(double a, double b) {
    double e = a - b;
    while (e > kPi) e -= kTwoPi;
    while (e < -kPi) e += kTwoPi;
    return e;
}

// Step 3: the lines of the contour with the class of each vertex; a convex corner
// turning by roundAngle or more is replaced by an arc of k = trunc(|turn| / roundAngle)
// + 1 steps around a centre 0.001 mm inside the corner. False when the contour would
// reach kMaxLines lines.
bool AnalyseCorners(const std::vector<Pt>& q, const Engine& e, double roundAngle, std::vector<TOffsetLine>& lines) {
    const size_t m = q.size() - 1;
    std::vector<TOffsetLine> base(m);
    for (size_t i = 0; i < m; ++i) base[i] = LineBetween(q[i], q[i + 1], 0);

    std::vector<Pt> pts;
    std::vector<uint8_t> kinds;
    for (size_t i = 0; i < m; ++i) {
        const TOffsetLine& prev = base[(i + m - 1) % m];
        const TOffsetLine& cur = base[i];
        const double turn = NormalisedTurn(cur.angle, prev.angle);
        const bool concave = e.side == 0 ? turn > 0 : turn < 0;
        const double mag = std::fabs(turn);
        if (concave) {
            pts.push_back(q[i]);
            kinds.push_back(mag < kOneDegree ? 0 : (mag > e.maxAngle ? 1 : 2));
            continue;
        }
        if (!(mag >= roundAngle)) {
            pts.push_back(q[i]);
            kinds.push_back(0);
            continue;
        }
        const double steps = std::trunc(mag / roundAngle) + 1;
        if (!(static_cast<double>(pts.size()) + steps + 1 + static_cast<double>(m - i - 1) < kMaxLines)) return false;
        const int k = static_cast<int>(steps);
        // Centre: the crossing of the two lines moved kArcRadius away from the offset
        // side, at most kArcCentreReach from the vertex.
        const Pt np = OffsetNormal(-e.sgn, prev.DX, prev.DY), nc = OffsetNormal(-e.sgn, cur.DX, cur.DY);
        Pt c{q[i].x + kArcRadius * np.x, q[i].y + kArcRadius * np.y};
        double t, u;
        if (IntersectLines(prev.X + kArcRadius * np.x, prev.Y + kArcRadius * np.y, prev.DX, prev.DY,
                           cur.X + kArcRadius * nc.x, cur.Y + kArcRadius * nc.y, cur.DX, cur.DY, t, u))
            c = {prev.X + kArcRadius * np.x + t * prev.DX, prev.Y + kArcRadius * np.y + t * prev.DY};
        const double reach = Length(c.x - q[i].x, c.y - q[i].y);
        if (reach > kArcCentreReach) {
            c.x = q[i].x + (c.x - q[i].x) * kArcCentreReach / reach;
            c.y = q[i].y + (c.y - q[i].y) * kArcCentreReach / reach;
        }
        const double a0 = prev.angle + (e.side == 0 ? kPi / 2 : -kPi / 2);
        for (int j = 0; j <= k; ++j) {
            const double a = a0 + j * turn / k;
            pts.push_back({c.x + kArcRadius * std::cos(a), c.y + kArcRadius * std::sin(a)});
            kinds.push_back(0);
        }
    }
    // Lines between consecutive points; a point that repeats its predecessor is left out.
    lines.clear();
    std::vector<size_t> keep;
    keep.reserve(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        if (!keep.empty() && pts[i].x == pts[keep.back()].x && pts[i].y == pts[keep.back()].y) continue;
        keep.push_back(i);
    }
    while (keep.size() > 1 && pts[keep.back()].x == pts[keep.front()].x && pts[keep.back()].y == pts[keep.front()].y)
        keep.pop_back();
    lines.reserve(keep.size());
    for (size_t j = 0; j < keep.size(); ++j)
        lines.push_back(LineBetween(pts[keep[j]], pts[keep[(j + 1) % keep.size()]], kinds[keep[j]]));
    return lines.size() < static_cast<size_t>(kMaxLines);
}

// Step 4: a contour grown too long by its corner arcs is thinned with a growing
// tolerance, and the rounding gets coarser, until it fits.
void ThinForArcs(std::vector<Pt>& q, float tolerance) {
    const size_t n = std::min<size_t>(q.size() - 1, kMaxReadPoints);
    std::vector<TVectorRecord> rec(n + 1), scratch;
    for (size_t i = 0; i < n; ++i)
        rec[i] = {static_cast<uint8_t>(i == 0 ? op::ContourStart : op::Point), static_cast<float>(q[i].x),
                  static_cast<float>(q[i].y), 0.0f};
    rec[n] = rec[0];
    rec[n].Op = op::Point;
    int32_t count = 0;
    ThinPolyline(rec, scratch, static_cast<int32_t>(n), tolerance, 1.0f, count);
    q.clear();
    for (int32_t i = 0; i <= count; ++i) q.push_back({rec[i].X, rec[i].Y});
    if (q.size() >= 2) q.back() = q.front();
}

// Steps 6 and 7: the lines moved to the offset side and trimmed against each other at
// smooth vertices.
void OffsetLines(Engine& e, size_t first, size_t count) {
    MakeReadyRoom(e.offset, e.offsetReady, count);
    for (size_t i = 0; i < count; ++i) {
        const TOffsetLine& s = e.source[first + i];
        TOffsetLine o = s;
        const Pt n = OffsetNormal(e.sgn, s.DX, s.DY);
        o.X += e.distance * n.x;
        o.Y += e.distance * n.y;
        e.offset.push_back(o);
    }
    for (size_t i = 0; i < count; ++i) {
        TOffsetLine& cur = e.offset[first + i];
        if (cur.kind != 0) continue;
        TOffsetLine& prev = e.offset[first + (i + count - 1) % count];
        double t, u;
        if (!IntersectLines(prev.X, prev.Y, prev.DX, prev.DY, cur.X, cur.Y, cur.DX, cur.DY, t, u)) continue;
        if (!(t > 0.1 && u < 0.9)) continue;
        const double x = prev.X + t * prev.DX, y = prev.Y + t * prev.DY;
        const double endX = cur.EndX(), endY = cur.EndY();
        cur.X = x;
        cur.Y = y;
        cur.DX = endX - x;
        cur.DY = endY - y;
        prev.DX = x - prev.X;
        prev.DY = y - prev.Y;
    }
    if (e.offset[first].kind == 0) {
        TOffsetLine& lastLine = e.offset[first + count - 1];
        lastLine.DX = e.offset[first].X - lastLine.X;
        lastLine.DY = e.offset[first].Y - lastLine.Y;
    }
    for (size_t i = 0; i < count; ++i) Grow(e, e.offset[first + i].X, e.offset[first + i].Y);
}

// Prepares one contour read from the file (closed: its last point repeats its first).
void PrepareContour(Engine& e, std::vector<Pt>& pts) {
    if (pts.size() < 3) return;
    std::vector<Pt> q = ShiftContour(pts, e.sgn);
    JitterContour(q);

    std::vector<TOffsetLine> lines;
    double roundAngle = e.roundAngle;
    float tolerance = 0.0005f;
    for (int tries = 0; !AnalyseCorners(q, e, roundAngle, lines); ++tries) {
        // The tolerance grows without bound, so the thinning ends with a few points long
        // before this; the count only guards against a tolerance that stopped growing.
        if (tries == 400) {
            e.code = 2;
            return;
        }
        tolerance = tolerance < 0.0045f ? tolerance * 3.333f : tolerance * 1.5f;
        if (roundAngle < kFortyDegrees) roundAngle += kFiveDegrees;
        ThinForArcs(q, tolerance);
        if (q.size() < 3) return;
    }
    if (lines.size() < 2) return;

    const size_t first = e.source.size();
    const int32_t contour = static_cast<int32_t>(e.firstOf.size());
    if (contour >= kMaxContours) {
        e.code = 3;
        return;
    }
    e.firstOf.push_back(static_cast<int32_t>(first));
    MakeReadyRoom(e.source, e.sourceReady, lines.size());
    MakeReadyRoom(e.contourOf, e.contourReady, lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        lines[i].segmentNumber = static_cast<int32_t>(first + i);
        e.source.push_back(lines[i]);
        e.contourOf.push_back(contour);
        Grow(e, lines[i].X, lines[i].Y);
        e.out.Prepared(
            TOffsetRecord{static_cast<uint8_t>(i == 0 ? op::ContourStart : op::Point), lines[i].X, lines[i].Y, 0.0});
    }
    OffsetLines(e, first, lines.size());
    ReliefProgressStep(contour + 1);
}

// ---- Reading ---------------------------------------------------------------------------------

// Appends a point read from the file: a point within 0.003 mm of the previous one in X
// and Y is skipped; before an almost vertical (horizontal) step the previous point moves
// 0.001 mm in X (Y).
void AppendPoint(std::vector<Pt>& pts, const Pt& q) {
    if (!pts.empty()) {
        Pt& p = pts.back();
        const double dx = q.x - p.x, dy = q.y - p.y;
        if (std::fabs(dx) <= 0.003 && std::fabs(dy) <= 0.003) return;
        if (std::fabs(dx) < 0.0005)
            p.x += 0.001;
        else if (std::fabs(dy) < 0.0005)
            p.y += 0.001;
    }
    pts.push_back(q);
}

// Closes a contour read from the file: a last point within 0.003 mm of the first is
// taken as its repetition, otherwise the first point is appended as if read.
void CloseContour(std::vector<Pt>& pts) {
    if (pts.size() < 2) return;
    const Pt f = pts.front();
    Pt& l = pts.back();
    if (std::fabs(l.x - f.x) <= 0.003 && std::fabs(l.y - f.y) <= 0.003)
        l = f;
    else
        AppendPoint(pts, f);
}

void ReadContours(Engine& e, const std::vector<TVectorRecord>& records) {
    std::vector<Pt> pts;
    auto finish = [&]() {
        if (pts.size() > 2 && e.code == 0) {
            CloseContour(pts);
            PrepareContour(e, pts);
        }
        pts.clear();
    };
    for (const TVectorRecord& r : records) {
        if (e.code != 0) break;
        if (r.Op == op::ContourStart) {
            finish();
            pts.push_back({r.X, r.Y});
        } else if (r.Op == op::Point) {
            AppendPoint(pts, {r.X, r.Y});
            if (static_cast<int32_t>(pts.size()) > kMaxReadPoints) e.code = 2;
        }
    }
    finish();
    e.firstOf.push_back(static_cast<int32_t>(e.source.size()));
    e.out.Prepared(TOffsetRecord{op::ContourStart, 0.0, 0.0, 0.0});
}

// ---- Grid ---------------------------------------------------------------------------------

// A uniform grid over the extents; each cell lists the segments whose band touches it,
// in ascending order. Cells hold what they need (no fixed allowance per cell).
struct Grid {
    double originX = 0, originY = 0, cell = 1;
    int cols = 1, rows = 1;
    std::vector<int32_t> start;    // per cell, then the total
    std::vector<int32_t> entries;  // segment numbers
    // The other way round: the cells each segment's band touches, each once.
    std::vector<int32_t> firstCell;  // per segment, then the total
    std::vector<int32_t> cellsOf;    // cell indexes

    int32_t Count(int cellIndex) const { return start[cellIndex + 1] - start[cellIndex]; }
};

int NearestIndex(double v, int limit) {
    const double r = std::floor(v + 0.5);
    if (!(r > 0)) return 0;
    return r >= limit - 1 ? limit - 1 : static_cast<int>(r);
}

// Visits every cell an edge passes through, walking along its dominant axis and taking
// the other coordinate at the half-cell boundaries.
template <class F>
void WalkEdge(const Grid& g, double x0, double y0, double x1, double y1, F visit) {
    double fx0 = (x0 - g.originX) / g.cell, fy0 = (y0 - g.originY) / g.cell;
    double fx1 = (x1 - g.originX) / g.cell, fy1 = (y1 - g.originY) / g.cell;
    const bool alongX = std::fabs(fx1 - fx0) >= std::fabs(fy1 - fy0);
    if (!alongX) {
        std::swap(fx0, fy0);
        std::swap(fx1, fy1);
    }
    if (fx0 > fx1) {
        std::swap(fx0, fx1);
        std::swap(fy0, fy1);
    }
    const int majorLimit = alongX ? g.cols : g.rows, minorLimit = alongX ? g.rows : g.cols;
    const int c0 = NearestIndex(fx0, majorLimit), c1 = NearestIndex(fx1, majorLimit);
    const double span = fx1 - fx0;
    for (int c = c0; c <= c1; ++c) {
        double lo = std::max(c - 0.5, fx0), hi = std::min(c + 0.5, fx1);
        if (lo > hi) lo = hi = std::clamp(static_cast<double>(c), fx0, fx1);
        double ya = fy0, yb = fy1;
        if (span > 0) {
            ya = fy0 + (lo - fx0) / span * (fy1 - fy0);
            yb = fy0 + (hi - fx0) / span * (fy1 - fy0);
        }
        const int r0 = NearestIndex(std::min(ya, yb), minorLimit), r1 = NearestIndex(std::max(ya, yb), minorLimit);
        for (int r = r0; r <= r1; ++r) visit(alongX ? r * g.cols + c : c * g.cols + r);
    }
}

// The four edges of a segment's band.
template <class F>
void WalkBand(const Grid& g, const TOffsetLine& s, const TOffsetLine& o, F visit) {
    WalkEdge(g, s.X, s.Y, s.EndX(), s.EndY(), visit);
    WalkEdge(g, s.EndX(), s.EndY(), o.EndX(), o.EndY(), visit);
    WalkEdge(g, o.EndX(), o.EndY(), o.X, o.Y, visit);
    WalkEdge(g, o.X, o.Y, s.X, s.Y, visit);
}

// The cell starts at 1.1 times the distance, so that a band, narrower than a cell,
// touches every cell it overlaps with one of its edges, and grows until the grid has
// fewer columns and rows than the limit. The limit grows with the number of segments
// (at least 127), so that large drawings keep few segments per cell.
void BuildGrid(const Engine& e, Grid& g) {
    const double segments = static_cast<double>(e.source.size());
    const double limit = std::clamp(2.0 * std::ceil(std::sqrt(segments)), static_cast<double>(kGridLimit), 4096.0);
    double cell = 1.1 * e.distance;
    const double w = e.maxX - e.minX, h = e.maxY - e.minY;
    double cols = std::trunc(w / cell) + 5;
    while (cols >= limit) {
        cell = (cols + 5) / (limit + 1) * cell;
        cols = std::trunc(w / cell) + 5;
    }
    double rows = std::trunc(h / cell) + 5;
    while (rows >= limit) {
        cell = (rows + 4) / (limit + 1) * cell;
        cols = std::trunc(w / cell) + 5;
        rows = std::trunc(h / cell) + 5;
    }
    g.cell = cell;
    g.cols = static_cast<int>(cols);
    g.rows = static_cast<int>(rows);
    g.originX = e.minX - 2 * cell;
    g.originY = e.minY - 2 * cell;

    // One walk of every band lists its cells; the cells' lists follow by a counting sort
    // (so each holds its segments in ascending order). The tables get their pages in one
    // call each (OffsetMemory.h).
    const size_t cells = static_cast<size_t>(g.cols) * static_cast<size_t>(g.rows);
    std::vector<int32_t> last;
    AssignReady(last, cells, -1);
    const int32_t total = static_cast<int32_t>(e.source.size());
    AssignReady(g.firstCell, static_cast<size_t>(total) + 1, 0);
    g.cellsOf.clear();
    g.cellsOf.reserve(8 * static_cast<size_t>(total));  // address space until used
    size_t cellsReady = 0;
    for (int32_t s = 0; s < total; ++s) {
        MakeReadyRoom(g.cellsOf, cellsReady, kBandCellsAhead);
        WalkBand(g, e.source[s], e.offset[s], [&](int c) {
            if (last[c] == s) return;
            last[c] = s;
            g.cellsOf.push_back(c);
        });
        g.firstCell[s + 1] = static_cast<int32_t>(g.cellsOf.size());
    }
    std::vector<int32_t> counts;
    AssignReady(counts, cells + 1, 0);
    for (const int32_t c : g.cellsOf) ++counts[c + 1];
    for (size_t c = 0; c < cells; ++c) counts[c + 1] += counts[c];
    g.start = std::move(counts);
    AssignReady(g.entries, static_cast<size_t>(g.start[cells]), 0);
    std::vector<int32_t>& fill = last;  // the cursor of each cell's list
    std::copy(g.start.begin(), g.start.end() - 1, fill.begin());
    for (int32_t s = 0; s < total; ++s)
        for (int32_t k = g.firstCell[s]; k < g.firstCell[s + 1]; ++k) g.entries[fill[g.cellsOf[k]]++] = s;
}

// ---- Sweep ---------------------------------------------------------------------------------

void Sweep(Engine& e, const Grid& g) {
    EngineOutput& out = e.out;
    out.Begin(e.source.size());

    // The band boxes, once: the gathering below keeps only the candidates whose box
    // meets the line's, as the tracing would.
    std::vector<TBandBox> boxes;
    AssignReady(boxes, e.source.size(), TBandBox{});
    for (size_t s = 0; s < boxes.size(); ++s) boxes[s] = BandBoxOf(BandOf(e.source[s], e.offset[s]));
    const TraceInput in{e.side, e.distance, &e.source, &e.offset, &e.contourOf, &e.firstOf};
    std::vector<int32_t> stamp;
    AssignReady(stamp, e.source.size(), -1);
    std::vector<int32_t> candidates;
    std::vector<TracePoint> traced;
    int32_t written = 0;
    const size_t contours = e.firstOf.size() - 1;

    auto emit = [&](uint8_t opCode, double x, double y, double value) {
        out.Point(TOffsetRecord{opCode, x, y, value});
        ++written;
        if (e.preview) {
            if (opCode == op::ContourStart)
                ReliefMoveTo(static_cast<float>(x), static_cast<float>(y));
            else
                ReliefLineTo(static_cast<float>(x), static_cast<float>(y));
        }
    };

    for (size_t c = 0; c < contours && e.code == 0; ++c) {
        TOffsetRecord firstPoint{};
        bool haveFirst = false;
        for (int32_t s = e.firstOf[c]; s < e.firstOf[c + 1]; ++s) {
            out.Index(written);
            candidates.clear();
            size_t found = 0;  // every candidate, counted against the limit
            const TBandBox& box = boxes[s];
            for (int32_t n = g.firstCell[s]; n < g.firstCell[s + 1]; ++n) {
                const int32_t cell = g.cellsOf[n];
                if (g.Count(cell) < 2) continue;
                for (int32_t k = g.start[cell]; k < g.start[cell + 1]; ++k) {
                    const int32_t seg = g.entries[k];
                    if (stamp[seg] == s) continue;
                    stamp[seg] = s;
                    ++found;
                    if (box.Meets(boxes[seg])) candidates.push_back(seg);
                }
            }
            if (found > kMaxCandidates) {
                e.code = 6;
                break;
            }
            std::sort(candidates.begin(), candidates.end());
            int32_t code = 0;
            TraceOffsetLine(in, s, candidates, traced, code);

            // Each point with its distance from the line of its source segment.
            const TOffsetLine& src = e.source[s];
            const double len = Length(src.DX, src.DY);
            for (const TracePoint& p : traced) {
                const double dist = std::fabs((p.x - src.X) * src.DY - (p.y - src.Y) * src.DX) / len;
                const double value = dist / e.distance;
                if (!haveFirst) {
                    firstPoint = {op::ContourStart, p.x, p.y, value};
                    haveFirst = true;
                    emit(op::ContourStart, p.x, p.y, value);
                } else {
                    emit(op::Point, p.x, p.y, value);
                }
            }
            if (code != 0) {
                e.code = code;
                break;
            }
        }
        if (e.code == 0 && haveFirst) emit(op::Point, firstPoint.X, firstPoint.Y, firstPoint.Value);
        ReliefProgressStep(static_cast<int32_t>(c + 1));
    }
    if (e.code == 0) {
        out.Point(TOffsetRecord{op::ContourStart, 0.0, 0.0, 0.0});
        out.Index(written);
    }
}

// OffsetContourRecords with the prepared contours, the points and the index going to out.
bool RunOffset(const std::vector<TVectorRecord>& records, uint8_t side, float distance, float roundAngle,
               float maxAngle, TOffsetWork& work, const EngineOutput& out) {
    work = TOffsetWork{};
    Engine e;
    e.out = out;
    e.side = side == 0 ? 0 : 1;
    e.sgn = e.side == 0 ? 1.0 : -1.0;
    e.distance = distance;
    e.roundAngle = roundAngle;
    e.maxAngle = maxAngle;
    e.preview = CalcErrorCode >= -1;
    OffsetDistance = distance;

    if (!(distance > 0.0f) || !std::isfinite(distance) || !(roundAngle > 0.0f) || !std::isfinite(roundAngle) ||
        std::isnan(maxAngle)) {
        CalcErrorCode = kErrOffsetContour;
        return false;
    }
    if (records.size() < 4) {
        CalcErrorCode = kErrContourNoData;
        return false;
    }
    for (const TVectorRecord& r : records) {
        if ((r.Op == op::ContourStart || r.Op == op::Point) && (!std::isfinite(r.X) || !std::isfinite(r.Y))) {
            CalcErrorCode = kErrOffsetContour;
            return false;
        }
    }

    // Corner arcs add lines; room for twice the points is only address space until used
    // (the pages are mapped as the lists fill).
    if (!e.out.preparedFile) work.Prepared.reserve(2 * records.size() + 1);
    e.source.reserve(2 * records.size());
    e.offset.reserve(2 * records.size());
    e.contourOf.reserve(2 * records.size());
    ReliefProgressStart(static_cast<int32_t>(std::min<size_t>(records.size(), INT32_MAX)));
    e.out.BeginPrepared();
    ReadContours(e, records);
    work.Prepared.shrink_to_fit();

    if (e.code == 0 && !e.source.empty()) {
        Grid grid;
        BuildGrid(e, grid);
        Sweep(e, grid);
    } else if (e.code == 0) {
        // Nothing to offset: as after an offset of no lines.
        e.out.Begin(0);
        e.out.Point(TOffsetRecord{op::ContourStart, 0.0, 0.0, 0.0});
        e.out.Index(0);
    }
    if (e.code != 0) CalcErrorCode = e.code;
    return e.code == 0;
}

}  // namespace

bool OffsetContourRecords(const std::vector<TVectorRecord>& records, uint8_t side, float distance, float roundAngle,
                          float maxAngle, TOffsetWork& work) {
    return RunOffset(records, side, distance, roundAngle, maxAngle, work, EngineOutput{&work});
}

void OffsetContours(const std::string& fileName, uint8_t side, float distance, float roundAngle, float maxAngle) {
    std::vector<TVectorRecord> records;
    const bool valid = distance > 0.0f && std::isfinite(distance) && roundAngle > 0.0f && std::isfinite(roundAngle) &&
                       !std::isnan(maxAngle);
    if (valid) ReadWholeFile(InWorkFolder(fileName), records);
    TOffsetWork work;
    // The reading writes the prepared contours, the sweep the points and the index into
    // their files (so far as they come); refused input touches no file.
    RecordWriter prepared(sizeof(TOffsetRecord), 4096);
    RecordWriter points(sizeof(TOffsetRecord), 4096);
    RecordWriter index(sizeof(int32_t), 4096);
    const bool done = RunOffset(records, side, distance, roundAngle, maxAngle, work,
                                EngineOutput{&work, &prepared, &points, &index});
    prepared.Close();
    if (!work.Swept) return;
    const bool pointsWritten = points.Close();
    index.Close();
    if (!pointsWritten && done) CalcErrorCode = 4;
}

}  // namespace zevo
