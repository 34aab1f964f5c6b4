// Rendering one character of the loaded ZEI font (text/ZeiFont.h) into vector records.
//
// The stroke records are followed with a running pen in character millimetres: relative
// and absolute steps become op-10 lines or op-11 moves, op 101 3D lines become op-12
// points, arcs are flattened at the arc step rate, and the absolute points between an
// op-26 and an op-27 record pass through an Akima-type cubic spline. Each record is then
// placed (TransformZeiRecord), kept in the shared RecordBuffer (records 0 to 4,899; 4,900
// to 4,999 hold the spline points being collected) and written to the caller's channel
// in blocks. A spline of more than 100 points draws nothing: its points beyond the
// hundredth are counted but not kept.
#pragma once

#include <cstdint>

#include "core/VectorRecords.h"

namespace zevo {

struct TZeiPlacement {
    float X = 0, Y = 0;      // where the character's origin lands, mm
    float Scale = 1;
    float XFactor = 1;
    float Slant = 0;         // x grows by y x Slant
    float Shear = 0;         // y grows by (x - hw) x Shear
    float Angle = 0;         // radians, counter-clockwise about (hw, 0)
    float HalfWidth = 0;     // hw: half the character's width when centred, else 0
    uint8_t ArcSteps = 0;    // samples per spline segment
    bool Draw = false;       // draw every placed record
};

// Scale, slant, shear, rotation and offset of one record; its Z becomes penZ. Draws the
// record when Draw is set.
void TransformZeiRecord(TVectorRecord& record, const TZeiPlacement& placement, float penZ);

// Appends character code (0..99) of the loaded ZEI font to the open vector channel
// (RecordBuffer must be allocated). Codes above 99 and characters without strokes give
// nothing. A stroke op this renderer does not know ends the character.
void RenderZeiCharacter(uint8_t channel, uint16_t code, bool centred, float x, float y, float scale,
                        float xFactor, float slant, float shear, float angle, uint8_t arcSteps, bool draw);

}  // namespace zevo
