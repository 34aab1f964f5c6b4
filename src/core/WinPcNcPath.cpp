/*
 * Fetches one user setting into a fixed-length string, with a failed read giving empty text.
 */
#include "core/WinPcNcPath.h"

#include <string>

#include "platform/UserSettings.h"

namespace zevo {

void ReadWinPcNcPath(ShortString<255>& path) {
    std::string value;
    if (!platform::ReadUserSetting(kWinPcNcPathKey, value)) value.clear();
    path = value.substr(0, 255);
}

}  // namespace zevo
