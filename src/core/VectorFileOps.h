// Whole-file operations on vector files: copying one file into or onto another
// (converting between 13-byte and 9-byte records and dropping header, tool or pen
// records on request), and moving, mirroring, scaling or rotating every point of a
// file in place. All of them stream the file in blocks of 5000 records through the
// vector-file channels and the shared record buffers.
#pragma once

#include <cstdint>
#include <string>

#include "core/VectorRecords.h"

namespace zevo {

// Flags of CopyVectorFile.
inline constexpr uint8_t kCopyReplace = 1;      // create or empty the target (else append)
inline constexpr uint8_t kCopyDraw = 4;         // draw each copied record in the colour (no progress bar)
inline constexpr uint8_t kCopyDropHeaders = 8;  // 13-byte target: drop ops 1, 5, 6, 7, 9, 150 ... 157
inline constexpr uint8_t kCopyDropPens = 16;    // drop pen records (op 128)

// Modes of TransformVectorFile.
inline constexpr uint8_t kTransformMove = 1;
inline constexpr uint8_t kTransformMirrorX = 2;
inline constexpr uint8_t kTransformMirrorY = 3;
inline constexpr uint8_t kTransformScale = 4;

// Copies the records of source into target (kinds by extension; both must hold 13- or
// 9-byte records). True when every record kept was written; false when a kind is
// unknown or not a record kind, both names are one file, a file could not be opened, a
// read failed or a write was short (error box 8 shown); what was written stays, so a
// caller can undo a partial append.
bool CopyVectorFile(const std::string& source, const std::string& target, uint8_t flags, int32_t colour);
// Moves, mirrors or scales every point of the file in place (only X and Y of centre and
// amount count); the extents head moves and scales with the points but is kept by a
// mirror. Box 8 after a short write.
void TransformVectorFile(const std::string& name, const TVectorRecord2D& centre, const TVectorRecord2D& amount,
                         uint8_t mode);
// Rotates every point of the file in place about centre by angle radians
// (counter-clockwise for positive values) and renews an extents head. Box 8 after a
// short write, and the head is then left as it was.
void RotateVectorFile(const std::string& name, const TVectorRecord2D& centre, float angle);

}  // namespace zevo
