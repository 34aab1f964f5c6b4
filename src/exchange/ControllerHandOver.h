// The hand-over of calculated paths to the controller software (export code 3113, and
// every output with output mode 2): the paths are written in the dialect of the target
// chosen in the NC parameter block (AutoExportMode, section 14; nc/HandOverSettings.h)
// into LastNcFile, and the target's program is started with that file.
//
//   target               dialect   program started with (one argument each)
//   0 none               -         nothing: the export used last runs again
//   1 isel EdiTasc       9         IselEditaskProgram, the NC file's name without folder
//   2 Charlyrobot GPilote 50       GPiloteProgram, the NC file
//   3 isel REMOTE        9         IselRemoteProgram, the NC file, "/RESTORE"
//   4 WinPC-NC DIN/ISO   58        WinPcNcProgram alone, before the file is written, when
//   5 WinPC-NC HP-GL     (HP-GL)   "winpcnc.fil" (any case) is missing from its folder
//   6 BEAMICON           76        BeamiconProgram, "-q", "-u", the NC file
//   7 Mach3              86        nothing
//
// Programs start from an argument vector, never through a shell, so a folder or file
// name with blanks or quotes stays one argument. A program is started only when its NC
// file was written whole; the hand-over does not wait for it.
//
// Section 14 changes: LastDialect := the target's dialect; StartX and StartY := 0 for
// targets 1, 3 and 4, -9999.999 for target 2; target 1 with no NC file named gets
// "isel.ncp" in the folder of the EdiTasc program. Targets 5 and 0 change nothing.
//
// Failures: a missing program file, an empty program or NC file name (target 7: an empty
// Mach3 entry) show warning message 3117 and nothing is written or started; errors of
// the NC generator are reported through CalcErrorCode by the dispatcher.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Hook.h"

namespace zevo {

inline constexpr int16_t kMsgHandOverIncomplete = 3117;
// The file whose presence in the WinPC-NC folder means WinPC-NC is running already.
inline constexpr const char* kWinPcNcRunningFile = "winpcnc.fil";
// Target 1 without an NC file: this name in the folder of the EdiTasc program.
inline constexpr const char* kIselDefaultNcFile = "isel.ncp";
// StartX and StartY for GPilote.
inline constexpr float kGPiloteStartXY = -9999.999f;

// Export code 3113 on the path file (above).
void HandOverToControlProgram(const std::string& pathFile);

// The program start of the hand-over (RunProgram: argument vector, no wait).
extern TestSeam<bool(const std::vector<std::string>& argv)> StartControlProgramTestSeam;

// The machine HP-GL output (machine folder) of target 5: input path file, output file,
// dialect -1 (the stored one). Until the machine folder fills it, "not available yet".
extern Hook<void(const std::string& input, const std::string& output, int16_t dialect)> WriteMachineHpglHook;

}  // namespace zevo
