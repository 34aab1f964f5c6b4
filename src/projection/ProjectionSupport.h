// What every surface kind of the projection workspace rests on: the projection record
// (parameter-store section 5, TProjectionRecord in core/ProjectionSections.h), its
// loading and its settings form, the sources and results of a projection, the layout of
// the kind's display (corner panel, top and side section panels around the plate), the
// readout of the largest projected Z and the relief Z-origin setting.
//
// Files, all in WorkFolder, all of 13-byte vector records (core/WorkFiles.h):
//   kProjectionSourceFile  the sources in mode 'H': the current layer's drawing, texts as
//                          outlines
//   "WLayer<n>.TMP"        the sources in mode 'W': the computed paths of work layer n (0..15)
//   "PLayer<n>.TMP"        the results: mode 'H' writes PLayer 0, mode 'W' PLayer n from WLayer n
//   kProjectAgainFile      working copy of a PLayer file while it is projected again
//   kProjectionLiftFile    working file of the lift pass (projection/ProjectionCommands.h)
#pragma once

#include <cstdint>
#include <string>

#include "core/ProjectionSections.h"
#include "core/ScreenLayout.h"
#include "core/ToolRecord.h"
#include "core/VectorRecords.h"
#include "platform/Dc.h"

namespace zevo {

// Source modes of the record.
inline constexpr uint8_t kSourcesDrawing = 'H';
inline constexpr uint8_t kSourcesWorkLayers = 'W';
// Work layers that a projection reads and writes (WLayer and PLayer files 0..15).
inline constexpr int kProjectionLayerCount = 16;
// The size of the kind's corner panel and of the strip above the plate, in pixels.
inline constexpr int16_t kProjectionPanelSize = 135;

// A section panel: x1, the y of its bottom, x2, the y of its top (screen pixels).
struct TPanelRect {
    int16_t X1 = 0, YBottom = 0, X2 = 0, YTop = 0;
};

// Reads section 5 into the record; clears SourcesLifted, ReliefProjection and the two
// values at 2843 and 2847; creates the WLayer files 0..15 that do not exist (empty);
// then PrepareProjectionSources (SourceMode).
void LoadProjectionRecord(TProjectionRecord& record);
// Shows the plate alone, then builds the sources: mode 'H' converts the current layer
// with its texts into kProjectionSourceFile; mode 'W' draws the work layers and empties
// kProjectionSourceFile.
void PrepareProjectionSources(uint8_t mode);
// The settings form (workspace code 15): steps, lift pass, lift height and source mode.
// Cancel restores the record; otherwise it is stored and, after a change of the source
// mode, loaded again. Warns (2847/2848) when the sources stay lifted with the pass off.
void EditProjectionSettings(TProjectionRecord& record);
// Before the projection workspace starts: steps 0.05, lift off, mode 'H', stored.
void ResetProjectionDefaults();

// The output of the projected paths runs the NC and export routines, which use
// kProjectionSourceFile as their scratch file and leave it empty. This keeps the drawing
// being projected: it is copied aside on construction and put back on destruction, so the
// next projection, tilt or multi-axis run still finds its source.
class TKeptProjectionSource {
public:
    TKeptProjectionSource();
    ~TKeptProjectionSource();
    TKeptProjectionSource(const TKeptProjectionSource&) = delete;
    TKeptProjectionSource& operator=(const TKeptProjectionSource&) = delete;

private:
    bool kept_ = false;
};

// ---- Display ----------------------------------------------------------------------------

// Clears the graphics area, fits the plate into the area left of the corner panel and
// below the top strip, restores the area and gives the plate's screen rectangle
// (x1, ybottom, x2, ytop) and the two section panels.
void LayoutProjectionDisplay(TPanelRect& plate, TPanelRect& topPanel, TPanelRect& sidePanel);
// Pumps messages and clips drawing to the panel (x1 .. x2 + 1, ytop .. ybottom + 1); the
// drawing routines of the panels place their shapes from the panel's top left corner.
void SetPanelClip(const TPanelRect& panel);
// Ends the clip and origin of SetPanelClip.
void ClearPanelClip();
// The plate colour with hatching (style 3, colour 12) and the three edges away from the
// plate in colour 12.
void ClearTopSectionPanel(const TPanelRect& panel);
void ClearSideSectionPanel(const TPanelRect& panel);
// The kind's 133 x 133 picture in the corner panel with a sunken edge.
void ShowKindPicture(const std::string& bitmapName);
// Code 8799: the fixed 3D view of the PLayer files in the corner panel.
void ShowProjectedPreview();
// Mode 'H': kProjectionSourceFile in the current layer's pen colour; mode 'W': the work layers;
// then the plate outline in colour 12.
void RedrawProjectionSources(uint8_t mode);

// ---- Small routines of the kinds' panels --------------------------------------------------

// The number of palette steps per mm for heights lo..hi (a range of 0 counts as 1); the
// colour count is NumPaletteColours, less 32 when above 32. With drawBar the palette bar.
// A height h takes colour NumPaletteColours - round ((h - lo) x scale).
void ComputeHeightColourScale(bool drawBar, float& scale, float lo, float hi);
// Appends the screen points of an arc (start at x, y; start angle and sweep in radians;
// radius in mm at ViewScaleX) to points; count grows. At most capacity points are kept.
void AppendArcPoints(int16_t x, int16_t y, platform::Point* points, int& count, int capacity, float aspect,
                     float sweep, float startAngle, float radius);
// arcsin (x) with x within 0.001 of 1 taken as 0.999.
float ClampedArcSin(float x);
// A line from world point (x1, y1) to (x2, y2) at the view's scale, in the current pen.
void WorldLine(float x1, float y1, float x2, float y2);

// The Z by which a ball of the record's ToolRadius rises on a surface of the slope.
float SlopeRadiusOffset(const TProjectionRecord& record, float slope);
// "ZMax=" and z with 3 decimals in the header at character cell (1, 2).
void ShowZMaxReadout(float z);

// ---- Relief Z origin -----------------------------------------------------------------------

// Sets ReliefZAbsolute and stores it in byte 81 of section 3.
void SetReliefZAbsolute(bool on);
// Code 1758: a form with one choice, relative (337) or absolute (336).
void ChooseReliefZAbsolute();
// False (after the warning 2047..2050) when ReliefZAbsolute is set and the pair's
// maximum or minimum Z lies above 0.
bool CheckReliefBelowZero(const TExtentsPair& extents);

// The tool of the first header among the first 50 records of the file; the default
// tool of pen 0 when the file cannot be read or has none.
void ReadToolFromPathFile(const std::string& fileName, TToolRecord& tool);

}  // namespace zevo
