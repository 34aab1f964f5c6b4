// Routines of the relief core that built code calls but that are not built yet: each gives
// the neutral answer its comment names. The module that builds a routine removes its entry
// here.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// The routines below show that they are not available yet.
// A picture file made the working relief; true when loaded: false (nothing loaded).
bool LoadPictureAsRelief(const std::string& pictureFile);

// Renders the working relief as a lit view of the given type over the frame (x1, y1) -
// (x2, y2) up to the height: nothing.
void RenderReliefView(int16_t type, float x1, float y1, float x2, float y2, float height);

// The work-frame menu of the relief core (workspace code 1002): not available yet.
void RunWorkFrameMenu();

}  // namespace zevo
