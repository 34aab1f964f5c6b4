// Closed and open contours into separate files: the contours of a vector file sorted by
// whether they are closed, the closed ones appended to one file and the open ones to
// another, each drawn in its own pen. The path-sorting menu runs it on the current layer
// (ui/ContourSplitCommand.h); the inner-first contour sorting on its work files.
//
// A contour is an op-11 start and the point records (ops 10 and 12) that follow it up to
// the next start; every other record of the source is left out, and so are points before
// the first start, which belong to no contour. A contour of fewer than two records is not
// written. A contour is closed when it has more than two records and its start and its
// last point lie at most 0.001 apart in x and in y; a closed contour whose last point is
// not exactly on its start gets one op-10 record more with the start's x, y and z.
//
// A contour is collected in a buffer of 500 records; a longer one spills into the work
// file kContourSpillFile (rewritten by each run) and is read back from there in blocks of 500,
// so contours of any length keep their order.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// Appends the closed contours of source to closedTarget and the open ones to openTarget.
// An extents head (op 1 then op 5) at the start of the source is passed over. Escape is
// polled after every block of 5000 source records (PassEscapeHook); a cancel leaves the
// contour being collected unwritten. failed is true when a file could not be opened, a
// write fell short or the run was cancelled; error message 8 has then been shown. A
// source of fewer than 2 records does nothing. Error numbers are those of the checked
// file operations (1001, 1008, 1011).
void JoinContours(bool& failed, const std::string& source, const std::string& closedTarget, uint16_t closedPen,
                  const std::string& openTarget, uint16_t openPen);

}  // namespace zevo
