/*
 * Sweeps a profile between two guide curves and raises the relief to the surface this makes,
 * optionally following a third curve, the ridge, that sets where and how high the profile's apex
 * runs. The guides are resampled to the same number of steps; neighbouring points form strips,
 * each strip is cut into one quad per profile segment, and each quad is scanned row by row into
 * the raster. Sweep and its helpers are templates over two cell types, so 16-bit and float reliefs
 * share the geometry. For storage the curves are joined into one object with separator records,
 * which the re-edit and the recompute take apart again.
 */
#include "relieftools/GuideCurveSurfaceTool.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/RecordFiles.h"
#include "core/ReliefMemory.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "relief/FloatReliefWork.h"
#include "relief/ProjectFilePaths.h"
#include "relief/ReliefCommandEntry.h"
#include "relief/ReliefPicking.h"
#include "relief/ReliefWork.h"
#include "relief/ScanCrossings.h"
#include "relief/TriangleRaster.h"
#include "reliefmodel/ProfileStamping.h"
#include "reliefmodel/PropertyObjects.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "reliefmodel/ReliefToolServices.h"
#include "relieftools/ContourReliefTool.h"
#include "relieftools/GuideProfileEditor.h"
#include "ui/ChoiceMenus.h"
#include "ui/ObjectSelection.h"
#include "ui/RedrawModes.h"
#include "ui/Panels.h"
#include "ui/StatusLine.h"
#include "ui/StepValues.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr size_t kProfileNameLength = 255;
constexpr int16_t kGuideCombineFlags = 6;
constexpr int16_t kValueRow = 6;
constexpr uint8_t kStateNormal = 17;
constexpr uint8_t kStateDimmed = 19;
constexpr uint16_t kGuidePickColour = 16;
constexpr uint8_t kGuidePickFlags = kSelectNoPutBack | kSelectNoUndo;
// One line plus ten retries, each a twentieth of a cell lower, so a scan line moves by at most
// half a cell height.
constexpr int kQuadTries = 11;
// Two points no further apart than this in X and Y count as the same point.
constexpr double kSamePoint = 0.001;
// Tolerance, measured along the profile, within which an existing point serves as the apex instead
// of a new one.
constexpr double kApexReach = 0.005;
// Marks the apex in a profile; SplitProfileAtApex looks for it and gives it to a point it creates.
constexpr uint8_t kOpApexPoint = 16;

std::string ActivePath() { return WorkFilePath(kActiveObjectsFile); }

TVectorRecord Rec(uint8_t o, double x, double y, double z) {
    return TVectorRecord{o, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

// Widened to double before subtracting, so that close points far from the origin are not blurred
// further by float arithmetic. Z is left out.
double DistanceXY(const TVectorRecord& a, const TVectorRecord& b) {
    const double dx = static_cast<double>(b.X) - a.X, dy = static_cast<double>(b.Y) - a.Y;
    return std::sqrt(dx * dx + dy * dy);
}

bool Finite(float v) { return std::isfinite(v); }

// The dot is part of the result, so "edge.pli" gives ".PLI"; a name without a dot gives an empty
// string. Only the letters a to z are raised.
std::string UpperExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return "";
    std::string e = name.substr(dot);
    for (char& c : e)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return e;
}

}  // namespace

// ---- Levels -------------------------------------------------------------------------------------

int32_t GuideStepCount(int32_t level) {
    // Levels -3 to 4 index the table, so 0 gives 200 and 1 gives 400. A level above 4 is itself
    // the step count, 250 meaning 250 steps, and one below -3 gives 400. The clamp keeps the
    // result at 1 or more, so callers may divide by it.
    static constexpr int32_t kCounts[] = {25, 50, 100, 200, 400, 800, 1200, 1600};
    int32_t steps = 0;
    if (level > 4)
        steps = level;
    else if (level < -3)
        steps = 400;
    else
        steps = kCounts[level + 3];
    return std::clamp(steps, 1, kMaxGuideSteps);
}

std::string GuideResolutionCaption(int32_t level) {
    switch (level) {
        case -2: return GetMessageText(1053, -39);
        case -1: return GetMessageText(1052, -39);
        case 0: return "Standard";
        case 1: return GetMessageText(kMsgGuideBetter, -39);
        case 2: return GetMessageText(1043, -39);
        case 4: return GetMessageText(1051, -39);
        // Levels without a text of their own, such as 3 or a direct step count, show as a number.
        default: return std::to_string(level);
    }
}

// The menu item runs through 0, 1, 2, 4, -2, -1 and back to 0. Another stored level, such as 3 or
// 600, goes to 0 at the first click.
int32_t NextGuideResolution(int32_t level) {
    switch (level) {
        case 0: return 1;
        case 1: return 2;
        case 2: return 4;
        case 4: return -2;
        case -2: return -1;
        default: return 0;
    }
}

// ---- The profile --------------------------------------------------------------------------------

std::vector<TVectorRecord> ParseGuideProfile(const uint8_t* bytes, size_t size, bool nineByte) {
    // Turns raw file bytes into profile points. Nine-byte records hold op, X and Y and get Z 0;
    // the longer kind carries its own Z.
    std::vector<TVectorRecord> points;
    const size_t recordSize = nineByte ? sizeof(TVectorRecord2D) : sizeof(TVectorRecord);
    // The division drops an incomplete record at the end: 100 bytes of nine-byte records give 11
    // points. The cap bounds the work for a huge file.
    const size_t count = std::min(size / recordSize, static_cast<size_t>(kMaxGuideProfilePoints));
    bool leading = true;
    for (size_t i = 0; i < count; ++i) {
        TVectorRecord r{};
        if (nineByte) {
            TVectorRecord2D q{};
            std::memcpy(&q, bytes + i * recordSize, recordSize);
            r = TVectorRecord{q.Op, q.X, q.Y, 0.0f};
        } else {
            // Copied by memcpy, since the byte buffer holds no record objects and promises no
            // alignment for them.
            std::memcpy(&r, bytes + i * recordSize, recordSize);
        }
        const bool header = r.Op >= 135 && r.Op <= 139;
        // In nine-byte data ops 135 to 139 are skipped wherever they stand, in the longer kind
        // only before the first other record; later ones there are kept as points.
        if (header && (nineByte || leading)) continue;
        leading = false;
        // A point without a finite X or Y is dropped, as it would spoil the extent and the quads
        // built from it; a bad Z alone is set to 0.
        if (!Finite(r.X) || !Finite(r.Y)) continue;
        r.Z = Finite(r.Z) ? r.Z : 0.0f;
        points.push_back(r);
    }
    return points;
}

// The extension decides the record size. If the file does not open, the list is empty and
// CalcErrorCode stays set, which ApplyTo sees through Failed. An unknown extension gives an empty
// list without an error, and Sweep then does nothing.
std::vector<TVectorRecord> LoadGuideProfile(const std::string& file) {
    TFileVar f;
    AssignFileChecked(f, file);
    ResetFileChecked(f, 1, 0);
    if (CalcErrorCode != 0) return {};
    const std::string ext = UpperExtension(file);
    const bool nine = ext == ".H2R" || ext == ".PLI";
    const bool thirteen = ext == ".LG1" || ext == ".TMP";
    std::vector<uint8_t> bytes;
    if (nine || thirteen) {
        // The limit uses the larger record size, so it is enough for both kinds; ParseGuideProfile
        // applies the exact limit in records.
        const int64_t size = std::min<int64_t>(FileSizeOf(f), int64_t{kMaxGuideProfilePoints} * sizeof(TVectorRecord));
        bytes.resize(static_cast<size_t>(std::max<int64_t>(size, 0)));
        int32_t read = 0;
        if (!bytes.empty()) BlockReadLong(f, bytes.data(), static_cast<int32_t>(bytes.size()), read);
        // Cut to the bytes really read, so that a short read does not leave zero bytes to be
        // parsed as points.
        bytes.resize(static_cast<size_t>(std::max(read, 0)));
    }
    CloseFileChecked(f);
    if (!nine && !thirteen) return {};
    return ParseGuideProfile(bytes.data(), bytes.size(), nine);
}

// ---- Curves -------------------------------------------------------------------------------------

void NormaliseGuideCurve(std::vector<TVectorRecord>& curve) {
    // Gives each curve the shape ResampleGuideCurve needs: a start record followed by a point at
    // the same place. A curve from (0,0) straight to (10,0) gets a second record at (0,0); without
    // it resampling, which begins at curve[1], would lose that first segment.
    if (curve.empty()) return;
    curve[0].Op = op::ContourStart;
    if (curve.size() >= 2 && DistanceXY(curve[0], curve[1]) > kSamePoint)
        curve.insert(curve.begin() + 1, Rec(op::Point3D, curve[0].X, curve[0].Y, 0));
}

// Length in the X-Y plane; heights do not count. The step from the start record to its twin adds
// next to nothing.
double GuideCurveLength(const std::vector<TVectorRecord>& curve) {
    double length = 0;
    for (size_t i = 1; i < curve.size(); ++i) length += DistanceXY(curve[i - 1], curve[i]);
    return length;
}

std::vector<TVectorRecord> ResampleGuideCurve(const std::vector<TVectorRecord>& curve, double spacing) {
    std::vector<TVectorRecord> out;
    // Walks the curve from curve[1] and sets a point at each multiple of spacing, with Z
    // interpolated. With length 11 and spacing 4 the points lie at 0, 4 and 8, and the end at 11
    // is added because 3 is more than half a spacing.
    if (curve.size() < 2) return out;
    const TVectorRecord& first = curve[1];
    out.push_back(Rec(op::Point3D, first.X, first.Y, first.Z));
    // A curve of no length gives spacing 0 and keeps one point, which makes no strip in Sweep.
    if (!(spacing > 0)) return out;
    double running = 0;
    int64_t next = 1;
    for (size_t i = 2; i < curve.size(); ++i) {
        const TVectorRecord& a = curve[i - 1];
        const TVectorRecord& b = curve[i];
        const double length = DistanceXY(a, b);
        // Compares against next * spacing rather than a running sum of spacings, so rounding does
        // not build up. One segment may take several points; a segment of length 0 is skipped,
        // which also avoids dividing by zero.
        while (length > 0 && static_cast<double>(next) * spacing <= running + length) {
            const double t = (static_cast<double>(next) * spacing - running) / length;
            out.push_back(Rec(op::Point3D, a.X + t * (static_cast<double>(b.X) - a.X),
                              a.Y + t * (static_cast<double>(b.Y) - a.Y), a.Z + t * (static_cast<double>(b.Z) - a.Z)));
            ++next;
        }
        running += length;
    }
    const TVectorRecord& last = curve.back();
    // Also catches an end point that rounding pushed just past the last multiple, while an end
    // close to the last point is not doubled.
    if (DistanceXY(out.back(), last) > spacing / 2) out.push_back(Rec(op::Point3D, last.X, last.Y, last.Z));
    return out;
}

int32_t GuideSweepSteps(double length1, double length2, int32_t level, double cell) {
    // Steps shorter than two cells would cost time without adding detail. At level 0 (200 steps)
    // and cell 0.5, a length of 100 would give steps of 0.5, so it gets 100 / 1 = 100 steps, while
    // 300 keeps 200. The larger count, 200, serves both guides, because Sweep joins points of
    // equal index.
    const int32_t s = GuideStepCount(level);
    const double e = 2 * cell;
    auto stepsOf = [&](double length) -> int32_t {
        // Limited to 1e9 before the cast so that the value fits int32_t, and to at least 1 because
        // Sweep divides by it.
        if (e > 0 && length / s < e) return std::max<int32_t>(1, static_cast<int32_t>(std::min(length / e, 1.0e9)));
        return s;
    };
    return std::max(stepsOf(length1), stepsOf(length2));
}

std::vector<TVectorRecord> JoinGuideCurves(const std::vector<TVectorRecord>& guide1,
                                           const std::vector<TVectorRecord>& guide2,
                                           const std::vector<TVectorRecord>& zProfile) {
    // The object holds guide 1, then guide 2, then the ridge. The first record of each later curve
    // becomes an op::Point whose Z is kGuideSeparatorZ, so its own op and Z are lost. An empty
    // curve adds no separator; a missing ridge therefore reads back as empty.
    std::vector<TVectorRecord> object = guide1;
    for (const std::vector<TVectorRecord>* curve : {&guide2, &zProfile}) {
        if (curve->empty()) continue;
        const TVectorRecord first = curve->front();
        object.push_back(Rec(op::Point, first.X, first.Y, kGuideSeparatorZ));
        object.insert(object.end(), curve->begin() + 1, curve->end());
    }
    return object;
}

void ReadGuideCurveObject(const std::string& file, std::vector<TVectorRecord>& guide1,
                          std::vector<TVectorRecord>& zProfile, std::vector<TVectorRecord>& guide2) {
    // The inverse of JoinGuideCurves. Mind the parameters: the ridge comes second here but last in
    // the object, which the curves array takes into account.
    guide1.clear();
    zProfile.clear();
    guide2.clear();
    std::vector<TVectorRecord>* curves[3] = {&guide1, &guide2, &zProfile};
    int current = 0;
    for (TVectorRecord r : LoadVectorRecords(file)) {
        // The exact comparison works because the separator Z was stored unchanged. After two
        // separators a further match is kept as an ordinary point, so current stays within the
        // array. The start gets its op back and Z 0.
        if (r.Op == op::Point && r.Z == kGuideSeparatorZ && current < 2) {
            ++current;
            r = Rec(op::ContourStart, r.X, r.Y, 0);
        }
        curves[current]->push_back(r);
    }
}

// ---- The sweep ----------------------------------------------------------------------------------

namespace {

// The cells of the two relief kinds: the row of a scan line and a span raised between two
// crossings as FillTriangleSpan raises it.
struct TRawGuideCells {
    // Open has to come first and Close last; in between Span raises cells and Scale may follow
    // once all spans are in.
    TReliefWork Raster;
    int32_t SnapshotFlag = 0;
    bool Open() {
        OpenReliefWork(Raster, SnapshotFlag);
        return !Raster.RowTable.empty();
    }
    const TReliefHeader& Header() const { return Raster.Header; }
    // The row is selected before the fill, which works on the selected row. The right end comes
    // before the left in the parameters, so take care when calling.
    void Span(float y, int32_t screenRow, float zRight, float zLeft, float xRight, float xLeft) {
        SelectScanRowAtY(Raster, y);
        FillTriangleSpan(Raster, screenRow, zRight, zLeft, xRight, xLeft);
    }
    bool Failed() const { return CalcErrorCode != 0; }
    void Scale(float height) {
        TMemoryRelief m;
        m.Header = Raster.Header;
        // Moved in and out instead of copied, so no second raster is needed; the cells must go
        // back before Close merges them.
        m.Raw = std::move(Raster.Cells);
        ScaleReliefToHeight(m, height);
        Raster.Cells = std::move(m.Raw);
    }
    void Close(uint8_t mode) { CloseReliefWork(Raster, SnapshotFlag, mode); }
};

struct TFloatGuideCells {
    // The float counterpart offers the same members, since the templates below call both kinds by
    // these names. It does the span fill itself instead of calling FillTriangleSpan.
    TFloatReliefWork Raster;
    bool Open() {
        OpenFloatReliefWork(Raster);
        return ReliefStatus == 0 && !Raster.RowTable.empty();
    }
    const TReliefHeader& Header() const { return Raster.Header; }
    void Span(float y, int32_t screenRow, float zRight, float zLeft, float xRight, float xLeft) {
        SelectFloatRowAtY(Raster, y);
        // Fetched only after SelectFloatRowAtY, which sets the current row.
        float* row = FloatRowBuffer;
        const TReliefHeader& h = Raster.Header;
        if (row == nullptr || h.Columns <= 0 || !(h.CellSizeX > 0)) return;
        auto raise = [&](int32_t c, double z) {
            // Only raises: where quads overlap the highest surface stays, whatever their order.
            // NaN fails z == z and is not written.
            if (z == z && row[c] < z) row[c] = static_cast<float>(z);
        };
        const double fL = (static_cast<double>(xLeft) - h.OriginX) / h.CellSizeX;
        const double fR = (static_cast<double>(xRight) - h.OriginX) / h.CellSizeX;
        // Limited before the cast, because converting a double beyond the int32_t range is
        // undefined.
        int32_t g = static_cast<int32_t>(std::clamp(std::nearbyint(fL), -1.0e9, 1.0e9));
        int32_t m = static_cast<int32_t>(std::clamp(std::nearbyint(fR), -1.0e9, 1.0e9));
        g = std::max(g, 0);
        if (g >= h.Columns) return;
        m = std::min(m, h.Columns - 1);
        if (m < 0) return;
        if (g == m) return raise(g, zLeft);
        // An end cell whose centre lies outside the span takes the end height, so nothing is
        // extrapolated. With ends at 2.3 and 5.8, g is 2 and m is 6: cell 2 gets zLeft, cell 6
        // gets zRight, and cells 3 to 5 are interpolated.
        if (fL > g) {
            raise(g, zLeft);
            if (++g > m) return;
        }
        if (fR < m) {
            raise(m, zRight);
            if (g > --m) return;
        }
        const double dx = static_cast<double>(xRight) - xLeft;
        // Height of the span's line over the centre of column c. It uses the unclipped ends, so a
        // span cut off at the raster's edge keeps its slope.
        auto at = [&](int32_t c) {
            return dx == 0 ? static_cast<double>(zLeft)
                           : zLeft + (h.OriginX + static_cast<double>(c) * h.CellSizeX - xLeft) * (zRight - static_cast<double>(zLeft)) / dx;
        };
        const double zg = at(g), zm = at(m), slope = m > g ? (zm - zg) / (m - g) : 0.0;
        for (int32_t c = g; c <= m; ++c) raise(c, zg + slope * (c - g));
        (void)screenRow;
    }
    // Both codes are asked, since the profile loader reports through CalcErrorCode and the float
    // work through ReliefStatus.
    bool Failed() const { return ReliefStatus != 0 || CalcErrorCode != 0; }
    void Scale(float height) {
        TMemoryRelief m;
        m.Header = Raster.Header;
        m.Header.HeightKind = kHeightKindFloat;
        m.Heights = std::move(Raster.Cells);
        ScaleReliefToHeight(m, height);
        Raster.Cells = std::move(m.Heights);
    }
    void Close(uint8_t mode) {
        // Carries an error known only to CalcErrorCode, such as a profile that did not open, into
        // ReliefStatus before the float work is closed.
        if (CalcErrorCode != 0 && ReliefStatus == 0) ReliefStatus = 1;
        CloseFloatReliefWork(Raster, true, mode);
    }
};

// The corners go round the outline, so each one and the next, with the last joined to the first,
// form an edge.
struct TQuad {
    TVectorRecord C[4];
};

// One quad of the strip between the cross lines A-C and B-D for profile points k, k + 1.
TQuad BuildGuideQuad(const TVectorRecord& a, const TVectorRecord& b, const TVectorRecord& c, const TVectorRecord& d,
                     bool variable, float base, double extent, const TVectorRecord& pk1, const TVectorRecord& pk) {
    // Puts a profile point on the line between the guides: p.X / extent is the fraction of the
    // way, and p.Y plus base is added to the line's height. At extent 10, point (5, 2) on a line
    // of length 20 lands at 10 with height 2, or with variable 2 * 20 / 10 = 4. X counts from 0,
    // so a profile part must begin there; f = 0 puts it on the first guide.
    auto corner = [&](const TVectorRecord& from, const TVectorRecord& to, const TVectorRecord& p) {
        const double f = DistanceXY(from, to);
        const double factor = variable ? f / extent : 1.0;
        const double r = f > 0 ? p.X / extent : 0.0;
        return Rec(op::Point3D, from.X + r * (static_cast<double>(to.X) - from.X),
                   from.Y + r * (static_cast<double>(to.Y) - from.Y),
                   from.Z + r * (static_cast<double>(to.Z) - from.Z) + p.Y * factor + base);
    };
    // The second side is listed backwards, k + 1 before k; in the other order the outline would
    // cross itself.
    return TQuad{{corner(a, c, pk), corner(a, c, pk1), corner(b, d, pk1), corner(b, d, pk)}};
}

// Scans the quad row by row and raises the span between its two outline crossings. A quad with a
// corner that is not finite is dropped whole.
template <class Cells>
void FillGuideQuad(Cells& cells, const TQuad& q, bool draw) {
    const TReliefHeader& h = cells.Header();
    if (!(h.CellSizeY > 0)) return;
    TWorldRect box{0, q.C[0].X, q.C[0].Y, 0, q.C[0].X, q.C[0].Y};
    for (const TVectorRecord& r : q.C) {
        if (!Finite(r.X) || !Finite(r.Y) || !Finite(r.Z)) return;
        // The unary plus makes a copy, because std::min and std::max take references and packed
        // fields cannot be bound to them.
        box.X1 = std::min(+box.X1, +r.X), box.X2 = std::max(+box.X2, +r.X);
        box.Y1 = std::min(+box.Y1, +r.Y), box.Y2 = std::max(+box.Y2, +r.Y);
    }
    float yStart = 0, yEnd = 0;
    GetScanRangeY(yStart, yEnd, h, box);
    struct TCross {
        double X, Z;
    };
    for (double y0 = yStart; y0 >= yEnd; y0 -= h.CellSizeY) {
        TCross found[4];
        int n = 0;
        bool ok = false;
        double y = y0;
        // A line exactly at a corner's height could count that corner twice or not at all, so it
        // is moved down a little and tried again. With cell height 1, y0 = 5 is followed by 4.95,
        // 4.9 and so on to 4.5. The cells still go to the row of y0.
        for (int tries = 0; tries < kQuadTries && !ok; ++tries, y -= h.CellSizeY / 20.0) {
            n = 0;
            bool onCorner = false;
            for (const TVectorRecord& r : q.C) onCorner = onCorner || r.Y == y;
            if (onCorner) continue;
            for (int i = 0; i < 4; ++i) {
                const TVectorRecord& a = q.C[i];
                const TVectorRecord& b = q.C[(i + 1) % 4];
                const double dy = static_cast<double>(b.Y) - a.Y;
                // A level edge gives no crossing; the edges beside it bound the span, and dividing
                // by dy is avoided.
                if (dy == 0) continue;
                const double t = (y - a.Y) / dy;
                if (!(t >= 0 && t < 1)) continue;
                found[n++] = {a.X + t * (static_cast<double>(b.X) - a.X), a.Z + t * (static_cast<double>(b.Z) - a.Z)};
            }
            ok = n % 2 == 0;
        }
        // Reached with ok false when all tries failed; the row is then left to the neighbouring
        // quads.
        if (!ok || n < 2) continue;
        // At most four crossings: an insertion sort (std::sort's inlined loops make the
        // optimiser warn of indexes past the array).
        for (int i = 1; i < n; ++i)
            for (int j = i; j > 0 && found[j].X < found[j - 1].X; --j) std::swap(found[j], found[j - 1]);
        // The screen row goes by y0 like the raster row, and stays -1 when nothing is drawn.
        int32_t sx = 0, screenRow = -1;
        if (draw) WorldToScreenLong(0, static_cast<float>(y0), sx, screenRow);
        cells.Span(static_cast<float>(y0), screenRow, static_cast<float>(found[1].Z), static_cast<float>(found[0].Z),
                   static_cast<float>(found[1].X), static_cast<float>(found[0].X));
    }
}

// Width in X from first to last point. A single point gives 0, which makes SweepPart skip that
// part.
double ProfileExtent(const std::vector<TVectorRecord>& p) { return p.size() < 2 ? 0.0 : static_cast<double>(p.back().X) - p.front().X; }

// Cuts the strip between cross lines a-c and b-d into one quad per profile segment; a profile of 5
// points gives 4 quads. The extent must be positive, as BuildGuideQuad divides by it.
template <class Cells>
void SweepPart(Cells& cells, const TVectorRecord& a, const TVectorRecord& b, const TVectorRecord& c,
               const TVectorRecord& d, const std::vector<TVectorRecord>& profile, bool variable, float base, bool draw) {
    const double extent = ProfileExtent(profile);
    if (!(extent > 0)) return;
    for (size_t k = 0; k + 1 < profile.size(); ++k)
        FillGuideQuad(cells, BuildGuideQuad(a, b, c, d, variable, base, extent, profile[k + 1], profile[k]), draw);
}

// The left and right part of a profile at its apex (see the header of the editor).
void SplitProfileAtApex(const std::vector<TVectorRecord>& p, std::vector<TVectorRecord>& left,
                        std::vector<TVectorRecord>& right) {
    left.clear();
    right.clear();
    if (p.size() < 2) return;
    size_t apex = 0;
    // Only inner points are looked at, and the first marked one wins; an apex at either end would
    // leave one part without width.
    for (size_t i = 1; i + 1 < p.size() && apex == 0; ++i)
        if (p[i].Op == kOpApexPoint) apex = i;
    if (apex != 0) {
        left.assign(p.begin(), p.begin() + static_cast<ptrdiff_t>(apex) + 1);
        right.assign(p.begin() + static_cast<ptrdiff_t>(apex), p.end());
    } else {
        // Without a marked apex the cut lies where the path along the profile has run as far as
        // its X extent. For (0,0), (6,8), (12,0) the extent is 12; the first segment takes 10, so
        // the cut is at t = 2 / 10 of the second, at (7.2, 6.4).
        const double target = ProfileExtent(p);
        double running = 0;
        for (size_t i = 1; i < p.size() && left.empty(); ++i) {
            const double length = DistanceXY(p[i - 1], p[i]);
            const double reached = running + length;
            if (std::fabs(reached - target) <= kApexReach) {
                left.assign(p.begin(), p.begin() + static_cast<ptrdiff_t>(i) + 1);
                right.assign(p.begin() + static_cast<ptrdiff_t>(i), p.end());
            } else if (reached > target + kApexReach && length > 0) {
                const double t = (target - running) / length;
                const TVectorRecord m = Rec(kOpApexPoint, p[i - 1].X + t * (static_cast<double>(p[i].X) - p[i - 1].X),
                                            p[i - 1].Y + t * (static_cast<double>(p[i].Y) - p[i - 1].Y), 0);
                // The new point goes into both parts, so they meet without a gap.
                left.assign(p.begin(), p.begin() + static_cast<ptrdiff_t>(i));
                left.push_back(m);
                right.push_back(m);
                right.insert(right.end(), p.begin() + static_cast<ptrdiff_t>(i), p.end());
            }
            running = reached;
        }
        // The path ended before the target was reached: the left part takes the whole profile, and
        // the right keeps one point, whose extent of 0 makes no quads.
        if (left.empty()) {
            left = p;
            right.assign(1, p.back());
        }
    }
    // BuildGuideQuad measures X from 0, so the right part is moved there: X 7.2 to 12 becomes 0 to
    // 4.8. The left part is not moved.
    const float shift = right.front().X;
    for (TVectorRecord& r : right) r.X -= shift;
}

// The first segment of the Z profile whose X-Y segment crosses the line a-c within both.
bool RidgeCrossing(const TVectorRecord& a, const TVectorRecord& c, const std::vector<TVectorRecord>& ridge,
                   TVectorRecord& at) {
    // Skips the start record when a point follows it, as NormaliseGuideCurve arranges, because
    // that record carries no proper ridge height.
    const size_t first = ridge.size() > 1 && ridge[1].Op == op::Point3D ? 1 : 0;
    for (size_t j = first; j + 1 < ridge.size(); ++j) {
        const TVectorRecord& p = ridge[j];
        const TVectorRecord& q = ridge[j + 1];
        const double rx = static_cast<double>(c.X) - a.X, ry = static_cast<double>(c.Y) - a.Y;
        const double sx = static_cast<double>(q.X) - p.X, sy = static_cast<double>(q.Y) - p.Y;
        // Cross product of the two directions; 0 means parallel lines or a segment of no length,
        // for which t and u do not exist.
        const double den = rx * sy - ry * sx;
        if (den == 0) continue;
        const double wx = static_cast<double>(p.X) - a.X, wy = static_cast<double>(p.Y) - a.Y;
        const double t = (wx * sy - wy * sx) / den;  // along a-c
        const double u = (wx * ry - wy * rx) / den;  // along p-q
        if (t < 0 || t > 1 || u < 0 || u > 1) continue;
        // The height comes from the ridge, not from the line between the guides. With a (0,0), c
        // (10,0) and a ridge segment from (4,-2) at Z 1 to (4,2) at Z 3, t is 0.4 and u 0.5, so
        // the point is (4,0) at Z 2.
        at = Rec(op::Point3D, p.X + u * sx, p.Y + u * sy, p.Z + u * (static_cast<double>(q.Z) - p.Z));
        return true;
    }
    return false;
}

// Joins points of equal index on both guides into cross lines and fills the strip between each two
// neighbours. With a ridge the strip is split in two halves that meet on it, so the profile's apex
// follows the ridge.
template <class Cells>
void Sweep(Cells& cells, const std::vector<TVectorRecord>& g1, const std::vector<TVectorRecord>& g2,
           const std::vector<TVectorRecord>& profile, const std::vector<TVectorRecord>& ridge, int32_t level,
           bool variable, float base, bool draw, double cell) {
    if (g1.size() < 2 || g2.size() < 2 || profile.size() < 2) return;
    const double l1 = GuideCurveLength(g1), l2 = GuideCurveLength(g2);
    const int32_t steps = GuideSweepSteps(l1, l2, level, cell);
    // Each guide is divided by its own length, so a short and a long guide still get matching
    // points.
    const std::vector<TVectorRecord> r1 = ResampleGuideCurve(g1, l1 / steps);
    const std::vector<TVectorRecord> r2 = ResampleGuideCurve(g2, l2 / steps);
    // The end test in ResampleGuideCurve can make the lists differ in length; only indexes found
    // in both are joined.
    const size_t m = std::min(r1.size(), r2.size());
    const bool withRidge = ridge.size() >= 2;
    std::vector<TVectorRecord> left, right;
    if (withRidge) SplitProfileAtApex(profile, left, right);
    // Failure is checked before each strip, so an error raised during a fill stops the sweep.
    for (size_t d = 0; d + 1 < m && !cells.Failed(); ++d) {
        const TVectorRecord &a = r1[d], &b = r1[d + 1], &c = r2[d], &e = r2[d + 1];
        TVectorRecord p{}, q{};
        // Both cross lines must meet the ridge. Where it is too short for one of them, the whole
        // profile spans the strip instead.
        if (withRidge && RidgeCrossing(a, c, ridge, p) && RidgeCrossing(b, e, ridge, q)) {
            SweepPart(cells, a, b, p, q, left, false, base, draw);
            SweepPart(cells, p, q, c, e, right, false, base, draw);
        } else {
            SweepPart(cells, a, b, c, e, profile, withRidge ? false : variable, base, draw);
        }
    }
}

// One whole application: open, load, sweep, scale, close. Scaling acts on the work raster and must
// come before Close, which merges it by mode. A target of 0 means no scaling, and after a failure
// both sweep and scaling are left out while Close still runs.
template <class Cells>
void ApplyTo(const std::vector<TVectorRecord>& guide1, const std::vector<TVectorRecord>& guide2,
             const std::string& profileFile, const std::vector<TVectorRecord>& zProfile, int32_t level,
             bool variable, float target, float base, bool draw, uint8_t mode) {
    Cells cells;
    if (cells.Open()) {
        const TReliefHeader& h = cells.Header();
        const double cell = std::min(+h.CellSizeX, +h.CellSizeY);
        const std::vector<TVectorRecord> profile = LoadGuideProfile(profileFile);
        if (!cells.Failed()) Sweep(cells, guide1, guide2, profile, zProfile, level, variable, base, draw, cell);
        if (target != 0 && !cells.Failed()) cells.Scale(target);
    }
    cells.Close(mode);
}

}  // namespace

void ApplyGuideCurveSurface(const std::vector<TVectorRecord>& guide1, const std::vector<TVectorRecord>& guide2,
                            const std::string& profileFile, const std::vector<TVectorRecord>& zProfile,
                            int32_t level, bool variableHeight, float targetHeight, float base, bool draw,
                            uint8_t mode) {
    if (FloatReliefMode != 0)
        ApplyTo<TFloatGuideCells>(guide1, guide2, profileFile, zProfile, level, variableHeight, targetHeight, base,
                                  draw, mode);
    else
        ApplyTo<TRawGuideCells>(guide1, guide2, profileFile, zProfile, level, variableHeight, targetHeight, base,
                                draw, mode);
}

// ---- Picking ------------------------------------------------------------------------------------

bool PickGuideCurve(const std::string& prompt, std::vector<TVectorRecord>& curve) {
    // Picks one curve through the active objects and hands it back normalised. It returns false
    // with an empty curve when nothing was selected.
    curve.clear();
    ClearActiveObjects();
    WriteStatusLine(1, prompt, kColourWhite, kColourBlack);
    SignalBeep();
    // The selection draws in its own colour through a global, so the former value is put back
    // before any return.
    const uint16_t colour = XorColour;
    XorColour = kGuidePickColour;
    SelectObjectsInteractively(WorkFilePath(kParkingFile), kGuidePickFlags);
    XorColour = colour;
    RestoreStatusLine();
    if (ActiveBufferInUse == 0) return false;
    curve = LoadVectorRecords(ActivePath());
    NormaliseGuideCurve(curve);
    // Emptied once the curve is in memory, so that it does not mix with the next pick.
    CreateEmptyFile(ActivePath());
    return !curve.empty();
}

// ---- The tool -----------------------------------------------------------------------------------

namespace {

constexpr int16_t kMsgChooseGuideCurve = 5249;  // "#" stands for the curve's number

// Puts the number in place of the first "#", and returns the text unchanged if there is none.
std::string GuideCurvePrompt(int number) {
    std::string prompt = GetMessageText(kMsgChooseGuideCurve, -39);
    const size_t at = prompt.find('#');
    if (at == std::string::npos) return prompt;
    return prompt.substr(0, at).append(std::to_string(number)).append(prompt, at + 1);
}

// Holds all that the steps of one run share. The curves sit here because InputsReady or the
// picking fills them and Compute and FillItems read them later.
struct TGuideDialog {
    TGuideCurveSurfaceProperty P;
    std::vector<TVectorRecord> Guide1, Guide2, Ridge;
    TPopupPanel Preview;
};

TScreenRect PreviewRect(const TGuideDialog& d) { return PanelRect(d.Preview); }

// The closures and tool.Mode refer to d, which must outlive the steps; SetDefaults assigns into
// d.P in place, so the Mode pointer stays valid.
TReliefToolSteps GuideSteps(TGuideDialog& d) {
    TReliefToolSteps tool;
    tool.Name = "RunGuideCurveSurfaceTool";
    tool.AcceptedKinds = kAnyReliefToolKinds;
    tool.CombineFlags = kGuideCombineFlags;
    tool.AcceptPicture = "_LEITKURVE";
    tool.Mode = &d.P.CombineMode;
    tool.SeparateContoursForRecompute = false;
    tool.SetDefaults = [&d] { d.P = TGuideCurveSurfaceProperty{}; };
    tool.ReadProperty = [&d](int32_t n) { ReadToolProperty(n, d.P); };
    tool.Resolve = [&d] { ResolveProjectFile(d.P.ZProfileFile, kProfileNameLength); };
    tool.OpenDialog = [&d] {
        PlaceProfilePreviewBox2(d.Preview);
        DrawProfilePreview(d.P.ZProfileFile, PreviewRect(d));
    };
    tool.CloseDialog = [&d] { ClosePanel(d.Preview); };
    tool.FillItems = [&d](TChoiceMenu& menu) {
        menu.Title = GetMessageText(kMsgGuideSurfaceTitle, -39);
        menu.Items[0] = GetMessageText(kMsgProfileItem, -39);
        menu.ItemPictures[0] = "OEFFNEN";
        menu.Items[1] = GetMessageText(kMsgGuideResolution, -39) + GuideResolutionCaption(d.P.Resolution);
        menu.ItemPictures[1] = "_RASTERAUFLOES";
        menu.Items[2] = GetMessageText(kMsgGuideVariableHeight, -39) + GetMessageText(d.P.VariableHeight == 1 ? 100 : 101, -39);
        menu.ItemPictures[2] = "_VARHOEHE";
        // Reads the ridge when the menu is filled, so the curves must be picked or read before the
        // dialog opens.
        menu.ItemStates[2] = d.Ridge.empty() ? kStateDimmed : kStateNormal;
        menu.Items[3] = GetMessageText(kMsgLowerLimit, -39) + ": " + FormatNumber(0, 3, d.P.LowerLimit);
        menu.ItemPictures[3] = "GrenzeUnten";
        menu.Items[4] = GetMessageText(kMsgGuideTargetHeight, -39) + ":" + FormatNumber(0, 3, d.P.TargetHeight);
        menu.ItemPictures[4] = "_ZIELHOEHE";
    };
    tool.ActOnItem = [&d](int16_t item) {
        uint8_t exitCode = 0;
        // Items count from 1 here but from 0 in FillItems: case 2 changes what Items[1] shows.
        switch (item) {
            case 1: EditGuideProfile(d.P.ZProfileFile, kProfileNameLength, PreviewRect(d)); break;
            case 2: d.P.Resolution = static_cast<int16_t>(NextGuideResolution(d.P.Resolution)); break;
            case 3: d.P.VariableHeight = d.P.VariableHeight == 1 ? 0 : 1; break;
            case 4: EnterValueOrPickZ(GetMessageText(kMsgLowerLimit, -39), d.P.LowerLimit, kValueRow, false); break;
            case 5: InputValueStepped(GetMessageText(kMsgGuideTargetHeight, -39), kValueRow, d.P.TargetHeight, 0, 1000, 0.1f, exitCode); break;
            default: break;
        }
    };
    tool.InputsReady = [&d] {
        // A file of at most one byte cannot hold a record. The message names the file, and false
        // is returned before any curve is read.
        if (d.P.ZProfileFile.empty() || GetFileSizeBytes(d.P.ZProfileFile) <= 1) {
            ShowFileNotFoundMessage(d.P.ZProfileFile);
            return false;
        }
        // Fills the curves that the Compute step relies on.
        ReadGuideCurveObject(ActivePath(), d.Guide1, d.Ridge, d.Guide2);
        return true;
    };
    tool.Compute = [&d](bool draw) {
        // An object without two usable guides, such as one that lacks its separators, changes
        // nothing.
        if (d.Guide1.size() <= 1 || d.Guide2.size() <= 1) return;
        ApplyGuideCurveSurface(d.Guide1, d.Guide2, d.P.ZProfileFile, d.Ridge, d.P.Resolution, d.P.VariableHeight == 1,
                               d.P.TargetHeight, d.P.LowerLimit, draw, d.P.CombineMode);
    };
    tool.WriteProperty = [&d] {
        // Changes the name for storage, so a kernel that still needs to open the file must run
        // first.
        ProjectRelativePli(d.P.ZProfileFile, kProfileNameLength);
        WriteToolProperty(ActivePath(), d.P);
    };
    return tool;
}

void WriteActive(const std::vector<TVectorRecord>& records) { WriteVectorRecords(ActivePath(), records, false); }

// The curves as three separate objects (a cancelled application).
std::vector<TVectorRecord> SeparateCurves(const TGuideDialog& d) {
    std::vector<TVectorRecord> all;
    for (const std::vector<TVectorRecord>* c : {&d.Guide1, &d.Guide2, &d.Ridge}) all.insert(all.end(), c->begin(), c->end());
    return all;
}

void NewGuideCurveSurface(TGuideDialog& d, TReliefToolSteps& tool) {
    if (!CheckReliefPresent()) return;
    // The second guide is asked for only if the first was picked. On a cancel the curve already
    // picked goes to the parking file and is drawn as waiting, so it is not lost.
    if (!PickGuideCurve(GuideCurvePrompt(1), d.Guide1) || !PickGuideCurve(GuideCurvePrompt(2), d.Guide2)) {
        WriteVectorRecords(WorkFilePath(kParkingFile), SeparateCurves(d), true);
        DrawVectorFile(WorkFilePath(kParkingFile), platform::R2_COPYPEN, kColourWaitingObjects, 0);
        ClearActiveObjects();
        return;
    }
    // The result is ignored because the ridge is optional; an empty one gives a plain sweep.
    PickGuideCurve(GetMessageText(kMsgGuideRidgePrompt, -39), d.Ridge);
    tool.SetDefaults();
    if (!d.Guide1.empty()) d.Guide1[0].Z = 0;
    const bool accepted = RunReliefToolDialog(tool, true);
    if (!accepted) {
        WriteActive(SeparateCurves(d));
        CopyVectorFile(ActivePath(), WorkFilePath(kParkingFile), kCopyDraw, kColourWaitingObjects);
    } else {
        DeleteFileQuiet(WorkFilePath(kReliefRunSnapshotFile));
        // An inactive application leaves the relief alone, but its object and property are still
        // stored below.
        if (!(d.P.CombineMode & kCombineInactive)) {
            // Taken before the kernel touches the relief; afterwards there would be no former
            // state to go back to.
            TakeReliefUndoCopy();
            ApplyGuideCurveSurface(d.Guide1, d.Guide2, d.P.ZProfileFile, d.Ridge, d.P.Resolution,
                                   d.P.VariableHeight == 1, d.P.TargetHeight, d.P.LowerLimit, true, d.P.CombineMode);
        }
        // The order matters: the joined curves are written first, the property goes to the same
        // file next, and only then is the file copied to the relief's objects with both in it.
        WriteActive(JoinGuideCurves(d.Guide1, d.Guide2, d.Ridge));
        RedrawView("", 7);
        tool.WriteProperty();
        CopyVectorFile(ActivePath(), ReliefObjectPath(), kCopyDraw, kColourReliefObjects);
    }
    WarnReliefRangeLimit();
    ClearActiveObjects();
}

// Changes the stored object only; the relief is not computed here. The curves are read before the
// dialog, as its menu depends on the ridge.
void EditGuideCurveSurface(TGuideDialog& d, TReliefToolSteps& tool) {
    ReadGuideCurveObject(ActivePath(), d.Guide1, d.Ridge, d.Guide2);
    int32_t n = 0;
    FindObjectProperty(ActivePath(), 0, n);
    // Without a property n stays 0 and the dialog starts from the defaults.
    if (n > 0) {
        tool.ReadProperty(n);
        tool.Resolve();
    } else {
        tool.SetDefaults();
    }
    if (RunReliefToolDialog(tool, false)) {
        DeleteFileQuiet(WorkFilePath(kReliefRunSnapshotFile));
        // Written only on acceptance; after a cancel the active file keeps the object as it was,
        // and it is redrawn either way.
        WriteActive(JoinGuideCurves(d.Guide1, d.Guide2, d.Ridge));
        tool.WriteProperty();
    }
    DrawVectorFile(ActivePath(), platform::R2_COPYPEN, kColourReliefObjects, 0);
    ClearActiveObjects();
}

void EditGuideCurveSurfaceEntry() { RunGuideCurveSurfaceTool(0); }
void RunGuideCurveSurfaceCommand() { RunGuideCurveSurfaceTool(1); }

}  // namespace

void RunGuideCurveSurfaceTool(uint16_t runFlag) {
    TGuideDialog d;
    TReliefToolSteps tool = GuideSteps(d);
    // Only the low byte counts, so a flag of 256 is a re-edit like 0.
    if ((runFlag & 0xFF) != 0)
        NewGuideCurveSurface(d, tool);
    else
        EditGuideCurveSurface(d, tool);
}

void RecomputeGuideCurveSurface(int32_t n) {
    // Starts with empty curves; the InputsReady step reads them from the active object.
    TGuideDialog d;
    RecomputeReliefTool(GuideSteps(d), n);
}

void RegisterGuideCurveSurfaceHooks() {
    RegisterReliefToolEntries(kGuideCurveSurfaceOp, EditGuideCurveSurfaceEntry, RecomputeGuideCurveSurface);
    RunGuideCurveSurfaceCommandHook = RunGuideCurveSurfaceCommand;
}

}  // namespace zevo
