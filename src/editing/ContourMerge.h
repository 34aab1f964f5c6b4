// The Boolean merge of closed contours: two groups of contours are cut against each other
// with the path filters of toolpath/PathClipping.h, and the fragments of each group that
// lie inside or outside the other one are kept and joined again into closed outlines.
//
// A group is clipped by the other through a boundary held in memory: the other group's
// records, for the outside mode behind a frame rectangle (the union of both groups'
// extents widened by 0.01), so that by the even-odd rule a point inside the frame but
// outside the other group counts as inside. A boundary may hold at most
// kMaxMergeBoundary records.
//
// Work files: kActiveObjectsFile (the picks, then the merge result), kMergeGroupAFile
// and kMergeGroupBFile (the two groups), kScratchFile (the split fragments); the spiral
// clearing uses kMergeSpiralFile, kMergeBoundaryFile and kMergeResultFile. The joining of
// the result uses the work files of toolpath/ContourJoining.h, kMergeGroupAFile among
// them, so the group files hold the picks only until the join starts.
//
// Messages: 1097 (a boundary too long, a warning box); 2156, 2161 and 2162 (the picking
// prompts); 2157 (the dialog's title), 611, 2158, 2159 and 2160 (the tile captions).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/WorkFiles.h"

namespace zevo {

// What a group contributes to a merge.
inline constexpr uint8_t kMergeNothing = 0;
inline constexpr uint8_t kMergeInside = 1;   // its fragments inside the other group
inline constexpr uint8_t kMergeOutside = 2;  // its fragments outside the other group

inline constexpr size_t kMaxMergeBoundary = 1000000;

// The merge's roles of the work files of core/WorkFiles.h.
inline constexpr const char* kMergeGroupAFile = kTurnedPathFile;         // "VekAR3.TMP"
inline constexpr const char* kMergeGroupBFile = kCentredPathFile;       // "VekAR4.TMP"
inline constexpr const char* kMergeSpiralFile = kSecondRingFile;        // "VekAR8.TMP"
inline constexpr const char* kMergeBoundaryFile = kThinnedContoursFile; // "VekAR9.TMP"
inline constexpr const char* kMergeResultFile = kFirstRingFile;         // "VekAR11.TMP"

// Command 84: the mode dialog, then the user picks group A and group B out of the current
// layer (each pick ends with the right button) and the merged outline goes into the layer
// in its pen. When only group A was picked, or when the merge did not run to its end
// (Escape during a split, a boundary too long), the picked groups go back into the layer
// as they were picked.
void MergeContours();

// The dialog "Verschmelzen": five tiles, each a pair of modes (punch 1/0, sum 2/2,
// intersection 1/1, difference 1 1/2, difference 2 2/1). False when it was closed by its
// close button or the right button; the modes are then unchanged.
bool ChooseMergeModes(uint8_t& modeA, uint8_t& modeB);

// Empties result and fills it with the fragments of a (by modeA) and of b (by modeB)
// against the other group; with both modes non-zero the fragments are then joined into
// oriented contours (JoinOpenContours, with the progress bar when joinPen is not 0).
// Both modes 0: nothing happens, true. False when Escape stopped a split or a boundary
// would be longer than kMaxMergeBoundary (warning 1097): result then holds what was
// clipped so far and is not joined, and both group files are as they came.
bool MergeContourGroups(const std::string& a, const std::string& b, const std::string& result, uint8_t modeA,
                        uint8_t modeB, int16_t joinPen);

// A spiral clearing of the plate outside the contours of source: an Archimedean spiral
// about the centre of PlateRect, out to its larger half side with the radial step, is
// cut to the area inside the boundary contour (the frame file, else PlateRect) and
// outside the contours; the fragments are appended to target in the pen.
void MergeContourFiles(const std::string& source, const std::string& target, int16_t pen, float step);

}  // namespace zevo
