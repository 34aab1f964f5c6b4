// The DXF export (command 3104): a vector file written as a minimal ASCII DXF file that
// holds only an ENTITIES section, each line ended by CR LF.
//
//   form 1   LINE and ARC entities. Op 11 sets the current point, ops 10 and 12 draw a LINE
//            to their point, op 13 (radius, start angle, sweep) an ARC from the current
//            point; a LINE right after an ARC is left out when its point lies within 0.001
//            (X and Y) of the arc's end. With an arc tolerance above 0 in the general
//            settings the arcs are first fitted into "VekAR2.TMP", which is written instead.
//   form 2   POLYLINE entities with VERTEX records and a SEQEND, one per contour; the first
//            vertex repeats the contour start with Z "0.0". Arc records are skipped.
//
// The entities lie on the DXF layer named after the pen: CurrentLayer at the start, X of an
// op 128, Z of an op 157 (rounded). Coordinates are multiplied by the scale and written with
// the chosen decimals, arc values (centre, radius, angles) with at least 4.
//
// Errors: message 8 after a short write (the file keeps the lines written until then); a
// source that cannot be opened leaves the target empty.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

inline constexpr int16_t kMsgDxfExportWriteError = 8;
inline constexpr int16_t kMsgDxfExportDecimals = 1890;
inline constexpr int16_t kMsgDxfExportForm = 1891;
inline constexpr int16_t kMsgDxfExportCaption = 1892;

inline constexpr uint8_t kDxfFormLines = 1;
inline constexpr uint8_t kDxfFormPolylines = 2;

// Asks for the ".DXF" file (folder of section 11), then for the decimals and the entity
// form (section 21, bytes 281 and 282), and writes sourceFile with scale 1.
void ExportDxf(const std::string& sourceFile);
// Writes sourceFile into targetFile (beside it, then renamed in place); decimals are clamped
// to 0 ... 15. A short write (a full disk) shows message 8 and leaves targetFile as it was.
void WriteDxfFile(const std::string& sourceFile, const std::string& targetFile, uint16_t decimals, float scale,
                  uint8_t form);

}  // namespace zevo
