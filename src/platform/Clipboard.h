// The desktop's clipboard: text and pictures.
//
// Text on the clipboard is Unicode; the program hands over and takes back Windows
// code-page text. Pictures are described the way the classic interface describes a
// bitmap, so that the program's conversion code can go by the depth:
//   1 bit:   8 pixels a byte, the most significant bit leftmost; 1 is a light pixel
//            (any colour but black), 0 a black one
//   8 bits:  the palette index of an indexed picture, the grey value of a grey one
//   16 bits: RGB 5-6-5, little-endian
//   24 bits: blue, green, red
//   32 bits: blue, green, red and a zero byte (0x00RRGGBB as a little-endian number)
// Rows top row first, each (width x depth + 7) / 8 bytes; bits behind the last pixel
// of a row are 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zevo::platform {

struct ClipboardImage {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;  // 1, 8, 16, 24 or 32
    std::vector<uint8_t> bits;

    int BytesPerRow() const { return (width * bitsPerPixel + 7) / 8; }
};

// Replaces the clipboard's content by the text; false when there is no clipboard.
bool SetClipboardText(const std::string& windowsText);
// The clipboard's text; false (and an empty text) when it holds none.
bool GetClipboardText(std::string& windowsText);

bool HasClipboardImage();
// The clipboard's picture; false when it holds none.
bool GetClipboardImage(ClipboardImage& image);
// Replaces the clipboard's content by the picture (described as above); false when
// the description does not fit its bits or there is no clipboard.
bool SetClipboardImage(const ClipboardImage& image);

// Empties the clipboard (tests start clean).
void ClearClipboard();

}  // namespace zevo::platform
