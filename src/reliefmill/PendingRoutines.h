// Routines of relief machining and projection that built code calls but that are not built yet:
// each gives the neutral answer its comment names. The module that builds a routine
// removes its entry here.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// Projects the vector file onto the working relief at the depth and appends the result to
// the target path file. Shows that it is not available yet; nothing is written.
void ProjectFileOntoRelief(const std::string& source, const std::string& target, float depth);

}  // namespace zevo
