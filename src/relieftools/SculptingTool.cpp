/*
 * Raises the working relief along the active contours by stamping a shape at evenly spaced points:
 * an ellipse, a relief file or a cushion, the last also serving as the mask of a smoothing brush.
 * RunSculptingTool edits the parameters in a dialog and RecomputeSculpting reads them back from a
 * stored property; both hand them to ComputeSculpting. That opens the float or the 16-bit work
 * raster, samples the path, prepares the state once, stamps each sample and closes the raster with
 * the combination mode. Errors travel in the state's Error and end in CalcErrorCode, in float mode
 * by way of ReliefStatus.
 */
#include "relieftools/SculptingTool.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/ArcPoints.h"
#include "core/CheckedFiles.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefMemory.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenLayout.h"
#include "core/UndoStore.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "platform/Files.h"
#include "relief/ActiveObjectsLoading.h"
#include "relief/FloatReliefWork.h"
#include "relief/ReliefCommandEntry.h"
#include "relief/ReliefWork.h"
#include "relief/ScanCrossings.h"
#include "reliefmodel/ProfileChoice.h"
#include "reliefmodel/MaskSmoothing.h"
#include "reliefmodel/PropertyObjects.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "reliefmodel/ToolPropertyFields.h"
#include "relieftools/ReliefPlacement.h"
#include "toolpath/ToolpathServices.h"
#include "ui/ChoiceMenus.h"
#include "ui/ContourPick.h"
#include "ui/Pictures.h"
#include "ui/RedrawModes.h"
#include "ui/StepValues.h"
#include "ui/VectorDrawing.h"

namespace zevo {

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
// The end of a contour reaches this much further, so that rounding never loses its last sample.
constexpr float kLengthReserve = 0.002f;
// A smaller step, such as the -1 the tool's own entries pass, asks for the default step: one cell
// width plus one cell height.
constexpr float kMinStep = 0.002f;
// The falling profile whose weights the smoothing brush uses.
constexpr int32_t kSculptSmoothingKind = 5;
// Floor for the point's height where it serves as a factor: a path at Z = 0 scales by 0.01 instead
// of giving stamps of zero size.
constexpr float kMinPointZ = 0.01f;
// Profile heights up to this value leave the cell alone in the elliptical stamp, so its flat rim
// is not lifted to the base.
constexpr float kMinStampHeight = 0.0005f;
constexpr float kMinSmoothing = 0.01f;
constexpr int16_t kCushionArcPrecision = 20;
// Raise clamps raw heights to this range before the cast to 16 bits; without it a height beyond
// the range would wrap round.
constexpr int16_t kRawLowest = -32766;
constexpr int16_t kRawHighest = 32767;
constexpr uint16_t kActiveColour = 12;
constexpr int16_t kDialogTop = 32;
// The longest relief file name a property holds.
constexpr size_t kReliefFileNameLength = 255;
// Items of the dialog.
constexpr int16_t kItemMethod = 1, kItemFile = 2, kItemSmoothing = 3, kItemMethod3D = 4, kItemRadiusA = 5,
                  kItemRadiusB = 6, kItemHeight = 7, kItemMirror = 8, kItemRotation = 9, kItemRotate = 10,
                  kItemGradient = 11, kItemOffsetX = 12, kItemOffsetY = 13, kItemLowerLimit = 14,
                  kItemFirstCombine = 15, kItemActivity = 24;

std::string Msg(int16_t n, int16_t length) { return GetMessageText(n, length); }

// ---- Stamps ------------------------------------------------------------------------------------

int32_t RoundToIndex(double v, int32_t limit) {
    // Clamped while still a double, because casting a far-off coordinate to an integer would be
    // undefined. The results -1 and limit mean outside; the callers cut them to the columns. With
    // 100 columns, 250.3 becomes 100 and then 99 as a right end, while as a left end 100 gives an
    // empty span.
    const double r = std::nearbyint(v);
    return static_cast<int32_t>(std::clamp(r, -1.0, static_cast<double>(limit)));
}

// The profile value of a fraction f of the profile's length.
float ProfileValue(const TProfileTable& t, float f) {
    // From the full length on the end height counts, not the last table entry. Below it the index
    // is cut, not rounded: with Length 1 and Step 0.01, f = 0.256 reads entry 25. The clamp keeps
    // the index inside the table.
    if (f >= 1.0f) return t.EndHeight;
    const auto i = static_cast<int32_t>(f * t.Length / t.Step);
    return t.Heights[std::clamp(i, 0, kProfileHeights - 1)];
}

// The length factor must suit the way the stamp looks heights up. StampEllipse uses a distance, so
// method 0 passes RadiusB / (1 + mirror); the cushion uses a fraction of the length and passes 1 /
// (1 + mirror). The table depends on Height too, so a change of either calls for a new one.
void GenerateSculptTable(TSculptState& s, float lengthFactor) {
    const TSculptingProperty& p = s.Params;
    const int32_t kind = p.SculptMethod == 0 ? p.GradientKind + 128 : p.GradientKind;
    GenerateProfileTable(kind, s.Table, 1.0f, p.MirrorValue, lengthFactor, p.Height);
}

// Method 0: the elliptical stamp, not rotated.
void StampEllipse(const TSculptState& s, float x, float y, float base) {
    const TReliefHeader& h = s.Raster.Header;
    // Here a is the half axis in Y and b the one in X, crosswise to the parameter names. Distances
    // are measured in Y units, which is why the table is built on RadiusB.
    const float a = s.Params.RadiusB, b = s.Params.RadiusA;
    TWorldRect box;
    box.X1 = x - b;
    box.X2 = x + b;
    box.Y1 = y - a;
    box.Y2 = y + a;
    float yStart = 0, yEnd = 0;
    GetScanRangeYRaw(yStart, yEnd, h, box);
    for (float yy = yStart; yy >= yEnd; yy -= h.CellSizeY) {
        const float dy = std::fabs(yy - y);
        // The scan range can hold a row just outside the ellipse; it has no chord.
        if (dy > a) continue;
        const int32_t row = GridRowAtY(h, yy);
        // Half the chord of the ellipse in this row. With a = 5, b = 10 and dy = 3 it is 10 x
        // sqrt(1 - 0.36) = 8.
        const float w = b * std::sqrt(std::max(0.0f, 1.0f - (dy / a) * (dy / a)));
        const int32_t c0 = std::max(RoundToIndex((x - w - h.OriginX) / h.CellSizeX, h.Columns), 0);
        const int32_t c1 = std::min(RoundToIndex((x + w - h.OriginX) / h.CellSizeX, h.Columns), h.Columns - 1);
        for (int32_t c = c0; c <= c1; ++c) {
            // The X distance is squeezed by a / b, so that the ellipse becomes a circle and one
            // radial table serves every direction. With RadiusA 10 and RadiusB 5, a cell 4 mm to
            // the side counts as 2 mm.
            const float dx = std::fabs(h.OriginX + c * h.CellSizeX - x) * a / b;
            const float r = std::sqrt(dy * dy + dx * dx);
            if (r > s.Table.Length) continue;
            const auto i = std::min(static_cast<int32_t>(r / s.Table.Step), kProfileHeights - 1);
            const float height = s.Table.Heights[i];
            // The threshold is tested before the base is added; otherwise a high lower limit would
            // raise the whole ellipse, rim included.
            if (height > kMinStampHeight) s.Raster.Raise(row, c, height + base);
        }
    }
}

// Methods 2 and 3: the cushion, scan-filled inside its elliptical outline.
void StampCushion(TSculptState& s, float x, float y, float base, float rotation) {
    const TReliefHeader& h = s.Raster.Header;
    const float ra = s.Params.RadiusA, rb = s.Params.RadiusB;
    // A cushion with a half axis below one cell is left out without an error, and the run goes on
    // with the next sample.
    if (ra < h.CellSizeX || rb < h.CellSizeY) return;
    std::vector<TVectorRecord> outline(kArcPointCapacity + 1);
    // The contour start (op 11) stands in front of the arc points, which are written from the
    // second record on; hence the one extra record in the buffer.
    outline[0] = {11, x + ra, y, 0.0f};
    int16_t count = 0;
    // The outline's own precision; the setting is put back for every later arc.
    const int16_t precision = ArcPrecision;
    ArcPrecision = kCushionArcPrecision;
    ArcToPoints2(outline.data() + 1, count, x + ra, y, 0.0f, ra, rb, 0.0f, kTwoPi);
    ArcPrecision = precision;
    // Cut to the records really filled, because the crossing search is given the vector's size.
    outline.resize(static_cast<size_t>(count) + 1);
    // The same sine and cosine turn the outline forwards here and the cell centres backwards in
    // the fill below.
    const float cs = std::cos(rotation), sn = std::sin(rotation);
    float x1 = 1e30f, y1 = 1e30f, x2 = -1e30f, y2 = -1e30f;
    for (TVectorRecord& r : outline) {
        if (rotation != 0.0f) {
            const float dx = r.X - x, dy = r.Y - y;
            r.X = x + dx * cs - dy * sn;
            r.Y = y + dx * sn + dy * cs;
        }
        // The box is taken from the turned points. The unturned radii would cut off the tips of a
        // rotated cushion.
        x1 = std::min(x1, float{r.X});
        x2 = std::max(x2, float{r.X});
        y1 = std::min(y1, float{r.Y});
        y2 = std::max(y2, float{r.Y});
    }
    TWorldRect box;
    box.X1 = x1;
    box.Y1 = y1;
    box.X2 = x2;
    box.Y2 = y2;
    float yStart = 0, yEnd = 0;
    GetScanRangeYRaw(yStart, yEnd, h, box);
    std::vector<TCrossing> crossings(kCrossingCapacity);
    for (float yy = yStart; yy >= yEnd; yy -= h.CellSizeY) {
        int16_t n = 0;
        FindCrossingsAtYRaw(outline.data(), static_cast<int32_t>(outline.size()), crossings.data(), n,
                            h.CellSizeY / 20.0, yy);
        const int32_t row = GridRowAtY(h, yy);
        // Measured from the row's own grid line and not from the scan height yy, so the profile is
        // read where the cell really lies.
        const float cy = h.OriginY + row * h.CellSizeY - y;
        // Crossings are used up in pairs from the right, each pair bounding one span. An index
        // still equal to n means that none was found, and Free = 0 takes a crossing out of the
        // next search. An odd crossing left over fills nothing.
        for (;;) {
            int16_t right = n, left = n;
            TakeLargestCrossingRaw(crossings.data(), n, right);
            if (right >= n) break;
            crossings[static_cast<size_t>(right)].Free = 0;
            TakeLargestCrossingRaw(crossings.data(), n, left);
            if (left >= n) break;
            crossings[static_cast<size_t>(left)].Free = 0;
            const int32_t c0 =
                std::max(RoundToIndex((crossings[left].Coordinate - h.OriginX) / h.CellSizeX, h.Columns), 0);
            const int32_t c1 = std::min(
                RoundToIndex((crossings[right].Coordinate - h.OriginX) / h.CellSizeX, h.Columns), h.Columns - 1);
            for (int32_t c = c0; c <= c1; ++c) {
                const float cx = h.OriginX + c * h.CellSizeX - x;
                // The inverse turn brings the cell into the cushion's own axes. At 90 degrees a
                // cell 3 mm above the centre (cx = 0, cy = 3) gets xt = 3, yt = 0 and so lies on
                // the RadiusA axis.
                const float xt = cx * cs + cy * sn, yt = -cx * sn + cy * cs;
                // The base is added even where the cushion value is 0, so cells in the span are
                // raised at least to the lower limit.
                s.Raster.Raise(row, c, SculptCushionValue(s, xt, yt) + base);
            }
        }
        // Tested after each row, since one large cushion can take long. The rows already stamped
        // stay in the raster; the error code tells the caller about the stop.
        if (ReliefEscPressed()) {
            s.Error = 1;
            return;
        }
    }
}

// Method 1: the relief file scaled to 2 RadiusA x 2 RadiusB (size times) and over its
// height range to the height factor, centred on the point and turned about it, its lowest
// level at the base.
void StampRelief(TSculptState& s, float x, float y, float size, float height, float base, float rotation) {
    const TSculptingProperty& p = s.Params;
    const TExtentsPair& f = s.Frame;
    // The factors are target size over frame size. With RadiusA 10, size 1 and a frame 40 mm wide,
    // X is scaled by 20 / 40 = 0.5. The frame must therefore come from PrepareReliefFile, for the
    // very file that is placed.
    TVectorRecord scale{};
    scale.X = 2.0f * p.RadiusA * size / (f.Max.X - f.Min.X);
    scale.Y = 2.0f * p.RadiusB * size / (f.Max.Y - f.Min.Y);
    scale.Z = height / (f.Max.Z - f.Min.Z);
    TVectorRecord at{};
    at.Op = 10;
    at.X = x;
    at.Y = y;
    at.Z = base;
    // Just one of the two work rasters is set. The float engine reports a stop in ReliefStatus and
    // the 16-bit engine in CalcErrorCode; both are turned into the state's Error, which the
    // stamping loop watches.
    if (s.FloatWork != nullptr) {
        PlaceReliefCentred(*s.FloatWork, at, scale, false, f, true, s.PlacedFile, rotation);
        if (ReliefStatus != 0) s.Error = 1;
    } else if (s.Work != nullptr) {
        PlaceReliefInFrameCentred(*s.Work, s.WorkRow, at, false, f, s.PlacedFile, scale, rotation);
        if (CalcErrorCode != 0) s.Error = 1;
    }
}

// The relief file of method 1 made ready for the state's work raster: the 16-bit engine
// reads "RELAR2.TMR" loaded from it; the float engine reads a float relief file itself and
// any other relief imported as float into "RELAR2.TMR" (its cells are two bytes, or packed).
// The 16-bit engine cannot read float cells: a float relief file is refused there.
bool PrepareReliefFile(TSculptState& s) {
    // A copy, because loading replaces the name by that of the insert work file; the parameter
    // keeps the chosen file.
    std::string name = s.Params.ReliefFile;
    // The test of the file type may touch ReliefStatus, which the float run reads later as its
    // error code, so the value is put back.
    const int16_t status = ReliefStatus;
    const bool isFloat = UpperExtension(name) != ".HRP" && IsFloatReliefFile(name);
    ReliefStatus = status;
    if (s.FloatWork != nullptr) {
        if (!isFloat) ImportReliefIntoWork2(name, kReliefFileNameLength);
        if (name.empty() || !ReadReliefFileFrame(name, s.Frame)) return false;
    } else if (s.Work != nullptr && !isFloat) {
        LoadReliefIntoWork2(name, kReliefFileNameLength);
        if (name.empty() || !ReadWorkReliefFrame(name, s.Frame)) return false;
    } else {
        return false;
    }
    // Besides feeding the engines this name decides the clean-up: DropInsertWorkFile deletes the
    // file only when it is the insert work file, not a float relief read directly.
    s.PlacedFile = name;
    return true;
}

}  // namespace

// ---- Raster -------------------------------------------------------------------------------------

void TSculptRaster::Raise(int32_t row, int32_t column, float h) const {
    // Coordinates outside the raster are dropped, so a stamp may hang over the edge. A cell only
    // ever grows: overlapping stamps leave the highest value instead of a sum, and the order of
    // the samples does not change the result.
    if (row < 0 || row >= Header.Rows || column < 0 || column >= Header.Columns) return;
    if (FloatRows) {
        float& cell = FloatRows[row][column];
        if (h > cell) cell = h;
        return;
    }
    // Rounded to raw steps and compared as a double, before the cast. With ZStep 0.01 a height of
    // 2.346 becomes 235 and replaces a cell of 234, but not one of 235.
    const double raw = std::clamp(std::nearbyint(static_cast<double>(h) / Header.ZStep), double{kRawLowest},
                                  double{kRawHighest});
    int16_t& cell = RawRows[row][column];
    if (raw > cell) cell = static_cast<int16_t>(raw);
}

// ---- Sampling -----------------------------------------------------------------------------------

bool SamplePathByStep(const TVectorRecord* records, int32_t count, float step, std::vector<TSculptSample>& samples,
                      size_t capacity) {
    std::vector<TVectorRecord> points;
    std::vector<double> lengths;
    auto sampleContour = [&]() -> bool {
        // A contour with fewer than two points gives no sample and is not an error.
        if (points.size() < 2) return true;
        // Running length at each point, in XY alone; Z is interpolated along it but does not
        // lengthen the path.
        lengths.assign(points.size(), 0.0);
        for (size_t i = 1; i < points.size(); ++i)
            lengths[i] = lengths[i - 1] + std::hypot(double{points[i].X} - points[i - 1].X,
                                                     double{points[i].Y} - points[i - 1].Y);
        lengths.back() += kLengthReserve;
        const double length = lengths.back();
        // The step is fitted so that samples fall on both ends. A 10 mm contour with step 3 has
        // length 10.002, n = 3 and stride 3.334: four samples, at 0, 3.334, 6.668 and 10.002. A
        // contour up to half a step long gives n = 0 and one sample at its start.
        const double n = std::nearbyint(length / step);
        const double stride = n >= 1 ? length / n : 0.0;
        size_t segment = 1;
        for (int64_t k = 0;; ++k) {
            const double e = static_cast<double>(k) * stride;
            if (e > length + kLengthReserve || (k > 0 && stride == 0.0)) break;
            while (segment + 1 < points.size() && lengths[segment] < e) ++segment;
            const TVectorRecord& p = points[segment - 1];
            const TVectorRecord& q = points[segment];
            const double span = lengths[segment] - lengths[segment - 1];
            // Doubled points make a segment of length 0; the fraction 0 avoids the division. The
            // clamp keeps a sample from passing the segment's end through rounding.
            const double f = span > 0 ? std::clamp((e - lengths[segment - 1]) / span, 0.0, 1.0) : 0.0;
            // The direction is brought into the range above 0 up to two pi: a segment straight to
            // the right gives two pi, not 0, and one straight down three quarters of a turn.
            float direction = std::atan2(q.Y - p.Y, q.X - p.X);
            if (direction <= 0.0f) direction += kTwoPi;
            // A full list ends the whole sampling with false; the samples gathered so far stay in
            // the vector, so the caller must go by the result.
            if (samples.size() >= capacity) return false;
            samples.push_back({10, static_cast<float>(p.X + f * (q.X - p.X)), static_cast<float>(p.Y + f * (q.Y - p.Y)),
                               static_cast<float>(p.Z + f * (q.Z - p.Z)), direction});
        }
        return true;
    };
    for (int32_t i = 0; i < count; ++i) {
        const TVectorRecord& r = records[i];
        // Op 11 closes the contour before it and opens a new one; 10 and 12 continue it, and other
        // records are skipped.
        if (r.Op == 11) {
            if (!sampleContour()) return false;
            points.clear();
            points.push_back(r);
        } else if (r.Op == 10 || r.Op == 12) {
            points.push_back(r);
        }
    }
    // The last contour has no start record after it and is sampled here.
    return sampleContour();
}

// ---- Stamping -----------------------------------------------------------------------------------

bool PrepareSculptState(TSculptState& s) {
    // Adjusts the state's own parameters to the method, dropping values it does not use.
    // ComputeSculpting gives the state a copy, so the stored property keeps what the user entered.
    // The work raster must be attached first, because method 1 picks its loader by it, and no
    // sample may be stamped before this has returned true.
    TSculptingProperty& p = s.Params;
    s.Error = 0;
    p.MirrorValue = std::clamp(p.MirrorValue, 0.0f, kSculptMaxMirror);
    switch (p.SculptMethod) {
        case 0:
            p.RotationAngle = 0;
            p.RotateMode = 0;
            p.OffsetX = p.OffsetY = 0;
            p.ReliefFile.clear();
            GenerateSculptTable(s, p.RadiusB / (1.0f + p.MirrorValue));
            return true;
        case 1:
            p.OffsetX = p.OffsetY = 0;
            p.Smoothing = 0;
            if (!SculptReliefFileUsable(p.ReliefFile) || !PrepareReliefFile(s)) {
                s.Error = 1;
                return false;
            }
            return true;
        case 2:
        case 3:
            // The smoothing brush needs a usable strength; a smaller one ends the run with an
            // error before anything is stamped.
            if (p.SculptMethod == 3 && p.Smoothing < kMinSmoothing) {
                s.Error = 1;
                return false;
            }
            p.RotationAngle = std::clamp(p.RotationAngle, -180.0f, 180.0f);
            p.ReliefFile.clear();
            if (p.SculptMethod == 2) p.Smoothing = 0;
            GenerateSculptTable(s, 1.0f / (1.0f + p.MirrorValue));
            return true;
        default:
            s.Error = 1;
            return false;
    }
}

// Two profiles are read, one along the X chord and one along the Y chord through the point, and
// joined by their geometric mean: 4 and 9 give 6. Where either is 0 the cushion is 0.
float SculptCushionValue(const TSculptState& s, float x, float y) {
    const TSculptingProperty& p = s.Params;
    const float a = p.RadiusA, b = p.RadiusB;
    // Also keeps the arguments of the two roots below positive.
    if (std::fabs(y) >= b || std::fabs(x) >= a) return 0.0f;
    // Runs from 0 at either end of a chord to 1 at its peak, which the offset moves to t = o x d.
    // With d = 10 and o = 0.5 the peak is at 5: t = -4 gives 6 / 15 = 0.4 and t = 8 gives 2 / 5 =
    // 0.4. The offset must stay between -1 and 1, as the dialog's limits of 0.9 ensure.
    auto fraction = [](float d, float t, float o) {
        if (!(d > 0)) return 0.0f;
        const float near = std::fabs(d + t);
        return near <= d * (1 + o) ? near / (d * (1 + o)) : std::fabs(t - d) / (d * (1 - o));
    };
    // Half chords of the ellipse: d along X at this y, r along Y at this x.
    const float d = a * std::sqrt(1 - (y / b) * (y / b));
    const float r = b * std::sqrt(1 - (x / a) * (x / a));
    const float vx = ProfileValue(s.Table, fraction(d, x, p.OffsetX));
    const float vy = ProfileValue(s.Table, fraction(r, y, p.OffsetY));
    return std::sqrt(std::max(0.0f, vx * vy));
}

void StampSculptPoint(TSculptState& state, const TSculptSample& sample) {
    const TSculptingProperty& p = state.Params;
    // The sign of the path's Z does not matter; its size is the factor for the 3D methods: 1
    // scales radii and height, 2 the height, 3 the lower limit. With 3, a lower limit of 2 and Z =
    // -1.5 give a base of 3.
    const float z = std::max(std::fabs(float{sample.Z}), kMinPointZ);
    const float base = p.Method3D == 3 ? p.LowerLimit * z : p.LowerLimit;
    // The fixed angle is in degrees, the path direction already in radians; the latter is added
    // when the stamp is to follow the path.
    const float rotation =
        p.RotationAngle * std::numbers::pi_v<float> / 180.0f + (p.RotateMode == 1 ? float{sample.Direction} : 0.0f);
    if (p.SculptMethod == 1) {
        // The relief takes the scaled values without a profile.
        StampRelief(state, sample.X, sample.Y, p.Method3D == 1 ? z : 1.0f,
                    p.Method3D == 1 || p.Method3D == 2 ? p.Height * z : p.Height, base, rotation);
        return;
    }
    TSculptState* s = &state;
    // The scaled values go into a copy, so the next sample starts again from the unscaled
    // parameters. The copied raster still points at the same rows.
    TSculptState scaled;
    if (p.Method3D == 1 || p.Method3D == 2) {
        scaled.Params = p;
        scaled.Raster = state.Raster;
        if (p.Method3D == 1) {
            scaled.Params.RadiusA *= z;
            scaled.Params.RadiusB *= z;
        }
        scaled.Params.Height *= z;
        // The table holds heights, and for method 0 lengths too, so it is built anew for each
        // scaled sample. With RadiusB 4, no mirror and z = 2 the length factor is 8.
        GenerateSculptTable(scaled, p.SculptMethod == 0 ? scaled.Params.RadiusB / (1.0f + p.MirrorValue)
                                                        : 1.0f / (1.0f + p.MirrorValue));
        s = &scaled;
    }
    if (p.SculptMethod == 0) StampEllipse(*s, sample.X, sample.Y, base);
    else if (p.SculptMethod == 2 || p.SculptMethod == 3) StampCushion(*s, sample.X, sample.Y, base, rotation);
    // A stop inside the scaled copy would otherwise be lost when the copy goes out of scope.
    state.Error = std::max(state.Error, s->Error);
}

// ---- The computation ----------------------------------------------------------------------------

namespace {

// Samples and stamps into the prepared raster; the error code of the run.
int32_t StampAll(TSculptState& state, float step) {
    std::vector<TVectorRecord> records;
    TWorldRect box;
    int32_t count = 0;
    LoadActiveObjectsBox(records, box, count);
    if (count < 2) return 1;
    // With cells of 0.1 x 0.1 mm the default step is 0.2 mm.
    if (step < kMinStep) step = state.Raster.Header.CellSizeX + state.Raster.Header.CellSizeY;
    std::vector<TSculptSample> samples;
    samples.reserve(1024);
    // Sampling comes before the preparation, so a path with too many samples ends the run before a
    // relief file is loaded.
    if (!SamplePathByStep(records.data(), count, step, samples)) {
        ShowErrorMessage(kMsgSculptTooManySamples);
        return 1;
    }
    if (!PrepareSculptState(state)) return state.Error;
    ReliefProgressStart(100);
    for (size_t i = 0; i < samples.size(); ++i) {
        StampSculptPoint(state, samples[i]);
        ReliefProgressStep(static_cast<int32_t>(100 * (i + 1) / samples.size()));
        if (state.Error > 0) return state.Error;
        // The elliptical stamp has no Escape test of its own, so the loop asks after every
        // sixteenth sample. The result 1 is an error code like the others.
        if (i % 16 == 15 && ReliefEscPressed()) return 1;
    }
    return 0;
}

// The insert work file a relief file of method 1 was loaded into lives as long as the
// computation.
void DropInsertWorkFile(const TSculptState& state) {
    if (state.PlacedFile == kInsertWorkFile) DeleteFileQuiet(kInsertWorkFile);
}

}  // namespace

void ComputeSculpting(const TSculptingProperty& params, float step) {
    CalcErrorCode = 0;
    TSculptState state;
    state.Params = params;
    if (FloatReliefMode) {
        TFloatReliefWork raster;
        OpenFloatReliefWork(raster);
        // No rows means the raster was not opened. The code is forced to a value other than 0, so
        // that the caller sees the failure. No insert work file has been loaded at this point.
        if (raster.RowTable.empty()) {
            CalcErrorCode = ReliefStatus != 0 ? ReliefStatus : 1;
            return;
        }
        state.Raster.Header = raster.Header;
        // Borrowed pointers: the raster must stay open and in place until the last stamp is done.
        state.Raster.FloatRows = raster.RowTable.data();
        state.FloatWork = &raster;
        const int32_t error = StampAll(state, step);
        // Set before the raster is closed, so that closing sees the stopped run.
        if (error != 0) ReliefStatus = static_cast<int16_t>(error);
        // Skipped after an error, since a half-stamped mask would smooth just part of the path.
        if (error == 0 && state.Params.SculptMethod == 3) {
            // The smoothing brush: the stamps are the mask, their height scales the radius.
            TFloatRelief relief;
            if (LoadFloatReliefFlipped(relief)) {
                SmoothByMask(relief, raster, kSculptSmoothingKind, state.Params.Smoothing, 1.0f, false);
            } else {
                ReliefStatus = 1;
            }
        }
        // Closing also runs after an error. The combination mode is applied here and not during
        // the stamping.
        CloseFloatReliefWork(raster, true, static_cast<uint8_t>(params.CombineMode));
        CalcErrorCode = ReliefStatus;
        DropInsertWorkFile(state);
        return;
    }
    TReliefWork raster;
    int32_t snapshot = 0;
    OpenReliefWork(raster, snapshot);
    if (raster.RowTable.empty()) {
        // A more exact code set while opening is kept.
        if (CalcErrorCode == 0) CalcErrorCode = 1;
        return;
    }
    state.Raster.Header = raster.Header;
    state.Raster.RawRows = raster.RowTable.data();
    state.Work = &raster;
    const int32_t error = StampAll(state, step);
    // The 16-bit run carries its error in CalcErrorCode; it too must be set before
    // CloseReliefWork.
    if (error != 0) CalcErrorCode = error;
    if (error == 0 && state.Params.SculptMethod == 3) {
        TMemoryRelief relief;
        LoadReliefRowsFlipped(WorkFilePath(kReliefWorkFile), relief);
        // Without the relief's rows there is nothing to smooth, and the run counts as failed.
        if (!relief.Raw.empty()) {
            SmoothByMaskRaw(relief.Raw, raster, kSculptSmoothingKind, state.Params.Smoothing, 1.0f, false);
        } else {
            CalcErrorCode = 1;
        }
    }
    CloseReliefWork(raster, snapshot, static_cast<uint8_t>(params.CombineMode));
    DropInsertWorkFile(state);
}

// ---- Texts --------------------------------------------------------------------------------------

std::string SculptMethodName(int16_t method) {
    switch (method) {
        case 0: return Msg(kMsgSculptPoint, -39);
        case 1: return GetMessageText(kMsgSculptReliefFile, -19);
        case 2: return Msg(kMsgSculptCushion, -39);
        case 3: return "Smooth";
        default: return Msg(kMsgSculptError, -39);
    }
}

std::string SculptMethod3DName(int16_t method) {
    switch (method) {
        case 0: return Msg(5105, -39);
        case 1: return Msg(5106, -39);
        case 2: return Msg(5107, -39);
        case 3: return Msg(5108, -39);
        default: return Msg(kMsgSculptError, -39);
    }
}

// Kind 3 has no name of its own and shows the error text; the dialog steps from 2 to 4.
std::string SculptGradientName(int16_t kind) {
    switch (kind) {
        case 0: return Msg(101, -39);
        case 1: return "Linear";
        case 2: return "Radius";
        case 4: return Msg(kMsgSculptParabolic, -39);
        case 5: return "Cubic";
        default: return Msg(kMsgSculptError, -39);
    }
}

std::string SculptGradientPicture(int16_t kind) {
    switch (kind) {
        case 0: return "RelSprung";
        case 1: return "RelLLin";
        case 2: return "_RELLRADIUS";
        case 4: return "RelLParab";
        case 5: return "RelLCUBIC";
        default: return "Fehler";
    }
}

// A packed file is judged by its size alone, any other by a header with rows, columns and cell
// sizes above 0. ReliefStatus is put back afterwards, so a check made for the dialog leaves no
// error behind.
bool SculptReliefFileUsable(const std::string& name) {
    if (name.empty() || !platform::IsRegularFile(name)) return false;
    if (UpperExtension(name) == ".HRP") return ReliefFileSizeOnDisk(name) > 1;
    TReliefHeader header{};
    const int16_t status = ReliefStatus;
    ReadReliefHeaderQuiet(name, header);
    const bool usable = ReliefStatus == 0 && header.Rows > 0 && header.Columns > 0 && header.CellSizeX > 0 &&
                        header.CellSizeY > 0;
    ReliefStatus = status;
    return usable;
}

// ---- The dialog and the entries -----------------------------------------------------------------

namespace {

// The relief file check of method 1: a missing file is reported and its name cleared.
bool ReliefFileReady(TSculptingProperty& p) {
    // Methods that use no relief file pass at once, whatever name is stored.
    if (p.SculptMethod != 1) return true;
    if (SculptReliefFileUsable(p.ReliefFile)) return true;
    ShowError(Msg(kMsgSculptReliefFileMissing, -39));
    p.ReliefFile.clear();
    return false;
}

std::string ValueText(float v) { return FormatNumber(0, 3, v); }

void FillMenu(TChoiceMenu& menu, const TSculptingProperty& p, bool isNew) {
    InitChoiceMenu(menu);
    menu.Title = "Sculpting";
    menu.X = static_cast<int16_t>(ScreenWidth - 1);
    menu.Y = static_cast<int16_t>(GraphicArea.Y1 + kDialogTop);
    const int16_t m = p.SculptMethod;
    // Item numbers count from 1, the menu's arrays from 0. Items the method does not use get state
    // 19 in place of 17.
    auto item = [&](int16_t i, const std::string& text, const char* picture, bool applies) {
        menu.Items[i - 1] = text;
        menu.ItemPictures[i - 1] = picture;
        menu.ItemStates[i - 1] = applies ? 17 : 19;
    };
    // The menu shows the file name without its folder; both kinds of slash are accepted.
    std::string base = p.ReliefFile;
    const size_t slash = base.find_last_of("\\/");
    if (slash != std::string::npos) base = base.substr(slash + 1);
    item(kItemMethod, Msg(kMsgSculptMethod, -20) + ": " + SculptMethodName(m), "Relief", true);
    item(kItemFile, Msg(kMsgSculptReliefFile, -19) + ": \"" + base + "\"", "Relief", m == 1);
    item(kItemSmoothing, Msg(kMsgSculptSmoothing, -20) + ": " + ValueText(p.Smoothing), "GlattLinie", m == 3);
    item(kItemMethod3D, Msg(5104, -39) + ": " + SculptMethod3DName(p.Method3D), "Relief", true);
    item(kItemRadiusA, Msg(kMsgSculptRadiusA, -20) + ": " + ValueText(p.RadiusA), "ProjER", true);
    item(kItemRadiusB, Msg(kMsgSculptRadiusB, -20) + ": " + ValueText(p.RadiusB), "ProjER", true);
    item(kItemHeight, Msg(251, -39) + " " + ValueText(p.Height), "ProjEZ", true);
    item(kItemMirror, Msg(kMsgSculptMirror, -20) + ": " + ValueText(p.MirrorValue), "RelSpiegFla", m != 1);
    item(kItemRotation, Msg(kMsgSculptRotation, -20) + ": " + ValueText(p.RotationAngle), "DreheWagger", m >= 1);
    std::string yesNo = Msg(p.RotateMode == 1 ? 100 : 101, 5);
    item(kItemRotate, Msg(kMsgSculptRotate, -20) + ": " + yesNo, "DREHEN", m >= 1);
    const std::string gradientPicture = SculptGradientPicture(p.GradientKind);
    item(kItemGradient, Msg(kMsgSculptGradient, -20) + ": " + SculptGradientName(p.GradientKind),
         gradientPicture.c_str(), m != 1);
    item(kItemOffsetX, Msg(kMsgSculptOffset, -20) + " X " + ValueText(p.OffsetX), "PPosEingabe", m >= 2);
    item(kItemOffsetY, Msg(kMsgSculptOffset, -20) + " Y " + ValueText(p.OffsetY), "PPosEingabe", m >= 2);
    item(kItemLowerLimit, Msg(kMsgSculptLowerLimit, -20) + ": " + ValueText(p.LowerLimit), "GrenzeUnten", true);
    FillCombineModeMenu(menu, kItemFirstCombine | 64 | 128 | 256, static_cast<uint8_t>(p.CombineMode), "_SCULPING",
                        true, isNew);
}

void Stepped(const std::string& caption, float& value, float minimum, float maximum, float step) {
    uint8_t exitCode = 0;
    InputValueStepped(caption, 0, value, minimum, maximum, step, exitCode);
}

// The dialog; true on OK.
bool RunSculptingDialog(TSculptingProperty& p, bool isNew) {
    // In the order of the menu items from kItemFirstCombine on: choice 17 reads entry 2,
    // kCombineCopy. The nine entries fill items 15 to 23, just before the activity item 24, so a
    // change must keep table and item numbers together.
    static constexpr uint8_t kModes[] = {kCombineAdd, kCombineSub, kCombineCopy, kCombineAnd, kCombineOr,
                                         kCombineMinusOr, kCombineInvert, kCombineScale, kCombineAndClear};
    for (;;) {
        TChoiceMenu menu;
        // Built anew after each choice, since a new method changes texts and item states.
        FillMenu(menu, p, isNew);
        RunChoiceMenuWide(menu);
        const int16_t choice = menu.Choice;
        // Changes are made directly in p, also when the dialog is then cancelled; the caller uses
        // p only after true.
        if (choice <= 0) return false;
        if (choice > kItemActivity) return true;
        switch (choice) {
            case kItemMethod: p.SculptMethod = static_cast<int16_t>((p.SculptMethod + 1) % 4); break;
            case kItemFile: {
                std::string chosen;
                ChooseReliefFile(chosen, kReliefFileNameLength);
                // A cancelled chooser returns an empty name, and the former file stays.
                if (!chosen.empty()) p.ReliefFile = chosen;
                break;
            }
            case kItemSmoothing: Stepped(Msg(kMsgSculptSmoothing, -20), p.Smoothing, 0.01f, 100, 0.1f); break;
            case kItemMethod3D: p.Method3D = static_cast<int16_t>((p.Method3D + 1) % 4); break;
            case kItemRadiusA: Stepped(Msg(kMsgSculptRadiusA, -20), p.RadiusA, 0.01f, 100, 0.1f); break;
            case kItemRadiusB: Stepped(Msg(kMsgSculptRadiusB, -20), p.RadiusB, 0.01f, 100, 0.1f); break;
            case kItemHeight: Stepped(Msg(5107, -39), p.Height, 0.01f, 100, 0.1f); break;
            case kItemMirror: Stepped(Msg(kMsgSculptMirror, -20), p.MirrorValue, 0, kSculptMaxMirror, 0.1f); break;
            case kItemRotation: Stepped(Msg(kMsgSculptRotation, -20), p.RotationAngle, -180, 180, 1); break;
            case kItemRotate: p.RotateMode = p.RotateMode == 1 ? 0 : 1; break;
            case kItemGradient: {
                // Successor of each kind: 0, 1, 2, 4, 5 and back to 0. A stored 3 moves on to 4,
                // and a value outside the table restarts at 0.
                static constexpr int16_t kNext[] = {1, 2, 4, 4, 5, 0};
                p.GradientKind = p.GradientKind >= 0 && p.GradientKind <= 5 ? kNext[p.GradientKind] : 0;
                break;
            }
            case kItemOffsetX: Stepped(Msg(kMsgSculptOffset, -20) + " X", p.OffsetX, -0.9f, 0.9f, 0.1f); break;
            case kItemOffsetY: Stepped(Msg(kMsgSculptOffset, -20) + " Y", p.OffsetY, -0.9f, 0.9f, 0.1f); break;
            case kItemLowerLimit: EnterToolHeight(Msg(kMsgSculptLowerLimit, -20), p.LowerLimit, 0, false); break;
            // Flips the inactive flag and leaves the combination mode as it is; the default case
            // below does the reverse and keeps the flag.
            case kItemActivity: p.CombineMode = static_cast<int16_t>((p.CombineMode ^ kCombineInactive) & 0xFF); break;
            default: {
                const uint8_t mode = kModes[choice - kItemFirstCombine];
                p.CombineMode = static_cast<int16_t>((p.CombineMode & kCombineInactive) | mode);
                break;
            }
        }
    }
}

void RunNewSculpting() { RunSculptingTool(1); }
void EditSculpting() { RunSculptingTool(0); }

}  // namespace

void RunSculptingTool(int newApplication) {
    // A new application computes at once and files the objects. An edit changes just the stored
    // property and drops the run snapshot; the relief itself is recomputed through
    // RecomputeSculpting.
    const bool isNew = newApplication == 1;
    const std::string active = WorkFilePath(kActiveObjectsFile);
    if (isNew) {
        if (!CheckReliefPresent()) return;
        if (GetRecordCountQuiet(active) <= 0) return;
        DrawVectorFile(active, platform::R2_COPYPEN, kActiveColour, 0);
    } else if (GetRecordCountQuiet(active) <= 0) {
        return;
    }
    TSculptingProperty p;
    int32_t number = 0;
    FindObjectProperty(active, 0, number);
    if (!isNew && number > 0) {
        ReadToolProperty(number, p);
        // Reports a missing relief file before the dialog opens, so that another can be chosen
        // there.
        ReliefFileReady(p);
    } else {
        p = TSculptingProperty{};
        ZeroFirstActiveZ();
    }
    const bool accepted = RunSculptingDialog(p, isNew);
    if (accepted) {
        if (isNew) {
            DeleteFileQuiet(WorkFilePath(kReliefRunSnapshotFile));
            if (ReliefFileReady(p)) {
                // The undo copy must be taken before the computation changes the relief.
                TakeReliefUndoCopy();
                ComputeSculpting(p, -1.0f);
            }
            ConvertPenUpMoves(active, 1);
            DrawCurrentReliefHook();
        } else {
            DeleteFileQuiet(WorkFilePath(kReliefRunSnapshotFile));
        }
        // Written even when the relief file was missing and nothing was computed; the name is then
        // empty.
        WriteToolProperty(active, p);
    }
    if (isNew) {
        // The objects are filed after a cancel too, in the waiting colour. This has to come before
        // ClearActiveObjects, which would leave nothing to append.
        AppendActiveObjectsTo(ReliefObjectFileName.str(), accepted ? kColourReliefObjects : kColourWaitingObjects);
        WarnReliefRangeLimit();
    } else {
        DrawVectorFile(active, platform::R2_COPYPEN, kColourReliefObjects, 0);
    }
    ClearActiveObjects();
}

void RecomputeSculpting(int32_t n) {
    TSculptingProperty p;
    ReadToolProperty(n, p);
    // An inactive application is passed over before its file is checked, so it brings up no error
    // message.
    if (p.CombineMode & kCombineInactive) return;
    if (!ReliefFileReady(p)) return;
    // A snapshot that can be applied again replaces the whole computation. Otherwise the stamps
    // are computed afresh and the result is saved under the same number for the next time.
    if (ReapplyReliefSnapshot(n, static_cast<uint8_t>(p.CombineMode))) return;
    DeleteFileQuiet(WorkFilePath(kReliefRunSnapshotFile));
    ComputeSculpting(p, -1.0f);
    SaveReliefSnapshot(n);
}

void RegisterSculptingTool() {
    // New applications start through this hook; editing and recomputing are found by the op code
    // kSculptingOp of the stored property.
    RunNewSculptingHook = &RunNewSculpting;
    RegisterReliefToolEntries(kSculptingOp, EditSculpting, RecomputeSculpting);
}

}  // namespace zevo
