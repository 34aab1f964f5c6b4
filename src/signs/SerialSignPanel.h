// The serial-sign panel: the user's entry to serial signs (sign menu code 36 and the sign
// navigator's command 1381). A side panel at the right edge lists the first lines of the
// text table; a picture menu beside it offers
//   1 the settings form            2 the marker characters     3 the text table in the editor
//   4 the table's tab-separated cells split into lines
//   5 generating mode 1            6 generating mode 2
// The panel works on a copy of the settings (section 33). While it is open the margins of
// the plate (PlateMargins) are 0; they are restored on every way out.
//
// Messages: 1202 the menu title, 1203 ... 1206, 2448, 3993 its items, 2198 ... 2200 the
// picture's lines; 1203 and 40 the question whether changed settings are kept; 2446 and 2447
// the captions of the marker form.
#pragma once

#include <cstdint>

#include "signs/SerialSignGenerator.h"

namespace zevo {

inline constexpr int16_t kMsgSerialMenuTitle = 1202;
inline constexpr int16_t kMsgMarkerCaption = 2448;

// The panel and its menu until the user leaves it (or a generation closes it). Settings
// changed by the form are kept in section 33 when the user says so on leaving.
void RunSerialSignPanel();

// The two-field form of the numbering and the placeholder character; unless cancelled both
// go into the working copy, which is written to section 33 at once. An emptied field keeps
// its character. True when confirmed.
bool EditSerialMarkerChars(TSerialSignParams& params);

}  // namespace zevo
