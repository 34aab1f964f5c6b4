// Radius-corrected contour milling (commands 701 and 797, and the CAM job list): the
// contours of the active objects become a finishing contour at the tool radius beside
// them, optionally with a clearing of the enclosed area, written behind a tool header
// (function code 50.0) into the layer file chosen in the form.
//
// The command in order: the active objects (or the current layer with its texts) into
// kActiveObjectsFile; the special-data question; the form (AskRadiusCorrectedPathParams); an
// undo snapshot; the contours oriented by nesting into kParkingFile; the header; the
// worker (GenerateRadiusCorrectedPath); the header finished with the extents and the
// record count; the job recorded; the source objects kept or removed.
//
// The worker, file to file (all in WorkFolder, core/WorkFiles.h):
//   kParkingFile             the oriented contours (the clipboard's content is lost)
//   kActiveObjectsFile       the same thinned, reversed when Direction = Side
//   kCorrectedSurfaceFile    the raw offset of the 2D+3D and 3D methods
//   kCorrected2DFile         the offset of the 2D method
//   kCorrectedFinishingFile  the finishing path; loaded whole, it is the boundary of the
//                            linking and is appended to the layer after the clearing
//   kCorrectedHatchFile      hatch lines (clearing methods 1 and 2)
//   kCorrectedRingFile       rings (clearing method 3)
// Side and Direction work together: the contours are reversed when Direction equals
// Side, and the offset goes to side 1 when Direction is 2. Side 1 mills outside the
// contours, Side 2 inside.
//
// Clearing steps are measured from the tool's tip radius FrS: hatch spacing and link
// distance (2 - Overlap / 50) x FrS, ring step (1 - Overlap / 100) x FrS.
//
// Errors: the worker sets CalcErrorCode and reports it once (ReportCalcError):
//   51  FrS + Offset <= 0.001
//   52  the 3D method with a flank angle of 0, or a 2D+3D or 3D path whose cutting
//       radius does not exceed its tip radius (the depth factor would divide by zero)
//   2 ... 14, 100 ... 104  the offset engine;  40 ... 45  the hatching
// The command and the job-list twin leave CalcErrorCode at 0.
//
// The toolpath routines of the clearing, the linking and the surface cut are called
// through the hook cells below; a cell without its routine shows that the step is not
// available yet and that step writes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "core/MachiningSections.h"
#include "core/ScreenLayout.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"

namespace zevo {

#pragma pack(push, 1)
// Parameter-store section 32 (71 bytes), shared by the milling commands; each reads
// and writes only its own fields and keeps the others as stored.
struct TCamJobRecord {
    int16_t ToolIndex;         //  0 tool 0 ... 199; -1 no tool
    float Offset;              //  2 mm added to the tool radius (-99.999 ... 99.999)
    int16_t CorrectionMethod;  //  6 1 2D, 2 2D+3D, 3 3D
    int16_t Side;              //  8 1 outside, 2 inside
    int16_t Direction;         // 10 1 or 2
    int16_t ClearingMethod;    // 12 1, 2 hatching, 3 rings, 4 none
    float HatchAngle;          // 14 degrees (-180 ... 180)
    float Overlap;             // 18 percent (0 ... 90)
    float RoundingAngle;       // 22 degrees (5 ... 180)
    int16_t Layer;             // 26 target layer
    char DeleteSource;         // 28 'J' remove the machined objects, 'N' keep them
    float Reserved29;          // 29 not read (50.0)
    uint8_t Reserved33[7];     // 33 not read (0, 0, 0, 0, 1, 1, 1)
    int16_t MillingPathType;   // 40 the milling paths
    float MillingPathWidth;    // 42 the milling paths
    char SaveWithTool;         // 46 'J' behind a tool header, 'N' without
    int16_t InlayToolIndex;    // 47 the inlays
    int16_t InlayLayer;        // 49
    float InlayWidth;          // 51
    float InlayDepth;          // 55
    uint8_t InlayVariant;      // 59
    float Allowance;           // 60 the inlays, percent of the tool radius
    int16_t LaserPen;          // 64 laser hatching
    float LaserLineWidth;      // 66
    uint8_t FormMode;          // 70 1 short form, else the full form
};
#pragma pack(pop)
static_assert(sizeof(TCamJobRecord) == 71);
static_assert(offsetof(TCamJobRecord, Offset) == 2 && offsetof(TCamJobRecord, CorrectionMethod) == 6);
static_assert(offsetof(TCamJobRecord, Side) == 8 && offsetof(TCamJobRecord, Direction) == 10);
static_assert(offsetof(TCamJobRecord, ClearingMethod) == 12 && offsetof(TCamJobRecord, HatchAngle) == 14);
static_assert(offsetof(TCamJobRecord, Overlap) == 18 && offsetof(TCamJobRecord, RoundingAngle) == 22);
static_assert(offsetof(TCamJobRecord, Layer) == 26 && offsetof(TCamJobRecord, DeleteSource) == 28);
static_assert(offsetof(TCamJobRecord, Reserved29) == 29 && offsetof(TCamJobRecord, Reserved33) == 33);
static_assert(offsetof(TCamJobRecord, MillingPathType) == 40 && offsetof(TCamJobRecord, MillingPathWidth) == 42);
static_assert(offsetof(TCamJobRecord, SaveWithTool) == 46 && offsetof(TCamJobRecord, InlayToolIndex) == 47);
static_assert(offsetof(TCamJobRecord, InlayLayer) == 49 && offsetof(TCamJobRecord, InlayWidth) == 51);
static_assert(offsetof(TCamJobRecord, InlayDepth) == 55 && offsetof(TCamJobRecord, InlayVariant) == 59);
static_assert(offsetof(TCamJobRecord, Allowance) == 60 && offsetof(TCamJobRecord, LaserPen) == 64);
static_assert(offsetof(TCamJobRecord, LaserLineWidth) == 66 && offsetof(TCamJobRecord, FormMode) == 70);
static_assert(sizeof(TCamJobRecord) == sizeof(TMillingJobSettings));

// The function code of the tool header of these paths.
inline constexpr float kRadiusCorrectedFunctionCode = 50.0f;

// Values of the job record.
inline constexpr char kJobYes = 'J';
inline constexpr char kJobNo = 'N';
inline constexpr int16_t kCorrection2D = 1;
inline constexpr int16_t kCorrection2D3D = 2;
inline constexpr int16_t kCorrection3D = 3;
inline constexpr int16_t kClearingNone = 4;

// ---- Toolpath routines called through cells -----------------------------------------------

// Replaces source by its hatch lines (toolpath/HatchWrappers.h).
extern Hook<void(const std::string& source, const std::string& outlineFile, uint8_t boxFromData, float spacing,
                 float angle, const TWorldRect& rectangle, int16_t pen)>
    HatchContoursHook;
// The same hatching as separate lines appended to destination.
extern Hook<void(const std::string& source, const std::string& destination, const std::string& outlineFile,
                 uint8_t boxFromData, float spacing, float angle, const TWorldRect& rectangle, int16_t pen)>
    HatchContoursAltHook;
// Chains the contours of source onto destination within the boundary (toolpath/ContourLinking.h).
extern Hook<void(const std::string& source, const std::string& destination, const TVectorArray& boundary,
                 float radius, int16_t pen, bool linkAlways, bool forward)>
    LinkContoursInsideHook;
// The pocket of rings: a marker, the first offset by the radius, the boundary (the
// boundary file, or the frame when none is named; none at all with noBoundary), then
// rings `step` apart; the caller has run the offset engine at `to`.
extern Hook<void(const std::string& target, const std::string& boundaryFile, bool noBoundary, float to, float radius,
                 float step, float depth, TSpecialCuttingParams& params, const TWorldRect& frame, int16_t pen)>
    PocketWithRingsHook;
// Appends to target the parts of a raw offset result below the surface, their depths
// scaled: z' = (Z - 1) x factorB + 1, cut at depth depthA when clamp is set.
extern Hook<void(const std::string& source, const std::string& target, bool clamp, float factorB, float depthA,
                 uint16_t colour)>
    CutPathAtSurfaceHook;
// The job list's copy of the buffer into the job's queue file; empty: the job list is not
// active and nothing is copied.
extern Hook<void(const std::string& source, const std::string& target)> CopyJobFileHook;

// ---- The job record ------------------------------------------------------------------------

// Brings every field the form limits into them (a value that is not a number becomes the
// lower limit; the rounding angle 5 ... 180). The tool (-1 is no tool) and the layer
// (checked when the form is accepted) are left alone, apart from a negative layer, which
// becomes 0.
void ClampCamJobRecord(TCamJobRecord& job);

// ---- Operations ----------------------------------------------------------------------------

// Loads section 32 into job (clamped), shows the short or the full form until it is
// accepted (8) or cancelled (3), stores section 32 and loads the tool. exitCode 3 also
// when the tool lacks cutting depth, radius, feeds or number (ValidateToolRecord 31).
void AskRadiusCorrectedPathParams(TCamJobRecord& job, TToolRecord& tool, uint8_t& exitCode);

// The worker: reads kParkingFile, writes kActiveObjectsFile and appends the clearing and
// the finishing contour to the layer file of job.Layer; extents receives the 2D extents
// of the oriented contours. Reports its own errors (see above).
void GenerateRadiusCorrectedPath(TCamJobRecord& job, TToolRecord& tool, TExtentsPair2D& extents);

// Commands 701 and 797. Leaves CalcErrorCode at 0 and redraws the view.
void RunRadiusCorrectedPath();
// The same steps for the CAM job list: no text conversion, the source objects left as
// they are, no redraw. True when the form was accepted and a path generated.
bool RunRadiusCorrectedPathForJob();

}  // namespace zevo
