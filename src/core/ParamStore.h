// The parameter store: one block of 63,961 bytes (a 151-byte head and 80 sections of
// fixed sizes, no gaps) that holds every setting of the program, kept in "ZEVO.PAR" in
// the work folder. Every subsystem copies its sections in and out by number.
//
// Files, all in WorkFolder:
//   "ZEVO.PAR"     the store; valid when its size is exactly 63,961 bytes
//   "ZEVOBak.PAR"  the new store while a save writes and verifies it; after a save
//                  whose read-back differed three times it holds the failed copy
//   "ZEVOAlt.PAR"  the previous store, kept by every successful save (written as
//                  "ZEVOAlt.PAR~" and renamed)
//   "ZEVOBad.PAR"  a damaged "ZEVO.PAR" the start found, kept for a look (moved there
//                  when its size is wrong, copied there when values had to be replaced)
//
// A save never leaves the work folder without a valid "ZEVO.PAR": the new store is
// written and verified completely as "ZEVOBak.PAR", synced to the disk and then moved
// over "ZEVO.PAR" by one rename, so that neither a kill nor a power loss leaves an empty
// or cut store. A start that finds "ZEVO.PAR" missing or damaged loads a valid save copy
// before it falls back to the factory defaults (see LoadParamStore).
#pragma once

#include <cstdint>

namespace zevo {

constexpr int32_t kParamStoreSize = 63961;
constexpr int32_t kParamHeadSize = 151;
constexpr int16_t kParamSectionCount = 80;

// Size in bytes of each section.
extern const uint16_t ParamSectionSize[kParamSectionCount];

// The block in memory, byte for byte the image of "ZEVO.PAR"; nullptr while no store is
// loaded (before LoadParamStore and after LoadOrSaveParamStore (false)).
extern uint8_t* ParamStore;

// Byte offset of a section: 151 plus the sizes of the sections before it. A negative
// number gives 0 (the head), a number above 79 the total size 63,961.
int32_t ParamSectionOffset(int16_t section);

// Copy length bytes from the start of a section into buffer, or from buffer to the start
// of the section. The length is cut to the section's size (section -1 is the head), so a
// wrong length never reaches into another section or past the block. Without a loaded
// store ReadParamSection gives zero bytes and WriteParamSection does nothing.
void ReadParamSection(int16_t section, void* buffer, uint16_t length);
void WriteParamSection(int16_t section, const void* buffer, uint16_t length);

// Loads the store at start (and after the recovery commands emptied "ZEVO.PAR" on
// purpose) and applies it:
//   - "ZEVO.PAR" of 63,961 bytes: loaded as it is.
//   - "ZEVO.PAR" empty (0 bytes): the request for factory defaults; rebuilt from them.
//   - "ZEVO.PAR" missing or of any other size: the first valid save copy is loaded,
//     "ZEVOAlt.PAR" before "ZEVOBak.PAR" (an event-log line names it); only without a
//     valid copy the store is rebuilt from the factory defaults.
// A "ZEVO.PAR" of any other size is damaged: it is moved to "ZEVOBad.PAR" (an event-log
// line names its size), and when no copy could stand in, a warning (messages 4980 and
// 4981) says that the settings were rebuilt. A loaded store (from "ZEVO.PAR" or a copy)
// whose range checks (CheckParamSectionRanges) replace any value is said too: an event-log
// line per section, a copy of "ZEVO.PAR" as it was kept as "ZEVOBad.PAR", and a warning
// (messages 5764 to 5767) that names each section and the number of values replaced.
// A "ZEVO.PAR" that exists but cannot be
// opened counts as missing. A rebuild empties "ZEVO.PAR" (RewriteFileChecked), so the
// file stays empty until the next save (and a start before it rebuilds without a word).
// File failures set CalcErrorCode and are logged by the checked operations.
void LoadParamStore();

// true: allocates the block (zero bytes) and reads "ZEVO.PAR" into it (an empty or short
// file leaves the rest zero). false: saves the block (SaveParamStore) and frees it.
void LoadOrSaveParamStore(bool load);

// Writes the block with verification and keeps the previous store:
//   1. Up to three tries: write "ZEVOBak.PAR" whole, read it back and compare.
//   2. Verified: the previous "ZEVO.PAR", when valid, is copied to "ZEVOAlt.PAR" through a
//      temporary and a rename (a failed copy keeps the older "ZEVOAlt.PAR" whole); then
//      "ZEVOBak.PAR" is synced and renamed to "ZEVO.PAR", replacing it in one step, and
//      the folder is synced (platform::ReplaceFileDurably).
//   3. Still differing after three tries: warning box with messages 3129 and 3130;
//      "ZEVO.PAR" is left unchanged and "ZEVOBak.PAR" holds the failed copy.
// Does nothing without a loaded store.
void SaveParamStore();

// Writes the factory defaults of every section in one pass: each section's default
// routine, or zero bytes for a section that has none. The head is left as it is (a
// rebuilt store holds zero bytes there).
void SetAllParamDefaults();

// Copies the general settings of the store into their module globals.
void ApplyParamSettings();

// Default routine of each section (nullptr: the section's defaults are zero bytes). A
// routine writes its whole section with WriteParamSection.
using ParamDefaultRoutine = void (*)();
extern const ParamDefaultRoutine ParamSectionDefaults[kParamSectionCount];

// Frees the block (no save).
void ResetParamStore();

}  // namespace zevo
