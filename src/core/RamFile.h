// RAM files: vector files of 13-byte records held in memory in blocks of 4096 records,
// with a record position and a high-water mark, read and written like a channel.
#pragma once

#include <cstdint>

#include "core/ShortString.h"
#include "core/VectorRecords.h"

namespace zevo {

inline constexpr int32_t kRamBlockRecords = 4096;
inline constexpr int32_t kRamMaxBlocks = 256;

struct TRamFile {
    int32_t HighWater = 0;
    int32_t Position = 0;
    TVectorRecord* Blocks[kRamMaxBlocks] = {};
    // 0 ok; -1 a block needed for reading is missing; -2 no memory for a new block;
    // -3 the file would pass 1,048,576 records.
    int16_t Status = 0;
};

struct TRamFileSlot {
    TRamFile* SlotFile = nullptr;
    ShortString<80> Name;
};

// The slots of channels 9 to 16.
extern TRamFileSlot RamFileSlots[8];

void RamFileInit(TRamFile& file);
void RamFileClear(TRamFile& file);
void RamFileSeek(TRamFile& file, int32_t record);
void RamFileTruncate(TRamFile& file);
void RamFileAllocBlock(TRamFile& file, int32_t blockIndex);
void RamFileWrite(TRamFile& file, const TVectorRecord* records, uint16_t count, uint16_t& written);
void RamFileRead(TRamFile& file, TVectorRecord* records, uint16_t count, uint16_t& read);
void ReportRamFileError(int16_t status);
void ClearRamFileSlots();
// The channel (9 to 16) of the first slot of that name, else 0.
uint8_t FindRamFileSlot(const std::string& name);

void ResetRamFiles();

}  // namespace zevo
