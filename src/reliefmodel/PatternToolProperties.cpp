/*
 * Supplies the column tables by which the pattern tools' records are read and written. Each table
 * pairs a member pointer with the value that member takes when no record is there, and the order
 * of its entries is the order of the columns in the stored line. Moving, inserting or removing an
 * entry therefore changes how lines already stored are read. The numbers repeat the member
 * initialisers of the structs, so a default has to be changed in both places to keep a fresh
 * struct equal to one filled from a missing record.
 */
#include "reliefmodel/PatternToolProperties.h"

namespace zevo {

// ShapeNumber is an int16_t member but goes through ByteField, while the other int16_t members in
// these tables use SmallIntField. CombineMode starts at 4 here and in the hammer blows, and at 1
// in the other tools.
std::span<const TField<TShapesAtPointsProperty>> TShapesAtPointsProperty::Fields() {
    // Static because the returned span only points at the array: with an automatic array the
    // caller would hold a dangling span. It is built on the first call and shared by later ones.
    static const TField<TShapesAtPointsProperty> fields[] = {
        RealField(&TShapesAtPointsProperty::ShapeSize, 2),
        ByteField(&TShapesAtPointsProperty::ShapeNumber, 1),
        ByteField(&TShapesAtPointsProperty::CombineMode, 4),
        TextField(&TShapesAtPointsProperty::ShapeListText),
        RealField(&TShapesAtPointsProperty::LowerLimit, 0),
    };
    return fields;
}

// Seventeen columns, with the text column ShapeFile in the middle of the numbers. CombineMode is a
// 16-bit member here and so uses SmallIntField, unlike the uint8_t CombineMode of the weave, the
// spiral and others.
std::span<const TField<TPatternFillProperty>> TPatternFillProperty::Fields() {
    static const TField<TPatternFillProperty> fields[] = {
        SmallIntField(&TPatternFillProperty::FillMethod, 0),
        RealField(&TPatternFillProperty::DistanceX, 10),
        RealField(&TPatternFillProperty::DistanceY, 10),
        RealField(&TPatternFillProperty::FactorA, 1),
        RealField(&TPatternFillProperty::FactorB, 1),
        SmallIntField(&TPatternFillProperty::FillOption, 0),
        RealField(&TPatternFillProperty::Rotation, 0),
        RealField(&TPatternFillProperty::FactorC, 1),
        RealField(&TPatternFillProperty::FactorD, 1),
        RealField(&TPatternFillProperty::FactorE, 1),
        TextField(&TPatternFillProperty::ShapeFile),
        RealField(&TPatternFillProperty::LowerLimit, 0),
        SmallIntField(&TPatternFillProperty::CombineMode, 1),
        SmallIntField(&TPatternFillProperty::FillKind, 0),
        RealField(&TPatternFillProperty::OffsetA, 0),
        RealField(&TPatternFillProperty::OffsetB, 0),
        SmallIntField(&TPatternFillProperty::PatternOption, 0),
    };
    return fields;
}

// Orientation is a single character read by the FirstLetter rule, with 'N' standing in when there
// is no record.
std::span<const TField<TPatternLineProperty>> TPatternLineProperty::Fields() {
    static const TField<TPatternLineProperty> fields[] = {
        SmallIntField(&TPatternLineProperty::LineMethod, 1),
        TextField(&TPatternLineProperty::ShapeFile),
        RealField(&TPatternLineProperty::Spacing, 10),
        SmallIntField(&TPatternLineProperty::BalanceKind, 1),
        RealField(&TPatternLineProperty::FactorA, 1),
        RealField(&TPatternLineProperty::FactorB, 1),
        RealField(&TPatternLineProperty::FactorC, 1),
        SmallIntField(&TPatternLineProperty::LineOption, 0),
        RealField(&TPatternLineProperty::FactorD, 1),
        LetterField(&TPatternLineProperty::Orientation, 'N', ReadRule::FirstLetter),
        RealField(&TPatternLineProperty::LowerLimit, 0),
        SmallIntField(&TPatternLineProperty::CombineMode, 1),
    };
    return fields;
}

// The two origin entries carry Keep(), which exempts them from the missing values: without a
// record the other members go to their defaults, while OriginX and OriginY hold what the caller
// had put there.
std::span<const TField<TWeaveProperty>> TWeaveProperty::Fields() {
    static const TField<TWeaveProperty> fields[] = {
        TextField(&TWeaveProperty::StrandProfile),
        SmallIntField(&TWeaveProperty::WeaveKind, 2),
        SmallIntField(&TWeaveProperty::WeaveOption, 5),
        SmallIntField(&TWeaveProperty::CrossingKind, 1),
        RealField(&TWeaveProperty::OriginX, 0).Keep(),
        RealField(&TWeaveProperty::OriginY, 0).Keep(),
        RealField(&TWeaveProperty::CrossHeight, 1.7),
        RealField(&TWeaveProperty::CrossWidth, 20),
        RealField(&TWeaveProperty::CrossInner, 1),
        RealField(&TWeaveProperty::RunOutLength, 15),
        SmallIntField(&TWeaveProperty::WeaveChoiceA, 5),
        SmallIntField(&TWeaveProperty::WeaveChoiceB, 3),
        RealField(&TWeaveProperty::LowerLimit, 0),
        ByteField(&TWeaveProperty::CombineMode, 1),
    };
    return fields;
}

// CentreX and CentreY are marked Keep() like the weave origin, so a caller can set the centre
// before reading and still have it when no record exists.
std::span<const TField<TSpiralProperty>> TSpiralProperty::Fields() {
    static const TField<TSpiralProperty> fields[] = {
        TextField(&TSpiralProperty::ProfileFile),
        RealField(&TSpiralProperty::CentreX, 0).Keep(),
        RealField(&TSpiralProperty::CentreY, 0).Keep(),
        RealField(&TSpiralProperty::SpiralValueA, 10),
        RealField(&TSpiralProperty::SpiralValueB, 0),
        RealField(&TSpiralProperty::SpiralValueC, 1),
        RealField(&TSpiralProperty::SpiralValueD, 0),
        RealField(&TSpiralProperty::SpiralValueE, 2),
        RealField(&TSpiralProperty::SpiralValueF, 0.1),
        RealField(&TSpiralProperty::SpiralValueG, 4),
        LetterField(&TSpiralProperty::SpiralLetter, 'N', ReadRule::FirstLetter),
        RealField(&TSpiralProperty::LowerLimit, 0),
        ByteField(&TSpiralProperty::CombineMode, 1),
    };
    return fields;
}

// DrawnSeed has to stay the last entry: lines without it end after 13 columns, and a column placed
// before it would shift the meaning of those behind.
std::span<const TField<THammerBlowsProperty>> THammerBlowsProperty::Fields() {
    static const TField<THammerBlowsProperty> fields[] = {
        RealField(&THammerBlowsProperty::LevelHeight, 1),
        RealField(&THammerBlowsProperty::BlowValueB, 0),
        RealField(&THammerBlowsProperty::LowerLimit, 0),
        RealField(&THammerBlowsProperty::RadiusX, 10),
        RealField(&THammerBlowsProperty::RadiusY, 10),
        RealField(&THammerBlowsProperty::RadiusVariationX, 1),
        RealField(&THammerBlowsProperty::RadiusVariationY, 1),
        SmallIntField(&THammerBlowsProperty::RandomNumber, 0),
        RealField(&THammerBlowsProperty::DistanceX, 9),
        RealField(&THammerBlowsProperty::DistanceY, 9),
        ByteField(&THammerBlowsProperty::CombineMode, 4),
        ByteField(&THammerBlowsProperty::ProfileKind, 5),
        SmallIntField(&THammerBlowsProperty::BlowOption, 0),
        SmallIntField(&THammerBlowsProperty::DrawnSeed, 0),
    };
    return fields;
}

// Start, middle and end each have an A and a B value. The defaults 0.5/1, 0.5/2 and 0.5/1 give a
// strand whose two ends are alike and whose middle differs in B.
std::span<const TField<TWeaveStrandProperty>> TWeaveStrandProperty::Fields() {
    static const TField<TWeaveStrandProperty> fields[] = {
        TextField(&TWeaveStrandProperty::StrandProfile),
        RealField(&TWeaveStrandProperty::StrandWidth, 5),
        RealField(&TWeaveStrandProperty::StartA, 0.5),
        RealField(&TWeaveStrandProperty::StartB, 1),
        RealField(&TWeaveStrandProperty::MiddleA, 0.5),
        RealField(&TWeaveStrandProperty::MiddleB, 2),
        RealField(&TWeaveStrandProperty::EndA, 0.5),
        RealField(&TWeaveStrandProperty::EndB, 1),
        RealField(&TWeaveStrandProperty::LowerLimit, 0),
        ByteField(&TWeaveStrandProperty::CombineMode, 1),
    };
    return fields;
}

// The text column comes last here. TextField takes no default argument, and the member itself
// starts as an empty string, which fits a Z profile that is optional.
std::span<const TField<TGuideCurveSurfaceProperty>> TGuideCurveSurfaceProperty::Fields() {
    static const TField<TGuideCurveSurfaceProperty> fields[] = {
        SmallIntField(&TGuideCurveSurfaceProperty::Resolution, 0),
        RealField(&TGuideCurveSurfaceProperty::TargetHeight, 0),
        RealField(&TGuideCurveSurfaceProperty::LowerLimit, 0),
        SmallIntField(&TGuideCurveSurfaceProperty::VariableHeight, 1),
        ByteField(&TGuideCurveSurfaceProperty::CombineMode, 1),
        TextField(&TGuideCurveSurfaceProperty::ZProfileFile),
    };
    return fields;
}

}  // namespace zevo
