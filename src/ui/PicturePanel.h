// The picture panel: a white framed panel that shows one named picture with an optional
// title above it and an optional subtitle below it. The caller closes the panel
// (ClosePanel of ui/Panels.h).
//
// Layout (pixels): X1 := x, Y1 := y, X2 := x + picture width + 28, Y2 := y + picture
// height + 28, plus 16 for a title and 16 for a subtitle; the panel is clamped to the
// window. Inside it a grey band (RGB 220, 220, 220) from 2 pixels in and a white field
// from 8 pixels in; the picture at (X1 + 14, Y1 + 14), 16 lower with a title; the title
// centred at Y1 + 14 and the subtitle at Y2 - 24, in the label font 7 x 16, colour 1.
#pragma once

#include <cstdint>
#include <string>

#include "ui/Panels.h"

namespace zevo {

// The picture is drawn by the panel picture routine (DrawPictureFile of
// ui/PanelPictures.h): a ".BMP" or ".hpx" file, a ".GIF" or ".JPG" entry of the picture
// archive, or a named bitmap.
void OpenPicturePanel(int16_t x, int16_t y, const std::string& pictureName, int16_t pictureWidth,
                      int16_t pictureHeight, const std::string& title, const std::string& subtitle,
                      TPopupPanel& panel);

}  // namespace zevo
