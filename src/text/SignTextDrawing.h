// Sign texts in the graphics view: the frame of a text line (the box, or for arc text
// the band between two arcs, that bounds its letters) and the drawing of every valid
// line of "HS01.TMP" as part of a redraw.
//
// The width of a line's text and its letters come from the engraving-font engine
// (MeasureTextLine, OutputTextLine, text/TextLineRendering.h).
//
// Cells read here from other modules: the transform (ui/ViewTransform.h),
// ArcStepsPerRadianMin and ArcStepsPerRadianMax (core/GeneralSettings.h),
// LayerShown (core/LayerVisibility.h), SignParams (text/SignText.h).
#pragma once

#include <cstdint>

#include "core/Hook.h"
#include "core/TextSections.h"
#include "text/SignText.h"

namespace zevo {

// ---- Module state ------------------------------------------------------------------

// 1 while the sign editor runs: frames are drawn, and lines too small or outside the
// view are not drawn.
extern uint8_t TextEditActive;

// ---- The font engine (test seams around MeasureTextLine and OutputTextLine) ----------------

// The height and the width of a line's text in its font; may change WidthFactor or
// LineWidth by the line's Kind.
extern TestSeam<void(const TSignParams& header, TTextLine& line, float& height, float& width)>
    MeasureTextLineTestSeam;
// Draws the letters of a line in the current drawing mode along its frame; a channel
// above 0 also receives their outlines.
extern TestSeam<void(const TSignParams& header, TTextLine& line, const TTextLineFrame& frame, uint8_t channel)>
    OutputTextLineTestSeam;

// The outline of the frame with the world pen, in the current drawing mode.
void TraceTextLineFrame(const TTextLineFrame& frame);

// ---- Frames ------------------------------------------------------------------------------

// Measures the line and computes its frame from position, alignment, rotation, slant and
// arc. Straight text (ArcRadius 0): the corners of the rotated box, the arc values 0.
// Arc text: IsArc 1, the arcs through the baseline and the top and their four ends; a
// positive ArcRadius makes (X, Y) the alignment point on the arc, a negative one the
// arc's centre. With draw set, the frame as it was and then the new one are drawn with
// DrawTextLineFrame (in XOR the old one disappears). The frame's last two bytes are not
// written.
void LayoutTextLine(const TSignParams& header, TTextLine& line, TTextLineFrame& frame, int rop, uint16_t colour,
                    bool draw);
// Only while TextEditActive: the frame in the drawing mode (rop, colour): arc text as arc
// 1 from Corner1, a line to Corner3, arc 2 from Corner3 and a line back; straight text as
// the quadrilateral of the four corners when Corner1 and Corner2 differ.
void DrawTextLineFrame(const TTextLineFrame& frame, int rop, uint16_t colour);
// An arc as a polyline in the view, from the start point, which lies at the start angle
// on the arc (radians), at radius x ViewScaleX / 30 steps per radian within the arc step
// limits; at least one point between start and end.
void DrawArcSegments(float sweep, float startAngle, float radius, float startX, float startY);
// True when the bounding box of the four corners lies wholly left, right, below or above
// the view window.
bool IsTextLineFrameOutside(const TTextLineFrame& frame);
// The letters of a line in the current drawing mode (OutputTextLine, channel 0, through
// its test seam).
void OutputTextLineOrFrame(const TSignParams& header, TTextLine& line, const TTextLineFrame& frame);

// ---- The sign text in the view ------------------------------------------------------------

// Reads the header of "HS01.TMP" into SignParams and walks its lines in order. A line
// that is invalid or on a layer above 50 ends the list: the line count becomes the number
// of lines before it, the header is written back and the file is cut there (a record cut
// short by the end of the file ends the list the same way). A line on a shown layer gets
// its frame (drawn while TextEditActive) and is drawn in the layer's pen colour, except
// while TextEditActive when it is less than 6 pixels high or outside the view. Esc is
// polled after every 7th line and ends the walk.
void DrawSignTexts();
// The same walk with the same end of the list: the outlines of every valid line are
// appended to the layer file of its layer (created when missing) while they are drawn in
// the layer's pen colour, and the layer's record count becomes the file's size in
// records. With clearAfterwards the sign text is then emptied (ResetSignText), unless Esc
// stopped the output before its last line.
void OutputSignTexts(bool clearAfterwards);

void ResetSignTextDrawing();

}  // namespace zevo
