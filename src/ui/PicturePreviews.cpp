// The picture previews of ui/FilePreviews.h (PCX, BMP, GIF, JPEG) and the file dialog's
// own previews of ".lg1" and ".rlf" files, which draw straight onto the dialog's context.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ScreenPixels.h"
#include "core/VectorRecords.h"
#include "platform/Images.h"
#include "ui/FilePreviews.h"
#include "ui/Pictures.h"
#include "ui/PreviewSupport.h"
#include "ui/Questions.h"

namespace zevo {

namespace {

// One output line in grey. The level is clamped to 0 ... 255 and multiplied by 0x010101, which
// puts the same byte into all three colour parts: 200 becomes 0xC8C8C8.
struct GreyRow {
    std::vector<uint8_t> row;
    explicit GreyRow(int n) { AllocPixelRow(row, n); }
    void Set(int i, int level) { SetRowPixel(row, i, static_cast<uint32_t>(std::clamp(level, 0, 255)) * 0x010101u); }
};

// Maps output pixel k back to the nearest source pixel. The cap at count - 1 is needed because
// rounding can step past the end: with factor 2 and count 4, k = 7 gives 3.5, rounded to 4 and
// capped to 3. The factor must not be 0.
int64_t SourceOf(int64_t k, double factor, int64_t count) {
    return std::min<int64_t>(static_cast<int64_t>(std::nearbyint(static_cast<double>(k) / factor)), count - 1);
}

// ---- PCX -------------------------------------------------------------------------------------

// The 128-byte PCX head: bits per pixel at byte 3, Xmin, Ymin, Xmax, Ymax (16-bit at bytes
// 4 to 11), the plane count at byte 65 and the bytes of one plane's line at byte 66.
constexpr size_t kPcxHeadSize = 128;
constexpr size_t kPcxReadSize = 2048;

// Run-length bytes from 2048-byte reads: a byte of 192 or more repeats the next byte
// (its low 6 bits the count).
class PcxDecoder {
public:
    // The read of zero bytes at offset 128 places the file behind the head, where the sequential
    // reads of Next then go on.
    PcxDecoder(PreviewFile& file) : file_(file) { file_.ReadAt(kPcxHeadSize, buffer_, 0); }
    // Fills the line; false when the file ended before it was full.
    bool Line(uint8_t* out, size_t count) {
        size_t done = 0;
        while (done < count) {
            // A run may reach past the end of a line. What does not fit stays in run_ for the next
            // call: with 4 bytes left in the line, a run of 10 writes 4 and carries 6 over.
            if (run_ > 0) {
                const size_t n = std::min<size_t>(run_, count - done);
                std::memset(out + done, runValue_, n);
                run_ -= n;
                done += n;
                continue;
            }
            int b = Next();
            if (b < 0) return false;
            if (b >= 192) {
                const int value = Next();
                if (value < 0) return false;
                // The byte 197 gives a run of 5. A count of 0 (byte 192) writes nothing, and the
                // loop simply reads on.
                run_ = static_cast<size_t>(b & 63);
                runValue_ = static_cast<uint8_t>(value);
            } else {
                out[done++] = static_cast<uint8_t>(b);
            }
        }
        return true;
    }

private:
    // Hands out one byte and refills the buffer when it is used up. The end of the file gives -1,
    // which no data byte can be, so callers must test the int before narrowing it.
    int Next() {
        if (pos_ == end_) {
            end_ = file_.Read(buffer_, kPcxReadSize);
            pos_ = 0;
            if (end_ == 0) return -1;
        }
        return buffer_[pos_++];
    }
    // Only a reference: the file must stay open and outlive the decoder, and nobody else may move
    // its read position between two lines.
    PreviewFile& file_;
    uint8_t buffer_[kPcxReadSize] = {};
    size_t pos_ = 0, end_ = 0;
    size_t run_ = 0;
    uint8_t runValue_ = 0;
};

}  // namespace

// Stage 1: the head, checked against itself (one plane, 1, 4 or 8 bits, Xmax at least
// Xmin, a line length that holds the width). Stage 2: the factor. Stage 3: every line is
// decoded; the lines the factor keeps are drawn in grey.
void DrawPcxPreview(const std::string& name, const TScreenRect& rect) {
    if (name.empty() || !FileExistsPlain(name)) return;
    PreviewFile file(name);
    uint8_t head[kPcxHeadSize];
    if (!file.Open() || !file.ReadExactAt(0, head, sizeof head)) return;
    uint16_t xMin, yMin, xMax, yMax, lineBytes;
    std::memcpy(&xMin, head + 4, 2);
    std::memcpy(&yMin, head + 6, 2);
    std::memcpy(&xMax, head + 8, 2);
    std::memcpy(&yMax, head + 10, 2);
    std::memcpy(&lineBytes, head + 66, 2);
    const int bits = head[3];
    if (head[65] != 1 || (bits != 1 && bits != 4 && bits != 8)) return;
    if (xMax < xMin || yMax < yMin) return;
    // Both corners belong to the picture, hence the + 1: Xmin 0 and Xmax 639 make 640 columns.
    int64_t width = int64_t{xMax} - xMin + 1;
    const int64_t height = int64_t{yMax} - yMin + 1;
    // Widths below 8 bits a pixel are rounded up to whole bytes, so the filling pixels count as
    // picture: 10 columns of 1 bit become 16, 5 columns of 4 bits become 6.
    if (bits == 1) width = (width + 7) / 8 * 8;
    if (bits == 4) width = (width + 1) / 2 * 2;
    const int64_t needed = (width * bits + 7) / 8;
    // This check keeps the column lookups below inside the line buffer, as the last column used is
    // width - 1.
    if (lineBytes < needed) return;

    const int areaWidth = rect.X2 - rect.X1, areaHeight = rect.Y2 - rect.Y1;
    const double factor = PreviewFitFactor(areaWidth, areaHeight, width, height, 2);
    // Has to come before the columns are mapped, which divides by the factor.
    if (factor <= 0) return;
    const int outWidth = static_cast<int>(static_cast<double>(width) * factor);
    if (outWidth < 1) return;

    // The buffer takes the full stored line length, not just the bytes needed. The padding must be
    // decoded as well, or the following lines would start too early.
    std::vector<uint8_t> line(lineBytes);
    std::vector<int64_t> sourceColumn(static_cast<size_t>(outWidth));
    // The column mapping is the same for all rows, so it is worked out once.
    for (int k = 0; k < outWidth; ++k) sourceColumn[static_cast<size_t>(k)] = SourceOf(k, factor, width);
    GreyRow pixels(outWidth);
    PcxDecoder decoder(file);
    int outRow = 0;
    int64_t wanted = 0;  // the source row of the next output row
    // Run-length data cannot be entered in the middle, so rows that are not drawn are decoded too.
    for (int64_t row = 0; row < height; ++row) {
        // A file that ends early keeps the rows drawn so far.
        if (!decoder.Line(line.data(), line.size())) break;
        if (row == wanted) {
            for (int k = 0; k < outWidth; ++k) {
                const int64_t x = sourceColumn[static_cast<size_t>(k)];
                int value;
                if (bits == 8) {
                    // The byte itself serves as the grey level; no palette is looked up.
                    value = line[static_cast<size_t>(x)];
                } else if (bits == 4) {
                    const uint8_t b = line[static_cast<size_t>(x / 2)];
                    // The high half of a byte is the left pixel: x = 3 takes the low 4 bits of
                    // byte 1.
                    value = (x & 1) ? (b & 15) : (b >> 4);
                } else {
                    // The highest bit is the leftmost pixel: x = 10 lies in byte 1 and is shifted
                    // right by 5. A set bit gives 255, a clear one 0.
                    value = ((line[static_cast<size_t>(x / 8)] >> (7 - (x & 7))) & 1) * 255;
                }
                pixels.Set(k, value);
            }
            DrawPixelRow(pixels.row, 0, outRow);
            ++outRow;
            // Computed afresh from outRow, so rounding errors do not add up. Factor 0.25 draws the
            // source rows 0, 4, 8 and so on.
            wanted = static_cast<int64_t>(std::nearbyint(outRow / factor));
        }
        // The abort is polled after each 16th source row, whether or not that row was drawn.
        if (row % 16 == 15 && PollRedrawAbort()) break;
    }
}

// The picture is fitted to the inner rectangle that DrawInsideFrame hands over, not to rect
// itself.
void DrawPcxPreviewInRect(const std::string& name, const TScreenRect& rect) {
    DrawInsideFrame(rect, [&](const TScreenRect& inner) { DrawPcxPreview(name, inner); });
}

// ---- BMP, GIF, JPEG --------------------------------------------------------------------------------

namespace {

// A JPEG photo decoded shrunk to the box while it is read: its pixels are the box's, each
// the grey of the colour there (what the fit rule samples from the whole picture, taken
// from the decoder's reduced picture instead).
void DrawJpegPreviewScaled(const std::string& name, int width, int height) {
    platform::DecodedBitmap bitmap;
    // The picture gets 2 pixels less than the box each way, so a box under 3 pixels would leave
    // nothing to decode into; that is tested before the file is touched.
    if (width < 3 || height < 3 || !platform::DecodeImageFileScaled(name, width - 2, height - 2, bitmap)) return;
    GreyRow pixels(bitmap.width);
    for (int32_t y = 0; y < bitmap.height; ++y) {
        // A pixel takes four bytes. ByteScaleGrey gets the third, second and first in that order,
        // and the fourth is not used.
        const uint8_t* row = bitmap.ScanLine(y);
        for (int32_t x = 0; x < bitmap.width; ++x)
            pixels.Set(x, ByteScaleGrey(row[4 * x + 2], row[4 * x + 1], row[4 * x]));
        DrawPixelRow(pixels.row, 0, y);
        if (PollRedrawAbort()) break;
    }
}

}  // namespace

// Takes one of two ways: a JPEG is decoded already shrunk, while the other kinds are loaded whole,
// turned into a grey raster and sampled row by row with the same mapping as the PCX preview. A
// file that cannot be loaded draws nothing.
void DrawPicturePreview(const std::string& name, int kind, const TScreenRect& rect) {
    if (name.empty() || !FileExistsPlain(name)) return;
    if (kind == kPreviewJpeg) {
        DrawJpegPreviewScaled(name, rect.X2 - rect.X1, rect.Y2 - rect.Y1);
        return;
    }
    static constexpr platform::ImageFileType kTypes[] = {platform::ImageFileType::Bmp, platform::ImageFileType::Gif,
                                                         platform::ImageFileType::Jpeg};
    // The kind is the index into kTypes, so the order of that table must match the kind numbers.
    if (kind < 0 || kind > 2) return;
    platform::DecodedBitmap bitmap;
    if (platform::LoadImageFile(name, kTypes[kind], bitmap) != platform::ImageError::None) return;
    // 15- and 16-bit pictures give hundredfold greys; 32-bit ones no grey raster (the
    // conversion's error number is the picture loader's, not the preview's).
    const bool hundredfold = bitmap.format == platform::PixelFormat::Bits15 || bitmap.format == platform::PixelFormat::Bits16;
    TGreyRaster raster;
    const int32_t savedError = CalcErrorCode;
    BitmapToGreyRaster(bitmap, 0, raster);
    CalcErrorCode = savedError;
    // Gives the decoded pixels back before drawing; from here on only the raster is needed.
    bitmap = platform::DecodedBitmap{};
    if (raster.Empty()) return;

    const int width = rect.X2 - rect.X1, height = rect.Y2 - rect.Y1;
    const double factor = PreviewFitFactor(width, height, raster.width, raster.height, 2);
    const int outWidth = static_cast<int>(raster.width * factor);
    if (factor <= 0 || outWidth < 1) return;
    std::vector<int64_t> sourceColumn(static_cast<size_t>(outWidth));
    for (int k = 0; k < outWidth; ++k) sourceColumn[static_cast<size_t>(k)] = SourceOf(k, factor, raster.width);
    GreyRow pixels(outWidth);
    // The loop ends when the mapped row leaves the raster, so rows need no cap. With height 100
    // and factor 0.25, i = 24 draws row 96 and i = 25 gives 100 and stops.
    for (int i = 0;; ++i) {
        const int64_t row = static_cast<int64_t>(std::nearbyint(i / factor));
        if (row >= raster.height) break;
        const uint16_t* values = raster.Row(static_cast<int32_t>(row));
        for (int k = 0; k < outWidth; ++k) {
            const int v = values[sourceColumn[static_cast<size_t>(k)]];
            // Brings a hundredfold grey back to the byte scale: 25500 becomes 255.
            pixels.Set(k, hundredfold ? v / 100 : v);
        }
        DrawPixelRow(pixels.row, 0, i);
        if (PollRedrawAbort()) break;
    }
    FreeGreyRaster(raster);
}

void DrawPicturePreviewInRect(const std::string& name, int kind, const TScreenRect& rect) {
    DrawInsideFrame(rect, [&](const TScreenRect& inner) { DrawPicturePreview(name, kind, inner); });
}

// ---- The file dialog's own previews -------------------------------------------------------------------

namespace {

constexpr uint32_t kBlack = platform::MakeColour(0, 0, 0);
constexpr uint32_t kWhite = platform::MakeColour(255, 255, 255);

// Writes the text in white one pixel up-left and one down-right, then in black between them, so
// that it can be read on light and dark ground. The place is fixed and does not follow the
// preview's rectangle. Background mode and text colour stay changed on the context.
void DrawErrorMark(platform::Dc* dc) {
    platform::SetBkMode(dc, platform::TRANSPARENT);
    platform::SetTextColor(dc, kWhite);
    platform::TextOut(dc, 19, 39, "ERROR !!!");
    platform::TextOut(dc, 21, 41, "ERROR !!!");
    platform::SetTextColor(dc, kBlack);
    platform::TextOut(dc, 20, 40, "ERROR !!!");
}

// A whole number of 13-byte records, so no record is split between two blocks.
constexpr size_t kLg1BlockBytes = 65520;  // 5040 records
constexpr double kLg1BoundLimit = 1e9;

}  // namespace

// Two passes over the file: the bounds of the points of ops 10 to 14, then the lines.
void DrawLg1FilePreview(platform::Dc* dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                        const std::string& fileName) {
    if (!dc) return;
    const int width = right - left, height = bottom - top;
    PreviewFile file(fileName);
    constexpr size_t kRecord = sizeof(TVectorRecord);
    // An empty file passes this test and is caught later, when no bounds were found.
    if (!file.Open() || file.Size() % static_cast<int64_t>(kRecord) != 0) {
        DrawErrorMark(dc);
        return;
    }
    std::vector<uint8_t> block(kLg1BlockBytes);
    // Calls visit for the records in file order and reads block by block. It returns false as soon
    // as a read fails or visit returns false, and true at the end, also for an empty file. Both
    // passes share the one block buffer.
    auto forEachRecord = [&](auto visit) {
        for (int64_t at = 0; at < file.Size();) {
            const size_t want = static_cast<size_t>(std::min<int64_t>(kLg1BlockBytes, file.Size() - at));
            if (!file.ReadExactAt(at, block.data(), want)) return false;
            for (size_t i = 0; i < want / kRecord; ++i) {
                TVectorRecord r;
                // Copied out because a 13-byte record does not lie aligned in the block.
                std::memcpy(&r, block.data() + i * kRecord, kRecord);
                if (!visit(r)) return false;
            }
            at += static_cast<int64_t>(want);
        }
        return true;
    };

    // The bounds start inside out, so the first point sets all four. If no point comes, minX stays
    // above maxX, which the test after the pass looks for.
    double minX = std::numeric_limits<double>::infinity(), minY = minX;
    double maxX = -minX, maxY = -minX;
    const bool boundsRead = forEachRecord([&](const TVectorRecord& r) {
        if (r.Op < op::Point || r.Op > op::Arc) return true;
        const double x = r.X, y = r.Y;
        // Written as a negated comparison so that a NaN coordinate fails as well as one beyond the
        // limit; either ends the pass.
        if (!(std::fabs(x) <= kLg1BoundLimit) || !(std::fabs(y) <= kLg1BoundLimit)) return false;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
        return true;
    });
    // Sizes of 4 or less must stop here, because width - 4 and height - 4 are divisors below.
    if (!boundsRead || minX > maxX || width <= 4 || height <= 4) {
        DrawErrorMark(dc);
        return;
    }
    // The lower limit keeps the scale above 0 when all points share one x or y.
    const double worldW = std::max(maxX - minX, 0.00001), worldH = std::max(maxY - minY, 0.00001);
    const double sx = worldW / (width - 4), sy = worldH / (height - 4);
    // The scale is in drawing units per pixel, and the larger one makes both directions fit. A 200
    // x 50 drawing in 104 x 104 pixels has sx = 2 and sy = 0.5, so scale is 2.
    const double scale = std::max(sx, sy);
    // The drawing coordinates of the rectangle's left and top edges. The tighter direction gets a
    // margin of one pixel, the other is centred: in the example above originX is minX - 2 and
    // originY is maxY + (208 - 50) / 2 = maxY + 79.
    double originX, originY;
    if (sx >= sy) {
        originX = minX - scale;
        originY = maxY + (height * scale - worldH) / 2;
    } else {
        originX = minX - (width * scale - worldW) / 2;
        originY = maxY + scale;
    }

    uint32_t colour = kBlack;
    platform::SetPen(dc, platform::PenState{platform::PS_SOLID, 1, colour});
    platform::SetRop2(dc, platform::R2_COPYPEN);
    const bool drawn = forEachRecord([&](const TVectorRecord& r) {
        const int px = left + PreviewPixelOf((r.X - originX) / scale);
        // Drawing y grows upwards and pixel y downwards, hence the reversed difference.
        const int py = top + PreviewPixelOf((originY - r.Y) / scale);
        switch (r.Op) {
            // These ops draw from the current position, so the record order makes the line;
            // ContourStart and Arc only move that position.
            case op::Point:
            case op::Point3D:
            case op::Bezier1: platform::LineTo(dc, px, py); break;
            case op::ContourStart:
            case op::Arc: platform::MoveTo(dc, px, py); break;
            case op::ToolBall: {
                // Z carries a colour here: the bit pattern of the float is taken, not its value,
                // and the low 24 bits are kept. The pen is set anew only when the colour changes.
                const uint32_t c = std::bit_cast<uint32_t>(static_cast<float>(r.Z)) & 0xFFFFFF;
                if (c != colour) {
                    colour = c;
                    platform::SetPen(dc, platform::PenState{platform::PS_SOLID, 1, colour});
                }
                break;
            }
            default: break;
        }
        return true;
    });
    // The second visitor never stops the pass, so only a failed read leads here. Lines already
    // drawn stay under the mark.
    if (!drawn) DrawErrorMark(dc);
}

// The relief fills the rectangle, centred, enlarged or shrunk with one step for rows and
// columns; each pixel is the grey of the cell it falls on.
void DrawRlfFilePreview(platform::Dc* dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                        const std::string& fileName) {
    if (!dc) return;
    const int width = right - left, height = bottom - top;
    PreviewFile file(fileName);
    uint8_t head[128];
    if (!file.Open() || !file.ReadExactAt(0, head, sizeof head)) {
        DrawErrorMark(dc);
        return;
    }
    uint16_t rows, columns;
    int16_t minimum, maximum;
    // The numbers lie at odd offsets in the head, so they are copied rather than read in place.
    std::memcpy(&rows, head + 9, 2);
    std::memcpy(&columns, head + 11, 2);
    std::memcpy(&minimum, head + 29, 2);
    std::memcpy(&maximum, head + 31, 2);
    // Rows are stored padded to a multiple of 16 bytes: 100 columns take 200 bytes and occupy 208.
    const int64_t rowBytes = (int64_t{columns} * 2 + 15) / 16 * 16;
    if (rows < 2 || rows > 32000 || columns < 2 || columns > 32000 || width < 1 || height < 1 ||
        file.Size() < 128 + int64_t{rows} * rowBytes) {
        DrawErrorMark(dc);
        return;
    }
    int outWidth, outHeight, x0 = 0, y0 = 0;
    double step;
    // The longer side of the relief sets the step, in cells per pixel. With 100 columns and 200
    // rows in 150 x 100 pixels, outWidth is 50, step is 2 and x0 is 50.
    if (columns < rows) {
        outWidth = static_cast<int>(std::nearbyint(static_cast<double>(columns) * height / rows));
        outHeight = height;
        step = static_cast<double>(rows) / height;
        x0 = (width - outWidth) / 2;
    } else {
        outWidth = width;
        step = static_cast<double>(columns) / width;
        outHeight = static_cast<int>(std::nearbyint(static_cast<double>(rows) * width / columns));
        y0 = (height - outHeight) / 2;
    }
    const int range = maximum - minimum;
    std::vector<int16_t> cells(columns);
    // Remembers which row is in cells, so an enlarged relief reads each row once: at step 0.5, k =
    // 0 and k = 1 share row 0. The -1 forces the first read.
    int64_t loaded = -1;
    for (int k = 0; k < outHeight; ++k) {
        // The product is cut off, not rounded, so a cell covers the pixels from its start onwards;
        // the cap guards the last row against rounding.
        const int64_t row = std::min<int64_t>(static_cast<int64_t>(k * step), rows - 1);
        if (row != loaded) {
            if (!file.ReadExactAt(128 + row * rowBytes, cells.data(), cells.size() * 2)) break;
            loaded = row;
        }
        for (int l = 0; l < outWidth; ++l) {
            const int64_t column = std::min<int64_t>(static_cast<int64_t>(l * step), columns - 1);
            // With minimum -100 and maximum 100, a cell of 0 gives 100 * 255 / 200 = 127. A flat
            // relief has range 0 and comes out black instead of dividing by it.
            const int grey = range != 0 ? static_cast<int>((cells[static_cast<size_t>(column)] - minimum) * 255.0 / range)
                                        : 0;
            // Cells outside the head's minimum and maximum would leave the byte range, hence the
            // clamp.
            const auto g = static_cast<uint8_t>(std::clamp(grey, 0, 255));
            platform::SetPixel(dc, left + x0 + l, top + y0 + k, platform::MakeColour(g, g, g));
        }
    }
}

}  // namespace zevo
