// Bitmap buttons: every button of the code-drawn interface is a TScreenRect painted here
// with a face, a raised or sunken edge, an optional 16 x 16 named bitmap and an optional
// caption in the small bold font. The right and bottom edges of a button are taken one
// pixel inside (X2 - 1, Y2 - 1); a button of no width or height draws nothing.
//
// A caption of one character with a code 1 ... 16 (not 5) asks for a symbol picture:
//
//   code  picture        place    second-function mark
//    1    "MarkAbLi"     centred  no
//    2    "MarkAb"       centred  no
//    3    "MarkAbRe"     centred  no
//    4    "MarkLinks"    centred  no
//    6    "MarkRechts"   centred  no
//    7    "MarkSuch"     centred  yes
//    8    "MarkHoch"     centred  no
//    9    "MarkHochR"    centred  no
//   10    "MarkStPkt"    centred  no
//   11    "GrafikZoomP"  left     yes, except while WorkspaceMode is 5
//   12    "GrafikZoomM"  left     yes, except while WorkspaceMode is 5
//   13    "GrafikNorm"   left     only while WorkspaceMode is 1
//   14    "GrafikNeu"    left     no
//   15    "FRSpur"       left     yes
//   16    "MarkSuch"     centred  no
//
// A picture is drawn at (left + 6, centre y - 8); a centred symbol moves the left edge
// used for its picture and mark to the button's centre - 14, so that the picture is
// centred. The button's record is not changed by drawing.
//
// Pictures no file holds yet: a button whose caption is blank shows the picture's text
// (NamedBitmapText) in black instead, centred on the button; a caption is then not
// moved aside for the picture.
#pragma once

#include <cstdint>
#include <string>

#include "core/Geometry.h"  // DrawMarkF2, the mark drawn beside the buttons
#include "core/Colours.h"
#include "ui/DialogLayout.h"
#include "ui/ViewTransform.h"

namespace zevo {

// Colour numbers of the buttons: the grey face (filled with RGB 192, 192, 200), white
// and black.

// Face (colour 260 as RGB (192, 192, 200), any other number a solid fill of it), a sunken
// (pressed) or raised edge, and for a non-empty caption the bitmap and the caption in the
// text colour, centred, its top at centre y - 4; with a bitmap the caption's centre moves
// 12 pixels right. Symbols with a second function get the mark (DrawMarkF2,
// core/Geometry.h).
void DrawBitmapButton(const std::string& caption, const std::string& bitmap, TScreenRect& button,
                      uint16_t faceColour, uint16_t textColour, bool pressed);
// The width a button needs to show the caption whole beside its 16 x 16 bitmap, as
// DrawBitmapButton draws them: the picture 6 pixels in, the caption after it and 4 pixels
// of face on its right.
int PictureButtonWidth(const std::string& caption);
// The caption of such a button as drawn and the room it has, for the dialog's layout.
TDialogText PictureButtonCaption(const std::string& caption, const TScreenRect& button);
// DrawBitmapButton without a bitmap; a caption (other than a symbol's) is told to
// DialogLaidOutTestSeam with the room the button gives it.
void DrawButton(const std::string& caption, TScreenRect& button, uint16_t faceColour, uint16_t textColour,
                bool pressed);
// The face and edge with the 16 x 16 bitmap centred, no caption.
void DrawPictureButton(const std::string& bitmap, TScreenRect& button, uint16_t faceColour, bool pressed);
// A face filled with a colour value (red in the low byte) and its edge; the 16 x 16
// bitmap centred, its pixels of RGB (192, 192, 192) in the face colour.
void DrawColourButton(const std::string& bitmap, TScreenRect& button, uint32_t colour, bool pressed);
// The second-function mark (middle button, or Shift with the right button) of a toolbar
// button is DrawMarkF2 of core/Geometry.h: the 5 x 5 bitmap "MarkF2" at (x + 3, 43).

// A black frame from (rightX - size, top) to (rightX, bottom) with four square buttons,
// filled grey and framed black: to the top and page up at its top, page down and to the
// bottom at its bottom; each carries a black arrow glyph on RGB (192, 192, 192), 16 x 16,
// one pixel inside its corner (double arrows on the outer two, single ones on the page
// buttons; up on the upper two, down on the lower two).
void LayoutScrollButtons(int16_t rightX, int16_t top, int16_t bottom, int16_t size, TScreenRect& topButton,
                         TScreenRect& pageUpButton, TScreenRect& pageDownButton, TScreenRect& bottomButton);

// The logo picture of the program picture archive, 97 x 60 pixels, its top-left pixel's
// colour transparent, lightened by the factor (1 as stored, larger paler), in the lower
// right of the rectangle when it fits there (DrawArchivePictureFitted, margin 0).
void DrawLogoPicture(int16_t x1, int16_t y1, int16_t x2, int16_t y2, float lightening);

// The logo's entry in "ZVSBiPrg.DAT".
inline constexpr char kLogoPicture[] = "_ZVSoftG.BMP";

}  // namespace zevo
