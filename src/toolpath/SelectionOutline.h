// The outline of a drawing at a distance, and command 712, which replaces the active
// objects (kActiveObjectsFile) by their outline at 2 mm. The outline works through the work
// files kOutlineOffsetsFile (the offsets), kScratchFile (the offsets cut at their crossings)
// and kOutlinePiecesFile (the pieces far enough from the source, then joined).
#pragma once

#include <string>

namespace zevo {

// Replaces destination by the outline of source at the distance d: the source snapped
// and cleaned in place, offset by d to the right of every polyline, split at crossings,
// filtered to the pieces at least d away from the source, joined and oriented. A failed
// split, or no piece left, leaves destination as it was.
void OutlineDrawing(const std::string& source, const std::string& destination, float distance);

// Command 712: the active objects replaced by their outline at 2 mm.
void OutlineActiveAtDistance();

}  // namespace zevo
