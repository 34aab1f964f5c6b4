// The small choosers of the sign editor that set the modes of a text line: the arc
// direction, case and horizontal alignment menu, the panel of the nine alignments, and
// the message that names a mode letter or an alignment value.
//
// Alignment byte of a text line: the low six bits the horizontal alignment (12 left,
// 26 centred, 18 right), the top two bits the vertical reference (1 baseline, 2 middle of
// the height, 3 top of the height).
//
// Cells read here from other modules: CursorX, CursorY (core/ScreenPixels.h), ScreenWidth
// (core/MainWindow.h), HeaderHeight (ui/Panels.h), MouseButtons (core/MainWindow.h) and
// LastKeyCode (ui/CursorTracking.h).
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// A choice menu with the caption at (CursorX, CursorY - 32). op 1: "P" or "N" (the arc
// direction); op 2: "G" or "K" (the case); op 3: left, centred or right, which replaces
// the low six bits of the alignment and keeps its vertical reference. op 0 (or any other)
// shows a warning and no menu. True when an item was chosen; mode changes only then.
bool ChooseTextBooleanMode(uint8_t op, const std::string& title, uint8_t& mode);
// The text (8 characters) of the message that names a mode letter ("G", "K", "L", "N",
// "P", "R", "T", "Z") or one of the nine alignments; empty for any other value.
void GetTextModeMessage(uint8_t mode, std::string& text);
// The panel of the nine alignments, 160 x 106 pixels, with its left edge at x (moved left
// so that it fits the window) and its lower edge at y (at least HeaderHeight + 112).
// A click on a box selects it; OK writes the selection into alignment, Abbruch, a right
// click (Esc) or Enter outside every box close without writing.
void RunTextAlignmentPanel(const std::string& title, uint8_t& alignment, int16_t x, int16_t y);
// RunTextAlignmentPanel at the right edge of the window, just below the header.
void ShowTextLinePanel(const std::string& title, uint8_t& alignment);

}  // namespace zevo
