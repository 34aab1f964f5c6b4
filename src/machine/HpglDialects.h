// The command syntax of the eighteen direct HP-GL dialects: moves, speeds, arcs and the
// rotary value (which also decide whether a move is written at all), and the fixed
// blocks at the start, at a tool change and at the end of a job, the tool comment and
// the two include files. Everything works on HpglRun (HpglChannel.h) and writes through
// WriteHpglLine (CR LF appended) or WriteHpglRaw.
//
// Number forms (s the step at +10 of the output settings, sep the separator at +22):
//   I(v)   v rounded to an integer, halves to the even neighbour   FormatRoundedInt
//   N0/N1  v with 0 or 1 decimals, no blanks                       FormatNumber (0, d)
//   N3     v with 3 decimals, trailing zeros and a bare point dropped
//   S, L   v rounded and written as a 16- or 32-bit integer
//   T4     v with 4 decimals, trailing zeros and a bare point dropped  FormatTrimmed4
//   mmps   v / 0.06 (m/min to mm/s) limited to 1..1000            SpeedMmPerS
//   cmps   v / 0.06 / 10 limited to 0.2..5
//   vis    v x 1.524 x 10 rounded, limited to 1..30               VisionSpeed
// Dialects outside -1..17 write nothing at all.
#pragma once

#include <cstdint>
#include <string>

#include "core/VectorRecords.h"

namespace zevo {

// The include files a drawing can splice into the output (pen-change records with X 0
// and Y 1 or 2), looked up in the current folder without regard to case.
inline constexpr const char* kHpglIncludeStart = "ErgaenzStart.plt";
inline constexpr const char* kHpglIncludeEnd = "ErgaenzEnde.plt";

std::string FormatRoundedInt(float value);
std::string FormatTrimmed4(float value);
float SpeedMmPerS(float metresPerMinute);
float VisionSpeed(float metresPerMinute);

// One move of the job (op 10, 12 cut, 11 lift or positioning, 27 move in space; mm, Z
// positive downwards), written and remembered in LastMove as the dialect does it.
void WriteHpglMove(uint8_t op, float x, float y, float z);
// A feed in m/min; nothing when it equals LastSpeed.
void WriteHpglSpeed(float metresPerMinute);
// The pending arc marker as an arc (dialects 4, 9, 14), after which the position is the
// arc's end; the marker is cleared in every dialect.
void WriteHpglArc();
// Dialect 17: the rotary axis to v when it changed.
void WriteHpglRotaryPosition(float value);

void WriteHpglStartBlock();
void WriteHpglToolChange(int16_t tool);
// Nothing when the job was aborted.
void WriteHpglEndBlock();
void WriteHpglParkMove();
void WriteHpglToolComment(const std::string& prefix, const std::string& suffix);
// True when the pen-change record is an include marker (the file copied when present).
bool HandleIncludeMarker(const TVectorRecord& record);
// Kind 1 "Blank# " and the blank number, kind 2 the base name of the blank file (both
// from section 75); "" for other kinds.
std::string GetBlankText(int kind);

}  // namespace zevo
