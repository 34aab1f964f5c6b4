/*
 * Fills closed contours with a raised surface whose cross-section follows a profile table, and
 * runs the dialog that sets it up. The computation cuts the contours with scan lines along X,
 * along Y or both, pairs the crossings into spans, and gives each cell of a span a height that
 * depends on where it lies between the two edges. With both directions the row pass has to come
 * first, because the column pass then takes the geometric mean with the heights it finds. New
 * objects are computed straight from the dialog; an edit only rewrites the stored property, and
 * the recompute entry builds the relief from that property. The raster is either 16-bit or float,
 * and the cell writer is the place where the two differ.
 */
#include "relieftools/MirrorSurfaceTool.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/TurningSense.h"
#include "core/UndoStore.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "relief/ActiveObjectsLoading.h"
#include "relief/FloatReliefWork.h"
#include "relief/ReliefCommandEntry.h"
#include "relief/ReliefWork.h"
#include "relief/ScanCrossings.h"
#include "reliefmodel/ProfileChoice.h"
#include "reliefmodel/ProfileStamping.h"
#include "reliefmodel/PropertyObjects.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "reliefmodel/ReliefToolServices.h"
#include "reliefmodel/ToolPropertyFields.h"
#include "toolpath/ToolpathServices.h"
#include "ui/ChoiceMenus.h"
#include "ui/ContourPick.h"
#include "ui/Markers.h"
#include "ui/Panels.h"
#include "ui/RedrawModes.h"
#include "ui/StepValues.h"
#include "ui/VectorDrawing.h"

namespace zevo {

namespace {

constexpr uint16_t kActiveColour = 12;
constexpr uint16_t kMarkerColour = 12;
constexpr int16_t kMarkerKind = 8;
// World units added to the left end of the column scan: x is stepped down by repeated float
// subtraction and could otherwise land just below the box edge and lose its last column.
constexpr float kColumnMargin = 0.0001f;
constexpr int16_t kPreviewSlot = 2;
constexpr const char* kProfileTempFile = "VekAR2.TMP";
// Items of the dialog.
constexpr int16_t kItemHeight = 1, kItemFlat = 2, kItemKind = 3, kItemOffsetX = 4, kItemOffsetY = 5,
                  kItemScaleX = 6, kItemScaleY = 7, kItemDirection = 8, kItemLowerLimit = 9,
                  kItemFirstCombine = 10, kItemActivity = 16, kItemExecute = 17;

std::string Msg(int16_t n, int16_t length) { return GetMessageText(n, length); }
std::string Number(float v) { return FormatNumber(0, 3, v); }

// Rounds to the nearest index but keeps one value beyond each end (-1 and size), so callers can
// still tell that a position is outside. The clamp comes before the cast, so a far-off coordinate
// cannot overflow the integer. With size 100, 250.3 gives 100 and -7 gives -1.
int32_t RoundIndex(double v, int32_t size) {
    const double r = std::nearbyint(v);
    return static_cast<int32_t>(std::clamp(r, -1.0, static_cast<double>(size)));
}

// Hs of a cell at s on the span a .. b (see the header).
float SpanHeight(const TProfileTable& t, float a, float b, float s, float offset, float scale, float lowerLimit) {
    // The half width must be above zero, since the tilt below divides by it; both passes skip
    // spans that fail this.
    const float h = (b - a) / 2;
    // o is the way from a to the apex and m the way from the apex to b. For a span 0 .. 10 with
    // offset 0.2, h is 5, o is 6 and m is 4, so the apex lies at 6.
    const float o = h * (1 + offset), m = h * (1 - offset);
    // The indices are rounded, so a cell can lie up to half a cell outside the span; the absolute
    // values keep its distances positive there.
    const float v = std::fabs(s - a), u = std::fabs(s - b);
    // w runs from 0 at either edge to 1 at the apex. In the span 0 .. 10 with the apex at 6, both
    // s = 3 (3 / 6) and s = 8 (2 / 4) give 0.5. The tests for zero cover an apex pushed right onto
    // an edge, where one side has no width to divide by.
    const float w = v <= o ? (o > 0 ? v / o : 1.0f) : (m > 0 ? u / m : 1.0f);
    // The tilt is scale at a, 1 in the middle and 2 - scale at b: a scale of 0.5 gives 0.5, 1 and
    // 1.5. It follows the middle of the span, not the apex, and leaves the lower limit untouched
    // because that is added afterwards.
    const float tilt = scale + (1 - scale) * v / h;
    float profile = t.EndHeight;
    // w picks a sample of the table by its length along the profile, truncated to the sample
    // below. From w = 1 on EndHeight is used instead, so the apex does not depend on where the
    // last sample falls.
    if (w < 1) profile = t.Heights[std::clamp(static_cast<int32_t>(t.Length * w / t.Step), 0, kProfileHeights - 1)];
    return tilt * profile + lowerLimit;
}

// How a pass treats a cell.
enum class CellRule { Maximum, GeometricMean };

// Writes one height into whichever raster is open; a non-null FloatRows decides for float. Maximum
// only ever raises a cell, so overlapping spans keep the higher surface. GeometricMean combines
// with what the cell already holds and passes over negative cells.
void PutCell(const TMirrorRaster& r, int32_t row, int32_t column, float hs, CellRule rule) {
    if (r.FloatRows) {
        float& cell = r.FloatRows[row][column];
        if (rule == CellRule::Maximum) {
            if (hs > cell) cell = hs;
        } else if (cell >= 0) {
            // A row height of 4 and a column height of 9 give 6; where either is 0 the result is
            // 0, so the surface falls to the lower of the two at the edges.
            cell = std::sqrt(hs * cell);
        }
        return;
    }
    int16_t& cell = r.RawRows[row][column];
    // Heights become raster units here. The lower bound keeps -32768 and -32767 from being
    // written, and clamping before the cast prevents a 16-bit overflow.
    const double raw = std::clamp(std::nearbyint(static_cast<double>(hs) / r.Header.ZStep), -32766.0, 32767.0);
    if (rule == CellRule::Maximum) {
        if (raw > cell) cell = static_cast<int16_t>(raw);
    } else if (cell >= 0) {
        // Both factors are in raster units, so the root is too and ZStep need not come in again:
        // 400 and 900 give 600. A negative product is taken as 0 before the root.
        cell = static_cast<int16_t>(std::clamp(std::nearbyint(std::sqrt(std::max(0.0, raw * cell))), 0.0, 32767.0));
    }
}

// The crossing pairs of one scan line, from the largest coordinate down.
template <class OnSpan>
void ForEachSpan(std::vector<TCrossing>& crossings, int16_t n, OnSpan onSpan) {
    // Each round takes the two largest crossings still free, so 2, 5, 7, 9 gives the spans 7 .. 9
    // and then 2 .. 5, and the gap between them stays unfilled. Clearing Free is what moves the
    // search on; without it the same crossing would be found again. An odd crossing left at the
    // end is dropped.
    for (;;) {
        int16_t right = n, left = n;
        TakeLargestCrossingRaw(crossings.data(), n, right);
        if (right >= n) return;
        crossings[static_cast<size_t>(right)].Free = 0;
        TakeLargestCrossingRaw(crossings.data(), n, left);
        if (left >= n) return;
        crossings[static_cast<size_t>(left)].Free = 0;
        onSpan(crossings[static_cast<size_t>(left)].Coordinate, crossings[static_cast<size_t>(right)].Coordinate);
    }
}

// Scans the lines of constant y from the top down and raises the cells of every span to the
// profile height, using OffsetX and ScaleX. Returns 1 on Esc, else 0; rows already written stay in
// the raster.
int32_t RowPass(const TMirrorRaster& r, const TProfileTable& t, const TMirrorSurfaceProperty& p,
                std::vector<TVectorRecord>& records, int32_t count, const TWorldRect& box, bool draw) {
    const TReliefHeader& h = r.Header;
    float yStart = 0, yEnd = 0;
    GetScanRangeYRaw(yStart, yEnd, h, box);
    std::vector<TCrossing> crossings(kCrossingCapacity);
    // Only a run of rows alone shows progress and drawing here; with both directions the column
    // pass does that.
    const bool progress = p.Direction == 1;
    if (progress) ReliefProgressStart(100);
    for (float y = yStart; y >= yEnd; y -= h.CellSizeY) {
        int16_t n = 0;
        FindCrossingsAtYRaw(records.data(), count, crossings.data(), n, h.CellSizeY / 20.0, y);
        const int32_t row = GridRowAtY(h, y);
        ForEachSpan(crossings, n, [&](float a, float b) {
            // Written as a negated comparison so that a NaN width is rejected along with an empty
            // span.
            if (!((b - a) / 2 > 0)) return;
            // The two limits are cut differently so that a span wholly outside gives an empty
            // loop: on the left c0 is 0 and c1 is -1, on the right c0 is Columns and c1 is Columns
            // - 1.
            const int32_t c0 = std::max(RoundIndex((a - h.OriginX) / h.CellSizeX, h.Columns), 0);
            const int32_t c1 = std::min(RoundIndex((b - h.OriginX) / h.CellSizeX, h.Columns), h.Columns - 1);
            for (int32_t c = c0; c <= c1; ++c)
                PutCell(r, row, c, SpanHeight(t, a, b, h.OriginX + c * h.CellSizeX, p.OffsetX, p.ScaleX, p.LowerLimit),
                        CellRule::Maximum);
            if (draw && progress && c0 <= c1) {
                ReliefMoveTo(h.OriginX + c0 * h.CellSizeX, h.OriginY + row * h.CellSizeY);
                ReliefLineTo(h.OriginX + c1 * h.CellSizeX, h.OriginY + row * h.CellSizeY);
            }
        });
        // A scan of a single line has yStart equal to yEnd and would divide by zero.
        if (progress && yStart > yEnd)
            ReliefProgressStep(static_cast<int32_t>(100 * (yStart - y) / (yStart - yEnd)));
        if (ReliefEscPressed()) return 1;
    }
    return 0;
}

// The counterpart of RowPass for lines of constant x, from right to left, with OffsetY and ScaleY.
// It starts on a grid column, not on the box edge, so that x stands on cell positions.
int32_t ColumnPass(const TMirrorRaster& r, const TProfileTable& t, const TMirrorSurfaceProperty& p,
                   std::vector<TVectorRecord>& records, int32_t count, const TWorldRect& box, bool draw) {
    const TReliefHeader& h = r.Header;
    const int32_t first = std::clamp(RoundIndex((box.X2 - h.OriginX) / h.CellSizeX, h.Columns), 0, h.Columns - 1);
    // With Direction 0 the cells already hold the row heights, so this pass takes the mean with
    // them; alone it has nothing to combine with and uses the maximum.
    const CellRule rule = p.Direction == 0 ? CellRule::GeometricMean : CellRule::Maximum;
    std::vector<TCrossing> crossings(kCrossingCapacity);
    ReliefProgressStart(100);
    const float xStart = h.OriginX + first * h.CellSizeX;
    for (float x = xStart; x >= box.X1 - kColumnMargin; x -= h.CellSizeX) {
        // The column is rounded afresh from x at each step, so the small drift of the repeated
        // subtraction does not shift it.
        const int32_t column = RoundIndex((x - h.OriginX) / h.CellSizeX, h.Columns);
        int16_t n = 0;
        FindCrossingsAtXRaw(records.data(), count, crossings.data(), n, h.CellSizeX / 20.0, x);
        ForEachSpan(crossings, n, [&](float a, float b) {
            // A box reaching past the left side of the raster gives column -1 here; those lines
            // are scanned but write nothing.
            if (!((b - a) / 2 > 0) || column < 0 || column >= h.Columns) return;
            const int32_t r0 = std::max(RoundIndex((a - h.OriginY) / h.CellSizeY, h.Rows), 0);
            const int32_t r1 = std::min(RoundIndex((b - h.OriginY) / h.CellSizeY, h.Rows), h.Rows - 1);
            for (int32_t row = r0; row <= r1; ++row) {
                const float y = h.OriginY + row * h.CellSizeY;
                PutCell(r, row, column, SpanHeight(t, a, b, y, p.OffsetY, p.ScaleY, p.LowerLimit), rule);
                if (draw) {
                    ReliefMoveTo(x, y);
                    ReliefLineTo(x, y);
                }
            }
        });
        // The bar is left alone when the start column is not to the right of the box's left edge,
        // where the divisor would be zero or negative.
        if (xStart > box.X1) ReliefProgressStep(static_cast<int32_t>(100 * (xStart - x) / (xStart - box.X1)));
        if (ReliefEscPressed()) return 1;
    }
    return 0;
}

}  // namespace

// ---- Computation ----------------------------------------------------------------------------------

TMirrorSurfaceProperty MirrorSurfaceDefaults() {
    // Starting values, also set before a stored property is read over them. Offsets of 0 and
    // scales of 1 give the symmetric surface: the apex in the middle of each span and a tilt of 1
    // throughout.
    TMirrorSurfaceProperty p;
    p.ProfileHeight = 1.0f;
    p.ProfileParam = 0.0f;
    p.OffsetX = p.OffsetY = 0.0f;
    p.ScaleX = p.ScaleY = 1.0f;
    p.LowerLimit = 0.0f;
    p.ProfileKind = 2;
    p.Direction = 0;
    p.CombineMode = kCombineAdd;
    return p;
}

// Fills the table SpanHeight reads. Kind 0 counts as kind 2. A float raster gets its table
// directly; for the 16-bit one the profile goes through the temporary file, which has to be
// written before it is loaded.
void BuildMirrorSurfaceProfile(const TMirrorSurfaceProperty& p, bool floatRaster, TProfileTable& table) {
    const int32_t kind = p.ProfileKind == 0 ? 2 : p.ProfileKind;
    if (floatRaster) {
        BuildTransitionProfile(kind, table.Heights, table.Length, p.ProfileParam, table.Step, table.EndHeight,
                               p.ProfileHeight, p.ProfileHeight);
        return;
    }
    BuildProfileTempFile(kind, p.ProfileHeight, p.ProfileParam);
    LoadProfileHeights(WorkFilePath(kProfileTempFile), table.Heights, table.Length, table.Step, table.EndHeight);
}

// Runs the passes Direction asks for: 0 both, 1 rows, 2 columns. Returns 0 when done or when there
// is nothing to scan, and 1 on Esc.
int32_t ComputeMirrorSurfaceStep(const TMirrorRaster& raster, const TProfileTable& table,
                                 const TMirrorSurfaceProperty& p, std::vector<TVectorRecord>& records, int32_t count,
                                 bool draw) {
    const TReliefHeader& h = raster.Header;
    // The cell sizes must be positive: they are both divisors and the step of the scan loops,
    // which would not end with a step of 0.
    if (h.Rows == 0 || h.Columns == 0 || !(h.CellSizeX > 0) || !(h.CellSizeY > 0) || count < 2) return 0;
    TWorldRect box;
    GetVectorBufferBox(records, count, box);
    if (draw) ReliefSetDrawMode(13, kActiveColour);
    int32_t error = 0;
    if (p.Direction == 0 || p.Direction == 1) error = RowPass(raster, table, p, records, count, box, draw);
    // After an Esc in the row pass the column pass is skipped, so the error is not overwritten by
    // a later 0.
    if (error == 0 && (p.Direction == 0 || p.Direction == 2))
        error = ColumnPass(raster, table, p, records, count, box, draw && p.Direction != 1);
    return error;
}

// Builds the profile, opens the work raster of the current mode, loads the active objects, scans
// them and closes the raster with the combine mode. The result is left in CalcErrorCode, which is
// 1 after Esc.
void ComputeMirrorSurface(uint8_t combineMode, uint8_t direction, uint8_t profileKind, float profileHeight,
                          float profileParam, float lowerLimit, float offsetX, float offsetY, float scaleX,
                          float scaleY, bool draw) {
    TMirrorSurfaceProperty p;
    p.CombineMode = combineMode;
    p.Direction = direction;
    p.ProfileKind = profileKind;
    p.ProfileHeight = profileHeight;
    p.ProfileParam = profileParam;
    p.LowerLimit = lowerLimit;
    p.OffsetX = offsetX;
    p.OffsetY = offsetY;
    p.ScaleX = scaleX;
    p.ScaleY = scaleY;
    // The table holds the whole array of profile heights, so it is kept off the stack.
    auto table = std::make_unique<TProfileTable>();
    BuildMirrorSurfaceProfile(p, FloatReliefMode != 0, *table);
    std::vector<TVectorRecord> records;
    TWorldRect box;
    int32_t count = 0;
    // Reset before the raster is opened, since the 16-bit branch tests it after opening and
    // loading and scans only if it is still 0.
    CalcErrorCode = 0;
    if (FloatReliefMode) {
        TFloatReliefWork raster;
        OpenFloatReliefWork(raster);
        LoadActiveObjectsBox(records, box, count);
        // Exactly one of the two row pointers can be set, and PutCell chooses by that. An empty
        // row table leaves it null; the scan is then skipped but the raster is still closed.
        TMirrorRaster r{raster.Header, nullptr, raster.RowTable.empty() ? nullptr : raster.RowTable.data()};
        if (r.FloatRows) {
            const int32_t error = ComputeMirrorSurfaceStep(r, *table, p, records, count, draw);
            if (error != 0) ReliefStatus = static_cast<int16_t>(error);
        }
        CloseFloatReliefWork(raster, true, combineMode);
        // Read after closing, so that CalcErrorCode carries the final ReliefStatus, including an
        // Esc noted above.
        CalcErrorCode = ReliefStatus;
        return;
    }
    TReliefWork raster;
    int32_t snapshot = 0;
    OpenReliefWork(raster, snapshot);
    LoadActiveObjectsBox(records, box, count);
    TMirrorRaster r{raster.Header, raster.RowTable.empty() ? nullptr : raster.RowTable.data(), nullptr};
    if (r.RawRows && CalcErrorCode == 0) {
        const int32_t error = ComputeMirrorSurfaceStep(r, *table, p, records, count, draw);
        if (error != 0) CalcErrorCode = error;
    }
    CloseReliefWork(raster, snapshot, combineMode);
}

// ---- The dialog -----------------------------------------------------------------------------------

namespace {

// The apex marker: drawn and taken away again by XOR.
struct ApexMarker {
    TWorldRect box{};
    bool shown = false;
    float x = 0, y = 0;
    // Drawing twice at the same place restores the pixels, so x and y must not change while the
    // marker is shown.
    void Toggle() {
        SetDrawMode(platform::R2_XORPEN, kMarkerColour);
        DrawMarker(kMarkerKind, x, y);
    }
    // Takes the old marker away at its old position before moving it. The place is the apex of a
    // span as wide as the box: for X from 10 to 30 and an offset of 0.5 it is 20 + 10 * 0.5 = 25.
    // Narrower spans have their apex at the same fraction of their own width. The box must be
    // filled beforehand.
    void Show(const TMirrorSurfaceProperty& p) {
        if (shown) Toggle();
        x = (box.X1 + box.X2) / 2 + (box.X2 - box.X1) / 2 * p.OffsetX;
        y = (box.Y1 + box.Y2) / 2 + (box.Y2 - box.Y1) / 2 * p.OffsetY;
        Toggle();
        shown = true;
    }
    void Hide() {
        if (shown) Toggle();
        shown = false;
    }
};

// The apex slider of items 4 and 5: the marker follows every change; a cancel puts the
// value back.
void RunApexSlider(const std::string& caption, float& value, TMirrorSurfaceProperty& p, ApexMarker& marker) {
    const float before = value;
    TStepDialog dialog;
    dialog.Value = value;
    dialog.Minimum = -kMirrorOffsetLimit;
    dialog.Maximum = kMirrorOffsetLimit;
    dialog.Step = 0.1f;
    dialog.Decimals = 3;
    OpenStepDialog(static_cast<int16_t>(ScreenWidth / 8 - 23), 2, true, caption, true, dialog);
    while (dialog.Result == 0) {
        RunStepDialogStep(dialog, true);
        const float shown = std::clamp(dialog.Value, -kMirrorOffsetLimit, kMirrorOffsetLimit);
        // Redrawing only on a real change keeps the XOR marker from flickering at every turn of
        // the loop.
        if (shown != value) {
            value = shown;
            marker.Show(p);
        }
    }
    ClosePanel(dialog.Panel);
    // The final value is read once more, so a change made in the closing step counts too.
    value = dialog.Result == 3 ? before : std::clamp(dialog.Value, -kMirrorOffsetLimit, kMirrorOffsetLimit);
    marker.Show(p);
}

// Every kind other than 4 and 5 shows as the radius, in line with BuildMirrorSurfaceProfile, where
// 0 is computed as 2.
std::string KindCaption(uint8_t kind) {
    if (kind == 4) return Msg(kMsgMirrorParabola, -20);
    if (kind == 5) return Msg(kMsgMirrorCubic, -20);
    return Msg(kMsgMirrorRadius, -20);
}
const char* KindPicture(uint8_t kind) {
    if (kind == 4) return "RelLParab";
    if (kind == 5) return "RelLCUBIC";
    return "_RELLRADIUS";
}

// Sets up the menu afresh from p, so the captions always show the current values. Item numbers
// start at 1 and the arrays at 0.
void FillMenu(TChoiceMenu& menu, const TMirrorSurfaceProperty& p, bool isNew) {
    InitChoiceMenu(menu);
    menu.Title = Msg(kMsgMirrorTitle, -39);
    menu.X = static_cast<int16_t>(ScreenWidth - 1);
    menu.Y = static_cast<int16_t>(GraphicArea.Y1 + kReliefToolDialogOffsetY);
    auto item = [&](int16_t i, const std::string& text, const char* picture) {
        menu.Items[i - 1] = text;
        menu.ItemPictures[i - 1] = picture;
    };
    static const char* kDirections[] = {" UNI", " HOR", " VER"};
    item(kItemHeight, Msg(kMsgMirrorProfileHeight, -20) + " " + Number(p.ProfileHeight), "RelSpiegRad");
    item(kItemFlat, Msg(kMsgMirrorFlat, -20) + " " + Number(p.ProfileParam), "RelSpiegFla");
    item(kItemKind, KindCaption(p.ProfileKind), KindPicture(p.ProfileKind));
    item(kItemOffsetX, Msg(kMsgMirrorOffset, -20) + " X " + Number(p.OffsetX), "PPosEingabe");
    item(kItemOffsetY, Msg(kMsgMirrorOffset, -20) + " Y " + Number(p.OffsetY), "PPosEingabe");
    item(kItemScaleX, Msg(kMsgMirrorScale, -20) + " X " + Number(p.ScaleX), "RelSpiegSkal");
    item(kItemScaleY, Msg(kMsgMirrorScale, -20) + " Y " + Number(p.ScaleY), "RelSpiegSkal");
    // A stored direction above 2 would read past the three names, so it is cut to the last.
    item(kItemDirection, Msg(kMsgMirrorDirection, -20) + kDirections[std::min<uint8_t>(p.Direction, 2)],
         "RelSpiegSchn");
    item(kItemLowerLimit, Msg(kMsgMirrorLowerLimit, -20) + " " + Number(p.LowerLimit), "GrenzeUnten");
    FillCombineModeMenu(menu, kItemFirstCombine, p.CombineMode, "RelSpiegSchn", true, isNew);
}

void RunNewMirrorSurface() { RunMirrorSurfaceTool(1); }
void EditMirrorSurface() { RunMirrorSurfaceTool(0); }

}  // namespace

// The dialog for new objects (mode 1) and for editing placed ones (mode 0). Objects that are not
// all closed contours end it with an error message. Settings live in p until the menu is left;
// only an accepted dialog writes them to the objects.
void RunMirrorSurfaceTool(int mode) {
    const bool isNew = mode == 1;
    const std::string active = WorkFilePath(kActiveObjectsFile);
    TMirrorSurfaceProperty p = MirrorSurfaceDefaults();
    if (isNew) {
        if (!CheckReliefPresent()) return;
        DrawVectorFile(active, platform::R2_COPYPEN, kActiveColour, 0);
        if (GetRecordCountQuiet(active) <= 0) return;
    }
    int32_t number = 0;
    if (FindObjectProperty(active, 0, number) != kObjectsClosed) {
        ShowErrorMessage(kMsgWrongObjectKinds);
        // New objects go back to the object file as waiting ones before the active file is
        // cleared, otherwise they would be lost.
        if (isNew) AppendActiveObjectsTo(ReliefObjectFileName.str(), kColourWaitingObjects);
        ClearActiveObjects();
        return;
    }
    // Objects without a property number, even in an edit, start from the defaults and have their z
    // prepared. A mixed turning sense brings only a warning; the dialog goes on.
    if (!isNew && number > 0) {
        ReadToolProperty(number, p);
    } else {
        p.CombineMode = kCombineAdd;
        ZeroFirstActiveZ();
        if (!GetContoursTurnSense(active))
            ShowWarning(Msg(kMsgMirrorMixedSense, -39) + "\r\n" + Msg(kMsgMirrorMixedSense2, -39));
    }

    TPopupPanel preview;
    PlaceProfilePreviewBox(kPreviewSlot, preview);
    auto drawPreview = [&] {
        // The preview is drawn from the temporary file, so it is written here even when the relief
        // itself is a float one.
        BuildProfileTempFile(p.ProfileKind == 0 ? 2 : p.ProfileKind, p.ProfileHeight, p.ProfileParam);
        DrawProfilePreview(WorkFilePath(kProfileTempFile), PanelRect(preview));
    };
    drawPreview();
    ApexMarker marker;
    {
        // The records are needed only for the marker's box and are freed at the end of this block.
        std::vector<TVectorRecord> records;
        int32_t count = 0;
        LoadActiveObjectsBox(records, marker.box, count);
    }
    marker.Show(p);

    bool accepted = false;
    for (;;) {
        TChoiceMenu menu;
        FillMenu(menu, p, isNew);
        RunChoiceMenuWide(menu);
        const int16_t choice = menu.Choice;
        if (choice <= 0) break;
        if (choice >= kItemExecute) {
            accepted = true;
            break;
        }
        uint8_t exitCode = 0;
        switch (choice) {
            case kItemHeight:
                EnterToolHeight(Msg(kMsgMirrorProfileHeight, -20), p.ProfileHeight, kItemHeight, false);
                drawPreview();
                marker.Show(p);
                break;
            case kItemFlat:
                InputValueStepped(Msg(kMsgMirrorFlat, -20), kItemFlat, p.ProfileParam, 0, 100, 0.1f, exitCode);
                drawPreview();
                break;
            case kItemKind:
                // The kinds go round 4, 5, 2 and back to 4; any other value, such as 0, goes to 4.
                p.ProfileKind = p.ProfileKind == 4 ? 5 : p.ProfileKind == 5 ? 2 : 4;
                drawPreview();
                break;
            case kItemOffsetX: RunApexSlider(Msg(kMsgMirrorOffset, -20) + " X", p.OffsetX, p, marker); break;
            case kItemOffsetY: RunApexSlider(Msg(kMsgMirrorOffset, -20) + " Y", p.OffsetY, p, marker); break;
            case kItemScaleX:
                // Within 0 .. 2 the tilt is not negative at either edge of a span: 2 gives 2 at
                // one edge and 0 at the other.
                InputValueStepped(Msg(kMsgMirrorScale, -20) + " X", kItemScaleX, p.ScaleX, 0, 2, 0.1f, exitCode);
                break;
            case kItemScaleY:
                InputValueStepped(Msg(kMsgMirrorScale, -20) + " Y", kItemScaleY, p.ScaleY, 0, 2, 0.1f, exitCode);
                break;
            case kItemDirection: p.Direction = static_cast<uint8_t>((p.Direction + 1) % 3); break;
            case kItemLowerLimit:
                EnterToolHeight(Msg(kMsgMirrorLowerLimit, -20), p.LowerLimit, kItemLowerLimit, false);
                p.LowerLimit = std::max(p.LowerLimit, 0.0f);
                break;
            // Modes from kCombineInactive up are passed over by RecomputeMirrorSurface. Taking the
            // constant away brings back the mode beneath it; a difference below zero wraps round
            // in eight bits.
            case kItemActivity: p.CombineMode = static_cast<uint8_t>(p.CombineMode - kCombineInactive); break;
            default: {
                static constexpr uint8_t kModes[] = {kCombineAdd, kCombineSub, kCombineCopy,
                                                     kCombineAnd, kCombineOr,  kCombineMinusOr};
                // Only choices 10 to 15 get here, since the lower items and 16 have their own
                // cases and 17 leaves the loop, so the index stays within 0 .. 5. Choice 12, for
                // example, gives kCombineCopy. The old mode is replaced whole, so an inactive one
                // becomes active.
                p.CombineMode = kModes[choice - kItemFirstCombine];
                break;
            }
        }
    }
    marker.Hide();
    ClosePanel(preview);

    if (accepted) {
        DeleteFileQuiet(WorkFilePath(kReliefRunSnapshotFile));
        if (isNew) {
            // The undo copy must be taken before the computation changes the relief.
            TakeReliefUndoCopy();
            ComputeMirrorSurface(p.CombineMode, p.Direction, p.ProfileKind, p.ProfileHeight, p.ProfileParam,
                                 p.LowerLimit, p.OffsetX, p.OffsetY, p.ScaleX, p.ScaleY, true);
            ConvertPenUpMoves(active, 1);
            DrawCurrentReliefHook();
        }
        // For an edit this is all that happens on acceptance: the relief is not computed here.
        WriteToolProperty(active, p);
    }
    if (isNew) {
        // New objects are stored whether or not the dialog was accepted; the colour tells which of
        // them are part of the relief.
        AppendActiveObjectsTo(ReliefObjectFileName.str(), accepted ? kColourReliefObjects : kColourWaitingObjects);
        WarnReliefRangeLimit();
    } else {
        DrawVectorFile(active, platform::R2_COPYPEN, kColourReliefObjects, 0);
    }
    ClearActiveObjects();
}

// Rebuilds the surface of property n without a dialog or drawing. An inactive property is left
// out, and a snapshot that can be applied again spares the whole scan. Otherwise the surface is
// computed and its snapshot saved under n for the next time.
void RecomputeMirrorSurface(int32_t n) {
    TMirrorSurfaceProperty p = MirrorSurfaceDefaults();
    ReadToolProperty(n, p);
    if (p.CombineMode >= kCombineInactive) return;
    if (ReapplyReliefSnapshot(n, p.CombineMode)) return;
    // The dialog keeps the limit from going below 0, but a property read from storage has not
    // passed through it.
    p.LowerLimit = std::max(p.LowerLimit, 0.0f);
    DeleteFileQuiet(WorkFilePath(kReliefRunSnapshotFile));
    ComputeMirrorSurface(p.CombineMode, p.Direction, p.ProfileKind, p.ProfileHeight, p.ProfileParam, p.LowerLimit,
                         p.OffsetX, p.OffsetY, p.ScaleX, p.ScaleY, false);
    SaveReliefSnapshot(n);
}

// Must run before the tool can be reached: it sets the hook for new objects and enters the edit
// and recompute functions under kMirrorSurfaceOp.
void RegisterMirrorSurfaceTool() {
    RunNewMirrorSurfaceHook = &RunNewMirrorSurface;
    RegisterReliefToolEntries(kMirrorSurfaceOp, EditMirrorSurface, RecomputeMirrorSurface);
}

}  // namespace zevo
