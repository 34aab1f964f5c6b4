// The text-line tools: a workspace inside the text line editor (WorkspaceMode 261, side
// menu block 21) that works on a selection of several lines of the sign text at once.
//
// The line table holds, for every line of "HS01.TMP", its frame as last laid out, whether
// it is selected, whether it is valid (has text) and its anchor. The selection keeps the
// selected line numbers in the order of selection, each at most once. Tools that write
// take an undo snapshot of the sign text first; tools without a selection show message
// 1249 and do nothing. Deleted lines stay in the file as empty lines until the workspace
// ends, which then removes them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/CommandTable.h"
#include "text/SignText.h"

namespace zevo {

inline constexpr uint16_t kTextToolsWorkspaceMode = 261;
inline constexpr int16_t kTextToolsMenuBlock = 21;
inline constexpr int16_t kMsgNoLineSelected = 1249;

struct TTextToolEntry {
    TTextLineFrame Frame{};
    uint8_t Selected = 0;
    uint8_t Valid = 0;
    float X = 0, Y = 0;
};

// ---- Module state (for the time of the workspace) -------------------------------------------

// Entry n - 1 for line n.
extern std::vector<TTextToolEntry> TextToolTable;
// Line numbers in the order of selection.
extern std::vector<int16_t> TextToolSelection;

void ResetTextLineTools();

// Reads every line of "HS01.TMP" into the table (lines with text laid out and valid).
void LoadTextToolTable();
// Runs the workspace; a line number above 0 starts selected.
void RunTextLineTools(int16_t lineNumber);
// The workspace's command table (core/CommandTable.h): each code runs the routine of its
// row (noted in the routine trace as TCommandLoop::TextLineTools); for the menu check and
// the crawl.
std::span<const CommandRow> TextLineToolsCommandTable();

// ---- Selection ---------------------------------------------------------------------------

void SelectLine(int16_t n);
void ClearSelection();
void SelectAllLines();
// Every valid unselected line whose anchor lies in the rectangle (edges included).
void SelectLinesInRect(float x1, float y1, float x2, float y2);
// The valid unselected line whose anchor is nearest to (x, y) and nearer than the
// distance; 0 when none.
int16_t NearestUnselectedLine(float x, float y, float within);
// A click or a dragged rectangle: a rectangle wider or higher than 6 pixels selects the
// lines inside, otherwise the nearest line (within 20 pixels). Without Shift the
// selection is cleared first.
void SelectByClickOrRectangle();

// ---- Tools -------------------------------------------------------------------------------

// Moves every selected line by (dx, dy) (anchors and frames) and writes it.
void MoveSelectedLinesBy(float dx, float dy);
// Interactive move: mode 0 free, 1 along x only, 2 along y only.
void MoveSelectedLines(uint8_t mode);
// axis 0: x, 1: y of every selected line's anchor := value; records written.
void SetSelectedLinesTo(uint8_t axis, float value);
// Interactive: the value typed, or the coordinate of the click.
void SetSelectedLinesCoordinate(uint8_t axis);
void MirrorSelectedLines();
void DeleteSelectedLines();
void MoveSelectedLinesToLayer();
// The view redrawn, then the selection.
void RedrawSelection();

// True when lines are selected; otherwise message 1249 (a warning, or an error box).
bool HaveSelection(bool warning);
// Writes line n and its frame into "HS01.TMP".
void WriteToolLine(int16_t n, const TTextLine& line, const TTextLineFrame& frame);

}  // namespace zevo
