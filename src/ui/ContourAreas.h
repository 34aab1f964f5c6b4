// Enclosed areas and screen fills of closed contours, shown by turning sense (the sense
// itself is computed in core/TurningSense.h).
//
// A contour is an op-11 start and the op-10 and op-12 points after it. On the screen
// positive contours are drawn in colour 10, negative ones in colour 9.
//
// One scanline sweep does three jobs: it fills contours on the screen, adds up the
// enclosed area, and marks nested contours that turn the same way (a hole must turn
// against its outer contour). A line crosses only segments that end in an op-10 record,
// and only strictly inside them; a line through a vertex, or with an odd number of
// crossings, is raised by a twentieth of the step and tried again.
#pragma once

#include <cstdint>
#include <string>

#include "core/RamFile.h"
#include "core/TurningSense.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"

namespace zevo {

// Message numbers.
inline constexpr int16_t kMsgContourFileError = 8;
inline constexpr int16_t kMsgTurnSenseConflict = 58;
inline constexpr int16_t kMsgAreaStepCaption = 1093;
inline constexpr int16_t kMsgAreaStepLabel = 1094;
inline constexpr int16_t kMsgClosedContourCount = 1812;
inline constexpr int16_t kMsgContourArea = 2427;
inline constexpr int16_t kMsgSpecialDataRefused = 3214;

// Colours of the turning sense and of the nesting-conflict markers.
inline constexpr uint16_t kPositiveSenseColour = 10;
inline constexpr uint16_t kNegativeSenseColour = 9;
inline constexpr uint16_t kSenseConflictColour = 12;

// Crossings kept per scanline of AnalyseContours.
inline constexpr int32_t kMaxLineCrossings = 5001;

// ---- Contour collection ----------------------------------------------------------------

// Appends the closed contours of the file to the RAM file and draws every contour, the
// closed ones in closedColour and the open ones in openColour (a negative colour leaves
// the colour as it is). Closed: at least two records and the last point at most 0.001
// from the start in x and in y; a closed contour not exactly on its start gets one more
// op-10 record on the start. Records other than ops 10, 11, 12 are passed over. Escape,
// a file that cannot be read or a full RAM file: failed and error message 8.
void SplitIntoContours(bool& failed, const std::string& name, TRamFile& ram, int16_t closedColour,
                       int16_t openColour);

// ---- Sweeps ------------------------------------------------------------------------------

// The scanline sweep over the contours of the RAM file within the view's y range, lines
// step apart from the top down. Without check it fills the contours in the colour. With
// check it draws the spans between crossings of opposite direction in the colour and
// adds their lengths to area (area x step is then the enclosed area); spans between
// crossings of the same direction get conflict markers in colour 12 instead, and error
// message 58 follows the sweep. cancelled: Escape, or the contours were too dense for
// the banded sweep of large files. A step that is not a positive number sweeps nothing.
void AnalyseContours(bool& cancelled, TRamFile& ram, uint16_t colour, float step, bool check, double& area);
// The legend, then each contour of the RAM file in colour 10 (positive) or 9.
void DrawContoursBySense(TRamFile& ram);
// Clears the header and draws the legend bitmaps "Leer", "DrehPositiv", "Leer",
// "DrehNegativ", "Leer" at y 24, x 8 ... 72.
void DrawTurnSenseButtons();
// Fills the contours of the array on the screen with horizontal lines step apart, from
// the top down; stops on Escape.
void OrderShortPieces(const TVectorArray& array, uint16_t colour, float step);

// ---- Commands ------------------------------------------------------------------------------

// The area report of the current layer: its closed contours measured with a step the
// user may change (one pixel at most, 0.001 mm at least), then shown by turning sense
// with the area in mm², cm² and m².
void ShowContourAreas();
// Fills the closed contours of the current layer in its pen colour when the turning-
// sense display option (bit 0x10 of byte 104 of the general settings) is on and the
// layer holds neither 3D nor tool records. The view calls it after a redraw, the
// dispatcher after a change of the current layer.
void CheckCurrentLayerTurnSense();

}  // namespace zevo
