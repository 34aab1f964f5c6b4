// The door to every edit of the active objects: transforms, copies and arrays, parallels and
// tool-radius offsets, and the start of most machining operations.
//
// The main dispatcher hands command codes 50 to 80 and 700 to 799 here (code 69 only when
// the active-object buffer holds records; the navigator also sets 709). One call:
//   1. unless the code is above 790 or one of 50, 710 and 713, SelectForEditChecked makes
//      sure there are active objects (an empty current layer gives message 42; a cancelled
//      question or no pick ends the call silently);
//   2. WaitMouseButtonsUp, so that the click that chose the command does not reach it;
//   3. the routine of the code's row in the edit command table runs (noted in the routine
//      trace as TCommandLoop::Edit); codes in no row do nothing more.
// No state of its own; handlers report their own failures and may leave a new
// CommandCode for the main loop.
#pragma once

#include <cstdint>
#include <span>

#include "core/CommandTable.h"

namespace zevo {

// Runs the edit command of CommandCode.
void RunEditCommand();
// The edit command table (core/CommandTable.h), for the menu check and the crawl.
std::span<const CommandRow> EditCommandTable();

// Whether code skips the selection step (it works without active objects or makes its own).
bool EditCommandSkipsSelection(uint16_t code);

}  // namespace zevo
