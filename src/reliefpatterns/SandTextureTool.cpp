/*
 * Scatters random heights over the raster cells inside the active objects' contours and hooks that
 * operation into the relief tool protocol. ComputeSandTexture loads the contour records with their
 * box and passes them to a 16-bit or a float kernel. Both kernels open a work raster, seed the
 * random numbers, let WalkArea turn contour crossings into cell spans row by row, and close the
 * raster with the combine mode. An Esc travels through the global error codes, which are set
 * before the raster is closed. SandSteps ties menu, property and computation to one property
 * object that belongs to the caller.
 */
#include "reliefpatterns/SandTextureTool.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/RandomGenerator.h"
#include "core/ScreenPixels.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "relief/ActiveObjectsLoading.h"
#include "relief/FloatReliefWork.h"
#include "relief/ReliefPicking.h"
#include "relief/ReliefView.h"
#include "relief/ReliefWork.h"
#include "relief/ScanCrossings.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "reliefmodel/ReliefToolServices.h"
#include "reliefmodel/SurfaceToolProperties.h"
#include "reliefmodel/ToolPropertyFields.h"
#include "ui/ChoiceMenus.h"
#include "ui/Questions.h"
#include "ui/StepValues.h"

namespace zevo {

namespace {

constexpr int16_t kMsgSandTitle = 2125;
constexpr int16_t kMsgScatterHeight = 1016;
constexpr int16_t kMsgScatterDensity = 2140;
constexpr int16_t kMsgSandLowerLimit = 1969;
constexpr int16_t kEntryRow = 6;
constexpr uint16_t kGrainColour = 7;

// Draws the grains of one scan line, one pixel per pixel position however many cells
// fall on it.
class GrainPixels {
public:
    // Whether to draw is settled once here: without a device context at construction, StartRow and
    // Cell return at once for the whole walk.
    explicit GrainPixels(bool draw) : draw_(draw && DrawDC != nullptr), colour_(ColourNumberToColorRef(kGrainColour)) {}
    void StartRow(float y) {
        if (!draw_) return;
        py_ = ReliefViewPixelY(y);
        // INT32_MIN stands for no pixel yet, so the first cell of a row is drawn even if it falls
        // on the column where the row above ended.
        lastX_ = INT32_MIN;
    }
    void Cell(float x) {
        if (!draw_) return;
        const int32_t px = ReliefViewPixelX(x);
        // Comparing with the previous cell is enough, since the cells of a span arrive from left
        // to right: four neighbouring grains on one pixel cost one SetPixel.
        if (px == lastX_) return;
        lastX_ = px;
        platform::SetPixel(DrawDC, px, py_, colour_);
    }

private:
    bool draw_;
    uint32_t colour_;
    int32_t py_ = 0;
    int32_t lastX_ = INT32_MIN;
};

// The columns of a crossing pair: round((x - OriginX) / CellSizeX) of both ends, the first
// raised to 0 and the last lowered to Columns - 1; false when the span lies off the raster.
bool SpanColumns(const TReliefHeader& h, float x1, float x2, int32_t& c0, int32_t& c1) {
    const double a = std::nearbyint((static_cast<double>(x1) - h.OriginX) / h.CellSizeX);
    const double b = std::nearbyint((static_cast<double>(x2) - h.OriginX) / h.CellSizeX);
    // Tested on the doubles before the casts, as casting a value beyond int32_t is undefined; the
    // negated form also turns a NaN away. With OriginX 0, CellSizeX 0.5 and 100 columns, a span
    // from -1.2 to 3.3 rounds to -2 and 7 and becomes columns 0 to 7.
    if (!(a < h.Columns) || !(b >= 0)) return false;
    c0 = static_cast<int32_t>(std::max(a, 0.0));
    c1 = static_cast<int32_t>(std::min(b, static_cast<double>(h.Columns - 1)));
    return c0 <= c1;
}

// Walks the scan lines of the area from the top down; for every cell of a span, grain(row,
// column) decides and sets it. False when Esc stopped the walk.
template <class Grain, class Crossings>
bool WalkArea(const TReliefHeader& h, float yStart, float yEnd, Crossings findCrossings, GrainPixels& pixels,
              Grain grain) {
    // One buffer serves all rows. The finders receive just its pointer, so its size must stay at
    // kCrossingCapacity.
    std::vector<TCrossing> crossings(kCrossingCapacity);
    float start = 0, factor = 0;
    ReliefPercentInit(start, factor, yStart, yEnd);
    // Needs yStart at the top and a CellSizeY above 0, because y can only fall. If yStart lies
    // below yEnd no row is visited, and the walk still counts as complete.
    for (float y = yStart; y >= yEnd; y -= h.CellSizeY) {
        const int32_t n = findCrossings(crossings.data(), y);
        if (n > 0) {
            const int32_t row = GridRowAtY(h, y);
            // The pixel row comes from the grid row's own position instead of y, so the drawing
            // shows the cells that are written.
            pixels.StartRow(h.OriginY + static_cast<float>(row) * h.CellSizeY);
            for (;;) {
                // An index still at n means that no free crossing was found, which ends the row.
                // Crossings at 2, 5, 8 and 11 pair up as 8 to 11, then 2 to 5, so the gap from 5
                // to 8 stays empty like a hole. A crossing left without a partner fills nothing.
                int16_t right = static_cast<int16_t>(n), left = static_cast<int16_t>(n);
                TakeLargestCrossingRaw(crossings.data(), static_cast<int16_t>(n), right);
                if (right >= n) break;
                // Must be cleared before the second search, which would otherwise find the same
                // crossing again and yield a span of no width.
                crossings[static_cast<size_t>(right)].Free = 0;
                TakeLargestCrossingRaw(crossings.data(), static_cast<int16_t>(n), left);
                if (left >= n) break;
                crossings[static_cast<size_t>(left)].Free = 0;
                int32_t c0 = 0, c1 = 0;
                if (!SpanColumns(h, crossings[static_cast<size_t>(left)].Coordinate,
                                 crossings[static_cast<size_t>(right)].Coordinate, c0, c1))
                    continue;
                for (int32_t c = c0; c <= c1; ++c)
                    if (grain(row, c)) pixels.Cell(h.OriginX + static_cast<float>(c) * h.CellSizeX);
            }
        }
        ReliefPercentStep(y, start, factor);
        // Asked after a row is finished, so an interrupted walk leaves whole rows behind it.
        if (EscapePressed()) return false;
    }
    return true;
}

// True when this cell gets a grain: every cell below density 2, else one draw in density.
void SeedGrains(int16_t seed) {
    // Choice and height of the grains draw on one number sequence, so a seed repeats the same
    // grains only with the same density, area and walk order.
    if (seed > 0)
        SetRandomSeed(static_cast<uint32_t>(seed));
    else
        Randomize();
}

// A density of 4 picks about a quarter of the cells. Below 2 the short circuit skips the draw, so
// such a cell takes just one random number, the one for its height.
bool Chosen(int32_t density) { return density < 2 || Random(density) == 0; }

void SandRaw(const std::vector<TVectorRecord>& records, int32_t count, const TWorldRect& box, int32_t density,
             uint8_t mode, bool draw, float lower, float scatter, int16_t seed) {
    TReliefWork raster;
    int32_t snapshotFlag = 0;
    OpenReliefWork(raster, snapshotFlag);
    if (raster.RowTable.empty()) return;
    const TReliefHeader& h = raster.Header;
    float yStart = 0, yEnd = 0;
    GetScanRangeYRaw(yStart, yEnd, h, box);
    SeedGrains(seed);
    GrainPixels pixels(draw);
    // Guards the division below: with a ZStep of 0 in the header the heights are stored as whole
    // units.
    const double zStep = h.ZStep != 0 ? h.ZStep : 1.0;
    const bool whole = WalkArea(
        h, yStart, yEnd,
        [&](TCrossing* crossings, float y) {
            int16_t n = 0;
            FindCrossingsAtYRaw(records.data(), count, crossings, n, h.CellSizeY / 20.0, y);
            return static_cast<int32_t>(n);
        },
        pixels,
        [&](int32_t row, int32_t c) {
            if (!Chosen(density)) return false;
            // Heights are stored as counts of ZStep: lower 0.5, scatter 0.2 and a draw of 0.5 give
            // 0.6, which at a ZStep of 0.001 is stored as 600.
            const double raw = std::nearbyint((Random() * scatter + lower) / zStep);
            // Clamped before the cast, so a large height stops at the limit instead of wrapping to
            // the other sign. The two lowest int16_t values are not produced.
            raster.RowTable[static_cast<size_t>(row)][c] = static_cast<int16_t>(std::clamp(raw, -32766.0, 32767.0));
            return true;
        });
    if (!whole) CalcErrorCode = 1;
    CloseReliefWork(raster, snapshotFlag, mode);
}

void SandFloat(const std::vector<TVectorRecord>& records, int32_t count, const TWorldRect& box, int32_t density,
               uint8_t mode, bool draw, float lower, float scatter, int16_t seed) {
    TFloatReliefWork raster;
    OpenFloatReliefWork(raster);
    // A failed open ends here with FreeFloatWork, so no combine mode is applied; ReliefStatus
    // keeps its value for ComputeSandTexture to pass on.
    if (ReliefStatus != 0 || raster.RowTable.empty()) {
        FreeFloatWork(raster);
        return;
    }
    const TReliefHeader& h = raster.Header;
    float yStart = 0, yEnd = 0;
    GetScanRangeY(yStart, yEnd, h, box);
    SeedGrains(seed);
    GrainPixels pixels(draw);
    const bool whole = WalkArea(
        h, yStart, yEnd,
        [&](TCrossing* crossings, float y) {
            int32_t n = 0;
            FindCrossingsAtY(records.data(), count, crossings, n, h.CellSizeY / 20.0, y);
            return n;
        },
        pixels,
        [&](int32_t row, int32_t c) {
            if (!Chosen(density)) return false;
            raster.RowTable[static_cast<size_t>(row)][c] = static_cast<float>(Random() * scatter + lower);
            return true;
        });
    if (!whole) ReliefStatus = 1;
    CloseFloatReliefWork(raster, true, mode);
}

std::string Number(float v) { return FormatNumber(0, 3, v); }

// The callbacks capture p by reference and Mode points into it, so p must outlive the returned
// steps. Both callers keep it on their stack until the run returns.
TReliefToolSteps SandSteps(TSandTextureProperty& p) {
    TReliefToolSteps tool;
    tool.Name = "RunSandTextureTool";
    tool.AcceptedKinds = kObjectsClosed;
    tool.CombineFlags = kSandCombineFlags;
    tool.AcceptPicture = "RelSand";
    tool.Mode = &p.CombineMode;
    tool.SeparateContoursForRecompute = false;
    tool.SetDefaults = [&p] { p = TSandTextureProperty{}; };
    tool.ReadProperty = [&p](int32_t n) { ReadToolProperty(n, p); };
    tool.FillItems = [&p](TChoiceMenu& menu) {
        menu.Title = GetMessageText(kMsgSandTitle, 20);
        menu.Items[0] = GetMessageText(kMsgScatterHeight, 16) + " " + Number(p.ScatterHeight);
        menu.ItemPictures[0] = "StreuHoehe";
        menu.Items[1] = GetMessageText(kMsgScatterDensity, 20) + " " + Number(p.ScatterDensity);
        menu.ItemPictures[1] = "StreuDichte";
        menu.Items[2] = GetMessageText(kMsgSandLowerLimit, 20) + " " + Number(p.LowerLimit);
        menu.ItemPictures[2] = "GrenzeUnten";
    };
    // Items count from 1 here but from 0 in FillItems: item 1 edits the value shown in Items[0].
    // The two lists must be changed together.
    tool.ActOnItem = [&p](int16_t item) {
        uint8_t exitCode = 0;
        switch (item) {
            case 1: EnterValueOrPickZ(GetMessageText(kMsgScatterHeight, 16), p.ScatterHeight, kEntryRow, false); break;
            case 2:
                InputValueStepped(GetMessageText(kMsgScatterDensity, 20), kEntryRow, p.ScatterDensity, 1, 20, 1,
                                  exitCode);
                break;
            case 3: EnterValueOrPickZ(GetMessageText(kMsgSandLowerLimit, 20), p.LowerLimit, kEntryRow, false); break;
            default: break;
        }
    };
    // The grains are drawn during a recompute too.
    tool.Prepare = [&p] { DrawSandSeed(p); };
    tool.Compute = [&p](bool) {
        ComputeSandTexture(SandDensity(p.ScatterDensity), p.CombineMode, true, p.LowerLimit, p.ScatterHeight, p.Seed);
    };
    tool.WriteProperty = [&p] {
        DrawSandSeed(p);  // a re-edited entry written without a seed gets one now
        WriteToolProperty(WorkFilePath(kActiveObjectsFile), p);
    };
    return tool;
}

void EditSandTexture() { RunSandTextureTool(0); }

}  // namespace

int32_t SandDensity(float density) {
    // The range test comes before the cast and fails for NaN too: 0.4, NaN and 2000000 all give 1,
    // which puts a grain in every cell.
    const float rounded = std::nearbyint(density);
    return rounded >= 1 && rounded <= 1e6f ? static_cast<int32_t>(rounded) : 1;
}

void DrawSandSeed(TSandTextureProperty& p) {
    // Makes repeated calls harmless: Prepare draws the seed, and the call in WriteProperty then
    // keeps it, so the stored seed is the one the grains were computed with.
    if (p.Seed > 0) return;
    Randomize();
    // Random(32667) gives 0 to 32666, so the sum ends at 32767, the int16_t maximum, and is always
    // above 0, as the test above requires.
    p.Seed = static_cast<int16_t>(101 + Random(32667));
}

void ComputeSandTexture(int32_t density, uint8_t mode, bool draw, float lower, float scatter, int16_t seed) {
    CalcErrorCode = 0;
    std::vector<TVectorRecord> records;
    TWorldRect box{};
    int32_t count = 0;
    LoadActiveObjectsBox(records, box, count);
    if (FloatReliefMode != 0) {
        SandFloat(records, count, box, density, mode, draw, lower, scatter, seed);
        // The float kernel reports through ReliefStatus; the copy lets callers read CalcErrorCode
        // in either mode.
        CalcErrorCode = ReliefStatus;
    } else {
        SandRaw(records, count, box, density, mode, draw, lower, scatter, seed);
    }
}

void RunSandTextureTool(uint16_t runFlag) {
    TSandTextureProperty p;
    RunReliefTool(SandSteps(p), runFlag);
}

void RecomputeSandTexture(int32_t n) {
    TSandTextureProperty p;
    RecomputeReliefTool(SandSteps(p), n);
}

void RegisterSandTextureHooks() { RegisterReliefToolEntries(kSandTextureOp, EditSandTexture, RecomputeSandTexture); }

}  // namespace zevo
