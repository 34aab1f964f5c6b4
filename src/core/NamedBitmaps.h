// Named bitmaps: the pictures of buttons and toolbars, drawn on DrawDC.
//
// A name that begins with "_" is a picture of the program itself, kept as the file
// "<name without _>.BMP" in the folder "Resourc0" of the program folder; every other
// name is a picture of the resource library, the folder "Resourc1" found in the current
// folder when the system layer starts (in place of the library "Resourc1.DLL"). Names
// are matched without regard to case. A name that neither holds draws nothing.
#pragma once

#include <cstdint>
#include <string>

#include "platform/BitmapFiles.h"

namespace zevo {

// The folder of the resource library with a trailing backslash, empty when it was not
// found.
extern std::string ResourceLibrary;

// Looks for the folder "Resourc1" in the current folder (the system layer's start).
void LoadResourceLibrary();

// The bitmap of the name (the name passes DosStringToPChar); nullptr when not found.
// The caller frees it (BlitBitmapAndFree does).
void LoadBitmapByName(const std::string& name, platform::Bitmap*& bitmap);
// When the bitmap is not nullptr: copies its top left width x height pixels to (x, y)
// with the raster operation, then frees it (bitmap becomes nullptr).
void BlitBitmapAndFree(platform::Bitmap*& bitmap, int x, int y, int width, int height, uint32_t rop);
// LoadBitmapByName and BlitBitmapAndFree. Buttons and toolbars use SRCCOPY.
void DrawBitmapResource(int x, int y, int width, int height, const std::string& name, uint32_t rop);
// The named bitmap with every pixel of the key colour replaced by the new colour, both
// pixel values with blue in the low byte (the 32-bit screen layout), copied to (x, y).
// Pictures of more than 5160 pixels (width x height) are drawn unchanged.
void DrawBitmapResourceKeyed(int x, int y, int width, int height, const std::string& name, uint32_t keyColour,
                             uint32_t newColour);

void ResetNamedBitmaps();

}  // namespace zevo
