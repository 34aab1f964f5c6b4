// The special cutting record: parameter-store section 7 (107 bytes) with its fields by
// name. The section's layout, its number and its factory defaults are those of
// TSpecialCuttingParams (core/MachiningSections.h); this record is the same bytes with
// the names the machining operations use, and is read and written whole.
//
// First part (bytes 0 ... 29): the auto-correction parameters every offset-based clearing
// reads (edited by the settings page of the application shell); middle part (30 ... 74):
// the offset contour clearing and the profile-depth toolpath; last part (75 ... 106): the
// special cutting. A command that changes fields for one run changes them in its copy and
// never writes them back.
//
// Stored values are checked before use: ReadSpecialCuttingRecord clamps every field that
// has limits into them (a value that is not a number becomes the lower limit), so that a
// damaged or foreign store cannot give, say, a ring overlap of 100 % and with it a ring
// step of 0.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/MachiningSections.h"

namespace zevo {

#pragma pack(push, 1)
struct TSpecialCuttingRecord {
    float AutoCorrA2;          //   0 auto-correction angle, degrees (5 ... 180)
    float CornerRoundAngle;    //   4 corner rounding angle of the offsets, degrees (5 ... 180)
    float Overlap;             //   8 overlap of clearing lines, percent (0 ... 90)
    float RingOverlap;         //  12 overlap of pocket rings, percent (0 ... 90)
    float AutoCorrValue5;      //  16
    uint8_t ClimbMilling;      //  20 offset side and reversal of the contours
    uint8_t ReduceScaleMode;   //  21 point reduction scale mode 1 ... 6 (passed negated)
    uint8_t CheckCrossings;    //  22 stop when the prepared contours cross
    uint8_t ZoneMode;          //  23 0/1 no zones; 2, 3, 4 zone ordering mode 0, 1, 2
    uint8_t StartPointKind;    //  24 above 1: kind of the chosen contour start points
    uint8_t ClearingFirst;     //  25 clearing layer 10 before the passes
    uint8_t LinkAlways;        //  26 link clearing contours whatever their distance
    uint8_t SortClearing;      //  27 sort the clearing paths after the passes
    uint8_t MergeClearing;     //  28 merge the clearing into the last pass layer
    uint8_t SmoothClearing;    //  29 round the corners of a Z clearing
    float ClearingValue;       //  30 value of the clearing/profile form (0.01 ... 99.999)
    int32_t ClearingTool;      //  34 tool of the clearing/profile form (0 ... 199)
    int32_t ClearingStrategy;  //  38 strategy of the offset contour clearing (0 ... 7)
    float ClearingDepth;       //  42 depth of the offset contour clearing (0.01 ... 99.999)
    uint8_t ProfileOptions[6]; //  46 three pairs (kind, percent 0 ... 100) of the profile depth
    uint8_t Reserved52[2];     //  52
    uint8_t LayerFlags[16];    //  54 one per work layer
    float AutoCorrValue6;      //  70
    uint8_t AutoCorrFlag;      //  74
    int16_t SpecialTool;       //  75 tool of the special cutting (0 ... 199)
    float CuttingHeight;       //  77 total depth of the special cutting (0.001 ... 999.999)
    float CuttingAngle;        //  81 flank angle of the cut, degrees (0 ... 79.999)
    float DepthStep;           //  85 depth per step (0.01 ... 99.999)
    int16_t StepCount;         //  89 number of steps (2 ... 99)
    float TipOffset;           //  91 horizontal offset of the cutting edge at the tip
    float ExtraOffset;         //  95 added to every step's offset (0.01 - TipOffset ... 99.999)
    float PlungeAngle;         //  99 ramp angle into each step, degrees (10 ... 90)
    char SpecialClearingMethod;  // 103 clearing method letter of the special cutting
    uint8_t ClearEveryStep;    // 104 1 after every step, 2 only after the last
    uint8_t StepInputKind;     // 105 1 the step was entered last, 2 the count
    char RaisedRecessed;       // 106 'E' raised, 'V' recessed
};
#pragma pack(pop)
static_assert(sizeof(TSpecialCuttingRecord) == 107);
static_assert(sizeof(TSpecialCuttingRecord) == sizeof(TSpecialCuttingParams));
static_assert(offsetof(TSpecialCuttingRecord, ClimbMilling) == 20 && offsetof(TSpecialCuttingRecord, ZoneMode) == 23);
static_assert(offsetof(TSpecialCuttingRecord, LinkAlways) == 26 && offsetof(TSpecialCuttingRecord, SmoothClearing) == 29);
static_assert(offsetof(TSpecialCuttingRecord, ClearingValue) == 30 && offsetof(TSpecialCuttingRecord, ClearingTool) == 34);
static_assert(offsetof(TSpecialCuttingRecord, ClearingStrategy) == 38 &&
              offsetof(TSpecialCuttingRecord, ClearingDepth) == 42);
static_assert(offsetof(TSpecialCuttingRecord, ProfileOptions) == 46 && offsetof(TSpecialCuttingRecord, LayerFlags) == 54);
static_assert(offsetof(TSpecialCuttingRecord, AutoCorrValue6) == 70 && offsetof(TSpecialCuttingRecord, AutoCorrFlag) == 74);
static_assert(offsetof(TSpecialCuttingRecord, SpecialTool) == 75 && offsetof(TSpecialCuttingRecord, CuttingHeight) == 77);
static_assert(offsetof(TSpecialCuttingRecord, CuttingAngle) == 81 && offsetof(TSpecialCuttingRecord, DepthStep) == 85);
static_assert(offsetof(TSpecialCuttingRecord, StepCount) == 89 && offsetof(TSpecialCuttingRecord, TipOffset) == 91);
static_assert(offsetof(TSpecialCuttingRecord, ExtraOffset) == 95 && offsetof(TSpecialCuttingRecord, PlungeAngle) == 99);
static_assert(offsetof(TSpecialCuttingRecord, SpecialClearingMethod) == 103 &&
              offsetof(TSpecialCuttingRecord, ClearEveryStep) == 104);
static_assert(offsetof(TSpecialCuttingRecord, StepInputKind) == 105 &&
              offsetof(TSpecialCuttingRecord, RaisedRecessed) == 106);

// Clamps every field with limits into them (see the field comments; the profile kinds
// to 0 ... 3, the scale mode to 1 ... 6). A float that is not a number
// becomes its lower limit. Fields without limits are left alone.
void ClampSpecialCuttingRecord(TSpecialCuttingRecord& rec);
// Section 7 whole into rec, then clamped.
void ReadSpecialCuttingRecord(TSpecialCuttingRecord& rec);
// rec whole into section 7.
void WriteSpecialCuttingRecord(const TSpecialCuttingRecord& rec);

// The same bytes in the section's layout, as the toolpath routines take them.
TSpecialCuttingParams ToSectionLayout(const TSpecialCuttingRecord& rec);
TSpecialCuttingRecord FromSectionLayout(const TSpecialCuttingParams& params);

}  // namespace zevo
