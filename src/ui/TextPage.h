// The text page: the content the display window (ui/D_Fenster.h) shows for help topics
// and text lists, drawn with the program's fonts and pictures.
//
// The first character of a line is its marker: "!" a highlighted line in colour 12, "|"
// a line in colour 1, "%" a line in the fixed-pitch screen font, "&" a picture line; the
// marker itself is not shown. Any other line is shown whole, in black, in the label
// font. Text rows are 14 pixels high.
//
// A picture line is "&", the name of a bitmap resource up to the first blank, then its
// width and height in pixels separated by blanks; without readable numbers the picture
// is 256 x 80 pixels and takes 6 rows, a readable height takes height / 14 rows rounded
// up.
#pragma once

#include <cstdint>
#include <string>

#include "core/ShortString.h"

namespace zevo {

inline constexpr int kTextPageLines = 401;
inline constexpr int kTextPageRowHeight = 14;

struct TTextPage {
    int16_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;  // the page in pixels; X1 and Y1 are 0
    ShortString<40> Title;                  // the window caption
    int32_t ExtraFlag = 0;                  // always 0
    int32_t LineCount = 0;
    ShortString<100> Lines[kTextPageLines];  // line 1 first
    int16_t TextX = 8, TextY = 14;           // where the first text row starts
    uint8_t Scrolls = 0;                     // 1: more rows than the window shows
};

// The page (at most one); nullptr when there is none.
extern TTextPage* TextPage;

// Builds the page from a topic line (the title is its characters 7 to 24 between two
// "'") and the lines (at most 401 are taken, each cut to 100 characters): its width from
// the widest line (at least the title's), its height from the rows, at most
// ScreenHeight div 14 - 4 and 45 rows; a page with more rows scrolls and is 18 pixels
// wider. Waits until no mouse button is held and hides the software cursor.
void OpenTextPage(const std::string& topicLine, int16_t count, const ShortString<100>* lines);
// The layout for the display window: height, width, left and top of the page, the
// vertical scroll range ((LineCount + 2) x 14 - 1 when it scrolls, else 0), the caption
// cut to maximumLength and the extra flag. Without a page nothing is set.
void GetTextPageLayout(int32_t& height, int32_t& width, int32_t& left, int32_t& top, int32_t& scrollRange,
                       std::string& caption, size_t maximumLength, int32_t& extraFlag);
// Draws the page on DrawDC: the light yellow ground, the pale logo at the lower right
// and the lines by their markers. Without a page nothing is drawn.
void PaintTextPage();
// A click changes nothing: always 0.
int32_t TextPageClick(uint8_t buttons, int32_t x, int32_t y);
// Releases the page.
void CloseTextPage();

// Reads a picture line: the name (at most maximumLength characters), the rows, the height
// and the width, as described above. A number is stored as read even when more follows
// it; a width without a height behind it leaves the defaults of the rows.
void ParsePictureLine(const std::string& line, std::string& name, size_t maximumLength, int16_t& rows, int16_t& height,
                      int16_t& width);

void ResetTextPage();

}  // namespace zevo
