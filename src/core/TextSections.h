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

// Section 68, the automatic sign sets (162 bytes). A sign of rows, a set of columns and
// their placing on a sheet all read it. Lengths are millimetres.
struct TSignSetParams {
    float PlateWidth;           // 0: the sign plate
    float PlateHeight;          // 4
    float MarginLeft;           // 8
    float MarginBottom;         // 12: the footer line stands on it
    float MarginRight;          // 16
    float MarginTop;            // 20
    ShortString<12> FontFile;   // 24: a string[40] whose first 12 characters are used
    uint8_t FontFileRest[28];   // 37: the rest of that string
    int32_t RowCount;           // 65: rows of a rows sign (1 ... 4000)
    float TextPercent;          // 69: share of the usable height covered by text (10 ... 99)
    uint8_t RowAlignment;       // 73: 'L', 'Z' or 'R'
    int32_t RangeFirst;         // 74: the text range last edited, 1-based
    int32_t RangeLast;          // 78
    int32_t ColumnCount;        // 82: columns of a column set (1 ... 100)
    int32_t SignsPerColumn;     // 86
    float HeaderHeight;         // 90: 0 = no header
    float HeaderGap;            // 94
    float FooterGap;            // 98
    float FooterHeight;         // 102: 0 = no footer
    // 106 ... 145: the sheet the signs are placed on.
    float SheetWidth;           // 106
    float SheetHeight;          // 110
    float BorderLeft;           // 114: work borders of the sheet
    float BorderBottom;         // 118
    float BorderRight;          // 122
    float BorderTop;            // 126
    float DistanceX;            // 130: between neighbouring signs
    float DistanceY;            // 134
    int16_t BorderKind;         // 138: 0 none, 1 frame, 2 corner marks, 3 corner points, 4 shared cut lines
    int16_t BorderLayer;        // 140
    int32_t SignCount;          // 142: number of signs (1 ... 4000)
    int32_t MatrixRangeFirst;   // 146
    int32_t MatrixRangeLast;    // 150
    uint16_t NumberedList;      // 154
    uint16_t FitMode;           // 156
    uint16_t FitPerSign;        // 158
    uint16_t Arrangement;       // 160: 1 serpentine, 2 rows, 3 columns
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

static_assert(sizeof(TSignSetParams) == 162);
static_assert(offsetof(TSignSetParams, MarginLeft) == 8 && offsetof(TSignSetParams, MarginTop) == 20);
static_assert(offsetof(TSignSetParams, FontFile) == 24 && offsetof(TSignSetParams, FontFileRest) == 37);
static_assert(offsetof(TSignSetParams, RowCount) == 65 && offsetof(TSignSetParams, TextPercent) == 69);
static_assert(offsetof(TSignSetParams, RowAlignment) == 73 && offsetof(TSignSetParams, RangeFirst) == 74);
static_assert(offsetof(TSignSetParams, ColumnCount) == 82 && offsetof(TSignSetParams, SignsPerColumn) == 86);
static_assert(offsetof(TSignSetParams, HeaderHeight) == 90 && offsetof(TSignSetParams, FooterHeight) == 102);
static_assert(offsetof(TSignSetParams, SheetWidth) == 106 && offsetof(TSignSetParams, BorderLeft) == 114);
static_assert(offsetof(TSignSetParams, DistanceX) == 130 && offsetof(TSignSetParams, BorderKind) == 138);
static_assert(offsetof(TSignSetParams, BorderLayer) == 140 && offsetof(TSignSetParams, SignCount) == 142);
static_assert(offsetof(TSignSetParams, MatrixRangeFirst) == 146 && offsetof(TSignSetParams, NumberedList) == 154);
static_assert(offsetof(TSignSetParams, Arrangement) == 160);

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
