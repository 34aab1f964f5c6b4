/*
 * Sizes a popup panel around one picture, opens it and paints it from the outside in: face, band,
 * field, picture, then the title and subtitle if given. The panel record belongs to the caller,
 * who gets it back open. Its corners are read again after OpenPanel, since clamping to the window
 * may have moved them. Each layer covers the middle of the one before, so the order of the drawing
 * calls matters.
 */
#include "ui/PicturePanel.h"

#include "core/ScreenPixels.h"
#include "platform/Dc.h"
#include "ui/PanelFaces.h"
#include "ui/PanelPictures.h"

namespace zevo {

namespace {

constexpr uint32_t kBandColour = kStyle4FaceColour;  // red, green and blue 220
constexpr uint32_t kFieldColour = 0xFFFFFF;
constexpr uint16_t kTextColour = 1;
constexpr int kWhiteFaceStyle = 6;

int16_t Short(int v) { return static_cast<int16_t>(v); }

// Puts the alignment back to (0, 2) afterwards, so that later labels are not centred too.
void DrawCentredLabel(int x, int y, const std::string& text) {
    SetDrawMode(platform::R2_COPYPEN, kTextColour);
    SetTextAlignment(1, 2);
    DrawLabelTextSized(x, y, text, 7, 16);
    SetTextAlignment(0, 2);
}

}  // namespace

void OpenPicturePanel(int16_t x, int16_t y, const std::string& pictureName, int16_t pictureWidth,
                      int16_t pictureHeight, const std::string& title, const std::string& subtitle,
                      TPopupPanel& panel) {
    const int titleRoom = title.empty() ? 0 : 16;
    const int subtitleRoom = subtitle.empty() ? 0 : 16;
    panel.X1 = x;
    panel.Y1 = y;
    panel.X2 = Short(x + pictureWidth + 28);
    panel.Y2 = Short(y + pictureHeight + 28 + titleRoom + subtitleRoom);
    // A picture 100 high without title or subtitle gives height 128 and 128 / 16 + 1 = 9 rows.
    const int height = panel.Y2 - panel.Y1;
    // The save-under covers 16 rows + 1 pixels from Y1 - 1, the bottom edge included.
    panel.Rows = Short(height > 0 ? height / 16 + 1 : 1);
    OpenPanel(panel);
    const TPopupPanel& p = panel;
    DrawPanelFace(p.X1, p.Y1, p.X2, p.Y2, "", kWhiteFaceStyle);
    FillRectangleRgb(p.X1 + 2, p.Y1 + 2, p.X2 - 2, p.Y2 - 2, kBandColour);
    FillRectangleRgb(p.X1 + 8, p.Y1 + 8, p.X2 - 8, p.Y2 - 8, kFieldColour);
    DrawPictureFile(pictureName, Short(p.X1 + 14), Short(p.Y1 + 14 + titleRoom), pictureWidth, pictureHeight, 0);
    const int centre = (p.X1 + p.X2) / 2;
    if (!title.empty()) DrawCentredLabel(centre, p.Y1 + 14, title);
    if (!subtitle.empty()) DrawCentredLabel(centre, p.Y2 - 24, subtitle);
    SetCopyMode();
}

}  // namespace zevo
