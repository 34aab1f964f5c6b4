/*
 * Draws push buttons, the four buttons of a scroll column and the logo. DrawButton goes through
 * DrawBitmapButton, which draws the face and then a picture, a caption or both; a caption of one
 * low character code stands for a symbol of kSymbols instead. DrawPictureButton and
 * DrawColourButton share the face drawing and show a picture without text. LayoutScrollButtons
 * computes the scroll buttons' rectangles, stores them for the caller and paints arrow glyphs
 * built in memory.
 */
#include "ui/BitmapButtons.h"

#include <array>
#include <cstring>
#include <vector>

#include "core/Colours.h"
#include "core/Geometry.h"
#include "core/NamedBitmaps.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "platform/BitmapFiles.h"
#include "platform/Dc.h"
#include "ui/PanelFaces.h"
#include "ui/PanelPictures.h"

namespace zevo {

namespace {

constexpr uint32_t kGreyFaceValue = platform::MakeColour(192, 192, 200);
// The light grey of button pictures, as a pixel value (0x00RRGGBB) and as a colour value.
constexpr uint32_t kPictureGreyPixel = 0xC0C0C0;
constexpr uint32_t kGlyphBackground = 0xC0C0C0;
constexpr uint32_t kGlyphInk = 0x000000;

// When a symbol carries the second-function mark.
enum class TMarkRule : uint8_t { Never, Always, NotInTextWorkspace, OnlyInReliefWorkspace };

// The picture for a caption code. A centred symbol stands in the middle of the button, the others
// at the left, where a captioned picture goes.
struct TSymbol {
    const char* bitmap;  // nullptr: the code is no symbol
    bool centred;
    TMarkRule mark;
};

// The index is the caption code, so the order must stay. Codes 7 and 16 share a picture and differ
// only in the mark.
constexpr std::array<TSymbol, 17> kSymbols = {{
    {nullptr, false, TMarkRule::Never},
    {"MarkAbLi", true, TMarkRule::Never},
    {"MarkAb", true, TMarkRule::Never},
    {"MarkAbRe", true, TMarkRule::Never},
    {"MarkLinks", true, TMarkRule::Never},
    {nullptr, false, TMarkRule::Never},  // code 5 is drawn as text
    {"MarkRechts", true, TMarkRule::Never},
    {"MarkSuch", true, TMarkRule::Always},
    {"MarkHoch", true, TMarkRule::Never},
    {"MarkHochR", true, TMarkRule::Never},
    {"MarkStPkt", true, TMarkRule::Never},
    {"GrafikZoomP", false, TMarkRule::NotInTextWorkspace},
    {"GrafikZoomM", false, TMarkRule::NotInTextWorkspace},
    {"GrafikNorm", false, TMarkRule::OnlyInReliefWorkspace},
    {"GrafikNeu", false, TMarkRule::Never},
    {"FRSpur", false, TMarkRule::Always},
    {"MarkSuch", true, TMarkRule::Never},
}};

const TSymbol* SymbolOf(const std::string& caption) {
    if (caption.size() != 1) return nullptr;
    // Unsigned, so that a character from 0x80 up becomes a large code and fails the bound instead
    // of giving a negative index.
    const auto code = static_cast<uint8_t>(caption[0]);
    if (code >= kSymbols.size() || !kSymbols[code].bitmap) return nullptr;
    return &kSymbols[code];
}

bool HasMark(TMarkRule rule) {
    switch (rule) {
        case TMarkRule::Always: return true;
        case TMarkRule::NotInTextWorkspace: return WorkspaceMode != 5;
        case TMarkRule::OnlyInReliefWorkspace: return WorkspaceMode == 1;
        case TMarkRule::Never: break;
    }
    return false;
}

bool IsBlank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// The inclusive corners of a button: its right and bottom edges one pixel inside.
struct TButtonBox {
    int x1, y1, x2, y2;
    int CentreX() const { return (x1 + x2) / 2; }
    int CentreY() const { return (y1 + y2) / 2; }
};

TButtonBox BoxOf(const TScreenRect& button) { return {button.X1, button.Y1, button.X2 - 1, button.Y2 - 1}; }

bool HasArea(const TScreenRect& button) { return button.X2 - button.X1 > 0 && button.Y2 - button.Y1 > 0; }

// Fills the face with a colour value and draws its edge in copy mode.
void DrawFace(const TButtonBox& box, uint32_t value, bool pressed) {
    FillRectangleRgb(box.x1, box.y1, box.x2, box.y2, value);
    SetCopyMode();
    if (pressed)
        DrawSunkenEdge(box.x1, box.y1, box.x2, box.y2);
    else
        DrawRaisedEdge(box.x1, box.y1, box.x2, box.y2);
}

uint32_t FaceValue(uint16_t faceColour) {
    return faceColour == kColourFace ? kGreyFaceValue : ColourNumberToColorRef(faceColour);
}

// A text in the small bold font, centred on x, its top at y, in the colour number.
void DrawCentredCaption(int x, int y, const std::string& text, uint16_t colour) {
    if (!DrawDC || GraphicsState == 0) return;
    SetDrawColour(colour);
    // The alignment belongs to the shared device context, so the old one is put back for later
    // text.
    const uint32_t align = platform::SetTextAlign(DrawDC, platform::TA_CENTER | platform::TA_TOP);
    DrawSmallBoldText(x, y, text);
    platform::SetTextAlign(DrawDC, align);
}

// ---- Scroll column glyphs ----------------------------------------------------------------------

using TGlyph = std::array<uint16_t, 16>;  // one row a word, bit 15 the leftmost pixel

// A triangle of five rows, 2 to 10 pixels wide, centred on columns 7 and 8, starting at
// row `top`; pointing up or down.
void AddTriangle(TGlyph& glyph, int top, bool up) {
    for (int i = 0; i < 5; ++i) {
        const int half = i + 1;  // pixels either side of the centre line
        const int row = up ? top + i : top + 4 - i;
        // Row i covers columns 7 - i ... 8 + i: 7 and 8 at the tip, 3 ... 12 at the base (i = 4).
        for (int c = 8 - half; c < 8 + half; ++c) glyph[static_cast<size_t>(row)] |= static_cast<uint16_t>(0x8000 >> c);
    }
}

// Doubled arrows fill rows 2 ... 6 and 8 ... 12 with row 7 blank between them; a single one fills
// rows 5 ... 9.
TGlyph ArrowGlyph(bool doubled, bool up) {
    TGlyph glyph{};
    if (doubled) {
        AddTriangle(glyph, 2, up);
        AddTriangle(glyph, 8, up);
    } else {
        AddTriangle(glyph, 5, up);
    }
    return glyph;
}

void DrawGlyph(int x, int y, const TGlyph& glyph) {
    std::vector<uint8_t> raster(sizeof(TRasterHeader) + 16 * 16 * 4);
    const TRasterHeader head{16, 16};
    std::memcpy(raster.data(), &head, sizeof head);
    for (int row = 0; row < 16; ++row) {
        // Rasters are stored bottom row first.
        uint8_t* out = raster.data() + sizeof head + static_cast<size_t>(15 - row) * 16 * 4;
        for (int c = 0; c < 16; ++c) {
            const uint32_t pixel = (glyph[static_cast<size_t>(row)] & (0x8000 >> c)) ? kGlyphInk : kGlyphBackground;
            out[4 * c] = static_cast<uint8_t>(pixel);
            out[4 * c + 1] = static_cast<uint8_t>(pixel >> 8);
            out[4 * c + 2] = static_cast<uint8_t>(pixel >> 16);
            out[4 * c + 3] = 0;
        }
    }
    DrawRaster32(x, y, raster);
}

void DrawScrollButton(TScreenRect& button, int x1, int y1, int x2, int y2, const TGlyph& glyph) {
    button = TScreenRect{1, static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                         static_cast<int16_t>(y2)};
    FillRectangleRgb(x1, y1, x2, y2, kGreyFaceValue);
    SetDrawColour(kColourBlack);
    SetLineStyle(0, 0xFFFF, 1);
    DrawFrameRect(x1, y1, x2, y2);
    DrawGlyph(x1 + 1, y1 + 1, glyph);
}

}  // namespace

// ---- Buttons -------------------------------------------------------------------------------------

void DrawBitmapButton(const std::string& caption, const std::string& bitmap, TScreenRect& button,
                      uint16_t faceColour, uint16_t textColour, bool pressed) {
    if (!HasArea(button)) return;
    TButtonBox box = BoxOf(button);
    DrawFace(box, FaceValue(faceColour), pressed);
    // Without a caption only the face is drawn, even when a bitmap is named; a picture alone needs
    // a blank caption or DrawPictureButton.
    if (caption.empty()) return;

    std::string text = caption;
    std::string name = bitmap;
    const TSymbol* symbol = SymbolOf(caption);
    if (symbol) {
        text.assign(1, ' ');  // (not = " ": a GCC 12 -Wrestrict false alarm)
        name = symbol->bitmap;
        // Moves the left edge so that the picture, drawn 6 pixels in and 16 wide, is centred: for
        // a box of 0 ... 99 the centre is 49, x1 becomes 35 and the picture covers 41 ... 56.
        if (symbol->centred) box.x1 = box.CentreX() - 14;
    }
    int captionX = (box.x1 + box.x2) / 2;
    uint16_t shownColour = textColour;
    if (!name.empty()) {
        platform::Bitmap* picture = nullptr;
        LoadBitmapByName(name, picture);
        if (picture) {
            BlitBitmapAndFree(picture, box.x1 + 6, box.CentreY() - 8, 16, 16, platform::SRCCOPY);
            // The 24 pixels at the left are the picture's, so the middle of the rest lies 12
            // further right. A caption whose picture is not found keeps the middle of the button.
            captionX += 12;
        } else if (IsBlank(text)) {
            // No picture yet: its text stands in the picture's place, in the picture's black.
            text = NamedBitmapText(name);
            // Taken from the button again, as box.x1 may have been moved for a centred symbol:
            // with 35 ... 99 the middle would be 67 instead of 49.
            captionX = BoxOf(button).CentreX();
            shownColour = kColourBlack;
        }
    }
    DrawCentredCaption(captionX, box.CentreY() - 4, text, shownColour);
    // Placed from box.x1, which for a centred symbol is the moved edge, and drawn last so that
    // face and picture do not cover it.
    if (symbol && HasMark(symbol->mark)) DrawMarkF2(static_cast<int16_t>(box.x1));
}

// Room for picture and margins: a caption 60 wide gives 94, and on a button from 0 to 94 it runs
// from 28 to 88, right of the picture (6 ... 21) and inside the limit of 90 that
// PictureButtonCaption sets.
int PictureButtonWidth(const std::string& caption) { return GetSmallBoldTextWidth(caption) + 34; }

// Gives the left end and the right limit of the caption without drawing. The 12 is the shift
// DrawBitmapButton makes beside a picture; change both together.
TDialogText PictureButtonCaption(const std::string& caption, const TScreenRect& button) {
    const int centre = BoxOf(button).CentreX() + 12;
    const int half = GetSmallBoldTextWidth(caption) / 2;
    return {caption, centre - half, button.X2 - 4, TDialogFont::SmallBold};
}

void DrawButton(const std::string& caption, TScreenRect& button, uint16_t faceColour, uint16_t textColour,
                bool pressed) {
    DrawBitmapButton(caption, "", button, faceColour, textColour, pressed);
    if (!DialogLaidOutTestSeam.IsFilled() || !HasArea(button) || IsBlank(caption) || SymbolOf(caption)) return;
    // The caption is centred on the button and must stay 4 pixels inside its edges.
    const int centre = BoxOf(button).CentreX();
    const int half = GetSmallBoldTextWidth(caption) / 2;
    DialogLaidOutTestSeam(TDialogLayout{{{caption, centre - half, button.X2 - 4, TDialogFont::SmallBold}}, button});
}

void DrawPictureButton(const std::string& bitmap, TScreenRect& button, uint16_t faceColour, bool pressed) {
    if (!HasArea(button)) return;
    const TButtonBox box = BoxOf(button);
    DrawFace(box, FaceValue(faceColour), pressed);
    DrawBitmapResource(box.CentreX() - 8, box.CentreY() - 8, 16, 16, bitmap, platform::SRCCOPY);
}

void DrawColourButton(const std::string& bitmap, TScreenRect& button, uint32_t colour, bool pressed) {
    if (!HasArea(button)) return;
    const TButtonBox box = BoxOf(button);
    DrawFace(box, colour, pressed);
    // The colour value has red in the low byte, the picture's pixels blue.
    const uint32_t facePixel = ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
    // The picture's grey is the key and the face colour goes with it, red and blue swapped: a red
    // face, 0x0000FF, is passed as 0xFF0000.
    DrawBitmapResourceKeyed(box.CentreX() - 8, box.CentreY() - 8, 16, 16, bitmap, kPictureGreyPixel, facePixel);
}

// ---- Scroll column and logo ----------------------------------------------------------------------

void LayoutScrollButtons(int16_t rightX, int16_t top, int16_t bottom, int16_t size, TScreenRect& topButton,
                         TScreenRect& pageUpButton, TScreenRect& pageDownButton, TScreenRect& bottomButton) {
    // Two buttons hang from the top and two stand on the bottom, with the gap between them left
    // free. The column must be at least 4 * size high or they overlap: top 100, bottom 400 and
    // size 17 give edges at 100, 117, 134 and at 366, 383, 400.
    const int left = rightX - size;
    SetCopyMode();
    SetDrawColour(kColourBlack);
    SetLineStyle(0, 0xFFFF, 1);
    DrawFrameRect(left, top, rightX, bottom);
    DrawScrollButton(topButton, left, top, rightX, top + size, ArrowGlyph(true, true));
    DrawScrollButton(pageUpButton, left, top + size, rightX, top + 2 * size, ArrowGlyph(false, true));
    DrawScrollButton(pageDownButton, left, bottom - 2 * size, rightX, bottom - size, ArrowGlyph(false, false));
    DrawScrollButton(bottomButton, left, bottom - size, rightX, bottom, ArrowGlyph(true, false));
}

void DrawLogoPicture(int16_t x1, int16_t y1, int16_t x2, int16_t y2, float lightening) {
    DrawArchivePictureFitted(x1, y1, x2, y2, kLogoPicture, lightening, 97, 60, 0);
}

}  // namespace zevo
