// Macro files of the Generic CAD program (".MCR"): text lines of a two-letter command and
// comma-separated values, each ended by CR LF.
//
// The export writes a fixed header ("UN,M;", "OD,--,RB,--,MO,OR,--,TS,J,L,!;", "YC,  0;",
// "LC, 15;", "LT,  0;", "LW,  0;"), a pen change as "YC,  n;" (n 0 to 199), each line
// segment as "LI, x1, y1;" and "    x2, y2;", and a fixed trailer ("PU;", "RB,++;",
// "OD,++;", "OR,--;", "TS,J,L,!;", "UN,M;"). Arcs are not written.
//
// The import reads LI (segment: the code line and the next), PO (point), C2 (circle
// through two opposite points: the code line and the next) and A3 (arc through three
// points: the code line and the next two); YC and LC read their value without effect,
// every other code is ignored. A value that is missing, no number or beyond the import
// limit (formats/ImportLimits.h) stops the import. A file that gives no record is refused
// with its name (core/DamagedFiles.h); one that stopped or ends inside a line keeps what
// was read when the user says so (the import command takes it back otherwise).
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// Writes the segments and pen changes of source as a macro file (through a temporary
// that replaces target at the end). False after a short write (message 8), a confirmed
// Escape or when a file could not be opened; target then stays as it was.
bool WriteGenericCaddMcr(const std::string& source, const std::string& target);

// Appends the drawing of the macro file to targetFile (a vector file), drawn in the
// current layer's pen colour, then recounts the layers and zooms to the extents. The
// number of records appended.
int32_t ReadGenericCaddMcr(const std::string& name, const std::string& targetFile);

// 3124: asks for the target and writes the vector file.
void ExportGenericCaddMcr(const std::string& sourceFile);
// 3017: asks for the macro file and appends its drawing to targetFile.
void ImportGenericCaddMcr(const std::string& targetFile);

}  // namespace zevo
