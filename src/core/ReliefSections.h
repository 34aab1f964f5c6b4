// The parameter-store sections of the relief subsystems: line engraving and profile
// settings (28), relief model settings (45), tilt and slope (48), relief tool settings
// (52, 63), pattern tool settings (53, 54, 62), the ASCII point import (55), relief
// display and saving (58) and relief extraction (72), with their factory defaults.
// Section 44, the relief editor's guide lines, has the layout of section 1 (see
// MachiningSections.h). Fields named after their offset have no meaning of their own
// here and are carried unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/ParamFieldCheck.h"
#include "core/ShortString.h"

namespace zevo {

constexpr int16_t kProfileSettingsSection = 28;
constexpr int16_t kReliefModelSection = 45;
constexpr int16_t kReliefTiltSection = 48;
constexpr int16_t kReliefToolSection52 = 52;
constexpr int16_t kPatternToolSection53 = 53;
constexpr int16_t kPatternToolSection54 = 54;
constexpr int16_t kPointImportSection = 55;
constexpr int16_t kReliefDisplaySection = 58;
constexpr int16_t kPatternToolSection62 = 62;
constexpr int16_t kReliefToolSection63 = 63;
constexpr int16_t kReliefExtractionSection = 72;

#pragma pack(push, 1)

// Section 28, line engraving and profile settings (287 bytes).
struct TProfileSettings {
    ShortString<255> ProfileName;  // the profile curve
    uint8_t Bytes256[3];
    float Value259;
    float Value263;
    float Value267;
    float Value271;
    float Value275;  // (value at 263 - value at 267) / 256
    float Value279, Value283;
};

// Section 45, relief model settings (420 bytes).
struct TReliefModelSettings {
    uint8_t Byte0;
    float Values1[2];
    uint8_t Byte9;
    float Values10[4];
    float Values26[4];
    float Values42[4];
    float Values58[4];
    uint8_t Byte74;
    ShortString<255> Text75;
    uint8_t Byte331;
    float Values332[22];
};

// Section 48, relief tilt and slope (21 bytes).
struct TReliefTiltSettings {
    float Value0, Value4;
    int16_t Values8[4];
    float Value16;
    uint8_t Byte20;
};

// Section 52, relief tool settings (517 bytes).
struct TReliefToolSettings52 {
    float Value0;
    ShortString<255> Text4;
    ShortString<255> Text260;
    uint8_t Byte516;
};

// Section 53, pattern tool settings (261 bytes).
struct TPatternToolSettings53 {
    float Value0;
    ShortString<255> Text4;
    uint8_t Byte260;
};

// Section 54, pattern tool settings (10 bytes).
struct TPatternToolSettings54 {
    float Value0, Value4;
    uint8_t Byte8, Byte9;
};

// Section 55, ASCII point import (8 bytes).
struct TPointImportSettings {
    int16_t Value0, Value2;
    float Value4;
};

// Section 58, relief display and saving (99 bytes).
struct TReliefDisplaySettings {
    float Value0;
    uint8_t Byte4;
    uint8_t SaveFormat;  // of the working relief: 0 ".HRL", 1 ".HRP" (packed)
    uint8_t Bytes6[2];
    float Value8;
    int16_t Value12, Value14;
    uint8_t Byte16;
    float Values17[3];
    uint8_t Byte29;
    float Values30[3];
    uint8_t Reserved42[26];
    uint8_t Byte68;
    float Values69[3];
    int16_t Value81;
    float Values83[3];
    int16_t Value95, Value97;
};

// Section 62, pattern tool settings (15 bytes).
struct TPatternToolSettings62 {
    float Values0[3];
    uint8_t Bytes12[3];
};

// Section 63, relief tool settings (17 bytes).
struct TReliefToolSettings63 {
    float Values0[3];
    uint8_t Bytes12[5];
};

// Section 72, relief extraction (4 bytes).
struct TReliefExtractionSettings {
    int16_t Value0, Value2;
};

#pragma pack(pop)

static_assert(sizeof(TProfileSettings) == 287);
static_assert(offsetof(TProfileSettings, Bytes256) == 256);
static_assert(offsetof(TProfileSettings, Value259) == 259);
static_assert(offsetof(TProfileSettings, Value263) == 263);
static_assert(offsetof(TProfileSettings, Value267) == 267);
static_assert(offsetof(TProfileSettings, Value271) == 271);
static_assert(offsetof(TProfileSettings, Value275) == 275);
static_assert(offsetof(TProfileSettings, Value279) == 279);
static_assert(offsetof(TProfileSettings, Value283) == 283);

static_assert(sizeof(TReliefModelSettings) == 420);
static_assert(offsetof(TReliefModelSettings, Values1) == 1);
static_assert(offsetof(TReliefModelSettings, Byte9) == 9);
static_assert(offsetof(TReliefModelSettings, Values10) == 10);
static_assert(offsetof(TReliefModelSettings, Values26) == 26);
static_assert(offsetof(TReliefModelSettings, Values42) == 42);
static_assert(offsetof(TReliefModelSettings, Values58) == 58);
static_assert(offsetof(TReliefModelSettings, Byte74) == 74);
static_assert(offsetof(TReliefModelSettings, Text75) == 75);
static_assert(offsetof(TReliefModelSettings, Byte331) == 331);
static_assert(offsetof(TReliefModelSettings, Values332) == 332);

static_assert(sizeof(TReliefTiltSettings) == 21);
static_assert(offsetof(TReliefTiltSettings, Values8) == 8);
static_assert(offsetof(TReliefTiltSettings, Value16) == 16);
static_assert(offsetof(TReliefTiltSettings, Byte20) == 20);

static_assert(sizeof(TReliefToolSettings52) == 517);
static_assert(offsetof(TReliefToolSettings52, Text4) == 4);
static_assert(offsetof(TReliefToolSettings52, Text260) == 260);
static_assert(offsetof(TReliefToolSettings52, Byte516) == 516);

static_assert(sizeof(TPatternToolSettings53) == 261);
static_assert(offsetof(TPatternToolSettings53, Text4) == 4);
static_assert(offsetof(TPatternToolSettings53, Byte260) == 260);

static_assert(sizeof(TPatternToolSettings54) == 10);
static_assert(offsetof(TPatternToolSettings54, Byte8) == 8);
static_assert(offsetof(TPatternToolSettings54, Byte9) == 9);

static_assert(sizeof(TPointImportSettings) == 8);
static_assert(offsetof(TPointImportSettings, Value4) == 4);

static_assert(sizeof(TReliefDisplaySettings) == 99);
static_assert(offsetof(TReliefDisplaySettings, Byte4) == 4);
static_assert(offsetof(TReliefDisplaySettings, SaveFormat) == 5);
static_assert(offsetof(TReliefDisplaySettings, Bytes6) == 6);
static_assert(offsetof(TReliefDisplaySettings, Value8) == 8);
static_assert(offsetof(TReliefDisplaySettings, Value12) == 12);
static_assert(offsetof(TReliefDisplaySettings, Value14) == 14);
static_assert(offsetof(TReliefDisplaySettings, Byte16) == 16);
static_assert(offsetof(TReliefDisplaySettings, Values17) == 17);
static_assert(offsetof(TReliefDisplaySettings, Byte29) == 29);
static_assert(offsetof(TReliefDisplaySettings, Values30) == 30);
static_assert(offsetof(TReliefDisplaySettings, Reserved42) == 42);
static_assert(offsetof(TReliefDisplaySettings, Byte68) == 68);
static_assert(offsetof(TReliefDisplaySettings, Values69) == 69);
static_assert(offsetof(TReliefDisplaySettings, Value81) == 81);
static_assert(offsetof(TReliefDisplaySettings, Values83) == 83);
static_assert(offsetof(TReliefDisplaySettings, Value95) == 95);
static_assert(offsetof(TReliefDisplaySettings, Value97) == 97);

static_assert(sizeof(TPatternToolSettings62) == 15);
static_assert(offsetof(TPatternToolSettings62, Bytes12) == 12);
static_assert(sizeof(TReliefToolSettings63) == 17);
static_assert(offsetof(TReliefToolSettings63, Bytes12) == 12);
static_assert(sizeof(TReliefExtractionSettings) == 4);

// Write the factory defaults.
void DefaultSection28();
void DefaultSection45();
void DefaultSection48();
void DefaultSection52();
void DefaultSection53();
void DefaultSection54();
void DefaultSection55();
void DefaultSection58();
void DefaultSection62();
void DefaultSection63();
void DefaultSection72();

// The range check of section 58, a table for CheckParamSection (core/ParamFieldCheck.h)
// over the whole record: the save format of the working relief is 0 or 1.
std::span<const TCheckedField> ReliefDisplayChecks();

}  // namespace zevo
