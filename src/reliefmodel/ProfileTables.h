// Profile curves: a height as a function of a distance, the cross-section that relief
// tools sweep along paths or stamp around points.
//
// A profile is a list of points (distance, height) in rising distance, read from a
// profile file or generated from a shape record. Every relief cell asks its profile for a
// height, so a profile is turned once into a table of 10,000 equally spaced heights
// (ResampleProfile) and looked up by one division and truncation: a distance d reads
// Heights[trunc(d / Step)] while d < Length and EndHeight from Length on.
//
// Profile files: ".LG1" and ".TMP" of 13-byte records (op, X, Y, Z), ".H2R" and ".PLI" of
// 9-byte records (op, X, Y); X is the distance, Y the height. Ops 135..139 are no points.
//
// Generated profiles are 13-byte record lists (op 11 first, op 10 after, Z 0) of at most
// 5000 curve records and a final flat-end record. The five standard names "#Rad001.000"
// .. "#Rad005.000" stand for generated radius profiles; EnsureDefaultProfile writes each
// into a file of its own, "Standard<n>.LG1" in the current folder, so that two standard
// profiles of one computation stay two curves.
//
// Mirrored-profile work files: a profile file chosen in the project folder is copied into
// a ".TMP" work file of 13-byte records and checked (ValidateMirrorProfile): a profile
// whose distances fall back shows message 300 with the point marked.
//
// Path sampling: vector records are sampled into points (X, Y, a value) at most a given
// distance apart, kept in chunks of 10,000 points (at most 1001 chunks).
//
// Status: the readers and writers of profile files report through ReliefStatus (the quiet
// file wrappers, no box): 1001 open, 1004 close, 1008 create, 1011 read or write. Path
// sampling sets 1 on Esc and 4 for more points than the chunks hold. The mirrored-profile
// copy reports through CalcErrorCode and the event log (the checked file wrappers).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/ScreenLayout.h"
#include "core/ShortString.h"
#include "core/VectorRecords.h"

namespace zevo {

// ---- Records ----------------------------------------------------------------------------------

inline constexpr int32_t kProfileMaxPoints = 2000;
inline constexpr int32_t kProfileHeights = 10000;
inline constexpr int32_t kProfileCurveRecords = 5000;
// The arc precision of generated profile arcs.
inline constexpr int16_t kProfileArcPrecision = 160;
// The point count of the Bezier curves of GenerateProfile.
inline constexpr int16_t kProfileCurveSteps = 50;
// The lowest EndHeight a table gets (before the height factor).
inline constexpr float kProfileMinEndHeight = 0.001f;
// The message of a mirrored profile whose distances fall back.
inline constexpr int16_t kMsgProfileFallsBack = 300;
// The warning of a mirrored-profile work file without the ".TMP" extension.
inline constexpr int16_t kMsgWrongMirrorSuffix = 5430;
// The standard profile names and the stem of the files they are generated into.
inline constexpr const char* kDefaultProfileName = "#Rad001.000";
inline constexpr const char* kStandardProfileStem = "Standard";

#pragma pack(push, 1)
struct TProfilePoint {
    uint8_t Op;      // op of the record it came from (11, 10, 16 ...); kept, not interpreted
    float Distance;  // mm along the profile
    float Height;    // mm
};

struct TProfileTable {
    float Length;     // last distance x length factor
    float Step;       // Length / 9999
    float EndHeight;  // last height, at least 0.001, x height factor
    float Heights[kProfileHeights];  // Heights[j] at distance j x Step; Heights[0] = Heights[1]
};

struct TProfileShape {
    TWorldRect Box;          // 0: drawing box of the profile editor
    float Height;            // 18: H
    float FlatStart;         // 22
    float Angle;             // 26: degrees
    float FlatEnd;           // 30
    float Width;             // 34: extent of a Bezier curve
    float QuadX, QuadY;      // 38, 42: control point of the quadratic curve (X after FlatStart)
    float Cubic1X, Cubic1Y;  // 46, 50
    float Cubic2X, Cubic2Y;  // 54, 58
    float CapRadius;         // 62
    float CapDepth;          // 66: below 0 a dome, else a dish
    float CapHeightFactor;   // 70: applied to the cap heights when positive
    uint8_t Mirror;          // 74: 1 heights become Height - h
    ShortString<255> FileName;  // 75: profile file of shape 6
    uint8_t Shape;           // 331: 0 flat .. 7 circular cap
};

// One sampled path point.
struct TPathPoint {
    float X;
    float Y;
    float Value;
};
#pragma pack(pop)

static_assert(sizeof(TProfilePoint) == 9);
static_assert(offsetof(TProfilePoint, Distance) == 1 && offsetof(TProfilePoint, Height) == 5);
static_assert(sizeof(TProfileTable) == 12 + 4 * kProfileHeights);
static_assert(offsetof(TProfileTable, Heights) == 12);
static_assert(sizeof(TProfileShape) == 332);
static_assert(offsetof(TProfileShape, Height) == 18 && offsetof(TProfileShape, FlatEnd) == 30);
static_assert(offsetof(TProfileShape, QuadX) == 38 && offsetof(TProfileShape, Cubic2Y) == 58);
static_assert(offsetof(TProfileShape, CapRadius) == 62 && offsetof(TProfileShape, CapHeightFactor) == 70);
static_assert(offsetof(TProfileShape, Mirror) == 74 && offsetof(TProfileShape, FileName) == 75);
static_assert(offsetof(TProfileShape, Shape) == 331);
static_assert(sizeof(TPathPoint) == 12);

// Shapes.
inline constexpr uint8_t kShapeFlat = 0;
inline constexpr uint8_t kShapeSlope = 1;
inline constexpr uint8_t kShapeArcConcave = 2;
inline constexpr uint8_t kShapeArcConvex = 3;
inline constexpr uint8_t kShapeQuadratic = 4;
inline constexpr uint8_t kShapeCubic = 5;
inline constexpr uint8_t kShapeFile = 6;
inline constexpr uint8_t kShapeCap = 7;

// ---- Reading and resampling ----------------------------------------------------------------------

// The points of a profile file, at most 2000, by its extension as written (".LG1",
// ".TMP", ".H2R", ".PLI"; any other, ".lg1" among them, gives none). 13-byte files: of
// the first 2000 records every one with op 135..139 is skipped. 9-byte files: of the first
// 2000 records only the leading ones with op 135..139 are removed. A file that cannot be
// opened gives no points and leaves ReliefStatus set.
void ReadProfileFile(const std::string& name, std::vector<TProfilePoint>& points);
// The table of a profile (see the header comment). No points: Length 0, Step 1, EndHeight
// 0.001 and all heights 0, without the factors. Points whose distance falls below the
// distance before them are left out first; two points at one distance make a vertical
// step, which a height between them takes from the later one.
void ResampleProfile(const TProfilePoint* points, int32_t count, TProfileTable& table, float lengthFactor,
                     float heightFactor);
// ReadProfileFile, then ResampleProfile.
void LoadProfileTable(const std::string& name, TProfileTable& table, float lengthFactor, float heightFactor);
// LoadProfileTable with both factors 1; the 10,000 heights into the caller's array.
void LoadProfileHeights(const std::string& name, float* heights, float& length, float& step, float& endHeight);
void LoadProfileHeightsF(const std::string& name, float* heights, float& length, float& step, float& endHeight);

// ---- Table services -------------------------------------------------------------------------------

// Heights[j] := EndHeight - Heights[j] for all heights.
void InvertProfileTable(TProfileTable& table);
float GetProfileTableMax(const TProfileTable& table);
// True when any of Heights[1..9999] exceeds Heights[0] + 0.002.
bool ProfileRisesAboveStart(const TProfileTable& table);
// The height at distance d (0 <= d < Length): interpolated linearly between the two
// heights around it, or without interpolation Heights[trunc(d / Step)] (the last height
// for every d beyond it). The stamping kernels of both raster kinds read their profiles so.
float ProfileHeightAt(const TProfileTable& table, float d);
float ProfileHeightStepped(const TProfileTable& table, float d);
// The plane distance d of (x, y) from the segment p..q and the height z of its nearest
// point: interpolated along the segment, or the nearer end's (q on a tie). len2 is the
// squared plane length of the segment; 0 gives the nearer end.
void SegmentDistanceAndHeight(const TVectorRecord& p, const TVectorRecord& q, float len2, float x, float y, float& d,
                              float& z);

// ---- Generated profiles ---------------------------------------------------------------------------

// The fields of a generator kind (0..7 rise from 0 to H and stay at H for S; 128..135
// fall from H after a flat run of S); kinds 131, 134 and unknown kinds leave the record.
void SetProfileShape(int32_t kind, TProfileShape& shape, float height, float second);
// The point list of a shape (op 11 first, op 10 after, Z 0): at most 5000 curve records
// and a flat-end record. curveSteps is the point count of the Bezier curves. A flat shape
// clears its own Mirror.
void BuildProfilePoints(TProfileShape& shape, std::vector<TVectorRecord>& records, int16_t curveSteps);
// SetProfileShape on a zeroed record, then BuildProfilePoints with 50 curve steps.
void GenerateProfile(int32_t kind, std::vector<TVectorRecord>& records, float height, float second);
// GenerateProfile written to a new 13-byte file.
void WriteGeneratedProfile(int32_t kind, const std::string& name, float height, float second);
// GenerateProfile resampled (op, X, Y of each record as its point).
void GenerateProfileTable(int32_t kind, TProfileTable& table, float height, float second, float lengthFactor,
                          float heightFactor);
// A shape filled directly (p6 to QuadX and Cubic1X, p7 to QuadY and Cubic1Y, p8 Cubic2X,
// p9 Cubic2Y, Mirror = (mirror = 1), no cap fields), built and written to a new 13-byte
// file.
void WriteProfileFile(const std::string& name, uint8_t mirror, uint8_t shape, float height, float flatStart,
                      float angle, float flatEnd, float width, float p6, float p7, float p8, float p9,
                      int16_t curveSteps);
// An empty name becomes "#Rad001.000". A standard name "#Rad00n.000" (n = 1..5) writes
// its curve into "Standard<n>.LG1" (current folder, overwritten) and becomes that name
// (cut to maxLength); every other name is returned unchanged.
void EnsureDefaultProfile(std::string& name, size_t maxLength, int16_t curveSteps);

// ---- Mirrored-profile work files --------------------------------------------------------------------

// The file selection of ".PLI" files in WorkFolder + "PROJECT\"; empty when cancelled.
void ChooseProjectProfileFile(std::string& name, size_t maxLength);
// Lets the user choose a profile file in the project folder and turns it into the work
// file workName (ConvertToMirrorProfile, ValidateMirrorProfile). Nothing when none is
// chosen or the chosen file has no records.
void StoreProjectProfile(const std::string& workName, std::string& chosenName, size_t maxLength);
void StoreProjectProfileByName(const std::string& workName);
// Copies the chosen profile into workName (which must end in ".TMP"; otherwise
// ReportWrongMirrorSuffix and an empty work file): ".PLI", ".H2R" records without ops
// 135..139, op 16 as 10, Z 0; ".LG1", ".TMP" records after the leading ops 135..139
// unchanged; other extensions leave workName empty.
void ConvertToMirrorProfile(const std::string& chosenName, const std::string& workName);
// The warning "Falscher Suffix für Spiegelverlauf!".
void ReportWrongMirrorSuffix();
// Checks records 1, 2 ... (of the first 5000): each must have op 10 or 16 and a distance
// not lower by 0.001 or more than the one before. At the first that fails the point is
// marked (draw mode 13, colour 13, marker 1) and message 300 shown; false then.
bool ValidateMirrorProfile(const std::string& name);

// ---- Path sampling ------------------------------------------------------------------------------------

inline constexpr int32_t kPathChunkPoints = 10000;
inline constexpr int32_t kPathLastChunk = 1000;
inline constexpr int16_t kReliefStatusTooManyPoints = 4;

// The sampled points: chunk 0 .. ChunkNumber, the last holding CountInChunk points. The
// start values make the first point open chunk 0.
struct TPathPointChunks {
    std::array<std::unique_ptr<TPathPoint[]>, kPathLastChunk + 1> Chunks;
    int32_t ChunkNumber = -1;
    int32_t CountInChunk = kPathChunkPoints;
    int32_t Total = 0;
};

// Opens the next chunk (count in chunk 0); past chunk 1000 the number stays at 1000,
// ReliefStatus becomes 4 and false is returned.
bool AddPathPointChunk(TPathPointChunks& list);
// ReliefStatus := 0; samples the records (op 10 with Z above -10000 and op 12 end a
// segment from the record before; every record becomes the one before) with n =
// trunc(max(|dX|, |dY|) / distance) + 1 points per segment, the end point included and
// the start left out, each carrying value (at least 0.01). Stops on Esc (ReliefStatus 1)
// and when the chunks are full (4).
void SamplePathPoints(const TVectorRecord* records, int32_t count, TPathPointChunks& list, float distance,
                      float value);
// The same over the first 100,000 records of a 13-byte file.
void SamplePathFilePoints(const std::string& name, TPathPointChunks& list, float distance, float value);
// Frees chunks 0 .. lastChunkNumber.
void FreePathPointChunks(int32_t lastChunkNumber, TPathPointChunks& list);
// Point i of the list (i < Total).
const TPathPoint& PathPointAt(const TPathPointChunks& list, int32_t index);

}  // namespace zevo
