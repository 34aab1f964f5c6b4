// The APT import (command 3028): the tool movements of an APT part program read into a
// layer file as one path: a tool header written first, the moves and lines of the GOTO
// statements, the end record, and the header written again with the bounds, the feed
// (the smallest FEDRAT / 1000, 10.0 without one) and the spindle speed (the largest SPINDL,
// at least 1000). FROM sets the start point and the reference height; the statement after a
// FROM is skipped. CUTTER and comment ($$) statements are listed on the screen (22 rows at
// most). A short write stops the reading with message 8 and leaves the path without its end
// record; Escape stops it in the same way without a message. A program without a GOTO or
// FROM whose values lie within the import limit (formats/ImportLimits.h), and an empty one,
// is refused with its name before anything is written; such statements among good ones are
// skipped. A program that ends inside a statement (no line end after the last) is read and
// the user asked whether to keep it (core/DamagedFiles.h).
#pragma once

#include <string>

namespace zevo {

// The command: asks for the file (folder of section 50, ".APT", filter kind 10) and reads it.
void ImportApt(const std::string& target);
// Reads the program into the target layer file.
void ReadAptProgram(const std::string& aptFile, const std::string& target);

}  // namespace zevo
