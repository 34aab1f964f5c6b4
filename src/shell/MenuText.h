// The menu text file "ZEVO.TXT" and the menus made from it: the side menu in the side
// panel, popup menus, and captions that other dialogs take from the file.
//
// The file has no header: block n (26 lines of 42 bytes, 1092 bytes) starts at byte
// n x 1092. A line, columns counted from 1:
//   1-18   caption, blank-padded (the menu bar uses 1-15; the caption lookups read 1-19)
//   29     icon-panel control: "0" not on the icon panel, "2" or "3" starts a new row
//   36     hot key ("-" or blank: none in the side menu)
//   37-40  command code, decimal with leading blanks; 9900 + n refers to block n
//   41-42  CR LF
// Line i of a block is item i (0 ... 25) of the side menu and item i + 1 of a popup. An
// empty caption is a separator (a gap on the icon panel); a caption with code 0 is a
// heading. Readers use the first 40 characters of a line; a line read short (end of the
// file inside a block) counts as 40 blanks. Menus are read from the file every time
// they are selected; only the current side menu is kept.
#pragma once

#include <cstdint>
#include <string>

#include "core/CheckedFiles.h"
#include "ui/ChoiceMenus.h"

namespace zevo {

inline constexpr int kMenuLineSize = 42;
inline constexpr int kMenuLineText = 40;
inline constexpr int kMenuBlockLines = 26;
inline constexpr int kMenuBlockSize = kMenuLineSize * kMenuBlockLines;  // 1092
inline constexpr int kSideMenuCaptionLength = 21;

// Item pitch of the side menu in pixels.
inline constexpr int kSideMenuItemPitch = 17;

// ---- Module state -------------------------------------------------------------------

// The menu text file, open (read only, record size 1) for the whole run.
extern TFileVar MenuTextFile;

// The side menu, indexed by item 0 ... 25.
extern uint16_t SideMenuCodes[kMenuBlockLines];
// 1 normal, 0 disabled (drawn grey; a choice of it gives code 0).
extern uint8_t SideMenuStates[kMenuBlockLines];
// The upper-cased character of column 36.
extern uint8_t SideMenuHotKeys[kMenuBlockLines];
// Captions of at most 21 characters (DOS code page).
extern std::string SideMenuCaptions[kMenuBlockLines];
// The last item with a caption (0 when there is none), -1 for an emptied side menu.
extern int8_t SideMenuLastIndex;
// The item under the pointer (-1 none) and the one highlighted before it.
extern int8_t SideMenuHighlight;
extern int8_t SideMenuHoverPrev;
// The block shown as side menu.
extern int16_t CurrentMenuBlock;

// The style of the side panel (parameter-store section 3, byte 63): 1 the text side menu,
// 2 the icon panel, 3 both. The general settings hold it.
extern uint8_t& MenuStyle;

// ---- The file --------------------------------------------------------------------------

// Binds MenuTextFile to WorkFolder + "ZEVO.TXT", the working copy the language switch
// replaces (a file still open is closed).
void AssignMenuTextFile();
// Opens the bound file read only; failures are reported by the checked operations. A file
// with a line that does not fill its record (longer or shorter than 40 characters before
// its CR LF) is read through an aligned copy, "ZEVOTXT.TMP" in WorkFolder, in which each
// such line is cut or filled with blanks to its record, so that the lines behind it stay
// in their places; the event log names each such line.
void OpenMenuTextFile();
void CloseMenuTextFile();

// The first 40 characters of line `line` (0 ... 25) of a block: blanks for a line read
// short or beyond the end of the file.
std::string ReadMenuLine(int16_t block, int line);
// Parts of a line of 40 characters.
std::string MenuLineCaption(const std::string& line);  // columns 1-18, trailing blanks dropped
uint16_t MenuLineCode(const std::string& line);        // columns 37-40 as converted (blank: 0)
uint8_t MenuLineHotKey(const std::string& line);       // column 36, upper-cased

// ---- Side menu ----------------------------------------------------------------------------

// Reads the block into the side-menu tables: CurrentMenuBlock := block, codes, states 1,
// hot keys and captions.
void LoadMenuBlock(int16_t block);
// The side menu of the block: highlight -1, CommandCode := 0; a block of 0 or less empties
// the side menu (SideMenuLastIndex -1). Clears the area of the previous items on the
// screen and finds the last item with a caption.
void LoadSideMenu(int16_t block);
// The entry point of every command loop: LoadSideMenu, the icon-panel page of the block,
// and the side menu and icon panel drawn in the order of the menu style; CommandCode := 0
// and the pen button of the current layer redrawn.
void SelectMenuBlock(int16_t block);
// The icon-panel page of a block: -1 none; 0, 2, 3, 10 the file page 2; 1, 4, 5, 6, 9 the
// drawing page 4; 7, 8 the toolpath page 7; any other block itself.
int16_t IconPanelPageOfBlock(int16_t block);
// The side menu and the icon panel drawn in the order of the menu style.
void DrawSideMenuAndIconPanel(bool rebuildIconPanel);

void DrawSideMenu();
void DrawSideMenuItem(int index, bool highlighted);
void DrawSideMenuCaption(int x, int y, const std::string& caption);
void UnderlineSideMenuHotKey(int top, uint8_t key, const std::string& caption);
// The top edge of item i: SideMenuArea.Y1 + 17 (i + 1) + 1.
int SideMenuItemTop(int index);

void SetMenuItemState(int index, bool on);
// Keeps the caption up to its first ":" (or its first 9 characters when there is none
// or it stands beyond 9) and appends the text (at most 21 characters in all).
void SetMenuItemSuffix(int index, const std::string& text);
void ShowMenuItemValue(int index, const std::string& text, uint16_t colour);
void ShowMenuItemPicture(int index, const std::string& name, int width, int height);

// Follows the pointer (CursorY) over the side menu: the item under it is highlighted.
void TrackSideMenuHighlight();
// The choice of the highlighted item, right after TrackSideMenuHighlight: CommandReady :=
// an item is highlighted, its code is not 0, and the button is the left one (or the
// middle one on an item of code 38, 618, 3187, 8992 or 9927). When ready, CommandCode :=
// the item's code (0 for a disabled item) with its middle-click variant, and the buttons
// are waited for.
void ChooseSideMenuItem();
// True for the codes of which a side-menu item takes a middle click.
bool TakesMiddleClick(uint16_t code);

// ---- Lookups and popups -----------------------------------------------------------------

// The caption (columns 1-19 as they stand) of the first line of the file whose code
// columns hold the code; empty when none.
std::string FindMenuCaption(uint16_t code);

// Fills a popup choice menu from a block: item n (1 ... 26) gets line n's caption, codes[n]
// its code; empty captions before the last caption become separators (character 1).
// Returns the number of items (up to the last caption).
int BuildPopupMenu(int16_t block, TChoiceMenu& menu, uint16_t (&codes)[kMenuBlockLines + 1]);
// The block as a popup menu at (x, 16): a choice sets CommandCode and CommandReady := 1;
// a cancel (or a negative block) CommandCode := 0.
void RunPopupMenu(int16_t x, int16_t block);

// Fills the side panel with its background.
void ClearMenuPanel();

void ResetMenuText();

}  // namespace zevo
