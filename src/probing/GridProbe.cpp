/*
 * Measures the surface under a set of vector paths and writes the paths out again with their
 * depths shifted by it. GridProbeAndProject runs the stages in order: load the records, lay a
 * raster round them, mark the nodes near the paths, probe those, fill the cells and project. The
 * cells carry the state between stages: first the "not needed" value, then a probing mark, then a
 * measured raw height, so the order cannot be changed. CalcErrorCode is shared by the stages, and
 * a value other than 0 keeps the later ones from starting.
 */
#include "probing/GridProbe.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <utility>

#include "core/CheckedFiles.h"
#include "core/ParamStore.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefMemory.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "machine/MachineDispatcher.h"
#include "probing/ProbeMachine.h"
#include "ui/Markers.h"
#include "ui/Questions.h"
#include "ui/VectorDrawing.h"

namespace zevo {

namespace {

constexpr int kCopyMode = 13;
// Files are opened with this as their record size, so sizes and seek positions below count
// records, not bytes.
constexpr uint16_t kRecordSize = sizeof(TVectorRecord);
constexpr float kMinZRange = 100;
// The header keeps Rows as a uint16_t; one row more would wrap to 0.
constexpr int32_t kMaxGridRows = 65535;
// 128 MiB of cells: far more than a probed sign needs, far less than the memory.
constexpr int64_t kMaxGridCells = int64_t{1} << 26;
constexpr int32_t kErrNoMemory = 1080;
constexpr int32_t kEscapePollRecords = 20;

// These are the operations whose X and Y widen the box in RecordExtents. Keep both lists alike:
// BuildProbeGridHeader relies on this test to know that the box holds real coordinates.
bool IsDrawnOp(uint8_t o) {
    return o == op::Point || o == op::ContourStart || o == op::Point3D || o == op::SplineEdge ||
           o == op::SplinePoint;
}

// (n + 1) x step when length / step is a whole number n, else (n + 2) x step with n the
// truncated quotient.
double RoundUpToStep(double length, double step) {
    // With step 2, a length of 10 gives q = 5 and 12, and a length of 11 gives q = 5.5, n = 5 and
    // 14. The result therefore exceeds the length by at least one whole step.
    const double q = length / step;
    const double n = std::trunc(q);
    return (q == n ? n + 1 : n + 2) * step;
}

// Neither overload checks its indices; callers hold row and column inside the header's counts and
// test HasCells first.
int16_t& Cell(TProbeGrid& grid, int32_t row, int32_t column) { return grid.RowTable[row][column]; }
int16_t Cell(const TProbeGrid& grid, int32_t row, int32_t column) { return grid.RowTable[row][column]; }

// The row table is filled by AllocProbeGrid, so a grid with just a header counts as having no
// cells.
bool HasCells(const TProbeGrid& grid) { return !grid.RowTable.empty(); }

// The node index of a coordinate: (v - origin) / size truncated, held to 0 .. count - 2.
int32_t LowerNode(float v, float origin, float size, int32_t count) {
    // The upper limit of count - 2 leaves room for the node n + 1. Clamping comes before the
    // conversion because converting a float outside the range of int32_t is undefined; a quotient
    // that is not finite becomes 0.
    const float q = std::trunc((v - origin) / size);
    const float high = static_cast<float>(std::max(count - 2, 0));
    return static_cast<int32_t>(std::clamp(std::isfinite(q) ? q : 0.0f, 0.0f, high));
}

// The first and the last node of the pair around v: only the nearer one when v lies
// within 0.05 mm of it.
std::pair<int32_t, int32_t> NodesAround(float v, float origin, float size, int32_t count) {
    // With origin 0, size 2 and enough nodes, 4.03 gives {2, 2} because it is 0.03 from node 2,
    // 5.97 gives {3, 3}, and 5 gives {2, 3}. This saves probing a second row or column when the
    // path runs practically on a grid line.
    const int32_t n = LowerNode(v, origin, size, count);
    const int32_t upper = std::min(n + 1, count - 1);
    if (std::fabs(v - (static_cast<float>(n) * size + origin)) * 100.0f < 5.0f) return {n, n};
    if (std::fabs(v - (static_cast<float>(upper) * size + origin)) * 100.0f < 5.0f) return {upper, upper};
    return {n, upper};
}

// The node index nearest to v, held to 0 .. count - 1.
int32_t NearestNode(float v, float origin, float size, int32_t count) {
    const float q = std::nearbyint((v - origin) / size);
    return static_cast<int32_t>(std::clamp(std::isfinite(q) ? q : 0.0f, 0.0f, static_cast<float>(count - 1)));
}

// Sets the neighbours (row + dr, column + dc) of the list that are still -32768 to raw.
void FillNeighbours(TProbeGrid& grid, int32_t row, int32_t column, int16_t raw, const int (*offsets)[2]) {
    // The list must hold four offsets. Cells with a mark or a height are left alone, so a measured
    // value is not replaced by a neighbour's copy.
    const TReliefHeader& h = grid.Header;
    for (int i = 0; i < 4; ++i) {
        const int32_t r = row + offsets[i][0], c = column + offsets[i][1];
        if (r < 0 || r >= h.Rows || c < 0 || c >= h.Columns) continue;
        if (Cell(grid, r, c) == kGridNotNeeded) Cell(grid, r, c) = raw;
    }
}

// The grid as the relief working file, top row first.
void SaveProbeGrid(const TProbeGrid& grid) {
    TMemoryRelief relief;
    relief.Header = grid.Header;
    relief.Raw = grid.Cells;
    SaveReliefRows(relief, ReliefFileName, true);
}

}  // namespace

// ---- Appending records -------------------------------------------------------------------------

TRecordAppender::TRecordAppender(const std::string& name, int32_t capacity) : capacity_(std::max(capacity, 1)) {
    // An existing file is continued at its end and a missing one is created. Check IsOpen before
    // adding records, since Flush writes nothing without an open file.
    AssignFileChecked(file_, name);
    if (FileOrMatchExists(name)) ResetFileChecked(file_, kRecordSize, 2);
    else RewriteFileChecked(file_, kRecordSize);
    if (file_.IsOpen()) SeekFile(file_, FileSizeChecked(file_));
    buffer_.reserve(static_cast<size_t>(capacity_));
}

// The last records, fewer than the capacity, reach the file here, so the flush has to come before
// the close.
TRecordAppender::~TRecordAppender() {
    Flush();
    if (file_.IsOpen()) CloseFileChecked(file_);
}

void TRecordAppender::Add(const TVectorRecord& r) {
    buffer_.push_back(r);
    if (static_cast<int32_t>(buffer_.size()) >= capacity_) Flush();
}

void TRecordAppender::Flush() {
    if (buffer_.empty() || !file_.IsOpen()) return;
    int32_t done = 0;
    BlockWriteLong(file_, buffer_.data(), static_cast<int32_t>(buffer_.size()), done);
    buffer_.clear();
}

// ---- Loading and sizing ----------------------------------------------------------------------

std::vector<TVectorRecord> LoadRecordRange(const std::string& file, int32_t first, int32_t last) {
    // Both first and last are inclusive and last is cut to the end of the file: records 3 to 7 of
    // a file with 6 records give count = 6 and the three records 3, 4 and 5. The sum last + 1 is
    // made in 64 bits so that the largest last does not overflow.
    std::vector<TVectorRecord> records;
    TFileVar f;
    AssignFileChecked(f, file);
    ResetFileChecked(f, kRecordSize, 0);
    if (!f.IsOpen()) return records;
    const int64_t count = std::min<int64_t>(FileSizeChecked(f), int64_t{last} + 1);
    if (first >= 0 && first < count) {
        records.resize(static_cast<size_t>(count - first));
        SeekFile(f, first);
        int32_t done = 0;
        BlockReadLong(f, records.data(), static_cast<int32_t>(records.size()), done);
        // A short read gives an empty list rather than one with blank records at its end.
        if (done != static_cast<int32_t>(records.size())) records.clear();
    }
    CloseFileChecked(f);
    return records;
}

TExtentsPair RecordExtents(const std::vector<TVectorRecord>& records) {
    TExtentsPair e;
    InitBounds3D(e);
    // The records are packed: their fields are compared as values (fmin, fmax).
    for (const TVectorRecord& r : records) {
        switch (r.Op) {
            case op::Point3D:
                // Z is taken from Point3D records alone; the fall through then adds their X and Y
                // like those of the flat operations.
                e.Min.Z = std::fmin(e.Min.Z, r.Z);
                e.Max.Z = std::fmax(e.Max.Z, r.Z);
                [[fallthrough]];
            case op::Point:
            case op::ContourStart:
            case op::SplineEdge:
            case op::SplinePoint:
                e.Min.X = std::fmin(e.Min.X, r.X);
                e.Min.Y = std::fmin(e.Min.Y, r.Y);
                e.Max.X = std::fmax(e.Max.X, r.X);
                e.Max.Y = std::fmax(e.Max.Y, r.Y);
                break;
            case op::ToolFeed:
                // The depth of the tool header.
                if (r.Y > e.Max.Z) e.Max.Z = r.Y;
                break;
            default: break;
        }
    }
    return e;
}

bool BuildProbeGridHeader(const std::vector<TVectorRecord>& records, float step, TProbeGrid& grid) {
    // Written as a negated comparison so that a NaN step is refused too.
    if (!(step > 0.0f) || !std::isfinite(step)) return false;
    if (std::none_of(records.begin(), records.end(), [](const TVectorRecord& r) { return IsDrawnOp(r.Op); }))
        return false;
    const TExtentsPair e = RecordExtents(records);
    // The origin lies one step before the smallest coordinate, and RoundUpToStep adds the margin
    // on the far side. For X from 0 to 10 and step 2 the origin is -2, the length 12, the span 14
    // and the count 8, with nodes from -2 to 12. Path points thus have nodes on both sides for the
    // interpolation.
    const float originX = e.Min.X - step, originY = e.Min.Y - step;
    const double spanX = RoundUpToStep(double{e.Max.X} - originX, step);
    const double spanY = RoundUpToStep(double{e.Max.Y} - originY, step);
    const float zRange = std::max(e.Max.Z - e.Min.Z, kMinZRange);
    const float zStep = PickZStep(zRange);
    const auto maxRaw = static_cast<int16_t>(std::clamp(std::trunc(zRange / zStep), 0.0f, 32767.0f));
    // Counts beyond any grid are held at a value the allocation refuses.
    const double columns = std::trunc(spanX / step) + 1;
    const double rows = std::trunc(spanY / step) + 1;
    BuildReliefHeader(grid.Header, 0, 0, kGridNotNeeded, maxRaw, step, step, zStep, originX, originY, 0,
                      kProbeGridTitle);
    // The counts are set here, not by the header builder, which would narrow a wide grid
    // by widening its cells; a count beyond the raster's becomes 0, which AllocProbeGrid
    // refuses.
    grid.Header.Columns = columns <= kReliefMaxColumns ? static_cast<uint16_t>(columns) : 0;
    grid.Header.Rows = rows <= kMaxGridRows ? static_cast<uint16_t>(rows) : 0;
    return true;
}

bool AllocProbeGrid(TProbeGrid& grid) {
    const TReliefHeader& h = grid.Header;
    // The product is made in 64 bits, since the largest row and column counts together can exceed
    // 32 bits.
    const int64_t cells = int64_t{h.Rows} * h.Columns;
    if (h.Columns < 1 || h.Rows < 1 || h.Columns > kReliefMaxColumns || h.Rows > kMaxGridRows ||
        cells > kMaxGridCells) {
        CalcErrorCode = kErrNoMemory;
        return false;
    }
    try {
        grid.Cells.assign(static_cast<size_t>(cells), kGridNotNeeded);
        grid.RowTable.resize(static_cast<size_t>(h.Rows));
    } catch (const std::bad_alloc&) {
        // The cells may have been allocated before the row table failed; both are released, so the
        // caller can return without freeing anything.
        FreeReliefWork(grid);
        CalcErrorCode = kErrNoMemory;
        return false;
    }
    // Each entry points into Cells, with row 3 of an 8-column grid starting at cell 24. Resizing
    // or reallocating Cells afterwards would leave the table dangling.
    for (int32_t r = 0; r < h.Rows; ++r)
        grid.RowTable[static_cast<size_t>(r)] = grid.Cells.data() + int64_t{r} * h.Columns;
    FillReliefWork(grid, kGridNotNeeded);
    return true;
}

// ---- Marking ----------------------------------------------------------------------------------

void MarkGridCellsAround(TProbeGrid& grid, float x, float y) {
    if (!HasCells(grid)) return;
    const TReliefHeader& h = grid.Header;
    // Each axis gives one or two nodes, so a point marks one, two or four cells: one when it lies
    // on a node, four when it is well inside a cell.
    const auto [c0, c1] = NodesAround(x, h.OriginX, h.CellSizeX, h.Columns);
    const auto [r0, r1] = NodesAround(y, h.OriginY, h.CellSizeY, h.Rows);
    SetDrawMode(kCopyMode, kGridNodeColour);
    for (int32_t r = r0; r <= r1; ++r)
        for (int32_t c = c0; c <= c1; ++c) {
            Cell(grid, r, c) = kGridToProbe;
            DrawBoxMarker(1, static_cast<float>(c) * h.CellSizeX + h.OriginX,
                          static_cast<float>(r) * h.CellSizeY + h.OriginY);
        }
}

void MarkPathCells(const std::vector<TVectorRecord>& records, TProbeGrid& grid) {
    const float step = grid.Header.CellSizeX;
    TVectorRecord p{op::ContourStart, 0, 0, 0};
    bool startPending = true;
    for (const TVectorRecord& r : records) {
        if (r.Op == op::Point || r.Op == op::Point3D) {
            // The start point is drawn and marked when the first line from it arrives, so a
            // contour start without a line after it causes no probing.
            if (startPending) {
                SetDrawMode(kCopyMode, kGridPathColour);
                MoveToWorld(p.X, p.Y);
                MarkGridCellsAround(grid, p.X, p.Y);
                startPending = false;
            }
            const float d = std::hypot(r.X - p.X, r.Y - p.Y);
            // A line of 7 with step 2 gives int(3.5) + 1 = 4 pieces of 1.75. No piece is longer
            // than a cell, so long lines are marked along their way and not just at their ends.
            const int64_t n = d <= step ? 1 : static_cast<int64_t>(d / step) + 1;
            for (int64_t j = 1; j <= n; ++j) {
                const float t = static_cast<float>(j) / static_cast<float>(n);
                const float x = p.X + t * (r.X - p.X), y = p.Y + t * (r.Y - p.Y);
                // Set again for every piece because MarkGridCellsAround switches to the node
                // colour.
                SetDrawMode(kCopyMode, kGridPathColour);
                LineToWorldMarked(x, y);
                MarkGridCellsAround(grid, x, y);
            }
        } else if (r.Op == op::ContourStart) {
            startPending = true;
        }
        p = r;
        if (EscapePressed()) {
            // This code makes GridProbeAndProject skip probing and projection, while the marks
            // made so far are still saved.
            CalcErrorCode = 1;
            return;
        }
    }
}

// ---- Probing ----------------------------------------------------------------------------------

void ProbeMarkedCells(TProbeGrid& grid, TMachineRecord& machine, TProbeSettings& settings) {
    if (!HasCells(grid)) return;
    const TReliefHeader& h = grid.Header;
    auto list = std::make_unique<TProbePointList>();
    list->Count = 0;
    // The direction changes after each row that has marks, which avoids a travel back across the
    // grid: with columns 2, 3 and 5 marked in two rows, the order is 2, 3, 5 and then 5, 3, 2.
    // Rows without marks do not flip it.
    bool ascending = true;
    // A row's marked columns; it grows with the row, however many of them there are.
    std::vector<int32_t> marked;
    for (int32_t r = 0; r < h.Rows && CalcErrorCode <= 0; ++r) {
        marked.clear();
        // Relies on the probing mark being positive and the "not needed" value being negative.
        for (int32_t c = 0; c < h.Columns; ++c)
            if (Cell(grid, r, c) > 0) marked.push_back(c);
        if (marked.empty()) continue;
        if (!ascending) std::reverse(marked.begin(), marked.end());
        ascending = !ascending;
        const float y = static_cast<float>(r) * h.CellSizeY + h.OriginY;
        for (int32_t c : marked) {
            if (!AppendProbePoint(*list, static_cast<float>(c) * h.CellSizeX + h.OriginX, y)) {
                // The break leaves just the column loop; the code set here ends the row loop
                // through its condition.
                CalcErrorCode = 1;
                break;
            }
        }
    }
    if (CalcErrorCode != 0 || list->Count == 0) return;
    if (IsMcgMachine(machine)) {
        ProbePointList(machine, settings, *list);
        if (MachineError != 0) return;
    }
    const int last = list->Count - 1;
    // Only the LANG MCG moved: another machine's missing tool station is no error here.
    const int16_t error = MachineError;
    SetLastPositionFromWorkpiece(machine, list->X[last], list->Y[last]);
    if (!IsMcgMachine(machine)) MachineError = error;
    FillGridFromPoints(grid, *list);
}

void FillGridFromPoints(TProbeGrid& grid, const TProbePointList& list) {
    if (!HasCells(grid)) return;
    TReliefHeader& h = grid.Header;
    static constexpr int kDirect[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    static constexpr int kDiagonal[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    // Holds the index inside the list's capacity whatever Count says.
    const int count = std::clamp<int>(list.Count, 0, kProbePointCapacity);
    int16_t minRaw = 32767, maxRaw = -32768;
    // The first pass stores all measured heights and copies them to free direct neighbours; the
    // second gives diagonal neighbours what is still free. In a single pass an early point's
    // diagonal copy could take a cell that lies directly beside a later point.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < count; ++i) {
            const int32_t c = NearestNode(list.X[i], h.OriginX, h.CellSizeX, h.Columns);
            const int32_t r = NearestNode(list.Y[i], h.OriginY, h.CellSizeY, h.Rows);
            // The list's Z has the opposite sign of the raster's height. With OriginZ 0 and ZStep
            // 0.01, a Z of 0.5 is stored as raw -50, and GridSurfaceOffset turns it back into
            // +0.5.
            const float height = -list.Z[i];
            const float q = std::nearbyint((height - h.OriginZ) / h.ZStep);
            const auto raw = static_cast<int16_t>(std::clamp(std::isfinite(q) ? q : 0.0f, -32768.0f, 32767.0f));
            if (pass == 0) {
                minRaw = std::min(minRaw, raw);
                maxRaw = std::max(maxRaw, raw);
                Cell(grid, r, c) = raw;
                FillNeighbours(grid, r, c, raw, kDirect);
            } else {
                FillNeighbours(grid, r, c, raw, kDiagonal);
            }
        }
    }
    // Zero is kept within the range because ClearEmptyGridCells puts it into the untouched cells.
    // It also turns the starting values 32767 and -32768 into 0 and 0 when the list is empty.
    h.MinRaw = std::min<int16_t>(minRaw, 0);
    h.MaxRaw = std::max<int16_t>(maxRaw, 0);
}

void ClearEmptyGridCells(TProbeGrid& grid) {
    // Must run after FillGridFromPoints, which recognises free cells by this value, and before
    // projection, which would otherwise interpolate with it as a very low height.
    std::replace(grid.Cells.begin(), grid.Cells.end(), kGridNotNeeded, int16_t{0});
}

float GridSurfaceOffset(const TProbeGrid& grid, float x, float y) {
    if (!HasCells(grid)) return 0.0f;
    const TReliefHeader& h = grid.Header;
    const double u = (double{x} - h.OriginX) / h.CellSizeX;
    const double v = (double{y} - h.OriginY) / h.CellSizeY;
    // Points left of or below the grid lie outside it as well (floor, not truncation).
    const double cf = std::floor(u), rf = std::floor(v);
    // The last row and column are excluded as lower nodes because r + 1 and c + 1 are read below.
    // The negated form also sends NaN coordinates to the 0 result.
    if (!(cf >= 0 && cf < h.Columns - 1 && rf >= 0 && rf < h.Rows - 1)) return 0.0f;
    const auto c = static_cast<int32_t>(cf), r = static_cast<int32_t>(rf);
    const double fx = u - cf, fy = v - rf;
    const double g00 = Cell(grid, r, c), g01 = Cell(grid, r, c + 1);
    const double g10 = Cell(grid, r + 1, c), g11 = Cell(grid, r + 1, c + 1);
    // Interpolates along X on both rows, then along Y between them. Raw values -50, -30 below and
    // -40, -20 above, with fx = fy = 0.5, give h0 = -40, h1 = -30 and -35; with ZStep 0.01 and
    // base 0 the offset is 0.35.
    const double h0 = g00 + (g01 - g00) * fx;
    const double h1 = g10 + (g11 - g10) * fx;
    const double base = -h.OriginZ > 0 ? -double{h.OriginZ} : 0.0;
    return static_cast<float>(base - (h0 + (h1 - h0) * fy) * h.ZStep);
}

// ---- Projection ---------------------------------------------------------------------------------

TSurfaceProjection::TSurfaceProjection(TSurfaceProjectionRules rules, std::function<void(const TVectorRecord&)> sink)
    : rules_(std::move(rules)), sink_(std::move(sink)) {}

void TSurfaceProjection::Emit(uint8_t o, float x, float y, float z) { sink_(TVectorRecord{o, x, y, z}); }

void TSurfaceProjection::Take(TVectorRecord r) {
    // Flat points get the depth of the latest tool feed record, and contour starts are held back
    // until a line follows. The record is a copy, so previous_ below keeps the depth filled in
    // here and the next line starts from it.
    switch (r.Op) {
        case op::Point:
            r.Z = defaultDepth_;
            TakeLinePoint(r, true);
            break;
        case op::Point3D: TakeLinePoint(r, false); break;
        case op::ContourStart: startPending_ = true; break;
        case op::ToolFunction:
            r.X = rules_.ProjectedCode;
            sink_(r);
            break;
        case op::ToolFeed:
            defaultDepth_ = r.Y;
            sink_(r);
            break;
        default: sink_(r); break;
    }
    previous_ = r;
}

void TSurfaceProjection::TakeLinePoint(TVectorRecord& r, bool fromPoint) {
    // A reference, so the depth set at a contour start also changes the slope computed further
    // down.
    TVectorRecord& p = previous_;
    const auto offset = [this](float x, float y) { return rules_.SurfaceOffset ? rules_.SurfaceOffset(x, y) : 0.0f; };
    if (startPending_) {
        SetDrawMode(kCopyMode, kGridProjectionColour);
        MoveToWorld(p.X, p.Y);
        Emit(op::ContourStart, p.X, p.Y, 0);
        startPending_ = false;
        float s = offset(p.X, p.Y);
        // A flat line, or a move straight down at the start, begins at the depth of r: depth 2
        // over an offset of 0.4 gives 2.4. Setting p.Z makes sz 0 for the flat line and stops the
        // straight move from being written twice. Other 3D lines start at the bare surface offset.
        if (fromPoint || (r.X == p.X && r.Y == p.Y)) {
            s += r.Z;
            p.Z = r.Z;
        }
        lastZ_ = s;
        Emit(op::Point3D, p.X, p.Y, s);
    }
    const float dx = std::fabs(r.X - p.X), dy = std::fabs(r.Y - p.Y);
    if (dx + dy != 0.0f) {
        // For dx = 3, dy = 4 and step 1.5 the length is 5 with StepAlongLength, giving 4 pieces,
        // and otherwise 4, giving 3 pieces. A step that is not positive leaves the line whole.
        const float length = rules_.StepAlongLength ? std::hypot(dx, dy) : std::max(dx, dy);
        const float step = rules_.Step;
        const int64_t n = (!(step > 0.0f) || length <= step) ? 1 : static_cast<int64_t>(length / step) + 1;
        const float sx = (r.X - p.X) / static_cast<float>(n);
        const float sy = (r.Y - p.Y) / static_cast<float>(n);
        const float sz = (r.Z - p.Z) / static_cast<float>(n);
        SetDrawMode(kCopyMode, kGridProjectionColour);
        for (int64_t j = 1; j <= n; ++j) {
            const auto k = static_cast<float>(j);
            const float qx = p.X + k * sx, qy = p.Y + k * sy, qz = p.Z + k * sz;
            LineToWorld(qx, qy);
            const float s = offset(qx, qy) + qz;
            // Samples at an unchanged height are held back, each replacing the one before. From
            // lastZ_ = 2, heights 2, 2, 2, 5 write the third and the fourth sample: the third is
            // needed so that the climb begins where the level run ends. The final sample is
            // written in any case, so no pending point outlives the call.
            if (j == n || s != lastZ_) {
                if (hasPending_) sink_(pending_);
                hasPending_ = false;
                lastZ_ = s;
                Emit(op::Point3D, qx, qy, s);
            } else {
                pending_ = TVectorRecord{op::Point3D, qx, qy, s};
                hasPending_ = true;
            }
        }
    } else if (p.Z != r.Z) {
        // Same place but another depth: a plunge or a lift, written as one point without stepping.
        const float s = offset(r.X, r.Y) + r.Z;
        lastZ_ = s;
        Emit(op::Point3D, r.X, r.Y, s);
    }
}

void ProjectPathsOntoGrid(const std::vector<TVectorRecord>& records, const std::string& output,
                          const TProbeGrid& grid) {
    // Declared before the projection whose sink refers to it, so it is destroyed after it; its
    // destructor writes the buffered rest, also when Escape ends the loop.
    TRecordAppender out(output, kGridOutputBuffer);
    if (!out.IsOpen()) return;  // reported by the checked open
    TSurfaceProjectionRules rules;
    // The grid is held by reference and must outlive the projection. Without cells the offset is
    // 0, so the paths keep their own depths.
    rules.SurfaceOffset = [&grid](float x, float y) { return GridSurfaceOffset(grid, x, y); };
    rules.Step = grid.Header.CellSizeX;
    rules.ProjectedCode = kGridProjectedCode;
    TSurfaceProjection projection(rules, [&out](const TVectorRecord& r) { out.Add(r); });
    for (size_t k = 0; k < records.size(); ++k) {
        projection.Take(records[k]);
        if (k % kEscapePollRecords == 0 && EscapePressed()) {
            CalcErrorCode = 1;
            break;
        }
    }
}

// ---- The job ------------------------------------------------------------------------------------

void GridProbeAndProject(const std::string& source, const std::string& output, int32_t first, int32_t last,
                         TMachineRecord& machine) {
    CalcErrorCode = 0;
    const std::vector<TVectorRecord> records = LoadRecordRange(source, first, last);
    TProbeSettings settings{};
    ReadParamSection(kProbeSettingsSection, &settings, sizeof settings);
    TProbeGrid grid;
    if (!BuildProbeGridHeader(records, settings.ProbeStepX, grid)) {
        // Nothing drawn to measure under: the records are copied as a projected path.
        if (CalcErrorCode == 0) ProjectPathsOntoGrid(records, output, grid);
        return;
    }
    // On refusal the error code is already set and nothing is left to free.
    if (!AllocProbeGrid(grid)) return;
    MarkPathCells(records, grid);
    if (CalcErrorCode == 0) ProbeMarkedCells(grid, machine, settings);
    if (CalcErrorCode == 0) ClearEmptyGridCells(grid);
    if (CalcErrorCode == 0) ProjectPathsOntoGrid(records, output, grid);
    // The working file shows the measured surface, also after a stop.
    const int32_t error = CalcErrorCode;
    SaveProbeGrid(grid);
    FreeReliefWork(grid);
    if (error != 0) CalcErrorCode = error;
}

}  // namespace zevo
