// The NC generator pass and its entry points: one path file (TVectorRecord, the paths of
// the chosen layers behind their tool headers) becomes one NC program in one of the
// dialects 0..112.
//
// GenerateNcProgram, the driver of a pass, in this order:
//   refusal of a dialect outside 0..112 (nothing is written); the copy of section 14; the
//   set-up of TNcGeneratorState (rotary constants, start values, dialect values,
//   numbering, rotary letters); the dialect's preprocessing
//   of the path (46 turned into kTurnedPathFile, 55 centred on the rotary axis); the
//   questions of dialects 12 and 31; the NC file opened; the turret options of dialect
//   32; then survey, preamble, main loop, program end and the last flush.
//
// The NC file is written as a temporary beside it (its name and "~") and takes the
// file's name only when the pass ran to its end:
//   - finished: the temporary replaces the file (durably); result true;
//   - a block write failed (WriteError): message 8, no program end, the temporary is
//     deleted and an earlier file of that name stays as it was; result false;
//   - the NC file cannot be created: message 8, nothing is written; result false;
//   - stopped by Escape (during the arc fitting or the main loop; Stopped): the program
//     end is still written, and the shortened program is renamed to the file's name with
//     ".STOP" behind it (a file of that name is replaced), so that it can never pass for
//     the whole program; an earlier file of the name itself stays; result false.
// A caller hands a program over to a controller only on true.
//
// Work files: kScratchFile and kTurnedPathFile are left empty at the end of every pass that
// ran (not deleted).
#pragma once

#include <cstdint>
#include <string>

#include "nc/NcGeneratorState.h"

namespace zevo {

// Texts of the entry points and the pass.
inline constexpr int16_t kMsgNcExportCaption = 193;      // "Export" in the status row
inline constexpr int16_t kMsgNoStoredNcOutput = 1675;    // stored dialect and file of the last output
inline constexpr int16_t kMsgDialect12Question1 = 1247;
inline constexpr int16_t kMsgDialect12Question2 = 1248;
inline constexpr int16_t kMsgDialect31Question = 2432;
inline constexpr int16_t kMsgTurretCaption = 542;
inline constexpr int16_t kMsgTurretKind = 3021;
inline constexpr int16_t kMsgTurretOffset = 3022;

// What a shortened program is renamed to: the NC file's name and this.
inline constexpr const char* kStoppedNcFileSuffix = ".STOP";

// One pass (above). True only when the whole program was written to ncFileName.
bool GenerateNcProgram(const std::string& pathFileName, const std::string& ncFileName,
                       const std::string& programName, uint8_t unattended, int dialect);

// With records in the path file: status row 1 (the first 8 characters of message 193 and
// " DIN/ISO"), the dialect from ChooseNcDialect, the file from AskNcOutputFileName, then
// the pass with the file's base name as program name. An empty path file, a cancelled
// choice or file dialog: nothing at all. True when a whole program was written.
bool OutputNcWithDialectChoice(const std::string& pathFileName);
// Bit 15 of dialect set: OutputNcWithDialectChoice. Otherwise the status row names the
// dialect's controller, the file is asked for and the pass runs (also for a path file
// without records).
bool OutputNcWithDialect(const std::string& pathFileName, int16_t dialect);
// LastDialect of section 14: below 0 OutputNcWithDialectChoice, else OutputNcWithDialect.
bool OutputNcWithStoredDialect(const std::string& pathFileName);
// LastDialect and LastNcFile of section 14: with both, the pass into that file without a
// question (unattended: the turret options stay as stored); otherwise the warning of
// message 1675 and no pass.
bool OutputNcToStoredFile(const std::string& pathFileName);

// Dialect 32: the form of the turret kind and the tool-offset switch. Cancelled: nothing
// changes. Otherwise TurretOptions (16 "Integr.4", 17 "Integr.6", 2 "Revolver", + 4 for
// the offset) goes into the state's copy and into section 14 of the store.
void ReadTurretOptions(TNcGeneratorState& state);

}  // namespace zevo
