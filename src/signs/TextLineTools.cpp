/*
 * Runs a command loop over a table with one entry per line of the sign text and a list of the
 * selected line numbers. RunTextLineTools loads the table, then alternates between waiting for a
 * command code and handing it to RunToolCommand, which looks the routine up in the command table.
 * Tools walk the selection list, read the line from the file, change it, write it back and bring
 * the entry's anchor or frame up to date, after which RedrawSelection shows the result. Table and
 * list have to agree: a line number stands in the list exactly when its entry has Selected set.
 */
#include "signs/TextLineTools.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "drawing/GuideLines.h"
#include "platform/Dc.h"
#include "signs/TextLineEditor.h"
#include "signs/TextLineToolChanges.h"
#include "signs/ToolWidthPreview.h"
#include "text/SignTextDrawing.h"
#include "text/TextLineBlocks.h"
#include "text/WorkspaceMenus.h"
#include "tooltable/ToolTableDialog.h"
#include "ui/ChoiceMenus.h"
#include "ui/CurrentLayer.h"
#include "ui/CursorTracking.h"
#include "ui/ErrorReporter.h"
#include "ui/GraphicToolbar.h"
#include "ui/Markers.h"
#include "ui/Panels.h"
#include "ui/PointSnapping.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/ViewTransform.h"
#include "ui/WorkspaceRepaint.h"
#include "ui/ZoomCommands.h"

namespace zevo {

// LoadTextToolTable replaces the whole table, so a pointer obtained from Entry must not be kept
// across a load or ResetTextLineTools.
std::vector<TTextToolEntry> TextToolTable;
std::vector<int16_t> TextToolSelection;

namespace {

constexpr int kCopyMode = platform::R2_COPYPEN;
constexpr int kXorMode = platform::R2_XORPEN;
constexpr uint8_t kViewMode = 2;
constexpr uint16_t kSelectedColour = 13;
constexpr uint16_t kUnselectedColour = 3;
constexpr uint16_t kRubberBandColour = 12;
constexpr int16_t kAnchorMarker = 9;
constexpr int16_t kMsgNoLines = 78;
constexpr int16_t kMsgSelectionMenuTitle = 1555;
constexpr int16_t kMsgPickPoint = 1167;
constexpr int16_t kMsgMoveTarget = 32;
constexpr int16_t kMsgNewX = 74;
constexpr int16_t kMsgNewY = 75;
constexpr uint16_t kEndOfEditor = 9900;
constexpr uint16_t kBackToEditor = 9998;
// The side menu of the workspace has two blocks: the tools, and the further tools (with
// the layer choice and the end of the editor), each reached from the other by its code.
constexpr uint16_t kToolsBlockCode = 9921;
constexpr uint16_t kFurtherToolsBlockCode = 9922;
constexpr float kNearestPixels = 20;
constexpr int kRectangleMinimum = 6;

TTextToolEntry* Entry(int16_t n) {
    if (n < 1 || n > static_cast<int16_t>(TextToolTable.size())) return nullptr;
    return &TextToolTable[static_cast<size_t>(n - 1)];
}

// Entries without text draw nothing. The marker appears in both states, while the frame is added
// for a selected line, so going back to unselected needs the frame erased separately, as
// ClearSelection does.
void DrawEntry(const TTextToolEntry& e, bool selected) {
    if (!e.Valid) return;
    const uint16_t colour = selected ? kSelectedColour : kUnselectedColour;
    SetDrawMode(kCopyMode, colour);
    if (selected) DrawTextLineFrame(e.Frame, kCopyMode, colour);
    DrawMarker(kAnchorMarker, e.X, e.Y);
}

// TextEditActive is forced to 1 just for the drawing and put back afterwards, so callers find the
// value they had.
void ShowSelection() {
    const uint8_t active = TextEditActive;
    TextEditActive = 1;
    for (const TTextToolEntry& e : TextToolTable) DrawEntry(e, e.Selected != 0);
    TextEditActive = active;
}

bool NeedSelection(bool warning) { return HaveSelection(warning); }

// Writes line n with the entry's anchor (and its frame as moved).
void WriteEntryLine(int16_t n, const TTextToolEntry& e) {
    // The entry holds just anchor and frame, so the record is read first. Writing a fresh
    // TTextLine would lose the text, font and other fields.
    TTextLine line{};
    ReadTextLineFromFile(n, line);
    line.X = e.X;
    line.Y = e.Y;
    WriteTextLine(n, line);
}

// At a scale of 4 pixels per unit, 20 pixels become 5 units. A scale of 0 or less returns the
// pixels unchanged instead of dividing.
float PixelsToWorld(float pixels) { return ViewScaleX > 0 ? pixels / ViewScaleX : pixels; }

// The frames and markers of the selected lines in XOR, shifted by (dx, dy): drawn twice
// they are gone.
void ToggleMovedSelection(float dx, float dy) {
    SetDrawMode(kXorMode, kSelectedColour);
    for (int16_t n : TextToolSelection) {
        const TTextToolEntry* e = Entry(n);
        if (!e || !e->Valid) continue;
        TTextLineFrame frame = e->Frame;
        // Corners holds four points as alternating x and y, so each step of 2 shifts one corner.
        // The copy is shifted and the table stays as it was, because the move may still be
        // cancelled.
        for (int i = 0; i < 8; i += 2) {
            frame.Corners[i] += dx;
            frame.Corners[i + 1] += dy;
        }
        TraceTextLineFrame(frame);
        DrawMarker(kAnchorMarker, e->X + dx, e->Y + dy);
    }
}

void ToggleRubberBand(int x1, int y1, int x2, int y2) {
    // XOR drawing: a second call with the same points removes the rectangle. The points are sorted
    // so that a drag to the left or upwards works, and the added 1 keeps a drag of zero length
    // from giving an empty rectangle.
    SetDrawMode(kXorMode, kRubberBandColour);
    DrawFrameRect(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1);
}

// Waits for a button (tracking the cursor); false on anything but the left one.
bool WaitForLeftButton() {
    // A waiting key ends the loop as well. MouseButtons is then still 0, so the result is false
    // and the key stays queued for whoever reads it next.
    do {
        TrackCursorWithReadoutOrWait();
    } while (MouseButtons == 0 && KeyQueueCount == 0);
    return MouseButtons == kMouseLeft;
}

// A typed number, or the cursor's coordinate; false when cancelled.
bool TakeValueOrClick(const std::string& prompt, uint8_t axis, float& value) {
    // Editing goes on until a mouse button is down, so typing a number does not finish the entry
    // by itself. The left button accepts it, another one cancels and leaves value untouched.
    ShowStatusText(prompt);
    std::string typed;
    do {
        EditStatusLineText(typed);
    } while (MouseButtons == 0);
    const bool take = MouseButtons == kMouseLeft;
    RestoreStatusLine();
    if (!take) return false;
    int16_t errorPos = 0;
    // An error position of 0 marks a number that was read completely. Empty, faulty or non-finite
    // input falls back to the cursor's coordinate on the axis.
    const float number = typed.empty() ? 0 : EvaluateNumberEntry(typed, errorPos);
    if (!typed.empty() && errorPos == 0 && std::isfinite(number))
        value = number;
    else
        value = axis == 0 ? CursorWorldPos.X : CursorWorldPos.Y;
    TrackUntilButtonsReleased();
    return true;
}

void SelectionMenu() {
    // The menu opens 32 pixels above the mouse position. Choice counts from 1 while Items counts
    // from 0, so Items[0] is answered by Choice 1.
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    int16_t x = 0, y = 0;
    ReadMouse(x, y);
    menu.X = x;
    menu.Y = static_cast<int16_t>(y - 32);
    menu.Title = GetMessageText(kMsgSelectionMenuTitle, -40);
    menu.Items[0] = GetMessageText(1556, -40);
    menu.ItemPictures[0] = "EntMarkAlle";
    menu.Items[1] = GetMessageText(1557, -40);
    menu.ItemPictures[1] = "SUCHALLE";
    RunChoiceMenu(menu);
    if (menu.Choice == 1) ClearSelection();
    if (menu.Choice == 2) SelectAllLines();
}

// The code the routine of a row was chosen by, set by RunToolCommand for its call.
uint16_t g_toolsCode = 0;

void DrawToolsLayerDirections() { DrawFileDirections(CurrentLayerFileName(), false); }
void UndoOrRedoInTools() {
    // Code 636 passes 1 and code 632 passes 0. After a successful step the number of lines and
    // their contents may differ, so the table is built anew, which also empties the selection.
    if (UndoRedo(g_toolsCode == 636 ? 1 : 0)) {
        LoadTextToolTable();
        RedrawSelection();
    }
}
void EditToolTableOfToolsLayer() { EditToolTable(CurrentLayer, 2); }
void RunToolsSettingsMenu() { RunSettingsMenuHook(); }
// The refresh paints over markers and frames, so ShowSelection has to come second. The zoom and
// plate commands below keep the same order.
void RedrawToolsView() {
    RefreshView(kViewMode);
    ShowSelection();
}
void ShowPlateInTools() {
    ShowWorldRect(PlateRect, kViewMode);
    ShowSelection();
}
void ZoomOutInTools() {
    ZoomOutCommand(kViewMode);
    ShowSelection();
}
void ZoomByRectangleInTools() {
    ZoomByRectangleCommand(kViewMode);
    ShowSelection();
}
void ZoomToExtentsInTools() {
    ZoomToExtentsCommand(kViewMode);
    ShowSelection();
}
void MoveSelectedLinesFreely() { MoveSelectedLines(0); }
void MoveSelectedLinesInX() { MoveSelectedLines(1); }
void MoveSelectedLinesInY() { MoveSelectedLines(2); }
void SetSelectedLinesX() { SetSelectedLinesCoordinate(0); }
void SetSelectedLinesY() { SetSelectedLinesCoordinate(1); }
void GuideLineDefaultInTools() { RunGuideLineCommand(0); }
// The block number is the code less 9900: 9921 shows block 21 (kTextToolsMenuBlock) and 9922 shows
// block 22.
void ShowToolsBlockOfCode() { SelectMenuBlockHook(static_cast<int16_t>(g_toolsCode - 9900)); }
// Codes 1320 ... 1332: the value of the code changed on every selected line.
void ChangeSelectedLinesOfCode() {
    // Without a selection the message appears and ChangeSelectedLines is not called. The view is
    // redrawn only when something was applied.
    if (HaveSelection(false) && ChangeSelectedLines(g_toolsCode)) RedrawSelection();
}

// The text-line tools' commands. One row a line: {code, last code, routine, "routine",
// flags} (tools/check_menu_codes.py reads the rows in this layout). A code in no row does
// nothing.
constexpr CommandRow kTextLineToolsCommands[] = {
    {40, 40, DrawToolsLayerDirections, "DrawToolsLayerDirections", kRowPlain},
    {41, 41, SelectByClickOrRectangle, "SelectByClickOrRectangle", kRowPlain},
    {45, 45, SelectionMenu, "SelectionMenu", kRowPlain},
    {632, 632, UndoOrRedoInTools, "UndoOrRedoInTools", kRowPlain},
    {636, 636, UndoOrRedoInTools, "UndoOrRedoInTools", kRowPlain},
    {944, 944, EditToolTableOfToolsLayer, "EditToolTableOfToolsLayer", kRowPlain},
    {1092, 1092, RunToolsSettingsMenu, "RunToolsSettingsMenu", kRowPlain},
    {1102, 1102, RedrawToolsView, "RedrawToolsView", kRowPlain},
    {1105, 1105, ShowPlateInTools, "ShowPlateInTools", kRowPlain},
    {1106, 1106, ZoomOutInTools, "ZoomOutInTools", kRowPlain},
    {1107, 1107, ZoomByRectangleInTools, "ZoomByRectangleInTools", kRowPlain},
    {1111, 1111, ZoomToExtentsInTools, "ZoomToExtentsInTools", kRowPlain},
    {1306, 1306, ShowToolWidthPreview, "ShowToolWidthPreview", kRowPlain},
    {1353, 1353, SelectAllLines, "SelectAllLines", kRowPlain},
    {1354, 1354, ClearSelection, "ClearSelection", kRowPlain},
    {1356, 1356, DeleteSelectedLines, "DeleteSelectedLines", kRowPlain},
    {1357, 1357, MirrorSelectedLines, "MirrorSelectedLines", kRowPlain},
    {1358, 1358, MoveSelectedLinesFreely, "MoveSelectedLinesFreely", kRowPlain},
    {1359, 1359, MoveSelectedLinesInX, "MoveSelectedLinesInX", kRowPlain},
    {1360, 1360, MoveSelectedLinesInY, "MoveSelectedLinesInY", kRowPlain},
    {1368, 1368, SetSelectedLinesX, "SetSelectedLinesX", kRowPlain},
    {1369, 1369, SetSelectedLinesY, "SetSelectedLinesY", kRowPlain},
    {1698, 1698, GuideLineDefaultInTools, "GuideLineDefaultInTools", kRowPlain},
    {7926, 7926, MoveSelectedLinesToLayer, "MoveSelectedLinesToLayer", kRowPlain},
    {9921, 9922, ShowToolsBlockOfCode, "ShowToolsBlockOfCode", kRowPlain},
    {1355, 1355, CentreLinesOnContour, "CentreLinesOnContour", kRowPlain},
    {1367, 1367, ConvertSelectedLinesToLayers, "ConvertSelectedLinesToLayers", kRowPlain},
    {1370, 1370, AssignFontsByHeight, "AssignFontsByHeight", kRowPlain},
    {1320, 1332, ChangeSelectedLinesOfCode, "ChangeSelectedLinesOfCode", kRowPlain},
};

// A row covers a range of codes, so 1325 finds the row 1320 to 1332, and the routine reads the
// exact code from g_toolsCode. The former value is put back at the end, so a routine that runs
// another command still sees its own code afterwards.
void RunToolCommand(uint16_t code) {
    const CommandRow* row = FindCommandRow(kTextLineToolsCommands, code);
    if (!row) return;
    const uint16_t outer = g_toolsCode;
    g_toolsCode = code;
    RunTracedRow(*row, TCommandLoop::TextLineTools, code);
    g_toolsCode = outer;
}

}  // namespace

std::span<const CommandRow> TextLineToolsCommandTable() { return kTextLineToolsCommands; }

bool HaveSelection(bool warning) {
    if (!TextToolSelection.empty()) return true;
    if (warning)
        ShowWarning(GetMessageText(kMsgNoLineSelected, -80));
    else
        ShowErrorMessage(kMsgNoLineSelected);
    return false;
}

void WriteToolLine(int16_t n, const TTextLine& line, const TTextLineFrame& frame) {
    TFileVar f;
    if (!OpenSignTextFile(f)) return;
    if (WriteTextLineRecord(f, n, line)) {
        SeekFile(f, int64_t{kSignParamsSize} + int64_t{n - 1} * kTextLineRecordSize + kTextLineSize);
        int32_t done = 0;
        BlockWriteLong(f, &frame, kTextLineFrameSize, done);
    }
    CloseFileChecked(f);
}

void ResetTextLineTools() {
    // clear alone keeps the capacity, so shrink_to_fit asks for the memory to be given back
    // between two runs of the workspace.
    TextToolTable.clear();
    TextToolTable.shrink_to_fit();
    TextToolSelection.clear();
    TextToolSelection.shrink_to_fit();
}

void LoadTextToolTable() {
    // The parameters come first because LineCount sizes the table. The clamp keeps a damaged count
    // from producing a negative or oversized table.
    LoadSignParams();
    const int16_t count = std::clamp<int16_t>(+SignParams.LineCount, 0, kMaxTextLines);
    // The new entries are all unselected, so the selection list has to be emptied in the same
    // step.
    TextToolTable.assign(static_cast<size_t>(count), TTextToolEntry{});
    TextToolSelection.clear();
    for (int16_t n = 1; n <= count; ++n) {
        TTextLine line{};
        ReadTextLineFromFile(n, line);
        TTextToolEntry& e = TextToolTable[static_cast<size_t>(n - 1)];
        // A line without text keeps its place in the table with Valid at 0. Leaving it out would
        // shift the numbers of the lines behind it.
        if (IsTextLineActive(line)) {
            LayoutTextLine(SignParams, line, e.Frame, kCopyMode, PlateColour, false);
            e.Valid = 1;
            e.X = line.X;
            e.Y = line.Y;
            DrawEntry(e, false);
        }
    }
}

void RedrawSelection() {
    RefreshView(kViewMode);
    ShowSelection();
}

void SelectLine(int16_t n) {
    TTextToolEntry* e = Entry(n);
    // The test of Selected keeps a number from entering the list twice; a tool such as
    // MirrorSelectedLines would otherwise act on that line twice and cancel its own work.
    if (!e || e->Selected) return;
    e->Selected = 1;
    TextToolSelection.push_back(n);
    DrawEntry(*e, true);
}

void ClearSelection() {
    for (int16_t n : TextToolSelection) {
        if (TTextToolEntry* e = Entry(n)) {
            e->Selected = 0;
            if (e->Valid) {
                // The selection frame is drawn over in the plate colour, then DrawEntry puts the
                // marker back in the unselected colour. An entry without text has nothing on the
                // screen to erase.
                DrawTextLineFrame(e->Frame, kCopyMode, PlateColour);
                DrawEntry(*e, false);
            }
        }
    }
    TextToolSelection.clear();
}

void SelectAllLines() {
    // Lines that are already selected keep their place in the order; the others follow by
    // ascending number.
    for (int16_t n = 1; n <= static_cast<int16_t>(TextToolTable.size()); ++n)
        if (TextToolTable[static_cast<size_t>(n - 1)].Valid) SelectLine(n);
}

void SelectLinesInRect(float x1, float y1, float x2, float y2) {
    // The corners may come in any order, since a drag can run in any direction.
    const float minX = std::min(x1, x2), maxX = std::max(x1, x2), minY = std::min(y1, y2), maxY = std::max(y1, y2);
    for (int16_t n = 1; n <= static_cast<int16_t>(TextToolTable.size()); ++n) {
        const TTextToolEntry& e = TextToolTable[static_cast<size_t>(n - 1)];
        if (e.Valid && !e.Selected && e.X >= minX && e.X <= maxX && e.Y >= minY && e.Y <= maxY) SelectLine(n);
    }
}

int16_t NearestUnselectedLine(float x, float y, float within) {
    int16_t best = 0;
    // Starting from the limit with a strict comparison means that an anchor exactly at the limit
    // is not taken, and that of two equally near lines the lower number wins.
    float bestDistance = within;
    for (int16_t n = 1; n <= static_cast<int16_t>(TextToolTable.size()); ++n) {
        const TTextToolEntry& e = TextToolTable[static_cast<size_t>(n - 1)];
        // Selected lines are passed over, so clicks with Shift reach lines whose anchors coincide
        // one after the other: the first click takes the lower number, the next one the other
        // line.
        if (!e.Valid || e.Selected) continue;
        const float d = std::hypot(e.X - x, e.Y - y);
        if (d < bestDistance) {
            bestDistance = d;
            best = n;
        }
    }
    return best;
}

void SelectByClickOrRectangle() {
    // When the command was started by a click in the view, the button is already down and that
    // press is the start of the drag. Otherwise the press is awaited here.
    if (MouseButtons == 0 && !WaitForLeftButton()) return;
    if (MouseButtons != kMouseLeft) return;
    if (IsShiftUp()) ClearSelection();
    int16_t x0 = 0, y0 = 0;
    ReadMouse(x0, y0);
    const float wx0 = CursorWorldPos.X, wy0 = CursorWorldPos.Y;
    int16_t x1 = x0, y1 = y0;
    // The rectangle is on the screen from here on. Each change of position erases the old one
    // before drawing the new one, and the call after the loop erases the last, so no XOR remains.
    ToggleRubberBand(x0, y0, x1, y1);
    while (MouseButtons == kMouseLeft) {
        TrackCursorWithReadoutOrWait();
        int16_t x = 0, y = 0;
        ReadMouse(x, y);
        if (x != x1 || y != y1) {
            ToggleRubberBand(x0, y0, x1, y1);
            x1 = x;
            y1 = y;
            ToggleRubberBand(x0, y0, x1, y1);
        }
    }
    ToggleRubberBand(x0, y0, x1, y1);
    // The end point is converted from pixels, x from the left edge of the drawing area and y from
    // the bottom, as screen y grows downwards. With ViewMinX 100, left edge 200, scale 2 and x1
    // 260 the result is 100 + 60 / 2 = 130. The lower bound on the scale avoids a division by
    // zero.
    const float wx1 = ViewMinX + static_cast<float>(x1 - GraphicArea.X1) / std::max(ViewScaleX, 1e-6f);
    const float wy1 = ViewMinY + static_cast<float>(GraphicArea.Y2 - y1) / std::max(ViewScaleY, 1e-6f);
    // A drag of 6 pixels in both directions still counts as a click, one of 7 in either direction
    // as a rectangle. A click is judged from the point where the button went down.
    if (std::abs(x1 - x0) > kRectangleMinimum || std::abs(y1 - y0) > kRectangleMinimum) {
        SelectLinesInRect(wx0, wy0, wx1, wy1);
    } else {
        const int16_t n = NearestUnselectedLine(wx0, wy0, PixelsToWorld(kNearestPixels));
        if (n > 0) SelectLine(n);
    }
}

void MoveSelectedLinesBy(float dx, float dy) {
    // One snapshot before the first write holds the state of the whole selection before the move.
    TakeUndoSnapshot(kUndoSignTexts);
    for (int16_t n : TextToolSelection) {
        TTextToolEntry* e = Entry(n);
        if (!e) continue;
        e->X += dx;
        e->Y += dy;
        for (int i = 0; i < 8; i += 2) {
            e->Frame.Corners[i] += dx;
            e->Frame.Corners[i + 1] += dy;
        }
        WriteEntryLine(n, *e);
    }
}

void MoveSelectedLines(uint8_t mode) {
    if (!NeedSelection(false)) return;
    // The start: the anchor of the selected line nearest to the cursor.
    float startX = 0, startY = 0, best = std::numeric_limits<float>::max();
    for (int16_t n : TextToolSelection) {
        // The pointer is used without a test because SelectLine adds only numbers that have an
        // entry, and each reload of the table empties the list.
        const TTextToolEntry* e = Entry(n);
        const float d = std::hypot(e->X - CursorWorldPos.X, e->Y - CursorWorldPos.Y);
        if (d < best) {
            best = d;
            startX = e->X;
            startY = e->Y;
        }
    }
    // The offset of the cursor (snapped to the guide lines) as the mode allows it.
    auto offsetTo = [&](float x, float y, bool snap, float& dx, float& dy) {
        if (snap) {
            TVectorRecord point{0, x, y, 0};
            SnapPointToGuideLines(point);
            x = point.X;
            y = point.Y;
        }
        dx = x - startX;
        dy = y - startY;
        // Free mode without Shift keeps just the larger component: an offset of (10, 3) becomes
        // (10, 0), and with equal amounts x is kept. Holding Shift allows both directions.
        if (mode == 0 && !IsShiftUp()) (std::fabs(dx) >= std::fabs(dy) ? dy : dx) = 0;
        if (mode == 1) dy = 0;
        if (mode == 2) dx = 0;
    };
    ShowStatusText(GetMessageText(kMsgMoveTarget, -80));
    std::string typed;
    TrackUntilButtonsReleased();
    float shownX = 0, shownY = 0;
    // The outlines are shown once at offset 0, because the loop toggles only when the offset
    // changes. Each change erases at the old offset and draws at the new one, so shownX and shownY
    // must match what is on the screen.
    ToggleMovedSelection(shownX, shownY);
    do {
        EditStatusLineText(typed);
        float dx = 0, dy = 0;
        offsetTo(CursorWorldPos.X, CursorWorldPos.Y, true, dx, dy);
        if (dx != shownX || dy != shownY) {
            ToggleMovedSelection(shownX, shownY);
            shownX = dx;
            shownY = dy;
            ToggleMovedSelection(shownX, shownY);
        }
    } while (MouseButtons == 0);
    // The outlines come off before either way out, cancelled or accepted.
    ToggleMovedSelection(shownX, shownY);
    const bool take = MouseButtons == kMouseLeft;
    RestoreStatusLine();
    if (!take) {
        TrackUntilButtonsReleased();
        return;  // everything stays where it was
    }
    float dx = 0, dy = 0;
    // Typed input is the absolute target of the start anchor, split at the first blank, comma or
    // semicolon. With the start at (100, 40), "120,45" gives the offset (20, 5), which free mode
    // without Shift reduces to (20, 0).
    const size_t split = typed.find_first_of(" ,;");
    // Both error positions start at 1, so text without a separator counts as not typed and the
    // cursor position is used.
    int16_t e1 = 1, e2 = 1;
    float a = 0, b = 0;
    if (split != std::string::npos) {
        a = EvaluateNumberEntry(typed.substr(0, split), e1);
        b = EvaluateNumberEntry(typed.substr(split + 1), e2);
    }
    if (e1 == 0 && e2 == 0)
        offsetTo(a, b, false, dx, dy);
    else
        offsetTo(CursorWorldPos.X, CursorWorldPos.Y, true, dx, dy);
    MoveSelectedLinesBy(dx, dy);
    TrackUntilButtonsReleased();
    RedrawSelection();
}

void SetSelectedLinesTo(uint8_t axis, float value) {
    TakeUndoSnapshot(kUndoSignTexts);
    for (int16_t n : TextToolSelection) {
        TTextToolEntry* e = Entry(n);
        if (!e) continue;
        (axis == 0 ? e->X : e->Y) = value;
        WriteEntryLine(n, *e);
        // The record is read back because the entry lacks the fields the layout needs; the layout
        // then renews the frame that RedrawSelection draws.
        TTextLine line{};
        ReadTextLineFromFile(n, line);
        LayoutTextLine(SignParams, line, e->Frame, kCopyMode, PlateColour, false);
    }
}

void SetSelectedLinesCoordinate(uint8_t axis) {
    if (!NeedSelection(false)) return;
    float value = 0;
    // Cancelling leaves before SetSelectedLinesTo, so neither a snapshot nor a write takes place.
    if (!TakeValueOrClick(GetMessageText(axis == 0 ? kMsgNewX : kMsgNewY, -80), axis, value)) return;
    SetSelectedLinesTo(axis, value);
    RedrawSelection();
}

void MirrorSelectedLines() {
    if (!NeedSelection(true)) return;
    TakeUndoSnapshot(kUndoSignTexts);
    for (int16_t n : TextToolSelection) {
        TTextLine line{};
        ReadTextLineFromFile(n, line);
        // Both values change sign together: a factor of 0.8 with width 120 becomes -0.8 with -120.
        // Mirroring a second time restores them.
        line.WidthFactor = -line.WidthFactor;
        line.Width = -line.Width;
        WriteTextLine(n, line);
        if (TTextToolEntry* e = Entry(n)) LayoutTextLine(SignParams, line, e->Frame, kCopyMode, PlateColour, false);
    }
    RedrawSelection();
}

void DeleteSelectedLines() {
    if (!NeedSelection(true)) return;
    TakeUndoSnapshot(kUndoSignTexts);
    for (int16_t n : TextToolSelection) {
        TTextLine line{};
        ReadTextLineFromFile(n, line);
        // Only the text is emptied. The record stays in the file so that the numbers of the other
        // lines, and with them the table, remain right while the workspace runs.
        line.Text = "";
        TFileVar f;
        if (OpenSignTextFile(f)) {
            WriteTextLineRecordClearingFrame(f, n, line);
            CloseFileChecked(f);
        }
        if (TTextToolEntry* e = Entry(n)) {
            // An entry that is no longer valid is what makes RunTextLineTools pack the file at the
            // end.
            e->Valid = 0;
            e->Selected = 0;
        }
    }
    TextToolSelection.clear();
    RedrawSelection();
}

void MoveSelectedLinesToLayer() {
    // The layer is chosen before the selection is checked, so the choice also takes effect when no
    // line is selected.
    SelectActiveLayer(true);
    if (!NeedSelection(false)) return;
    TakeUndoSnapshot(kUndoSignTexts);
    for (int16_t n : TextToolSelection) {
        TTextLine line{};
        ReadTextLineFromFile(n, line);
        if (line.Layer != CurrentLayer) {
            line.Layer = CurrentLayer;
            WriteTextLine(n, line);
        }
    }
    RedrawSelection();
}

namespace {

// A repaint of the window draws again what the tools show over the view: the marks of the
// editor's current line that stood on the screen (drawn inverting, so their flags are
// cleared before they are drawn again), then the lines' anchors and the frames of the
// selected lines.
void RepaintTextLineTools() {
    const bool position = PositionMarkShown != 0;
    const bool block = TextBlockBounds.Shown != 0;
    const float x = PositionMarkX, y = PositionMarkY;
    // The shown flags are cleared because the repaint has already removed the marks; with them
    // set, the drawing routines would first try to erase marks that are gone.
    PositionMarkShown = 0;
    TextBlockBounds.Shown = 0;
    if (block) ShowTextBlock(CurrentTextLineNumber);
    if (position) MovePositionMark(x, y);
    ShowSelection();
}

}  // namespace

void RunTextLineTools(int16_t lineNumber) {
    WorkspaceMode = kTextToolsWorkspaceMode;
    GraphicToolbarMode = 3;
    SetMenuBarFlagsHook(0);
    SetMenuBarFlagsHook(2);
    SwitchToArrowCursor();
    LoadTextToolTable();
    const TWorkspaceRepaint repaint{RepaintTextLineTools};
    // Remembered now, because the table is emptied before the message about missing lines is
    // decided.
    const bool any = !TextToolTable.empty();
    if (any) {
        SelectLine(lineNumber);
        // Code 0 has no row, so the first pass runs no tool and goes straight to the wait.
        CommandCode = 0;
        for (;;) {
            RunToolCommand(CommandCode);
            // The end codes are tested twice: a tool can set one while it runs, and the wait can
            // bring one from the menu.
            if (CommandCode == kEndOfEditor || CommandCode == kBackToEditor) break;
            ReportCalcError();
            CalcErrorCode = 0;
            // Preset before the wait, so that code 41, the selection by click or rectangle, runs
            // unless the wait sets another code.
            CommandCode = 41;
            EnterDefaultCommandMode();
            TrackUntilButtonsReleased();
            WaitForCommandHook();
            if (CommandCode == kEndOfEditor || CommandCode == kBackToEditor) break;
        }
    }
    // Lines deleted here and lines that were already empty at loading both count. Packing
    // renumbers the lines, so it has to wait until the loop is over, and the parameters are read
    // again for the new count.
    const bool anyInvalid =
        std::any_of(TextToolTable.begin(), TextToolTable.end(), [](const TTextToolEntry& e) { return !e.Valid; });
    if (anyInvalid) {
        PackTextLines();
        LoadSignParams();
    }
    ResetTextLineTools();
    if (!any) ShowErrorMessage(kMsgNoLines);
    if (CommandCode == kEndOfEditor) {
        GraphicToolbarMode = 1;
    } else {
        GraphicToolbarMode = 2;
        SetMenuBarFlagsHook(2);
    }
    WorkspaceMode = 5;
}

}  // namespace zevo
