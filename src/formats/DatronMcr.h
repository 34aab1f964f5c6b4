// DATRON milling programs (".MCR"): the calculated paths of a vector file as a text of
// DATRON macro commands, lines ended by CR LF.
//
//   "!" ident "  " dd.mm.yyhh:mm:ss "!"           first comment (the platform clock)
//   ";!(" tool ")!"                                one comment per tool header of the source
//   "wdef w, h, t, x0, y0, 1, 0"                   workpiece: the plate, t = 1.01 x the depth
//   "Axyz 1,x,y,h,0,0;" / "Axyz 0,x,y,h,0,0;"      rapid / feed move, h = clearance - z
//   "Vorschub F, E, F, F;"  "Drehzahl 3, n, 0, 0;" feeds and spindle speed (n in 1000 rpm)
//   "Werkzeug n, 0, 0, 1;"  "Fdurch d, 0.2, 1;"    tool change and cutter diameter
//   "Kreis d,0,0,dir a0,a1,0,0,2,1,0;"             arc from the pen (dir "0," ccw, "-360," cw)
//
// The writer follows the tool headers of the paths (ops 150 to 157): a 2D point is cut at
// the cutting depth, a 3D point at its own depth, rapid moves run at the clearance
// (15 before the first header). A line to the end of the arc just written is dropped.
// Numbers have at most 3 decimals, trailing zeros dropped (FormatNumber (0, 3)).
#pragma once

#include <string>

namespace zevo {

// 3117: asks for the target (".MCR", folder of section 11) and the tool-number option
// (section 2, byte 50 "J"/"N"), fits arcs when the arc tolerance of section 0 is above 0
// ("VekAR2.TMP" then replaces the source) and writes the program. Nothing for a source
// without records; cancel of the file choice or of the option form writes no file.
void ExportDatronMcr(const std::string& source);

// Writes the program of the source into target (no arc fitting, no questions).
// toolNumbers false writes tool number 0 into every "Werkzeug" line. The program is
// written beside target (its save temporary) and replaces it only when every byte was
// written: a short write (a full disk) shows message 8 and leaves target as it was, with
// no temporary left. File errors are also reported by the checked file routines
// (CalcErrorCode, event log); a confirmed Escape between blocks of 5000 records ends the
// file without its closing lines. True when target was replaced.
bool WriteDatronMcr(const std::string& source, const std::string& target, bool toolNumbers);

}  // namespace zevo
