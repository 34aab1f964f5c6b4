// What the contour edits of the current layer share: the prompt-and-click pick and the way
// the taken contour goes back to its layer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/VectorRecords.h"

namespace zevo {

// The path of the active-object buffer kActiveObjectsFile in the work folder.
std::string ActiveBufferPath();
// Shows the first 39 characters of the message as the prompt and takes a point (a click in
// the view or typed coordinates) into point. True only for a point ended by the left
// button (MouseButtons = 2).
bool PickEditPoint(uint16_t message, TVectorRecord2D& point);
// Appends the active-object buffer to the current layer, each record drawn in the layer's
// pen colour. False when the copy failed (the file routines have reported it).
bool PutActiveBufferBack();
// The record made a contour start (op 11) with the z given.
TVectorRecord AsContourStart(TVectorRecord record, float z);
// The record with its op replaced by o.
TVectorRecord RecordWithOp(TVectorRecord record, uint8_t o);
// The path of the scratch file kScratchFile in the work folder.
std::string ScratchFilePath();
// Draws the records as lines in the colour, copy mode: op 11 moves, the rest draw.
void DrawContourLines(const std::vector<TVectorRecord>& records, uint16_t colour);

// Appends the records of the file to the current layer, each drawn in the layer's pen
// colour. When the append falls short the layer is cut back to its former size and the
// records become the active objects (the buffer holds them, ActiveBufferInUse := 1), so
// that an edit never loses a contour it took out; false then (box 8 has been shown).
bool ReturnToLayerOrKeep(const std::string& file);
// Writes the records into the file (created anew), then ReturnToLayerOrKeep; an empty list
// writes nothing. When the file cannot be written the records are kept in the same way.
bool ReturnRecordsToLayer(const std::vector<TVectorRecord>& records, const std::string& file);
// The end of every contour edit: the active-object buffer emptied, unless it keeps the
// records of a failed return (ActiveBufferInUse 1).
void EndContourEdit();

// A rubber band from fixed points to the cursor: shows the message (39 characters) in the
// status line, draws `draw` for the cursor in XOR with colour 12, waits until no button is
// held and then follows the cursor with it (redrawn whenever the cursor moves in X or Y)
// while no button is pressed; each step edits the typed status-line text and, with snap,
// snaps the cursor with SnapMode. On the press the cursor is hidden and the last band is
// drawn once more in copy mode in PlateColour (it vanishes). point := the cursor, or the
// typed point when exactly two numbers were typed (typed, when given, tells which).
// Returns the buttons of the press; the status line is cleared.
uint8_t FollowRubberBand(uint16_t message, bool snap, const std::function<void(float x, float y)>& draw,
                         TVectorRecord2D& point, bool* typed = nullptr);

}  // namespace zevo
