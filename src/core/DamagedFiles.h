// The error box of a file that was refused, taken only in part or not saved: the message,
// then the file's name on its own line, so that the user knows which file it was.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// "Nichts eingelesen aus der Datei:": the file was refused and nothing changed.
inline constexpr int16_t kMsgNothingReadFrom = 4966;
// "Datei endet vorzeitig, Teil gelesen:": the file was cut short; what it held was taken.
inline constexpr int16_t kMsgReadInPart = 4967;

// The error box with the message (at most 39 characters) and the file's name below it.
void ShowFileMessage(int16_t message, const std::string& file);
// The same with a line below the name that says why (message `reason`, at most 39
// characters; 0 for none).
void ShowFileMessage(int16_t message, const std::string& file, int16_t reason);

}  // namespace zevo
