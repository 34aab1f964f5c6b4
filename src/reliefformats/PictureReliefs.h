// Grey pictures become 16-bit reliefs (or float reliefs while FloatReliefMode is set) and
// reliefs become 8-bit grey BMP and PCX pictures.
//
// Heights: the grey value of each pixel (0..255 for palette pictures, 30 R + 59 G + 11 B
// = 0..25500 for true-colour pictures, ui/Pictures.h) is the raw height; ZStep 0.02 mm
// when the largest value is below 256, else 0.0002 mm, so full white is 5.1 mm high. The
// top picture row becomes the first (top) relief row.
//
// Cell sizes (mm per pixel):
//   BMP   1000 / pixels per metre of each axis (0 or less counts as 1); while the picture
//         is wider or higher than 10000 mm both sizes are divided by 10.
//   GIF   100 / (larger side - 1): the larger side spans 100 mm between its first and last
//         pixel centre; a picture of one pixel gets 100 mm.
//   JPEG  25.4 / density of the JFIF APP0 segment (units byte 1 dots per inch, 2 dots per
//         cm); 72 dpi (0.35277778 mm) without one. In the float import as GIF.
//   PCX   25.4 / dpi of the header, 1 mm for a dpi of 0.
//   BMP read directly (8-bit, ImportBmpAsRelief): 1000 / pixels per metre, no limit.
//
// Pictures written: an 8-bit BMP (palette of the relief display, rows bottom-up, each
// padded to 4 bytes) and an 8-bit run-length PCX with a grey palette. A cell becomes
// (raw - MinRaw) x 255 div (MaxRaw - MinRaw); a flat relief and empty cells give 0.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

namespace zevo {

// Picture kinds of ImportPictureByType.
inline constexpr uint8_t kPictureBmp = 0;
inline constexpr uint8_t kPictureGif = 1;
inline constexpr uint8_t kPictureJpeg = 2;

// Messages: the picture cannot be read directly (26), a PCX row cannot be decoded or a
// relief row read for an export (28), a TIFF picture the converter refuses (4019), a
// picture too wide for a float relief (4020).
inline constexpr int16_t kMsgPictureUnreadable = 26;
inline constexpr int16_t kMsgPcxRowUnreadable = 28;
inline constexpr int16_t kMsgReliefRowUnreadable = 28;
inline constexpr int16_t kMsgTiffNotConverted = 4019;
inline constexpr int16_t kMsgPictureTooWideForFloat = 4020;
// The widest float relief a picture may give.
inline constexpr int32_t kFloatPictureMaxColumns = 32767;

// ---- Cell sizes ------------------------------------------------------------------------------

// The cell of 72 dots per inch, for JPEGs without a density.
inline constexpr double kDefaultJpegCell = 25.4 / 72.0;

// The dots per inch of a JPEG's JFIF APP0 segment ("JFIF\0", units byte 1 or 2). The scan
// starts only at the bytes FF D8, goes segment by segment, stops at the start of scan
// (FF DA), at a segment length below 2 and at the end of the bytes. False (dpi unchanged)
// without a usable density (no such segment, units 0, a density of 0).
bool ReadJpegDensity(const uint8_t* data, size_t size, double& xDpi, double& yDpi);
// The cell sizes of a JPEG file by the rule above.
void JpegCellSizes(const std::string& pictureFile, double& cellX, double& cellY);
// The cell sizes of a BMP file's pixels per metre, with the 10000 mm limit for its size.
void BmpCellSizes(int32_t xPelsPerMeter, int32_t yPelsPerMeter, int32_t width, int32_t height, double& cellX,
                  double& cellY);
// 100 / (larger side - 1), or 100 for a side of 1.
double GifCellSize(int32_t width, int32_t height);

// ---- PCX ---------------------------------------------------------------------------------------

struct TPcxHeader {
    uint8_t Manufacturer = 0;
    uint8_t Version = 0;
    uint8_t Encoding = 0;
    uint8_t BitsPerPixel = 0;
    int32_t Xmin = 0, Ymin = 0, Xmax = 0, Ymax = 0;
    int32_t HDpi = 0, VDpi = 0;
    uint8_t Planes = 0;
    int32_t BytesPerLine = 0;
    int32_t Width = 0;   // Xmax - Xmin + 1
    int32_t Height = 0;  // Ymax - Ymin + 1
};
inline constexpr size_t kPcxHeaderSize = 128;

// Parses the 128-byte header. False for a header this decoder refuses: not manufacturer
// 10, a size below 1 or above 65534 pixels, bit depths other than 1, 4 and 8 (1 bit with
// 1 to 4 planes, the others with 1), or bytes per line that do not hold the pixels of a
// row or exceed 65534.
bool ParsePcxHeader(const uint8_t* bytes, TPcxHeader& header);

// The bytes of a PCX file after its header, handed out one by one from an 8192-byte
// buffer (a file) or from memory.
class PcxByteSource {
public:
    explicit PcxByteSource(std::FILE* file) : file_(file) {}
    PcxByteSource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    // False at the end of the bytes.
    bool Next(uint8_t& byte);

private:
    std::FILE* file_ = nullptr;
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t pos_ = 0;
    std::vector<uint8_t> buffer_;
};

// Decodes one row into header.Width values (row is resized to it); a run is cut at the
// end of the line, so nothing is written beyond the row or the bytes per line. False when
// the bytes end before the line. maxValue is raised to the largest value decoded.
bool DecodePcxRow(PcxByteSource& source, const TPcxHeader& header, std::vector<int16_t>& row, int16_t& maxValue);

// Run-length coding of one line: runs of at most 63 equal bytes; a run longer than 1 or a
// byte of 192 or more as 192 + count and the byte, any other byte as itself.
void EncodePcxLine(const uint8_t* line, size_t length, std::vector<uint8_t>& out);

// ---- Imports -----------------------------------------------------------------------------------

// A BMP (kind 0), GIF (1) or JPEG (2) picture through the picture loader into a 16-bit
// relief file; CalcErrorCode is cleared first. When the target is the working file it
// becomes the backup first. A picture that gives no pixels reports a pending CalcErrorCode
// and leaves the target empty. In FloatReliefMode ImportPictureAsFloat into the float
// working file instead. A missing picture does nothing.
void ImportPictureByType(const std::string& pictureFile, uint8_t kind, const std::string& reliefFile);
// The float variant: ReliefStatus 0 first; Format and HeightKind 10, heights grey x ZStep.
// A picture wider than 32767 pixels is refused with message 4020.
void ImportPictureAsFloat(const std::string& pictureFile, uint8_t kind, const std::string& reliefFile);
// A PCX picture (1, 4 or 8 bits) with the decoder above; Title "PCX", Code the picture's
// base name. An undecodable header or row (a cut or damaged picture): message 28 with the
// picture's name and an empty relief file; a short write: message 8. Escape keeps the rows
// written so far.
void ImportPcxAsRelief(const std::string& pictureFile, const std::string& reliefFile);
// An uncompressed 8-bit bottom-up BMP read directly, the palette index as the height
// (ZStep 0.01); anything else (a top-down picture too) gives the warning 26. In
// FloatReliefMode the float import of kind 0 into the float working file.
void ImportBmpAsRelief(const std::string& pictureFile, const std::string& reliefFile);
// Picks the import by the upper-cased extension: ".BMP", ".GIF", ".JPG", ".JPEG"
// ImportPictureByType, ".PCX" ImportPcxAsRelief, ".TIF" and ".TIFF" ConvertImageFile
// (method 0, warning 4019 for status -2 and -3); others nothing. The relief is made beside
// the working file and replaces it only when whole (TakeNewWorkingRelief: the previous
// relief is then "RELAR0.BAK", which the undo step brings back); a picture that gives no
// whole relief leaves the working relief as it was and is named (the error box 4966 with
// the picture's name, unless the reader gave its own message). In FloatReliefMode ".BMP",
// ".GIF" and ".JPG" go into the float working file as before. True when a relief was made.
bool ImportPictureAsRelief(const std::string& pictureFile);

// ---- Exports -----------------------------------------------------------------------------------

// The exports write the whole picture through the save temporary beside the picture file:
// a failure (message 8), a relief row that cannot be read (message 28) or Escape leaves a
// picture of that name as it was. A relief without rows writes nothing and gets the
// warning 3178.
// The 16-bit relief file as an 8-bit BMP.
void ExportReliefPicture(const std::string& reliefFile, const std::string& pictureFile);
// The 16-bit relief file as an 8-bit run-length PCX (Xmin 1, Xmax = Xmin + Columns - 1,
// bytes per line Columns rounded up to even, the padding 0).
void ExportReliefPcx(const std::string& reliefFile, const std::string& pictureFile);
// The pixel of a raw cell for a relief span.
uint8_t ReliefCellToPixel(int16_t raw, int16_t minRaw, int16_t maxRaw);

}  // namespace zevo
