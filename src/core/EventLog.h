// The event log "MENUREC.TXT" in the work folder: the program's journal. Start-up and
// shut-down write timed lines, the command logger one line per command (the command
// code as the line's code), the checked file operations one line per failure (code 0).
//
// A line is "#", the code in 4 digits with leading zeros (5 digits from 10000 on),
// " : ", the text and CR LF; at most 255 bytes, CR LF included (a longer text is cut
// so that the line keeps its end). The log is never created here (start-up does
// that); when it is missing or cannot be written the line is lost and nothing else
// changes: the log's own file operations leave no pending I/O error and no
// CalcErrorCode.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// Longest line of the log, CR LF included.
inline constexpr size_t kMaxLogLine = 255;

// The code as the log writes it: "#0007", "#12345".
std::string FormatLogCode(uint16_t code);
// Appends one line.
void WriteEventLog(uint16_t code, const std::string& text);
// WriteEventLog with code 0 and the text, " ", the date and the time:
// "#0000 : Ende:  01.03.07  09:05:03 h ".
void WriteEventLogTimed(const std::string& text);
// Marks the line of a cancelled command: finds "#<code>" in the last 80 bytes of the
// log and appends " : AbbruchEsc" before the line end of the tail (once). Clears
// CalcErrorCode (the caller sets its own afterwards).
void MarkLogEntryCancelled(uint16_t code);

}  // namespace zevo
