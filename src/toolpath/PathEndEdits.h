// Two edits of a finished path near its end. The end-feed reduction slows the feed for
// the last millimetres of a path, so that a cut-out part is not torn off at full speed;
// the path-end lowering runs the last part of a path at another depth (the tool goes
// down a given length before the end). Both work on a path held as a TVectorArray and
// replace it with an edited copy whose capacity is the old count + 10. Lengths are
// measured in X and Y only.
#pragma once

#include <cstdint>
#include <string>

#include "core/MachiningSections.h"
#include "core/VectorChannels.h"

namespace zevo {

// The end-feed settings of section 35: the feed percentage and the length of the slow end.
inline float EndFeedPercentage(const TMachiningProperties& s) { return s.Value24; }  // bytes 24-27
inline float EndFeedLength(const TMachiningProperties& s) { return s.Value28; }      // bytes 28-31

// Section 35 is read; nothing happens when feed or the length is below 0.01 or the
// percentage above 99. Otherwise the path file is loaded, InsertEndFeedReduction runs and
// the file is rewritten from the array.
void ApplyEndFeedReduction(const std::string& pathFile, float minimumSize, float feed, float cuttingDepth,
                           float clearance);

// Inserts the feed record (op 156: X the reduced feed, at least 0.01; Y cuttingDepth; Z
// clearance) at the length of the slow end before the path's end, after a point
// interpolated there unless a record lies within 0.01 of that length (then after that
// record); at the first record when the path is shorter. Nothing with fewer than two
// records or when the path, turned so that its longest segment lies along X, is not wider
// and taller than |minimumSize|.
void InsertEndFeedReduction(TVectorArray& path, const TMachiningProperties& settings, float minimumSize, float feed,
                            float cuttingDepth, float clearance);

// Lowers the last `length` millimetres of the path to depth z: from the split point at
// that length before the end (a record within 0.01 of it, else a point interpolated
// there as op 10 with Z 0; the first record when the path is shorter) the tool plunges
// (the split point again as op 12 at z) and every later record becomes op 12 at z. The
// lowered part is drawn three pixels wide in colour 12. When the last record, or a
// record of the part to be lowered, is already a 3D point, it is marked (marker 6 in
// colour 13), stop is set to 1 and the path stays as it was.
void LowerPathEnd(TVectorArray& path, uint8_t& stop, float length, float z);

}  // namespace zevo
