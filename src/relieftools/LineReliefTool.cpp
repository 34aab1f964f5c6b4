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
#include "reliefmodel/SegmentGrid.h"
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

// The measure of one segment (end record i): the squared perpendicular distance when the
// foot lies on the segment, else the squared distance to the end record.
double SegmentMeasure(const TVectorRecord* r, int32_t i, double x, double y) {
    const double ax = r[i - 1].X, ay = r[i - 1].Y, bx = r[i].X, by = r[i].Y;
    const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    if (len2 > 0) {
        const double t = ((x - ax) * dx + (y - ay) * dy) / len2;
        if (t >= 0 && t <= 1) {
            const double px = ax + t * dx - x, py = ay + t * dy - y;
            return px * px + py * py;
        }
    }
    return (x - bx) * (x - bx) + (y - by) * (y - by);
}

// The true distance of a point to segment i.
double SegmentDistance(const TVectorRecord* r, int32_t i, double x, double y) {
    const double ax = r[i - 1].X, ay = r[i - 1].Y, bx = r[i].X, by = r[i].Y;
    const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(ax + t * dx - x, ay + t * dy - y);
}

bool FootOnSegment(const TVectorRecord* r, int32_t i, double x, double y) {
    const double ax = r[i - 1].X, ay = r[i - 1].Y, dx = r[i].X - ax, dy = r[i].Y - ay, len2 = dx * dx + dy * dy;
    if (!(len2 > 0)) return false;
    const double t = ((x - ax) * dx + (y - ay) * dy) / len2;
    return t >= 0 && t <= 1;
}

}  // namespace

// Candidate lists per grid cell: for a cell with centre C and half diagonal r, every point P
// of the cell has a measure of at most U to the segment s* nearest to C (U = its
// perpendicular distance + r when P's foot stays on s* over the whole cell, else the
// distance to its end record + r), so only segments within U + r of C can hold P's minimum.
struct ContourDistanceField::Impl {
    std::vector<TVectorRecord> records;
    int32_t count = 0;
    SegmentGrid grid;
    std::vector<std::vector<int32_t>> lists;
    std::vector<uint8_t> built;

    double Search2(double x, double y, int32_t& nearest) const {
        double best = kNoDistance2, limit = std::sqrt(kNoDistance2);
        nearest = -1;
        grid.Search(x, y, limit, [&](int32_t i) {
            const double v = SegmentMeasure(records.data(), i, x, y);
            if (v < best || (v == best && i < nearest)) {
                best = v, nearest = i;
                limit = std::sqrt(v);
            }
        });
        return best;
    }

    const std::vector<int32_t>& List(int32_t c, int32_t r) {
        const size_t k = static_cast<size_t>(r) * grid.Columns() + c;
        if (built[k]) return lists[k];
        built[k] = 1;
        const double cell = grid.Cell();
        const double x0 = grid.X0() + c * cell, y0 = grid.Y0() + r * cell;
        const double cx = x0 + cell / 2, cy = y0 + cell / 2;
        const double half = cell * 0.7071068 * (1 + 1e-9) + 1e-9;
        int32_t s = -1;
        const double d2 = Search2(cx, cy, s);
        std::vector<int32_t>& list = lists[k];
        if (s < 0) return list;
        const TVectorRecord* rec = records.data();
        const bool footStays = FootOnSegment(rec, s, x0, y0) && FootOnSegment(rec, s, x0 + cell, y0) &&
                               FootOnSegment(rec, s, x0, y0 + cell) && FootOnSegment(rec, s, x0 + cell, y0 + cell);
        const double u =
            (footStays ? std::sqrt(d2) : std::hypot(cx - rec[s].X, cy - rec[s].Y)) + half;
        double reach = (u + half) * (1 + 1e-9) + 1e-9;
        grid.Search(cx, cy, reach, [&](int32_t i) {
            if (SegmentDistance(rec, i, cx, cy) <= reach) list.push_back(i);
        });
        return list;
    }
};

ContourDistanceField::ContourDistanceField(const TVectorRecord* records, int32_t count) : impl_(new Impl) {
    impl_->records.assign(records, records + std::max(count, 0));
    impl_->count = std::max(count, 0);
    int32_t segments = 0;
    for (int32_t i = 1; i < count; ++i) segments += records[i].Op == 10;
    double x1 = 1e300, x2 = -1e300, y1 = 1e300, y2 = -1e300;
    for (int32_t i = 0; i < count; ++i) {
        x1 = std::min(x1, static_cast<double>(records[i].X)), x2 = std::max(x2, static_cast<double>(records[i].X));
        y1 = std::min(y1, static_cast<double>(records[i].Y)), y2 = std::max(y2, static_cast<double>(records[i].Y));
    }
    const double area = segments > 0 ? std::max((x2 - x1) * (y2 - y1), 1e-6) : 1;
    impl_->grid.Build(impl_->records.data(), impl_->count,
                      segments > 0 ? static_cast<float>(std::sqrt(area / segments)) : 0.0f);
    const size_t cells = static_cast<size_t>(impl_->grid.Columns()) * impl_->grid.Rows();
    impl_->lists.resize(cells);
    impl_->built.assign(cells, 0);
}

ContourDistanceField::~ContourDistanceField() {}

double ContourDistanceField::Distance(double x, double y) const {
    Impl& m = *impl_;
    if (m.grid.Empty()) return std::sqrt(kNoDistance2);
    const double fc = std::floor((x - m.grid.X0()) / m.grid.Cell());
    const double fr = std::floor((y - m.grid.Y0()) / m.grid.Cell());
    if (!(fc >= 0 && fc < m.grid.Columns() && fr >= 0 && fr < m.grid.Rows())) {
        int32_t s = -1;
        return std::sqrt(m.Search2(x, y, s));
    }
    double best = kNoDistance2;
    for (int32_t i : m.List(static_cast<int32_t>(fc), static_cast<int32_t>(fr)))
        best = std::min(best, SegmentMeasure(m.records.data(), i, x, y));
    return std::sqrt(best);
}

double ContourDistanceField::DistanceLinear(double x, double y) const {
    double best = kNoDistance2;
    for (int32_t i = 1; i < impl_->count; ++i)
        if (impl_->records[static_cast<size_t>(i)].Op == 10)
            best = std::min(best, SegmentMeasure(impl_->records.data(), i, x, y));
    return std::sqrt(best);
}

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
    const ContourDistanceField field(records.data(), count);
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
