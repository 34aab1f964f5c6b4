// Picture files: decoding BMP, GIF and JPEG into device-independent bitmaps, encoding
// BMP, JPEG and GIF, and the header fields of BMP files read from their own bytes.
//
// BMP and JPEG are decoded by Qt's picture classes (JPEG through libjpeg). Qt turns
// 15-, 16- and 32-bit BMPs into one 32-bit form, so the pixel format of a BMP is read
// from the file's header and its scan lines are rebuilt in that format. GIFs are
// decoded with giflib, which keeps the palette indices that Qt would lose. Writing:
// BMP and JPEG through Qt, GIF through giflib.
//
// Every file is hostile: sizes are checked against the header and against the limits
// below before anything is allocated; a damaged file gives an error, never a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Dc.h"

namespace zevo::platform {

// The pixel formats of a bitmap object. Device is the screen-dependent format (never
// produced by the decoders); Custom any other layout (16-bit pixels with unusual
// masks, 2- or 64-bit pixels).
enum class PixelFormat : uint8_t { Device, Bits1, Bits4, Bits8, Bits15, Bits16, Bits24, Bits32, Custom };

// A bitmap in memory: rows top row first, each `stride` bytes in the layout of its
// format: 1 bit (most significant bit leftmost), 4 bits (high nibble left), 8 bits
// (palette index), 15 bits (16-bit little-endian: blue bits 0-4, green 5-9, red
// 10-14), 16 bits (blue 0-4, green 5-10, red 11-15), 24 bits (blue, green, red),
// 32 bits (blue, green, red, a fourth byte). Indexed formats carry 2, 16 or 256
// palette entries. A Custom bitmap has its size but no rows.
struct DecodedBitmap {
    PixelFormat format = PixelFormat::Custom;
    int32_t width = 0;
    int32_t height = 0;
    size_t stride = 0;
    std::vector<PaletteEntry> palette;
    std::vector<uint8_t> bits;

    bool HasRows() const { return !bits.empty(); }
    // Row j (0 = top); the caller keeps j within 0 ... height - 1.
    const uint8_t* ScanLine(int32_t j) const { return bits.data() + static_cast<size_t>(j) * stride; }
};

enum class ImageFileType : uint8_t { Bmp, Gif, Jpeg };

enum class ImageError : uint8_t {
    None,
    FileMissing,  // no such file
    ReadFailed,   // the file could not be read
    NotDecodable, // not a picture of the asked type, or damaged
    TooLarge,     // dimensions or file size beyond the limits below
    WriteFailed,  // the picture could not be encoded or written
    Truncated,    // the file ends before the picture does (a JPEG without its end marker)
};
// A short English name of the error, for logs and test output.
const char* ImageErrorName(ImageError error);
// False when JPEG data ends before its end-of-picture marker: the decoder takes a file cut
// short without an error and makes up the rows it lacks, so the readers ask this first.
// Data that is no JPEG, or whose segments do not chain, is left to the decoder (true).
bool JpegEndsWhole(const uint8_t* data, size_t size);

// Limits for pictures read: each side and the pixel count (about 7,000 x 7,000), and
// the size of a picture file.
inline constexpr int32_t kMaxImageSide = 65535;
inline constexpr int64_t kMaxImagePixels = 50'000'000;
inline constexpr int64_t kMaxImageFileBytes = 512LL * 1024 * 1024;

// ---- Header fields -----------------------------------------------------------------

// The header of a BMP file as stored in it (bitmap file header and the core, info or
// later info header). Height is negative for top-down files. Masks are those of a
// BI_BITFIELDS file, or the implied masks of 16-bit files without them (5-5-5).
struct BmpHeaderInfo {
    uint32_t pixelOffset = 0;  // where the pixel rows begin in the file
    uint32_t headerSize = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t redMask = 0, greenMask = 0, blueMask = 0;
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    PixelFormat format = PixelFormat::Custom;  // what a bitmap object makes of it
};
// False when the bytes are not a BMP header (magic, header size, short file).
bool ReadBmpHeader(const uint8_t* data, size_t size, BmpHeaderInfo& info);

// ---- Decoding ------------------------------------------------------------------------

// Decodes a picture of the given type from memory. BMP keeps the pixel format of its
// header; a GIF gives its first image as an 8-bit bitmap (the image placed on its
// logical screen, the rest in the background colour; 256 palette entries, unused ones
// black); a JPEG a 24-bit bitmap. On an error the bitmap is empty.
ImageError DecodeImage(const uint8_t* data, size_t size, ImageFileType type, DecodedBitmap& bitmap);
// The same for a file, named in the program's notation (read through the file seam).
ImageError LoadImageFile(const std::string& name, ImageFileType type, DecodedBitmap& bitmap);
// The bytes of a picture file as LoadImageFile reads them (empty on an error).
ImageError ReadPictureFile(const std::string& name, std::vector<uint8_t>& bytes);

// A JPEG decoded from memory as DecodeImage decodes it, its rows read one by one as
// 32-bit pixels (blue, green, red, a fourth byte) with no 24-bit bitmap of the whole
// picture made beside the decoded one. Width and height 0 after an error. A grey or
// colour (YCbCr, RGB) picture is decoded row by row as the rows are asked for, from a
// copy of the data, and never held whole; rows asked in order cost one decoding.
class JpegRows {
public:
    JpegRows();
    ~JpegRows();
    JpegRows(const JpegRows&) = delete;
    JpegRows& operator=(const JpegRows&) = delete;
    ImageError Decode(const uint8_t* data, size_t size);
    int32_t Width() const;
    int32_t Height() const;
    // Row j (0 = top, 0 <= j < Height()), valid until the next call; nullptr when the
    // decoder failed on the way to it (Failed() is then true and stays so).
    const uint8_t* Row(int32_t j);
    bool Failed() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A picture file decoded by Qt shrunk to fit width x height while it is read (the JPEG
// decoder scales in its transform, so a large photo is never held whole), as a 32-bit
// bitmap; a picture that fits is decoded at its own size. False when the file gives no
// picture or has more than kMaxImagePixels pixels.
bool DecodeImageFileScaled(const std::string& name, int width, int height, DecodedBitmap& bitmap);

// ---- Encoding ------------------------------------------------------------------------

// Encodes an 8-, 24- or 32-bit bitmap (BMP keeps 8 bits with the palette, and writes
// 24 bits for the others; JPEG with the quality 1 ... 100; GIF with the palette of an
// 8-bit bitmap, or with at most 256 colours taken from the picture).
ImageError EncodeImage(const DecodedBitmap& bitmap, ImageFileType type, int quality, std::vector<uint8_t>& out);
// Encodes and writes the file: first to a temporary file beside it, synced to the disk,
// then renamed (ReplaceFileDurably), so that a failed save or a power loss leaves an
// existing file as it was.
ImageError SaveImageFile(const std::string& name, const DecodedBitmap& bitmap, ImageFileType type, int quality);
// The whole image of a context as a 24-bit bitmap (palette-relative pixels resolved).
bool CaptureDc(Dc* dc, DecodedBitmap& bitmap);

}  // namespace zevo::platform
