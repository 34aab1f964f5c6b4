/*
 * Holds one table per shape tool that ties members of its property struct to a default and, where
 * needed, to rules for reading, writing or limiting the value. Each Fields() hands out a span over
 * its own table, so generic code such as ReadToolProperty can work on a struct without knowing its
 * members. Defaults and limits for members of the same name differ between tools and can't be
 * merged blindly. Only the layer insert adds a step of its own, because its default depends on the
 * working layer.
 */
#include "reliefmodel/ShapeToolProperties.h"

namespace zevo {

// The span keeps the table's order, so a walk over it meets P4 last, after the two mode fields,
// and not beside the other three points. ShiftMode is the one letter field here, with a read rule
// of its own and Keep().
std::span<const TField<TObliquePlaneProperty>> TObliquePlaneProperty::Fields() {
    // Static because the span owns nothing: a local array would be gone when the caller reads it.
    // It is built on the first call and shared by all later ones; the same holds for every table
    // below.
    static const TField<TObliquePlaneProperty> fields[] = {
        RealField(&TObliquePlaneProperty::P1X, 0),
        RealField(&TObliquePlaneProperty::P1Y, 0),
        RealField(&TObliquePlaneProperty::P1Z, 0),
        RealField(&TObliquePlaneProperty::P2X, 0),
        RealField(&TObliquePlaneProperty::P2Y, 0),
        RealField(&TObliquePlaneProperty::P2Z, 0),
        RealField(&TObliquePlaneProperty::P3X, 0),
        RealField(&TObliquePlaneProperty::P3Y, 0),
        RealField(&TObliquePlaneProperty::P3Z, 0),
        ByteField(&TObliquePlaneProperty::CombineMode, 4),
        LetterField(&TObliquePlaneProperty::ShiftMode, 'a', ReadRule::ShiftLetter).Keep(),
        RealField(&TObliquePlaneProperty::P4X, 0),
        RealField(&TObliquePlaneProperty::P4Y, 0),
        RealField(&TObliquePlaneProperty::P4Z, 0),
    };
    return fields;
}

// All five byte fields carry the Integer write rule, so a byte added here should be checked
// against it. ScaleZ stands before ScaleX, and both start at 1 under ScaleClamp.
std::span<const TField<TProfileSweepProperty>> TProfileSweepProperty::Fields() {
    static const TField<TProfileSweepProperty> fields[] = {
        TextField(&TProfileSweepProperty::ProfileFile),
        ByteField(&TProfileSweepProperty::CombineMode, 4).Written(WriteRule::Integer),
        ByteField(&TProfileSweepProperty::LineKind, 2).Written(WriteRule::Integer),
        RealField(&TProfileSweepProperty::LowerLimit, 0),
        ByteField(&TProfileSweepProperty::PathSmoothing, 0).Written(WriteRule::Integer),
        ByteField(&TProfileSweepProperty::SupportPointMode, 1).Written(WriteRule::Integer),
        RealField(&TProfileSweepProperty::ScaleZ, 1).By(ReadRule::ScaleClamp),
        RealField(&TProfileSweepProperty::ScaleX, 1).By(ReadRule::ScaleClamp),
        ByteField(&TProfileSweepProperty::AroundContour, 0).Written(WriteRule::Integer),
    };
    return fields;
}

// The limit 254 leaves out the byte value 255. For EdgeMode the default 1 and the third Range
// argument 4 differ, so neither can stand in for the other.
std::span<const TField<TEdgeSurfaceProperty>> TEdgeSurfaceProperty::Fields() {
    static const TField<TEdgeSurfaceProperty> fields[] = {
        TextField(&TEdgeSurfaceProperty::ProfileFile),
        RealField(&TEdgeSurfaceProperty::SurfaceHeight, 0),
        ByteField(&TEdgeSurfaceProperty::EdgeMode, 1).Range(0, 254, 4),
        ByteField(&TEdgeSurfaceProperty::CombineMode, 4).Range(0, 254, 4),
        ByteField(&TEdgeSurfaceProperty::AroundContour, 0),
    };
    return fields;
}

// EndStyle has the default 1 but 4 as third Range argument. PathMode is a small integer, not a
// byte, and goes through the RoundedWhole read rule.
std::span<const TField<TPathReliefProperty>> TPathReliefProperty::Fields() {
    static const TField<TPathReliefProperty> fields[] = {
        TextField(&TPathReliefProperty::ProfileFile),
        ByteField(&TPathReliefProperty::EndStyle, 1).Range(0, 254, 4),
        ByteField(&TPathReliefProperty::CombineMode, 4).Range(0, 254, 4),
        RealField(&TPathReliefProperty::LowerLimit, 0),
        SmallIntField(&TPathReliefProperty::PathMode, 0).By(ReadRule::RoundedWhole),
    };
    return fields;
}

// No field here has a range or a special rule, unlike the path relief, whose CombineMode has the
// same default of 4.
std::span<const TField<TContourReliefProperty>> TContourReliefProperty::Fields() {
    static const TField<TContourReliefProperty> fields[] = {
        TextField(&TContourReliefProperty::ProfileFile),
        ByteField(&TContourReliefProperty::CornerStyle, 1),
        ByteField(&TContourReliefProperty::CorrectionKind, 1),
        ByteField(&TContourReliefProperty::CombineMode, 4),
        RealField(&TContourReliefProperty::LowerLimit, 0),
    };
    return fields;
}

// CombineMode has the default 4 yet carries WrittenAs(1), as FillKind does; the two numbers are
// separate settings, and changing one leaves the other alone.
std::span<const TField<TContourFillProperty>> TContourFillProperty::Fields() {
    static const TField<TContourFillProperty> fields[] = {
        TextField(&TContourFillProperty::ProfileFile),
        ByteField(&TContourFillProperty::FillKind, 1).WrittenAs(1),
        ByteField(&TContourFillProperty::CombineMode, 4).WrittenAs(1),
        RealField(&TContourFillProperty::LowerLimit, 0),
        ByteField(&TContourFillProperty::FillInside, 0),
    };
    return fields;
}

// There is no profile file here; the shape is chosen by ProfileKind. Both end points default to
// (0, 0), a line of length 0, so code dividing by the length has to expect that. LineKind starts
// at 1, in line with its ZeroGivesOne rule.
std::span<const TField<TLineReliefProperty>> TLineReliefProperty::Fields() {
    static const TField<TLineReliefProperty> fields[] = {
        ByteField(&TLineReliefProperty::CombineMode, 4),
        RealField(&TLineReliefProperty::LineStartX, 0),
        RealField(&TLineReliefProperty::LineStartY, 0),
        RealField(&TLineReliefProperty::LineEndX, 0),
        RealField(&TLineReliefProperty::LineEndY, 0),
        RealField(&TLineReliefProperty::LevelHeight, 1),
        ByteField(&TLineReliefProperty::ProfileKind, 0),
        ByteField(&TLineReliefProperty::LineKind, 1).By(ReadRule::ZeroGivesOne),
    };
    return fields;
}

// The scales default to 1 and the positions to 0, which leaves size and place unchanged.
// MirrorFlags is limited to 0..7, the values that fit in three bits.
std::span<const TField<TReliefInsertProperty>> TReliefInsertProperty::Fields() {
    static const TField<TReliefInsertProperty> fields[] = {
        TextField(&TReliefInsertProperty::ReliefFile),
        RealField(&TReliefInsertProperty::PositionX, 0),
        RealField(&TReliefInsertProperty::PositionY, 0),
        RealField(&TReliefInsertProperty::PositionZ, 0),
        RealField(&TReliefInsertProperty::ScaleX, 1),
        RealField(&TReliefInsertProperty::ScaleY, 1),
        RealField(&TReliefInsertProperty::ScaleZ, 1),
        RealField(&TReliefInsertProperty::RotationAngle, 0).By(ReadRule::Degrees),
        ByteField(&TReliefInsertProperty::CombineMode, 4).Range(0, 254, 4),
        ByteField(&TReliefInsertProperty::MirrorFlags, 0).Range(0, 7, 0),
    };
    return fields;
}

// As in the line relief, the default line runs from (0, 0) to (0, 0). CombineMode accepts up to
// 255 here, the whole range of a byte, where the relief insert stops at 254.
std::span<const TField<TContourCylinderProperty>> TContourCylinderProperty::Fields() {
    static const TField<TContourCylinderProperty> fields[] = {
        TextField(&TContourCylinderProperty::ProfileFile),
        RealField(&TContourCylinderProperty::LowerLimit, 0),
        RealField(&TContourCylinderProperty::LineStartX, 0),
        RealField(&TContourCylinderProperty::LineStartY, 0),
        RealField(&TContourCylinderProperty::LineEndX, 0),
        RealField(&TContourCylinderProperty::LineEndY, 0),
        ByteField(&TContourCylinderProperty::CombineMode, 4).Range(0, 255, 4),
    };
    return fields;
}

// The only table with two profile names; neither has a default text.
std::span<const TField<TLineGradientProperty>> TLineGradientProperty::Fields() {
    static const TField<TLineGradientProperty> fields[] = {
        TextField(&TLineGradientProperty::ProfileFile1),
        TextField(&TLineGradientProperty::ProfileFile2),
        RealField(&TLineGradientProperty::LowerLimit, 0),
        ByteField(&TLineGradientProperty::CombineMode, 4).Range(0, 255, 4),
    };
    return fields;
}

// ProfileKind starts at 2 but has 0 as third Range argument, so an untouched struct and a value
// handled by Range need not agree. For CombineMode both numbers are 4.
std::span<const TField<TMirrorSurfaceProperty>> TMirrorSurfaceProperty::Fields() {
    static const TField<TMirrorSurfaceProperty> fields[] = {
        RealField(&TMirrorSurfaceProperty::ProfileHeight, 1),
        RealField(&TMirrorSurfaceProperty::ProfileParam, 0.1),
        RealField(&TMirrorSurfaceProperty::OffsetX, 0),
        RealField(&TMirrorSurfaceProperty::OffsetY, 0),
        RealField(&TMirrorSurfaceProperty::ScaleX, 1),
        RealField(&TMirrorSurfaceProperty::ScaleY, 1),
        RealField(&TMirrorSurfaceProperty::LowerLimit, 0),
        ByteField(&TMirrorSurfaceProperty::ProfileKind, 2).Range(0, 255, 0),
        ByteField(&TMirrorSurfaceProperty::Direction, 0).Range(0, 255, 0),
        ByteField(&TMirrorSurfaceProperty::CombineMode, 4).Range(0, 255, 4),
    };
    return fields;
}

// The profile name has a default text and the LeerIfEmpty write rule, shared only with the brick
// wall. LowerLimit starts at 2 here, while it is 0 in the other tables that have it.
std::span<const TField<TGridPatternProperty>> TGridPatternProperty::Fields() {
    static const TField<TGridPatternProperty> fields[] = {
        TextField(&TGridPatternProperty::ProfileFile, "#Rad003.000").Written(WriteRule::LeerIfEmpty),
        RealField(&TGridPatternProperty::Spacing, 5),
        RealField(&TGridPatternProperty::Angle, 0),
        RealField(&TGridPatternProperty::ExtentA, 2),
        RealField(&TGridPatternProperty::ExtentB, 2),
        ByteField(&TGridPatternProperty::GridOption, 0).Range(0, 255, 0),
        RealField(&TGridPatternProperty::LowerLimit, 2),
        ByteField(&TGridPatternProperty::EndStyle, 0).Range(0, 255, 0),
        ByteField(&TGridPatternProperty::CombineMode, 4).Range(0, 255, 4),
    };
    return fields;
}

// Differs from the grid pattern in its default profile name, and its byte fields have no Range.
std::span<const TField<TBrickWallProperty>> TBrickWallProperty::Fields() {
    static const TField<TBrickWallProperty> fields[] = {
        TextField(&TBrickWallProperty::ProfileFile, "#Rad004.000").Written(WriteRule::LeerIfEmpty),
        RealField(&TBrickWallProperty::BrickSizeA, 5),
        RealField(&TBrickWallProperty::BrickSizeB, 2),
        RealField(&TBrickWallProperty::Angle, 0),
        RealField(&TBrickWallProperty::LowerLimit, 0),
        ByteField(&TBrickWallProperty::EndStyle, 0),
        ByteField(&TBrickWallProperty::CombineMode, 4),
    };
    return fields;
}

// EndStyle starts at 1 as in the path relief, but without a Range; the grid pattern and brick wall
// start it at 0.
std::span<const TField<TLineEngravingProperty>> TLineEngravingProperty::Fields() {
    static const TField<TLineEngravingProperty> fields[] = {
        TextField(&TLineEngravingProperty::ProfileFile),
        ByteField(&TLineEngravingProperty::EndStyle, 1),
        ByteField(&TLineEngravingProperty::CombineMode, 4),
        RealField(&TLineEngravingProperty::LowerLimit, 0),
        ByteField(&TLineEngravingProperty::EngraveKind, 3),
    };
    return fields;
}

// Every field uses the WithDefault read rule, so a new one should be considered for it too.
// SpareByte holds a place between Smoothing and CombineMode; removing it would shift the fields
// after it. CombineMode starts at 0 here, not 4.
std::span<const TField<TLevelBandProperty>> TLevelBandProperty::Fields() {
    static const TField<TLevelBandProperty> fields[] = {
        RealField(&TLevelBandProperty::LevelHeight, 1).By(ReadRule::WithDefault),
        ByteField(&TLevelBandProperty::ProfileKind, 5).By(ReadRule::WithDefault),
        RealField(&TLevelBandProperty::Smoothing, 0.5).By(ReadRule::WithDefault),
        ByteField(&TLevelBandProperty::SpareByte, 0).By(ReadRule::WithDefault),
        ByteField(&TLevelBandProperty::CombineMode, 0).By(ReadRule::WithDefault),
        RealField(&TLevelBandProperty::BandDistance, 0).By(ReadRule::WithDefault),
        ByteField(&TLevelBandProperty::SurfaceMode, 1).By(ReadRule::WithDefault),
    };
    return fields;
}

// The fixed default 0 for SourceLayer can't follow the working layer; ReadLayerInsertProperty
// replaces it when nothing was read.
std::span<const TField<TLayerInsertProperty>> TLayerInsertProperty::Fields() {
    static const TField<TLayerInsertProperty> fields[] = {
        SmallIntField(&TLayerInsertProperty::SourceLayer, 0),
        ByteField(&TLayerInsertProperty::CombineMode, 4),
    };
    return fields;
}

// Returns true with the values as read. On false only SourceLayer is set here, so CombineMode
// stays as ReadToolProperty left it.
bool ReadLayerInsertProperty(int32_t n, int16_t workingLayer, TLayerInsertProperty& params) {
    if (ReadToolProperty(n, params)) return true;
    // Picks the layer below the working one, and layer 1 for layer 0, which has none below: 5
    // gives 4, 1 gives 0, 0 gives 1. The source thus differs from the working layer.
    params.SourceLayer = workingLayer == 0 ? 1 : static_cast<int16_t>(workingLayer - 1);
    return false;
}

// CombineMode is a small integer with default 1 here, where the other tables hold it as a byte, so
// code shared between tools can't assume one type. RotationAngle lacks the Degrees rule that the
// relief insert applies.
std::span<const TField<TSculptingProperty>> TSculptingProperty::Fields() {
    static const TField<TSculptingProperty> fields[] = {
        SmallIntField(&TSculptingProperty::SculptMethod, 0),
        TextField(&TSculptingProperty::ReliefFile),
        RealField(&TSculptingProperty::Smoothing, 1),
        SmallIntField(&TSculptingProperty::Method3D, 0),
        RealField(&TSculptingProperty::RadiusA, 5),
        RealField(&TSculptingProperty::RadiusB, 3),
        RealField(&TSculptingProperty::Height, 1),
        RealField(&TSculptingProperty::MirrorValue, 0),
        RealField(&TSculptingProperty::RotationAngle, 0),
        SmallIntField(&TSculptingProperty::RotateMode, 1),
        SmallIntField(&TSculptingProperty::GradientKind, 1),
        RealField(&TSculptingProperty::OffsetX, 0),
        RealField(&TSculptingProperty::OffsetY, 0),
        RealField(&TSculptingProperty::LowerLimit, 0),
        SmallIntField(&TSculptingProperty::CombineMode, 1),
    };
    return fields;
}

}  // namespace zevo
