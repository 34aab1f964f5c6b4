// The SOR import (command 3022) and export (command 3118).
//
// The import reads a program with ReadSorProgram into kSorImportFile and appends its records
// to the layer files: records before the first tool change go to the current layer, after
// "WZ n" to layer n mod MaxLayer (layer 0 when only one layer is in use). The title is
// shown in the status area (message 284), a reader error in an error box with the file's
// name; a program that cannot be opened shows message 28 and inserts nothing. A program cut
// short (its last "PR" without "END") is named: message 4967 when what it held was taken,
// 4966 when it stopped at its last line (an "O" line cut before its sign) and nothing was
// taken. Escape shows nothing.
//
// The export asks for the target and the depth factor (section 21, byte 4), and, for a
// drawing without depths, whether the program is bracketed with "RE"/"RA".
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

inline constexpr int16_t kMsgSorTitle = 284;
inline constexpr int16_t kMsgSorExportCaption = 555;
inline constexpr int16_t kMsgSorDepthFactor = 99;
inline constexpr int16_t kMsgSorBracket = 556;

void ImportKuhlmannSor();
// Reads, inserts and reports one program.
void ImportSorFile(const std::string& name);
// Appends the records of the work file to the layer files (see above), starting in the
// current layer; status 5 when a layer file could not be opened or a write fell short.
void InsertSorImport(const std::string& workFile, uint16_t& status);
void ExportKuhlmannSor(const std::string& source);
// True when the file holds a point (op 10 or 12) with a Z above 0 other than 1, or any
// tool-header record (ops 150 to 157).
bool HasDepthInformation(const std::string& name);

}  // namespace zevo
