/*
 * Measures dialog texts in the fonts they are drawn in and tells a test seam how much room each
 * one has. FitTextToCells and ReportDialogCaption pass on the whole text with its left and right
 * ends, even where less of it is drawn, so that IsClipped can find a text that is too long. A
 * count of living TOwnLayoutScope objects silences the caption reports.
 */
#include "ui/DialogLayout.h"

#include <algorithm>

#include "core/CodePage.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ScreenPixels.h"
#include "platform/Dc.h"

namespace zevo {

TestSeam<void(const TDialogLayout&)> DialogLaidOutTestSeam;
TestSeam<void(const TChoicesOffered&)> ChoicesOfferedTestSeam;

int GetSmallBoldTextWidth(const std::string& text) {
    if (text.empty() || !DrawDC) return 0;
    platform::SelectFont(DrawDC, SmallBoldFont);
    int width = 0, height = 0;
    const bool ok = platform::GetTextExtent(DrawDC, DosTextToAnsi(text), width, height);
    // The default font goes back in before the result is looked at, so a failed measurement does
    // not leave the bold font selected in DrawDC.
    platform::SelectFont(DrawDC, DefaultFont);
    return ok ? width : 0;
}

int DialogTextWidth(const TDialogText& text) {
    switch (text.Font) {
        case TDialogFont::Label: return GetLabelTextWidth(text.Text);
        case TDialogFont::Small: return GetSmallTextWidth(text.Text);
        case TDialogFont::SmallBold: return GetSmallBoldTextWidth(text.Text);
        case TDialogFont::Cells: break;
    }
    return GetTextWidth(text.Text);
}

bool IsClipped(const TDialogText& text) { return text.Left + DialogTextWidth(text) > text.Right; }

std::string FitTextToCells(const std::string& text, int left, int top, int cells) {
    const size_t room = static_cast<size_t>(std::max(cells, 0));
    std::string whole = text;
    TrimTrailingBlanks(whole);
    // With left 16 and 3 cells the room ends at 40: "Save  " is reported as "Save", while "Sav" is
    // returned. A negative cell count gives an empty string.
    const int right = left + 8 * static_cast<int>(room);
    const TScreenRect box{1, static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
                          static_cast<int16_t>(top + 16)};
    DialogLaidOutTestSeam(TDialogLayout{{{whole, left, right, TDialogFont::Cells}}, box});
    return text.substr(0, std::min(text.size(), room));
}

std::string MessageInCells(int16_t number, int column, int row, int cells) {
    return FitTextToCells(GetMessageText(number, -39), 8 * column, 16 * row + 4, cells);
}

namespace {

// The TOwnLayoutScope objects alive; each scope puts the count back when it ends, also when
// an exception leaves it.
int& OwnLayouts() {
    static int alive = 0;
    return alive;
}

}  // namespace

TOwnLayoutScope::TOwnLayoutScope() { ++OwnLayouts(); }
TOwnLayoutScope::~TOwnLayoutScope() { --OwnLayouts(); }

void ReportDialogCaption(const std::string& caption, int left, int right, TDialogFont font, const TScreenRect& panel) {
    if (OwnLayouts() > 0) return;
    // A leading '|' is not measured, so a caption of '|' and blanks counts as blank.
    std::string whole = !caption.empty() && caption[0] == '|' ? caption.substr(1) : caption;
    TrimTrailingBlanks(whole);
    if (whole.empty()) return;
    DialogLaidOutTestSeam(TDialogLayout{{{whole, left, right, font}}, panel});
}

}  // namespace zevo
