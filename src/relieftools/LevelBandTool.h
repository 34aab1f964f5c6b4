// The level band tool (property "RSSKAL", op -976, relief command 1773): smooths the relief
// inside closed contours, in a band along them or along paths, scales the smoothed heights
// by LevelHeight and merges the result by the combination mode (copy by default, so the
// smoothed heights replace the relief there).
//
// Where (SurfaceMode): 0 along the paths (a mask of 1 near the paths fading over the band
// distance, then the mask smoothing); 1 inside the contours; 2 to 5 in bands made by
// offsetting the contours by Smoothing (2 and 4 one side, 5 the other, 3 both). Inside
// contours and bands: with BandDistance at most 0.01 the fixed smoothing of radius
// Smoothing; above it a mask that rises from 0 at the contours to 1 at BandDistance (the
// profile sweep's distance field), then the mask smoothing.
//
// Work files: kActiveObjectsFile the objects; kSecondRingFile ("VekAR8.TMP") keeps the
// selected contours while a band is computed and gives them back on every exit;
// "VekAR4.TMP" and "VekAR3.TMP" the offsets of one side each; "SPVERL.TMP" the band
// profile along paths.
//
// No relief snapshot is merged or kept at a recompute: the tool always works on the
// relief as it is at that point of the list.
//
// Errors: CalcErrorCode 1 on Esc; an error of the contour offset is shown
// (ReportCalcError) and nothing is merged.
#pragma once

#include <cstdint>
#include <string>

#include "reliefmodel/ShapeToolProperties.h"

namespace zevo {

inline constexpr int16_t kLevelBandOp = -976;
inline constexpr int16_t kLevelBandCommand = 1773;
inline constexpr int16_t kMsgLevelBandTitle = 2725;
inline constexpr int16_t kMsgLevelHeight = 1736;
inline constexpr int16_t kMsgLevelSmoothing = 3113;
inline constexpr int16_t kMsgBandDistance = 3432;
// The largest band distance that still means "no fading band".
inline constexpr float kNoBandDistance = 0.01f;

// The name of a SurfaceMode: 0 "Strecke", 2 "Offset re", 3 "Konturband", 4 "Band rechts",
// 5 "Band links", any other "Fläche" (DOS code page).
std::string SurfaceModeName(uint8_t mode);
// The next ProfileKind of the dialog: 0 -> 1 -> 2 -> 4 -> 5 -> 0, 7 -> 5, 8 -> 0.
uint8_t NextLevelProfileKind(uint8_t kind);
// The next SurfaceMode of the dialog: 0 -> 1 -> 3 -> 0, others 0; always 0 for
// selections of points or open contours only (kinds 2 or 4).
uint8_t NextSurfaceMode(uint8_t mode, int kinds);

// Command 1773 (1) and the re-edit of the function list (0).
void RunLevelBandTool(uint16_t newApplication);
// Property n recomputed on the relief as it is; kActiveObjectsFile holds its object.
void RecomputeLevelBand(int32_t n);
// The computation on the active objects.
void ComputeLevelBand(uint8_t profileKind, uint8_t combineMode, uint8_t spareByte, bool draw, uint8_t surfaceMode,
                      float bandDistance, float levelHeight, float smoothing);
// Replaces the contours of kActiveObjectsFile by their offsets at Smoothing for
// SurfaceMode 2 to 5; other modes change nothing. False (CalcErrorCode set, the
// contours unchanged) when the offset failed.
bool OffsetBandContours(uint8_t surfaceMode, float smoothing);

// Enters the tool's entries into the function list and command 1773.
void RegisterLevelBandHooks();

}  // namespace zevo
