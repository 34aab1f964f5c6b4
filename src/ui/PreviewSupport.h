// Inside the file previews only: a file read by byte offsets, quietly (no error code,
// no event-log line, no box), closed when the reader goes; pixel rounding and the
// frame of the "InRect" forms.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/MainWindow.h"
#include "core/ScreenPixels.h"
#include "platform/Files.h"
#include "ui/ViewTransform.h"

namespace zevo {

class PreviewFile {
public:
    // Opens the existing file read only; Open() tells whether that worked.
    explicit PreviewFile(const std::string& name) {
        if (platform::OpenFile(name, platform::Access::ReadOnly, handle_) != platform::kErrNone) {
            handle_ = platform::kNoHandle;
            return;
        }
        if (platform::FileSize(handle_, size_) != platform::kErrNone) size_ = 0;
    }
    ~PreviewFile() {
        if (handle_ != platform::kNoHandle) platform::CloseFile(handle_);
    }
    PreviewFile(const PreviewFile&) = delete;
    PreviewFile& operator=(const PreviewFile&) = delete;

    bool Open() const { return handle_ != platform::kNoHandle; }
    int64_t Size() const { return size_; }
    // Reads up to count bytes from the offset; the number of bytes read (0 on failure).
    size_t ReadAt(int64_t offset, void* buffer, size_t count) {
        if (!Open() || offset < 0 || platform::SeekFile(handle_, offset) != platform::kErrNone) return 0;
        return Read(buffer, count);
    }
    // Reads on from the current position.
    size_t Read(void* buffer, size_t count) {
        size_t done = 0;
        if (!Open() || platform::ReadFile(handle_, buffer, count, done) != platform::kErrNone) return 0;
        return done;
    }
    // True when exactly count bytes came.
    bool ReadExactAt(int64_t offset, void* buffer, size_t count) { return ReadAt(offset, buffer, count) == count; }

private:
    platform::FileHandle handle_ = platform::kNoHandle;
    int64_t size_ = 0;
};

// Screen coordinates handed to the drawing primitives stay within this limit.
inline constexpr double kPreviewPixelLimit = 32000.0;

// Rounded to the nearest pixel (halves to even), kept within the pixel limit.
inline int PreviewPixelOf(double v) {
    if (!(v == v)) return -static_cast<int>(kPreviewPixelLimit);
    return static_cast<int>(std::nearbyint(std::clamp(v, -kPreviewPixelLimit, kPreviewPixelLimit)));
}

// Runs a preview inside the frame of the rectangle: the drawing window is its inside,
// the routine gets the rectangle 2 pixels smaller (or, with shiftOnly, moved one pixel
// right and down).
template <typename Draw>
void DrawInsideFrame(const TScreenRect& rect, Draw draw, bool shiftOnly = false) {
    PumpMessages();
    SetClipWindow(rect.X1 + 1, rect.Y1 + 1, rect.X2 - 1, rect.Y2 - 1);
    TScreenRect inner = rect;
    if (shiftOnly) {
        inner.X1 = static_cast<int16_t>(rect.X1 + 1);
        inner.Y1 = static_cast<int16_t>(rect.Y1 + 1);
    } else {
        inner.X2 = static_cast<int16_t>(rect.X2 - 2);
        inner.Y2 = static_cast<int16_t>(rect.Y2 - 2);
    }
    draw(inner);
    ResetClipWindow();
}

}  // namespace zevo
