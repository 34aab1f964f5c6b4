// The relief milling run: up to three passes over the relief (first, second, finishing)
// with the pass dialog, the tool checks, the flank-angle warning, the pass builders and
// the result marked in section 5. Relief commands 1757 (all passes), 1788 (the first pass
// only) and 1787 (the finishing pass only).
//
// Order of a run: relief present (3178), relief Z below 0 in absolute mode (2047 ... 2050),
// boundary contours, the dialog (section 25 is written as soon as it is confirmed), the
// tool checks (1032, 1033, 1034 under the pass name; the flank-angle warning 2614 ... 2616),
// the crossing check of the boundary for the letters D, E, F, then the old path layer files
// are deleted and the passes run: the first into "PLayer2.TMP", the second into
// "PLayer1.TMP", the finishing pass into "PLayer0.TMP". A failed pass stops the later ones
// and shows 28 (a relief that cannot be read) or 58 (any other failure); Escape shows
// nothing. Section 5 records that the path layers were made by relief machining.
#pragma once

#include <cstdint>

namespace zevo {

inline constexpr int16_t kReliefMillingCommand = 1757;
inline constexpr int16_t kReliefMillingLastPassCommand = 1787;
inline constexpr int16_t kReliefMillingFirstPassCommand = 1788;

inline constexpr int16_t kMsgFlankAngleWarning = 2614;  // 2614 ... 2616 on three lines

void RunReliefMilling();
void RunReliefMillingFirstPass();
void RunReliefMillingLastPass();

}  // namespace zevo
