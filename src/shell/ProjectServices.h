// Services of the dialog kit and the font chooser that the drawing and project files call.
//
// The file-note panel and the font chooser do not exist yet. Until they do, each is
// defined here under the name and meaning its module gives it, doing what the file code
// needs. When a module arrives, the definition here is replaced by a call to it.
// ShowStatusRow and HoldStatusRows are adapters to the status line. The file selection
// is SelectFile of ui/FileDlg.h.
#pragma once

#include <cstdint>
#include <string>

#include "core/ShortString.h"
#include "core/VectorRecords.h"
#include "text/FontList.h"

namespace zevo {

// ---- Status line (subsystem 2) ---------------------------------------------------------

// Shows a text in status row 0 or 1 of the header (WriteStatusLine, black on white).
void ShowStatusRow(int16_t row, const std::string& text);
// Keeps what the status rows show until ms milliseconds have passed, a key is pressed
// or a mouse button is down (WaitForKeyOrClickTimed).
void HoldStatusRows(int32_t ms);

// ---- Dialogs (subsystem 2) -------------------------------------------------------------

// The code-drawn panel that edits the four file-note lines (50 characters each); true
// for OK. The stand-in leaves the lines and answers Abbruch.
bool EditNoteLines(const std::string& caption, ShortString<50> (&lines)[4]);

// ---- Font chooser (subsystem 8) ----------------------------------------------------------


}  // namespace zevo
