/*
 * Draws on DrawDC from records kept here: a setter changes CurrentPen, CurrentBrush or a font cell
 * and then selects it, so SelectDrawingObjects can equip a new context from the same records.
 * Colour numbers become colour values on the way, and DOS texts pass through one conversion before
 * output or measuring. The raster routines share two DIB headers and write each raster's size into
 * them just before the transfer. The cursor shapes are drawn in XOR, so a second draw at the same
 * place removes them, provided shape, colour and sizes have not changed in between.
 */
#include "core/ScreenPixels.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/CodePage.h"
#include "core/Colours.h"
#include "core/ScreenLayout.h"
#include "platform/Window.h"

namespace zevo {

// ---- Module state ------------------------------------------------------------------

namespace {

// Sets the fields in which the four fonts differ and the quality; all others, the escapement among
// them, keep the defaults of LogFont.
platform::LogFont MakeFont(const char* face, int height, int width, int weight, uint8_t pitchAndFamily) {
    platform::LogFont f;
    f.face = face;
    f.height = height;
    f.width = width;
    f.weight = weight;
    f.pitchAndFamily = pitchAndFamily;
    f.quality = 2;  // proof quality
    return f;
}

// The start fonts are functions because they are needed twice, for the initial values of the font
// cells and in ResetDrawing. The cells themselves cannot serve as the source, as
// SetDefaultFontHeight and DrawLabelTextSized write to them.
platform::LogFont StartDefaultFont() { return MakeFont("Courier New", 16, 8, 500, 49); }
platform::LogFont StartLabelFont() { return MakeFont("Arial", 14, 6, 600, 18); }
platform::LogFont StartSmallFont() { return MakeFont("Tahoma", 14, 5, 500, 18); }
platform::LogFont StartSmallBoldFont() { return MakeFont("Tahoma", 14, 5, 600, 18); }

// GreyDibHeader and TrueColourDibHeader point here once their Init routines have run. The storage
// is static, so nothing has to free it, and a null pointer only means that the header must be
// filled again.
TGreyDibHeader GreyDibStorage;
TBitmapInfoHeader TrueColourDibStorage;

// The noted save-unders (NoteSaveUnder), oldest first.
std::vector<TSaveUnder> g_saveUnders;

}  // namespace

uint16_t CurrentColour = 0;
TPenRecord CurrentPen;
TBrushRecord CurrentBrush;
uint16_t XorColour = 257;
TClipWindow ClipWindow;
TGreyDibHeader* GreyDibHeader = nullptr;
TBitmapInfoHeader* TrueColourDibHeader = nullptr;

platform::LogFont DefaultFont = StartDefaultFont();
platform::LogFont LabelFont = StartLabelFont();
platform::LogFont SmallFont = StartSmallFont();
platform::LogFont SmallBoldFont = StartSmallBoldFont();

uint8_t CursorShape = 0;
uint8_t LastCursorShape = 0;
uint8_t CursorVisible = 0;
int16_t CursorX = 0;
int16_t CursorY = 0;
// The parameter store's cursor setting starts as -1: a solid cross-hair.
uint16_t CrossHairPattern = 0xFFFF;
// Half sizes: with 10 the box runs from x - 10 to x + 10, with the cursor point in the middle.
uint8_t CursorBoxHalfWidth = 10;
uint8_t CursorBoxHalfHeight = 10;
uint16_t CursorCircleRadiusPx = 0;
TCirclePoint CursorCircleTable[40];
uint16_t PickBoxHalfSize = 0;

// Resets the records only. Nothing is selected into DrawDC, so an open context keeps its present
// objects until a setter or SelectDrawingObjects runs. PaletteHandle and the noted save-unders are
// left as they are.
void ResetDrawing() {
    CurrentColour = 0;
    CurrentPen = TPenRecord{};
    CurrentBrush = TBrushRecord{};
    XorColour = 257;
    ClipWindow = TClipWindow{};
    GreyDibHeader = nullptr;
    TrueColourDibHeader = nullptr;
    DefaultFont = StartDefaultFont();
    LabelFont = StartLabelFont();
    SmallFont = StartSmallFont();
    SmallBoldFont = StartSmallBoldFont();
    CursorShape = 0;
    LastCursorShape = 0;
    CursorVisible = 0;
    CursorX = 0;
    CursorY = 0;
    CrossHairPattern = 0xFFFF;
    CursorBoxHalfWidth = 10;
    CursorBoxHalfHeight = 10;
    CursorCircleRadiusPx = 0;
    for (TCirclePoint& p : CursorCircleTable) p = TCirclePoint{};
    PickBoxHalfSize = 0;
}

namespace {

// Stricter than the plain DrawDC tests in the text routines: GraphicsState must be set as well.
bool ContextOpen() { return GraphicsState != 0 && DrawDC != nullptr; }

platform::PenState PenOf(const TPenRecord& r) { return platform::PenState{r.style, r.width, r.colour}; }
platform::BrushState BrushOf(const TBrushRecord& r) { return platform::BrushState{r.style, r.colour, r.hatch}; }

// The record is the master copy: change CurrentPen first and then call this, or the next selection
// undoes the change.
void SelectCurrentPen() { platform::SetPen(DrawDC, PenOf(CurrentPen)); }
void SelectCurrentBrush() { platform::SetBrush(DrawDC, BrushOf(CurrentBrush)); }

}  // namespace

// ---- Context set-up ---------------------------------------------------------------

void SelectDrawingObjects() {
    if (!DrawDC) return;
    // The palette is made once: a second context finds PaletteHandle set and only selects it. The
    // count is held to 1 ... 256, so a count of 0 still gives one entry and a larger one cannot
    // run past the buffer.
    if (!PaletteHandle && LogPalette) {
        std::vector<platform::PaletteEntry> entries(256);
        const int count = std::clamp<int>(LogPalette->count, 1, 256);
        for (int i = 0; i < count; ++i) {
            const TPaletteEntry& e = LogPalette->entries[i];
            entries[static_cast<size_t>(i)] = platform::PaletteEntry{e.red, e.green, e.blue, e.flags};
        }
        PaletteHandle = platform::CreatePalette(entries.data(), count);
    }
    if (PaletteHandle) platform::SelectPalette(DrawDC, PaletteHandle);
    SelectCurrentPen();
    SelectCurrentBrush();
    platform::SetRop2(DrawDC, platform::R2_COPYPEN);
    platform::SelectFont(DrawDC, DefaultFont);
    platform::SetBkColor(DrawDC, ColourNumberToColorRef(kColourFace));
    platform::SetBkMode(DrawDC, platform::TRANSPARENT);
}

void ReleaseDrawingObjects() {
    // The default objects go in first, so that DrawDC no longer holds the palette when it is
    // deleted below. CurrentPen and CurrentBrush are not changed, which lets a later
    // SelectDrawingObjects bring the same pen and brush back.
    if (DrawDC) {
        platform::SelectPalette(DrawDC, nullptr);
        platform::SetPen(DrawDC, platform::PenState{});
        platform::SetBrush(DrawDC, platform::BrushState{});
        platform::SelectFont(DrawDC, platform::LogFont{});
    }
    platform::DeletePalette(PaletteHandle);
    PaletteHandle = nullptr;
}

// ---- Colours, pens, brushes and modes ------------------------------------------------

uint32_t ColourNumberToColorRef(uint16_t colour) {
    // Numbers up to 255 refer to the palette, while the fixed colours below do not depend on it.
    // Those written as plain hex have three equal bytes, so byte order plays no part; the others
    // go through MakeColour, red first: (24, 160, 238) is 0xEEA018.
    if (colour <= 255) return platform::PaletteIndexColour(colour);
    switch (colour) {
        case kColourFace: return 0xD0D0D0;
        case kColourWhite: return kRgbWhite;
        case kColourGrey: return 0x7F7F7F;
        case kColourBlack: return 0x000000;
        case kColourLightGrey: return 0xDCDCDC;
        case kColourBlueGrey: return platform::MakeColour(192, 192, 200);
        case kColourPaleGrey: return 0xEBEBEB;
        case kColourSkyBlue: return platform::MakeColour(24, 160, 238);
        default: return platform::GetSysColor(colour - 256);
    }
}

uint32_t ColourNumberToRgb(int index) {
    // Index 6 gives the colour of 4, not 0x008080: the table has it so.
    static constexpr uint32_t kSet[15] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080,
                                          0x800080, 0x000080, 0xC0C0C0, 0x808080, 0xFF0000,
                                          0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF};
    if (index < 0 || index > 31) return 0;
    // Indices from 15 on run through entries 1 ... 14 again and never reach entry 0: 15 gives 1,
    // 28 gives 14, 29 gives 1 and 31 gives 3.
    if (index >= 15) index = (index - 15) % 14 + 1;
    return kSet[index];
}

void SetDrawColour(uint16_t colour) {
    // With GraphicsState 0 neither CurrentColour nor the pen record changes, unlike in SetPenRgb,
    // which writes its record in any case.
    if (GraphicsState == 0) return;
    CurrentColour = colour;
    CurrentPen.colour = ColourNumberToColorRef(colour);
    SelectCurrentPen();
    platform::SetTextColor(DrawDC, CurrentPen.colour);
}

void SetPenColourNumber(uint16_t colour) { SetPenRgb(ColourNumberToColorRef(colour)); }

// Changes the pen alone. The text colour and CurrentColour stay, so GetDrawColour still returns
// the earlier number.
void SetPenRgb(uint32_t value) {
    CurrentPen.colour = value;
    SelectCurrentPen();
}

// Pen and text get the value, but CurrentColour keeps its number. A SetLineStyle after this call
// takes the pen colour from that number again, so the line style has to be set before the colour.
void SetDrawColourRgb(uint32_t value) {
    if (GraphicsState == 0) return;
    CurrentPen.colour = value;
    SelectCurrentPen();
    platform::SetTextColor(DrawDC, value);
}

uint16_t GetDrawColour() { return CurrentColour; }

void SetRasterOp(int operation) { platform::SetRop2(DrawDC, operation); }

void SetCopyMode() { SetRasterOp(platform::R2_COPYPEN); }

void SetDrawMode(int operation, uint16_t colour) {
    // Colour 12 is replaced in XOR mode only; in any other mode it stays palette entry 12.
    // XorColour is read at each call, so a figure must be removed before that cell changes, or the
    // second draw no longer cancels the first.
    if (operation == platform::R2_XORPEN && colour == 12) colour = XorColour;
    SetDrawColour(colour);
    SetRasterOp(operation);
}

void SetFillStyle(int style, uint16_t colour) {
    // The fill colour also becomes the pen and text colour, so a shape gets an outline in the
    // colour of its fill. Copy mode ends an XOR mode left from earlier drawing.
    SetDrawColour(colour);
    SetCopyMode();
    CurrentBrush.colour = ColourNumberToColorRef(colour);
    if (style == 3 || style == 8) {
        CurrentBrush.style = platform::BS_HATCHED;
        CurrentBrush.hatch = style == 3 ? platform::HS_BDIAGONAL : platform::HS_DIAGCROSS;
    } else {
        CurrentBrush.style = platform::BS_SOLID;
        CurrentBrush.hatch = -1;
    }
    SelectCurrentBrush();
}

void SetFillRgb(uint32_t value) {
    SetDrawColourRgb(value);
    SetCopyMode();
    CurrentBrush = TBrushRecord{platform::BS_SOLID, value, -1};
    SelectCurrentBrush();
}

// The pattern has no effect for kinds 0 and 1: kind 0 with 0x7070 is still solid, while kind 4
// with 0x7070 is dashed.
void SetLineStyle(int kind, uint16_t pattern, int width) {
    int32_t style;
    if (kind == 0) {
        style = platform::PS_SOLID;
    } else if (kind == 1) {
        style = platform::PS_DOT;
    } else if (kind == 4) {
        switch (pattern) {
            case 0x3333:
            case 0x7777: style = platform::PS_DOT; break;
            case 0x7070: style = platform::PS_DASH; break;
            case 0xF18F: style = platform::PS_DASHDOT; break;
            case 0xFFFF: style = platform::PS_SOLID; break;
            default: style = pattern; break;
        }
    } else {
        style = pattern;
    }
    CurrentPen.style = style;
    CurrentPen.width = width;
    // The colour is derived from CurrentColour again, which replaces a value set by SetPenRgb or
    // SetDrawColourRgb.
    CurrentPen.colour = ColourNumberToColorRef(CurrentColour);
    SelectCurrentPen();
}

// ---- Lines and shapes ------------------------------------------------------------------

void MoveToPoint(int x, int y) { platform::MoveTo(DrawDC, x, y); }

void LineToPoint(int x, int y) { platform::LineTo(DrawDC, x, y); }

void DrawLine(int x1, int y1, int x2, int y2) {
    platform::MoveTo(DrawDC, x1, y1);
    platform::LineTo(DrawDC, x2, y2);
}

// Each side starts where the one before ended. As a line leaves out its end point, no corner of an
// ordinary frame is drawn twice, which in XOR would erase it. The current position is put back for
// callers in the middle of a MoveToPoint and LineToPoint chain.
void DrawFrameRect(int x1, int y1, int x2, int y2) {
    int cx, cy;
    platform::GetCurrentPosition(DrawDC, cx, cy);
    platform::MoveTo(DrawDC, x1, y1);
    platform::LineTo(DrawDC, x2, y1);
    platform::LineTo(DrawDC, x2, y2);
    platform::LineTo(DrawDC, x1, y2);
    platform::LineTo(DrawDC, x1, y1);
    platform::MoveTo(DrawDC, cx, cy);
}

// The platform rectangle leaves out its right and bottom edge, hence the added 1: corners (10, 10)
// and (19, 19) are passed as 10, 10, 20, 20 and cover 10 by 10 pixels.
void DrawRectangle(int x1, int y1, int x2, int y2) { platform::Rectangle(DrawDC, x1, y1, x2 + 1, y2 + 1); }

void FillRectangleRgb(int x1, int y1, int x2, int y2, uint32_t value) {
    // The pen gets the fill value too, because it draws the outline of the rectangle. Pen, brush
    // and copy mode stay set afterwards; CurrentColour and the text colour do not change.
    CurrentPen.colour = value;
    SelectCurrentPen();
    CurrentBrush = TBrushRecord{platform::BS_SOLID, value, -1};
    SelectCurrentBrush();
    SetCopyMode();
    DrawRectangle(x1, y1, x2, y2);
}

void DrawFilledEllipse(int x1, int y1, int x2, int y2) {
    if (!DrawDC) return;
    // The hollow brush goes straight into the context and not into CurrentBrush, so that
    // SelectCurrentBrush can bring the caller's fill back.
    platform::SetBrush(DrawDC, platform::BrushState{platform::BS_HOLLOW, 0, -1});
    platform::Ellipse(DrawDC, x1, y1, x2, y2);
    SelectCurrentBrush();
}

void DrawPolygon(int count, const platform::Point* points) { platform::Polygon(DrawDC, points, count); }

void DrawPolyline(int count, const platform::Point* points) { platform::Polyline(DrawDC, points, count); }

int GetPixelColourNumber(int x, int y) {
    const uint32_t colour = platform::GetPixel(DrawDC, x, y);
    // A result of 0 can therefore mean palette entry 0 or a pixel that could not be read.
    if (colour == platform::CLR_INVALID) return 0;
    return platform::GetNearestPaletteIndex(PaletteHandle, colour);
}

// ---- Texts -------------------------------------------------------------------------------

namespace {

// Characters are placed 3 pixels above the cell top given by the callers.
constexpr int kTextRaise = 3;

std::string DosToWindows(const std::string& text) {
    // The conversion works on a copy, so the caller's text stays as it is whatever happens to the
    // argument.
    std::string copy = text;
    return DosStringToPChar(copy, 255);
}

// Leaves DefaultFont selected, which DrawDosText, DrawCharAt and GetTextWidth count on, as they
// select no font themselves.
void DrawInFont(const platform::LogFont& font, int x, int y, const std::string& text) {
    if (!DrawDC) return;
    platform::SelectFont(DrawDC, font);
    platform::TextOut(DrawDC, x, y - kTextRaise, DosToWindows(text));
    platform::SelectFont(DrawDC, DefaultFont);
}

// Without a font the text is measured in whichever one is selected, normally DefaultFont. The text
// is converted first, so that the characters measured are the ones DrawInFont puts out.
int WidthInFont(const platform::LogFont* font, const std::string& text) {
    if (text.empty() || !DrawDC) return 0;
    if (font) platform::SelectFont(DrawDC, *font);
    int width = 0, height = 0;
    const bool ok = platform::GetTextExtent(DrawDC, DosToWindows(text), width, height);
    if (font) platform::SelectFont(DrawDC, DefaultFont);
    return ok ? width : 0;
}

}  // namespace

void DrawCharAt(int x, int y, uint8_t character) {
    ConvertDosCharToAnsi(character);
    platform::TextOut(DrawDC, x, y - kTextRaise, std::string(1, static_cast<char>(character)));
}

void DrawDosText(int x, int y, const std::string& text) {
    platform::TextOut(DrawDC, x, y - kTextRaise, DosToWindows(text));
}

// Skips DosToWindows: the text must already be in the Windows code page.
void DrawTextAnsi(int x, int y, const std::string& text) {
    platform::TextOut(DrawDC, x, y - kTextRaise, ShortStringToPChar(text, 255));
}

void DrawLabelText(int x, int y, const std::string& text) { DrawInFont(LabelFont, x, y, text); }

// The size goes into the shared LabelFont for this one text; afterwards the cell holds its start
// size, 14 high and 6 wide.
void DrawLabelTextSized(int x, int y, const std::string& text, int width, int height) {
    LabelFont.height = height;
    LabelFont.width = width;
    DrawInFont(LabelFont, x, y, text);
    LabelFont.height = 14;
    LabelFont.width = 6;
}

void DrawSmallText(int x, int y, const std::string& text) { DrawInFont(SmallFont, x, y, text); }

void DrawSmallBoldText(int x, int y, const std::string& text) { DrawInFont(SmallBoldFont, x, y, text); }

void DrawTextOpaqueSmall(int x, int y, const std::string& text) {
    platform::SetBkColor(DrawDC, platform::MakeColour(220, 220, 255));
    // Opaque mode fills the background behind the characters. It has to be switched back, because
    // the other text routines expect the transparent mode set by SelectDrawingObjects.
    platform::SetBkMode(DrawDC, platform::OPAQUE);
    DrawInFont(SmallFont, x, y, text);
    platform::SetBkMode(DrawDC, platform::TRANSPARENT);
}

void SetTextAlignment(int horizontal, int vertical) {
    // The alignment stays in the context for all later texts: (1, 1) gives centre and baseline.
    // The text routines still subtract kTextRaise from y, whatever is chosen here.
    uint32_t align = horizontal == 1 ? platform::TA_CENTER : horizontal == 2 ? platform::TA_RIGHT : platform::TA_LEFT;
    align |= vertical == 0 ? platform::TA_BOTTOM : vertical == 1 ? platform::TA_BASELINE : platform::TA_TOP;
    platform::SetTextAlign(DrawDC, align);
}

void SetDefaultFontHeight(int angle) {
    // The height is not touched: the angle becomes the escapement, so 900 turns the text by 90
    // degrees. It stays in DefaultFont, and DrawInFont returns to the turned font, until a call
    // with 0.
    DefaultFont.escapement = angle;
    platform::SelectFont(DrawDC, DefaultFont);
}

int GetLabelTextWidth(const std::string& text) { return WidthInFont(&LabelFont, text); }

int GetLabelTextWidthSized(const std::string& text, int width, int height) {
    if (text.empty()) return 0;
    // Measures with a copy, so LabelFont keeps its size. The same width and height must be given
    // to DrawLabelTextSized for the result to fit.
    platform::LogFont font = LabelFont;
    font.height = height;
    font.width = width;
    return WidthInFont(&font, text);
}

int GetSmallTextWidth(const std::string& text) { return WidthInFont(&SmallFont, text); }

int GetTextWidth(const std::string& text) { return WidthInFont(nullptr, text); }

// ---- Save-under ------------------------------------------------------------------------------

void SaveScreenRect(int x1, int y1, int x2, int y2, platform::Bitmap*& bitmap) {
    // Cleared first, so that the caller also gets nullptr when no context is open.
    bitmap = nullptr;
    if (!DrawDC) return;
    // The added 1 takes in both corners: x1 = 10 and x2 = 19 give a width of 10.
    const int width = std::abs(x2 + 1 - x1), height = std::abs(y2 + 1 - y1);
    bitmap = platform::CopyToBitmap(DrawDC, x1, y1, width, height);
}

void RestoreScreenRect(int x, int y, const platform::Bitmap* bitmap) {
    if (!ContextOpen()) return;
    platform::DrawBitmap(DrawDC, x, y, bitmap);
}

void RestoreAndFreeScreenRect(int x, int y, platform::Bitmap*& bitmap) {
    RestoreScreenRect(x, y, bitmap);
    FreeScreenRect(bitmap);
}

// A bitmap is freed even while no context is open: it belongs to no context.
void FreeScreenRect(platform::Bitmap*& bitmap) {
    // The note is removed before the bitmap is deleted; otherwise the list would keep a dangling
    // pointer that RetakeSaveUnder could write through.
    if (bitmap)
        std::erase_if(g_saveUnders, [&](const TSaveUnder& s) { return s.Bitmap == bitmap; });
    platform::DeleteBitmap(bitmap);
    bitmap = nullptr;
}

void NoteSaveUnder(platform::Bitmap* bitmap, int x, int y) {
    if (!bitmap) return;
    // Removing an older note first keeps each bitmap in the list at most once, so RetakeSaveUnder
    // finds a single place for it.
    std::erase_if(g_saveUnders, [&](const TSaveUnder& s) { return s.Bitmap == bitmap; });
    g_saveUnders.push_back(TSaveUnder{bitmap, x, y});
}

// This is the live list: noting, freeing or forgetting a save-under during a walk through it
// invalidates the iterators. RetakeSaveUnder is allowed there, as it changes only the contents of
// a bitmap.
const std::vector<TSaveUnder>& SaveUnders() { return g_saveUnders; }

bool RetakeSaveUnder(const platform::Bitmap* bitmap) {
    const auto s = std::find_if(g_saveUnders.begin(), g_saveUnders.end(),
                                [&](const TSaveUnder& u) { return u.Bitmap == bitmap; });
    if (!bitmap || s == g_saveUnders.end()) return false;
    // Without DrawDC the old contents stay, yet the result is true: it tells that the bitmap is
    // noted, not that it was copied.
    if (DrawDC) platform::CopyIntoBitmap(DrawDC, s->X, s->Y, s->Bitmap);
    return true;
}

// Drops the notes only; the bitmaps still have to be freed by their holders.
void ForgetSaveUnders() { g_saveUnders.clear(); }

// ---- Palettes and rasters ---------------------------------------------------------------------

void InitGreyDibHeader() {
    // A repeated call puts the plain grey ramp back over colours loaded by LoadPaletteColours. The
    // width of 200 and height of 1 are only start values, as DrawRaster8 writes the real size
    // before each use.
    GreyDibStorage.header = TBitmapInfoHeader{};
    GreyDibStorage.header.width = 200;
    GreyDibStorage.header.height = 1;
    GreyDibStorage.header.bitCount = 8;
    for (int i = 0; i < 256; ++i) {
        const auto g = static_cast<uint8_t>(i);
        GreyDibStorage.colours[i] = TRgbQuad{g, g, g, 0};
    }
    GreyDibHeader = &GreyDibStorage;
}

void InitTrueColourDibHeader() {
    TrueColourDibStorage = TBitmapInfoHeader{};
    TrueColourDibStorage.width = 1;
    TrueColourDibStorage.height = 1;
    TrueColourDibStorage.bitCount = 32;
    TrueColourDibHeader = &TrueColourDibStorage;
}

void LoadPaletteColours(const TRgbTriple* table, int first, int count) {
    if (!table || count <= 0) return;
    if (!GreyDibHeader) InitGreyDibHeader();
    // The range is cut to the 256 entries: first = 250 and count = 10 load 250 ... 255. The table
    // is read at the palette index and not from 0, so it must reach up to the last entry loaded.
    const int from = std::max(first, 0), to = std::min(first + count, 256);
    for (int i = from; i < to; ++i) {
        const TRgbTriple& c = table[i];
        if (LogPalette) LogPalette->entries[i] = TPaletteEntry{c.red, c.green, c.blue, platform::PC_RESERVED};
        // Red and blue change places here, because a DIB colour starts with blue and a palette
        // entry with red.
        GreyDibHeader->colours[i] = TRgbQuad{c.blue, c.green, c.red, 0};
    }
    if (!LogPalette) return;
    // The screen palette is changed where it lives, so that every context that has it
    // selected sees the new colours.
    if (PaletteHandle) {
        const int size = std::clamp<int>(LogPalette->count, 1, 256);
        // The size is set before the entries are written, so that every index up to size - 1
        // exists when the count has grown.
        platform::ResizePalette(PaletteHandle, size);
        std::vector<platform::PaletteEntry> entries(static_cast<size_t>(size));
        for (int i = 0; i < size; ++i) {
            const TPaletteEntry& e = LogPalette->entries[i];
            entries[static_cast<size_t>(i)] = platform::PaletteEntry{e.red, e.green, e.blue, e.flags};
        }
        platform::SetPaletteEntries(PaletteHandle, 0, size, entries.data());
    } else if (ContextOpen()) {
        // No palette exists yet, so this call makes it from the LogPalette just filled. It also
        // selects pen, brush, copy mode and DefaultFont again.
        SelectDrawingObjects();
    }
}

namespace {

int CopyEntries(const platform::Palette* palette, int first, int count, TPaletteEntry* entries) {
    if (!entries || count <= 0) return 0;
    // At most 256 entries are read, however large the count. Only the n entries delivered are
    // written, and the rest of the caller's array keeps its contents.
    std::vector<platform::PaletteEntry> buffer(static_cast<size_t>(std::min(count, 256)));
    const int n = platform::GetPaletteEntries(palette, first, static_cast<int>(buffer.size()), buffer.data());
    for (int i = 0; i < n; ++i) {
        const platform::PaletteEntry& e = buffer[static_cast<size_t>(i)];
        entries[i] = TPaletteEntry{e.red, e.green, e.blue, e.flags};
    }
    return n;
}

bool ReadRasterHeader(const uint8_t* raster, size_t size, TRasterHeader& header) {
    if (!raster || size < sizeof(TRasterHeader)) return false;
    // Copied byte by byte, as the raster may start at an address not aligned for the record. A
    // width or height of 0 is refused below, and the draw routines then do nothing.
    std::memcpy(&header, raster, sizeof header);
    return header.width > 0 && header.height > 0;
}

}  // namespace

int GetPaletteColours(const platform::Palette* palette, int first, int count, TPaletteEntry* entries) {
    return CopyEntries(palette, first, count, entries);
}

int GetScreenPaletteColours(int first, int count, TPaletteEntry* entries) {
    return CopyEntries(PaletteHandle, first, count, entries);
}

void DrawRaster8(int x, int y, const uint8_t* raster, size_t size) {
    if (!ContextOpen()) return;
    TRasterHeader h;
    if (!ReadRasterHeader(raster, size, h)) return;
    if (!GreyDibHeader) InitGreyDibHeader();
    GreyDibHeader->header.width = h.width;
    GreyDibHeader->header.height = h.height;
    // The pixels follow the 4-byte header, and their colours come from the table
    // LoadPaletteColours fills. A raster 5 wide and 2 high has rows of 8 bytes, 20 bytes with the
    // header.
    platform::SetDibBits(DrawDC, x, y, h.width, h.height, 8, raster + sizeof h, size - sizeof h,
                         reinterpret_cast<const uint8_t*>(GreyDibHeader->colours));
}

void DrawRaster8(int x, int y, const std::vector<uint8_t>& raster) { DrawRaster8(x, y, raster.data(), raster.size()); }

void DrawRaster32(int x, int y, const uint8_t* raster, size_t size) {
    if (!ContextOpen()) return;
    TRasterHeader h;
    if (!ReadRasterHeader(raster, size, h)) return;
    if (!TrueColourDibHeader) InitTrueColourDibHeader();
    TrueColourDibHeader->width = h.width;
    TrueColourDibHeader->height = h.height;
    // No colour table is passed, since each 32-bit pixel carries its own colour; rows of 4-byte
    // pixels need no filling up either.
    platform::SetDibBits(DrawDC, x, y, h.width, h.height, 32, raster + sizeof h, size - sizeof h, nullptr);
}

void DrawRaster32(int x, int y, const std::vector<uint8_t>& raster) {
    DrawRaster32(x, y, raster.data(), raster.size());
}

void DrawPixelRgb(int x, int y, uint32_t pixel) {
    if (ContextOpen()) platform::SetDibPixel(DrawDC, x, y, pixel);
}

// The multiplication copies the low byte into all three colours: 0x80 gives 0x808080, and so does
// 0x180, whose higher bits are dropped.
void DrawPixelPalette(int x, int y, int c) { DrawPixelRgb(x, y, static_cast<uint32_t>(c & 0xFF) * 0x010101u); }

void AllocPixelRow(std::vector<uint8_t>& row, int n) {
    // The width field has 16 bits, so 70000 becomes 65535. With n = 0 only the header is left, and
    // DrawPixelRow draws nothing for it. New pixels are zero, which is black.
    n = std::clamp(n, 0, 65535);
    row.assign(sizeof(TRasterHeader) + 4 * static_cast<size_t>(n), 0);
    const TRasterHeader h{static_cast<uint16_t>(n), 1};
    std::memcpy(row.data(), &h, sizeof h);
}

void FreePixelRow(std::vector<uint8_t>& row) {
    // An emptied row can still be passed on: SetRowPixel ignores every index and DrawPixelRow
    // finds no header.
    row.clear();
    row.shrink_to_fit();
}

void SetRowPixel(std::vector<uint8_t>& row, int i, uint32_t pixel) {
    if (i < 0) return;
    // Pixel i starts at byte 4 + 4 * i. In a row of 100 pixels (404 bytes) index 99 starts at 400
    // and fits, while 100 would start at 404 and is ignored.
    const size_t at = sizeof(TRasterHeader) + 4 * static_cast<size_t>(i);
    if (at + 4 > row.size()) return;
    row[at] = static_cast<uint8_t>(pixel);
    row[at + 1] = static_cast<uint8_t>(pixel >> 8);
    row[at + 2] = static_cast<uint8_t>(pixel >> 16);
    row[at + 3] = static_cast<uint8_t>(pixel >> 24);
}

void SetRowPixelPalette(std::vector<uint8_t>& row, int i, int c) {
    SetRowPixel(row, i, static_cast<uint32_t>(c & 0xFF) * 0x010101u);
}

void DrawPixelRow(const std::vector<uint8_t>& row, int x, int y) { DrawRaster32(x, y, row); }

// ---- Clip window -------------------------------------------------------------------------------

void SetClipWindow(int x1, int y1, int x2, int y2) {
    // The test decides only what is recorded in ClipWindow; the context below gets the new clip in
    // either case.
    if (x2 <= ScreenWidth && y2 <= ScreenHeight) {
        ClipWindow = TClipWindow{static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                                 static_cast<int16_t>(y2)};
    } else {
        ClipWindow.x1 = -1;
        ClipWindow.y1 = -1;
    }
    if (!DrawDC) return;
    // The old origin and clip are taken away first, so that the new rectangle counts from the
    // device's corner and not from the previous window. The origin moves last: with x1 = 100,
    // drawing x 5 lies at device x 105.
    platform::SetWindowOrigin(DrawDC, 0, 0);
    platform::ClearClip(DrawDC);
    platform::SetClipRect(DrawDC, x1, y1, x2, y2);
    platform::SetWindowOrigin(DrawDC, -x1, -y1);
}

void ResetClipWindow() { SetClipWindow(0, 0, ScreenWidth, ScreenHeight); }

void SetClipToGraphicArea() { SetClipWindow(GraphicArea.X1, GraphicArea.Y1, GraphicArea.X2, GraphicArea.Y2); }

// ---- Cursor ---------------------------------------------------------------------------------------

namespace {

// The arrow glyph of shape 127: per row K (from 1) one or two runs [a, b), end left out.
struct ArrowRun {
    int8_t row, a, b;
};
// A row with a gap has two entries, as row 14 with 0 ... 2 and 5 ... 6; the run {17, 0, 0} draws
// nothing. Runs of one row must not overlap, since XOR would erase the shared pixels.
constexpr ArrowRun kArrowRuns[] = {
    {1, 0, 1},  {2, 0, 2},   {3, 0, 3},   {4, 0, 4},  {5, 0, 4},  {6, 0, 5},  {7, 0, 6},   {8, 0, 7},   {9, 0, 8},
    {10, 0, 9}, {11, 0, 10}, {12, 0, 11}, {13, 0, 7}, {14, 0, 3}, {14, 5, 7}, {15, 0, 2},  {15, 5, 7},  {16, 0, 1},
    {16, 5, 7}, {17, 0, 0},  {17, 6, 8},  {18, 6, 8}, {19, 7, 9}, {20, 7, 9}, {21, 8, 10}, {22, 8, 10},
};

// Sets a platform cursor only when the shape changed since it was last drawn.
void SetPlatformCursorOnChange(platform::CursorKind kind) {
    // Works because DrawSoftwareCursor stores LastCursorShape only at its end, so the cell still
    // holds the shape of the draw before.
    if (CursorShape != LastCursorShape) platform::SetCursor(kind);
}

void DrawCircleAndPickBox(int x, int y) {
    // A radius of 4 or less counts as no circle. The radius only switches the circle on; its form
    // comes from CursorCircleTable, which must be filled to match.
    if (CursorCircleRadiusPx <= 4 && PickBoxHalfSize == 0) return;
    // The line style goes before the draw mode, because SetLineStyle takes its colour from
    // CurrentColour and SetDrawMode then sets the XOR colour.
    SetLineStyle(0, 0xFFFF, 1);
    SetDrawMode(platform::R2_XORPEN, XorColour);
    if (CursorCircleRadiusPx > 4) {
        platform::Point points[41];
        for (int i = 0; i < 40; ++i)
            points[i] = platform::Point{x + CursorCircleTable[i].x, y + CursorCircleTable[i].y};
        // The first point is repeated to close the circle, as a polyline does not close itself.
        points[40] = points[0];
        DrawPolyline(41, points);
    }
    if (PickBoxHalfSize > 0) {
        const int s = PickBoxHalfSize;
        DrawFrameRect(x - s, y - s, x + s, y + s);
    }
}

}  // namespace

void DrawSoftwareCursor(int x, int y) {
    switch (CursorShape & 0x7F) {
        case 0:
        case 1:
            if (CrossHairPattern == 0x7070) {
                SetPlatformCursorOnChange(platform::CursorKind::Arrow);
            } else {
                platform::SetCursor(platform::CursorKind::None);
                // The whole byte is compared here: kind 1, and also kind 0 with the top bit set
                // (128), get the solid line.
                if (CursorShape == 0)
                    SetLineStyle(4, CrossHairPattern, 1);
                else
                    SetLineStyle(0, 0xFFFF, 1);
                SetDrawMode(platform::R2_XORPEN, XorColour);
                // Both lines start 14 pixels outside the graphics area; the horizontal one ends at
                // its right edge, the vertical one runs down to ScreenHeight.
                DrawLine(GraphicArea.X1 - 14, y, GraphicArea.X2, y);
                DrawLine(x, GraphicArea.Y1 - 14, x, ScreenHeight);
            }
            // Circle and pick box are drawn even when the pattern 0x7070 has switched the
            // cross-hair off.
            DrawCircleAndPickBox(x, y);
            break;
        case 2: platform::SetCursor(platform::CursorKind::None); break;
        case 3: DrawCrossHairCursor(x, y); break;
        case 4: SetPlatformCursorOnChange(platform::CursorKind::Arrow); break;
        case 5:
        case 6:
        case 7:
        case 8:
        case 9:
        case 10:
        case 11:
        case 12:
        case 13: SetPlatformCursorOnChange(platform::CursorKind::Cross); break;
        case 14: SetPlatformCursorOnChange(platform::CursorKind::Relief); break;
        case 126: SetPlatformCursorOnChange(platform::CursorKind::Help); break;
        case 127:
            platform::SetCursor(platform::CursorKind::None);
            // A solid pen, whatever line style was left behind: the glyph must come off
            // again exactly.
            SetLineStyle(0, 0xFFFF, 1);
            SetDrawMode(platform::R2_XORPEN, 12);
            for (const ArrowRun& r : kArrowRuns) DrawLine(x + r.a, y + r.row, x + r.b, y + r.row);
            break;
        default: break;
    }
    // Set for every kind, also for those shown by a platform cursor alone.
    CursorVisible = 1;
    LastCursorShape = CursorShape;
}

void HideSoftwareCursor() {
    if (CursorVisible) {
        // Removal is a second XOR draw, so CursorX, CursorY and CursorShape must still describe
        // the cursor on the screen; change them only after hiding. Kind 4 is just the platform
        // arrow and leaves nothing to remove.
        if ((CursorShape & 0x7F) != 4) DrawSoftwareCursor(CursorX, CursorY);
        // Cleared after the draw, because DrawSoftwareCursor sets it to 1.
        CursorVisible = 0;
    }
}

void DrawCrossHairCursor(int x, int y) {
    // The frame uses the line style in force, so a second call removes it only with the same
    // style, place and half sizes.
    SetDrawMode(platform::R2_XORPEN, XorColour);
    DrawFrameRect(x - CursorBoxHalfWidth, y - CursorBoxHalfHeight, x + CursorBoxHalfWidth, y + CursorBoxHalfHeight);
}

void SetArrowCursor() { platform::SetCursor(platform::CursorKind::Arrow); }

}  // namespace zevo
