// Path checks: the intersection check that marks crossings and doubled points of a path
// file, the removal of small loops, and the path-check commands (8801 the menu, 8803 the
// full check: optimise, join, optimise with closing, check).
//
// Marks live in parameter-store section 37 (TPathCheckMarks, core/ToolRecord.h): up to 500
// points, kept until the next check or the clearing command; the view draws them. The
// check itself collects up to 20,000 marks.
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"

namespace zevo {

inline constexpr int32_t kMaxCheckMarks = 20000;
inline constexpr int16_t kMaxStoredMarks = 500;

// The result of the last intersection check (for tests and the caller's message).
struct TPathCheckResult {
    int32_t Crossings = 0;
    int32_t Doubled = 0;
    bool Stopped = false;  // the 20,000 marks, the first crossing or Escape ended the check
};
extern TPathCheckResult LastPathCheck;
void ResetPathChecks();

// Marks the crossings (segments crossing strictly inside both, not at their ends) and the
// doubled points (two points closer than 0.001) of the file; points within 0.001 of the
// point before them are merged into it. Stores the first 500 marks in section 37,
// refreshes the view when asked and reports the counts (messages 1616 and 1886 to 1889).
// False only when the file has records, nothing was found and the check ran to its end.
bool CheckPathIntersections(const std::string& fileName, bool stopAtFirst, bool redraw);

// Cuts out the small loops of every contour (a segment crossing one of the three segments
// after the next) and rewrites the file through its temporary. Closed contours are taken
// round their end; an open contour is not, and keeps its start where it is.
void RemoveSmallLoops(const std::string& fileName);

// Empties section 37 and redraws the view.
void ClearPathCheckMarks();

// Command 8803 and item 1 of 8801.
void RunPathCheck();
// Command 8801: the path-check menu.
void RunPathCheckMenu();

}  // namespace zevo
