// Nill & Ritz engraving files (".LOG"): a text of lines ended by CR LF, values separated
// by tabs (the reader takes blanks and "=" as well).
//
//   > KOPF / { ... SCALE=s  OFFSET=x,y,z  INFO=name ... }    header block
//   > OBJ=n ... ENDOBJ                                      one object per path
//   GEO x y / GE x y / GD x y z                             contour start, line, 3D point
//   KWP r a w / KWN r a w                                   arc ccw / cw: radius, tangent
//                                                           direction at the start, sweep (deg)
//   DF c  MVZ v  MV v  MAF v  MAS v  MVS v  WD n t b        pen, feeds (/0.06), depth,
//                                                           clearance, speed, tool
//
// The reader also takes the relative and polar lines (GR, GW), arcs about a centre (KE),
// circles (KV), smoothing runs (EB) and the tool line WV (ImportNillRitzLog below).
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// 3129: asks for the target (".LOG", folder of section 11) and writes the file
// (WriteNillRitzLog).
void ExportNillRitzLog(const std::string& source);

// Writes the paths of the source without questions: the SIZE line from the bounds of the
// source, then, when the arc tolerance of section 0 is above 0, the paths with their arcs
// fitted ("VekAR2.TMP" then stands for the source). A repeated line point or 3D point
// within 0.001 mm of the one before is written once; a line to the end of the arc just
// written is dropped. The file is written beside target (its save temporary) and
// replaces it only when every byte was written: a short write (a full disk) shows message
// 8 and leaves target as it was, with no temporary left. File errors are also reported by
// the checked file routines. True when target was replaced.
bool WriteNillRitzLog(const std::string& source, const std::string& target);

// 3029: asks for a ".LOG" file (folder of section 50) and appends its paths to the
// current layer, each object behind a tool header of function code 80. A file that adds
// nothing is refused with its name (core/DamagedFiles.h); one that ends inside a line keeps
// its paths only when the user says so (the import command takes them back otherwise).
void ImportNillRitzLog();

// Appends the paths of the LOG file to the vector file target (13-byte records) and draws
// them. False when the LOG file cannot be opened (nothing is written). A file without a
// "}" line is all header and adds nothing. "EB n" with n above 7 smooths a run of 7
// points and adds the rest as plain points (the run buffer holds 8 points).
bool ReadNillRitzLog(const std::string& logFile, const std::string& target);

}  // namespace zevo
