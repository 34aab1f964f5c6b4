/*
 * Converts pictures into relief files and relief files into BMP and PCX pictures. An import
 * decodes the picture to grey or index values, derives the cell sizes from the resolution it
 * names, writes a provisional relief header, then the rows, and in the 16-bit imports writes the
 * header again once the row count and value range are known. While FloatReliefMode is set, BMP,
 * GIF and JPEG pictures go to the float relief file instead. JPEG rows can be decoded by a helper
 * thread while the caller writes the rows before them. An export maps each cell to 0..255 by the
 * header's raw range, builds the whole picture in memory and saves it in one step, so Escape or an
 * unreadable row writes no picture.
 */
#include "reliefformats/PictureReliefs.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/DamagedFiles.h"
#include "core/HelperThreads.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/SaveErrors.h"
#include "platform/Files.h"
#include "platform/Images.h"
#include "platform/SystemInfo.h"
#include "relief/NewRelief.h"
#include "reliefformats/ReliefImages.h"
#include "ui/ErrorReporter.h"
#include "ui/Palettes.h"
#include "ui/Pictures.h"
#include "ui/ProgressBar.h"
#include "ui/Questions.h"

namespace zevo {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// The result is empty when the file cannot be opened, so callers test it before use. The file is
// closed when the pointer is reset, reassigned or leaves its scope.
FilePtr OpenFile(const std::string& name, const char* mode) {
    return FilePtr(std::fopen(platform::MapPath(name).c_str(), mode));
}

// The height of one raw step. The first two belong together: grey 255 at 0.02 and its hundredfold
// 25500 at 0.0002 both give a height of 5.1, so white is equally high on either scale.
constexpr float kZStepByte = 0.02f;
constexpr float kZStepHundredfold = 0.0002f;
constexpr float kZStepDirect = 0.01f;
constexpr int32_t kBmpHeadBytes = 1078;
constexpr double kMaxPictureMm = 10000.0;
constexpr int32_t kDirectBmpMaxWidth = 8191;
// Rows and Columns are 16-bit fields in the relief header; a picture within this limit can be
// named there without being cut by the cast.
constexpr int32_t kSixteenBitMaxColumns = 65534;

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// The bytes are widened to uint32_t before shifting: a top byte of 128 or more shifted by 24 as an
// int would run into the sign bit.
uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
void Put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

// The size limit is tested after each 64 KB block, so an oversized file is given up early instead
// of being loaded whole. On that failure bytes still holds the part read; a caller that goes on
// must clear it, as JpegCellSizes does.
bool ReadWholeFile(const std::string& name, std::vector<uint8_t>& bytes) {
    FilePtr f = OpenFile(name, "rb");
    if (!f) return false;
    bytes.clear();
    uint8_t chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f.get())) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
        if (static_cast<int64_t>(bytes.size()) > platform::kMaxImageFileBytes) return false;
    }
    return true;
}

// Compares the names as written, apart from case. The importers use it to decide whether the file
// they are about to empty needs a backup first.
bool IsWorkingFile(const std::string& name) {
    return UpperCaseLetters(name) == UpperCaseLetters(ReliefFileName);
}

// Leaves the file position right behind the header. The importers rely on that for the first call,
// after which the rows follow, while the last call replaces the provisional header by the final
// one.
bool WriteHeader(std::FILE* f, const TReliefHeader& header) {
    return std::fseek(f, 0, SEEK_SET) == 0 && std::fwrite(&header, sizeof header, 1, f) == 1;
}

// ZStep must already hold its final value, since both heights are computed from it: a raw 200 with
// a step of 0.02 gives a height of 4.
void SetRawRange(TReliefHeader& header, int16_t lo, int16_t hi) {
    header.MinRaw = lo;
    header.MaxRaw = hi;
    header.MinHeight = static_cast<float>(lo) * header.ZStep;
    header.MaxHeight = static_cast<float>(hi) * header.ZStep;
}

// The grey raster and cell sizes of a picture by its kind; float: JPEGs take the GIF rule.
platform::ImageError LoadPictureGrey(const std::string& name, uint8_t kind, bool floatRule, TGreyRaster& raster,
                                     double& cellX, double& cellY) {
    platform::ImageError error = platform::ImageError::NotDecodable;
    switch (kind) {
        case kPictureBmp: error = LoadBmpAsGreyRaster(name, 1, raster); break;
        case kPictureGif: error = LoadGifAsGreyRaster(name, 1, raster); break;
        case kPictureJpeg: error = LoadJpegAsGreyRaster(name, 1, raster); break;
        default: break;
    }
    // A cut picture is reported here, but the work goes on with whatever raster the loader left.
    // The callers judge by the raster, not by the returned error.
    if (error == platform::ImageError::Truncated) ShowFileMessage(kMsgPictureCut, name);
    cellX = cellY = 1.0;
    if (kind == kPictureBmp) {
        // The raster carries no resolution, so the file is read a second time for its header. If
        // that fails, resolution 0 makes BmpCellSizes choose a size from the picture's dimensions.
        std::vector<uint8_t> bytes;
        platform::BmpHeaderInfo info;
        if (ReadWholeFile(name, bytes) && platform::ReadBmpHeader(bytes.data(), bytes.size(), info))
            BmpCellSizes(info.xPelsPerMeter, info.yPelsPerMeter, raster.width, raster.height, cellX, cellY);
        else
            BmpCellSizes(0, 0, raster.width, raster.height, cellX, cellY);
    } else if (kind == kPictureJpeg && !floatRule) {
        JpegCellSizes(name, cellX, cellY);
    } else {
        cellX = cellY = GifCellSize(raster.width, raster.height);
    }
    return error;
}

// The cells of a JPEG's rows (HundredfoldGrey of each pixel) with each row's least and
// greatest value. With a second usable CPU a helper thread decodes and converts batches
// of rows ahead of the caller, which writes them meanwhile, so that decoding and writing
// overlap; otherwise each batch is converted when it is first asked for. The helper may
// run kBatches - 1 batches ahead: on a busy machine, where either thread may wait a
// while for a processor, the other then still has rows to work on. Rows are asked for
// in order, from row 0.
class JpegCellRows {
public:
    static constexpr int32_t kBatchRows = 32;
    static constexpr int kBatches = 8;

    // Keeps a reference to jpeg, which must outlive this object. Once the helper runs, the decoder
    // belongs to it alone; the caller may touch the picture only through Row.
    JpegCellRows(platform::JpegRows& jpeg, int32_t width, int32_t height) : jpeg_(jpeg), width_(width), height_(height) {
        const bool threaded = platform::UsableCpuCount() > 1;
        for (Batch& b : batches_) {
            b.cells.resize(static_cast<size_t>(width) * kBatchRows);
            b.lo.resize(kBatchRows);
            b.hi.resize(kBatchRows);
            if (!threaded) break;  // one batch does on one thread
        }
        if (threaded) {
            helpers_ = StartHelperThreads(2, [this](long long) { Produce(); });
            // If no helper could be started, Row falls back to filling slot 0 on the caller's
            // thread. Produce never reads threaded_, so setting it after the start does no harm.
            threaded_ = helpers_.size() > 0;
        }
    }
    JpegCellRows(const JpegCellRows&) = delete;
    JpegCellRows& operator=(const JpegCellRows&) = delete;
    // Ends the helper before the batches and the decoder reference go away. stop_ is set under the
    // lock so that a helper about to wait cannot miss it; a batch being filled is finished first,
    // and Join waits for that.
    ~JpegCellRows() {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            stop_ = true;
        }
        changed_.notify_all();
        helpers_.Join();
    }

    // Row r's cells, valid until a row of a later batch is asked for, and its least and
    // greatest value; nullptr when the decoder failed on the way to it.
    const int16_t* Row(int32_t r, uint16_t& lo, uint16_t& hi) {
        const int32_t first = r - r % kBatchRows;
        Batch& b = threaded_ ? batches_[static_cast<size_t>(first / kBatchRows % kBatches)] : batches_[0];
        // Rows of the batch already held are served without the lock: the helper leaves a slot
        // alone as long as its ready flag is set.
        if (first != current_) {
            if (threaded_) {
                std::unique_lock<std::mutex> hold(lock_);
                // The batch before goes back to the helper to be filled again; it is woken
                // only when it waits for one.
                if (current_ >= 0) batches_[static_cast<size_t>(current_ / kBatchRows % kBatches)].ready = false;
                if (producerWaits_) changed_.notify_all();
                // Both parts are tested because slots are reused: rows 0 and 256 share slot 0, and
                // ready alone would not tell which batch it holds.
                if (!(b.ready && b.first == first)) {
                    readerWaits_ = true;
                    changed_.wait(hold, [&] { return b.ready && b.first == first; });
                    readerWaits_ = false;
                }
            } else {
                Fill(b, first);
            }
            current_ = first;
        }
        const int32_t k = r - first;
        // A short batch comes from a failed decoder, or from asking past the last row. The helper
        // ends after a failed batch, so a caller that got nullptr must not ask for a later batch:
        // nobody would fill it and the wait would not end.
        if (k >= b.rows) return nullptr;
        lo = b.lo[static_cast<size_t>(k)];
        hi = b.hi[static_cast<size_t>(k)];
        return b.cells.data() + static_cast<size_t>(k) * static_cast<size_t>(width_);
    }

private:
    struct Batch {
        std::vector<int16_t> cells;
        std::vector<uint16_t> lo, hi;
        int32_t first = -1, rows = 0;
        bool ready = false;  // filled and not yet given back by the reader
    };

    // Decodes and converts the rows from first on; rows is fewer than the batch holds when
    // the picture ends or the decoder fails.
    void Fill(Batch& b, int32_t first) {
        // The last batch may be short: with 100 rows the batch starting at 96 holds 4.
        const int32_t count = std::min(kBatchRows, height_ - first);
        b.first = first;
        b.rows = 0;
        for (int32_t k = 0; k < count; ++k) {
            const uint8_t* p = jpeg_.Row(first + k);
            if (!p) break;
            int16_t* cells = b.cells.data() + static_cast<size_t>(k) * static_cast<size_t>(width_);
            uint16_t lo = 65535, hi = 0;
            for (int32_t c = 0; c < width_; ++c, p += 4) {
                const uint16_t v = HundredfoldGrey(p[2], p[1], p[0]);
                lo = std::min(lo, v);
                hi = std::max(hi, v);
                cells[c] = static_cast<int16_t>(v);
            }
            b.lo[static_cast<size_t>(k)] = lo;
            b.hi[static_cast<size_t>(k)] = hi;
            // Counted up only after a row is complete, so a decoder failure leaves the rows before
            // it usable.
            b.rows = k + 1;
        }
    }

    // The helper: fills the batches in turn, each once the reader has given it back.
    void Produce() {
        for (int32_t first = 0; first < height_; first += kBatchRows) {
            Batch& b = batches_[static_cast<size_t>(first / kBatchRows % kBatches)];
            {
                std::unique_lock<std::mutex> hold(lock_);
                // The slot is still set from the round before when the helper is 8 batches on. For
                // example, the batch from row 256 needs slot 0, which comes free when the reader
                // asks for row 32.
                if (!stop_ && b.ready) {
                    producerWaits_ = true;
                    changed_.wait(hold, [&] { return stop_ || !b.ready; });
                    producerWaits_ = false;
                }
                if (stop_) return;
            }
            // Done without the lock, so that the reader can take finished batches meanwhile. With
            // ready false the slot belongs to the helper.
            Fill(b, first);
            const bool failed = b.rows < std::min(kBatchRows, height_ - first);
            bool wake = false;
            {
                const std::lock_guard<std::mutex> hold(lock_);
                // Set for a failed batch as well: the reader then gets its good rows first and
                // nullptr behind them, instead of waiting. Setting it under the lock also makes
                // the cells visible to the reader's thread.
                b.ready = true;
                wake = readerWaits_;
            }
            // Notified after the lock is released, so the woken reader does not run straight into
            // a held lock.
            if (wake) changed_.notify_all();
            if (failed) return;
        }
    }

    platform::JpegRows& jpeg_;
    const int32_t width_, height_;
    Batch batches_[kBatches];
    int32_t current_ = -1;  // the first row of the batch the reader holds
    bool threaded_ = false, stop_ = false;
    bool readerWaits_ = false, producerWaits_ = false;  // a thread waits on changed_ (under lock_)
    std::mutex lock_;
    std::condition_variable changed_;
    HelperThreads helpers_;
};

}  // namespace

// ---- Cell sizes ------------------------------------------------------------------------------

bool ReadJpegDensity(const uint8_t* data, size_t size, double& xDpi, double& yDpi) {
    // Walks the JPEG segments from the start mark FF D8 up to the scan data, looking for JFIF
    // segments. xDpi and yDpi are changed only when a usable density is found, so the caller's
    // values stand when the result is false. Should several segments name one, the last wins.
    if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8) return false;
    bool found = false;
    size_t pos = 2;
    while (pos + 1 < size) {
        // Not the start of a marker: a stray byte, a fill byte FF before a marker, or FF 00. One
        // step forward finds the next candidate.
        if (data[pos] != 0xFF || data[pos + 1] == 0xFF || data[pos + 1] == 0x00) {
            ++pos;
            continue;
        }
        const uint8_t marker = data[pos + 1];
        if (marker == 0xD9 || marker == 0xDA) break;  // end of picture, start of scan
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // markers without a length
            pos += 2;
            continue;
        }
        if (pos + 3 >= size) break;
        // The length is stored high byte first and counts its own two bytes, so less than 2 is
        // malformed. A segment at position 2 with length 16 has its data at 6 and is followed by
        // the next marker at 20.
        const size_t length = (static_cast<size_t>(data[pos + 2]) << 8) | data[pos + 3];
        if (length < 2) break;
        const size_t dataAt = pos + 4;
        // Limited to the bytes present, so a segment naming more than the data holds cannot lead
        // to a read past the end.
        const size_t dataLength = std::min(length - 2, size - std::min(size, dataAt));
        // 12 bytes are needed because the density fields below reach up to offset 11 of the
        // segment.
        if (marker == 0xE0 && dataLength >= 12 && std::memcmp(data + dataAt, "JFIF\0", 5) == 0) {
            const uint8_t units = data[dataAt + 7];
            const uint16_t dx = static_cast<uint16_t>((data[dataAt + 8] << 8) | data[dataAt + 9]);
            const uint16_t dy = static_cast<uint16_t>((data[dataAt + 10] << 8) | data[dataAt + 11]);
            // Unit 1 is dots per inch and unit 2 dots per centimetre: 118 per centimetre become
            // 299.72 per inch. Other units give just an aspect ratio, which says nothing about
            // size, so they are passed over.
            const double perInch = units == 1 ? 1.0 : units == 2 ? 2.54 : 0.0;
            if (perInch > 0.0 && dx > 0 && dy > 0) {
                xDpi = dx * perInch;
                yDpi = dy * perInch;
                found = true;
            }
        }
        pos = dataAt + (length - 2);
    }
    return found;
}

namespace {

void JpegCellSizesOf(const std::vector<uint8_t>& bytes, double& cellX, double& cellY) {
    cellX = cellY = kDefaultJpegCell;
    double xDpi = 72.0, yDpi = 72.0;
    if (ReadJpegDensity(bytes.data(), bytes.size(), xDpi, yDpi)) {
        // Millimetres per pixel: 300 dots per inch give 25.4 / 300, about 0.085. Without a density
        // in the file both cells keep kDefaultJpegCell.
        cellX = 25.4 / xDpi;
        cellY = 25.4 / yDpi;
    }
}

}  // namespace

void JpegCellSizes(const std::string& pictureFile, double& cellX, double& cellY) {
    std::vector<uint8_t> bytes;
    // An unreadable or oversized file is treated like one without a density and gets the default
    // cell size.
    if (!ReadWholeFile(pictureFile, bytes)) bytes.clear();
    JpegCellSizesOf(bytes, cellX, cellY);
}

void BmpCellSizes(int32_t xPelsPerMeter, int32_t yPelsPerMeter, int32_t width, int32_t height, double& cellX,
                  double& cellY) {
    // A missing or negative resolution counts as 1 pixel per metre, a cell of 1000 mm, which the
    // loop then brings down. For 640 x 480 pixels the cell goes 1000, 100, 10, where 6400 mm fits
    // the limit. Both sizes shrink together, so their ratio is kept.
    cellX = 1000.0 / std::max(1, xPelsPerMeter);
    cellY = 1000.0 / std::max(1, yPelsPerMeter);
    while (width * cellX > kMaxPictureMm || height * cellY > kMaxPictureMm) {
        cellX /= 10.0;
        cellY /= 10.0;
    }
}

// Makes the longer side 100 mm from the first cell to the last: 101 pixels lie 100 steps apart and
// get a cell of 1. The inner limit prevents a division by zero for a single pixel.
double GifCellSize(int32_t width, int32_t height) { return 100.0 / std::max(1, std::max(width, height) - 1); }

// ---- PCX ---------------------------------------------------------------------------------------

bool ParsePcxHeader(const uint8_t* b, TPcxHeader& h) {
    // Reads b up to offset 67 without a length check, so the caller must pass a full header. h is
    // filled even when the result is false.
    h = TPcxHeader{};
    h.Manufacturer = b[0];
    h.Version = b[1];
    h.Encoding = b[2];
    h.BitsPerPixel = b[3];
    h.Xmin = Le16(b + 4);
    h.Ymin = Le16(b + 6);
    h.Xmax = Le16(b + 8);
    h.Ymax = Le16(b + 10);
    h.HDpi = Le16(b + 12);
    h.VDpi = Le16(b + 14);
    h.Planes = b[65];
    h.BytesPerLine = Le16(b + 66);
    // Both corners belong to the picture: Xmin 0 and Xmax 639 give 640 columns. Corners in the
    // wrong order give less than 1 and are refused below.
    h.Width = h.Xmax - h.Xmin + 1;
    h.Height = h.Ymax - h.Ymin + 1;
    if (h.Manufacturer != 10) return false;
    if (h.Width < 1 || h.Height < 1 || h.Width > kSixteenBitMaxColumns || h.Height > kSixteenBitMaxColumns) return false;
    // The least number of bytes one line of one plane takes: for 641 pixels 641 at 8 bits, 321 at
    // 4 bits and 81 at 1 bit. Just the listed combinations of depth and planes are accepted, so
    // three planes of 8 bits are refused.
    int64_t needed = 0;
    switch (h.BitsPerPixel) {
        case 8:
            if (h.Planes != 1) return false;
            needed = h.Width;
            break;
        case 4:
            if (h.Planes != 1) return false;
            needed = (h.Width + 1) / 2;
            break;
        case 1:
            if (h.Planes < 1 || h.Planes > 4) return false;
            needed = (h.Width + 7) / 8;
            break;
        default: return false;
    }
    // With fewer bytes than needed the pixels at the right edge would have no data; more is
    // allowed, as lines may be padded.
    return h.BytesPerLine >= needed && h.BytesPerLine <= kSixteenBitMaxColumns;
}

// Serves bytes from a file in blocks of 8192, or from memory when there is no file. A read that
// yields nothing is the end; a read error looks the same.
bool PcxByteSource::Next(uint8_t& byte) {
    if (file_) {
        if (pos_ >= size_) {
            buffer_.resize(8192);
            size_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
            pos_ = 0;
            if (size_ == 0) return false;
        }
        byte = buffer_[pos_++];
        return true;
    }
    if (pos_ >= size_) return false;
    byte = data_[pos_++];
    return true;
}

namespace {

// Hands out the decoded bytes of one line: runs are cut at the end of the line.
class PcxLineReader {
public:
    PcxLineReader(PcxByteSource& source, bool runs) : source_(source), runs_(runs) {}
    // False when the bytes end.
    bool Next(uint8_t& value, int32_t left) {
        if (count_ == 0) {
            uint8_t b;
            if (!source_.Next(b)) return false;
            // A byte of 192 or more is a run code: 197 followed by 7 stands for five times 7. With
            // runs off each byte is a value of its own, whatever its size.
            if (runs_ && b >= 192) {
                count_ = b - 192;
                if (!source_.Next(value_)) return false;
                // A run of length 0 yields nothing, so its value byte is dropped and the next code
                // is taken.
                if (count_ == 0) return Next(value, left);
            } else {
                count_ = 1;
                value_ = b;
            }
            // left counts the bytes the line still needs, this one included. It must be at least
            // 1, or the count would fall below zero in the next step.
            count_ = std::min(count_, left);
        }
        --count_;
        value = value_;
        return true;
    }

private:
    PcxByteSource& source_;
    bool runs_;
    int32_t count_ = 0;
    uint8_t value_ = 0;
};

}  // namespace

// Decodes one line into Width cells. maxValue is raised, never reset, so a caller passing the same
// variable for each row ends with the largest value of the picture. False means the bytes ended
// within the line; row is then only partly filled.
bool DecodePcxRow(PcxByteSource& source, const TPcxHeader& h, std::vector<int16_t>& row, int16_t& maxValue) {
    row.assign(static_cast<size_t>(h.Width), 0);
    const int32_t width = h.Width;
    if (h.BitsPerPixel == 1) {
        for (int p = 1; p <= h.Planes; ++p) {
            const int16_t bit = static_cast<int16_t>(1 << (p - 1));
            // Each plane is a line of its own in the source, BytesPerLine long, hence a new reader
            // that starts without a pending run.
            PcxLineReader line(source, true);
            for (int32_t i = 0; i < h.BytesPerLine; ++i) {
                uint8_t v;
                if (!line.Next(v, h.BytesPerLine - i)) return false;
                for (int k = 0; k < 8; ++k) {
                    const int32_t x = i * 8 + k;
                    if (x < width && (v & (0x80 >> k))) row[static_cast<size_t>(x)] = bit;
                }
            }
        }
    } else {
        // Encoding 0 means plain bytes, but it is honoured for 8-bit pictures only; 4-bit lines
        // are always read as runs.
        PcxLineReader line(source, h.BitsPerPixel != 8 || h.Encoding != 0);
        // Runs over the padding too: its bytes are taken from the source and dropped, otherwise
        // the next line would start in the middle of this one.
        for (int32_t i = 0; i < h.BytesPerLine; ++i) {
            uint8_t v;
            if (!line.Next(v, h.BytesPerLine - i)) return false;
            if (h.BitsPerPixel == 8) {
                if (i < width) row[static_cast<size_t>(i)] = v;
            } else {
                // The high half of the byte is the left pixel: 0x3A gives 3, then 10. With an odd
                // width the low half of the last byte is dropped.
                if (2 * i < width) row[static_cast<size_t>(2 * i)] = static_cast<int16_t>(v >> 4);
                if (2 * i + 1 < width) row[static_cast<size_t>(2 * i + 1)] = static_cast<int16_t>(v & 15);
            }
        }
    }
    for (int16_t v : row) maxValue = std::max(maxValue, v);
    return true;
}

// Appends one line in run coding; runs do not cross lines, as each call starts anew. Five bytes of
// 7 become 197, 7. At worst the output is twice as long as the line.
void EncodePcxLine(const uint8_t* line, size_t length, std::vector<uint8_t>& out) {
    size_t i = 0;
    while (i < length) {
        size_t run = 1;
        while (i + run < length && run < 63 && line[i + run] == line[i]) ++run;
        // A single byte of 192 or more must be written as a run of 1, since a reader would take it
        // for a run code: 200 becomes 193, 200. The limit of 63 above keeps 192 + run within a
        // byte.
        if (run > 1 || line[i] >= 192) {
            out.push_back(static_cast<uint8_t>(192 + run));
            out.push_back(line[i]);
        } else {
            out.push_back(line[i]);
        }
        i += run;
    }
}

// ---- Imports -----------------------------------------------------------------------------------

void ImportPictureByType(const std::string& pictureFile, uint8_t kind, const std::string& reliefFile) {
    CalcErrorCode = 0;
    // In float mode reliefFile is not touched; the result goes to the float relief path.
    if (FloatReliefMode != 0) {
        ImportPictureAsFloat(pictureFile, kind, GetFloatReliefPath());
        return;
    }
    if (!platform::FileExists(pictureFile)) return;
    // A JPEG's rows are read from the decoded picture as they are written, with no grey
    // copy of the whole picture; the other kinds come as a grey raster.
    TGreyRaster raster;
    platform::JpegRows jpeg;
    const bool rows = kind == kPictureJpeg;
    double cellX = 1.0, cellY = 1.0;
    if (rows) {
        std::vector<uint8_t> bytes;
        platform::ReadPictureFile(pictureFile, bytes);
        if (jpeg.Decode(bytes.data(), bytes.size()) == platform::ImageError::Truncated) {
            ShowFileMessage(kMsgPictureCut, pictureFile);
            return;
        }
        JpegCellSizesOf(bytes, cellX, cellY);
    } else {
        LoadPictureGrey(pictureFile, kind, false, raster, cellX, cellY);
    }
    const int32_t width = rows ? jpeg.Width() : raster.width, height = rows ? jpeg.Height() : raster.height;
    // A picture that could not be read leaves the relief file as it was.
    if ((!rows && raster.Empty()) || width < 1 || height < 1 || width > kSixteenBitMaxColumns ||
        height > kSixteenBitMaxColumns) {
        ReportCalcError();
        CalcErrorCode = 0;
        return;
    }
    // Comes after the picture has proved readable and before the file is opened for writing, which
    // empties it. Any earlier, a bad picture would cost the working relief; any later, the backup
    // would be of an empty file.
    if (IsWorkingFile(reliefFile)) BackupRelief();
    FilePtr out = OpenFile(reliefFile, "wb");
    if (!out) {
        ShowErrorMessage(kMsgWriteError);
        return;
    }
    TReliefHeader header{};
    // The range and step are provisional, because the real ones are known only after the last row.
    // The header is written now so that the rows land behind it.
    BuildReliefHeader(header, height, width, 0, 25500, static_cast<float>(cellX), static_cast<float>(cellY), 0.001f,
                      0, 0, 0, pictureFile);
    if (!WriteHeader(out.get(), header)) {
        ShowErrorMessage(kMsgWriteError);
        return;
    }
    uint16_t lo = 65535, hi = 0;
    int32_t written = 0;
    // A JPEG's rows come converted by JpegCellRows; the other kinds' through cells.
    const auto rowCells = static_cast<size_t>(width);
    std::vector<int16_t> cells(rows ? 0 : rowCells);
    std::unique_ptr<JpegCellRows> jpegCells;
    // Declared after jpeg and therefore destroyed before it: the helper thread is joined while the
    // decoder still exists, also when the loop ends early.
    if (rows) jpegCells = std::make_unique<JpegCellRows>(jpeg, width, height);
    StartProgress(height);
    for (int32_t r = 0; r < height; ++r) {
        const int16_t* line = cells.data();
        if (rows) {
            uint16_t rowLo = 0, rowHi = 0;
            line = jpegCells->Row(r, rowLo, rowHi);
            // A picture the decoder fails in keeps the rows written so far, as a failed
            // write does, and is reported as a cut picture.
            if (!line) {
                ShowFileMessage(kMsgPictureCut, pictureFile);
                break;
            }
            lo = std::min(lo, rowLo);
            hi = std::max(hi, rowHi);
        } else {
            const uint16_t* row = raster.Row(r);
            for (int32_t c = 0; c < width; ++c) {
                lo = std::min(lo, row[c]);
                hi = std::max(hi, row[c]);
                cells[static_cast<size_t>(c)] = static_cast<int16_t>(row[c]);
            }
        }
        // line points either into the JPEG batch or into cells, so both ways share this write. A
        // failed write keeps the rows before it, since written is not counted up.
        if (std::fwrite(line, 2, rowCells, out.get()) != rowCells) {
            ShowErrorMessage(kMsgWriteError);
            break;
        }
        ++written;
        StepProgressBar(r + 1);
        if (EscapePressed()) break;
    }
    // The header names only the rows the file holds.
    header.Rows = static_cast<uint16_t>(written);
    // A greatest value below 256 is taken as plain grey, anything above as hundredfold grey: 200
    // gives 200 x 0.02 = 4, 20000 gives 20000 x 0.0002 = 4. The step must be set before
    // SetRawRange, which uses it.
    header.ZStep = hi < 256 ? kZStepByte : kZStepHundredfold;
    SetRawRange(header, static_cast<int16_t>(lo), static_cast<int16_t>(hi));
    WriteHeader(out.get(), header);
}

// Writes the cells as float heights, grey times step, instead of raw values. Unlike the 16-bit
// import it needs the whole raster at once, because the step has to be known before the first
// height is written.
void ImportPictureAsFloat(const std::string& pictureFile, uint8_t kind, const std::string& reliefFile) {
    ReliefStatus = 0;
    if (!platform::FileExists(pictureFile)) return;
    TGreyRaster raster;
    double cellX = 1.0, cellY = 1.0;
    LoadPictureGrey(pictureFile, kind, true, raster, cellX, cellY);
    if (raster.Empty() || raster.width < 1 || raster.height < 1) return;
    // Rows wider than the header could name would misplace every later row.
    if (raster.width > kFloatPictureMaxColumns || raster.height > kSixteenBitMaxColumns) {
        ShowWarning(GetMessageText(kMsgPictureTooWideForFloat, -40));
        return;
    }
    // The greatest grey decides the step as in the 16-bit import. It also gives MaxRaw and
    // MaxHeight, so the header is complete before the rows.
    uint16_t m = 0;
    for (uint16_t v : raster.values) m = std::max(m, v);
    const float s = m < 256 ? kZStepByte : kZStepHundredfold;
    TReliefHeader header{};
    header.Format = kReliefFormatFloat;
    header.HeightKind = kHeightKindFloat;
    header.Rows = static_cast<uint16_t>(raster.height);
    header.Columns = static_cast<uint16_t>(raster.width);
    header.MinRaw = 0;
    header.MaxRaw = static_cast<int16_t>(m);
    header.CellSizeX = static_cast<float>(cellX);
    header.CellSizeY = static_cast<float>(cellY);
    header.ZStep = s;
    header.MinHeight = 0;
    header.MaxHeight = s * m;
    header.Title = pictureFile.substr(0, 63);
    FilePtr out = OpenFile(reliefFile, "wb");
    if (!out || !WriteHeader(out.get(), header)) {
        ShowErrorMessage(kMsgWriteError);
        return;
    }
    std::vector<float> heights(static_cast<size_t>(raster.width));
    StartProgress(raster.height);
    for (int32_t r = 0; r < raster.height; ++r) {
        const uint16_t* row = raster.Row(r);
        // The step is already worked in here: grey 128 with step 0.02 is stored as 2.56.
        for (int32_t c = 0; c < raster.width; ++c) heights[static_cast<size_t>(c)] = static_cast<float>(row[c]) * s;
        if (std::fwrite(heights.data(), 4, heights.size(), out.get()) != heights.size()) {
            ShowErrorMessage(kMsgWriteError);
            break;
        }
        StepProgressBar(r + 1);
        if (EscapePressed()) break;
    }
}

namespace {

// Opens the picture for reading (message `unreadable` when it cannot be) and the relief
// file anew, the working relief first moved to its backup; false after a message.
bool OpenPictureAndRelief(const std::string& pictureFile, const std::string& reliefFile, uint16_t unreadable,
                          FilePtr& in, FilePtr& out) {
    in = OpenFile(pictureFile, "rb");
    // The picture is opened first, so a missing one leaves the relief file and its backup as they
    // were.
    if (!in) {
        ShowErrorMessage(unreadable);
        return false;
    }
    if (IsWorkingFile(reliefFile)) BackupRelief();
    out = OpenFile(reliefFile, "wb");
    if (!out) {
        ShowErrorMessage(kMsgWriteError);
        return false;
    }
    return true;
}

}  // namespace

void ImportPcxAsRelief(const std::string& pictureFile, const std::string& reliefFile) {
    FilePtr in, out;
    if (!OpenPictureAndRelief(pictureFile, reliefFile, kMsgPcxRowUnreadable, in, out)) return;
    uint8_t head[kPcxHeaderSize];
    TPcxHeader pcx;
    // A picture that cannot be read whole gives no relief: the relief file is left empty.
    const auto refuse = [&] {
        // The old handle is closed before the file is opened again. A plain reassignment would
        // open and empty the file first and then close the old handle, whose buffered rows would
        // be written into the emptied file.
        out.reset();
        out = OpenFile(reliefFile, "wb");
        ShowFileMessage(kMsgPcxRowUnreadable, pictureFile);
    };
    if (std::fread(head, 1, sizeof head, in.get()) != sizeof head || !ParsePcxHeader(head, pcx)) {
        refuse();
        return;
    }
    TReliefHeader header{};
    // The largest value the format can hold, for the provisional header: 3 planes of 1 bit give 7.
    // The last header takes the largest value found instead.
    const int16_t maxRaw = pcx.BitsPerPixel == 1 ? static_cast<int16_t>((1 << pcx.Planes) - 1)
                           : pcx.BitsPerPixel == 4 ? int16_t{15}
                                                   : int16_t{255};
    // Resolutions are dots per inch, so 300 gives a cell of about 0.085 mm; a resolution of 0
    // gives 1 mm.
    BuildReliefHeader(header, pcx.Height, pcx.Width, 0, maxRaw, pcx.HDpi > 0 ? 25.4f / pcx.HDpi : 1.0f,
                      pcx.VDpi > 0 ? 25.4f / pcx.VDpi : 1.0f, kZStepDirect, 0, 0, 0, "PCX");
    header.Code = GetFileNamePart(pictureFile, 'N').substr(0, 8);
    if (!WriteHeader(out.get(), header)) {
        ShowErrorMessage(kMsgWriteError);
        return;
    }
    PcxByteSource source(in.get());
    std::vector<int16_t> row;
    int16_t largest = 0;
    int32_t written = 0;
    StartProgress(pcx.Height);
    for (int32_t r = 0; r < pcx.Height; ++r) {
        // The source carries its position from row to row, so the rows can be decoded only in
        // order. If the bytes end too soon the whole import is given up, while a failed write or
        // Escape below keeps the rows already written.
        if (!DecodePcxRow(source, pcx, row, largest)) {
            refuse();
            return;
        }
        if (std::fwrite(row.data(), 2, row.size(), out.get()) != row.size()) {
            ShowErrorMessage(kMsgWriteError);
            break;
        }
        ++written;
        StepProgressBar(r + 1);
        if (EscapePressed()) break;
    }
    // After Escape the rows written so far stay; the header names only them.
    header.Rows = static_cast<uint16_t>(written);
    SetRawRange(header, 0, largest);
    WriteHeader(out.get(), header);
}

// Reads an 8-bit uncompressed BMP straight from the file, one row at a time, and takes the palette
// indices themselves as raw heights; the palette colours play no part. In float mode the picture
// goes through the grey raster instead.
void ImportBmpAsRelief(const std::string& pictureFile, const std::string& reliefFile) {
    if (FloatReliefMode != 0) {
        ImportPictureAsFloat(pictureFile, kPictureBmp, GetFloatReliefPath());
        return;
    }
    FilePtr in, out;
    if (!OpenPictureAndRelief(pictureFile, reliefFile, kMsgPictureUnreadable, in, out)) return;
    uint8_t head[kBmpHeadBytes];
    const size_t got = std::fread(head, 1, sizeof head, in.get());
    const int32_t width = static_cast<int32_t>(Le32(head + 18));
    const int32_t height = static_cast<int32_t>(Le32(head + 22));
    // A negative height is a top-down picture: its rows would come out upside down.
    if (got != sizeof head || Le16(head) != 19778 || Le16(head + 26) != 1 || Le16(head + 28) != 8 ||
        Le32(head + 30) != 0 || width < 1 || width > kDirectBmpMaxWidth || height < 1 ||
        height > kSixteenBitMaxColumns) {
        ShowWarning(GetMessageText(kMsgPictureUnreadable, -40));
        return;
    }
    // A resolution of 0 or below counts as 1 pixel per metre, which avoids the division by zero
    // and gives a cell of 1000 mm.
    const int32_t ppmX = std::max<int32_t>(1, static_cast<int32_t>(Le32(head + 38)));
    const int32_t ppmY = std::max<int32_t>(1, static_cast<int32_t>(Le32(head + 42)));
    TReliefHeader header{};
    BuildReliefHeader(header, height, width, 0, 255, 1000.0f / ppmX, 1000.0f / ppmY, kZStepDirect, 0, 0, 0,
                      pictureFile);
    if (!WriteHeader(out.get(), header)) {
        ShowErrorMessage(kMsgWriteError);
        return;
    }
    const int64_t rowLength = (static_cast<int64_t>(width) + 3) / 4 * 4;
    // One row past the last stored row. BMP rows lie bottom first, so the loop steps backwards to
    // get the top row first: width 5, height 3 and data at 1078 start from 1102 and read at 1094,
    // 1086 and 1078.
    int64_t position = rowLength * height + Le32(head + 10);
    std::vector<uint8_t> pixels(static_cast<size_t>(width));
    std::vector<int16_t> cells(static_cast<size_t>(width));
    uint8_t lo = 255, hi = 0;
    int32_t written = 0;
    StartProgress(height);
    for (int32_t r = 0; r < height; ++r) {
        position -= rowLength;
        if (position <= 0) break;
        // A row missing from a cut file ends the loop without a message; the rows read before it
        // stay, and the header names just those.
        if (std::fseek(in.get(), static_cast<long>(position), SEEK_SET) != 0 ||
            std::fread(pixels.data(), 1, pixels.size(), in.get()) != pixels.size())
            break;
        for (size_t c = 0; c < pixels.size(); ++c) {
            cells[c] = pixels[c];
            lo = std::min(lo, pixels[c]);
            hi = std::max(hi, pixels[c]);
        }
        if (std::fwrite(cells.data(), 2, cells.size(), out.get()) != cells.size()) {
            ShowErrorMessage(kMsgWriteError);
            break;
        }
        ++written;
        StepProgressBar(r + 1);
        if (EscapePressed()) break;
    }
    header.Rows = static_cast<uint16_t>(written);
    // Without a row lo and hi still hold their start values 255 and 0, a reversed range, so the
    // provisional range is kept.
    if (written > 0) SetRawRange(header, lo, hi);
    WriteHeader(out.get(), header);
}

bool ImportPictureAsRelief(const std::string& pictureFile) {
    const std::string ext = UpperExtension(pictureFile);
    // PCX and TIFF are left out here: they are imported as 16-bit reliefs even in float mode.
    const bool floatPicture = FloatReliefMode != 0 && (ext == ".BMP" || ext == ".GIF" || ext == ".JPG" || ext == ".JPEG");
    if (floatPicture) {
        ImportPictureByType(pictureFile, ext == ".BMP" ? kPictureBmp : ext == ".GIF" ? kPictureGif : kPictureJpeg,
                            ReliefFileName);
        // ImportPictureByType returns nothing, so success is read from the float file: it must
        // hold more than its header.
        return ReliefFileSizeOnDisk(GetFloatReliefPath()) > kReliefHeaderSize;
    }
    // A reader that refuses a picture without a message of its own: the refusal names it.
    bool quietReader = false;
    // The picture becomes a relief beside the working relief, which it replaces only when whole.
    const bool taken = TakeNewWorkingRelief([&](const std::string& made) {
        if (ext == ".BMP") {
            ImportPictureByType(pictureFile, kPictureBmp, made);
            quietReader = true;
        } else if (ext == ".PCX") {
            // quietReader stays false because this importer shows its own message when it refuses
            // a picture; a second one would follow otherwise.
            ImportPcxAsRelief(pictureFile, made);
        } else if (ext == ".GIF") {
            ImportPictureByType(pictureFile, kPictureGif, made);
            quietReader = true;
        } else if (ext == ".JPG" || ext == ".JPEG") {
            ImportPictureByType(pictureFile, kPictureJpeg, made);
            quietReader = true;
        } else if (ext == ".TIF" || ext == ".TIFF") {
            int16_t status = 0;
            ConvertImageFile(pictureFile, made, 0, status);
            if (status == kImageStatusCompression || status == kImageStatusColourModel)
                ShowWarning(GetMessageText(kMsgTiffNotConverted, -40));
            else
                quietReader = true;
        }
        // Says nothing about the picture: this point is reached after a failed import as well.
        // Whether a relief was made shows in the result of TakeNewWorkingRelief.
        return true;
    });
    if (!taken && quietReader) ShowFileMessage(kMsgNothingReadFrom, pictureFile);
    return taken;
}

// ---- Exports -----------------------------------------------------------------------------------

uint8_t ReliefCellToPixel(int16_t raw, int16_t minRaw, int16_t maxRaw) {
    // Maps minRaw..maxRaw to 0..255, rounding down: raw 500 in 0..1000 gives 127. Empty cells and
    // a flat or reversed range give 0. The 32-bit span matters, since -32768 to 32767 would
    // overflow 16 bits; raw values outside the range are clamped.
    const int32_t span = static_cast<int32_t>(maxRaw) - minRaw;
    if (span <= 0 || IsEmptyReliefCell(raw)) return 0;
    const int32_t v = (static_cast<int32_t>(raw) - minRaw) * 255 / span;
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

namespace {

// The header and the rows of a 16-bit relief file, read row by row.
struct ReliefRowReader {
    FilePtr file;
    TReliefHeader header{};
    bool Open(const std::string& name) {
        file = OpenFile(name, "rb");
        if (!file || std::fread(&header, sizeof header, 1, file.get()) != 1) return false;
        // Must run before the first Row call, which takes the line length and the row offsets from
        // this header.
        ValidateReliefHeader(header);
        return header.Rows > 0 && header.Columns > 0;
    }
    bool Row(int32_t r, std::vector<int16_t>& cells) {
        cells.resize(header.Columns);
        // Rows lie one after another behind the header, 2 bytes per cell: with 100 columns row 3
        // starts 600 bytes after it. The explicit seek lets the BMP export read from the last row
        // up.
        const long at = static_cast<long>(kReliefHeaderSize + 2LL * r * header.Columns);
        return std::fseek(file.get(), at, SEEK_SET) == 0 &&
               std::fread(cells.data(), 2, cells.size(), file.get()) == cells.size();
    }
};

// Opens the relief for its rows; a relief without rows (an empty working file) gets the
// warning 3178 and no picture is written.
bool OpenReliefForPicture(const std::string& reliefFile, ReliefRowReader& relief) {
    if (relief.Open(reliefFile)) return true;
    ShowWarning(GetMessageText(kMsgNoRelief, -39));
    return false;
}

// A relief row that cannot be read (a cut file) ends the export with message 28 and no picture.
bool ReadPictureRow(ReliefRowReader& relief, int32_t r, std::vector<int16_t>& cells) {
    if (relief.Row(r, cells)) return true;
    ShowErrorMessage(kMsgReliefRowUnreadable);
    return false;
}

// The whole picture goes through the save temporary beside the picture file, so that a
// failure (message 8) leaves a picture of that name as it was.
void WritePictureFile(const std::string& pictureFile, const std::vector<uint8_t>& bytes) {
    if (!WriteFileThroughTemporary(pictureFile, bytes, true)) ShowWriteErrorOf(pictureFile);
}

int32_t RoundedResolution(double perUnit, float cell) {
    // Written as a negated comparison so that a NaN cell size ends here too, not just zero and
    // negative ones. A cell of 0.5 mm gives 2000 per metre.
    if (!(cell > 0.0f)) return 0;
    return static_cast<int32_t>(std::lround(perUnit / cell));
}

}  // namespace

void ExportReliefPicture(const std::string& reliefFile, const std::string& pictureFile) {
    ReliefRowReader relief;
    if (!OpenReliefForPicture(reliefFile, relief)) return;
    const TReliefHeader& h = relief.header;
    // Rows are padded to 4 bytes, so 5 columns take 8. The padding in pixels is never overwritten
    // and stays 0.
    const uint32_t rowLength = (static_cast<uint32_t>(h.Columns) + 3u) / 4u * 4u;
    const uint32_t imageBytes = rowLength * h.Rows;
    std::vector<uint8_t> picture(kBmpHeadBytes, 0);
    picture[0] = 'B';
    picture[1] = 'M';
    Put32(&picture[2], imageBytes + kBmpHeadBytes);
    Put32(&picture[10], kBmpHeadBytes);
    Put32(&picture[14], 40);
    Put32(&picture[18], h.Columns);
    Put32(&picture[22], h.Rows);
    Put16(&picture[26], 1);
    Put16(&picture[28], 8);
    Put32(&picture[34], imageBytes);
    Put32(&picture[38], static_cast<uint32_t>(RoundedResolution(1000.0, h.CellSizeX)));
    Put32(&picture[42], static_cast<uint32_t>(RoundedResolution(1000.0, h.CellSizeY)));
    Put32(&picture[46], 256);
    // Called while the buffer holds just the headers and the colour table; the pixel rows are
    // appended behind it afterwards.
    GetReliefPaletteColours(picture.data(), picture.size());
    picture.reserve(picture.size() + imageBytes);
    std::vector<int16_t> cells;
    std::vector<uint8_t> pixels(rowLength, 0);
    StartProgress(h.Rows);
    // BMP stores the bottom row first, so the relief is read from its last row to its first.
    for (int32_t r = h.Rows - 1; r >= 0; --r) {
        if (!ReadPictureRow(relief, r, cells)) return;
        for (size_t c = 0; c < cells.size(); ++c) pixels[c] = ReliefCellToPixel(cells[c], h.MinRaw, h.MaxRaw);
        picture.insert(picture.end(), pixels.begin(), pixels.end());
        StepProgressBar(h.Rows - r);
        if (EscapePressed()) return;
    }
    WritePictureFile(pictureFile, picture);
}

void ExportReliefPcx(const std::string& reliefFile, const std::string& pictureFile) {
    ReliefRowReader relief;
    if (!OpenReliefForPicture(reliefFile, relief)) return;
    const TReliefHeader& h = relief.header;
    // Rounded up to an even number: 5 columns give 6 bytes. The extra byte stays 0 and is encoded
    // with the line, as BytesPerLine counts it.
    const uint32_t bytesPerLine = (static_cast<uint32_t>(h.Columns) + 1u) / 2u * 2u;
    std::vector<uint8_t> picture(kPcxHeaderSize, 0);
    uint8_t* head = picture.data();
    head[0] = 10;
    head[1] = 5;
    head[2] = 1;
    head[3] = 8;
    Put16(head + 4, 1);
    Put16(head + 6, 1);
    // With Xmin and Ymin at 1 the last column equals the column count, so a reader computing Xmax
    // - Xmin + 1 gets Columns back; the rows work the same way.
    Put16(head + 8, h.Columns);  // Xmin + Columns - 1
    Put16(head + 10, h.Rows);
    Put16(head + 12, static_cast<uint32_t>(RoundedResolution(25.4, h.CellSizeX)));
    Put16(head + 14, static_cast<uint32_t>(RoundedResolution(25.4, h.CellSizeY)));
    head[65] = 1;
    Put16(head + 66, bytesPerLine);
    Put16(head + 68, 2);
    std::vector<int16_t> cells;
    std::vector<uint8_t> line(bytesPerLine, 0);
    StartProgress(h.Rows);
    for (int32_t r = 0; r < h.Rows; ++r) {
        if (!ReadPictureRow(relief, r, cells)) return;
        for (size_t c = 0; c < cells.size(); ++c) line[c] = ReliefCellToPixel(cells[c], h.MinRaw, h.MaxRaw);
        EncodePcxLine(line.data(), line.size(), picture);
        StepProgressBar(r + 1);
        if (EscapePressed()) return;
    }
    // The byte 12 announces the 256-colour table that ends the file. Each entry is three equal
    // bytes, a grey ramp, so pixel value 128 is shown as medium grey.
    picture.push_back(12);
    for (int i = 0; i < 256; ++i) picture.insert(picture.end(), 3, static_cast<uint8_t>(i));
    WritePictureFile(pictureFile, picture);
}

}  // namespace zevo
