// Text objects in layout changes: the lines of the sign text "HS01.TMP" (text/SignText.h)
// are kept as text and turned into outlines only for output, so the commands that move,
// scale, rotate or fit the drawing as a whole, and those that measure its extents, treat
// them beside the vectors. HasTextObjects (text/SignText.h) tells whether there are any.
//
// A line takes part when its text is not empty and the layer argument is negative (all
// layers) or equals the line's layer. The line count of the head is believed only as far
// as the file holds whole 219-byte line records (and at most 4000).
#pragma once

#include <cstdint>

#include "core/VectorRecords.h"

namespace zevo {

// The question before a layout change that the text objects cannot follow (title message
// 2885; message 512, a line break and "(" message 348 ")?"): button 1 ("TextInGrafik",
// message 2035) turns every text line of every layer into outlines in its layer file and
// starts the sign text anew (OutputSignTexts) and answers true; button 2 ("OK", message
// 1493, also F1) answers true and leaves the texts; button 3 ("Abbruch", message 609, also
// F2), a closed panel and anything else answer false.
bool AskTextIntoGraphic();

// The 2D extents of the text objects of a layer (negative: of all layers): the empty pair
// (InitBounds2D) without sign text; all zero, op bytes included, when lines exist but none
// takes part; otherwise the union of the frames of the straight lines and the outlines of
// the lines on arcs. The outlines of the arc lines are written into kScratchFile, which
// is created anew whenever the sign text has lines. Escape after every seventh line ends
// the walk with the lines seen so far. Fills TextObjectsBoundsHook (ui/ZoomCommands.h).
void GetTextObjectsBounds(int16_t layer, TExtentsPair2D& pair);

// Kinds of TransformTextObjects.
inline constexpr uint8_t kTextMove = 1;
inline constexpr uint8_t kTextScale = 4;

// Moves (kind 1: by factors) or scales (kind 4: about origin by factors.X and factors.Y,
// the character height following factors.X) the text objects of a layer (negative: of all
// layers) in "HS01.TMP", in place; other kinds change nothing. The frames are written back
// as read (the output lays each line out afresh). Escape after every seventh line leaves
// the later lines where they were. Nothing when "HS01.TMP" does not exist.
void TransformTextObjects(int16_t layer, const TVectorRecord2D& origin, const TVectorRecord2D& factors,
                          uint8_t kind);
// The same for the layout commands (mode kTextMove: moved by amount; kTextScale: scaled by
// amount about centre), and every changed line's frame laid out again at its new place,
// so that picking finds the line where it now stands. No vector record is written.
void MoveOrResizeLayerTexts(int16_t layer, const TVectorRecord2D& amount, const TVectorRecord2D& centre,
                            uint8_t mode);

}  // namespace zevo
