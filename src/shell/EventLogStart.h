// The start of the event log "MENUREC.TXT": the log is kept to its last 800 lines, then
// gets the start line, the work folder and the current display and machine settings as
// short key lines, so that a log sent in by a user shows the settings in force.
//
// Parameter lines (each cut to 80 characters; numbers with 3 decimals, integers and flags
// without leading blanks):
//   9800 "EPar KA=" s3[8] " SA=" s3[9] " EX=" s3[0..3] " EY=" s3[4..7] " CK=" s3[53..56]
//   9801 "EPar FR=" s3[57] as a number " FL=" s3[58..59] " KT=" s0[27..30]
//   9802 "FPar LF=" s0[103] bit 0x08 " FS=" s0[104] bit 0x04 " FK=" bit 0x08 " KF=" bit 0x10
// (sN[a..b]: bytes a to b of parameter-store section N).
#pragma once

#include <cstdint>
#include <string>

#include "ui/ProgramTitle.h"

namespace zevo {

inline constexpr int kEventLogKeptLines = 800;
// The version text of the start line.
inline constexpr const char* kStartVersionText = kVersionText;

// Called once by the start-up: creates the log when missing, cuts it to its last 800
// lines (through "MENUREC.BAK", which is deleted afterwards), writes the start line, the
// work folder and the parameter lines, then those of the auto-correction and the signs.
// File failures are reported by the file routines; the start goes on.
void OpenEventLog();
// Keeps the last `keep` lines of the log (a log of keep lines or fewer is not touched).
void CutEventLog(int keep);
// The lines 9800 and 9801 (also after the screen settings page changed something).
void LogScreenParams();
// The line 9802.
void LogFlagParams();

// The texts of the three lines from the two sections (section 3: 120 bytes, section 0:
// 153 bytes).
std::string ScreenParamLine1(const uint8_t* section3);
std::string ScreenParamLine2(const uint8_t* section3, const uint8_t* section0);
std::string FlagParamLine(const uint8_t* section0);

}  // namespace zevo
