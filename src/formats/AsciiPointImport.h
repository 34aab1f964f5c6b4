// Point lists in text form, appended as one polyline of 3D points to a layer file; a point
// closer than the tolerance to the last written point in x and in y is left out. Numbers
// may carry an exponent ("1.5E2").
//
// .DOC: one point "x y z" per line; the first line that does not give three numbers ends
// the list. The first point is a move (op 11), the others op 12.
//
// .FIA: lines of coordinate words X, Y, Z in any order; a coordinate a line does not give
// keeps its value; "M" starts a new contour (op 11 at z 0, then op 12 at the point). A
// character that is no blank, coordinate word or "M" ends the scan of its line: the
// coordinates found before it count.
//
// A list that gives no point (an empty file of under 2 bytes, a .DOC file whose first line
// is a header, a .FIA file without coordinate words) leaves the layer file as it was and
// shows message 4966 with the file's name. A coordinate beyond the import limit
// (formats/ImportLimits.h) ends the list, and so does the end of a file that stops inside a
// line (cut short): the points before are kept only when the user says so
// (AskKeepImportPart), and a file without points before is refused (RefuseImportFile).
#pragma once

#include <string>

namespace zevo {

// Ask for the file (folder of section 50, ".DOC" / ".FIA"), store its folder and read it
// into the layer file; false when no file was chosen. file receives the chosen name.
bool ImportAsciiDoc(std::string& file, const std::string& layerFile, float tolerance);
bool ImportAsciiFia(std::string& file, const std::string& layerFile, float tolerance);

// The readers. A file that cannot be opened writes nothing (the checked open reports it).
void ReadAsciiDoc(const std::string& file, const std::string& layerFile, float tolerance);
void ReadAsciiFia(const std::string& file, const std::string& layerFile, float tolerance);

}  // namespace zevo
