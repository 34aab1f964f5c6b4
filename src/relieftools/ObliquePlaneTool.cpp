/*
 * Fills the area inside closed contours of a 16-bit or float relief with an inclined surface and
 * supplies the dialog for it. RunObliquePlaneTool hands a table of callbacks to the relief tool
 * driver; they edit one shared dialog state and end in ApplyObliquePlane3 or ApplyObliquePlane4.
 * These load the contours, turn the points into absolute positions with real heights, and call the
 * kernel for the current relief kind. Both kernels are templates over a cell writer and share one
 * scan loop, which hands them the runs between contour crossings. RecomputeObliquePlane takes the
 * same apply path without the dialog.
 */
#include "relieftools/ObliquePlaneTool.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/CheckedFiles.h"
#include "core/Geometry.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ScreenLayout.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "drawing/PointMarkers.h"
#include "relief/ActiveObjectsLoading.h"
#include "relief/ContourFill.h"
#include "relief/FloatReliefWork.h"
#include "relief/ReliefCommandEntry.h"
#include "relief/ReliefPicking.h"
#include "relief/ReliefWork.h"
#include "relief/ScanCrossings.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "reliefmodel/ReliefToolServices.h"
#include "ui/ChoiceMenus.h"
#include "ui/Questions.h"
#include "ui/StepValues.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

// Items: the tool's ten, then the combination items from 11 with "SKAL (mul)".
constexpr int16_t kObliqueCombineFlags = 11 | 128;
constexpr int16_t kObliqueDialogOffsetY = 32;
constexpr int16_t kHeightRow = 6;
constexpr uint16_t kMarkerColour = 12;
constexpr uint16_t kMarkerEditColour = 14;
constexpr uint8_t kStateNormal = 17;
constexpr uint8_t kStateDimmed = 19;
// Exit codes of the height input that EnterPointHeight tells apart; any other code takes the
// entered number.
constexpr uint8_t kExitPickHeight = 9;
constexpr uint8_t kExitFromRelief = 10;
constexpr int32_t kRawLow = -32766;
constexpr int32_t kRawHigh = 32767;

std::string ActivePath() { return WorkFilePath(kActiveObjectsFile); }

// X1/Y1 is the lower left corner and X2/Y2 the upper right, an order that the corner defaults and
// the "r" shift rely on.
TWorldRect ActiveObjectsBox() {
    TExtentsPair2D pair{};
    GetFileBoundsPair2DBuffered(ActivePath(), true, pair);
    return TWorldRect{0, pair.Min.X, pair.Min.Y, 0, pair.Max.X, pair.Max.Y};
}

// sign +1 turns relative points into absolute ones, -1 does the reverse. The loop ends before
// index 3 because P4 is absolute under either reference letter.
void ShiftPoints(TPlanePoints& points, const TWorldRect& box, float sign) {
    for (int i = 0; i < 3; ++i) {
        points[static_cast<size_t>(i)].X += sign * box.X1;
        points[static_cast<size_t>(i)].Y += sign * box.Y1;
    }
}

int16_t SaturatedRaw(double value) {
    // NaN is the one value unequal to itself. It has to be caught here, since std::clamp would let
    // it through and converting it to an integer is undefined.
    if (!(value == value)) return static_cast<int16_t>(kRawLow);
    // Rounding and limiting happen in double, before the cast, so large heights saturate instead
    // of wrapping: 40000 becomes 32767.
    return static_cast<int16_t>(std::clamp(std::nearbyint(value), static_cast<double>(kRawLow),
                                           static_cast<double>(kRawHigh)));
}

// One relief kind as the kernels write it: the row of a scan line, a cell overwritten or
// raised, the error word, the closing merge.
struct TRawCells {
    // Plane3 and Plane4 use this struct and TFloatCells interchangeably, so a member the templates
    // call must exist in both with the same meaning. Heights come in as mm; SelectRow must run
    // before Set or Raise, which write through Row without any range check on the column.
    TReliefWork Raster;
    int32_t SnapshotFlag = 0;
    int16_t* Row = nullptr;
    bool Open() {
        OpenReliefWork(Raster, SnapshotFlag);
        return !Raster.RowTable.empty();
    }
    const TReliefHeader& Header() const { return Raster.Header; }
    void SelectRow(float y) {
        int32_t index = 0;
        SelectReliefWorkRow(Raster, index, y);
        Row = Raster.RowTable[static_cast<size_t>(index)];
    }
    // Raw cells count in units of ZStep: with a ZStep of 0.01, 1.5 mm is stored as 150.
    void Set(int32_t c, double mm) { Row[c] = SaturatedRaw(mm / Raster.Header.ZStep); }
    void Raise(int32_t c, double mm) {
        // The comparison is made on the rounded raw value, so a gain smaller than the rounding
        // leaves the cell as it is.
        const int16_t raw = SaturatedRaw(mm / Raster.Header.ZStep);
        if (Row[c] < raw) Row[c] = raw;
    }
    static void SetError(int32_t code) { CalcErrorCode = code; }
    static bool Failed() { return CalcErrorCode != 0; }
    void Close(uint8_t mode) { CloseReliefWork(Raster, SnapshotFlag, mode); }
};

struct TFloatCells {
    TFloatReliefWork Raster;
    float* Row = nullptr;
    bool Open() {
        OpenFloatReliefWork(Raster);
        // ReliefStatus is the verdict on opening, and the same word later carries the kernel's
        // errors; the float entry points therefore clear it before they start.
        return ReliefStatus == 0 && !Raster.RowTable.empty();
    }
    const TReliefHeader& Header() const { return Raster.Header; }
    void SelectRow(float y) {
        SelectFloatRowAtY(Raster, y);
        // Row points into the shared row buffer, not into the raster's own table, so it stands for
        // the selected line only until the next selection.
        Row = FloatRowBuffer;
    }
    void Set(int32_t c, double mm) { Row[c] = static_cast<float>(mm); }
    void Raise(int32_t c, double mm) {
        // A NaN height compares false and leaves the cell alone.
        if (Row[c] < mm) Row[c] = static_cast<float>(mm);
    }
    static void SetError(int32_t code) { ReliefStatus = static_cast<int16_t>(code); }
    static bool Failed() { return ReliefStatus != 0; }
    void Close(uint8_t mode) { CloseFloatReliefWork(Raster, true, mode); }
};

int32_t RoundColumn(double x, const TReliefHeader& h) {
    // The limit of 1e9 keeps the cast within int32 for coordinates far outside the raster;
    // ScanRuns then clips the column. With OriginX 10 and CellSizeX 0.5, x = 12.3 gives 4.6 and so
    // column 5.
    return static_cast<int32_t>(std::clamp(std::nearbyint((x - h.OriginX) / h.CellSizeX), -1.0e9, 1.0e9));
}

// The scan over the objects: for each line with crossings the row is selected and
// run(x1, x2, firstColumn, lastColumn, y) gets every run, clamped to the raster.
template <class Cells, class Run>
void ScanRuns(Cells& cells, std::vector<TVectorRecord>& records, int32_t count, const TWorldRect& box, bool draw,
              Run run) {
    const TReliefHeader& h = cells.Header();
    float yStart = 0, yEnd = 0;
    GetScanRangeYRaw(yStart, yEnd, h, box);
    float progressStart = 0, progressFactor = 0;
    ProgressPercentInit(progressStart, progressFactor, yStart, yEnd);
    std::vector<TCrossing> crossings(static_cast<size_t>(kCrossingCapacity));
    const double step = h.CellSizeY / 20.0;
    // Lines run from the highest y downwards, one cell height apart. y stays double here and is
    // narrowed to float only for the row selection, the screen and the progress display.
    for (double y = yStart; y >= yEnd; y -= h.CellSizeY) {
        int16_t n = 0;
        FindCrossingsAtYRaw(records.data(), count, crossings.data(), n, step, y);
        if (n > 0) {
            cells.SelectRow(static_cast<float>(y));
            int32_t sx = 0, screenRow = 0;
            if (draw) WorldToScreenLong(0, static_cast<float>(y), sx, screenRow);
            for (;;) {
                // Both indices start at n, which means "none found", and the tests below read any
                // value from n upwards that way.
                int16_t right = n, left = n;
                TakeLargestCrossingRaw(crossings.data(), n, right);
                if (right >= n) break;
                // A crossing must be marked as used before the next search, or the same one would
                // be found again. Taking two at a time from the right gives the even-odd rule:
                // crossings at 2, 5, 9 and 12 yield the runs 9-12 and 2-5, and the hole between 5
                // and 9 stays untouched. A leftover single crossing is dropped.
                crossings[static_cast<size_t>(right)].Free = 0;
                TakeLargestCrossingRaw(crossings.data(), n, left);
                if (left >= n) break;
                crossings[static_cast<size_t>(left)].Free = 0;
                const double x1 = crossings[static_cast<size_t>(left)].Coordinate;
                const double x2 = crossings[static_cast<size_t>(right)].Coordinate;
                int32_t g = RoundColumn(x1, h), l = RoundColumn(x2, h);
                // A run wholly beside the raster is skipped, one that overlaps its edge is cut to
                // the valid columns. The skips cannot loop forever because both crossings are
                // already used up. x1 and x2 are passed on uncut.
                if (g < 0) g = 0;
                if (g >= h.Columns) continue;
                if (l >= h.Columns) l = h.Columns - 1;
                if (l < 0) continue;
                // The run is computed whether or not draw is set; it is painted only if the
                // callback reports that it wrote cells.
                if (run(x1, x2, g, l, y) && draw) DrawCellSpanRaw(h, g, l, screenRow);
            }
        }
        ProgressPercentStep(static_cast<float>(y), progressStart, progressFactor);
        if (EscapePressed()) {
            // Code 1 differs from the two codes ReportPlaneError clears, so the caller can still
            // see the break. Lines already written stay in the work raster, and the kernel goes on
            // to its Close call.
            Cells::SetError(1);
            return;
        }
    }
}

template <class Cells>
void Plane3(const TPlanePoints& p, std::vector<TVectorRecord>& records, int32_t count, const TWorldRect& box,
            uint8_t mode, bool draw) {
    // Both refusals in this kernel come before the cell writer is created, so a rejected call
    // never opens the work raster.
    if (count < 4) {
        Cells::SetError(kErrTooFewRecords);
        return;
    }
    TExtentsPair e{};
    GetCurrentReliefExtents(e, false);
    const TWorldRect rect{0, e.Min.X, e.Min.Y, 0, e.Max.X, e.Max.Y};
    float rx = 0, ry = 0;
    bool ok = false;
    InterpolateTriangleRow(p[0], p[1], p[2], p[0].Z, p[1].Z, p[2].Z, rect, rx, ry, ok);
    const double width = static_cast<double>(e.Max.X) - e.Min.X, height = static_cast<double>(e.Max.Y) - e.Min.Y;
    // The negated comparisons also refuse a NaN extent, and they keep the divisions below from
    // dividing by zero.
    if (!ok || !(width > 0) || !(height > 0)) {
        Cells::SetError(kErrNoSurface);
        return;
    }
    // rx and ry are used as the rise over the full relief width and height, so dividing gives the
    // slope per mm; c then makes the plane pass through P1. For example rx = 5 over a width of 100
    // gives a = 0.05; with b = 0 and P1 at X = 10, Z = 3, c is 2.5.
    const double a = rx / width, b = ry / height;
    const double c = p[0].Z - (p[0].X * a + p[0].Y * b);
    Cells cells;
    if (cells.Open()) {
        const TReliefHeader& h = cells.Header();
        ScanRuns(cells, records, count, box, draw, [&](double x1, double x2, int32_t g, int32_t l, double y) {
            // A single column would make the divisor l - g zero in the interpolation below;
            // returning false also keeps the run from being painted.
            if (l == g) return false;
            const double r1 = a * x1 + b * y + c, r2 = a * x2 + b * y + c;
            for (int32_t i = g; i <= l; ++i) cells.Set(i, r1 + (r2 - r1) * (i - g) / (l - g));
            (void)h;
            return true;
        });
    }
    cells.Close(mode);
}

template <class Cells>
void Plane4(const TPlanePoints& p, std::vector<TVectorRecord>& records, int32_t count, const TWorldRect& box,
            uint8_t mode, bool draw) {
    if (p[0].X >= p[1].X && p[2].X < p[3].X && p[3].Y < p[0].Y) {
        Cells::SetError(kErrNoSurface);
        return;
    }
    if (count < 4) {
        Cells::SetError(kErrTooFewRecords);
        return;
    }
    // The edges P1-P2, P2-P4, P3-P4, P1-P3.
    const std::array<std::pair<int, int>, 4> edges{{{0, 1}, {1, 3}, {2, 3}, {0, 2}}};
    Cells cells;
    if (cells.Open()) {
        const TReliefHeader& h = cells.Header();
        struct TEdgePoint {
            double X, Z;
        };
        std::vector<TEdgePoint> line;
        // No scan line has this y, so the first run always fills the edge list. Further runs of
        // the same line reuse it; the exact comparison works because ScanRuns passes the identical
        // y to each run of a line.
        double lineY = 1e300;
        ScanRuns(cells, records, count, box, draw, [&](double, double, int32_t g, int32_t l, double y) {
            if (y != lineY) {
                lineY = y;
                line.clear();
                for (const auto& [ia, ib] : edges) {
                    const TVectorRecord& A = p[static_cast<size_t>(ia)];
                    const TVectorRecord& B = p[static_cast<size_t>(ib)];
                    // A horizontal edge has no single X at a given y and would divide by zero. For
                    // an upright rectangle this drops the top and bottom edges and leaves the two
                    // sides.
                    if (A.Y == B.Y) continue;
                    // t is not limited to 0..1: an edge from Y = 0 to Y = 10 gives t = 1.2 at y =
                    // 12, so edges are extended in a straight line beyond their end points.
                    const double t = (y - A.Y) / (static_cast<double>(B.Y) - A.Y);
                    line.push_back({A.X + t * (static_cast<double>(B.X) - A.X), A.Z + t * (static_cast<double>(B.Z) - A.Z)});
                }
                std::stable_sort(line.begin(), line.end(), [](const TEdgePoint& u, const TEdgePoint& v) { return u.X < v.X; });
            }
            // The interpolation needs a pair of edge points. With fewer, the run is left unchanged
            // and unpainted.
            if (line.size() < 2) return false;
            for (int32_t i = g; i <= l; ++i) {
                const double xc = h.OriginX + static_cast<double>(i) * h.CellSizeX;
                // Finds the first edge point at or right of the cell, then holds k within 1 ..
                // size - 1 so that k - 1 and k are always a valid pair. Cells outside the
                // outermost points continue the slope of the nearest pair: with Z = 2 at X = 0 and
                // Z = 4 at X = 10, a cell at 5 gets 3 and a cell at 12 gets 4.4.
                size_t k = 0;
                while (k < line.size() && line[k].X < xc) ++k;
                if (k == 0) k = 1;
                if (k >= line.size()) k = line.size() - 1;
                const TEdgePoint& u = line[k - 1];
                const TEdgePoint& v = line[k];
                // Two edges meeting at one X would divide by zero, so the height of the right-hand
                // entry is taken.
                const double z = v.X != u.X ? u.Z + (xc - u.X) * (v.Z - u.Z) / (v.X - u.X) : v.Z;
                cells.Raise(i, z);
            }
            return true;
        });
    }
    cells.Close(mode);
}

// Loads the objects, shifts P1 .. P3 for "r", resolves the heights taken from the relief.
bool PrepareApply(TPlanePoints& points, char letter, int pointCount, std::vector<TVectorRecord>& records,
                  int32_t& count, TWorldRect& box) {
    // The order matters: loading fills the box that the shift needs, and the shift must be done
    // before HeightAtPoint, which is asked at the final position of each point. pointCount 3
    // leaves P4 unresolved.
    LoadActiveObjectsBox(records, box, count);
    if (letter == 'r') ShiftPoints(points, box, 1.0f);
    for (int i = 0; i < pointCount; ++i) {
        TVectorRecord& q = points[static_cast<size_t>(i)];
        if (q.Z < kHeightFromReliefLimit) {
            float z = q.Z;
            HeightAtPoint(z, q.X, q.Y);
            q.Z = z;
        }
    }
    return true;
}

// 1103 and 1104 are shown here and cleared; other codes stay.
void ReportPlaneError() {
    if (CalcErrorCode == kErrTooFewRecords) {
        ShowWarning(kTooFewRecordsText);
        CalcErrorCode = 0;
    } else if (CalcErrorCode == kErrNoSurface) {
        ShowWarning(GetMessageText(kMsgNoSurface, -39));
        CalcErrorCode = 0;
    }
}

}  // namespace

// ---- Points -------------------------------------------------------------------------------------

TPlanePoints PlanePointsOf(const TObliquePlaneProperty& p) {
    return TPlanePoints{TVectorRecord{op::Point, p.P1X, p.P1Y, p.P1Z}, TVectorRecord{op::Point, p.P2X, p.P2Y, p.P2Z},
                        TVectorRecord{op::Point, p.P3X, p.P3Y, p.P3Z}, TVectorRecord{op::Point, p.P4X, p.P4Y, p.P4Z}};
}

void SetPlanePoints(TObliquePlaneProperty& p, const TPlanePoints& q) {
    p.P1X = q[0].X, p.P1Y = q[0].Y, p.P1Z = q[0].Z;
    p.P2X = q[1].X, p.P2Y = q[1].Y, p.P2Z = q[1].Z;
    p.P3X = q[2].X, p.P3Y = q[2].Y, p.P3Z = q[2].Z;
    p.P4X = q[3].X, p.P4Y = q[3].Y, p.P4Z = q[3].Z;
}

// Zeros in P4 are the only mark of a three-point application, so all three values count: P4 at 0/0
// with Z = 5 is still a four-point one.
bool IsThreePointApplication(const TObliquePlaneProperty& p) { return p.P4X == 0 && p.P4Y == 0 && p.P4Z == 0; }

void ToggleReference(TPlanePoints& points, char& letter, const TWorldRect& box) {
    // Letter and coordinates change together, so the points keep their place on the relief. With
    // the box corner at X = 100, P1.X = 130 becomes 30 under "r" and returns to 130 under "a".
    if (letter == 'r') {
        letter = 'a';
        ShiftPoints(points, box, 1.0f);
    } else {
        letter = 'r';
        ShiftPoints(points, box, -1.0f);
    }
}

// ---- Kernels ------------------------------------------------------------------------------------

void ComputePlane3Raw(const TPlanePoints& points, std::vector<TVectorRecord>& records, int32_t count,
                      const TWorldRect& box, uint8_t mode, bool draw) {
    Plane3<TRawCells>(points, records, count, box, mode, draw);
}
void ComputePlane4Raw(const TPlanePoints& points, std::vector<TVectorRecord>& records, int32_t count,
                      const TWorldRect& box, uint8_t mode, bool draw) {
    Plane4<TRawCells>(points, records, count, box, mode, draw);
}
void ComputePlane3Float(const TPlanePoints& points, std::vector<TVectorRecord>& records, int32_t count,
                        const TWorldRect& box, uint8_t mode, bool draw) {
    // ApplyObliquePlane3 copies this word into CalcErrorCode afterwards, so a code left from
    // earlier work must not remain in it.
    ReliefStatus = 0;
    Plane3<TFloatCells>(points, records, count, box, mode, draw);
}
void ComputePlane4Float(const TPlanePoints& points, std::vector<TVectorRecord>& records, int32_t count,
                        const TWorldRect& box, uint8_t mode, bool draw) {
    ReliefStatus = 0;
    Plane4<TFloatCells>(points, records, count, box, mode, draw);
}

// points is a copy on purpose: shifting and resolving heights here must not reach the dialog or
// the stored property, where a height taken from the relief has to stay marked as such for the
// next computation.
void ApplyObliquePlane3(TPlanePoints points, uint8_t mode, char letter, bool draw) {
    std::vector<TVectorRecord> records;
    int32_t count = 0;
    TWorldRect box{};
    PrepareApply(points, letter, 3, records, count, box);
    if (FloatReliefMode != 0) {
        ComputePlane3Float(points, records, count, box, mode, draw);
        CalcErrorCode = ReliefStatus;
    } else {
        ComputePlane3Raw(points, records, count, box, mode, draw);
    }
    ReportPlaneError();
}

void ApplyObliquePlane4(TPlanePoints points, uint8_t mode, char letter, bool draw) {
    std::vector<TVectorRecord> records;
    int32_t count = 0;
    TWorldRect box{};
    // With a count of 4 the height of P4 may come from the relief too, while its position is still
    // used unshifted.
    PrepareApply(points, letter, 4, records, count, box);
    if (FloatReliefMode != 0) {
        ComputePlane4Float(points, records, count, box, mode, draw);
        CalcErrorCode = ReliefStatus;
    } else {
        ComputePlane4Raw(points, records, count, box, mode, draw);
    }
    ReportPlaneError();
}

// ---- The tool -----------------------------------------------------------------------------------

namespace {

struct TObliqueDialog {
    // While the dialog runs, Points is the valid set, held in the reference that P.ShiftMode
    // names; the point fields of P catch up only in WriteProperty. Box must be set before a marker
    // is placed under "r".
    TObliquePlaneProperty P;
    TPlanePoints Points{};
    bool ThreePoints = true;
    TWorldRect Box{};
};

float ShownZ(float z) { return z < kHeightFromReliefLimit ? kUnknownZ : z; }

// The marker of point i where the dialog shows it (shifted by the box corner for "r").
TVectorRecord2D MarkerPoint(const TObliqueDialog& d, int i) {
    TVectorRecord q = d.Points[static_cast<size_t>(i)];
    if (d.P.ShiftMode == 'r' && i < 3) {
        q.X += d.Box.X1;
        q.Y += d.Box.Y1;
    }
    return TVectorRecord2D{op::Point, q.X, q.Y};
}

int MarkerCount(const TObliqueDialog& d) { return d.ThreePoints ? 3 : 4; }

void DrawPlaneMarkers(const TObliqueDialog& d) {
    for (int i = 0; i < MarkerCount(d); ++i)
        DrawPointMarker(MarkerPoint(d, i), kMarkerColour, static_cast<int16_t>(i), ShownZ(d.Points[static_cast<size_t>(i)].Z));
}

void ErasePlaneMarkers() {
    // Goes over all four whatever the current point count, in the reverse of the drawing order.
    for (int i = 3; i >= 0; --i) RestorePointMarker(static_cast<int16_t>(i));
}

std::string FormatPointHeight(float z) { return z < kHeightFromReliefLimit ? std::string("?") : FormatNumber(0, 3, z); }

void EnterPointHeight(TObliqueDialog& d, int i) {
    TVectorRecord& q = d.Points[static_cast<size_t>(i)];
    RestorePointMarker(static_cast<int16_t>(i));
    DrawPointMarker(MarkerPoint(d, i), kMarkerEditColour, static_cast<int16_t>(i), ShownZ(q.Z));
    // An unresolved height would start the input at -10000, so it starts at 0 instead. The input
    // range of -1000 to 1000 stays well clear of the limit that marks a height as taken from the
    // relief.
    float z = q.Z < kHeightFromReliefLimit ? 0.0f : q.Z;
    uint8_t exitCode = 0;
    InputValueStepped(GetMessageText(kMsgPointHeight, -39), kHeightRow, z, -1000, 1000, 0.1f, exitCode);
    if (exitCode == kExitPickHeight) {
        // The two special exits differ in when the height is fixed: this one stores the number
        // picked now, the other stores the marker value and leaves the reading to each later
        // computation.
        PickReliefHeight(false, z);
        q.Z = z;
    } else if (exitCode == kExitFromRelief) {
        q.Z = kHeightFromRelief;
    } else {
        q.Z = z;
    }
    RestorePointMarker(static_cast<int16_t>(i));
    DrawPointMarker(MarkerPoint(d, i), kMarkerColour, static_cast<int16_t>(i), ShownZ(q.Z));
}

void PickPlanePoint(TObliqueDialog& d, int i) {
    ErasePlaneMarkers();
    TVectorRecord q = d.Points[static_cast<size_t>(i)];
    // The picker works with absolute positions, so a shifted copy is handed to it and the box
    // corner is subtracted again from the result. Only X and Y are taken over, which preserves a
    // height marked as coming from the relief; a result that is not a point changes nothing.
    TVectorRecord shown = q;
    const TVectorRecord2D at = MarkerPoint(d, i);
    shown.X = at.X;
    shown.Y = at.Y;
    PickPointRecord(shown, static_cast<int16_t>(i), -2);
    if (shown.Op == op::Point) {
        q.X = shown.X;
        q.Y = shown.Y;
        if (d.P.ShiftMode == 'r' && i < 3) {
            q.X -= d.Box.X1;
            q.Y -= d.Box.Y1;
        }
        d.Points[static_cast<size_t>(i)] = q;
    }
    DrawPlaneMarkers(d);
}

// The callbacks and the Mode pointer refer to d, so the dialog state must outlive the returned
// steps.
TReliefToolSteps ObliqueSteps(TObliqueDialog& d) {
    TReliefToolSteps tool;
    tool.Name = "RunObliquePlaneTool";
    tool.AcceptedKinds = kObjectsClosed;
    tool.CombineFlags = kObliqueCombineFlags;
    tool.DialogOffsetY = kObliqueDialogOffsetY;
    tool.Mode = &d.P.CombineMode;
    tool.JoinBeforeCompute = false;
    tool.SetDefaults = [&d] {
        d.P = TObliquePlaneProperty{};
        const TWorldRect b = ActiveObjectsBox();
        // P1 to P3 start on the upper left, upper right and lower left corners of the box at
        // height 0; the four-point form adds the lower right corner.
        d.Points = TPlanePoints{TVectorRecord{op::Point, b.X1, b.Y2, 0}, TVectorRecord{op::Point, b.X2, b.Y2, 0},
                                TVectorRecord{op::Point, b.X1, b.Y1, 0}, TVectorRecord{op::Point, 0, 0, 0}};
        if (!d.ThreePoints) d.Points[3] = TVectorRecord{op::Point, b.X2, b.Y1, 0};
    };
    tool.ReadProperty = [&d](int32_t n) {
        ReadToolProperty(n, d.P);
        d.Points = PlanePointsOf(d.P);
        // The stored property decides the number of points and overrides the value
        // EditObliquePlane passed in.
        d.ThreePoints = IsThreePointApplication(d.P);
    };
    tool.OpenDialog = [&d] {
        // The box comes first because MarkerPoint adds its corner under "r".
        d.Box = ActiveObjectsBox();
        DrawPlaneMarkers(d);
    };
    tool.CloseDialog = [] {
        ErasePlaneMarkers();
        FreePointMarkers();
    };
    tool.FillItems = [&d](TChoiceMenu& menu) {
        const std::string count = d.ThreePoints ? " 3Pt." : " 4Pt.";
        menu.Title = GetMessageText(kMsgObliqueTitle, -39) + count;
        for (int i = 0; i < 4; ++i) {
            // The menu shows absolute positions under either reference letter, so toggling the
            // reference does not change the displayed numbers.
            const TVectorRecord2D at = MarkerPoint(d, i);
            const std::string n = std::to_string(i + 1);
            const bool shown = i < 3 || !d.ThreePoints;
            // Items is counted from 0 but ActOnItem receives numbers from 1: P3 fills entries 4
            // and 5 and is chosen as items 5 and 6.
            const size_t item = static_cast<size_t>(2 * i);
            menu.Items[item] = "P" + n + "= " + (shown ? FormatNumber(0, 2, at.X) + "/" + FormatNumber(7, 2, at.Y) : "");
            menu.Items[item + 1] = "Z" + n + "= " + (shown ? FormatPointHeight(d.Points[static_cast<size_t>(i)].Z) : "");
            menu.ItemPictures[item] = shown ? "PPosEingabe" : "";
            menu.ItemPictures[item + 1] = shown ? "PPosEingBl" : "";
            if (i == 3) menu.ItemStates[item] = menu.ItemStates[item + 1] = shown ? kStateNormal : kStateDimmed;
        }
        menu.Items[8] = GetMessageText(kMsgObliqueReference, -39) + " " + std::string(1, d.P.ShiftMode);
        menu.ItemPictures[8] = "SchiebeXY";
        menu.Items[9] = GetMessageText(kMsgObliqueTitle, -39) + count;
        menu.ItemPictures[9] = d.ThreePoints ? "PSchraege3P" : "PSchraege4P";
    };
    tool.ActOnItem = [&d](int16_t item) {
        switch (item) {
            case 1: case 3: case 5: PickPlanePoint(d, (item - 1) / 2); break;
            case 2: case 4: case 6: EnterPointHeight(d, (item - 2) / 2); break;
            // The P4 items are only dimmed in the three-point form, so a choice of them is ignored
            // here.
            case 7: if (!d.ThreePoints) PickPlanePoint(d, 3); break;
            case 8: if (!d.ThreePoints) EnterPointHeight(d, 3); break;
            case 9:
                ErasePlaneMarkers();
                ToggleReference(d.Points, d.P.ShiftMode, d.Box);
                DrawPlaneMarkers(d);
                break;
            case 10:
                ErasePlaneMarkers();
                // On the change to four points, a P4 still at 0/0 counts as not set and moves to
                // the lower right corner of the box, keeping its height. A P4 placed earlier
                // survives switching back and forth until Compute or WriteProperty zeroes it.
                if (d.ThreePoints && d.Points[3].X == 0 && d.Points[3].Y == 0)
                    d.Points[3] = TVectorRecord{op::Point, d.Box.X2, d.Box.Y1, d.Points[3].Z};
                d.ThreePoints = !d.ThreePoints;
                DrawPlaneMarkers(d);
                break;
            default: break;
        }
    };
    tool.Compute = [&d](bool draw) {
        if (d.ThreePoints) {
            d.Points[3] = TVectorRecord{op::Point, 0, 0, 0};
            ApplyObliquePlane3(d.Points, d.P.CombineMode, d.P.ShiftMode, draw);
        } else {
            ApplyObliquePlane4(d.Points, d.P.CombineMode, d.P.ShiftMode, draw);
        }
    };
    tool.WriteProperty = [&d] {
        // The zeros are what IsThreePointApplication looks for when the property is read again.
        if (d.ThreePoints) d.Points[3] = TVectorRecord{0, 0, 0, 0};
        SetPlanePoints(d.P, d.Points);
        WriteToolProperty(ActivePath(), d.P);
    };
    return tool;
}

// These wrappers give the function list and the command hooks a form without arguments. Run flag 0
// re-edits a stored property, 1 starts a new application.
void EditObliquePlane() { RunObliquePlaneTool(0, 1); }
void RunObliquePlane3() { RunObliquePlaneTool(1, 1); }
void RunObliquePlane4() { RunObliquePlaneTool(1, 0); }

}  // namespace

void RunObliquePlaneTool(uint16_t runFlag, uint8_t threePoints) {
    TObliqueDialog d;
    d.ThreePoints = threePoints != 0;
    RunReliefTool(ObliqueSteps(d), runFlag);
}

void RecomputeObliquePlane(int32_t n) {
    TObliquePlaneProperty p;
    ReadToolProperty(n, p);
    // An inactive property leaves before any snapshot is touched.
    if (p.CombineMode & kCombineInactive) return;
    DeleteFileQuiet(WorkFilePath(kReliefRunSnapshotFile));
    // The surface is computed only if the stored snapshot could not be applied again. Both apply
    // calls shift and resolve the stored points themselves, so these are passed just as the
    // property holds them.
    if (!ReapplyReliefSnapshot(n, p.CombineMode)) {
        if (IsThreePointApplication(p))
            ApplyObliquePlane3(PlanePointsOf(p), p.CombineMode, p.ShiftMode, false);
        else
            ApplyObliquePlane4(PlanePointsOf(p), p.CombineMode, p.ShiftMode, false);
    }
    SaveReliefSnapshot(n);
}

void RegisterObliquePlaneHooks() {
    // Re-edit and recomputation are reached through the op number, new applications through the
    // two hooks, so both registrations are needed.
    RegisterReliefToolEntries(kObliquePlaneOp, EditObliquePlane, RecomputeObliquePlane);
    RunObliquePlane3Hook = RunObliquePlane3;
    RunObliquePlane4Hook = RunObliquePlane4;
}

}  // namespace zevo
