// Doubled paths: the later copies of paths that occur twice in a vector file removed, so
// that contours imported twice or copied onto themselves are not machined twice. The
// travel optimisation and the drawing smoothing run it on their work files.
//
// A path is an op-11 start record and everything that follows it up to the next start
// record that follows at least one point record (op 10 or 12). A start followed by
// another start before any point belongs to no path and is dropped, and so are records
// before such a start; a file that begins with points has its first path start at
// record 0. Two paths are doubles when their bounds (the smallest and largest x and y of
// the start and the points, each rounded to two decimals) are equal, they have the same
// number of records and every record has exactly the x and y of the record at the same
// place in the other (ops and z are not compared). Of doubles the first stays.
//
// The file is renamed to kDoublePathsSourceFile and written anew under its own name from it.
// Candidates are found by sorting the paths on their rounded bounds, record count and a
// hash of their coordinates, so only paths that may be equal are compared record by
// record; the result is that of comparing every later path with every earlier one.
// kDoublePathsSourceFile is deleted only when the new file is complete: a failed open, read or
// write puts it back under the file's name, which then is as it was, and leaves the
// error number of the checked file operation (1001, 1008, 1011) in CalcErrorCode.
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"

namespace zevo {

// The most paths a file may hold; a file with more is left as it is.
inline constexpr int32_t kMostDoublePaths = 65536;

// Shows the file after the removal (filled by the view: the file drawn again with its
// vertices inverted, then the count in an error box when removed is above 0).
extern Hook<void(const std::string& name, int32_t removed)> ShowDoublePathsResultHook;

// Removes the later copies of doubled paths from the file; gives the number removed, 0
// when the file is left as it was (empty, a single path, more than 65,536 paths) and -1
// on a file error (the file is then as it was). Each record of a path is drawn in colour
// 13 while it is compared (DrawRecordHook of core/ServiceDisplay.h); at the end, unless
// the file was empty or a file error stopped it, ShowDoublePathsResultHook.
int32_t RemoveDoublePaths(const std::string& name);

}  // namespace zevo
