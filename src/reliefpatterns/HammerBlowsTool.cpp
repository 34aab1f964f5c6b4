/*
 * Strews elliptical domes over an area bounded by contours and merges them into the 16-bit or the
 * float relief. PlaceHammerBlows turns scan lines into a list of blows with random centres and
 * radii, StampBlow rasterises one blow, and ComputeHammerBlows runs both between opening and
 * closing the raster. The generator must be seeded before the placing, since the pattern depends
 * on the seed and on the order of the draws. DrawHammerSeed puts a seed into the property, so that
 * a stored pattern can be computed again. The callbacks from HammerSteps share that one property
 * record.
 */
#include "reliefpatterns/HammerBlowsTool.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/ActiveObjects.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/RandomGenerator.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenLayout.h"
#include "core/WorkFiles.h"
#include "relief/ActiveObjectsLoading.h"
#include "relief/FloatReliefWork.h"
#include "relief/ReliefCommandEntry.h"
#include "relief/ReliefWork.h"
#include "relief/ScanCrossings.h"
#include "reliefmodel/ContourDistanceRelief.h"
#include "reliefmodel/ProfileChoice.h"
#include "reliefmodel/ProfileStamping.h"
#include "reliefmodel/PropertyObjects.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "reliefmodel/ReliefToolServices.h"
#include "relieftools/ContourReliefTool.h"
#include "toolpath/ToolpathServices.h"
#include "ui/ChoiceMenus.h"
#include "ui/StepValues.h"

namespace zevo {

namespace {

constexpr int16_t kHammerCombineFlags = 12;
constexpr int16_t kHammerDialogOffsetY = 32;
constexpr int16_t kEntryRow = 6;

// The smallest and largest X and Y of the records.
TWorldRect RecordsBox(const std::vector<TVectorRecord>& records, int32_t count) {
    // An empty list gives the all-zero box. count may not exceed the number of records.
    TWorldRect box{};
    for (int32_t i = 0; i < count; ++i) {
        const TVectorRecord& r = records[static_cast<size_t>(i)];
        if (i == 0) {
            box.X1 = box.X2 = r.X;
            box.Y1 = box.Y2 = r.Y;
            continue;
        }
        // float{...} makes a temporary copy, so std::min and std::max bind their references to
        // that and not to the member.
        box.X1 = std::min(float{box.X1}, float{r.X});
        box.X2 = std::max(float{box.X2}, float{r.X});
        box.Y1 = std::min(float{box.Y1}, float{r.Y});
        box.Y2 = std::max(float{box.Y2}, float{r.Y});
    }
    return box;
}

// Adds the plate outline as one closed contour. As crossings are taken in pairs along a scan line,
// a contour inside the plate then acts as a hole: crossings at 0, 30, 70 and 100 give the spans 0
// .. 30 and 70 .. 100.
void AppendPlateRectangle(std::vector<TVectorRecord>& records) {
    const TWorldRect& p = PlateRect;
    records.push_back(TVectorRecord{op::ContourStart, p.X1, p.Y1, 0});
    records.push_back(TVectorRecord{op::Point, p.X2, p.Y1, 0});
    records.push_back(TVectorRecord{op::Point, p.X2, p.Y2, 0});
    records.push_back(TVectorRecord{op::Point, p.X1, p.Y2, 0});
    records.push_back(TVectorRecord{op::Point, p.X1, p.Y1, 0});
}

// The dome profile: heights over 0 .. length, EndHeight beyond.
struct TDomeProfile {
    std::vector<float> Heights = std::vector<float>(kProfileHeights);
    // Step is the distance between two table entries. At divides by it, so it must be above 0
    // before a blow is stamped.
    float Length = 0, Step = 0, EndHeight = 0;
    // The height at the fraction q of the half span (q >= 1: the end height).
    double At(double q) const {
        // The negated test sends NaN to the end height as well.
        if (!(q < 1.0)) return EndHeight;
        // Position in the table, cut down to the entry at or below it without interpolation:
        // Length 10, Step 0.5 and q = 0.25 give 10 * 0.25 / 0.5 = 5, so Heights[5]. The clamp
        // keeps the index inside the table.
        const double i = Length * std::max(q, 0.0) / Step;
        return Heights[static_cast<size_t>(std::clamp(i, 0.0, double{kProfileHeights - 1}))];
    }
};

// The cells of the working relief's grid a blow writes: put(row, column, mm) keeps the
// higher value. The buffer over the rows of the blow's box is the caller's, reused.
void StampBlow(const THammerBlow& b, const TReliefHeader& h, const TDomeProfile& profile, float baseHeight,
               std::vector<float>& buffer, const std::function<void(int32_t, int32_t, double)>& put) {
    // A variation larger than the radius can bring a radius down to 0 or less. Such a blow leaves
    // no mark, and the divisions below never see it.
    if (!(b.RadiusX > 0) || !(b.RadiusY > 0)) return;
    const double ox = h.OriginX, oy = h.OriginY, cx = h.CellSizeX, cy = h.CellSizeY;
    // Rows and columns whose grid points lie within the ellipse's box, cut to the grid. With
    // origin 0 and cell size 0.5, a box from 1.2 to 3.1 covers the indices 3 .. 6.
    const int32_t r0 = std::max<int32_t>(0, static_cast<int32_t>(std::ceil((b.Y - b.RadiusY - oy) / cy)));
    const int32_t r1 = std::min<int32_t>(h.Rows - 1, static_cast<int32_t>(std::floor((b.Y + b.RadiusY - oy) / cy)));
    const int32_t c0 = std::max<int32_t>(0, static_cast<int32_t>(std::ceil((b.X - b.RadiusX - ox) / cx)));
    const int32_t c1 =
        std::min<int32_t>(h.Columns - 1, static_cast<int32_t>(std::floor((b.X + b.RadiusX - ox) / cx)));
    // A blow wholly outside the grid ends here, before a width is computed from a reversed range.
    if (r0 > r1 || c0 > c1) return;
    const size_t width = static_cast<size_t>(c1 - c0 + 1);
    // Cleared for each blow, as the buffer still holds the heights of the previous one.
    buffer.assign(static_cast<size_t>(r1 - r0 + 1) * width, 0.0f);
    // Along the rows.
    for (int32_t r = r0; r <= r1; ++r) {
        const double dy = (oy + r * cy - b.Y) / b.RadiusY;
        if (std::fabs(dy) >= 1) continue;
        // Half the chord of the ellipse on this row: RadiusX 5 and dy 0.6 give 5 * 0.8 = 4. A cell
        // 1 mm inside either end then has the fraction 0.25, and the middle of the chord has 1.
        const double half = b.RadiusX * std::sqrt(1 - dy * dy);
        const double x1 = b.X - half, x2 = b.X + half;
        for (int32_t c = std::max(c0, static_cast<int32_t>(std::ceil((x1 - ox) / cx)));
             c <= std::min(c1, static_cast<int32_t>(std::floor((x2 - ox) / cx))); ++c) {
            const double x = ox + c * cx;
            float& cell = buffer[static_cast<size_t>(r - r0) * width + static_cast<size_t>(c - c0)];
            cell = std::max(cell, static_cast<float>(profile.At(std::min(x - x1, x2 - x) / half)));
        }
    }
    // Along the columns, from the right edge leftwards.
    for (int32_t c = c1; c >= c0; --c) {
        const double dx = (ox + c * cx - b.X) / b.RadiusX;
        if (std::fabs(dx) >= 1) continue;
        const double half = b.RadiusY * std::sqrt(1 - dx * dx);
        const double y1 = b.Y - half, y2 = b.Y + half;
        for (int32_t r = std::max(r0, static_cast<int32_t>(std::ceil((y1 - oy) / cy)));
             r <= std::min(r1, static_cast<int32_t>(std::floor((y2 - oy) / cy))); ++r) {
            const double hx = buffer[static_cast<size_t>(r - r0) * width + static_cast<size_t>(c - c0)];
            if (hx < 0) continue;
            const double y = oy + r * cy;
            const double hy = profile.At(std::min(y - y1, y2 - y) / half);
            // The geometric mean of both passes makes a cell high only if it lies well inside
            // along both axes: 4 and 1 give 2, and a 0 in either gives 0. The base height is added
            // last, so it does not enter the product.
            put(r, c, std::sqrt(hx * hy) + baseHeight);
        }
    }
}

}  // namespace

// Walks the scan lines downwards and fills each inside span with blows. The list runs by line,
// then by span from right to left, then by rising x. Each blow draws two random numbers, so a
// change to this order changes the pattern that a stored seed gives.
std::vector<THammerBlow> PlaceHammerBlows(const std::vector<TVectorRecord>& records, int32_t count,
                                          const TReliefHeader& header, const THammerBlowsProperty& p) {
    std::vector<THammerBlow> blows;
    if (!(p.DistanceX > 0) || !(p.DistanceY > 0) || count <= 0) return blows;
    float yStart = 0, yEnd = 0;
    GetScanRangeYRaw(yStart, yEnd, header, RecordsBox(records, count));
    std::vector<TCrossing> crossings(kCrossingCapacity);
    const double step = header.CellSizeY / 20.0;
    for (double y = yStart + p.DistanceY / 2.0; y >= yEnd; y -= p.DistanceY) {
        int16_t n = 0;
        FindCrossingsAtYRaw(records.data(), count, crossings.data(), n, step, y);
        for (;;) {
            int16_t a = 0, b = 0;
            // The two largest free crossings bound a span, and clearing Free takes them out of the
            // next search. An index of n or more means that none is left; a single leftover
            // crossing has no partner and is ignored.
            TakeLargestCrossingRaw(crossings.data(), n, a);
            if (a >= n) break;
            crossings[static_cast<size_t>(a)].Free = 0;
            TakeLargestCrossingRaw(crossings.data(), n, b);
            if (b >= n) break;
            crossings[static_cast<size_t>(b)].Free = 0;
            const double x1 = crossings[static_cast<size_t>(b)].Coordinate;
            const double x2 = crossings[static_cast<size_t>(a)].Coordinate;
            // The right end is excluded: a span 0 .. 10 with DistanceX 4 gets blows at 0, 4 and 8,
            // before the random shift.
            for (double x = x1; x < x2; x += p.DistanceX) {
                // Separate initialisers fix the order of the two draws; as arguments of one
                // function call their order would be open.
                const double r1 = Random(), r2 = Random();
                // r1 moves the centre and sets RadiusX together: with RadiusX 5, variation 2 and
                // r1 = 0.75 the centre shifts by 1.5 and the radius becomes 6. r2 acts on RadiusY
                // alone.
                blows.push_back(THammerBlow{x + p.RadiusVariationX * r1, y,
                                            p.RadiusX + p.RadiusVariationX * (2 * r1 - 1),
                                            p.RadiusY + p.RadiusVariationY * (2 * r2 - 1)});
            }
        }
    }
    return blows;
}

// Input that leaves nothing to stamp returns with CalcErrorCode at 0 and without opening a raster.
void ComputeHammerBlows(const THammerBlowsProperty& p, bool show) {
    (void)show;
    CalcErrorCode = 0;
    if (!(p.DistanceX > 0) || !(p.DistanceY > 0) || !(p.LevelHeight > 0)) {
        // A spacing of 0 would never advance and a level of 0 gives a dome without length.
        ShowWarning(GetMessageText(kMsgHammerNothingToDo, -39));
        return;
    }
    std::vector<TVectorRecord> records;
    TWorldRect box{};
    int32_t count = 0;
    LoadActiveObjectsBox(records, box, count);
    // Cuts the list to the loaded count, so that records.size() is the count from here on and an
    // appended plate outline directly follows the last loaded record.
    records.resize(static_cast<size_t>(std::clamp<int32_t>(count, 0, static_cast<int32_t>(records.size()))));
    LinesToPoints(records, static_cast<int32_t>(records.size()));
    // A number entered by the user wins over the drawn seed. Either one makes the run repeatable;
    // with neither, the blows differ from run to run. The seeding has to stay ahead of
    // PlaceHammerBlows.
    if (p.RandomNumber > 0)
        SetRandomSeed(static_cast<uint32_t>(p.RandomNumber));
    else if (p.DrawnSeed > 0)
        SetRandomSeed(static_cast<uint32_t>(p.DrawnSeed));
    else
        Randomize();
    // placing says where blows may start, clip which spans the 16-bit path empties afterwards. The
    // plate outline goes into exactly one of them: with BlowOption 1 the blows lie between plate
    // edge and contours, otherwise inside the contours.
    std::vector<TVectorRecord> placing = records, clip = records;
    if (p.BlowOption == 1)
        AppendPlateRectangle(placing);
    else
        AppendPlateRectangle(clip);

    TDomeProfile profile;
    BuildTransitionProfile(p.ProfileKind, profile.Heights.data(), profile.Length, p.BlowValueB, profile.Step,
                           profile.EndHeight, p.LevelHeight, p.LevelHeight);
    // TDomeProfile::At needs both values above 0; nothing is open yet that would have to be
    // closed.
    if (!(profile.Length > 0) || !(profile.Step > 0)) return;
    std::vector<float> buffer;

    if (FloatReliefMode != 0) {
        TFloatReliefWork raster;
        OpenFloatReliefWork(raster);
        if (raster.RowTable.empty()) {
            CalcErrorCode = ReliefStatus;
            return;
        }
        const std::vector<THammerBlow> blows =
            PlaceHammerBlows(placing, static_cast<int32_t>(placing.size()), raster.Header, p);
        for (const THammerBlow& b : blows) {
            StampBlow(b, raster.Header, profile, p.LowerLimit, buffer, [&](int32_t r, int32_t c, double mm) {
                float& cell = raster.RowTable[static_cast<size_t>(r)][c];
                // Overlapping blows keep the higher surface and do not add up.
                if (mm > cell) cell = static_cast<float>(mm);
            });
            if (ReliefEscPressed()) {
                // Set ahead of the close call, which runs after a break as well; the status is
                // copied to CalcErrorCode after that.
                ReliefStatus = 1;
                break;
            }
        }
        CloseFloatReliefWork(raster, true, p.CombineMode);
        CalcErrorCode = ReliefStatus;
        return;
    }

    TReliefWork raster;
    int32_t snapshotFlag = 0;
    OpenReliefWork(raster, snapshotFlag);
    if (!raster.RowTable.empty()) {
        const TReliefHeader& h = raster.Header;
        const std::vector<THammerBlow> blows = PlaceHammerBlows(placing, static_cast<int32_t>(placing.size()), h, p);
        for (const THammerBlow& b : blows) {
            StampBlow(b, h, profile, p.LowerLimit, buffer, [&](int32_t r, int32_t c, double mm) {
                // Millimetres become raw steps: 1.5 mm at a ZStep of 0.001 is 1500. The lower
                // limit stops one above -32767, the value of an empty cell, so no height can read
                // as empty, and the cast to int16_t stays in range.
                const double raw = std::clamp(std::nearbyint(mm / h.ZStep), -32766.0, 32767.0);
                int16_t& cell = raster.RowTable[static_cast<size_t>(r)][c];
                // An empty cell lies below every clamped value, so the first blow to reach it
                // fills it.
                if (raw > cell) cell = static_cast<int16_t>(raw);
            });
            if (ReliefEscPressed()) {
                CalcErrorCode = 1;
                break;
            }
        }
        // Every cell outside the textured area becomes empty again.
        if (CalcErrorCode == 0) {
            // Blows reach past the area their centres lie in, so the clearing has to follow the
            // stamping. The first callback sets row for a scan line, the second clears its spans;
            // std::fill excludes its end, hence c2 + 1, and columns 3 to 5 are three cells.
            int16_t* row = nullptr;
            bool escaped = false;
            ScanContourSpans(
                h, clip.data(), static_cast<int32_t>(clip.size()), RecordsBox(clip, static_cast<int32_t>(clip.size())),
                true, [&](double y) { row = raster.RowTable[static_cast<size_t>(GridRowAtY(h, static_cast<float>(y)))]; },
                [&](double, int32_t c1, int32_t c2) { std::fill(row + c1, row + c2 + 1, int16_t{-32767}); }, escaped);
            if (escaped) CalcErrorCode = 1;
        }
    }
    CloseReliefWork(raster, snapshotFlag, p.CombineMode);
}

// Keeps a seed that is already there, so that a pattern does not change from one computation to
// the next.
void DrawHammerSeed(THammerBlowsProperty& p) {
    if (p.RandomNumber > 0 || p.DrawnSeed > 0) return;
    Randomize();
    // With Random(n) below n the seed lies in 101 .. 32767: it fits int16_t and stays above the 0
    // .. 100 that the menu accepts for RandomNumber.
    p.DrawnSeed = static_cast<int16_t>(101 + Random(32667));
}

// ---- The tool --------------------------------------------------------------------------------

namespace {

// Kinds 0 and 5 share the last text, just as they share a picture in the menu.
std::string ShapeText(uint8_t kind) {
    if (kind == 2) return GetMessageText(3105, -39);
    if (kind == 1) return GetMessageText(2571, -39);
    return GetMessageText(2572, -39);
}

// Repeated clicks run through 2, 1, 5 and back to 2. Kind 0 joins at 1 and is not reached again.
uint8_t NextShape(uint8_t kind) {
    switch (kind) {
        case 2: return 1;
        case 1: return 5;
        case 0: return 1;
        default: return 2;
    }
}

// The callbacks capture p by reference and Mode points into it, so p must outlive the returned
// tool.
TReliefToolSteps HammerSteps(THammerBlowsProperty& p) {
    TReliefToolSteps tool;
    tool.Name = "RunHammerBlowsTool";
    tool.AcceptedKinds = kObjectsClosed;
    tool.WarningOnWrongKinds = true;
    tool.CombineFlags = kHammerCombineFlags;
    tool.AcceptPicture = "_RELHAMMER";
    tool.DialogOffsetY = kHammerDialogOffsetY;
    tool.Mode = &p.CombineMode;
    tool.SetDefaults = [&p] { p = THammerBlowsProperty{}; };
    tool.ReadProperty = [&p](int32_t n) { ReadToolProperty(n, p); };
    tool.FillItems = [&p](TChoiceMenu& menu) {
        auto value = [](int16_t msg, float v) { return GetMessageText(msg, -39) + ":" + FormatNumber(0, 3, v); };
        menu.Title = GetMessageText(kMsgHammerTitle, -39);
        // The rows are in menu order, and ActOnItem counts from 1, so the first row is its case 1.
        // The yes/no entry follows separately at index 10, which is case 11.
        const struct {
            std::string Text;
            const char* Picture;
        } items[] = {
            {value(3402, p.RadiusX), "_ELLIPSENRX"},
            {value(3403, p.RadiusY), "_ELLIPSENRY"},
            {value(3404, p.RadiusVariationX), "_ELLIPSENVARX"},
            {value(3405, p.RadiusVariationY), "_ELLIPSENVARY"},
            {GetMessageText(3406, -39) + ":" + std::to_string(p.RandomNumber), "_RANDOMNR"},
            {ShapeText(p.ProfileKind), p.ProfileKind == 2 ? "_RELLRADIUS" : p.ProfileKind == 1 ? "RelLParab" : "RelLCUBIC"},
            {value(3407, p.DistanceX), "_FORMABSTX"},
            {value(3408, p.DistanceY), "_FORMABSTY"},
            {value(3409, p.LevelHeight), "RelLLevel"},
            {value(kMsgLowerLimit, p.LowerLimit), "GrenzeUnten"},
        };
        int i = 0;
        for (const auto& item : items) {
            menu.Items[i] = item.Text;
            menu.ItemPictures[i] = item.Picture;
            ++i;
        }
        std::string yesNo;
        GetYesNoText(p.BlowOption == 1 ? 1 : 0, yesNo);
        menu.Items[10] = GetMessageText(2752, -39) + ":" + yesNo;
        menu.ItemPictures[10] = "_UmKontur";
    };
    tool.ActOnItem = [&p](int16_t item) {
        uint8_t exitCode = 0;
        // The range includes 0, which switches a variation off; a distance or level of 0 is turned
        // down by ComputeHammerBlows with a warning.
        auto entry = [&](int16_t msg, float& v) {
            InputValueStepped(GetMessageText(msg, -39), kEntryRow, v, 0, 100, 0.1f, exitCode);
        };
        switch (item) {
            case 1: entry(1982, p.RadiusX); break;
            case 2: entry(1983, p.RadiusY); break;
            case 3: entry(3404, p.RadiusVariationX); break;
            case 4: entry(3405, p.RadiusVariationY); break;
            case 5: {
                // The input needs an int32_t; the range 0 .. 100 makes the cast back lossless. 0
                // leaves the choice to the drawn seed.
                int32_t seed = p.RandomNumber;
                InputIntegerStepped(GetMessageText(3406, -39), kEntryRow, seed, 0, 100, 1, exitCode);
                p.RandomNumber = static_cast<int16_t>(seed);
                break;
            }
            case 6: p.ProfileKind = NextShape(p.ProfileKind); break;
            case 7: entry(577, p.DistanceX); break;
            case 8: entry(578, p.DistanceY); break;
            case 9: entry(3409, p.LevelHeight); break;
            case 10: EnterToolHeight(GetMessageText(kMsgLowerLimit, -39), p.LowerLimit, kEntryRow, false); break;
            case 11: p.BlowOption = p.BlowOption == 1 ? 0 : 1; break;
            default: break;
        }
    };
    tool.JoinBeforeCompute = true;
    // Without a seed in p, ComputeHammerBlows would fall back to Randomize, and the stored
    // property could not reproduce the result.
    tool.Prepare = [&p] { DrawHammerSeed(p); };
    tool.Compute = [&p](bool draw) { ComputeHammerBlows(p, draw); };
    tool.WriteProperty = [&p] {
        DrawHammerSeed(p);  // a re-edit to RandomNumber 0 gets its seed before it is stored
        WriteToolProperty(WorkFilePath(kActiveObjectsFile), p);
    };
    return tool;
}

// These two fix the run flag, since the function list and the command hook get functions without
// arguments.
void EditHammerBlows() { RunHammerBlowsTool(0); }
void RunHammerBlowsCommand() { RunHammerBlowsTool(1); }

}  // namespace

void RunHammerBlowsTool(uint16_t runFlag) {
    THammerBlowsProperty p;
    RunReliefTool(HammerSteps(p), runFlag);
}

void RecomputeHammerBlows(int32_t n) {
    THammerBlowsProperty p;
    TReliefToolSteps tool = HammerSteps(p);
    // PlaceHammerBlows pairs the crossings of whatever contours it is given, so a hole handed over
    // on its own would be filled with blows instead of left out.
    tool.SeparateContoursForRecompute = false;
    RecomputeReliefTool(tool, n);
}

void RegisterHammerBlowsHooks() {
    RegisterReliefToolEntries(kHammerBlowsOp, EditHammerBlows, RecomputeHammerBlows);
    RunHammerBlowsCommandHook = RunHammerBlowsCommand;
}

}  // namespace zevo
