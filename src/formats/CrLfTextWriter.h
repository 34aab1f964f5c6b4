// A text target written in blocks: lines end in CR LF and gather in a buffer that is written
// out when the next line would take it past Capacity bytes. A short write marks the target as
// failed; later blocks are dropped. Room is spare buffer past Capacity for an over-long line.
// ShortBlocks writes each block with the 16-bit block call instead of the long one.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/CheckedFiles.h"

namespace zevo {

template <int32_t Capacity, int32_t Room = 0, bool ShortBlocks = false>
class CrLfTextWriter {
public:
    explicit CrLfTextWriter(TFileVar& file) : file_(file) {}
    CrLfTextWriter(const CrLfTextWriter&) = delete;
    CrLfTextWriter& operator=(const CrLfTextWriter&) = delete;

    bool Failed() const { return failed_; }

    void Line(std::string_view text) {
        const int32_t length = static_cast<int32_t>(text.size()) + 2;
        if (fill_ + length > Capacity) Flush();
        std::memcpy(buffer_ + fill_, text.data(), text.size());
        fill_ += static_cast<int32_t>(text.size());
        buffer_[fill_++] = '\r';
        buffer_[fill_++] = '\n';
    }

    void Flush() {
        if (fill_ > 0 && !failed_) {
            if constexpr (ShortBlocks) {
                static_assert(Capacity + Room <= UINT16_MAX);
                uint16_t done = 0;
                BlockWriteChecked(file_, buffer_, static_cast<uint16_t>(fill_), done);
                if (done < fill_) failed_ = true;
            } else {
                int32_t done = 0;
                BlockWriteLong(file_, buffer_, fill_, done);
                if (done < fill_) failed_ = true;
            }
        }
        fill_ = 0;
    }

private:
    TFileVar& file_;
    char buffer_[Capacity + Room] = {};
    int32_t fill_ = 0;
    bool failed_ = false;
};

}  // namespace zevo
