/*
 * Converts between TIFF files and a simple raw picture file, and reads and writes 16-bit grey
 * TIFFs from and to memory, all by way of libtiff. The raw file is a 32-byte header followed by
 * the rows from top to bottom without padding, with one or two bytes per pixel. Both readers share
 * one routine for tiled and row-wise grey pictures; other pictures are turned into 8-bit grey
 * through libtiff's colour conversion. Failures come back as false, with libtiff's own messages
 * switched off before a file is opened.
 */
#include "platform/TiffFiles.h"

#include <tiffio.h>

#include "platform/Files.h"
#include "platform/Images.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace zevo::platform {

namespace {

// Pictures larger than this many pixels are refused before anything is allocated.

void SilenceLibtiff() {
    // The handlers are global to the process, so setting them once is enough. A static local is
    // initialised once even when several threads arrive together.
    static const bool once = [] {
        TIFFSetWarningHandler(nullptr);
        TIFFSetErrorHandler(nullptr);
        return true;
    }();
    (void)once;
}

// Lets every early return close the file. The pointer does not call its deleter on null, so a
// failed open needs no special case.
struct TiffCloser {
    void operator()(TIFF* t) const { TIFFClose(t); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Written to and read from the file as it lies in memory, so the order and the types of the fields
// are the file format, in the byte order of the machine.
struct RawHeader {
    int32_t headerSize = 32;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bytesPerPixel = 0;
    double xDpi = 0.0;
    double yDpi = 0.0;
};
// Four 4-byte integers and two 8-byte doubles make 32 bytes. Padding or a new field would change
// the format, and this stops the build then.
static_assert(sizeof(RawHeader) == 32);

// Gives 0 for unknown: a missing, negative or non-finite resolution, or a unit that is neither
// inch nor centimetre. 118.11 per centimetre becomes about 300 per inch.
double Dpi(float resolution, uint16_t unit) {
    if (!std::isfinite(resolution) || resolution <= 0.0f) return 0.0;
    if (unit == RESUNIT_INCH) return resolution;
    if (unit == RESUNIT_CENTIMETER) return resolution * 2.54;
    return 0.0;
}

// Rows of one sample per pixel, read by scanlines, strips or tiles.
bool ReadGreyRows(TIFF* tif, uint32_t width, uint32_t height, uint16_t bits, std::vector<uint8_t>& pixels) {
    // Expects 8 or 16 bits, as both callers ensure. 16-bit samples arrive in the machine's byte
    // order, because libtiff swaps them while reading.
    const size_t bpp = bits / 8;
    const size_t rowBytes = static_cast<size_t>(width) * bpp;
    pixels.assign(rowBytes * height, 0);
    if (TIFFIsTiled(tif)) {
        uint32_t tw = 0, th = 0;
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tw);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &th);
        if (tw == 0 || th == 0) return false;
        const tmsize_t tileSize = TIFFTileSize(tif);
        // The copying below reads th rows of tw samples from the buffer, so a tile size smaller
        // than that must be refused to stay within it.
        if (tileSize < static_cast<tmsize_t>(tw) * th * static_cast<tmsize_t>(bpp)) return false;
        std::vector<uint8_t> tile(static_cast<size_t>(tileSize));
        for (uint32_t y = 0; y < height; y += th)
            for (uint32_t x = 0; x < width; x += tw) {
                if (TIFFReadTile(tif, tile.data(), x, y, 0, 0) < 0) return false;
                // Tiles at the right and bottom edges are stored in full, but only the part inside
                // the picture is copied. With width 1000 and tiles of 256, the last column starts
                // at 768 and gives 232 pixels. The step from row to row within the tile stays tw.
                const uint32_t cw = std::min(tw, width - x), ch = std::min(th, height - y);
                for (uint32_t r = 0; r < ch; ++r)
                    std::memcpy(&pixels[(y + r) * rowBytes + x * bpp], &tile[r * tw * bpp], cw * bpp);
            }
        return true;
    }
    // A line shorter than the rows wanted would make the copy read past the buffer; a longer one
    // is allowed and its rest ignored.
    if (static_cast<size_t>(TIFFScanlineSize(tif)) < rowBytes) return false;
    std::vector<uint8_t> line(static_cast<size_t>(TIFFScanlineSize(tif)));
    for (uint32_t r = 0; r < height; ++r) {
        if (TIFFReadScanline(tif, line.data(), r, 0) < 0) return false;
        std::memcpy(&pixels[r * rowBytes], line.data(), rowBytes);
    }
    return true;
}

}  // namespace

// Converts the first picture of the file; several tells whether another follows it.
bool ConvertTiffToRaw(const std::string& tiffFile, const std::string& rawFile, bool& several) {
    SilenceLibtiff();
    several = false;
    TiffPtr tif(TIFFOpen(MapPath(tiffFile).c_str(), "r"));
    if (!tif) return false;
    uint32_t width = 0, height = 0;
    uint16_t bits = 1, samples = 1, unit = RESUNIT_INCH, planar = PLANARCONFIG_CONTIG;
    float xres = 0.0f, yres = 0.0f;
    // A missing size tag leaves 0 and is refused below. The calls with "Defaulted" fill in the
    // standard's value for a missing tag instead.
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_RESOLUTIONUNIT, &unit);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetField(tif.get(), TIFFTAG_XRESOLUTION, &xres);
    TIFFGetField(tif.get(), TIFFTAG_YRESOLUTION, &yres);
    // The limits of every picture read: a file of a hundred bytes may claim 60000 x 60000
    // pixels, whose room (four bytes each) was made and zeroed before the first strip failed.
    if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide ||
        static_cast<int64_t>(width) * height > kMaxImagePixels)
        return false;
    RawHeader header;
    header.width = static_cast<int32_t>(width);
    header.height = static_cast<int32_t>(height);
    header.xDpi = Dpi(xres, unit);
    header.yDpi = Dpi(yres, unit);
    std::vector<uint8_t> pixels;
    // Single-sample pictures of 8 or 16 bits keep their depth. Everything else, such as colour or
    // 1-bit pictures, goes through RGBA and ends with one byte per pixel.
    if (samples == 1 && (bits == 8 || bits == 16)) {
        header.bytesPerPixel = bits / 8;
        if (!ReadGreyRows(tif.get(), width, height, bits, pixels)) return false;
    } else {
        header.bytesPerPixel = 1;
        // One 32-bit value per pixel. The read below asks for the top left as origin, to match the
        // row order of the raw file; libtiff's plain RGBA call would start at the bottom.
        std::vector<uint32_t> rgba(static_cast<size_t>(width) * height);
        // Stop at the first strip or tile that cannot be read: otherwise libtiff answers
        // success with its pixels left at zero.
        if (!TIFFReadRGBAImageOriented(tif.get(), width, height, rgba.data(), ORIENTATION_TOPLEFT, 1)) return false;
        pixels.resize(rgba.size());
        for (size_t k = 0; k < rgba.size(); ++k) {
            const uint32_t p = rgba[k];
            // The weights add up to 1000 and the 500 rounds to the nearest value, so white stays
            // 255 and the result fits a byte. Pure green gives (149685 + 500) / 1000 = 150.
            pixels[k] = static_cast<uint8_t>((TIFFGetR(p) * 299 + TIFFGetG(p) * 587 + TIFFGetB(p) * 114 + 500) / 1000);
        }
    }
    // Moves the handle on to the next picture, so it has to come after the pixels have been read.
    several = TIFFReadDirectory(tif.get()) != 0;
    // Opened only now, so a TIFF that cannot be read leaves an existing raw file as it was.
    FilePtr out(std::fopen(platform::MapPath(rawFile).c_str(), "wb"));
    if (!out) return false;
    bool ok = std::fwrite(&header, sizeof header, 1, out.get()) == 1;
    ok = ok && std::fwrite(pixels.data(), 1, pixels.size(), out.get()) == pixels.size();
    // Buffered data may reach the disk only at closing, so the result of fclose counts too.
    // release() keeps the deleter from closing a second time, and standing first in the condition
    // it closes the file even when a write failed.
    return std::fclose(out.release()) == 0 && ok;
}

bool ConvertRawToTiff(const std::string& rawFile, const std::string& tiffFile) {
    SilenceLibtiff();
    FilePtr in(std::fopen(platform::MapPath(rawFile).c_str(), "rb"));
    if (!in) return false;
    RawHeader header;
    if (std::fread(&header, sizeof header, 1, in.get()) != 1) return false;
    // Checked before the TIFF is created, so a bad header does not touch an existing output file.
    // It also keeps the row size computed below small and positive.
    if (header.width <= 0 || header.height <= 0 || header.width > 65535 || header.height > 65535 ||
        (header.bytesPerPixel != 1 && header.bytesPerPixel != 2))
        return false;
    const size_t rowBytes = static_cast<size_t>(header.width) * static_cast<size_t>(header.bytesPerPixel);
    TiffPtr tif(TIFFOpen(MapPath(tiffFile).c_str(), "w"));
    if (!tif) return false;
    TIFF* t = tif.get();
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(header.width));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(header.height));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(header.bytesPerPixel * 8));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(1));
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // libtiff derives the strip size from the row length and the compression, so those tags must
    // be set before this.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
    // Zero means unknown in the raw header, as Dpi returns it; the tags are then left out rather
    // than written with a false value.
    if (std::isfinite(header.xDpi) && std::isfinite(header.yDpi) && header.xDpi > 0 && header.yDpi > 0) {
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(t, TIFFTAG_XRESOLUTION, static_cast<float>(header.xDpi));
        TIFFSetField(t, TIFFTAG_YRESOLUTION, static_cast<float>(header.yDpi));
    }
    std::vector<uint8_t> row(rowBytes);
    for (int32_t r = 0; r < header.height; ++r) {
        // Only one row is held in memory at a time. A raw file with fewer rows than its header
        // promises ends in false.
        if (std::fread(row.data(), 1, rowBytes, in.get()) != rowBytes) return false;
        if (TIFFWriteScanline(t, row.data(), static_cast<uint32_t>(r), 0) < 0) return false;
    }
    // Called explicitly for its result, as TIFFClose in the deleter returns none.
    return TIFFWriteDirectory(t) != 0;
}

bool WriteGrey16TiffLib(const std::string& file, const std::vector<uint16_t>& pixels, uint32_t width,
                        uint32_t height, bool packBits) {
    SilenceLibtiff();
    // Guards the row access below; surplus pixels at the end are ignored.
    if (pixels.size() < static_cast<size_t>(width) * height) return false;
    TiffPtr tif(TIFFOpen(MapPath(file).c_str(), "w"));
    if (!tif) return false;
    TIFF* t = tif.get();
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(16));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(1));
    TIFFSetField(t, TIFFTAG_COMPRESSION, packBits ? COMPRESSION_PACKBITS : COMPRESSION_NONE);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
    // Row r starts at r * width, with no padding between rows. The cast is there because
    // TIFFWriteScanline takes a non-const pointer.
    for (uint32_t r = 0; r < height; ++r)
        if (TIFFWriteScanline(t, const_cast<uint16_t*>(&pixels[static_cast<size_t>(r) * width]), r, 0) < 0)
            return false;
    return TIFFWriteDirectory(t) != 0;
}

bool ReadGrey16TiffLib(const std::string& file, std::vector<uint16_t>& pixels, uint32_t& width, uint32_t& height) {
    SilenceLibtiff();
    TiffPtr tif(TIFFOpen(MapPath(file).c_str(), "r"));
    if (!tif) return false;
    uint16_t bits = 0, samples = 1;
    width = height = 0;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    // Accepts 16-bit single-sample pictures only and converts nothing. On this refusal pixels is
    // unchanged, but width and height already hold what the file states.
    if (bits != 16 || samples != 1 || width == 0 || height == 0 || width > 65535 || height > 65535) return false;
    std::vector<uint8_t> bytes;
    if (!ReadGreyRows(tif.get(), width, height, 16, bytes)) return false;
    pixels.resize(static_cast<size_t>(width) * height);
    // The byte buffer holds width * height * 2 bytes, exactly the room just made in pixels, and
    // its samples are already in machine order.
    std::memcpy(pixels.data(), bytes.data(), bytes.size());
    return true;
}

}  // namespace zevo::platform
