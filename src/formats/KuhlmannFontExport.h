// The edited font handed to Kuhlmann engraving controllers: one SOR program per character
// (through the SOR writer), or one ZCOM text file of character definitions.
//
// SOR file of a character: the chosen folder, the first 5 characters of the chosen base
// name padded with "_" to 5, a 3-character suffix for the code and ".SOR" (KuhlmannSorName).
//
// ZCOM file, lines ending in CR LF: "PR SPACE 10.00" and "END 2.5" first, then per character
// with a glyph "PR <name> 10.00", its moves "M x y", lines "D x y" and arcs
// "O cx cy r x y s" (s "+" counter-clockwise, else "-"; an arc of more than 3/2 pi is split
// at its middle; one below 0.0005 radians is not written), and "END <advance + 2.5>". The
// character is shifted right by 1.25 mm. Numbers have at most 3 decimals without trailing
// zeros. With an arc tolerance above 0 (section 0, byte 27) arcs are fitted first.
//
// Both need a loaded font (error box 390 without one). Write failures show message 8 and
// stop; Esc stops after the current character, which then has no "END" line.
#pragma once

#include <cstdint>
#include <string>

#include "text/FontEditorState.h"

namespace zevo {

// The SOR file name of code (folder with its separator, base name as chosen).
std::string KuhlmannSorName(const std::string& folder, const std::string& baseName, uint16_t code);
// The name of a character in a ZCOM file.
std::string ZcomCharacterName(uint16_t code);

// Font export menu item "Kuhlmann SOR".
void ExportFontKuhlmannSor();
// Font export menu item "Kuhlmann ZCOM".
void ExportFontKuhlmannZcom();

// The lines of one character rendered into source (a vector file): appended to lines
// (CR LF each). stop is set by Esc; then the "END" line is left out.
void WriteZcomCharacter(uint16_t code, const std::string& source, float arcTolerance, std::string& lines, bool& stop);
// An arc from the last point (lx, ly): its "O" lines appended; the last point moves to its end.
void WriteZcomArc(float sweep, float start, float radius, double& lx, double& ly, std::string& lines);

}  // namespace zevo
