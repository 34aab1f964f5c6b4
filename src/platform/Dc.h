// Device contexts: drawing state and primitives over an image (the window's
// backbuffer, an off-screen bitmap, a printer page), with the pixel rules of the
// classic Windows graphics interface, so that the program's drawing code gives the
// same pixels it was written for.
//
// Coordinates given to the drawing routines are logical: device = logical - window
// origin. Clipping works in device pixels. Colour values are 32-bit, red in the low
// byte, then green, then blue; a value with 0x01 in the top byte names entry n (low
// 16 bits) of the palette selected into the context. Lines of width 1 are drawn by
// our own routine: a line leaves out its end point, a polyline paints every joint
// once, so anything drawn twice in XOR leaves the pixels as they were. Fills, wide
// lines and ellipses are turned into pixel masks first and then painted through the
// same raster operation, each covered pixel exactly once; in copy mode, where a pixel
// painted twice keeps the last paint, polygons are scanned straight into the image.
//
// Every routine accepts a null context and then does nothing (reads give 0 or
// CLR_INVALID).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Window.h"

namespace zevo::platform {

struct Dc;
struct Palette;
struct Bitmap;

// ---- Colour values ---------------------------------------------------------

inline constexpr uint32_t CLR_INVALID = 0xFFFFFFFF;
inline constexpr uint32_t MakeColour(uint8_t red, uint8_t green, uint8_t blue) {
    return static_cast<uint32_t>(red) | (static_cast<uint32_t>(green) << 8) | (static_cast<uint32_t>(blue) << 16);
}
inline constexpr uint32_t PaletteIndexColour(uint16_t index) { return 0x01000000u | index; }

// The platform's system colours (classic defaults); 0 for numbers it does not know.
inline constexpr int COLOR_BTNFACE = 15;
uint32_t GetSysColor(int index);

// ---- Drawing modes -----------------------------------------------------------

// Binary raster operations of pens and brushes (1 ... 16).
inline constexpr int R2_BLACK = 1;
inline constexpr int R2_NOT = 6;
inline constexpr int R2_XORPEN = 7;
inline constexpr int R2_NOP = 11;
inline constexpr int R2_COPYPEN = 13;
inline constexpr int R2_WHITE = 16;

// Pen styles. Any other style value is a 16-bit on/off pattern, bit 15 first.
inline constexpr int32_t PS_SOLID = 0;
inline constexpr int32_t PS_DASH = 1;
inline constexpr int32_t PS_DOT = 2;
inline constexpr int32_t PS_DASHDOT = 3;
inline constexpr int32_t PS_DASHDOTDOT = 4;
inline constexpr int32_t PS_NULL = 5;

// Brush styles and hatch kinds.
inline constexpr int32_t BS_SOLID = 0;
inline constexpr int32_t BS_HOLLOW = 1;
inline constexpr int32_t BS_HATCHED = 2;
inline constexpr int32_t HS_HORIZONTAL = 0;
inline constexpr int32_t HS_VERTICAL = 1;
inline constexpr int32_t HS_FDIAGONAL = 2;
inline constexpr int32_t HS_BDIAGONAL = 3;
inline constexpr int32_t HS_CROSS = 4;
inline constexpr int32_t HS_DIAGCROSS = 5;

// Background modes.
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

// Text alignment flags.
inline constexpr uint32_t TA_LEFT = 0;
inline constexpr uint32_t TA_RIGHT = 2;
inline constexpr uint32_t TA_CENTER = 6;
inline constexpr uint32_t TA_TOP = 0;
inline constexpr uint32_t TA_BOTTOM = 8;
inline constexpr uint32_t TA_BASELINE = 24;

struct Point {
    int32_t x = 0, y = 0;
};
static_assert(sizeof(Point) == 8);

// ---- Fonts -------------------------------------------------------------------

// A font description in the form of the classic LOGFONT. A positive height is the
// character cell (ascent + descent), a negative one the character height; width is
// the average character width (0: the font's own). Fixed-pitch fonts (low two bits
// of pitchAndFamily 1) with a width draw every character in a cell of exactly that
// width. Faces: "Courier New", "Arial", "Times New Roman" (metric twins from the
// Liberation fonts) and "Tahoma" (loaded from the fonts of the Windows layer when
// present, else Liberation Sans).
struct LogFont {
    int32_t height = 16;
    int32_t width = 0;
    int32_t escapement = 0;  // tenths of a degree, counter-clockwise
    int32_t orientation = 0;
    int32_t weight = 700;
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strikeOut = 0;
    uint8_t charSet = 0;
    uint8_t outPrecision = 0;
    uint8_t clipPrecision = 0;
    uint8_t quality = 0;
    uint8_t pitchAndFamily = 0;
    std::string face = "System";
};

// ---- Palettes ------------------------------------------------------------------

struct PaletteEntry {
    uint8_t red = 0, green = 0, blue = 0, flags = 0;
};
static_assert(sizeof(PaletteEntry) == 4);
inline constexpr uint8_t PC_RESERVED = 0x01;

// A palette of 1 ... 256 entries; nullptr when count is out of range.
Palette* CreatePalette(const PaletteEntry* entries, int count);
void DeletePalette(Palette* palette);
// Copies up to count entries from first on; gives the number copied.
int GetPaletteEntries(const Palette* palette, int first, int count, PaletteEntry* out);
int SetPaletteEntries(Palette* palette, int first, int count, const PaletteEntry* entries);
int PaletteSize(const Palette* palette);
// Changes the number of entries (1 ... 256); new entries are black. False when out of range.
bool ResizePalette(Palette* palette, int count);
// The index of the entry nearest (squared RGB distance) to the colour; 0 for none.
int GetNearestPaletteIndex(const Palette* palette, uint32_t colour);

// ---- Contexts ------------------------------------------------------------------

// A context over an image of its own (white), for off-screen drawing and tests.
Dc* CreateMemoryDc(int width, int height);
// (CreateDcForImage and the other routines over Qt images are in DcQt.h.)
void DestroyDc(Dc* dc);
int DcWidth(const Dc* dc);
int DcHeight(const Dc* dc);
// The colour value of a device pixel, whatever the origin and clip; CLR_INVALID
// outside the image.
uint32_t GetPixelValue(const Dc* dc, int x, int y);
// Fills the whole image with a colour value (no raster operation, no clip).
void ClearDc(Dc* dc, uint32_t colour);
// Saves the image as a file; the format from the name's extension (BMP, PNG, JPG).
bool SaveDcImage(const Dc* dc, const std::string& path);

// ---- State -----------------------------------------------------------------------

struct PenState {
    int32_t style = PS_SOLID;
    int32_t width = 1;
    uint32_t colour = 0;
};
struct BrushState {
    int32_t style = BS_SOLID;
    uint32_t colour = 0xFFFFFF;
    int32_t hatch = -1;
};

void SetPen(Dc* dc, const PenState& pen);
PenState GetPen(const Dc* dc);
void SetBrush(Dc* dc, const BrushState& brush);
BrushState GetBrush(const Dc* dc);
// Give the previous value.
int SetRop2(Dc* dc, int rop);
int GetRop2(const Dc* dc);
uint32_t SetTextColor(Dc* dc, uint32_t colour);
uint32_t SetBkColor(Dc* dc, uint32_t colour);
int SetBkMode(Dc* dc, int mode);
int GetBkMode(const Dc* dc);
uint32_t SetTextAlign(Dc* dc, uint32_t align);
void SelectFont(Dc* dc, const LogFont& font);
LogFont GetSelectedFont(const Dc* dc);
// Selects a palette (nullptr: none, palette-relative colours are black); gives the
// previous one. The palette must stay alive while selected.
Palette* SelectPalette(Dc* dc, Palette* palette);
// The colour value a colour resolves to in this context (palette-relative resolved).
uint32_t ResolveColour(const Dc* dc, uint32_t colour);

// Window origin: logical (ox, oy) lies at device (0, 0).
void SetWindowOrigin(Dc* dc, int x, int y);
void GetWindowOrigin(const Dc* dc, int& x, int& y);
// Clip rectangle in device pixels, right and bottom excluded; cleared = whole image.
void SetClipRect(Dc* dc, int left, int top, int right, int bottom);
void ClearClip(Dc* dc);
// Narrows the clip to a rectangle given in logical coordinates (right and bottom excluded).
void IntersectClipRect(Dc* dc, int left, int top, int right, int bottom);
// The clip box in logical coordinates; false when nothing can be drawn.
bool GetClipBox(const Dc* dc, int& left, int& top, int& right, int& bottom);

// ---- Lines and shapes ----------------------------------------------------------------

void MoveTo(Dc* dc, int x, int y);
void LineTo(Dc* dc, int x, int y);
void GetCurrentPosition(const Dc* dc, int& x, int& y);
void Polyline(Dc* dc, const Point* points, int count);
// Filled with the brush (alternate rule), outlined with the pen, closed.
void Polygon(Dc* dc, const Point* points, int count);
// Polygons drawn one after the other as Polygon draws each: counts[k] points of polygon k
// follow those of polygon k - 1.
void Polygons(Dc* dc, const Point* points, const int* counts, int polygons);
// Interior with the brush, outline with the pen; right and bottom excluded.
void Rectangle(Dc* dc, int left, int top, int right, int bottom);
// The ellipse inside the box (right and bottom excluded), filled and outlined.
void Ellipse(Dc* dc, int left, int top, int right, int bottom);
// Sets a pixel to a colour (no raster operation); gives the colour set or CLR_INVALID.
uint32_t SetPixel(Dc* dc, int x, int y, uint32_t colour);
// CLR_INVALID outside the clip or the image.
uint32_t GetPixel(const Dc* dc, int x, int y);

// ---- Text ------------------------------------------------------------------------

// Draws Windows code-page text in the selected font, text colour and background mode
// at the reference point of the text alignment.
void TextOut(Dc* dc, int x, int y, const std::string& windowsText);
// Width and height of the text in the selected font; false when it cannot be measured.
bool GetTextExtent(Dc* dc, const std::string& windowsText, int& width, int& height);

// ---- Bitmaps and device-independent rows ----------------------------------------------

// A bitmap of the context's area (logical x, y), pixels outside the image black.
Bitmap* CopyToBitmap(Dc* dc, int x, int y, int width, int height);
// Copies the context's area at logical (x, y) into the bitmap again, at the bitmap's size;
// the bitmap's pixels outside the image stay as they are.
void CopyIntoBitmap(Dc* dc, int x, int y, Bitmap* bitmap);
// Copies the whole bitmap to logical (x, y), clipped, without raster operation.
void DrawBitmap(Dc* dc, int x, int y, const Bitmap* bitmap);
void DeleteBitmap(Bitmap* bitmap);
int BitmapWidth(const Bitmap* bitmap);
int BitmapHeight(const Bitmap* bitmap);

// Draws device-independent pixels at logical (x, y), rows bottom row first, 8-bit
// rows padded to 4 bytes, 32-bit pixels as blue, green, red, unused. 8-bit pixels
// take their colours from colourTable (256 entries of blue, green, red, unused).
// Nothing is drawn when size is too small for the rows.
void SetDibBits(Dc* dc, int x, int y, int width, int height, int bitsPerPixel, const uint8_t* bits, size_t size,
                const uint8_t* colourTable);
// One device-independent 32-bit pixel (blue low, then green and red) at logical (x, y):
// what SetDibBits draws for a raster of one pixel.
void SetDibPixel(Dc* dc, int x, int y, uint32_t pixel);

// ---- Area drawn ------------------------------------------------------------------------

// The device-pixel area drawn since the last call; false when nothing was drawn.
bool TakeDirtyRect(Dc* dc, PixelRect& rect);

}  // namespace zevo::platform
