// The CAM job list (command 858): every machining path of the current layer file (a tool
// header, its records and an op-9 end record) is one row with its tool. From the list the
// user reorders the paths in the file, deletes one, copies one to another layer, cuts one
// in depth passes again, edits and sorts the tools of all paths, views one closer and
// shows the job parameters the job database holds for it. Every change is made in the
// layer file at once; the list is then rebuilt from the file, so that the record
// positions of the rows are always those of the file.
//
// At most 199 paths are listed; the 200th slot only absorbs the records of further paths,
// which are drawn but not listed. The order of a layer with more paths than that cannot
// be changed here (none would be lost).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/ToolRecord.h"

namespace zevo {

inline constexpr int kJobListSlots = 200;
inline constexpr int32_t kMaxJobListRows = 199;

// Messages of the job list.
inline constexpr int16_t kMsgJobListCaption = 2116;
inline constexpr int16_t kMsgJobListMenu = 2119;
inline constexpr int16_t kMsgJobOrderMenu = 1443;
inline constexpr int16_t kMsgOnlyPath = 3911;
inline constexpr int16_t kMsgNoMachiningPaths = 508;

// One row, built from one path.
struct TJobListEntry {
    TToolRecord Tool{};
    int32_t StartRecord = 0;  // index of the path's op-1 record in the file (from 0)
    int32_t EndRecord = 0;    // index of its op-9 record
};

using TJobList = std::array<TJobListEntry, kJobListSlots>;

// ---- Module state (from RunJobListCommand to its end) ----------------------------------------

extern TJobList JobList;
extern int32_t JobCount;
extern int32_t CurrentJob;
// Paths found by the last BuildJobList, the unlisted ones beyond 199 included.
extern int32_t JobPathsFound;
// 1 while the job list runs (the radius-corrected milling then keeps a copy of its buffer).
extern uint8_t JobListActive;

void ResetJobList();

// ---- File routines ----------------------------------------------------------------------------

// Reads the path file and fills the list (count 0..199); with draw set every path is drawn
// in the colours of its pens and tools, contour starts marked.
void BuildJobList(const std::string& fileName, TJobList& list, int32_t& count, bool draw = true);
// The marker of a contour start whose path's tool number is above 1000 (code = tool
// number - 1000): a cross stroke at the start and nine 3 x 3 squares for bits 0 ... 8 of
// the code (colour 12 set, 15 clear, framed 5 x 5 in the path's colour), bits 0 ... 4
// going down from the start in steps of 4 pixels, bits 5 ... 8 to the left of bit 4.
// Drawing stops at a square that would reach above or left of the graphics area.
void DrawToolCodeMarker(float x, float y, uint16_t code, uint16_t pathColour);
// Draws one path from its StartRecord to its op-9 record; a negative colour: the path's own.
void DrawJobPath(const std::string& fileName, const TJobListEntry& entry, int32_t colour);
// Writes the records StartRecord up to and including the first op-9 record into the target
// (created new). False when the entry lies outside the file.
bool ExtractJobPath(const std::string& fileName, const std::string& target, const TJobListEntry& entry);
// Rewrites the file without the records StartRecord..EndRecord, the whole insert file in
// their place when its name is not empty (through the ".BAK" companion). False (and the
// file unchanged) when the entry lies outside the file.
bool ReplaceJobPath(const std::string& fileName, const std::string& insertFile, const TJobListEntry& entry);
// Rewrites the path file with its paths in the order of the rows (order[k] the row whose
// path goes to place k), the records outside the paths kept in front of them. Refused (false,
// file unchanged) when the file holds more paths than the list can show or the result does
// not hold as many paths as before (warning 58).
bool ApplyJobOrder(const std::string& fileName, const TJobList& list, int32_t count, const int32_t* order);

// ---- Job lookups ------------------------------------------------------------------------------

// The key of the path's job entry (0 when none).
int32_t GetJobKeyOfPath(const std::string& fileName, const TJobListEntry& entry);
void ShowJobReportOfPath(const std::string& fileName, const TJobListEntry& entry);
void DeleteJobQueueFileOfPath(const std::string& fileName, const TJobListEntry& entry);

// ---- The command ------------------------------------------------------------------------------

// Command 858.
void RunJobListCommand();
// The editor loop; its menu at the right edge from menuY down.
void RunJobListEditor(int16_t menuY);

}  // namespace zevo
