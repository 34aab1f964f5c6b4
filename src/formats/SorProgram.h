// Kuhlmann SOR programs: the text programs of an engraving machine, read into a vector file
// and written from one.
//
// A program file is a text of lines ended by CR LF, of which the first 59 characters count.
// The first word of a line (up to the first blank, at most 9 characters, upper-cased) is its
// keyword; a word starting with ";" is a comment, any other word that is not a keyword goes
// into the program title. Programs run from "PR name" to "END"; the main program is "MAIN".
//
//   M x y / MR dx dy          move (absolute / relative)
//   D x y / DR dx dy          draw, rounding the corner at the pen when "R r" set a radius
//   D3A x y d                 3D point at depth d (op 12 with z = -d)
//   PIK x y                   a single point
//   RQ x y w h / RQA x1 y1 x2 y2   rectangles
//   OK r                      full circle around the pen
//   OB a0 da r / OBM a0 da r cx cy / O cx cy r ex ey s / OP x1 y1 x2 y2 x3 y3   arcs
//   CALL name s ds a da mirror n   a subprogram n + 1 times, scaled, rotated and mirrored
//   WZ n                      tool change (op 128 with x = n)
//   RA, RE                    accepted without effect
//
// Numbers take their first comma as a decimal point; letters and blanks between them are
// skipped, a ";" ends the data of the line. The reader holds the lines of the file and the
// records it writes in memory while it runs (a program of 1000 subprograms at most) and
// writes the output file at the end.
//
// The reader writes ops 11 (move), 10 (line), 12 (3D point) and 128 (tool change). Its
// status (16-bit): 0 no error, 1 Escape, 2 "PR" inside an open
// program, 3 more than 999 subprograms, 4 no "MAIN", 5 the output file fell short, 6 a
// number missing, 7 a number not a decimal number, 8 a corner that cannot be rounded,
// 9 a subprogram that calls itself (directly or through others), 10 a program that runs
// too long, as a huge repeat count of CALL would: more than kMaxSorSteps lines executed
// beyond the lines of the file, or more than kMaxSorRecords records written, 11 an "O" line
// that ends after its fifth number, without the sign that gives the arc's sense.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

inline constexpr uint16_t kSorOk = 0;
inline constexpr uint16_t kSorEscape = 1;
inline constexpr uint16_t kSorNestedProgram = 2;
inline constexpr uint16_t kSorTooManyPrograms = 3;
inline constexpr uint16_t kSorNoMain = 4;
inline constexpr uint16_t kSorWriteError = 5;
inline constexpr uint16_t kSorNoNumber = 6;
inline constexpr uint16_t kSorBadNumber = 7;
inline constexpr uint16_t kSorRoundingError = 8;
inline constexpr uint16_t kSorRecursiveCall = 9;
inline constexpr uint16_t kSorTooLong = 10;
inline constexpr uint16_t kSorNoSign = 11;

inline constexpr int64_t kMaxSorSteps = 5000000;
inline constexpr int64_t kMaxSorRecords = 8000000;

// The text shown for a reader status from 2 on (DOS code page); empty for 0 and 1.
std::string SorStatusText(uint16_t status);

// Reads the program and writes the output vector file anew. The title is cut to
// titleLength. False when the program file cannot be opened: then no output file is
// written, title and status are left as they were and ReliefStatus holds the open error.
// endsInProgram, when given, tells whether the last line read left a program open (a "PR"
// line without its "END"), as a file cut short does.
bool ReadSorProgram(const std::string& programFile, const std::string& outputFile, std::string& title,
                    uint16_t& status, int titleLength, bool* endsInProgram = nullptr);

// The number format of the writer: 3 decimals, trailing zeros and a bare point dropped
// (1.5, 2, 0 for 0.0004 and -0.0004).
std::string FormatSorNumber(double value);

// Writes the vector file as a SOR program "PR MAIN" ... "END". bracket adds "RE"/"RA" and
// joins arc chains into circles; depthFactor multiplies the depths of "D3A" (0: no "D3A"
// and no "WZ" lines); depthMode asks for depth mode on entry and on return is true when
// the run was cancelled or a write failed. The program is written to a temporary that
// replaces the target at the end.
void WriteKuhlmannSor(const std::string& source, const std::string& target, bool bracket, int16_t depthFactor,
                      bool& depthMode);

}  // namespace zevo
