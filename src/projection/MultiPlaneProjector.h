// The projector of the multi-plane kind and the distribution of its result: each chosen
// layer file is laid onto its layer's plane and appended to the result file
// (kMultiPlaneResultFile, "VekAR1.TMP"); then every path of the result goes to the PLayer
// file of its tool number.
//
// Records the projector reads or changes (13-byte vector records):
//   op 10  line-to with depth: written as op 12, its Z the current depth
//   op 11  contour start: not written; the next point writes an op-11 record at Z 0 first
//   op 12  3D point, op 27 move: written with the plane's depth added
//   op 155 path-header record: X becomes the plane-set function code 22
//   op 156 path-header record: Y is the depth of the op-10 records that follow
// Every other record (the op-1 start of a tool header too) is copied unchanged. The op-10
// depth starts at the record's CutDepth. A layer file without a tool header gets one (tool
// of the layer's number, radius 0, the record's clearance and depth, function code 22) in
// front and one op-9 record that closes it: before the first op-1 record that is not the
// file's very first record, or else at the end.
//
// A path of the result runs from an op-1 record to the next op-9 record, both included;
// its target is the Z of its last op-157 record (the tool number) rounded and limited to
// 0 .. 15 (a value that is not a number: 0). The distribution writes each path's record
// count, as a 32-bit integer, into the Z of its op-1 record and appends the paths, target
// by target from the smallest used, in their order, to the PLayer files. The table of
// paths grows with the result.
//
// Esc: polled (EscapePressed) after every 20th record of each block of the projector (the
// first included): the block of 300 records ends, then the file and the whole projection;
// after every path of the distribution: the distribution stops.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ProjectionSections.h"
#include "core/ScreenLayout.h"
#include "core/WorkFiles.h"

namespace zevo {

inline constexpr const char* kMultiPlaneResultFile = kActiveObjectsFile;
// The targets of the distribution: PLayer files 0 .. 15.
inline constexpr int kHighestPathTarget = 15;

// What one projection command gathers over its layers. Lowest 9999 and Highest 0 mean
// that nothing was projected.
struct TMultiPlaneRun {
    float Lowest = 9999.0f;
    float Highest = 0.0f;
    bool Warning = false;  // a projected Z below 0
    bool Aborted = false;  // Esc
};

// Appends the projection of the layer file onto the plane to the target (see above). ZMax
// of the record takes the run's highest Z and is shown. Does not start while run.Aborted.
void ProjectLayerOntoPlane(const std::string& source, const std::string& target, int16_t layer,
                           const TPlaneRecord& plane, const TWorldRect& plate, TProjectionRecord& record,
                           TMultiPlaneRun& run);

// One path of the result: its op-1 record, its record count and its PLayer file.
struct TResultPath {
    int64_t Start = 0;
    int32_t Count = 0;
    int Target = 0;
};

// The PLayer file of an op-157 record's Z.
int PathTarget(float toolNumber);

// Lists the paths of the result file and writes each one's count into its op-1 record.
std::vector<TResultPath> ListResultPaths(const std::string& result);

// Lists the paths (ListResultPaths) and appends them to their PLayer files; with 16 or
// more palette colours each pair of consecutive op-12 records is drawn in the colour of
// its height (lowest Z and colour scale of the run). Returns the paths listed.
std::vector<TResultPath> DistributeResultPaths(const std::string& result, float lowest, float scale);

// Every pair of consecutive op-12 records of the file in the colour of its height; Esc,
// polled after each block of 5000 records, stops.
void DrawResultInHeightColours(const std::string& result, float lowest, float scale);

}  // namespace zevo
