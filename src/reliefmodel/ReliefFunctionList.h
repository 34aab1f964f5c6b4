// The relief function list: the tagged objects of the relief object file in file order,
// each one application of a relief tool. One application is picked and re-edited through
// its tool; the whole list is recomputed in order to rebuild the relief.
//
// List entry: a contour start whose Z is a property tag (below -1000), its records, and
// the contour starts that follow it directly with the same tag.
//
// The op table maps each property op (-995 .. -958) to its tool's entries. The table's
// rows (op, key, routine names, accepted kinds) are fixed here; the entries are cells
// that each tool module fills from its Register...Hooks routine
// (RegisterReliefToolEntries). An op whose tool has not landed shows "not available yet"
// on a re-edit; at a recompute its stored snapshot is merged again by the mode of its
// property line, or, without a snapshot, the event log names the application and it is
// skipped.
//
// Errors: message 42 for an empty relief object file; CalcErrorCode ends a recompute
// after the application that set it (1 also when the new-relief dialog was cancelled).
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"

namespace zevo {

// ---- Module state ----------------------------------------------------------------------------

// The current entry of the list editor (0-based).
extern int32_t ReliefListPosition;
// ReliefListPosition := 0.
void ResetReliefFunctionList();

// Messages.
inline constexpr uint16_t kMsgNoObjectsThere = 42;
inline constexpr int16_t kMsgSnapshotNeeded = 2266;
inline constexpr int16_t kMsgSnapshotReserve = 2267;
inline constexpr int16_t kMsgSnapshotQuestion1 = 2268;
inline constexpr int16_t kMsgSnapshotQuestion2 = 2269;
inline constexpr int16_t kMsgSnapshotQuestion3 = 2270;
inline constexpr int16_t kMsgSnapshotContinue = 15;
// Relief command codes of the list.
inline constexpr int16_t kEditReliefFunctionCommand = 1730;
inline constexpr int16_t kRecomputeReliefFunctionsCommand = 1731;

// ---- The op table ----------------------------------------------------------------------------

inline constexpr int16_t kFirstReliefToolOp = -995;
inline constexpr int16_t kLastReliefToolOp = -958;
inline constexpr int kReliefToolOpCount = kLastReliefToolOp - kFirstReliefToolOp + 1;
// Accepted kinds of a row; 0: any.
inline constexpr int kAnyObjectKinds = 0;

struct TReliefToolOpRow {
    int16_t Op;
    const char* Key;
    const char* RunRoutine;
    const char* RecomputeRoutine;
    int Kinds;
};
extern const TReliefToolOpRow kReliefToolOps[kReliefToolOpCount];
// The row of an op, nullptr when the op is not a relief tool's.
const TReliefToolOpRow* FindReliefToolOp(int16_t op);

// The re-edit entry (run flag 0, or the tool's entry without arguments) and the recompute
// entry of each row; filled by the tool modules.
extern Hook<void()> ReliefToolEditEntries[kReliefToolOpCount];
extern Hook<void(int32_t n)> ReliefToolRecomputeEntries[kReliefToolOpCount];
void RegisterReliefToolEntries(int16_t op, void (*edit)(), void (*recompute)(int32_t n));

// ---- Entries ---------------------------------------------------------------------------------

// Re-edits the application whose object is in kActiveObjectsFile.
void EditSelectedReliefFunction();
// Command 1730: 42 for an empty list, else PickReliefListObject, EditSelectedReliefFunction.
void EditSelectedReliefFunctionCmd();
// Recomputes every application in list order; flag 1 first clears the relief. Command 1731
// runs it with 1.
void RecomputeAllReliefFunctions(uint8_t flag);
void RecomputeReliefFunctions();

// ---- Steps -----------------------------------------------------------------------------------

// Picks one application: a click or window copies objects of the relief object file into
// kActiveObjectsFile; with Control the nearest tagged object of any layer is looked for, and
// when it lies in another layer, that layer becomes the relief layer (SwitchReliefLayer)
// and nothing is picked.
void PickReliefListObject();
// kActiveObjectsFile cut after its first object; that object drawn in colour 12.
void KeepFirstActiveObject();
// The layer's file becomes the relief object file, the relief flat and rebuilt from its
// applications; ReliefListPosition := 0.
void SwitchReliefLayer(uint16_t layer);
// The next application from record `position` of the relief object file into
// kActiveObjectsFile (drawn in colour 12); n its property number, 0 when none is left.
// position moves behind the consumed records.
void TakeNextReliefObject(int32_t& position, int32_t& n);
// The disk question before a recompute of `count` applications; true: stop.
// SnapshotDiskLimit is set by the answer.
bool CheckSnapshotDiskSpace(int32_t count);
// The needed and reserve bytes of CheckSnapshotDiskSpace (64-bit).
int64_t SnapshotBytesNeeded(int64_t reliefFileSize, int32_t count);
// The relief made flat for a full recompute, or a new relief asked for.
void ClearReliefForRecompute();
// "Obj:" counter "/" count "  EigNr:" n.
std::string FormatRecomputeProgress(int32_t counter, const std::string& count, int32_t n);
// The count of tagged contour starts of the relief object file.
int32_t CountTaggedStarts();

// True when the float working file exists with rows and columns.
bool FloatReliefPresent();
// The snapshots deleted, the float working file flat at 0 with its own geometry.
void ResetFloatRelief();

// Fills RecomputeReliefFunctionsHook and registers the list's relief commands.
void RegisterReliefFunctionListHooks();

}  // namespace zevo
