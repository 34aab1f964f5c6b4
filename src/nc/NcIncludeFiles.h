// Include files of NC output: text files of the user's own in the program folder, copied
// line by line into the NC program as blocks (numbered as the dialect numbers generated
// blocks). A file that is not there is not an error: the program is written without it.
#pragma once

#include <string>

#include "nc/NcGeneratorState.h"

namespace zevo {

// The include files and where they go:
// - program start of dialects 2 and 78, right after "G90", and their program end;
inline constexpr const char* kIncludeHeadFile = "ErgaenzKopf.PGM";
inline constexpr const char* kIncludeProgramEndFile = "ErgaenzEnde.PGM";
// - any dialect, at a pen-change record (op 128) whose Y rounds to 1 or 2;
inline constexpr const char* kIncludeStartFile = "ErgaenzStart.TXT";
inline constexpr const char* kIncludeEndFile = "ErgaenzEnde.TXT";
// - dialect 55 with rotary centring, after the positioning over each centred contour and
//   at its end;
inline constexpr const char* kIncludeCentringStartFile = "ErgaenzStart.DIN";
inline constexpr const char* kIncludeCentringEndFile = "ErgaenzEnde.DIN";
// - dialect 78, in place of the moves of a drilling cycle after its plunge.
inline constexpr const char* kIncludeDrillCycleFile = "Zyklus.PGM";

// Copies the file of that name in ProgramFolder (never looked up through the process's
// current folder) into the NC output: each line (its first 255 characters) goes to
// EmitNcBlock, which numbers it, drops one leading blank and writes nothing for an empty
// line. No file of the name (or a match without regard to case): nothing, no error. A file
// that cannot be opened: nothing written, CalcErrorCode 1003 left by the file layer; a
// read error leaves 1007.
void EmitIncludeFile(const std::string& fileName, TNcGeneratorState& state);

}  // namespace zevo
