// The editor of the four extra NC lines (section 56 of the parameter store), which the
// NC output of the Siemens 8M subprogram dialect offers before it writes them.
#pragma once

#include <cstdint>
#include <string>

#include "core/NcParamBlock.h"

namespace zevo {

// The second part of the editor's caption.
inline constexpr int16_t kMsgExtraNcLines = 2521;

// Loads the stored lines into `lines` and lets the user edit them in a panel at the top
// left (7 rows, up to character column 52; caption: title + ": " + message 2521). Enter,
// Tab, Down and PgDn go to the next line, Up and PgUp to the previous one, a click on a
// line makes it current. OK (or F1) stores the four lines in section 56; the cancel
// button (or Esc) stores nothing. Either way `lines` holds what was typed.
void EditExtraNcLines(const std::string& title, TExtraNcLines& lines);

}  // namespace zevo
