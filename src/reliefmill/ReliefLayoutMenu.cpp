/*
 * Offers five ways to place the relief and carries out two of them itself: dragging it and
 * choosing its zero point. The zero point dialog uses one table in both directions, from a code to
 * its mark in the picture and from a click back to a code. A code that is no preset, or that
 * cannot be applied, leads to picking a relief cell as the zero point instead. The dialog changes
 * only the origin in the relief header and writes that back, then redraws the plate.
 */
#include "reliefmill/ReliefLayoutMenu.h"

#include <cstdlib>
#include <string>

#include "core/Colours.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NamedBitmaps.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "editing/LayoutTransforms.h"
#include "platform/Dc.h"
#include "relief/ReliefCommands.h"
#include "relief/ReliefPicking.h"
#include "relief/ReliefRowRewrite.h"
#include "relief/ReliefScaling.h"
#include "relief/ReliefZLimits.h"
#include "reliefformats/TriangleReliefs.h"
#include "ui/ChoiceMenus.h"
#include "ui/Panels.h"
#include "ui/Questions.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr int16_t kItemLength = 30;
constexpr int16_t kPictureWidth = 101, kPictureHeight = 85;
constexpr int16_t kPictureLeft = 16, kPictureTop = 38;
constexpr int16_t kPanelWidth = 133;
constexpr int16_t kNoPresetX = 88, kNoPresetY = 7;
constexpr int16_t kPickRadius = 3;
constexpr uint16_t kDragColour = 15;

struct TZeroMark {
    int16_t Code, X, Y;
};
// Each code packs three values from 0 to 2: a in bits 0 and 1, b in bits 2 and 3, c in bits 4 and
// 5. The mark lies at X = 50 + 24a - 24b, Y = 62 - 15a - 15b + 10c. Code 38 is a = 2, b = 1, c =
// 2, which gives (74, 37). A new entry should keep to this pattern.
constexpr TZeroMark kMarks[] = {
    {0, 50, 62},  {16, 50, 72}, {32, 50, 82}, {1, 74, 47},  {17, 74, 57}, {33, 74, 67}, {2, 98, 32},
    {18, 98, 42}, {34, 98, 52}, {4, 26, 47},  {20, 26, 57}, {36, 26, 67}, {5, 50, 32},  {21, 50, 42},
    {37, 50, 52}, {6, 74, 17},  {22, 74, 27}, {38, 74, 37}, {8, 2, 32},   {24, 2, 42},  {40, 2, 52},
    {9, 26, 17},  {25, 26, 27}, {41, 26, 37}, {10, 50, 2},  {26, 50, 12}, {42, 50, 22},
};

// The filled 8 x 7 block and the cross of the present code.
void MarkPoint(int x, int y) {
    // Drawn with XOR, so the mark inverts the picture below it, and where the cross runs over the
    // block the pixels are inverted back. Copy mode is set again afterwards for later drawing.
    SetDrawMode(platform::R2_XORPEN, kColourWhite);
    SetFillStyle(0, kColourWhite);
    DrawRectangle(x - 4, y - 3, x + 4, y + 4);
    DrawLine(x - 8, y, x + 9, y);
    DrawLine(x, y - 8, x, y + 9);
    SetCopyMode();
}

}  // namespace

// A code that is not in the table gets the no-preset position, so x and y are set in every case.
void ZeroPointMarkOfCode(int32_t code, int16_t& x, int16_t& y) {
    for (const TZeroMark& m : kMarks)
        if (m.Code == code) {
            x = m.X;
            y = m.Y;
            return;
        }
    x = kNoPresetX;
    y = kNoPresetY;
}

// Expects coordinates relative to the picture's corner and gives -1 when no mark is near. The
// marks are at least 10 pixels apart on one axis and the radius is 3, so their fields do not
// overlap and the table order does not matter.
int32_t ZeroPointCodeAt(int16_t x, int16_t y) {
    const auto near = [&](int16_t px, int16_t py) {
        return std::abs(x - px) <= kPickRadius && std::abs(y - py) <= kPickRadius;
    };
    for (const TZeroMark& m : kMarks)
        if (near(m.X, m.Y)) return m.Code;
    return near(kNoPresetX, kNoPresetY) ? kNoZeroPreset : -1;
}

void MoveReliefByDrag() {
    TExtentsPair box{};
    GetCurrentReliefExtents(box, ReliefZAbsolute != 0);
    // Without a relief extent there is no rectangle to drag.
    if (box.Min.Op == op::Empty) return;
    TWorldRect rect{};
    rect.X1 = box.Min.X;
    rect.Y1 = box.Min.Y;
    rect.X2 = box.Max.X;
    rect.Y2 = box.Max.Y;
    TVectorRecord2D point{};
    uint8_t code = kRubberCancelled;
    PickPointWithRubberLine(rect, kDragColour, point, code);
    if (code != kRubberPicked) {
        ClearHeader();
        return;
    }
    MoveReliefOrigin(point.X, point.Y);
    RedrawInRect("", PlateRect, kReliefRedrawMode);
}

void RunReliefZeroPointDialog() {
    TExtentsPair box{};
    GetCurrentReliefExtents(box, ReliefZAbsolute != 0);
    TReliefHeader h{};
    ReadCurrentReliefHeader(h);
    if (h.Rows == 0 || h.Columns == 0) return;
    int16_t mouseX = 0, mouseY = 0;
    ReadMouse(mouseX, mouseY);
    TPopupPanel panel;
    panel.X2 = static_cast<int16_t>(ScreenWidth - 1);
    panel.X1 = static_cast<int16_t>(ScreenWidth - kPanelWidth);
    // The panel opens 32 pixels above the mouse but not above the screen: a mouse Y of 20 gives Y1
    // = 0, Y2 = 139 and 139 / 16 + 1 = 9 rows.
    panel.Y1 = static_cast<int16_t>(std::max(0, mouseY - 32));
    panel.Y2 = static_cast<int16_t>(panel.Y1 + 32 + 107);
    panel.Rows = static_cast<int16_t>((panel.Y2 - panel.Y1) / 16 + 1);
    OpenPanel(panel);
    TScreenRect ok, cancel;
    DrawDialogCaption(panel.X1, panel.Y1, panel.X2, panel.Y2, GetMessageText(kMsgZeroPointCaption, 39), ok, cancel);
    const int px = panel.X1 + kPictureLeft, py = panel.Y1 + kPictureTop;
    DrawBitmapResource(px, py, kPictureWidth, kPictureHeight, "_RELIEFNULLPUNKT", platform::SRCCOPY);
    int32_t code = ZeroPointCodeOfBox(box);
    int16_t mx = 0, my = 0;
    ZeroPointMarkOfCode(code, mx, my);
    MarkPoint(px + mx, py + my);
    uint8_t buttons = 0;
    while ((buttons = ReadMouseButtons()) == 0) {
    }
    ReadMouse(mouseX, mouseY);
    WaitMouseButtonsUp();
    bool apply = false;
    if (buttons == kMouseLeft) {
        const int32_t clicked =
            ZeroPointCodeAt(static_cast<int16_t>(mouseX - px), static_cast<int16_t>(mouseY - py));
        if (clicked >= 0) code = clicked;
        apply = true;
    }
    HideSoftwareCursor();
    ClosePanel(panel);
    if (!apply) return;
    bool zChanged = false;
    if (code != kNoZeroPreset && ApplyZeroPointCode(h, box, code, zChanged)) {
        if (zChanged) WarnReliefZOrigin();
    } else {
        float x = 0, y = 0;
        int32_t column = -1, row = -1, level = 0;
        int16_t raw = 0;
        // Giving up the pick returns before the header is written, so the relief file keeps its
        // old origin.
        if (!PickReliefCellWithReadout("", x, y, false, ReliefZAbsolute != 0, column, row, raw, level) || column < 0)
            return;
        // The origin is set so that the picked cell comes to zero: column 40 with cells of 0.5
        // gives OriginX = -20, and a raw height of 300 with ZStep 0.01 gives OriginZ = -3. Z is
        // set on this path without a condition, hence the warning without a test of zChanged.
        h.OriginX = -static_cast<float>(column) * h.CellSizeX;
        h.OriginY = static_cast<float>(row - h.Rows) * h.CellSizeY;
        h.OriginZ = -static_cast<float>(raw) * h.ZStep;
        WarnReliefZOrigin();
    }
    WriteReliefHeader(ReliefFileName, h);
    RedrawInRect("", PlateRect, kReliefRedrawMode);
}

void RunReliefLayoutMenu() {
    if (!ReliefFilePresent(ReliefFileName)) {
        ShowErrorMessage(kMsgNoReliefFile);
        return;
    }
    struct TItem {
        int16_t Message;
        const char* Picture;
    };
    // The order is tied to the switch below: entry i is menu choice i + 1, so moving an entry
    // means moving its case too.
    static constexpr TItem kItems[5] = {{774, "LayBildMax"},
                                        {775, "LayGrafZentr"},
                                        {776, "LayRahmZentr"},
                                        {777, "LayVersch"},
                                        {kMsgZeroPointCaption, "BEZUGPRAST"}};
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = CursorX;
    menu.Y = static_cast<int16_t>(CursorY - 32);
    menu.Title = GetMessageText(kMsgLayoutTitle, -kItemLength);
    for (int i = 0; i < 5; ++i) {
        menu.Items[i] = GetMessageText(kItems[i].Message, -kItemLength);
        menu.ItemPictures[i] = kItems[i].Picture;
    }
    RunChoiceMenu(menu);
    switch (menu.Choice) {
        case 1: ZoomToRelief(); break;
        case 2: CentreReliefOnPlate(); break;
        case 3: CentreReliefAndPlateOnZero(); break;
        case 4: MoveReliefByDrag(); break;
        case 5: RunReliefZeroPointDialog(); break;
        default: break;
    }
}

}  // namespace zevo
