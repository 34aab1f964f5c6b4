// The machine record as a file of its own (".PAM", 4075 bytes): open, save as and the
// factory reset of the record. A record file comes from outside: it is taken only when
// its size is exact and every value the drivers and pages use as an index, a count or a
// divisor is in range; otherwise the warning of messages 2955, 1256 and 2463 and the
// record stays as it was. A save writes a temporary file and renames it over the target,
// so that a failed save leaves an older file whole.
#pragma once

#include <cstdint>
#include <string>

#include "core/MachineSections.h"

namespace zevo {

inline constexpr int16_t kMachineFileFolderSection = 11;
inline constexpr int16_t kMsgRecordFileWrong1 = 2955, kMsgRecordFileWrong2 = 1256, kMsgRecordFileWrong3 = 2463;
inline constexpr int16_t kMsgOpen = 1681, kMsgSave = 739, kMsgParameter = 1456, kMsgResetItem = 134;
inline constexpr int16_t kMsgResetQuestion = 1019;

// Whether the bytes of a record may be used: type 0 ... 10, zero point 1 ... 20, the
// range table of section 22 (steps, length factor and the other indexes and counts),
// port 0 ... 4, byte size 7 or 8, parity blank, E, N or O.
bool MachineRecordUsable(const TMachineRecord& record);
// Reads the file into the record when it is usable; otherwise the warning and false
// (the record unchanged). Section 22 is not written here.
bool LoadMachineRecordFile(const std::string& name, TMachineRecord& machine);
// Writes the record as the file through a temporary; false when the save failed (the
// file as it was before).
bool SaveMachineRecordFile(const std::string& name, const TMachineRecord& machine);
// The record-file menu of the machine window: open, save as, reset, and for vhf the
// controller's INI file sent again at the next start (RequestVhfInit).
void EditMachineRecordFile(TMachineRecord& machine);

}  // namespace zevo
