// The sculpting tool (relief command 1821, property key "SCULPT", op -958): a shape stamped
// at equal steps along the selected objects into a work raster, which is merged into the
// working relief by the combination mode and stored as a SCULPT property on the objects.
//
// Methods (SculptMethod): 0 "Punkt" an elliptical profile stamp (semi-axes RadiusA along X
// and RadiusB along Y, never rotated); 1 a relief file placed at every point (scaled to
// 2 RadiusA x 2 RadiusB and over its height range to Height, centred on the point, turned
// by the rotation about it, raised by the base); 2 "SpiegelS"
// a rotatable cushion of two profile sections (ridge shifted by OffsetX and OffsetY); 3
// "Smooth" the cushion followed by a smoothing pass. The Z of the points scales the stamp
// (Method3D 1), its height (2) or its base (3).
//
// Sampling: every contour is sampled at equal steps (the sum of the relief's cell sizes
// unless a step is given); a contour shorter than half a step gives one sample at its
// start. The sample list holds kSculptSampleCapacity samples: a selection that needs more
// stops with message kMsgSculptTooManySamples and merges nothing.
//
// Heights: every stamp only raises cells. 16-bit cells take round((h + base) / ZStep)
// limited to -32766 .. 32767 (-32767 is the empty cell); float cells take h + base in mm.
//
// Errors (CalcErrorCode; the float computation reports in ReliefStatus and copies it into
// CalcErrorCode at its end): 1 fewer than two records, too many samples, Smoothing below
// 0.01 with method 3, a relief file that is missing or not a relief, or Esc during the
// stamping; nothing is merged then.
//
// Relief file of method 1: the 16-bit computation loads it into the insert work file
// "RELAR2.TMR" (a packed ".HRP" unpacked); the float one places a float relief file from
// where it is and imports any other relief into "RELAR2.TMR" first. "RELAR2.TMR" is
// deleted when the computation ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ReliefHeader.h"
#include "core/VectorRecords.h"
#include "relief/FloatReliefWork.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/ProfileTables.h"
#include "reliefmodel/ShapeToolProperties.h"

namespace zevo {

inline constexpr int16_t kSculptingCommand = 1821;
inline constexpr int16_t kSculptingOp = -958;
inline constexpr size_t kSculptSampleCapacity = 100001;

// Messages of the dialog.
inline constexpr int16_t kMsgSculptMethod = 3462;
inline constexpr int16_t kMsgSculptReliefFile = 697;
inline constexpr int16_t kMsgSculptSmoothing = 3113;
inline constexpr int16_t kMsgSculptRadiusA = 1982;
inline constexpr int16_t kMsgSculptRadiusB = 1983;
inline constexpr int16_t kMsgSculptMirror = 703;
inline constexpr int16_t kMsgSculptRotation = 1000;
inline constexpr int16_t kMsgSculptRotate = 3467;
inline constexpr int16_t kMsgSculptOffset = 1980;
inline constexpr int16_t kMsgSculptLowerLimit = 1969;
inline constexpr int16_t kMsgSculptTooManySamples = 3468;
inline constexpr int16_t kMsgSculptPoint = 5400;
inline constexpr int16_t kMsgSculptCushion = 5401;
inline constexpr int16_t kMsgSculptParabolic = 5402;
inline constexpr int16_t kMsgSculptGradient = 5403;
inline constexpr int16_t kMsgSculptError = 5109;
// The error text of a missing relief file.
inline constexpr int16_t kMsgSculptReliefFileMissing = 5404;

// The largest profile value a stored property may give (0.95 acts as 0.9).
inline constexpr float kSculptMaxMirror = 0.9f;

#pragma pack(push, 1)
// One sample: op 10, the point and the direction of the path there (radians, 0 < d <= 2 pi).
struct TSculptSample {
    uint8_t Op;
    float X;
    float Y;
    float Z;
    float Direction;
};
#pragma pack(pop)
static_assert(sizeof(TSculptSample) == 17);

// Samples the contours of the records (op 11 starts a contour; ops 10 and 12 are its
// points) at equal steps into samples (appended). False, with the samples so far, when
// more than capacity would be needed.
bool SamplePathByStep(const TVectorRecord* records, int32_t count, float step, std::vector<TSculptSample>& samples,
                      size_t capacity = kSculptSampleCapacity);

// A work raster of either kind as the stamps see it: row 0 the lowest.
struct TSculptRaster {
    TReliefHeader Header{};
    int16_t* const* RawRows = nullptr;  // 16-bit rows, or
    float* const* FloatRows = nullptr;  // float rows in mm
    // The cell raised to the height h in mm (16-bit: round(h / ZStep), limited).
    void Raise(int32_t row, int32_t column, float h) const;
};

// Everything a stamp needs besides its point: the parameters as the computation prepared
// them, the profile table of the current kind and the raster.
struct TSculptState {
    TSculptingProperty Params;
    TProfileTable Table{};
    TSculptRaster Raster;
    int32_t Error = 0;  // 1 after Esc during a cushion fill or a placement
    // Method 1: the open work raster the relief is placed into (the 16-bit or the float
    // one, as the raster above), the row the 16-bit engine selected last, the relief file
    // placed and its frame (origin 0; its Z range is the relief's height range).
    TReliefWork* Work = nullptr;
    TFloatReliefWork* FloatWork = nullptr;
    int32_t WorkRow = 0;
    std::string PlacedFile;
    TExtentsPair Frame{};
};

// Prepares the state for the method (Params cleared as the method wants, the profile
// generated, for method 1 the relief file made ready for the work raster of the state);
// false with the error set for a method that cannot run.
bool PrepareSculptState(TSculptState& state);
// Stamps one sample into the raster.
void StampSculptPoint(TSculptState& state, const TSculptSample& sample);
// The cushion value at offsets (x', y') from the point, already turned back by the rotation.
float SculptCushionValue(const TSculptState& state, float x, float y);

// Loads the active objects and runs the computation on the 16-bit or, with
// FloatReliefMode, the float work raster; step below 0.002 (-1) takes the sum of the cell
// sizes. Merges by the combination mode and keeps the snapshot "ROSICH.TMR".
void ComputeSculpting(const TSculptingProperty& params, float step);

// 1 a new application to the active objects (relief command 1821), 0 the re-edit of the
// selected object's property.
void RunSculptingTool(int newApplication);
// Recomputes stored property n on its objects in the active objects.
void RecomputeSculpting(int32_t n);

// The dialog's texts.
std::string SculptMethodName(int16_t method);
std::string SculptMethod3DName(int16_t method);
std::string SculptGradientName(int16_t kind);
std::string SculptGradientPicture(int16_t kind);

// A relief file the tool may read: a regular file whose header names rows and columns, or
// a packed ".HRP" file of more than one byte (its header is read when it is unpacked).
bool SculptReliefFileUsable(const std::string& name);

// Command 1821 and the function-list entries of op -958.
void RegisterSculptingTool();

}  // namespace zevo
