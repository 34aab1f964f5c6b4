// Bitmaps from picture files (the named button and toolbar pictures), cut-outs of
// them, colour keying and the block transfer with a raster operation of three
// operands as the classic interface has it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Dc.h"

namespace zevo::platform {

// Raster operations of the block transfer (source S, destination D).
inline constexpr uint32_t SRCCOPY = 0x00CC0020;      // S
inline constexpr uint32_t SRCPAINT = 0x00EE0086;     // S or D
inline constexpr uint32_t SRCAND = 0x008800C6;       // S and D
inline constexpr uint32_t SRCINVERT = 0x00660046;    // S xor D
inline constexpr uint32_t SRCERASE = 0x00440328;     // S and not D
inline constexpr uint32_t NOTSRCCOPY = 0x00330008;   // not S
inline constexpr uint32_t NOTSRCERASE = 0x001100A6;  // not (S or D)
inline constexpr uint32_t DSTINVERT = 0x00550009;    // not D
inline constexpr uint32_t BLACKNESS = 0x00000042;
inline constexpr uint32_t WHITENESS = 0x00FF0062;

// A bitmap of a picture file in the program's notation (BMP, PNG, JPEG, GIF: by its
// content); nullptr when there is no such file or it cannot be read.
Bitmap* LoadBitmapFile(const std::string& name);
// A new bitmap of the top left width x height pixels; parts outside the source are
// black. nullptr for a missing source or an empty size.
Bitmap* CopyBitmapPart(const Bitmap* source, int width, int height);
// Every pixel whose value (0x00RRGGBB, blue in the low byte) equals key becomes
// replacement (same layout).
void ReplaceBitmapPixels(Bitmap* bitmap, uint32_t key, uint32_t replacement);
// The pixel value (0x00RRGGBB) at (x, y); 0 outside the bitmap.
uint32_t BitmapPixel(const Bitmap* bitmap, int x, int y);

// Copies the top left width x height pixels of the bitmap (no more than it has) to
// logical (x, y) of the context, clipped, combining source and destination by the
// raster operation. Operations that use a brush pattern take the pattern as 0.
void BlitBitmap(Dc* dc, int x, int y, int width, int height, const Bitmap* bitmap, uint32_t rop);

}  // namespace zevo::platform
