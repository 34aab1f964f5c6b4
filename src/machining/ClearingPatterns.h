// Area clearing patterns (command 855): ready-made clearing paths written into the current
// layer without a picked contour. A spiral, concentric circles and radial lines about a
// centre, line-by-line and spiral clearing of the plate rectangle shrunk by an edge offset,
// and the plate outline. Their settings are the pattern fields of parameter-store section
// 5 (TProjectionRecord, core/ProjectionSections.h); a dialog writes the section back only
// on OK.
//
// Every pattern appends op-11/op-10 records (Z 0) to the current layer file after an undo
// snapshot of the layer; the layer is cut with the layer's tool, so the pattern is a
// toolpath at once. Kinds "R" and "T" write their spiral reversed; contours already in the
// layer are left as they were.
#pragma once

#include <string>
#include <vector>

#include "core/Hook.h"
#include "core/VectorRecords.h"

namespace zevo {

// The text of a rectangle kind letter or of a yes/no letter ("J", "N"); eight blanks for
// any other letter.
std::string PatternKindText(char letter);

// The records of a rectangle pattern over the working rectangle (x0, y0) ... (x1, y1):
// kinds H and V lines along X or Y with an optional border pass, S and R a counterclockwise
// spiral inwards, U and T a clockwise spiral inwards; R and T reversed. Nothing for a
// rectangle without area, a step at or below 0, or more than 10000 lines.
std::vector<TVectorRecord> MakeRectanglePattern(char kind, float x0, float y0, float x1, float y1, float step,
                                                bool borderPass);

// Reverses each contour of the records in place: its last point becomes its contour start.
void ReversePatternContours(std::vector<TVectorRecord>& records);

// Draws the records in the current layer's pen and writes them to the current layer file,
// appended or replacing what it holds; nothing at all for no records.
void WritePatternToLayer(const std::vector<TVectorRecord>& records, bool append);

struct TChoiceMenu;
// The pattern menu as the command runs it; tests put their own choice in.
extern TestSeam<void(TChoiceMenu& menu)> ClearingPatternMenuSeam;

// Command 855.
void RunClearingPatternsCommand();

}  // namespace zevo
