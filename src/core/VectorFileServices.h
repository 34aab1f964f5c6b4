// File-level services on vector files that the drawing, machining, import and relief
// commands share: the extents of a file or of a record array and unions of extents,
// the shift of a path's depths, whole-file and record-range copies, records written
// from memory, the name of the frame file, and the distribution of an imported file into
// the layer files by pen.
//
// Which records widen the extents:
//
//   routine                              ops 10, 11  op 12    ops 17, 18  op 27  op 156
//   GetFileBounds2D                      x, y        x, y     -           x, y   -
//   GetChannelFileBounds, ScanFileBounds,
//   GetArrayBounds (and their 2D forms)  x, y        x, y, z  x, y        -      Y raises max Z
//
// The extents start from the empty pair (InitBounds3D), whose Z range is 0 to 0: the Z
// extents of a flat drawing are 0 and 0, and a drawing whose 3D points all lie below 0
// has 0 as its maximum Z.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"

namespace zevo {

// ---- Extents ----------------------------------------------------------------------------

// The 2D extents of the op 10, 11, 12 and 27 records of a file of 13-byte records, read
// through an own buffer (read only). A file without such records, or one that cannot be
// opened (1001 through the checked open), gives the empty pair.
void GetFileBounds2D(const std::string& name, TExtentsPair2D& pair);

// The 3D extents through a read channel and the shared RecordBuffer (the caller
// allocates it; when nobody has, one is allocated for the call). A file without records
// (or one that cannot be opened) gives the all-zero pair, ops included. A file that
// begins with an extents head (op 1 then op 5) gives that head unless recompute is set;
// then the records after the head are scanned.
void GetChannelFileBounds(const std::string& name, bool recompute, TExtentsPair& pair);
// The 3D extents of all records of a file, without looking for an extents head; the
// empty pair for a file without records. Buffer as GetChannelFileBounds.
void ScanFileBounds(const std::string& name, TExtentsPair& pair);
// GetChannelFileBounds reduced to the 18-byte form (op, X and Y of each record).
void GetFileBoundsPair2D(const std::string& name, bool recompute, TExtentsPair2D& pair);
// The same two with a record buffer of their own for the call; a buffer the caller
// holds in RecordBuffer is left alone and is RecordBuffer again afterwards.
void GetFileBoundsPair2DBuffered(const std::string& name, bool recompute, TExtentsPair2D& pair);
void GetFileBounds3DBuffered(const std::string& name, bool recompute, TExtentsPair& pair);

// The extents of the records held by an array (the rules of GetChannelFileBounds, no
// head looked for); the empty pair for an empty array.
void GetArrayBounds(const TVectorArray& array, TExtentsPair& pair);
void GetArrayBounds2D(const TVectorArray& array, TExtentsPair2D& pair);

// out := the union of a and b: the first op byte from a, the smaller minima and the
// larger maxima (b's value when they are equal). The op byte of out's second record is
// left as it was. out may be a or b.
void UnionBounds2DPair(const TExtentsPair2D& a, const TExtentsPair2D& b, TExtentsPair2D& out);
void UnionBounds3D(const TExtentsPair& a, const TExtentsPair& b, TExtentsPair& out);

// ---- Z shift --------------------------------------------------------------------------

// Rewrites a path file with its depths shifted by dz, starting at the cutting depth FEt
// of the tool: contour starts (op 11) keep their place with a Z above 0 cut to 0; the
// first op-10 point after a start first repeats the start as op 12; every op-10 point
// becomes op 12 at the current tool depth - dz (pen-up points too); op-12 points are
// lowered by dz; a tool depth record (op 156) sets the current depth from its Y and is
// itself lowered by dz. Everything else is copied unchanged.
// The file goes to its ".BAK" name first and is read from there; on success the backup
// is deleted. When anything fails (the backup cannot be opened, the file cannot be
// rewritten, a read or a write falls short) the backup is put back under the file's name,
// so the file is never lost, and the result is false. Error numbers are those of the
// checked file operations and the channels.
bool ShiftFileZByToolDepth(const std::string& name, int16_t tool, float dz);
// Asks (messages 1673 and 1674 around dz in millimetres, Yes/No) and on Yes runs
// ShiftFileZByToolDepth.
void ConfirmZShift(const std::string& name, int16_t tool, float dz);
// When the lowest Z of the file (3D extents, recomputed) lies more than 0.01 from 0,
// offers to shift the file so that it comes to Z 0 (ConfirmZShift with dz = lowest Z).
void ShiftZToZero(const std::string& name, int16_t tool);

// ---- Copies -----------------------------------------------------------------------------

// Copies the bytes of source into target in blocks of 65,535 bytes: appended behind
// target's end (a missing target is created) or replacing it. True when every byte was
// copied. A source that cannot be opened leaves the target untouched; a file copied
// onto itself is refused (replacing would empty it, appending would never end).
bool CopyFileBytesAppend(const std::string& source, const std::string& target, bool append);
// Copies a file of 13-byte records over target in blocks of 5000 through a record buffer
// of its own. True when every record was copied; the same refusals as above.
bool CopyVectorFileWhole(const std::string& source, const std::string& target);
// With both files open as 13-byte record files: copies the records first to last
// (0-based, inclusive; up to the end of the file when last lies beyond it) to target's
// current position, in blocks of at most 5000; a replace op other than 0 becomes the op
// of the first record copied. Returns the number of records written; a file of another
// record size copies nothing.
int32_t CopyRecordRange(TFileVar& source, TFileVar& target, int32_t first, int32_t last, uint8_t replaceOp);

// Writes records from memory over the file of 13-byte records name, or, with append,
// behind its last record (a missing file is created either way), in blocks of 5000. True
// when every record was written; an open or a write that fails is reported by the checked
// file operations.
bool WriteVectorRecords(const std::string& name, const std::vector<TVectorRecord>& records, bool append);

// ---- Other services ---------------------------------------------------------------------

// The frame file (work folder + "RAHMEN.TMP") when DisplayFlags shows it and the file
// holds more than 3 records; otherwise the empty name, which callers skip.
std::string FrameFileName();

// Distributes the point records (ops 10, 11, 12) of an imported file into the layer
// files by its pen records (op 128: layer round(X) mod MaxLayer, a negative one counting
// as 0, every pen on layer 0 when MaxLayer is 0), drawing them in the pen's colour; they
// start in CurrentLayer. Every other record is dropped. At the first tool-name record
// (op 152) the user is asked once whether the tool names are to be taken over; on Yes
// each name (ops 152 and 153) becomes the name of the tool of the layer it stands in. The
// tool table is written back at the end. False when a layer file could not be opened or
// a write to one fell short (the records read before that are in the layers).
bool ListToolUsage(const std::string& name);
// The same with the layer of a pen record taken as round(X) mod (MaxLayer + 1), so that
// every layer can be reached (the DXF import: pen 15 on layer 15 with MaxLayer 15).
bool DistributePensToLayers(const std::string& name);

}  // namespace zevo
