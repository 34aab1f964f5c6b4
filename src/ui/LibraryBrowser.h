// The library browser and the project folder panel.
//
// The library browser is the code-drawn alternative to the file dialog for picking one
// file of a folder by its picture: a panel over the main window (X 1 ... 772, Y
// HeaderHeight + 1 ... HeaderHeight + 501) shows the folder's files of the wanted kinds,
// sorted by name, as a page of twelve preview tiles (3 rows of 4, each 180 x 124 pixels
// with its name below), pages forward and back with the scroll column at its right edge
// and the wheel, and returns the file clicked and confirmed (OK, or the right button's
// menu). The file dialog opens it with its library button.
//
// The project folder panel lists the files of WorkFolder + "PROJECT\" at the right of the
// graphics area while a project archive is packed or unpacked; the panel repaint table
// redraws it whenever the window repaints.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/NameList.h"
#include "ui/Panels.h"

namespace zevo {

// ---- Module state ----------------------------------------------------------------------------

// The browser's run: the index of the name in the first tile (from 1), the chosen name
// (0 none) and the end (0 running, 1 confirmed, 3 cancelled). Count is the number of
// listed names plus one.
struct TLibraryBrowser {
    int32_t FirstShown = 1;
    int32_t Selected = 0;
    uint8_t Done = 0;
    int32_t Count = 1;
};
extern TLibraryBrowser LibraryBrowser;
// The project folder panel while it is shown; nullptr otherwise.
extern TPopupPanel* ProjectBrowserPanel;

// The panel and its tiles.
inline constexpr int16_t kBrowserWidth = 772;
inline constexpr int16_t kBrowserHeight = 501;
inline constexpr int kBrowserTiles = 12;
// Tile (1 ... 12, row by row) of a panel whose top left corner is (x1, y1).
TScreenRect LibraryTileRect(int tile, int16_t x1, int16_t y1);

// ---- The browser ------------------------------------------------------------------------------

// The library procedure of the file dialog: waits until the mouse buttons are up, makes
// WorkFolder the current folder and runs the browser; true and the chosen full name, or
// false and an empty name.
bool ChooseFromLibrary(const std::string& folder, const std::string& patterns, std::string& name);
// Lists the files of the folder (ending in "\") whose extension is one of the first eight
// of the patterns ("*.sld;*.lg1;*.h2r"), at most 9,999, and runs the browser on them;
// true and folder + name when a file was confirmed. A folder without such files gives
// false without a message; a screen too small for the panel shows messages 3722 and 3723.
bool RunLibraryBrowser(const std::string& folder, const std::string& patterns, std::string& name);
// The extensions of the patterns (upper case, with the point), at most eight.
std::vector<std::string> LibraryExtensions(const std::string& patterns);

// ---- The project folder panel -------------------------------------------------------------------

void ShowProjectBrowser();
void HideProjectBrowser();

void ResetLibraryBrowser();

}  // namespace zevo
