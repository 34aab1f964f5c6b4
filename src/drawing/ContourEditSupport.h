// What the contour edits of the current layer share: the prompt-and-click pick and the way
// the taken contour goes back to its layer.
#pragma once

#include <cstdint>
#include <string>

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

}  // namespace zevo
