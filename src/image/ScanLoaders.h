// Picture files into the scan raster, and the raster out as a PCX file.
//
// Three loaders turn a 1-bit picture into "Scan0.TMP" (kScanFile, the layout of
// image/ScanRaster.h): PCX (run-length encoded, one plane), BMP (uncompressed, bottom-up or
// top-down) and TIFF (uncompressed, PackBits, or CCITT modified Huffman, "II" and "MM").
// Each writes the rows top first, ink as set bits, every bit beyond the picture's width
// clear, sets ScanWidth := 8 x the bytes of a stored row and ScanHeight := the rows
// written, and draws the picture into the graphics view while it loads (the preview area of
// PrepareScanPreview; with `preview` the picture stands at the bottom of the screen).
// ScanDpi is not touched.
//
// Headers come from outside and are checked whole before "Scan0.TMP" is opened: every size
// against kLargestScanPicture and every offset and count against the file's size. A header
// that fails gives status kScanStatusBadHeader and leaves "Scan0.TMP" as it was.
//
// Statuses (the var status, set to 0 first):
//   1       kScanStatusBadHeader: not a picture the loader reads (wrong kind, bit depth,
//           planes or compression) or a header that does not fit the file;
//   3, 4, 5 TIFF in compression 3, 4 or 5 (not read);
//   -1      TIFF in any other compression it does not read;
//   -2      kScanStatusEndsEarly: the file ends before the picture's last row; the rows it
//           holds were loaded and the rest is paper;
//   11, 12, 13 damaged fax data: an unknown white code, an unknown black code, a run past
//           the end of the row (the rows before it stay loaded).
// File errors go through the checked file operations (CalcErrorCode, event log).
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// The widest and highest picture the loaders take, in pixels (8191 bytes a row).
inline constexpr int32_t kLargestScanPicture = 65528;

inline constexpr int16_t kScanStatusBadHeader = 1;
inline constexpr int16_t kScanStatusUnreadTiff = -1;
inline constexpr int16_t kScanStatusEndsEarly = -2;
inline constexpr int16_t kScanStatusBadWhiteCode = 11;
inline constexpr int16_t kScanStatusBadBlackCode = 12;
inline constexpr int16_t kScanStatusRunPastRow = 13;

// A 1-bit, one-plane PCX. A file shorter than its 128-byte header is refused (status 1,
// nothing written). A truncated file decodes as paper to the end (status -2).
void LoadPcxIntoScan(const std::string& name, bool preview, int16_t& status);
// A 1-bit uncompressed BMP. When the blue byte of colour 0 is 0 (colour 0 black) the bits
// are inverted, so that black becomes ink. A row the file does not hold whole is paper
// (status -2).
void LoadBmpIntoScan(const std::string& name, bool preview, int16_t& status);
// The first directory of a TIFF, read as one strip from the first strip's offset. PackBits
// and fax data end in one blank row (ScanHeight = image length + 1). Escape (EscapePressed)
// after a row ends the loading with the rows so far. Data that ends early loads as paper
// (status -2).
// Gives ScanWidth.
int32_t LoadTiffIntoScan(const std::string& name, bool preview, int16_t& status);

// Writes the first `height` rows of "Scan0.TMP", width div 8 bytes of each, as a 1-bit PCX
// (rows encoded each by itself, runs of at most 63 bytes). The file is written beside its
// target and replaces it only when whole.
void WritePcxFromScan(const std::string& name, int32_t width, int32_t height);

}  // namespace zevo
