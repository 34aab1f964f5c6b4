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
//
// The command appends what was read to the current layer and names the file in a box when
// it took nothing (the layer is left as it was: message 4966), when the file ends inside an
// entry (4967) or when entries whose values could not be read were left out (5120).
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"

namespace zevo {

inline constexpr uint8_t kNciRead3D = 1;
inline constexpr uint8_t kNciRead2D = 2;
inline constexpr float kAsciiPointTolerance = 0.005f;

inline constexpr int16_t kMsgNciEntriesSkipped = 5120;

// What ReadNciProgram made of the file.
enum class NciRead : uint8_t {
    NotOpened,  // the file could not be opened (the checked open reported it); output empty
    Whole,      // every move and arc was read
    Skipped,    // moves or arcs whose values could not be read were left out
    Cut,        // the file ends inside an entry: its last move or arc, or a parameter line, is missing
};

// The status-line output of the reader (WriteStatusLine), a seam for tests.
extern TestSeam<void(int16_t row, const std::string& text, uint16_t background, uint16_t textColour)>
    NciStatusLineTestSeam;

// The kind menu of the command (RunChoiceMenu), a seam for tests.
struct TChoiceMenu;
extern TestSeam<void(TChoiceMenu& menu)> MastercamKindMenuTestSeam;

// The command.
void ImportMastercamNci();
// Empties output, then reads the NCI file into it.
NciRead ReadNciProgram(const std::string& nciFile, const std::string& output, uint8_t mode);
// Reads the NCI file (kNciRead3D or kNciRead2D) and appends what it gave to the current
// layer, naming the file when it took nothing, took part of it or left entries out.
void ImportNciFile(const std::string& nciFile, uint8_t mode);

}  // namespace zevo
