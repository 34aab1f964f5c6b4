// The two code-drawn editors of the tool stations in the machine record (section 22):
// the tool-changer page (switch, station approach height, replacement offset and the
// pick-up and approach positions of one station at a time, typed or taught by driving
// the machine there) and the length table (the tool lengths of eight stations at a time).
//
// Both change the record in place, have no cancel that restores the old values, and write
// the record into the parameter store whatever way they are left. They restore the cursor
// shape they found.
#pragma once

#include <cstdint>

#include "core/MachineSections.h"
#include "core/ScreenLayout.h"

namespace zevo {

struct TPathRunContext;

// Message numbers of the pages.
inline constexpr int16_t kMsgToolLengthRow = 943;
inline constexpr int16_t kMsgToolChangerRow = 945;
inline constexpr int16_t kMsgToolChangerPage = 946;
inline constexpr int16_t kMsgReplacementOffsetRow = 980;
inline constexpr int16_t kMsgStationSafeZRow = 1066;
inline constexpr int16_t kMsgStationNumberRow = 1067;
inline constexpr int16_t kMsgStationXRow = 1068;  // 1068 ... 1072: X, Y, Z, approach X, approach Y
inline constexpr int16_t kMsgToolLengthPage = 1073;
inline constexpr int16_t kMsgTeachPickUp = 1608;
inline constexpr int16_t kMsgTeachApproach = 1609;

// Where a page stands on the current screen and its areas. A row r of a field box is
// text row FirstRow + r - 1 (r from 1).
struct TStationPageLayout {
    int16_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    TScreenRect UpperBox{};   // the tool-changer page only
    TScreenRect LowerBox{};   // the station box, or the length table's field box
    TScreenRect Scroll[4]{};  // -1, -5 (-8), +5 (+8), +1 from the top
    int16_t UpperFirstRow = 0;
    int16_t LowerFirstRow = 0;
    int16_t LabelColumn = 0;
    int16_t ValueColumn = 0;
};
TStationPageLayout ToolChangerPageLayout();
TStationPageLayout ToolLengthTableLayout();

// The tool-changer page. F2 on a station's X, Y or Z teaches its pick-up position, on
// its approach X or Y the approach position (EnterMachinePosition with the outputs
// suspended); the run context is handed on to that entry. Ends with the right button,
// F1 or a left click outside the boxes and the scroll buttons.
void EditToolChangerPage(TMachineRecord& machine, TPathRunContext* context);
// The length table of stations n ... n + 7 (n in 1 ... 92). Ends like the page above.
void EditToolLengthTable(TMachineRecord& machine);

}  // namespace zevo
