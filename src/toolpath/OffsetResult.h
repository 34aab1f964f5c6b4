// The offset at the true radius. OffsetContours runs at a distance `to` a little above
// the tool radius `from` and leaves the valid offset stretches with their relative
// distances; WriteOffsetResult cuts them where the relative distance crosses from / to
// (there the point lies at exactly the radius), ConnectOffsetPieces chains the pieces
// into closed contours, and the wrappers combine the two, one with retries.
//
// Error codes in CalcErrorCode:
//   100  ConnectOffsetPieces: the source or the result holds fewer than 4 records
//   101  ConnectOffsetPieces: more than 65,535 stretches
//   102  ConnectOffsetPieces: a stretch was left unwritten
//   103  OffsetContoursWithCornerRetry: 102 persisted through the tries
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/VectorRecords.h"
#include "toolpath/OffsetEngine.h"
#include "ui/ViewTransform.h"

namespace zevo {


// Writes the offset at the radius `from` from the engine's work files. side as for
// OffsetContours; to is the distance the engine ran at. startEach 1 writes only the
// parts at the radius, each beginning with op 11; 0 writes every source segment as
// one stretch, with the points below the radius passed through. In name2 each record's
// Z is its distance relative to the radius (1 on the radius). With a > 0 the stretches
// of the offset at distance a that lie between the normals through the radius
// crossings go to name1 instead (name2 is created but stays empty); closenessIndex 1..5
// selects how close two records of name1 may lie (0.002, 0.0025, 0.001, 0.0005, 0.0002
// mm). pen is the preview pen (bit 0x8000: no preview). Names without a folder are
// taken in WorkFolder.
void WriteOffsetResult(const std::string& name1, const std::string& name2, uint8_t side, float to, float from,
                       float a, uint8_t startEach, uint16_t pen, uint16_t closenessIndex);

// WriteOffsetResult of the parts at the radius (startEach 1, no corner stretches, no
// preview) from the engine's results in memory (OffsetContourRecords) into out: the
// records WriteOffsetResult would write into name2 from the work files.
void OffsetResultRecords(const TOffsetWork& work, uint8_t side, float to, float from, std::vector<TVectorRecord>& out);

// Joins the stretches of source (each begins with op 11) into closed contours in
// target: closed stretches first, then the chains whose gaps all stay below the
// tolerance, then the rest, each chained to the nearest start. Every copied record gets
// Z 0. flag has no effect.
void ConnectOffsetPieces(const std::string& source, const std::string& target, uint8_t flag, float tolerance);

// WriteOffsetResult into kScratchFile (startEach 1) and ConnectOffsetPieces from there
// into target with the radius as tolerance.
void OffsetAndConnect(const std::string& name1, const std::string& target, uint8_t side, float to, float from,
                      uint8_t flag, uint16_t pen);
// The offset at distance a between the radius crossings into kOffsetCornerFile, chained into
// kOffsetCornerPiecesFile; CalcErrorCode is cleared between the two steps.
void OffsetToCornerFile(uint8_t side, uint16_t pen, uint16_t closenessIndex, float to, float from, float a);
// OffsetAndConnect, tried again with a radius growing by half the gap to `to` (at most
// 0.01, up to 0.999 x to) while the connection leaves a stretch unwritten (102); 103
// after six tries.
void OffsetContoursWithCornerRetry(const std::string& target, uint8_t side, uint16_t pen, float to, float from,
                                   uint8_t lastTryFlag);

// The distance to run the engine at for a radius: the largest of radius + 0.01,
// 1.05 x radius, 0.03, and 0.0005 of the extents' width and height.
float OffsetTolerance(const TWorldRect& extents, float radius);
float OffsetToleranceNoExtents(float radius);

}  // namespace zevo
