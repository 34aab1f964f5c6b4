/*
 * Shows a live height profile of the relief row under the mouse in a panel at the top of the
 * screen, and can append that profile to a vector file as a path. DrawHeightSection follows the
 * mouse until a button goes down and redraws when the row changes; kMiddleButton then leads
 * through SaveHeightSectionMenu to AppendHeightSection. The curve on screen covers the columns in
 * view, scaled to the panel, while the appended path takes the whole row in the relief's own
 * units.
 */
#include "relief/ReliefSection.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/QuietFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/Files.h"
#include "relief/ReliefPicking.h"
#include "relief/ReliefRasterRows.h"
#include "relief/ReliefRowRewrite.h"
#include "relief/ReliefView.h"
#include "ui/ChoiceMenus.h"
#include "ui/PanelFaces.h"
#include "ui/Panels.h"
#include "ui/RedrawModes.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr uint8_t kReliefRedraw = 7;
constexpr uint8_t kMiddleButton = 1;
constexpr uint16_t kSectionColour = 12;
constexpr uint8_t kPreselected = 2;
constexpr uint8_t kPathStart = 11;
constexpr uint8_t kPathLine = 10;
// The smallest working file that holds more than its header: 128 two-byte records.
constexpr int64_t kSectionMinBytes = 2 * 128;

}  // namespace

bool AppendHeightSection(int32_t row) {
    ReliefRows file(ReliefFileName);
    if (!file.Ok() || row < 0 || row >= file.Header().Rows) return false;
    const TReliefHeader& h = file.Header();
    std::vector<int16_t> cells(h.Columns);
    if (!file.Read(row, 0, h.Columns, cells.data())) return false;
    std::vector<TVectorRecord> records(cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        records[i].Op = i == 0 ? kPathStart : kPathLine;
        records[i].X = static_cast<float>(static_cast<double>(i) * h.CellSizeX + h.OriginX);
        // The profile is laid flat in the drawing plane, heights running along Y from OriginY: raw
        // 200 with a step of 0.01 and OriginY 5 lands at Y = 7.
        records[i].Y = cells[i] * h.ZStep + h.OriginY;
        records[i].Z = 0.0f;
    }
    const std::string clipboard = WorkFilePath(kParkingFile);
    if (!platform::FileExists(clipboard)) CreateEmptyFile(clipboard);
    TVectorArray array;
    // The array borrows the vector's storage, so records must stay alive and unresized until the
    // append has returned.
    array.Records = records.data();
    array.Count = array.Capacity = static_cast<int32_t>(records.size());
    int32_t written = 0;
    AppendVectorArray(clipboard, array, written);
    // A partial append counts as a failure, so the caller does not redraw for it.
    return written == array.Count;
}

bool SaveHeightSectionMenu(int32_t row) {
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = CursorX;
    menu.Y = static_cast<int16_t>(CursorY - 32);
    menu.Title = GetMessageText(kMsgSectionTitle, -16);
    menu.Items[0] = GetMessageText(kMsgSectionKeep, -20);
    menu.ItemPictures[0] = "RelHoehenLin";
    menu.ItemStates[0] = kPreselected;
    // The button that ended the profile loop may still be down and must not act on the menu.
    WaitMouseButtonsUp();
    RunChoiceMenu(menu);
    return menu.Choice == 1 && AppendHeightSection(row);
}

void DrawHeightSection() {
    if (!ReliefFilePresent(ReliefFileName)) {
        ShowErrorMessage(kMsgNoReliefFile);
        return;
    }
    ReliefRows file(ReliefFileName);
    if (!file.Ok() || file.Size() <= kSectionMinBytes) return;
    const TReliefHeader& h = file.Header();
    TReliefCellWindow window;
    int32_t count = 0, startX = 0, width = 0;
    GetReliefViewWindow(h, window, count, startX, width);
    // Beyond an empty window, this refuses a flat relief, whose zero raw span would be the divisor
    // of the scale below.
    if (window.X2 <= window.X1 || window.Y2 <= window.Y1 || h.MaxRaw <= h.MinRaw || width <= 0) return;
    std::vector<int32_t> table;
    BuildViewColumnTable(width, count, table, h.CellSizeX);
    std::vector<int16_t> cells(static_cast<size_t>(std::max(count, 1)));

    TPopupPanel panel;
    panel.X1 = static_cast<int16_t>(startX);
    panel.X2 = static_cast<int16_t>(startX + width);
    panel.Y1 = 0;
    panel.Y2 = GraphicArea.Y1;
    panel.Rows = static_cast<int16_t>((panel.Y2 - panel.Y1) / 16 + 1);
    OpenPanel(panel);
    // Without this wait, a button still held from starting the command would end the loop below at
    // once.
    WaitMouseButtonsUp();

    // Leaves a margin at both edges. With GraphicArea.Y1 = 103 and raw heights 0 to 1000 the scale
    // is 0.1 and the base 102, so the lowest height is drawn at y 102 and the highest at y 2.
    const double scale = (GraphicArea.Y1 - 3.0) / (static_cast<double>(h.MaxRaw) - h.MinRaw);
    const int32_t base = GraphicArea.Y1 - 1;
    // Goes from pixel to cell through the column table; the cell index counts from window.X1,
    // where the row read starts. Both indices are clamped, since the drawing loop includes i =
    // width.
    const auto yOf = [&](int32_t i) {
        const int32_t k = table[static_cast<size_t>(std::clamp(i, 0, kReliefRasterPixels - 1))];
        const int16_t raw = cells[static_cast<size_t>(std::clamp(k, 0, count - 1))];
        return base - RoundPixel((raw - h.MinRaw) * scale);
    };
    int32_t shownRow = -1;
    while (GetMouseButtons() == 0) {
        int32_t column = -1, row = -1;
        PickReliefCell(h.Rows, h.Columns, column, h.OriginX, h.OriginY, h.CellSizeX, h.CellSizeY, row);
        // Only a change of row matters, as moving along a row gives the same profile. Off the
        // relief, the last profile stays on screen.
        if (column < 0 || row == shownRow) continue;
        if (!file.Read(row, window.X1, count, cells.data())) continue;
        // Set only after a successful read, so a failed row is tried again on the next pass and
        // the row offered for saving is one that was drawn.
        shownRow = row;
        SetFillStyle(0, PlateColour);
        DrawRectangle(panel.X1, panel.Y1, panel.X2, panel.Y2);
        DrawSunkenEdge(panel.X1, panel.Y1, panel.X2, panel.Y2);
        SetDrawColour(kSectionColour);
        MoveToPoint(startX, yOf(0));
        for (int32_t i = 1; i <= width; ++i) LineToPoint(startX + i, yOf(i));
    }
    // Without a drawn row there is nothing to save, whichever button ended the loop.
    const bool keep = GetMouseButtons() == kMiddleButton && shownRow >= 0;
    bool appended = false;
    if (keep) appended = SaveHeightSectionMenu(shownRow);
    ClosePanel(panel);
    if (appended) RedrawView("", kReliefRedraw);
}

}  // namespace zevo
