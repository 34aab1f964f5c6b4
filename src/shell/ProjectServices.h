// Services of the view, the dialog kit, the active objects, the geometry library and
// the font chooser that the drawing and project files call.
//
// Most of their modules do not exist yet. Until they do, each routine is defined here
// under the name and meaning its module gives it, doing what the file code needs without
// a view: the dialogs answer from the test script (or cancel), the redraw shows nothing.
// When a module arrives, the definition here is replaced by a call to it. ShowStatusRow
// and HoldStatusRows are adapters to the status line.
#pragma once

#include <cstdint>
#include <string>

#include "core/ShortString.h"
#include "core/VectorRecords.h"

namespace zevo {

// ---- View: plate, new drawing, redraw (subsystem 2) ------------------------------------

// Stores PlateRect at byte 14 and PlateMargins at byte 32 of parameter-store section 3
// and renews the title line.
void SavePlateSettings();

// Discards parts of the drawing by the mask bits (0xFFFF everything): the stand-in
// empties the layer files and their counts (0x0002), the property store (0x0004), the
// active objects (0x0008), the sign text (0x0010), the frame file (0x0080) and
// "LG_LDP.TMP" (0x0400).
void NewDrawing(uint16_t flags);
// Redraws the view with the extents of what kind selects (2 with no file: the layers).
void ZoomToExtents(const std::string& activeFile, uint8_t kind);
// What the drawing holds: layerHasData when a layer 0..MaxLayer has a positive
// LayerRecordCount and a non-empty file; hasText as SignTextHasContent.
void DrawingHasContent(bool& layerHasData, bool& hasText);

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
