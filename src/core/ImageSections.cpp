/*
 * Builds the factory records of four parameter-store sections and holds the tables of permitted
 * ranges for their values. Each default routine fills a packed record on the stack and hands it to
 * the store whole, in one write. Two of them read the stored record first and lay the factory
 * values over it; the other two set every field themselves and need no read. The range tables
 * address the same records by byte offset, and the functions at the end give out views of them.
 */
#include "core/ImageSections.h"

#include <cstddef>
#include <cstdint>

#include "core/ParamStore.h"

namespace zevo {

// Each default routine that has bytes without a factory value reads its section first,
// so that those bytes keep what the store holds.

void DefaultSection8() {
    // The values follow the declaration order of TScanDescriptor: 1 x 1 pixel, 300 dpi, line width
    // class 1, tracing kind 0, corners 'N', setting 100, three levels of 6. Reordering the fields
    // means reordering this list.
    const TScanDescriptor s = {1, 1, 300, 1, 0, 'N', 100, {6, 6, 6}};
    WriteParamSection(kScanDescriptorSection, &s, sizeof s);
}

void DefaultSection27() {
    TPhotoSettings s{};
    ReadParamSection(kPhotoSettingsSection, &s, sizeof s);
    s.TipWidth = 0.05f;
    s.FlankAngle = 45.0f;
    s.GreyLevels = 32.0f;
    s.RasterMethod = 1;
    s.ExtraDepth = 0.0f;
    s.Clearance = 0.5f;
    s.DotDepth = 0.1f;
    s.WhiteMargin = 0;
    // Only the length byte is reset, which makes the name empty. The 255 character bytes behind it
    // are the part of the record that the read above preserves.
    s.PictureFile.len = 0;
    s.PictureWidth = 1.0f;
    s.PictureHeight = 1.0f;
    s.InvertOnLoad = 'N';
    s.FilterOnLoad = 'N';
    s.SimulationMode = 1;
    s.PaletteCode = 1006;
    s.DitherDensity = 0.0f;
    s.DitherScatter = 0.3f;
    s.DitherBrightness = 0.0f;
    s.Contrast = 0.0f;
    s.Invert = 0;
    s.LineTool = 0;
    s.LineDistance = 150.0f;
    s.HatchAngle = 45.0f;
    s.HatchStyle = 0;
    s.DepthStep = 1.0f;
    s.PowerLow = 0.01f;
    s.PowerHigh = 1.0f;
    s.DotDirection = 0;
    WriteParamSection(kPhotoSettingsSection, &s, sizeof s);
}

void DefaultSection70() {
    TSlicingSettings s{};
    ReadParamSection(kSlicingSettingsSection, &s, sizeof s);
    s.LevelCount = 16;
    s.DensityA = 0.0f;
    s.SpacingB = 20.0f;
    s.AngleMode = 45;
    s.Overlap = 10.0f;
    s.HatchDirections = 2;
    s.HatchOption = 'N';
    s.AddOutlines = 'N';
    // The slicing tool: only these fields have factory values.
    TToolRecord& t = s.SlicingTool;
    // t refers into s, so these values go out with the write below. The tool's other fields keep
    // what the read brought in.
    t.FEt = 0.1f;
    t.Off = 0.5f;
    t.FrS = 0.05f;
    t.FWi = 20.0f;
    t.VXY = 1.0f;
    t.EVZ = 0.5f;
    t.Spd = 30000.0f;
    t.WSt = 1;
    WriteParamSection(kSlicingSettingsSection, &s, sizeof s);
}

// Every field is assigned here, so nothing stored before survives. A field added to the record
// needs a value here too, or it is written as zero.
void DefaultSection79() {
    TRhinestoneSettings s{};
    s.DrillingTool = 0;
    s.Flag2 = 'J';
    s.KeepSources = 'N';
    s.TargetLayer = 16;
    s.RoundingAngle = 25.0f;
    s.FillKind = 2;
    s.EdgeDistance = 0.0f;
    s.HatchAngle = 45.0f;
    s.AlongContours = 'J';
    s.PatternKind = 1;
    s.PatternCentreX = 0.0f;
    s.PatternCentreY = 0.0f;
    s.PatternStep = 8.0f;
    s.CentreInArea = 1;
    s.StoneSpacing = 2.0f;
    // Half the spacing, 2.0 / 2 = 1.0 mm, so StoneSpacing must be set before this line.
    s.StoneDiameter = s.StoneSpacing / 2.0f;
    s.SpacingMode = 1;
    s.StoneSizeMode = 0;
    s.StoneSizeFactor = 1.0f;
    s.RandomSeed = 1;
    s.SpacingGrowth = 1.0f;
    s.RowFactor = 1.0f;
    s.HoleDiameter = 1.0f;
    s.PhotoLevels = 6;
    // All 17 entries get 2.0 - 0.1 = 1.9 mm, just under the stone spacing.
    for (int i = 0; i < 17; ++i) s.LevelHoleDiameters[i] = s.StoneSpacing - 0.1f;
    s.CentringHoleDiameter = 3.0f;
    s.CentringHoleKind = 1;
    s.CentringMarginX = 10.0f;
    s.CentringMarginY = 10.0f;
    WriteParamSection(kRhinestoneSection, &s, sizeof s);
}

// ---- Range checks of a loaded store -------------------------------------------------

namespace {

// The last value of each row repeats the factory value of DefaultSection8 and has the field's
// stored type; change both together. The closing 3 is the number of elements in SmoothingLevels.
const TCheckedField kScanDescriptorChecks[] = {
    InRange(offsetof(TScanDescriptor, Width), 1, INT32_MAX, int32_t{1}),
    InRange(offsetof(TScanDescriptor, Height), 1, INT32_MAX, int32_t{1}),
    InRange(offsetof(TScanDescriptor, Resolution), 50, 9600, int32_t{300}),
    InRange(offsetof(TScanDescriptor, LineWidthClass), 0, 4, uint8_t{1}),
    InRange(offsetof(TScanDescriptor, TracingKind), 0, 4, uint8_t{0}),
    InRange(offsetof(TScanDescriptor, TracingSetting), 1, 200, int32_t{100}),
    InRange(offsetof(TScanDescriptor, SmoothingLevels), 1, 10, int32_t{6}, 3),
};

const TCheckedField kPhotoSettingsChecks[] = {
    InRange(offsetof(TPhotoSettings, RasterMethod), 1, 10, int16_t{1}),
    InRange(offsetof(TPhotoSettings, SimulationMode), 0, 2, int16_t{1}),
    InRange(offsetof(TPhotoSettings, HatchStyle), 0, 9, int16_t{0}),
};

const TCheckedField kSlicingSettingsChecks[] = {
    InRange(offsetof(TSlicingSettings, LevelCount), 1, 32, int16_t{16}),
    InRange(offsetof(TSlicingSettings, HatchDirections), 1, 6, int16_t{2}),
};

const TCheckedField kRhinestoneChecks[] = {
    InRange(offsetof(TRhinestoneSettings, DrillingTool), 0, 199, int16_t{0}),
    InRange(offsetof(TRhinestoneSettings, TargetLayer), 0, 50, int16_t{16}),
    InRange(offsetof(TRhinestoneSettings, SpacingMode), 0, 3, int16_t{1}),
    InRange(offsetof(TRhinestoneSettings, PatternKind), 1, 3, int16_t{1}),
    InRange(offsetof(TRhinestoneSettings, PhotoLevels), 2, 16, int16_t{6}),
};

}  // namespace

// The span takes its length from the array, so a new row needs no change here. The arrays are
// static, so the views stay valid after the call.
std::span<const TCheckedField> ScanDescriptorChecks() { return kScanDescriptorChecks; }
std::span<const TCheckedField> PhotoSettingsChecks() { return kPhotoSettingsChecks; }
std::span<const TCheckedField> SlicingSettingsChecks() { return kSlicingSettingsChecks; }
std::span<const TCheckedField> RhinestoneChecks() { return kRhinestoneChecks; }

}  // namespace zevo
