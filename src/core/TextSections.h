// The parameter-store sections of texts, fonts and signs: sign defaults (section 4),
// serial signs (33), font conversion (36), the character parameters of a new text line
// (38, a text line record), sign layout (68) and the text table folder (73), with their
// factory defaults. Fields named after their offset have no meaning of their own here
// and are carried unchanged.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/ShortString.h"

namespace zevo {

constexpr int16_t kSignDefaultsSection = 4;
constexpr int16_t kSerialSignSection = 33;
constexpr int16_t kFontConversionSection = 36;
constexpr int16_t kCharacterParamSection = 38;
constexpr int16_t kSignLayoutSection = 68;
constexpr int16_t kTextTableFolderSection = 73;

// The default engraving font.
inline constexpr const char* kDefaultFontFile = "G1500010.HZE";
// The sub-folder of the data folder proposed for text tables and sign layouts.
inline constexpr const char* kSignFolderName = "SCHILDER";

#pragma pack(push, 1)

// One text line of a sign (160 bytes); section 38 holds the line new lines start from.
struct TTextLine {
    float X, Y;                 // position, mm
    ShortString<12> FontFile;   // engraving font file
    uint8_t Case;               // 'G' or 'K'
    float Height;               // character height, mm
    uint8_t Kind;               // 'V' width factor given, 'B' width given, 'T' narrowed to the width
    float WidthFactor;
    float Width;                // length of the line, mm
    float Slant;
    float Spacing;              // character spacing
    uint8_t Alignment;          // bits 0-5: 12 left, 26 centre, 18 right; bits 6-7: 1 bottom, 2 middle, 3 top
    float ArcRadius;            // 0: a straight line
    float Rotation;             // degrees
    uint8_t Direction;          // 'N' or 'P'
    float LineSpacing;          // 0 or above: tenths of the height; below 0: a gap in mm
    ShortString<100> Text;      // empty: the line is inactive
    uint16_t Layer;             // 0..50
};

// A group of the sign defaults: a byte, a switch and three values (14 bytes).
struct TSignDefaultGroup {
    uint8_t Byte;
    uint8_t Flag;
    float Values[3];
};

// Section 4, sign defaults (193 bytes).
struct TSignDefaults {
    float Value0;
    uint8_t Chars4[5];
    float Values9[2];
    float Value17, Value21;
    uint8_t Char25;
    float Value26, Value30, Value34;
    uint8_t Char38;
    float Value39, Value43, Value47;
    TSignDefaultGroup Groups51[4];
    uint8_t Byte107;
    uint8_t Flag108;
    float Value109;
    uint8_t Chars113[2];
    int32_t Values115[2];
    uint8_t Reserved123[7];
    float Value130;
    ShortString<12> Font134;
    float Value147;
    ShortString<12> Font151;
    ShortString<12> Font164;
    float Values177[2];
    float Value185, Value189;
};

// Section 33, serial signs (206 bytes).
struct TSerialSignSettings {
    float SignWidth;   // mm
    float SignHeight;  // mm
    uint8_t Byte8;
    float Margins9[2];
    uint8_t Byte17;
    float Margins18[2];
    int16_t Value26;
    float Values28[2];
    int16_t Value36;
    int16_t Values38[3];
    float Value44;  // the plate's minimum X
    float Value48;  // the plate's maximum Y
    ShortString<12> FontFile;
    uint8_t Char65;
    float Value66;
    uint8_t Char70;
    float Value71;
    float Values75[2];
    float Value83;
    uint8_t Byte87;
    float Values88[2];
    uint8_t Char96;
    float Value97;
    uint8_t Byte101;
    uint8_t Reserved102[100];
    int16_t Value202;
    uint8_t Bytes204[2];
};

// Section 36, font conversion (12 bytes).
struct TFontConversionSettings {
    float Value0, Value4;
    uint8_t Byte8;
    uint8_t Char9;
    uint8_t Bytes10[2];
};

// Section 68, sign layout (162 bytes).
struct TSignLayoutSettings {
    float Values0[2];
    float Margins[4];
    ShortString<12> FontFile;
    uint8_t Reserved37[28];
    int32_t Value65;
    float Value69;
    uint8_t Char73;
    float Values74[2];
    int32_t Value82, Value86;
    float Values90[4];
    float Values106[2];
    float Values114[6];
    int16_t Value138, Value140;
    int32_t Value142;
    float Values146[2];
    int16_t Values154[4];
};

#pragma pack(pop)

static_assert(sizeof(TTextLine) == 160);
static_assert(offsetof(TTextLine, Y) == 4);
static_assert(offsetof(TTextLine, FontFile) == 8);
static_assert(offsetof(TTextLine, Case) == 21);
static_assert(offsetof(TTextLine, Height) == 22);
static_assert(offsetof(TTextLine, Kind) == 26);
static_assert(offsetof(TTextLine, WidthFactor) == 27);
static_assert(offsetof(TTextLine, Width) == 31);
static_assert(offsetof(TTextLine, Slant) == 35);
static_assert(offsetof(TTextLine, Spacing) == 39);
static_assert(offsetof(TTextLine, Alignment) == 43);
static_assert(offsetof(TTextLine, ArcRadius) == 44);
static_assert(offsetof(TTextLine, Rotation) == 48);
static_assert(offsetof(TTextLine, Direction) == 52);
static_assert(offsetof(TTextLine, LineSpacing) == 53);
static_assert(offsetof(TTextLine, Text) == 57);
static_assert(offsetof(TTextLine, Layer) == 158);

static_assert(sizeof(TSignDefaultGroup) == 14);
static_assert(sizeof(TSignDefaults) == 193);
static_assert(offsetof(TSignDefaults, Chars4) == 4);
static_assert(offsetof(TSignDefaults, Values9) == 9);
static_assert(offsetof(TSignDefaults, Value17) == 17);
static_assert(offsetof(TSignDefaults, Value21) == 21);
static_assert(offsetof(TSignDefaults, Char25) == 25);
static_assert(offsetof(TSignDefaults, Value26) == 26);
static_assert(offsetof(TSignDefaults, Value30) == 30);
static_assert(offsetof(TSignDefaults, Value34) == 34);
static_assert(offsetof(TSignDefaults, Char38) == 38);
static_assert(offsetof(TSignDefaults, Value39) == 39);
static_assert(offsetof(TSignDefaults, Value43) == 43);
static_assert(offsetof(TSignDefaults, Value47) == 47);
static_assert(offsetof(TSignDefaults, Groups51) == 51);
static_assert(offsetof(TSignDefaults, Byte107) == 107);
static_assert(offsetof(TSignDefaults, Flag108) == 108);
static_assert(offsetof(TSignDefaults, Value109) == 109);
static_assert(offsetof(TSignDefaults, Chars113) == 113);
static_assert(offsetof(TSignDefaults, Values115) == 115);
static_assert(offsetof(TSignDefaults, Reserved123) == 123);
static_assert(offsetof(TSignDefaults, Value130) == 130);
static_assert(offsetof(TSignDefaults, Font134) == 134);
static_assert(offsetof(TSignDefaults, Value147) == 147);
static_assert(offsetof(TSignDefaults, Font151) == 151);
static_assert(offsetof(TSignDefaults, Font164) == 164);
static_assert(offsetof(TSignDefaults, Values177) == 177);
static_assert(offsetof(TSignDefaults, Value185) == 185);
static_assert(offsetof(TSignDefaults, Value189) == 189);

static_assert(sizeof(TSerialSignSettings) == 206);
static_assert(offsetof(TSerialSignSettings, SignHeight) == 4);
static_assert(offsetof(TSerialSignSettings, Byte8) == 8);
static_assert(offsetof(TSerialSignSettings, Margins9) == 9);
static_assert(offsetof(TSerialSignSettings, Byte17) == 17);
static_assert(offsetof(TSerialSignSettings, Margins18) == 18);
static_assert(offsetof(TSerialSignSettings, Value26) == 26);
static_assert(offsetof(TSerialSignSettings, Values28) == 28);
static_assert(offsetof(TSerialSignSettings, Value36) == 36);
static_assert(offsetof(TSerialSignSettings, Values38) == 38);
static_assert(offsetof(TSerialSignSettings, Value44) == 44);
static_assert(offsetof(TSerialSignSettings, Value48) == 48);
static_assert(offsetof(TSerialSignSettings, FontFile) == 52);
static_assert(offsetof(TSerialSignSettings, Char65) == 65);
static_assert(offsetof(TSerialSignSettings, Value66) == 66);
static_assert(offsetof(TSerialSignSettings, Char70) == 70);
static_assert(offsetof(TSerialSignSettings, Value71) == 71);
static_assert(offsetof(TSerialSignSettings, Values75) == 75);
static_assert(offsetof(TSerialSignSettings, Value83) == 83);
static_assert(offsetof(TSerialSignSettings, Byte87) == 87);
static_assert(offsetof(TSerialSignSettings, Values88) == 88);
static_assert(offsetof(TSerialSignSettings, Char96) == 96);
static_assert(offsetof(TSerialSignSettings, Value97) == 97);
static_assert(offsetof(TSerialSignSettings, Byte101) == 101);
static_assert(offsetof(TSerialSignSettings, Reserved102) == 102);
static_assert(offsetof(TSerialSignSettings, Value202) == 202);
static_assert(offsetof(TSerialSignSettings, Bytes204) == 204);

static_assert(sizeof(TFontConversionSettings) == 12);
static_assert(offsetof(TFontConversionSettings, Byte8) == 8);
static_assert(offsetof(TFontConversionSettings, Char9) == 9);
static_assert(offsetof(TFontConversionSettings, Bytes10) == 10);

static_assert(sizeof(TSignLayoutSettings) == 162);
static_assert(offsetof(TSignLayoutSettings, Margins) == 8);
static_assert(offsetof(TSignLayoutSettings, FontFile) == 24);
static_assert(offsetof(TSignLayoutSettings, Reserved37) == 37);
static_assert(offsetof(TSignLayoutSettings, Value65) == 65);
static_assert(offsetof(TSignLayoutSettings, Value69) == 69);
static_assert(offsetof(TSignLayoutSettings, Char73) == 73);
static_assert(offsetof(TSignLayoutSettings, Values74) == 74);
static_assert(offsetof(TSignLayoutSettings, Value82) == 82);
static_assert(offsetof(TSignLayoutSettings, Value86) == 86);
static_assert(offsetof(TSignLayoutSettings, Values90) == 90);
static_assert(offsetof(TSignLayoutSettings, Values106) == 106);
static_assert(offsetof(TSignLayoutSettings, Values114) == 114);
static_assert(offsetof(TSignLayoutSettings, Value138) == 138);
static_assert(offsetof(TSignLayoutSettings, Value140) == 140);
static_assert(offsetof(TSignLayoutSettings, Value142) == 142);
static_assert(offsetof(TSignLayoutSettings, Values146) == 146);
static_assert(offsetof(TSignLayoutSettings, Values154) == 154);

// Fills the character parameters of a text line with the factory values: position 0,
// the default font, case 'K', height 10, kind 'V', width factor and width 1, no slant,
// spacing 2.5, alignment centre-bottom, straight, no rotation, direction 'P', line
// spacing 1.5 heights, layer 0. The text is left as it is.
void InitCharacterParams(TTextLine& line);

// Write the factory defaults. Section 33 takes its plate values from PlateForDefaults;
// section 73 is the sign folder in WorkFolder.
void DefaultSection4();
void DefaultSection33();
void DefaultSection36();
void DefaultSection38();
void DefaultSection68();
void DefaultSection73();

}  // namespace zevo
