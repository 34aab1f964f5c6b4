/*
 * Turns the heights of a relief into surface files: STL meshes, DXF faces or, through another
 * exporter, VDA surfaces. A tiling writer cuts the raster into blocks, splits each until its tiles
 * fit within a tolerance, and either writes a tile at once or parks it in a work file for a second
 * pass that matches the edges of neighbouring tiles. User files go through a buffered writer that
 * fills a temporary file and puts it in place of the target on closing. The DXF grid export shares
 * that writer but emits one face per raster cell.
 */
#include "reliefformats/SurfaceExports.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "core/Colours.h"
#include "core/FolderSections.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/SaveErrors.h"
#include "reliefformats/ReliefRasterPanel.h"
#include "reliefformats/VdaSurfaces.h"
#include "toolpath/ToolpathServices.h"
#include "ui/FileDlg.h"
#include "ui/ProgramTitle.h"
#include "ui/StatusLine.h"
#include "ui/StepValues.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

// Threshold in bytes, not a fixed block size: Put appends first and flushes afterwards, so a
// single write may exceed it by part of the last item.
constexpr size_t kOutputBlock = 65536;
constexpr int32_t kRectRecordSize = 32;

struct Vec3 {
    float x, y, z;
};

// Rectangle corners in grid indices, A top left, B top right, C bottom right, D bottom left.
struct GridRect {
    // Both corners belong to the tile, so neighbouring tiles share the samples of their common
    // edge, and col2 - col1 is the width in cells.
    int32_t col1, row1, col2, row2;
    // The heights run A, B, D, C, that is row by row, not around the outline. Emit fills them by
    // position, so a change of order must be made in both places.
    int32_t rawA, rawB, rawD, rawC;
};
// Records go to the work file as raw memory and are read back in units of kRectRecordSize, so a
// new field or padding here would shift the records that follow.
static_assert(sizeof(GridRect) == kRectRecordSize);

// The same tile in output coordinates, used where the second pass changes corner heights instead
// of adding facets. Rows count downwards while Y grows upwards, so with a positive cell size y1,
// the top edge, is greater than y2.
struct MmRect {
    float x1, y1, x2, y2;
    float zA, zB, zD, zC;
};
static_assert(sizeof(MmRect) == kRectRecordSize);

// Rounds up for a non-negative a: 5 / 2 gives 3, 4 / 2 gives 2. A divisor of zero or less gives 0
// instead of a division fault.
int32_t CeilDiv(int32_t a, int32_t b) { return b <= 0 ? 0 : (a + b - 1) / b; }

// The upward unit normal of a triangle (0, 0, 1 for a degenerate one).
Vec3 UpwardNormal(const Vec3& a, const Vec3& b, const Vec3& c) {
    // The cross product of the edges A-B and A-C; it is summed in double so that small tiles lose
    // less precision before the length is taken.
    const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (length <= 0.0 || !std::isfinite(length)) return {0.0f, 0.0f, 1.0f};
    // The sign of nz decides the direction, not the order of the corners, so a change of winding
    // in a caller does not show in the normal. A vertical triangle (nz of 0) keeps the direction
    // its winding gives.
    if (nz < 0.0) {
        nx = -nx;
        ny = -ny;
        nz = -nz;
    }
    return {static_cast<float>(nx / length), static_cast<float>(ny / length), static_cast<float>(nz / length)};
}

// The tiling and its output, for one export.
class TiledSurfaceWriter {
public:
    TiledSurfaceWriter(const TMemoryRelief& relief, uint8_t kind, float tolerance, const SurfaceProgress& progress)
        : h_(relief.Header), cells_(SurfaceCells(relief)), kind_(kind), progress_(progress) {
        // Flat compares raw heights, so the tolerance is converted once: 0.01 with a ZStep of
        // 0.001 allows about 10 raw steps. A ZStep that is not positive leaves 0, which accepts
        // only an exact fit.
        rawTolerance_ = h_.ZStep > 0.0f ? static_cast<double>(tolerance) / h_.ZStep : 0.0;
    }

    bool Run(const std::string& outputFile, int32_t blockCount);

private:
    // No range check: col and row must lie inside the raster. Subdivide clamps its rectangle for
    // that reason before it looks at a height.
    [[nodiscard]] int32_t Raw(int32_t col, int32_t row) const {
        return cells_[static_cast<size_t>(row) * h_.Columns + col];
    }
    [[nodiscard]] float X(int32_t col) const { return static_cast<float>(col) * h_.CellSizeX + h_.OriginX; }
    // Row 0 is the top of the raster and gets the largest Y: with 101 rows, a cell size of 0.5 and
    // an origin of 0, row 0 lies at 50 and row 100 at 0.
    [[nodiscard]] float Y(int32_t row) const {
        return static_cast<float>(h_.Rows - 1 - row) * h_.CellSizeY + h_.OriginY;
    }
    [[nodiscard]] float Z(int32_t raw) const { return static_cast<float>(raw) * h_.ZStep + h_.OriginZ; }
    [[nodiscard]] Vec3 Point(int32_t col, int32_t row) const { return {X(col), Y(row), Z(Raw(col, row))}; }

    bool Flat(int32_t c1, int32_t r1, int32_t c2, int32_t r2) const;
    void Subdivide(int32_t c1, int32_t r1, int32_t c2, int32_t r2);
    bool Try(int32_t c1, int32_t r1, int32_t c2, int32_t r2);
    void Emit(int32_t c1, int32_t r1, int32_t c2, int32_t r2);

    void WriteFacet(const Vec3& a, const Vec3& b, const Vec3& c);
    void WriteFacetPair(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d);
    void WriteDxfFace(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d);
    void DrawTriangle(const Vec3& a, const Vec3& b, const Vec3& c);
    void DrawQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d);

    bool WriteConnected();
    bool WriteClosed();
    template <typename R>
    bool ReadRects(std::vector<R>& rects);

    const TReliefHeader h_;
    std::vector<int16_t> cells_;
    uint8_t kind_;
    // Held by reference, so the callback given to the constructor has to outlive the writer. It
    // may be empty; the calls test it first.
    const SurfaceProgress& progress_;
    double rawTolerance_ = 0.0;
    SurfaceOutput out_;
    SurfaceOutput rects_;
    // Counts tiles during the first pass of the connected and closed kinds and starts again at 0
    // in their second pass, where it counts facets. Its final value becomes the facet count in the
    // STL header.
    int32_t faces_ = 0;
    bool escaped_ = false;
};

// Compares each sample with the bilinear surface through the four corners: heights are
// interpolated down the left and right edges, then across each row between them. A single cell
// consists of its corners alone, so its deviation is 0 and it passes at any tolerance from 0 up.
// The rectangle needs a width and height of at least one cell, as both are divisors.
bool TiledSurfaceWriter::Flat(int32_t c1, int32_t r1, int32_t c2, int32_t r2) const {
    const double rA = Raw(c1, r1), rB = Raw(c2, r1), rC = Raw(c2, r2), rD = Raw(c1, r2);
    const double rows = r2 - r1, cols = c2 - c1;
    for (int32_t i = r1; i <= r2; ++i) {
        const double l = rA + (i - r1) * (rD - rA) / rows;
        const double r = rB + (i - r1) * (rC - rB) / rows;
        for (int32_t j = c1; j <= c2; ++j) {
            const double plane = l + (j - c1) * (r - l) / cols;
            if (std::fabs(plane - Raw(j, i)) > rawTolerance_) return false;
        }
    }
    return true;
}

// Not a pure test: on success the rectangle has already been emitted, so the caller must leave
// that area alone and deal only with the rest. An empty rectangle counts as a failure and emits
// nothing.
bool TiledSurfaceWriter::Try(int32_t c1, int32_t r1, int32_t c2, int32_t r2) {
    if (c2 <= c1 || r2 <= r1) return false;
    if (!Flat(c1, r1, c2, r2)) return false;
    Emit(c1, r1, c2, r2);
    return true;
}

// Covers the rectangle with tiles that do not overlap. If the whole is not flat, it looks for a
// flat half, trying top, left, bottom and right in that order, since one large tile saves several
// small ones; what remains is split further. Each recursive call gets a smaller rectangle, and
// single cells are flat, so the recursion ends.
void TiledSurfaceWriter::Subdivide(int32_t c1, int32_t r1, int32_t c2, int32_t r2) {
    // Blocks at the right and lower border may reach past the raster. With 11 columns and a block
    // size of 5, the block starting at column 10 shrinks to zero width and is dropped by the next
    // test.
    c2 = std::min<int32_t>(c2, h_.Columns - 1);
    r2 = std::min<int32_t>(r2, h_.Rows - 1);
    if (c2 <= c1 || r2 <= r1) return;
    if (Flat(c1, r1, c2, r2)) {
        Emit(c1, r1, c2, r2);
        return;
    }
    // The first half takes the odd cell: a width of 5 gives w = 3 and halves of 3 and 2 cells. A
    // width of 1 gives w = 1 and cm = c2, so the right half is empty.
    const int32_t w = CeilDiv(c2 - c1, 2), h = CeilDiv(r2 - r1, 2);
    const int32_t cm = c1 + w, rm = r1 + h;
    // Halves and quadrants.
    const auto top = [&] { return Try(c1, r1, c2, rm); };
    const auto bottom = [&] { return Try(c1, rm, c2, r2); };
    const auto left = [&] { return Try(c1, r1, cm, r2); };
    const auto right = [&] { return Try(cm, r1, c2, r2); };
    const auto tl = [&] { Subdivide(c1, r1, cm, rm); };
    const auto tr = [&] { Subdivide(cm, r1, c2, rm); };
    const auto bl = [&] { Subdivide(c1, rm, cm, r2); };
    const auto br = [&] { Subdivide(cm, rm, c2, r2); };
    // Emits without a flatness test, which is enough because it serves the last case below, where
    // the quadrants are single cells. Quadrants that are empty because a side is one cell long are
    // skipped.
    const auto emit = [&](int32_t a1, int32_t b1, int32_t a2, int32_t b2) {
        if (a2 > a1 && b2 > b1) Emit(a1, b1, a2, b2);
    };
    // Both sides are at least 3 cells long here. When one half has been emitted and the opposite
    // one is not flat, only the two quadrants of that opposite half are left to split.
    if (w >= 2 && h >= 2) {
        if (top()) {
            if (!bottom()) {
                bl();
                br();
            }
        } else if (left()) {
            if (!right()) {
                tr();
                br();
            }
        } else if (bottom()) {
            tl();
            tr();
        } else if (right()) {
            tl();
            bl();
        } else {
            tl();
            tr();
            bl();
            br();
        }
    } else if (w >= 2) {
        // The rectangle is at most 2 cells high but at least 3 wide, so only the width is halved;
        // the next branch does the same for tall, narrow rectangles.
        Subdivide(c1, r1, cm, r2);
        Subdivide(cm, r1, c2, r2);
    } else if (h >= 2) {
        Subdivide(c1, r1, c2, rm);
        Subdivide(c1, rm, c2, r2);
    } else if (top()) {
        emit(c1, rm, cm, r2);
        emit(cm, rm, c2, r2);
    } else if (bottom()) {
        emit(c1, r1, cm, rm);
        emit(cm, r1, c2, rm);
    } else if (left()) {
        emit(cm, r1, c2, rm);
        emit(cm, rm, c2, r2);
    } else if (right()) {
        emit(c1, r1, cm, rm);
        emit(c1, rm, cm, r2);
    } else {
        emit(c1, r1, cm, rm);
        emit(cm, r1, c2, rm);
        emit(c1, rm, cm, r2);
        emit(cm, rm, c2, r2);
    }
}

// Plain STL and DXF tiles go straight to the output. The connected and closed kinds only store the
// tile, because their edges can be matched only when the neighbours are known.
void TiledSurfaceWriter::Emit(int32_t c1, int32_t r1, int32_t c2, int32_t r2) {
    const Vec3 a = Point(c1, r1), b = Point(c2, r1), c = Point(c2, r2), d = Point(c1, r2);
    switch (kind_) {
        case kSurfaceStl: WriteFacetPair(a, b, c, d); break;
        case kSurfaceDxf:
            WriteDxfFace(a, b, c, d);
            DrawQuad(a, b, c, d);
            break;
        case kSurfaceStlConnected: {
            // Keeps grid indices, so that the second pass can look up the exact sample of any
            // point on an edge.
            const GridRect rect{c1, r1, c2, r2, Raw(c1, r1), Raw(c2, r1), Raw(c1, r2), Raw(c2, r2)};
            rects_.Put(&rect, sizeof rect);
            ++faces_;
            DrawQuad(a, b, c, d);
            break;
        }
        default: {
            // Keeps coordinates and heights, which WriteClosed alters before it writes the facets.
            const MmRect rect{a.x, a.y, c.x, c.y, a.z, b.z, d.z, c.z};
            rects_.Put(&rect, sizeof rect);
            ++faces_;
            DrawQuad(a, b, c, d);
            break;
        }
    }
}

void TiledSurfaceWriter::DrawTriangle(const Vec3& a, const Vec3& b, const Vec3& c) {
    ReliefSetDrawMode(13, 13);
    ReliefMoveTo(a.x, a.y);
    ReliefLineTo(b.x, b.y);
    ReliefLineTo(c.x, c.y);
    ReliefLineTo(a.x, a.y);
}

void TiledSurfaceWriter::DrawQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
    ReliefSetDrawMode(13, 13);
    ReliefMoveTo(a.x, a.y);
    ReliefLineTo(b.x, b.y);
    ReliefLineTo(c.x, c.y);
    ReliefLineTo(d.x, d.y);
    ReliefLineTo(a.x, a.y);
}

// Twelve floats, the normal and three corners, fill 48 bytes; the array starts zeroed, so the
// attribute bytes after them stay 0. The corners are written in the order given, and the callers
// pass them counter-clockwise as seen from above.
void TiledSurfaceWriter::WriteFacet(const Vec3& a, const Vec3& b, const Vec3& c) {
    const Vec3 n = UpwardNormal(a, b, c);
    uint8_t facet[kStlFacetSize] = {};
    const float values[12] = {n.x, n.y, n.z, a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z};
    std::memcpy(facet, values, sizeof values);
    out_.Put(facet, sizeof facet);
    ++faces_;
    DrawTriangle(a, b, c);
}

// Facet 1 A, C, B and facet 2 A, D, C: counter-clockwise seen from above.
void TiledSurfaceWriter::WriteFacetPair(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
    WriteFacet(a, c, b);
    WriteFacet(a, d, c);
}

void TiledSurfaceWriter::WriteDxfFace(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
    const auto group = [&](const char* code, float v) {
        out_.PutLine(code);
        out_.PutLine(FormatNumber(0, 4, v));
    };
    out_.PutLine("0");
    out_.PutLine("3DFACE");
    out_.PutLine("8");
    out_.PutLine("Relief");
    // The corners go round the outline, A, B, C, D. Swapping two of them would make the face cross
    // itself.
    const Vec3* corners[4] = {&a, &b, &c, &d};
    static const char* const kCodes[4][3] = {
        {"10", "20", "30"}, {"11", "21", "31"}, {"12", "22", "32"}, {"13", "23", "33"}};
    for (int i = 0; i < 4; ++i) {
        group(kCodes[i][0], corners[i]->x);
        group(kCodes[i][1], corners[i]->y);
        group(kCodes[i][2], corners[i]->z);
    }
    ++faces_;
}

template <typename R>
bool TiledSurfaceWriter::ReadRects(std::vector<R>& rects) {
    // The count comes from the bytes put so far, and the failure test follows Close, because
    // closing writes the last buffered records and can itself fail. R must be the type that Emit
    // stored for this kind; both are 32 bytes long, so a mix-up would go unnoticed. A short read
    // keeps the records that arrived but returns false.
    const int64_t count = rects_.Position() / kRectRecordSize;
    rects_.Close();
    if (rects_.Failed()) return false;
    rects.resize(static_cast<size_t>(count));
    if (count == 0) return true;
    TFileVar f;
    AssignFile(f, WorkFilePath(kSurfaceRectFile));
    ResetWithStatus(f, kRectRecordSize, 0);
    int32_t read = 0;
    BlockReadWithStatus(f, rects.data(), static_cast<int32_t>(count), read);
    CloseWithStatus(f);
    rects.resize(static_cast<size_t>(std::max(read, 0)));
    return read == count;
}

// Corners lying on lines of the raster: for each line (a row or a column index) the
// positions along it, sorted, so that the points strictly inside an edge are found by
// a binary search.
class CornerIndex {
public:
    void Add(int32_t line, int32_t position) { lines_[line].push_back(position); }
    // Has to run after the last Add and before the first Between, whose binary search needs
    // ascending positions. A position kept twice would give a facet with two equal corners.
    void Sort() {
        for (auto& [line, positions] : lines_) {
            std::sort(positions.begin(), positions.end());
            positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
        }
    }
    // Positions p with from < p < to on the line, ascending, at most kMaxEdgePoints.
    void Between(int32_t line, int32_t from, int32_t to, std::vector<int32_t>& found) const {
        found.clear();
        const auto it = lines_.find(line);
        if (it == lines_.end()) return;
        const auto& p = it->second;
        for (auto at = std::upper_bound(p.begin(), p.end(), from);
             at != p.end() && *at < to && static_cast<int32_t>(found.size()) < kMaxEdgePoints; ++at)
            found.push_back(*at);
    }

private:
    std::unordered_map<int32_t, std::vector<int32_t>> lines_;
};

// Closes the gaps between tiles of different size by adding the corners of neighbours to the edges
// they lie on. Each tile is cut along A-C and both halves are fanned through the added points, so
// a tile with n such points gives n + 2 facets. The points come from the same grid samples on both
// sides of an edge, so the vertices agree exactly.
bool TiledSurfaceWriter::WriteConnected() {
    std::vector<GridRect> rects;
    if (!ReadRects(rects)) return false;
    faces_ = 0;
    // Top-left corners by row and by column, top-right corners by column, bottom-left
    // corners by row.
    CornerIndex topLeftByRow, topLeftByCol, topRightByCol, bottomLeftByRow;
    // One kind of corner per side is enough. Where two neighbours meet along an edge, the end of
    // one is the start of the other, so the top-left corners of the tiles below, for example, name
    // each meeting point on a bottom edge.
    for (const GridRect& r : rects) {
        topLeftByRow.Add(r.row1, r.col1);
        topLeftByCol.Add(r.col1, r.row1);
        topRightByCol.Add(r.col2, r.row1);
        bottomLeftByRow.Add(r.row2, r.col1);
    }
    topLeftByRow.Sort();
    topLeftByCol.Sort();
    topRightByCol.Sort();
    bottomLeftByRow.Sort();
    std::vector<int32_t> along, across;
    std::vector<Vec3> p, q;
    ReliefProgressStart(static_cast<int32_t>(rects.size()));
    for (size_t i = 0; i < rects.size(); ++i) {
        const GridRect& r = rects[i];
        const Vec3 a = Point(r.col1, r.row1), b = Point(r.col2, r.row1), c = Point(r.col2, r.row2),
                   d = Point(r.col1, r.row2);
        // Lower triangle A, C, D: bottom points left to right, then C; left points top down.
        topLeftByRow.Between(r.row2, r.col1, r.col2, along);
        topRightByCol.Between(r.col1, r.row1, r.row2, across);
        p.clear();
        for (int32_t col : along) p.push_back(Point(col, r.row2));
        p.push_back(c);
        // Fans from A over the bottom edge, right to left. C is in the list, so it is not empty
        // and size() - 1 cannot wrap; with C alone no facet is written here.
        for (size_t m = p.size() - 1; m >= 1; --m) WriteFacet(a, p[m - 1], p[m]);
        // The leftmost bottom point, or C if there is none. The rest of the lower half is the
        // triangle A, D and this point. With one bottom point P and one left point Q the facets
        // are A P C, then Q P A, then Q D P.
        const Vec3 cLower = p.front();
        Vec3 aLower = a;
        if (!across.empty()) {
            q.clear();
            for (int32_t row : across) q.push_back(Point(r.col1, row));
            WriteFacet(q[0], cLower, a);
            for (size_t m = 1; m < q.size(); ++m) WriteFacet(q[m], cLower, q[m - 1]);
            aLower = q.back();
        }
        WriteFacet(aLower, d, cLower);
        // Upper triangle C, A, B: top points left to right; right points top down, then C.
        bottomLeftByRow.Between(r.row1, r.col1, r.col2, along);
        topLeftByCol.Between(r.col2, r.row1, r.row2, across);
        // The upper half mirrors the lower: C fans over the top edge first, then the last top
        // point, or A without one, fans over the right edge, and B closes the corner.
        Vec3 aUpper = a;
        if (!along.empty()) {
            p.clear();
            for (int32_t col : along) p.push_back(Point(col, r.row1));
            WriteFacet(c, p[0], a);
            for (size_t m = 1; m < p.size(); ++m) WriteFacet(c, p[m], p[m - 1]);
            aUpper = p.back();
        }
        q.clear();
        for (int32_t row : across) q.push_back(Point(r.col2, row));
        q.push_back(c);
        for (size_t m = q.size() - 1; m >= 1; --m) WriteFacet(q[m], q[m - 1], aUpper);
        WriteFacet(q.front(), b, aUpper);
        if (progress_) progress_(faces_);
        ReliefProgressStep(static_cast<int32_t>(i + 1));
        // Facets written so far stay in the mesh, and Run stores their number in the header.
        if (ReliefEscPressed()) break;
    }
    return true;
}


// Closes the gaps without extra facets: a corner that lies inside a longer edge of a neighbour is
// moved in height onto that edge. Each rectangle therefore keeps its two facets, while the moved
// corners leave their sampled heights. X and Y do not change.
bool TiledSurfaceWriter::WriteClosed() {
    std::vector<MmRect> rects;
    if (!ReadRects(rects)) return false;
    faces_ = 0;
    // Corners by the exact bits of the line they lie on: (position along it, rectangle,
    // corner 0 A, 1 B, 2 D, 3 C).
    struct Corner {
        float at;
        int32_t rect;
        int32_t corner;
    };
    using Lines = std::unordered_map<uint32_t, std::vector<Corner>>;
    // Exact bits can serve as a key because tiles sharing a line computed its coordinate from the
    // same index. Zero is the exception, as +0 and -0 are equal but differ in their bits, so both
    // map to 0.
    const auto bits = [](float v) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        return v == 0.0f ? 0u : u;
    };
    Lines bottoms, lefts, tops, rights;
    for (size_t i = 0; i < rects.size(); ++i) {
        const MmRect& s = rects[i];
        const auto n = static_cast<int32_t>(i);
        bottoms[bits(s.y2)].push_back({s.x1, n, 2});
        bottoms[bits(s.y2)].push_back({s.x2, n, 3});
        lefts[bits(s.x1)].push_back({s.y1, n, 0});
        lefts[bits(s.x1)].push_back({s.y2, n, 2});
        tops[bits(s.y1)].push_back({s.x1, n, 0});
        tops[bits(s.y1)].push_back({s.x2, n, 1});
        rights[bits(s.x2)].push_back({s.y1, n, 1});
        rights[bits(s.x2)].push_back({s.y2, n, 3});
    }
    for (Lines* lines : {&bottoms, &lefts, &tops, &rights})
        for (auto& [line, corners] : *lines)
            std::sort(corners.begin(), corners.end(), [](const Corner& u, const Corner& v) { return u.at < v.at; });
    const auto height = [&](int32_t rect, int32_t corner) -> float& {
        MmRect& s = rects[static_cast<size_t>(rect)];
        return corner == 0 ? s.zA : corner == 1 ? s.zB : corner == 2 ? s.zD : s.zC;
    };
    // Corners of other rectangles strictly inside (from, to) on the line get the height
    // interpolated from zFrom at `from` to zTo at `to`.
    const auto adjust = [&](const Lines& lines, float line, float from, float to, float zFrom, float zTo,
                            int32_t self) {
        // Example: an edge from x = 0 to 4 with heights 1 and 3 gives a corner at x = 1 the height
        // 1 + 0.25 * 2 = 1.5. Vertical edges run from the larger Y to the smaller, hence lo and hi
        // for the search; in t both differences are then negative and the quotient stays positive.
        const auto it = lines.find(bits(line));
        if (it == lines.end()) return;
        const float lo = std::min(from, to), hi = std::max(from, to);
        const auto& corners = it->second;
        auto at = std::upper_bound(corners.begin(), corners.end(), lo,
                                   [](float v, const Corner& c) { return v < c.at; });
        for (; at != corners.end() && at->at < hi; ++at) {
            if (at->rect == self) continue;
            const float t = (at->at - from) / (to - from);
            height(at->rect, at->corner) = zFrom + t * (zTo - zFrom);
        }
    };
    ReliefProgressStart(static_cast<int32_t>(rects.size()));
    for (size_t i = 0; i < rects.size(); ++i) {
        // Taken after earlier rectangles may have moved its corners, so those new heights define
        // its edges. Each edge is matched with the opposite side of its neighbours: the top edge
        // with the bottoms of the tiles above, the right edge with the lefts, and so on.
        const MmRect r = rects[i];
        const auto self = static_cast<int32_t>(i);
        adjust(bottoms, r.y1, r.x1, r.x2, r.zA, r.zB, self);
        adjust(lefts, r.x2, r.y1, r.y2, r.zB, r.zC, self);
        adjust(tops, r.y2, r.x1, r.x2, r.zD, r.zC, self);
        adjust(rights, r.x1, r.y1, r.y2, r.zA, r.zD, self);
        ReliefProgressStep(self + 1);
        if (ReliefEscPressed()) return true;
    }
    // Starts only when the heights are settled; a facet written earlier could hold a corner that a
    // later rectangle still moves.
    for (const MmRect& r : rects) {
        WriteFacetPair({r.x1, r.y1, r.zA}, {r.x2, r.y1, r.zB}, {r.x2, r.y2, r.zC}, {r.x1, r.y2, r.zD});
        if (progress_) progress_(faces_);
    }
    return true;
}

// Writes the file head, tiles the raster block by block, runs the second pass where the kind needs
// one, and finishes the file. Escape ends the tiling, but the remaining steps still run on the
// tiles made so far, so the count or trailer matches the content.
bool TiledSurfaceWriter::Run(const std::string& outputFile, int32_t blockCount) {
    ReliefStatus = 0;
    const bool stl = kind_ != kSurfaceDxf;
    const bool withRects = kind_ == kSurfaceStlConnected || kind_ == kSurfaceStlClosed;
    const std::string rectFile = WorkFilePath(kSurfaceRectFile);
    if (withRects) rects_.Create(rectFile);
    out_.CreateUserFile(outputFile);
    if (stl) {
        std::string header = "ZVS: " + h_.Title.str();
        // The text is cut or zero-filled to 79 bytes before the header gets its full size, so even
        // a long title is followed by a zero byte.
        header.resize(79);
        header.resize(kStlHeaderSize, '\0');
        out_.PutText(header);
        // Holds the place of the facet count, which is known only at the end and is then written
        // over it by PutAt.
        const uint32_t zero = 0;
        out_.Put(&zero, 4);
    } else {
        out_.PutLine("999");
        out_.PutLine(h_.Title.str());
        out_.PutLine("999");
        out_.PutLine(std::to_string(h_.Columns) + "Pkte. x " + std::to_string(h_.Rows) + "Pkte. / " +
                     FormatNumber(0, 4, static_cast<float>(h_.Columns) * h_.CellSizeX) + "mm x " +
                     FormatNumber(0, 4, static_cast<float>(h_.Rows) * h_.CellSizeY) + "mm");
        out_.PutLine("0");
        out_.PutLine("SECTION");
        out_.PutLine("2");
        out_.PutLine("ENTITIES");
    }
    const int32_t blocks = std::max<int32_t>(blockCount, 1);
    // Square blocks, sized by the shorter side: 1000 columns and 600 rows in 64 blocks give
    // min(16, 10) = 10 cells. A tile cannot be larger than a block, even on a wholly flat relief.
    const int32_t s = std::max<int32_t>(1, std::min(CeilDiv(h_.Columns, blocks), CeilDiv(h_.Rows, blocks)));
    const int32_t total = static_cast<int32_t>(h_.Rows) * h_.Columns;
    ReliefProgressStart(total);
    for (int32_t e = 0; e < h_.Rows && !escaped_ && !out_.Failed(); e += s) {
        ReliefProgressStep(e * h_.Columns);
        int32_t done = e * h_.Columns;
        for (int32_t g = 0; g < h_.Columns && !escaped_; g += s) {
            // Passes g + s, not g + s - 1: the next block begins on the same column, and without
            // the shared samples there would be a strip one cell wide between blocks.
            Subdivide(g, e, g + s, e + s);
            if (progress_) progress_(faces_);
            done = std::min(total, done + s * s);
            ReliefProgressStep(done);
            if (ReliefEscPressed()) escaped_ = true;
        }
    }
    bool ok = true;
    if (kind_ == kSurfaceStlConnected) ok = WriteConnected();
    if (kind_ == kSurfaceStlClosed) ok = WriteClosed();
    if (stl) {
        const auto count = static_cast<uint32_t>(faces_);
        out_.PutAt(static_cast<int64_t>(kStlHeaderSize), &count, 4);
    } else {
        out_.PutLine("0");
        out_.PutLine("ENDSEC");
        out_.PutLine("0");
        out_.PutLine("EOF");
    }
    out_.Close();
    if (withRects) {
        rects_.Close();
        DeleteFileQuiet(rectFile);
    }
    return ok && !out_.Failed() && !(withRects && rects_.Failed());
}

}  // namespace

// ---- SurfaceOutput ---------------------------------------------------------------------------

SurfaceOutput::~SurfaceOutput() {
    // Only releases the handle. Buffered bytes are not written and the user's file is not
    // replaced; both need an explicit Close.
    if (file_.IsOpen()) CloseFile(file_);
}

bool SurfaceOutput::CreateUserFile(const std::string& name) {
    RemoveStaleSaveTemporary(name);
    const bool created = Create(SaveTemporaryName(name));
    // Set after Create, which clears target_. Before it, the name would be lost and Close would
    // leave the data in the temporary file.
    target_ = name;
    return created;
}

bool SurfaceOutput::Create(const std::string& name) {
    target_.clear();
    buffer_.clear();
    written_ = 0;
    failed_ = false;
    // ReliefStatus is shared, so it is cleared to see the result of this call alone. Success
    // restores the earlier value; a failure leaves its own code there.
    const int16_t before = ReliefStatus;
    ReliefStatus = 0;
    AssignFile(file_, name);
    RewriteWithStatus(file_, 1);
    failed_ = ReliefStatus != 0 || !file_.IsOpen();
    if (!failed_) ReliefStatus = before;
    return !failed_;
}

void SurfaceOutput::Flush() {
    if (buffer_.empty()) return;
    if (!failed_) {
        int32_t written = 0;
        BlockWriteWithStatus(file_, buffer_.data(), static_cast<int32_t>(buffer_.size()), written);
        if (written != static_cast<int32_t>(buffer_.size())) failed_ = true;
    }
    // Advances after a failure too, as Put does, so positions stay consistent with what was put.
    // The error itself is kept in failed_, which stays set until the next Create.
    written_ += static_cast<int64_t>(buffer_.size());
    buffer_.clear();
}

void SurfaceOutput::Put(const void* bytes, size_t count) {
    if (failed_) {
        written_ += static_cast<int64_t>(count);
        return;
    }
    buffer_.append(static_cast<const char*>(bytes), count);
    if (buffer_.size() >= kOutputBlock) Flush();
}

void SurfaceOutput::PutLine(const std::string& text) {
    PutText(text);
    Put("\r\n", 2);
}

void SurfaceOutput::PutAt(int64_t position, const void* bytes, size_t count) {
    // Pending bytes go out first, so that written_ is the true end of the file to return to. The
    // method overwrites bytes already put and does not advance written_, and the seek back lets
    // later output append again.
    Flush();
    if (failed_) return;
    const int64_t end = written_;
    SeekFile(file_, position);
    int32_t written = 0;
    BlockWriteWithStatus(file_, bytes, static_cast<int32_t>(count), written);
    if (written != static_cast<int32_t>(count)) failed_ = true;
    SeekFile(file_, end);
    if (TakeIOResult() != 0) failed_ = true;
}

// Completes the file: only if the writes and the close succeeded does the temporary file replace
// the target; otherwise it is deleted and failed_ is set. Failed() is therefore final only after
// this call. A second call finds nothing buffered, open or targeted and does nothing.
void SurfaceOutput::Close() {
    Flush();
    if (file_.IsOpen()) {
        const int16_t before = ReliefStatus;
        ReliefStatus = 0;
        CloseWithStatus(file_);
        if (ReliefStatus != 0) failed_ = true;
        else ReliefStatus = before;
    }
    if (target_.empty()) return;
    const std::string temporary = SaveTemporaryName(target_);
    if (failed_ || !ReplaceUserFileWith(temporary, target_)) {
        failed_ = true;
        DeleteFileQuiet(temporary);
    }
    target_.clear();
}

// ---- Shared pieces ---------------------------------------------------------------------------

std::vector<int16_t> SurfaceCells(const TMemoryRelief& relief) {
    // Works on a copy, so the relief keeps its empty cells. In the export they become a floor at
    // the lowest raw height instead of holes.
    std::vector<int16_t> cells = relief.Raw;
    const int16_t minRaw = relief.Header.MinRaw;
    for (int16_t& v : cells)
        if (IsEmptyReliefCell(v)) v = minRaw;
    return cells;
}

void ShowSurfaceFaceCount(int32_t faces) {
    WriteTextCell(1, 2, std::to_string(faces) + " Faces", kColourWhite, kColourBlack);
}

float ReadSurfaceTolerance() {
    uint8_t section[kSurfaceToleranceSectionSize] = {};
    ReadParamSection(kSurfaceToleranceSection, section, sizeof section);
    float tolerance = 0.0f;
    std::memcpy(&tolerance, section + 4, 4);
    return tolerance;
}

void WriteSurfaceTolerance(float tolerance) {
    uint8_t section[kSurfaceToleranceSectionSize] = {};
    // Reads the section first, because the float takes only bytes 4 to 7 and the other bytes have
    // to be written back with it.
    ReadParamSection(kSurfaceToleranceSection, section, sizeof section);
    std::memcpy(section + 4, &tolerance, 4);
    WriteParamSection(kSurfaceToleranceSection, section, sizeof section);
}

bool AskSurfaceTolerance(float& tolerance) {
    ShowCurrentReliefRasterPanel(false);
    float value = ReadSurfaceTolerance();
    // Must come before the clamp: every comparison with NaN is false, so std::clamp would pass it
    // on. A stored 0 needs no special case and is raised to 0.001.
    if (!std::isfinite(value)) value = 0.001f;
    value = std::clamp(value, 0.001f, 100.0f);
    uint8_t exitCode = 0;
    InputValueWithSteps(GetMessageText(kMsgSurfaceTolerance, 12), 35, 5, false, value, 0.001f, 100.0f, 0.01f, 3,
                        exitCode);
    // Exit code 3 means the input was abandoned: the stored value and the caller's variable both
    // stay as they were.
    const bool accepted = exitCode != 3;
    if (accepted) {
        WriteSurfaceTolerance(value);
        tolerance = value;
    }
    CloseReliefRasterPanel();
    return accepted;
}

// Asks for the file, then for the tolerance, and exports the current relief. Leaving either dialog
// returns false just as a failed export does, so the result alone does not tell the caller that
// something went wrong.
bool RunReliefSurfaceExport(uint8_t kind) {
    const char* extension = kind == kSurfaceDxf ? ".DXF" : kind == kSurfaceVda ? ".VDA" : ".STL";
    const std::string file = SelectFileInStoredFolder(kExportFolderSection, extension, 0, 1);
    if (file.empty()) return false;
    float tolerance = 0.0f;
    if (!AskSurfaceTolerance(tolerance)) return false;
    if (kind == kSurfaceVda)
        return ExportReliefBezierSurfaces(ReliefFileName, file, kSurfaceBlockCount, true, kind, tolerance);
    return ExportReliefTiledSurface(ReliefFileName, file, kSurfaceBlockCount, kind, tolerance);
}

bool ExportReliefTiledSurface(const std::string& reliefFile, const std::string& outputFile, int32_t blockCount,
                              uint8_t kind, float tolerance) {
    if (!ReliefFilePresent(reliefFile)) {
        ShowErrorMessage(kMsgNoReliefData);
        return false;
    }
    TMemoryRelief relief;
    LoadReliefRaw(reliefFile, relief);
    if (!relief.HasRows() || relief.IsFloat()) {
        ShowErrorMessage(kMsgNoReliefData);
        return false;
    }
    ClearStatusLine();
    const bool ok = WriteReliefTiledSurface(relief, outputFile, blockCount, ShowSurfaceFaceCount, kind, tolerance);
    // Frees the raster before the pause. The half second leaves the last face count readable until
    // the header area is cleared.
    relief = TMemoryRelief{};
    SleepMs(500);
    ClearHeaderArea();
    if (!ok) ShowWriteErrorOf(outputFile);
    return ok;
}

bool WriteReliefTiledSurface(const TMemoryRelief& relief, const std::string& outputFile, int32_t blockCount,
                             const SurfaceProgress& progress, uint8_t kind, float tolerance) {
    // The writer indexes 16-bit cells, so float reliefs and empty rasters are turned away here,
    // before any output file is created.
    if (!relief.HasRows() || relief.IsFloat() || relief.Header.Rows < 1 || relief.Header.Columns < 1) return false;
    TiledSurfaceWriter writer(relief, kind, tolerance, progress);
    return writer.Run(outputFile, blockCount);
}

// ---- The grid export -------------------------------------------------------------------------

void ExportDxf3DFace() {
    const std::string file = SelectFileInStoredFolder(kExportFolderSection, ".DXF", 0, 1);
    if (file.empty()) return;
    WriteDxf3DFaceGrid(ReliefFileName, file);
}

// Writes one 3DFACE per raster cell with no tolerance, so the file grows with the raster: 100
// columns and 50 rows give 99 * 49 = 4851 faces. Escape stops after the current row, and the file
// still gets its trailer and counts as a success.
bool WriteDxf3DFaceGrid(const std::string& reliefFile, const std::string& dxfFile) {
    ReliefStatus = 0;
    SurfaceOutput out;
    out.CreateUserFile(dxfFile);
    TMemoryRelief relief;
    const int32_t size = GetFileSizeQuiet(reliefFile);
    if (size >= kReliefHeaderSize) LoadReliefRaw(reliefFile, relief);
    if (size >= kReliefHeaderSize) {
        TReliefHeader h = relief.Header;
        out.PutLine("999");
        out.PutLine(GetProgramTitle());
        out.PutLine("999");
        std::string codeLine(1, '"');
        codeLine += h.Code.str();
        codeLine += "\" / ";
        codeLine += h.Title.str();
        codeLine += " / ";
        codeLine += FormatDateTimeNow();
        out.PutLine(codeLine);
        out.PutLine("999");
        out.PutLine(std::to_string(h.Columns) + "Pkte. x " + std::to_string(h.Rows) + "Pkte. / " +
                    FormatNumber(0, 4, static_cast<float>(h.Columns) * h.CellSizeX) + "mm x " +
                    FormatNumber(0, 4, static_cast<float>(h.Rows) * h.CellSizeY) + "mm");
        out.PutLine("0");
        out.PutLine("SECTION");
        out.PutLine("2");
        out.PutLine("ENTITIES");
        ValidateReliefHeader(h);
        if (relief.HasRows() && !relief.IsFloat()) {
            const std::vector<int16_t> cells = SurfaceCells(relief);
            const int32_t columns = h.Columns;
            const auto x = [&](int32_t c) { return static_cast<float>(c) * h.CellSizeX + h.OriginX; };
            const auto y = [&](int32_t r) { return static_cast<float>(h.Rows - 1 - r) * h.CellSizeY + h.OriginY; };
            const auto z = [&](int32_t r, int32_t c) {
                return static_cast<float>(cells[static_cast<size_t>(r) * columns + c]) * h.ZStep + h.OriginZ;
            };
            const auto group = [&](const char* code, float v) {
                out.PutLine(code);
                out.PutLine(FormatNumber(0, 4, v));
            };
            ReliefProgressStart(h.Rows);
            // Starts at 1 because each pass covers the strip between row r - 1 and row r; a relief
            // with a single row gives no faces.
            for (int32_t r = 1; r < h.Rows && !out.Failed(); ++r) {
                for (int32_t i = 0; i + 1 < columns; ++i) {
                    out.PutLine("0");
                    out.PutLine("3DFACE");
                    out.PutLine("8");
                    out.PutLine("Relief");
                    // The corners run lower left, upper left, upper right, lower right. Row r - 1
                    // lies above row r, since Y falls as the row index rises.
                    group("10", x(i));
                    group("20", y(r));
                    group("30", z(r, i));
                    group("11", x(i));
                    group("21", y(r - 1));
                    group("31", z(r - 1, i));
                    group("12", x(i + 1));
                    group("22", y(r - 1));
                    group("32", z(r - 1, i + 1));
                    group("13", x(i + 1));
                    group("23", y(r));
                    group("33", z(r, i + 1));
                }
                ReliefProgressStep(r + 1);
                if (ReliefEscPressed()) break;
            }
        }
    }
    out.PutLine("0");
    out.PutLine("ENDSEC");
    out.PutLine("0");
    out.PutLine("EOF");
    out.Close();
    // Tested after Close, so that a failure to put the finished file in place is reported as well.
    if (out.Failed()) {
        ShowWriteErrorOf(dxfFile);
        return false;
    }
    return true;
}

}  // namespace zevo
