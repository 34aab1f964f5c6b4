// Drawing primitives in screen pixels on DrawDC: numbered colours, the current pen
// and brush, raster operations, lines and shapes, texts in the four fixed fonts,
// text widths, save-under bitmaps, pixel rasters, the clip window with its own
// origin, and the software cursors.
//
// Colour numbers (16-bit): 0 ... 255 are entries of the program's logical palette,
// a few numbers above 255 are fixed colours (ColourNumberToColorRef), every other
// one names the platform system colour n - 256. Colour values are 32-bit, red in the
// low byte. Texts are in the DOS code page and are converted to the Windows code page
// here, as CodePage.h describes.
//
// Most routines draw only while a context is open (GraphicsState not 0, DrawDC set);
// the setters of pen and brush keep their records up to date in any case, so the
// next context gets them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/CodePage.h"
#include "core/MainWindow.h"
#include "platform/Dc.h"

namespace zevo {

// ---- Records ------------------------------------------------------------------

// The pen selected into DrawDC is always made from CurrentPen. Style: 0 solid, 1 dash,
// 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 none, any other value a 16-bit pixel pattern.
struct TPenRecord {
    int32_t style = 0;
    int32_t width = 1;
    uint32_t colour = 0;  // colour value
};

// Brush style 0 solid, 1 hollow, 2 hatched; hatch -1 when not hatched.
struct TBrushRecord {
    int32_t style = 0;
    uint32_t colour = 0xFFFFFF;
    int32_t hatch = -1;
};

struct TClipWindow {
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

#pragma pack(push, 1)

struct TBitmapInfoHeader {
    uint32_t size = 40;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t planes = 1;
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t sizeImage = 0;
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    uint32_t clrUsed = 0;
    uint32_t clrImportant = 0;
};
static_assert(sizeof(TBitmapInfoHeader) == 40);
static_assert(offsetof(TBitmapInfoHeader, bitCount) == 14 && offsetof(TBitmapInfoHeader, clrImportant) == 36);

struct TRgbQuad {
    uint8_t blue = 0, green = 0, red = 0, reserved = 0;
};
static_assert(sizeof(TRgbQuad) == 4);

// Header of the 8-bit rasters: the bitmap header and the colour table.
struct TGreyDibHeader {
    TBitmapInfoHeader header;
    TRgbQuad colours[256];
};
static_assert(sizeof(TGreyDibHeader) == 1064);
static_assert(offsetof(TGreyDibHeader, colours) == 40);

// A colour of the palette tables (LoadPaletteColours).
struct TRgbTriple {
    uint8_t red = 0, green = 0, blue = 0;
};
static_assert(sizeof(TRgbTriple) == 3);

// Rasters: this header, then the pixels, bottom row first. 8-bit rasters hold palette
// indices, each row filled up to a multiple of 4 bytes; 32-bit rasters hold pixels of
// blue, green, red and an unused byte (as a number 0x00RRGGBB). A pixel row is a
// 32-bit raster of height 1.
struct TRasterHeader {
    uint16_t width = 0;
    uint16_t height = 0;
};
static_assert(sizeof(TRasterHeader) == 4);

#pragma pack(pop)

// One point of the circle around the cross-hair, as offsets from the cursor.
struct TCirclePoint {
    int32_t x = 0, y = 0;
};

// ---- Module state ---------------------------------------------------------------

extern uint16_t CurrentColour;
extern TPenRecord CurrentPen;
extern TBrushRecord CurrentBrush;
// Colour number of everything drawn in XOR; 257 at start, set by the colour schemes.
extern uint16_t XorColour;
// The last window given to SetClipWindow; x1 and y1 are -1 when it was larger than
// the screen (x2 and y2 then keep their earlier values).
extern TClipWindow ClipWindow;
// Allocated by InitGreyDibHeader (start-up) and InitTrueColourDibHeader (system layer
// start); the raster routines allocate them when they are still missing.
extern TGreyDibHeader* GreyDibHeader;
extern TBitmapInfoHeader* TrueColourDibHeader;

// The four fonts: DefaultFont (the 8 x 16 cell font normally selected), LabelFont,
// SmallFont and SmallBoldFont.
extern platform::LogFont DefaultFont;
extern platform::LogFont LabelFont;
extern platform::LogFont SmallFont;
extern platform::LogFont SmallBoldFont;

// Software cursor (shared with the pointer tracking).
extern uint8_t CursorShape;      // the kind in the low 7 bits
extern uint8_t LastCursorShape;  // the whole CursorShape byte when last drawn
extern uint8_t CursorVisible;    // 1 while a cursor drawn in XOR is on the screen
extern int16_t CursorX;
extern int16_t CursorY;
// Pattern of the dashed cross-hair; 0x7070 switches the cross-hair off.
extern uint16_t CrossHairPattern;
extern uint8_t CursorBoxHalfWidth;
extern uint8_t CursorBoxHalfHeight;
extern uint16_t CursorCircleRadiusPx;
extern TCirclePoint CursorCircleTable[40];
extern uint16_t PickBoxHalfSize;

// ---- Context set-up -------------------------------------------------------------

// Puts the program's drawing objects into DrawDC: the palette (PaletteHandle, made
// from LogPalette when it does not exist yet), the pen and brush of CurrentPen and
// CurrentBrush, copy mode, DefaultFont, background colour number 260 and transparent
// background. OpenGraphicsContext calls it after setting DrawDC; bitmap export calls
// it for its off-screen context (which shares PaletteHandle with the window).
void SelectDrawingObjects();
// Takes them out of DrawDC again and deletes the palette (PaletteHandle := none);
// CloseGraphicsContext calls it before it lets DrawDC go. Not for an off-screen
// context: that one is simply destroyed.
void ReleaseDrawingObjects();

// ---- Colours, pens, brushes and modes ---------------------------------------------

uint32_t ColourNumberToColorRef(uint16_t colour);
// The 16-colour set for pen colours of tool headers (index 0 ... 31; others 0).
uint32_t ColourNumberToRgb(int index);

void SetDrawColour(uint16_t colour);
void SetPenColourNumber(uint16_t colour);
void SetPenRgb(uint32_t value);
void SetDrawColourRgb(uint32_t value);
uint16_t GetDrawColour();
void SetRasterOp(int operation);
void SetCopyMode();
// The usual start of drawing: XOR with colour 12 draws in XorColour.
void SetDrawMode(int operation, uint16_t colour);
// Style 3 hatched (/), 8 hatched (x), any other solid.
void SetFillStyle(int style, uint16_t colour);
void SetFillRgb(uint32_t value);
// Kind 0 solid, 1 dot, 4 by the pattern (0x3333 and 0x7777 dot, 0x7070 dash, 0xF18F
// dash-dot, 0xFFFF solid, any other value as the pen style); any other kind uses the
// pattern as the pen style.
void SetLineStyle(int kind, uint16_t pattern, int width);

// ---- Lines and shapes (device coordinates of DrawDC) --------------------------------

void MoveToPoint(int x, int y);
void LineToPoint(int x, int y);
void DrawLine(int x1, int y1, int x2, int y2);
void DrawFrameRect(int x1, int y1, int x2, int y2);
// Right and bottom edges included.
void DrawRectangle(int x1, int y1, int x2, int y2);
void FillRectangleRgb(int x1, int y1, int x2, int y2, uint32_t value);
// The outline of the ellipse inside the box (the brush record is kept).
void DrawFilledEllipse(int x1, int y1, int x2, int y2);
void DrawPolygon(int count, const platform::Point* points);
void DrawPolyline(int count, const platform::Point* points);
// The palette index nearest to the colour of the pixel (0 outside the clip).
int GetPixelColourNumber(int x, int y);

// ---- Texts (y is the top of the 16-pixel character cell) ------------------------------

void DrawCharAt(int x, int y, uint8_t character);
void DrawDosText(int x, int y, const std::string& text);
void DrawTextAnsi(int x, int y, const std::string& text);
void DrawLabelText(int x, int y, const std::string& text);
void DrawLabelTextSized(int x, int y, const std::string& text, int width, int height);
void DrawSmallText(int x, int y, const std::string& text);
void DrawSmallBoldText(int x, int y, const std::string& text);
void DrawTextOpaqueSmall(int x, int y, const std::string& text);
// Horizontal 1 centre, 2 right, other left; vertical 0 bottom, 1 baseline, other top.
void SetTextAlignment(int horizontal, int vertical);
// The escapement of DefaultFont in tenths of a degree (0: horizontal), selected.
void SetDefaultFontHeight(int angle);
// Widths in pixels of DOS texts; 0 for an empty text or when it cannot be measured.
int GetLabelTextWidth(const std::string& text);
int GetLabelTextWidthSized(const std::string& text, int width, int height);
int GetSmallTextWidth(const std::string& text);
int GetTextWidth(const std::string& text);

// ---- Save-under and rasters ----------------------------------------------------------

// A bitmap of the screen area (x1, y1)-(x2, y2), both corners included; nullptr when
// nothing can be saved. The caller restores and frees it.
void SaveScreenRect(int x1, int y1, int x2, int y2, platform::Bitmap*& bitmap);
void RestoreScreenRect(int x, int y, const platform::Bitmap* bitmap);
void RestoreAndFreeScreenRect(int x, int y, platform::Bitmap*& bitmap);
// Frees the bitmap (and forgets it as a save-under).
void FreeScreenRect(platform::Bitmap*& bitmap);

// The save-unders of the panels that stand: bitmaps of the screen beneath a panel, each
// with the place it was taken at, in the order they were noted. A bitmap is forgotten when
// FreeScreenRect frees it; noting it again moves it to the end with its new place.
struct TSaveUnder {
    platform::Bitmap* Bitmap = nullptr;
    int X = 0, Y = 0;
};
void NoteSaveUnder(platform::Bitmap* bitmap, int x, int y);
const std::vector<TSaveUnder>& SaveUnders();
// Copies the screen at the place of a noted save-under into its bitmap again, as far as
// the place lies in the window; false (nothing done) for a bitmap not noted.
bool RetakeSaveUnder(const platform::Bitmap* bitmap);
void ForgetSaveUnders();

void InitGreyDibHeader();
void InitTrueColourDibHeader();
// Entries first ... first + count - 1 of LogPalette and of the colour table of
// GreyDibHeader from the table (indexed like the palette); the screen palette follows.
void LoadPaletteColours(const TRgbTriple* table, int first, int count);
int GetPaletteColours(const platform::Palette* palette, int first, int count, TPaletteEntry* entries);
int GetScreenPaletteColours(int first, int count, TPaletteEntry* entries);

// A raster as described at TRasterHeader; size is the number of bytes at raster.
void DrawRaster8(int x, int y, const uint8_t* raster, size_t size);
void DrawRaster8(int x, int y, const std::vector<uint8_t>& raster);
void DrawRaster32(int x, int y, const uint8_t* raster, size_t size);
void DrawRaster32(int x, int y, const std::vector<uint8_t>& raster);
// One pixel 0x00RRGGBB.
void DrawPixelRgb(int x, int y, uint32_t pixel);
// One pixel of the grey (c, c, c), c the low byte.
void DrawPixelPalette(int x, int y, int c);
void AllocPixelRow(std::vector<uint8_t>& row, int n);
void FreePixelRow(std::vector<uint8_t>& row);
void SetRowPixel(std::vector<uint8_t>& row, int i, uint32_t pixel);
void SetRowPixelPalette(std::vector<uint8_t>& row, int i, int c);
void DrawPixelRow(const std::vector<uint8_t>& row, int x, int y);

// ---- Clip window ----------------------------------------------------------------------

// Clips to (x1, y1)-(x2, y2) in device coordinates and moves the origin there, so that
// drawing coordinate (0, 0) lies at device point (x1, y1).
void SetClipWindow(int x1, int y1, int x2, int y2);
void ResetClipWindow();
void SetClipToGraphicArea();

// ---- Cursor ---------------------------------------------------------------------------

void DrawSoftwareCursor(int x, int y);
void HideSoftwareCursor();
void DrawCrossHairCursor(int x, int y);
void SetArrowCursor();

void ResetDrawing();

}  // namespace zevo
