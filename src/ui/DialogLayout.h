// The texts of a dialog as it was laid out, with the room its layout gives each: what the
// dialog kit tells a test each time a form, tab box or button row is laid out, so that the
// test can measure every text in the font it is drawn in against its box.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Hook.h"
#include "core/ScreenLayout.h"

namespace zevo {

struct TChoiceMenu;

// The fonts the dialogs draw their texts in.
enum class TDialogFont : uint8_t {
    Cells,  // the 8 x 16 cells of the default font (GetTextWidth)
    Label,  // the caption font (GetLabelTextWidth)
    Small,      // the small font of tabs (GetSmallTextWidth)
    SmallBold,  // the small bold font of captions on buttons (GetSmallBoldTextWidth)
};

// A text as the dialog holds it, whole, drawn from Left; it must end by Right (client
// pixels).
struct TDialogText {
    std::string Text;
    int Left = 0;
    int Right = 0;
    TDialogFont Font = TDialogFont::Cells;
};

// Every text of a laid-out dialog, with the panel it lies on.
struct TDialogLayout {
    std::vector<TDialogText> Texts;
    TScreenRect Panel{};
};

// The width of the text in its font, in pixels.
int DialogTextWidth(const TDialogText& text);
// The width of a DOS text in the small bold font (0 for an empty text or without a
// drawing surface).
int GetSmallBoldTextWidth(const std::string& text);
// True when the text runs past the right end of its room.
bool IsClipped(const TDialogText& text);

// Told the layout of each dialog as it opens (empty: nothing); tests measure it.
extern TestSeam<void(const TDialogLayout& layout)> DialogLaidOutTestSeam;

// A choice menu or a tab box as it stands on the screen: the places of its items (client
// pixels, item 1 or tab 0 first) and, for a choice menu, its record (nullptr for a tab box).
// No items: the choice menu has closed.
struct TChoicesOffered {
    const TChoiceMenu* Menu = nullptr;
    std::vector<TScreenRect> Items;
};
// Told each time a choice menu is drawn (then it waits for a choice) and when it closes, and
// each time a tab box starts to wait for a tab (empty: nothing); tests that walk the
// program's screens choose among the items.
extern TestSeam<void(const TChoicesOffered& offered)> ChoicesOfferedTestSeam;

// ---- Dialogs that draw their texts themselves -------------------------------------------------

// The text as a dialog draws it in `cells` character cells of the default font from
// (left, top): its first `cells` characters. The text is told to DialogLaidOutTestSeam
// whole (without trailing blanks) with the room of the cells.
std::string FitTextToCells(const std::string& text, int left, int top, int cells);
// Message n as WriteTextAt draws it at (column, row) in `cells` cells: FitTextToCells of
// its whole text.
std::string MessageInCells(int16_t number, int column, int row, int cells);
// Tells DialogLaidOutTestSeam the caption of a dialog frame whole with the room its caption
// bar gives it (from `left` to `right` in the font), on the panel; nothing for a blank
// caption or while a TOwnLayoutScope lives.
void ReportDialogCaption(const std::string& caption, int left, int right, TDialogFont font, const TScreenRect& panel);

// While one lives, the dialog frames leave their caption to the dialog that draws them,
// which tells the seam its whole layout itself (the parameter forms, the multi-pass tool
// table), so that each of its layouts stays one.
class TOwnLayoutScope {
public:
    TOwnLayoutScope();
    ~TOwnLayoutScope();
    TOwnLayoutScope(const TOwnLayoutScope&) = delete;
    TOwnLayoutScope& operator=(const TOwnLayoutScope&) = delete;
};

}  // namespace zevo
