/*
 * Fills the area of closed contours, or the plate around them, with a repeated pattern: strands
 * stamped along lines, shapes at grid points or copies of a relief file. ComputePatternFill limits
 * the parameters, seeds the random generator and picks one of three computations by pattern
 * number. Each opens a work raster, loads the contours, lays an unturned grid over an enlarged
 * box, turns it by the angle, stamps it, empties the cells outside the contours and closes the
 * raster with the combination mode. The dialog and the recompute share one table of steps, whose
 * state lives in TPatternFillDialog. Errors travel in CalcErrorCode, and on the float relief in
 * ReliefStatus, which is copied to it at the end.
 */
#include "reliefpatterns/PatternFillTool.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <thread>

#include "core/CheckedFiles.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/Geometry.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/RandomGenerator.h"
#include "core/RecordRotation.h"
#include "core/ScreenLayout.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "platform/Files.h"
#include "relief/ActiveObjectsLoading.h"
#include "relief/FloatReliefWork.h"
#include "relief/ProjectFilePaths.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/PathReliefKernel.h"
#include "reliefmodel/PatternToolProperties.h"
#include "reliefmodel/ProfileChoice.h"
#include "reliefmodel/ProfileStamping.h"
#include "reliefmodel/ProfileTables.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "reliefmodel/ReliefToolServices.h"
#include "reliefpatterns/EllipseReliefTool.h"
#include "reliefpatterns/ShapeLibrary.h"
#include "relieftools/ContourReliefTool.h"
#include "relieftools/ReliefInsertTool.h"
#include "relieftools/ReliefPlacement.h"
#include "toolpath/ToolpathServices.h"
#include "ui/ChoiceMenus.h"
#include "ui/ParamForms.h"
#include "ui/PictureArchive.h"
#include "ui/StepValues.h"
#include "platform/SystemInfo.h"

namespace zevo {

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
constexpr size_t kNameLength = 255;
constexpr float kLeastSpacing = 0.1f, kMostSpacing = 100.0f;
constexpr float kLeastGrowth = 1.0f, kMostGrowth = 10.0f;
// The smallest closed contour is a triangle: a start record, two corners and the closing point.
constexpr int32_t kLeastContourRecords = 4;
// Flattening points of each half wave.
constexpr int kWavePoints = 10;
// The dialog: tool items 1..9, combination items from 10 with SKAL and AND (Clr), the
// activity item 18, the accept item 19.
constexpr int16_t kPatternCombineFlags = 10 | 128 | 256;
constexpr int16_t kPatternDialogOffsetY = 144;
constexpr int16_t kEntryRow = 6;
// Raw value of an empty 16-bit cell and the height of an empty float cell.
constexpr int16_t kEmptyRaw = -32767;
constexpr float kEmptyHeight = -9999.999f;
// Threads of the silent dome stamping at most.
constexpr int32_t kMostDomeThreads = 16;
// The shape chooser's picture, copied out of the picture archive.
constexpr const char* kChooserPictureFile = "FuWahl.GIF";
// The copy of the active objects while shapes overwrite them.
constexpr const char* kPatternActiveCopyFile = "VekAR1.MST";

// NaN needs its own test, because std::clamp compares it as neither below nor above the limits and
// would pass it on.
float Clamped(float v, float low, float high) {
    if (std::isnan(v)) return low;
    return std::clamp(v, low, high);
}

// The group of a pattern number: 0 relief file, 1 strands and line shapes, 2 outline
// shapes, 3 body shapes, -1 none.
int PatternGroup(int32_t pattern) {
    if (pattern == kPatternReliefElement) return 0;
    if (pattern >= 1 && pattern < kPatternFirstBody) return 1;
    // The body shapes are numbered between the line shapes and the outline shapes, so group 3 is
    // tested before group 2.
    if (pattern >= kPatternFirstBody && pattern < kPatternFirstOutline) return 3;
    if (pattern >= kPatternFirstOutline && pattern <= kPatternLast) return 2;
    return -1;
}

// ---- Random steps ---------------------------------------------------------------------------------

struct TGridSteps {
    // Held by reference, so the parameters must outlive the steps object; the grid builders keep
    // it as a local.
    const TPatternFillParams& P;
    bool Seeded;

    // A call advances the program's generator. Adding, dropping or reordering draws therefore
    // changes the picture that a given seed produces.
    float Draw() const { return static_cast<float>(Random()); }
    // The X step after a step.
    float NextX(float step) const {
        // With a seed, GrowthX sets the spread: spacing 10, growth 3 and a draw of 0.25 give 10 *
        // (-0.25 * -2 + 1) = 15, and growth 1 keeps the step at 10 whatever is drawn. Without a
        // seed the step grows geometrically: at growth 1.2 a step of 10 is followed by 12, then
        // 14.4.
        return Seeded ? P.SpacingX * ((Draw() - 0.5f) * (1 - P.GrowthX) + 1) : step * P.GrowthX;
    }
    // The Y step after a row of the strand grid's column waves.
    float NextWaveY(float step) const {
        return Seeded ? P.SpacingY * ((Draw() - 0.5f) * (1 - P.GrowthY) + 1) : step * P.GrowthY;
    }
};

// A buffer that refuses records past the limit.
struct TGridBuffer {
    std::vector<TVectorRecord>& Records;
    bool Full = false;

    void Add(uint8_t op, float x, float y, float z = 0.0f) {
        // Full stays set once a record is refused. The grid loops test it to end early, and their
        // callers get an empty list instead of a cut-off pattern.
        if (Records.size() >= static_cast<size_t>(kPatternFillRecords)) {
            Full = true;
            return;
        }
        Records.push_back(TVectorRecord{op, x, y, z});
    }
    // A quadratic Bezier from (x0, y0) through the control point to (x1, y1), flattened into
    // line points at t = 0.1 .. 1.0.
    void Bezier(float x0, float y0, float cx, float cy, float x1, float y1) {
        // Starts at k = 1 because the start point is already the last record in the buffer. The
        // last step has u = 0 and lands on the end point, so the next half wave joins on. The
        // curve reaches half the control point's offset: with a control point 4 above the line,
        // the crest at t = 0.5 is 2 above it.
        for (int k = 1; k <= kWavePoints; ++k) {
            const float t = static_cast<float>(k) / kWavePoints, u = 1 - t;
            Add(10, u * u * x0 + 2 * u * t * cx + t * t * x1, u * u * y0 + 2 * u * t * cy + t * t * y1);
        }
    }
};

// Turns the finished grid about the centre of the box it was built over. The box must be the
// enlarged one the builder received, otherwise grid and area would shift against each other.
void TurnRecords(std::vector<TVectorRecord>& records, const TWorldRect& box, float angle) {
    if (angle == 0.0f) return;
    TVectorRecord centre{};
    centre.X = (box.X1 + box.X2) / 2;
    centre.Y = (box.Y1 + box.Y2) / 2;
    RotateRecordBuffer(records.data(), static_cast<int32_t>(records.size()), centre, angle);
}

// ---- Clearing outside the contours -------------------------------------------------------------

// The X of every crossing of the contours with the line at y: a contour runs from a start
// record over its op-10 records; a segment counts when y lies in [min Y, max Y) of its ends.
// The list grows as it needs to.
void CrossingsAtY(const std::vector<TVectorRecord>& contours, int32_t count, double y, std::vector<double>& xs) {
    xs.clear();
    for (int32_t i = 1; i < count; ++i) {
        const TVectorRecord& b = contours[static_cast<size_t>(i)];
        // A record with another op begins a new contour, so no segment leads to it from the
        // contour before.
        if (b.Op != 10) continue;
        const TVectorRecord& a = contours[static_cast<size_t>(i - 1)];
        const double ay = a.Y, by = b.Y;
        // The half-open range counts a corner passed on the way up or down once: at y = 5 the
        // segment from 0 to 5 does not count and the one from 5 to 10 does. Horizontal segments
        // never match, which also keeps the division below from dividing by zero.
        if ((ay <= y && y < by) || (by <= y && y < ay)) {
            const double t = (y - ay) / (by - ay);
            xs.push_back(a.X + t * (static_cast<double>(b.X) - a.X));
        }
    }
    // ClearOutsideContours walks the list once from left to right and needs it in order.
    std::sort(xs.begin(), xs.end());
}

// Every cell whose centre lies outside the contours (even-odd) is set to the empty value;
// setCell(row, column) empties one cell. Esc (tested with show after each row) stops.
template <class EmptyCell>
bool ClearOutsideContours(const TReliefHeader& h, const std::vector<TVectorRecord>& contours, int32_t count, bool show,
                          EmptyCell emptyCell) {
    // Filled anew for each row; declaring it here lets it keep its storage between rows.
    std::vector<double> xs;
    for (int32_t row = h.Rows - 1; row >= 0; --row) {
        const double y = h.OriginY + static_cast<double>(row) * h.CellSizeY;
        CrossingsAtY(contours, count, y, xs);
        size_t next = 0;
        // Left of the first crossing a row is outside.
        bool inside = false;
        for (int32_t c = 0; c < h.Columns; ++c) {
            const double x = h.OriginX + static_cast<double>(c) * h.CellSizeX;
            // A loop rather than a single test, because several crossings can lie between two cell
            // centres and each of them flips the state. With crossings at 2 and 6, cells of size 1
            // and origin 0, columns 2 to 5 are kept and the others emptied.
            while (next < xs.size() && xs[next] <= x) {
                inside = !inside;
                ++next;
            }
            if (!inside) emptyCell(row, c);
        }
        // The keyboard is asked just when show is set; a silent run goes through to the end.
        if (show && ReliefEscPressed()) return false;
    }
    return true;
}

// The contours of the active objects and their box; with AroundContours the frame around
// the plate is appended and the box taken from all of them. False below 4 records.
bool LoadPatternContours(const TPatternFillParams& p, const TReliefHeader& h, std::vector<TVectorRecord>& contours,
                         int32_t& count, TWorldRect& box) {
    LoadActiveObjectsBox(contours, box, count);
    // The callers answer false by freeing their raster unmerged and reporting error 1.
    if (count < kLeastContourRecords) return false;
    if (p.AroundContours == 1) {
        // The added frame reverses the even-odd test: the space between frame and contours becomes
        // inside, and the area within a contour outside. The grid then has to cover the frame too,
        // hence the new box.
        TWorldRect plate = PlateRect;
        int32_t newCount = count;
        AppendFrameContour(contours, plate, h, newCount, count);
        count = newCount;
        float x1 = 100000, y1 = 100000, x2 = -100000, y2 = -100000;
        for (int32_t i = 0; i < count; ++i) {
            const TVectorRecord& r = contours[static_cast<size_t>(i)];
            // The unary plus makes a temporary value, so std::min and std::max bind no reference
            // to a field of the record itself.
            x1 = std::min(x1, +r.X);
            y1 = std::min(y1, +r.Y);
            x2 = std::max(x2, +r.X);
            y2 = std::max(y2, +r.Y);
        }
        box = TWorldRect{0, x1, y1, 0, x2, y2};
    }
    return true;
}

// A non-zero seed makes the draws repeatable, so a recompute places the pattern as before. Seed 0
// also switches off the random steps in the grids, which are then regular.
void SeedGenerator(int32_t seed) {
    if (seed != 0)
        SetRandomSeed(static_cast<uint32_t>(seed));
    else
        Randomize();
}

void ShowTooManyRecords() { ShowWarning(GetMessageText(kMsgPatternTooManyRecords, -39)); }

// ---- The strand and shape kinds ---------------------------------------------------------------

// The profile points of "SPVERL.TMP".
std::vector<TProfilePoint> WorkProfilePoints() {
    // Depends on ComputePatternFill having converted the chosen profile into this work file first.
    // When it was given no file name, whatever profile the work file holds is used.
    std::vector<TProfilePoint> points;
    ReadProfileFile(WorkFilePath(kProfileWorkFile), points);
    return points;
}

// Lays the strand lines over the area and stamps the profile along them. The float branch stamps
// from the profile points, the 16-bit branch from the resampled table; both take the height of
// raised strands from the table's first entry. ReliefStatus carries a stop in the float branch,
// CalcErrorCode in the other.
void ComputeStrandGrid(const TPatternFillParams& p, float angle, bool show) {
    const std::vector<TProfilePoint> points = WorkProfilePoints();
    auto table = std::make_unique<TProfileTable>();
    ResampleProfile(points.data(), static_cast<int32_t>(points.size()), *table, 1.0f, 1.0f);
    const auto mode = static_cast<uint8_t>(p.CombineMode);
    std::vector<TVectorRecord> contours, records;
    int32_t count = 0;
    TWorldRect box{};
    if (FloatReliefMode != 0) {
        auto state = std::make_unique<TStampState>();
        InitStampState(*state);
        OpenFloatReliefWork(state->Raster);
        // Nothing has been stamped yet, so the raster is freed instead of being closed with a
        // merge.
        if (!LoadPatternContours(p, state->Raster.Header, contours, count, box)) {
            FreeFloatWork(state->Raster);
            ReliefStatus = 1;
            CalcErrorCode = 1;
            return;
        }
        // The grid is built unturned and turned by the angle afterwards. The box is therefore
        // measured at the opposite angle, with a margin of both spacings, so that the turned lines
        // still reach the corners of the area. Without an angle no margin is added.
        RotatedBoxExtent(box, angle != 0.0f ? p.SpacingX + p.SpacingY : 0.0f, -angle);
        if (!BuildStrandGrid(p, box, angle, table->Heights[0], records)) {
            ShowTooManyRecords();
            ReliefStatus = 1;
        } else {
            state->DrawSpans = show ? 1 : 0;
            state->BaseHeight = p.BaseHeight;
            StampProfileAlongPaths(*state, records.data(), static_cast<int32_t>(records.size()), points.data(),
                                   static_cast<int32_t>(points.size()), 1);
            // Strands run past the area, and emptying the cells outside afterwards gives the
            // pattern its outline. After a stop this is skipped.
            if (ReliefStatus == 0) {
                TFloatReliefWork& r = state->Raster;
                if (!ClearOutsideContours(r.Header, contours, count, show, [&](int32_t row, int32_t c) {
                        r.RowTable[static_cast<size_t>(row)][c] = kEmptyHeight;
                    }))
                    ReliefStatus = 1;
            }
        }
        CloseFloatReliefWork(state->Raster, true, mode);
        // Copied after closing, so that a status set while closing is passed on as well.
        CalcErrorCode = ReliefStatus;
        return;
    }
    TReliefWork raster;
    int32_t snapshotFlag = 0;
    OpenReliefWork(raster, snapshotFlag);
    if (!LoadPatternContours(p, raster.Header, contours, count, box)) {
        CalcErrorCode = 1;
        FreeReliefWork(raster);
        return;
    }
    RotatedBoxExtent(box, angle != 0.0f ? p.SpacingX + p.SpacingY : 0.0f, -angle);
    if (!BuildStrandGrid(p, box, angle, table->Heights[0], records)) {
        ShowTooManyRecords();
        CalcErrorCode = 1;
    } else if (!raster.RowTable.empty()) {
        StampPathProfileRecords(records.data(), static_cast<int32_t>(records.size()), raster, *table, 0.0f, true,
                                p.BaseHeight, show, false, show, false);
        // Runs after a complete stamping alone; pressing Esc in here counts as a stop like one
        // during stamping.
        if (CalcErrorCode == 0 &&
            !ClearOutsideContours(raster.Header, contours, count, show, [&](int32_t row, int32_t c) {
                raster.RowTable[static_cast<size_t>(row)][c] = kEmptyRaw;
            }))
            CalcErrorCode = 1;
    }
    CloseReliefWork(raster, snapshotFlag, mode);
}

// The half ellipsoids of body shape 1 at every point, without drawing: the raster's rows
// are shared out in bands, one thread a band, each stamping the part of every dome that
// falls into its band. Cells only ever take the larger value, so the result is that of
// one thread stamping the domes in order.
void StampDomesInBands(TReliefWork& raster, const std::vector<TVectorRecord>& points, const TPatternFillParams& p) {
    const int32_t rows = raster.Header.Rows;
    // At least one thread, since the count divides the rows below.
    const auto threads = static_cast<int32_t>(
        std::clamp<unsigned>(platform::UsableCpuCount(), 1u, static_cast<unsigned>(kMostDomeThreads)));
    // Rounded up so that the bands cover every row: 1000 rows on 16 threads give bands of 63, and
    // the last one runs from row 945 to 999.
    const int32_t band = (rows + threads - 1) / threads;
    const float least = std::min(p.ScaleX, p.ScaleY);
    std::vector<std::thread> pool;
    for (int32_t t = 0; t < threads; ++t) {
        const int32_t low = t * band, high = std::min(rows, low + band) - 1;
        // With few rows the rounding uses them up early: 5 rows on 4 threads give bands 0-1, 2-3
        // and 4, and the fourth would begin at row 6.
        if (low > high) break;
        // low and high are captured by value because they change with the loop; the raster, points
        // and parameters are shared by reference. The bands do not overlap, so two threads have no
        // row in common.
        pool.emplace_back([&, low, high] {
            for (const TVectorRecord& point : points)
                StampEllipseRows(raster, low, high, point.X, point.Y, 0.001f - least, p.ScaleX, p.ScaleY,
                                 p.BaseHeight);
        });
    }
    // The threads read this function's arguments, so they must end before it returns. Destroying a
    // std::thread that is still joinable would also terminate the program.
    for (std::thread& th : pool) th.join();
}

// Stamps one shape at each grid point. The range the pattern number falls in selects the stamping
// function, and its position within that range the shape number.
void ComputeShapeGrid(const TPatternFillParams& p, float angle, bool show) {
    const std::vector<TProfilePoint> points = WorkProfilePoints();
    const auto mode = static_cast<uint8_t>(p.CombineMode);
    std::vector<TVectorRecord> contours, records;
    int32_t count = 0;
    TWorldRect box{};
    TReliefWork raster;
    int32_t snapshotFlag = 0;
    OpenReliefWork(raster, snapshotFlag);
    if (!LoadPatternContours(p, raster.Header, contours, count, box)) {
        CalcErrorCode = 1;
        FreeReliefWork(raster);
        return;
    }
    RotatedBoxExtent(box, angle != 0.0f ? p.SpacingX + p.SpacingY : 0.0f, -angle);
    if (!BuildShapeGrid(p, box, angle, records)) {
        ShowTooManyRecords();
        CalcErrorCode = 1;
    } else if (!raster.RowTable.empty()) {
        // The outline shapes and body shapes 2..5 write their contours into the active
        // objects, which still have to take the property and go to the relief object file:
        // a copy of them is put back afterwards.
        const std::string active = WorkFilePath(kActiveObjectsFile);
        const std::string kept = WorkFilePath(kPatternActiveCopyFile);
        const bool keepsActive = p.Pattern > kPatternFirstBody;
        if (keepsActive) CopyFileBytes(active, kept, false);
        const TProfilePoint* profile = points.data();
        const auto profileCount = static_cast<int32_t>(points.size());
        const auto flag = static_cast<uint8_t>(show ? 1 : 0);
        if (p.Pattern == kPatternFirstBody && !show) {
            StampDomesInBands(raster, records, p);
            // The domes are done, so the emptied list lets the loop below pass without stamping
            // them a second time.
            records.clear();
        }
        for (const TVectorRecord& point : records) {
            // An error or a stop in one shape ends the run before the next one begins.
            if (CalcErrorCode != 0) break;
            const float x = point.X, y = point.Y;
            // The dot is line shape 1 with 0 where the other shapes pass ScaleX. The pattern
            // number after it gives shape 1 again, this time with its ScaleX.
            if (p.Pattern == kPatternDot)
                StampLineShape(1, profile, profileCount, x, y, 1.0f, 0, 0.0f, p.ScaleY, p.BaseHeight, flag, raster);
            else if (p.Pattern < kPatternFirstBody)
                StampLineShape(static_cast<int16_t>(p.Pattern - kPatternDot), profile, profileCount, x, y, 1.0f, 0,
                               p.ScaleX, p.ScaleY, p.BaseHeight, flag, raster);
            else if (p.Pattern < kPatternFirstOutline)
                StampBodyShape(static_cast<int16_t>(p.Pattern - (kPatternFirstBody - 1)), mode, flag, x, y, 1.0f, 0,
                               p.ScaleX, p.ScaleY, p.BaseHeight, raster);
            else
                SweepOutlineShape(static_cast<int16_t>(p.Pattern - (kPatternFirstOutline - 1)), profile, profileCount,
                                  x, y, 1.0f, 0, p.ScaleX, p.ScaleY, p.BaseHeight, flag, raster);
        }
        // Stands outside the loop, so the active objects are restored after an error or a stop
        // too.
        if (keepsActive) {
            CopyFileBytes(kept, active, false);
            DeleteFileQuiet(kept);
        }
        // Uses the contours loaded into memory before stamping began, which the shapes written to
        // the active file do not affect.
        if (CalcErrorCode == 0 &&
            !ClearOutsideContours(raster.Header, contours, count, show, [&](int32_t row, int32_t c) {
                raster.RowTable[static_cast<size_t>(row)][c] = kEmptyRaw;
            }))
            CalcErrorCode = 1;
    }
    CloseReliefWork(raster, snapshotFlag, mode);
}

// ---- The relief-file kind ---------------------------------------------------------------------

// The half extents of an element's footprint: the frame scaled and turned.
void ElementHalfExtents(const TExtentsPair& frame, const TPatternFillParams& p, float elementAngle, float& hx,
                        float& hy) {
    // The upright box around a turned rectangle. A frame of 4 by 2 turned by 90 degrees gives hx =
    // 1 and hy = 2. The absolute values make the result independent of the turning direction.
    const double w = (static_cast<double>(frame.Max.X) - frame.Min.X) * p.ScaleX;
    const double h = (static_cast<double>(frame.Max.Y) - frame.Min.Y) * p.ScaleY;
    const double c = std::fabs(std::cos(elementAngle)), s = std::fabs(std::sin(elementAngle));
    hx = static_cast<float>((w * c + h * s) / 2);
    hy = static_cast<float>((w * s + h * c) / 2);
}

// Places a copy of a relief file at each grid point. Unlike the other kinds it builds no record
// list: a point is computed, turned and placed at once, so the record limit does not apply. One
// loop serves both relief kinds, with the raster in use chosen inside place and stopped.
void ComputeReliefElementGrid(const std::string& fileName, const TPatternFillParams& p, float angle, bool show) {
    const bool floatRelief = FloatReliefMode != 0;
    const auto mode = static_cast<uint8_t>(p.CombineMode);
    std::vector<TVectorRecord> contours;
    int32_t count = 0;
    TWorldRect box{};
    TReliefWork raster;
    TFloatReliefWork floatRaster;
    int32_t snapshotFlag = 0;
    std::string source = fileName;
    TExtentsPair frame{};
    bool ready = false;
    if (floatRelief) {
        OpenFloatReliefWork(floatRaster);
        ready = LoadPatternContours(p, floatRaster.Header, contours, count, box) &&
                ReadReliefFileFrame(source, frame);
    } else {
        OpenReliefWork(raster, snapshotFlag);
        ready = LoadPatternContours(p, raster.Header, contours, count, box);
        if (ready) {
            // This call replaces the file name in source by the name of a work file. An empty name
            // afterwards is treated as a failed load; otherwise the work folder's path is put in
            // front once the frame has been read.
            LoadReliefIntoWork2(source, kNameLength);
            ready = !source.empty() && ReadWorkReliefFrame(WorkFilePath(source), frame);
            if (ready) source = WorkFilePath(source);
        }
    }
    // Both objects exist as locals, but just the raster of the current relief kind was opened, so
    // that one alone is freed.
    if (!ready) {
        CalcErrorCode = 1;
        if (floatRelief) {
            ReliefStatus = 1;
            FreeFloatWork(floatRaster);
        } else {
            FreeReliefWork(raster);
        }
        return;
    }
    RotatedBoxExtent(box, angle != 0.0f ? p.SpacingX + p.SpacingY : 0.0f, -angle);
    // Both offsets end up at or below zero, and Y is subtracted while X is added. The first
    // element thus starts at or before the top left position, and an offset leaves no empty strip
    // at those edges.
    const float offsetX = NormaliseElementOffset(p.OffsetX, p.SpacingX);
    const float offsetY = NormaliseElementOffset(p.OffsetY, p.SpacingY);
    // The angle turns the grid in either case; the elements themselves turn with it on request.
    const float elementAngle = p.RotateElements == 1 ? angle : 0.0f;
    float hx = 0, hy = 0;
    ElementHalfExtents(frame, p, elementAngle, hx, hy);
    // The same pivot that TurnRecords uses for the other kinds.
    TVectorRecord centre{};
    centre.X = (box.X1 + box.X2) / 2;
    centre.Y = (box.Y1 + box.Y2) / 2;
    const TVectorRecord scale{0, p.ScaleX, p.ScaleY, p.ScaleZ};
    const bool seeded = p.Seed != 0;
    auto place = [&](float x, float y) {
        // Turning comes first, because the plate test below needs the element's final position.
        if (angle != 0.0f) RotatePointAbout(x, y, centre, angle);
        // Skips elements whose footprint misses the plate entirely; one that overlaps its edge is
        // still placed.
        if (x + hx < PlateRect.X1 || x - hx > PlateRect.X2 || y + hy < PlateRect.Y1 || y - hy > PlateRect.Y2) return;
        // The base height travels as the Z of the position.
        const TVectorRecord position{10, x, y, p.BaseHeight};
        if (floatRelief) {
            PlaceReliefCentred(floatRaster, position, scale, show, frame, true, source, elementAngle);
        } else {
            int32_t rowIndex = 0;
            PlaceReliefInFrameCentred(raster, rowIndex, position, show, frame, source, scale, elementAngle);
        }
    };
    auto stopped = [&] { return floatRelief ? ReliefStatus != 0 : CalcErrorCode != 0; };
    float yStep = p.SpacingY;
    float y = box.Y2 - p.SpacingY / 2 - offsetY;
    float start = 0, factor = 0;
    ProgressPercentInit(start, factor, box.Y1, y);
    // The body runs before the test, so even an area lower than one spacing gets a row.
    do {
        // With a seed the step varies around the spacing: spacing 10 and a draw of 0.25 give 7.5.
        // Half of the first step is also the distance from the left edge, as in the regular grid.
        float step = seeded ? static_cast<float>(Random() + 0.5) * p.SpacingX : p.SpacingX;
        float x = step / 2 + box.X1 + offsetX;
        // Continues up to one step beyond the right edge, since an element centred outside can
        // still reach into the area.
        do {
            // The shift of up to half a spacing applies to this element alone; y is left
            // unchanged, so the rows do not drift.
            const float yy = seeded ? static_cast<float>(Random() - 0.5) * p.SpacingY + y : y;
            place(x, yy);
            if (seeded) {
                step = static_cast<float>(Random() + 0.5) * p.SpacingX;
                x += step;
            } else {
                // The step is applied first and grown afterwards, so the first two elements are
                // one plain spacing apart. A new row starts again from SpacingX.
                x += step;
                step *= p.GrowthX;
            }
        } while (x <= box.X2 + step && !stopped());
        y -= yStep;
        if (!seeded) yStep *= p.GrowthY;
        ProgressPercentStep(y, start, factor);
    } while (y >= box.Y1 - yStep && !stopped());
    // As with strands, the elements overlap the edge of the area and are cut to it here, provided
    // that no error or stop came first.
    if (floatRelief) {
        if (ReliefStatus == 0 && !ClearOutsideContours(floatRaster.Header, contours, count, show,
                                                       [&](int32_t row, int32_t c) {
                                                           floatRaster.RowTable[static_cast<size_t>(row)][c] =
                                                               kEmptyHeight;
                                                       }))
            ReliefStatus = 1;
        CloseFloatReliefWork(floatRaster, true, mode);
        CalcErrorCode = ReliefStatus;
        return;
    }
    if (CalcErrorCode == 0 && !raster.RowTable.empty() &&
        !ClearOutsideContours(raster.Header, contours, count, show, [&](int32_t row, int32_t c) {
            raster.RowTable[static_cast<size_t>(row)][c] = kEmptyRaw;
        }))
        CalcErrorCode = 1;
    CloseReliefWork(raster, snapshotFlag, mode);
}

// ---- The dialog ---------------------------------------------------------------------------

// The working state of a dialog: the parameters, the mode byte of the combination items,
// the three file slots, the last shape pattern and the preview box.
struct TPatternFillDialog {
    TPatternFillParams P;
    // The dialog edits the mode through a byte pointer, so it has its own variable beside
    // P.CombineMode. The two are brought together when values are set or read, and again on
    // accept, compute and write.
    uint8_t Mode = 1;
    // One name for each group that needs a file, so switching between kinds in the dialog keeps
    // what was chosen for the others.
    std::string ReliefSlot, ProfileSlot, OutlineSlot;
    int32_t LastShape = 1;
    TScreenRect Preview;

    // The slot that belongs to the current pattern. Body shapes and unknown numbers have none and
    // give a null pointer, so callers test the group or the pointer before using it.
    std::string* Slot() {
        switch (PatternGroup(P.Pattern)) {
            case 0: return &ReliefSlot;
            case 1: return &ProfileSlot;
            case 2: return &OutlineSlot;
            default: return nullptr;
        }
    }
};

bool FileThere(const std::string& name) { return !name.empty() && platform::FileExists(name); }

void ShowPatternPreview(TPatternFillDialog& d) {
    const int group = PatternGroup(d.P.Pattern);
    // Body shapes use no file, so there is nothing to preview and the box is cleared.
    if (group == 3 || group < 0) {
        d.Preview = TScreenRect{};
        return;
    }
    d.Preview = ReliefToolPreviewBox();
    if (group == 0) {
        if (FileThere(d.ReliefSlot)) DrawReliefFilePreview(d.Preview, d.ReliefSlot, d.ReliefSlot);
        return;
    }
    // Groups 1 and 2 are left at this point, and both have a slot.
    DrawToolProfilePreview(*d.Slot(), d.Preview);
}

std::string ChooserPicture(int32_t n) {
    char text[16];
    // The limit to three digits keeps the name within the buffer; 7 becomes "Fu007.GIF".
    std::snprintf(text, sizeof text, "Fu%03d.GIF", static_cast<int>(std::clamp(n, 0, 999)));
    return text;
}

// Steps through the shape numbers in a small menu that is rebuilt on each round, because its third
// entry and its picture show the current number. The caller's pattern changes on OK alone.
void ChoosePatternShape(int32_t& pattern) {
    int32_t n = std::max(pattern, 1);
    TChoiceMenu menu;
    for (;;) {
        InitChoiceMenu(menu);
        menu.X = ScreenWidth;
        menu.Y = static_cast<int16_t>(GraphicArea.Y1 + kPatternDialogOffsetY);
        menu.Title = GetMessageText(kMsgPatternChooser, -39);
        menu.Items[0] = GetMessageText(kMsgPatternNext, -39);
        menu.ItemPictures[0] = "_PLUSNAECHSTE";
        menu.Items[1] = GetMessageText(kMsgPatternPrevious, -39);
        menu.ItemPictures[1] = "_MINUSLETZTE";
        menu.Items[2] = GetMessageText(787, -39) + ":#" + std::to_string(n);
        menu.ItemPictures[2] = "OK";
        // The side picture is a file: the archive's entry is copied out for the menu.
        const std::string picture = WorkFilePath(kChooserPictureFile);
        if (ExtractArchivePicture(kFormPictureArchive, ChooserPicture(n), picture)) {
            // When the archive has no picture for the number, the menu is shown without one.
            menu.PictureFile = picture;
            menu.PictureWidth = 96;
            menu.PictureHeight = 96;
        }
        menu.Choice = 1;
        RunChoiceMenuWide(menu);
        // The work file is reused for each number, so it is removed as soon as the menu has
        // closed.
        DeleteFileQuiet(picture);
        if (menu.Choice == 1) {
            // Stops at the last number instead of wrapping round; the step back below stops at 1
            // in the same way.
            n = std::min(n + 1, kPatternLast);
        } else if (menu.Choice == 2) {
            n = std::max(n - 1, 1);
        } else {
            if (menu.Choice == 3) pattern = n;
            return;
        }
    }
}

void NumberField(TParamField& f, int16_t caption, float value, float low, float high) {
    f.Caption = GetMessageText(caption, -39);
    f.Kind = 'S';
    f.Width = 8;
    f.Decimals = 3;
    // A stored value outside the limits is brought into range first, so the form does not open
    // with an entry it would itself refuse.
    f.Value = std::clamp(value, low, high);
    f.Minimum = low;
    f.Maximum = high;
}

// The fields are read back by position, so the order in which they are filled, the order below and
// the count of 8 must change together.
void EditGridForm(TPatternFillParams& p) {
    TParamForm form{};
    NumberField(form[0], kMsgPatternOffsetX, p.OffsetX, -10000, 10000);
    NumberField(form[1], kMsgPatternOffsetX + 1, p.OffsetY, -10000, 10000);
    NumberField(form[2], kMsgPatternGrowthX, p.GrowthX, kLeastGrowth, kMostGrowth);
    NumberField(form[3], kMsgPatternGrowthX + 1, p.GrowthY, kLeastGrowth, kMostGrowth);
    // The form holds floats, so the whole-numbered seed is converted here and rounded back when it
    // is read.
    NumberField(form[4], kMsgPatternSeed, static_cast<float>(p.Seed), 0, 100);
    NumberField(form[5], kMsgPatternScaleX, p.ScaleX, 0.1f, 10);
    NumberField(form[6], kMsgPatternScaleX + 1, p.ScaleY, 0.1f, 10);
    NumberField(form[7], kMsgPatternScaleX + 2, p.ScaleZ, 0.1f, 10);
    RunParameterFormPlain(GetMessageText(kMsgPatternGrid, -39), form, 8);
    // Leaving with exit code 3 returns before anything is copied, so the parameters keep their
    // values.
    if (ExitCode(form) == 3) return;
    p.OffsetX = form[0].Value;
    p.OffsetY = form[1].Value;
    p.GrowthX = form[2].Value;
    p.GrowthY = form[3].Value;
    p.Seed = static_cast<int32_t>(std::nearbyint(form[4].Value));
    p.ScaleX = form[5].Value;
    p.ScaleY = form[6].Value;
    p.ScaleZ = form[7].Value;
}

void EditElementForm(TPatternFillParams& p) {
    TParamForm form{};
    NumberField(form[0], kMsgPatternElementAngle, p.AngleDeg, -360, 360);
    form[1].Caption = GetMessageText(kMsgPatternTurnElements, -39);
    form[1].Kind = 'B';
    // The yes/no field carries its answer as a float, 1 or 0, and is tested against 0 when it is
    // read back.
    form[1].Value = p.RotateElements == 1 ? 1.0f : 0.0f;
    RunParameterFormPlain(GetMessageText(kMsgPatternElement, -39), form, 2);
    if (ExitCode(form) == 3) return;
    p.AngleDeg = form[0].Value;
    p.RotateElements = form[1].Value != 0 ? 1 : 0;
}

// Builds the nine tool entries from the current state. Their positions are tied to
// ActOnPatternItem, which counts from 1: Items[3] is its case 4.
void FillPatternItems(TChoiceMenu& menu, TPatternFillDialog& d) {
    auto number = [](float v) { return FormatNumber(0, 3, v); };
    const TPatternFillParams& p = d.P;
    const bool relief = p.Pattern == kPatternReliefElement;
    menu.Title = GetMessageText(kMsgPatternFillTitle, -39);
    menu.Items[0] = GetMessageText(kMsgPatternKind, -39) + ":" +
                    GetMessageText(relief ? kMsgPatternReliefFile : kMsgPatternShape, -39);
    menu.ItemPictures[0] = "Relief";
    if (relief) {
        // The folder is cut off, so the entry shows the bare file name.
        std::string base = d.ReliefSlot;
        const size_t cut = base.find_last_of("/\\");
        if (cut != std::string::npos) base = base.substr(cut + 1);
        menu.Items[1] = GetMessageText(kMsgPatternReliefFile, -39) + ":\"" + base + "\"";
        menu.ItemPictures[1] = "Relief";
    } else {
        menu.Items[1] = GetMessageText(kMsgPatternNumber, -39) + ":#" + std::to_string(p.Pattern);
        menu.ItemPictures[1] = "Parameter";
    }
    menu.Items[2] = GetMessageText(kMsgPatternProfile, -39);
    menu.ItemPictures[2] = "OEFFNEN";
    const int group = PatternGroup(p.Pattern);
    // The profile entry gets state 19 for the two groups that take no profile, relief file and
    // body shapes, and 17 otherwise.
    menu.ItemStates[2] = static_cast<uint8_t>(group == 0 || group == 3 ? 19 : 17);
    menu.Items[3] = GetMessageText(kMsgPatternSpacingX, -39) + ":" + number(p.SpacingX);
    menu.ItemPictures[3] = "_FORMABSTX";
    menu.Items[4] = GetMessageText(kMsgPatternSpacingY, -39) + ":" + number(p.SpacingY);
    menu.ItemPictures[4] = "_FORMABSTY";
    menu.Items[5] = GetMessageText(kMsgPatternGrid, -39);
    menu.ItemPictures[5] = "_FORMDABSTX";
    menu.Items[6] = GetMessageText(kMsgPatternAngle, -39) + ":" + number(p.AngleDeg);
    menu.ItemPictures[6] = "DreheWagger";
    menu.Items[7] = GetMessageText(kMsgPatternBase, -39) + ":" + number(p.BaseHeight);
    menu.ItemPictures[7] = "GrenzeUnten";
    std::string yesNo;
    GetYesNoText(p.AroundContours == 1 ? 1 : 0, yesNo);
    menu.Items[8] = GetMessageText(kMsgPatternAround, -39) + ":" + yesNo;
    menu.ItemPictures[8] = "_UmKontur";
}

void ActOnPatternItem(TPatternFillDialog& d, int16_t item) {
    TPatternFillParams& p = d.P;
    const bool relief = p.Pattern == kPatternReliefElement;
    uint8_t exitCode = 0;
    switch (item) {
        case 1:
            if (relief) {
                p.Pattern = d.LastShape;
            } else {
                // Remembers the shape before switching to the relief file, so that the next switch
                // returns to it.
                if (p.Pattern > 0) d.LastShape = p.Pattern;
                p.Pattern = kPatternReliefElement;
            }
            break;
        case 2:
            if (relief) {
                // The chooser works on a copy: if it comes back empty, the file chosen before
                // stays in the slot.
                std::string chosen = d.ReliefSlot;
                ChooseReliefFile(chosen, kNameLength);
                if (!chosen.empty()) d.ReliefSlot = chosen;
            } else {
                ChoosePatternShape(p.Pattern);
                d.LastShape = p.Pattern;
            }
            break;
        case 3: {
            const int group = PatternGroup(p.Pattern);
            // For a relief file or a body shape the entry does nothing; Slot() would also give
            // null for the latter.
            if (group == 1 || group == 2) ChooseToolProfile(*d.Slot(), kNameLength, d.Preview, group == 1 ? 1 : 0);
            break;
        }
        case 4:
            InputValueStepped(GetMessageText(kMsgPatternSpacingX, -39), kEntryRow, p.SpacingX, kLeastSpacing,
                              kMostSpacing, 0.5f, exitCode);
            break;
        case 5:
            InputValueStepped(GetMessageText(kMsgPatternSpacingY, -39), kEntryRow, p.SpacingY, kLeastSpacing,
                              kMostSpacing, 0.5f, exitCode);
            break;
        case 6: EditGridForm(p); break;
        // A relief element has a turning switch besides its angle and so needs a form; the other
        // kinds ask for the angle alone.
        case 7:
            if (relief)
                EditElementForm(p);
            else
                InputValueStepped(GetMessageText(kMsgPatternAngle, -39), kEntryRow, p.AngleDeg, -180, 360, 1.0f,
                                  exitCode);
            break;
        case 8: EnterToolHeight(GetMessageText(kMsgPatternBase, -39), p.BaseHeight, kEntryRow, false); break;
        case 9: p.AroundContours = p.AroundContours == 1 ? 0 : 1; break;
        default: break;
    }
    // An action may have changed the pattern or its file, so the preview is brought up to date
    // after each one.
    ShowPatternPreview(d);
}

// Requires that the file of the current group exists. Body shapes pass without one, and names left
// in the slots of other groups are not looked at.
bool CheckPatternAccept(TPatternFillDialog& d) {
    switch (PatternGroup(d.P.Pattern)) {
        case 0:
            if (FileThere(d.ReliefSlot)) return true;
            ShowWarning(GetMessageText(kMsgPatternNoReliefFile, -39));
            return false;
        case 1:
        case 2:
            if (FileThere(*d.Slot())) return true;
            ShowWarning(GetMessageText(kMsgChooseProfileFirst, -39));
            return false;
        default: return true;
    }
}

// The stored name into the slot of its group; the other slots emptied.
void SlotsFromProperty(TPatternFillDialog& d) {
    // An unknown pattern number leaves the slots as they are.
    const int group = PatternGroup(d.P.Pattern);
    if (group < 0) return;
    d.ReliefSlot.clear();
    d.ProfileSlot.clear();
    d.OutlineSlot.clear();
    // Resolving works on a copy, so P.FileName keeps the stored form until accepting the dialog
    // writes the slot's name into it.
    std::string name = d.P.FileName;
    if (group == 0) {
        ResolveProjectRelief(name, kNameLength);
        d.ReliefSlot = name;
    } else if (group != 3 && !name.empty()) {
        ResolveProjectFile(name, kNameLength);
        *d.Slot() = name;
    }
}

// The profile of the strands and shapes into "SPVERL.TMP"; the relief file stays as it is.
void ComputeFromParams(const TPatternFillParams& p, bool show) {
    // The stored angle is in degrees and the computation takes radians: 180 becomes about 3.1416.
    ComputePatternFill(p.FileName, p, static_cast<float>(p.AngleDeg * kDegree), show);
}

// Builds the table of steps that the shared tool code runs. The steps refer to d instead of
// copying it, so d must live as long as the table is in use.
TReliefToolSteps PatternFillSteps(TPatternFillDialog& d) {
    TReliefToolSteps tool;
    tool.Name = "RunPatternFillTool";
    tool.AcceptedKinds = kObjectsClosed;
    tool.WarningOnWrongKinds = true;
    tool.CombineFlags = kPatternCombineFlags;
    tool.AcceptPicture = "_RELMUSTERFL";
    tool.DialogOffsetY = kPatternDialogOffsetY;
    tool.JoinBeforeCompute = true;
    tool.SeparateContoursForRecompute = false;
    tool.Mode = &d.Mode;
    tool.SetDefaults = [&d] {
        d.P = TPatternFillParams{};
        d.Mode = static_cast<uint8_t>(d.P.CombineMode);
    };
    // Besides the parameters, the values derived from them have to follow: the mode byte, the
    // shape to return to and the file slots.
    tool.ReadProperty = [&d](int32_t n) {
        ReadPatternFillProperty(n, d.P);
        d.Mode = static_cast<uint8_t>(d.P.CombineMode);
        if (d.P.Pattern > 0) d.LastShape = d.P.Pattern;
        SlotsFromProperty(d);
    };
    tool.OpenDialog = [&d] { ShowPatternPreview(d); };
    tool.CloseDialog = [&d] { d.Preview = TScreenRect{}; };
    tool.FillItems = [&d](TChoiceMenu& menu) { FillPatternItems(menu, d); };
    tool.ActOnItem = [&d](int16_t item) { ActOnPatternItem(d, item); };
    tool.CheckAccept = [&d] {
        if (!CheckPatternAccept(d)) return false;
        // The slots reach the parameters here, on accept. A body shape has no slot and leaves
        // FileName unchanged.
        if (std::string* slot = d.Slot()) d.P.FileName = *slot;
        d.P.CombineMode = d.Mode;
        return true;
    };
    tool.Compute = [&d](bool draw) {
        d.P.CombineMode = d.Mode;
        ComputeFromParams(d.P, draw);
    };
    tool.WriteProperty = [&d] {
        d.P.CombineMode = d.Mode;
        // The name is made relative in a copy, because a later compute on d.P still needs the name
        // in a form that can be opened.
        TPatternFillParams stored = d.P;
        ProjectRelativePli(stored.FileName, kNameLength);
        WritePatternFillProperty(WorkFilePath(kActiveObjectsFile), stored);
    };
    return tool;
}

void EditPatternFill() { RunPatternFillTool(0); }

}  // namespace

// ---- Property ------------------------------------------------------------------------------

void ReadPatternFillProperty(int32_t n, TPatternFillParams& p) {
    // The property's field names differ from those of the parameters. The pairs here and in
    // WritePatternFillProperty must match, or a value comes back in another field.
    TPatternFillProperty s;
    ReadToolProperty(n, s);
    p.Pattern = s.FillMethod;
    p.SpacingX = s.DistanceX;
    p.SpacingY = s.DistanceY;
    p.GrowthX = s.FactorA;
    p.GrowthY = s.FactorB;
    p.Seed = s.FillOption;
    p.AngleDeg = s.Rotation;
    p.ScaleX = s.FactorC;
    p.ScaleY = s.FactorD;
    p.ScaleZ = s.FactorE;
    p.FileName = s.ShapeFile;
    p.BaseHeight = s.LowerLimit;
    p.CombineMode = s.CombineMode;
    p.AroundContours = s.FillKind;
    p.OffsetX = s.OffsetA;
    p.OffsetY = s.OffsetB;
    p.RotateElements = s.PatternOption;
}

void WritePatternFillProperty(const std::string& fileName, const TPatternFillParams& p) {
    TPatternFillProperty s;
    // The property stores 16 bits, so a larger number is held at the limit instead of wrapping to
    // a different pattern: 40000 becomes 32767. The seed below is treated alike.
    s.FillMethod = static_cast<int16_t>(std::clamp<int32_t>(p.Pattern, -32767, 32767));
    s.DistanceX = p.SpacingX;
    s.DistanceY = p.SpacingY;
    s.FactorA = p.GrowthX;
    s.FactorB = p.GrowthY;
    s.FillOption = static_cast<int16_t>(std::clamp<int32_t>(p.Seed, -32767, 32767));
    s.Rotation = p.AngleDeg;
    s.FactorC = p.ScaleX;
    s.FactorD = p.ScaleY;
    s.FactorE = p.ScaleZ;
    s.ShapeFile = p.FileName;
    s.LowerLimit = p.BaseHeight;
    s.CombineMode = p.CombineMode;
    s.FillKind = p.AroundContours;
    s.OffsetA = p.OffsetX;
    s.OffsetB = p.OffsetY;
    s.PatternOption = p.RotateElements;
    WriteToolProperty(fileName, s);
}

// The limits also bound the grid loops: without a seed a step starts at 0.1 or more and a growth
// of at least 1 never shrinks it, so x and y keep moving towards the end of the box.
void ClampPatternFillParams(TPatternFillParams& p) {
    p.SpacingX = Clamped(p.SpacingX, kLeastSpacing, kMostSpacing);
    p.SpacingY = Clamped(p.SpacingY, kLeastSpacing, kMostSpacing);
    p.GrowthX = Clamped(p.GrowthX, kLeastGrowth, kMostGrowth);
    p.GrowthY = Clamped(p.GrowthY, kLeastGrowth, kMostGrowth);
}

// ---- Grids ---------------------------------------------------------------------------------

bool BuildStrandGrid(const TPatternFillParams& p, const TWorldRect& box, float angle, float raisedZ,
                     std::vector<TVectorRecord>& records) {
    // Writes the lines of patterns 1 to 8 into records, first the rows from the top, then the
    // columns from the left, and turns them all together at the end.
    records.clear();
    TGridBuffer out{records};
    const TGridSteps steps{p, p.Seed != 0};
    const int32_t n = p.Pattern;
    // Straight rows, straight columns and both are 1, 2 and 3; waves in the same order are 4, 5
    // and 6. Pattern 7 has raised rows over straight columns, 8 raised columns over straight rows.
    const bool rowStraight = n == 1 || n == 3 || n == 8, rowWave = n == 4 || n == 6, rowRaised = n == 7;
    const bool colStraight = n == 2 || n == 3 || n == 7, colWave = n == 5 || n == 6, colRaised = n == 8;
    float xStep = p.SpacingX;
    // Rows from the top.
    float yStep = p.SpacingY;
    // Rows begin half a spacing below the top. For a top of 100, spacing 10, no offset and growth
    // 1.2 without a seed, they lie at 95, 85, 73 and 58.6.
    float y = box.Y2 - p.SpacingY / 2 + p.OffsetY;
    do {
        const float rowEnd = box.X2 + xStep;
        if (rowStraight || rowWave || rowRaised) {
            // The shift applies to this row alone, while y goes on in plain spacings. With spacing
            // 10, growth 3 and a draw of 0.75 the row lies 5 lower; growth 1 gives no shift even
            // with a seed.
            const float yy = steps.Seeded ? y + (steps.Draw() - 0.5f) * (1 - p.GrowthY) * p.SpacingY : y;
            if (rowStraight) {
                out.Add(11, box.X1, yy);
                out.Add(10, rowEnd, yy);
            } else if (rowRaised) {
                // Raised lines use ops 27 and 12 instead of 11 and 10 and carry the profile's
                // first height as their Z.
                out.Add(27, box.X1, yy, raisedZ);
                out.Add(12, rowEnd, yy, raisedZ);
            } else {
                out.Add(11, box.X1, yy);
                // Reset so that each row starts its waves with the plain spacing, whatever length
                // the row above ended on.
                xStep = p.SpacingX;
                float x0 = box.X1;
                do {
                    const float x1 = x0 + xStep;
                    // One pass draws a half wave up and one down, and the step changes between
                    // them. The next pass starts with the step that ended this one: spacing 10 and
                    // growth 2 without a seed give half waves of 10, 20, 20 and 40.
                    xStep = steps.NextX(xStep);
                    const float x2 = x1 + xStep;
                    out.Bezier(x0, yy, (x0 + x1) / 2, yy + p.SpacingY / 2, x1, yy);
                    out.Bezier(x1, yy, (x1 + x2) / 2, yy - p.SpacingY / 2, x2, yy);
                    x0 = x2;
                } while (x0 <= rowEnd && !out.Full);
            }
        }
        y -= yStep;
        if (!steps.Seeded) yStep *= p.GrowthY;
    } while (y >= box.Y1 - p.SpacingY && !out.Full);
    // Columns from the left.
    if (colStraight || colWave || colRaised) {
        // Wave rows leave their last length in xStep, so the columns have to start from the plain
        // spacing again.
        xStep = p.SpacingX;
        float x = p.SpacingX / 2 + box.X1 + p.OffsetX;
        do {
            const float xx = steps.Seeded ? x + (steps.Draw() - 0.5f) * (1 - p.GrowthX) * p.SpacingX : x;
            if (colStraight) {
                out.Add(11, xx, box.Y2);
                out.Add(10, xx, box.Y1);
            } else if (colRaised) {
                out.Add(27, xx, box.Y2, raisedZ);
                out.Add(12, xx, box.Y1, raisedZ);
            } else {
                out.Add(11, xx, box.Y2);
                // The same wave as in the rows, running downwards; it swings half a spacing's
                // control offset to the right, then to the left.
                float length = p.SpacingY;
                float y0 = box.Y2;
                do {
                    const float y1 = y0 - length;
                    length = steps.NextWaveY(length);
                    const float y2 = y1 - length;
                    out.Bezier(xx, y0, xx + p.SpacingX / 2, (y0 + y1) / 2, xx, y1);
                    out.Bezier(xx, y1, xx - p.SpacingX / 2, (y1 + y2) / 2, xx, y2);
                    y0 = y2;
                } while (y0 >= box.Y1 && !out.Full);
            }
            x += xStep;
            // With a seed a column is random twice: in the distance drawn here and in its own
            // shift above.
            xStep = steps.NextX(xStep);
        } while (x <= box.X2 + p.SpacingX && !out.Full);
    }
    // A pattern that does not fit is dropped as a whole, so the caller reports it and stamps
    // nothing.
    if (out.Full) {
        records.clear();
        return false;
    }
    TurnRecords(records, box, angle);
    return true;
}

// Writes one point for each shape, row by row from the top, and turns the points at the end like
// the strand lines.
bool BuildShapeGrid(const TPatternFillParams& p, const TWorldRect& box, float angle,
                    std::vector<TVectorRecord>& records) {
    records.clear();
    TGridBuffer out{records};
    const TGridSteps steps{p, p.Seed != 0};
    // Patterns 34 and 37 start one spacing higher and one further left than the others.
    const bool shifted = p.Pattern == 34 || p.Pattern == 37;
    float yStep = p.SpacingY;
    float y = box.Y2 - p.SpacingY / 2 + p.OffsetY + (shifted ? p.SpacingY : 0.0f);
    do {
        // Starts over in each row, so without a seed the points of all rows stand in the same
        // columns.
        float xStep = p.SpacingX;
        const float rowEnd = box.X2 + xStep;
        float x = p.SpacingX / 2 + box.X1 + p.OffsetX - (shifted ? p.SpacingX : 0.0f);
        do {
            const float yy = steps.Seeded ? y + p.SpacingY * ((steps.Draw() - 0.5f) * (1 - p.GrowthY) + 1) : y;
            out.Add(10, x, yy);
            // The step is grown before it is used, unlike in the strand columns: with spacing 10
            // and growth 1.2 a row starting at 5 goes on to 17 and 31.4.
            xStep = steps.NextX(xStep);
            x += xStep;
        } while (x <= rowEnd && !out.Full);
        y -= yStep;
        if (!steps.Seeded) yStep *= p.GrowthY;
    } while (y >= box.Y1 - p.SpacingY && !out.Full);
    if (out.Full) {
        records.clear();
        return false;
    }
    TurnRecords(records, box, angle);
    return true;
}

// Limits the offset to one spacing either way and then moves a positive one back by a full
// spacing, which is the same place in a regular grid. For spacing 10, an offset of 3 becomes -7,
// -4 stays, and 25 is first cut to 10 and gives 0.
float NormaliseElementOffset(float offset, float spacing) {
    const float v = std::clamp(offset, -spacing, spacing);
    return v > 0 ? v - spacing : v;
}

// ---- The computation and the tool ----------------------------------------------------------

void ComputePatternFill(const std::string& fileName, const TPatternFillParams& params, float angle, bool show) {
    // The limits are applied to a copy, so the values in the dialog and in the property stay as
    // entered.
    TPatternFillParams p = params;
    ClampPatternFillParams(p);
    // The stamping loops and the final clearing go by this code, so an error from an earlier run
    // would end them at once.
    CalcErrorCode = 0;
    // Has to come before the grids are built, since they draw from the generator as they go.
    SeedGenerator(p.Seed);
    if (p.Pattern == kPatternReliefElement) {
        ComputeReliefElementGrid(fileName, p, angle, show);
        return;
    }
    // A number outside the known patterns computes nothing and is not reported as an error.
    if (p.Pattern < 1 || p.Pattern > kPatternLast) return;
    const std::string profile = WorkFilePath(kProfileWorkFile);
    // The strand and shape computations read their profile from this work file. Relief elements
    // have returned above, so their file is not converted.
    if (!fileName.empty()) ConvertToMirrorProfile(fileName, profile);
    if (p.Pattern <= kPatternLastStrand)
        ComputeStrandGrid(p, angle, show);
    else
        ComputeShapeGrid(p, angle, show);
}

void RunPatternFillTool(uint16_t flag) {
    // Owns the state that the steps refer to, for the length of the whole run.
    auto d = std::make_unique<TPatternFillDialog>();
    RunReliefTool(PatternFillSteps(*d), flag);
}

void RecomputePatternFill(int32_t n) {
    auto d = std::make_unique<TPatternFillDialog>();
    TReliefToolSteps tool = PatternFillSteps(*d);
    // Replaces the dialog's reader: without a dialog the slots are not needed, and the file name
    // is resolved in its own step below.
    tool.ReadProperty = [&d](int32_t k) {
        ReadPatternFillProperty(k, d->P);
        d->Mode = static_cast<uint8_t>(d->P.CombineMode);
    };
    tool.Resolve = [&d] {
        if (d->P.FileName.empty()) return;
        // Relief files and profiles are resolved by different functions, so the pattern must have
        // been read first.
        if (d->P.Pattern == kPatternReliefElement)
            ResolveProjectRelief(d->P.FileName, kNameLength);
        else
            ResolveProjectFile(d->P.FileName, kNameLength);
    };
    RecomputeReliefTool(tool, n);
}

// Makes the property's op reachable for re-editing and recomputing from the function list.
void RegisterPatternFillHooks() { RegisterReliefToolEntries(kPatternFillOp, EditPatternFill, RecomputePatternFill); }

}  // namespace zevo
