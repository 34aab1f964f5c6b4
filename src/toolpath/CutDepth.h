// Depth of cut: a path generated at its full depth in one go becomes several passes of
// smaller depth. Each pass is the whole path with its depths scaled to the pass depth,
// appended pass after pass; every contour start of a pass can be entered by a ramp along
// the contour instead of a vertical plunge.
//
// Depths are positive downwards (Z 0 at the top of the work); lengths mm, angles degrees.
//
// Command 83 (RunCutDepthCommand) works on the active objects or the current layer with
// the settings of section 0 (extra depth at 57, depth per pass at 61, split rule at 65,
// plunge angle at 67, contour rule "J"/"N" at 93); the contour-clearing workspace slices
// its work layers with the per-layer settings of section 43 (ApplyCutDepthsToLayers).
//
// Work files in WorkFolder: kScratchFile the result (or the copy of a work layer),
// kDepthPassFile one pass, kDepthPortionFile the path portion being sliced.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "core/GeneralSettings.h"
#include "core/ToolRecord.h"

namespace zevo {

// Messages of the command.
inline constexpr int16_t kMsgCutDepthTitle = 742;
inline constexpr int16_t kMsgCutDepthExtra = 1879;
inline constexpr int16_t kMsgCutDepthPerPass = 1880;
inline constexpr int16_t kMsgCutDepthPlunge = 1881;
inline constexpr int16_t kMsgCutDepthByContour = 1075;
inline constexpr int16_t kMsgCutDepthRule = 2596;

// A pass count for a depth: trunc((depth - 0.002) / depth per pass) + 1, between 1 and 999
// (1 for a depth per pass of 0 or less).
int32_t SlicePassCount(float depth, float depthPerPass);

// The depths of the passes WriteLayerSlices cuts, from the first to the last (empty for a
// total of 0 or less). Rule 'V' (equal area under b x d + a x d^2, b = FrS, a = tan FWi)
// needs a flank angle of at least 1 degree, else 'L' is used; its last pass ends at the
// total depth.
void LayerSliceDepths(int32_t passCount, const TToolRecord& tool, float depthPerPass, float totalDepth,
                      float startDepth, char splitRule, float* depths, int32_t& count);

// Appends source to destination with its depths scaled by ratio: op 10 becomes op 12 at
// total x ratio, op 12 gets Z x ratio; every op 12 then gets the extra depth. An op 11
// before an op 10 is written as a move for the first contour, for every contour with the
// move rule, otherwise when more than 0.001 from the last written point, followed by
// itself as op 12 at the pass depth; before an op 12 it is always written. Other records
// are dropped. False when Escape stopped it (the destination then holds a part).
bool ScalePathDepth(const std::string& source, const std::string& destination, float ratio, float totalDepth,
                    float extraDepth, bool moveRule);

// Appends source to destination (created when missing), every contour start entered by a
// ramp of length rampLength from previous depth p to pass depth q: half the length
// forward along the contour and back to the start, reaching the points' own depths there.
void RampPathStarts(const std::string& source, const std::string& destination, float previousDepth, float passDepth,
                    float rampLength);

// Ramp length (pass depth - previous depth) / tan(angle); an angle of 89.9 or more or a
// length of 0.01 or less appends the source unchanged, otherwise RampPathStarts.
void ApplyPlungeAngle(const std::string& source, const std::string& destination, float angle, float passDepth,
                      float previousDepth);

// Appends the passes of source to destination: pass count 0 cuts passes of depthPerPass
// (a remainder of 0.002 or less joins the last), n > 0 cuts n passes by the split rule.
// stop is set when Escape ended it. A total of 0 or less writes nothing.
void WriteLayerSlices(const std::string& source, const std::string& destination, int32_t passCount, bool& stop,
                      bool moveRule, const TToolRecord& tool, float plungeAngle, float depthPerPass, float extraDepth,
                      float totalDepth, float startDepth, char splitRule);

// Slices the source portion by portion into kScratchFile with the settings of section 0
// (see the file comment), records the key-100 job and marks the path with its number.
// False when Escape stopped it.
bool SliceContourPasses(const std::string& source, TToolRecord tool, const TGeneralSettings& settings);

// Command 83: fromActive set works on a path in kActiveObjectsFile (the job list), otherwise on
// the edit source. True when the path was replaced by its passes.
bool RunCutDepthCommand(uint8_t fromActive);

// ---- The work layers of the contour-clearing workspace -----------------------------------

inline constexpr int kSliceWorkLayers = 11;

// One work layer in the depth-of-cut step.
struct TWorkLayerSlice {
    bool Active = false;      // holds a path not yet cut in passes
    int16_t PassCount = 1;    // 1 ... 99
    char SplitRule = 'L';     // 'L' linear, 'V' equal volume
    float PlungeAngle = 90;   // 5 ... 90 degrees, 90 no ramp
    TToolRecord Tool{};       // from the layer's header
};
using TWorkLayerSlices = std::array<TWorkLayerSlice, kSliceWorkLayers>;

// The depth-of-cut dialog on the eleven work layers and the extra depth (0 ... 10000):
// true when confirmed, the edited values then in layers and extraDepth; on cancel both are
// left as they were.
bool RunCutDepthDialog(TWorkLayerSlices& layers, float& extraDepth);
// The dialog as ApplyCutDepthsToLayers calls it (RunCutDepthDialog; tests put a fake in).
extern TestSeam<bool(TWorkLayerSlices& layers, float& extraDepth)> CutDepthDialogTestSeam;

// Cuts work layer n in passes: its header kept (the pass mark set), its path replaced by
// the slices of the layer's settings. False when the layer is no path (error box 58) or
// Escape stopped it.
bool SliceWorkLayer(int n, const TWorkLayerSlice& layer, float extraDepth);

// The depth-of-cut step of the contour-clearing workspace on the work layers (settings in
// section 43); with ask set the dialog is shown first.
void ApplyCutDepthsToLayers(bool ask);

}  // namespace zevo
