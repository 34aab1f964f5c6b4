// Property blocks in project and path-object files: a save collects the property
// numbers of the objects it writes and appends the listed properties as one block of
// store lines; a load copies such a block back into the store, either replacing it or
// merging into it under new numbers where a number is taken.
//
// Calling order on save: NewPropertyNumberList, AddPropertyNumberOfTag for each object
// written, WriteListedProperties, FreePropertyNumberList. On load: NewPropertyNumberList,
// ImportPropertyBlock, the objects (a merging load renumbers their tags by the list),
// FreePropertyNumberList.
#pragma once

#include <cstdint>

#include "core/CheckedFiles.h"

namespace zevo {

inline constexpr int32_t kMaxListedProperties = 5000;

// The list of one save or one load (40,004 bytes, zeroed when made).
struct TPropertyNumberList {
    int32_t Count;
    int32_t OldNumbers[kMaxListedProperties];  // entry i: the i-th listed number
    int32_t NewNumbers[kMaxListedProperties];  // merging load: the number old i was stored under
};
static_assert(sizeof(TPropertyNumberList) == 40004);

// ---- Module state ----------------------------------------------------------------

// The list while a save or a load runs; nullptr otherwise.
extern TPropertyNumberList* PropertyNumberList;

// Frees the list.
void ResetPropertyBlocks();

// ---- Routines ----------------------------------------------------------------------

// Allocates the list (an existing one is freed first) with count 0.
void NewPropertyNumberList();
void FreePropertyNumberList();
// Appends the property number of a contour-start tag once; nothing for tags without a
// property, for a full list or without a list.
void AddPropertyNumberOfTag(float z);
// Writes, at the position of the open byte file, a header line and (when there is one)
// the data line of every listed property, in list order, each with CR LF. False when a
// write fell short.
bool WriteListedProperties(TFileVar& file);
// Copies the bytes [start, end) of the open byte file into the store. Without merge they
// replace "EIGENSCH.TMP" (the old store becomes "EIGENSCH.BAK"); with merge they go to
// "EIGENSCH.DAT" and each property found there is written into the store: under its own
// number when the store has no data line for it, otherwise under NextPropertyNumber.
// The list records each pair (old, new) while it has room. A range beyond the file
// copies what is there.
void ImportPropertyBlock(TFileVar& file, int64_t start, int64_t end, bool merge);

}  // namespace zevo
