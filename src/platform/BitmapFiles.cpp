/*
 * Loads, copies, recolours, reads and draws bitmaps whose pixels are handled as one 32-bit word
 * each. LoadBitmapFile and CopyBitmapPart hand the caller a new Bitmap in Format_RGB32, and the
 * row pointers in the other routines rely on that layout. Colours are compared and returned as
 * their low 24 bits, while pixels are written with the top byte at 0xFF. Unusable arguments end in
 * a null pointer, a zero or no drawing.
 */
#include "platform/BitmapFiles.h"

#include <QImage>
#include <QString>

#include <algorithm>

#include "platform/DcPrivate.h"
#include "platform/Files.h"

namespace zevo::platform {

namespace {

// The result of a raster operation on the colour bits of source and destination: bit n
// of the operation's index byte gives the result for pattern 0 and (S, D) with
// n = 2 S + D.
uint32_t Combine(uint32_t rop, uint32_t s, uint32_t d) {
    // Bits 16 to 23 hold the index. For 0x00CC0020 it is 0xCC, whose bits 2 and 3 are set, so S &
    // ~D and S & D join to plain S. For 0x008800C6 it is 0x88, and only S & D remains.
    const uint32_t index = (rop >> 16) & 0xFF;
    uint32_t r = 0;
    if (index & 0x01) r |= ~s & ~d;
    if (index & 0x02) r |= ~s & d;
    if (index & 0x04) r |= s & ~d;
    if (index & 0x08) r |= s & d;
    return r & 0xFFFFFFu;
}

}  // namespace

Bitmap* LoadBitmapFile(const std::string& name) {
    if (name.empty() || !FileExists(name)) return nullptr;
    QImage image(QString::fromUtf8(MapPath(name).c_str()));
    if (image.isNull()) return nullptr;
    auto* bitmap = new Bitmap;
    // Files may decode to other depths; without this conversion the uint32_t row access would
    // misread them.
    bitmap->image = image.convertToFormat(QImage::Format_RGB32);
    if (bitmap->image.isNull()) {
        delete bitmap;
        return nullptr;
    }
    return bitmap;
}

Bitmap* CopyBitmapPart(const Bitmap* source, int width, int height) {
    if (!source || source->image.isNull() || width <= 0 || height <= 0 || width > 32767 || height > 32767)
        return nullptr;
    auto* bitmap = new Bitmap;
    bitmap->image = QImage(width, height, QImage::Format_RGB32);
    if (bitmap->image.isNull()) {
        delete bitmap;
        return nullptr;
    }
    // Whatever the source does not cover stays black: a 100 x 50 copy of an 80 x 60 source takes
    // 80 x 50 pixels and leaves 20 black columns.
    bitmap->image.fill(0xFF000000u);
    const int w = std::min(width, source->image.width());
    const int h = std::min(height, source->image.height());
    for (int y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(source->image.constScanLine(y));
        auto* out = reinterpret_cast<uint32_t*>(bitmap->image.scanLine(y));
        std::copy(in, in + w, out);
    }
    return bitmap;
}

void ReplaceBitmapPixels(Bitmap* bitmap, uint32_t key, uint32_t replacement) {
    if (!bitmap || bitmap->image.isNull()) return;
    // The top byte is dropped on both sides, so it never decides a match.
    key &= 0xFFFFFFu;
    for (int y = 0; y < bitmap->image.height(); ++y) {
        auto* line = reinterpret_cast<uint32_t*>(bitmap->image.scanLine(y));
        for (int x = 0; x < bitmap->image.width(); ++x)
            if ((line[x] & 0xFFFFFFu) == key) line[x] = 0xFF000000u | (replacement & 0xFFFFFFu);
    }
}

uint32_t BitmapPixel(const Bitmap* bitmap, int x, int y) {
    // Zero is also the value of a black pixel, so a caller cannot tell the two apart.
    if (!bitmap || x < 0 || y < 0 || x >= bitmap->image.width() || y >= bitmap->image.height()) return 0;
    return reinterpret_cast<const uint32_t*>(bitmap->image.constScanLine(y))[x] & 0xFFFFFFu;
}

void BlitBitmap(Dc* dc, int x, int y, int width, int height, const Bitmap* bitmap, uint32_t rop) {
    if (!dc || !dc->image || !bitmap || bitmap->image.isNull()) return;
    width = std::min(width, bitmap->image.width());
    height = std::min(height, bitmap->image.height());
    if (width <= 0 || height <= 0) return;
    const DeviceRect clip = DrawableRect(*dc);
    if (clip.empty()) return;
    // Widened to 64 bits because the subtraction and the later addition of the size could overflow
    // an int.
    const int64_t dx = static_cast<int64_t>(x) - dc->orgX, dy = static_cast<int64_t>(y) - dc->orgY;
    // With dx -10, width 50 and a clip from 0 to 30, columns 0 to 29 are drawn, and reading starts
    // at source column 10.
    const int64_t l = std::max<int64_t>(dx, clip.left), r = std::min<int64_t>(dx + width, clip.right);
    const int64_t t = std::max<int64_t>(dy, clip.top), b = std::min<int64_t>(dy + height, clip.bottom);
    if (l >= r || t >= b) return;
    for (int64_t yy = t; yy < b; ++yy) {
        const auto* in = reinterpret_cast<const uint32_t*>(bitmap->image.constScanLine(static_cast<int>(yy - dy)));
        auto* out = reinterpret_cast<uint32_t*>(dc->image->scanLine(static_cast<int>(yy)));
        for (int64_t xx = l; xx < r; ++xx) out[xx] = 0xFF000000u | Combine(rop, in[xx - dx], out[xx]);
    }
    MarkDirty(*dc, DeviceRect{static_cast<int>(l), static_cast<int>(t), static_cast<int>(r), static_cast<int>(b)});
}

}  // namespace zevo::platform
