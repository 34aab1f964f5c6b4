// Contour joining: open pieces whose ends lie within a tolerance are chained (pieces
// running the wrong way are appended reversed), closed contours are separated from open
// ones and oriented by their nesting (outer contours counter-clockwise, holes clockwise).
//
// Work files: kJoinPassFile (result of a join pass), kScratchFile (source of the next pass,
// then the closed contours), kJoinedContoursFile (the assembled result of
// CloseAndOrientContours). The result of JoinOpenContours and CloseAndOrientContours is written
// to the file's own temporary ("<name>~") and replaces the file only once the orientation
// completed: a stop (Escape) or an error leaves the file as it was.
//
// Errors (CalcErrorCode): 100 when the source has fewer than 4 records or a pass result
// fewer than 2, 101 with more than 65,536 contours, 102 on a short write.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

inline constexpr int32_t kMaxJoinContours = 65536;

// Flags of JoinOpenContours.
inline constexpr uint8_t kJoinKeepLinks = 1;   // the link records of welded gaps stay as points
inline constexpr uint8_t kJoinNoOpenMessage = 2;
inline constexpr uint8_t kJoinGrowing = 4;     // growing passes from the given tolerance

// One pass: closed contours of source are copied first; then each open contour in file
// order starts a chain that takes the nearest start or end (the chain's own start first,
// then later contours in file order, a start before an end) within the tolerance, until
// the chain closes or nothing lies near enough. openCount grows by the chains left open.
void JoinContourPass(const std::string& source, const std::string& destination, bool keepLinks, float tolerance,
                     int32_t& openCount, bool showProgress);

// Passes from file into kJoinPassFile, the tolerance multiplied by 4 after each pass that
// left chains open (the result reversed into kScratchFile as the next source), while it
// stays at most maximumTolerance. The open count of the last pass.
int32_t JoinContoursGrowing(const std::string& file, bool keepLinks, bool showProgress, float startTolerance,
                            float maximumTolerance);

// Closed contours (last point equal to the start) of source to closedFile, open ones to
// openFile (both created anew); other records and starts without points are dropped.
void SplitClosedContours(const std::string& source, const std::string& closedFile, const std::string& openFile,
                         bool showProgress);

// Joins, sorts and orients the contours of the file in place: afterwards the open
// contours come first, then the closed ones oriented by nesting. A tolerance below 0.0005
// (or kJoinGrowing) runs growing passes up to 40. Chains left open are reported (message
// 672) unless kJoinNoOpenMessage or growing passes; a pending error is reported and
// cleared.
void JoinOpenContours(const std::string& file, uint8_t flags, bool showProgress, float tolerance);

// Growing joins from 0.01 up to 1 with the links kept, then sorting and orientation. Takes
// any file (also one of the work files it uses); clears its errors without a message and
// on failure leaves the file as it was. Uses no work file but kScratchFile, kJoinPassFile,
// kJoinedContoursFile and the file's own temporary.
void CloseAndOrientContours(const std::string& file);

// Command 8804: the join tolerance (section 0) asked, then JoinOpenContours on the active
// objects or the current layer after an undo snapshot.
void RunJoinOpenContours();

}  // namespace zevo
