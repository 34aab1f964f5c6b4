// Probing along probe lines: the surface-probing step of probe-and-mill engraving. The
// input is a projected-engraving path file: engraving paths, each behind its tool header,
// and optionally probe lines the operator drew as paths of their own. Every engraving
// path is measured with the touch probe of a LANG MCG and written again, its Z following
// the surface, into "VekAR10.TMP" (kPathBuildFile) in the work folder.
//
// Grouping by the tool number C of a path's header (op 157, Z rounded):
//   C below 9000   an engraving path of group C div 100, real tool C mod 100 (the copy
//                  gets C mod 100 as its tool number)
//   C 9000 up      a probe line of group C - 9000; 9999 (group 999) serves every group
// A path is probed along the first probe line of its group, else along the last probe
// line of group 999, else on a grid around itself (GridProbeAndProject).
//
// Along a probe line: the line is resampled at ProbeStepX (section 16) into equal
// intervals (at least one), probed point by point, and the heights become a radial
// profile, height over the distance from the centre (CentreX, CentreY of section 16),
// smoothed when there are at least three points; every point of the path inside the
// plate rectangle widened by half the mean projection step (section 5) is lowered by the
// profile's depth at its distance, 0 beyond the profile's last point. The projection
// follows the grid method's record rules (TSurfaceProjection), cutting lines by their
// length into pieces of at most the mean projection step, and op 155 gets 32.
//
// The file is first copied to its backup name (".BAK"), which is the source of the
// projection and is left in place; "VekAR10.TMP" is created empty at each run.
//
// Errors: no engraving path in the file: "Datenfehler!", CalcErrorCode 1 and MachineError
// 1. A machine that cannot be opened or whose outputs cannot be suspended ends the step
// at once with MachineError set. A probe line of two contours: "Fehler in Polylinie!",
// the whole line is used. A machine error while probing a path: that path is not
// projected (profile) or projected on its unfilled grid (grid); the error is handed back
// in MachineError after the machine is closed. CalcErrorCode keeps the largest code any
// path ended with (1: Escape, or a probe line needing more than 10,000 points, whose path
// is then neither probed nor projected). Paths and probe lines beyond 100 and probe-line
// records beyond 10,000 are ignored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/MachineSections.h"
#include "core/ScreenLayout.h"
#include "core/VectorRecords.h"

namespace zevo {

struct TProbePointList;

inline constexpr int32_t kProbeJobCapacity = 100;
inline constexpr int32_t kProbeLineRecordCapacity = 10000;
inline constexpr int32_t kRadialProfileCapacity = 10000;
inline constexpr int32_t kProbeLineGroupBase = 9000;
inline constexpr int16_t kProbeLineAnyGroup = 999;
// The creating-function code op 155 gets in a path projected along a probe line.
inline constexpr float kProfileProjectedCode = 32;
// Records read and written at a time by the profile projection.
inline constexpr int32_t kProfileProjectionBlock = 500;
inline constexpr int16_t kMsgInsertProbe = 823;
// "Bitte Taster einsetzen", the line above message 823 in the warning before probing.
inline constexpr int16_t kMsgInsertTheProbe = 5194;

#pragma pack(push, 1)
// One entry of the job table: engraving path k and probe line k.
struct TProbeJob {
    int16_t Group;        // group of engraving path k
    uint32_t Start;       // its op-1 record (the tool header)
    uint32_t End;         // its op-9 record
    int16_t ProbeGroup;   // group of probe line k
    int16_t ProbeFirst;   // its first record in the probe record buffer
    uint16_t ProbeAfter;  // the index after its last record
};
#pragma pack(pop)
static_assert(sizeof(TProbeJob) == 16);

// What the scan of a projected-engraving file found.
struct TProbeJobTable {
    TProbeJob Jobs[kProbeJobCapacity]{};
    int32_t EngravingCount = 0;
    int32_t ProbeLineCount = 0;
    std::vector<TVectorRecord> ProbeRecords;  // ops 10, 11, 12 of the probe lines, at most 10,000
};

// One point of the radial profile: the distance from the centre and the height below
// the top (0 at the highest point, negative below it).
struct TProbeProfilePoint {
    float Distance;
    float Height;
};

// The limits and the centre of the profile method.
struct TProfileGeometry {
    TWorldRect Limits;   // the plate widened by half the mean step
    float MeanStep = 0;  // (StepX + StepY) / 2 of section 5
    float CentreX = 0, CentreY = 0;
};

// ---- The step ----------------------------------------------------------------------------

// The step as a whole (see above). On return the name is the full name of "VekAR10.TMP"
// in the work folder (the backup name when the file held no engraving path), cut to
// maxLength characters; top is the smallest measured Z of the last probe line probed
// (0 when none was negative).
void ProbeSurfaceAlongPolylines(std::string& fileName, int32_t maxLength, TMachineRecord& machine, float& top);

// ---- The parts ---------------------------------------------------------------------------

// Copies the file record by record to backupName (through a temporary, so the file may
// carry that name itself) and fills the table (see above).
void ScanProjectionFile(const std::string& name, const std::string& backupName, TProbeJobTable& table);
// The index of the probe line for engraving path k, -1 for the grid method.
int32_t ProbeLineForPath(const TProbeJobTable& table, int32_t k);
// The X/Y length of the probe-line records [first, after); "Fehler in Polylinie!" for
// an op 11 after the length became positive.
float MeasureProbeLine(const std::vector<TVectorRecord>& records, int32_t first, int32_t after);
// The probe points of a line of length L at the step: n = L / step rounded (at least 1)
// intervals of h = L / n, the line's start, a point each time the walked length reaches
// h (a remainder carried into the next record), and the line's end when the remainder
// left exceeds h / 2. A full list (10,000 points): CalcErrorCode 1 and false.
bool ResampleProbeLine(const std::vector<TVectorRecord>& records, int32_t first, int32_t after, float length,
                       float step, TProbePointList& list);
// The profile of a probed list around the centre; top := the smallest Z below 0 (else 0).
std::vector<TProbeProfilePoint> BuildRadialProfile(const TProbePointList& list, float centreX, float centreY, float& top);
// The depth of the surface at (x, y) by the profile; 0 outside the limits or beyond the
// profile's last distance.
float ProfileSurfaceOffset(const std::vector<TProbeProfilePoint>& profile, const TProfileGeometry& geometry, float x,
                           float y);
// The plate rectangle widened by half the mean projection step of section 5, and the
// centre of section 16.
TProfileGeometry ComputeProjectionLimits(const TProbeSettings& settings);
// The records start .. end of the source projected onto the profile and appended to the
// output. Escape, polled at every 20th record of each block of 500: CalcErrorCode 1.
void ProjectPathsOntoProfile(const std::string& source, const std::string& output, uint32_t start, uint32_t end,
                             const std::vector<TProbeProfilePoint>& profile, const TProfileGeometry& geometry);

}  // namespace zevo
