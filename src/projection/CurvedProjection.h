// The project command and the projector of the curved surface kinds (cylinder, poly-radius,
// saddle, ellipse, cone). Unlike the flat projector every path segment is cut into parts
// no longer than the kind's step, each part's end gets the surface depth, and runs of
// parts at one projected height are merged again, keeping their last point.
//
// Depths are measured downwards into the material: a projected Z is the surface depth at
// the point plus the path's own Z.
//
// Records the projector reads or changes (13-byte vector records):
//   op 10  line-to with depth: written as op 12, its Z the current depth
//   op 11  contour start: not written; the next point writes an op-11 record at Z 0 and
//          the start at the surface depth first
//   op 12  3D point, op 27 move: cut into parts, each at its surface depth plus Z
//   op 155 path-header record: X becomes the kind's function code
//   op 156 path-header record: Y is the depth of the op-10 records that follow
// Every other record is copied unchanged. There is no lower bound on the heights.
//
// Errors shown: 42 (no sources). File errors set CalcErrorCode through the checked file
// operations. Esc ends the file being projected where it stopped; later files of a first
// projection are emptied and get nothing, and later PLayer files of a repeated projection
// stay as they were (they are neither copied nor emptied, so no layer is lost).
//
// The profile and grid kinds (projection/SurfaceKindLoop.h) use the same command and
// projector with their own input check, equal-height tolerance and held-point rule.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/ProjectionSections.h"

namespace zevo {

// Values the curved kinds share: the limit of an axis position or other plate coordinate a
// kind asks for, the value a chord or radius takes outside the body (no surface there), the
// margin a height keeps from the body's limits, and the colour and dash patterns of the
// guide lines (axis, chords and rims).
inline constexpr float kCurvedPositionLimit = 9999.0f;
inline constexpr float kOutsideBody = -9999.999f;
inline constexpr float kCurvedHeightMargin = 0.01f;
inline constexpr uint16_t kCurvedGuideColour = 12;
inline constexpr uint16_t kCurvedAxisPattern = 0xF18F;
inline constexpr uint16_t kCurvedChordPattern = 0x7777;

// Function codes of the curved kinds in op-155 records.
inline constexpr float kCylinderFunctionCode = 23.0f;
inline constexpr float kPolyRadiusFunctionCode = 24.0f;
inline constexpr float kSaddleFunctionCode = 25.0f;
inline constexpr float kEllipseFunctionCode = 26.0f;
inline constexpr float kConeFunctionCode = 28.0f;

// Length of a tool header alone in bytes (12 records): the cylinder and the saddle count a
// file this long or shorter as absent.
inline constexpr int32_t kToolHeaderBytes = 156;

// The state one project command shares with its projector runs.
struct TCurvedRun {
    bool Aborted = false;  // Esc confirmed: the file ends, later files get nothing
};

// One projection of a source file into the end of a target file with the given op-10
// depth; a kind may take it over (the flank check).
using TCurvedProjectOne =
    std::function<void(const std::string& source, const std::string& target, float depth, TCurvedRun& run)>;

// What a curved kind gives the projector and the project command.
struct TCurvedKind {
    float FunctionCode = 0;
    // The surface depth at (x, y), valid after SetUp.
    std::function<float(float x, float y)> Depth;
    // Prepares Depth; toolCorrection is true for the drawing as source (mode 'H').
    std::function<void(bool toolCorrection)> SetUp;
    // The step by which segments are cut (mm), read after SetUp.
    std::function<float()> Step;
    // Records per input block and per output buffer (300, the saddle 500).
    uint32_t BlockRecords = 300;
    // A PLayer or WLayer file counts as present only when larger than a tool header.
    bool PresentOnlyAboveHeader = false;
    // The tool-values form shows the yes/no row of ToolOption.
    bool ToolOptionRow = false;
    // Mode 'H': the depth of the drawing's op-10 records (CutDepth when empty).
    std::function<float()> DrawingDepth;
    // Takes over every single projection when set (the flank check); it calls
    // ProjectOntoCurvedSurface itself where the plain projection is wanted.
    TCurvedProjectOne ProjectOne;
    // The kind's own test of its input, before the sources are looked for; false (the kind
    // has shown its message) ends the command before anything is asked or touched.
    std::function<bool()> CheckInput;
    // Heights closer than this to the last written one count as equal (0: exactly equal).
    float EqualHeights = 0;
    // A held-back part is written before every written part; otherwise it is left out when
    // the segment's end has its height (it then lies on the straight run to the end).
    bool AlwaysWriteHeld = false;
    // Called when the command has projected everything (frees what SetUp loaded).
    std::function<void()> Release;
};

// Number of parts a segment of plan length length is cut into at the step: trunc
// (length / step) + 1 when the segment is longer than the step, else 1 (also for a step of
// 0 or less). Held in 64 bits: a long segment at a small step never wraps.
int64_t CurvedPartCount(float length, float step);

// Copies the source path file to the end of the target file, cutting segments at the
// kind's step and giving every part its surface depth (see the table at the top). ZMax of
// the record takes the largest written height and is shown. Does not start while
// run.Aborted is set.
void ProjectOntoCurvedSurface(const std::string& source, const std::string& target, float depth,
                              const TCurvedKind& kind, TProjectionRecord& record, TCurvedRun& run);

// True when the file counts as present for the kind: larger than a tool header, or merely
// existing.
bool CurvedFilePresent(const TCurvedKind& kind, const std::string& fileName);

// The project command of a curved kind: again false projects the sources into the PLayer
// files (a tool header first in mode 'H'), again true projects the PLayer files once more.
void RunCurvedKindProjection(TProjectionRecord& record, bool again, const TCurvedKind& kind);

}  // namespace zevo
