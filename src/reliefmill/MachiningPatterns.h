// The two-dimensional patterns of the relief machining strategies that need no boundary
// contours: parallel lines, meanders, radial spokes, rectangular, round and elliptic
// spirals and concentric rings over a rectangle. The relief passes lay them over the
// relief box inset by 0.8 cells and drop them onto the relief (reliefmill/ReliefDrop.h);
// the photo line engraving calls them with its own rectangle.
//
// Output: the target vector file, created anew, of 13-byte TVectorRecords with Z 0: op 11
// starts a line, op 10 continues it; written through a buffer of 2000 records. Angles are
// in radians, cos gives X and sin gives Y.
//
// Direction letter: 'A' runs from the outside inwards, any other letter from the inside
// outwards; patterns without an inside ignore it.
//
// A step of 0 or less (or not a number), or a rectangle with a corner that is not a finite
// number, gives an empty file: no generator loops on such input. File failures set
// ReliefStatus (core/QuietFiles.h) through the record writer.
#pragma once

#include <string>

namespace zevo {

// Letters H I h V W v (lines and meanders), K L (elliptic spirals; an angle step of at
// most 0.105 degrees takes GenerateEllipseSpiral), M N O P (radial spokes, at least one),
// R (rectangular spiral) and S (converging lines). J, X and any other letter leave the
// file empty. angleStep is the spiral angle step in radians.
void GenerateLinePattern(char letter, char direction, const std::string& target, float minX, float minY, float maxX,
                         float maxY, float step, float angleStep);

// The elliptic spiral K or L with an angle step that adapts to the radius: chords of
// min(0.5, 10 x max(step, (W + H) / 1000)) mm, at most 15 degrees a point.
void GenerateEllipseSpiral(char letter, char direction, const std::string& target, float minX, float minY,
                           float maxX, float maxY, float step);

// k: circles about the centre up to 1.415 x half the larger side, clipped to the rectangle
// afterwards (through the scratch file kScratchFile, or kTurnedPathFile when the target is
// the scratch file itself); t: concentric rectangles, each its own line.
void GenerateConcentricPattern(char letter, char direction, const std::string& target, float minX, float minY,
                               float maxX, float maxY, float step);

// C: a rectangular spiral whose corners are rounded more towards the centre (clockwise
// inwards for 'A', counter-clockwise outwards otherwise); T: a rectangular spiral with
// quarter-circle corners of cornerRadius (at most half the width and height of the ring),
// written inwards and reversed for any direction but 'A'. Both are drawn in colour 12
// while they are written.
void GenerateSpiralPattern(char letter, char direction, const std::string& target, float minX, float minY,
                           float maxX, float maxY, float step, float cornerRadius);

}  // namespace zevo
