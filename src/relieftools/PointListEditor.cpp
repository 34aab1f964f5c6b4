/*
 * Shows vector records as a table of X, Y and Z cells in a popup panel and edits them directly in
 * the caller's array. PointListLayout turns text columns and rows into pixel rectangles; drawing
 * and Clicked both rely on that geometry, so they must change together. EditPointList runs one
 * entry field at a time, turns its exit or a mouse click into a code, and lets MovePointListCursor
 * choose the next cell. The rows are painted again only when that call reports scrolling. A page
 * shows one line more than the rows argument says.
 */
#include "relieftools/PointListEditor.h"

#include <algorithm>

#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NamedBitmaps.h"
#include "core/NumberFormat.h"
#include "core/ScreenPixels.h"
#include "platform/Dc.h"
#include "ui/BitmapButtons.h"
#include "ui/EntryFields.h"
#include "ui/PanelFaces.h"
#include "ui/Panels.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

// One set of codes serves the entry field and Clicked, so MovePointListCursor need not know
// whether a key or the mouse caused the move.
constexpr uint8_t kNextField = kExitAccept, kCancel = kExitCancel, kUp = 4, kDown = 5, kPageDown = 6, kPageUp = 7,
                  kOk = 8, kCtrlRight = 121, kCtrlLeft = 122;
constexpr int16_t kScrollSize = 17;
// One pixel less than the spacing of the cells, which is 14 columns of 8 pixels (112) across and
// 16 pixels down, so neighbouring cells never share a pixel.
constexpr int16_t kCellWidth = 111, kCellHeight = 15;
constexpr float kLimit = 9999.999f;
constexpr const char* kCellNames[3] = {"X =", "Y =", "Z ="};

int16_t Short(int v) { return static_cast<int16_t>(v); }

// The records are packed: their fields are read and written by value.
float FieldOf(const TVectorRecord& r, int32_t field) { return field == 0 ? r.X : field == 1 ? r.Y : r.Z; }
// A field number other than 0 or 1 means Z, as in FieldOf and in the order of kCellNames.
void SetField(TVectorRecord& r, int32_t field, float value) {
    if (field == 0) r.X = value;
    else if (field == 1) r.Y = value;
    else r.Z = value;
}

// The text column of the label of field f.
int16_t CellColumn(const TPointListLayout& l, int32_t field) {
    // With Left 80 the cells start at columns 19, 33 and 47. The 8 leaves room for the index
    // label, which starts at column 12.
    return Short(l.Left / 8 + 1 + 8 + 14 * field);
}
// The text row of the i-th row shown (1 .. rows + 1).
int16_t RowOf(const TPointListLayout& l, int32_t i) { return Short(l.Top / 16 + 2 + i); }

std::string IndexLabel(int32_t index) {
    // Pads to four digits: 7 becomes "#0007:". A longer number is not cut, and the first record is
    // number 0.
    std::string digits = std::to_string(index);
    if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
    return "#" + digits + ":";
}

void DrawRows(const TPointListLayout& l, const TPointListCursor& c, int32_t count, const TVectorRecord* records,
              int16_t rows) {
    for (int32_t i = 1; i <= rows + 1; ++i) {
        const int32_t index = c.First + i - 1;
        const int16_t row = RowOf(l, i);
        if (index >= count) {
            // Clears the row, since a scroll may have left an older record there. The 48 blanks
            // reach from the label to the ninth value character of the Z cell.
            WriteTextCell(Short(l.Left / 8 + 2), row, std::string(48, ' '), kColourWhite, kColourBlack);
            continue;
        }
        WriteTextCell(Short(l.Left / 8 + 2), row, IndexLabel(index), kColourWhite, kColourBlack);
        const TVectorRecord& r = records[index];
        const float values[3] = {r.X, r.Y, r.Z};
        for (int32_t f = 0; f < 3; ++f)
            WriteTextCell(CellColumn(l, f), row, std::string(kCellNames[f]) + " " + FormatNumber(9, 3, values[f]),
                          kColourWhite, kColourBlack);
    }
}

void DrawTable(const TPointListLayout& l, const std::string& title) {
    DrawPanelBox(l.Left, l.Top, l.Right, l.Bottom, " ");
    SetDrawColour(kColourWhite);
    DrawLabelText(l.Left + 8, l.Top + 10, title);
    DrawFieldFrame(l.Left + 8, l.Top + 32, l.Right - 8, l.Bottom - 8, 4);
    if (l.ScrollBar) {
        FillRectangleRgb(l.Right - 26, l.Top + 33, l.Right - 9, l.Bottom - 9, ColourNumberToColorRef(kColourFace));
        // These rectangles serve the drawing only. Clicks are tested against l.Scroll, so
        // PointListLayout must place the buttons where this call paints them.
        TScreenRect s[4];
        LayoutScrollButtons(Short(l.Right - 9), Short(l.Top + 33), Short(l.Bottom - 9), kScrollSize, s[0], s[1], s[2],
                            s[3]);
    }
    TScreenRect ok = l.Ok, cancel = l.Cancel;
    DrawButton("", cancel, kColourFace, kColourBlack, false);
    DrawBitmapResource(cancel.X1 + 3, cancel.Y1 + 3, 16, 16, "Abbruch", platform::SRCCOPY);
    DrawButton("", ok, kColourFace, kColourBlack, false);
    DrawBitmapResource(ok.X1 + 3, ok.Y1 + 3, 16, 16, "OK", platform::SRCCOPY);
}

bool Inside(const TScreenRect& r, int x, int y) { return x >= r.X1 && x <= r.X2 && y >= r.Y1 && y <= r.Y2; }

// What a left click at (x, y) means: an exit code, or a cell that becomes current
// (exit 0 and the cursor moved).
uint8_t Clicked(const TPointListLayout& l, TPointListCursor& c, int32_t count, int16_t rows, int x, int y) {
    // Inside counts both edges, and Ok ends on the column where Cancel begins (Right - 26).
    // Testing Cancel first gives it that column.
    if (Inside(l.Cancel, x, y)) return kCancel;
    if (Inside(l.Ok, x, y)) return kOk;
    if (l.ScrollBar) {
        // In the order of l.Scroll from top to bottom: line up, page up, page down, line down.
        const uint8_t codes[4] = {kUp, kPageUp, kPageDown, kDown};
        for (int i = 0; i < 4; ++i)
            if (Inside(l.Scroll[i], x, y)) return codes[i];
    }
    for (int32_t i = 1; i <= rows + 1 && c.First + i - 1 < count; ++i)
        for (int32_t f = 0; f < 3; ++f) {
            const int x1 = 8 * CellColumn(l, f), y1 = 16 * RowOf(l, i);
            if (x >= x1 && x < x1 + kCellWidth && y >= y1 && y < y1 + kCellHeight) {
                // The clicked row is already visible, so First stays and the 0 returned causes no
                // further move.
                c.Record = c.First + i - 1;
                c.Field = f;
                return 0;
            }
        }
    // A click beside all targets, or on an empty row, leaves the cursor alone and editing goes on
    // in the same cell.
    return 0;
}

}  // namespace

TPointListLayout PointListLayout(int16_t column, int16_t width, int16_t row, int32_t count, int16_t rows) {
    TPointListLayout l;
    l.ScrollBar = count > rows;
    l.Left = Short(8 * column);
    // Column 10 and width 50 give Left 80 and Right 512, or 529 with the scroll bar.
    l.Right = Short(8 * column + 8 * width + 32 + (l.ScrollBar ? 17 : 0));
    l.Top = Short(16 * row);
    // The five extra text rows hold the title, the frame margins and the additional line shown.
    // Row 5 with rows 10 gives Top 80 and Bottom 319.
    l.Bottom = Short(16 * row + 16 * (rows + 5) - 1);
    l.Cancel = TScreenRect{1, Short(l.Right - 26), Short(l.Top + 4), Short(l.Right - 4), Short(l.Top + 26)};
    l.Ok = TScreenRect{1, Short(l.Right - 48), Short(l.Top + 4), Short(l.Right - 26), Short(l.Top + 26)};
    if (l.ScrollBar) {
        const int16_t right = Short(l.Right - 9), left = Short(right - kScrollSize), top = Short(l.Top + 33),
                      bottom = Short(l.Bottom - 9);
        // Two buttons hang from the top and two stand on the bottom, so the free space of a taller
        // table lies between them.
        const auto rect = [&](int y1) { return TScreenRect{1, left, Short(y1), right, Short(y1 + kScrollSize)}; };
        l.Scroll[0] = rect(top);
        l.Scroll[1] = rect(top + kScrollSize);
        l.Scroll[2] = rect(bottom - 2 * kScrollSize);
        l.Scroll[3] = rect(bottom - kScrollSize);
    }
    return l;
}

// Moves the current cell and scrolls it into view. Returns true only when First changed, meaning
// that the rows must be painted again.
bool MovePointListCursor(TPointListCursor& c, uint8_t exitCode, int32_t count, int16_t rows) {
    if (count <= 0) return false;
    const int32_t shown = rows + 1;
    const int32_t first = c.First;
    const auto down = [&] {
        if (c.Record < count - 1) ++c.Record;
    };
    const auto up = [&] {
        if (c.Record > 0) --c.Record;
    };
    switch (exitCode) {
        case kNextField:
        case kCtrlRight:
            // Goes on through X, Y and Z and then to X of the next record. At Z of the last record
            // nothing moves.
            if (c.Field < 2) {
                ++c.Field;
            } else if (c.Record < count - 1) {
                c.Field = 0;
                down();
            }
            break;
        case kCtrlLeft:
            if (c.Field > 0) {
                --c.Field;
            } else if (c.Record > 0) {
                c.Field = 2;
                up();
            }
            break;
        case kDown: down(); break;
        case kUp: up(); break;
        case kPageDown: c.Record = std::min(c.Record + shown, count - 1); break;
        case kPageUp: c.Record = std::max(c.Record - shown, 0); break;
        // Covers the 0 of a cell click, where Clicked has already set the cursor.
        default: return false;
    }
    // A page moves the rows shown by a page; otherwise they scroll only as far as the
    // current record needs.
    if (exitCode == kPageDown || exitCode == kPageUp)
        c.First = std::clamp(c.First + (exitCode == kPageDown ? shown : -shown), 0, std::max(0, count - shown));
    // Scrolls by the least that brings the record into view: with 10 lines shown, First 0 and
    // Record 10, First becomes 1.
    if (c.Record < c.First) c.First = c.Record;
    if (c.Record >= c.First + shown) c.First = c.Record - shown + 1;
    return c.First != first;
}

bool EditPointList(int16_t column, int16_t width, int16_t row, int32_t count, TVectorRecord* records,
                   const std::string& title, int16_t rows) {
    const TPointListLayout l = PointListLayout(column, width, row, count, rows);
    TPopupPanel panel;
    panel.X1 = l.Left, panel.Y1 = l.Top, panel.X2 = l.Right, panel.Y2 = l.Bottom;
    panel.Rows = Short(rows + 5);
    HideSoftwareCursor();
    OpenPanel(panel);
    DrawTable(l, title);
    TPointListCursor c;
    DrawRows(l, c, count, records, rows);
    SwitchToArrowCursor();
    uint8_t result = 0;
    // An empty list skips the loop, so the panel closes at once and the result is false.
    while (count > 0 && result == 0) {
        const int32_t shownRow = c.Record - c.First + 1;
        float value = FieldOf(records[c.Record], c.Field);
        uint8_t exitCode = 0;
        // Starts four columns into the cell, behind the "X = " text, so the label stays visible
        // during entry.
        EditFloatField(value, Short(CellColumn(l, c.Field) + 4), RowOf(l, shownRow), kLimit, -kLimit, 3, exitCode);
        // Entries go into the caller's array one by one. A later cancel discards only the field
        // being edited, and the false returned does not restore earlier ones.
        if (exitCode != kCancel) SetField(records[c.Record], c.Field, value);
        ReadMouseAfterField();
        if ((MouseButtons & kMouseLeft) != 0) {
            // The cursor position is read after the button is released. A click replaces the exit
            // code of the field, whose value has been stored by then.
            WaitMouseButtonsUp();
            const uint8_t clicked = Clicked(l, c, count, rows, CursorX, CursorY);
            exitCode = clicked;
        }
        if (exitCode == kCancel || exitCode == kOk) {
            result = exitCode;
            break;
        }
        // Without scrolling only the entry field moves on to the new cell; the rest of the table
        // stays as painted.
        if (MovePointListCursor(c, exitCode, count, rows)) DrawRows(l, c, count, records, rows);
    }
    ClosePanel(panel);
    return result == kOk;
}

}  // namespace zevo
