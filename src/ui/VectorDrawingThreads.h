// The threads of the whole-file drawing (ui/VectorDrawing.h).
#pragma once

#include <cstdint>

namespace zevo {

// A file of at least this many records is drawn on the fast path by two threads: the
// calling one reads the records and makes the polylines, a helper draws them in the
// file's order (the same pixels as one thread).
extern int32_t FastDrawingThreadRecords;

}  // namespace zevo
