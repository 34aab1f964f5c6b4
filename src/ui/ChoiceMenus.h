// Choice menus: the general dialog for picking one of several answers. A popup panel
// with an optional caption, up to 26 items in a column (each with an optional 16 x 16
// picture and its own colours), and an optional side area with a picture and up to
// eleven lines of explanation. Popup menus, questions with several answers and the
// small pickers of every subsystem are choice menus.
//
// The caller fills a TChoiceMenu, runs it and reads Choice from the same record:
//   1 ... 26  the item chosen (a click on it, or a key the pointer tracking turns into
//             the left button - Enter, J, O, Y - with the pointer on it)
//   0         cancelled: the right button, the caption's Abbruch button, Esc or N
//  -1         a cursor-block key ended the menu (only with PageKeysExit)
//  -2         a view event ended the menu (mode -1 only)
//  -3         a left click on no item (mode -3 only)
// On return the screen under the menu is as it was and the cursor shape is the one
// before the call. The menu never pre-selects an item.
#pragma once

#include <cstdint>
#include <string>

#include "core/ShortString.h"

namespace zevo {

inline constexpr int kChoiceMenuItems = 26;
inline constexpr int kChoiceMenuInfoLines = 11;

// Explanation lines of the side area, owned by the caller; empty lines are skipped.
using TChoiceMenuInfoLines = ShortString<39>[kChoiceMenuInfoLines];

// A menu, filled by the caller (usually a local variable); a new record and
// InitChoiceMenu have the start values noted below.
struct TChoiceMenu {
    int16_t X = 0;  // wanted left edge; after a drag the panel's new left edge
    int16_t Y = 0;  // wanted top edge; after a drag the panel's new top edge
    // Caption; empty: no caption bar and no Abbruch button; "|" first: the grey bar.
    ShortString<49> Title;
    ShortString<49> Items[kChoiceMenuItems];  // item 1 first
    // Per item the name of a 16 x 16 bitmap resource left of the text; empty = none.
    ShortString<16> ItemPictures[kChoiceMenuItems];
    // Per item the colours: low 4 bits the text colour code, high 4 bits the background.
    uint8_t ItemStates[kChoiceMenuItems] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                            1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    int16_t Choice = -1;       // the result; set to 0 when the run starts
    uint8_t PageKeysExit = 0;  // != 0: the cursor-block keys end the menu with -1
    int16_t Options = 1;       // bit 0: the menu may be dragged by its caption strip
    int16_t PanelStyle = 8;    // face style of the panel (DrawPanelFace)
    // Picture of the side area: a file ".JPG", ".GIF", ".BMP" or ".hpx" (any case), or
    // the name of a bitmap resource; shown when both sizes are above 0.
    ShortString<255> PictureFile;
    int16_t PictureWidth = 0;
    int16_t PictureHeight = 0;
    const TChoiceMenuInfoLines* InfoLines = nullptr;
};

// Run modes of RunChoiceMenuEx.
inline constexpr int16_t kMenuNormal = 0;         // a view event redraws the menu
inline constexpr int16_t kMenuPopup = 1;          // any left click ends it
inline constexpr int16_t kMenuViewEventEnds = -1; // a view event ends it with -2
inline constexpr int16_t kMenuOutsideClick = -3;  // a left click on no item gives -3

// Font kind of RunChoiceMenuEx: 4 measures and draws in the small font; any other value
// measures in the label font and draws in the small bold font.
inline constexpr int16_t kMenuSmallFont = 4;

// Every field to its start value: empty texts and pictures, states 1, Choice -1,
// PageKeysExit 0, Options 1, PanelStyle 8, no side area.
void InitChoiceMenu(TChoiceMenu& menu);
void SetChoiceMenuStates(TChoiceMenu& menu, uint8_t state);
// Sets the side picture when the file exists (a name with "*" as base name or ".*" as
// extension by a directory search) or a picture folder holds the named bitmap; otherwise
// nothing changes.
void SetChoiceMenuPicture(const std::string& file, int16_t width, int16_t height, TChoiceMenu& menu);

// Lays out, draws and runs the menu. itemHeight in pixels; minimumWidth the smallest
// panel width in pixels (0: none). Modes 0, 1, -1 and -3 (constants above).
void RunChoiceMenuEx(TChoiceMenu& menu, int16_t itemHeight, int16_t mode, int16_t fontKind, int16_t minimumWidth);
// RunChoiceMenuEx (menu, 21, 0, 2, 0).
void RunChoiceMenu(TChoiceMenu& menu);
// RunChoiceMenuEx (menu, 21, 0, 2, 176).
void RunChoiceMenuWide(TChoiceMenu& menu);


}  // namespace zevo
