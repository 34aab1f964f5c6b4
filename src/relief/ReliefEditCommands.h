// Relief workspace commands that work directly on the cells of the working relief:
// the display menu (code 1115), the bridging of a box by straight lines (1718) and the
// rounding of a box with a small cylindrical tool (1783). The Z limits are
// relief/ReliefZLimits.h, the volume report relief/ReliefVolume.h.
//
// The commands that change heights first copy the working relief to its undo copy
// "RELAR0.BAK" and end when that copy fails. Without a working relief they show message
// 42. A short read or write of the relief sets CalcErrorCode kErrBlock and stops.
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "relief/ReliefView.h"
#include "ui/ChoiceMenus.h"

namespace zevo {

inline constexpr int16_t kReliefDisplayMenuCommand = 1115;
inline constexpr int16_t kBridgeReliefBoxCommand = 1718;
inline constexpr int16_t kRoundReliefBoxCommand = 1783;

// Display menu texts: title, the standard and the dz picture, the contrast field, the
// rendered view, the relief objects, the clipboard, the colours, OK.
inline constexpr int16_t kMsgDisplayMenuTitle = 2915;
inline constexpr int16_t kMsgStandardPicture = 2916;
inline constexpr int16_t kMsgContrastPicture = 2918;
inline constexpr int16_t kMsgContrastField = 1041;
inline constexpr int16_t kMsgRenderedView = 1037;
inline constexpr int16_t kMsgShowReliefObjects = 2360;
inline constexpr int16_t kMsgShowClipboard = 1919;
inline constexpr int16_t kMsgColours = 1087;
inline constexpr int16_t kMsgDisplayOk = 787;

// Display modes of section 58 byte 6.
inline constexpr uint8_t kDisplayStandard = 1;
inline constexpr uint8_t kDisplayContrast = 2;
inline constexpr uint8_t kDisplayRendered = 3;

// CalcErrorCode of a failed tool-shape offset of the rounding.
inline constexpr int32_t kRoundOffsetFailed = 10;
// The radius of the rounding tool (mm).
inline constexpr float kRoundToolRadius = 1.0f;

// The switch of the relief objects over the relief picture: the visibility entry of the
// relief objects layer inverted and copied to the switch.
bool ReliefObjectsShown();
void ToggleReliefObjects();

// ---- Display (1115) -------------------------------------------------------------------------

// The display menu, again and again until it is cancelled or OK is chosen: the picture
// kind (section 58 byte 6; the contrast of the dz picture in byte 7), the relief objects
// and the clipboard "VekArZw.TMP" shown or hidden, the colour scheme. Each action is
// logged under CommandCode. True when the view must be redrawn.
bool EditReliefDisplay();

// ---- Bridging (1718) ------------------------------------------------------------------------

// The user drags a box; its heights are replaced by straight lines across it.
void BridgeReliefBox();
// The bridging of a cell window of the working relief (first column, top row, last column,
// bottom row; inclusive): a box narrower than high is bridged row by row from the cell left
// of it (column 0 when it starts there) to its last column, any other box column by column
// from the cell above it (row 0 likewise) to its bottom row. Both end cells of a line keep
// their heights; a line with an empty end cell is left alone.
void BridgeReliefWindow(const TReliefCellWindow& window);

// ---- Rounding (1783) ------------------------------------------------------------------------

// The user drags a box; the relief inside it is rounded off with a cylinder of radius 1 mm.
void RoundReliefBoxWithTool();
// The rounding of a cell window of the working relief: the window (its last column and row
// included, as far as the crop reaches) is cropped into "RELAR1.TMR", offset by the tool,
// mirrored in Z, offset again and mirrored back ("RELAR2.TMR" between), which fills
// hollows narrower than the tool, and pasted back at its heights.
void RoundReliefWindow(const TReliefCellWindow& window);
// The tool-shape offset of source into target (mode as OffsetReliefByTool) with a tool of
// the radius: kind 0 a cylinder, kind 1 a ball. A failure is shown and sets CalcErrorCode
// kRoundOffsetFailed.
void OffsetReliefWithRoundTool(uint8_t mode, uint8_t kind, const std::string& source, float radius,
                               const std::string& target);
// Copies the rows of source over the window of target, from the window's first column and
// top row on, as many cells per row as the window (clamped to target) and the source hold,
// until the window, the target or the source runs out of full rows. Heights are carried
// over (the source's raw values are taken to the target's ZStep and OriginZ); empty cells of
// the target stay empty.
void PasteReliefBox(const std::string& target, const std::string& source, const TReliefCellWindow& window);

// Every menu of this module runs through this seam (RunChoiceMenu).
extern TestSeam<void(TChoiceMenu& menu)> ReliefEditMenuTestSeam;

}  // namespace zevo
