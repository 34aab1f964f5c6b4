// Pictures in panels: the small pictures that dialogs and menus show beside their fields
// (drawings of a tool or an operation, logos, icons). They come from three sources:
// named bitmaps of the program (core/NamedBitmaps.h), 8-bit BMP files in the program
// folder (often with a transparent background colour), and entries of the picture
// archives, which are extracted into a temporary file of the current folder, drawn and
// deleted:
//
//   "_BildDat" + extension    DrawPictureFromArchive
//   "_BildDath" + extension   the extracted entry of DrawArchivePicture
//   "_BildDat.BMP"            a GIF entry converted to BMP for DrawArchivePicture
//
// 8-bit BMP files are read with a fixed head of 1078 bytes: the 14-byte file header, the
// 40-byte bitmap header and 256 colour entries (blue, green, red, 0). Rows are stored
// bottom-up, each padded to a multiple of 4 bytes, from the offset the file header gives.
// A missing file, an archive without the entry, or a BMP that is not an uncompressed
// 8-bit picture narrower than 8192 pixels draws nothing and reports nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zevo {

#pragma pack(push, 1)

// The head of the 8-bit BMP files drawn here.
struct TBmpFile8Head {
    char magic[2];         // "BM"
    uint32_t fileSize;
    uint32_t reserved;
    uint32_t pixelOffset;  // where the rows begin
    uint32_t headerSize;
    int32_t width;
    int32_t height;        // rows stored bottom-up when positive
    uint16_t planes;
    uint16_t bitCount;
    uint32_t compression;
    uint32_t imageSize;
    int32_t xPelsPerMeter;
    int32_t yPelsPerMeter;
    uint32_t coloursUsed;
    uint32_t coloursImportant;
    uint8_t colours[256][4];  // blue, green, red, 0
};
static_assert(sizeof(TBmpFile8Head) == 1078);
static_assert(offsetof(TBmpFile8Head, pixelOffset) == 10 && offsetof(TBmpFile8Head, width) == 18);
static_assert(offsetof(TBmpFile8Head, bitCount) == 28 && offsetof(TBmpFile8Head, compression) == 30);
static_assert(offsetof(TBmpFile8Head, colours) == 54);

#pragma pack(pop)

// Key of DrawBmpFile8 that makes the colour of the picture's top-left pixel transparent.
inline constexpr int16_t kTransparentTopLeft = 256;
// Widths from this value up are refused.
inline constexpr int32_t kBmpFile8WidthLimit = 8192;

// Draws an 8-bit BMP file with its top-left corner at (x, y): at most maxWidth pixels of
// each row (but no more than the row's stored bytes, so the filler bytes of a row are
// drawn as pixels when maxWidth exceeds the width) and the rows 0 ... maxHeight from the
// top, as far as the picture has them. With key 256 the pixels of the top-left pixel's
// index are left out and every drawn colour channel c becomes
// c / brightness + 255 - 256 / brightness, rounded and limited to 0 ... 255 (1.0 leaves
// the colours alone, larger values lighten). Any other key draws every pixel as stored.
void DrawBmpFile8(const std::string& fileName, int16_t key, int16_t x, float brightness, int16_t y, int16_t maxWidth,
                  int16_t maxHeight);
// Erases the file when it exists (DeleteFileIfExists under the name the panel pictures
// use).
void DeleteFileIfPresent(const std::string& fileName);
// Draws a GIF or BMP entry of a picture archive through a BMP file, as DrawBmpFile8 with
// key 256: a GIF entry is converted into "_BildDat.BMP", a BMP entry is drawn as
// extracted. Every temporary file is deleted afterwards; an entry of any other kind
// draws nothing.
void DrawArchivePicture(const std::string& archiveName, const std::string& entryName, int16_t x, int16_t y,
                        int16_t maxWidth, int16_t maxHeight, float brightness);
// Draws an entry of "ZVSBiPrg.DAT" (width x height pixels) into the bottom right corner of
// the rectangle, only when it fits with its margins: margin >= 0 keeps margin + 15
// pixels left and right and 31 above and below, and places the picture 15 pixels above
// the bottom; a negative margin keeps 5 pixels on every side.
void DrawArchivePictureFitted(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const std::string& entryName,
                              float brightness, int16_t width, int16_t height, int16_t margin);
// Extracts the entry into "_BildDat" + its extension and draws it scaled into the box
// (x, y)-(x + width, y + height) (DrawPictureFileScaled); the file is deleted afterwards.
void DrawPictureFromArchive(const std::string& archiveName, const std::string& entryName, int16_t x, int16_t y,
                            int16_t width, int16_t height);
// The picture routine of forms and menus, by the last four characters of the name,
// compared exactly: ".hpx" and ".BMP" DrawBmpFile8 (brightness 1.0), ".GIF" and ".JPG"
// DrawPictureFromArchive from "ZVSBild.DAT", anything else the named bitmap of that name
// copied into the box.
void DrawPictureFile(const std::string& name, int16_t x, int16_t y, int16_t width, int16_t height, int16_t key);

}  // namespace zevo
