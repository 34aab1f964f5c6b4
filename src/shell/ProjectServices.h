// Services of the status line that the drawing and project files call: adapters to
// WriteStatusLine and WaitForKeyOrClickTimed. The file selection is SelectFile of
// ui/FileDlg.h, the file note EditFileNote of ui/KTextDlg.h.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// ---- Status line (subsystem 2) ---------------------------------------------------------

// Shows a text in status row 0 or 1 of the header (WriteStatusLine, black on white).
void ShowStatusRow(int16_t row, const std::string& text);
// Keeps what the status rows show until ms milliseconds have passed, a key is pressed
// or a mouse button is down (WaitForKeyOrClickTimed).
void HoldStatusRows(int32_t ms);

}  // namespace zevo
