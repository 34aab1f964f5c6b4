// The guide-line editor: up to 50 vertical and 50 horizontal guide lines at fixed world
// positions, kept in parameter-store section 1 (TGuideLines: two tables of 55 slots, the
// first 50 used, -10000 marks a free slot; a table is used up to its first free slot).
// Commands that change the lines write the whole section back at once, so the store
// always holds the current lines. Also the rectangle pick that snaps to the lines.
//
// Lines being placed are drawn in XOR (colour 12) and taken off again the same way, so a
// cancelled placement leaves the view as it was; placed lines are drawn in copy mode in
// colour 1 and erased in PlateColour.
#pragma once

#include <cstdint>

#include "core/MachiningSections.h"
#include "core/ScreenLayout.h"
#include "core/VectorRecords.h"

namespace zevo {

inline constexpr int kGuideLinesUsable = 50;
inline constexpr float kGuideLineFree = -10000.0f;

// ---- The tables --------------------------------------------------------------------------

// Stores the position in the first free slot of 1 ... 50 of the vertical (x) or horizontal
// (y) table; false when all 50 are used (nothing changes).
bool AddGuideLine(TGuideLines& lines, bool vertical, float position);
// Every slot of both tables free; Shown and SnapOn (bytes 440, 441) 0.
void ClearGuideLines(TGuideLines& lines);
// Removes the line in slot (1 ... 50) of the table: the slots after it move down by one
// place, slot 50 becomes free.
void RemoveGuideLine(TGuideLines& lines, bool vertical, int slot);
// The line nearest to the point: the vertical lines against x, the horizontal ones
// against y, each the first strictly nearest below 10000 mm; the horizontal one wins when
// it is at most as far as the vertical one. False when both tables are empty.
bool FindNearestGuideLine(const TGuideLines& lines, const TVectorRecord2D& point, float& position,
                          bool& vertical, int& slot);
// The rectangle shifted in x and in y (each on its own) so that corner 1, corner 2 or the
// centre lands on a guide line within 10 pixels: ties go to corner 2, then the centre.
// Nothing unless the lines are shown and snapping is on.
void SnapRectangleToGuideLines(const TGuideLines& lines, TWorldRect& rect);
void SnapRectangleToGuideLines(TWorldRect& rect);

// ---- Interaction ---------------------------------------------------------------------------

// A rectangle by two clicks or one drag (the left button held more than 200 ms and moved
// more than 6 pixels), each corner snapped to the guide lines. ok := 1 for a rectangle at
// least 0.001 mm wide and high with the corners ordered; it then stays drawn in XOR
// (XorColour) for the caller to erase. ok := 0 on a right click at the first corner, any
// other button than the left one for the second, or a thinner rectangle.
void PickRectangle(TWorldRect& rect, uint8_t& ok);
// The position of a line chosen with the cursor (drawn in XOR while it moves) or typed as
// one number. False (position as on entry) on the right button. When moving, the Delete
// key gives -10000 (remove the line).
bool InputGuideLinePosition(float& position, bool moving, bool vertical);
// A new line placed and stored in lines (message 1137 when the table is full); the
// caller writes the section.
void NewGuideLine(TGuideLines& lines, bool vertical);
// The line nearest the cursor picked up and placed again; moved out of the view (or
// removed with Delete) it is deleted.
void MoveGuideLine(TGuideLines& lines);
// Vertical lines at the plate's left and right edges, horizontal ones at its bottom and
// top; the centre cross: one of each through the plate's centre.
void AddPlateFrameGuideLines(TGuideLines& lines);
void AddPlateCentreGuideLines(TGuideLines& lines);
// Commands 1695 (kind 3, move), 1696 (1, new horizontal), 1697 (2, new vertical) and
// 1698 (0, the menu). Shows the lines (with snapping) first when they are hidden and
// redraws the view, unless bit 8 of kind is set. Writes section 1 after every change and
// sets GuideLineSnapOn; kinds 1 to 3 set CommandCode to 0. CursorShape is 132 while it
// runs and restored afterwards.
void RunGuideLineCommand(uint16_t kind);
// The guide-line menu, run until it is cancelled; each action changes lines and writes
// section 1 (hidden lines refuse editing with message 1147).
void RunGuideLineMenu(TGuideLines& lines, uint16_t kind);

}  // namespace zevo
