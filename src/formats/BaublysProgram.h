// Baublys program files (".VX3") and point lists (".DIG") for engraving and laser
// machines.
//
// A program file is a sequence of 13-byte records laid out like TVectorRecord with codes
// of their own: record 0 (code 0) the program mode in X (1 for machining paths, 0 for
// drawings), records 1 and 2 (codes 1 and 2) the minimum and maximum of the points
// written (0 where no point was written), then code 10 move, 11 line, 20 3D line (from
// ops 11, 10, 12), code 5 tool geometry (X tip radius, Y flank angle; from op 150), code
// 3 depth and clearance (from op 156) and code 4 the tool number (from op 157, written
// only when it changes).
//
// A DIG file is a sequence of 30-byte records: byte 0 "G" for a point, X and Y as 32-bit
// integers in hundredths at bytes 1 and 5, byte 29 1 for a move (tool up) and 0 for a
// line; a record with "#" ends the file. Reserved bytes are written as zeros.
//
// Reading: a file is read whole before anything is appended. An empty file, one with no
// point or with more records of no known kind (or with values beyond the import limit)
// than points, is refused with its name (core/DamagedFiles.h); one that ends inside a
// record (a DIG file: without its end record) is appended and the user asked whether to
// keep it.
//
// Free space: an export that needs more bytes than the target's file system has free
// shows message 59 and writes nothing.
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"

namespace zevo {

// 0 or 1: the mode of a program of the source (1 when it holds a tool-header record or a
// point whose Z is above 0 and not 1).
uint8_t BaublysProgramMode(const std::string& source);

// Writes the program (through a temporary that replaces target). False when there is not
// enough room (message 59), a file could not be created or opened (message 8), or a
// write fell short (CalcErrorCode holds the file layer's code; target stays as it was).
bool WriteBaublysProgram(const std::string& source, const std::string& target, uint8_t mode);
// Appends the drawing of a program to targetFile, drawn in the view (each tool starts the
// next pen), recounts the layers and zooms to the extents. The records appended.
int32_t ReadBaublysProgram(const std::string& name, const std::string& targetFile);

// The same for DIG files. The export warns (message 2485) when it wrote 3D points as 2D
// points and shows message 8 after a short write (CalcErrorCode set as well; target stays
// as it was).
bool WriteBaublysDig(const std::string& source, const std::string& target);
int32_t ReadBaublysDig(const std::string& name, const std::string& targetFile);

// 3126 (mode 2: chosen from the source; 0 or 1 set it), 3024, 3122, 3021.
void ExportBaublysProgram(const std::string& sourceFile, uint8_t mode);
void ImportBaublysProgram(const std::string& targetFile);
void ExportBaublysDig(const std::string& sourceFile);
void ImportBaublysDig(const std::string& targetFile);

// The free bytes of the file system that will hold the name (platform::DiskFree).
extern TestSeam<int64_t(const std::string& name)> BaublysDiskFreeTestSeam;

}  // namespace zevo
