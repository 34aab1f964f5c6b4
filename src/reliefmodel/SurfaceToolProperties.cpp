/*
 * Builds the field tables that turn the surface tools' parameter structs into data lines and back.
 * Each Fields() keeps its table in a function-local static, built on the first call, and returns a
 * span over it, so the span stays valid after the return. ReadToolPropertyLine and
 * FormatToolPropertyLine walk a table from first to last entry, so moving or inserting an entry
 * changes the meaning of lines already stored. The number in an entry is what a missing record
 * gives; it repeats the member's initializer in the header, so change both together.
 */
#include "reliefmodel/SurfaceToolProperties.h"

namespace zevo {

// The mode is rounded and must lie in 0 to 254: a stored 255, 300 or -1 gives 4. A plain byte
// field would let 255 through and turn 300 into 0.
std::span<const TField<TEllipseReliefProperty>> TEllipseReliefProperty::Fields() {
    static const TField<TEllipseReliefProperty> fields[] = {
        RealField(&TEllipseReliefProperty::Height, 0),
        RealField(&TEllipseReliefProperty::RadiusA, 0),
        RealField(&TEllipseReliefProperty::RadiusB, 0),
        ByteField(&TEllipseReliefProperty::CombineMode, 4).Range(0, 254, 4),
    };
    return fields;
}

// The mode follows the same range rule as in the ellipse table, while the two heights have no
// range rule.
std::span<const TField<TGradientReliefProperty>> TGradientReliefProperty::Fields() {
    static const TField<TGradientReliefProperty> fields[] = {
        RealField(&TGradientReliefProperty::ReferenceHeight, 0),
        RealField(&TGradientReliefProperty::ContourHeight, 0),
        ByteField(&TGradientReliefProperty::CombineMode, 4).Range(0, 254, 4),
    };
    return fields;
}

// A LineKind stored as 0 becomes 1, and so does 300, because the byte reading first turns it into
// 0. The quoted text before it must be taken whole, or LineKind would be read from the wrong
// place.
std::span<const TField<TCrestCurveSurfaceProperty>> TCrestCurveSurfaceProperty::Fields() {
    static const TField<TCrestCurveSurfaceProperty> fields[] = {
        RealField(&TCrestCurveSurfaceProperty::ProfileHeight, 1),
        RealField(&TCrestCurveSurfaceProperty::ProfileParam, 0),
        RealField(&TCrestCurveSurfaceProperty::Gradient3D, 0),
        RealField(&TCrestCurveSurfaceProperty::LowerLimit, 0),
        ByteField(&TCrestCurveSurfaceProperty::ProfileKind, 2),
        ByteField(&TCrestCurveSurfaceProperty::CrestPointMode, 2),
        ByteField(&TCrestCurveSurfaceProperty::CombineMode, 4),
        TextField(&TCrestCurveSurfaceProperty::CurveFileText),
        ByteField(&TCrestCurveSurfaceProperty::LineKind, 1).By(ReadRule::ZeroGivesOne),
    };
    return fields;
}

// The two spline values are read as 16-bit numbers: one of 32767 or more in magnitude comes back
// as 0, not as the missing value 1.
std::span<const TField<TSplineSurfaceProperty>> TSplineSurfaceProperty::Fields() {
    static const TField<TSplineSurfaceProperty> fields[] = {
        RealField(&TSplineSurfaceProperty::LowerLimit, 0),
        SmallIntField(&TSplineSurfaceProperty::SplineValueA, 1),
        SmallIntField(&TSplineSurfaceProperty::SplineValueB, 1),
        ByteField(&TSplineSurfaceProperty::CurveKind, 1),
        ByteField(&TSplineSurfaceProperty::CombineMode, 4),
    };
    return fields;
}

// Seed has to stay last, so that lines with only four values still fill the other members
// correctly.
std::span<const TField<TSandTextureProperty>> TSandTextureProperty::Fields() {
    static const TField<TSandTextureProperty> fields[] = {
        RealField(&TSandTextureProperty::LowerLimit, 0),
        RealField(&TSandTextureProperty::ScatterHeight, 0.2),
        RealField(&TSandTextureProperty::ScatterDensity, 3),
        ByteField(&TSandTextureProperty::CombineMode, 4),
        SmallIntField(&TSandTextureProperty::Seed, 0),
    };
    return fields;
}

// FormKind and Placement are 16-bit members read by the byte rule, so they must stay within 0 to
// 255: a member set to 300 would come back from its line as 0.
std::span<const TField<TEffect3DProperty>> TEffect3DProperty::Fields() {
    static const TField<TEffect3DProperty> fields[] = {
        RealField(&TEffect3DProperty::EffectScale, 0.1),
        RealField(&TEffect3DProperty::LowerLimit, -0.5),
        ByteField(&TEffect3DProperty::CombineMode, 0),
        RealField(&TEffect3DProperty::FormValueA, 6),
        RealField(&TEffect3DProperty::FormValueB, 10),
        RealField(&TEffect3DProperty::FormValueC, 35),
        ByteField(&TEffect3DProperty::FormKind, 0),
        ByteField(&TEffect3DProperty::Placement, 0),
    };
    return fields;
}

// Without a record the mode is 0 here, not the 4 of the ellipse table.
std::span<const TField<TPolyRadiusProperty>> TPolyRadiusProperty::Fields() {
    static const TField<TPolyRadiusProperty> fields[] = {
        TextField(&TPolyRadiusProperty::ProfileFile),
        RealField(&TPolyRadiusProperty::LowerLimit, 0),
        ByteField(&TPolyRadiusProperty::CombineMode, 0),
    };
    return fields;
}

// Only the side profile reads "*" as no file; the same text in ProfileFile stays as it is. Writing
// has no matching rule, so an emptied side profile is stored as an empty quoted text, not as "*".
std::span<const TField<TDirectionalSurfaceProperty>> TDirectionalSurfaceProperty::Fields() {
    static const TField<TDirectionalSurfaceProperty> fields[] = {
        RealField(&TDirectionalSurfaceProperty::Angle, 0),
        RealField(&TDirectionalSurfaceProperty::LowerLimit, 0),
        TextField(&TDirectionalSurfaceProperty::ProfileFile),
        TextField(&TDirectionalSurfaceProperty::SideProfileFile).By(ReadRule::StarIsEmpty),
        ByteField(&TDirectionalSurfaceProperty::CombineMode, 4),
        ByteField(&TDirectionalSurfaceProperty::PathSmoothing, 0),
        ByteField(&TDirectionalSurfaceProperty::SurfaceFlag, 0),
    };
    return fields;
}

// LineKind has two fallbacks: a missing record gives 2, a stored 0 gives 1.
std::span<const TField<TPolylineBlendProperty>> TPolylineBlendProperty::Fields() {
    static const TField<TPolylineBlendProperty> fields[] = {
        RealField(&TPolylineBlendProperty::LowerLimit, 0),
        ByteField(&TPolylineBlendProperty::CombineMode, 4),
        ByteField(&TPolylineBlendProperty::ProfileKind, 0),
        ByteField(&TPolylineBlendProperty::LineKind, 2).By(ReadRule::ZeroGivesOne),
        ByteField(&TPolylineBlendProperty::PathSmoothing, 0),
        ByteField(&TPolylineBlendProperty::SupportPointMode, 1),
    };
    return fields;
}

// CrossDistance may be negative, as its missing value of -25 shows; no entry here has a range
// rule.
std::span<const TField<TCordProperty>> TCordProperty::Fields() {
    static const TField<TCordProperty> fields[] = {
        TextField(&TCordProperty::ProfileFile),
        RealField(&TCordProperty::CrossCourse, 30),
        RealField(&TCordProperty::CrossDistance, -25),
        RealField(&TCordProperty::CrossAngle, 0),
        RealField(&TCordProperty::LowerLimit, 0),
        ByteField(&TCordProperty::CombineMode, 4),
    };
    return fields;
}

// MirrorFactor is read plainly, so a stored 0 stays 0; the 1 applies only when the record is
// missing.
std::span<const TField<TBallSurfaceProperty>> TBallSurfaceProperty::Fields() {
    static const TField<TBallSurfaceProperty> fields[] = {
        RealField(&TBallSurfaceProperty::ProfileHeight, 1),
        ByteField(&TBallSurfaceProperty::ProfileKind, 2),
        ByteField(&TBallSurfaceProperty::BallOption, 1),
        RealField(&TBallSurfaceProperty::MirrorFactor, 1),
        RealField(&TBallSurfaceProperty::LowerLimit, 0),
        RealField(&TBallSurfaceProperty::CentreX, 0),
        RealField(&TBallSurfaceProperty::CentreY, 0),
        RealField(&TBallSurfaceProperty::RadiusX, 0),
        RealField(&TBallSurfaceProperty::RadiusY, 0),
        ByteField(&TBallSurfaceProperty::CombineMode, 4),
    };
    return fields;
}

// An empty profile is stored as "leer", and no reading rule here turns that back into an empty
// text.
std::span<const TField<TLine3DProperty>> TLine3DProperty::Fields() {
    static const TField<TLine3DProperty> fields[] = {
        TextField(&TLine3DProperty::ProfileFile).Written(WriteRule::LeerIfEmpty),
        RealField(&TLine3DProperty::StartZ, 1),
        RealField(&TLine3DProperty::EndZ, 1),
        ByteField(&TLine3DProperty::EndStyle, 1),
        ByteField(&TLine3DProperty::CombineMode, 4),
    };
    return fields;
}

// A stored 300 survives in the 16-bit JoinKind, BalanceKind and ChainType but becomes 0 in the
// byte ChainOption.
std::span<const TField<TChainProperty>> TChainProperty::Fields() {
    static const TField<TChainProperty> fields[] = {
        RealField(&TChainProperty::LinkLength, 3),
        RealField(&TChainProperty::LinkSpacing, 2),
        RealField(&TChainProperty::LinkFactorA, 0.5),
        RealField(&TChainProperty::LinkFactorB, 0.5),
        SmallIntField(&TChainProperty::JoinKind, 2),
        SmallIntField(&TChainProperty::BalanceKind, 1),
        RealField(&TChainProperty::LowerLimit, 0),
        ByteField(&TChainProperty::ChainOption, 1),
        SmallIntField(&TChainProperty::ChainType, 3),
    };
    return fields;
}

}  // namespace zevo
