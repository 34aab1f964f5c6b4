// Routines of 2D construction and editing that built code calls but that are not built yet:
// each gives the neutral answer its comment names. The module that builds a routine
// removes its entry here.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// The transform panel redrawn: nothing.
void RedrawTransformPanel();
// The transform panel opened for the active objects: only TransformPanelPending is cleared.
void OpenTransformPanel();
// The transform panel closed: nothing.
void CloseTransformPanel();
// True when the transform panel took the click: false.
bool HandleTransformPanelClick();
// The transform of the panel applied to the active objects again: nothing.
void ApplyTransformPanel();
}  // namespace zevo
