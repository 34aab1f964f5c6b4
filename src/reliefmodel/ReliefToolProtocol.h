// The steps every relief tool goes through: picking its objects, its dialog with the
// combination items, computing into a work raster, storing its property (with the relief
// snapshot) and putting the objects where they belong; the re-edit of a stored
// application and its silent recompute.
//
// A tool describes itself once in a TReliefToolSteps record (its items, kernel, reader
// and writer, the object kinds it accepts) and hands it to RunReliefTool for a new
// application or a re-edit and to RecomputeReliefTool for the recompute of the function
// list. The driver owns the order of the steps:
//
//   new application (run flag's low byte not 0)
//     relief check (3178) -> PickReliefToolObjects -> nothing picked: end
//     -> kinds check (1289: objects back to "VekArZw.TMP", colour 11)
//     -> defaults, ZeroFirstActiveZ -> dialog loop (0: cancel, objects back)
//     -> "ROSICH.TMR" of an earlier run deleted -> Prepare, Join (before or after)
//     Compute unless inactive -> RedrawView
//     -> WriteProperty (tags the object, stores the line, renames "ROSICH.TMR")
//     -> objects appended to the relief object file (colour 13)
//     -> WarnReliefRangeLimit, ClearActiveObjects
//   re-edit (run flag 0; kActiveObjectsFile holds a copy of the picked object)
//     kinds check -> ReadProperty(n) or defaults -> dialog loop -> WriteProperty (the
//     snapshot is dropped, as nothing was computed) -> drawn in colour 13, buffer cleared
//   recompute (property n, kActiveObjectsFile holds its object)
//     ReadProperty(n) -> inactive: end -> Resolve -> the stored snapshot merged again, or
//     InputsReady -> "ROSICH.TMR" deleted -> pen-ups split -> Compute (no drawing)
//     -> SaveReliefSnapshot(n) (none kept when the compute stopped)
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/ScreenLayout.h"
#include "reliefmodel/PropertyObjects.h"

namespace zevo {

struct TChoiceMenu;

// Messages of the protocol.
inline constexpr uint16_t kMsgWrongObjectKinds = 1289;
inline constexpr uint16_t kMsgChooseProfileFirst = 2693;
// The dialog's place below the top of the graphic area.
inline constexpr int16_t kReliefToolDialogOffsetY = 160;
// The profile preview box of a relief tool: left of the dialog, level with its top.
TScreenRect ReliefToolPreviewBox();
// Colours of the relief workspace.
inline constexpr uint16_t kColourReliefObjects = 13;
inline constexpr uint16_t kColourWaitingObjects = 11;
inline constexpr uint16_t kColourReliefHighlight = 12;

// ---- The combination items ----------------------------------------------------------------

// What a chosen item of a tool dialog means.
enum class CombineChoice : uint8_t { Cancel, ToolItem, Mode, Activity, Accept };

// The first combination item of a dialog: flags bits 0..5 (at least 1).
int16_t FirstCombineItem(int16_t flags);
// The accept item of a dialog that FillCombineModeMenu filled with these flags.
int16_t CombineAcceptItem(int16_t flags, bool activityItem);
// Maps the chosen item back the way FillCombineModeMenu laid the items out: a mode item
// sets the plain mode (which also clears the inactive mark), the activity item takes 128
// from the mode byte modulo 256, the accept item (or any item past it) accepts, 0 or less
// cancels, items before the first combination item are the tool's own.
CombineChoice ApplyCombineModeChoice(int16_t choice, int16_t flags, bool activityItem, uint8_t& mode);

// ---- Objects ------------------------------------------------------------------------------

// The relief object file as a path: ReliefObjectFileName, in WorkFolder when it names no
// folder.
std::string ReliefObjectPath();
// kActiveObjectsFile emptied, message 82 in status row 1, a beep, then the user picks objects
// of "VekArZw.TMP" into the buffer (click: the nearest contour; drag: a window); they
// leave that file. No undo snapshot.
void PickReliefToolObjects();
// The Z of the first record of kActiveObjectsFile := 0, so that the object gets a new property
// number when its property is stored.
void ZeroFirstActiveZ();

// ---- The driver ----------------------------------------------------------------------------

// AcceptedKinds of a tool that takes objects of any kind (at least one object).
inline constexpr int kAnyReliefToolKinds = -1;

struct TReliefToolSteps {
    const char* Name = "";                  // the tool's run entry, for the event log
    int AcceptedKinds = kObjectsClosed;     // the exact kinds FindObjectProperty must give
    bool WarningOnWrongKinds = false;       // 1289 in a warning box instead of an error box
    int KindsMode = 0;                      // FindObjectProperty's mode (1: 3D points count as points)
    int16_t CombineFlags = 5;               // first combination item | 64 INVERS | 128 SKAL | 256 AND (Clr)
    bool ActivityItem = true;
    std::string AcceptPicture;
    int16_t DialogOffsetY = kReliefToolDialogOffsetY;
    bool JoinBeforeCompute = false;         // else the join follows the compute
    bool SeparateContoursForRecompute = true;
    uint8_t* Mode = nullptr;                // the tool's combination mode byte

    std::function<void()> SetDefaults;                // parameters and mode to their defaults
    std::function<void(int32_t n)> ReadProperty;      // the reader (defaults for what is missing)
    std::function<void(TChoiceMenu&)> FillItems;      // title and the tool's own items
    std::function<void(int16_t item)> ActOnItem;      // a tool item chosen
    std::function<bool()> CheckAccept;                // false: the dialog runs again
    std::function<void()> OpenDialog;                 // before the loop (preview boxes)
    std::function<void()> CloseDialog;                // after the loop
    std::function<void()> Prepare;                    // new application, before the compute
    std::function<void(bool draw)> Compute;           // the kernel, ending in CloseReliefWork
    std::function<void()> WriteProperty;              // names made relative, then the writer
    std::function<void()> Resolve;                    // recompute: names resolved
    std::function<bool()> InputsReady;                // recompute: false after its message
};

// The relief undo copy that Ctrl+Z of the relief workspace brings back: the current relief
// working file copied to its backup name ("RELAR0.BAK", "SRELAR0.BAK" in FloatReliefMode).
// Nothing without a relief.
void TakeReliefUndoCopy();
// The start of a new application of a tool that keeps its own dialog loop: the relief check
// (3178) and the pick of its objects; false when there is no relief or nothing was picked.
// With objects picked the relief undo copy is taken (TakeReliefUndoCopy).
bool StartReliefToolRun();
// The end of a tool run that keeps its own dialog loop: a re-edit draws the object in colour
// 13; a new application hands it to the relief object file when accepted, else back to
// "VekArZw.TMP" (colour 11), and warns about the relief's range; the buffer is cleared.
void EndReliefToolRun(bool newApplication, bool accepted);

// The interactive entry; only the low byte of the run flag counts (0: re-edit).
void RunReliefTool(const TReliefToolSteps& tool, uint16_t runFlag);
// Runs the dialog loop; true when accepted.
bool RunReliefToolDialog(const TReliefToolSteps& tool, bool newApplication);
// The silent entry of the function list.
void RecomputeReliefTool(const TReliefToolSteps& tool, int32_t n);

}  // namespace zevo
