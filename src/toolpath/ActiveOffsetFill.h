// Offset and fill of the active objects: the active contours are replaced by a pocket
// of them, the path at an asked distance inside each outline and rings filling the rest
// at 0.55 times that distance. The drill pattern of contour starts places its holes at
// the starts of these paths.
//
// Work files (WorkFolder, core/WorkFiles.h): kOrientedContoursFile the active contours
// oriented by their nesting; kCentredPathFile the pocket before it replaces the active
// objects; the files of the offset rings (toolpath/OffsetRings.h).
#pragma once

namespace zevo {

// Asks the distance (AskOffsetDistance, offering the effective radius of the current
// layer's tool), orients the closed active contours by their nesting (outer ones
// counter-clockwise, holes clockwise) and replaces the active objects by the marker
// record, the offset at the distance to the inside and the rings every 0.55 times the
// distance (PocketActiveByRadius with the offset settings of section 7, inward side).
//
// False, with the active objects as they were, when no objects are active (message 82),
// when the question was cancelled or gave less than 0.01, when no closed contour is
// active, or when the offset engine failed (CalcErrorCode reported through
// ReportCalcError). True when the active objects hold the pocket.
bool OffsetAndFillActive();

}  // namespace zevo
