// The command that sorts the contours of the current layer onto two other layers: the
// closed contours to one, the open ones to the other (core/ContourSplit.h), and its
// question for the two layers. The path-sorting menu offers it.
#pragma once

#include <cstdint>

namespace zevo {

// Message of the refusal when there are fewer than three layers.
inline constexpr int16_t kMsgTooFewLayersToSplit = 4994;

// The form (caption message 195) with two whole-number fields for the layer of the closed
// contours (message 196) and of the open ones (message 197), 0 ... MaxLayer, starting at
// CurrentLayer + 1 and the layer after that (each wrapped to 0 beyond MaxLayer). Shown
// again while a value is CurrentLayer or both are equal. exitCode is the form's (3:
// cancelled). With MaxLayer below 2 there are no two other layers: error message 4994 and
// exit code 3, without the form.
void AskSplitTargetLayers(uint8_t& closedLayer, uint8_t& openLayer, uint8_t& exitCode);

// Puts the active objects back into the current layer (error message 42 and nothing more
// when the layer is then empty), asks about tool records and start marks in it
// (ConfirmEditSpecialData, parts 5), asks for the two layers, takes an undo snapshot of
// all layers and runs JoinContours from the current layer into the two layers, each in
// its pen colour. The current layer keeps its contents; both targets are recounted.
void JoinContoursOfCurrentLayer();

}  // namespace zevo
