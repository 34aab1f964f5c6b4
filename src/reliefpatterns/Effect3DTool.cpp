#include "reliefpatterns/Effect3DTool.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "core/CheckedFiles.h"
#include "core/Geometry.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/PointRotation.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefMemory.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorFileChecks.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "relief/ActiveObjectsLoading.h"
#include "relief/ContourFill.h"
#include "relief/ReliefCommandEntry.h"
#include "relief/ReliefCrop.h"
#include "relief/ReliefPicking.h"
#include "relief/ReliefResample.h"
#include "relief/ReliefWork.h"
#include "relief/ScanCrossings.h"
#include "reliefmodel/PropertyObjects.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "ui/ChoiceMenus.h"
#include "ui/Questions.h"
#include "ui/RedrawModes.h"
#include "ui/StepValueList.h"
#include "ui/StepValues.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

constexpr int16_t kEffectCombineFlags = 6;
constexpr int16_t kEffectDialogOffsetY = 32;
constexpr int16_t kValueRow = 6;
constexpr uint8_t kStateNormal = 17;
constexpr uint8_t kStateDimmed = 19;
constexpr int kFillTries = 11;
constexpr float kStartMaxZ = -99999.0f;
constexpr float kPreviewResample = 0.2f;
constexpr uint16_t kPreviewColour = 12;
constexpr uint8_t kExitOk = 2;
constexpr uint8_t kExitCancel = 3;
constexpr double kDegree = std::numbers::pi / 180.0;

std::string ActivePath() { return WorkFilePath(kActiveObjectsFile); }

bool IsPointRecord(uint8_t o) { return o == op::Point || o == op::Point3D; }

TVectorRecord Rec(uint8_t o, double x, double y, double z) {
    return TVectorRecord{o, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

// The records of kActiveObjectsFile with the pen-up points of a joined object as contour
// starts again.
std::vector<TVectorRecord> LoadBodyObjects() {
    std::vector<TVectorRecord> records = LoadVectorRecords(ActivePath());
    for (TVectorRecord& r : records)
        if (r.Op == op::Point && r.Z <= -10000.0f) r = Rec(op::ContourStart, r.X, r.Y, 0);
    return records;
}

bool ObjectsAllClosed(const std::vector<TVectorRecord>& records) {
    TVectorArray array;
    array.Records = const_cast<TVectorRecord*>(records.data());
    array.Count = static_cast<int32_t>(records.size());
    array.Capacity = array.Count;
    return AreAllContoursClosed(array);
}

// The references of a box: (Xmin, Ymax), (Xmax, Ymax), ((Xmin + Xmax) / 2, Ymin) at z.
std::array<TVectorRecord, 3> BoxReferences(double x1, double y1, double x2, double y2, double z) {
    return {Rec(op::RapidMove, x1, y2, z), Rec(op::RapidMove, x2, y2, z), Rec(op::RapidMove, (x1 + x2) / 2, y1, z)};
}

// The slopes of the plane through three references over rect; false when none.
struct TLevelPlane {
    double SlopeX = 0, SlopeY = 0, D = 0;
    bool Ok = false;
    double At(double x, double y) const { return SlopeX * x + SlopeY * y + D; }
};

TLevelPlane LevelPlaneOf(const TWorldRect& rect, const TVectorRecord& r1, const TVectorRecord& r3,
                         const TVectorRecord& r2) {
    TLevelPlane plane;
    float rx = 0, ry = 0;
    bool ok = false;
    InterpolateTriangleRow(r1, r3, r2, r1.Z, r3.Z, r2.Z, rect, rx, ry, ok);
    const double w = static_cast<double>(rect.X2) - rect.X1, h = static_cast<double>(rect.Y2) - rect.Y1;
    if (!ok || !(w > 0) || !(h > 0)) return plane;
    plane.SlopeX = rx / w;
    plane.SlopeY = ry / h;
    plane.D = r1.Z - (plane.SlopeX * r1.X + plane.SlopeY * r1.Y);
    plane.Ok = true;
    return plane;
}

// The crossing list of the polygon fill, kept between calls.
struct TPolygonCrossing {
    double X, Z;
};

}  // namespace

// ---- Values -------------------------------------------------------------------------------------

TEffect3DParams Effect3DParamsOf(const TEffect3DProperty& p) {
    TEffect3DParams e;
    e.ZFactor = p.EffectScale;
    e.BaseHeight = p.LowerLimit;
    e.CombineMode = p.CombineMode;
    e.Depth = p.FormValueA;
    e.TurnAngle = p.FormValueB;
    e.TiltAngle = p.FormValueC;
    e.BodyKind = p.FormKind;
    e.Levelled = p.Placement;
    return e;
}

TEffect3DProperty Effect3DPropertyOf(const TEffect3DParams& e) {
    TEffect3DProperty p;
    p.EffectScale = e.ZFactor;
    p.LowerLimit = e.BaseHeight;
    p.CombineMode = e.CombineMode;
    p.FormValueA = e.Depth;
    p.FormValueB = e.TurnAngle;
    p.FormValueC = e.TiltAngle;
    p.FormKind = e.BodyKind;
    p.Placement = e.Levelled;
    return p;
}

// ---- The body -----------------------------------------------------------------------------------

int32_t CompactBodyRecords(std::vector<TVectorRecord>& records, int32_t count) {
    count = std::clamp<int32_t>(count, 0, static_cast<int32_t>(records.size()));
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        const TVectorRecord r = records[static_cast<size_t>(i)];
        const bool point = IsPointRecord(r.Op);
        const bool start = r.Op == op::ContourStart && i + 1 < count && IsPointRecord(records[static_cast<size_t>(i) + 1].Op);
        if (point || start) records[static_cast<size_t>(kept++)] = r;
    }
    return kept;
}

std::vector<TVectorRecord> BuildWallBody(std::vector<TVectorRecord>& records, int32_t count, bool closed, float depth) {
    std::vector<TVectorRecord> body;
    body.reserve(static_cast<size_t>(count) * 6 + static_cast<size_t>(closed ? count + 1 : 0) + 3);
    for (int32_t i = 0; i < count; ++i) {
        TVectorRecord& r = records[static_cast<size_t>(i)];
        if (!IsPointRecord(r.Op)) continue;
        if (i > 0) {
            const TVectorRecord& prev = records[static_cast<size_t>(i) - 1];
            const double px = prev.X, py = prev.Y, qx = r.X, qy = r.Y;
            body.push_back(Rec(op::ContourStart, px, py, 0));
            body.push_back(Rec(op::Point3D, px, py, 0));
            body.push_back(Rec(op::Point3D, qx, qy, 0));
            body.push_back(Rec(op::Point3D, qx, qy, depth));
            body.push_back(Rec(op::Point3D, px, py, depth));
            body.push_back(Rec(op::Point3D, px, py, 0));
        }
        r = Rec(op::Point, r.X, r.Y, 0);
    }
    if (closed) {
        body.push_back(Rec(op::PenChange, 0, 0, 0));
        for (int32_t i = 0; i < count; ++i) {
            TVectorRecord r = records[static_cast<size_t>(i)];
            if (r.Op == op::ContourStart) r.Z = 0;
            body.push_back(r);
        }
    }
    return body;
}

void RotateBodyRecords(TVectorRecord* records, int32_t count, const TVectorRecord& centre, float turn, float tilt,
                       bool flip) {
    float largest = kStartMaxZ;
    for (int32_t i = 0; i < count; ++i) {
        TVectorRecord& r = records[i];
        if (r.Op == op::PenChange) continue;
        if (flip && r.Op == op::ContourStart) r.Z = 0;
        float x = r.X, y = r.Y, z = r.Z;
        RotatePoint2Angles(x, y, z, centre, turn, tilt);
        r.X = x;
        r.Y = y;
        r.Z = z;
        if (r.Op != op::ContourStart) largest = std::max(largest, z);
    }
    if (!flip) return;
    for (int32_t i = 0; i < count; ++i)
        if (records[i].Op != op::PenChange) records[i].Z = largest - records[i].Z;
}

bool LevelBodyRecords(TVectorRecord* records, int32_t count, const TWorldRect& rect, const TVectorRecord& ref1,
                      const TVectorRecord& ref3, const TVectorRecord& ref2) {
    const TLevelPlane plane = LevelPlaneOf(rect, ref1, ref3, ref2);
    if (!plane.Ok) return false;
    for (int32_t i = 0; i < count; ++i) {
        TVectorRecord& r = records[i];
        if (r.Op == op::PenChange) continue;
        r.Z = static_cast<float>(r.Z - plane.At(r.X, r.Y));
    }
    return true;
}

void FillPolygonHeights(const TVectorRecord* polygon, int32_t count, bool draw, TReliefWork& raster) {
    const TReliefHeader& h = raster.Header;
    if (count < 2 || raster.RowTable.empty() || !(h.CellSizeX > 0) || !(h.CellSizeY > 0)) return;
    TWorldRect box{0, polygon[0].X, polygon[0].Y, 0, polygon[0].X, polygon[0].Y};
    for (int32_t i = 1; i < count; ++i) {
        const float x = polygon[i].X, y = polygon[i].Y;
        box.X1 = std::min(+box.X1, x);
        box.X2 = std::max(+box.X2, x);
        box.Y1 = std::min(+box.Y1, y);
        box.Y2 = std::max(+box.Y2, y);
    }
    float first = 0, last = 0;
    GetScanRangeYRaw(first, last, h, box);
    thread_local std::vector<TPolygonCrossing> crossings;
    const double step = h.CellSizeY / 20.0;
    for (double y0 = first; y0 >= last; y0 -= h.CellSizeY) {
        double y = y0;
        bool found = false;
        for (int tries = 0; tries < kFillTries && !found; ++tries, y -= step) {
            crossings.clear();
            bool onCorner = false;
            for (int32_t i = 0; i < count; ++i)
                if (polygon[i].Y == y) {
                    onCorner = true;
                    break;
                }
            if (onCorner) continue;
            for (int32_t i = 0; i + 1 < count; ++i) {
                const TVectorRecord& a = polygon[i];
                const TVectorRecord& b = polygon[i + 1];
                if (b.Op == op::ContourStart) continue;
                const double dy = static_cast<double>(b.Y) - a.Y;
                if (dy == 0) continue;
                const double t = (y - a.Y) / dy;
                if (!(t > 0 && t < 1)) continue;
                crossings.push_back({a.X + t * (static_cast<double>(b.X) - a.X), a.Z + t * (static_cast<double>(b.Z) - a.Z)});
            }
            found = crossings.size() % 2 == 0;
        }
        if (!found || crossings.empty()) continue;
        int32_t row = 0;
        SelectReliefWorkRow(raster, row, static_cast<float>(y0));
        int16_t* cells = raster.RowTable[static_cast<size_t>(row)];
        std::sort(crossings.begin(), crossings.end(),
                  [](const TPolygonCrossing& u, const TPolygonCrossing& v) { return u.X > v.X; });
        int32_t sx = 0, screenRow = 0;
        if (draw) WorldToScreenLong(0, static_cast<float>(y0), sx, screenRow);
        for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
            const TPolygonCrossing& right = crossings[k];
            const TPolygonCrossing& left = crossings[k + 1];
            int32_t c1 = static_cast<int32_t>(std::clamp(std::nearbyint((left.X - h.OriginX) / h.CellSizeX), -1.0e9, 1.0e9));
            int32_t c2 = static_cast<int32_t>(std::clamp(std::nearbyint((right.X - h.OriginX) / h.CellSizeX), -1.0e9, 1.0e9));
            const int32_t from = c1;
            if (c1 < 0) c1 = 0;
            if (c1 >= h.Columns) continue;
            if (c2 >= h.Columns) c2 = h.Columns - 1;
            if (c2 < 0) continue;
            const int32_t between = c2 - from;
            const double rise = between > 0 ? (right.Z - left.Z) / between / h.ZStep : 0.0;
            double raw = left.Z / h.ZStep + rise * (c1 - from);
            for (int32_t c = c1; c <= c2; ++c, raw += rise) {
                const double v = std::clamp(std::nearbyint(raw), -32768.0, 32767.0);
                if (v == v && v > cells[c]) cells[c] = static_cast<int16_t>(v);
            }
            if (draw) DrawCellSpanRaw(h, c1, c2, screenRow);
        }
        if (EscapePressed()) {
            CalcErrorCode = 1;
            return;
        }
    }
}

// ---- Rendering ----------------------------------------------------------------------------------

void RenderWallBody(std::vector<TVectorRecord>& records, int32_t count, bool closed, float depth, float turn,
                    float tilt, float zFactor, float base, bool levelled, uint8_t mode, bool draw) {
    if (count < 2) return;
    TReliefWork raster;
    int32_t snapshotFlag = 0;
    OpenReliefWork(raster, snapshotFlag);
    count = CompactBodyRecords(records, count);
    std::vector<TVectorRecord> body = BuildWallBody(records, count, closed, depth);
    // The box of the points, widened to 1 mm at least.
    double x1 = 1e30, y1 = 1e30, z1 = 1e30, x2 = -1e30, y2 = -1e30, z2 = -1e30;
    for (const TVectorRecord& r : body) {
        if (!IsPointRecord(r.Op)) continue;
        x1 = std::min<double>(x1, r.X), x2 = std::max<double>(x2, r.X);
        y1 = std::min<double>(y1, r.Y), y2 = std::max<double>(y2, r.Y);
        z1 = std::min<double>(z1, r.Z), z2 = std::max<double>(z2, r.Z);
    }
    if (x1 > x2) x1 = x2 = y1 = y2 = z1 = z2 = 0;
    if (x2 - x1 < 1) x1 -= 0.5, x2 += 0.5;
    if (y2 - y1 < 1) y1 -= 0.5, y2 += 0.5;
    const TVectorRecord centre = Rec(op::Point, (x1 + x2) / 2, (y1 + y2) / 2, (z1 + z2) / 2);
    for (const TVectorRecord& r : BoxReferences(x1, y1, x2, y2, depth)) body.push_back(r);
    const float turnRad = static_cast<float>(turn * kDegree), tiltRad = static_cast<float>(tilt * kDegree);
    RotateBodyRecords(body.data(), static_cast<int32_t>(body.size()), centre, turnRad, tiltRad, true);
    const TVectorRecord ref3 = body.back();
    body.pop_back();
    const TVectorRecord ref2 = body.back();
    body.pop_back();
    const TVectorRecord ref1 = body.back();
    body.pop_back();
    const auto n = static_cast<int32_t>(body.size());
    if (levelled) {
        TWorldRect range{0, 1e30f, 1e30f, 0, -1e30f, -1e30f};
        for (const TVectorRecord& r : body) {
            if (r.Op == op::PenChange) continue;
            range.X1 = std::min(+range.X1, +r.X), range.X2 = std::max(+range.X2, +r.X);
            range.Y1 = std::min(+range.Y1, +r.Y), range.Y2 = std::max(+range.Y2, +r.Y);
        }
        LevelBodyRecords(body.data(), n, range, ref1, ref3, ref2);
    }
    for (TVectorRecord& r : body)
        if (IsPointRecord(r.Op) || r.Op == op::ContourStart) r.Z = r.Z * zFactor + base;
    // The polygons: each from a contour start to the record before the next one; after
    // the pen record the rest is one polygon (the face, every contour, even-odd).
    int32_t start = 0;
    bool afterPen = false;
    auto fill = [&](int32_t from, int32_t to) {
        if (to - from > 3) FillPolygonHeights(body.data() + from, to - from, draw, raster);
    };
    for (int32_t i = 0; i <= n; ++i) {
        if (i == n) {
            fill(start, n);
            break;
        }
        const uint8_t o = body[static_cast<size_t>(i)].Op;
        if (!afterPen && o == op::ContourStart && i > start) {
            fill(start, i);
            start = i;
        } else if (!afterPen && o == op::PenChange) {
            fill(start, i);
            afterPen = true;
            start = i + 1;
        }
    }
    CloseReliefWork(raster, snapshotFlag, mode);
}

void RenderReliefQuads(const TMemoryRelief& source, float depth, float turn, float tilt, float base, bool levelled,
                       bool draw, TReliefWork& raster) {
    const TReliefHeader& s = source.Header;
    const int32_t rows = s.Rows, columns = s.Columns;
    if (rows <= 0 || columns <= 0 || source.Raw.size() < static_cast<size_t>(rows) * columns) return;
    TExtentsPair e{};
    GetReliefExtents(s, e, true);
    const TVectorRecord centre =
        Rec(op::Point, (static_cast<double>(e.Min.X) + e.Max.X) / 2, (static_cast<double>(e.Min.Y) + e.Max.Y) / 2,
            (static_cast<double>(e.Min.Z) + e.Max.Z) / 2);
    const float turnRad = static_cast<float>(turn * kDegree), tiltRad = static_cast<float>(tilt * kDegree);
    auto refs = BoxReferences(e.Min.X, e.Min.Y, e.Max.X, e.Max.Y, 0);
    for (TVectorRecord& r : refs) {
        float x = r.X, y = r.Y, z = r.Z;
        RotatePoint2Angles(x, y, z, centre, turnRad, tiltRad);
        r = Rec(r.Op, x, y, z);
    }
    // Every quad is levelled by the one plane of the references over the extents.
    const TWorldRect extents{0, e.Min.X, e.Min.Y, 0, e.Max.X, e.Max.Y};
    const TLevelPlane plane = levelled ? LevelPlaneOf(extents, refs[0], refs[2], refs[1]) : TLevelPlane{};
    // The corners of the quads, turned once per cell: row r of the raster (-1 above it)
    // for the columns 0 .. Columns (the last one outside).
    auto raw = [&](int32_t r, int32_t c) -> int32_t {
        if (r < 0 || r >= rows || c < 0 || c >= columns) return -1;
        return source.Raw[static_cast<size_t>(r) * columns + static_cast<size_t>(c)];
    };
    auto cornerRow = [&](int32_t r, std::vector<TVectorRecord>& out) {
        for (int32_t c = 0; c <= columns; ++c) {
            const int32_t v = std::max(raw(r, c), 0);
            float x = static_cast<float>(c) * s.CellSizeX + s.OriginX;
            float y = static_cast<float>(rows - 1 - r) * s.CellSizeY + s.OriginY;
            float z = (s.OriginZ + s.ZStep * static_cast<float>(v)) * depth;
            RotatePoint2Angles(x, y, z, centre, turnRad, tiltRad);
            if (plane.Ok) z = static_cast<float>(z - plane.At(x, y));
            out[static_cast<size_t>(c)] = Rec(op::Point3D, x, y, z + base);
        }
    };
    std::vector<TVectorRecord> above(static_cast<size_t>(columns) + 1), here(static_cast<size_t>(columns) + 1);
    cornerRow(-1, above);
    TVectorRecord quad[5];
    for (int32_t i = 0; i < rows && CalcErrorCode == 0; ++i) {
        cornerRow(i, here);
        for (int32_t j = 1; j <= columns; ++j) {
            if (raw(i - 1, j - 1) < 0 && raw(i - 1, j) < 0 && raw(i, j) < 0 && raw(i, j - 1) < 0) continue;
            quad[0] = above[static_cast<size_t>(j) - 1];
            quad[0].Op = op::RapidMove;
            quad[1] = above[static_cast<size_t>(j)];
            quad[2] = here[static_cast<size_t>(j)];
            quad[3] = here[static_cast<size_t>(j) - 1];
            quad[4] = above[static_cast<size_t>(j) - 1];
            FillPolygonHeights(quad, 5, draw, raster);
            if (CalcErrorCode != 0) break;
        }
        std::swap(above, here);
    }
}

void RenderReliefBody(std::vector<TVectorRecord>& records, int32_t count, float depth, float turn, float tilt,
                      float base, bool levelled, uint8_t mode, bool draw) {
    if (count < 4) return;
    TReliefWork raster;
    int32_t snapshotFlag = 0;
    OpenReliefWork(raster, snapshotFlag);
    TWorldRect box{};
    GetVectorBufferBoxMsg(records, count, box);
    const std::string cut = WorkFilePath(kRelief2BackupFile);
    CutReliefUnderObjects(ReliefFileName, cut, records, count, box, true);
    TMemoryRelief source;
    LoadReliefRows(cut, source);
    if (!raster.RowTable.empty()) RenderReliefQuads(source, depth, turn, tilt, base, levelled, draw, raster);
    CloseReliefWork(raster, snapshotFlag, mode);
}

void ApplyEffect3D(int16_t bodyKind, bool levelled, uint8_t mode, float depth, float turn, float tilt, float zFactor,
                   float base, bool draw) {
    std::vector<TVectorRecord> records = LoadBodyObjects();
    const auto count = static_cast<int32_t>(records.size());
    if (bodyKind == 2)
        RenderReliefBody(records, count, depth, turn, tilt, base, levelled, mode, draw);
    else
        RenderWallBody(records, count, bodyKind == 1, depth, turn, tilt, zFactor, base, levelled, mode, draw);
}

// ---- The value panels ---------------------------------------------------------------------------

namespace {

// The preview lines of the current values, drawn over a redraw of the old and new area.
class BodyPreview {
public:
    void Show(const std::vector<TVectorRecord>& lines) {
        TWorldRect now = BoxOf(lines);
        TWorldRect area = now;
        if (shown_) {
            area.X1 = std::min(+area.X1, +last_.X1), area.Y1 = std::min(+area.Y1, +last_.Y1);
            area.X2 = std::max(+area.X2, +last_.X2), area.Y2 = std::max(+area.Y2, +last_.Y2);
        }
        const float mx = (area.X2 - area.X1) * 0.02f + 0.1f, my = (area.Y2 - area.Y1) * 0.02f + 0.1f;
        area.X1 -= mx, area.X2 += mx, area.Y1 -= my, area.Y2 += my;
        RedrawInRect("", area, 7);
        SetDrawMode(platform::R2_COPYPEN, kPreviewColour);
        for (const TVectorRecord& r : lines) DrawVectorRecord(r);
        last_ = now;
        shown_ = true;
    }

private:
    static TWorldRect BoxOf(const std::vector<TVectorRecord>& lines) {
        TWorldRect b{0, 1e30f, 1e30f, 0, -1e30f, -1e30f};
        for (const TVectorRecord& r : lines) {
            b.X1 = std::min(+b.X1, +r.X), b.X2 = std::max(+b.X2, +r.X);
            b.Y1 = std::min(+b.Y1, +r.Y), b.Y2 = std::max(+b.Y2, +r.Y);
        }
        if (b.X1 > b.X2) b = TWorldRect{};
        return b;
    }
    TWorldRect last_{};
    bool shown_ = false;
};

// The walls of the compacted objects turned by the values (no face, levelling or factor).
std::vector<TVectorRecord> WallPreview(std::vector<TVectorRecord> compacted, float depth, float turn, float tilt) {
    const auto count = static_cast<int32_t>(compacted.size());
    std::vector<TVectorRecord> body = BuildWallBody(compacted, count, false, depth);
    double x1 = 1e30, y1 = 1e30, z1 = 1e30, x2 = -1e30, y2 = -1e30, z2 = -1e30;
    for (const TVectorRecord& r : body) {
        x1 = std::min<double>(x1, r.X), x2 = std::max<double>(x2, r.X);
        y1 = std::min<double>(y1, r.Y), y2 = std::max<double>(y2, r.Y);
        z1 = std::min<double>(z1, r.Z), z2 = std::max<double>(z2, r.Z);
    }
    if (body.empty()) return body;
    if (x2 - x1 < 1) x1 -= 0.5, x2 += 0.5;
    if (y2 - y1 < 1) y1 -= 0.5, y2 += 0.5;
    RotateBodyRecords(body.data(), static_cast<int32_t>(body.size()),
                      Rec(op::Point, (x1 + x2) / 2, (y1 + y2) / 2, (z1 + z2) / 2), static_cast<float>(turn * kDegree),
                      static_cast<float>(tilt * kDegree), true);
    return body;
}

// The outlines of the quads of a reduced cut-out, Z times depth, turned.
std::vector<TVectorRecord> ReliefPreview(const TMemoryRelief& relief, float depth, float turn, float tilt) {
    std::vector<TVectorRecord> lines;
    const TReliefHeader& s = relief.Header;
    if (s.Rows <= 0 || s.Columns <= 0 || relief.Raw.empty()) return lines;
    TExtentsPair e{};
    GetReliefExtents(s, e, true);
    const TVectorRecord centre = Rec(op::Point, (e.Min.X + e.Max.X) / 2.0, (e.Min.Y + e.Max.Y) / 2.0, (e.Min.Z + e.Max.Z) / 2.0);
    const float t = static_cast<float>(turn * kDegree), u = static_cast<float>(tilt * kDegree);
    auto corner = [&](int32_t r, int32_t c, uint8_t o) {
        int32_t v = -1;
        if (r >= 0 && r < s.Rows && c >= 0 && c < s.Columns) v = relief.Raw[static_cast<size_t>(r) * s.Columns + static_cast<size_t>(c)];
        float x = static_cast<float>(c) * s.CellSizeX + s.OriginX, y = static_cast<float>(s.Rows - 1 - r) * s.CellSizeY + s.OriginY;
        float z = (s.OriginZ + s.ZStep * static_cast<float>(std::max(v, 0))) * depth;
        RotatePoint2Angles(x, y, z, centre, t, u);
        return Rec(o, x, y, z);
    };
    for (int32_t i = 0; i < s.Rows; ++i)
        for (int32_t j = 1; j <= s.Columns; ++j) {
            lines.push_back(corner(i - 1, j - 1, op::ContourStart));
            lines.push_back(corner(i - 1, j, op::Point));
            lines.push_back(corner(i, j, op::Point));
            lines.push_back(corner(i, j - 1, op::Point));
            lines.push_back(corner(i - 1, j - 1, op::Point));
        }
    return lines;
}

template <class Build>
void RunBodyPanel(TEffect3DParams& e, bool reliefBody, Build build) {
    TStepValueRow rows[3];
    const float values[3] = {e.Depth, e.TurnAngle, e.TiltAngle};
    const int16_t labels[3] = {kMsgEffectDepth, kMsgEffectTurn, kMsgEffectTilt};
    for (int k = 0; k < 3; ++k) {
        rows[k].Value = values[k];
        rows[k].Decimals = 3;
        rows[k].Label = GetMessageText(labels[k], 20);
        rows[k].Minimum = k == 0 ? (reliefBody ? -1000.0f : 0.01f) : -180.0f;
        rows[k].Maximum = k == 0 ? 1000.0f : 180.0f;
        rows[k].Step = k == 0 ? (reliefBody ? 0.1f : 0.5f) : (reliefBody ? 2.0f : 5.0f);
    }
    TPopupPanel panel;
    const std::string caption = GetMessageText(kMsgEffectBodyView, 20);
    const int16_t column = static_cast<int16_t>((MenuPanelLeft + 1) / 8);
    OpenStepValueList(column, column, 7, 3, rows, panel, caption);
    BodyPreview preview;
    preview.Show(build(rows[0].Value, rows[1].Value, rows[2].Value));
    uint8_t exitCode = 0;
    do {
        ViewEvent = 0;
        DrawStepValueList(3, rows, panel, caption);
        RunStepValueList(3, rows, exitCode);
        ClosePanel(panel);
        preview.Show(build(rows[0].Value, rows[1].Value, rows[2].Value));
    } while (exitCode != kExitOk && exitCode != kExitCancel);
    if (exitCode == kExitCancel) {
        preview.Show(build(e.Depth, e.TurnAngle, e.TiltAngle));
        return;
    }
    e.Depth = rows[0].Value;
    e.TurnAngle = rows[1].Value;
    e.TiltAngle = rows[2].Value;
}

void EditWallBodyView(TEffect3DParams& e) {
    std::vector<TVectorRecord> records = LoadBodyObjects();
    const int32_t count = CompactBodyRecords(records, static_cast<int32_t>(records.size()));
    records.resize(static_cast<size_t>(count));
    RunBodyPanel(e, false, [&](float depth, float turn, float tilt) { return WallPreview(records, depth, turn, tilt); });
}

void EditReliefBodyView(TEffect3DParams& e) {
    std::vector<TVectorRecord> records = LoadBodyObjects();
    auto count = static_cast<int32_t>(records.size());
    TWorldRect box{};
    GetVectorBufferBoxMsg(records, count, box);
    const std::string cut = WorkFilePath(kRelief2BackupFile);
    CutReliefUnderObjects(ReliefFileName, cut, records, count, box, true);
    TMemoryRelief relief;
    LoadReliefRows(cut, relief);
    ResampleReliefRaster(relief, kPreviewResample);
    RunBodyPanel(e, true, [&](float depth, float turn, float tilt) { return ReliefPreview(relief, depth, turn, tilt); });
}

// ---- The dialog ---------------------------------------------------------------------------------

struct TEffectDialog {
    TEffect3DParams E;
    bool AllClosed = true;
};

std::string BodyKindCaption(int16_t kind) {
    const int16_t n = kind == 1 ? kMsgEffectWallsAndFace : kind == 2 ? kMsgEffectReliefCutOut : kMsgEffectWalls;
    return GetMessageText(n, -39);
}

TReliefToolSteps Effect3DSteps(TEffectDialog& d) {
    TReliefToolSteps tool;
    tool.Name = "RunEffect3DTool";
    tool.AcceptedKinds = kAnyObjectKinds;
    tool.KindsMode = 1;
    tool.AcceptedKinds = kAnyReliefToolKinds;
    tool.CombineFlags = kEffectCombineFlags;
    tool.AcceptPicture = "Effekt3D";
    tool.DialogOffsetY = kEffectDialogOffsetY;
    tool.Mode = &d.E.CombineMode;
    tool.JoinBeforeCompute = false;
    tool.SeparateContoursForRecompute = false;
    auto closedCheck = [&d] {
        d.AllClosed = ObjectsAllClosed(LoadBodyObjects());
        if (!d.AllClosed) d.E.BodyKind = 0;
    };
    tool.SetDefaults = [&d, closedCheck] {
        d.E = TEffect3DParams{};
        closedCheck();
    };
    tool.ReadProperty = [&d, closedCheck](int32_t n) {
        TEffect3DProperty p;
        ReadToolProperty(n, p);
        d.E = Effect3DParamsOf(p);
        closedCheck();
    };
    tool.FillItems = [&d](TChoiceMenu& menu) {
        auto number = [](float v) { return FormatNumber(0, 3, v); };
        menu.Title = GetMessageText(kMsgEffect3DTitle, -39);
        menu.Items[0] = GetMessageText(kMsgEffectBodyKind, -39) + ":" + BodyKindCaption(d.E.BodyKind);
        menu.ItemPictures[0] = "_EFF3DFORM";
        menu.ItemStates[0] = d.AllClosed ? kStateNormal : kStateDimmed;
        menu.Items[1] = GetMessageText(kMsgEffectBodyView, -39);
        menu.ItemPictures[1] = "_EFF3DEING";
        menu.Items[2] = GetMessageText(kMsgEffectLevelled, -39) + ":" +
                        GetMessageText(d.E.Levelled == 1 ? kMsgEffectLevelOn : kMsgEffectLevelOff, -39);
        menu.ItemPictures[2] = "_EFF3DLAGE";
        menu.Items[3] = GetMessageText(kMsgEffectScale, -39) + "Z:" + number(d.E.ZFactor);
        menu.ItemPictures[3] = "_EFF3DSKAL";
        menu.ItemStates[3] = d.E.BodyKind == 2 ? kStateDimmed : kStateNormal;
        menu.Items[4] = GetMessageText(kMsgEffectBase, -39) + ":" + number(d.E.BaseHeight);
        menu.ItemPictures[4] = "GrenzeUnten";
    };
    tool.ActOnItem = [&d](int16_t item) {
        uint8_t exitCode = 0;
        switch (item) {
            case 1:
                if (d.AllClosed) d.E.BodyKind = static_cast<int16_t>((d.E.BodyKind + 1) % 3);
                break;
            case 2:
                if (d.E.BodyKind == 2)
                    EditReliefBodyView(d.E);
                else
                    EditWallBodyView(d.E);
                break;
            case 3: d.E.Levelled = d.E.Levelled == 1 ? 0 : 1; break;
            case 4:
                InputValueStepped(GetMessageText(kMsgEffectScale, -39) + "Z", kValueRow, d.E.ZFactor, 0.01f, 10, 0.1f,
                                  exitCode);
                break;
            case 5: EnterValueOrPickZ(GetMessageText(kMsgEffectBase, -39), d.E.BaseHeight, kValueRow, false); break;
            default: break;
        }
    };
    tool.Compute = [&d](bool draw) {
        ApplyEffect3D(d.E.BodyKind, d.E.Levelled == 1, d.E.CombineMode, d.E.Depth, d.E.TurnAngle, d.E.TiltAngle,
                      d.E.ZFactor, d.E.BaseHeight, draw);
    };
    tool.WriteProperty = [&d] { WriteToolProperty(ActivePath(), Effect3DPropertyOf(d.E)); };
    return tool;
}

void EditEffect3D() { RunEffect3DTool(0); }
void RunEffect3DCommand() { RunEffect3DTool(1); }

}  // namespace

void RunEffect3DTool(uint16_t runFlag) {
    TEffectDialog d;
    RunReliefTool(Effect3DSteps(d), runFlag);
}

void RecomputeEffect3D(int32_t n) {
    TEffectDialog d;
    RecomputeReliefTool(Effect3DSteps(d), n);
}

void RegisterEffect3DHooks() {
    RegisterReliefToolEntries(kEffect3DOp, EditEffect3D, RecomputeEffect3D);
    RunEffect3DCommandHook = RunEffect3DCommand;
}

}  // namespace zevo
