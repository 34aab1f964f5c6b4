// TIFF pictures through libtiff: any TIFF libtiff reads (uncompressed, LZW, Deflate,
// PackBits, strips or tiles, either byte order, any colour model) becomes a grey RAW
// exchange file and a RAW file becomes a 16-bit grey TIFF. The RAW file is a 32-byte
// header (32-bit header size 32, width, height, bytes per pixel 1 or 2; 64-bit float X
// and Y resolution in dots per inch) and the pixel rows, all little-endian.
//
// Every picture is hostile: libtiff's messages are silenced and a picture it refuses
// gives false, never a crash.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zevo::platform {

// The first image of the TIFF as a RAW file: one sample of 8 or 16 bits is kept as it
// is, anything else becomes 8-bit luminance. Resolutions in inch or cm become dots per
// inch; without a unit they are 0. several: the file holds more than one image. False
// (no RAW file) when libtiff cannot read the picture.
bool ConvertTiffToRaw(const std::string& tiffFile, const std::string& rawFile, bool& several);
// A RAW file of 1 or 2 bytes per pixel becomes a grey TIFF of 8 or 16 bits, one strip
// per row group, uncompressed, its resolutions in dots per inch. False when the RAW
// file is short or damaged or the TIFF cannot be written.
bool ConvertRawToTiff(const std::string& rawFile, const std::string& tiffFile);

// A 16-bit grey raster through libtiff, uncompressed or PackBits (the measure for the
// relief pictures).
bool WriteGrey16TiffLib(const std::string& file, const std::vector<uint16_t>& pixels, uint32_t width,
                        uint32_t height, bool packBits);
bool ReadGrey16TiffLib(const std::string& file, std::vector<uint16_t>& pixels, uint32_t& width, uint32_t& height);

}  // namespace zevo::platform
