// The NCI export (command 3125): a path file written as an NCI file of version 8, the
// intermediate NC format of CAM systems, in which every entry is a code line followed by a
// parameter line (CR LF, values separated by single blanks).
//
// Entries: "1011", "1012", "1013" open the file; tool headers become "1001" (the first
// tool) and "1002" (every later tool, after a rapid entry); moves become rapid entries
// "0", lines feed entries "1", fitted arcs (op 19 and the end point) arc entries "2"
// (clockwise) or "3"; every contour gets a lift to the clearance, a rapid to its start
// and a plunge; "1003" with the home position ends the file. NCI depths are negative:
// the written z is the negated z of the records. A feed entry carries the feed x 1000 when
// it changed since the last one written, otherwise -1. Arc records of the source that were
// not fitted (op 13) are left out: the next line reaches their end point.
//
// The home position is the x, y and z at bytes 12, 16 and 20 of the NC parameter block,
// asked for before every export; cancelling the form writes nothing.
#pragma once

#include <string>

namespace zevo {

inline constexpr int16_t kMsgNciHomeCaption = 1301;

// The command: asks for the target (folder of section 11, ".NCI") and writes the file.
void ExportMastercamNci(const std::string& source);
// Asks for the home position and writes the file; false when the form was cancelled.
bool WriteNciProgram(const std::string& source, const std::string& target);
// Writes the file with the given home position, without asking (the part after the form),
// into its save temporary, which replaces the target when whole. False when the file could
// not be created, written whole (message 8) or put in place: the target is then as it was.
bool WriteNciEntries(const std::string& source, const std::string& target, float homeX, float homeY, float homeZ);

// The number formats of the parameter lines: a rounded integer, and a decimal with at most
// three decimals whose trailing zeros are dropped and which always carries a point
// (10 -> "10.", 0.5 -> "0.5", -2 -> "-2.").
std::string NciInteger(double value);
std::string NciDecimal(double value);

}  // namespace zevo
