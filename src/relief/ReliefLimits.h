// The commands that change the extent or the height limits of the working relief: the
// limits menu (code 1762: cut out a dragged rectangle, add a border, limit the heights
// from above or below at a picked height), the range display (code 1806), the extraction
// (code 1767) that cuts out a rectangle or an ellipse and keeps it or saves it, and the
// cut to picked objects (code 1768). The crop, margin and range kernels are the relief
// core's; this module decides what is passed to them and in which order.
//
// Heights shown to the user include OriginZ while ReliefZAbsolute is set (offset o).
// The limits, the border and the in-place extraction leave the previous relief as the
// backup; the extraction with save and the cut to objects leave the working relief as
// it was.
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "core/ReliefHeader.h"
#include "core/ScreenLayout.h"
#include "relief/ReliefView.h"

namespace zevo {

inline constexpr int16_t kReliefLimitsCommand = 1762;
inline constexpr int16_t kReliefRangeCommand = 1806;
inline constexpr int16_t kReliefExtractionCommand = 1767;
inline constexpr int16_t kCutReliefToObjectsCommand = 1768;
// Parameter-store section of the extraction: shape and measure, two 16-bit words.
inline constexpr int16_t kExtractionSection = 72;

// Border modes.
inline constexpr char kBorderRepeatEdges = 'J';
inline constexpr char kBorderLevel = 'N';

// ---- Border ------------------------------------------------------------------------------------

// A border of the width (mm) around the source written to the target: float reliefs
// through the float margin, 16-bit ones with the level less OriginZ while ReliefZAbsolute
// is set.
void AddReliefBorder(char mode, const std::string& source, const std::string& target, float width, float level);
// Nothing while CalcErrorCode is not 0; else the working file goes to its backup and gets
// the border from it; a failure (CalcErrorCode above 0) puts the backup back.
void AddBorderToCurrentRelief(char mode, float width, float level);
// The border panel (its picture, then width, mode and level visited in turn; the level is
// greyed and skipped while the mode repeats the edges; draggable by its caption) and the
// border form; false when cancelled (a width of 0 or less too).
bool RunReliefBorderPicture();
bool RunReliefBorderForm();

// The user drags a rectangle; false when none was dragged, else the rectangle and its cell
// window of the working relief (first column, top row, last column, bottom row; clamped).
bool PickBoxCellWindow(TReliefCellWindow& window, TWorldRect& box);

// ---- Limits --------------------------------------------------------------------------------------

// The limits menu; with the form flag the border is asked in a parameter form.
void RunReliefLimits(bool formFlag);
// The level proposed for a picked raw height: (raw + 1) x ZStep + o.
float ProposedLimitLevel(const TReliefHeader& header, int16_t raw, bool absolute);
// Picks a height and limits the relief from above (modes 0, 2) or below (1, 3); false when
// nothing was picked or the dialog was cancelled.
bool LimitReliefAtPickedHeight(int32_t mode);
// The height level dialog showing the relief's range.
void RunReliefRangeDialog();

// ---- Extraction ----------------------------------------------------------------------------------

// Shapes and measures of the extraction.
inline constexpr int16_t kExtractRectangle = 0;
inline constexpr int16_t kExtractEllipse = 1;
inline constexpr int16_t kMeasureMmCentres = 0;
inline constexpr int16_t kMeasureMmEdges = 1;
inline constexpr int16_t kMeasureCells = 2;

// The extraction window: x0, y0, x1, y1 in mm, always at the cell centres of the window's
// outer cells. Measure 1 shows the window's edges (half a cell further out on every side)
// and takes typed values as edges: one consistent meaning of the window in mm.
struct TExtractWindow {
    float X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
};
// The values shown for a window: x0, y0, x1, y1, width, height in the measure.
struct TExtractShown {
    float X0 = 0, Y0 = 0, X1 = 0, Y1 = 0, Width = 0, Height = 0;
};
TExtractShown ShowExtractWindow(const TExtractWindow& w, const TReliefHeader& h, int16_t measure);
// Field 0 x0, 1 y0, 2 x1, 3 y1, 4 width, 5 height: the limits of a typed value in the
// measure, and the value applied to the window (clamped into the limits; width and height
// centred).
void ExtractFieldLimits(const TExtractWindow& w, const TReliefHeader& h, int16_t measure, int field, float& minimum,
                        float& maximum);
void ApplyExtractField(TExtractWindow& w, const TReliefHeader& h, int16_t measure, int field, float value);

// The extraction command and its dialog (result 1 extract and save, 2 extract in place,
// 3 cancelled).
void RunReliefExtraction();
int32_t RunReliefExtractionDialog(TExtractWindow& window, const TReliefHeader& header, int16_t& shape,
                                  int16_t& measure);
void ExtractAndSave(const TExtractWindow& window, int16_t shape);
void ExtractInPlace(const TExtractWindow& window, int16_t shape);
// Cuts the relief to objects the user picks and saves the cut-out.
void CutReliefToActiveObjects();
// The pick of objects out of the waiting objects "VekArZw.TMP" into the active objects,
// filled by the relief modelling framework.
extern Hook<void()> PickReliefObjectsHook;

}  // namespace zevo
