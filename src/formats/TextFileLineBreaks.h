// Which line breaks a text file uses, judged by its first 255 bytes: the readers of text
// formats (DXF) use it to tell files written with CR LF from those with a bare LF (or CR).
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

inline constexpr uint8_t kLineBreakCr = 1;  // a carriage return (13) among the first 255 bytes
inline constexpr uint8_t kLineBreakLf = 2;  // a line feed (10) among them

// The bits above for the file (a bare name is taken in WorkFolder): 3 for CR LF, 2 for LF
// alone, 0 when neither occurs in the first 255 bytes. A file that cannot be opened gives
// 0 (the checked open sets CalcErrorCode 1001 and logs it).
uint8_t TextFileLineBreaks(const std::string& fileName);

}  // namespace zevo
