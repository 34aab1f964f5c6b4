// Named bitmaps: the pictures of buttons and toolbars, drawn on DrawDC.
//
// A name that begins with "_" is a picture of the program itself, kept as the file
// "<name without _>.BMP" in the folder "Resourc0" of the program folder; every other
// name is a picture of the resource library, the folder "Resourc1" found in the current
// folder when the system layer starts (in place of the library "Resourc1.DLL"). Names
// are matched without regard to case: "SPEICHE" and "Speiche" are one picture.
//
// The drawn button pictures carry letters (the abbreviations of their commands); the
// build makes a set for each language with its own letters, beside the base set (German)
// in folders named with the language code ("Resourc0EN", "Resourc1EN"). The language
// switch and the start choose the set (SetBitmapLanguage); a language without a set of
// its own shows the base set.
//
// A button picture that no file holds yet is not left as an empty box: the names of
// the buttons have short texts in the message file (NamedBitmapText), which the
// drawing routines show in place of the picture. Any other missing name draws nothing.
#pragma once

#include <cstdint>
#include <string>

#include "platform/BitmapFiles.h"

namespace zevo {

// The folder of the resource library with a trailing backslash, empty when it was not
// found.
extern std::string ResourceLibrary;

// The language code whose picture set is shown ("EN"), empty for the base set.
extern std::string BitmapLanguage;

// Looks for the folder "Resourc1" in the current folder (the system layer's start).
void LoadResourceLibrary();
// Shows the picture set of the language code from now on: BitmapLanguage becomes the code
// when the program folder holds "Resourc0" + code or the resource library has a sibling
// "Resourc1" + code, else empty (the base set). Each of the two folders falls back to
// its base folder when only the other has the language's set.
void SetBitmapLanguage(const std::string& code);

// The bitmap of the name (the name passes DosStringToPChar); nullptr when not found.
// The caller frees it (BlitBitmapAndFree does).
void LoadBitmapByName(const std::string& name, platform::Bitmap*& bitmap);
// When the bitmap is not nullptr: copies its top left width x height pixels to (x, y)
// with the raster operation, then frees it (bitmap becomes nullptr).
void BlitBitmapAndFree(platform::Bitmap*& bitmap, int x, int y, int width, int height, uint32_t rop);
// LoadBitmapByName and BlitBitmapAndFree. Buttons and toolbars use SRCCOPY. A missing
// picture whose name has a text shows that text instead (DrawNamedBitmapText).
void DrawBitmapResource(int x, int y, int width, int height, const std::string& name, uint32_t rop);
// The named bitmap with every pixel of the key colour replaced by the new colour, both
// pixel values with blue in the low byte (the 32-bit screen layout), copied to (x, y).
// Pictures of more than 5160 pixels (width x height) are drawn unchanged. A missing
// picture whose name has a text shows that text instead.
void DrawBitmapResourceKeyed(int x, int y, int width, int height, const std::string& name, uint32_t keyColour,
                             uint32_t newColour);

// True when a picture file holds the named bitmap (LoadBitmapByName finds it).
bool NamedBitmapExists(const std::string& name);
// The short text (DOS code page) that stands for the named button picture while no file
// holds it: a message by the name, compared without regard to case; empty for a name
// that has none.
std::string NamedBitmapText(const std::string& name);
// The text of the name in the small font, black, centred in the box (x, y)-(x + width,
// y + height); nothing for a name without text. Text colour and alignment of DrawDC are
// left as they were.
void DrawNamedBitmapText(int x, int y, int width, int height, const std::string& name);

void ResetNamedBitmaps();

}  // namespace zevo
