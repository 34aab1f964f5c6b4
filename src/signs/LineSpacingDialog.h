// The line spacing panel of a sign's text line: shows the spacing of the line in three
// equivalent forms and lets the user edit any of them.
//
// The spacing s of a text line (TTextLine.LineSpacing, core/TextSections.h) with the
// text height h: s >= 0 gives a line pitch of s / 10 x h (15: one and a half times the
// height); s < 0 a pitch of h + |s| (the height plus a fixed gap of |s|). With
// v := s for s >= 0, else (h - s) / h x 10 (the pitch in tenths of the height), the panel
// shows
//   Percent := v x 10               the pitch in percent of the height
//   Pitch   := v x h / 10           the pitch in mm
//   Gap     := (v - 10) x h / 10    the free space between two lines
// Editing Percent stores s := Percent / 10; Pitch stores s := Pitch x 10 / h; a Gap above
// 0 stores the fixed gap s := -Gap, a Gap of 0 or less the relative pitch
// s := (h + Gap) / h x 10. The spacing is written at every edit of a field; neither OK
// nor Abbruch nor Esc undoes it. The height is never changed.
//
// A height of 0 leaves the values that depend on it undefined: the panel shows them as
// 0, and an edit whose result would be infinite or undefined (a Pitch, or a Gap of 0 or
// less, with height 0) leaves the spacing as it was.
#pragma once

namespace zevo {

// The panel, centred in the window; Tab, Enter, Down and PgDn go to the next field, Up
// and PgUp to the one before, a click on a row to that row; OK (or F1) and Abbruch (or
// Esc, the right button, a view event) close it.
void EditLineSpacingDialog(float& spacing, float& height);

}  // namespace zevo
