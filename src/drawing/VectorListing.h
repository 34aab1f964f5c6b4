// The vector listing: an inspector panel on the right of the screen that lists the records
// of a vector file one per line (a two-letter record code and X, Y, Z), steps through them
// while the current segment is highlighted in the view, shows how the direction changes at
// the current point and lets the current point record be retyped.
//
// The file listed: the one the caller names when it has records; else the active objects
// when in use and not empty; else the current layer when it has at least 2 records;
// otherwise error 42.
#pragma once

#include <cstdint>
#include <string>

#include "core/VectorRecords.h"

namespace zevo {

inline constexpr int16_t kMsgListingTitle = 1648;
inline constexpr int16_t kMsgListingStatus = 482;
inline constexpr uint16_t kErrNothingToList = 42;

// The listing line of a record: code, X, Y and Z columns.
std::string FormatListingLine(const TVectorRecord& record);

// A retyped point line ("PE x y", "PA x y", "P3 x y z"); true and the new record when the
// text makes one, false (record unchanged) otherwise.
bool ParseListingEdit(const std::string& text, TVectorRecord& record);

// The page of the listing: the record on its first line, the current record and the
// number of lines. Stepping past the last line starts the next page at the current record.
struct TListingPage {
    int32_t First = 0;
    int32_t Current = -1;
    int32_t Lines = 1;
    // One record forward; false at the end of the file (count records).
    bool Forward(int32_t count);
    // One record back; false at the first record.
    bool Back();
};

// The readout of the direction change at a point between two line records:
// "dfx=... dfy=... dfz=..." (empty when the records around it are not both lines).
std::string DirectionReadout(const TVectorRecord* previous, const TVectorRecord& current,
                             const TVectorRecord* next);

// Runs the inspector until Esc, the right button, the close button or a view event.
void ShowVectorListing(const std::string& fileName);

}  // namespace zevo
