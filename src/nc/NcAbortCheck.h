// The cancel check of NC output: the main loop asks it between blocks of path records.
#pragma once

namespace zevo {

// False when no key waits. Otherwise the key is taken (an extended key with its code);
// any key but Escape is dropped and the answer is false. On Escape: the error box with
// message 29, then a yes/no answer by key or button (WaitForYesNo); the drawing mode is
// set back to copying in the path colour, and the answer is the result (true: cancel).
bool CheckNcAbort();

}  // namespace zevo
