// Measured points from the files of measuring programs and probing controllers, read into
// vector files of 3D point lines (13-byte TVectorRecords: a line is an op-11 record at the
// X, Y of its first point with Z 0, followed by one op-12 record per point, X, Y, Z in mm),
// and the spacing of such points, which proposes the cell size of the relief made from them.
//
// The three text readers stream their file line by line (lines of at most 255 characters,
// CR dropped) and write their records in blocks of 5000. A file of at most 1 byte, or one
// that cannot be opened, sets CalcErrorCode 1 and creates no vector file. The progress bar
// counts the bytes read (line length + 2). Escape ends the reading early with ReliefStatus 1;
// the points read so far stay in the vector file. A write error sets CalcErrorCode 8.
//
// MES (probe files of a PC controller): the first line holds nine integers, each the next run
// of "+", "-" and digits (the character after a run is skipped with it); the seventh and
// eighth are the X and Y step, the ninth the Z reference, all in micrometres. A first line
// that is empty or holds fewer than nine numbers sets CalcErrorCode 1. Every further non-empty
// line holds X, Y and Z words, a letter (either case) and an integer in micrometres; any other
// character is skipped, and a word missing from a line keeps the value of the line before.
// X and Y are value / 1000, Z is the Z reference minus value / 1000. A point within 0.001 mm
// of the previous one in both X and Y is dropped; a point more than 1.9 steps away in X or Y
// starts a new line.
//
// IBL (point lists of an engraving machine's software): a line starting with "+", "-", "."
// or a digit holds X, Y and a depth, each the next run of those characters read as a decimal
// number (0 when unreadable), Z = -depth; any other non-empty line ends the current line of
// points. A point that moves by no more than 0.0005 mm in X and in Y is dropped.
// MF (the same program's move files): only lines starting with "m" (a move: a new line of
// points) or "d" (a draw: the line goes on) are read, the three numbers following the letter;
// other lines are skipped.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// Numbers are bounded: a run of more digits than an int32 holds saturates.
void ReadMesFile(const std::string& mesFile, const std::string& vectorFile, float& stepX, float& stepY,
                 int32_t& recordCount);
void ReadIblFile(const std::string& iblFile, const std::string& vectorFile, int32_t& recordCount);
void ReadMfFile(const std::string& mfFile, const std::string& vectorFile, int32_t& recordCount);

// The X, Y and Z words of one MES point line into x, y, z (in micrometres; words missing
// from the line leave their value). For the reader, the tests and the fuzz target.
void ParseMesPointLine(const std::string& line, int32_t& x, int32_t& y, int32_t& z);
// The nine header integers of a MES file; false when the line holds fewer.
bool ParseMesHeader(const std::string& line, int32_t (&values)[9]);

// The most frequent spacing of the points of a vector file in X and in Y (0 when none):
// the X and Y of the first record and of every later record with op 10, 11 or 12, rounded
// to 0.001 mm; each later record's distance from the one before in X and in Y, when above
// 0, counts for the bucket within 0.001 of it or opens a new one (at most 100 per axis).
// The bucket with the highest count wins, the earliest on a tie.
void DetectGridSpacing(const std::string& vectorFile, float& stepX, float& stepY);

// The cell sizes proposed to the new-relief dialog from the point spacing: each at least
// 0.0005 mm; when the larger is less than 1.1 times the smaller, both take the smaller.
// Gives the dialog's cell-size mode: 1 when a size is at most 0.0005, else 2.
int16_t ProposeCellSizes(float& cellX, float& cellY);

// The support points of a DXF drawing (the first op-10 or op-12 record after each op-11
// record of source) strung into lines in target: a point closer to the previous support point
// than 2 x sqrt(dx^2 + dy^2) in X/Y continues the line, any other starts a new one (an op-11
// record with Z 0 and the point). Points are written as op 12 with Z negated. Gives the
// records written; CalcErrorCode 8 on a write error.
int32_t ConnectSupportPoints(const std::string& source, const std::string& target, float dx, float dy);

}  // namespace zevo
