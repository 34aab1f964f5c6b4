// The parameter-store sections of the image subsystem: the scan raster description
// (section 8), photo engraving (27), photo slicing (70) and rhinestones (79), with their
// factory defaults.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/ParamFieldCheck.h"
#include "core/ShortString.h"
#include "core/ToolRecord.h"

namespace zevo {

constexpr int16_t kScanDescriptorSection = 8;
constexpr int16_t kPhotoSettingsSection = 27;
constexpr int16_t kSlicingSettingsSection = 70;
constexpr int16_t kRhinestoneSection = 79;

#pragma pack(push, 1)

// Section 8, the scan raster "Scan0.TMP" (31 bytes).
struct TScanDescriptor {
    int32_t Width;           // pixels
    int32_t Height;          // pixels
    int32_t Resolution;      // dots per inch, 50..9600
    uint8_t LineWidthClass;  // 0..4
    uint8_t TracingKind;     // 0..4
    uint8_t SmoothCorners;   // 'J' or 'N'
    int32_t TracingSetting;  // 1..200
    int32_t SmoothingLevels[3];  // of the smoothed outline tracer, 1..10
};

// Section 27, photo engraving (341 bytes).
struct TPhotoSettings {
    float TipWidth;         // of the dot tool, mm
    float FlankAngle;       // degrees
    float GreyLevels;       // of the raster dots; its rounded square root scales the dot size
    int16_t RasterMethod;   // 1..10
    float ExtraDepth;       // percent
    float Clearance;        // mm
    float DotDepth;         // mm
    int16_t WhiteMargin;
    ShortString<255> PictureFile;
    float PictureWidth, PictureHeight;  // mm
    uint8_t InvertOnLoad, FilterOnLoad;
    int16_t SimulationMode;  // 0..2
    int16_t PaletteCode;     // 1006 or 1007
    float DitherDensity, DitherScatter, DitherBrightness, Contrast;
    uint8_t Invert;
    int16_t LineTool;        // tool of line engraving, dither picture and stone blaster
    float LineDistance;      // percent
    float HatchAngle;        // degrees
    int16_t HatchStyle;      // 0..9
    float DepthStep;         // mm
    float PowerLow, PowerHigh;
    int16_t DotDirection;    // 0 rows, 1 columns
};

// Section 70, photo slicing (160 bytes).
struct TSlicingSettings {
    int16_t LevelCount;  // 1..32
    float DensityA;
    float SpacingB;
    int16_t AngleMode;   // -2, -1 or a fixed angle in degrees
    float Overlap;       // percent
    int16_t HatchDirections;  // 1..6
    uint8_t HatchOption;
    uint8_t AddOutlines;
    TToolRecord SlicingTool;
};

// Section 79, rhinestones (150 bytes).
struct TRhinestoneSettings {
    int16_t DrillingTool;    // entry of the tool table
    uint8_t Flag2;
    uint8_t KeepSources;     // 'N' keeps the source objects of an area layout
    int16_t TargetLayer;
    float RoundingAngle;     // degrees
    int16_t FillKind;        // 2 hatch, 3 rings
    float EdgeDistance;      // mm
    float HatchAngle;        // degrees
    uint8_t AlongContours;   // 'J'
    int16_t PatternKind;     // 1 spiral, 2 rings, 3 rays
    float PatternCentreX, PatternCentreY;
    float PatternStep;       // mm
    uint8_t CentreInArea;
    float StoneSpacing;      // mm
    float StoneDiameter;     // mm
    int16_t SpacingMode;     // 0..3
    int16_t StoneSizeMode;
    float StoneSizeFactor;
    int16_t RandomSeed;      // 0..100
    float SpacingGrowth;
    float RowFactor;
    float HoleDiameter;      // mm
    int16_t PhotoLevels;     // 2..16
    float LevelHoleDiameters[17];  // mm
    float CentringHoleDiameter;    // mm
    int16_t CentringHoleKind;      // 1 circles, 2 drilling
    float CentringMarginX, CentringMarginY;
};

#pragma pack(pop)

static_assert(sizeof(TScanDescriptor) == 31);
static_assert(offsetof(TScanDescriptor, Height) == 4);
static_assert(offsetof(TScanDescriptor, Resolution) == 8);
static_assert(offsetof(TScanDescriptor, LineWidthClass) == 12);
static_assert(offsetof(TScanDescriptor, TracingKind) == 13);
static_assert(offsetof(TScanDescriptor, SmoothCorners) == 14);
static_assert(offsetof(TScanDescriptor, TracingSetting) == 15);
static_assert(offsetof(TScanDescriptor, SmoothingLevels) == 19);

static_assert(sizeof(TPhotoSettings) == 341);
static_assert(offsetof(TPhotoSettings, FlankAngle) == 4);
static_assert(offsetof(TPhotoSettings, GreyLevels) == 8);
static_assert(offsetof(TPhotoSettings, RasterMethod) == 12);
static_assert(offsetof(TPhotoSettings, ExtraDepth) == 14);
static_assert(offsetof(TPhotoSettings, Clearance) == 18);
static_assert(offsetof(TPhotoSettings, DotDepth) == 22);
static_assert(offsetof(TPhotoSettings, WhiteMargin) == 26);
static_assert(offsetof(TPhotoSettings, PictureFile) == 28);
static_assert(offsetof(TPhotoSettings, PictureWidth) == 284);
static_assert(offsetof(TPhotoSettings, PictureHeight) == 288);
static_assert(offsetof(TPhotoSettings, InvertOnLoad) == 292);
static_assert(offsetof(TPhotoSettings, FilterOnLoad) == 293);
static_assert(offsetof(TPhotoSettings, SimulationMode) == 294);
static_assert(offsetof(TPhotoSettings, PaletteCode) == 296);
static_assert(offsetof(TPhotoSettings, DitherDensity) == 298);
static_assert(offsetof(TPhotoSettings, Contrast) == 310);
static_assert(offsetof(TPhotoSettings, Invert) == 314);
static_assert(offsetof(TPhotoSettings, LineTool) == 315);
static_assert(offsetof(TPhotoSettings, LineDistance) == 317);
static_assert(offsetof(TPhotoSettings, HatchAngle) == 321);
static_assert(offsetof(TPhotoSettings, HatchStyle) == 325);
static_assert(offsetof(TPhotoSettings, DepthStep) == 327);
static_assert(offsetof(TPhotoSettings, PowerLow) == 331);
static_assert(offsetof(TPhotoSettings, PowerHigh) == 335);
static_assert(offsetof(TPhotoSettings, DotDirection) == 339);

static_assert(sizeof(TSlicingSettings) == 160);
static_assert(offsetof(TSlicingSettings, DensityA) == 2);
static_assert(offsetof(TSlicingSettings, SpacingB) == 6);
static_assert(offsetof(TSlicingSettings, AngleMode) == 10);
static_assert(offsetof(TSlicingSettings, Overlap) == 12);
static_assert(offsetof(TSlicingSettings, HatchDirections) == 16);
static_assert(offsetof(TSlicingSettings, HatchOption) == 18);
static_assert(offsetof(TSlicingSettings, AddOutlines) == 19);
static_assert(offsetof(TSlicingSettings, SlicingTool) == 20);

static_assert(sizeof(TRhinestoneSettings) == 150);
static_assert(offsetof(TRhinestoneSettings, Flag2) == 2);
static_assert(offsetof(TRhinestoneSettings, KeepSources) == 3);
static_assert(offsetof(TRhinestoneSettings, TargetLayer) == 4);
static_assert(offsetof(TRhinestoneSettings, RoundingAngle) == 6);
static_assert(offsetof(TRhinestoneSettings, FillKind) == 10);
static_assert(offsetof(TRhinestoneSettings, EdgeDistance) == 12);
static_assert(offsetof(TRhinestoneSettings, HatchAngle) == 16);
static_assert(offsetof(TRhinestoneSettings, AlongContours) == 20);
static_assert(offsetof(TRhinestoneSettings, PatternKind) == 21);
static_assert(offsetof(TRhinestoneSettings, PatternCentreX) == 23);
static_assert(offsetof(TRhinestoneSettings, PatternCentreY) == 27);
static_assert(offsetof(TRhinestoneSettings, PatternStep) == 31);
static_assert(offsetof(TRhinestoneSettings, CentreInArea) == 35);
static_assert(offsetof(TRhinestoneSettings, StoneSpacing) == 36);
static_assert(offsetof(TRhinestoneSettings, StoneDiameter) == 40);
static_assert(offsetof(TRhinestoneSettings, SpacingMode) == 44);
static_assert(offsetof(TRhinestoneSettings, StoneSizeMode) == 46);
static_assert(offsetof(TRhinestoneSettings, StoneSizeFactor) == 48);
static_assert(offsetof(TRhinestoneSettings, RandomSeed) == 52);
static_assert(offsetof(TRhinestoneSettings, SpacingGrowth) == 54);
static_assert(offsetof(TRhinestoneSettings, RowFactor) == 58);
static_assert(offsetof(TRhinestoneSettings, HoleDiameter) == 62);
static_assert(offsetof(TRhinestoneSettings, PhotoLevels) == 66);
static_assert(offsetof(TRhinestoneSettings, LevelHoleDiameters) == 68);
static_assert(offsetof(TRhinestoneSettings, CentringHoleDiameter) == 136);
static_assert(offsetof(TRhinestoneSettings, CentringHoleKind) == 140);
static_assert(offsetof(TRhinestoneSettings, CentringMarginX) == 142);
static_assert(offsetof(TRhinestoneSettings, CentringMarginY) == 146);

// Write the factory defaults.
void DefaultSection8();
void DefaultSection27();
void DefaultSection70();
void DefaultSection79();

// The range checks of the values used as counts, indexes or divisors, tables for
// CheckParamSection (core/ParamFieldCheck.h) over the whole record. Section 8: size,
// resolution and tracing options. Section 27: raster method, simulation mode, hatch
// style. Section 70: level count and hatch directions. Section 79: drilling tool, target
// layer, spacing mode, pattern kind and photo levels.
std::span<const TCheckedField> ScanDescriptorChecks();
std::span<const TCheckedField> PhotoSettingsChecks();
std::span<const TCheckedField> SlicingSettingsChecks();
std::span<const TCheckedField> RhinestoneChecks();

}  // namespace zevo
