// Routines of the machining folder that the contour-clearing workspace calls but that are
// not built yet: the clearing methods, special cutting, zone groups and profile-depth
// paths. Each shows that it is not available yet (ShowCommandNotAvailable) and changes
// nothing; the module that builds a routine removes its entry here.
#pragma once

#include <cstdint>
#include <string>

#include "core/ScreenLayout.h"
#include "machining/SpecialCuttingRecord.h"
#include "tooltable/MultiPassToolTable.h"

namespace zevo {

// The clearing method that ends a multi-pass run (letters A, B, C, D, K, S, Y, Z).
void RunClearingMethod(const TToolPassList& rows, const TSpecialCuttingRecord& rec, const TWorldRect& rect,
                       const TWorldRect& plate, const std::string& frameFile, uint8_t raisedRecessed,
                       uint8_t method, uint16_t pen, float clearingAngle, float tolerance, float largestWidth,
                       float clearingWidth, uint8_t lastPass);
// The order of the clearing paths in the work layers after a multi-pass run.
void SortClearingPaths(const TToolPassList& rows, const TSpecialCuttingRecord& rec, uint8_t lastPass, uint16_t pen,
                       uint8_t method);
// The next group of a zone file into target; false when none is left.
bool ExtractNextZoneGroup(const std::string& zoneFile, const std::string& target, int32_t& position,
                          bool& noSeparator);
// Workspace code 2023.
void RunSpecialCutting(TWorldRect& rect);
// Workspace code 2013.
void RunProfileDepthPath();
// The profile-depth form of the given kind; its exit code (3 cancelled) and cos of the
// tool's flank angle.
uint8_t AskProfileDepthParams(uint8_t kind, float& cosFlank);
// The profile-depth path of the contours (and a second file) into target.
void WriteProfilePathForFiles(const std::string& contours, const std::string& second, const std::string& target,
                              float value);

}  // namespace zevo
