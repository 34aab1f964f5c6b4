// Loading a relief file into the relief working file and saving the working file as a
// relief file (relief commands 1751 and 1752). A relief file is plain (".HRL", the
// working file byte for byte) or packed (".HRP", reliefformats/PackedRelief.h); the save
// format is byte 5 of parameter-store section 58. Both commands start the file selection
// in the relief folder of section 13 and store the chosen folder there.
//
// A save writes the relief file beside the chosen one and renames it into place, so that a
// failed save (a full disk, a kill) leaves the file that was there whole; the save then
// says so, naming the file. A load reads the file beside the working relief and takes it
// only when it holds every cell its header names; a file that cannot be read, or one cut
// short or damaged, leaves the working relief as it was and the load names the file.
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"

namespace zevo {

inline constexpr int16_t kLoadReliefCommand = 1751;
inline constexpr int16_t kSaveReliefCommand = 1752;

// File kinds of the selection: packed and plain relief files, plain relief files only.
inline constexpr int kReliefFileKind = 13;
inline constexpr int kPlainReliefFileKind = 6;

// "Nicht gespeichert, alte Datei bleibt:" and the file's name: a save that failed.
inline constexpr int16_t kMsgReliefNotSaved = 4962;
// "Relief nicht geladen, Datei defekt:" and the file's name: a load that was refused.
inline constexpr int16_t kMsgReliefNotLoaded = 4965;

// The packer of the relief formats (WritePackedRelief: relief file, packed file; true when
// the packed file was written), filled by them at start; empty, nothing is written.
extern Hook<bool(const std::string& reliefFile, const std::string& packedFile)> WritePackedReliefHook;

// Section 58 byte 5: 0 plain, 1 packed.
uint8_t GetReliefSaveFormat();

// Reads a relief file beside the working file: a ".HRP" file unpacked, any other copied
// byte for byte. A relief that is not whole (TakeNewWorkingRelief) is refused with the
// error box 4965 and the file's name, and nothing else changes (false). Otherwise it
// becomes the working file after the old one was moved to "RELAR0.BAK", and the snapshot
// files are deleted (true).
bool LoadReliefFile(const std::string& name);

// The load command: the chosen file (cancelled: nothing changes) is loaded (LoadReliefFile);
// when it was taken the view is redrawn over the plate in relief mode 7, "RELAR1.TMR" is
// emptied and the title line rebuilt.
void ChooseAndLoadRelief();

// The save command: the file selection for saving with the filter of the save format
// (plain: ".hrl" only; packed: ".hrp" and ".hrl"); a ".HRP" name gets the working file
// packed, any other a byte copy, each through the save temporary beside the file. False
// when nothing was saved: a save format other than 0 and 1, the selection cancelled or
// refused, or a save that failed (the copy's message 8 for a short write, then the error
// box with the file's name: 4962 when a file of that name was there, which stays whole,
// 5641 when there was none and none is made).
bool ChooseAndSaveRelief();

}  // namespace zevo
