// The data lines of the surface tools: one parameter struct per key, and each struct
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

// An ellipse dome on a point object.
struct TEllipseReliefProperty {
    float Height = 0.0f;
    float RadiusA = 0.0f;
    float RadiusB = 0.0f;
    uint8_t CombineMode = 4;

    static constexpr const char* Key = kKeyEllipseRelief;
    static std::span<const TField<TEllipseReliefProperty>> Fields();
    bool operator==(const TEllipseReliefProperty&) const = default;
};

// A height gradient between a reference height and the contour height.
struct TGradientReliefProperty {
    float ReferenceHeight = 0.0f;
    float ContourHeight = 0.0f;
    uint8_t CombineMode = 4;

    static constexpr const char* Key = kKeyGradientRelief;
    static std::span<const TField<TGradientReliefProperty>> Fields();
    bool operator==(const TGradientReliefProperty&) const = default;
};

// A surface from a crest curve and a generated profile.
struct TCrestCurveSurfaceProperty {
    float ProfileHeight = 1.0f;
    float ProfileParam = 0.0f;
    float Gradient3D = 0.0f;
    float LowerLimit = 0.0f;
    uint8_t ProfileKind = 2;
    uint8_t CrestPointMode = 2;
    uint8_t CombineMode = 4;
    std::string CurveFileText;
    uint8_t LineKind = 1;

    static constexpr const char* Key = kKeyCrestCurveSurface;
    static std::span<const TField<TCrestCurveSurfaceProperty>> Fields();
    bool operator==(const TCrestCurveSurfaceProperty&) const = default;
};

// A surface through lines or splines.
struct TSplineSurfaceProperty {
    float LowerLimit = 0.0f;
    int16_t SplineValueA = 1;
    int16_t SplineValueB = 1;
    uint8_t CurveKind = 1;
    uint8_t CombineMode = 4;

    static constexpr const char* Key = kKeySplineSurface;
    static std::span<const TField<TSplineSurfaceProperty>> Fields();
    bool operator==(const TSplineSurfaceProperty&) const = default;
};

// A scattered sand texture inside closed contours.
struct TSandTextureProperty {
    float LowerLimit = 0.0f;
    float ScatterHeight = 0.2f;
    float ScatterDensity = 3.0f;
    uint8_t CombineMode = 4;
    // The seed of the grains (101 .. 32767), drawn for a new application and kept as a 5th
    // column behind the 4 of the line, so that a recompute scatters the grains the user saw;
    // 0 (lines written without it) seeds from the clock.
    int16_t Seed = 0;

    static constexpr const char* Key = kKeySandTexture;
    static std::span<const TField<TSandTextureProperty>> Fields();
    bool operator==(const TSandTextureProperty&) const = default;
};

// A 3D effect surface: Z factor, base, mode, depth, turn and tilt (degrees, any sign), body
// kind and levelled flag.
struct TEffect3DProperty {
    float EffectScale = 0.1f;
    float LowerLimit = -0.5f;
    uint8_t CombineMode = 0;
    float FormValueA = 6.0f;
    float FormValueB = 10.0f;
    float FormValueC = 35.0f;
    int16_t FormKind = 0;
    int16_t Placement = 0;

    static constexpr const char* Key = kKeyEffect3D;
    static std::span<const TField<TEffect3DProperty>> Fields();
    bool operator==(const TEffect3DProperty&) const = default;
};

// A profile along polylines with radius blending.
struct TPolyRadiusProperty {
    std::string ProfileFile;
    float LowerLimit = 0.0f;
    uint8_t CombineMode = 0;

    static constexpr const char* Key = kKeyPolyRadius;
    static std::span<const TField<TPolyRadiusProperty>> Fields();
    bool operator==(const TPolyRadiusProperty&) const = default;
};

// A surface rising from the left, the right or both sides at an angle.
struct TDirectionalSurfaceProperty {
    float Angle = 0.0f;
    float LowerLimit = 0.0f;
    std::string ProfileFile;
    std::string SideProfileFile;
    uint8_t CombineMode = 4;
    uint8_t PathSmoothing = 0;
    uint8_t SurfaceFlag = 0;

    static constexpr const char* Key = kKeyDirectionalSurface;
    static std::span<const TField<TDirectionalSurfaceProperty>> Fields();
    bool operator==(const TDirectionalSurfaceProperty&) const = default;
};

// Polylines blended with arcs and a level profile.
struct TPolylineBlendProperty {
    float LowerLimit = 0.0f;
    uint8_t CombineMode = 4;
    int16_t ProfileKind = 0;
    uint8_t LineKind = 2;
    uint8_t PathSmoothing = 0;
    uint8_t SupportPointMode = 1;

    static constexpr const char* Key = kKeyPolylineBlend;
    static std::span<const TField<TPolylineBlendProperty>> Fields();
    bool operator==(const TPolylineBlendProperty&) const = default;
};

// A twisted cord along the objects.
struct TCordProperty {
    std::string ProfileFile;
    float CrossCourse = 30.0f;
    float CrossDistance = -25.0f;
    float CrossAngle = 0.0f;
    float LowerLimit = 0.0f;
    uint8_t CombineMode = 4;

    static constexpr const char* Key = kKeyCord;
    static std::span<const TField<TCordProperty>> Fields();
    bool operator==(const TCordProperty&) const = default;
};

// A ball or ellipsoid surface around a centre.
struct TBallSurfaceProperty {
    float ProfileHeight = 1.0f;
    uint8_t ProfileKind = 2;
    uint8_t BallOption = 1;
    float MirrorFactor = 1.0f;
    float LowerLimit = 0.0f;
    float CentreX = 0.0f;
    float CentreY = 0.0f;
    float RadiusX = 0.0f;
    float RadiusY = 0.0f;
    uint8_t CombineMode = 4;

    static constexpr const char* Key = kKeyBallSurface;
    static std::span<const TField<TBallSurfaceProperty>> Fields();
    bool operator==(const TBallSurfaceProperty&) const = default;
};

// A profile along a line whose height runs from a start to an end value.
struct TLine3DProperty {
    std::string ProfileFile;
    float StartZ = 1.0f;
    float EndZ = 1.0f;
    uint8_t EndStyle = 1;
    uint8_t CombineMode = 4;

    static constexpr const char* Key = kKeyLine3D;
    static std::span<const TField<TLine3DProperty>> Fields();
    bool operator==(const TLine3DProperty&) const = default;
};

// A chain of links along the objects (no combination mode).
struct TChainProperty {
    float LinkLength = 3.0f;
    float LinkSpacing = 2.0f;
    float LinkFactorA = 0.5f;
    float LinkFactorB = 0.5f;
    int16_t JoinKind = 2;
    int16_t BalanceKind = 1;
    float LowerLimit = 0.0f;
    uint8_t ChainOption = 1;
    int16_t ChainType = 3;

    static constexpr const char* Key = kKeyChain;
    static std::span<const TField<TChainProperty>> Fields();
    bool operator==(const TChainProperty&) const = default;
};

}  // namespace zevo
