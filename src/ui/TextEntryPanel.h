// The one-line text entry panel: a small dialog with a caption bar (OK and Abbruch at its
// right end), a label and one entry field, and its variant that accepts only a set of
// characters. The page-range entry (ui/PageRangeEntry.h) is built on it.
//
// Layout: the panel is (width + 2) x 8 pixels wide and 70 high; its top left corner
// follows from the placement (1, 2, 3 top left, centre, right of the graphics area; 4,
// 5, 6 at mid height; 7, 8, 9 at the bottom of the window; 0 and any other number as 5),
// then X1 is rounded toward zero to a multiple of 8 and Y1 to a multiple of 16. The
// field lies in text column X1 div 8 + 1 and text row Y2 div 16 - 1, the label just
// above it. With a placement above 0 the panel can be dragged by its caption strip.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// Opens the panel, lets the user edit the text in its field and closes the panel again.
// Exit code 8: confirmed with F1 or the OK button; 3: cancelled with Esc, the right
// button, a view event or the Abbruch button (the text then holds what was typed; the
// caller decides). Enter, Tab, a click elsewhere, the arrow and page keys and the other
// function keys go back into the field. Entry kinds are those of EditFieldAt
// (ui/EntryFields.h); typing stops at the field width.
void RunTextEntryPanel(const std::string& caption, const std::string& label, std::string& text, uint8_t entryKind,
                       int16_t placement, int16_t width, uint8_t& exitCode);
// RunTextEntryPanel until the text is confirmed with only allowed characters (exit code
// 2) or the entry is cancelled (3: the text is put back as it was). A confirmed text
// holding a character outside the allowed set beeps (SignalError) and opens the panel
// again at its placement with the text as typed. An empty set allows every character.
// The text is cut to the maximum length (at most 255) on either exit.
void EditFilteredText(const std::string& caption, const std::string& label, std::string& text, int32_t maximumLength,
                      uint8_t entryKind, const std::string& allowed, int16_t placement, int16_t width,
                      uint8_t& exitCode);

}  // namespace zevo
