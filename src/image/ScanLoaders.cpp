/*
 * Loads one-bit PCX, BMP and TIFF pictures into the scan work file and writes that raster out
 * again as PCX. A loader reads through PictureFile, refuses an unfit header before ScanWriter
 * empties the work file, sets the preview zoom and then takes the picture row by row from the top.
 * A row is decoded, turned so that a set bit is ink, cleared beyond the picture's width, written
 * and previewed. At the end the shared ScanWidth becomes a whole number of bytes times 8 and
 * ScanHeight the number of rows written, so both describe the file even when loading stopped
 * early.
 */
#include "image/ScanLoaders.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/MainWindow.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/SystemServices.h"
#include "core/WorkFiles.h"
#include "image/ScanRaster.h"
#include "reliefformats/PictureReliefs.h"
#include "ui/Questions.h"

namespace zevo {

namespace {

// Covers the last header field read, the four bytes at offset 30; the colour table is read
// separately, at a place that depends on the info header's size.
constexpr int32_t kBmpHeaderSize = 38;
constexpr int32_t kTiffHeaderSize = 8;
// Bounds the line length a PCX header states, which may be larger than its width needs.
constexpr int32_t kLargestRowBytes = kLargestScanPicture / 8;
// Keeps the table at 64 * 12 = 768 bytes at most. Entries after the 64th are not read; TIFF sorts
// entries by tag, and the tags wanted here have low numbers.
constexpr int32_t kMostTiffEntries = 64;

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) {
    // Each byte is widened to unsigned before the shift: as an int, a byte of 128 or more shifted
    // by 24 would not fit.
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
uint32_t Be32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

// Rounds up, so 1000 rows on 300 give (1000 + 299) / 300 = 4. A divisor of 0 or less, from an
// empty screen area, gives 1.
int32_t CeilDiv(int64_t a, int64_t b) { return b <= 0 ? 1 : static_cast<int32_t>((a + b - 1) / b); }

// Clears every bit of the row beyond `width` pixels.
void ClearBeyondWidth(std::vector<uint8_t>& row, int32_t width) {
    // For width 13, full is 1 and the mask is 0xFF << 3 = 0xF8: byte 1 keeps its upper five bits
    // and the bytes after it become 0. The loaders need this because the raster width is rounded
    // up to whole bytes, which turns padding bits into real pixels.
    const size_t full = static_cast<size_t>(width / 8);
    if (full >= row.size()) return;
    if (width % 8 != 0) {
        row[full] &= static_cast<uint8_t>(0xFF << (8 - width % 8));
        std::fill(row.begin() + static_cast<std::ptrdiff_t>(full) + 1, row.end(), 0);
    } else {
        // No byte is shared between picture and padding here, but a PCX line can still carry whole
        // spare bytes.
        std::fill(row.begin() + static_cast<std::ptrdiff_t>(full), row.end(), 0);
    }
}

// ---- Reading the picture file -----------------------------------------------------------

// The picture file opened for reading, read forward through a buffer of its own size or
// at a place. Bytes past the end are counted (ended) and given as `fill`.
class PictureFile {
public:
    PictureFile(const std::string& name, size_t bufferSize) : buffer_(bufferSize) {
        AssignFileChecked(file_, name);
        ResetFileChecked(file_, 1, 0);
        // A negative size counts as an empty file, so later reads fail at the size check.
        if (file_.IsOpen()) size_ = std::max<int64_t>(FileSizeOf(file_), 0);
        TakeIOResult();
    }
    ~PictureFile() {
        if (file_.IsOpen()) CloseFileChecked(file_);
    }
    // The destructor closes the file, so a copy would close it a second time.
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    bool IsOpen() const { return file_.IsOpen(); }
    int64_t Size() const { return size_; }
    bool Ended() const { return ended_; }

    // Reads count bytes at offset; false when the file does not hold them all.
    bool ReadAt(int64_t offset, void* out, uint32_t count) {
        // The sum is formed in 64 bits, so an offset near 4 GiB taken from a header cannot wrap
        // round to a small one.
        if (offset < 0 || offset + count > size_) return false;
        SeekFile(file_, offset);
        uint32_t done = 0;
        if (TakeIOResult() == 0) BlockRead(file_, out, count, done);
        return TakeIOResult() == 0 && done == count;
    }
    // Forward reading from offset on.
    void StartAt(int64_t offset) {
        // Must come before the first Next, which would otherwise deliver the file's header. An
        // offset past the end is clamped to it, so the first Next then reports the end.
        next_ = std::clamp<int64_t>(offset, 0, size_);
        pos_ = end_ = 0;
        ended_ = false;
    }
    uint8_t Next(uint8_t fill) {
        // The end is noted when a byte beyond it is asked for, not when the last byte is handed
        // out; a picture that ends exactly with its file is therefore not reported as cut short.
        if (pos_ == end_ && !Refill()) {
            ended_ = true;
            return fill;
        }
        return buffer_[pos_++];
    }

private:
    bool Refill() {
        if (next_ >= size_) return false;
        // The last piece is shorter: 5000 bytes through a 4096-byte buffer come as 4096 and then
        // 904.
        const auto count = static_cast<uint32_t>(std::min<int64_t>(size_ - next_, static_cast<int64_t>(buffer_.size())));
        if (!ReadAt(next_, buffer_.data(), count)) {
            // After a failed read the rest is given up: each later Next returns its fill value at
            // once instead of trying the read again.
            next_ = size_;
            return false;
        }
        next_ += count;
        pos_ = 0;
        end_ = count;
        return true;
    }

    TFileVar file_;
    int64_t size_ = 0;
    std::vector<uint8_t> buffer_;
    // File offset of the next refill. Refill seeks there itself, so a ReadAt in between does not
    // disturb the forward reading.
    int64_t next_ = 0;
    // The bytes pos_ .. end_ - 1 of the buffer are still to be handed out; equal values mean it is
    // used up.
    size_t pos_ = 0, end_ = 0;
    bool ended_ = false;
};

// ---- Writing the raster -----------------------------------------------------------------------

// "Scan0.TMP" rewritten from the start, row by row.
class ScanWriter {
public:
    ScanWriter() {
        // From here on the previous raster is gone, which is why the loaders create the writer
        // after their last header check.
        AssignFileChecked(file_, WorkFilePath(kScanFile));
        RewriteFileChecked(file_, 1);
    }
    ~ScanWriter() {
        if (file_.IsOpen()) CloseFileChecked(file_);
    }
    ScanWriter(const ScanWriter&) = delete;
    ScanWriter& operator=(const ScanWriter&) = delete;

    bool IsOpen() const { return file_.IsOpen(); }
    // False when the write failed (reported by the checked operation).
    bool Write(const std::vector<uint8_t>& row) {
        // Starts at 0 so that a write that reports nothing counts as failed.
        int32_t done = 0;
        BlockWriteLong(file_, row.data(), static_cast<int32_t>(row.size()), done);
        return done == static_cast<int32_t>(row.size());
    }

private:
    TFileVar file_;
};

// ---- Preview --------------------------------------------------------------------------------

// The zoom of the preview from a vertical and a horizontal divisor: a factor below 2 shows
// the picture 1:1.
void SetPreviewZoom(int32_t byRows, int32_t byBytes) {
    // The larger divisor wins so that the picture fits both ways: 3 by rows and 5 by bytes give 5.
    // The factor never ends below 1.
    const int32_t f = std::max(byRows, byBytes);
    ScanZoomFactor = f < 2 ? 1 : f;
    ScanZoomReduced = f < 2 ? 0 : 1;
}

// The first screen row of the preview: the picture's bottom on the screen's when shown.
int32_t FirstPreviewRow(bool preview, int32_t rows) {
    // With a screen height of 1000, 2400 rows at factor 4 take 600 screen rows and start at 400.
    // SetPreviewZoom must have run for this picture first.
    return preview ? ScreenHeight - rows / std::max(ScanZoomFactor, 1) : 0;
}

// Row i of a PCX or BMP picture on the screen: every factor-th row, every factor-th pixel.
void PreviewSampledRow(const std::vector<uint8_t>& row, int32_t i, int32_t firstRow, std::vector<uint8_t>& sampled) {
    const int32_t f = std::max(ScanZoomFactor, 1);
    // An empty ScanPreviewRow means nothing is drawn; the row is still loaded.
    if (i % f != 0 || ScanPreviewRow.empty()) return;
    if (f == 1) {
        DrawScanPixelRow(0, firstRow + i, static_cast<int32_t>(row.size()), ScanPreviewRow, row.data());
        return;
    }
    // A row of 100 bytes at factor 3 gives 800 / 3 = 266 pixels in 34 bytes. Pixel 10 is column
    // 30, bit 0x02 of byte 3, and lands in bit 0x20 of byte 1.
    const int32_t pixels = static_cast<int32_t>(row.size()) * 8 / f;
    // Cleared for each row, since the loop sets ink bits and never clears one.
    sampled.assign(static_cast<size_t>(pixels + 7) / 8, 0);
    for (int32_t k = 0; k < pixels; ++k) {
        const int32_t c = k * f;
        if ((row[static_cast<size_t>(c >> 3)] & (0x80 >> (c & 7))) != 0)
            sampled[static_cast<size_t>(k >> 3)] |= static_cast<uint8_t>(0x80 >> (k & 7));
    }
    DrawScanPixelRow(0, firstRow + i / f, static_cast<int32_t>(sampled.size()), ScanPreviewRow, sampled.data());
}

// ---- TIFF directory -----------------------------------------------------------------------------

struct TiffFields {
    // The defaults stand for tags the directory lacks: a width or length of 0 is refused by the
    // loader, compression 1 is uncompressed and photometric 0 keeps the bits as stored.
    uint32_t width = 0;
    uint32_t length = 0;
    uint32_t compression = 1;
    uint32_t photometric = 0;
    uint32_t stripOffset = 0;
    bool hasStripOffset = false;
    // Serves only to check that the strip lies inside the file; the decoders stop by the number of
    // rows, not by this count.
    uint32_t stripCount = 0;
    bool hasStripCount = false;
};

// Reads the header and the first directory; false when they do not fit the file or a
// value points outside it.
bool ReadTiffFields(PictureFile& in, TiffFields& t) {
    uint8_t header[kTiffHeaderSize];
    if (!in.ReadAt(0, header, sizeof header)) return false;
    bool big;
    if (header[0] == 'I' && header[1] == 'I') {
        big = false;
    } else if (header[0] == 'M' && header[1] == 'M') {
        big = true;
    } else {
        return false;
    }
    // The byte order is settled once, by the first two bytes; the directory's numbers are all read
    // through these two.
    const auto u16 = [big](const uint8_t* p) { return big ? Be16(p) : Le16(p); };
    const auto u32 = [big](const uint8_t* p) { return big ? Be32(p) : Le32(p); };
    const uint32_t directory = u32(header + 4);
    uint8_t countBytes[2];
    if (!in.ReadAt(directory, countBytes, 2)) return false;
    const int32_t entries = std::min<int32_t>(u16(countBytes), kMostTiffEntries);
    std::vector<uint8_t> table(static_cast<size_t>(entries) * 12);
    if (entries > 0 && !in.ReadAt(int64_t{directory} + 2, table.data(), static_cast<uint32_t>(table.size())))
        return false;

    // The first value of an entry: SHORT values take two bytes, LONG values four; values
    // that fit in four bytes stand in the entry, longer arrays at the offset it holds.
    const auto firstValue = [&](const uint8_t* e, uint32_t& value) {
        // Type 3 is SHORT; other types are read as LONG. Two SHORTs take 4 bytes and stand in the
        // entry, three take 6 and stand elsewhere, so e + 8 then holds their offset.
        const uint16_t type = u16(e + 2);
        const uint32_t count = u32(e + 4);
        const uint32_t size = type == 3 ? 2 : 4;
        // An entry without values makes the whole directory unreadable, as does an offset outside
        // the file.
        if (count == 0) return false;
        const uint8_t* p = e + 8;
        uint8_t far[4];
        // The product is 64 bits wide: a count of 0x40000000 LONGs would wrap to 0 in 32 bits and
        // pass for a value held in the entry.
        if (uint64_t{count} * size > 4) {
            if (!in.ReadAt(u32(e + 8), far, size)) return false;
            p = far;
        }
        value = size == 2 ? u16(p) : u32(p);
        return true;
    };
    for (int32_t i = 0; i < entries; ++i) {
        const uint8_t* e = table.data() + 12 * i;
        uint32_t value = 0;
        // A tag that occurs twice keeps its later value; other tags are skipped.
        switch (u16(e)) {
        case 256:
            if (!firstValue(e, t.width)) return false;
            break;
        case 257:
            if (!firstValue(e, t.length)) return false;
            break;
        case 259:
            if (!firstValue(e, t.compression)) return false;
            break;
        case 262:
            if (!firstValue(e, t.photometric)) return false;
            break;
        case 273:
            if (!firstValue(e, value)) return false;
            t.stripOffset = value;
            t.hasStripOffset = true;
            break;
        case 279:
            if (!firstValue(e, value)) return false;
            t.stripCount = value;
            t.hasStripCount = true;
            break;
        default:
            break;
        }
    }
    return true;
}

// ---- Modified Huffman (fax) codes ------------------------------------------------------------

struct FaxCode {
    // The bits are text, the first character being the first bit in the data.
    uint16_t run;
    const char* bits;
};

// Runs below 64 end a run and multiples of 64 only add to it; ReadFaxRun relies on that border. No
// code may be the beginning of another of the same colour, because the first match ends the
// search.
constexpr FaxCode kWhiteCodes[] = {
    {0, "00110101"}, {1, "000111"}, {2, "0111"}, {3, "1000"}, {4, "1011"}, {5, "1100"}, {6, "1110"},
    {7, "1111"}, {8, "10011"}, {9, "10100"}, {10, "00111"}, {11, "01000"}, {12, "001000"}, {13, "000011"},
    {14, "110100"}, {15, "110101"}, {16, "101010"}, {17, "101011"}, {18, "0100111"}, {19, "0001100"},
    {20, "0001000"}, {21, "0010111"}, {22, "0000011"}, {23, "0000100"}, {24, "0101000"}, {25, "0101011"},
    {26, "0010011"}, {27, "0100100"}, {28, "0011000"}, {29, "00000010"}, {30, "00000011"}, {31, "00011010"},
    {32, "00011011"}, {33, "00010010"}, {34, "00010011"}, {35, "00010100"}, {36, "00010101"}, {37, "00010110"},
    {38, "00010111"}, {39, "00101000"}, {40, "00101001"}, {41, "00101010"}, {42, "00101011"}, {43, "00101100"},
    {44, "00101101"}, {45, "00000100"}, {46, "00000101"}, {47, "00001010"}, {48, "00001011"}, {49, "01010010"},
    {50, "01010011"}, {51, "01010100"}, {52, "01010101"}, {53, "00100100"}, {54, "00100101"}, {55, "01011000"},
    {56, "01011001"}, {57, "01011010"}, {58, "01011011"}, {59, "01001010"}, {60, "01001011"}, {61, "00110010"},
    {62, "00110011"}, {63, "00110100"},
    {64, "11011"}, {128, "10010"}, {192, "010111"}, {256, "0110111"}, {320, "00110110"}, {384, "00110111"},
    {448, "01100100"}, {512, "01100101"}, {576, "01101000"}, {640, "01100111"}, {704, "011001100"},
    {768, "011001101"}, {832, "011010010"}, {896, "011010011"}, {960, "011010100"}, {1024, "011010101"},
    {1088, "011010110"}, {1152, "011010111"}, {1216, "011011000"}, {1280, "011011001"}, {1344, "011011010"},
    {1408, "011011011"}, {1472, "010011000"}, {1536, "010011001"}, {1600, "010011010"}, {1664, "011000"},
    {1728, "010011011"}};

constexpr FaxCode kBlackCodes[] = {
    {0, "0000110111"}, {1, "010"}, {2, "11"}, {3, "10"}, {4, "011"}, {5, "0011"}, {6, "0010"}, {7, "00011"},
    {8, "000101"}, {9, "000100"}, {10, "0000100"}, {11, "0000101"}, {12, "0000111"}, {13, "00000100"},
    {14, "00000111"}, {15, "000011000"}, {16, "0000010111"}, {17, "0000011000"}, {18, "0000001000"},
    {19, "00001100111"}, {20, "00001101000"}, {21, "00001101100"}, {22, "00000110111"}, {23, "00000101000"},
    {24, "00000010111"}, {25, "00000011000"}, {26, "000011001010"}, {27, "000011001011"}, {28, "000011001100"},
    {29, "000011001101"}, {30, "000001101000"}, {31, "000001101001"}, {32, "000001101010"}, {33, "000001101011"},
    {34, "000011010010"}, {35, "000011010011"}, {36, "000011010100"}, {37, "000011010101"}, {38, "000011010110"},
    {39, "000011010111"}, {40, "000001101100"}, {41, "000001101101"}, {42, "000011011010"}, {43, "000011011011"},
    {44, "000001010100"}, {45, "000001010101"}, {46, "000001010110"}, {47, "000001010111"}, {48, "000001100100"},
    {49, "000001100101"}, {50, "000001010010"}, {51, "000001010011"}, {52, "000000100100"}, {53, "000000110111"},
    {54, "000000111000"}, {55, "000000100111"}, {56, "000000101000"}, {57, "000001011000"}, {58, "000001011001"},
    {59, "000000101011"}, {60, "000000101100"}, {61, "000001011010"}, {62, "000001100110"}, {63, "000001100111"},
    {64, "0000001111"}, {128, "000011001000"}, {192, "000011001001"}, {256, "000001011011"},
    {320, "000000110011"}, {384, "000000110100"}, {448, "000000110101"}, {512, "0000001101100"},
    {576, "0000001101101"}, {640, "0000001001010"}, {704, "0000001001011"}, {768, "0000001001100"},
    {832, "0000001001101"}, {896, "0000001110010"}, {960, "0000001110011"}, {1024, "0000001110100"},
    {1088, "0000001110101"}, {1152, "0000001110110"}, {1216, "0000001110111"}, {1280, "0000001010010"},
    {1344, "0000001010011"}, {1408, "0000001010100"}, {1472, "0000001010101"}, {1536, "0000001011010"},
    {1600, "0000001011011"}, {1664, "0000001100100"}, {1728, "0000001100101"}};

// The extended make-up codes, the same for both colours.
constexpr FaxCode kExtendedCodes[] = {
    {1792, "00000001000"},  {1856, "00000001100"},  {1920, "00000001101"},  {1984, "000000010010"},
    {2048, "000000010011"}, {2112, "000000010100"}, {2176, "000000010101"}, {2240, "000000010110"},
    {2304, "000000010111"}, {2368, "000000011100"}, {2432, "000000011101"}, {2496, "000000011110"},
    {2560, "000000011111"}};

// Length of the longest code, such as the 13 bits of black 512. It bounds both the search and the
// table: the largest key is 2^14 - 1, the last index, so a longer code would need this raised.
constexpr int32_t kLongestFaxCode = 13;

// A code of n bits b is found at index (1 << n) | b; -1 where no code ends.
using FaxTable = std::array<int16_t, size_t{1} << (kLongestFaxCode + 1)>;

FaxTable MakeFaxTable(const FaxCode* codes, size_t count) {
    FaxTable table;
    table.fill(-1);
    const auto add = [&table](const FaxCode& c) {
        // The leading 1 keeps codes of different length apart: black 2 is "11" with key 7 and
        // black 5 is "0011" with key 19, while the bare bits of both would be 3.
        uint32_t key = 1;
        for (const char* b = c.bits; *b != 0; ++b) key = key << 1 | static_cast<uint32_t>(*b - '0');
        table[key] = static_cast<int16_t>(c.run);
    };
    for (size_t i = 0; i < count; ++i) add(codes[i]);
    for (const FaxCode& c : kExtendedCodes) add(c);
    return table;
}

const FaxTable& WhiteTable() {
    // Built on the first call and kept for later ones, so only a fax picture costs the time.
    static const FaxTable table = MakeFaxTable(kWhiteCodes, std::size(kWhiteCodes));
    return table;
}
const FaxTable& BlackTable() {
    static const FaxTable table = MakeFaxTable(kBlackCodes, std::size(kBlackCodes));
    return table;
}

// Bits of the fax data, most significant first.
class FaxBits {
public:
    // Holds just a reference: the PictureFile must outlive this object and be placed with StartAt
    // before the first Next.
    explicit FaxBits(PictureFile& in) : in_(in) {}
    // -1 when the data has ended.
    int Next() {
        if (left_ == 0) {
            // The fill value is not used as data, because the end is tested straight afterwards.
            // left_ stays 0 then, so further calls give -1 as well.
            byte_ = in_.Next(0);
            if (in_.Ended()) return -1;
            left_ = 8;
        }
        --left_;
        return (byte_ >> left_) & 1;
    }
    // The rest of the current byte is skipped: the next row starts on a byte boundary.
    void SkipToByte() { left_ = 0; }

private:
    PictureFile& in_;
    uint8_t byte_ = 0;
    int left_ = 0;
};

// Done and Ended rows are both written by the loader; the other three stop it before the row is
// written.
enum class FaxRow { Done, Ended, BadWhite, BadBlack, PastRow };

// One run: make-up codes and one terminating code. Gives the run, -1 for an unknown code,
// -2 when the data ended.
int32_t ReadFaxRun(FaxBits& bits, const FaxTable& table) {
    // A white run of 200 is "010111" (192) and then "10011" (8): 192 adds and goes on, 8 is below
    // 64 and ends the run. A run of exactly 64 needs the code for 0 after it.
    int32_t run = 0;
    for (;;) {
        uint32_t key = 1;
        int32_t code = -1;
        // The key grows bit by bit until the table knows it; 13 bits without a match mean an
        // unknown code.
        for (int32_t n = 1; n <= kLongestFaxCode && code < 0; ++n) {
            const int bit = bits.Next();
            if (bit < 0) return -2;
            key = key << 1 | static_cast<uint32_t>(bit);
            code = table[key];
        }
        if (code < 0) return -1;
        run += code;
        if (code < 64) return run;
    }
}

// Decodes one row of width pixels: black runs set as bits.
FaxRow ReadFaxRow(FaxBits& bits, int32_t width, std::vector<uint8_t>& row) {
    std::fill(row.begin(), row.end(), 0);
    int32_t x = 0;
    // A row opens with a white run, so one that starts with ink has a white run of 0 first. Width
    // 20 with runs 5, 3 and 12 sets columns 5 .. 7, giving 0x07 in byte 0.
    bool white = true;
    while (x < width) {
        const int32_t run = ReadFaxRun(bits, white ? WhiteTable() : BlackTable());
        if (run == -2) return FaxRow::Ended;
        if (run < 0) return white ? FaxRow::BadWhite : FaxRow::BadBlack;
        // Compared with the space left before any bit is set, so x stays within the width and the
        // loop below within the row.
        if (run > width - x) return FaxRow::PastRow;
        if (!white)
            for (int32_t c = x; c < x + run; ++c) row[static_cast<size_t>(c >> 3)] |= static_cast<uint8_t>(0x80 >> (c & 7));
        x += run;
        white = !white;
    }
    bits.SkipToByte();
    return FaxRow::Done;
}

// One PackBits row of `bytes` bytes; the rest of a run past the row's end is dropped.
// False when the data ended (the rest of the row is then `paper`).
bool ReadPackBitsRow(PictureFile& in, std::vector<uint8_t>& row, uint8_t paper) {
    size_t n = 0;
    while (n < row.size()) {
        // The control byte is signed: 2 announces three literal bytes, 0xFE (-2) three copies of
        // the next byte, and -128 does nothing.
        const auto control = static_cast<int8_t>(in.Next(0));
        if (in.Ended()) break;
        if (control >= 0) {
            for (int32_t k = 0; k <= control; ++k) {
                const uint8_t b = in.Next(paper);
                if (in.Ended()) break;
                // Literal bytes beyond the row are still read, though not stored; otherwise the
                // next row would take one of them for a control byte.
                if (n < row.size()) row[n++] = b;
            }
        } else if (control != -128) {
            const uint8_t b = in.Next(paper);
            if (in.Ended()) break;
            for (int32_t k = 0; k < 1 - control && n < row.size(); ++k) row[n++] = b;
        }
        if (in.Ended()) break;
    }
    // A row that was filled counts as whole even if the data ended within the surplus of its last
    // run; the next row then reports the end.
    if (n == row.size()) return true;
    // The fill is the stored form of paper, before the loader's inversion.
    std::fill(row.begin() + static_cast<std::ptrdiff_t>(n), row.end(), paper);
    return false;
}

}  // namespace

// ---- PCX -----------------------------------------------------------------------------------

void LoadPcxIntoScan(const std::string& name, bool preview, int16_t& status) {
    status = 0;
    PictureFile in(name, 4096);
    // The status stays 0 and the raster is left as it was when the file does not open.
    if (!in.IsOpen()) return;
    uint8_t h[kPcxHeaderSize];
    if (!in.ReadAt(0, h, sizeof h)) {
        status = kScanStatusBadHeader;
        return;
    }
    const int32_t xmin = Le16(h + 4), ymin = Le16(h + 6), xmax = Le16(h + 8), ymax = Le16(h + 10);
    const int32_t lineBytes = Le16(h + 66);
    // Both corners belong to the picture: columns 0 .. 639 are 640 pixels.
    const int32_t width = xmax - xmin + 1, rows = ymax - ymin + 1;
    // Accepts run-length coding with one bit per pixel and one plane. A line must hold the width,
    // 13 pixels needing 2 bytes, which also makes lineBytes and rows at least 1.
    if (h[2] != 1 || h[3] != 1 || h[65] != 1 || xmax < xmin || ymax < ymin || width > kLargestScanPicture ||
        rows > kLargestScanPicture || lineBytes < (width + 7) / 8 || lineBytes > kLargestRowBytes) {
        status = kScanStatusBadHeader;
        return;
    }

    const int32_t areaRows = GraphicArea.Y2 - GraphicArea.Y1 + 1;
    // The horizontal divisor is in bytes: 300 row bytes on an area 1024 pixels wide, 128 bytes,
    // give 3.
    SetPreviewZoom(CeilDiv(rows, areaRows), CeilDiv(lineBytes, (GraphicArea.X2 + 1) / 8));
    const int32_t firstRow = FirstPreviewRow(preview, rows);

    ScanWriter out;
    if (!out.IsOpen()) return;
    in.StartAt(kPcxHeaderSize);
    std::vector<uint8_t> row(static_cast<size_t>(lineBytes)), sampled;
    int32_t written = 0;
    for (int32_t r = 0; r < rows; ++r) {
        size_t n = 0;
        while (n < row.size()) {
            // At the end of the file the bytes read 255: runs of inverted 255, paper.
            const uint8_t b = in.Next(255);
            if (b < 192) {
                // Inverted because ink is 0 in the file and a set bit in the raster.
                row[n++] = static_cast<uint8_t>(~b);
            } else {
                const uint8_t value = static_cast<uint8_t>(~in.Next(255));
                // The low six bits are the count: 197 means five copies. A count of 0 adds
                // nothing, yet the row still fills, since the file is finite and its end reads as
                // runs of 63. A run longer than the row is cut at the row's end.
                for (int32_t k = 0; k < (b & 63) && n < row.size(); ++k) row[n++] = value;
            }
        }
        ClearBeyondWidth(row, width);
        if (!out.Write(row)) break;
        ++written;
        PreviewSampledRow(row, r, firstRow, sampled);
    }
    if (in.Ended()) status = kScanStatusEndsEarly;
    // The line length counts, not the picture's width: 640 pixels stored in 82 bytes give 656
    // columns, the last 16 cleared.
    ScanWidth = 8 * lineBytes;
    ScanHeight = written;
}

// ---- BMP -----------------------------------------------------------------------------------

void LoadBmpIntoScan(const std::string& name, bool preview, int16_t& status) {
    status = 0;
    PictureFile in(name, 4096);
    if (!in.IsOpen()) return;
    uint8_t h[kBmpHeaderSize];
    // Two colours of four bytes each.
    uint8_t colours[8];
    if (!in.ReadAt(0, h, sizeof h)) {
        status = kScanStatusBadHeader;
        return;
    }
    const uint32_t dataOffset = Le32(h + 10);
    const uint32_t infoSize = Le32(h + 14);
    const auto width = static_cast<int32_t>(Le32(h + 18));
    const auto height = static_cast<int32_t>(Le32(h + 22));
    // Negated in 64 bits, because the most negative 32-bit height has no positive counterpart in
    // 32 bits.
    const int64_t rows = height < 0 ? -int64_t{height} : height;
    // The fields read lie in a BITMAPINFOHEADER (40 bytes) or a later one; the colour table
    // follows it and the pixel data starts within the file.
    if (h[0] != 'B' || h[1] != 'M' || Le16(h + 28) != 1 || Le32(h + 30) != 0 || infoSize < 40 ||
        width < 1 || width > kLargestScanPicture || rows < 1 || rows > kLargestScanPicture ||
        dataOffset >= in.Size() || !in.ReadAt(14 + int64_t{infoSize}, colours, sizeof colours)) {
        status = kScanStatusBadHeader;
        return;
    }
    // The first byte of colour 0 decides: 0 means index 0 is dark, so ink is stored as 0 and the
    // bytes must be inverted.
    const bool invert = colours[0] == 0;
    // Stored rows are padded to four bytes: 100 pixels take 16 bytes in the file, but 13 in the
    // raster.
    const int32_t stride = (width + 31) / 32 * 4;
    const int32_t lineBytes = (width + 7) / 8;

    SetPreviewZoom(CeilDiv(rows, ScreenHeight + 1), CeilDiv(stride, (GraphicArea.X2 + 1) / 8));
    const int32_t firstRow = FirstPreviewRow(preview, static_cast<int32_t>(rows));

    ScanWriter out;
    if (!out.IsOpen()) return;
    std::vector<uint8_t> stored(static_cast<size_t>(stride)), row(static_cast<size_t>(lineBytes)), sampled;
    int32_t written = 0;
    for (int64_t i = 0; i < rows; ++i) {
        // The file holds the bottom row first, unless the height is negative (top-down).
        const int64_t t = height < 0 ? i : rows - 1 - i;
        // Each row is fetched at its own place, so a bottom-up file is read backwards: of 100
        // rows, the raster's first is stored row 99.
        if (in.ReadAt(dataOffset + int64_t{stride} * t, stored.data(), static_cast<uint32_t>(stride))) {
            for (int32_t k = 0; k < lineBytes; ++k) row[static_cast<size_t>(k)] = invert ? ~stored[static_cast<size_t>(k)] : stored[static_cast<size_t>(k)];
        } else {
            std::fill(row.begin(), row.end(), 0);  // a row the file does not hold whole: paper
            // The loop goes on, because in a bottom-up file the top rows are stored last: the
            // missing rows come first and whole ones can follow.
            status = kScanStatusEndsEarly;
        }
        ClearBeyondWidth(row, width);
        if (!out.Write(row)) break;
        ++written;
        PreviewSampledRow(row, static_cast<int32_t>(i), firstRow, sampled);
    }
    ScanWidth = 8 * lineBytes;
    ScanHeight = written;
}

// ---- TIFF ----------------------------------------------------------------------------------

int32_t LoadTiffIntoScan(const std::string& name, bool preview, int16_t& status) {
    status = 0;
    PictureFile in(name, 32768);
    // The early returns leave ScanWidth alone, so the caller gets the width it had before.
    if (!in.IsOpen()) return ScanWidth;
    TiffFields t;
    if (!ReadTiffFields(in, t) || t.width < 1 || t.width > uint32_t{kLargestScanPicture} || t.length < 1 ||
        t.length > uint32_t{kLargestScanPicture} || !t.hasStripOffset || t.stripOffset >= in.Size() ||
        (t.hasStripCount && int64_t{t.stripOffset} + t.stripCount > in.Size())) {
        status = kScanStatusBadHeader;
        return ScanWidth;
    }
    if (t.compression == 3 || t.compression == 4 || t.compression == 5) {
        // The compression code itself becomes the status here, apart from the common status for
        // other unread codes.
        status = static_cast<int16_t>(t.compression);
        return ScanWidth;
    }
    const bool plain = t.compression == 1 || t.compression == 32771;
    const bool packBits = t.compression == 32773;
    const bool fax = t.compression == 2;
    if (!plain && !packBits && !fax) {
        status = kScanStatusUnreadTiff;
        return ScanWidth;
    }

    const auto width = static_cast<int32_t>(t.width), length = static_cast<int32_t>(t.length);
    const int32_t rowBytes = (width + 7) / 8;
    // White is zero: the bytes are ink as stored; otherwise they are inverted.
    const bool invert = t.photometric != 0;
    const uint8_t paper = invert ? 0xFF : 0x00;  // the stored byte of a paper pixel

    // Steps up even when the division is exact: 800 rows on 400 give 3, not 2. A picture with
    // fewer rows than the preview gives 0 and does not force a reduction.
    const int32_t q = length / std::max(ScanPreviewRows, 1);
    SetPreviewZoom(q + (q != 0 ? 1 : 0), CeilDiv(rowBytes, ScanPreviewBytes));
    // Set before the first row is shown, since PreviewScanRow gets no first screen row as an
    // argument.
    ScanFirstScreenRow = FirstPreviewRow(preview, length);

    ScanWriter out;
    if (!out.IsOpen()) return ScanWidth;
    // Reading runs on from the first strip's offset, so further strips must follow it without
    // gaps.
    in.StartAt(t.stripOffset);
    FaxBits bits(in);
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
    int32_t written = 0;
    bool ok = true;
    bool ended = false;  // the data ended before the last row
    for (int32_t r = 0; r < length && ok; ++r) {
        if (fax) {
            switch (ReadFaxRow(bits, width, row)) {
            case FaxRow::Done:
                break;
            case FaxRow::Ended:
                // The loop is not left: later rows find the end at once and are written too, so
                // the height does not shrink.
                ended = true;
                break;
            case FaxRow::BadWhite:
                status = kScanStatusBadWhiteCode;
                break;
            case FaxRow::BadBlack:
                status = kScanStatusBadBlackCode;
                break;
            case FaxRow::PastRow:
                status = kScanStatusRunPastRow;
                break;
            }
            if (status != 0) break;  // the rows before stay loaded
            // The decoded row holds the black runs as set bits: the stored bytes of a
            // white-is-zero picture, converted below like the others.
        } else if (packBits) {
            if (!ReadPackBitsRow(in, row, paper)) ended = true;
        } else {
            for (uint8_t& b : row) b = in.Next(paper);
            if (in.Ended()) ended = true;
        }
        if (invert)
            for (uint8_t& b : row) b = static_cast<uint8_t>(~b);
        ClearBeyondWidth(row, width);
        ok = out.Write(row);
        if (!ok) break;
        ++written;
        PreviewScanRow(row.data(), r, rowBytes);
        // Tested after the row is written and counted, so stopping keeps the rows loaded so far.
        if (EscapePressed()) break;
    }
    // These two kinds get one paper row at the end: 100 rows make a ScanHeight of 101. It is
    // written after the inversion step, so 0 is paper whatever the photometric value.
    if ((packBits || fax) && ok) {
        std::fill(row.begin(), row.end(), 0);
        if (out.Write(row)) ++written;
    }
    // A bad code keeps its own status.
    if (ended && status == 0) status = kScanStatusEndsEarly;
    ScanWidth = 8 * rowBytes;
    ScanHeight = written;
    return ScanWidth;
}

// ---- PCX writer -------------------------------------------------------------------------------

void WritePcxFromScan(const std::string& name, int32_t width, int32_t height) {
    // Rounded down to whole bytes, which loses nothing for the widths the loaders set, as these
    // are multiples of 8.
    const int32_t lineBytes = std::max(width, 0) / 8;
    uint8_t header[kPcxHeaderSize] = {};
    const auto put16 = [&header](int offset, int32_t v) {
        header[offset] = static_cast<uint8_t>(v & 0xFF);
        header[offset + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
    };
    header[0] = 10;
    header[1] = 5;
    header[2] = 1;
    header[3] = 1;
    // The corners run from 1 to width and from 1 to height, so LoadPcxIntoScan gets the same size
    // back from xmax - xmin + 1.
    put16(4, 1);
    put16(6, 1);
    put16(8, width);
    put16(10, height);
    std::fill(header + 19, header + 24, 255);  // palette entry 1 white
    header[65] = 1;
    put16(66, lineBytes);

    TFileVar scan;
    AssignFileChecked(scan, WorkFilePath(kScanFile));
    ResetFileChecked(scan, 1, 0);
    if (!scan.IsOpen()) return;

    // The picture goes to a temporary file first; the file called name is replaced only after
    // every write succeeded, so a failure leaves it as it was.
    const std::string temporary = SaveTemporaryName(name);
    RemoveStaleSaveTemporary(name);
    TFileVar out;
    AssignFileChecked(out, temporary);
    RewriteFileChecked(out, 1);
    bool written = out.IsOpen();
    int32_t done = 0;
    if (written) {
        BlockWriteLong(out, header, kPcxHeaderSize, done);
        written = done == kPcxHeaderSize;
    }
    std::vector<uint8_t> row(static_cast<size_t>(lineBytes));
    std::vector<uint8_t> code;
    code.reserve(row.size() * 2);
    for (int32_t r = 0; r < height && written; ++r) {
        // Cleared for each row and not checked against got: what the work file does not supply
        // goes out as paper.
        std::fill(row.begin(), row.end(), 0);
        int32_t got = 0;
        if (lineBytes > 0) BlockReadLong(scan, row.data(), lineBytes, got);
        code.clear();
        for (uint8_t& b : row) b = static_cast<uint8_t>(~b);  // PCX ink is 0
        // Each row is encoded by itself, so no run reaches into the next line; the loader above
        // would drop such a rest.
        EncodePcxLine(row.data(), row.size(), code);
        // A width below 8 gives rows of no bytes, and there is then nothing to write.
        if (!code.empty()) {
            BlockWriteLong(out, code.data(), static_cast<int32_t>(code.size()), done);
            written = done == static_cast<int32_t>(code.size());
        }
    }
    CloseFileChecked(scan);
    // Closed before the temporary file takes the place of the old one.
    if (out.IsOpen()) CloseFileChecked(out);
    if (written) {
        ReplaceUserFileWith(temporary, name);
    } else {
        RemoveStaleSaveTemporary(name);
    }
}

}  // namespace zevo
