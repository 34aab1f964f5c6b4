// A modal table of the points of a line: one row per record with its index and its X, Y
// and Z, each cell a number field. The keys move between the cells (Enter or Tab and
// Ctrl+Right to the next field, Ctrl+Left to the previous one, Up and Down, PgUp and PgDn a
// page of rows + 1 records); the scroll buttons act as Up, PgUp, PgDn and Down; a click on
// a cell makes it current. The OK button ends with true, Abbruch or Esc with false.
//
// The records are changed in place while the table runs (X, Y and Z only); a caller that
// gets false drops them.
#pragma once

#include <cstdint>
#include <string>

#include "core/ScreenLayout.h"
#include "core/VectorRecords.h"

namespace zevo {

// Where the table stands and what it shows: left = 8 column, top = 16 row; it is 8 width
// + 32 pixels wide (17 more with the scroll bar, when there are more records than rows)
// and rows + 5 text rows high; rows + 1 records are shown at a time.
struct TPointListLayout {
    int16_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool ScrollBar = false;
    TScreenRect Ok{}, Cancel{};
    TScreenRect Scroll[4]{};  // top, page up, page down, bottom
};
TPointListLayout PointListLayout(int16_t column, int16_t width, int16_t row, int32_t count, int16_t rows);

// The editing state: the current record and field (0 X, 1 Y, 2 Z) and the first record
// shown.
struct TPointListCursor {
    int32_t Record = 0;
    int32_t Field = 0;
    int32_t First = 0;
};
// Moves the cursor by an exit code of a number field (2 or 121 next field, 122 previous
// field, 4 Up, 5 Down, 6 PgDn, 7 PgUp) over count records with rows + 1 shown; true when
// the rows shown changed (the table is redrawn).
bool MovePointListCursor(TPointListCursor& cursor, uint8_t exitCode, int32_t count, int16_t rows);

// The table; true when the user ended it with OK.
bool EditPointList(int16_t column, int16_t width, int16_t row, int32_t count, TVectorRecord* records,
                   const std::string& title, int16_t rows);

}  // namespace zevo
