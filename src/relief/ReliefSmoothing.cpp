/*
 * Lets the user level square blocks of the working relief with the mouse, replacing the cells of a
 * block by their mean, maximum or minimum. RunReliefSmoothing asks for mode and block size through
 * ChooseSmoothingMode and then enters SmoothReliefBlocks, which polls the mouse until the right
 * button alone is down. There each picked cell becomes a block origin, a left click rewrites that
 * block in the file and on the screen, and the middle button opens the menu again. The frame
 * around the block is removed by drawing it a second time with the same values.
 */
#include "relief/ReliefSmoothing.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/QuietFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/WorkFiles.h"
#include "relief/ReliefPicking.h"
#include "relief/ReliefRowRewrite.h"
#include "relief/ReliefView.h"
#include "ui/ChoiceMenus.h"
#include "ui/Palettes.h"
#include "ui/StatusLine.h"
#include "ui/ViewTransform.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr uint8_t kPreselected = 2;
constexpr int16_t kItemLength = 20;
constexpr uint8_t kMiddleButton = 1;

struct TModeItem {
    int16_t message;
    const char* picture;
};
// The position is the mode: entry i is menu choice i + 1, which is returned as the mode, so the
// order must agree with the kSmooth constants.
constexpr TModeItem kModeItems[] = {{1332, "4PktMitte"}, {1333, "4PktMax"}, {1334, "4PktMin"}};

// The distances of the frame and of the block mark from the centre of the block's first
// cell: half a cell to the left and up, 2n - 1 half cells to the right and down, so that
// they enclose the block itself.
struct TBlockFrame {
    int32_t Left = 0, Up = 0, Right = 0, Down = 0;
};

// With cells 10 pixels wide and size 3, Left is 5 and Right is 5 x 5 = 25, together the 30 pixels
// of three cells. The result holds for one size and view scale.
TBlockFrame BlockFrame(const TReliefHeader& h, int size) {
    const double hx = h.CellSizeX * static_cast<double>(ViewScaleX) / 2.0;
    const double hy = h.CellSizeY * static_cast<double>(ViewScaleY) / 2.0;
    TBlockFrame f;
    f.Left = static_cast<int32_t>(std::nearbyint(hx));
    f.Up = static_cast<int32_t>(std::nearbyint(hy));
    f.Right = static_cast<int32_t>(std::nearbyint((2 * size - 1) * hx));
    f.Down = static_cast<int32_t>(std::nearbyint((2 * size - 1) * hy));
    return f;
}

void DrawFrame(const TReliefHeader& h, int32_t v, int32_t w, const TBlockFrame& f) {
    DrawReliefCellMarker(h, v, w, f.Left, f.Up, f.Right, f.Down);
}

}  // namespace

// The block starts one cell before the picked one and is pushed back inside the relief: with 100
// columns and size 3, column 0 gives v = 0, column 50 gives 49 and column 99 gives 97. When the
// relief is smaller than the block, v and w stay untouched.
bool SmoothingBlockOrigin(int32_t columns, int32_t rows, int32_t size, int32_t column, int32_t row, int32_t& v,
                          int32_t& w) {
    if (columns < size || rows < size) return false;
    v = std::min(std::max(column - 1, 0), columns - size);
    w = std::min(std::max(row - 1, 0), rows - size);
    return true;
}

// A mode other than maximum or minimum gives the mean, cut towards zero: 1, 2, 2, 2 give 7 / 4 =
// 1. The result lies between the least and greatest cell, so a smoothed block stays within the
// header's MinRaw and MaxRaw.
int16_t SmoothedValue(int mode, const int16_t* cells, int32_t count) {
    if (count <= 0) return 0;
    if (mode == kSmoothMaximum) return *std::max_element(cells, cells + count);
    if (mode == kSmoothMinimum) return *std::min_element(cells, cells + count);
    const int32_t sum = std::accumulate(cells, cells + count, int32_t{0});
    return static_cast<int16_t>(sum / count);
}

void ChooseSmoothingMode(int& mode, int& size) {
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = CursorX;
    menu.Y = static_cast<int16_t>(CursorY - 32);
    menu.Title = GetMessageText(kMsgSmoothingTitle, -kItemLength);
    for (size_t i = 0; i < std::size(kModeItems); ++i) {
        menu.Items[i] = GetMessageText(kModeItems[i].message, -kItemLength);
        menu.ItemPictures[i] = kModeItems[i].picture;
    }
    menu.ItemPictures[3] = "MinMaxLen";
    // Choice 4 steps the size 2, 3, 4, 2 and shows the menu again with the new number. Leaving
    // without a mode keeps the caller's mode, but a changed size remains.
    for (;;) {
        menu.Items[3] = GetMessageText(kMsgSmoothingSize, -kItemLength) + " " + std::to_string(size);
        SetChoiceMenuStates(menu, 1);
        menu.ItemStates[0] = kPreselected;
        WaitMouseButtonsUp();
        RunChoiceMenu(menu);
        if (menu.Choice >= 1 && menu.Choice <= 3) {
            mode = menu.Choice;
            return;
        }
        if (menu.Choice != 4) return;
        size = size == 2 ? 3 : size == 3 ? 4 : 2;
    }
}

void SmoothReliefBlocks(int mode, int size) {
    // The copy precedes the first write, so it keeps the heights from before this run.
    CopyWholeFile(ReliefFileName, kReliefWorkBackupFile);
    ReliefCellFile file;
    if (!file.Ok()) return;
    const TReliefHeader& h = file.Header();
    HideSoftwareCursor();
    ClearStatusLine();
    CursorShape = 4;
    const float scale = ReliefColourScale(h.MaxRaw, h.MinRaw);
    TBlockFrame frame = BlockFrame(h, size);
    std::vector<int16_t> block;
    int32_t lastV = -1, lastW = -1;
    uint8_t lastButtons = 0xFF;
    bool framed = false;
    while (GetMouseButtons() != kMouseRight) {
        int32_t column = -1, row = -1, v = 0, w = 0;
        PickReliefCell(h.Rows, h.Columns, column, h.OriginX, h.OriginY, h.CellSizeX, h.CellSizeY, row);
        const uint8_t buttons = GetMouseButtons();
        if (column < 0 || !SmoothingBlockOrigin(h.Columns, h.Rows, size, column, row, v, w)) continue;
        // A button held still over one block acts once; dragging with the left button down smooths
        // each new block reached.
        if (v == lastV && w == lastW && buttons == lastButtons) continue;
        // The old frame must go before the block is repainted, because the second drawing has to
        // meet the pixels the first one left.
        if (framed) DrawFrame(h, lastV, lastW, frame);
        framed = false;
        lastV = v;
        lastW = w;
        lastButtons = buttons;
        const bool inside = CursorX > GraphicArea.X1 && CursorX <= GraphicArea.X2 && CursorY > GraphicArea.Y1 &&
                            CursorY <= GraphicArea.Y2;
        if ((buttons & kMouseLeft) != 0 && inside) {
            block.assign(static_cast<size_t>(size) * size, 0);
            bool read = true;
            for (int i = 0; i < size; ++i) read = read && file.Read(w + i, v, size, block.data() + i * size);
            // One unreadable row leaves the whole block unchanged.
            if (read) {
                const int16_t value = SmoothedValue(mode, block.data(), size * size);
                const int32_t level = ReliefGreyLevel(value, h.MinRaw, scale);
                ShowReliefCellShortReadout(h, v, w, ReliefZAbsolute != 0, level, 1, 2, value);
                DrawReliefCellRect(h, v, w, static_cast<uint16_t>(level), frame.Left, frame.Up, frame.Right,
                                   frame.Down);
                std::fill(block.begin(), block.end(), value);
                for (int i = 0; i < size; ++i) file.Write(w + i, v, size, block.data() + i * size);
                SignalBeep();
            }
        } else {
            const int16_t raw = file.Cell(w, v);
            ShowReliefCellShortReadout(h, v, w, ReliefZAbsolute != 0, ReliefGreyLevel(raw, h.MinRaw, scale), 1, 2, raw);
        }
        DrawFrame(h, v, w, frame);
        framed = true;
        if (buttons == kMiddleButton) {
            ChooseSmoothingMode(mode, size);
            // Removed with the old distances before the new size replaces them; the origin is then
            // found again from the same picked cell.
            DrawFrame(h, v, w, frame);
            frame = BlockFrame(h, size);
            framed = SmoothingBlockOrigin(h.Columns, h.Rows, size, column, row, v, w);
            lastV = v;
            lastW = w;
            if (framed) DrawFrame(h, v, w, frame);
        }
    }
    if (framed) DrawFrame(h, lastV, lastW, frame);
}

void RunReliefSmoothing() {
    if (!ReliefFilePresent(ReliefFileName)) {
        ShowErrorMessage(kMsgNoReliefFile);
        return;
    }
    // Mode 0 lies outside the range tested below, so leaving the menu without a choice changes
    // nothing.
    int size = 2, mode = 0;
    ChooseSmoothingMode(mode, size);
    if (mode >= kSmoothMean && mode <= kSmoothMinimum) SmoothReliefBlocks(mode, size);
}

}  // namespace zevo
