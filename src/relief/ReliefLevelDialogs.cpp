/*
 * Runs a modal panel in which the user sets a height level, and in one form also a width, while
 * the relief behind it shows the effect. Both public dialogs go through RunLevelPanel, which draws
 * the controls, loops over mouse clicks and copies the values to the caller only after OK. The
 * preview mode decides how the level is shown: negative values split the relief into two colours,
 * others recolour the cells on one side of the level. The preview reads the current relief file
 * anew each time, independently of the header the caller passes in.
 */
#include "relief/ReliefLevelDialogs.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/Colours.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NamedBitmaps.h"
#include "core/NumberFormat.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "relief/ReliefRasterRows.h"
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

inline constexpr int16_t kMsgHeightLevelsCaption = 1736;
inline constexpr int16_t kMsgOutlineLevelCaption = 851;
inline constexpr int16_t kMsgWidthCaption = 1735;
inline constexpr int16_t kPanelWidth = 176;
inline constexpr int16_t kPanelTop = 80;
inline constexpr int16_t kPanelBottom = 255;
inline constexpr int16_t kPanelRows = 11;
inline constexpr int16_t kBoxWidth = 168;
// The boxes are placed from the panel's top: the level box at 80 + 136 = 216, the width box 48
// pixels above it at 168.
inline constexpr int16_t kLevelBoxTop = kPanelTop + 136;
inline constexpr int16_t kWidthBoxTop = kLevelBoxTop - 48;

// The first text column, counted from 1 in steps of 8 pixels, that does not begin left of x: pixel
// 16 gives column 3, pixel 17 already column 4.
int16_t TextColumnOfPixel(int x) { return static_cast<int16_t>(x / 8 + 1 + (x % 8 > 0 ? 1 : 0)); }

// All four edges belong to the rectangle.
bool Hit(const TScreenRect& r) {
    return r.Visible != 0 && CursorX >= r.X1 && CursorX <= r.X2 && CursorY >= r.Y1 && CursorY <= r.Y2;
}

// The relief in its height colours, the cells at or above the level (even mode) in the
// colour of MaxRaw, or those at or below it (odd mode) in the colour of MinRaw.
void DrawLevelShaded(float level, int32_t mode) {
    ReliefRows file(GetCurrentReliefName());
    if (!file.Ok()) return;
    const TReliefHeader& h = file.Header();
    TReliefCellWindow window;
    int32_t columnsToRead = 0, startX = 0, pixelCount = 0;
    GetReliefViewWindow(h, window, columnsToRead, startX, pixelCount);
    if (!ReliefWindowDrawable(window, pixelCount)) return;
    std::vector<int32_t> table;
    BuildViewColumnTable(pixelCount, columnsToRead, table, h.CellSizeX);
    const std::vector<uint8_t> colours = ReliefColourTable(h);
    // The level includes OriginZ only when heights are shown as absolute, so it is taken off only
    // then.
    const double zero = ReliefZAbsolute != 0 ? h.OriginZ : 0.0;
    // With zero at 0 and a ZStep of 0.5, level 10 becomes raw 20. Clamping before the conversion
    // keeps a far-off level within int32_t, and keeps at least the cells at MaxRaw (even mode) or
    // MinRaw (odd mode) marked.
    const auto raw = static_cast<int32_t>(std::clamp<double>(std::nearbyint((level - zero) / h.ZStep), h.MinRaw,
                                                             h.MaxRaw));
    const uint8_t top = ReliefCellColour(colours, h.MaxRaw, h.MinRaw);
    const uint8_t bottom = ReliefCellColour(colours, h.MinRaw, h.MinRaw);
    std::vector<int16_t> cells(static_cast<size_t>(std::max(columnsToRead, 1)));
    std::vector<uint8_t> line = ReliefRasterLine(pixelCount);
    // The raster line begins with its header, and the pixels follow directly behind it.
    uint8_t* pixels = line.data() + sizeof(TRasterHeader);
    int32_t rowRead = -1;
    for (int32_t py = GraphicArea.Y1 + 1; py <= GraphicArea.Y2; ++py) {
        const int32_t row = ReliefRowUnderPixel(h, py);
        if (row < 0 || row >= h.Rows) continue;
        // When the relief is enlarged, several screen lines fall on one relief row; the row is
        // then read and coloured once and the finished line drawn again.
        if (row != rowRead) {
            if (!file.Read(row, window.X1, columnsToRead, cells.data())) break;
            rowRead = row;
            for (int32_t k = 0; k < pixelCount; ++k) {
                const int16_t v = cells[static_cast<size_t>(table[static_cast<size_t>(k)])];
                // Empty cells hold the lowest values, so in odd mode they would pass v <= raw; the
                // test against kReliefEmptyLimit keeps them out of the marked colour.
                if (mode % 2 == 0)
                    pixels[k] = v >= raw ? top : ReliefCellColour(colours, v, h.MinRaw);
                else
                    pixels[k] = v <= raw && v >= kReliefEmptyLimit ? bottom : ReliefCellColour(colours, v, h.MinRaw);
            }
        }
        DrawRaster8(startX, py, line);
    }
}

// The preview of a level: below mode 0 the relief in two colours split at it, else shaded.
void DrawLevelPreview(float level, int32_t mode) {
    if (mode < 0)
        DrawReliefLevelMask(level);
    else
        DrawLevelShaded(level, mode);
}

// The level dialogs: the level box always, the width box when width is given.
void RunLevelPanel(int16_t caption, int32_t previewMode, float& level, float* width, const TReliefHeader& header,
                   float maximum, float minimum, uint8_t& exitCode) {
    HideSoftwareCursor();
    TPopupPanel panel;
    panel.X1 = static_cast<int16_t>(ScreenWidth - kPanelWidth);
    panel.X2 = ScreenWidth;
    panel.Y1 = kPanelTop;
    panel.Y2 = kPanelBottom;
    panel.Rows = kPanelRows;
    OpenPanel(panel);
    DrawPanelBox(panel.X1, panel.Y1, panel.X2, panel.Y2, GetMessageText(caption, -20));
    // Cancel and OK share the pixel column X2 - 25. The click loop asks for cancel first, so a
    // click there cancels.
    TScreenRect cancel{1, static_cast<int16_t>(panel.X2 - 25), static_cast<int16_t>(panel.Y1 + 4),
                       static_cast<int16_t>(panel.X2 - 3), static_cast<int16_t>(panel.Y1 + 26)};
    TScreenRect ok{1, static_cast<int16_t>(panel.X2 - 47), static_cast<int16_t>(panel.Y1 + 4),
                   static_cast<int16_t>(panel.X2 - 25), static_cast<int16_t>(panel.Y1 + 26)};
    for (auto [button, bitmap] : {std::pair{&cancel, "Abbruch"}, std::pair{&ok, "OK"}}) {
        DrawButton("", *button, kColourFace, kColourBlack, false);
        DrawBitmapResource(button->X1 + 3, button->Y1 + 3, 16, 16, bitmap, platform::SRCCOPY);
    }
    const int16_t column = TextColumnOfPixel(panel.X1);
    // MaxRaw takes the first height colour. A lower height takes one further up the palette: with
    // 256 colours the offset is 256 - 32 = 224, while a palette of 32 or fewer uses its full
    // count. If MinRaw equals MaxRaw, both lines get the first colour.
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
    // One click moves the level by a fiftieth of the range, 0.2 for heights from 0 to 10.
    DrawLevelPanel(levelBox, levelOuter, x, kLevelBoxTop, kBoxWidth, GetMessageText(kMsgHeightLevelsCaption, -20),
                   level, std::fabs(maximum - minimum) / 50.0f, maximum, minimum, true);
    if (width != nullptr)
        DrawLevelPanel(widthBox, widthOuter, x, kWidthBoxTop, kBoxWidth, GetMessageText(kMsgWidthCaption, -20),
                       *width, header.CellSizeX, 10.0f * header.CellSizeX, 0.0f, true);
    // The first preview comes before any click, so the relief matches the box from the start.
    DrawLevelPreview(levelBox.Value, previewMode);
    CursorShape = 4;
    // A button still held from the command that opened the dialog must not count as a click in it.
    WaitMouseButtonsUp();
    // Set in advance, so the right button and the cancel box need only leave the loop.
    exitCode = kLevelDialogCancel;
    for (;;) {
        TrackCursorWithReadoutOrWait();
        const uint8_t buttons = GetMouseButtons();
        // The comparison is with one button alone; both held together match neither test and the
        // loop goes on.
        if (buttons == kMouseRight) break;
        if (buttons != kMouseLeft) continue;
        if (Hit(cancel)) break;
        if (Hit(ok)) {
            exitCode = kLevelDialogOk;
            break;
        }
        if (Hit(levelOuter)) {
            // Redrawing reads the relief file again, so it is done only when the click really
            // changed the value, not at the end of the range.
            const float before = levelBox.Value;
            ClickLevelControl(levelBox);
            if (levelBox.Value != before) DrawLevelPreview(levelBox.Value, previewMode);
        } else if (width != nullptr && Hit(widthOuter)) {
            // The width has no part in the preview, so nothing is redrawn.
            ClickLevelControl(widthBox);
        }
        WaitMouseButtonsUp();
    }
    WaitMouseButtonsUp();
    // After a cancel the caller's level and width are as they were, although the preview has shown
    // other levels.
    if (exitCode == kLevelDialogOk) {
        level = levelBox.Value;
        if (width != nullptr) *width = widthBox.Value;
    }
    ClosePanel(panel);
}

}  // namespace

void RunReliefLevelDialog(float& level, int32_t previewMode, const TReliefHeader& header, float maximum,
                          float minimum, uint8_t& exitCode) {
    RunLevelPanel(kMsgHeightLevelsCaption, previewMode, level, nullptr, header, maximum, minimum, exitCode);
}

// Mode -1 selects the two-colour preview, in which the border between the colours shows where the
// level runs.
void RunReliefOutlineLevelDialog(float& level, float& width, const TReliefHeader& header, float maximum,
                                 float minimum, uint8_t& exitCode) {
    RunLevelPanel(kMsgOutlineLevelCaption, -1, level, &width, header, maximum, minimum, exitCode);
}

}  // namespace zevo
