/*
 * Keeps vector records in blocks that are allocated when a write first reaches them, with one
 * Position shared by reads and writes. Position / 4096 picks the block and the remainder picks the
 * record in it. A negative Status is sticky: reads and writes then transfer nothing and report the
 * error again until it is set back to 0, as RamFileInit and RamFileClear do. The slot table owns
 * its files, and ResetRamFiles frees them.
 */
#include "core/RamFile.h"

#include <new>

#include "core/Messages.h"

namespace zevo {

namespace {

// The error boxes of a missing block and of a block that found no memory.
constexpr int16_t kMsgRamFileLogicError = 5328;
constexpr int16_t kMsgRamFileNoMemory = 5329;

}  // namespace

TRamFileSlot RamFileSlots[8];

// Sets the block pointers to null without freeing them, so a file that may hold blocks goes
// through RamFileClear instead.
void RamFileInit(TRamFile& file) {
    file.HighWater = 0;
    file.Position = 0;
    file.Status = 0;
    for (auto& b : file.Blocks) b = nullptr;
}

void RamFileClear(TRamFile& file) {
    for (auto& b : file.Blocks) delete[] b;
    RamFileInit(file);
}

// Seeking beyond the end raises HighWater at once but allocates no block; a later read that meets
// a block never written gets Status -1.
void RamFileSeek(TRamFile& file, int32_t record) {
    file.Position = record;
    if (record > file.HighWater) file.HighWater = record;
}

// Keeps the block that holds Position and frees those after it: at Position 5000 block 1 stays and
// blocks 2 to 255 go.
void RamFileTruncate(TRamFile& file) {
    const int32_t block = file.Position / kRamBlockRecords;
    if (block < kRamMaxBlocks - 1) {
        for (int32_t i = block + 1; i < kRamMaxBlocks; ++i) {
            delete[] file.Blocks[i];
            file.Blocks[i] = nullptr;
        }
    }
    file.HighWater = file.Position;
}

// Allocates block i: -3 when i is 256 or more, -1 when it exists, -2 without memory.
void RamFileAllocBlock(TRamFile& file, int32_t blockIndex) {
    if (blockIndex < 0 || blockIndex >= kRamMaxBlocks) {
        file.Status = -3;
        return;
    }
    if (file.Blocks[blockIndex]) {
        file.Status = -1;
        return;
    }
    file.Blocks[blockIndex] = new (std::nothrow) TVectorRecord[kRamBlockRecords];
    if (!file.Blocks[blockIndex]) file.Status = -2;
}

void RamFileWrite(TRamFile& file, const TVectorRecord* records, uint16_t count, uint16_t& written) {
    written = 0;
    if (count > 0 && file.Status >= 0) {
        // Position 5000 gives block 1 and index 904.
        int32_t block = file.Position / kRamBlockRecords;
        if (file.Position < 0 || block >= kRamMaxBlocks) {
            file.Status = -3;
            ReportRamFileError(file.Status);
            return;
        }
        if (!file.Blocks[block]) RamFileAllocBlock(file, block);
        int32_t index = file.Position % kRamBlockRecords;
        for (uint16_t i = 0; i < count && file.Status >= 0; ++i) {
            if (index >= kRamBlockRecords) {
                ++block;
                index = 0;
                if (block >= kRamMaxBlocks) {
                    file.Status = -3;
                    ReportRamFileError(file.Status);
                    written = 0;
                    return;
                }
                if (!file.Blocks[block]) RamFileAllocBlock(file, block);
            }
            if (!file.Blocks[block]) {
                file.Status = -2;
                break;
            }
            file.Blocks[block][index] = records[i];
            ++index;
            ++file.Position;
        }
        if (file.Position > file.HighWater) file.HighWater = file.Position;
        // The caller gets count or 0, nothing between; after a failure the records already stored
        // stay in their blocks.
        written = count;
    }
    if (file.Status < 0) {
        ReportRamFileError(file.Status);
        written = 0;
    }
}

void RamFileRead(TRamFile& file, TVectorRecord* records, uint16_t count, uint16_t& read) {
    read = 0;
    if (count > 0 && file.Position < file.HighWater && file.Status >= 0 && file.Position >= 0) {
        int32_t block = file.Position / kRamBlockRecords;
        if (!file.Blocks[block]) {
            file.Status = -1;
        } else {
            int32_t index = file.Position % kRamBlockRecords;
            // Stops at HighWater, so fewer records than asked may come back: Position 7, HighWater
            // 10 and count 5 give 3 records and no error.
            while (read < count && file.Position < file.HighWater) {
                if (index >= kRamBlockRecords) {
                    ++block;
                    index = 0;
                    if (block >= kRamMaxBlocks || !file.Blocks[block]) {
                        file.Status = -1;
                        break;
                    }
                }
                records[read] = file.Blocks[block][index];
                ++index;
                ++file.Position;
                ++read;
            }
        }
    }
    if (file.Status < 0) {
        ReportRamFileError(file.Status);
        read = 0;
    }
}

void ReportRamFileError(int16_t status) {
    switch (status) {
        case -1: ShowError(GetMessageText(kMsgRamFileLogicError, -39)); break;
        case -2: ShowError(GetMessageText(kMsgRamFileNoMemory, -39)); break;
        case -3: ShowError("RamFile:Read RamBlk >= MaxBlk"); break;
        default: break;
    }
}

void ClearRamFileSlots() {
    for (auto& s : RamFileSlots) {
        s.SlotFile = nullptr;
        s.Name = "";
    }
}

// Slots with an empty name are passed over. Index 0 maps to channel 9 and index 7 to 16, which
// leaves 0 free to mean not found.
uint8_t FindRamFileSlot(const std::string& name) {
    for (int i = 0; i < 8; ++i)
        if (!RamFileSlots[i].Name.empty() && RamFileSlots[i].Name.str() == name) return static_cast<uint8_t>(9 + i);
    return 0;
}

void ResetRamFiles() {
    for (auto& s : RamFileSlots) {
        if (s.SlotFile) {
            // TRamFile has no destructor that frees its blocks, so they go before the file itself.
            // Clearing the slots afterwards keeps a second call from deleting the same pointers.
            RamFileClear(*s.SlotFile);
            delete s.SlotFile;
        }
    }
    ClearRamFileSlots();
}

}  // namespace zevo
