// The data lines of the relief shape tools: one parameter struct per key, and each
// struct holds only its record, its Key and its table of fields (Fields): the members
// stand in the order of the data line and start at their missing values.
// ReadToolProperty and WriteToolProperty (reliefmodel/ToolPropertyFields.h) read and
// write every struct by its table: the reader gives false when the property is missing
// or holds another key (the members then take their missing values), the writer stores
// the line on every object of the vector file with the relief snapshot.
// One key keeps a reader of its own, ReadLayerInsertProperty: without a record its
// source layer follows the working relief layer.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "reliefmodel/ToolPropertyFields.h"

namespace zevo {

// A plane through three or four picked points; all of P4 0: three points.
struct TObliquePlaneProperty {
    float P1X = 0.0f;
    float P1Y = 0.0f;
    float P1Z = 0.0f;
    float P2X = 0.0f;
    float P2Y = 0.0f;
    float P2Z = 0.0f;
    float P3X = 0.0f;
    float P3Y = 0.0f;
    float P3Z = 0.0f;
    uint8_t CombineMode = 4;
    char ShiftMode = 'a';
    float P4X = 0.0f;
    float P4Y = 0.0f;
    float P4Z = 0.0f;

    static constexpr const char* Key = kKeyObliquePlane;
    static std::span<const TField<TObliquePlaneProperty>> Fields();
    bool operator==(const TObliquePlaneProperty&) const = default;
};

// Closed contours filled with a profile over the distance from the contour.
struct TProfileSweepProperty {
    std::string ProfileFile;
    uint8_t CombineMode = 4;
    uint8_t LineKind = 2;
    float LowerLimit = 0.0f;
    uint8_t PathSmoothing = 0;
    uint8_t SupportPointMode = 1;
    float ScaleZ = 1.0f;
    float ScaleX = 1.0f;
    uint8_t AroundContour = 0;

    static constexpr const char* Key = kKeyProfileSweep;
    static std::span<const TField<TProfileSweepProperty>> Fields();
    bool operator==(const TProfileSweepProperty&) const = default;
};

// A surface rising from the object border with a profile.
struct TEdgeSurfaceProperty {
    std::string ProfileFile;
    float SurfaceHeight = 0.0f;
    uint8_t EdgeMode = 1;
    uint8_t CombineMode = 4;
    uint8_t AroundContour = 0;

    static constexpr const char* Key = kKeyEdgeSurface;
    static std::span<const TField<TEdgeSurfaceProperty>> Fields();
    bool operator==(const TEdgeSurfaceProperty&) const = default;
};

// A profile drawn along open or closed paths.
struct TPathReliefProperty {
    std::string ProfileFile;
    uint8_t EndStyle = 1;
    uint8_t CombineMode = 4;
    float LowerLimit = 0.0f;
    int16_t PathMode = 0;

    static constexpr const char* Key = kKeyPathRelief;
    static std::span<const TField<TPathReliefProperty>> Fields();
    bool operator==(const TPathReliefProperty&) const = default;
};

// A contour with a profile and cutter-shape correction.
struct TContourReliefProperty {
    std::string ProfileFile;
    uint8_t CornerStyle = 1;
    uint8_t CorrectionKind = 1;
    uint8_t CombineMode = 4;
    float LowerLimit = 0.0f;

    static constexpr const char* Key = kKeyContourRelief;
    static std::span<const TField<TContourReliefProperty>> Fields();
    bool operator==(const TContourReliefProperty&) const = default;
};

// Closed contours filled with a profile; FillKind and CombineMode are written as 1.
struct TContourFillProperty {
    std::string ProfileFile;
    uint8_t FillKind = 1;
    uint8_t CombineMode = 4;
    float LowerLimit = 0.0f;
    uint8_t FillInside = 0;

    static constexpr const char* Key = kKeyContourFill;
    static std::span<const TField<TContourFillProperty>> Fields();
    bool operator==(const TContourFillProperty&) const = default;
};

// A relief rising along a picked line with a level profile.
struct TLineReliefProperty {
    uint8_t CombineMode = 4;
    float LineStartX = 0.0f;
    float LineStartY = 0.0f;
    float LineEndX = 0.0f;
    float LineEndY = 0.0f;
    float LevelHeight = 1.0f;
    int16_t ProfileKind = 0;
    uint8_t LineKind = 1;

    static constexpr const char* Key = kKeyLineRelief;
    static std::span<const TField<TLineReliefProperty>> Fields();
    bool operator==(const TLineReliefProperty&) const = default;
};

// A relief file placed into the relief; RotationAngle in radians.
struct TReliefInsertProperty {
    std::string ReliefFile;
    float PositionX = 0.0f;
    float PositionY = 0.0f;
    float PositionZ = 0.0f;
    float ScaleX = 1.0f;
    float ScaleY = 1.0f;
    float ScaleZ = 1.0f;
    float RotationAngle = 0.0f;
    uint8_t CombineMode = 4;
    uint8_t MirrorFlags = 0;

    static constexpr const char* Key = kKeyReliefInsert;
    static std::span<const TField<TReliefInsertProperty>> Fields();
    bool operator==(const TReliefInsertProperty&) const = default;
};

// A cylinder profile along contours, oriented by a picked line.
struct TContourCylinderProperty {
    std::string ProfileFile;
    float LowerLimit = 0.0f;
    float LineStartX = 0.0f;
    float LineStartY = 0.0f;
    float LineEndX = 0.0f;
    float LineEndY = 0.0f;
    uint8_t CombineMode = 4;

    static constexpr const char* Key = kKeyContourCylinder;
    static std::span<const TField<TContourCylinderProperty>> Fields();
    bool operator==(const TContourCylinderProperty&) const = default;
};

// A gradient between two profiles along open contours.
struct TLineGradientProperty {
    std::string ProfileFile1;
    std::string ProfileFile2;
    float LowerLimit = 0.0f;
    uint8_t CombineMode = 4;

    static constexpr const char* Key = kKeyLineGradient;
    static std::span<const TField<TLineGradientProperty>> Fields();
    bool operator==(const TLineGradientProperty&) const = default;
};

// A cushion-shaped surface inside closed contours.
struct TMirrorSurfaceProperty {
    float ProfileHeight = 1.0f;
    float ProfileParam = 0.1f;
    float OffsetX = 0.0f;
    float OffsetY = 0.0f;
    float ScaleX = 1.0f;
    float ScaleY = 1.0f;
    float LowerLimit = 0.0f;
    uint8_t ProfileKind = 2;
    uint8_t Direction = 0;
    uint8_t CombineMode = 4;

    static constexpr const char* Key = kKeyMirrorSurface;
    static std::span<const TField<TMirrorSurfaceProperty>> Fields();
    bool operator==(const TMirrorSurfaceProperty&) const = default;
};

// A grid of profile ridges over the objects.
struct TGridPatternProperty {
    std::string ProfileFile = "#Rad003.000";
    float Spacing = 5.0f;
    float Angle = 0.0f;
    float ExtentA = 2.0f;
    float ExtentB = 2.0f;
    uint8_t GridOption = 0;
    float LowerLimit = 2.0f;
    uint8_t EndStyle = 0;
    uint8_t CombineMode = 4;

    static constexpr const char* Key = kKeyGridPattern;
    static std::span<const TField<TGridPatternProperty>> Fields();
    bool operator==(const TGridPatternProperty&) const = default;
};

// A brick-wall pattern of profile joints.
struct TBrickWallProperty {
    std::string ProfileFile = "#Rad004.000";
    float BrickSizeA = 5.0f;
    float BrickSizeB = 2.0f;
    float Angle = 0.0f;
    float LowerLimit = 0.0f;
    uint8_t EndStyle = 0;
    uint8_t CombineMode = 4;

    static constexpr const char* Key = kKeyBrickWall;
    static std::span<const TField<TBrickWallProperty>> Fields();
    bool operator==(const TBrickWallProperty&) const = default;
};

// A profile engraved along the objects.
struct TLineEngravingProperty {
    std::string ProfileFile;
    uint8_t EndStyle = 1;
    uint8_t CombineMode = 4;
    float LowerLimit = 0.0f;
    uint8_t EngraveKind = 3;

    static constexpr const char* Key = kKeyLineEngraving;
    static std::span<const TField<TLineEngravingProperty>> Fields();
    bool operator==(const TLineEngravingProperty&) const = default;
};

// The relief smoothed inside contours or along paths and scaled; every value read with its default.
struct TLevelBandProperty {
    float LevelHeight = 1.0f;
    uint8_t ProfileKind = 5;
    float Smoothing = 0.5f;
    uint8_t SpareByte = 0;
    uint8_t CombineMode = 0;
    float BandDistance = 0.0f;
    uint8_t SurfaceMode = 1;

    static constexpr const char* Key = kKeyLevelBand;
    static std::span<const TField<TLevelBandProperty>> Fields();
    bool operator==(const TLevelBandProperty&) const = default;
};

// The relief of another relief layer inserted.
struct TLayerInsertProperty {
    int16_t SourceLayer = 0;
    uint8_t CombineMode = 4;

    static constexpr const char* Key = kKeyLayerInsert;
    static std::span<const TField<TLayerInsertProperty>> Fields();
    bool operator==(const TLayerInsertProperty&) const = default;
};
// Without a record SourceLayer is the working relief layer minus 1, or 1 for layer 0.
bool ReadLayerInsertProperty(int32_t n, int16_t workingLayer, TLayerInsertProperty& params);

// A shape stamped at equal steps along the objects.
struct TSculptingProperty {
    int16_t SculptMethod = 0;
    std::string ReliefFile;
    float Smoothing = 1.0f;
    int16_t Method3D = 0;
    float RadiusA = 5.0f;
    float RadiusB = 3.0f;
    float Height = 1.0f;
    float MirrorValue = 0.0f;
    float RotationAngle = 0.0f;
    int16_t RotateMode = 1;
    int16_t GradientKind = 1;
    float OffsetX = 0.0f;
    float OffsetY = 0.0f;
    float LowerLimit = 0.0f;
    int16_t CombineMode = 1;

    static constexpr const char* Key = kKeySculpting;
    static std::span<const TField<TSculptingProperty>> Fields();
    bool operator==(const TSculptingProperty&) const = default;
};

}  // namespace zevo
