// The weave's 3D strand paths: path lengths along the strands, the strand height of a
// cross-section profile, and the walk that turns strand records into records whose Z rises
// and sinks along them. The weave tool (reliefpatterns/WeaveTool.h) builds crossings and
// run-outs with it; the weave strand tool uses the same path lengths, strand height and
// walking rules with a height curve of its own.
//
// Path lengths: SetWeavePathLengths overwrites the Z of every strand record with its
// cumulative plane distance from the first record, summed over all records (moves between
// contours included).
//
// The walk (TWeaveWalk) emits records into a growing output list: WalkWeaveTo carries the
// strands at one height up to a path distance, WalkWeaveFlank up to a distance with heights
// read from a flank table, in pieces no longer than the sample step. Each emitted point is
// op 12 (a record that starts a contour op 27 in a walk, op 11 with Z 0 in a flank).
//
// GenerateWeavePath: the crossing and run-out entries of the weave and their walk.
// ReliefStatus: 0 done; 2 fewer than 2 strand records; 3 WeaveKind 0 on several contours;
// 1105 no entry at all; 1 Esc during the crossing search. The entry list and the output
// grow as needed (no fixed limit).
#pragma once

#include <cstdint>
#include <vector>

#include "core/VectorRecords.h"
#include "reliefmodel/ProfileTables.h"

namespace zevo {

// ---- Entries --------------------------------------------------------------------------------

inline constexpr uint8_t kWeaveOver = 1;
inline constexpr uint8_t kWeaveUnder = 2;
inline constexpr uint8_t kWeaveRunOutStart = 3;
inline constexpr uint8_t kWeaveRunOutEnd = 4;
inline constexpr uint8_t kWeavePlainStart = 5;
inline constexpr uint8_t kWeavePlainEnd = 6;

#pragma pack(push, 1)
struct TWeaveEntry {
    uint8_t Type;
    float Distance;
};
#pragma pack(pop)
static_assert(sizeof(TWeaveEntry) == 5);

// Entries at or beyond this distance are never walked.
inline constexpr float kWeaveEntryLimit = 100000.0f;
// Flank transition kinds (profile generator kinds) and the step shape.
inline constexpr int32_t kWeaveStep = 0;
inline constexpr int32_t kWeaveCubic = 5;
inline constexpr int32_t kWeaveLinear = 129;

// ---- Parameters -------------------------------------------------------------------------------

struct TWeaveParams {
    int32_t WeaveKind = 2;        // -1 none, 0 half length, 1 picked point, 2 all fixed, 3 all by neighbours
    int32_t CrossTransition = 5;  // 0 step, 5 cubic, 129 linear
    int32_t CrossShape = 1;       // 0 first over, 1 first under, 2 over alternating, 3 under alternating
    float PickX = 0.0f;
    float PickY = 0.0f;
    float CrossHeight = 1.7f;
    float CrossWidth = 20.0f;
    float CrossInside = 1.0f;
    float RunOutLength = 15.0f;
    int32_t RunOutShape = 5;
    int32_t RunOutEnds = 3;  // 0 none, 1 starts, 2 ends, 3 both
};

// ---- Path lengths and strand height -------------------------------------------------------------

// Overwrites every record's Z with its cumulative plane distance from records[0]; returns
// the total length. multipleContours := any record after the first is op 11.
double SetWeavePathLengths(std::vector<TVectorRecord>& records, bool& multipleContours);
// The strand height of profile points: the last height of the strictly rising run that
// starts from 0 at the first point (the first local maximum); 0 when the first height is
// 0 or less.
float StrandHeightFromPoints(const TProfilePoint* points, int32_t count);
// The flank table of a generator kind: height (at least 0.0001) falling to 0 over length
// (kind 5 generated rising and inverted). False when length is not positive.
bool BuildWeaveFlankTable(int32_t kind, float height, float length, TProfileTable& table);

// ---- The walk -------------------------------------------------------------------------------------

struct TWeaveWalk {
    const std::vector<TVectorRecord>* Strands = nullptr;  // Z = path length
    std::vector<TVectorRecord> Output;
    size_t Index = 1;      // the next strand record not yet passed
    TVectorRecord Last{};  // the last emitted point; its Z field holds its path length
    float LastZ = 0.0f;    // the Z emitted with it
};

// Output := the first strand record with Z 0; Index 1.
void StartWeaveWalk(TWeaveWalk& walk, const std::vector<TVectorRecord>& strands);
// Carries the strands at height z up to distance b (nothing when b lies before the last
// emitted point).
void WalkWeaveTo(TWeaveWalk& walk, double b, float z);
// Carries the strands from distance a (the last emitted point) up to b in pieces of at most
// step; each point gets sign x the table height at trunc((d - a) / table step), read from
// the end (mirrored) when mirrored is set: then index 9999 - i, the first height once d - a
// reaches the table length.
void WalkWeaveFlank(TWeaveWalk& walk, double a, double b, double step, const TProfileTable& table, float sign,
                    bool mirrored);
// The flank height at d - a as WalkWeaveFlank reads it.
float WeaveFlankHeight(const TProfileTable& table, double offset, bool mirrored);

// ---- The weave ---------------------------------------------------------------------------------

// The crossing entries of WeaveKind 2 and 3 (proper intersections of non-adjacent
// segments, searched through a grid of segment boxes in the order i, then j), appended to
// entries. Returns false on Esc (entries cleared).
bool FindWeaveCrossings(const std::vector<TVectorRecord>& strands, int32_t crossShape,
                        std::vector<TWeaveEntry>& entries);
// All entries of the strands (crossings, then contour ends) as GenerateWeavePath takes them.
void BuildWeaveEntries(const std::vector<TVectorRecord>& strands, double total, bool multipleContours,
                       const TWeaveParams& p, std::vector<TWeaveEntry>& entries);
// The weave's 3D paths of the strand records (their Z becomes the path length) with
// strand height h0 and samples per flank (clamped to 10..50); output receives the records.
void GenerateWeavePath(std::vector<TVectorRecord>& strands, const TWeaveParams& p, float h0, int32_t samples,
                       std::vector<TVectorRecord>& output);

}  // namespace zevo
