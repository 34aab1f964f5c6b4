/*
 * Turns picture files into 16-bit rasters and draws them scaled on the screen. A loader decodes
 * the file, and the converters then work scan line by scan line, choosing a row routine by pixel
 * format; JPEG rows skip the bitmap and go through the true-colour routine directly. Each
 * conversion empties its raster first, so a refused or damaged picture shows up as an empty
 * raster, which is what the drawing routine tests. That routine reads raster values as palette
 * indexes, so raster and palette have to be prepared together.
 */
#include "ui/Pictures.h"

#include <algorithm>
#include <cmath>

#include "core/CheckedFiles.h"
#include "core/ErrorNumbers.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "ui/RedrawModes.h"

namespace zevo {

using platform::DecodedBitmap;
using platform::ImageError;
using platform::PixelFormat;

std::string UpperCaseLetters(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string UpperExtension(const std::string& fileName) { return UpperCaseLetters(GetFileNamePart(fileName, 'E')); }

// The whole part of 0.30 R + 0.59 G + 0.11 B, taken exactly from the integer sum so
// that white gives 255.
uint8_t ByteScaleGrey(unsigned red, unsigned green, unsigned blue) {
    // The division drops the fraction: (10, 20, 30) sums to 300 + 1180 + 330 = 1810 and gives 18.
    return static_cast<uint8_t>(HundredfoldGrey(red, green, blue) / 100);
}

namespace {

// With this ramp a byte-scale grey serves as its own palette index, so grey and coloured rasters
// can be drawn by the same lookup.
void SetGreyRamp(TRasterPalette& palette) {
    for (size_t v = 0; v < palette.size(); ++v) {
        const auto g = static_cast<uint8_t>(v);
        palette[v] = TPaletteEntry{g, g, g, 0};
    }
}

// Byte-scale greys of the first `count` palette entries (missing entries are black).
std::array<uint16_t, 256> PaletteGreys(const DecodedBitmap& bitmap, size_t count) {
    // All 256 entries exist and start at 0 whatever the count is, so a pixel value beyond a short
    // palette reads black and never runs outside the table.
    std::array<uint16_t, 256> greys{};
    for (size_t i = 0; i < count && i < bitmap.palette.size(); ++i) {
        const platform::PaletteEntry& e = bitmap.palette[i];
        greys[i] = ByteScaleGrey(e.red, e.green, e.blue);
    }
    return greys;
}

// Whether the bitmap really holds the rows its size and format promise.
bool RowsPresent(const DecodedBitmap& bitmap, size_t bytesPerRow) {
    if (bitmap.width <= 0 || bitmap.height <= 0 || bitmap.stride < bytesPerRow) return false;
    // Dividing avoids an overflow of stride * height. The stride is at least 1 here, because a
    // positive width needs at least one byte per row. With stride 8 and height 10, 79 bytes hold
    // only 9 whole rows and are refused.
    return bitmap.bits.size() / bitmap.stride >= static_cast<size_t>(bitmap.height);
}

void Allocate(TGreyRaster& raster, int32_t width, int32_t height) {
    raster.width = width;
    raster.height = height;
    // Both factors are widened before the multiplication, so the product isn't formed in 32-bit
    // signed arithmetic.
    raster.values.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
}

// ---- Row converters: one scan line into one raster row --------------------------------

void Row1Bit(const uint8_t* src, uint16_t* dst, int32_t width) {
    // The leftmost pixel is the highest bit of its byte: x = 0 reads bit 7 of byte 0, x = 10 reads
    // bit 5 of byte 1.
    for (int32_t x = 0; x < width; ++x) dst[x] = ((src[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0;
}

void Row4Bit(const uint8_t* src, uint16_t* dst, int32_t width, const std::array<uint16_t, 256>& greys) {
    // The even pixel of a pair sits in the high half of the byte: 0xA3 gives entry 10, then entry
    // 3.
    for (int32_t x = 0; x < width; ++x) dst[x] = greys[(x & 1) ? src[x >> 1] & 0x0F : src[x >> 1] >> 4];
}

void Row8Bit(const uint8_t* src, uint16_t* dst, int32_t width, const std::array<uint16_t, 256>& greys) {
    for (int32_t x = 0; x < width; ++x) dst[x] = greys[src[x]];
}

// 15-bit: blue bits 0-4, green 5-9, red 10-14; 16-bit: green 5-10, red 11-15. Each field
// is widened to 8 bits by its factor (8, or 4 for the 6-bit green).
void Row16Bit(const uint8_t* src, uint16_t* dst, int32_t width, bool fiveSixFive) {
    for (int32_t x = 0; x < width; ++x) {
        // The value is put together low byte first from single bytes, so neither the alignment of
        // the row nor the byte order of the machine matters.
        const unsigned v = static_cast<unsigned>(src[2 * x]) | (static_cast<unsigned>(src[2 * x + 1]) << 8);
        const unsigned blue = (v & 0x1F) * 8;
        const unsigned green = fiveSixFive ? ((v >> 5) & 0x3F) * 4 : ((v >> 5) & 0x1F) * 8;
        const unsigned red = fiveSixFive ? ((v >> 11) & 0x1F) * 8 : ((v >> 10) & 0x1F) * 8;
        // The widened fields stop short of 255, so white doesn't reach 25,500: it gives 248 * 100
        // = 24,800 in 15-bit pictures and 7440 + 14,868 + 2728 = 25,036 in 16-bit ones.
        dst[x] = HundredfoldGrey(red, green, blue);
    }
}

// Pixels of `bytes` bytes in the order blue, green, red.
void RowTrueColour(const uint8_t* src, uint16_t* dst, int32_t width, size_t bytes, bool hundredfold) {
    for (int32_t x = 0; x < width; ++x) {
        const uint8_t* p = src + bytes * static_cast<size_t>(x);
        // With 4 bytes per pixel the fourth is skipped by the step and never read.
        dst[x] = hundredfold ? HundredfoldGrey(p[2], p[1], p[0]) : ByteScaleGrey(p[2], p[1], p[0]);
    }
}

// The fewest bytes a row can occupy, without padding; partly used bytes count in full, so 10
// pixels need 2 bytes at 1 bit and 5 pixels need 3 bytes at 4 bits. A negative width counts as 0
// and is refused later by RowsPresent.
size_t RowBytes(PixelFormat format, int32_t width) {
    const size_t w = static_cast<size_t>(std::max(width, 0));
    switch (format) {
        case PixelFormat::Bits1: return (w + 7) / 8;
        case PixelFormat::Bits4: return (w + 1) / 2;
        case PixelFormat::Bits8: return w;
        case PixelFormat::Bits15:
        case PixelFormat::Bits16: return 2 * w;
        case PixelFormat::Bits24: return 3 * w;
        default: return 4 * w;
    }
}

}  // namespace

// ---- Conversion -----------------------------------------------------------------------

void BitmapToGreyRaster(const DecodedBitmap& bitmap, int32_t scaleFlag, TGreyRaster& raster) {
    FreeGreyRaster(raster);
    const PixelFormat format = bitmap.format;
    // Tested before the rows are checked, so the error code is set even when such a bitmap holds
    // no pixel data.
    if (format == PixelFormat::Bits32 || format == PixelFormat::Device) {
        CalcErrorCode = kErrPictureFormat;
        return;
    }
    // These refusals set no error code; the empty raster is the only sign of them.
    if (format == PixelFormat::Custom || !RowsPresent(bitmap, RowBytes(format, bitmap.width))) return;

    std::array<uint16_t, 256> greys{};
    // The palette is turned into greys once per bitmap, which leaves a single table lookup per
    // pixel. A 4-bit pixel can't exceed 15, so 16 entries are enough.
    if (format == PixelFormat::Bits4) greys = PaletteGreys(bitmap, 16);
    if (format == PixelFormat::Bits8) greys = PaletteGreys(bitmap, 256);
    Allocate(raster, bitmap.width, bitmap.height);
    for (int32_t j = 0; j < bitmap.height; ++j) {
        const uint8_t* src = bitmap.ScanLine(j);
        uint16_t* dst = raster.Row(j);
        switch (format) {
            case PixelFormat::Bits1: Row1Bit(src, dst, bitmap.width); break;
            case PixelFormat::Bits4: Row4Bit(src, dst, bitmap.width, greys); break;
            case PixelFormat::Bits8: Row8Bit(src, dst, bitmap.width, greys); break;
            case PixelFormat::Bits15: Row16Bit(src, dst, bitmap.width, false); break;
            case PixelFormat::Bits16: Row16Bit(src, dst, bitmap.width, true); break;
            case PixelFormat::Bits24: RowTrueColour(src, dst, bitmap.width, 3, scaleFlag != 0); break;
            default: break;
        }
    }
}

void BitmapToIndexRaster(const DecodedBitmap& bitmap, TGreyRaster& raster, TRasterPalette& palette) {
    FreeGreyRaster(raster);
    SetGreyRamp(palette);
    PixelFormat format = bitmap.format;
    // Has to come before the format test and RowBytes, so that device bitmaps are accepted and
    // measured at 4 bytes per pixel.
    if (format == PixelFormat::Device) format = PixelFormat::Bits32;
    if (format != PixelFormat::Bits1 && format != PixelFormat::Bits8 && format != PixelFormat::Bits24 &&
        format != PixelFormat::Bits32)
        return;
    if (!RowsPresent(bitmap, RowBytes(format, bitmap.width))) return;

    // The picture's palette replaces the grey ramp only once the rows are known to be present, so
    // a refused bitmap leaves the ramp in place.
    if (format == PixelFormat::Bits8) {
        for (size_t i = 0; i < palette.size(); ++i) {
            const platform::PaletteEntry e = i < bitmap.palette.size() ? bitmap.palette[i] : platform::PaletteEntry{};
            palette[i] = TPaletteEntry{e.red, e.green, e.blue, e.flags};
        }
    }
    Allocate(raster, bitmap.width, bitmap.height);
    for (int32_t j = 0; j < bitmap.height; ++j) {
        const uint8_t* src = bitmap.ScanLine(j);
        uint16_t* dst = raster.Row(j);
        switch (format) {
            case PixelFormat::Bits1: Row1Bit(src, dst, bitmap.width); break;
            case PixelFormat::Bits8:
                for (int32_t x = 0; x < bitmap.width; ++x) dst[x] = src[x];
                break;
            case PixelFormat::Bits24: RowTrueColour(src, dst, bitmap.width, 3, false); break;
            default: RowTrueColour(src, dst, bitmap.width, 4, false); break;
        }
    }
}

void FreeGreyRaster(TGreyRaster& raster) {
    raster.values.clear();
    // clear() alone would keep the capacity; this asks for the memory of a large picture to be
    // given back.
    raster.values.shrink_to_fit();
    raster.width = 0;
    raster.height = 0;
}

// ---- Loading --------------------------------------------------------------------------

namespace {

// The result reports reading and decoding only. A picture that decodes but has a format the
// converter refuses returns ImageError::None with an empty raster, so callers must look at the
// raster as well.
ImageError LoadGrey(const std::string& fileName, platform::ImageFileType type, int32_t scaleFlag,
                    TGreyRaster& raster) {
    FreeGreyRaster(raster);
    DecodedBitmap bitmap;
    const ImageError error = platform::LoadImageFile(fileName, type, bitmap);
    if (error == ImageError::None) BitmapToGreyRaster(bitmap, scaleFlag, raster);
    return error;
}

ImageError LoadIndex(const std::string& fileName, platform::ImageFileType type, TGreyRaster& raster,
                     TRasterPalette& palette) {
    FreeGreyRaster(raster);
    // Set before loading, so the palette has defined contents on the error path too.
    SetGreyRamp(palette);
    DecodedBitmap bitmap;
    const ImageError error = platform::LoadImageFile(fileName, type, bitmap);
    if (error == ImageError::None) BitmapToIndexRaster(bitmap, raster, palette);
    return error;
}

}  // namespace

ImageError LoadBmpAsGreyRaster(const std::string& fileName, int32_t scaleFlag, TGreyRaster& raster) {
    return LoadGrey(fileName, platform::ImageFileType::Bmp, scaleFlag, raster);
}

ImageError LoadGifAsGreyRaster(const std::string& fileName, int32_t scaleFlag, TGreyRaster& raster) {
    return LoadGrey(fileName, platform::ImageFileType::Gif, scaleFlag, raster);
}

// The rows of the decoded picture straight into the raster, with no 24-bit bitmap beside it.
ImageError LoadJpegAsGreyRaster(const std::string& fileName, int32_t scaleFlag, TGreyRaster& raster) {
    FreeGreyRaster(raster);
    platform::JpegRows jpeg;
    {
        // The file's bytes live only in this block and are released before the raster is
        // allocated, which lowers the peak memory. The decoder therefore must not need them once
        // Decode has returned.
        std::vector<uint8_t> bytes;
        const ImageError read = platform::ReadPictureFile(fileName, bytes);
        if (read != ImageError::None) return read;
        const ImageError decoded = jpeg.Decode(bytes.data(), bytes.size());
        if (decoded != ImageError::None) return decoded;
    }
    Allocate(raster, jpeg.Width(), jpeg.Height());
    for (int32_t j = 0; j < raster.height; ++j) {
        const uint8_t* row = jpeg.Row(j);
        if (!row) {
            // Rows already converted are discarded, so a picture that breaks off halfway never
            // reaches the caller as a partly black raster.
            FreeGreyRaster(raster);
            return ImageError::NotDecodable;
        }
        RowTrueColour(row, raster.Row(j), raster.width, 4, scaleFlag != 0);
    }
    return ImageError::None;
}

ImageError LoadBmpAsIndexRaster(const std::string& fileName, TGreyRaster& raster, TRasterPalette& palette) {
    return LoadIndex(fileName, platform::ImageFileType::Bmp, raster, palette);
}

ImageError LoadGifAsIndexRaster(const std::string& fileName, TGreyRaster& raster, TRasterPalette& palette) {
    return LoadIndex(fileName, platform::ImageFileType::Gif, raster, palette);
}

// ---- Scaled drawing ----------------------------------------------------------------------

namespace {

// The widest row a raster of the drawing primitives can hold.
constexpr int64_t kMaxRowPixels = 65535;

// In the default rounding mode ties go to the even number: 2.5 gives 2 and 3.5 gives 4.
int64_t RoundHalfEven(double v) { return static_cast<int64_t>(std::nearbyint(v)); }

}  // namespace

// Stage 1: the picture as a raster with its palette. Stage 2: the scale that fits it
// into the inner box, and a table of source columns for the destination columns.
// Stage 3: source rows are sent as pixel rows; each drawn source row fills the
// destination rows from the first undrawn one up to (j * scale rounded) - 1.
void DrawPictureFileScaled(const std::string& fileName, const TScreenRect& box, int16_t margin) {
    TGreyRaster raster;
    TRasterPalette palette;
    const std::string extension = UpperExtension(fileName);
    if (extension == ".BMP") {
        // The loaders' results aren't looked at; any failure is caught below by the empty raster.
        LoadBmpAsIndexRaster(fileName, raster, palette);
    } else if (extension == ".GIF") {
        LoadGifAsIndexRaster(fileName, raster, palette);
    } else if (extension == ".JPG" || extension == ".JPEG") {
        // Flag 0 is required: byte-scale values fit the 256-entry ramp, while hundredfold ones
        // would be cut by the & 0xFF further down. JPEG pictures therefore appear in grey.
        LoadJpegAsGreyRaster(fileName, 0, raster);
        SetGreyRamp(palette);
    } else {
        return;
    }
    // Also keeps the two divisions by width and height below from dividing by zero.
    if (raster.width <= 0 || raster.height <= 0 || raster.Empty()) {
        FreeGreyRaster(raster);
        return;
    }

    const int32_t innerWidth = (box.X2 - box.X1) - 2 * margin;
    const int32_t innerHeight = (box.Y2 - box.Y1) - 2 * margin;
    const float sx = static_cast<float>(innerWidth) / static_cast<float>(raster.width);
    const float sy = static_cast<float>(innerHeight) / static_cast<float>(raster.height);
    // The smaller ratio lets both sides fit: a 400 x 100 picture in an inner box of 200 x 200 has
    // ratios 0.5 and 2, and is scaled by 0.5.
    const float scale = sx < sy ? sx : sy;
    const double scaleD = scale;

    // A box smaller than twice the margin gives a scale <= 0: no destination row is
    // reached, and the column table (which would divide by it) is not needed.
    int64_t n = scale > 0 ? static_cast<int64_t>(std::trunc(static_cast<double>(raster.width) * scaleD)) : -1;
    // n is the last destination column, so a row has n + 1 pixels and the limit is one less than
    // the widest row.
    n = std::min<int64_t>(n, kMaxRowPixels - 1);
    std::vector<int32_t> columns;
    if (n >= 0) {
        columns.resize(static_cast<size_t>(n) + 2);
        for (int64_t c = 0; c <= n + 1; ++c) {
            // At scale 2, columns 0 to 7 take source columns 0, 0, 1, 2, 2, 2, 3, 4. The last
            // columns can round past the picture and are held at its right edge: with width 400
            // and scale 0.5, column 200 asks for 400 and gets 399.
            const int64_t source = RoundHalfEven(static_cast<double>(c) / scaleD);
            columns[static_cast<size_t>(c)] = static_cast<int32_t>(source >= raster.width ? raster.width - 1 : source);
        }
    }

    SetClipWindow(box.X1 + margin, box.Y1 + margin, box.X2 - margin, box.Y2 - margin);
    std::vector<uint8_t> row;
    AllocPixelRow(row, static_cast<int>(n + 1));
    // k is the first destination row not yet drawn.
    int64_t k = 1;
    for (int32_t j = 0; j < raster.height && n >= 0; ++j) {
        const int64_t e = RoundHalfEven(static_cast<double>(j) * scaleD);
        // When shrinking, source rows that reach no new destination row are skipped: at scale 0.5,
        // rows 2 and 3 give e = 1 and 2 and are drawn, while rows 4 and 5 both give 2 with k
        // already at 3.
        if (e >= k) {
            const uint16_t* src = raster.Row(j);
            for (int64_t c = 0; c <= n; ++c) {
                const TPaletteEntry& p = palette[src[columns[static_cast<size_t>(c)]] & 0xFF];
                SetRowPixel(row, static_cast<int>(c),
                            (static_cast<uint32_t>(p.red) << 16) | (static_cast<uint32_t>(p.green) << 8) | p.blue);
            }
            DrawRaster32(0, static_cast<int>(k), row);
            ++k;
            // When enlarging, the same pixel row is sent again. At scale 3, source row 1 gives e =
            // 3 and fills rows 1 and 2; row 3 is left to source row 2.
            while (k < e) {
                DrawRaster32(0, static_cast<int>(k), row);
                ++k;
            }
        }
        // Leaves the loop instead of returning, so the clip window is still reset and the buffers
        // are freed.
        if (ViewEvent > 0) break;
    }
    ResetClipWindow();
    FreePixelRow(row);
    FreeGreyRaster(raster);
}

// ---- GIF to BMP ---------------------------------------------------------------------------

ImageError ConvertGifToBmp(const std::string& gifName, const std::string& bmpName) {
    // The decoded bitmap is saved directly, without passing through a raster, so its colours
    // aren't reduced to grey.
    DecodedBitmap bitmap;
    const ImageError error = platform::LoadImageFile(gifName, platform::ImageFileType::Gif, bitmap);
    if (error != ImageError::None) return error;
    return platform::SaveImageFile(bmpName, bitmap, platform::ImageFileType::Bmp, -1);
}

}  // namespace zevo
