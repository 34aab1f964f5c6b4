// The tool record as the whole program stores it (tool table, tool libraries, the tool
// header of every path) and the parameter-store sections of the tools: the tool table
// (15), the multi-pass set-up (17), the dash patterns (18), the path check marks (37),
// arc fitting with feed by radius (42) and the layer slices (43), with their factory
// defaults.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/ShortString.h"

namespace zevo {

// Sections of the parameter store that hold tool data.
constexpr int16_t kToolTableSection = 15;
constexpr int16_t kMultiPassSection = 17;
constexpr int16_t kDashPatternSection = 18;
constexpr int16_t kPathCheckMarkSection = 37;
constexpr int16_t kArcFitSection = 42;
constexpr int16_t kLayerSliceSection = 43;

constexpr int kToolCount = 200;            // tools in the table; tool n cuts layer n
constexpr uint8_t kToolRecordVersion = 53;  // the version InitToolRecord writes

#pragma pack(push, 1)

// One tool, 140 bytes. Fields named Reserved... have no meaning of their own and are
// carried unchanged.
struct TToolRecord {
    uint8_t Version;
    ShortString<40> Name;
    float FEt;             // cutting depth, mm
    float Off;             // clearance (safety height), mm
    float FrS;             // tip radius, mm
    float FWi;             // flank angle, degrees: radius at depth d = FrS + tan(FWi) * d
    float FrK;             // ball or corner radius, mm
    float SnR;             // cutting radius, mm
    float VXY;             // feed in X and Y, m/min
    float EVZ;             // plunge feed, m/min
    float Spd;             // spindle speed, rpm
    float StZ;             // tool life as a path length
    uint16_t WSt;          // tool number (the T word of NC output)
    uint16_t Pen;          // colour number of the tool's pen
    float ExtraValues[5];  // five further values
    uint8_t ExtraFlags;
    uint8_t Reserved107;
    float PathUsed;        // path length already cut
    float STi;             // depth per pass, mm
    float BrZ;
    float Sof;
    float PlungeAngle;     // degrees
    uint32_t Reserved128;
    uint8_t SourceKind;    // kind of the operation that created the tool
    uint8_t SourceFlags;
    uint8_t Reserved134[4];
    uint8_t Reserved138;
    uint8_t RadiusClamped;  // radius clamped mark / sort mark
};

// Section 17: one row of the multi-pass set-up.
struct TToolPassEntry {
    int16_t Tool;    // tool index, -1 = row unused
    uint8_t Method;  // offset method code: '2', '3', 'A' or 'E'
};

// Section 17, multi-pass tool set-up (49 bytes).
struct TMultiPassSettings {
    float Distance;       // distance of the clearing methods "C" and "D"
    float ClearingAngle;  // degrees
    float ClearingWidth;
    float TipOffset;      // mm
    TToolPassEntry Passes[10];
    uint8_t ClearingMethod;  // letter
    uint8_t RadiusRule;      // 'G' tip radius, 'S' effective radius
    uint8_t Direction;       // 'E' or 'V'
};

// A dash pattern (54 bytes): Period is the sum of the absolute lengths 1..Count;
// a positive length is a dash, a negative one a gap, 0 a dot.
struct TDashPattern {
    uint8_t Spare;
    uint8_t Count;
    float Period;
    float Lengths[12];
};

// Section 18, path-function settings (217 bytes): the chosen pattern and four patterns.
struct TDashPatternSettings {
    uint8_t Chosen;  // 1..4
    TDashPattern Patterns[4];
};

// Section 37, path check marks (4002 bytes): crossings and doubled points found by the
// path check, at most 500.
struct TPathCheckMarks {
    int16_t Count;
    float X[500];
    float Y[500];
};

// Section 42, arc fitting and feed by radius (117 bytes).
struct TArcFitSettings {
    float BaseFeed;          // full feed for arcs
    float FeedRadii[14];     // arc radius limits, mm, ascending
    float FeedPercents[14];  // feed in percent of BaseFeed at the radius of the same index
    uint8_t WriteFeedRecords;  // non-zero: the arc fitting writes feed records (op 156)
};

// Section 43, layer slices of the contour-clearing workspace (81 bytes).
struct TLayerSliceSettings {
    int16_t PassCount[11];   // per work layer
    uint8_t SplitRule[11];   // 'L' linear, 'V' equal volume
    float PlungeAngle[11];   // degrees
    float ExtraDepth;        // zero bytes by default; the clearing workspace reads a float here
};

#pragma pack(pop)

static_assert(sizeof(TToolRecord) == 140);
static_assert(offsetof(TToolRecord, Version) == 0);
static_assert(offsetof(TToolRecord, Name) == 1);
static_assert(offsetof(TToolRecord, FEt) == 42);
static_assert(offsetof(TToolRecord, Off) == 46);
static_assert(offsetof(TToolRecord, FrS) == 50);
static_assert(offsetof(TToolRecord, FWi) == 54);
static_assert(offsetof(TToolRecord, FrK) == 58);
static_assert(offsetof(TToolRecord, SnR) == 62);
static_assert(offsetof(TToolRecord, VXY) == 66);
static_assert(offsetof(TToolRecord, EVZ) == 70);
static_assert(offsetof(TToolRecord, Spd) == 74);
static_assert(offsetof(TToolRecord, StZ) == 78);
static_assert(offsetof(TToolRecord, WSt) == 82);
static_assert(offsetof(TToolRecord, Pen) == 84);
static_assert(offsetof(TToolRecord, ExtraValues) == 86);
static_assert(offsetof(TToolRecord, ExtraFlags) == 106);
static_assert(offsetof(TToolRecord, Reserved107) == 107);
static_assert(offsetof(TToolRecord, PathUsed) == 108);
static_assert(offsetof(TToolRecord, STi) == 112);
static_assert(offsetof(TToolRecord, BrZ) == 116);
static_assert(offsetof(TToolRecord, Sof) == 120);
static_assert(offsetof(TToolRecord, PlungeAngle) == 124);
static_assert(offsetof(TToolRecord, Reserved128) == 128);
static_assert(offsetof(TToolRecord, SourceKind) == 132);
static_assert(offsetof(TToolRecord, SourceFlags) == 133);
static_assert(offsetof(TToolRecord, Reserved134) == 134);
static_assert(offsetof(TToolRecord, Reserved138) == 138);
static_assert(offsetof(TToolRecord, RadiusClamped) == 139);

static_assert(sizeof(TToolPassEntry) == 3);
static_assert(sizeof(TMultiPassSettings) == 49);
static_assert(offsetof(TMultiPassSettings, Passes) == 16);
static_assert(offsetof(TMultiPassSettings, ClearingMethod) == 46);
static_assert(offsetof(TMultiPassSettings, Direction) == 48);

static_assert(sizeof(TDashPattern) == 54);
static_assert(offsetof(TDashPattern, Period) == 2);
static_assert(offsetof(TDashPattern, Lengths) == 6);
static_assert(sizeof(TDashPatternSettings) == 217);
static_assert(offsetof(TDashPatternSettings, Patterns) == 1);

static_assert(sizeof(TPathCheckMarks) == 4002);
static_assert(offsetof(TPathCheckMarks, X) == 2);
static_assert(offsetof(TPathCheckMarks, Y) == 2002);

static_assert(sizeof(TArcFitSettings) == 117);
static_assert(offsetof(TArcFitSettings, FeedRadii) == 4);
static_assert(offsetof(TArcFitSettings, FeedPercents) == 60);
static_assert(offsetof(TArcFitSettings, WriteFeedRecords) == 116);

static_assert(sizeof(TLayerSliceSettings) == 81);
static_assert(offsetof(TLayerSliceSettings, SplitRule) == 22);
static_assert(offsetof(TLayerSliceSettings, PlungeAngle) == 33);
static_assert(offsetof(TLayerSliceSettings, ExtraDepth) == 77);

// ---- Tool records ------------------------------------------------------------

// Fills tool with the factory defaults: version 53, empty name, clearance 0.5, cutting
// radius 2.0, feed 2.0, plunge feed 1.0, everything else 0; Pen := pen.
void InitToolRecord(TToolRecord& tool, int16_t pen);

// The colour number a default tool of slot n gets: the pen colour of layer n.
uint16_t ToolSlotPenColour(int16_t n);

// ---- The tool table: parameter-store section 15, 200 records, tool n at byte n x 140 -------

// The size of the table in the store, and a copy of the whole table.
inline constexpr uint16_t kToolTableBytes = kToolCount * sizeof(TToolRecord);
std::vector<TToolRecord> ReadToolTable();
// Copies tool n (0..199) of the table into tool. A number outside the table gives the
// default record of that slot.
void GetToolRecord(TToolRecord& tool, int16_t n);
// Writes tool n (0..199) of the table; a number outside the table changes nothing.
void StoreToolRecord(const TToolRecord& tool, int16_t n);
// The default record of slot n: InitToolRecord with the pen colour of layer n.
void DefaultToolRecord(TToolRecord& tool, int16_t n);
// Tools 0..49 become the default records of their slots (each with the pen colour of
// its layer); tools 50..199 stay.
void ResetFirstFiftyTools();

// Bits of the required fields (CheckToolFields).
constexpr uint8_t kToolNeedsDepth = 1;       // FEt > 0
constexpr uint8_t kToolNeedsRadius = 2;      // FrS > 0 or FrK > 0
constexpr uint8_t kToolNeedsFeed = 4;        // VXY > 0
constexpr uint8_t kToolNeedsPlungeFeed = 8;  // EVZ > 0
constexpr uint8_t kToolNeedsNumber = 16;     // WSt <> 0
constexpr uint8_t kToolNeedsAll = 31;

// The bits among flags whose requirement the tool does not meet (0: all met). A value
// that is not a number counts as not above 0. Shows nothing.
uint8_t CheckToolFields(const TToolRecord& tool, uint8_t flags);
// True when the tool is usable for machining: CheckToolFields (tool, 31) = 0.
bool IsToolComplete(const TToolRecord& tool);
// The message for the first missing group of a CheckToolFields result: 1031 (depth),
// 1032 (radius), 1033 (feeds), 1034 (tool number); 0 when nothing is missing.
uint16_t MissingToolFieldMessage(uint8_t missing);

// ---- Feed by arc radius (section 42) ------------------------------------------

// The feed percent of an arc of the given radius: linear interpolation between the two
// radius limits around the radius, rounded to a whole percent; a radius up to the first
// limit takes the first percent, one beyond the last limit the last percent.
int32_t ArcFeedPercent(const TArcFitSettings& settings, float radius);
// That percent of BaseFeed, at most pathFeed.
float ArcFeedForRadius(const TArcFitSettings& settings, float radius, float pathFeed);

// ---- Section defaults (called by SetAllParamDefaults) ---------------------------

// Each writes its whole section into the parameter store.
void DefaultSection15();  // 200 default tools, tool i with the pen colour of layer i
void DefaultSection17();
void DefaultSection18();
void DefaultSection37();
void DefaultSection42();
void DefaultSection43();

}  // namespace zevo
