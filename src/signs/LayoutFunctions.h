// The layout functions (command 26): one menu of the operations that change a sign as a
// whole - mirror, size to a width or height, scale by percent, distort, move, move to a
// reference point of the plate, rows of copies and rotation - over the current layer or
// all layers (LayoutAllLayers, toggled by item 1), with the sign text lines of that scope.
// The operations are the layout transforms (editing/); this module adds the menu and the
// move of a chosen reference point of the plate onto the origin.
//
// A reference point is an alignment code as a text line's: bits 0-5 the horizontal place
// (12 left, 26 centre, 18 right), bits 6-7 the vertical place (1 bottom, 2 middle, 3 top).
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "core/ScreenLayout.h"
#include "ui/ChoiceMenus.h"

namespace zevo {

// The menu runs through this seam (RunChoiceMenu).
extern TestSeam<void(TChoiceMenu& menu)> RunLayoutMenuTestSeam;
// The reference point is chosen through this seam (ShowTextLinePanel).
extern TestSeam<void(const std::string& title, uint8_t& alignment)> ChoosePlateReferenceTestSeam;

// Command 26: the menu (title 2399, picture "LayoutFu" with the hints 2397 and 2398) shown
// again after each item until it is cancelled.
void RunLayoutFunctions();
// The menu of one pass: sixteen items, all in state 65 for all layers or 17 for the
// current layer; item 1 names the scope (749, or 748 " #" and the current layer).
void BuildLayoutMenu(TChoiceMenu& menu, TChoiceMenuInfoLines& hints);

// The reference point where the origin lies on the rectangle: per axis 1 when |min| <
// 0.001, else 2 when |centre| < 0.001, else 3 when |max| < 0.001; 0 unless both axes
// found one, else 76 / 90 / 82 (bottom left / centre / right), 140 / 154 / 146 (middle),
// 204 / 218 / 210 (top).
uint8_t PlateReferenceCode(const TWorldRect& plate);
// The move that puts the reference point of the code onto the origin: dx -xmin (left),
// -(xmin + xmax) / 2 (centre), -xmax (right), else 0; dy likewise from the vertical place.
void PlateReferenceMove(const TWorldRect& plate, uint8_t code, float& dx, float& dy);

// The item "BEZUGPRAST": the user picks a reference point (title 245) starting on the
// current one; another one moves the drawing of the scope, its sign texts and PlateRect so
// that the point lies on the origin (undo snapshot first: parts 12 all layers, 9 the
// current layer), and the view shows the plate. The same point, or a cancel, changes
// nothing.
void MoveToPlateReference();
// Moves the layer files of the scope (all layers 0 ... MaxLayer, or the current one) and
// their sign text lines by (dx, dy).
void MoveLayoutScope(bool allLayers, float dx, float dy);

}  // namespace zevo
