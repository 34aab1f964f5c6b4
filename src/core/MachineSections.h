// The machine-control settings in the parameter store: the machine record (section 22),
// the port and printer settings of the direct HP-GL and laser output (section 2), the
// probing values (section 16) and the HP-GL output and blank data (section 75), with
// their factory defaults. Fields named after their offset have no meaning of their own
// here and are carried unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/ParamFieldCheck.h"
#include "core/ShortString.h"

namespace zevo {

// The section numbers are the keys handed to ReadParamSection and WriteParamSection. Changing one
// makes the code read and write a different section of stores that already exist.
constexpr int16_t kOutputSettingsSection = 2;
constexpr int16_t kProbeSettingsSection = 16;
constexpr int16_t kMachineSection = 22;
constexpr int16_t kHpglOutputSection = 75;

// The count is part of the stored layout: 99 stations of 24 bytes take 2376 bytes, from offset 439
// to 2815. Another count would move every later field of the machine record.
constexpr int kToolStationCount = 99;  // stations 1..99
// 20 zero points of 52 bytes take 1040 bytes, from offset 2854 to 3894, where CopyGrid begins. The
// range check of CurrentZeroPoint uses this count too.
constexpr int kZeroPointCount = 20;    // zero points 1..20
// 16 sets of 39 bytes take 624 bytes, from offset 194 to 818, the end of the output settings.
constexpr int kLaserSetCount = 16;     // laser parameter sets 1..16

// Machine types (TMachineRecord::MachineType).
inline constexpr uint8_t kMachineMimaki = 0;
// Lies inside the accepted range 0..10, so the check table lets it stand as a stored type.
inline constexpr uint8_t kMachineNone = 1;
// The factory default, and the fallback when the stored type is out of range. DefaultSection22 and
// the check table write it as a plain 2.
inline constexpr uint8_t kMachineLangMcg = 2;
inline constexpr uint8_t kMachineDinIso = 3;
inline constexpr uint8_t kMachineVhf = 4;
inline constexpr uint8_t kMachineKuhlmann = 5;
inline constexpr uint8_t kMachinePcNc = 6;
inline constexpr uint8_t kMachineIsel = 7;
inline constexpr uint8_t kMachineGravograph = 8;
inline constexpr uint8_t kMachineRoland3D = 9;
// The highest type. The upper limit in the check table is a literal 10, so a new type 11 would
// count as out of range until that limit is raised as well.
inline constexpr uint8_t kMachineRoland2D = 10;

#pragma pack(push, 1)

// A tool station of the automatic tool change (24 bytes).
struct TToolStation {
    // DefaultSection22 fills a station with a braced list in member order, so reordering these
    // floats would silently move the default length of 1.0 to another member.
    float X, Y, Z;  // Z is the clamp height
    float ApproachX, ApproachY;
    float Length;   // length of the tool kept there
};

// A zero point on the machine table (52 bytes).
struct TZeroPoint {
    float X, Y, Z;
    // Holds a letter, 'J' or 'N', not 0 or 1.
    uint8_t CentreX;  // 'J': centre the path's X range on the zero point
    uint8_t CentreY;
    // One length byte and 37 characters make 38 bytes, which brings the struct from offset 14 to
    // its 52 bytes.
    ShortString<37> Name;
};

// A bare position of 12 bytes, used for the starting points of the rectangle and inner-circle
// probing.
struct TProbePoint {
    float X, Y, Z;
};

// A position followed by a direction. The angle has to stay last, because DefaultSection22 passes
// it as the fourth value of a braced list.
struct TProbePointWithAngle {
    float X, Y, Z;
    float Angle;  // degrees
};

// Section 22, the machine record (4075 bytes).
struct TMachineRecord {
    uint8_t MachineType;  // 0 Mimaki, 2 LANG MCG, 3 DIN/ISO, 4 vhf, 5 Kuhlmann, 6 PC-NC, 7 isel,
                          // 8 Gravograph, 9 Roland 3D, 10 Roland 2D
    uint8_t StopAtClose;
    uint8_t MachineSetupDone;  // guided set-up
    // Packing puts this 16-bit value at odd offset 3. Copy such members by value; a pointer or
    // reference to one may be misaligned.
    int16_t JogRefreshInterval;
    // A divisor, so it has to be above 0; the check table falls back to 1. With a factor of 25.4,
    // for example, a stored length of 50.8 is shown as 2.
    float LengthUnitFactor;    // the machine pages show lengths divided by it
    int16_t IsoDialect;        // 0..14, dialect of the DIN/ISO program driver
    // Takes 256 bytes, the length byte and 255 characters, so the next field starts at 11 + 256 =
    // 267.
    ShortString<255> OutputFileName;
    int16_t Value267;
    int16_t SpindleSpeedCommands;
    float RapidFeed;
    float MaxFeed;
    int16_t McgParameterB;
    // Accepted from 200 up to 32767, the most an int16_t holds. A larger count would wrap: 40000
    // stored in 16 bits reads as -25536, which the check rejects.
    int16_t StepsPerTurn;
    float MaxSpindleSpeed;  // rpm
    float MinSpindleSpeed;
    uint8_t SendControllerInit;
    uint8_t TeachInOption;
    uint8_t SurfaceZeroMode;
    float SurfaceClearance;
    uint8_t SendWaitCommands;
    float MinimumMove;  // mm
    // The defaults are 480, 300, 60 and 360. The first three are lengths; A is a rotary axis,
    // whose step is given in degrees.
    float TravelX, TravelY, TravelZ, TravelA;
    // Each has to be above 0. At the default step of 0.01, the default X travel of 480 mm is 48000
    // motor steps, which no longer fits an int16_t.
    float StepX, StepY, StepZ, StepA;  // mm (degrees) per motor step
    uint8_t CheckTravelLimits;
    float LastX, LastY;
    uint8_t ReturnToEndPosition;
    float EndX, EndY, EndZ, EndA;
    float Value361;
    // Four single characters in the order X, Y, Z, A, with neither a length byte nor a closing
    // zero, so the array cannot be passed on as a C string.
    uint8_t AxisLetters[4];
    uint8_t PortNumber;  // COM port; 0 writes a command log instead
    // Needs 32 bits: common rates such as 38400 and 115200 are beyond an int16_t.
    int32_t MachineBaud;
    uint8_t MachineParity;  // ' ', 'E', 'N' or 'O'
    uint8_t MachineStopBits;
    uint8_t MachineByteSize;
    // No handshake is stored as 255, not as 0, so testing this byte for nonzero does not tell
    // whether one is set.
    uint8_t MachineHandshake;  // 1 CTS, 2 DSR, 3 XON/XOFF, 255 none
    uint8_t MachineCharDelay;  // ms
    // The default of fifteen characters fills it completely; with the length byte it takes 16
    // bytes, from 379 to 395.
    ShortString<15> Text379;
    uint8_t ToolLengthMode;  // 1..3
    uint8_t ToolChangeFlap;
    float MeasureTravel;
    float Value401;
    float MeasureFeed;
    uint8_t Flag409;
    float MeasureX, MeasureY, MeasureZ;
    float MeasureReferenceZ;
    uint8_t ToolChanger;
    int16_t Value427;
    // A station number, not an array index: subtract 1 before using it on ToolStations. The check
    // keeps it within 1..99, so the index stays within 0..98.
    int16_t ReferenceTool;  // station 1..99
    int16_t ReplacementToolOffset;
    int16_t SpindleTool;
    float StationSafeZ;
    // Station s starts at offset 439 + 24 * (s - 1): station 1 at 439, station 2 at 463 and
    // station 99 at 2791.
    TToolStation ToolStations[kToolStationCount];  // station s at index s - 1
    uint8_t Chars2815[2];
    float Values2817[4];
    float Value2833;
    float RotaryRadius;
    float Values2841[2];
    float Value2849;
    // Counts from 1. A 0 would give index -1 into ZeroPoints, which is why the check table falls
    // back to 1.
    uint8_t CurrentZeroPoint;  // 1..20
    // Zero point k starts at offset 2854 + 52 * (k - 1), so the last one, 20, starts at 3842.
    TZeroPoint ZeroPoints[kZeroPointCount];  // zero point k at index k - 1
    uint8_t CopyGrid;
    float CopyPitchX, CopyPitchY;
    // Copies per direction, 1 to 100 each, so a full grid can reach 100 * 100 = 10000 copies.
    int16_t CopiesX, CopiesY;
    uint8_t CopyFrameMode;
    // Unlike the station and zero-point numbers this one counts from 0; the check accepts 0..199,
    // and 0 is a real entry.
    int16_t CopyFrameTool;  // entry of the tool table, from 0
    uint8_t Flag3910;
    int16_t RepeatCount;
    uint8_t RunPreview;
    uint8_t PreviewInMachineCoordinates;
    uint8_t Flag3915;
    float PreviewRotation;
    float PreviewTilt;
    uint8_t PreviewColourMode;
    uint8_t AuxiliaryOutput2;
    uint8_t AuxiliaryOutput1;
    uint8_t SpindleControl;
    // In seconds, whereas ClampDwell further down is in milliseconds: the defaults 1.0 and 1000.0
    // both stand for one second.
    float SpindleDwell;  // s
    uint8_t StopBetweenRepeats;
    uint8_t ToolChangeCommand;
    uint8_t Flags3934[2];
    float Value3936;
    uint8_t KeepPortOpen;
    uint8_t Flag3941;
    float ClampDwell;  // ms
    float SecondSpindleOffsetX;
    // Four points of 12 bytes, from 3950 to 3998.
    TProbePoint RectProbeStarts[4];
    // Three points of 16 bytes, from 3998 to 4046. The default angles are 120 degrees apart.
    TProbePointWithAngle CircleProbePoints[3];
    TProbePoint InnerCircleStart;
    float ProbeMaxTravel;
    float ProbeTipDiameter;
    float EdgeOffsetY;
    float ZLevelProbeLength;
    // The last byte, at offset 4074, which makes the record 4075 bytes long.
    uint8_t ProbeAutomatic;
};

// One laser parameter set of the laser output (39 bytes).
struct TLaserParameterSet {
    float VL, VS;
    int16_t AV, AC;
    float CA;
    uint8_t CM;
    float LC;
    int16_t LF;
    float LP;
    int16_t TA, TB;
    float TC;
    uint8_t ED3, ED4, ED13;
    uint8_t ED14;
};

// Section 2, settings of the direct HP-GL and laser output (818 bytes).
struct TOutputSettings {
    uint8_t OutputPort;
    int32_t OutputBaud;
    uint8_t OutputParity;
    uint8_t OutputStopBits;
    uint8_t OutputByteSize;
    uint8_t OutputHandshake;
    uint8_t OutputCharDelay;
    // Has to be above 0, and the check table falls back to 0.025. At that value 1 mm is 40 machine
    // steps.
    float PlotterStep;  // mm per machine step
    float Value14;
    int16_t Values18[2];
    // One character, a space by default, and not a text with a length.
    uint8_t CoordinateSeparator;
    // At most three characters after the length byte. The default "PLT" has no dot, so whoever
    // builds a file name has to add it.
    ShortString<3> OutputFileExtension;
    float ParkX, ParkY;
    float SafetyHeight;
    // The letters name a destination here: 'N' is the port, not a "no" as in the switches.
    uint8_t OutputDestination;  // 'N' port, 'J' file, 'D' printer
    uint8_t OutputFlagA;
    uint8_t OutputFlagB;
    uint8_t OutputFlagC;
    int16_t Dialect15Values[2];
    int16_t Dialect4Choice;
    uint8_t Dialect4Choice2;
    uint8_t Dialect9Switch;
    uint8_t Dialect6Switch;
    int16_t LastHpglDialect;  // -999: none chosen yet
    // Takes 128 bytes with its length byte, from 54 to 182.
    ShortString<127> PrinterName;
    int16_t LaserType;
    float LaserClampOffsetX, LaserClampOffsetY;
    // Counts from 1, so set n is LaserSets[n - 1]; the check keeps it within 1..kLaserSetCount.
    int16_t LastLaserSet;  // 1..16
    TLaserParameterSet LaserSets[kLaserSetCount];
};

// Section 16, probing and digitising values (60 bytes).
struct TProbeSettings {
    // DefaultSection16 fills these 15 floats by position, so their order matters there as well as
    // in the store. Its list gives 10 for FieldRight and FieldTop, 1 for both probe steps, 3 and
    // 10 for the least and greatest travel, and 0 for the rest.
    float FieldLeft, FieldBottom;
    float CornerZLow;
    float FieldRight, FieldTop;
    float CornerZHigh;
    float ProbeStepX, ProbeStepY;
    float MinTravel, MaxTravel;
    float CountX, CountY;
    float CentreX, CentreY;
    float ProbeLength;
};

// With packing the flag takes one byte and the floats follow at offset 1, giving 13 bytes; the
// compiler's usual padding would make it 16.
struct TBlankValueGroup {
    uint8_t Flag;
    float Values[3];
};

// Section 75, HP-GL output settings and the blank data (1659 bytes).
struct THpglOutputSettings {
    ShortString<255> Text0;
    uint8_t LongTextLength;  // a text of up to 511 characters
    // Starts at 257 and ends at 768, where Text768 begins. DefaultSection75 resets the length byte
    // but leaves these characters as stored.
    char LongText[511];
    ShortString<255> Text768;
    ShortString<255> BlankFileName;
    float Values1280[4];
    int16_t Value1296;
    float Values1298[3];
    // Signed so that -1 can mark that no blank is chosen; test for it before using the number to
    // look something up.
    int16_t BlankNumber;  // -1: none
    float Values1312[4];
    float Values1328[12];
    int16_t Values1376[6];
    float Value1388;
    float Value1392;
    // Four groups of 13 bytes take 52, from 1396 to 1448.
    TBlankValueGroup Groups1396[4];
    uint8_t Byte1448;
    // Not set by the defaults. The 25 bytes are read and written back as found, and they keep
    // Byte1474 at its offset.
    uint8_t Reserved1449[25];
    uint8_t Byte1474;
    float Values1475[4];
    float Value1491;
    float Value1495;
    uint8_t Byte1499;
    int16_t Value1500;
    uint8_t Bytes1502[2];
    float Values1504[4];
    int16_t Values1520[2];
    float Values1524[4];
    int16_t Values1540[3];
    float Values1546[2];
    int16_t Value1554;
    float Values1556[2];
    int16_t Value1564;
    float Value1566;
    int16_t Values1570[2];
    float Values1574[4];
    int16_t Values1590[3];
    float Values1596[6];
    // The one 32-bit integer in this record; the other whole numbers of more than one byte are 16
    // bits wide.
    int32_t Value1620;
    float Values1624[3];
    int16_t Value1636;
    uint8_t Byte1638;
    // Fills the record from 1639 up to its stored size of 1659.
    uint8_t Reserved1639[20];
};

#pragma pack(pop)

// The structs go to and from the store as raw bytes, so size and member order are the storage
// format. These checks turn a change of layout into a compile error, where it would otherwise
// misread existing stores.
static_assert(sizeof(TToolStation) == 24);
static_assert(sizeof(TZeroPoint) == 52);
static_assert(offsetof(TZeroPoint, CentreX) == 12);
static_assert(offsetof(TZeroPoint, CentreY) == 13);
static_assert(offsetof(TZeroPoint, Name) == 14);
static_assert(sizeof(TProbePoint) == 12);
static_assert(sizeof(TProbePointWithAngle) == 16);

// A failing check here means a field was added, removed or resized. The first offset that fails
// points to the place, since all fields behind it move by the same amount.
static_assert(sizeof(TMachineRecord) == 4075);
static_assert(offsetof(TMachineRecord, StopAtClose) == 1);
static_assert(offsetof(TMachineRecord, MachineSetupDone) == 2);
static_assert(offsetof(TMachineRecord, JogRefreshInterval) == 3);
static_assert(offsetof(TMachineRecord, LengthUnitFactor) == 5);
static_assert(offsetof(TMachineRecord, IsoDialect) == 9);
static_assert(offsetof(TMachineRecord, OutputFileName) == 11);
// For fields named after their offset, the number in the name has to equal the offset checked
// here.
static_assert(offsetof(TMachineRecord, Value267) == 267);
static_assert(offsetof(TMachineRecord, SpindleSpeedCommands) == 269);
static_assert(offsetof(TMachineRecord, RapidFeed) == 271);
static_assert(offsetof(TMachineRecord, MaxFeed) == 275);
static_assert(offsetof(TMachineRecord, McgParameterB) == 279);
static_assert(offsetof(TMachineRecord, StepsPerTurn) == 281);
static_assert(offsetof(TMachineRecord, MaxSpindleSpeed) == 283);
static_assert(offsetof(TMachineRecord, MinSpindleSpeed) == 287);
static_assert(offsetof(TMachineRecord, SendControllerInit) == 291);
static_assert(offsetof(TMachineRecord, TeachInOption) == 292);
static_assert(offsetof(TMachineRecord, SurfaceZeroMode) == 293);
static_assert(offsetof(TMachineRecord, SurfaceClearance) == 294);
static_assert(offsetof(TMachineRecord, SendWaitCommands) == 298);
static_assert(offsetof(TMachineRecord, MinimumMove) == 299);
static_assert(offsetof(TMachineRecord, TravelX) == 303);
// For a run of equal floats the first and last are enough: TravelX at 303 plus three floats of 4
// bytes gives 315.
static_assert(offsetof(TMachineRecord, TravelA) == 315);
static_assert(offsetof(TMachineRecord, StepX) == 319);
static_assert(offsetof(TMachineRecord, StepA) == 331);
static_assert(offsetof(TMachineRecord, CheckTravelLimits) == 335);
static_assert(offsetof(TMachineRecord, LastX) == 336);
static_assert(offsetof(TMachineRecord, LastY) == 340);
static_assert(offsetof(TMachineRecord, ReturnToEndPosition) == 344);
static_assert(offsetof(TMachineRecord, EndX) == 345);
static_assert(offsetof(TMachineRecord, EndA) == 357);
static_assert(offsetof(TMachineRecord, Value361) == 361);
static_assert(offsetof(TMachineRecord, AxisLetters) == 365);
static_assert(offsetof(TMachineRecord, PortNumber) == 369);
static_assert(offsetof(TMachineRecord, MachineBaud) == 370);
static_assert(offsetof(TMachineRecord, MachineParity) == 374);
static_assert(offsetof(TMachineRecord, MachineStopBits) == 375);
static_assert(offsetof(TMachineRecord, MachineByteSize) == 376);
static_assert(offsetof(TMachineRecord, MachineHandshake) == 377);
static_assert(offsetof(TMachineRecord, MachineCharDelay) == 378);
static_assert(offsetof(TMachineRecord, Text379) == 379);
static_assert(offsetof(TMachineRecord, ToolLengthMode) == 395);
static_assert(offsetof(TMachineRecord, ToolChangeFlap) == 396);
static_assert(offsetof(TMachineRecord, MeasureTravel) == 397);
static_assert(offsetof(TMachineRecord, Value401) == 401);
static_assert(offsetof(TMachineRecord, MeasureFeed) == 405);
static_assert(offsetof(TMachineRecord, Flag409) == 409);
static_assert(offsetof(TMachineRecord, MeasureX) == 410);
static_assert(offsetof(TMachineRecord, MeasureZ) == 418);
static_assert(offsetof(TMachineRecord, MeasureReferenceZ) == 422);
static_assert(offsetof(TMachineRecord, ToolChanger) == 426);
static_assert(offsetof(TMachineRecord, Value427) == 427);
static_assert(offsetof(TMachineRecord, ReferenceTool) == 429);
static_assert(offsetof(TMachineRecord, ReplacementToolOffset) == 431);
static_assert(offsetof(TMachineRecord, SpindleTool) == 433);
static_assert(offsetof(TMachineRecord, StationSafeZ) == 435);
static_assert(offsetof(TMachineRecord, ToolStations) == 439);
static_assert(offsetof(TMachineRecord, Chars2815) == 2815);
static_assert(offsetof(TMachineRecord, Values2817) == 2817);
static_assert(offsetof(TMachineRecord, Value2833) == 2833);
static_assert(offsetof(TMachineRecord, RotaryRadius) == 2837);
static_assert(offsetof(TMachineRecord, Values2841) == 2841);
static_assert(offsetof(TMachineRecord, Value2849) == 2849);
static_assert(offsetof(TMachineRecord, CurrentZeroPoint) == 2853);
static_assert(offsetof(TMachineRecord, ZeroPoints) == 2854);
static_assert(offsetof(TMachineRecord, CopyGrid) == 3894);
static_assert(offsetof(TMachineRecord, CopyPitchX) == 3895);
static_assert(offsetof(TMachineRecord, CopyPitchY) == 3899);
static_assert(offsetof(TMachineRecord, CopiesX) == 3903);
static_assert(offsetof(TMachineRecord, CopiesY) == 3905);
static_assert(offsetof(TMachineRecord, CopyFrameMode) == 3907);
static_assert(offsetof(TMachineRecord, CopyFrameTool) == 3908);
static_assert(offsetof(TMachineRecord, Flag3910) == 3910);
static_assert(offsetof(TMachineRecord, RepeatCount) == 3911);
static_assert(offsetof(TMachineRecord, RunPreview) == 3913);
static_assert(offsetof(TMachineRecord, PreviewInMachineCoordinates) == 3914);
static_assert(offsetof(TMachineRecord, Flag3915) == 3915);
static_assert(offsetof(TMachineRecord, PreviewRotation) == 3916);
static_assert(offsetof(TMachineRecord, PreviewTilt) == 3920);
static_assert(offsetof(TMachineRecord, PreviewColourMode) == 3924);
static_assert(offsetof(TMachineRecord, AuxiliaryOutput2) == 3925);
static_assert(offsetof(TMachineRecord, AuxiliaryOutput1) == 3926);
static_assert(offsetof(TMachineRecord, SpindleControl) == 3927);
static_assert(offsetof(TMachineRecord, SpindleDwell) == 3928);
static_assert(offsetof(TMachineRecord, StopBetweenRepeats) == 3932);
static_assert(offsetof(TMachineRecord, ToolChangeCommand) == 3933);
static_assert(offsetof(TMachineRecord, Flags3934) == 3934);
static_assert(offsetof(TMachineRecord, Value3936) == 3936);
static_assert(offsetof(TMachineRecord, KeepPortOpen) == 3940);
static_assert(offsetof(TMachineRecord, Flag3941) == 3941);
static_assert(offsetof(TMachineRecord, ClampDwell) == 3942);
static_assert(offsetof(TMachineRecord, SecondSpindleOffsetX) == 3946);
static_assert(offsetof(TMachineRecord, RectProbeStarts) == 3950);
static_assert(offsetof(TMachineRecord, CircleProbePoints) == 3998);
static_assert(offsetof(TMachineRecord, InnerCircleStart) == 4046);
static_assert(offsetof(TMachineRecord, ProbeMaxTravel) == 4058);
static_assert(offsetof(TMachineRecord, ProbeTipDiameter) == 4062);
static_assert(offsetof(TMachineRecord, EdgeOffsetY) == 4066);
static_assert(offsetof(TMachineRecord, ZLevelProbeLength) == 4070);
static_assert(offsetof(TMachineRecord, ProbeAutomatic) == 4074);

// The single byte at 16 puts the following float at odd offset 17, so the 39 bytes depend on the
// packing.
static_assert(sizeof(TLaserParameterSet) == 39);
static_assert(offsetof(TLaserParameterSet, AV) == 8);
static_assert(offsetof(TLaserParameterSet, AC) == 10);
static_assert(offsetof(TLaserParameterSet, CA) == 12);
static_assert(offsetof(TLaserParameterSet, CM) == 16);
static_assert(offsetof(TLaserParameterSet, LC) == 17);
static_assert(offsetof(TLaserParameterSet, LF) == 21);
static_assert(offsetof(TLaserParameterSet, LP) == 23);
static_assert(offsetof(TLaserParameterSet, TA) == 27);
static_assert(offsetof(TLaserParameterSet, TB) == 29);
static_assert(offsetof(TLaserParameterSet, TC) == 31);
static_assert(offsetof(TLaserParameterSet, ED3) == 35);
static_assert(offsetof(TLaserParameterSet, ED4) == 36);
static_assert(offsetof(TLaserParameterSet, ED13) == 37);
static_assert(offsetof(TLaserParameterSet, ED14) == 38);

// The size covers the 194 bytes before the laser sets and the 624 bytes of the sets.
static_assert(sizeof(TOutputSettings) == 818);
static_assert(offsetof(TOutputSettings, OutputBaud) == 1);
static_assert(offsetof(TOutputSettings, OutputParity) == 5);
static_assert(offsetof(TOutputSettings, OutputStopBits) == 6);
static_assert(offsetof(TOutputSettings, OutputByteSize) == 7);
static_assert(offsetof(TOutputSettings, OutputHandshake) == 8);
static_assert(offsetof(TOutputSettings, OutputCharDelay) == 9);
static_assert(offsetof(TOutputSettings, PlotterStep) == 10);
static_assert(offsetof(TOutputSettings, Value14) == 14);
static_assert(offsetof(TOutputSettings, Values18) == 18);
static_assert(offsetof(TOutputSettings, CoordinateSeparator) == 22);
static_assert(offsetof(TOutputSettings, OutputFileExtension) == 23);
static_assert(offsetof(TOutputSettings, ParkX) == 27);
static_assert(offsetof(TOutputSettings, ParkY) == 31);
static_assert(offsetof(TOutputSettings, SafetyHeight) == 35);
static_assert(offsetof(TOutputSettings, OutputDestination) == 39);
static_assert(offsetof(TOutputSettings, OutputFlagA) == 40);
static_assert(offsetof(TOutputSettings, OutputFlagB) == 41);
static_assert(offsetof(TOutputSettings, OutputFlagC) == 42);
static_assert(offsetof(TOutputSettings, Dialect15Values) == 43);
static_assert(offsetof(TOutputSettings, Dialect4Choice) == 47);
static_assert(offsetof(TOutputSettings, Dialect4Choice2) == 49);
static_assert(offsetof(TOutputSettings, Dialect9Switch) == 50);
static_assert(offsetof(TOutputSettings, Dialect6Switch) == 51);
static_assert(offsetof(TOutputSettings, LastHpglDialect) == 52);
static_assert(offsetof(TOutputSettings, PrinterName) == 54);
static_assert(offsetof(TOutputSettings, LaserType) == 182);
static_assert(offsetof(TOutputSettings, LaserClampOffsetX) == 184);
static_assert(offsetof(TOutputSettings, LaserClampOffsetY) == 188);
static_assert(offsetof(TOutputSettings, LastLaserSet) == 192);
static_assert(offsetof(TOutputSettings, LaserSets) == 194);

// Fifteen floats of 4 bytes each, so a member's offset is four times its position: CountX is the
// eleventh, at 10 * 4 = 40.
static_assert(sizeof(TProbeSettings) == 60);
static_assert(offsetof(TProbeSettings, FieldRight) == 12);
static_assert(offsetof(TProbeSettings, ProbeStepX) == 24);
static_assert(offsetof(TProbeSettings, CountX) == 40);
static_assert(offsetof(TProbeSettings, ProbeLength) == 56);

static_assert(sizeof(TBlankValueGroup) == 13);
// The four texts at the front take 1024 + 256 = 1280 bytes, which is where the numeric values
// start.
static_assert(sizeof(THpglOutputSettings) == 1659);
static_assert(offsetof(THpglOutputSettings, LongTextLength) == 256);
static_assert(offsetof(THpglOutputSettings, Text768) == 768);
static_assert(offsetof(THpglOutputSettings, BlankFileName) == 1024);
static_assert(offsetof(THpglOutputSettings, Values1280) == 1280);
static_assert(offsetof(THpglOutputSettings, Value1296) == 1296);
static_assert(offsetof(THpglOutputSettings, Values1298) == 1298);
static_assert(offsetof(THpglOutputSettings, BlankNumber) == 1310);
static_assert(offsetof(THpglOutputSettings, Values1312) == 1312);
static_assert(offsetof(THpglOutputSettings, Values1328) == 1328);
static_assert(offsetof(THpglOutputSettings, Values1376) == 1376);
static_assert(offsetof(THpglOutputSettings, Value1388) == 1388);
static_assert(offsetof(THpglOutputSettings, Value1392) == 1392);
static_assert(offsetof(THpglOutputSettings, Groups1396) == 1396);
static_assert(offsetof(THpglOutputSettings, Byte1448) == 1448);
static_assert(offsetof(THpglOutputSettings, Reserved1449) == 1449);
static_assert(offsetof(THpglOutputSettings, Byte1474) == 1474);
static_assert(offsetof(THpglOutputSettings, Values1475) == 1475);
static_assert(offsetof(THpglOutputSettings, Value1491) == 1491);
static_assert(offsetof(THpglOutputSettings, Value1495) == 1495);
static_assert(offsetof(THpglOutputSettings, Byte1499) == 1499);
static_assert(offsetof(THpglOutputSettings, Value1500) == 1500);
static_assert(offsetof(THpglOutputSettings, Bytes1502) == 1502);
static_assert(offsetof(THpglOutputSettings, Values1504) == 1504);
static_assert(offsetof(THpglOutputSettings, Values1520) == 1520);
static_assert(offsetof(THpglOutputSettings, Values1524) == 1524);
static_assert(offsetof(THpglOutputSettings, Values1540) == 1540);
static_assert(offsetof(THpglOutputSettings, Values1546) == 1546);
static_assert(offsetof(THpglOutputSettings, Value1554) == 1554);
static_assert(offsetof(THpglOutputSettings, Values1556) == 1556);
static_assert(offsetof(THpglOutputSettings, Value1564) == 1564);
static_assert(offsetof(THpglOutputSettings, Value1566) == 1566);
static_assert(offsetof(THpglOutputSettings, Values1570) == 1570);
static_assert(offsetof(THpglOutputSettings, Values1574) == 1574);
static_assert(offsetof(THpglOutputSettings, Values1590) == 1590);
static_assert(offsetof(THpglOutputSettings, Values1596) == 1596);
static_assert(offsetof(THpglOutputSettings, Value1620) == 1620);
static_assert(offsetof(THpglOutputSettings, Values1624) == 1624);
static_assert(offsetof(THpglOutputSettings, Value1636) == 1636);
static_assert(offsetof(THpglOutputSettings, Byte1638) == 1638);
static_assert(offsetof(THpglOutputSettings, Reserved1639) == 1639);

// Section 2 (the output settings) as stored, and written back whole.
TOutputSettings ReadOutputSettings();
// Overwrites the whole section, so pass a copy obtained from ReadOutputSettings with the wanted
// fields changed.
void WriteOutputSettings(const TOutputSettings& settings);

// Write the factory defaults of sections 22, 2, 16 and 75.
void DefaultSection22();
// Also resets all 16 laser parameter sets, not just the port and printer settings.
void DefaultSection2();
void DefaultSection16();
void DefaultSection75();

// The range checks of the values the machine drivers use as indexes, counts or
// divisors, tables for CheckParamSection (core/ParamFieldCheck.h) over the whole record.
// Section 22: machine type, DIN/ISO dialect, zero point, tool-length mode, reference
// station, copy counts, copy-frame tool, steps per turn, the length factor and the four
// axis steps. Section 2: the plotter step and the last laser set.
std::span<const TCheckedField> MachineChecks();
// Both functions return views of static tables. The offsets in them count from the start of the
// record, so each table fits its own section and no other.
std::span<const TCheckedField> OutputSettingsChecks();

}  // namespace zevo
