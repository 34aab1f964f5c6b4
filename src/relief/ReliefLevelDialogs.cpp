#include "relief/ReliefLevelDialogs.h"

#include <cmath>
#include <utility>

#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NamedBitmaps.h"
#include "core/NumberFormat.h"
#include "core/ScreenPixels.h"
#include "relief/ReliefView.h"
#include "ui/BitmapButtons.h"
#include "ui/CursorTracking.h"
#include "ui/HeightLevels.h"
#include "ui/Palettes.h"
#include "ui/PanelFaces.h"
#include "ui/Panels.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

inline constexpr int16_t kMsgLevelCaption = 1736;
inline constexpr int16_t kMsgOutlineLevelCaption = 851;
inline constexpr int16_t kMsgWidthCaption = 1735;
inline constexpr int16_t kPanelWidth = 176;
inline constexpr int16_t kPanelTop = 80;
inline constexpr int16_t kPanelBottom = 255;
inline constexpr int16_t kPanelRows = 11;
inline constexpr int16_t kBoxWidth = 168;
inline constexpr int16_t kLevelBoxTop = kPanelTop + 136;
inline constexpr int16_t kWidthBoxTop = kLevelBoxTop - 48;

int16_t TextColumnOfPixel(int x) { return static_cast<int16_t>(x / 8 + 1 + (x % 8 > 0 ? 1 : 0)); }

bool Hit(const TScreenRect& r) {
    return r.Visible != 0 && CursorX >= r.X1 && CursorX <= r.X2 && CursorY >= r.Y1 && CursorY <= r.Y2;
}

// The preview of a level: the relief in two colours split at it.
void DrawLevelPreview(float level) { DrawReliefLevelMask(level); }

// The level dialogs: the level box always, the width box when width is given.
void RunLevelPanel(int16_t caption, float& level, float* width, const TReliefHeader& header, float maximum,
                   float minimum, uint8_t& exitCode) {
    HideSoftwareCursor();
    TPopupPanel panel;
    panel.X1 = static_cast<int16_t>(ScreenWidth - kPanelWidth);
    panel.X2 = ScreenWidth;
    panel.Y1 = kPanelTop;
    panel.Y2 = kPanelBottom;
    panel.Rows = kPanelRows;
    OpenPanel(panel);
    DrawPanelBox(panel.X1, panel.Y1, panel.X2, panel.Y2, GetMessageText(caption, -20));
    TScreenRect cancel{1, static_cast<int16_t>(panel.X2 - 25), static_cast<int16_t>(panel.Y1 + 4),
                       static_cast<int16_t>(panel.X2 - 3), static_cast<int16_t>(panel.Y1 + 26)};
    TScreenRect ok{1, static_cast<int16_t>(panel.X2 - 47), static_cast<int16_t>(panel.Y1 + 4),
                   static_cast<int16_t>(panel.X2 - 25), static_cast<int16_t>(panel.Y1 + 26)};
    for (auto [button, bitmap] : {std::pair{&cancel, "Abbruch"}, std::pair{&ok, "OK"}}) {
        DrawButton("", *button, kColourFace, kColourBlack, false);
        DrawBitmapResource(button->X1 + 3, button->Y1 + 3, 16, 16, bitmap, platform::SRCCOPY);
    }
    const int16_t column = TextColumnOfPixel(panel.X1);
    const auto colourOf = [&header](int16_t raw) {
        return static_cast<uint16_t>(raw >= header.MaxRaw ? HeightColourBase
                                                          : (NumPaletteColours > 32 ? NumPaletteColours - 32
                                                                                    : NumPaletteColours) +
                                                                HeightColourBase);
    };
    WriteTextAt(column, 7, "Max=" + FormatNumber(8, 3, maximum), colourOf(header.MaxRaw), kColourBlack, false);
    WriteTextAt(column, 8, "Min=" + FormatNumber(8, 3, minimum), colourOf(header.MinRaw), kColourBlack, false);

    const auto x = static_cast<int16_t>(panel.X1 + 4);
    TLevelControl levelBox, widthBox;
    TScreenRect levelOuter, widthOuter;
    DrawLevelPanel(levelBox, levelOuter, x, kLevelBoxTop, kBoxWidth, GetMessageText(kMsgLevelCaption, -20), level,
                   std::fabs(maximum - minimum) / 50.0f, maximum, minimum, true);
    if (width != nullptr)
        DrawLevelPanel(widthBox, widthOuter, x, kWidthBoxTop, kBoxWidth, GetMessageText(kMsgWidthCaption, -20),
                       *width, header.CellSizeX, 10.0f * header.CellSizeX, 0.0f, true);
    DrawLevelPreview(levelBox.Value);
    CursorShape = 4;
    WaitMouseButtonsUp();
    exitCode = kLevelDialogCancel;
    for (;;) {
        TrackCursorWithReadoutOrWait();
        const uint8_t buttons = GetMouseButtons();
        if (buttons == kMouseRight) break;
        if (buttons != kMouseLeft) continue;
        if (Hit(cancel)) break;
        if (Hit(ok)) {
            exitCode = kLevelDialogOk;
            break;
        }
        if (Hit(levelOuter)) {
            const float before = levelBox.Value;
            ClickLevelControl(levelBox);
            if (levelBox.Value != before) DrawLevelPreview(levelBox.Value);
        } else if (width != nullptr && Hit(widthOuter)) {
            ClickLevelControl(widthBox);
        }
        WaitMouseButtonsUp();
    }
    WaitMouseButtonsUp();
    if (exitCode == kLevelDialogOk) {
        level = levelBox.Value;
        if (width != nullptr) *width = widthBox.Value;
    }
    ClosePanel(panel);
}

}  // namespace

void RunReliefLevelDialog(float& level, int32_t previewMode, const TReliefHeader& header, float maximum,
                          float minimum, uint8_t& exitCode) {
    (void)previewMode;
    RunLevelPanel(kMsgLevelCaption, level, nullptr, header, maximum, minimum, exitCode);
}

void RunReliefOutlineLevelDialog(float& level, float& width, const TReliefHeader& header, float maximum,
                                 float minimum, uint8_t& exitCode) {
    RunLevelPanel(kMsgOutlineLevelCaption, level, &width, header, maximum, minimum, exitCode);
}

}  // namespace zevo
