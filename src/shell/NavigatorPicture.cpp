#include "shell/NavigatorPicture.h"

#include <algorithm>
#include <cstring>

#include "core/ScreenPixels.h"
#include "platform/Files.h"
#include "ui/Palettes.h"

namespace zevo {

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderMin = 40;
constexpr uint8_t kFirstHiddenColour = 244;
constexpr size_t kHeightTableSize = 65536;

uint32_t U32(const uint8_t* p) {
    uint32_t v = 0;
    std::memcpy(&v, p, sizeof v);
    return v;
}
uint16_t U16(const uint8_t* p) {
    uint16_t v = 0;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The whole file; false when it cannot be read whole or is larger than any picture the
// pages use can be (8191 x 8191 pixels and a palette).
bool ReadPictureFile(const std::string& name, std::vector<uint8_t>& bytes) {
    platform::FileHandle handle = platform::kNoHandle;
    if (platform::OpenFile(name, platform::Access::ReadOnly, handle) != 0) return false;
    int64_t size = 0;
    bool ok = platform::FileSize(handle, size) == 0 && size >= 0 && size <= int64_t{70} * 1024 * 1024;
    if (ok) {
        bytes.resize(static_cast<size_t>(size));
        size_t done = 0;
        ok = platform::ReadFile(handle, bytes.data(), bytes.size(), done) == 0 && done == bytes.size();
    }
    platform::CloseFile(handle);
    return ok;
}

}  // namespace

bool ParseNavigatorPicture(const uint8_t* data, size_t size, int32_t maxRows, int32_t maxWidth,
                           TNavigatorPicture& picture) {
    picture = TNavigatorPicture{};
    if (data == nullptr || size < kFileHeaderSize + kInfoHeaderMin) return false;
    if (data[0] != 'B' || data[1] != 'M') return false;
    const uint32_t pixelOffset = U32(data + 10);
    const uint32_t infoSize = U32(data + 14);
    if (infoSize < kInfoHeaderMin || infoSize > size - kFileHeaderSize) return false;
    int32_t width = 0, height = 0;
    std::memcpy(&width, data + 18, 4);
    std::memcpy(&height, data + 22, 4);
    const uint16_t planes = U16(data + 26);
    const uint16_t bits = U16(data + 28);
    const uint32_t compression = U32(data + 30);
    if (planes != 1 || bits != 8 || compression != 0) return false;
    if (width <= 0 || width >= kNavigatorPictureMaxWidth || height <= 0) return false;
    if (pixelOffset < kFileHeaderSize + infoSize || pixelOffset > size) return false;
    const uint64_t stride = (static_cast<uint64_t>(width) + 3) & ~uint64_t{3};
    // The whole pixel area must be in the file: one cut short is damaged.
    if (stride * static_cast<uint64_t>(height) > size - pixelOffset) return false;
    const int32_t rows = std::clamp(maxRows, 0, height);
    const int32_t columns = std::clamp(maxWidth, 0, width);
    picture.Width = columns;
    picture.Rows = rows;
    picture.Indices.resize(static_cast<size_t>(rows) * static_cast<size_t>(columns));
    if (picture.Indices.empty()) return true;  // no row or no pixel asked for: nothing to copy
    // File row r (from the bottom) becomes row rows - 1 - r of the drawn part.
    for (int32_t r = 0; r < rows; ++r) {
        const uint8_t* src = data + pixelOffset + stride * static_cast<uint64_t>(r);
        std::memcpy(picture.Indices.data() + static_cast<size_t>(rows - 1 - r) * static_cast<size_t>(columns), src,
                    static_cast<size_t>(columns));
    }
    return true;
}

void DrawNavigatorPicture(const std::string& file, int16_t x, int16_t y, int16_t height, int16_t width) {
    std::vector<uint8_t> bytes;
    if (file.empty() || !ReadPictureFile(file, bytes)) return;  // a missing file does not open
    TNavigatorPicture picture;
    if (!ParseNavigatorPicture(bytes.data(), bytes.size(), height, width, picture)) return;
    std::vector<uint8_t> grey(kHeightTableSize);
    BuildHeightColourTable(255, 0, grey.data());
    for (int32_t r = 0; r < picture.Rows; ++r)
        for (int32_t c = 0; c < picture.Width; ++c) {
            const uint8_t colour = grey[picture.Indices[static_cast<size_t>(r) * picture.Width + c]];
            if (colour < kFirstHiddenColour) DrawPixelPalette(x + c, y + r, colour);
        }
}

}  // namespace zevo
