// Loading a relief file into the relief working file and saving the working file as a
// relief file (relief commands 1751 and 1752). A relief file is plain (".HRL", the
// working file byte for byte) or packed (".HRP", reliefformats/PackedRelief.h); the save
// format is byte 5 of parameter-store section 58. Both commands start the file selection
// in the relief folder of section 13 and store the chosen folder there.
//
// The copy and the packer report their own errors; a load whose file cannot be read
// leaves the previous relief in "RELAR0.BAK", from where the undo step restores it.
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

// The packer of the relief formats (WritePackedRelief: relief file, packed file), filled
// by them at start; empty, nothing is written.
extern Hook<void(const std::string& reliefFile, const std::string& packedFile)> WritePackedReliefHook;

// Section 58 byte 5: 0 plain, 1 packed.
uint8_t GetReliefSaveFormat();

// The load command: the chosen file (cancelled: nothing changes) becomes the working file
// after the old one was moved to "RELAR0.BAK" and the snapshot files were deleted: a
// ".HRP" file unpacked, any other copied byte for byte. Then the view is redrawn over the
// plate in relief mode 7, "RELAR1.TMR" is emptied and the title line rebuilt.
void ChooseAndLoadRelief();

// The save command: the file selection for saving with the filter of the save format
// (plain: ".hrl" only; packed: ".hrp" and ".hrl"); a ".HRP" name gets the working file
// packed, any other a byte copy. False when nothing was saved (a save format other than
// 0 and 1, or the selection cancelled or refused); true otherwise, even when the copy or
// the packer reported an error.
bool ChooseAndSaveRelief();

}  // namespace zevo
