// The relief function list as it lives in the relief object file (ReliefObjectPath): the
// objects in file order are the order in which the relief is rebuilt, numbered and shown.
//
// Object: a contour-start record (op 11) and the records up to the next op-11 record or
// the end of the file (pen-up points inside separate its contours). Tag: the Z of the
// start; Z at or below -1000 marks an object carrying property -(Z + 1000). List entry:
// every tagged start, in file order, counted from 0 (shown from 1). The operations that
// move objects take every op-11 record as a boundary; the counting ones count only tagged
// starts.
//
// The operations take record positions (0-based record index in the file) or entry
// indices. Work files: kActiveObjectsFile ("VekAR1.TMP") an object copied out,
// kScratchFile ("VekAR2.TMP") the old file while one is rebuilt, "VekAR3.TMP" the copy
// the order dialog restores on cancel, the backup ".BAK" of the relief object file
// while two objects are swapped.
//
// Errors: a file that cannot be read counts as empty; a failed write logs the file and
// leaves the relief object file as it was (it is rebuilt in a temporary file first).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/VectorRecords.h"

namespace zevo {

// Slots of the list window around the current entry.
inline constexpr int32_t kListWindowSlots = 17;
inline constexpr int32_t kListWindowHalf = 8;
// The order dialog's copy of the relief object file.
inline constexpr const char* kListOrderBackupFile = "VekAR3.TMP";

// The 17 start records around an entry (zero records for empty slots).
struct TReliefListWindow {
    TVectorRecord Slots[kListWindowSlots]{};
};

// What a row shows of one relief function.
struct TReliefFunctionDescription {
    std::string ToolIcon;      // up to 16 characters
    std::string CombineIcon;   // empty: none
    std::string LineKindIcon;  // empty: none
    std::string Text;          // up to 50 characters
};

// True for a start record that is a list entry.
bool IsListEntryStart(const TVectorRecord& r);

// ---- Counting and finding ---------------------------------------------------------------------

void CountReliefListEntries(int32_t& count);
void GetReliefListEntryIndex(int32_t position, int32_t& index);
// The window of entry `entry` and its record position (the file's record count when the
// entry does not exist).
void ReadReliefListWindow(int32_t entry, TReliefListWindow& window, int32_t& position);
// The start of the object nearest to the point (0 for an empty or unreadable file).
void FindNearestListObject(const std::string& fileName, float x, float y, int32_t& position);
// The record position of the n-th object start (0-based); the record count when there is
// none.
int32_t ListObjectStart(const std::vector<TVectorRecord>& records, int32_t n);

// ---- Object operations --------------------------------------------------------------------------

// Draws the object at the position: colour 12 highlighted (moves and lines), 13 normal.
void DrawReliefListObject(int32_t position, uint16_t colour);
// The object that starts at the position into kActiveObjectsFile (rewritten).
void CopyListObjectToActive(int32_t position);
// Deletes the object at the position from the relief object file.
void RemoveListObject(int32_t position);
// Moves the object to the front (toFront 1) or to the end (0).
void MoveListObjectToEnd(int32_t position, uint8_t toFront);
// Swaps the object with the previous one (forward 0) or the next one (forward 1).
void SwapListObjectWithNeighbour(int32_t position, uint8_t forward);
// Inserts kActiveObjectsFile before the n-th contour start (1-based); at the end when the
// file holds fewer than n starts.
void InsertActiveAtListPosition(int32_t n);
// Moves the object before the number-th contour start (1-based), at the end when there are
// fewer: copied out, removed and inserted.
void MoveListObjectTo(int32_t position, int32_t number);
// Asks a number (message 845) and moves the object there; false when cancelled.
bool MoveListObjectToNumber(int32_t position, int32_t currentEntry);
// The whole list reversed.
void ReverseReliefList();

// ---- Descriptions --------------------------------------------------------------------------------

// Icons and text of the relief function whose start carries the tag.
void DescribeReliefFunction(float tag, TReliefFunctionDescription& description);
// The combination icon of a mode byte ("_RELINACTIV" with bit 7 set; "" for none).
std::string CombineModeIcon(int mode);
// A number of a description: " 0" below 0.001 in magnitude, else a blank and the number
// with up to three decimals, trailing zeros dropped.
std::string DescriptionNumber(double value);

}  // namespace zevo
