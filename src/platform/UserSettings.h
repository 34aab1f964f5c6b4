// The user's settings file in place of the Windows registry: an INI file "ZEVO/ZEVO.ini"
// in the desktop's configuration folder, read and written through QSettings. Keys are
// written with '/' between the groups ("BLSoft/WinPC-NC/EXEPath"); values are text in the
// Windows code page.
#pragma once

#include <string>

namespace zevo::platform {

// The value of a key; false (and value empty) when the key is missing.
bool ReadUserSetting(const std::string& key, std::string& value);
void WriteUserSetting(const std::string& key, const std::string& value);
void RemoveUserSetting(const std::string& key);
// Puts the settings file into another folder (a POSIX path), for tests.
void SetUserSettingsFolder(const std::string& folder);

}  // namespace zevo::platform
