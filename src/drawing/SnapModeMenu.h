// The snap-point mode menu: while a command waits for a point, the user opens it (middle
// button, or Shift with the right button) and lets the program construct the point from
// picked geometry: an end point, the middle of a segment, the centre of an object, the
// crossing of two segments, the foot of a perpendicular, the nearest point on an
// element, the crossing of a line with an object, an extreme point of an object, a point
// on a main direction, or the middle between two points.
//
// The result comes back as if the user had clicked there:
//   MouseButtons 2  CursorWorldPos holds the constructed point, the typed text is empty
//   MouseButtons 4  nothing was found or a pick was cancelled (after a beep); the caller
//                   treats it as a right click
//   MouseButtons 0  "Eingabe" (plain input): the caller goes on waiting
// The main-direction mode leaves MouseButtons as the user's own click set it.
//
// The snap file is chosen by the caller's selector: -2 the active objects kActiveObjectsFile
// (moved to kScratchFile for the time of the menu when it holds records), -1 or more than 50
// the current layer file, 0 ... 50 that layer's file. The modes that pick whole contours copy
// them into kActiveObjectsFile as scratch; whatever the buffer held (a single record too) is
// set aside under kSnapBufferAsideFile and put back on every way out, so the menu leaves the
// active objects and ActiveBufferInUse as it found them. CommandCode is 8502 while the menu is
// open (its help topic) and is put back afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/VectorRecords.h"

namespace zevo {

inline constexpr uint16_t kSnapMenuCommand = 8502;
inline constexpr float kEndPointSnapPixels = 30.0f;
inline constexpr float kMainDirectionPixels = 20.0f;

// The menu (see above). reference is the point the caller measures from (the
// construction commands pass CursorWorldPos).
void RunSnapModeMenu(const TVectorRecord2D& reference, std::string& typed, int16_t selector);

// ---- Shared routines ------------------------------------------------------------------------

// Empties the typed text and puts (x, y) into CursorWorldPos.
void SetSnapModeResult(std::string& typed, float x, float y);
// The crossing of the infinite lines a1-a2 and b1-b2; false when the determinant is 0.
bool IntersectLines(const TVectorRecord2D& a1, const TVectorRecord2D& a2, const TVectorRecord2D& b1,
                    const TVectorRecord2D& b2, float& x, float& y);
// The crossing of the infinite line l1-l2 with the segment s1-s2 (segment parameter
// 0 ... 1); false when they are parallel or the crossing lies off the segment.
bool IntersectLineWithSegment(const TVectorRecord2D& l1, const TVectorRecord2D& l2, const TVectorRecord2D& s1,
                              const TVectorRecord2D& s2, float& x, float& y);
// The foot of the perpendicular from p on the infinite line through the segment a-b;
// false when a and b coincide.
bool PerpendicularFoot(const TVectorRecord2D& a, const TVectorRecord2D& b, const TVectorRecord2D& p, float& x,
                       float& y);
// The last record of the current layer file (op 0 when the file is empty).
TVectorRecord2D ReadLastLayerRecord();
// Leftmost, topmost, bottommost and rightmost point over the records of op 10, 12 and
// 18 of the file (the first one on ties); false when it has none.
bool FindExtremePoints(const std::string& name, std::array<TVectorRecord2D, 4>& points);
// The eight reference points of the main directions from the last up to 5000 records of
// the file: 0 the last record, 1 the middle of the last segment, 2 the record before the
// last, 3 the centre of the last contour's extents, 4 ... 7 its leftmost, topmost,
// bottommost and rightmost points. Trailing contour starts are dropped first (while more
// than one record remains); 1 ... 7 exist only when two records remain.
void CollectDirectionReferencePoints(const std::string& name, std::array<TVectorRecord2D, 8>& points,
                                     std::array<bool, 8>& exist);

}  // namespace zevo
