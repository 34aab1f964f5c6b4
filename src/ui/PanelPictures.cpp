#include "ui/PanelPictures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/NamedBitmaps.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/BitmapFiles.h"
#include "platform/Files.h"
#include "ui/PictureArchive.h"
#include "ui/Pictures.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

constexpr char kDrawTemporary[] = "_BildDat";
constexpr char kExtractTemporary[] = "_BildDath";
constexpr char kConvertedGif[] = "_BildDat.BMP";

// An open picture file, closed when it goes out of scope.
class TPictureFile {
public:
    explicit TPictureFile(const std::string& name) {
        if (platform::OpenFile(name, platform::Access::ReadOnly, handle_) != 0) handle_ = platform::kNoHandle;
        if (handle_ != platform::kNoHandle && platform::FileSize(handle_, size_) != 0) size_ = 0;
    }
    ~TPictureFile() {
        if (handle_ != platform::kNoHandle) platform::CloseFile(handle_);
    }
    TPictureFile(const TPictureFile&) = delete;
    TPictureFile& operator=(const TPictureFile&) = delete;

    bool IsOpen() const { return handle_ != platform::kNoHandle; }
    // Reads count bytes at the offset; false unless all of them lie in the file.
    bool ReadAt(int64_t offset, void* buffer, size_t count) {
        if (offset < 0 || offset + static_cast<int64_t>(count) > size_) return false;
        size_t done = 0;
        return platform::SeekFile(handle_, offset) == 0 && platform::ReadFile(handle_, buffer, count, done) == 0 &&
               done == count;
    }

private:
    platform::FileHandle handle_ = platform::kNoHandle;
    int64_t size_ = 0;
};

// The head test: "BM", one plane, 8 bits per pixel, no compression, a width below 8192.
// A picture without rows or columns, or stored top-down, has nothing to draw either.
bool IsDrawableHead(const TBmpFile8Head& head) {
    return head.magic[0] == 'B' && head.magic[1] == 'M' && head.planes == 1 && head.bitCount == 8 &&
           head.compression == 0 && head.width > 0 && head.width < kBmpFile8WidthLimit && head.height > 0;
}

// A colour channel lightened by the factor: c / f + 255 - 256 / f, rounded, kept within
// 0 ... 255 (factors below 1 would leave that range).
uint8_t Lighten(uint8_t c, float f) {
    const double v = std::nearbyint(c / static_cast<double>(f) + 255.0 - 256.0 / static_cast<double>(f));
    return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
}

// The 256 colours of the head as pixel values 0x00RRGGBB, lightened when f is not 1.
void MakePixelTable(const TBmpFile8Head& head, bool lighten, float f, uint32_t (&pixels)[256]) {
    for (int i = 0; i < 256; ++i) {
        uint8_t blue = head.colours[i][0], green = head.colours[i][1], red = head.colours[i][2];
        if (lighten) {
            red = Lighten(red, f);
            green = Lighten(green, f);
            blue = Lighten(blue, f);
        }
        pixels[i] = (static_cast<uint32_t>(red) << 16) | (static_cast<uint32_t>(green) << 8) | blue;
    }
}

// Draws pixels first ... first + count - 1 of a row of indices as one raster at (x + first, y).
void DrawRun(const uint8_t* indices, int first, int count, const uint32_t (&pixels)[256], int x, int y,
             std::vector<uint8_t>& raster) {
    AllocPixelRow(raster, count);
    for (int i = 0; i < count; ++i) SetRowPixel(raster, i, pixels[indices[first + i]]);
    DrawPixelRow(raster, x + first, y);
}

// The entry's extension with its dot, as the entry name writes it.
std::string ExtensionOf(const std::string& name) { return GetFileNamePart(name, 'E'); }

}  // namespace

void DrawBmpFile8(const std::string& fileName, int16_t key, int16_t x, float brightness, int16_t y, int16_t maxWidth,
                  int16_t maxHeight) {
    if (fileName.empty()) return;
    TPictureFile file(fileName);
    if (!file.IsOpen()) return;
    TBmpFile8Head head;
    if (!file.ReadAt(0, &head, sizeof head) || !IsDrawableHead(head)) return;

    // Fields of the packed head are copied before use: they are not aligned.
    const int32_t imageWidth = head.width, imageHeight = head.height;
    const int64_t pixelOffset = head.pixelOffset;
    const int32_t rowBytes = (imageWidth + 3) / 4 * 4;
    const int width = std::min<int>(maxWidth, rowBytes);
    const int lastRow = std::min<int>(maxHeight, imageHeight);  // rows 0 ... lastRow from the top
    if (width <= 0 || lastRow < 0) return;
    auto storedRowAt = [&](int32_t stored) { return pixelOffset + static_cast<int64_t>(stored) * rowBytes; };

    const bool keyed = key == kTransparentTopLeft;
    int transparent = -1;
    if (keyed) {
        uint8_t topLeft = 0;
        if (!file.ReadAt(storedRowAt(imageHeight - 1), &topLeft, 1)) return;
        transparent = topLeft;
    }
    uint32_t pixels[256];
    MakePixelTable(head, keyed && brightness != 1.0f, brightness, pixels);

    std::vector<uint8_t> indices(static_cast<size_t>(width));
    std::vector<uint8_t> raster;
    for (int k = 0; k <= lastRow && k < imageHeight; ++k) {
        // Rows that do not lie wholly in a cut-off file are left out.
        if (!file.ReadAt(storedRowAt(imageHeight - 1 - k), indices.data(), indices.size())) continue;
        if (!keyed) {
            DrawRun(indices.data(), 0, width, pixels, x, y + k, raster);
            continue;
        }
        for (int i = 0; i < width;) {
            if (indices[static_cast<size_t>(i)] == transparent) {
                ++i;
                continue;
            }
            int end = i;
            while (end < width && indices[static_cast<size_t>(end)] != transparent) ++end;
            DrawRun(indices.data(), i, end - i, pixels, x, y + k, raster);
            i = end;
        }
    }
}

void DeleteFileIfPresent(const std::string& fileName) { DeleteFileIfExists(fileName); }

void DrawArchivePicture(const std::string& archiveName, const std::string& entryName, int16_t x, int16_t y,
                        int16_t maxWidth, int16_t maxHeight, float brightness) {
    const std::string extension = ExtensionOf(entryName);
    const std::string temporary = kExtractTemporary + extension;
    const bool found = ExtractArchivePicture(archiveName, entryName, temporary);
    const std::string kind = UpperCaseLetters(extension);
    if (found && FileOrMatchExists(temporary)) {
        if (kind == ".GIF") {
            DeleteFileIfPresent(kConvertedGif);
            ConvertGifToBmp(temporary, kConvertedGif);
            DeleteFileIfPresent(temporary);
            DrawBmpFile8(kConvertedGif, kTransparentTopLeft, x, brightness, y, maxWidth, maxHeight);
            DeleteFileIfPresent(kConvertedGif);
        } else if (kind == ".BMP") {
            // A BMP entry is drawn as it was extracted.
            DrawBmpFile8(temporary, kTransparentTopLeft, x, brightness, y, maxWidth, maxHeight);
        }
    }
    // Whatever the entry was, no temporary file stays behind.
    DeleteFileIfPresent(temporary);
}

void DrawArchivePictureFitted(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const std::string& entryName,
                              float brightness, int16_t width, int16_t height, int16_t margin) {
    int mx = 5, my = 5, offset = 5;
    if (margin >= 0) {
        mx = margin + 15;
        my = 31;
        offset = 15;
    }
    if (width < x2 - x1 - 2 * mx && height < y2 - y1 - 2 * my)
        DrawArchivePicture(kProgramPictureArchive, entryName, static_cast<int16_t>(x2 - width - mx),
                           static_cast<int16_t>(y2 - height - offset), width, height, brightness);
}

void DrawPictureFromArchive(const std::string& archiveName, const std::string& entryName, int16_t x, int16_t y,
                            int16_t width, int16_t height) {
    const std::string temporary = kDrawTemporary + ExtensionOf(entryName);
    if (ExtractArchivePicture(archiveName, entryName, temporary) && FileOrMatchExists(temporary)) {
        const TScreenRect box{1, x, y, static_cast<int16_t>(x + width), static_cast<int16_t>(y + height)};
        DrawPictureFileScaled(temporary, box, 0);
    }
    // The extraction leaves an empty file also when the entry is missing.
    DeleteFileIfPresent(temporary);
}

void DrawPictureFile(const std::string& name, int16_t x, int16_t y, int16_t width, int16_t height, int16_t key) {
    const std::string last4 = name.size() >= 4 ? name.substr(name.size() - 4) : name;
    if (last4 == ".hpx" || last4 == ".BMP")
        DrawBmpFile8(name, key, x, 1.0f, y, width, height);
    else if (last4 == ".GIF" || last4 == ".JPG")
        DrawPictureFromArchive(kFormPictureArchive, name, x, y, width, height);
    else
        DrawBitmapResource(x, y, width, height, name, platform::SRCCOPY);
}

}  // namespace zevo
