// The DXF reader: an ASCII DXF drawing turned into three work files.
//
//   vector file     13-byte TVectorRecord: an extents pair (ops 1, 5) when the header gives
//                   extents, then per entity a layer change (op 128 with the layer number,
//                   ops 152 and 153 with the layer name), a line-type change (op 22 with the
//                   line type number) and the geometry: ops 11/10 (12 for lines with Z),
//                   op 13 arcs (radius, start angle, sweep), ops 20/21 elliptical arcs.
//   text file       160-byte TTextLine records, one per TEXT entity, no header.
//   line-type file  54-byte TLineTypeRecord records, record n describing line type n.
//
// Read are the HEADER values $ACADVER, $DWGCODEPAGE, $LTSCALE, $EXTMIN and $EXTMAX, the
// STYLE, LAYER and LTYPE tables, block definitions (nested inserts are flattened into the
// block when it is defined) and the entities LINE, 3DLINE, SOLID, TRACE, CIRCLE, ARC,
// POINT, INSERT, POLYLINE/VERTEX/SEQEND and TEXT. Drawings from R2000 on also hold
// LWPOLYLINE (read as a POLYLINE: vertices, bulges, closed flag), ELLIPSE and SPLINE (both
// turned into points that lie within 0.01 mm of the curve, after the insert's transform);
// their texts are UTF-8 from AC1021 (R2007) on and are brought into the DOS code page.
//
// Names of layers, styles, line types and blocks are found through hash tables. An INSERT
// of the block being defined is skipped (it would copy the block into itself without end)
// and blocks nest at most kMaxDxfBlockNesting deep; the blocks hold at most
// kMaxDxfBlockEntities entities together (further ones are skipped as if memory had run
// out), and inserts that would place more than kMaxDxfOutputEntities entities in all stop
// the reading with status 6, so that a small file cannot expand without end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/ImportLimits.h"

namespace zevo {

// status of ReadDxfFile
inline constexpr uint8_t kDxfOk = 0;
inline constexpr uint8_t kDxfCannotOpen = 1;      // the DXF file cannot be opened (CalcErrorCode 1003)
inline constexpr uint8_t kDxfCannotCreate = 2;    // an output file cannot be created
inline constexpr uint8_t kDxfCancelled = 3;       // Escape; the vector and text files are deleted
inline constexpr uint8_t kDxfWriteFailed = 4;     // a write to the vector or text file fell short
inline constexpr uint8_t kDxfBadGroupCode = 5;    // a group-code line is not an integer
inline constexpr uint8_t kDxfTooLarge = 6;        // the inserts expand beyond kMaxDxfOutputEntities

// flags of ReadDxfFile
inline constexpr uint8_t kDxfUnknownBlock = 1;
inline constexpr uint8_t kDxfUnknownLayer = 2;
inline constexpr uint8_t kDxfUnknownStyle = 4;
inline constexpr uint8_t kDxf3DEntities = 8;
inline constexpr uint8_t kDxfUnknownLineType = 16;

inline constexpr int kMaxDxfBlockNesting = 32;
inline constexpr size_t kMaxDxfBlockEntities = 1000000;      // in all blocks together
inline constexpr size_t kMaxDxfOutputEntities = 10000000;    // entities placed by inserts
// Largest distance of a point of an ELLIPSE or SPLINE from the curve between two points.
inline constexpr double kDxfCurveTolerance = 0.01;

#pragma pack(push, 1)
// One dash pattern of the line-type file (54 bytes): lengths times the line-type scale,
// positive a dash, negative a gap, 0 a dot.
struct TLineTypeRecord {
    uint8_t Number;
    uint8_t ElementCount;
    float PatternLength;
    float Elements[12];
};
#pragma pack(pop)
static_assert(sizeof(TLineTypeRecord) == 54);
static_assert(offsetof(TLineTypeRecord, PatternLength) == 2 && offsetof(TLineTypeRecord, Elements) == 6);

// What a reading left out, beyond status and flags: the entities skipped by kind (a value
// beyond the import limits, not finite, or a SPLINE claiming more than kImportCountLimit
// points or knots; a polyline is skipped whole), the numeric values that are no numbers,
// the first unreadable line (also the group-code line of status 5), whether the file ended
// inside a section or a pair, and whether it is a binary DXF (status 5, nothing read).
struct TDxfReadReport {
    ImportReport Import;
    bool Binary = false;
};

// Reads dxfName and creates (or empties) the three output files; status and flags as
// above. A file that cannot be opened creates no output file. Escape is polled while
// reading; a version above R12 is shown in a warning box and read all the same. Entities
// beyond the import limits are left out of the vector and text files.
void ReadDxfFile(const std::string& dxfName, const std::string& vectorFile, const std::string& textFile,
                 const std::string& lineTypeFile, uint8_t& status, uint8_t& flags);
// The same, telling in report what was left out.
void ReadDxfFile(const std::string& dxfName, const std::string& vectorFile, const std::string& textFile,
                 const std::string& lineTypeFile, uint8_t& status, uint8_t& flags, TDxfReadReport& report);

// The text of a TEXT entity in the DOS code page: code-page class 1 ("DOS8") maps code
// page 850 to Windows-1252, the other classes replace the eleven Windows characters that
// differ; a UTF-8 text (R2007 on) is decoded first.
std::string ConvertDxfText(const std::string& text, int codePageClass, bool utf8);

}  // namespace zevo
