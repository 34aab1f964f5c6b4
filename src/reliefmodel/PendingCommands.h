// Commands of the relief modelling that the dispatcher and the input loop start but whose
// routines are not built yet. Each shows that the command is not available yet
// (ShowCommandNotAvailable) and changes nothing; the module that builds the routine
// removes its entry here. Numbers are the command codes that run them.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// 699
void RunBoundaryCommand();
// 56: the Z profile of the active objects
void RunProfileZEditor();
// 77: the reference point of the active objects
void SetProfileReferencePoint();
// The Z course along the 3D line of the file edited (codes 707, item 3, and 708); true
// when it changed. Not available yet: the file stays as it is, false.
bool Edit3DLineProfile(const std::string& fileName);

}  // namespace zevo
