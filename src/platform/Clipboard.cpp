/*
 * Moves text and pictures between the program and the desktop clipboard through Qt. Text is
 * converted between the Windows code page and UTF-8 on its way in and out. A picture read from the
 * clipboard passes through a QImage into the packed rows of a ClipboardImage, and a picture to be
 * stored takes the opposite way and is checked first. Every access starts by asking for the
 * clipboard anew, so nothing is kept between calls, and a process without a GUI application gets
 * failure results.
 */
#include "platform/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <cstring>

#include "platform/Encoding.h"

namespace zevo::platform {

namespace {

// QGuiApplication::clipboard() needs a GUI application object; with none, or with a plain
// QCoreApplication, the cast gives nullptr and the callers report failure.
QClipboard* TheClipboard() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return nullptr;
    return QGuiApplication::clipboard();
}

// A null image stands for every failure alike: no clipboard, no data, or data without a picture.
QImage ClipboardQImage() {
    QClipboard* clipboard = TheClipboard();
    if (!clipboard) return QImage();
    const QMimeData* data = clipboard->mimeData();
    if (!data || !data->hasImage()) return QImage();
    return qvariant_cast<QImage>(data->imageData());
}

// Lowest byte first: 0x112233 in 3 bytes becomes 33 22 11, which for a 0x00RRGGBB pixel is blue,
// green, red.
void PutLittleEndian(uint8_t* p, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t GetLittleEndian(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
    return v;
}

// The description of a picture in the layout of the header comment.
ClipboardImage Describe(const QImage& source) {
    ClipboardImage out;
    QImage image;
    // The source format alone decides the depth reported. 24-bit pictures are still unpacked to
    // RGB32, so that the 24 and 32 bit cases below read their pixels the same way; MonoLSB becomes
    // Mono to get the leftmost pixel into the top bit.
    switch (source.format()) {
        case QImage::Format_Mono:
        case QImage::Format_MonoLSB:
            out.bitsPerPixel = 1;
            image = source.convertToFormat(QImage::Format_Mono);
            break;
        case QImage::Format_Indexed8:
        case QImage::Format_Grayscale8:
            out.bitsPerPixel = 8;
            image = source;
            break;
        case QImage::Format_RGB16:
            out.bitsPerPixel = 16;
            image = source;
            break;
        case QImage::Format_RGB888:
        case QImage::Format_BGR888:
            out.bitsPerPixel = 24;
            image = source.convertToFormat(QImage::Format_RGB32);
            break;
        default:
            out.bitsPerPixel = 32;
            image = source.convertToFormat(QImage::Format_RGB32);
            break;
    }
    out.width = image.width();
    out.height = image.height();
    // BytesPerRow works from width and depth, so both must be set by now. Rows are packed to whole
    // bytes while QImage pads its lines to 4: three 24-bit pixels take 9 bytes here and 12 there,
    // hence the copy row by row.
    const int rowBytes = out.BytesPerRow();
    // The zero fill matters for 1 bit pictures, whose loop only sets bits: black pixels and the
    // bits behind the last pixel stay 0.
    out.bits.assign(static_cast<size_t>(rowBytes) * static_cast<size_t>(out.height), 0);
    for (int y = 0; y < out.height; ++y) {
        uint8_t* row = out.bits.data() + static_cast<size_t>(y) * rowBytes;
        const uchar* line = image.constScanLine(y);
        switch (out.bitsPerPixel) {
            case 1: {
                const QList<QRgb> table = image.colorTable();
                for (int x = 0; x < out.width; ++x) {
                    const int index = (line[x >> 3] >> (7 - (x & 7))) & 1;
                    // A bit is an index into the colour table, so 1 may well mean black. An index
                    // the table lacks counts as white for 1 and black for 0.
                    const QRgb colour = index < table.size() ? table[index] : (index ? 0xFFFFFFFFu : 0xFF000000u);
                    // The mask drops alpha, or opaque black (0xFF000000) would count as light.
                    // Pixel 9 goes to byte 1, mask 0x40.
                    if ((colour & 0xFFFFFFu) != 0) row[x >> 3] |= static_cast<uint8_t>(0x80u >> (x & 7));
                }
                break;
            }
            case 8: std::memcpy(row, line, static_cast<size_t>(out.width)); break;
            case 16: std::memcpy(row, line, static_cast<size_t>(out.width) * 2); break;
            case 24:
                for (int x = 0; x < out.width; ++x) {
                    const QRgb p = reinterpret_cast<const QRgb*>(line)[x];
                    PutLittleEndian(row + 3 * x, p & 0xFFFFFFu, 3);
                }
                break;
            default:
                for (int x = 0; x < out.width; ++x) {
                    const QRgb p = reinterpret_cast<const QRgb*>(line)[x];
                    PutLittleEndian(row + 4 * x, p & 0xFFFFFFu, 4);
                }
                break;
        }
    }
    return out;
}

// The Qt picture of a description; a null image when the description is not valid.
QImage Build(const ClipboardImage& d) {
    if (d.width <= 0 || d.height <= 0) return QImage();
    if (d.bitsPerPixel != 1 && d.bitsPerPixel != 8 && d.bitsPerPixel != 16 && d.bitsPerPixel != 24 &&
        d.bitsPerPixel != 32)
        return QImage();
    const int rowBytes = d.BytesPerRow();
    // Keeps the row reads below inside the vector; surplus bytes are accepted and ignored.
    if (d.bits.size() < static_cast<size_t>(rowBytes) * static_cast<size_t>(d.height)) return QImage();
    QImage image;
    switch (d.bitsPerPixel) {
        case 1:
            image = QImage(d.width, d.height, QImage::Format_Mono);
            image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
            break;
        case 8: image = QImage(d.width, d.height, QImage::Format_Grayscale8); break;
        case 16: image = QImage(d.width, d.height, QImage::Format_RGB16); break;
        case 24: image = QImage(d.width, d.height, QImage::Format_RGB888); break;
        default: image = QImage(d.width, d.height, QImage::Format_RGB32); break;
    }
    if (image.isNull()) return image;
    for (int y = 0; y < d.height; ++y) {
        const uint8_t* row = d.bits.data() + static_cast<size_t>(y) * rowBytes;
        uchar* line = image.scanLine(y);
        switch (d.bitsPerPixel) {
            case 1:
            case 8:
            case 16: std::memcpy(line, row, static_cast<size_t>(rowBytes)); break;
            case 24:
                for (int x = 0; x < d.width; ++x) {
                    const uint32_t v = GetLittleEndian(row + 3 * x, 3);  // 0x00RRGGBB
                    // RGB888 holds red first, the description blue first: bytes 33 22 11 give v =
                    // 0x112233 and are written as 11 22 33.
                    line[3 * x] = static_cast<uchar>(v >> 16);
                    line[3 * x + 1] = static_cast<uchar>(v >> 8);
                    line[3 * x + 2] = static_cast<uchar>(v);
                }
                break;
            default:
                for (int x = 0; x < d.width; ++x)
                    reinterpret_cast<QRgb*>(line)[x] = 0xFF000000u | GetLittleEndian(row + 4 * x, 4);
                break;
        }
    }
    return image;
}

}  // namespace

bool SetClipboardText(const std::string& windowsText) {
    QClipboard* clipboard = TheClipboard();
    if (!clipboard) return false;
    clipboard->setText(QString::fromUtf8(WindowsToUtf8(windowsText).c_str()));
    return true;
}

// The text is emptied before anything can fail, so the caller's old content is lost even when the
// result is false.
bool GetClipboardText(std::string& windowsText) {
    windowsText.clear();
    QClipboard* clipboard = TheClipboard();
    if (!clipboard) return false;
    const QMimeData* data = clipboard->mimeData();
    if (!data || !data->hasText()) return false;
    windowsText = Utf8ToWindows(data->text().toStdString());
    return true;
}

// Fetches the whole picture, and so agrees with what GetClipboardImage will find in the same
// content.
bool HasClipboardImage() { return !ClipboardQImage().isNull(); }

bool GetClipboardImage(ClipboardImage& image) {
    const QImage source = ClipboardQImage();
    if (source.isNull()) {
        image = ClipboardImage{};
        return false;
    }
    image = Describe(source);
    return true;
}

bool SetClipboardImage(const ClipboardImage& image) {
    QClipboard* clipboard = TheClipboard();
    if (!clipboard) return false;
    // Built before the clipboard is touched: a description that Build rejects leaves the present
    // content in place.
    const QImage built = Build(image);
    if (built.isNull()) return false;
    clipboard->setImage(built);
    return true;
}

void ClearClipboard() {
    if (QClipboard* clipboard = TheClipboard()) clipboard->clear();
}

}  // namespace zevo::platform
