// Zone ordering of contours and the reading of path groups.
//
// OrderContoursByZones rewrites a contour file into groups: a raster of zones over the
// file's extents is walked; in each zone the unused contour nearest to the zone's top-left
// corner becomes the seed of a group; every unused contour whose extents lie within the
// seed's and whose first point lies inside the seed (crossing parity) is written first,
// then the seed, then a separator (op 128, X = Y = Z = 0). Only records of ops 10, 11 and
// 12 are copied. ReadNextPathGroup reads such a file back one group at a time.
//
// What is built: the walk of modes 0 (rows from the top), 1 (columns from the left) and
// 2 (one zone), seeds and inner contours, the excluded seed mark with the unused contours
// appended at the end, and the drawing pen. The whole source is held in memory, however
// many contours it holds, so a seed of any length is held whole.
//
// CalcErrorCode: 1103 when the source holds fewer than 4 records (nothing written);
// ReliefStatus: the file codes of the record files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/VectorRecords.h"

namespace zevo {

// The separator between groups.
inline constexpr uint8_t kGroupSeparatorOp = op::PenChange;

// Groups the contours of source into target (created anew). pen > 0 draws every copied
// record in that colour (a move at op 11, a line otherwise); contours whose start-record Z equals a nonzero excludedSeedMark never become
// seeds and, unless a group took them, follow the groups without separators (0 excludes
// nothing); mode as above.
void OrderContoursByZones(const std::string& source, const std::string& target, int16_t pen,
                          int16_t excludedSeedMark, uint8_t mode);

// Copies the next group of source, from record `position` on, into target (created anew):
// every record but the separator, which ends the group and is not copied. position moves
// past every record read, the separator included. noSeparator is true when the group
// ended at the end of the file. True when the group held point records (ops 10 to 12) or
// ended at a separator (a separator at the reading position gives an empty target).
bool ExtractNextZoneGroup(const std::string& source, const std::string& target, int32_t& position,
                          bool& noSeparator);

// Reads the next group of fileName from record recordNo into buffer (any length): count
// the records before the separator, recordNo past it, noSeparator false when a separator
// ended the group. True when the group ended at a separator or held point records (ops
// 10 to 12); false when nothing is left.
bool ReadNextPathGroup(const std::string& fileName, std::vector<TVectorRecord>& buffer, int32_t& count,
                       bool& noSeparator, int32_t& recordNo);

// Crossing parity of a horizontal ray to the left of (x, y) with the segments of records
// (from each record to the next record of op 10 or 12); a point level with a segment end
// is raised by 0.0002 and counted again.
bool IsPointInSeed(const TVectorRecord* records, size_t count, float x, float y);

}  // namespace zevo
