// Drill files of printed circuit boards (".NCD"): the Gerber drill import (command 3009) and
// the Excellon import (command 3023). Every hit becomes a single point: op 11 and op 10 at
// the hole centre with z 0, marked in the view with a small cross. Tool diameters are not
// used.
//
// Gerber: the tool "Tn" after the header end "%" sends the hits to layer n - 1 (at most
// MaxLayer); output starts with layer 0. A coordinate is the first run of digits and points
// after the letter: the integer of its first three characters plus the integer of the next
// (up to four) characters as the fraction; fewer than four characters, or a point among
// them, read as 0. A minus sign in front of the run negates it.
//
// Excellon: the hits go to the given file; a tool change writes a pen record (op 128, x the
// pen). Coordinates are modal and read as counts of 0.001 mm ("METRIC", the default) or
// 0.0001 inch ("INCH"); a coordinate written with a decimal point is a value in the file's
// unit (mm or inch). A "T", "X" or "Y" without a number ends the line; a hit found before it
// on that line is still written.
//
// Both: a hit beyond the import limit (formats/ImportLimits.h) is left out. A file that
// gives no hit, or holds more lines with bytes no text has than lines of text, is refused
// with its name (core/DamagedFiles.h); one that ends inside a line (an Excellon file: or
// without its program end "M30" or "M00") keeps its hits only when the user says so (the
// import command takes them back otherwise).
#pragma once

#include <string>

namespace zevo {

// The commands: ask for the file (folder of section 50, ".NCD") and read it.
void ImportGerberDrill(const std::string& file);
void ImportExcellonDrill(const std::string& file);

// The readers; a file that cannot be opened does nothing (the checked open reports it).
// Both update the layer record counts; redrawing is the command's.
void ReadGerberDrill(const std::string& drillFile);
void ReadExcellonDrill(const std::string& drillFile, const std::string& target);

}  // namespace zevo
