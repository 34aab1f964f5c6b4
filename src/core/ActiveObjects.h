// The active objects: the contours the user has taken out of a layer file, held in the
// active-object buffer kActiveObjectsFile until a command works on them or they are put back.
//
// Files (all in WorkFolder, core/WorkFiles.h, vector files of 13-byte records without a head):
//   kActiveObjectsFile  the active objects, in the order in which they were taken
//   kCopyClipboardFile  the copy clipboard of cut, copy and paste (emptied when the main loop
//                       starts); a paste adds no offset and leaves the clipboard as it is
//   kParkingFile        the parking file: the active objects while a workspace or a command
//                       that needs the buffer for itself runs
//   kReselectFile       the active objects while the user picks some of them out again
//
// The picks that fill the buffer (click, window, whole layer, a click in any layer) wait
// for the user and are in ui/ObjectSelection.h.
//
// States of the buffer:
//   idle     ActiveBufferInUse 0: the drawing lies wholly in the layer files; an operation
//            about to append to kActiveObjectsFile first creates it empty, so stale content is
//            never mixed with new picks.
//   active   ActiveBufferInUse 1: a pick (by click, window, the whole layer, a click in any
//            layer) or a paste moved objects into the buffer. A pick without Shift first
//            puts the previous selection back into the file it picks from, so a plain
//            click replaces the selection and a Shift click extends it.
//   back to idle: Esc and the end of most edit commands (PutActiveObjectsBack), cut to the
//            clipboard, parking (CutActiveObjectsToClipboard).
//
// Nothing taken is ever lost on a failed write: objects are appended to their target
// first and leave their source only when the append was complete; an append cut short
// is cut back from the target (error message 8) and the objects stay where they were.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {


// ---- Module state ----------------------------------------------------------------------

// 1 while kActiveObjectsFile holds objects taken out of a layer, else 0. Undo snapshots record
// it and undo puts it back.
extern uint8_t ActiveBufferInUse;

void ResetActiveObjects();

// ---- Buffer ----------------------------------------------------------------------------

// Creates kActiveObjectsFile empty; ActiveBufferInUse := 0.
void ClearActiveObjects();
// Creates kActiveObjectsFile empty unless objects are active, so that an append never mixes
// stale content with new picks.
void PrepareActiveObjectsFile();
// While objects are active: appends kActiveObjectsFile to the file, each record drawn in the
// pen colour of the current layer; then ClearActiveObjects. When the append was cut
// short the file is cut back to its former size, the objects stay active (error message
// 8 has been shown) and the answer is false.
bool PutActiveObjectsInto(const std::string& name);
// PutActiveObjectsInto the current layer file, then the layer is recounted. What Esc
// does in the command loop.
bool PutActiveObjectsBack();
// Appends kActiveObjectsFile to the file (each record drawn in the colour); a short write cuts
// the file back to its former size and answers false. The buffer is not changed.
bool AppendActiveObjectsTo(const std::string& name, uint16_t colour);
// Appends source to target, each record drawn in the colour. A short write cuts the
// target back to its former size, so it never keeps part of the source; false then.
bool AppendVectorFileWhole(const std::string& source, const std::string& target, uint16_t colour);
// Command 43, Ctrl+A, F1 during a selection: the whole current layer is appended to the
// active objects (drawn in colour 12) and the layer file emptied; ActiveBufferInUse := 1.
// The layer's record count is not renewed here. An empty layer: error message 42.
void TakeWholeLayer();

// ---- Clipboard and parking ---------------------------------------------------------------

// Command 414, Ctrl+X: the active objects overwrite the copy clipboard and disappear from
// the view (drawn in PlateColour); then ClearActiveObjects (also when none were active).
void CutActiveObjectsToCopyClipboard();
// Command 415, Ctrl+C: the active objects overwrite the copy clipboard; they stay active.
void CopyActiveObjectsToCopyClipboard();
// Command 416, Ctrl+V: the clipboard (when it holds records) is appended to the active
// objects after an undo snapshot of the layer and the active objects, drawn in colour 12.
void PasteCopyClipboard();
// Creates "VekArZwC.TMP" empty.
void ClearCopyClipboard();
// Parks the active objects in "VekArZw.TMP" (emptied when none are active), then
// ClearActiveObjects.
void CutActiveObjectsToClipboard();
// Brings parked objects back: "VekArZw.TMP" overwrites the active objects (with a
// warning first when the current layer holds tool records), ActiveBufferInUse := 1;
// nothing parked empties the active objects. "VekArZw.TMP" is emptied at the end.
void MoveClipboardToActiveObjects();

}  // namespace zevo
