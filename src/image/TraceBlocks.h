// The scan raster's blocks and their mark blocks, as the tracing engines walk them.
//
// The raster is held in blocks of whole rows (TTraceBlockLayout, image/CentreLineTracer.h)
// beside a mark raster of the same layout. Each block lies in a slot of the block size.
// When every block fits, block b lies in slot b and nothing is swapped; otherwise the
// blocks that do not fit are loaded on demand (GetTraceRasterByte, GetTraceMarkByte) into
// the slot of an evicted block, whose mark block is written to "Scan1.TMP" first. Raster
// blocks are read again from "Scan0.TMP", never written. Rows the file does not hold are
// paper; the first and the last raster row and the edge columns of every row are cleared
// in memory as a block is loaded.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/CheckedFiles.h"
#include "image/CentreLineTracer.h"

namespace zevo {

// Memory the residency leaves free besides the next two blocks.
inline constexpr int64_t kTraceMemoryReserve = 10000;

class TraceBlocks {
public:
    TraceBlocks(const TTraceBlockLayout& layout, int32_t height, TFileVar& scan, TFileVar& swap, int64_t scanBytes)
        : layout_(layout), height_(height), scan_(scan), swap_(swap), scanBytes_(scanBytes) {}

    // Loads block 0 and as many following blocks as memory allows; with some left out,
    // "Scan1.TMP" gets N empty mark blocks. False when a file operation failed.
    bool Load(int64_t freeMemory) {
        const int64_t block = layout_.BlockBytes;
        int32_t loaded = 1;
        while (loaded < layout_.Blocks && freeMemory - kTraceMemoryReserve - 2 * block * loaded > 2 * block) ++loaded;
        resident_ = loaded == layout_.Blocks;
        raster_.assign(static_cast<size_t>(loaded) * static_cast<size_t>(block), 0);
        marks_.assign(raster_.size(), 0);
        slotOf_.assign(static_cast<size_t>(layout_.Blocks), -1);
        blockIn_.assign(static_cast<size_t>(loaded), -1);
        if (!resident_) {
            const std::vector<uint8_t> empty(static_cast<size_t>(block), 0);
            for (int32_t b = 0; b < layout_.Blocks; ++b) {
                uint16_t done = 0;
                BlockWriteChecked(swap_, empty.data(), 1, done);
                if (done != 1) return false;
            }
        }
        for (int32_t b = 0; b < loaded; ++b) {
            slotOf_[static_cast<size_t>(b)] = b;
            blockIn_[static_cast<size_t>(b)] = b;
            if (!ReadRasterBlock(b, b)) return false;
        }
        lastBlock_ = 0;
        return true;
    }

    bool Failed() const { return failed_; }

    // The byte `byte` of row r of the raster.
    uint8_t GetTraceRasterByte(int32_t r, int32_t byte) { return raster_[Offset(r, byte)]; }
    // The same byte of the marks, to read and to set.
    uint8_t& GetTraceMarkByte(int32_t r, int32_t byte) { return marks_[Offset(r, byte)]; }

    bool IsInk(int32_t c, int32_t r) { return (GetTraceRasterByte(r, c >> 3) & (0x80 >> (c & 7))) != 0; }
    bool IsMarked(int32_t c, int32_t r) { return (GetTraceMarkByte(r, c >> 3) & (0x80 >> (c & 7))) != 0; }
    void SetMark(int32_t c, int32_t r) { GetTraceMarkByte(r, c >> 3) |= static_cast<uint8_t>(0x80 >> (c & 7)); }

private:
    size_t Offset(int32_t r, int32_t byte) {
        if (resident_) return static_cast<size_t>(r) * static_cast<size_t>(layout_.BytesPerRow) + static_cast<size_t>(byte);
        const int32_t block = r / layout_.RowsPerBlock;
        int32_t slot = slotOf_[static_cast<size_t>(block)];
        if (slot < 0) slot = BringIn(block);
        lastBlock_ = block;
        return static_cast<size_t>(slot) * static_cast<size_t>(layout_.BlockBytes) +
               static_cast<size_t>(r - block * layout_.RowsPerBlock) * static_cast<size_t>(layout_.BytesPerRow) +
               static_cast<size_t>(byte);
    }

    // The block that makes room for `wanted`: the one as many blocks away as are loaded,
    // behind it when the walk moves forward and ahead of it otherwise; when that one is
    // not loaded (after a jump), the loaded block farthest from the wanted one.
    int32_t Victim(int32_t wanted) const {
        const auto loaded = static_cast<int32_t>(blockIn_.size());
        const int32_t preferred = lastBlock_ < wanted ? wanted - loaded : wanted + loaded;
        if (preferred >= 0 && preferred < layout_.Blocks && slotOf_[static_cast<size_t>(preferred)] >= 0)
            return preferred;
        int32_t farthest = blockIn_[0];
        for (const int32_t b : blockIn_)
            if (std::abs(b - wanted) > std::abs(farthest - wanted)) farthest = b;
        return farthest;
    }

    int32_t BringIn(int32_t block) {
        const int32_t victim = Victim(block);
        const int32_t slot = slotOf_[static_cast<size_t>(victim)];
        uint8_t* marks = marks_.data() + static_cast<size_t>(slot) * static_cast<size_t>(layout_.BlockBytes);
        uint16_t done = 0;
        SeekFile(swap_, victim);
        BlockWriteChecked(swap_, marks, 1, done);
        if (done != 1) failed_ = true;
        slotOf_[static_cast<size_t>(victim)] = -1;
        slotOf_[static_cast<size_t>(block)] = slot;
        blockIn_[static_cast<size_t>(slot)] = block;
        if (!ReadRasterBlock(block, slot)) failed_ = true;
        SeekFile(swap_, block);
        BlockReadChecked(swap_, marks, 1, done);
        if (done != 1) {
            std::fill_n(marks, layout_.BlockBytes, uint8_t{0});
            failed_ = true;
        }
        return slot;
    }

    // Reads raster block b into the slot: the rows the file holds, paper beyond them; the
    // first and last raster row and the edge columns cleared.
    bool ReadRasterBlock(int32_t b, int32_t slot) {
        const int64_t blockBytes = layout_.BlockBytes;
        uint8_t* data = raster_.data() + static_cast<size_t>(slot) * static_cast<size_t>(blockBytes);
        std::fill_n(data, blockBytes, uint8_t{0});
        const int64_t start = int64_t{b} * blockBytes;
        const int64_t rasterBytes = int64_t{height_} * layout_.BytesPerRow;
        const int64_t available = std::clamp<int64_t>(std::min(scanBytes_, rasterBytes) - start, 0, blockBytes);
        bool ok = true;
        if (available > 0) {
            SeekFile(scan_, start);
            ok = CheckIOResult() == 0;
            int32_t done = 0;
            if (ok) BlockReadLong(scan_, data, static_cast<int32_t>(available), done);
            if (done != available) ok = false;
        }
        const int32_t B = layout_.BytesPerRow;
        for (int32_t i = 0; i < layout_.RowsPerBlock; ++i) {
            const int32_t r = b * layout_.RowsPerBlock + i;
            uint8_t* row = data + static_cast<size_t>(i) * static_cast<size_t>(B);
            if (r == 0 || r >= height_ - 1) {
                std::fill_n(row, B, uint8_t{0});
                continue;
            }
            row[0] &= 0x7F;
            row[B - 1] &= 0xFE;
        }
        return ok;
    }

    const TTraceBlockLayout layout_;
    const int32_t height_;
    TFileVar& scan_;
    TFileVar& swap_;
    const int64_t scanBytes_;
    bool resident_ = true;
    bool failed_ = false;
    std::vector<uint8_t> raster_;
    std::vector<uint8_t> marks_;
    std::vector<int32_t> slotOf_;   // slot of each block, -1 when not loaded
    std::vector<int32_t> blockIn_;  // block in each slot
    int32_t lastBlock_ = 0;
};

}  // namespace zevo
