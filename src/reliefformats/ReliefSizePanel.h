// The size panel of the relief working file (kind 'M' sizes in mm, 'S' percentages) and
// the scaling menu of the relief workspace (code 1740) with the resolution functions. The
// panel runs beside the relief raster information panel, after a picture import and from
// the menu. The scaling itself is relief/ReliefScaling.h.
#pragma once

#include <cstdint>

#include "ui/Panels.h"

namespace zevo {

inline constexpr int16_t kReliefScalingCommand = 1740;

// Messages of the panel and the menu.
inline constexpr int16_t kMsgSizeTitle = 1748;
inline constexpr int16_t kMsgPercentTitle = 1749;
inline constexpr int16_t kMsgSizeWidth = 1742;
inline constexpr int16_t kMsgPercentWidth = 1745;
inline constexpr int16_t kMsgProportional = 1063;
inline constexpr int16_t kMsgScalingTitle = 1346;
inline constexpr int16_t kMsgScalingInfo1 = 2184;
inline constexpr int16_t kMsgScalingInfo2 = 2185;

// Where the panel lies: at the left (x 0 .. 440 from y 160) beside the information panel,
// or centred on the screen when that panel is shown by the caller (panelShown).
void GetReliefSizePanelRect(bool panelShown, TPopupPanel& panel);
// The panel; on OK the working relief is scaled (float relief mode: "SRELAR0.TMR") and
// the view redrawn in PlateRect. The proportional field starts at yes: a value changed from
// u to v then multiplies the other two by v / u.
void RunReliefScaleDialog(char kind, bool panelShown);
// The scaling menu: percent, size, reduce by percent, reduce to a cell size, height steps,
// double the resolution.
void RunReliefScaling(bool panelShown);

}  // namespace zevo
