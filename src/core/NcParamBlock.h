// The NC output's settings in the parameter store: the NC parameter block (section 14)
// with the controller names and one record of switches per dialect, and the four extra
// NC lines (section 56), with their factory defaults.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/ParamFieldCheck.h"
#include "core/ShortString.h"

namespace zevo {

constexpr int16_t kNcParamSection = 14;
constexpr int16_t kExtraNcLinesSection = 56;

constexpr int kNcDialectCount = 113;  // dialects 0..112, the rows of the controller name table
constexpr int kNcDialectSlots = 114;  // name and record slots in the block; slot 113 is empty
constexpr size_t kControllerNameLength = 21;

#pragma pack(push, 1)

// The switches of one controller dialect (25 bytes).
struct TNcDialectRecord {
    uint8_t ToolChangeCode;      // tool-change code choice 1..4 (1 M6, 2 M66)
    uint8_t AxisLetter;          // rotary axis: 1 A, 2 B, 3 C, 4 none
    uint8_t AxisParallel;        // axis the rotary axis lies parallel to: 1 X, 2 Y, 3 none (0 counts as 2)
    uint8_t SpecialForm;         // 1: no arc fitting before output; non-zero: short parameter dialog
    uint8_t RadiusCompensation;  // 1 none, 2 G41, 3 G42
    float Value5;
    float FactorB;               // sign of the B angle words, 1.0 or -1.0
    float FactorC;               // sign of the C angle words
    float DwellTime;             // seconds (dialect 5)
    uint8_t CoolantM50;
    uint8_t CoolantM52;
    uint8_t CommentHeader;       // 1 yes, 2 no
    uint8_t UseVariables;        // 1 yes, 2 no
};

// Section 14, the NC parameter block (7510 bytes).
struct TNcParamBlock {
    float StartX;            // position the preamble moves to first (the hand-over sets both)
    float StartY;
    float CylinderDiameter;  // of the rotary axis, mm; 0 = no rotary axis
    float EndX;              // position the program end moves to
    float EndY;
    float SafeZ;
    float RapidFeed;         // m/min, the rapid speed of the isel dialects 9 and 106
    float RotaryScale;       // multiplier of the rotary factor of dialects 9 and 106
    float Dialect5Value;
    uint8_t CoolantOn;
    int16_t LastDialect;     // dialect chosen last, 0..112
    int16_t SisterToolOffset;
    int16_t NumberingMode;   // 1 every block, 2 flagged blocks, 3 counter x 10, 4 as the dialect says
    int32_t Value43;
    uint8_t Dialect55Option;
    ShortString<255> LastNcFile;
    ShortString<255> Mach3DataFile;       // data file of the Mach3 hand-over
    // Program files of the controller programs the hand-over starts.
    ShortString<255> IselEditaskProgram;
    ShortString<255> GPiloteProgram;
    ShortString<255> IselRemoteProgram;
    ShortString<255> WinPcNcProgram;
    ShortString<255> BeamiconProgram;
    int16_t TurretOptions;
    int16_t AutoExportMode;  // hand-over target: 0 off, 1 isel EdiTasc, 2 GPilote, 3 isel REMOTE, 4/5 WinPC-NC, 6 BEAMICON, 7 Mach3
    int16_t ProgramNumber;
    uint8_t CoolantKind;
    uint8_t ArcForm;
    int16_t RotaryCentring;
    int16_t ToolMeasuring;      // 1 laser, 2 measuring box, 3 none
    uint8_t ZeroOffsetChoice;   // 1 "G59 P3", 2 ";G59 P3", 3 "G54 P1"
    uint8_t EndCodeChoice;      // 1 "M30", 2 "M99"
    ShortString<255> Text1854;
    ShortString<3> UserExtension;
    ShortString<16> StartLine;
    ShortString<16> DinEndBlock;
    ShortString<kControllerNameLength> ControllerNames[kNcDialectSlots];
    TNcDialectRecord DialectRecords[kNcDialectSlots];
    float Dialect7Value;
};

// Section 56, four extra lines written at the start and the end of programs (204 bytes).
struct TExtraNcLines {
    ShortString<50> Lines[4];
};

#pragma pack(pop)

static_assert(sizeof(TNcDialectRecord) == 25);
static_assert(offsetof(TNcDialectRecord, ToolChangeCode) == 0);
static_assert(offsetof(TNcDialectRecord, AxisLetter) == 1);
static_assert(offsetof(TNcDialectRecord, AxisParallel) == 2);
static_assert(offsetof(TNcDialectRecord, SpecialForm) == 3);
static_assert(offsetof(TNcDialectRecord, RadiusCompensation) == 4);
static_assert(offsetof(TNcDialectRecord, Value5) == 5);
static_assert(offsetof(TNcDialectRecord, FactorB) == 9);
static_assert(offsetof(TNcDialectRecord, FactorC) == 13);
static_assert(offsetof(TNcDialectRecord, DwellTime) == 17);
static_assert(offsetof(TNcDialectRecord, CoolantM50) == 21);
static_assert(offsetof(TNcDialectRecord, CoolantM52) == 22);
static_assert(offsetof(TNcDialectRecord, CommentHeader) == 23);
static_assert(offsetof(TNcDialectRecord, UseVariables) == 24);

static_assert(sizeof(TNcParamBlock) == 7510);
static_assert(offsetof(TNcParamBlock, CylinderDiameter) == 8);
static_assert(offsetof(TNcParamBlock, EndX) == 12);
static_assert(offsetof(TNcParamBlock, SafeZ) == 20);
static_assert(offsetof(TNcParamBlock, RapidFeed) == 24);
static_assert(offsetof(TNcParamBlock, RotaryScale) == 28);
static_assert(offsetof(TNcParamBlock, Dialect5Value) == 32);
static_assert(offsetof(TNcParamBlock, CoolantOn) == 36);
static_assert(offsetof(TNcParamBlock, LastDialect) == 37);
static_assert(offsetof(TNcParamBlock, SisterToolOffset) == 39);
static_assert(offsetof(TNcParamBlock, NumberingMode) == 41);
static_assert(offsetof(TNcParamBlock, Value43) == 43);
static_assert(offsetof(TNcParamBlock, Dialect55Option) == 47);
static_assert(offsetof(TNcParamBlock, LastNcFile) == 48);
static_assert(offsetof(TNcParamBlock, Mach3DataFile) == 304);
static_assert(offsetof(TNcParamBlock, IselEditaskProgram) == 560);
static_assert(offsetof(TNcParamBlock, GPiloteProgram) == 816);
static_assert(offsetof(TNcParamBlock, IselRemoteProgram) == 1072);
static_assert(offsetof(TNcParamBlock, WinPcNcProgram) == 1328);
static_assert(offsetof(TNcParamBlock, BeamiconProgram) == 1584);
static_assert(offsetof(TNcParamBlock, TurretOptions) == 1840);
static_assert(offsetof(TNcParamBlock, AutoExportMode) == 1842);
static_assert(offsetof(TNcParamBlock, ProgramNumber) == 1844);
static_assert(offsetof(TNcParamBlock, CoolantKind) == 1846);
static_assert(offsetof(TNcParamBlock, ArcForm) == 1847);
static_assert(offsetof(TNcParamBlock, RotaryCentring) == 1848);
static_assert(offsetof(TNcParamBlock, ToolMeasuring) == 1850);
static_assert(offsetof(TNcParamBlock, ZeroOffsetChoice) == 1852);
static_assert(offsetof(TNcParamBlock, EndCodeChoice) == 1853);
static_assert(offsetof(TNcParamBlock, Text1854) == 1854);
static_assert(offsetof(TNcParamBlock, UserExtension) == 2110);
static_assert(offsetof(TNcParamBlock, StartLine) == 2114);
static_assert(offsetof(TNcParamBlock, DinEndBlock) == 2131);
static_assert(offsetof(TNcParamBlock, ControllerNames) == 2148);
static_assert(offsetof(TNcParamBlock, DialectRecords) == 4656);
static_assert(offsetof(TNcParamBlock, Dialect7Value) == 7506);

static_assert(sizeof(TExtraNcLines) == 204);

// The factory controller name of a dialect (0..112) as the table holds it, without the
// blanks that pad it in the store; "" for any other number. DOS code page.
const char* FactoryControllerName(int dialect);

// The factory switches of a dialect slot (0..113).
TNcDialectRecord FactoryDialectRecord(int slot);

// Write the factory defaults of section 14 (the default NC file lies in WorkFolder) and
// of section 56 (four empty lines).
void DefaultSection14();
void DefaultSection56();

// The range checks of the values of section 14 that the NC output uses as indexes, a
// table for CheckParamSection (core/ParamFieldCheck.h) over the whole block: the last
// dialect, the numbering mode, the choices of the dialect-77 form, then the choice bytes
// 0 to 2 of every dialect record slot by slot, where a byte outside its range becomes
// the slot's factory value (FactoryDialectRecord).
std::span<const TCheckedField> NcParamChecks();

}  // namespace zevo
