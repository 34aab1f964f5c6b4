// The path relief tool (relief command 1724, property key "STRECK"): a ridge along the
// selected paths whose cross-section is a profile curve, centred on the paths (path mode
// 0) or on their left (1) or right (2) side, merged into the relief working file by a
// combination mode and stored as a STRECK property on the objects, so that the relief
// function list can re-edit and recompute it.
//
// Files: the profile work file "SPVERL.TMP" (rewritten by every 16-bit computation), the
// relief working file (merged), the work snapshot "ROSICH.TMR" and the saved result
// "RO<nnnnnn>.TMR" of the property, "EIGENSCH.TMP", the relief objects file (the objects
// appended after a new application) and the active objects kActiveObjectsFile (after a new
// computation every contour start but the first becomes a pen-up point, so that the
// selection is one object; cleared at the end).
//
// Errors: a profile file that is missing, not a regular file or shorter than 2 bytes
// shows message 1704, its name and message 1809 and computes nothing. Esc leaves the
// relief as it was with CalcErrorCode 1 (the float code's ReliefStatus is copied into
// CalcErrorCode at the end); the working file's merge reports its own codes.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

inline constexpr int16_t kPathReliefCommand = 1724;
// The op of STRECK objects in the relief function list.
inline constexpr int16_t kPathReliefOp = -992;

// Messages of the dialog; the profile item (1951), rounded ends (1727), the lower limit
// (1969) and a missing profile file (ShowFileNotFoundMessage) are the contour relief
// tool's (relieftools/ContourReliefTool.h), the warning of an execute without a profile
// (2693) the relief tool protocol's (reliefmodel/ReliefToolProtocol.h).
inline constexpr int16_t kMsgPathReliefTitle = 1958;
inline constexpr int16_t kMsgEndStyle = 1959;
inline constexpr int16_t kMsgEndFlat = 446;
inline constexpr int16_t kMsgPathMode = 3482;
inline constexpr int16_t kMsgPathCentred = 3481;
inline constexpr int16_t kMsgPathLeft = 3328;
inline constexpr int16_t kMsgPathRight = 3330;

// The dialog. newApplication 1: applies the tool to the active objects (relief command
// 1724); without active objects they are picked first (PickReliefToolObjects), and when
// none are picked the tool ends with a warning (kMsgNoObjects, kMsgPickObjects); 0: re-edits the STRECK property of the selected object and stores it without
// computing (its saved result is dropped, so that the next recompute computes anew).
void RunPathReliefTool(int newApplication);

// Computes the tool on the active objects and merges the result into the relief working
// file (16-bit, or float while FloatReliefMode is set). pathMode 1 and 2 sweep one side,
// any other value is centred; inverted hangs the profile from its maximum; draw paints
// the stamped spans. The work snapshot "ROSICH.TMR" holds the result after a complete
// computation and is absent otherwise.
void ApplyPathToolFile(const std::string& profileFile, int16_t pathMode, bool roundedEnds, bool inverted, bool draw,
                       float lowerLimit, uint8_t combineMode);

// Re-applies STRECK property n without a dialog, on the active objects: nothing for an
// inactive one (bit 7 of its combination mode); its saved result merged again when it
// has one; else computed and its result saved as the property's.
void RecomputePathRelief(int32_t n);

// The profile file a computation reads: a ".PLI" name as it is when that file exists,
// else in WorkFolder + "PROJECT\"; any other name by the standard-profile rule (an empty
// name and "#Rad001.000" .. "#Rad005.000" become generated profile files).
std::string ResolvePathProfileFile(const std::string& name);

// Relief command 1724 entered into the relief command entry, and the re-edit and the
// recompute of STRECK objects into the relief function list.
void RegisterPathReliefCommand();

}  // namespace zevo
