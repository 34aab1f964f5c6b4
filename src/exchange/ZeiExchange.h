// Drawings and characters exchanged with ZEI engraving machines (text/ZeiFont.h for the
// file, text/ZeiExport.h for a drawing written as ZEI parts).
//
// A ZEI project is a set of files "<base><letter><nn>.ZEI": one letter per group of paths
// (the layer of the path on export), nn = 01..99 counting the parts of a group. Import
// reads the groups "S", "A", "5", "4", "3", "2", "1" in this order; each group found
// becomes one path behind its own 12-record tool header ("ZEI Projekt", group number n
// from 0 on).
//
// Work files: "VekAR1.TMP" holds a group while it is imported; "VekAR3.TMP" a path group
// being exported; "VekAR2.TMP" (or "VekAR3.TMP") the arc-fitted copy of a character export.
#pragma once

#include <cstdint>
#include <string>

#include "core/VectorRecords.h"

namespace zevo {

// The project letter of a layer: 0..8 "1".."9", 9 "0", 10 "A", 11 "S", 12..28 "B".."R",
// 29..34 "T".."Y", any higher "Z".
char ZeiGroupLetter(int layer);
// True when the name ends in "<import letter><two digits>.ZEI".
bool IsZeiProjectFileName(const std::string& name);
// The 12 header records of imported group n.
void BuildZeiGroupHeader(int n, TVectorRecord (&records)[12]);
// Copies the records of source from position up to and including the next op-9 record
// into "VekAR3.TMP" (created anew) and moves position past them; layer is the 16-bit
// integer in the Z of the group's op-7 record, at most MaxLayer (0 without one).
void ExtractNextPathGroup(const std::string& source, int32_t& position, int& layer);

// 3002: one character of a ZEI file appended to the target (the current layer file).
void ImportZeiCharacters(const std::string& file);
// 3003: a ZEI project appended to the target, one path per group.
void ImportZeiProject(const std::string& file);
// 3101: the drawing as ZEI character files.
void ExportZeiCharacters(const std::string& file);
// 3127: every path group of the drawing as ZEI project files, named by its layer.
void ExportZeiProject(const std::string& file);

}  // namespace zevo
