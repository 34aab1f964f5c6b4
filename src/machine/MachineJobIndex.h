// Machine job start position and tool extract: two export aids that cut a machining path
// file (13-byte records, tool blocks of a 12-record tool header, the path and an op-9 end
// record) down before it is output.
//
// ShowMachineHpglJobList shows where a start position lies in the job (tool, object,
// record and path length, each over its total), moves it by stepping a counter or by
// clicking an object or a point in the view, and on confirmation rewrites the file to
// begin there: the tool header of the block the position lies in, then the path from the
// position to the end of the file. StartFileAtToolObject keeps one chosen tool's block.
//
// An object is the run of path records from a record of op 11, 13 or 27 to the next such
// record; its length is the sum of the XY distances of its op-10 and op-12 records, each
// from the record before it. Record numbers count from 0.
//
// The index grows with the file: any number of objects and tool blocks is indexed.
//
// Rewrites go through the ".BAK" name: the file is renamed to it, the new file is written
// from it, and the backup is deleted only after a complete rewrite; after a failed read or
// write the new file is deleted and the backup renamed back, so the job file is as before.
// File errors set CalcErrorCode through the checked file operations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Hook.h"
#include "core/ToolRecord.h"
#include "ui/ChoiceMenus.h"

namespace zevo {

// Message numbers.
inline constexpr int16_t kMsgJobListTitle = 854;
inline constexpr int16_t kMsgJobListTool = 2438;
inline constexpr int16_t kMsgJobListObject = 845;
inline constexpr int16_t kMsgJobListPosition = 846;
inline constexpr int16_t kMsgJobListLength = 2919;
inline constexpr int16_t kMsgJobListConfirm = 1972;
inline constexpr int16_t kMsgJobListConfirm2 = 44;
inline constexpr int16_t kMsgNoToolHeaders = 42;
inline constexpr int16_t kMsgChooseToolTitle = 2442;
// Colours of the passed path: forwards and backwards (black).
inline constexpr uint16_t kJobPathForwardColour = 13;
inline constexpr uint16_t kJobPathBackColour = 274;

struct TMachineJobObject {
    int32_t FirstRecord = 0;
    int32_t LastRecord = 0;
    float Length = 0;
};

struct TMachineJobToolBlock {
    int32_t FirstRecord = 0;
    int32_t LastRecord = 0;
    float Length = 0;
};

struct TMachineJobIndex {
    int32_t ObjectCount = 0;
    int32_t ToolCount = 0;
    int32_t RecordCount = 0;
    float TotalLength = 0;
    int32_t BlockIndex = 0;
    std::vector<TMachineJobObject> Objects;
    // One entry per op-9 record read, and one more for the block being read.
    std::vector<TMachineJobToolBlock> ToolBlocks;
};

// The counters of one run of the menu.
struct TMachineJobCounters {
    int32_t ToolIndex = 0;
    int32_t ObjectIndex = 0;
    int32_t Position = 0;
    float LengthPosition = 0;
    int32_t MarkerRecord = 0;
};

void ShowMachineHpglJobList(const std::string& fileName);
void StartFileAtToolObject(const std::string& fileName);

void BuildMachineJobIndex(const std::string& fileName, TMachineJobIndex& index);
// The same index, the file read in chunks of chunkRecords records that up to workers threads
// scan while the next ones are read (no threads when workers is 0 or the file is one chunk).
// The index does not depend on either: BuildMachineJobIndex uses kIndexChunkRecords and the
// cores there are.
inline constexpr int32_t kIndexChunkRecords = 16384;
void BuildMachineJobIndexInChunks(const std::string& fileName, TMachineJobIndex& index, int32_t chunkRecords,
                                  int workers);
// After counter kind was set (1 tool, 2 object, 3 position, 4 length) the others follow;
// kinds 3 and 4 read the file from one object's first record on.
void SyncMachineJobCounters(const std::string& fileName, const TMachineJobIndex& index, TMachineJobCounters& c,
                            int kind);
// The nearest segment to point (x, y): kind 2 sets object, kind 1 position. A file that
// cannot be opened gives 0 for both.
void FindNearestJobSegment(const std::string& fileName, float x, float y, int kind, int32_t& object,
                           int32_t& position);
// The file rewritten to begin with the 12 records from headerRecord, then the path from
// position; false when it failed (the file is then as it was).
bool RewriteMachineJobFromPosition(const std::string& fileName, int32_t headerRecord, int32_t position);
// The file rewritten to hold the records from firstRecord up to and including the first
// op-9 record; false when it failed (the file is then as it was).
bool ExtractMachineJobBlock(const std::string& fileName, int32_t firstRecord);

// The choice menu of the job list and the tool list of the extract run through these seams.
extern TestSeam<void(TChoiceMenu& menu)> RunJobListMenuTestSeam;
extern TestSeam<bool(int16_t title, TToolRecord* tools, int16_t& index, int16_t lastIndex, uint8_t mode)>
    ChooseJobToolTestSeam;

}  // namespace zevo
