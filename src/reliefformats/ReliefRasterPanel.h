// The relief raster panel: a small code-drawn panel (472 x 159 pixels) over the view with
// the facts of a relief file: its size in kilobytes, the raster in cells, its size in mm,
// its lower-left and upper-right corners, its cell sizes and Z step. Relief commands show
// it while they run (ShowCurrentReliefRasterPanel ... CloseReliefRasterPanel); the
// information command (relief command 1750) shows it with a close button and waits.
//
// Z values add OriginZ only while ReliefZAbsolute is set (never to the Z size).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ReliefHeader.h"
#include "core/ShortString.h"
#include "ui/Panels.h"

namespace zevo {

inline constexpr int16_t kReliefRasterInfoCommand = 1750;
inline constexpr int16_t kReliefPanelWidth = 472;
inline constexpr int16_t kReliefPanelHeight = 159;
// Messages: the caption, absolute and relative Z, the line labels, no relief.
inline constexpr int16_t kMsgReliefPanelCaption = 1803;
inline constexpr int16_t kMsgZAbsolute = 336;
inline constexpr int16_t kMsgZRelative = 337;
inline constexpr int16_t kMsgPanelFileSize = 1222;
inline constexpr int16_t kMsgPanelRaster = 1223;
inline constexpr int16_t kMsgPanelSize = 1224;
inline constexpr int16_t kMsgPanelLowerLeft = 1804;
inline constexpr int16_t kMsgPanelUpperRight = 1805;
inline constexpr int16_t kMsgPanelCellSize = 1226;
inline constexpr uint16_t kMsgNoReliefData = 42;

// The open panel: its place, the relief file it shows, 1 when it has a close button.
struct TReliefPanelRecord {
    TPopupPanel Panel;
    ShortString<255> FileName;
    uint8_t CloseFlag = 0;
};
// nullptr while no panel is open.
extern TReliefPanelRecord* ReliefPanelRecord;
// Frees an open panel's record without drawing (start and test fixture).
void ResetReliefRasterPanel();

// One text of the panel: its place relative to the panel's top left corner.
struct TPanelText {
    int16_t X = 0, Y = 0;
    std::string Text;
};
// The label and value texts of the six fact lines for a header, as the panel draws them.
std::vector<TPanelText> ReliefPanelTexts(const TReliefHeader& header, bool zAbsolute);
// The caption: message 1803, "  [Z=", message 336 or 337, "]".
std::string ReliefPanelCaption(bool zAbsolute);

// Hides the software cursor, opens the panel for a relief file (an open one is closed
// first) and draws it.
void ShowReliefRasterPanel(const std::string& name, bool withClose);
void ShowCurrentReliefRasterPanel(bool withClose);
// Closes the panel (the screen under it comes back) and frees its record; nothing when
// no panel is open.
void CloseReliefRasterPanel();
// The repaint of the open panel.
void DrawReliefRasterPanel();
// The information command: without data in the working file error message 42; otherwise
// the panel with its close button until a left click on that button or a right click.
void ShowReliefRasterInfo();

}  // namespace zevo
