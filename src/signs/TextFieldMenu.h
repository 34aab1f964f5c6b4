// The text field menu of a sign's text line: chooses how the text is fitted to its
// field, the line's kind letter (TTextLine.Kind, core/TextSections.h):
//   "Verzerrung"  V  the width factor is given
//   "Breite"      B  the width is given
//   "Textfeld"    T  the text is narrowed to its field
#pragma once

#include "core/TextSections.h"

namespace zevo {

// A choice menu at the right edge of the window, 32 pixels above the cursor, with the
// item of the line's current kind highlighted. The chosen item sets the kind; leaving
// the menu without a choice keeps it.
void ChooseTextFieldOption(TTextLine& line);

}  // namespace zevo
