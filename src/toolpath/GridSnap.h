// Grid snap and short-segment clean-up of path files, run before offsetting, exporting
// or comparing paths. Both rewrite the file: the result goes to the file's own temporary
// ("<name>~") and replaces the file with one rename only when it was written whole, so
// the input is never overwritten while it is still being read. A short write shows error
// message 8 and leaves the file as it was.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// Flag of SnapAndCleanPathFile: drop tool-change records (op 128).
inline constexpr uint8_t kSnapDropToolChanges = 0x40;

// Rounds X and Y of points, contour starts, 3D points and moves (ops 10, 11, 12, 27) to
// whole multiples of step (mm, positive) and removes what the rounding made redundant:
// a point or start on the same X and Y as the point before it (a start on the end of the
// contour before it joins the two contours), a 3D point or move repeating the one before
// it; a point on its own contour start is kept when nothing else follows in that
// contour, so that a contour of one point keeps its point. Other records pass unchanged.
// A file that cannot be read is left alone.
void SnapAndCleanPathFile(const std::string& fileName, uint8_t flags, float step);

// Removes or shortens segments below minimumLength (mm, measured in 3D) so that a
// controller gets no tiny moves: with A the last point written, B the one waiting and C
// the new one, a too short B-C drops B when A-B is at most three minimum lengths, else B
// moves back towards A by the minimum length. Points (op 10) take the current depth as Z
// (the second value of the last op-156 record, 0 after an op-9 path end); 3D points and
// moves keep theirs. Contour starts and all other records pass unchanged and end the run.
void RemoveShortSegments(const std::string& fileName, float minimumLength);

}  // namespace zevo
