// Height bands: the split of a line by two heights, level 1 below level 2, into the parts
// below level 1, between the levels and above level 2, and the 3D extents of the shown
// work layers from which the height-level display (ui/HeightLevels.h) takes its range.
#pragma once

#include <cstdint>

#include "core/VectorRecords.h"

namespace zevo {

// Bands of a line part.
inline constexpr uint8_t kBandBelow = 0;
inline constexpr uint8_t kBandBetween = 1;
inline constexpr uint8_t kBandAbove = 2;

struct TLevelPiece {
    float X1 = 0, Y1 = 0;  // start
    float X2 = 0, Y2 = 0;  // end
    uint8_t Band = kBandBelow;
};

// The parts of the line a-b, from its lower end up: the lower end is the record with the
// smaller z (b when both are equal). The line is cut where it crosses a level (the cut
// point interpolated in x and y), each part starting where the one before ended. All
// comparisons are strict: a line lying exactly on a level belongs to the band above it;
// with both levels equal the middle band is empty. Gives the number of parts (1 to 3).
int SplitSegmentByLevels(const TVectorRecord& a, const TVectorRecord& b, float level1, float level2,
                         TLevelPiece (&pieces)[3]);

// The work layers: "WLayer<n>.TMP" for n = 0 ... 15; parameter-store section 7 (107 bytes)
// holds at byte 53 their order (0 from 0 up, otherwise from 15 down) and at bytes 54 to 69
// whether each is shown.
inline constexpr int kWorkLayerCount = 16;
// The layer drawn i-th (0-based) in the order byte.
int WorkLayerInOrder(uint8_t orderByte, int i);

// The 3D extents of every shown work layer that exists, united, starting from the empty
// pair (InitBounds3D); the shared record buffer of kind 1 is held around the loop.
void CollectWLayerBounds(TExtentsPair& pair);

}  // namespace zevo
