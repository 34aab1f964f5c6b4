// Pictures as rasters: BMP, GIF and JPEG files turned into grey rasters (height or
// brightness data for file previews and reliefs) and index rasters (small coloured
// pictures drawn into panels), the scaled drawing of a picture file into a box, and the
// GIF-to-BMP conversion for the 8-bit picture drawer of the panels.
//
// Grey of a colour, in two scales: byte scale, the whole part of 0.30 R + 0.59 G +
// 0.11 B (0 ... 255); hundredfold, 30 R + 59 G + 11 B (0 ... 25,500). Values of the
// rasters by the bitmap's pixel format:
//
//   format      grey raster                          index raster
//   1 bit       255 set bit, 0 clear bit (no palette) the same
//   4 bit       byte-scale grey of the palette entry  none
//   8 bit       byte-scale grey of the palette entry  the index; the bitmap's palette
//   15/16 bit   hundredfold grey, whatever the flag   none
//   24 bit      flag 0 byte scale, else hundredfold   byte-scale grey
//   32 bit      none, CalcErrorCode := 200            byte-scale grey of blue, green, red
//   device      none, CalcErrorCode := 200            as 32 bit
//   other       none                                  none
//
// The palette of an index raster is the picture's own for 8-bit pictures and the grey
// ramp (v, v, v) for every other format.
//
// Loading never throws: a missing or damaged file gives its error and an empty raster,
// and leaves CalcErrorCode alone.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/MainWindow.h"
#include "platform/Images.h"
#include "ui/ViewTransform.h"

namespace zevo {

// A raster of 16-bit values, row 0 the top row of the picture, value 0 of a row its
// leftmost pixel. An empty raster has width 0, height 0 and no values.
struct TGreyRaster {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint16_t> values;  // height rows of width values

    bool Empty() const { return values.empty(); }
    // Row j, 0 <= j < height.
    uint16_t* Row(int32_t j) { return values.data() + static_cast<size_t>(j) * static_cast<size_t>(width); }
    const uint16_t* Row(int32_t j) const {
        return values.data() + static_cast<size_t>(j) * static_cast<size_t>(width);
    }
};

// 256 entries of red, green, blue and flags.
using TRasterPalette = std::array<TPaletteEntry, 256>;


uint8_t ByteScaleGrey(unsigned red, unsigned green, unsigned blue);
inline uint16_t HundredfoldGrey(unsigned red, unsigned green, unsigned blue) {
    return static_cast<uint16_t>(30 * (red & 0xFF) + 59 * (green & 0xFF) + 11 * (blue & 0xFF));
}

// Converts a bitmap by the table above (scale flag 0 or 1). The raster is emptied
// first. Sets CalcErrorCode to 200 for 32-bit and device bitmaps.
void BitmapToGreyRaster(const platform::DecodedBitmap& bitmap, int32_t scaleFlag, TGreyRaster& raster);
// The same for the index raster and its palette (never sets CalcErrorCode).
void BitmapToIndexRaster(const platform::DecodedBitmap& bitmap, TGreyRaster& raster, TRasterPalette& palette);
// Frees the values; the raster is empty afterwards.
void FreeGreyRaster(TGreyRaster& raster);

// Load a file (its type by the routine, whatever the name's extension) and convert it.
// On an error the raster is empty (and the palette the grey ramp).
platform::ImageError LoadBmpAsGreyRaster(const std::string& fileName, int32_t scaleFlag, TGreyRaster& raster);
platform::ImageError LoadGifAsGreyRaster(const std::string& fileName, int32_t scaleFlag, TGreyRaster& raster);
platform::ImageError LoadJpegAsGreyRaster(const std::string& fileName, int32_t scaleFlag, TGreyRaster& raster);
platform::ImageError LoadBmpAsIndexRaster(const std::string& fileName, TGreyRaster& raster, TRasterPalette& palette);
platform::ImageError LoadGifAsIndexRaster(const std::string& fileName, TGreyRaster& raster, TRasterPalette& palette);

// Draws a ".BMP", ".GIF", ".JPG" or ".JPEG" picture scaled to fit into the box less
// the margin on each side, keeping its proportions, with the box's inner top left
// corner as drawing origin. Source row 0 is never drawn, and a wider scale repeats
// source rows. Any other extension, or a picture that gives no raster, draws nothing
// and leaves the clip window alone; otherwise the clip window is the whole screen
// afterwards. Stops early when ViewEvent is set. The box's visible flag is ignored.
void DrawPictureFileScaled(const std::string& fileName, const TScreenRect& box, int16_t margin);

// Loads a GIF and saves its first image as an 8-bit BMP with the GIF's palette. An
// existing BMP file stays as it was when the conversion fails.
platform::ImageError ConvertGifToBmp(const std::string& gifName, const std::string& bmpName);

// The text with a to z in upper case (other bytes unchanged).
std::string UpperCaseLetters(std::string text);
// The name's extension with its dot (GetFileNamePart 'E'), a to z in upper case.
std::string UpperExtension(const std::string& fileName);

}  // namespace zevo
