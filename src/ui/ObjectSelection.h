// Picking objects into the active objects (core/ActiveObjects.h holds the buffer): the
// selection commands and the interactive selection loop with its rubber band.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// Flags of SelectObjectsInteractively.
inline constexpr uint8_t kSelectTouching = 1;   // touching windows, nearest-point clicks
inline constexpr uint8_t kSelectCopy = 4;       // the picked file keeps its records
inline constexpr uint8_t kSelectNoPutBack = 8;  // no put-back, no snapshot, drawn in PlateColour
inline constexpr uint8_t kSelectNoUndo = 16;    // no undo snapshot
// Flag of PickNearestLayerObject: CurrentLayer stays as it is.
inline constexpr uint8_t kPickKeepLayer = 128;

// ---- Selection commands ------------------------------------------------------------------

// Command 411 (and the click of command 41). Without Control: the tool-record question
// on the current layer (Abbruch ends; OK or LOESCHEN first take an undo snapshot of the
// layer and the active objects), then SelectObjectsInteractively (name, flags). With
// Control: a click picks the nearest contour of any layer (PickNearestLayerObject 7).
// Ends when the mouse buttons are released.
void SelectFromCurrentLayer(const std::string& name, uint8_t flags);
// Command 44: picks objects out of the active objects again and puts them back into the
// current layer; the others stay active. Without active objects: error message 42.
void ReselectFromActiveObjects();
// For commands that need active objects: when none are active, the user picks some in
// the current layer (status prompt 82, a beep). An empty layer: error message 42, false.
// True when objects are active and kActiveObjectsFile holds records.
bool SelectForEdit();
// SelectForEdit, but the pick runs only when the tool-record question on the layer is
// answered OK or LOESCHEN (or not asked).
bool SelectForEditChecked();

// ---- Interactive picks -------------------------------------------------------------------

// The selection loop: waits for a button; F1 (key code 59) takes the whole layer; a
// button other than the left one ends. A drag draws a rubber band; after the release a
// rectangle more than 6 pixels wide or high picks by window, anything smaller is a click
// at its lower-left corner. Flags: kSelectTouching, kSelectCopy, kSelectNoPutBack,
// kSelectNoUndo (see above).
void SelectObjectsInteractively(const std::string& name, uint8_t flags);
// Waits (tracking the cursor, the key queue emptied) for the next click and takes the
// nearest contour of any layer there (PickNearestLayerObject 7); kActiveObjectsFile is emptied
// first unless objects are active.
void PickInAnyLayerAtNextClick();
// With the left button down: takes the contour nearest CursorWorldPos out of whichever
// layer holds the nearest segment (ties: the current layer, then the lower number). The
// previous selection is put back first; flags & 127 go to TakeContourAt; ActiveBufferInUse
// := found. When a contour was taken, CurrentLayer becomes its layer unless kPickKeepLayer
// is set; a click farther than 20 pixels from every contour changes nothing else.
void PickNearestLayerObject(uint8_t flags);

}  // namespace zevo
