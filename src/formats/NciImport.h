// The NCI import (command 3019): a choice menu between an NCI file read in 3D or in 2D and
// the two ASCII point lists (.DOC, .FIA, see AsciiPointImport.h).
//
// ReadNciProgram reads the code and parameter line pairs written by the NCI export (and by
// CAM systems of version 8) into a vector file: rapid entries "0" become moves (op 27 in 3D
// mode, op 11 in 2D mode), feed entries "1" lines (op 12 / op 10), arc entries "2" and "3"
// point runs around their centre; in 3D mode every tool change ("1001", "1002") opens a new
// path with a tool header built from the tool data read so far, finished with its bounds and
// end record. Readings that fail and codes it does not know are shown in the status lines;
// the reading goes on. Every code consumes exactly one parameter line.
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"

namespace zevo {

inline constexpr uint8_t kNciRead3D = 1;
inline constexpr uint8_t kNciRead2D = 2;
inline constexpr float kAsciiPointTolerance = 0.005f;

// The status-line output of the reader (WriteStatusLine), a seam for tests.
extern TestSeam<void(int16_t row, const std::string& text, uint16_t background, uint16_t textColour)>
    NciStatusLineTestSeam;

// The command.
void ImportMastercamNci();
// Empties output, then reads the NCI file into it; false (output left empty) when the NCI
// file cannot be opened (the checked open reports it).
bool ReadNciProgram(const std::string& nciFile, const std::string& output, uint8_t mode);

}  // namespace zevo
