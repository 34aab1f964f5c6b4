// The path of the WinPC-NC control software, which records it for the current user under
// "BLSoft/WinPC-NC", value "EXEPath" (in our settings file, platform/UserSettings.h). The
// NC hand-over uses it only when it is not empty and names an existing file.
#pragma once

#include "core/ShortString.h"

namespace zevo {

inline constexpr const char* kWinPcNcPathKey = "BLSoft/WinPC-NC/EXEPath";

// The recorded path cut to 255 characters; empty when the value is missing. Shows
// nothing and leaves CalcErrorCode alone.
void ReadWinPcNcPath(ShortString<255>& path);

}  // namespace zevo
