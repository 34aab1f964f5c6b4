// The Windows code page (1252) against Unicode. Text inside the program is 8-bit;
// it becomes Unicode only here, where it reaches the desktop.
#pragma once

#include <string>

namespace zevo::platform {

// Unicode code point of a Windows code-page byte (undefined bytes map to themselves).
char32_t WindowsToUnicode(unsigned char c);
// Windows code-page byte of a code point, or -1 when the code page has none.
int UnicodeToWindows(char32_t u);
std::string WindowsToUtf8(const std::string& text);
// Characters the code page lacks become '?'.
std::string Utf8ToWindows(const std::string& utf8);

}  // namespace zevo::platform
