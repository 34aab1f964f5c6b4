// Services of the dialog kit and the font chooser that the drawing and project files call.
//
// The file selection, the file-note panel and the font chooser do not exist yet. Until
// they do, each is defined here under the name and meaning its module gives it, doing
// what the file code needs: the dialogs answer from the test script (or cancel). When a
// module arrives, the definition here is replaced by a call to it. ShowStatusRow and
// HoldStatusRows are adapters to the status line.
#pragma once

#include <cstdint>
#include <string>

#include "core/ShortString.h"
#include "core/VectorRecords.h"

namespace zevo {

// ---- Status line (subsystem 2) ---------------------------------------------------------

// Shows a text in status row 0 or 1 of the header (WriteStatusLine, black on white).
void ShowStatusRow(int16_t row, const std::string& text);
// Keeps what the status rows show until ms milliseconds have passed, a key is pressed
// or a mouse button is down (WaitForKeyOrClickTimed).
void HoldStatusRows(int32_t ms);

// ---- Dialogs (subsystem 2) -------------------------------------------------------------

// The file selection: kind picks the filter (0 by extension, 4 vector-file import), mode
// 0 opens, 1 saves. Empty = cancelled. The stand-in takes the next scripted text answer
// when input is scripted and cancels otherwise.
std::string SelectFile(const std::string& defaultName, const std::string& extension, int kind, int mode);
// The code-drawn panel that edits the four file-note lines (50 characters each); true
// for OK. The stand-in leaves the lines and answers Abbruch.
bool EditNoteLines(const std::string& caption, ShortString<50> (&lines)[4]);

// ---- Font chooser (subsystem 8) ----------------------------------------------------------

// Lets the user pick a font of the font list; empty when none was chosen. The stand-in
// chooses none.
std::string ChooseFont(const std::string& currentName);

}  // namespace zevo
