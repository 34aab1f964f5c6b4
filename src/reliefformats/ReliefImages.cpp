/*
 * Converts relief files to grey pictures and back, either with the TIFF reader and writer below or
 * through the platform converter, with a raw file as the step between. ConvertImageFile and
 * ConvertReliefToImage choose the way from the method number. Both readers write a provisional
 * header, append rows while tracking the smallest and largest cell, and finally rewrite the header
 * with what was really read. Both writers pull rows in order from ReliefReader and map them to
 * 16-bit grey with ReliefCellToGrey. Problems are reported through the status argument,
 * CalcErrorCode or a false result, depending on the function.
 */
#include "reliefformats/ReliefImages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ProgramState.h"
#include "core/ReliefFiles.h"
#include "core/VectorChannels.h"
#include "platform/Files.h"
#include "platform/TiffFiles.h"
#include "ui/Questions.h"

namespace zevo {

namespace {

struct FileCloser {
    // unique_ptr calls this only for a non-null pointer, so a failed fopen needs no special care.
    // The result of fclose is lost here.
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

constexpr float kDefaultImageCell = 0.05f;
constexpr float kZStep8 = 0.01f;
constexpr float kZStep16 = 0.0001f;
// Gives 25.4 / 508 = 0.05 mm, the same cell as kDefaultImageCell.
constexpr double kDefaultRawDpi = 508.0;
constexpr int32_t kRawHeaderSize = 32;
// The converter's result and the relief file are taken only above this size.
constexpr int64_t kMinConvertedSize = 256;
constexpr int32_t kTiffMaxSide = 65535;

// Creates the file or cuts an existing one to zero bytes.
void EmptyFile(const std::string& name) {
    if (std::FILE* f = std::fopen(platform::MapPath(name).c_str(), "wb")) std::fclose(f);
}

int64_t FileBytes(const std::string& name) { return ReliefFileSizeOnDisk(name); }

// Overwrites the header written provisionally at the start of the file, then returns to the old
// position.
bool WriteHeaderAt0(std::FILE* f, const TReliefHeader& h) {
    const long at = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    const bool ok = std::fwrite(&h, sizeof h, 1, f) == 1;
    std::fseek(f, at, SEEK_SET);
    return ok;
}

// Reads the values of a TIFF in its byte order.
class TiffBytes {
public:
    TiffBytes(std::FILE* f, bool bigEndian) : f_(f), big_(bigEndian) {}
    // Seeks to an absolute offset each time, so reads may come in any order. A partial read counts
    // as a failure.
    bool ReadAt(uint64_t offset, void* out, size_t n) const {
        if (std::fseek(f_, static_cast<long>(offset), SEEK_SET) != 0) return false;
        return std::fread(out, 1, n, f_) == n;
    }
    uint16_t U16(const uint8_t* b) const {
        return big_ ? static_cast<uint16_t>(b[0] << 8 | b[1]) : static_cast<uint16_t>(b[1] << 8 | b[0]);
    }
    uint32_t U32(const uint8_t* b) const {
        // The bytes are widened to unsigned 32 bits first; a top byte of 128 or more shifted by 24
        // would not fit a signed int.
        return big_ ? (uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3])
                    : (uint32_t{b[3]} << 24 | uint32_t{b[2]} << 16 | uint32_t{b[1]} << 8 | b[0]);
    }
    bool Big() const { return big_; }

private:
    std::FILE* f_;
    bool big_;
};

constexpr uint16_t kTypeShort = 3;
constexpr uint16_t kTypeLong = 4;
constexpr uint16_t kTypeRational = 5;

float CellSizeOfResolution(double resolution, uint16_t unit) {
    // Written as a negation so that a NaN also gets the default cell. Units 2 and 3 are pixels per
    // inch and per centimetre: 508 per inch and 200 per centimetre both give 0.05 mm.
    if (!(resolution > 0.0) || !std::isfinite(resolution)) return kDefaultImageCell;
    if (unit == 2) return static_cast<float>(25.4 / resolution);
    if (unit == 3) return static_cast<float>(10.0 / resolution);
    return kDefaultImageCell;
}

// Converts a row of pixels into cells, widening the tracked range.
void PixelsToCells(const uint8_t* pixels, int32_t columns, int32_t bytesPerPixel, bool bigEndian,
                   std::vector<int16_t>& cells, int16_t& lo, int16_t& hi) {
    // The range carries over from row to row, so the caller starts lo at 32767 and hi at -32768
    // and the first cell sets both.
    for (int32_t k = 0; k < columns; ++k) {
        int16_t cell;
        if (bytesPerPixel == 1) {
            cell = pixels[k];
        } else {
            const uint8_t* p = pixels + 2 * k;
            const uint16_t v = bigEndian ? static_cast<uint16_t>(p[0] << 8 | p[1]) : static_cast<uint16_t>(p[1] << 8 | p[0]);
            cell = Grey16ToCell(v);
        }
        cells[static_cast<size_t>(k)] = cell;
        lo = std::min(lo, cell);
        hi = std::max(hi, cell);
    }
}

void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
// Low word first, which together with Put16 gives the little-endian order announced by the "II"
// mark.
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, static_cast<uint16_t>(v));
    Put16(b, static_cast<uint16_t>(v >> 16));
}
// Appends exactly 12 bytes; the offsets computed in WriteReliefAsTiff rely on that. A single short
// fills the first half of the value field and zeros the rest.
void PutEntry(std::vector<uint8_t>& b, uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
    Put16(b, tag);
    Put16(b, type);
    Put32(b, count);
    if (type == kTypeShort && count == 1) {
        Put16(b, static_cast<uint16_t>(value));
        Put16(b, 0);
    } else {
        Put32(b, value);
    }
}

// The relief header and rows of a relief file, row by row.
struct ReliefReader {
    FilePtr file;
    TReliefHeader header{};
    bool Open(const std::string& name) {
        // A file holding no more than a header is refused, so a relief without cells cannot be
        // opened.
        if (FileBytes(name) <= kReliefHeaderSize) return false;
        file.reset(std::fopen(platform::MapPath(name).c_str(), "rb"));
        if (!file) return false;
        if (std::fread(&header, sizeof header, 1, file.get()) != 1) return false;
        ValidateReliefHeader(header);
        return true;
    }
    // Cells the file lacks become MinRaw.
    void Row(std::vector<int16_t>& cells) {
        // Reads on from the current position, so rows come strictly in file order, and the size of
        // the vector decides the row length. The caller sizes it to Columns.
        const size_t got = std::fread(cells.data(), 2, cells.size(), file.get());
        std::fill(cells.begin() + static_cast<std::ptrdiff_t>(got), cells.end(), header.MinRaw);
    }
};

}  // namespace

uint16_t ReliefCellToGrey(int16_t cell, int16_t minRaw, int16_t maxRaw) {
    // A flat relief has no span to divide by and becomes middle grey.
    if (maxRaw == minRaw) return 32768;
    // 64 bits are needed: a span of 65535 times 65535 is beyond a signed 32-bit number.
    const int64_t range = int64_t{maxRaw} - minRaw;
    if (range < 0) {
        // With MinRaw above MaxRaw the signs cancel, so MinRaw still maps to 0 and MaxRaw to
        // 65535.
        const double g = std::round((static_cast<double>(cell) - minRaw) * 65535.0 / static_cast<double>(range));
        return static_cast<uint16_t>(std::clamp(g, 0.0, 65535.0));
    }
    // (cell - MinRaw) x 65535 / (MaxRaw - MinRaw) rounded half up, in integers; cells
    // below MinRaw give 0.
    const int64_t num = (int64_t{cell} - minRaw) * 65535;
    if (num <= 0) return 0;
    // For the range 0 to 4, cell 1 gives (2 x 65535 + 4) / 8 = 16384, the exact 16383.75 rounded.
    // Cells above MaxRaw are held at 65535.
    return static_cast<uint16_t>(std::min<int64_t>((2 * num + range) / (2 * range), 65535));
}

bool ImageConverterPresent() { return true; }

void MakeImageReliefHeader(TReliefHeader& header, int32_t rows, int32_t columns, int16_t minRaw, int16_t maxRaw,
                           float cellSizeX, float cellSizeY, float zStep, const std::string& title) {
    header = TReliefHeader{};
    BuildReliefHeader(header, rows, columns, minRaw, maxRaw, cellSizeX, cellSizeY, zStep, 0.0f, 0.0f, 0.0f, title);
}

// A file that is missing, too short or without directory entries returns with status unchanged and
// the relief file untouched. The relief file is created only after the picture's size and depth
// have been accepted.
void ReadTiffAsRelief(const std::string& imageFile, const std::string& reliefFile, const std::string& title,
                      int16_t& status) {
    if (FileBytes(imageFile) <= 8) return;
    FilePtr in(std::fopen(platform::MapPath(imageFile).c_str(), "rb"));
    if (!in) return;
    uint8_t head[8];
    if (std::fread(head, 1, 8, in.get()) != 8) return;
    // Any mark other than "II" is read as big-endian. Bytes 4 to 7 hold the offset of the first
    // directory.
    const TiffBytes tiff(in.get(), !(head[0] == 'I' && head[1] == 'I'));
    const uint32_t directory = tiff.U32(head + 4);
    uint8_t countBytes[2];
    if (!tiff.ReadAt(directory, countBytes, 2)) return;
    const uint16_t entries = tiff.U16(countBytes);
    if (entries == 0) return;

    // These values stand when a tag is absent. A missing width or height stays 0 and is refused
    // after the loop.
    uint32_t width = 0, height = 0, rowsPerStrip = 0, samples = 1;
    uint16_t bits = 8, compression = 1, unit = 1;
    uint32_t stripCount = 0, stripValue = 0;
    uint16_t stripType = kTypeLong;
    uint32_t xResAt = 0, yResAt = 0;
    bool xRes = false, yRes = false;
    for (uint32_t e = 0; e < entries; ++e) {
        uint8_t b[12];
        // Entries of 12 bytes follow the 2-byte count, so entry 2 lies at directory + 26. If the
        // directory is cut short, the tags read so far are used.
        if (!tiff.ReadAt(uint64_t{directory} + 2 + 12 * uint64_t{e}, b, 12)) break;
        const uint16_t tag = tiff.U16(b), type = tiff.U16(b + 2);
        const uint32_t count = tiff.U32(b + 4);
        // A short sits in the first two bytes of the field. Read as 32 bits in a big-endian file,
        // 8 would turn into 524288.
        const uint32_t value = type == kTypeShort ? tiff.U16(b + 8) : tiff.U32(b + 8);
        switch (tag) {
            case 256: width = value; break;
            case 257: height = value; break;
            case 258: bits = static_cast<uint16_t>(value); break;
            case 259: compression = static_cast<uint16_t>(value); break;
            case 262:
                // Only notes the status and reads on; ConvertImageFile empties the relief file
                // afterwards when the status is not 0.
                if (value >= 2 && value <= 5) status = kImageStatusColourModel;
                break;
            case 273:
                // Whether the value is the strip's offset or the place of a list depends on the
                // count, so it is resolved after all the tags are read.
                stripCount = count;
                stripValue = value;
                stripType = type;
                break;
            case 277: samples = value; break;
            case 278: rowsPerStrip = value; break;
            case 282:
                // A rational takes 8 bytes and does not fit the entry, which therefore holds its
                // offset.
                if (type == kTypeRational) { xRes = true; xResAt = tiff.U32(b + 8); }
                break;
            case 283:
                if (type == kTypeRational) { yRes = true; yResAt = tiff.U32(b + 8); }
                break;
            case 296: unit = static_cast<uint16_t>(value); break;
            case 253:
                if (value == 1 || (value >= 3 && value <= 5)) status = kImageStatusColourModel;
                break;
            default: break;
        }
    }
    // The upper limit matches the 16-bit row count of the relief header.
    if (samples != 1 || (bits != 8 && bits != 16) || width == 0 || height == 0 || width > kTiffMaxSide ||
        height > kTiffMaxSide) {
        status = kImageStatusColourModel;
        return;
    }
    // An unreadable fraction or a zero denominator gives 0, which CellSizeOfResolution turns into
    // the default cell.
    auto rational = [&](uint32_t at) {
        uint8_t r[8];
        if (!tiff.ReadAt(at, r, 8)) return 0.0;
        const uint32_t den = tiff.U32(r + 4);
        return den == 0 ? 0.0 : static_cast<double>(tiff.U32(r)) / den;
    };
    float cellX = kDefaultImageCell, cellY = kDefaultImageCell;
    if (xRes && yRes) {
        cellX = CellSizeOfResolution(rational(xResAt), unit);
        cellY = CellSizeOfResolution(rational(yResAt), unit);
        if (unit != 2 && unit != 3) cellX = cellY = kDefaultImageCell;
    }
    const bool sixteen = bits == 16;
    const int32_t bytesPerPixel = sixteen ? 2 : 1;
    TReliefHeader header;
    MakeImageReliefHeader(header, static_cast<int32_t>(height), static_cast<int32_t>(width),
                          sixteen ? int16_t{-32768} : int16_t{0}, sixteen ? int16_t{32767} : int16_t{255}, cellX,
                          cellY, sixteen ? kZStep16 : kZStep8, title);
    FilePtr out(std::fopen(platform::MapPath(reliefFile).c_str(), "wb"));
    if (!out) {
        CalcErrorCode = kErrRewrite;
        return;
    }
    // Reserves the space in front of the rows; range and row count are provisional until the end.
    std::fwrite(&header, sizeof header, 1, out.get());
    // Tested after the header is written, so a compressed picture leaves a relief file with a
    // header only; ConvertImageFile then empties it.
    if (compression != 1) {
        status = kImageStatusCompression;
        return;
    }
    // Strip offsets: one value in the entry, or a list at the value.
    std::vector<uint32_t> strips;
    if (stripCount <= 1) {
        strips.push_back(stripValue);
    } else {
        const size_t size = stripType == kTypeShort ? 2 : 4;
        // More strips than rows cannot be used, and the limit keeps a wild count from allocating a
        // huge list.
        const uint32_t n = std::min<uint32_t>(stripCount, height);
        std::vector<uint8_t> list(size * n);
        // If the list cannot be read, strips stays empty, the row loop stops at once and the
        // relief gets 0 rows.
        if (tiff.ReadAt(stripValue, list.data(), list.size()))
            for (uint32_t k = 0; k < n; ++k)
                strips.push_back(size == 2 ? tiff.U16(&list[2 * k]) : tiff.U32(&list[4 * k]));
    }
    // Prevents a division by zero below and lets a single strip cover the whole picture.
    if (rowsPerStrip == 0 || rowsPerStrip > height || strips.size() == 1) rowsPerStrip = height;
    const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(bytesPerPixel);
    std::vector<uint8_t> pixels(rowBytes);
    std::vector<int16_t> cells(width);
    int16_t lo = 32767, hi = -32768;
    uint32_t rowsRead = 0;
    const size_t columns = header.Columns;
    for (uint32_t r = 0; r < height; ++r) {
        const size_t strip = r / rowsPerStrip;
        if (strip >= strips.size()) break;
        // With 16 rows per strip, row 35 is row 3 of strip 2 and lies 3 x rowBytes after that
        // strip's offset.
        const uint64_t at = uint64_t{strips[strip]} + uint64_t{r % rowsPerStrip} * rowBytes;
        // The first row that cannot be read whole ends the picture; the rows before it are kept.
        if (!tiff.ReadAt(at, pixels.data(), rowBytes)) break;
        PixelsToCells(pixels.data(), static_cast<int32_t>(width), bytesPerPixel, tiff.Big(), cells, lo, hi);
        std::fwrite(cells.data(), 2, columns, out.get());
        ++rowsRead;
    }
    // Without a row, lo and hi still hold their reversed start values, so the provisional range
    // stays.
    if (rowsRead > 0) {
        header.MinRaw = lo;
        header.MaxRaw = hi;
        // Heights follow from the raw values: 255 in an 8-bit picture gives 255 x 0.01 = 2.55 mm.
        header.MinHeight = lo * header.ZStep;
        header.MaxHeight = hi * header.ZStep;
    }
    header.Rows = static_cast<uint16_t>(rowsRead);
    WriteHeaderAt0(out.get(), header);
}

bool WriteReliefAsTiff(const std::string& reliefFile, const std::string& imageFile) {
    if (imageFile.empty()) return false;
    ReliefReader relief;
    if (!relief.Open(reliefFile)) return false;
    const TReliefHeader& h = relief.header;
    const uint32_t columns = h.Columns, rows = h.Rows;
    const uint64_t rowBytes = uint64_t{columns} * 2;
    // Strips of about 64 KB; the offsets and byte counts follow the resolutions.
    const uint32_t rowsPerStrip = static_cast<uint32_t>(std::max<uint64_t>(1, 65536 / std::max<uint64_t>(rowBytes, 1)));
    const uint32_t strips = rows == 0 ? 1 : (rows + rowsPerStrip - 1) / rowsPerStrip;
    // Must equal the number of PutEntry calls below, because the offsets after it are computed
    // before anything is written. With 11 entries the resolutions start at 146 and the lists at
    // 162; 4 strips put the pixels at 194.
    constexpr uint16_t kEntries = 11;
    const uint32_t resAt = 8 + 2 + 12 * kEntries + 4;
    const uint32_t listsAt = resAt + 16;
    const uint32_t pixelsAt = strips > 1 ? listsAt + 8 * strips : listsAt;
    // TIFF offsets have 32 bits, so a larger picture is refused before the buffer is built.
    if (pixelsAt + rowBytes * rows > 0xFFFFFFFFull) return false;
    std::vector<uint8_t> b = {'I', 'I'};
    Put16(b, 42);
    Put32(b, 8);
    Put16(b, kEntries);
    // The entries go out in ascending order of their tags, as TIFF requires.
    PutEntry(b, 256, kTypeLong, 1, columns);
    PutEntry(b, 257, kTypeLong, 1, rows);
    PutEntry(b, 258, kTypeShort, 1, 16);
    PutEntry(b, 259, kTypeShort, 1, 1);
    PutEntry(b, 262, kTypeShort, 1, 1);
    // With one strip the field holds the pixel offset itself, with several the place of the offset
    // list. Entry 279 treats the byte counts the same way.
    PutEntry(b, 273, kTypeLong, strips, strips > 1 ? listsAt : pixelsAt);
    PutEntry(b, 278, kTypeLong, 1, rowsPerStrip);
    PutEntry(b, 279, kTypeLong, strips,
             strips > 1 ? listsAt + 4 * strips : static_cast<uint32_t>(rowBytes * rows));
    PutEntry(b, 282, kTypeRational, 1, resAt);
    PutEntry(b, 283, kTypeRational, 1, resAt + 8);
    PutEntry(b, 296, kTypeShort, 1, 3);
    // A next-directory offset of 0 ends the chain.
    Put32(b, 0);
    auto resolution = [&](float cell) {
        // Pixels per centimetre as a fraction over 10000, to suit unit 3: a cell of 0.05 mm gives
        // 2000000 / 10000 = 200. An unusable cell size is written as 0.
        const double r = cell > 0.0f && std::isfinite(cell) ? std::round(10.0 / cell * 10000.0) : 0.0;
        Put32(b, static_cast<uint32_t>(std::clamp(r, 0.0, 4294967295.0)));
        Put32(b, 10000);
    };
    resolution(h.CellSizeX);
    resolution(h.CellSizeY);
    // All the offsets come first, then all the byte counts, in the order that entries 273 and 279
    // point to.
    if (strips > 1) {
        for (uint32_t s = 0; s < strips; ++s)
            Put32(b, static_cast<uint32_t>(pixelsAt + uint64_t{s} * rowsPerStrip * rowBytes));
        for (uint32_t s = 0; s < strips; ++s)
            Put32(b, static_cast<uint32_t>(std::min<uint64_t>(rowsPerStrip, rows - uint64_t{s} * rowsPerStrip) * rowBytes));
    }
    b.reserve(pixelsAt + rowBytes * rows);
    std::vector<int16_t> cells(columns);
    for (uint32_t r = 0; r < rows; ++r) {
        relief.Row(cells);
        for (uint32_t k = 0; k < columns; ++k) Put16(b, ReliefCellToGrey(cells[k], h.MinRaw, h.MaxRaw));
    }
    return WriteFileThroughTemporary(imageFile, b, true);
}

void ReadRawAsRelief(const std::string& rawFile, const std::string& reliefFile, const std::string& title,
                     bool singlePicture) {
    FilePtr in(std::fopen(platform::MapPath(rawFile).c_str(), "rb"));
    if (!in) return;
    uint8_t head[kRawHeaderSize];
    if (std::fread(head, 1, sizeof head, in.get()) != sizeof head) return;
    int32_t width, height, bytesPerPixel;
    double xDpi, yDpi;
    // The raw header has width, height and bytes per pixel as 32-bit numbers from byte 4, then the
    // two resolutions as doubles from byte 16. WriteReliefAsRaw uses the same layout, so both must
    // change together.
    std::memcpy(&width, head + 4, 4);
    std::memcpy(&height, head + 8, 4);
    std::memcpy(&bytesPerPixel, head + 12, 4);
    std::memcpy(&xDpi, head + 16, 8);
    std::memcpy(&yDpi, head + 24, 8);
    if (width <= 1 || height <= 1 || width > kTiffMaxSide || height > kTiffMaxSide) return;
    // With the flag set, a zero x resolution takes the y value, so 0 and 300 give square cells of
    // 300 dpi instead of the fallback.
    if (singlePicture && xDpi == 0.0) xDpi = yDpi;
    // One unusable resolution replaces both, which keeps the cells square.
    if (!(xDpi > 0.0) || !(yDpi > 0.0) || !std::isfinite(xDpi) || !std::isfinite(yDpi)) xDpi = yDpi = kDefaultRawDpi;
    const bool sixteen = bytesPerPixel != 1;
    const int32_t pixelBytes = sixteen ? 2 : 1;
    TReliefHeader header;
    MakeImageReliefHeader(header, height, width, sixteen ? int16_t{-32768} : int16_t{0},
                          sixteen ? int16_t{32767} : int16_t{255}, static_cast<float>(25.4 / xDpi),
                          static_cast<float>(25.4 / yDpi), sixteen ? kZStep16 : kZStep8, title);
    FilePtr out(std::fopen(platform::MapPath(reliefFile).c_str(), "wb"));
    if (!out) {
        CalcErrorCode = kErrRewrite;
        return;
    }
    std::fwrite(&header, sizeof header, 1, out.get());
    const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(pixelBytes);
    std::vector<uint8_t> pixels(rowBytes);
    std::vector<int16_t> cells(static_cast<size_t>(width));
    int16_t lo = 32767, hi = -32768;
    int32_t rowsRead = 0;
    for (int32_t r = 0; r < height; ++r) {
        if (std::fread(pixels.data(), 1, rowBytes, in.get()) != rowBytes) break;
        // Pixels of the raw file are taken as little-endian.
        PixelsToCells(pixels.data(), width, pixelBytes, false, cells, lo, hi);
        std::fwrite(cells.data(), 2, header.Columns, out.get());
        ++rowsRead;
        // Checked after the row is written and counted, so stopping leaves a shorter relief whose
        // header matches its rows.
        if (EscapePressed()) break;
    }
    if (rowsRead > 0) {
        header.MinRaw = lo;
        header.MaxRaw = hi;
        header.MinHeight = lo * header.ZStep;
        header.MaxHeight = hi * header.ZStep;
    }
    header.Rows = static_cast<uint16_t>(rowsRead);
    WriteHeaderAt0(out.get(), header);
}

void WriteReliefAsRaw(const std::string& reliefFile, const std::string& rawFile) {
    ReliefReader relief;
    if (!relief.Open(reliefFile)) return;
    const TReliefHeader& h = relief.header;
    FilePtr out(std::fopen(platform::MapPath(rawFile).c_str(), "wb"));
    if (!out) {
        CalcErrorCode = kErrRewrite;
        return;
    }
    uint8_t head[kRawHeaderSize];
    const int32_t size = kRawHeaderSize, width = h.Columns, height = h.Rows, bpp = 2;
    const double xDpi = 25.4 / h.CellSizeX, yDpi = 25.4 / h.CellSizeY;
    std::memcpy(head, &size, 4);
    std::memcpy(head + 4, &width, 4);
    std::memcpy(head + 8, &height, 4);
    std::memcpy(head + 12, &bpp, 4);
    std::memcpy(head + 16, &xDpi, 8);
    std::memcpy(head + 24, &yDpi, 8);
    bool ok = std::fwrite(head, 1, sizeof head, out.get()) == sizeof head;
    std::vector<int16_t> cells(h.Columns);
    std::vector<uint16_t> grey(h.Columns);
    for (int32_t r = 0; ok && r < height; ++r) {
        relief.Row(cells);
        for (size_t k = 0; k < cells.size(); ++k) grey[k] = ReliefCellToGrey(cells[k], h.MinRaw, h.MaxRaw);
        ok = std::fwrite(grey.data(), 2, grey.size(), out.get()) == grey.size();
    }
    // Closed by hand because buffered data may fail only at this point and FileCloser would drop
    // that result.
    if (std::fclose(out.release()) != 0 || !ok) CalcErrorCode = kErrBlock;
}

void ConvertImageFile(const std::string& imageFile, const std::string& reliefFile, uint8_t method,
                      int16_t& status) {
    status = 0;
    if (imageFile.empty()) return;
    // Method 2 asks for the converter and method 0 takes it when present; the other methods use
    // the TIFF code in this file.
    const bool converter = method == 2 || (method == 0 && ImageConverterPresent());
    if (!converter) {
        if (method == 2) return;
        ReadTiffAsRelief(imageFile, reliefFile, GetFileBaseName(imageFile), status);
        // A refused picture leaves a relief file of zero bytes, not a header or rows that look
        // usable.
        if (status != 0) EmptyFile(reliefFile);
        return;
    }
    if (!ImageConverterPresent()) return;
    const std::string raw = WorkFilePath(kConverterRawFile);
    bool several = false;
    // A missing or tiny raw file counts as a failed conversion, and the relief file is then not
    // touched.
    if (platform::ConvertTiffToRaw(imageFile, raw, several) && FileBytes(raw) > kMinConvertedSize)
        ReadRawAsRelief(raw, reliefFile, GetFileBaseName(imageFile), several);
    DeleteFileIfExists(raw);
}

bool ConvertReliefToImage(const std::string& reliefFile, const std::string& imageFile, uint8_t method) {
    if (imageFile.empty()) return false;
    const bool converter = method == 2 || (method == 0 && ImageConverterPresent());
    if (!converter) return WriteReliefAsTiff(reliefFile, imageFile);
    if (!ImageConverterPresent() || FileBytes(reliefFile) <= kReliefHeaderSize) return false;
    const std::string raw = ChangeExtension(imageFile, ".raw");
    WriteReliefAsRaw(reliefFile, raw);
    // The converter writes the save temporary beside the picture, which then replaces it whole.
    const std::string temporary = SaveTemporaryName(imageFile);
    RemoveStaleSaveTemporary(imageFile);
    // WriteReliefAsRaw returns no result, so the size of the raw file shows here whether there is
    // something to convert.
    const bool converted = FileBytes(raw) > kMinConvertedSize && platform::ConvertRawToTiff(raw, temporary);
    DeleteFileIfExists(raw);
    if (converted && ReplaceUserFileWith(temporary, imageFile)) return true;
    // Reached when the conversion or the replacement failed; removes what the attempt left beside
    // the picture.
    RemoveStaleSaveTemporary(imageFile);
    return false;
}

}  // namespace zevo
