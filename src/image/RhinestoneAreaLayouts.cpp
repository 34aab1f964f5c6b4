/*
 * Fills the active contours with rhinestones in three ways: on lines inside an area, on a raster
 * of points, or along a spiral, rings or rays. Each run passes its settings form to
 * PrepareRhinestoneSource, builds and places the stones only if that succeeds, recounts the target
 * layer, and calls EndRhinestoneLayout in either case. The area and pattern layouts write a line
 * file that PlaceRhinestones turns into stones, while the raster layout makes points directly and
 * keeps those inside the region. The steps hand data on through work files with fixed names, so
 * their order matters.
 */
#include "image/RhinestoneAreaLayouts.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/MachiningSections.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/RandomGenerator.h"
#include "core/RecordRotation.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "image/RhinestoneLayouts.h"
#include "text/SignText.h"
#include "toolpath/ContourDirection.h"
#include "toolpath/HatchEngine.h"
#include "toolpath/HatchWrappers.h"
#include "toolpath/OffsetResult.h"
#include "toolpath/OffsetRings.h"
#include "toolpath/OffsetWrappers.h"
#include "toolpath/PathClipping.h"
#include "toolpath/PatternPaths.h"
#include "toolpath/PointReduction.h"
#include "toolpath/RecordConversion.h"
#include "ui/ErrorReporter.h"
#include "ui/ParamForms.h"
#include "ui/PointInput.h"
#include "ui/StatusLine.h"

namespace zevo {

namespace {

constexpr uint8_t kExitCancelled = 3;
constexpr double kDegree = std::numbers::pi / 180.0;
constexpr int16_t kHatchErrorBase = 20;
constexpr int16_t kMsgHatchAngle = 141;
constexpr int16_t kMsgCentrePrompt = 6;
constexpr int16_t kMsgSpacingFactor = 3452;
constexpr int16_t kMsgRowFactor = 3453;
constexpr int16_t kMsgRandomSeed = 3454;
constexpr int16_t kMsgSpacingMode = 3326;
constexpr int16_t kMsgTargetLayer = 1423;

// The intermediate files of the area and pattern layouts.
constexpr const char* kOrientedAreaFile = "VekArZw.TMP";
constexpr const char* kShrunkAreaFile = "VekAR3.TMP";
constexpr const char* kShrunkOffsetFile = "VekAR8.TMP";
// The same file as kShrunkAreaFile; the area and the pattern layout each empty it before use, so
// neither sees the other's data.
constexpr const char* kPatternFile = "VekAR3.TMP";
constexpr const char* kSplitPatternFile = "VekAR2.TMP";
// The active objects as they were picked, while the area lines replace them by their thinned
// contours.
constexpr const char* kPickedAreaFile = "VekARst.TMP";

std::string Message(int16_t number) { return GetMessageText(number, -39); }
std::string Work(const char* name) { return WorkFilePath(name); }

bool IsYes(uint8_t flag) { return flag == 'J'; }
// Form fields hold floats, so a yes/no answer is split at 0.5 and stored as the letter that IsYes
// tests.
uint8_t YesFlag(float value) { return value > 0.5f ? 'J' : 'N'; }

// Fills four fields in a row from index first; TakeSpacingFields reads them back by the same
// offsets, so the two must change together. Choices count from 1 but SpacingMode from 0: mode 2 is
// shown as choice 3 and read back as 2.
void AddSpacingFields(TParamForm& form, int first, const TRhinestoneSettings& s) {
    std::vector<std::string> modes;
    for (int16_t m = 0; m < 4; ++m)
        modes.push_back(Message(static_cast<int16_t>(kMsgSpacingModeFirst + m)));
    form[first] = MakeParamField(Message(kMsgStoneSpacing), 'S', 13, s.StoneSpacing, 0.1f, 1000.0f, 3);
    form[first + 1] = MakeParamField(Message(kMsgStoneDiameter), 'S', 13, s.StoneDiameter, 0.05f, 1000.0f, 3);
    form[first + 2] = MakeChoiceField(Message(kMsgSpacingMode),
                                      static_cast<float>(std::clamp<int16_t>(+s.SpacingMode, 0, 3) + 1), modes);
    form[first + 3] = MakeParamField(Message(kMsgTargetLayer), 'L', 13, s.TargetLayer, 0.0f, MaxLayer);
}

void TakeSpacingFields(const TParamForm& form, int first, TRhinestoneSettings& s) {
    s.StoneSpacing = form[first].Value;
    s.StoneDiameter = form[first + 1].Value;
    s.SpacingMode = static_cast<int16_t>(std::clamp(std::lround(form[first + 2].Value) - 1, 0L, 3L));
    s.TargetLayer = static_cast<int16_t>(std::lround(form[first + 3].Value));
}

// The stored values of the area and pattern forms: no growth, no row factor, size 1, the
// diameter below the spacing.
void FinishFillSettings(TRhinestoneSettings& s) {
    // The raster layout stores its spacing factor in this same member, so a value left by it has
    // to be reset before the settings are written.
    s.SpacingGrowth = 1.0f;
    FinishLayoutSettings(s);
    WriteRhinestoneSettings(s);
}

// Reads the XY extents of a vector file. The test is written as a negated comparison so that NaN
// limits count as empty as well as reversed ones; a single point, with equal limits, does not.
TWorldRect BoundsRect(const std::string& file, bool& empty) {
    TExtentsPair2D pair{};
    GetFileBounds2D(file, pair);
    TWorldRect r{};
    r.X1 = pair.Min.X;
    r.Y1 = pair.Min.Y;
    r.X2 = pair.Max.X;
    r.Y2 = pair.Max.Y;
    empty = !(r.X1 <= r.X2 && r.Y1 <= r.Y2);
    return r;
}

// Grows the rectangle to the union with the plate and never shrinks it. The unary plus passes
// std::min and std::max a temporary value instead of a reference to the member.
void IncludePlate(TWorldRect& r) {
    r.X1 = std::min(+r.X1, +PlateRect.X1);
    r.Y1 = std::min(+r.Y1, +PlateRect.Y1);
    r.X2 = std::max(+r.X2, +PlateRect.X2);
    r.Y2 = std::max(+r.Y2, +PlateRect.Y2);
}

void Widen(TWorldRect& r, float by) {
    r.X1 -= by;
    r.Y1 -= by;
    r.X2 += by;
    r.Y2 += by;
}

// Hatch lines at the stone spacing inside the shrunk area, appended to result.
void AppendHatchLines(const std::string& result, const TRhinestoneSettings& s, float d) {
    const std::string shrunk = Work(kShrunkAreaFile);
    // With next to nothing in the shrunk area there is nothing to hatch, and result keeps what it
    // already holds, such as the contours.
    if (GetFileSizeBytes(shrunk) < 40) return;
    const std::string h2r = Work(kHatchSourceFile), lines = Work(kHatchLinesFile);
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    if (!ConvertToH2rWithExtents(shrunk, h2r, minX, minY, maxX, maxY)) return;
    const float spacing = s.StoneSpacing;
    TWorldRect box{};
    box.X1 = minX;
    box.Y1 = minY;
    box.X2 = maxX;
    box.Y2 = maxY;
    Widen(box, spacing / 4);
    IncludePlate(box);
    THatchParams params{};
    params.MinX = box.X1;
    params.MaxX = box.X2;
    params.MaxY = box.Y2;
    params.MinY = box.Y1;
    params.Spacing = spacing;
    // The shrunk area already lies d inside the contour, so only the rest of the spacing is asked
    // for here: spacing 5 and d 2 give 3. When d reaches the spacing, 0.01 keeps the value
    // positive.
    params.EndDistance = std::max(spacing - d, 0.01f);
    params.Angle = static_cast<float>(s.HatchAngle * kDegree);
    params.BoxFromData = 1;
    params.LinkLines = 0;
    params.Zoned = 0;
    params.OneWay = 1;
    uint8_t error = 0;
    HatchContourFile(h2r, lines, static_cast<int16_t>(CurrentLayerPen()), params, error);
    // Hatch errors are moved up by 20, so error 3 becomes 23, and no lines are appended then.
    // BuildAreaFillLines reports the code at its end.
    if (error != 0)
        CalcErrorCode = static_cast<int16_t>(error + kHatchErrorBase);
    else
        ConvertH2RToVector(lines, result, true);
    DeleteFileIfExists(h2r);
    DeleteFileIfExists(lines);
}

}  // namespace

// ---- Layout 2: stones in an area -----------------------------------------------------------------

bool EditAreaLayoutSettings(TRhinestoneSettings& s) {
    TParamForm form{};
    form[0] = MakeChoiceField(Message(kMsgFillKind), s.FillKind == kFillRings ? 2.0f : 1.0f,
                              {Message(3965), Message(3966)}, 13);
    form[1] = MakeParamField(Message(kMsgHatchAngle), 'S', 13, s.HatchAngle, 0.1f, 1000.0f, 3);
    form[2] = MakeParamField(Message(kMsgEdgeDistance), 'S', 13, s.EdgeDistance, 0.0f, 100.0f, 3);
    form[3] = MakeYesNoField(Message(kMsgAlongContoursToo), IsYes(s.AlongContours), 13);
    AddSpacingFields(form, 4, s);
    RunParameterFormAt(Message(kMsgAreaLayout), form, 8, "", 0, 0, 5);
    // A cancel leaves before s or the stored settings are touched.
    if (ExitCode(form) == kExitCancelled) return false;
    s.FillKind = std::lround(form[0].Value) == 2 ? kFillRings : kFillHatchLines;
    s.HatchAngle = form[1].Value;
    s.EdgeDistance = form[2].Value;
    s.AlongContours = YesFlag(form[3].Value);
    TakeSpacingFields(form, 4, s);
    FinishFillSettings(s);
    return true;
}

// Writes the lines the stones will follow: the contours themselves if wanted, then the hatch lines
// or rings. On the way it overwrites the active objects file with oriented, thinned and reversed
// contours, so the caller must save that file first. Each later step runs only while CalcErrorCode
// is 0.
void BuildAreaFillLines(const std::string& result, const TRhinestoneSettings& s) {
    // An edge distance of 0 becomes 0.02, so that the offset below still has a distance to work
    // with.
    const float d = std::max(+s.EdgeDistance, 0.02f);
    const std::string source = Work(kActiveObjectsFile), oriented = Work(kOrientedAreaFile);
    CreateEmptyFile(oriented);
    OrientContoursByNesting(source, oriented, 0, 0, 1);

    TSpecialCuttingParams cutting{};
    ReadParamSection(kSpecialCuttingSection, &cutting, sizeof cutting);
    // Cleared here so that a code left from earlier work does not stop the steps below, which all
    // test it.
    CalcErrorCode = 0;
    bool empty = false;
    // Measured on the oriented contours before they are thinned; the tolerance and later the box
    // for the rings both come from these extents.
    const TWorldRect extents = BoundsRect(oriented, empty);
    const float t = OffsetTolerance(extents, d);
    ReduceContourPoints(oriented, source, 12, 0.01f, -static_cast<float>(ThinningScaleMode(cutting)), t, 0.0001f);
    ReverseAllContours(source, 12);
    if (CalcErrorCode == 0)
        OffsetContoursTestSeam(kActiveObjectsFile, 1, t, static_cast<float>(s.RoundingAngle * kDegree),
                               static_cast<float>(std::numbers::pi / 5));
    ClearStatusLine();

    const std::string shrunk = Work(kShrunkAreaFile);
    // Emptied before the offset, so that no shape from an earlier run stays in it when an error
    // skips the offset.
    CreateEmptyFile(shrunk);
    if (CalcErrorCode == 0) {
        OffsetContoursWithRetryTestSeam(kActiveObjectsFile, kShrunkOffsetFile, 1, t, d, CurrentLayerPen());
        CopyVectorFile(Work(kShrunkOffsetFile), shrunk, kCopyReplace, 0);
    }
    // Both branches replace the old result file, so this has to come before the fill. The contours
    // copied are the thinned ones, as source was rewritten above.
    if (IsYes(s.AlongContours))
        CopyVectorFile(source, result, kCopyReplace, 0);
    else
        CreateEmptyFile(result);

    if (CalcErrorCode == 0 && s.FillKind == kFillHatchLines) AppendHatchLines(result, s, d);
    if (CalcErrorCode == 0 && s.FillKind == kFillRings) {
        TWorldRect box = extents;
        Widen(box, t);
        IncludePlate(box);
        // The rings grow on the side the area was offset on, whatever side the special
        // cutting settings hold: the other side would lay them outside the area.
        OffsetSide(cutting) = 1;
        PocketWithRings(result, FrameFileName(), true, t, d, s.StoneSpacing, t, cutting, box,
                        static_cast<int16_t>(CurrentLayerPen()));
    }
    // A negative code would also fail the tests for 0 above, but only positive ones are reported.
    if (CalcErrorCode > 0) ReportCalcError();
}

void RunAreaLayout() {
    TRhinestoneSettings s{};
    if (PrepareRhinestoneSource(EditAreaLayoutSettings, s)) {
        // The lines are built from thinned copies of the contours; the objects go back (or
        // are removed) as they were picked.
        const std::string source = Work(kActiveObjectsFile), picked = Work(kPickedAreaFile);
        CopyVectorFile(source, picked, kCopyReplace, 0);
        BuildAreaFillLines(Work(kStoneLinesFile), s);
        CopyVectorFile(picked, source, kCopyReplace, 0);
        DeleteFileIfExists(picked);
        // With 'N' the picked objects are put back; any other value removes them, or empties the
        // whole current layer with its text lines when no active buffer is in use.
        if (s.KeepSources == 'N') {
            if (ActiveBufferInUse) PutActiveObjectsBack();
        } else if (ActiveBufferInUse) {
            ClearActiveObjects();
        } else {
            // The layer is emptied before the stones are placed, so stones whose target is the
            // current layer are not wiped with it.
            CreateEmptyFile(CurrentLayerFileName());
            UpdateCurrentLayerRecordCount();
            if (SignParams.LineCount >= 1) DeleteLayerTextLines(CurrentLayer);
        }
        PlaceRhinestones(s, Work(kStoneLinesFile), LayerFileName(s.TargetLayer));
        RecountRhinestoneLayer(s.TargetLayer);
    }
    EndRhinestoneLayout();
}

// ---- Layout 3: stones in a raster ----------------------------------------------------------------

bool EditRasterLayoutSettings(TRhinestoneSettings& s) {
    TParamForm form{};
    form[0] = MakeParamField(Message(kMsgStoneSpacing), 'S', 8, s.StoneSpacing, 0.1f, 1000.0f, 3);
    form[1] = MakeParamField(Message(kMsgRowDistance), 'S', 8, s.PatternStep, 0.1f, 1000.0f, 3);
    form[2] = MakeParamField(Message(kMsgSpacingFactor), 'S', 8, s.SpacingGrowth, 0.1f, 10.0f, 3);
    form[3] = MakeParamField(Message(kMsgRowFactor), 'S', 8, s.RowFactor, 0.1f, 10.0f, 3);
    form[4] = MakeParamField(Message(kMsgRasterAngle), 'S', 8, s.HatchAngle, -180.0f, 180.0f, 3);
    form[5] = MakeParamField(Message(kMsgRandomSeed), 'I', 8, s.RandomSeed, 0.0f, 100.0f);
    form[6] = MakeYesNoField(Message(kMsgAlongContoursToo), IsYes(s.AlongContours), 8);
    form[7] = MakeParamField(Message(kMsgStoneDiameter), 'S', 8, s.StoneDiameter, 0.05f, 1000.0f, 3);
    form[8] = MakeParamField(Message(kMsgTargetLayer), 'L', 8, s.TargetLayer, 0.0f, MaxLayer);
    RunParameterFormAt(Message(kMsgRasterLayout), form, 9, "", 0, 0, 5);
    if (ExitCode(form) == kExitCancelled) return false;
    s.StoneSpacing = form[0].Value;
    s.PatternStep = form[1].Value;
    s.SpacingGrowth = form[2].Value;
    s.RowFactor = form[3].Value;
    s.HatchAngle = form[4].Value;
    // Seed 0 selects the regular raster in BuildRasterPoints; 1 to 100 select the scattered one
    // and make it repeatable.
    s.RandomSeed = static_cast<int16_t>(std::clamp(std::lround(form[5].Value), 0L, 100L));
    s.AlongContours = YesFlag(form[6].Value);
    s.StoneDiameter = form[7].Value;
    s.TargetLayer = static_cast<int16_t>(std::lround(form[8].Value));
    // The form has no fields for varying stone sizes, so values left by another layout are set
    // back to plain ones.
    s.StoneSizeMode = 0;
    s.StoneSizeFactor = 1.0f;
    // The diameter stays at least 0.01 below the spacing, so stones one full spacing apart do not
    // touch: spacing 5 with diameter 6 gives 4.99.
    s.StoneDiameter = std::min(+s.StoneDiameter, s.StoneSpacing - 0.01f);
    WriteRhinestoneSettings(s);
    return true;
}

// Makes rows of points from the top of the box downwards, level at first and turned by angle at
// the end. Without a seed the factors stretch or shrink the gaps step by step; with a seed of 1 or
// more they set how far the gaps scatter. It returns false only when the point limit cut the
// raster short; unusable input gives true and no points.
bool BuildRasterPoints(std::vector<TVectorRecord>& points, const TWorldRect& box, float angle, int16_t seed,
                       float rowFactor, float spacingFactor, float rowDistance, float spacing) {
    points.clear();
    const double rs = rowDistance, sp = spacing, kr = rowFactor, ks = spacingFactor;
    // Both loops advance by these distances, so zero, negative or non-finite values are turned
    // away; a NaN already fails the comparison with 0.
    if (!(rs > 0 && sp > 0 && std::isfinite(rs) && std::isfinite(sp) && std::isfinite(kr) && std::isfinite(ks)))
        return true;
    TWorldRect area = box;
    const float turn = static_cast<float>(angle * kDegree);
    // The rows are laid level in an area enlarged for the opposite turn, so that they still cover
    // the box once they are turned.
    if (angle != 0.0f) RotatedBoxExtent(area, spacing + rowDistance, -turn);
    if (!(area.X1 <= area.X2 && area.Y1 <= area.Y2)) return true;

    const bool random = seed >= 1;
    if (random)
        SetRandomSeed(static_cast<uint32_t>(seed));
    else
        Randomize();
    bool complete = true;
    // The first row has no gap left over from a row before it: it ends at the box's right.
    double carried = 0;
    double y = area.Y2 - rs / 2, r = rs;
    // With a row factor below 1 the gaps can add up to less than the box height: distance 1 and
    // factor 0.5 never sink more than 2 in all. The point limit then ends the loop, since every
    // row adds at least one point.
    while (complete && y >= area.Y1 - rs) {
        // Later rows run on by the last gap of the row before: with the right edge at 100 and a
        // gap of 10 they end at 110. PlaceRasterStones drops the points outside the region.
        const double end = area.X2 + carried;
        double p = sp;
        double x = area.X1 + p / 2;
        do {
            if (static_cast<int32_t>(points.size()) >= kRasterPointLimit) {
                ShowWarning(Message(kMsgStoneLimit));
                complete = false;
                break;
            }
            // Each point of a scattered row gets its own height, about one row distance above y;
            // going on until y is that far under the box brings the last row near the lower edge.
            // With distance 10, factor 0.6 and a Random() of 0 the shift is 8; a factor of 1 gives
            // exactly 10.
            const double rowY = random ? y + rs * (1 + (Random() - 0.5) * (1 - kr)) : y;
            points.push_back(TVectorRecord{op::Point, static_cast<float>(x), static_cast<float>(rowY), 0.0f});
            // Regular gaps are scaled before their first use: spacing 10 and factor 1.1 from X1 =
            // 0 give 5, 16 and 28.1. Each row starts again from the plain spacing. Scattered gaps
            // vary around the spacing and do not build on one another.
            p = random ? sp * (1 + (Random() - 0.5) * (1 - ks)) : p * ks;
            x += p;
        } while (x <= end);
        carried = p;
        // The row gap is used before it is scaled, unlike the gap within a row: distance 10 and
        // factor 0.9 give steps of 10, 9 and 8.1.
        y -= r;
        if (!random) r *= kr;
    }
    if (angle != 0.0f) {
        TVectorRecord centre{};
        centre.X = (area.X1 + area.X2) / 2;
        centre.Y = (area.Y1 + area.Y2) / 2;
        RotateRecordBuffer(points.data(), static_cast<int32_t>(points.size()), centre, turn);
    }
    return complete;
}

// Turns raster points inside the region, and on request stones along its contours, into one stone
// list for the layer file. With fewer than two region records or empty bounds it returns without
// writing the layer.
void PlaceRasterStones(const TRhinestoneSettings& s, const std::string& source, const std::string& layerFile) {
    const std::vector<TVectorRecord> region = LoadVectorRecords(source);
    bool empty = false;
    const TWorldRect box = BoundsRect(source, empty);
    if (region.size() < 2 || empty) return;
    std::vector<TVectorRecord> points;
    // The result is not needed: if the limit was hit, the warning has been shown and the points
    // made so far are still used.
    BuildRasterPoints(points, box, s.HatchAngle, s.RandomSeed, s.RowFactor, s.SpacingGrowth, s.PatternStep,
                      s.StoneSpacing);
    // The filter can keep at most all the points, so this size is enough; only the first kept
    // entries are valid afterwards.
    std::vector<TVectorRecord> inside(points.size());
    int32_t kept = 0;
    FilterPointsByRegion(points.data(), static_cast<int32_t>(points.size()), inside.data(),
                         static_cast<int32_t>(region.size()), region.data(), kept);
    TStoneList stones;
    stones.reserve(static_cast<size_t>(std::min(kept, kStoneListSize)));
    for (int32_t i = 0; i < kept; ++i) {
        if (static_cast<int32_t>(stones.size()) >= kStoneListSize) {
            ShowWarning(Message(kMsgStoneLimit));
            break;
        }
        stones.push_back(TStone{inside[i].X, inside[i].Y, 1.0f});
    }
    if (IsYes(s.AlongContours)) {
        // The raster's spacing factor shares its place with the spacing growth of the stones
        // along lines; the contours get the plain spacing.
        TRhinestoneSettings along = s;
        along.SpacingGrowth = 1.0f;
        PlaceStonesAlongFile(along, source, stones);
    }
    // Runs after the contour stones have joined the list, so that overlaps between them and the
    // raster stones are found too.
    RemoveOverlappingStones(stones, s.StoneDiameter);
    WriteStonesToLayer(stones, layerFile);
}

void RunRasterLayout() {
    TRhinestoneSettings s{};
    if (PrepareRhinestoneSource(EditRasterLayoutSettings, s)) {
        PlaceRasterStones(s, Work(kActiveObjectsFile), LayerFileName(s.TargetLayer));
        RecountRhinestoneLayer(s.TargetLayer);
    }
    EndRhinestoneLayout();
}

// ---- Layout 4: stones in a pattern ---------------------------------------------------------------

bool EditPatternLayoutSettings(TRhinestoneSettings& s) {
    TParamForm form{};
    form[0] = MakeChoiceField(Message(kMsgStonePatternKind), static_cast<float>(std::clamp<int16_t>(+s.PatternKind, 1, 3)),
                              {Message(3974), Message(3975), Message(3976)}, 13);
    form[1] = MakeParamField(Message(kMsgPatternStep), 'S', 13, s.PatternStep, 0.1f, 1000.0f, 3);
    // CentreInArea is stored as 0 or 1, not as the letters AlongContours uses, so it is not passed
    // through IsYes or YesFlag.
    form[2] = MakeYesNoField(Message(kMsgCentreInArea), s.CentreInArea != 0, 13);
    form[3] = MakeYesNoField(Message(kMsgAlongContoursToo), IsYes(s.AlongContours), 13);
    AddSpacingFields(form, 4, s);
    RunParameterFormAt(Message(kMsgPatternLayout), form, 8, "", 0, 0, 5);
    if (ExitCode(form) == kExitCancelled) return false;
    s.PatternKind = static_cast<int16_t>(std::clamp(std::lround(form[0].Value), 1L, 3L));
    s.PatternStep = form[1].Value;
    s.CentreInArea = form[2].Value > 0.5f ? 1 : 0;
    s.AlongContours = YesFlag(form[3].Value);
    TakeSpacingFields(form, 4, s);
    // The settings are stored before the centre is asked for: leaving the point input cancels the
    // layout, but the form's values stay saved.
    FinishFillSettings(s);
    if (s.CentreInArea != 0) return true;
    TVectorRecord2D centre{};
    InputPoint(Message(kMsgCentrePrompt), centre);
    // An Op of 0 is taken as no point given, and the layout stops with the former centre
    // unchanged.
    if (centre.Op == 0) return false;
    s.PatternCentreX = centre.X;
    s.PatternCentreY = centre.Y;
    return true;
}

// Draws the whole pattern around the centre, cuts it where it crosses the boundary and keeps the
// pieces inside. The result file is emptied first, so every early return leaves it without lines.
void BuildPatternLines(int16_t kind, const std::string& source, const std::string& result, float cx, float cy,
                       float step, bool middle, bool outline) {
    CreateEmptyFile(result);
    const std::vector<TVectorRecord> boundary = LoadVectorRecords(source);
    if (boundary.size() < 2) return;
    bool empty = false;
    const TWorldRect bounds = BoundsRect(source, empty);
    if (empty) return;
    // The middle of the bounding box replaces the cx and cy passed in, so a picked centre counts
    // only when middle is false.
    if (middle) {
        cx = (bounds.X1 + bounds.X2) / 2;
        cy = (bounds.Y1 + bounds.Y2) / 2;
    }
    // Slightly more than half the diagonal of a square on the longer side, so that from the middle
    // of the bounds every corner is reached: 100 by 60 gives 71.25, while the corners lie about
    // 58.3 away.
    const float reach = 0.7075f * std::max(bounds.X2 - bounds.X1, bounds.Y2 - bounds.Y1) + 0.5f;
    const std::string pattern = Work(kPatternFile), split = Work(kSplitPatternFile);
    CreateEmptyFile(pattern);
    const auto degree = static_cast<float>(kDegree);
    switch (kind) {
        case kPatternSpiral:
            WriteSpiralPath(pattern, 'N', -1, cx, cy, step / 2, reach, 0.0f, degree, step, 0.0f, 0.0f, 0.0f);
            break;
        case kPatternRings:
            // Every ring starts with a move: no stones on joins between the rings.
            WriteConcentricCirclesPath(pattern, -1, false, cx, cy, step, reach, degree, step, 0.0f, 0.0f, 0.0f, 0.0f,
                                       3);
            break;
        case kPatternRays:
            // Every ray starts with a move: no stones on joins between the rays.
            WriteRadialLinesPath(pattern, -1, false, cx, cy, step, reach, step, 0.0f, 0.0f, true);
            break;
        default: break;
    }
    if (!SplitPathsAtContour(boundary.data(), boundary.size(), pattern, split, true)) return;
    CreateEmptyFile(result);
    // This needs the split pieces: a path that still crossed the boundary would be neither inside
    // nor outside as a whole.
    AppendPathsInsideContour(split, result, boundary.data(), boundary.size(), -1, -1);
    if (outline) {
        // The array takes a writable pointer and boundary is const, hence the copy. The outline is
        // added unclipped, after the pattern pieces.
        std::vector<TVectorRecord> copy = boundary;
        TVectorArray array{copy.data(), static_cast<int32_t>(copy.size()), static_cast<int32_t>(copy.size())};
        int32_t written = 0;
        AppendVectorArray(result, array, written);
    }
}

void RunPatternLayout() {
    TRhinestoneSettings s{};
    if (PrepareRhinestoneSource(EditPatternLayoutSettings, s)) {
        const std::string lines = Work(kStoneLinesFile);
        BuildPatternLines(s.PatternKind, Work(kActiveObjectsFile), lines, s.PatternCentreX, s.PatternCentreY,
                          s.PatternStep, s.CentreInArea != 0, IsYes(s.AlongContours));
        PlaceRhinestones(s, lines, LayerFileName(s.TargetLayer));
        RecountRhinestoneLayer(s.TargetLayer);
    }
    EndRhinestoneLayout();
}

}  // namespace zevo
