// The rhinestone photo (command 804): a picture becomes a raster of stone positions. The
// picture is imported into the relief working file "RELAR0.TMR", sized and resampled to the
// stone spacing; every cell then becomes one point whose grey value picks one of L = 2 .. 16
// levels (stone sizes). Level k goes into layer f + k, f = MaxLayer div 2. The points are
// shown as counts, turned into circles of each level's hole diameter or into drilling
// cycles, and four centring holes can be added round the template.
//
// A point is an op-11 record followed by an op-10 record at the same place (Z 0), as the
// layouts of command 803 write them (image/RhinestoneLayouts.h).
//
// The step menu keeps the step reached, s:
//   0 nothing yet       1 dimensions set      2 spacing and levels set (relief resampled)
//   3 points computed   5 hole diameters set  6 circles made   7 drilling made
//   8 centring holes set (the menu closes)
// s only grows, except that step 1 sets it to 1, step 2 to 2 and Escape during the drilling
// puts it back to 2. Step 3 empties the level layers first when s is above 2 or when they
// hold this run's own points (after a new spacing or an Escape); a failed layer check
// leaves s where it was, so that a repeated step 3 never empties layers the check found in
// use. Every cell gives a point, the last column too; the plate (PlateRect) is the relief's
// extents grown by one cell up and right, so that it holds every point.
//
// Work files: the relief working file is borrowed: saved to "RELAR2.BAK" at the start and
// restored from it at the end; "RELAR1.BAK" holds the resampled relief; "_BildDat1.BMP" is
// the menu picture (grey values of the relief, deleted at the end); "DatLayerPkt.txt" the
// point-count report (deleted after it was shown). Settings: parameter section 79
// (TRhinestoneSettings: levels, hole diameters, centring holes, drilling tool) and 35 (the
// drilling feeds).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Hook.h"
#include "core/ToolRecord.h"
#include "core/VectorRecords.h"

namespace zevo {

inline constexpr uint16_t kRhinestonePhotoCommand = 804;
inline constexpr int16_t kMostStoneLevels = 16;

inline constexpr const char* kStonePictureFile = "_BildDat1.BMP";
inline constexpr const char* kStoneCountFile = "DatLayerPkt.txt";

// ---- Pure parts ---------------------------------------------------------------------------------

// The level of a raw height h in a relief of raw range m .. M with L levels:
// round((h - m) / (M - m) x (L - 1)), clamped to 0 .. L - 1. A relief of one height (M = m)
// gives level 0 everywhere.
int16_t StoneLevelOf(int32_t h, int32_t m, int32_t M, int16_t levels);

// The first layer of the levels: MaxLayer div 2.
int16_t FirstLevelLayer();

// The template of a closed circle of the diameter about (0, 0): an op-11 record at
// (D/2, 0, 0) and the points of the full circle (ArcToPoints2).
std::vector<TVectorRecord> StoneCircleTemplate(float diameter);

// One drilling of a hole: the tool (record and table number), its cutting width, the hole
// radius the tool centre runs on, the feeds of section 35 and the layer's pen colour.
struct TStoneDrilling {
    TToolRecord Tool{};
    int16_t ToolNumber = 0;
    float CutWidth = 0;
    float Radius = 0;
    float Feed32 = 0;  // section 35 byte 32
    float Feed39 = 0;  // section 35 byte 39, the feed percentage
    int16_t Pen = 0;
};
// Appends one drilling at (x, y) to the layer file: a plain plunge when the radius is at
// most 0.001, else a helix down to the depth (through kScratchFile, with the end-feed
// reduction) appended and drawn in the pen colour.
void WriteStoneDrilling(const std::string& layerFile, const TStoneDrilling& d, float x, float y);

// ---- The steps ------------------------------------------------------------------------------------

// When MaxLayer < 2n - 1: the warning "Layerzahl ist zu gering ...", MaxLayer := 2n (new
// layer files created empty) and the view refreshed. first := MaxLayer div 2; false with the
// warning "Ziellayer sind nicht leer!" when any of layers first .. first + n - 1 holds a record.
bool CheckLevelLayers(int16_t n, int16_t& first);

// Imports the picture into the relief working file, writes the menu picture and gives the
// relief's width and height.
void LoadRhinestonePicture(const std::string& picture, float& width, float& height);

// The dimension panel: keeps proportions (yes at the start), width and height in mm
// (0.1 .. 10000). Exit code 8 OK, 3 cancelled (the typed values stay in width and height).
void EditRhinestonePictureSize(float& width, float& height, uint8_t& exitCode);
// Tests answer the dimension panel here (none: the panel runs).
extern TestSeam<void(float& width, float& height, uint8_t& exitCode)> RhinestoneSizePanelSeam;

// The form "Rhinestone Photo": spacing (0.1 .. 1000) and levels (2 .. 16), stored in section
// 79 on OK; false when cancelled.
bool EditRhinestoneSpacingAndLevels(float& spacing, int16_t& levels);

// The points of the relief working file into the level layers f .. f + L - 1: every cell
// of every row that can be read whole gives one point at its centre.
void ComputeRhinestonePoints(int16_t levels, int16_t first);

// A 12-sided dot (radius 0.45 x spacing on the screen, at most 100 pixels; a marker when
// that is 0) at every point of the level layers, each level in its own relief colour.
void DrawRhinestonePoints(int16_t levels, int16_t first, float spacing);

// The text of the point-count report (lines ending in CR LF).
std::string RhinestoneCountReport(int16_t levels, int16_t first);
// Writes "DatLayerPkt.txt", shows it in the text window and deletes it.
void ShowRhinestonePointCounts(int16_t levels);

// The form "Bohrungsdurchmesser (< Abstand)": one hole diameter per level, 0.1 .. spacing
// - 0.1 (at least 0.1); OK stores them in section 79 and gives true. Only for 1 <= L <= 16.
bool EditRhinestoneHoleDiameters(int16_t levels);

// Every point of the level layers becomes a closed circle of its level's hole diameter.
void MakeRhinestoneCircles(int16_t levels, int32_t total);

// Every point of the level layers becomes a drilling with the chosen tool under a tool
// header. 0: the tool choice was cancelled (nothing changed); -1: Escape stopped the work
// (the layers are partly converted); 1 done.
int16_t MakeRhinestoneDrillCycles(int16_t levels, int32_t total);

// The form "Randbohrungen", then four centring holes (circles or drillings) outside the
// corners of PlateRect in every level layer; PlateRect then becomes the first level layer's
// bounds. True when done or when the form was cancelled; false when the hole is wider than
// the tool allows (message 1425).
bool SetRhinestoneEdgePoints(int16_t levels);

// ---- The menu and the command --------------------------------------------------------------------

struct TChoiceMenu;
// Runs the step menu (RunChoiceMenuEx with item height 23); tests answer it here.
extern TestSeam<void(TChoiceMenu& menu)> RhinestonePhotoMenuSeam;

// The step menu on the picture; shown again after each action until cancelled or s = 8.
void RunRhinestonePhotoMenu(const std::string& picture, const std::string& workingPicture);

// Command 804.
void RunRhinestonePhoto();

}  // namespace zevo
