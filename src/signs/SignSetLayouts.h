// The text lines of a sign set: where each line of a rows sign or of a column set
// stands, the rewriting of the sign text "HS01.TMP" into either layout, and the numbered
// boxes that show the lines of a laid-out sign.
//
// A rows sign has RowCount lines, one per row of the row table. A column set has
// CountMatrixLines lines: the header (line 0, when HeaderHeight > 0), the signs column by
// column, top to bottom, and the footer (the last line, when FooterHeight > 0).
//
// Rewriting keeps the texts of the existing lines: line i gets its position, height,
// width, line spacing, alignment and the set's font. The first invalid or cut-short line
// and all behind it are dropped; missing lines are made from the default text line of
// section 38 with the placeholder text of one character 1. No message is shown.
#pragma once

#include <cstdint>

#include "core/ScreenLayout.h"
#include "core/TextSections.h"
#include "signs/SignSetStore.h"

namespace zevo {

// The text of a line made by a sign set: one character of code 1.
inline constexpr char kSignLinePlaceholder[] = "\x01";

// Where a line of a sign stands.
struct TSignLineSpot {
    float X = 0, Y = 0;
    float Height = 0;
    float Width = 0;     // the line's width (kind 'T')
    float Spacing = 0;   // the line spacing, tenths of the height
    uint8_t Alignment = 'Z';
};

// Line i (0-based) of a rows sign moved by (dx, dy): x at the left margin, the right
// margin or the middle of the usable width by RowAlignment 'L', 'R' or another letter;
// y = PlateHeight - MarginTop + dy - the heights and gaps of the rows above - height(i) -
// gap(i) / 2; width the usable width; spacing (gap + height) x 10 / height.
TSignLineSpot ColumnLinePosition(const TSignSetParams& p, const TSignRowItem* rows, int i, float dx, float dy);
// ColumnCount x SignsPerColumn, one more with a header and one more with a footer.
int32_t CountMatrixLines(const TSignSetParams& p);
// Line i of a column set with the line gap g and the line height h of its signs (not
// moved): the header under the top margin and the footer on the bottom margin, centred
// over the usable width; sign k of column c under the header area, k (h + g) down, at
// its column's left edge, right edge or middle by the column's letter. Spacing (g + h) x
// 10 / h.
TSignLineSpot MatrixLinePosition(const TSignSetParams& p, const TSignColumnItem* columns, int i, float g, float h);

// The fields a sign-set line takes from its spot and the settings: position, height, line
// spacing, kind 'T' with the spot's width, alignment, no arc or rotation, direction 'P',
// the set's font (first 12 characters), CurrentLayer, and the placeholder text when its
// text is empty.
void ApplySignLineSpot(TTextLine& line, const TSignLineSpot& spot, const TSignSetParams& p);
// A new line of a sign set: the model (the default line of section 38) with case 'K',
// width factor 1, no slant, spacing 2.5, the placeholder text, and the spot's fields.
TTextLine NewSignSetLine(const TTextLine& model, const TSignLineSpot& spot, const TSignSetParams& p);

// Rewrites "HS01.TMP" as a rows sign (RowCount lines) or as a column set
// (CountMatrixLines lines, with the line gap and height of its signs).
void LayOutSignColumns(const TSignRowItem* rows, const TSignSetParams& p);
void LayOutSignMatrix(const TSignColumnItem* columns, const TSignSetParams& p, float g, float h);

// Every text line of "HS01.TMP" (up to the first invalid line or one on a layer above
// 50): its frame is laid out and drawn, the box of the frame filled light red, outlined
// in colour 3 and labelled (DrawLineBoxLabel).
void ShowSignTextBoxes();
// The label of a box (world mm) when it is more than 9 pixels high on the screen: "<",
// the number three digits wide with leading zeros and ">" above its lower-left corner, a
// marker at the left end, right end or middle for the letters 'L', 'R' and 'Z' (none for
// another letter), and its width "x" height with 3 decimals when that text fits.
void DrawLineBoxLabel(int number, const TWorldRect& box, uint8_t letter);
// "<", the number 3 wide with leading zeros, ">".
std::string SignLineNumberText(int number);

}  // namespace zevo
