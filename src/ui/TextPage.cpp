/*
 * Keeps a single page of marked lines, measures it and paints it. OpenTextPage copies the lines
 * into the shared TextPage and fixes the page size; GetTextPageLayout and PaintTextPage only read
 * that page and do nothing until it exists. Measuring, the logo test and painting each walk the
 * lines by marker and take picture sizes from ParsePictureLine, so a change to the row count of a
 * marker has to be made in all three walks.
 */
#include "ui/TextPage.h"

#include <algorithm>

#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NamedBitmaps.h"
#include "core/ScreenPixels.h"
#include "platform/BitmapFiles.h"
#include "ui/BitmapButtons.h"

namespace zevo {

// Owned by this code: OpenTextPage allocates it and also frees the page before it, so a pointer to
// the old page must not be kept across that call.
TTextPage* TextPage = nullptr;

void ResetTextPage() {
    delete TextPage;
    TextPage = nullptr;
}

namespace {

constexpr uint16_t kHighlightColour = 12;
constexpr uint16_t kBlueColour = 1;
constexpr uint32_t kPageGround = platform::MakeColour(255, 255, 180);
constexpr float kLogoLightening = 3.0f;
constexpr int kMaxPageRows = 45;
constexpr int kScrollBarRoom = 18;

// An empty line gives '\0' and so falls into the default cases; it never reaches the substr(1)
// calls, which would throw on an empty string from a position past its end.
char Marker(const ShortString<100>& line) { return line.empty() ? '\0' : line.chars[0]; }

// The logo's place in the lower right of the page (as DrawLogoPicture puts it) and whether
// a line of the page reaches into it: the logo is drawn only where it covers no text.
constexpr int kLogoWidth = 97, kLogoHeight = 60, kLogoMargin = 15;

// bottom is the height of the whole painted page, not of the visible window. With X2 = 400 and 10
// plain lines, bottom is 167 and the logo spans x 288 to 385 and y 92 to 152. A text wider than
// 280 pixels then touches it from row 5 (y 84 to 97) on, but not in row 4 (y 70 to 83).
bool TextReachesLogo(const TTextPage& page, int bottom) {
    const int lx1 = page.X2 - kLogoWidth - kLogoMargin, lx2 = page.X2 - kLogoMargin;
    const int ly1 = page.Y1 + bottom - kLogoHeight - kLogoMargin, ly2 = page.Y1 + bottom - kLogoMargin;
    int row = 0;
    for (int i = 0; i < page.LineCount; ++i) {
        const std::string text = page.Lines[i].str();
        const char m = Marker(page.Lines[i]);
        const int y1 = page.TextY + kTextPageRowHeight * row;
        int width = 0, rows = 1;
        if (m == '&') {
            std::string name;
            int16_t pictureRows, height, pictureWidth;
            ParsePictureLine(text, name, 255, pictureRows, height, pictureWidth);
            width = pictureWidth;
            rows = pictureRows;
        } else if (m == '%') {
            width = 8 * static_cast<int>(text.size() - 1);
        } else {
            width = GetLabelTextWidth(m == '!' || m == '|' ? text.substr(1) : text);
        }
        const int y2 = y1 + kTextPageRowHeight * rows - 1;
        // A line with only a marker has no width and cannot block the logo.
        if (width > 0 && page.TextX + width > lx1 && page.TextX < lx2 && y2 >= ly1 && y1 <= ly2) return true;
        row += rows;
    }
    return false;
}

}  // namespace

// The defaults are set first, so each early return leaves usable values for whatever was not read.
// "&LOGO 200 100" gives the name "LOGO", width 200, height 100 and 100 / 14 = 7 rows, rounded up
// to 8 for the remaining 2 pixels.
void ParsePictureLine(const std::string& line, std::string& name, size_t maximumLength, int16_t& rows, int16_t& height,
                      int16_t& width) {
    width = 256;
    height = 80;
    rows = 6;
    const size_t blank = line.find(' ');
    // b is the 1-based position just after the name: for "&LOGO 200 100" it is 6, and b - 2 = 4
    // characters are taken behind the marker. Without a blank, 255 takes in the rest of the line.
    const size_t b = blank == std::string::npos ? 255 : blank + 1;  // 1-based, as the line reads
    name = line.size() > 1 ? line.substr(1, b - 2) : std::string();
    if (name.size() > maximumLength) name.resize(maximumLength);
    if (blank == std::string::npos) return;
    const std::string rest = TrimLeading(line.substr(blank));
    const size_t gap = rest.find(' ');
    // A width counts only when a blank follows it: "&LOGO 200" returns here with the width still
    // 256.
    if (gap == std::string::npos) return;
    int error = 0;
    width = static_cast<int16_t>(ParseInteger(rest.substr(0, gap), error));
    if (error != 0) return;
    std::string tail = TrimLeading(rest.substr(gap));
    const size_t end = tail.find(' ');
    if (end != std::string::npos) tail.resize(end);
    height = static_cast<int16_t>(ParseInteger(tail, error));
    if (error != 0) return;
    rows = static_cast<int16_t>(height / kTextPageRowHeight + (height % kTextPageRowHeight != 0 ? 1 : 0));
}

// The lines are copied, so the caller's array is needed only during the call; it must hold at
// least as many entries as the count after clamping.
void OpenTextPage(const std::string& topicLine, int16_t count, const ShortString<100>* lines) {
    delete TextPage;
    TextPage = new TTextPage{};
    TTextPage& page = *TextPage;
    // A negative count becomes 0 and gives a page with only its title.
    page.LineCount = std::clamp<int32_t>(count, 0, kTextPageLines);
    for (int i = 0; i < page.LineCount; ++i) page.Lines[i] = lines[i].str().substr(0, 100);

    std::string title = CopySubString(topicLine, 7, 18);
    TrimTrailingBlanks(title);
    title.insert(title.begin(), '\'');
    title += '\'';
    page.Title = title;
    int w = GetLabelTextWidth(page.Title.str()) + 48;
    // Starting at -1 makes n one less than the number of rows. Ten plain lines give n = 9 and Y2 =
    // 11 x 14 - 1 = 153.
    int n = -1;
    for (int i = 0; i < page.LineCount; ++i) {
        ShortString<100>& line = page.Lines[i];
        if (line.empty()) line = " ";
        const std::string text = line.str();
        switch (Marker(line)) {
            case '%':
                // The marker is measured here although it is not drawn, so the page gets 8 pixels
                // more than the text needs.
                w = std::max(w, 8 * static_cast<int>(text.size()));
                n += 1;
                break;
            case '&': {
                std::string name;
                int16_t rows, height, width;
                ParsePictureLine(text, name, 255, rows, height, width);
                w = std::max<int>(w, width);
                n += rows;
                break;
            }
            default:
                w = std::max(w, GetLabelTextWidth(text));
                n += 1;
                break;
        }
    }
    // With ScreenHeight 768 the first limit is 54 - 4 = 50, so 45 applies. As n is one less than
    // the rows, 46 rows still fit without scrolling and 47 (n = 46) scroll; n is then set to 45.
    const int maxRows = std::min(ScreenHeight / kTextPageRowHeight - 4, kMaxPageRows);
    if (maxRows < n) {
        page.Scrolls = 1;
        w += kScrollBarRoom;
        n = maxRows;
    }
    w = std::min(w, ScreenWidth - 8);
    page.X1 = 0;
    page.Y1 = 0;
    page.X2 = static_cast<int16_t>(w + 14);
    page.Y2 = static_cast<int16_t>((n + 2) * kTextPageRowHeight - 1);
    page.ExtraFlag = 0;
    page.TextX = 8;
    page.TextY = 14;
    WaitMouseButtonsUp();
    HideSoftwareCursor();
}

void GetTextPageLayout(int32_t& height, int32_t& width, int32_t& left, int32_t& top, int32_t& scrollRange,
                       std::string& caption, size_t maximumLength, int32_t& extraFlag) {
    if (!TextPage) return;
    const TTextPage& page = *TextPage;
    left = page.X1;
    top = page.Y1;
    width = page.X2 - page.X1;
    height = page.Y2 - page.Y1;
    // The same formula gives the painted ground in PaintTextPage, so the two must change together:
    // 60 lines give 62 x 14 - 1 = 867 in both.
    scrollRange = page.Scrolls ? (page.LineCount + 2) * kTextPageRowHeight - 1 : 0;
    caption = page.Title.str().substr(0, maximumLength);
    extraFlag = page.ExtraFlag;
}

// The order matters: the ground would cover anything drawn before it, and the logo has to lie
// under the lines.
void PaintTextPage() {
    if (!TextPage) return;
    const TTextPage& page = *TextPage;
    const int bottom = (page.LineCount + 2) * kTextPageRowHeight - 1;
    FillRectangleRgb(0, 0, page.X2 - page.X1, bottom, kPageGround);
    if (!TextReachesLogo(page, bottom))
        DrawLogoPicture(page.X1, page.Y1, page.X2, static_cast<int16_t>(page.Y1 + bottom), kLogoLightening);
    SetCopyMode();
    int row = 0;
    for (int i = 0; i < page.LineCount; ++i) {
        const std::string text = page.Lines[i].str();
        const int x = page.TextX, y = page.TextY + kTextPageRowHeight * row;
        switch (Marker(page.Lines[i])) {
            case '!':
                SetDrawColour(kHighlightColour);
                DrawLabelText(x, y, text.substr(1));
                break;
            case '|':
                SetDrawColour(kBlueColour);
                DrawLabelText(x, y, text.substr(1));
                break;
            case '%':
                SetDrawColour(kColourBlack);
                DrawDosText(x, y, text.substr(1));
                break;
            case '&': {
                std::string name;
                int16_t rows, height, width;
                ParsePictureLine(text, name, 255, rows, height, width);
                DrawBitmapResource(x, y, width, height, name, platform::SRCCOPY);
                // A picture moves on by its own rows, and continue skips the single step below.
                // One of 8 rows in row 3 puts the next line in row 11.
                row += rows;
                continue;
            }
            default:
                SetDrawColour(kColourBlack);
                DrawLabelText(x, y, text);
                break;
        }
        row += 1;
    }
}

int32_t TextPageClick(uint8_t, int32_t, int32_t) { return 0; }

// Setting the pointer to null makes later layout and paint calls return at once, and a second
// close has no effect.
void CloseTextPage() {
    delete TextPage;
    TextPage = nullptr;
}

}  // namespace zevo
