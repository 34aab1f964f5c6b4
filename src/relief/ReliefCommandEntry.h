// The relief commands by code. The relief workspace, the relief navigator and the
// dispatcher run a relief command through RunReliefCommand; each module that owns relief
// commands enters its routines here from its Register...Hooks routine (the entries are
// wiring, like hooks: no Reset routine clears them).
#pragma once

#include <cstdint>

namespace zevo {

using ReliefCommandRoutine = void (*)();

// Enters the routine of a relief command code; a second entry for the same code replaces
// the first, nullptr removes it.
void RegisterReliefCommand(int16_t code, ReliefCommandRoutine run);

// True when a routine is entered for the code.
bool IsReliefCommandRegistered(int16_t code);

// Runs the relief command of the code. A code without a routine shows that the command is
// not available yet (with the caption of CommandCode's menu entry) and changes nothing;
// false then.
bool RunReliefCommand(int16_t code);

}  // namespace zevo
