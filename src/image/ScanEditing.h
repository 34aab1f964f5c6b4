// Commands of the raster image workspace that bring a picture into the scan raster, save
// it as PCX and change its pixels by hand: painting, setting or clearing a rectangle,
// cropping and inverting; and PutScanDescriptor, which stores the descriptor after a
// change of the raster's size.
//
// Every command opens "Scan0.TMP" (layout of image/ScanRaster.h), changes it in place row by
// row and closes it again. Row buffers hold a whole row of ScanWidth / 8 bytes. Rectangles
// are in raster pixels: columns c1 .. c2 - 1 from the left and rows r1 .. r2 - 1 counted
// from the bottom (the file row of r is ScanHeight - 1 - r). File errors go through the
// checked file operations (CalcErrorCode, event log).
//
// The picture import and export keep their folder in parameter-store section 10.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

inline constexpr int16_t kMsgPictureNotLoaded = 26;
inline constexpr int16_t kMsgCropScanQuestion = 44;
inline constexpr int16_t kMsgClickToConfirm = 56;
inline constexpr int16_t kMsgInvertScanQuestion = 63;
inline constexpr int16_t kMsgPictureTooLarge = 65;
inline constexpr int16_t kMsgRasterCleared = 3277;
// The largest width and height the descriptor's users take.
inline constexpr int32_t kLargestScanDescriptorSize = 65535;

// Section 8 bytes 0 .. 13 from ScanWidth, ScanHeight, ScanDpi, ScanLineWidthClass and
// ScanTraceKind; bytes 14 .. 30 stay as they are in the store.
void PutScanDescriptor();

// A PCX, TIF or BMP picture (by the first three characters of its extension) into the
// raster, previewed while it loads; nothing for an empty name or another extension, and
// message 4966 with the file's name for a file shorter than 10 bytes. A status above 0 or
// a TIFF compression not read shows message 26 with the file's name; otherwise the view
// shows the raster at the loader's zoom, after message 4967 with the name when the file
// ended before the picture's last row. A picture wider or higher than 65535 pixels is refused
// with a warning (messages 65 and 3277) and the raster is cleared (ScanWidth and ScanHeight
// 0, "Scan0.TMP" emptied). The descriptor is stored in every case.
void LoadPictureIntoScan(const std::string& name);
// The file selection for the import (pictures, open), in the folder of section 10; empty
// when cancelled.
void SelectScanPictureFile(std::string& name);
// Command 8201.
void ImportScanPicture();
// Command 8203: the raster into a PCX file the user names; nothing without a raster.
void ExportScanPicture();

// Command 8210: pixels painted with the mouse (left button ink, any other paper) until
// Escape or F1, a click well right of or above the raster, or a click on the side menu.
void PaintScanPixels();
// Sets (ink true) or clears pixel column c, row r (from the bottom) of "Scan0.TMP". True
// when the pixel changed; false when it already was so or lies outside the raster.
bool SetScanPixel(int32_t c, int32_t r, bool ink);

// Commands 8211 (mode 1, set) and 8212 (mode 2, clear): a rectangle picked and confirmed
// with the left button.
void FillScanRectangle(uint8_t mode);
// The change of FillScanRectangle: mode 1 sets, mode 2 clears the pixels of columns
// c1 .. c2 - 1, rows r1 .. r2 - 1 (from the bottom). Nothing when the rectangle is empty;
// it is clipped to the raster. A row the file does not hold whole is skipped.
void FillScanRows(int32_t c1, int32_t c2, int32_t r1, int32_t r2, uint8_t mode);

// Command 8213: crops the raster to a picked rectangle after confirmation (message 44).
void CropScanToRectangle();
// The change of CropScanToRectangle: the rows r1 .. r2 - 1 (from the bottom), each from
// byte c1 div 8 to byte (c2 - 1) div 8, become the raster, moved to the start of the same
// file; then rows of paper follow until the height is a multiple of 16 and the file ends
// there. ScanWidth and ScanHeight follow, and the descriptor is stored. When the last row
// could not be read whole, the rows moved so far stay moved and the size stays as it was.
void CropScanRows(int32_t c1, int32_t c2, int32_t r1, int32_t r2);

// Command 8214: InvertScanFile after confirmation (message 63), then the whole raster.
void InvertScan();
// Inverts every byte of "Scan0.TMP" (the padding bits too), row by row in place.
void InvertScanFile();

}  // namespace zevo
