// The top menu bar: one line of text across the top of the main window made of the
// captions of a menu block, each caption a reference to another block (code 9900 + n),
// and at its right end up to four switch pictures that show the program's state.
//
// A click on a caption selects its block as the side menu; in icon style (MenuStyle 2)
// it opens the block as a drop-down popup below the caption, and a drop-down cancelled
// with the pointer still on the bar opens the one of the caption now under the pointer.
// Alt plus a caption's hot key is a click on it (the command wait). The command loops
// switch the bar off and on through MenuBarFlags (core/ProgramState.h): bit value 1 the
// entries are active (clickable, hot keys underlined), 2 graphic-window buttons 5 to 7
// are active, 4 the icon panel is in use.
//
// The switches, each 25 x 26 pixels at y = 0, from the right, each placed only while the
// bar's text leaves room for it (MenuBarSwitchFlags tells which are shown):
//   x                 switch         picture
//   ScreenWidth - 25  run indicator  "_LDAktion" while a command runs, "_LDFrei" idle
//   ScreenWidth - 50  layer kind     "_LDGLayer3D" when the current layer holds toolpaths
//                                    or 3D points, else "_LDGLayer2D"
//   ScreenWidth - 76  work layers    "_LDWLayer" while WorkLayerShown, else "_LDNotWLayer"
//   ScreenWidth - 102 path layers    "_LDPLayer" while PathLayerShown, else "_LDNotPLayer"
// Drawing the last three lowers MenuBarArea.X2 to their x, so that the bar's clicks stay
// left of them; loading a bar first gives MenuBarArea.X2 the window's width back.
//
// The run indicator also keeps the busy time: from the choice of a command to the next
// wait, added up in milliseconds in the general settings (section 0 at byte 48); a window
// too narrow for the indicator stops the accounting.
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"

namespace zevo {

inline constexpr int kMenuBarEntries = 25;
// The joined captions of the main bar (16 entries, about 140 characters) no longer fit the
// 110 characters an older bar held: past the cut, entries shared one X and could not be
// clicked or reached by their Alt key.
inline constexpr int kMenuBarTextLength = 255;

// One entry of the bar.
struct TMenuBarEntry {
    uint8_t Start = 0;  // the number of characters of MenuBarText before the caption
    int16_t X = 0;      // the width of those characters in the small font
    int16_t Code = 0;   // the command code of the line, 9900 + block for a reference
    uint8_t HotKey = 0; // the upper-cased character of column 36
};

// MenuBarSwitchFlags bits.
inline constexpr uint8_t kSwitchLayerHoldsPaths = 0x01;
inline constexpr uint8_t kSwitchLayerKindShown = 0x02;
inline constexpr uint8_t kSwitchRunIndicatorShown = 0x04;
inline constexpr uint8_t kSwitchWorkLayersShown = 0x08;
inline constexpr uint8_t kSwitchPathLayersShown = 0x10;

// ---- Module state ------------------------------------------------------------------------

// The captions joined, each followed by two blanks, trailing blanks removed (at most 110).
extern std::string MenuBarText;
// Entries 1 ... 25 (element 0 unused); entry 25 is the right end: clicks are taken only
// left of its X, entries 1 ... 24 are the clickable ones.
extern TMenuBarEntry MenuBarEntries[kMenuBarEntries + 1];
// Columns 1-15 of each line, less trailing blanks (element 0 unused).
extern std::string MenuBarCaptions[kMenuBarEntries + 1];
// The highlighted entry, 0 none.
extern uint8_t MenuBarHot;
// See the kSwitch... bits.
extern uint8_t MenuBarSwitchFlags;
// The per-layer work files "WLayer<n>.TMP" and path files "PLayer<n>.TMP" hold data (set
// by the start and by the commands that fill or clear them).
extern uint8_t WorkLayerShown;
extern uint8_t PathLayerShown;
// The block the bar was last loaded from (LoadMenuBar); a repaint of the window loads it
// again, so that a workspace's own bar stays.
extern int16_t MenuBarBlock;
// The tick count at which the running command started (as a signed value); 0 while idle.
extern int32_t ActionStartTick;

// The tick count the run indicator reads (GetTickCountMs); tests put their own clock here.
extern TestSeam<uint32_t()> RunIndicatorClockTestSeam;

// ---- The bar -----------------------------------------------------------------------------------

// Reads the block as the menu bar: the old bar cleared, the entries of lines 1 ... 25, the
// switches that fit, PaletteBarX, the bar drawn. The main bar is block 0; the relief
// workspace uses block 44, the relief navigator block 15.
void LoadMenuBar(int16_t block);
// A changed MenuBarFlags stored, the bar drawn and the header cleared; equal flags: nothing.
void SetMenuBarFlags(uint8_t flags);
// The bar in the menu background; with bit value 1 of MenuBarFlags the text in colour 274
// with underlined hot keys, without it in colour 261. MenuBarHot := 0.
void DrawTopMenuBar();
// The first character of the caption whose upper case is the key underlined at y = 15
// below the entry at x; nothing for a blank key.
void UnderlineMenuBarHotKey(int x, uint8_t key, const std::string& caption);
// Entry 1 ... 24 in a box: colour 274 with the text in 261 when on, 260 with 274 when off.
void HighlightMenuBarEntry(int entry, bool on);
// The pointer over MenuBarArea (see the module comment).
void HandleMenuBar();
// Left of entry 25's X the delayed hint 7907 is started or continued.
void HintMenuBar();
// The x of the first entry 1 ... 25 whose hot key is the key; -1 none.
int16_t MenuBarHotKeyX(uint8_t key);

// ---- The switches ------------------------------------------------------------------------------

// Only while the indicator is shown. Busy: ActionStartTick := now, "_LDAktion". Idle: a
// running command's milliseconds added to the busy-time counter (a counter above
// 2,073,600,000 restarts from 0 first), ActionStartTick := 0, "_LDFrei".
void DrawRunIndicator(bool busy);
void DrawLayerKindSwitch();
// These two only while their switch is shown.
void DrawWorkLayerSwitch();
void DrawPathLayerSwitch();
// Main-loop housekeeping: when the current layer's file exists, its record count into
// LayerRecordCount and the layer-holds-paths bit from its first 1000 records (op 12, 150,
// 151, 155, 156 or 157); the layer switches drawn anew while the layer-kind switch is shown.
void CheckLayerHoldsPaths();

void ResetMenuBar();

}  // namespace zevo
