// The pictures of the navigator pages: 8-bit BMP files whose pixel indices are shown as
// grey levels of the current palette.
//
// Accepted files: "BM", an information header of at least 40 bytes, one plane, 8 bits per
// pixel, no compression, a width of 1 to 8191 pixels and a positive height (rows stored
// from the bottom, each padded to a multiple of 4 bytes). Every size and offset is
// checked against the file before anything is drawn: a short, damaged or other kind of
// BMP draws nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zevo {

inline constexpr int32_t kNavigatorPictureMaxWidth = 8192;  // widths must stay below it

// The pixel indices of the part of a picture that is drawn: rows from the top of that
// part, width indices each.
struct TNavigatorPicture {
    int32_t Width = 0;
    int32_t Rows = 0;
    std::vector<uint8_t> Indices;
};

// Reads at most maxRows rows (taken from the bottom of the image) and at most maxWidth
// pixels of each from the bytes of a BMP file; false for a file that is not accepted.
bool ParseNavigatorPicture(const uint8_t* data, size_t size, int32_t maxRows, int32_t maxWidth,
                           TNavigatorPicture& picture);

// Draws the picture file with its top left corner at (x, y): at most height rows and
// width pixels; each index goes through the grey-level table of the palette and is set
// unless the colour it gives is 244 or above. Nothing when the file is missing or not
// accepted.
void DrawNavigatorPicture(const std::string& file, int16_t x, int16_t y, int16_t height, int16_t width);

}  // namespace zevo
