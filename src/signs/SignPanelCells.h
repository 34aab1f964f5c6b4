// What the two sign layout panels (rows and columns) draw alike: the value and label cells
// of their text grid, the font field, the plate preview with its boxes and margin
// dimensions, and the panel's place beside the graphic area.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Colours.h"
#include "core/ScreenLayout.h"
#include "signs/SignSetStore.h"
#include "ui/Panels.h"

namespace zevo {

// A value cell: the text in colour on white, then the copy mode back.
void WriteSignPanelValue(int16_t column, int16_t row, const std::string& text, uint16_t colour = kColourBlack);
// A label in black at a text cell.
void DrawSignPanelLabel(int16_t column, int16_t row, const std::string& text);
// The screen rectangle of width text cells from (column, row).
TScreenRect SignPanelCellRect(int16_t column, int16_t row, int16_t width);
// The font file as the font field shows it: the base name, 13 characters.
std::string SignFontFieldText(const TSignSetParams& p);
// The font file of the settings: a string of up to 40 characters at offset 24 whose first
// 12 are the FontFile field.
void SetSignFontFileName(TSignSetParams& p, const std::string& name);
// The preview: the plate filled and framed, each box filled, outlined and labelled with
// its number in the alignment letter, and the four margins dimensioned.
void DrawSignPlatePreview(const TSignSetParams& p, const std::vector<TWorldRect>& boxes, uint8_t alignment);
// The fields of a sign panel: settings from FirstField to TableField - 1, then TableLines
// lines of three table fields from TableField.
struct TSignPanelFields {
    int16_t FirstField = 0;
    int16_t TopField = 0;  // the first setting that arrow up still leaves
    int16_t TableField = 0;
    int16_t TableLines = 0;
    uint8_t PageDownExit = 0, PageUpExit = 0;
};
// The next field after the exit code of the field: Enter and Tab go on (scrolling the table
// at its last field), the arrows move by a line, the page exits scroll by a page, Shift+Tab
// goes back. firstLine is the table's first line and count the lines in use; scrollBy
// moves the first line by its argument.
void MoveSignPanelField(int16_t& field, uint8_t exitCode, int32_t firstLine, int32_t count,
                        const TSignPanelFields& fields, const std::function<void(int32_t)>& scrollBy);
// The panel set at the right edge of the screen below the graphic area's top, opened, and
// the status line cleared.
void OpenSignPanel(TPopupPanel& panel);
// The panel closed and the plate with its texts drawn again from the stored settings.
void CloseSignPanel(TPopupPanel& panel);

}  // namespace zevo
