// The question for an offset distance that the tool-path commands ask before they offset
// the active objects by it.
#pragma once

namespace zevo {

// The step dialog in the side panel (caption message 1446, steps of 0.1, 0 to 1000, three
// decimals) on value; a cancel sets value to 0.0001, which every caller takes as "do
// nothing" (they refuse distances below 0.001).
void AskOffsetDistance(float& value);

}  // namespace zevo
