// Grey pictures become reliefs and reliefs become pictures: TIFF through the own reader
// and writer, or through the converter (libtiff in the platform layer), which exchanges
// pictures through RAW files (a 32-byte header: header size 32, width, height, bytes per
// pixel as 32-bit integers, X and Y resolution in dots per inch as 64-bit floats; then
// the pixel rows, little-endian).
//
// Grey to height: 8-bit pixels give cells 0 to 255 with ZStep 0.01; 16-bit pixels v give
// (v - 32768) / 2 rounded toward zero with ZStep 0.0001. Height to grey: (cell - MinRaw)
// x 65535 / (MaxRaw - MinRaw), rounded and kept within 0 .. 65535; a flat relief gives
// 32768.
//
// Status (the caller's variable): 0 success, -2 compression not supported, -3 colour
// model or picture layout not supported (several samples per pixel, other bit depths,
// widths or heights of 0 or above 65535).
#pragma once

#include <cstdint>
#include <string>

#include "core/ReliefHeader.h"

namespace zevo {

inline constexpr int16_t kImageStatusCompression = -2;
inline constexpr int16_t kImageStatusColourModel = -3;
// The converter's result for a picture, in the working folder.
inline constexpr const char* kConverterRawFile = "LKorrTiff.RAW";

// Picture to relief file; method 0 automatic (the converter when present), 1 the own
// reader, 2 the converter only. An empty picture name does nothing. When the own reader
// ends with a status other than 0 the relief file is emptied.
void ConvertImageFile(const std::string& imageFile, const std::string& reliefFile, uint8_t method,
                      int16_t& status);
// Relief file to 16-bit picture; methods as above. The picture is written beside its file
// and renamed into place, so a failure leaves a picture of that name as it was. True when
// the picture was written.
bool ConvertReliefToImage(const std::string& reliefFile, const std::string& imageFile, uint8_t method);
// The converter is linked into the program.
bool ImageConverterPresent();

// The header of a relief made from a picture: Format 2, HeightKind 0, origins 0, the
// title cut to 63 characters; a width of 65535 becomes 65534 columns with CellSizeX
// widened by 65535 / 65534.
void MakeImageReliefHeader(TReliefHeader& header, int32_t rows, int32_t columns, int16_t minRaw, int16_t maxRaw,
                           float cellSizeX, float cellSizeY, float zStep, const std::string& title);

// The own TIFF reader: the first image, uncompressed, 8 or 16 bits, one sample, every
// strip, either byte order. Cells from 50 pixels per cm are 0.2 mm; without resolutions
// 0.05 mm. Rows the file does not hold are left out of the relief (Rows says how many
// were read).
void ReadTiffAsRelief(const std::string& imageFile, const std::string& reliefFile, const std::string& title,
                      int16_t& status);
// The own TIFF writer: little-endian, 16-bit grey, uncompressed, its tags in ascending
// order, the resolution in pixels per cm. A relief file of at most 128 bytes is not
// converted. Written through the save temporary; true when the picture was written.
bool WriteReliefAsTiff(const std::string& reliefFile, const std::string& imageFile);
// A RAW file to a relief file; singlePicture: a missing X resolution is taken from Y.
// Missing resolutions give 508 dots per inch.
void ReadRawAsRelief(const std::string& rawFile, const std::string& reliefFile, const std::string& title,
                     bool singlePicture);
// A relief file to a 16-bit RAW file.
void WriteReliefAsRaw(const std::string& reliefFile, const std::string& rawFile);

// The 16-bit grey value of a cell.
uint16_t ReliefCellToGrey(int16_t cell, int16_t minRaw, int16_t maxRaw);
// The cell of a 16-bit grey value.
inline int16_t Grey16ToCell(uint16_t v) { return static_cast<int16_t>((static_cast<int32_t>(v) - 32768) / 2); }

}  // namespace zevo
