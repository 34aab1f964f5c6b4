// The DXF import (command 3026): a DXF drawing read by ReadDxfFile into kDxfVectorFile
// (geometry), kDxfTextFile (text lines) and "Linetype.TMP" (dash patterns), its curves
// flattened into kDxfFlatFile, dashed by its line types, optionally closed and oriented
// pen by pen, distributed into the layer files (DXF layer n on layer n mod (MaxLayer + 1),
// the layer names optionally becoming the tool names) and its texts appended to the sign
// text "HS01.TMP" (at most 4000 lines there; a warning names the limit when it is reached).
//
// Messages: 28 the file cannot be read, 8 an output file cannot be written, 3214 cancelled,
// 3721 the question whether to close the contours, 807 (status line) 3D entities read,
// 3724 only 4000 text lines were taken (the sign text is full), 3725 the inserts expand
// the drawing beyond the reader's limit, 4940 and 4941 a line that is no group code (with
// its number and text), 4942 and 4943 a binary DXF. Each of these ends the import before
// a layer is touched, and so does a drawing of more unreadable values than readable ones
// (formats/ImportLimits.h). Entities beyond the import limits, unreadable values and a
// file that ends inside a section are told in one warning at the end of the import.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

inline constexpr int16_t kMsgCloseImportedContours = 3721;
inline constexpr int16_t kMsgDxf3DEntities = 807;
inline constexpr int16_t kMsgOnly4000TextLinesTaken = 3724;
inline constexpr int16_t kMsgDxfTooLarge = 3725;
inline constexpr int16_t kMsgDxfDamaged = 4940;
inline constexpr int16_t kMsgDxfNoGroupCode = 4941;
inline constexpr int16_t kMsgDxfBinary = 4942;
inline constexpr int16_t kMsgDxfSaveAsAscii = 4943;

// Asks for a ".DXF" file in the folder of the last import (section 50) and imports it.
void ImportDxf();
// The import of one file; askClose asks message 3721 before the contours are closed. An
// empty name does nothing.
void ImportDxfFile(const std::string& name, bool askClose);
// kDxfFlatFile dashed by "Linetype.TMP" (deleted afterwards). With fewer than two line
// types the file stays as it is. A pattern runs on across segments and contours.
void ApplyLineTypes();
// The point records of kDxfFlatFile joined and oriented pen group by pen group; the pen
// and name records stay in front of their group. kDxfTextFile is kept aside meanwhile.
void CloseImportedContours();
// The text lines of kDxfTextFile appended to "HS01.TMP", each on layer mod (MaxLayer + 1)
// with an empty frame. Stops at 4000 lines with message 3724.
void AppendImportedTextLines();

}  // namespace zevo
