/*
 * Turns BMP, GIF and JPEG bytes into bitmaps with their own rows and palette, and bitmaps back
 * into such files. BMP, and JPEG read whole, go through Qt and are then rebuilt in the bitmap's
 * pixel format, while GIF goes through giflib in both directions. A second JPEG path hands out one
 * row at a time from libjpeg and falls back to a whole Qt picture when libjpeg declines. Size
 * limits are checked before rows are allocated, and a failed decode leaves the result empty.
 * Saving encodes in memory first, writes a temporary file beside the target and then puts it in
 * the target's place.
 */
#include "platform/Images.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <gif_lib.h>

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/DcQt.h"
#include "platform/Files.h"

namespace zevo::platform {

const char* ImageErrorName(ImageError error) {
    switch (error) {
        case ImageError::None: return "none";
        case ImageError::FileMissing: return "file missing";
        case ImageError::ReadFailed: return "read failed";
        case ImageError::NotDecodable: return "not decodable";
        case ImageError::TooLarge: return "too large";
        case ImageError::WriteFailed: return "write failed";
        case ImageError::Truncated: return "truncated";
    }
    // Reached only by a value that matches none of the cases above.
    return "unknown";
}

namespace {

// Put together byte by byte, so p needs no alignment and the host's byte order does not matter:
// the bytes 34 12 give 0x1234.
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or more
// would be shifted into the sign bit.
uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// The two compression codes of a BMP header whose rows are stored plainly, so that DecodeBmp can
// work out how many bytes they take.
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;
// The info header starts right after these 14 bytes, and its field offsets in ReadBmpHeader count
// from there.
constexpr size_t kFileHeaderSize = 14;

// Whether a picture of this size may be decoded.
bool SizeAllowed(int64_t width, int64_t height) {
    // The sides are tested first, so the product is only taken of two numbers already within the
    // side limit. The parameters are 64-bit so that callers can pass sums and negated heights
    // unclipped.
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= kMaxImagePixels;
}

// Bytes of one row without the padding to four bytes that BMP files have: 9 pixels take 2 bytes at
// 1 bit, 5 pixels take 3 bytes at 4 bits. A format without rows gives 0.
size_t StrideOf(PixelFormat format, int32_t width) {
    const size_t w = static_cast<size_t>(width);
    switch (format) {
        case PixelFormat::Bits1: return (w + 7) / 8;
        case PixelFormat::Bits4: return (w + 1) / 2;
        case PixelFormat::Bits8: return w;
        case PixelFormat::Bits15:
        case PixelFormat::Bits16: return 2 * w;
        case PixelFormat::Bits24: return 3 * w;
        case PixelFormat::Bits32: return 4 * w;
        default: return 0;
    }
}

// Sets size, stride and zeroed rows but leaves the palette to the caller. The zeros matter:
// RebuildRows ORs 1- and 4-bit pixels into the bytes. Both sides must be positive and already
// checked against the limits, since the height is cast to an unsigned size here.
void AllocateRows(DecodedBitmap& bitmap, PixelFormat format, int32_t width, int32_t height) {
    bitmap.format = format;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.stride = StrideOf(format, width);
    bitmap.bits.assign(bitmap.stride * static_cast<size_t>(height), 0);
}

// The colour table of an indexed Qt image as palette entries, padded with black (or cut)
// to count entries.
std::vector<PaletteEntry> PaletteOf(const QImage& image, size_t count) {
    std::vector<PaletteEntry> palette(count);
    const QList<QRgb> table = image.colorTable();
    for (size_t i = 0; i < count && i < static_cast<size_t>(table.size()); ++i) {
        const QRgb c = table[static_cast<qsizetype>(i)];
        palette[i] = PaletteEntry{static_cast<uint8_t>(qRed(c)), static_cast<uint8_t>(qGreen(c)),
                                  static_cast<uint8_t>(qBlue(c)), 0};
    }
    return palette;
}

// The palette index of pixel x in a row of an indexed Qt image.
int IndexInRow(const QImage& image, const uchar* row, int x) {
    // Format_Mono keeps the leftmost pixel in the top bit, Format_MonoLSB in the lowest: pixel 10
    // is in byte 1, at bit 5 in the first and bit 2 in the second. The default reads one byte per
    // pixel, so callers must let in no other layout than Format_Indexed8.
    switch (image.format()) {
        case QImage::Format_Mono: return (row[x >> 3] >> (7 - (x & 7))) & 1;
        case QImage::Format_MonoLSB: return (row[x >> 3] >> (x & 7)) & 1;
        default: return row[x];
    }
}

// Rebuilds the scan lines of a decoded Qt image in the pixel format the file's header
// gives. Qt keeps palette indices for 1-, 4- and 8-bit files and widens 15- and 16-bit
// pixels to 8 bits per channel, so the top bits of each channel are the file's fields.
ImageError RebuildRows(QImage image, PixelFormat format, DecodedBitmap& bitmap) {
    const int32_t width = image.width();
    const int32_t height = image.height();
    switch (format) {
        case PixelFormat::Bits1:
        case PixelFormat::Bits4:
        case PixelFormat::Bits8: {
            // IndexInRow can only read these three layouts; a picture that Qt gave without palette
            // indices cannot be put back into an indexed format.
            if (image.format() != QImage::Format_Mono && image.format() != QImage::Format_MonoLSB &&
                image.format() != QImage::Format_Indexed8)
                return ImageError::NotDecodable;
            // One entry for each index the depth can hold, so that a stored index finds a palette
            // entry even when Qt's table is shorter.
            const size_t entries = format == PixelFormat::Bits1 ? 2 : format == PixelFormat::Bits4 ? 16 : 256;
            AllocateRows(bitmap, format, width, height);
            bitmap.palette = PaletteOf(image, entries);
            for (int32_t y = 0; y < height; ++y) {
                const uchar* src = image.constScanLine(y);
                uint8_t* dst = bitmap.bits.data() + static_cast<size_t>(y) * bitmap.stride;
                for (int32_t x = 0; x < width; ++x) {
                    const int index = IndexInRow(image, src, x);
                    if (format == PixelFormat::Bits1) {
                        // The leftmost pixel goes to the top bit: pixel 10 sets 0x80 >> 2 = 0x20
                        // in byte 1. A 0 needs no write because the rows start zeroed.
                        if (index & 1) dst[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
                    } else if (format == PixelFormat::Bits4) {
                        // Even pixels take the high half of the byte and odd ones the low half:
                        // pixel 5 goes to the low half of byte 2.
                        dst[x >> 1] |= static_cast<uint8_t>((index & 0x0F) << ((x & 1) ? 0 : 4));
                    } else {
                        dst[x] = static_cast<uint8_t>(index);
                    }
                }
            }
            return ImageError::None;
        }
        case PixelFormat::Bits15:
        case PixelFormat::Bits16:
        case PixelFormat::Bits24:
        case PixelFormat::Bits32: {
            // These two layouts hold each pixel as one QRgb, which the cast of the scan line below
            // depends on; any other layout is converted first.
            if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
                image = image.convertToFormat(QImage::Format_ARGB32);
            if (image.isNull()) return ImageError::NotDecodable;
            AllocateRows(bitmap, format, width, height);
            for (int32_t y = 0; y < height; ++y) {
                const auto* src = reinterpret_cast<const QRgb*>(image.constScanLine(y));
                uint8_t* dst = bitmap.bits.data() + static_cast<size_t>(y) * bitmap.stride;
                for (int32_t x = 0; x < width; ++x) {
                    const QRgb c = src[x];
                    const unsigned r = qRed(c), g = qGreen(c), b = qBlue(c);
                    if (format == PixelFormat::Bits15 || format == PixelFormat::Bits16) {
                        // Red 255, green 128, blue 0 becomes 31, 16, 0 and 0x7E00 in 15 bits. In
                        // 16 bits green keeps six bits, so the fields are 31, 32, 0 and the value
                        // is 0xFC00.
                        const unsigned v = format == PixelFormat::Bits15
                                               ? ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3)
                                               : ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
                        // Low byte first, the order in which RgbAt reads the value back through
                        // Le16.
                        dst[2 * x] = static_cast<uint8_t>(v);
                        dst[2 * x + 1] = static_cast<uint8_t>(v >> 8);
                    } else if (format == PixelFormat::Bits24) {
                        dst[3 * x] = static_cast<uint8_t>(b);
                        dst[3 * x + 1] = static_cast<uint8_t>(g);
                        dst[3 * x + 2] = static_cast<uint8_t>(r);
                    } else {
                        dst[4 * x] = static_cast<uint8_t>(b);
                        dst[4 * x + 1] = static_cast<uint8_t>(g);
                        dst[4 * x + 2] = static_cast<uint8_t>(r);
                        // For a picture in Format_RGB32 this byte is 255, as Qt keeps the unused
                        // top byte of such pixels set.
                        dst[4 * x + 3] = static_cast<uint8_t>(qAlpha(c));
                    }
                }
            }
            return ImageError::None;
        }
        // This counts as success although no rows are made, so a caller must look at the format
        // before it reads any.
        default:
            // A layout the bitmap object has no rows for: size only.
            bitmap.format = PixelFormat::Custom;
            bitmap.width = width;
            bitmap.height = height;
            return ImageError::None;
    }
}

// Reads a picture with Qt from memory; the allocation limit keeps a damaged header from
// asking for more than the largest picture allowed.
ImageError ReadWithQt(const uint8_t* data, size_t size, const char* format, QImage& image) {
    if (size > static_cast<size_t>(kMaxImageFileBytes)) return ImageError::TooLarge;
    // The limit is in megabytes and holds for every QImageReader of the process, not just the one
    // below. It allows four bytes for each pixel of the largest picture plus 16 MB on top, which
    // also covers the fraction lost in the division.
    QImageReader::setAllocationLimit(static_cast<int>(kMaxImagePixels * 4 / (1024 * 1024) + 16));
    // fromRawData does not copy: the bytes must stay in place while the buffer and the reader use
    // them. Both end with this call, so the caller's data only has to last that long.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return ImageError::NotDecodable;
    QImageReader reader(&buffer, format);
    // Each class reads its own format only: no guessing from the content.
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    // An orientation noted in the file is not applied, so width and height stay those of the
    // stored picture. DecodeBmp compares them with the header, and the libjpeg rows are not turned
    // either.
    reader.setAutoTransform(false);
    // Asked before any pixel is decoded, so an oversized picture is refused early. A format
    // handler may be unable to tell the size in advance, which is why the decoded picture is
    // checked again below.
    const QSize announced = reader.size();
    if (announced.isValid() && !SizeAllowed(announced.width(), announced.height())) return ImageError::TooLarge;
    if (!reader.read(&image) || image.isNull()) return ImageError::NotDecodable;
    if (!SizeAllowed(image.width(), image.height())) return ImageError::TooLarge;
    return ImageError::None;
}

}  // namespace

// Walks the marker segments from the start marker: a segment's length is skipped, a scan's
// entropy-coded bytes are passed over up to the next marker (a 0xFF there is followed by
// 0x00 or a restart marker), until the end marker. Running out of bytes first means the
// file was cut; data that is no JPEG or whose segments do not chain is left to the decoder.
bool JpegEndsWhole(const uint8_t* data, size_t size) {
    // True here means only that no cut was found. Data that does not begin with the start marker
    // FF D8 passes, so that the decoder's own error is reported instead of a truncation.
    if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8) return true;
    // The usual file ends exactly with the end marker and needs no walk. Only files with something
    // after the marker, or without one, go through the loop.
    if (data[size - 2] == 0xFF && data[size - 1] == 0xD9) return true;
    size_t pos = 2;
    while (pos + 1 < size) {
        // Every pass must begin on a marker. If it does not, the segments do not chain, and the
        // question goes to the decoder.
        if (data[pos] != 0xFF) return true;
        const uint8_t marker = data[pos + 1];
        // Moves on by one byte only, since the second 0xFF may itself be the first byte of a
        // marker.
        if (marker == 0xFF) {  // fill byte
            ++pos;
            continue;
        }
        if (marker == 0xD9) return true;
        // These markers stand alone; taking the next two bytes for a length would throw the walk
        // off the chain.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            pos += 2;
            continue;
        }
        // The file ends inside the length field itself.
        if (pos + 3 >= size) return false;
        // The length is stored high byte first and counts its own two bytes but not the marker. FF
        // E0 00 10 at position 2 has length 16, so the next marker is at 2 + 2 + 16 = 20. A value
        // below 2 cannot be a real length.
        const size_t length = static_cast<size_t>(data[pos + 2]) << 8 | data[pos + 3];
        if (length < 2) return true;
        // A segment that ends exactly at the end of the data is complete; the loop then stops, and
        // the missing end marker gives false.
        if (pos + 2 + length > size) return false;
        pos += 2 + length;
        // Only a scan header is followed by bytes outside any segment.
        if (marker != 0xDA) continue;
        // On a break pos is at the 0xFF of the next marker, where the outer loop takes over; this
        // also serves files with several scans. Without a break the data has run out, and the
        // outer loop ends as well.
        while (pos + 1 < size) {
            const uint8_t next = data[pos + 1];
            if (data[pos] == 0xFF && next != 0x00 && next != 0xFF && !(next >= 0xD0 && next <= 0xD7)) break;
            ++pos;
        }
    }
    return false;
}

namespace {

ImageError DecodeBmp(const uint8_t* data, size_t size, DecodedBitmap& bitmap) {
    BmpHeaderInfo info;
    // The header is read here as well as by Qt because Qt's picture no longer tells which 16-bit
    // layout the file had.
    if (!ReadBmpHeader(data, size, info)) return ImageError::NotDecodable;
    const int64_t width = info.width;
    // Widened before the sign is turned, as the lowest 32-bit value has no positive counterpart. A
    // negative height marks rows stored from the top down.
    const int64_t height = info.height < 0 ? -static_cast<int64_t>(info.height) : info.height;
    if (width <= 0 || height <= 0) return ImageError::NotDecodable;
    if (!SizeAllowed(width, height)) return ImageError::TooLarge;
    // Uncompressed rows must all be in the file (the last one may lack its padding):
    // the decoder would fill missing rows with made-up pixels.
    if (info.compression == kBiRgb || info.compression == kBiBitfields) {
        const int64_t bits = width * info.bitCount;
        // Rows in the file are padded to four bytes. At 5 pixels of 24 bits a row has 120 bits, so
        // the stride is (120 + 31) / 32 * 4 = 16 bytes, but the last row needs only 15: three rows
        // must have 2 * 16 + 15 = 47 bytes after the pixel offset.
        const int64_t stride = (bits + 31) / 32 * 4;
        if (static_cast<int64_t>(info.pixelOffset) + stride * (height - 1) + (bits + 7) / 8 >
            static_cast<int64_t>(size))
            return ImageError::NotDecodable;
    }
    QImage image;
    const ImageError error = ReadWithQt(data, size, "bmp", image);
    if (error != ImageError::None) return error;
    // The format comes from the header and the pixels from Qt, so both must be speaking of the
    // same picture.
    if (image.width() != width || image.height() != height) return ImageError::NotDecodable;
    return RebuildRows(image, info.format, bitmap);
}

ImageError DecodeJpeg(const uint8_t* data, size_t size, DecodedBitmap& bitmap) {
    // Checked first because the decoder may still return a picture for a cut file, and the call
    // would then look like a success.
    if (!JpegEndsWhole(data, size)) return ImageError::Truncated;
    QImage image;
    const ImageError error = ReadWithQt(data, size, "jpeg", image);
    if (error != ImageError::None) return error;
    // Grey pictures become 24-bit as well, so no JPEG gets a palette.
    return RebuildRows(image, PixelFormat::Bits24, bitmap);
}

// ---- GIF through giflib -----------------------------------------------------------------

struct MemoryReader {
    // Not owned: the bytes must outlive the giflib handle that reads them.
    const uint8_t* data;
    size_t size;
    // Stays at or below size, which keeps the subtraction in ReadFromMemory from wrapping.
    size_t pos;
};

int ReadFromMemory(GifFileType* gif, GifByteType* buffer, int count) {
    auto* in = static_cast<MemoryReader*>(gif->UserData);
    if (count <= 0) return 0;
    // At the end of the data this is less than asked for, and in the end 0. giflib takes a short
    // count as a read error, so a cut file fails in the call that ran out of bytes.
    const size_t n = std::min(static_cast<size_t>(count), in->size - in->pos);
    std::memcpy(buffer, in->data + in->pos, n);
    in->pos += n;
    return static_cast<int>(n);
}

// Closes the handle on each of the many ways out of DecodeGif. It is declared after the reader
// there and so destroyed before it. The handle is null when opening failed.
struct GifCloser {
    GifFileType* gif;
    ~GifCloser() {
        int error = 0;
        if (gif) DGifCloseFile(gif, &error);
    }
};

// Skips the sub-blocks of an extension; false on a read error.
bool SkipExtension(GifFileType* gif, GifByteType* block) {
    // giflib sets the block to null at the end of the extension, which ends the loop; an extension
    // without any block does not enter it.
    while (block) {
        if (DGifGetExtensionNext(gif, &block) != GIF_OK) return false;
    }
    return true;
}

ImageError DecodeGif(const uint8_t* data, size_t size, DecodedBitmap& bitmap) {
    // This path does not pass through ReadWithQt, so it needs the file size limit of its own.
    if (size > static_cast<size_t>(kMaxImageFileBytes)) return ImageError::TooLarge;
    MemoryReader reader{data, size, 0};
    int error = 0;
    GifCloser closer{DGifOpen(&reader, ReadFromMemory, &error)};
    GifFileType* gif = closer.gif;
    if (!gif) return ImageError::NotDecodable;

    // Runs over extensions up to the first image. Records after that image are never read, so an
    // animation gives its first frame.
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) != GIF_OK) return ImageError::NotDecodable;
        if (type == TERMINATE_RECORD_TYPE) return ImageError::NotDecodable;  // no image at all
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) != GIF_OK || !SkipExtension(gif, block))
                return ImageError::NotDecodable;
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) return ImageError::NotDecodable;
        // This fills gif->Image, which the code below works from, and readies the decoder for the
        // lines; it must come before DGifGetLine.
        if (DGifGetImageDesc(gif) != GIF_OK) return ImageError::NotDecodable;
        break;
    }

    // The first image, on its logical screen (a screen of size 0 takes the image's).
    const GifImageDesc& desc = gif->Image;
    const int64_t left = desc.Left, top = desc.Top, iw = desc.Width, ih = desc.Height;
    if (iw <= 0 || ih <= 0 || left < 0 || top < 0) return ImageError::NotDecodable;
    int64_t sw = gif->SWidth, sh = gif->SHeight;
    // An image 10 wide at left 5 on a screen of width 0 makes a bitmap 15 wide.
    if (sw <= 0) sw = left + iw;
    if (sh <= 0) sh = top + ih;
    // Both sizes count: the screen decides the size of the bitmap, the image that of the line
    // buffer and the row list. Neither needs to lie within the other.
    if (!SizeAllowed(sw, sh) || !SizeAllowed(iw, ih)) return ImageError::TooLarge;

    // The image's own colour table goes before that of the whole file.
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    AllocateRows(bitmap, PixelFormat::Bits8, static_cast<int32_t>(sw), static_cast<int32_t>(sh));
    bitmap.palette.assign(256, PaletteEntry{});
    if (map && map->Colors) {
        const int count = std::clamp(map->ColorCount, 0, 256);
        for (int i = 0; i < count; ++i)
            bitmap.palette[static_cast<size_t>(i)] =
                PaletteEntry{map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue, 0};
    } else {
        // Without any table the index itself serves as the grey level, so the picture still shows
        // its shapes.
        for (int i = 0; i < 256; ++i) {
            const auto v = static_cast<uint8_t>(i);
            bitmap.palette[static_cast<size_t>(i)] = PaletteEntry{v, v, v, 0};
        }
    }
    // Shows wherever the image does not cover its screen. The value is an index, just like the
    // pixels.
    std::fill(bitmap.bits.begin(), bitmap.bits.end(), static_cast<uint8_t>(gif->SBackGroundColor));

    // Interlaced images come in four passes of rows.
    std::vector<int64_t> order;
    order.reserve(static_cast<size_t>(ih));
    if (desc.Interlace) {
        // Ten rows arrive in the order 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9. The list gives
        // the target row for each line as it is decoded.
        static constexpr int kStart[4] = {0, 4, 2, 1};
        static constexpr int kStep[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int64_t y = kStart[pass]; y < ih; y += kStep[pass]) order.push_back(y);
    } else {
        for (int64_t y = 0; y < ih; ++y) order.push_back(y);
    }
    std::vector<GifPixelType> line(static_cast<size_t>(iw));
    for (const int64_t y : order) {
        // The lines are one continuous compressed stream, so each must be decoded in turn, even
        // one that falls below the screen and is dropped after this.
        if (DGifGetLine(gif, line.data(), static_cast<int>(iw)) != GIF_OK) {
            // A GIF that breaks off gives no picture at all rather than its upper rows.
            bitmap = DecodedBitmap{};
            return ImageError::NotDecodable;
        }
        const int64_t row = top + y;
        if (row >= sh) continue;
        uint8_t* dst = bitmap.bits.data() + static_cast<size_t>(row) * bitmap.stride;
        // Cuts the line at the right edge: on a screen 100 wide, a 20-pixel line at left 90 copies
        // 10. An image wholly to the right gives 0 or less and copies nothing.
        const int64_t n = std::min(iw, sw - left);
        if (n > 0) std::memcpy(dst + left, line.data(), static_cast<size_t>(n));
    }
    return ImageError::None;
}

// ---- Encoding ------------------------------------------------------------------------

// The pixel at x of row j as 0x00RRGGBB (indexed formats through the palette).
uint32_t RgbAt(const DecodedBitmap& bitmap, const uint8_t* row, int32_t x) {
    auto fromPalette = [&](unsigned index) -> uint32_t {
        // An index beyond the palette counts as black.
        if (index >= bitmap.palette.size()) return 0;
        const PaletteEntry& e = bitmap.palette[index];
        return (static_cast<uint32_t>(e.red) << 16) | (static_cast<uint32_t>(e.green) << 8) | e.blue;
    };
    switch (bitmap.format) {
        case PixelFormat::Bits1: return fromPalette((row[x >> 3] >> (7 - (x & 7))) & 1);
        case PixelFormat::Bits4: return fromPalette((x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4);
        case PixelFormat::Bits8: return fromPalette(row[x]);
        case PixelFormat::Bits15: {
            const unsigned v = Le16(row + 2 * x);
            // Each 5-bit field moves to the top of its byte and the low three bits stay 0. 0x7E00
            // gives 0xF88000: a full channel comes back as 248, not 255.
            return (((v >> 10) & 31) << 19) | (((v >> 5) & 31) << 11) | ((v & 31) << 3);
        }
        case PixelFormat::Bits16: {
            const unsigned v = Le16(row + 2 * x);
            // Green has six bits here and moves up by two within its byte: 0xFC00 holds 32, which
            // gives 128.
            return (((v >> 11) & 31) << 19) | (((v >> 5) & 63) << 10) | ((v & 31) << 3);
        }
        case PixelFormat::Bits24:
            return (static_cast<uint32_t>(row[3 * x + 2]) << 16) | (static_cast<uint32_t>(row[3 * x + 1]) << 8) |
                   row[3 * x];
        // The fourth byte is dropped, so alpha does not reach the encoders.
        case PixelFormat::Bits32:
            return (static_cast<uint32_t>(row[4 * x + 2]) << 16) | (static_cast<uint32_t>(row[4 * x + 1]) << 8) |
                   row[4 * x];
        default: return 0;
    }
}

// The encoders read rows without checks of their own and rely on this one. The rows must all be
// there, and a stride may be longer than the width needs but not shorter.
bool Encodable(const DecodedBitmap& bitmap) {
    return bitmap.HasRows() && bitmap.width > 0 && bitmap.height > 0 &&
           bitmap.bits.size() >= bitmap.stride * static_cast<size_t>(bitmap.height) &&
           bitmap.stride >= StrideOf(bitmap.format, bitmap.width);
}

bool IsIndexed(PixelFormat format) {
    return format == PixelFormat::Bits1 || format == PixelFormat::Bits4 || format == PixelFormat::Bits8;
}

// The bitmap as a Qt image: 8-bit indexed with its palette, or 32-bit.
QImage ToQImage(const DecodedBitmap& bitmap) {
    // Bitmaps with 1 or 4 bits do not come here as such, since EncodeImage widens them to 8 bits
    // first.
    if (bitmap.format == PixelFormat::Bits8) {
        QImage image(bitmap.width, bitmap.height, QImage::Format_Indexed8);
        if (image.isNull()) return image;
        QList<QRgb> table;
        for (const PaletteEntry& e : bitmap.palette) table.push_back(qRgb(e.red, e.green, e.blue));
        image.setColorTable(table);
        // Copied row by row because the strides differ: Qt pads rows to four bytes, so a row of 5
        // indices takes 8 bytes there but may take 5 in the bitmap.
        for (int32_t y = 0; y < bitmap.height; ++y)
            std::memcpy(image.scanLine(y), bitmap.ScanLine(y), static_cast<size_t>(bitmap.width));
        return image;
    }
    QImage image(bitmap.width, bitmap.height, QImage::Format_RGB32);
    if (image.isNull()) return image;
    for (int32_t y = 0; y < bitmap.height; ++y) {
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
        const uint8_t* row = bitmap.ScanLine(y);
        for (int32_t x = 0; x < bitmap.width; ++x) dst[x] = 0xFF000000u | RgbAt(bitmap, row, x);
    }
    return image;
}

// A negative quality leaves the writer's default in place. The output is assigned only after a
// successful write.
ImageError EncodeWithQt(const DecodedBitmap& bitmap, const char* format, int quality, std::vector<uint8_t>& out) {
    const QImage image = ToQImage(bitmap);
    if (image.isNull()) return ImageError::WriteFailed;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) return ImageError::WriteFailed;
    QImageWriter writer(&buffer, format);
    if (quality >= 0) writer.setQuality(quality);
    if (!writer.write(image)) return ImageError::WriteFailed;
    out.assign(bytes.begin(), bytes.end());
    return ImageError::None;
}

// The giflib counterpart of ReadFromMemory: UserData is the vector given to EGifOpen. Returning
// the full count tells giflib that everything was written.
int WriteToVector(GifFileType* gif, const GifByteType* data, int count) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    if (count > 0) out->insert(out->end(), data, data + count);
    return count;
}

// Palette and indices for a GIF: an 8-bit bitmap keeps its own; otherwise the picture's
// colours when there are at most 256, else a median-cut reduction.
bool GifIndices(const DecodedBitmap& bitmap, std::vector<GifColorType>& colours, std::vector<GifPixelType>& indices) {
    const size_t w = static_cast<size_t>(bitmap.width), h = static_cast<size_t>(bitmap.height);
    indices.assign(w * h, 0);
    if (bitmap.format == PixelFormat::Bits8) {
        for (const PaletteEntry& e : bitmap.palette) colours.push_back(GifColorType{e.red, e.green, e.blue});
        // Brings the table to exactly 256 entries, so every 8-bit index has a colour: a short
        // palette gets black, a longer one is cut.
        colours.resize(256, GifColorType{0, 0, 0});
        for (size_t y = 0; y < h; ++y)
            std::memcpy(indices.data() + y * w, bitmap.ScanLine(static_cast<int32_t>(y)), w);
        return true;
    }
    // Maps each colour to its place in the table. A byte is enough for the index, as the table
    // stops at 256 entries.
    std::unordered_map<uint32_t, uint8_t> seen;
    bool fits = true;
    for (size_t y = 0; y < h && fits; ++y) {
        const uint8_t* row = bitmap.ScanLine(static_cast<int32_t>(y));
        for (size_t x = 0; x < w; ++x) {
            const uint32_t c = RgbAt(bitmap, row, static_cast<int32_t>(x));
            auto it = seen.find(c);
            if (it == seen.end()) {
                // The 257th different colour ends the exact attempt, and the indices found so far
                // are overwritten by the reduction below.
                if (colours.size() == 256) {
                    fits = false;
                    break;
                }
                // The size before the push is the index of the new colour, so this line must come
                // before push_back.
                it = seen.emplace(c, static_cast<uint8_t>(colours.size())).first;
                colours.push_back(GifColorType{static_cast<GifByteType>(c >> 16), static_cast<GifByteType>(c >> 8),
                                               static_cast<GifByteType>(c)});
            }
            indices[y * w + x] = it->second;
        }
    }
    if (fits) return true;
    // The quantizer takes the three channels as separate planes, so the pixels are read a second
    // time and split up.
    std::vector<GifByteType> red(w * h), green(w * h), blue(w * h);
    for (size_t y = 0; y < h; ++y) {
        const uint8_t* row = bitmap.ScanLine(static_cast<int32_t>(y));
        for (size_t x = 0; x < w; ++x) {
            const uint32_t c = RgbAt(bitmap, row, static_cast<int32_t>(x));
            red[y * w + x] = static_cast<GifByteType>(c >> 16);
            green[y * w + x] = static_cast<GifByteType>(c >> 8);
            blue[y * w + x] = static_cast<GifByteType>(c);
        }
    }
    // Drops the colours collected by the exact attempt; the quantizer fills the table anew.
    colours.assign(256, GifColorType{0, 0, 0});
    // Goes in as the number of colours wanted and comes back as the number used. The table keeps
    // its 256 entries, with the unused ones black.
    int count = 256;
    return GifQuantizeBuffer(static_cast<unsigned>(w), static_cast<unsigned>(h), &count, red.data(), green.data(),
                             blue.data(), indices.data(), colours.data()) == GIF_OK;
}

ImageError EncodeGif(const DecodedBitmap& bitmap, std::vector<uint8_t>& out) {
    // A GIF stores its sides in 16 bits.
    if (bitmap.width > 65535 || bitmap.height > 65535) return ImageError::WriteFailed;
    std::vector<GifColorType> colours;
    std::vector<GifPixelType> indices;
    if (!GifIndices(bitmap, colours, indices)) return ImageError::WriteFailed;
    // The colour map of a GIF has a power of two entries, at least 2.
    int size = 2;
    while (size < static_cast<int>(colours.size())) size *= 2;
    // Five colours give a map of 8 entries. The table holds at most 256 colours, so the doubling
    // stops at 256 at the latest.
    colours.resize(static_cast<size_t>(size), GifColorType{0, 0, 0});
    // The map gets its own copy of the colours and must be freed in this function.
    ColorMapObject* map = GifMakeMapObject(size, colours.data());
    if (!map) return ImageError::WriteFailed;

    std::vector<uint8_t> bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, WriteToVector, &error);
    bool ok = gif != nullptr;
    if (ok) {
        // The order is fixed by the format: screen, image, then lines. The map goes with the
        // screen, so the image gets none of its own.
        ok = EGifPutScreenDesc(gif, bitmap.width, bitmap.height, map->BitsPerPixel, 0, map) == GIF_OK &&
             EGifPutImageDesc(gif, 0, 0, bitmap.width, bitmap.height, false, nullptr) == GIF_OK;
        // Exactly height lines of width indices each, as announced in the image description; the
        // first failure ends the loop.
        for (int32_t y = 0; ok && y < bitmap.height; ++y)
            ok = EGifPutLine(gif, indices.data() + static_cast<size_t>(y) * static_cast<size_t>(bitmap.width),
                             bitmap.width) == GIF_OK;
        // Called even after a failure because it also frees the handle. Its result counts, as
        // closing writes the end of the file.
        if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
    }
    // giflib keeps a copy of the map for the screen, so this one is freed here whether or not the
    // writing worked.
    GifFreeMapObject(map);
    if (!ok) return ImageError::WriteFailed;
    out = std::move(bytes);
    return ImageError::None;
}

// Writes bytes to a new file through the file seam.
bool WriteWholeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    FileHandle handle = kNoHandle;
    if (CreateFile(name, Access::WriteOnly, handle) != kErrNone) return false;
    size_t done = 0;
    // A write that stores only part of the bytes counts as failed too.
    const bool written = WriteFile(handle, bytes.data(), bytes.size(), done) == kErrNone && done == bytes.size();
    // Kept apart from the write so that the handle is closed even when that failed. The incomplete
    // file is left for the caller to remove.
    const bool closed = CloseFile(handle) == kErrNone;
    return written && closed;
}

}  // namespace

// ---- Header fields -----------------------------------------------------------------

bool ReadBmpHeader(const uint8_t* data, size_t size, BmpHeaderInfo& info) {
    info = BmpHeaderInfo{};
    // Eighteen bytes are the least that reach the end of the header size field read below.
    if (!data || size < kFileHeaderSize + 4 || data[0] != 'B' || data[1] != 'M') return false;
    const uint8_t* h = data + kFileHeaderSize;
    info.pixelOffset = Le32(data + 10);
    info.headerSize = Le32(h);
    // The old short header stores its sides in 16 bits and has no compression or resolution
    // fields.
    if (info.headerSize == 12) {
        if (size < kFileHeaderSize + 12) return false;
        info.width = static_cast<int16_t>(Le16(h + 4));
        info.height = static_cast<int16_t>(Le16(h + 6));
        info.bitCount = Le16(h + 10);
    } else {
        // The upper bound is tested before the sum, so the sum stays small whatever size the file
        // claims.
        if (info.headerSize < 40 || info.headerSize > 124 || size < kFileHeaderSize + info.headerSize) return false;
        info.width = static_cast<int32_t>(Le32(h + 4));
        info.height = static_cast<int32_t>(Le32(h + 8));
        info.bitCount = Le16(h + 14);
        info.compression = Le32(h + 16);
        info.xPelsPerMeter = static_cast<int32_t>(Le32(h + 24));
        info.yPelsPerMeter = static_cast<int32_t>(Le32(h + 28));
    }
    switch (info.bitCount) {
        case 1: info.format = PixelFormat::Bits1; break;
        case 4: info.format = PixelFormat::Bits4; break;
        case 8: info.format = PixelFormat::Bits8; break;
        case 24: info.format = PixelFormat::Bits24; break;
        case 32: info.format = PixelFormat::Bits32; break;
        case 16:
            // Without masks in the file, 16-bit pixels have five bits per channel and an unused
            // top bit.
            if (info.compression == kBiRgb) {
                info.redMask = 0x7C00;
                info.greenMask = 0x03E0;
                info.blueMask = 0x001F;
            } else if (info.compression == kBiBitfields && info.headerSize != 64 &&
                       size >= kFileHeaderSize + 40 + 12) {
                // The masks follow a 40-byte header and lie at the same place in the later ones.
                info.redMask = Le32(h + 40);
                // A 40-byte header does not include the masks, hence the separate test for 14 + 40
                // + 12 = 66 bytes above. With a header size of 64 the masks are not read and stay
                // as they were reset.
                info.greenMask = Le32(h + 44);
                info.blueMask = Le32(h + 48);
            }
            // Only these two layouts have a row format of their own; any other set of masks
            // becomes Custom.
            if (info.redMask == 0x7C00 && info.greenMask == 0x03E0 && info.blueMask == 0x001F)
                info.format = PixelFormat::Bits15;
            else if (info.redMask == 0xF800 && info.greenMask == 0x07E0 && info.blueMask == 0x001F)
                info.format = PixelFormat::Bits16;
            else
                info.format = PixelFormat::Custom;
            break;
        default: info.format = PixelFormat::Custom; break;
    }
    // True says that the header could be read, not that the picture can be decoded: sides of 0 and
    // unknown depths pass here, and DecodeBmp judges the sides.
    return true;
}

// ---- Decoding ------------------------------------------------------------------------

ImageError DecodeImage(const uint8_t* data, size_t size, ImageFileType type, DecodedBitmap& bitmap) {
    bitmap = DecodedBitmap{};
    if (!data || size == 0) return ImageError::NotDecodable;
    // Stands when the type matches none of the cases.
    ImageError error = ImageError::NotDecodable;
    switch (type) {
        case ImageFileType::Bmp: error = DecodeBmp(data, size, bitmap); break;
        case ImageFileType::Gif: error = DecodeGif(data, size, bitmap); break;
        case ImageFileType::Jpeg: error = DecodeJpeg(data, size, bitmap); break;
    }
    // A decoder may fail after it has filled in part of the bitmap; the caller gets either a whole
    // result or an empty one.
    if (error != ImageError::None) bitmap = DecodedBitmap{};
    return error;
}

ImageError ReadPictureFile(const std::string& name, std::vector<uint8_t>& bytes) {
    bytes.clear();
    FileHandle handle = kNoHandle;
    const int opened = OpenFile(name, Access::ReadOnly, handle);
    // A missing file or folder is kept apart from one that exists but cannot be opened.
    if (opened == kErrFileNotFound || opened == kErrPathNotFound) return ImageError::FileMissing;
    if (opened != kErrNone) return ImageError::ReadFailed;
    int64_t size = 0;
    ImageError error = ImageError::None;
    // From here on errors are stored instead of returned, so that every path reaches CloseFile.
    if (FileSize(handle, size) != kErrNone || size < 0) {
        error = ImageError::ReadFailed;
    } else if (size > kMaxImageFileBytes) {
        error = ImageError::TooLarge;
    } else {
        // The size has passed the limit by now, so a huge file is refused before memory is taken
        // for it. An empty file succeeds with no bytes, and DecodeImage then calls it not
        // decodable.
        bytes.resize(static_cast<size_t>(size));
        size_t done = 0;
        if (ReadFile(handle, bytes.data(), bytes.size(), done) != kErrNone || done != bytes.size())
            error = ImageError::ReadFailed;
    }
    CloseFile(handle);
    if (error != ImageError::None) bytes.clear();
    return error;
}

ImageError LoadImageFile(const std::string& name, ImageFileType type, DecodedBitmap& bitmap) {
    bitmap = DecodedBitmap{};
    std::vector<uint8_t> bytes;
    const ImageError error = ReadPictureFile(name, bytes);
    if (error != ImageError::None) return error;
    return DecodeImage(bytes.data(), bytes.size(), type, bitmap);
}

// ---- JPEG rows through libjpeg ---------------------------------------------------------

namespace {

// libjpeg's fatal errors jump back to the call that started the work; its warnings
// (corrupt or cut data, which it reads on through) are not printed.
struct JpegError {
    // Must stay the first member: libjpeg only knows the address of the manager, and JpegErrorExit
    // casts it back to the whole struct.
    jpeg_error_mgr manager;
    // Valid only while the function that called setjmp is still running, so each function that
    // calls libjpeg must set it anew first.
    std::jmp_buf back;
};

// libjpeg expects its error handler not to return; the jump makes the matching setjmp return a
// second time, with 1.
[[noreturn]] void JpegErrorExit(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->back, 1); }
void JpegQuietMessage(j_common_ptr) {}

}  // namespace

// A picture in one of the two colour spaces the rows are read for (grey, or YCbCr and RGB
// as 8-bit red, green, blue) is decoded by libjpeg one row at a time, with the settings
// Qt's decoder uses (the exact integer transform and the smooth upsampling, libjpeg's
// defaults), so the pixels are those of the Qt path: a grey row widened as before, a
// colour row as blue, green, red, 255. Any other picture (CMYK, Adobe's inverted kinds)
// is left to Qt and converted whole as for the 24-bit bitmap. The functions that call
// libjpeg hold no object with a destructor across its jump back.
struct JpegRows::Impl {
    // Qt's picture when Qt decodes.
    QImage image;
    // Grey rows are widened into this; colour rows from libjpeg are handed out straight from
    // samples.
    std::vector<uint32_t> line;  // a row as 32-bit pixels

    // libjpeg's state when it decodes.
    std::vector<uint8_t> data;  // the file: the rows are read from it as they are asked for
    // Points to the error manager below and into data, so neither may move or change while the
    // decoder exists.
    jpeg_decompress_struct info{};
    JpegError error{};
    // created means that the decoder has to be destroyed, started that rows can be asked for.
    // failed stays set until the next Decode.
    bool created = false, started = false, failed = false;
    int32_t width = 0, height = 0, next = 0;  // next: the row the decoder gives next
    // Bytes per pixel in samples: 1 for grey, 4 for colour.
    int components = 0;
    std::vector<uint8_t> samples;  // one row as libjpeg gives it

    ~Impl() { Destroy(); }

    // May be called at any time and more than once, since the flags tell whether there is anything
    // to free.
    void Destroy() {
        if (created) jpeg_destroy_decompress(&info);
        created = started = false;
    }

    // Reads the header and starts the decoder at row 0. False when libjpeg cannot
    // (or will not: another colour space) give the rows.
    bool Start() {
        // Start also serves to go back to the first row, so an earlier decoder has to be freed
        // first.
        Destroy();
        // Fills the whole manager with libjpeg's defaults, so the two handlers of our own must be
        // set after it.
        info.err = jpeg_std_error(&error.manager);
        error.manager.error_exit = JpegErrorExit;
        error.manager.output_message = JpegQuietMessage;
        // Set before the decoder is created, because creating it can already fail. What the branch
        // needs is in members rather than locals, as locals changed after setjmp have no
        // dependable value after the jump.
        if (setjmp(error.back)) {
            Destroy();
            return false;
        }
        jpeg_create_decompress(&info);
        created = true;
        // libjpeg reads from the vector without copying it, so data must stay as it is until
        // Destroy.
        jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
        if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
            Destroy();
            return false;
        }
        const bool grey = info.jpeg_color_space == JCS_GRAYSCALE && info.num_components == 1;
        const bool colour = (info.jpeg_color_space == JCS_YCbCr || info.jpeg_color_space == JCS_RGB) &&
                            info.num_components == 3 && !info.saw_Adobe_marker;
        // Checked before Decode sizes its row buffers from these numbers.
        if (!(grey || colour) || !SizeAllowed(info.image_width, info.image_height)) {
            Destroy();
            return false;
        }
        // Reading the header sets the output options to their defaults, so these choices must
        // stand between that call and the start. The four-byte colour layout lets Row return
        // samples without rearranging them.
        info.out_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGRX;
        info.dct_method = JDCT_ISLOW;
        info.do_fancy_upsampling = TRUE;
        jpeg_start_decompress(&info);
        started = true;
        width = static_cast<int32_t>(info.output_width);
        height = static_cast<int32_t>(info.output_height);
        components = info.output_components;
        next = 0;
        return true;
    }

    // Decodes the next row into samples; false on a fatal error (the decoder is gone).
    bool ReadNext() {
        // The jump target set by Start went out of use when Start returned, so this function needs
        // its own.
        if (setjmp(error.back)) {
            Destroy();
            return false;
        }
        // Decode has sized samples to one full row. A restart reads the same file, so the size
        // still fits.
        JSAMPROW row = samples.data();
        if (jpeg_read_scanlines(&info, &row, 1) != 1) {
            Destroy();
            return false;
        }
        // Counted only after a full row, so samples holds row next - 1.
        ++next;
        return true;
    }
};

JpegRows::JpegRows() : impl_(new Impl) {}
JpegRows::~JpegRows() = default;

ImageError JpegRows::Decode(const uint8_t* data, size_t size) {
    Impl& m = *impl_;
    m.image = QImage();
    // Must come before data is replaced below, as the old decoder still points into it.
    m.Destroy();
    m.width = m.height = 0;
    m.failed = false;
    if (!data || size == 0) return ImageError::NotDecodable;
    if (!JpegEndsWhole(data, size)) return ImageError::Truncated;
    if (size > static_cast<size_t>(kMaxImageFileBytes)) return ImageError::TooLarge;
    // Copied because rows are decoded after this call returns, when the caller's bytes may be
    // gone.
    m.data.assign(data, data + size);
    if (m.Start()) {
        // A row 100 pixels wide takes 100 bytes in grey and 400 in colour.
        m.samples.resize(static_cast<size_t>(m.width) * static_cast<size_t>(m.components));
        m.line.resize(static_cast<size_t>(m.width));
        // Only the header has been read at this point; damage further down shows up later, as a
        // null from Row and as Failed().
        return ImageError::None;
    }
    // The copy is of no more use: Qt reads the caller's bytes during this call. Clearing alone
    // would keep the memory.
    m.data.clear();
    m.data.shrink_to_fit();
    m.width = m.height = 0;
    QImage image;
    const ImageError error = ReadWithQt(data, size, "jpeg", image);
    if (error != ImageError::None) return error;
    // Grey pictures stay grey and are widened row by row, as the conversion to 32 bits
    // would widen them; other formats are converted as for the 24-bit bitmap.
    if (image.format() == QImage::Format_Grayscale8) {
        m.line.resize(static_cast<size_t>(image.width()));
    } else if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32) {
        image = image.convertToFormat(QImage::Format_ARGB32);
        if (image.isNull()) return ImageError::NotDecodable;
    }
    m.image = std::move(image);
    return ImageError::None;
}

// A picture that is not null means that Qt decoded the file; otherwise the size is libjpeg's, or 0
// after a failed Decode.
int32_t JpegRows::Width() const { return impl_->image.isNull() ? impl_->width : impl_->image.width(); }
int32_t JpegRows::Height() const { return impl_->image.isNull() ? impl_->height : impl_->image.height(); }
// Tells a decoding error from a row number out of range, as Row returns null for both.
bool JpegRows::Failed() const { return impl_->failed; }

// Returns four bytes per pixel. The memory belongs to this object and is mostly a buffer used
// again for each row, so a caller must be done with a row, or copy it, before asking for the next.
const uint8_t* JpegRows::Row(int32_t j) {
    Impl& m = *impl_;
    uint32_t* line = m.line.data();
    if (!m.image.isNull()) {
        const QImage& image = m.image;
        if (image.format() != QImage::Format_Grayscale8) return image.constScanLine(j);
        const uchar* grey = image.constScanLine(j);
        // The multiplication puts the grey value into all three channels: 0x80 becomes 0xFF808080.
        for (size_t x = 0; x < m.line.size(); ++x) line[x] = 0xFF000000u | grey[x] * 0x010101u;
        return reinterpret_cast<const uint8_t*>(line);
    }
    if (m.failed || j < 0 || j >= m.height) return nullptr;
    // The rows come in order; an earlier row starts the decoder again.
    if (j < m.next || !m.started) {
        // Asking again for the row just given also lands here: after rows 0 to 9 next is 10, so
        // row 9 decodes ten rows anew. Reading from top to bottom avoids this.
        if (!m.Start()) {
            m.failed = true;
            return nullptr;
        }
    }
    // Rows in between are decoded and overwritten: with next at 2, asking for row 5 reads 2, 3, 4
    // and 5 and leaves 5 in samples.
    while (m.next <= j)
        if (!m.ReadNext()) {
            m.failed = true;
            return nullptr;
        }
    if (m.components == 1) {
        const uint8_t* grey = m.samples.data();
        for (size_t x = 0; x < m.line.size(); ++x) line[x] = 0xFF000000u | grey[x] * 0x010101u;
        return reinterpret_cast<const uint8_t*>(line);
    }
    return m.samples.data();
}

bool DecodeImageFileScaled(const std::string& name, int width, int height, DecodedBitmap& bitmap) {
    bitmap = DecodedBitmap{};
    QImageReader reader(QString::fromStdString(MapPath(name)));
    // Taken from the file before decoding; a file whose size cannot be told in advance is refused.
    const QSize size = reader.size();
    if (!size.isValid() || width < 1 || height < 1) return false;
    if (static_cast<int64_t>(size.width()) * size.height() > kMaxImagePixels) return false;
    // Only ever shrinks, keeping the proportions: 1000 x 500 into 200 x 200 gives 200 x 100, while
    // a picture that already fits keeps its size.
    if (size.width() > width || size.height() > height)
        reader.setScaledSize(size.scaled(width, height, Qt::KeepAspectRatio));
    // A failed read gives a null picture, which stays null through the conversion and is caught
    // below.
    const QImage image = reader.read().convertToFormat(QImage::Format_RGB32);
    if (image.isNull()) return false;
    bitmap.format = PixelFormat::Bits32;
    bitmap.width = image.width();
    bitmap.height = image.height();
    // At four bytes per pixel Qt's rows have no padding, so the two strides agree and whole rows
    // can be copied.
    bitmap.stride = static_cast<size_t>(image.width()) * 4;
    bitmap.bits.resize(bitmap.stride * static_cast<size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(bitmap.bits.data() + bitmap.stride * static_cast<size_t>(y), image.constScanLine(y), bitmap.stride);
    return true;
}

// ---- Encoding ------------------------------------------------------------------------

ImageError EncodeImage(const DecodedBitmap& bitmap, ImageFileType type, int quality, std::vector<uint8_t>& out) {
    out.clear();
    if (!Encodable(bitmap)) return ImageError::WriteFailed;
    // 1- and 4-bit bitmaps are written as 8-bit ones with the same palette.
    if (IsIndexed(bitmap.format) && bitmap.format != PixelFormat::Bits8) {
        // Only the layout changes, the indices stay the same. The call at the end goes no deeper
        // than one level, since an 8-bit bitmap skips this branch.
        DecodedBitmap wide;
        AllocateRows(wide, PixelFormat::Bits8, bitmap.width, bitmap.height);
        wide.palette = bitmap.palette;
        // Indices taken from 1 or 4 bits stay below 16; the added entries only bring the table to
        // the full 8-bit size.
        wide.palette.resize(256);
        for (int32_t y = 0; y < bitmap.height; ++y) {
            const uint8_t* row = bitmap.ScanLine(y);
            uint8_t* dst = wide.bits.data() + static_cast<size_t>(y) * wide.stride;
            for (int32_t x = 0; x < bitmap.width; ++x)
                dst[x] = bitmap.format == PixelFormat::Bits1
                             ? static_cast<uint8_t>((row[x >> 3] >> (7 - (x & 7))) & 1)
                             : static_cast<uint8_t>((x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4);
        }
        return EncodeImage(wide, type, quality, out);
    }
    switch (type) {
        case ImageFileType::Bmp: return EncodeWithQt(bitmap, "bmp", -1, out);
        // A quality of 0 becomes 1 and 150 becomes 100, so a negative value cannot pass for the
        // writer's default.
        case ImageFileType::Jpeg: return EncodeWithQt(bitmap, "jpeg", std::clamp(quality, 1, 100), out);
        case ImageFileType::Gif: return EncodeGif(bitmap, out);
    }
    return ImageError::WriteFailed;
}

ImageError SaveImageFile(const std::string& name, const DecodedBitmap& bitmap, ImageFileType type, int quality) {
    std::vector<uint8_t> bytes;
    // Encoded in memory first, so a bitmap that cannot be encoded leaves the disk untouched.
    const ImageError error = EncodeImage(bitmap, type, quality, bytes);
    if (error != ImageError::None) return error;
    // The new file is completed under this name before it takes the target's place, so a failed
    // write does not touch an existing picture.
    const std::string temporary = name + "~";
    if (!WriteWholeFile(temporary, bytes)) {
        DeleteFile(temporary);
        return ImageError::WriteFailed;
    }
    // A failed sync of the folder comes after the rename: the new file is in place then.
    if (ReplaceFileDurably(temporary, name) != kErrNone && FileExists(temporary)) {
        // The temporary file is still there, so the replacement did not happen and the target was
        // not exchanged. When it is gone, the save counts as done in spite of the error.
        DeleteFile(temporary);
        return ImageError::WriteFailed;
    }
    return ImageError::None;
}

bool CaptureDc(Dc* dc, DecodedBitmap& bitmap) {
    bitmap = DecodedBitmap{};
    const QImage* image = DcImage(dc);
    if (!image || image->isNull()) return false;
    // Pixels are converted only when they are not yet stored as QRgb, the form in which the loop
    // reads them.
    const QImage pixels = image->format() == QImage::Format_RGB32 || image->format() == QImage::Format_ARGB32
                              ? *image
                              : image->convertToFormat(QImage::Format_RGB32);
    // The rows are 3 * width bytes without padding and run from the top down, with blue first as
    // in the other 24-bit rows here.
    AllocateRows(bitmap, PixelFormat::Bits24, pixels.width(), pixels.height());
    for (int32_t y = 0; y < bitmap.height; ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        uint8_t* dst = bitmap.bits.data() + static_cast<size_t>(y) * bitmap.stride;
        for (int32_t x = 0; x < bitmap.width; ++x) {
            dst[3 * x] = static_cast<uint8_t>(qBlue(src[x]));
            dst[3 * x + 1] = static_cast<uint8_t>(qGreen(src[x]));
            dst[3 * x + 2] = static_cast<uint8_t>(qRed(src[x]));
        }
    }
    return true;
}

}  // namespace zevo::platform
