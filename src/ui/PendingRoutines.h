// Routines of the view and dialog kit that built code calls but that are not built yet:
// each gives the neutral answer its comment names. The module that builds a routine
// removes its entry here.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// The tool-width drawing of a vector file (name, flags, colour): nothing.
void DrawVectorFileWithTool(const std::string& name, uint8_t flags, uint16_t colour);

}  // namespace zevo
