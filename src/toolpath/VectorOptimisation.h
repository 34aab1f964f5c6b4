// Vector optimisation of polyline files: the clean-up that traced, digitised, imported and
// computed contours go through before they are used as paths. X and Y are snapped to a
// fine grid, points on a straight run or closer than a merge distance to their neighbour
// are dropped, contours with too few records and small clockwise contours are dropped,
// and contours are closed on request. The order of the contours never changes.
//
// Record kinds: ops 11 and 27 open a contour, op 10 (Z set to 0) and op 12 (Z kept) are
// its points, extents records (ops 1 and 5) and every other record are dropped.
//
// The file is rewritten through its own temporary ("<name>~"), which replaces it with one
// rename once it is complete: the closing points added never overwrite unread input, and a
// failed write (error message 8) leaves the file as it was. A file whose every contour is
// dropped becomes empty.
//
// Command 8800 (RunVectorOptimisation) keeps its values in parameter-store section 23:
// bytes 0-3 the resolution in dots per inch, 8-11 the minimum record count, 12-15 the
// minimum contour size (mm), byte 16 the close flag (core/MachiningSections.h).
#pragma once

#include <cstdint>
#include <string>

#include "core/MachiningSections.h"

namespace zevo {

// Silent run: drawColour of 256 and above draws nothing and shows no progress line.
inline constexpr uint16_t kOptimiseSilent = 256;

// minRecords: a contour with fewer input records (its start and every skipped record
// counted) is dropped; 300 and more are taken as 299. minContourSize: a clockwise contour
// narrower or lower than this is dropped (contours of more than 300 records, and all
// contours when minRecords is at most 2, are kept). areaTolerance: twice the triangle
// area up to which a point on a straight run is dropped; mergeDistance: a point whose
// successor lies this close in X and Y is dropped; chordTolerance: a point closer than
// this to the chord of its neighbours is dropped. A drawColour below 256 draws the written
// records in it and shows the progress line.
void OptimiseVectorFile(const std::string& fileName, uint16_t minRecords, bool closeContours, float gridStep,
                        float minContourSize, float areaTolerance, float mergeDistance, float chordTolerance,
                        uint16_t drawColour);

// The fixed forms: minRecords 2, grid 0.0001, minimum size 0.01, area tolerance
// (25.4/12,000)^2, merge distance |size| x 0.05, chord tolerance 0.0022225. The preview
// form does not close, draws in the colour and clears the status line; the quiet form
// closes and draws nothing.
void OptimiseVectorFilePreview(const std::string& fileName, uint16_t colour, float size);
void OptimiseVectorFileQuiet(const std::string& fileName, float size);

// The same clean-up with the arguments in the order the drawing and relief commands pass
// them: window (the minimum record count), the close flag, the progress channel (the draw
// colour; 256 and above silent), the chord tolerance, the merge distance, the squared
// distance (area tolerance), then the grid step and the minimum contour size.
void OptimiseTravelOrder(const std::string& fileName, uint16_t window, bool closeContours, uint16_t progressChannel,
                         float tolerance, float distance, float squaredDistance, float gridStep,
                         float minContourSize);
// OptimiseVectorFilePreview: window 2, no closing, the pen as progress channel, tolerance
// 0.0022225 and distance |d| x 0.05; the status line is cleared afterwards.
void OptimiseTravelOrderPreview(const std::string& fileName, uint16_t pen, float distance);

// The form of command 8800 (title message 634, rows 636 to 639) on the caller's copy of
// section 23; stores the section when it was left with a change. The exit code of the
// form (3: cancelled).
uint8_t AskVectorOptimisationParams(TTravelCopySettings& settings);

// Command 8800: optimises the active objects, or the current layer when no selection is in
// use, after an undo snapshot.
void RunVectorOptimisation();

}  // namespace zevo
