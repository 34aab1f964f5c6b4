// The data lines of the pattern tools: one parameter struct per key, and each struct
// holds only its record, its Key and its table of fields (Fields): the members stand in
// the order of the data line and start at their missing values. ReadToolProperty and
// WriteToolProperty (reliefmodel/ToolPropertyFields.h) read and write every struct by
// its table: the reader gives false when the property is missing or holds another key
// (the members then take their missing values), the writer stores the line on every
// object of the vector file with the relief snapshot.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "reliefmodel/ToolPropertyFields.h"

namespace zevo {

// Shapes of the shape list placed at point objects.
struct TShapesAtPointsProperty {
    float ShapeSize = 2.0f;
    int16_t ShapeNumber = 1;
    uint8_t CombineMode = 4;
    std::string ShapeListText;
    float LowerLimit = 0.0f;

    static constexpr const char* Key = kKeyShapesAtPoints;
    static std::span<const TField<TShapesAtPointsProperty>> Fields();
    bool operator==(const TShapesAtPointsProperty&) const = default;
};

// Closed contours filled with a pattern of shapes.
struct TPatternFillProperty {
    int16_t FillMethod = 0;
    float DistanceX = 10.0f;
    float DistanceY = 10.0f;
    float FactorA = 1.0f;
    float FactorB = 1.0f;
    int16_t FillOption = 0;
    float Rotation = 0.0f;
    float FactorC = 1.0f;
    float FactorD = 1.0f;
    float FactorE = 1.0f;
    std::string ShapeFile;
    float LowerLimit = 0.0f;
    int16_t CombineMode = 1;
    int16_t FillKind = 0;
    float OffsetA = 0.0f;
    float OffsetB = 0.0f;
    int16_t PatternOption = 0;

    static constexpr const char* Key = kKeyPatternFill;
    static std::span<const TField<TPatternFillProperty>> Fields();
    bool operator==(const TPatternFillProperty&) const = default;
};

// Shapes repeated along a line.
struct TPatternLineProperty {
    int16_t LineMethod = 1;
    std::string ShapeFile;
    float Spacing = 10.0f;
    int16_t BalanceKind = 1;
    float FactorA = 1.0f;
    float FactorB = 1.0f;
    float FactorC = 1.0f;
    int16_t LineOption = 0;
    float FactorD = 1.0f;
    char Orientation = 'N';
    float LowerLimit = 0.0f;
    int16_t CombineMode = 1;

    static constexpr const char* Key = kKeyPatternLine;
    static std::span<const TField<TPatternLineProperty>> Fields();
    bool operator==(const TPatternLineProperty&) const = default;
};

// A woven pattern of strands; the origin stays as it was without a record.
struct TWeaveProperty {
    std::string StrandProfile;
    int16_t WeaveKind = 2;
    int16_t WeaveOption = 5;
    int16_t CrossingKind = 1;
    float OriginX = 0.0f;
    float OriginY = 0.0f;
    float CrossHeight = 1.7f;
    float CrossWidth = 20.0f;
    float CrossInner = 1.0f;
    float RunOutLength = 15.0f;
    int16_t WeaveChoiceA = 5;
    int16_t WeaveChoiceB = 3;
    float LowerLimit = 0.0f;
    uint8_t CombineMode = 1;

    static constexpr const char* Key = kKeyWeave;
    static std::span<const TField<TWeaveProperty>> Fields();
    bool operator==(const TWeaveProperty&) const = default;
};

// A spiral or concentric circles around a centre; the centre stays as it was without a record.
struct TSpiralProperty {
    std::string ProfileFile;
    float CentreX = 0.0f;
    float CentreY = 0.0f;
    float SpiralValueA = 10.0f;
    float SpiralValueB = 0.0f;
    float SpiralValueC = 1.0f;
    float SpiralValueD = 0.0f;
    float SpiralValueE = 2.0f;
    float SpiralValueF = 0.1f;
    float SpiralValueG = 4.0f;
    char SpiralLetter = 'N';
    float LowerLimit = 0.0f;
    uint8_t CombineMode = 1;

    static constexpr const char* Key = kKeySpiral;
    static std::span<const TField<TSpiralProperty>> Fields();
    bool operator==(const TSpiralProperty&) const = default;
};

// A texture of elliptical hammer blows.
struct THammerBlowsProperty {
    float LevelHeight = 1.0f;
    float BlowValueB = 0.0f;
    float LowerLimit = 0.0f;
    float RadiusX = 10.0f;
    float RadiusY = 10.0f;
    float RadiusVariationX = 1.0f;
    float RadiusVariationY = 1.0f;
    int16_t RandomNumber = 0;
    float DistanceX = 9.0f;
    float DistanceY = 9.0f;
    uint8_t CombineMode = 4;
    uint8_t ProfileKind = 5;
    int16_t BlowOption = 0;
    // The seed drawn for an application with RandomNumber 0 (101 .. 32767), kept as a
    // 14th column behind the 13 of the line, so that a recompute rebuilds the texture the
    // user saw; 0 (lines written without it) seeds from the clock.
    int16_t DrawnSeed = 0;

    static constexpr const char* Key = kKeyHammerBlows;
    static std::span<const TField<THammerBlowsProperty>> Fields();
    bool operator==(const THammerBlowsProperty&) const = default;
};

// One weave strand with its shape at the start, the middle and the end.
struct TWeaveStrandProperty {
    std::string StrandProfile;
    float StrandWidth = 5.0f;
    float StartA = 0.5f;
    float StartB = 1.0f;
    float MiddleA = 0.5f;
    float MiddleB = 2.0f;
    float EndA = 0.5f;
    float EndB = 1.0f;
    float LowerLimit = 0.0f;
    uint8_t CombineMode = 1;

    static constexpr const char* Key = kKeyWeaveStrand;
    static std::span<const TField<TWeaveStrandProperty>> Fields();
    bool operator==(const TWeaveStrandProperty&) const = default;
};

// A surface between two guide curves with an optional Z profile.
struct TGuideCurveSurfaceProperty {
    int16_t Resolution = 0;
    float TargetHeight = 0.0f;
    float LowerLimit = 0.0f;
    int16_t VariableHeight = 1;
    uint8_t CombineMode = 1;
    std::string ZProfileFile;

    static constexpr const char* Key = kKeyGuideCurveSurface;
    static std::span<const TField<TGuideCurveSurfaceProperty>> Fields();
    bool operator==(const TGuideCurveSurfaceProperty&) const = default;
};

}  // namespace zevo
