// The pages of the icon panel: which buttons a page holds. Each page is filled from a
// fixed sequence of blocks of the menu text file, so the icon panel offers the commands of
// the menus as pictures.
//
// A menu line becomes a button (its caption, its code and the picture of the code,
// core/CommandIcons.h) unless column 29 holds "0"; "2" or "3" in column 29 starts a new
// row first. An empty caption gives one gap, but never two in a row and none at the start
// of a row. Between the blocks a page starts a new row and marks it with a separator: an
// etched line on a short page, a captioned band (an empty row with the caption and a light
// line) on a tall one, which is a page built in icon style (MenuStyle 2) on a panel higher
// than the page's height. A page that holds more than 114 buttons is cut at button 120;
// the buttons left over become gaps.
//
//   page code   tab   start                         blocks        end
//   0, 2, 3     1     side menu of bar entry 1      2, 3, 10      back to the default
//   1, 4        2     side menu of bar entry 3      4, 9, 5, 6    command (in the relief
//   7, 8        3     side menu of bar entry 8      7, 8          workspace: 9998, which
//                                                                 ends the workspace)
//   44 ... 47   4     -                             45, 46, 47    9944 chosen
//   48 ... 50   5     -                             48, 49, 50    9948 chosen
//   other       none  -                             2             -
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// Where the next button of a page goes (1 ... 121) and whether an empty menu line was
// read since the last button.
struct TToolbarFill {
    int next = 7;
    bool emptySeen = false;
};

// Builds the page of the page code: the tabs (the one of the page active), the page
// caption, the buttons of the page's blocks and gaps up to 120. With redrawSideMenu the
// side menu of the page's menu-bar entry is selected too. Nothing unless MenuBarFlags has
// bit value 4 (the icon panel in use).
void BuildToolbar(int16_t pageCode, bool redrawSideMenu);
// The 26 lines of the block as buttons from fill.next on (see the module comment); in
// block 44 the codes 9946 and 9947 are left out.
void AddMenuBlockToToolbar(int16_t block, TToolbarFill& fill);
// The rest of the row filled with gaps; the next button starts the following row.
void StartToolbarRow(TToolbarFill& fill);
// The separator kind of the row where the next button goes (nothing beyond 120).
void SetToolbarRowKind(TToolbarFill& fill, uint8_t kind);
// Gaps up to and including the whole following row (the empty row holds the text), and
// the row where the next button goes marked as a captioned band with the text.
void StartCaptionedToolbarRow(TToolbarFill& fill, const std::string& text);

// The side menu of menu-bar entry n (its code - 9900) when it is not the current one:
// loaded and drawn, the pen button, the icon panel cleared and active, the menu bar drawn
// anew, RestoreMenuBlock := the block.
void SelectSideMenuOfBarEntry(int entry);
// The end of the File, Draw and Toolpath pages: in the relief workspace CommandCode :=
// 9998 with CommandReady := 1 (the workspace ends), otherwise the default command.
void FinishToolbarPage();
// ToolbarPageCode := code; the pen button of the current layer drawn anew.
void SetToolbarPageCode(int16_t code);

}  // namespace zevo
