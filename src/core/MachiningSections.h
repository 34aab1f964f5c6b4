// The parameter-store sections of the machining operations (special cutting 7, hatch
// clearing 24, radius-corrected milling 32, machining properties and drilling 35, lathe
// contours 78) and of 2D construction (guide lines 1 and 44, factors 6, travel and
// copy 23, switches 31, drawing reports 47, construction settings 57 and 59), with their
// factory defaults. Fields named after their offset have no meaning of their own here
// and are carried unchanged.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zevo {

constexpr int16_t kGuideLineSection = 1;
constexpr int16_t kConstructionFactorSection = 6;
constexpr int16_t kSpecialCuttingSection = 7;
constexpr int16_t kTravelCopySection = 23;
constexpr int16_t kHatchClearingSection = 24;
constexpr int16_t kConstructionSwitchSection = 31;
constexpr int16_t kMillingJobSection = 32;
constexpr int16_t kMachiningPropertySection = 35;
constexpr int16_t kReliefGuideLineSection = 44;
constexpr int16_t kDrawingReportSection = 47;
constexpr int16_t kConstructionSection57 = 57;
constexpr int16_t kConstructionSection59 = 59;
constexpr int16_t kLatheContourSection = 78;

constexpr int kGuideLineCount = 55;         // positions in each of the two tables
constexpr float kNoGuideLine = -10000.0f;  // a position that holds no guide line

#pragma pack(push, 1)

// Section 7, special cutting parameters (107 bytes); the offset-method files of the
// tools keep records of the same layout.
struct TSpecialCuttingParams {
    float Values0[5];
    uint8_t Bytes20[10];
    float Value30, Value34;
    int32_t Value38;
    float Value42;
    uint8_t Bytes46[6];
    uint8_t Bytes52[2];
    uint8_t Bytes54[16];
    float Value70;
    uint8_t Byte74;
    int16_t Value75;
    float Value77, Value81, Value85;
    int16_t Value89;
    float Value91, Value95, Value99;
    uint8_t Char103;
    uint8_t Byte104, Byte105;
    uint8_t Char106;
};

// Section 24, hatch clearing (34 bytes).
struct THatchClearingSettings {
    float Values0[4];
    float Value16;
    float Value20;  // half the value at 16
    float Value24;
    uint8_t Bytes28[4];
    uint8_t Flag32;
    uint8_t Byte33;
};

// Section 32, radius-corrected milling job (71 bytes).
struct TMillingJobSettings {
    int16_t Value0;
    float Value2;
    int16_t Values6[4];
    float Value14, Value18, Value22;
    int16_t Value26;
    uint8_t Flag28;
    float Value29, Value33;
    uint8_t Bytes37[3];
    int16_t Value40;
    float Value42;
    uint8_t Flag46;
    int16_t Value47, Value49;
    float Value51, Value55;
    uint8_t Byte59;
    float Value60;
    int16_t Value64;
    float Value66;
    uint8_t Byte70;
};

// Section 35, machining properties, drilling and end-feed reduction (67 bytes).
struct TMachiningProperties {
    float Values0[5];
    int16_t Value20, Value22;
    float Value24, Value28, Value32;
    uint8_t Byte36;
    int16_t Value37;
    float Value39;
    int16_t Value43, Value45;
    float Values47[5];
};

// Section 78, lathe contour path (10 bytes).
struct TLatheParams {
    int16_t Tool;       // tool index 0 ... 199
    int16_t Placement;  // 1 the profile's top is moved to Y 0, 2 kept where it lies
    int16_t Strategy;   // 1 profile, 2 line roughing and profile, 3 profile-parallel passes
    float Step;         // 0.01 ... 999
};

// Sections 1 and 44, guide lines (443 bytes).
struct TGuideLines {
    float Positions0[kGuideLineCount];
    float Positions220[kGuideLineCount];
    uint8_t Byte440, Byte441;  // section 1: both non-zero switch the view's cursor setting on
    uint8_t Byte442;
};

// Section 6, construction factors (12 bytes).
struct TConstructionFactors {
    float Factors[3];
};

// Section 23, travel and copy settings (28 bytes).
struct TTravelCopySettings {
    float Value0, Value4, Value8, Value12;
    uint8_t Byte16;
    float Value17, Value21;
    uint8_t Byte25;
    uint8_t Flag26, Flag27;
};

// Section 31, construction switches (7 bytes).
struct TConstructionSwitches {
    int16_t Value0;
    float Value2;
    uint8_t Flag6;
};

// Section 47, drawing report settings (11 bytes).
struct TDrawingReportSettings {
    uint8_t Switches[11];
};

// Section 57, construction settings (42 bytes).
struct TConstructionSettings57 {
    uint8_t Byte0;
    float Values1[6];
    uint8_t Byte25;
    float Values26[4];
};

// Section 59, construction settings (25 bytes).
struct TConstructionSettings59 {
    float Values0[3];
    uint8_t Byte12;
    float Values13[3];
};

#pragma pack(pop)

static_assert(sizeof(TSpecialCuttingParams) == 107);
static_assert(offsetof(TSpecialCuttingParams, Bytes20) == 20);
static_assert(offsetof(TSpecialCuttingParams, Value30) == 30);
static_assert(offsetof(TSpecialCuttingParams, Value34) == 34);
static_assert(offsetof(TSpecialCuttingParams, Value38) == 38);
static_assert(offsetof(TSpecialCuttingParams, Value42) == 42);
static_assert(offsetof(TSpecialCuttingParams, Bytes46) == 46);
static_assert(offsetof(TSpecialCuttingParams, Bytes52) == 52);
static_assert(offsetof(TSpecialCuttingParams, Bytes54) == 54);
static_assert(offsetof(TSpecialCuttingParams, Value70) == 70);
static_assert(offsetof(TSpecialCuttingParams, Byte74) == 74);
static_assert(offsetof(TSpecialCuttingParams, Value75) == 75);
static_assert(offsetof(TSpecialCuttingParams, Value77) == 77);
static_assert(offsetof(TSpecialCuttingParams, Value81) == 81);
static_assert(offsetof(TSpecialCuttingParams, Value85) == 85);
static_assert(offsetof(TSpecialCuttingParams, Value89) == 89);
static_assert(offsetof(TSpecialCuttingParams, Value91) == 91);
static_assert(offsetof(TSpecialCuttingParams, Value95) == 95);
static_assert(offsetof(TSpecialCuttingParams, Value99) == 99);
static_assert(offsetof(TSpecialCuttingParams, Char103) == 103);
static_assert(offsetof(TSpecialCuttingParams, Byte104) == 104);
static_assert(offsetof(TSpecialCuttingParams, Byte105) == 105);
static_assert(offsetof(TSpecialCuttingParams, Char106) == 106);

static_assert(sizeof(THatchClearingSettings) == 34);
static_assert(offsetof(THatchClearingSettings, Value16) == 16);
static_assert(offsetof(THatchClearingSettings, Value20) == 20);
static_assert(offsetof(THatchClearingSettings, Value24) == 24);
static_assert(offsetof(THatchClearingSettings, Bytes28) == 28);
static_assert(offsetof(THatchClearingSettings, Flag32) == 32);
static_assert(offsetof(THatchClearingSettings, Byte33) == 33);

static_assert(sizeof(TMillingJobSettings) == 71);
static_assert(offsetof(TMillingJobSettings, Value2) == 2);
static_assert(offsetof(TMillingJobSettings, Values6) == 6);
static_assert(offsetof(TMillingJobSettings, Value14) == 14);
static_assert(offsetof(TMillingJobSettings, Value18) == 18);
static_assert(offsetof(TMillingJobSettings, Value22) == 22);
static_assert(offsetof(TMillingJobSettings, Value26) == 26);
static_assert(offsetof(TMillingJobSettings, Flag28) == 28);
static_assert(offsetof(TMillingJobSettings, Value29) == 29);
static_assert(offsetof(TMillingJobSettings, Value33) == 33);
static_assert(offsetof(TMillingJobSettings, Bytes37) == 37);
static_assert(offsetof(TMillingJobSettings, Value40) == 40);
static_assert(offsetof(TMillingJobSettings, Value42) == 42);
static_assert(offsetof(TMillingJobSettings, Flag46) == 46);
static_assert(offsetof(TMillingJobSettings, Value47) == 47);
static_assert(offsetof(TMillingJobSettings, Value49) == 49);
static_assert(offsetof(TMillingJobSettings, Value51) == 51);
static_assert(offsetof(TMillingJobSettings, Value55) == 55);
static_assert(offsetof(TMillingJobSettings, Byte59) == 59);
static_assert(offsetof(TMillingJobSettings, Value60) == 60);
static_assert(offsetof(TMillingJobSettings, Value64) == 64);
static_assert(offsetof(TMillingJobSettings, Value66) == 66);
static_assert(offsetof(TMillingJobSettings, Byte70) == 70);

static_assert(sizeof(TMachiningProperties) == 67);
static_assert(offsetof(TMachiningProperties, Value20) == 20);
static_assert(offsetof(TMachiningProperties, Value22) == 22);
static_assert(offsetof(TMachiningProperties, Value24) == 24);
static_assert(offsetof(TMachiningProperties, Value28) == 28);
static_assert(offsetof(TMachiningProperties, Value32) == 32);
static_assert(offsetof(TMachiningProperties, Byte36) == 36);
static_assert(offsetof(TMachiningProperties, Value37) == 37);
static_assert(offsetof(TMachiningProperties, Value39) == 39);
static_assert(offsetof(TMachiningProperties, Value43) == 43);
static_assert(offsetof(TMachiningProperties, Value45) == 45);
static_assert(offsetof(TMachiningProperties, Values47) == 47);

static_assert(sizeof(TLatheParams) == 10);
static_assert(offsetof(TLatheParams, Step) == 6);

static_assert(sizeof(TGuideLines) == 443);
static_assert(offsetof(TGuideLines, Positions220) == 220);
static_assert(offsetof(TGuideLines, Byte440) == 440);
static_assert(offsetof(TGuideLines, Byte441) == 441);
static_assert(offsetof(TGuideLines, Byte442) == 442);

static_assert(sizeof(TConstructionFactors) == 12);

static_assert(sizeof(TTravelCopySettings) == 28);
static_assert(offsetof(TTravelCopySettings, Byte16) == 16);
static_assert(offsetof(TTravelCopySettings, Value17) == 17);
static_assert(offsetof(TTravelCopySettings, Value21) == 21);
static_assert(offsetof(TTravelCopySettings, Byte25) == 25);
static_assert(offsetof(TTravelCopySettings, Flag26) == 26);
static_assert(offsetof(TTravelCopySettings, Flag27) == 27);

static_assert(sizeof(TConstructionSwitches) == 7);
static_assert(offsetof(TConstructionSwitches, Value2) == 2);
static_assert(offsetof(TConstructionSwitches, Flag6) == 6);

static_assert(sizeof(TDrawingReportSettings) == 11);

static_assert(sizeof(TConstructionSettings57) == 42);
static_assert(offsetof(TConstructionSettings57, Values1) == 1);
static_assert(offsetof(TConstructionSettings57, Byte25) == 25);
static_assert(offsetof(TConstructionSettings57, Values26) == 26);

static_assert(sizeof(TConstructionSettings59) == 25);
static_assert(offsetof(TConstructionSettings59, Byte12) == 12);
static_assert(offsetof(TConstructionSettings59, Values13) == 13);

// Fills a record of the section-7 layout with the factory special cutting parameters.
void InitSpecialCuttingDefaults(TSpecialCuttingParams& params);

// Write the factory defaults. DefaultSections1And44 writes both guide-line sections;
// DefaultSection1 and DefaultSection44 write one each.
void DefaultSection7();
void DefaultSections1And44();
void DefaultSection1();
void DefaultSection44();
void DefaultSection6();
void DefaultSection23();
void DefaultSection24();
void DefaultSection31();
void DefaultSection32();
void DefaultSection35();
void DefaultSection47();
void DefaultSection57();
void DefaultSection59();
void DefaultSection78();

}  // namespace zevo
