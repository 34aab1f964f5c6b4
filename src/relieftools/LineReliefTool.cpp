#include "relieftools/LineReliefTool.h"

#include <algorithm>
#include <cmath>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/WorkFiles.h"
#include "drawing/PointMarkers.h"
#include "platform/Dc.h"
#include "relief/ActiveObjectsLoading.h"
#include "relief/ReliefCommandEntry.h"
#include "relief/ReliefGapFill.h"
#include "reliefmodel/ProfileChoice.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "reliefmodel/ShapeToolProperties.h"
#include "reliefmodel/ToolPropertyFields.h"
#include "relieftools/ContourSpans.h"
#include "core/MainWindow.h"
#include "ui/ChoiceMenus.h"
#include "ui/CursorTracking.h"
#include "ui/StatusLine.h"
#include "ui/Markers.h"
#include "ui/PointInput.h"
#include "ui/PointSnapping.h"
#include "ui/VectorDrawing.h"

namespace zevo {

// ---- Distances -------------------------------------------------------------------------------------

namespace {

constexpr double kNoDistance2 = 100000000.0;
// The deepest level of the quadtree: 65,536 blocks a side.
constexpr int32_t kDeepestLevel = 16;

// A segment of the contours: its start A, its end record B, B - A, its squared length,
// its middle M and a little more than half its length (every point of it lies within
// that of M).
// For the block bounds also 1 / len2 (0 for a segment of no length) and (|dx| + |dy|) / len2.
struct TSegment {
    double ax, ay, bx, by, dx, dy, len2, mx, my, half, inverse2, spread;
};

TSegment SegmentOf(const TVectorRecord* r, int32_t i) {
    const double ax = r[i - 1].X, ay = r[i - 1].Y, bx = r[i].X, by = r[i].Y;
    const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    const double inverse2 = len2 > 0 ? 1 / len2 : 0;
    return TSegment{ax,          ay,          bx,       by, dx, dy, len2, ax + dx / 2, ay + dy / 2,
                    std::sqrt(len2) / 2 * (1 + 1e-9) + 1e-9, inverse2, (std::fabs(dx) + std::fabs(dy)) * inverse2};
}

// The measure of one segment: the squared perpendicular distance when the foot lies on
// the segment, else the squared distance to the end record.
double SegmentMeasure(const TSegment& s, double x, double y) {
    if (s.len2 > 0) {
        const double t = ((x - s.ax) * s.dx + (y - s.ay) * s.dy) / s.len2;
        if (t >= 0 && t <= 1) {
            const double px = s.ax + t * s.dx - x, py = s.ay + t * s.dy - y;
            return px * px + py * py;
        }
    }
    return (x - s.bx) * (x - s.bx) + (y - s.by) * (y - s.by);
}

}  // namespace

// A quadtree of square blocks over the contours' box, built lazily: the list of a block
// holds every segment that can give the minimum measure at a point inside it. For a
// block with centre C and half diagonal h, each segment bounds the measure of every
// point P of the block from above: by its perpendicular distance at C + h when the foot
// stays on the segment over the whole block, else by the distance from C to its end
// record + h. The measure at P is at least the distance from P to the segment, so at
// least its distance from C - h: a segment farther from C than the smallest upper bound
// U + h cannot hold the minimum of any P. A block's list is filtered from its parent's,
// the root's is every segment. Blocks are kept for one row of blocks per level: the scan
// asks row after row, and each block is made once.
struct ContourDistanceField::Impl {
    struct Level {
        int32_t row = -1;
        uint32_t generation = 0;
        std::vector<uint32_t> stamp;  // per column: the generation its list was made in
        std::vector<int32_t> first;   // per column: where its list starts in pool
        std::vector<int32_t> size;
        std::vector<int32_t> pool;    // segment numbers
        std::vector<double> middles;  // leaves: the middle and half length of each, side by side
    };

    std::vector<TSegment> segments;
    std::vector<int32_t> all;   // 0, 1, ... segments - 1
    double x0 = 0, y0 = 0, leaf = 1;
    int32_t depth = 0;
    int32_t last = 0;  // the segment nearest to the last point asked
    bool usable = false;
    std::vector<Level> levels;
    std::vector<double> near2;  // per parent entry while a list is made
    std::vector<int32_t> near;  // the segments measured for a point

    struct List {
        const int32_t* begin;
        int32_t size;
    };

    List Get(int32_t level, int32_t column, int32_t row) {
        if (level == 0) return {all.data(), static_cast<int32_t>(all.size())};
        Level& lv = levels[static_cast<size_t>(level)];
        if (lv.row != row) {
            lv.row = row;
            lv.pool.clear();
            lv.middles.clear();
            if (++lv.generation == 0) {
                std::fill(lv.stamp.begin(), lv.stamp.end(), 0u);
                lv.generation = 1;
            }
        }
        const size_t c = static_cast<size_t>(column);
        if (lv.stamp[c] == lv.generation) return {lv.pool.data() + lv.first[c], lv.size[c]};
        const List parent = Get(level - 1, column >> 1, row >> 1);
        const double side = std::ldexp(leaf, depth - level);
        const double cx = x0 + (column + 0.5) * side, cy = y0 + (row + 0.5) * side;
        // Half side and half diagonal, widened by far more than the rounding of a point's block.
        const double widen = 1e-7 * side + 1e-12 * (std::fabs(x0) + std::fabs(y0) + side);
        const double a = side / 2 + widen, h = side * 0.7071067811865476 + widen;
        near2.resize(static_cast<size_t>(parent.size));
        double bound2 = 4e8;
        for (int32_t k = 0; k < parent.size; ++k) {
            const TSegment& s = segments[static_cast<size_t>(parent.begin[k])];
            const double ex = cx - s.bx, ey = cy - s.by, end2 = ex * ex + ey * ey;
            double t = ((cx - s.ax) * s.dx + (cy - s.ay) * s.dy) * s.inverse2;
            // The foot stays on the segment over the block when t does not leave [0, 1].
            const double spread = s.spread * a;
            const bool footStays = s.len2 > 0 && t - spread > 1e-9 && t + spread < 1 - 1e-9;
            t = std::clamp(t, 0.0, 1.0);
            const double px = s.ax + t * s.dx - cx, py = s.ay + t * s.dy - cy, d2 = px * px + py * py;
            near2[static_cast<size_t>(k)] = d2;
            bound2 = std::min(bound2, footStays ? d2 : end2);
        }
        const double reach = (std::sqrt(bound2) + 2 * h) * (1 + 1e-9) + 1e-9, reach2 = reach * reach;
        const auto at = static_cast<int32_t>(lv.pool.size());
        for (int32_t k = 0; k < parent.size; ++k)
            if (!(near2[static_cast<size_t>(k)] > reach2)) lv.pool.push_back(parent.begin[k]);  // NaN kept
        if (level == depth)
            for (size_t k = static_cast<size_t>(at); k < lv.pool.size(); ++k) {
                const TSegment& s = segments[static_cast<size_t>(lv.pool[k])];
                lv.middles.insert(lv.middles.end(), {s.mx, s.my, s.half});
            }
        lv.stamp[c] = lv.generation;
        lv.first[c] = at;
        lv.size[c] = static_cast<int32_t>(lv.pool.size()) - at;
        return {lv.pool.data() + at, lv.size[c]};
    }

    double Linear(double x, double y) const {
        double best = kNoDistance2;
        for (const TSegment& s : segments) best = std::min(best, SegmentMeasure(s, x, y));
        return best;
    }
};

ContourDistanceField::ContourDistanceField(const TVectorRecord* records, int32_t count, double leafSide)
    : impl_(new Impl) {
    Impl& m = *impl_;
    double x1 = 1e300, x2 = -1e300, y1 = 1e300, y2 = -1e300;
    for (int32_t i = 0; i < count; ++i) {
        x1 = std::min(x1, static_cast<double>(records[i].X)), x2 = std::max(x2, static_cast<double>(records[i].X));
        y1 = std::min(y1, static_cast<double>(records[i].Y)), y2 = std::max(y2, static_cast<double>(records[i].Y));
        if (i == 0 || records[i].Op != 10) continue;
        const TSegment s = SegmentOf(records, i);
        m.all.push_back(static_cast<int32_t>(m.segments.size()));
        m.segments.push_back(s);
    }
    const double width = std::max(x2 - x1, y2 - y1);
    if (m.segments.empty() || !std::isfinite(width)) return;
    if (!(leafSide > 0)) leafSide = std::max(std::sqrt(std::max(width * width, 1e-6) / m.segments.size()) / 4, 1e-6);
    // The root reaches one leaf beyond the box on every side.
    m.depth = 0;
    while (m.depth < kDeepestLevel && std::ldexp(leafSide, m.depth) < width + 2 * leafSide) ++m.depth;
    m.leaf = leafSide;
    if (std::ldexp(m.leaf, m.depth) < width + 2 * m.leaf) m.leaf = width / (std::ldexp(1.0, m.depth) - 2);
    m.x0 = x1 - m.leaf;
    m.y0 = y1 - m.leaf;
    m.levels.resize(static_cast<size_t>(m.depth) + 1);
    for (int32_t l = 1; l <= m.depth; ++l) {
        Impl::Level& lv = m.levels[static_cast<size_t>(l)];
        const size_t columns = size_t{1} << l;
        lv.stamp.assign(columns, 0u);
        lv.first.resize(columns);
        lv.size.resize(columns);
    }
    m.usable = std::isfinite(m.x0) && std::isfinite(m.y0) && std::isfinite(m.leaf);
}

ContourDistanceField::~ContourDistanceField() {}

double ContourDistanceField::Distance(double x, double y) const {
    Impl& m = *impl_;
    if (m.segments.empty()) return std::sqrt(kNoDistance2);
    const double span = std::ldexp(1.0, m.depth);
    const double fc = std::floor((x - m.x0) / m.leaf), fr = std::floor((y - m.y0) / m.leaf);
    if (!m.usable || !(fc >= 0 && fc < span && fr >= 0 && fr < span)) return std::sqrt(m.Linear(x, y));
    const Impl::List list = m.Get(m.depth, static_cast<int32_t>(fc), static_cast<int32_t>(fr));
    const Impl::Level& leaves = m.levels[static_cast<size_t>(m.depth)];
    const double* middle = leaves.middles.data() + 3 * (list.begin - leaves.pool.data());
    // The segment nearest to the last point asked starts the minimum (it cannot lower it
    // below the list's); a segment whose middle lies farther than the root of that
    // minimum plus its half length is farther than the minimum and is not measured.
    double best = std::min(kNoDistance2, SegmentMeasure(m.segments[static_cast<size_t>(m.last)], x, y));
    const double limit = std::sqrt(best);
    m.near.resize(static_cast<size_t>(list.size));
    int32_t n = 0;
    for (int32_t k = 0; k < list.size; ++k, middle += 3) {
        const double ex = x - middle[0], ey = y - middle[1], reach = limit + middle[2];
        m.near[static_cast<size_t>(n)] = list.begin[k];
        n += !(ex * ex + ey * ey > reach * reach * (1 + 1e-9));  // NaN kept
    }
    for (int32_t k = 0; k < n; ++k) {
        const int32_t j = m.near[static_cast<size_t>(k)];
        const double v = SegmentMeasure(m.segments[static_cast<size_t>(j)], x, y);
        if (v < best) {
            best = v;
            m.last = j;
        }
    }
    return std::sqrt(best);
}

double ContourDistanceField::DistanceLinear(double x, double y) const { return std::sqrt(impl_->Linear(x, y)); }

double RidgeDistance(const TRidgeLine& line, double x, double y) {
    const double ax = line.P1.X, ay = line.P1.Y, bx = line.P2.X, by = line.P2.Y;
    const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    if (len2 > 0) {
        const double t = ((x - ax) * dx + (y - ay) * dy) / len2;
        if (t >= 0 && t <= 1) return std::hypot(ax + t * dx - x, ay + t * dy - y);
    }
    return std::min(std::hypot(x - ax, y - ay), std::hypot(x - bx, y - by));
}

double LineReliefShape(double d, double f, int16_t riseType, float height) {
    const double g = f + d;
    if (g == 0) return 0;
    double s = 0;
    switch (riseType) {
        case 1: s = 1 - (f / g) * (f / g); break;
        case 2: {
            const double m = d / g;
            s = 3 * m * m * (1 - m) + m * m * m;
            break;
        }
        default: s = d == 0 ? 0 : d / g; break;
    }
    return height * s;
}

// ---- The kernel ------------------------------------------------------------------------------------

void ComputeLineReliefRaster(TReliefWork& raster, std::vector<TVectorRecord>& records, int32_t count,
                             const TWorldRect& box, const TRidgeLine& line, float height, int16_t riseType,
                             uint8_t step, bool draw) {
    const TReliefHeader& h = raster.Header;
    const float cellX = h.CellSizeX, cellY = h.CellSizeY;  // packed fields: copied
    const ContourDistanceField field(records.data(), count, 4.0 * std::max(cellX, cellY));
    const int32_t n = std::max<int32_t>(step, 1);
    ScanContourSpans(raster, records.data(), count, box, draw, [&](float y, int32_t, int32_t c, int32_t e) {
        for (int32_t i = c; i <= e; ++i) {
            if (n > 1 && i % n != 0 && i > c + 1 && i < e - 1) continue;
            const double x = h.OriginX + static_cast<double>(i) * h.CellSizeX;
            const double d = field.Distance(x, y);
            RaiseCellTo(static_cast<float>(LineReliefShape(d, RidgeDistance(line, x, y), riseType, height)), i,
                        h.ZStep);
        }
    });
    if (n > 1) FillRowGapsRaw(raster, static_cast<int16_t>(n));
}

void ComputeLineRelief(uint8_t mode, bool draw, const TRidgeLine& line, float height, int16_t riseType,
                       uint8_t step) {
    TReliefWork raster;
    int32_t snapshotFlag = 0;
    OpenReliefWork(raster, snapshotFlag);
    if (raster.RowTable.empty()) return;
    std::vector<TVectorRecord> records;
    TWorldRect box{};
    int32_t count = 0;
    LoadActiveObjectsBox(records, box, count);
    LinesToPoints(records, count);
    ComputeLineReliefRaster(raster, records, count, box, line, height, riseType, step, draw);
    CloseReliefWork(raster, 0, mode);
}

// ---- The line input --------------------------------------------------------------------------------

namespace {

constexpr uint16_t kRidgeColour = 85;
constexpr uint16_t kRidgeMarkerColour = 12;

void DrawRidgeLine(const TRidgeLine& line) {
    if (line.P1.Op == 0) return;
    SetDrawMode(platform::R2_XORPEN, kRidgeColour);
    if (line.P1.X == line.P2.X && line.P1.Y == line.P2.Y) {
        DrawMarker(3, line.P1.X, line.P1.Y);
    } else {
        MoveToWorld(line.P1.X, line.P1.Y);
        LineToWorld(line.P2.X, line.P2.Y);
    }
}

void DrawRidgeMarkers(TRidgeLine& line, float height) {
    if (line.P1.Op == 0) return;
    const bool point = line.P1.X == line.P2.X && line.P1.Y == line.P2.Y;
    line.P2.Op = point ? 0 : 10;
    DrawPointMarker(line.P1, kRidgeMarkerColour, 0, height);
    if (!point) DrawPointMarker(line.P2, kRidgeMarkerColour, 1, height);
}

void EraseRidgeMarkers() {
    RestorePointMarker(1);
    RestorePointMarker(0);
}

}  // namespace

void PickRidgeLine(TRidgeLine& line) {
    TVectorRecord2D p1{};
    InputPoint(GetMessageText(11, -39), p1);
    if (p1.Op == 0) return;
    SnapCursorPoint(p1);
    // The second point: a rubber line from P1 follows the cursor until a button; typed
    // coordinates give P2, else the left button the snapped cursor and the right one P1.
    ShowStatusText(GetMessageText(12, -39));
    WaitMouseButtonsUp();
    ClearKeyQueue();
    auto rubber = [&](const TVectorRecord2D& to) {
        SetDrawMode(platform::R2_XORPEN, kRidgeColour);
        MoveToWorld(p1.X, p1.Y);
        LineToWorld(to.X, to.Y);
    };
    TVectorRecord2D cursor{0, CursorWorldPos.X, CursorWorldPos.Y};
    rubber(cursor);
    std::string typed;
    do {
        EditStatusLineText(typed);
        if (CursorWorldPos.X != cursor.X || CursorWorldPos.Y != cursor.Y) {
            rubber(cursor);
            cursor = TVectorRecord2D{0, CursorWorldPos.X, CursorWorldPos.Y};
            rubber(cursor);
        }
    } while (MouseButtons == 0);
    rubber(cursor);
    TypedPoints numbers{};
    uint8_t count = 0;
    ParseTypedPoints(typed, numbers, 0, count);
    TVectorRecord2D p2 = p1;
    if (count == 2) {
        p2 = TVectorRecord2D{10, numbers[0].X, numbers[0].Y};
    } else if (MouseButtons & kMouseLeft) {
        p2 = TVectorRecord2D{10, CursorWorldPos.X, CursorWorldPos.Y};
        SnapCursorPoint(p2);
    }
    ClearStatusLine();
    p1.Op = 10;
    line.P1 = p1;
    line.P2 = p2;
}

// ---- The tool --------------------------------------------------------------------------------------

namespace {

constexpr int16_t kLineReliefCombineFlags = 5;
constexpr int16_t kEntryRow = 6;

TRidgeLine LineOf(const TLineReliefProperty& p) {
    TRidgeLine line;
    line.P1 = TVectorRecord2D{10, p.LineStartX, p.LineStartY};
    line.P2 = TVectorRecord2D{10, p.LineEndX, p.LineEndY};
    if (p.LineStartX == 0 && p.LineStartY == 0 && p.LineEndX == 0 && p.LineEndY == 0) line.P1.Op = 0;
    return line;
}

void Compute(const TLineReliefProperty& p, bool draw) {
    ComputeLineRelief(p.CombineMode, draw, LineOf(p), p.LevelHeight, p.ProfileKind, p.LineKind);
}

TReliefToolSteps LineReliefSteps(TLineReliefProperty& p) {
    TReliefToolSteps tool;
    tool.Name = "RunLineReliefTool";
    tool.AcceptedKinds = kObjectsClosed;
    tool.CombineFlags = kLineReliefCombineFlags;
    tool.AcceptPicture = "RelLinAusgl";
    tool.Mode = &p.CombineMode;
    tool.JoinBeforeCompute = true;
    tool.SetDefaults = [&p] {
        p = TLineReliefProperty{};
        p.LineKind = 2;
    };
    tool.ReadProperty = [&p](int32_t n) { ReadToolProperty(n, p); };
    tool.OpenDialog = [&p] {
        TRidgeLine line = LineOf(p);
        DrawRidgeMarkers(line, p.LevelHeight);
        DrawRidgeLine(line);
    };
    tool.CloseDialog = [&p] {
        DrawRidgeLine(LineOf(p));
        EraseRidgeMarkers();
    };
    tool.FillItems = [&p](TChoiceMenu& menu) {
        menu.Title = GetMessageText(kMsgLineReliefTitle, -39);
        menu.Items[0] = GetMessageText(kMsgRidgeLineItem, -39);
        menu.ItemPictures[0] = "Linie";
        menu.Items[1] = GetMessageText(kMsgRidgeHeight, -39) + " " + FormatNumber(0, 3, p.LevelHeight);
        menu.ItemPictures[1] = "RelLLevel";
        static const char* const kPictures[] = {"RelLLin", "RelLParab", "RelLCUBIC"};
        const int16_t type = std::clamp<int16_t>(p.ProfileKind, 0, 2);
        menu.Items[2] = GetMessageText(static_cast<int16_t>(2570 + type), -39);
        menu.ItemPictures[2] = kPictures[type];
        menu.Items[3] = GetMessageText(kMsgColumnStep, -39) + " " + std::to_string(p.LineKind);
        menu.ItemPictures[3] = "LinieFreihand";
    };
    tool.ActOnItem = [&p](int16_t item) {
        TRidgeLine line = LineOf(p);
        switch (item) {
            case 1:
                DrawRidgeLine(line);
                EraseRidgeMarkers();
                PickRidgeLine(line);
                if (line.P1.Op != 0) {
                    p.LineStartX = line.P1.X, p.LineStartY = line.P1.Y;
                    p.LineEndX = line.P2.X, p.LineEndY = line.P2.Y;
                }
                line = LineOf(p);
                DrawRidgeMarkers(line, p.LevelHeight);
                DrawRidgeLine(line);
                break;
            case 2:
                DrawRidgeLine(line);
                EraseRidgeMarkers();
                EnterToolHeight(GetMessageText(kMsgRidgeHeight, -39), p.LevelHeight, kEntryRow, false);
                DrawRidgeMarkers(line, p.LevelHeight);
                DrawRidgeLine(line);
                break;
            case 3: p.ProfileKind = static_cast<int16_t>(p.ProfileKind >= 2 ? 0 : p.ProfileKind + 1); break;
            case 4: p.LineKind = static_cast<uint8_t>(p.LineKind >= 5 ? 1 : p.LineKind + 1); break;
            default: break;
        }
    };
    tool.Compute = [&p](bool draw) { Compute(p, draw); };
    tool.WriteProperty = [&p] { WriteToolProperty(WorkFilePath(kActiveObjectsFile), p); };
    return tool;
}

void EditLineRelief() { RunLineReliefTool(0); }

}  // namespace

void RunLineReliefTool(uint16_t runFlag) {
    TLineReliefProperty p;
    RunReliefTool(LineReliefSteps(p), runFlag);
}

void RecomputeLineRelief(int32_t n) {
    TLineReliefProperty p;
    RecomputeReliefTool(LineReliefSteps(p), n);
}

void RegisterLineReliefHooks() {
    RegisterReliefToolEntries(kLineReliefOp, EditLineRelief, RecomputeLineRelief);
    RegisterReliefCommand(kLineReliefCommand, [] { RunLineReliefTool(1); });
}

}  // namespace zevo
